/*
 * Looks up parameters in a query string, first by walking the raw text and only then through a
 * JSON object. The constructor just checks the names; FindMember scans for the name before it has
 * the object built, while SelectNode builds it at once. Each value is decoded and given its JSON
 * type during that build, and the object is kept in FObj for later lookups.
 */
#include "ipc/uCvAppServer/QueryParams.h"

#include <algorithm>

#include "network/uCvHTTPBase.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr size_t cMaxNumberLength = 24;

[[noreturn]] void RaiseMissing(std::string_view name) {
    throw ECvHTTPException(Concat("There is no value for the parameter with the name ", name, "!"), 400);
}

/// Whether the test passes for any "name=value" of the query, cut at its "=".
template <class Test>
bool AnyField(std::string_view query, Test test) {
    // Empty pieces are skipped, so "a=1&&b=2" has two fields. The walk stops at the first field
    // that passes the test.
    while (!query.empty()) {
        const TCut next = Cut(query, "&");
        if (!next.Before.empty() && test(Cut(next.Before, "=")))
            return true;
        query = next.After;
    }
    return false;
}

// Only a name followed by "=" is decoded: "a%20b=1" is named "a b", but a lone "a%20b" keeps its
// text.
std::string NameOf(const TCut& field) {
    return field.Found ? CvURLDecode(field.Before) : std::string(field.Before);
}

TCvJSONValue Typed(const std::string& text) {
    if (text.empty())
        return {};
    if (text == "true" || text == "false")
        return text == "true";
    // Only digits and points qualify, so "-5" and "1e5" stay text. "15" becomes an integer and
    // "1.5" a real number. Twenty nines are too large for 64 bits and have no point, so they stay
    // text and lose no digits.
    if (text.size() <= cMaxNumberLength && std::ranges::all_of(text, [](char c) { return IsDigit(c) || c == '.'; })) {
        if (const auto integer = TryStrToInt<std::int64_t>(text))
            return *integer;
        if (const auto real = Contains(text, ".") ? TryStrToFloat(text) : std::nullopt)
            return *real;
    }
    try {
        return text.front() == '[' || text.front() == '{' ? TCvJSONValue::Parse(text) : TCvJSONValue(text);
    } catch (const ECvJSONError&) {
        // A value that merely begins like an array or object, such as "[draft", is kept as text.
        return text;
    }
}

}  // namespace

TCvAppServerQueryParams::TCvAppServerQueryParams(std::string_view queryString) : FData(queryString) {
    if (AnyField(FData, [](const TCut& field) { return field.Before.empty(); }))
        throw Exception("Invalid QueryString (missing keyname)!");
}

const TCvJSONDocument& TCvAppServerQueryParams::GetObject() const {
    if (!FObj) {
        // Filled as a local and moved into FObj at the end, so an exception on the way leaves no
        // half-built object behind. The lambda returns false to make AnyField visit every field.
        TCvJSONDocument object = TCvJSONValue::Object();
        AnyField(FData, [&](const TCut& field) {
            object.AddMember(NameOf(field), Typed(CvURLDecode(field.After)));
            return false;
        });
        FObj = std::move(object);
    }
    return *FObj;
}

const TCvJSONValue* TCvAppServerQueryParams::FindMember(std::string_view memberName) const {
    // Encoding makes no name shorter.
    const auto isNamedSo = [&](const TCut& field) {
        return field.Before.size() >= memberName.size() && CvSameText(NameOf(field), memberName);
    };
    return AnyField(FData, isNamedSo) ? GetObject().FindMember(memberName) : nullptr;
}

const TCvJSONValue* TCvAppServerQueryParams::SelectNode(std::string_view nodePath, bool raiseIfNotFound) const {
    // Gives the 400 for an empty query; with any other query, a missing path is left to the JSON
    // object's own SelectNode to raise.
    if (IsEmpty() && raiseIfNotFound)
        RaiseMissing(nodePath);
    return GetObject().SelectNode(nodePath, raiseIfNotFound);
}

std::string TCvAppServerQueryParams::ValueOfField(std::string_view fieldName, bool raiseIfNotFound) const {
    const TCvJSONValue* member = FindMember(fieldName);
    if (!member && raiseIfNotFound)
        RaiseMissing(fieldName);
    return member ? member->AsString() : std::string();
}

}  // namespace corvane
