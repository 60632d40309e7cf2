#pragma once

#include <string_view>

#include "platform/common/Codings.h"
#include "platform/rtl/Text.h"

namespace corvane::detail {

/// Calls `visit(name, value)` with each field of a form-urlencoded text, decoded.
template <class Visit>
void ForEachFormField(std::string_view form, Visit visit) {
    while (!form.empty()) {
        const TCut next = Cut(form, "&");
        if (const TCut field = Cut(next.Before, "="); !field.Before.empty())
            visit(TURLEncoding::Decode(field.Before), TURLEncoding::Decode(field.After));
        form = next.After;
    }
}

}  // namespace corvane::detail
