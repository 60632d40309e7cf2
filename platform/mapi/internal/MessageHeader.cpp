/*
 * Splits a mail header into fields once, at construction, and answers later questions from that
 * list. Field looks up the stored value, and Text, Addresses and Date each start from it and
 * interpret it in their own way. Lines become UTF-8 before they are split, while encoded words
 * stay encoded until a text or a name is handed out.
 */
#include "platform/mapi/internal/MessageHeader.h"

#include <algorithm>

#include "platform/mapi/internal/Mime.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

/// Takes one address off the front of a list: `Name <address>`, `"Name" <address>` or `address (Name)`.
TMailAddress TakeAddress(std::string_view& list) {
    // A comma ends the entry only outside quotes, angle brackets and comments: `"Doe, Jane" <jd>,
    // bob` gives the name Doe, Jane with jd and leaves ` bob` in the list.
    std::string phrase, angled, comment;
    char closer = 0;
    size_t i = 0;
    for (; i < list.size() && (closer || list[i] != ','); ++i) {
        const char c = list[i];
        if (closer && c == closer)
            closer = 0;
        else if (!closer && (c == '"' || c == '<' || c == '('))
            closer = c == '<' ? '>' : c == '(' ? ')' : '"';
        else
            (closer == '>'   ? angled
             : closer == ')' ? comment
                             : phrase) += c == '\\' && i + 1 < list.size() ? list[++i] : c;
    }
    // Skips the comma too, so a non-empty list shrinks on each call and the loop in Addresses
    // ends.
    list.remove_prefix(std::min(i + 1, list.size()));

    const std::string address(CvTrim(angled.empty() ? phrase : angled));
    // Decoding comes after the split, so a comma inside an encoded word cannot cut a name in two.
    const std::string name = DecodeHeaderText(CvTrim(angled.empty() ? comment : phrase));
    return {name.empty() ? address : name, address};
}

int MonthOf(std::string_view name) {
    constexpr std::string_view cMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto found = std::ranges::find_if(cMonths, [&](auto month) { return CvSameText(month, name); });
    // An unknown name gives 13, which is no month.
    return static_cast<int>(found - cMonths) + 1;
}

/// A zone that it does not know counts as UTC.
int MinutesEastOf(std::string_view zone) {
    constexpr std::pair<std::string_view, int> cZones[] = {{"EDT", -4}, {"EST", -5}, {"CDT", -5}, {"CST", -6},
                                                           {"MDT", -6}, {"MST", -7}, {"PDT", -7}, {"PST", -8}};
    for (const auto& [name, hours] : cZones)
        if (CvSameText(name, zone))
            return hours * 60;
    const int offset = zone.size() == 5 ? TryStrToInt(zone).value_or(0) : 0;
    // Quotient and remainder both keep the sign: -0330 becomes -180 - 30 = -210 minutes.
    return offset / 100 * 60 + offset % 100;
}

}  // namespace

TMessageHeader::TMessageHeader(std::string_view message) {
    // An empty line ends the header, and so does the end of the input.
    for (TCut line = Cut(message, "\n"); !line.Before.empty() && line.Before != "\r"; line = Cut(line.After, "\n")) {
        const std::string text = ToUTF8(line.Before.substr(0, line.Before.size() - line.Before.ends_with('\r')));
        FSource += text + "\r\n";
        // A line that starts with a blank continues the last field and is joined to it with a
        // single space. With no field yet, it is kept in FSource alone.
        if (text[0] == ' ' || text[0] == '\t') {
            if (!FFields.empty())
                FFields.back().second += Concat(" ", CvTrim(text));
        } else if (const TCut field = Cut(text, ":"); field.Found) {
            FFields.emplace_back(CvTrim(field.Before), field.After);
        }
    }
}

// The view points into FFields, so it must not outlive this object. Callers cannot tell an absent
// field from an empty one.
std::string_view TMessageHeader::Field(std::string_view name) const {
    for (const auto& [fieldName, value] : FFields)
        if (CvSameText(fieldName, name))
            return CvTrim(value);
    return {};
}

std::string TMessageHeader::Text(std::string_view name) const {
    return DecodeHeaderText(Field(name));
}

std::vector<TMailAddress> TMessageHeader::Addresses(std::string_view name) const {
    std::vector<TMailAddress> addresses;
    for (std::string_view list = Field(name); !list.empty();)
        if (TMailAddress address = TakeAddress(list); !address.Name.empty())
            addresses.push_back(std::move(address));
    return addresses;
}

std::optional<TDateTime> TMessageHeader::Date(std::string_view name) const {
    const TCut weekday = Cut(Field(name), ",");
    std::vector<std::string_view> words = CvTokenize(weekday.Found ? weekday.After : weekday.Before, ' ');
    std::erase(words, "");
    // Padding with empty words keeps the indexes below valid when the field is short, and drops
    // what follows the zone, such as a comment.
    words.resize(5);  // day, month, year, time, zone
    std::vector<std::string_view> time = CvTokenize(words[3], ':');
    if (time.size() == 2)
        time.emplace_back("0");
    time.resize(3);

    const auto number = [](std::string_view word) { return TryStrToInt(word).value_or(-1); };
    int year = number(words[2]);
    // Short years are widened: 24 becomes 2024, 99 becomes 1999 and 103 becomes 2003.
    if (year >= 0 && year < 1000)
        year += year < 50 ? 2000 : 1900;
    const auto written = TryEncodeDateTime(
        {year, MonthOf(words[1]), number(words[0]), number(time[0]), number(time[1]), number(time[2])});
    // Near the end of the calendar a time zone could push the time out of it.
    if (!written || year > 9000)
        return std::nullopt;
    // Subtracting the offset gives UTC: 10:20 at +0100 is 09:20, which is then turned into local
    // time.
    return CvUTCToLocal(IncSecond(*written, -60.0 * MinutesEastOf(words[4])));
}

}  // namespace corvane
