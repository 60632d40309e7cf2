#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Text.h"
#include "platform/rtl/TypeInfo.h"

namespace corvane::detail {

/// A type's members by name. The keys are the members' own names.
struct TMemberIndex {
    template <class Entry>
    using TMap = std::unordered_map<std::string_view, Entry, TTextHash, TTextEqual>;

    TMap<std::vector<const TRttiMethod*>> Methods;
    TMap<const TRttiProperty*> Properties;
    TMap<const TRttiProperty*> DataMembers;
};

/// Keeps the description for good and returns it; or drops it and returns the one that the C++ type has already.
const TCvTypeInfo& RegisterType(const std::type_info& cppType, std::unique_ptr<TCvTypeInfo> type);

}  // namespace corvane::detail
