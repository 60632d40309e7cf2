#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Text.h"

namespace corvane::test {

struct TReply {
    explicit TReply(std::string_view text) : Head(Cut(text, "\r\n\r\n").Before), Body(Cut(text, "\r\n\r\n").After) {}

    /// "200 OK"; empty when there was no reply.
    std::string Status() const { return std::string(Cut(Cut(Head, "\r\n").Before, " ").After); }
    /// The values of all headers of that name, joined by "|".
    std::string Header(std::string_view name) const {
        std::vector<std::string> values;
        for (const std::string_view line : CvTokenize(Head, '\n'))
            if (const TCut header = Cut(line, ":"); CvSameText(header.Before, name))
                values.emplace_back(CvTrim(header.After));
        return Join(values, "|");
    }

    std::string Head;
    std::string Body;
};

}  // namespace corvane::test
