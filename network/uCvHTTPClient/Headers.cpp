#include "network/uCvHTTPClient/Headers.h"

#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr std::array<std::string_view, rhfConnection + 1> cHeaderNames = {
    "Max-Forwards",   "Accept-Encoding", "Pragma", "Referer", "User-Agent",      "Accept", "Accept-Language",
    "Accept-Charset", "Expect",          "Cookie", "From",    "Accept-Datetime", "Origin", "Connection"};

}  // namespace

void TCvHTTPHeaderList::Add(std::string_view name, std::string_view value) {
    FHeaders.Add(Concat(name, ": ", value));
}

std::string_view TCvHTTPHeaderList::GetName(size_t index) const {
    return CvTrim(Cut(FHeaders[index], ":").Before);
}

std::string_view TCvHTTPHeaderList::GetValue(size_t index) const {
    return CvTrim(Cut(FHeaders[index], ":").After);
}

void TCvHTTPHeaderList::SetValue(size_t index, std::string_view value) {
    FHeaders.Lines[index] = Concat(GetName(index), ": ", value);
}

int TCvHTTPHeaderList::IndexOfName(std::string_view name) const {
    for (size_t i = 0; i < Count(); ++i)
        if (Contains(FHeaders[i], ":") && CvSameText(GetName(i), name))
            return static_cast<int>(i);
    return -1;
}

std::string_view TCvHTTPHeaderList::ValueOfName(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string_view() : Cut(FHeaders[index], ":").After;
}

void TCvHTTPHeaderList::SetText(std::string_view text) {
    FHeaders.SetText(CvTrim(text));
}

void TCvHTTPHeaderList::AssignTo(TPersistent& destination) const {
    AssignToSameClass(*this, destination);
}

void TCvHTTPCacheControl::SetAssignedValues(TCvHTTPCacheControlFields fields) {
    const TCvHTTPCacheControl initial;
    const auto reset = [&](TCvHTTPCacheControlField field, auto member) {
        if (!fields.Contains(field))
            this->*member = initial.*member;
    };
    reset(ccfType, &TCvHTTPCacheControl::FCacheControlType);
    reset(ccfNoCache, &TCvHTTPCacheControl::FNoCache);
    reset(ccfNoStore, &TCvHTTPCacheControl::FNoStore);
    reset(ccfMaxAge, &TCvHTTPCacheControl::FMaxAge);
    reset(ccfMaxStale, &TCvHTTPCacheControl::FMaxStale);
    reset(ccfMinFresh, &TCvHTTPCacheControl::FMinFresh);
    reset(ccfNoTransform, &TCvHTTPCacheControl::FNoTransform);
    reset(ccfOnlyIfCached, &TCvHTTPCacheControl::FOnlyIfCached);
    reset(ccfExtensions, &TCvHTTPCacheControl::FExtensions);
    FAssignedValues = fields;
}

std::string TCvHTTPCacheControl::AsString() const {
    std::vector<std::string> directives;
    const auto add = [&](TCvHTTPCacheControlField field, std::string directive) {
        if (FAssignedValues.Contains(field) && !directive.empty())
            directives.push_back(std::move(directive));
    };
    add(ccfType, FCacheControlType == ccPublic ? "public" : "private");
    add(ccfNoCache, FNoCache ? "no-cache" : "");
    add(ccfNoStore, FNoStore ? "no-store" : "");
    add(ccfMaxAge, "max-age=" + std::to_string(FMaxAge));
    add(ccfMaxStale, "max-stale=" + std::to_string(FMaxStale));
    add(ccfMinFresh, "min-fresh=" + std::to_string(FMinFresh));
    add(ccfNoTransform, FNoTransform ? "no-transform" : "");
    add(ccfOnlyIfCached, FOnlyIfCached ? "only-if-cached" : "");
    add(ccfExtensions, FExtensions);
    return Join(directives, ", ");
}

void TCvHTTPCacheControl::AssignTo(TPersistent& destination) const {
    AssignToSameClass(*this, destination);
}

void TCvHTTPByteRange::SetFirstBytePos(std::uint32_t position) {
    FFirstBytePos = position;
    FirstByteSet = true;
}

void TCvHTTPByteRange::SetLastBytePos(std::uint32_t position) {
    FLastBytePos = position;
    LastByteSet = true;
}

std::string TCvHTTPByteRange::AsString() const {
    if (!FirstByteSet && !LastByteSet)
        return "bytes=0-";
    return Concat("bytes=", FirstByteSet ? std::to_string(FFirstBytePos) : "", "-",
                  LastByteSet ? std::to_string(FLastBytePos) : "");
}

void TCvHTTPByteRange::AssignTo(TPersistent& destination) const {
    AssignToSameClass(*this, destination);
}

void TCvHTTPRequestHeaders::SetAssignedValues(TCvHTTPRequestHeaderFields fields) {
    FAssignedValues = fields;
    for (size_t field = 0; field < FTexts.size(); ++field)
        if (!fields.Contains(static_cast<TCvHTTPRequestHeaderField>(field)))
            FTexts[field].clear();
    if (!fields.Contains(rhfMaxForwards))
        FMaxForwards = -1;
    if (!fields.Contains(rhfConnection))
        FConnection = ctKeepAlive;
}

void TCvHTTPRequestHeaders::SetMaxForwards(int value) {
    FMaxForwards = value;
    FAssignedValues.Include(rhfMaxForwards);
}

void TCvHTTPRequestHeaders::SetConnection(TCvHTTPConnectionHeader value) {
    FConnection = value;
    FAssignedValues.Include(rhfConnection);
}

void TCvHTTPRequestHeaders::SetText(TCvHTTPRequestHeaderField field, std::string_view value) {
    FTexts[field] = value;
    FAssignedValues.Include(field);
}

TCvHTTPHeaders TCvHTTPRequestHeaders::GetStandardHeaders() const {
    TCvHTTPHeaders headers;
    const auto add = [&](size_t field, std::string_view value) {
        if (FAssignedValues.Contains(static_cast<TCvHTTPRequestHeaderField>(field)) && !value.empty())
            headers.push_back({std::string(cHeaderNames[field]), std::string(value)});
    };
    add(rhfMaxForwards, FMaxForwards < 0 ? "" : std::to_string(FMaxForwards));
    for (size_t field = rhfAcceptEncoding; field <= rhfOrigin; ++field)
        add(field, FTexts[field]);
    add(rhfConnection, CvHTTPConnectionHeader[FConnection]);
    if (!CacheControl.GetAssignedValues().IsEmpty())
        headers.push_back({"Cache-Control", CacheControl.AsString()});
    return headers;
}

void TCvHTTPRequestHeaders::GetHTTPHeaders(TStringList& list) const {
    list = CustomHeaders;
    for (const auto& [name, value] : GetStandardHeaders())
        list.SetValue(name, value);
}

void TCvHTTPRequestHeaders::AssignTo(TPersistent& destination) const {
    auto* const list = dynamic_cast<TCvHTTPHeaderList*>(&destination);
    if (!list)
        return AssignToSameClass(*this, destination);
    for (const auto& [name, value] : GetStandardHeaders())
        list->Add(name, value);
    for (const std::string& line : CustomHeaders)
        if (const TCut header = Cut(line, "="); !line.empty())
            list->Add(header.Before, header.After);
}

}  // namespace corvane
