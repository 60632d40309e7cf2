#pragma once

// JSON documents in memory.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rtl/Variant.h"

namespace corvane {

class ECvJSONError : public Exception {
public:
    using Exception::Exception;
};

/// The message says what is wrong, and at which offset.
class ECvJSONParseError : public ECvJSONError {
public:
    using ECvJSONError::ECvJSONError;
};

enum TCvJSONKind : std::uint8_t { jkNull, jkBoolean, jkNumber, jkString, jkArray, jkObject };

/// A JSON value with all that is in it. Members keep their order, and references to members and items stay valid
/// when others are added.
///
///     TCvJSONValue api = TCvJSONValue::Object({{"path", "/Orders"}, {"deprecated", false}});
///     api["operations"].Add(TCvJSONValue::Object())["method"] = "GET";
class TCvJSONValue {
public:
    /// Null.
    TCvJSONValue() = default;
    template <std::integral T>
    TCvJSONValue(T value) : FKind(std::same_as<T, bool> ? jkBoolean : jkNumber) {
        FText = FKind == jkNumber ? std::to_string(value) : value ? "true" : "false";
    }
    /// What is no finite number becomes the string "INF", "-INF" or "NaN".
    TCvJSONValue(double value);
    TCvJSONValue(std::string text) : FKind(jkString), FText(std::move(text)) {}
    TCvJSONValue(std::string_view text) : FKind(jkString), FText(text) {}
    TCvJSONValue(const char* text) : FKind(jkString), FText(text) {}
    static TCvJSONValue Object(std::initializer_list<std::pair<std::string_view, TCvJSONValue>> members = {});
    static TCvJSONValue Array(std::initializer_list<TCvJSONValue> items = {});

    /// Raises ECvJSONParseError, also for nesting beyond `cMaxNestingDepth` and for more than a million values.
    static TCvJSONValue Parse(std::string_view json);
    /// An object with a string for each field of a form-urlencoded text.
    static TCvJSONValue ParseForm(std::string_view form);

    TCvJSONValue(const TCvJSONValue&) = default;
    TCvJSONValue(TCvJSONValue&&) = default;
    /// A member keeps its name.
    TCvJSONValue& operator=(TCvJSONValue other);
    ~TCvJSONValue() = default;

    TCvJSONKind GetKind() const { return FKind; }
    bool IsNull() const { return FKind == jkNull; }
    /// Of a member of an object.
    const std::string& GetName() const { return FName; }

    /// A string's text, nothing for null, and otherwise the JSON text.
    std::string AsString() const;
    /// These convert strings too, take null as zero, and raise EConvertError for what does not convert or fit.
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsFloat() const;
    bool AsBoolean() const;
    /// Arrays and objects give their JSON text.
    Variant AsVariant() const;

    /// The members of an object or the items of an array.
    size_t Count() const { return FChildren.size(); }
    auto begin() const { return FChildren.begin(); }
    auto end() const { return FChildren.end(); }

    /// The last member of that name or, failing that, of that name in another case; null when there is none.
    const TCvJSONValue* FindMember(std::string_view name) const;
    TCvJSONValue* FindMember(std::string_view name);
    bool HasMember(std::string_view name) const { return FindMember(name) != nullptr; }
    /// The text of a member; empty when there is none.
    std::string ValueOf(std::string_view name) const;
    /// The member of exactly that name, which is appended as null when there is none. Null becomes an object first;
    /// any other kind raises ECvJSONError.
    TCvJSONValue& operator[](std::string_view name);
    /// The same without the search, so in constant time: a name may then occur twice, as in a parsed object.
    void AddMember(std::string_view name, TCvJSONValue value);
    /// Appends an item and returns it. Null becomes an array first; any other kind raises ECvJSONError.
    TCvJSONValue& Add(TCvJSONValue item);

    /// The value on a path such as "$.orders[0].id". When there is none: null, or ECvJSONError if it is required.
    const TCvJSONValue* SelectNode(std::string_view path, bool required = false) const;

    /// Without white space, or with a line for each value and two spaces for each level.
    std::string ToJSON() const;
    std::string ToIndentedJSON() const;

private:
    class TLoader;

    void Become(TCvJSONKind container);
    TCvJSONValue& Append(std::string_view name, TCvJSONValue value);
    void Write(std::string& json, int level, bool indented) const;

    TCvJSONKind FKind = jkNull;
    std::string FName;
    std::string FText;
    std::list<TCvJSONValue> FChildren;
};

/// A document is its root value.
using TCvJSONDocument = TCvJSONValue;

inline TCvJSONDocument CvCreateJSONDoc(std::string_view json) {
    return TCvJSONDocument::Parse(json);
}
/// The value on a path such as "$.access_token"; the fallback when there is none or it is null.
Variant CvGetJSONDocValue(const TCvJSONDocument& document, std::string_view path, Variant fallback = {});

/// The same JSON, indented. Raises ECvJSONParseError.
std::string CvFormatJSON(std::string_view json);

}  // namespace corvane
