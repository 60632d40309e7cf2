#include "platform/xml/JSON.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Text.h"
#include "platform/xml/Values.h"
#include "platform/xml/internal/Escaping.h"
#include "platform/xml/internal/FormFields.h"
#include "platform/xml/internal/JSONTape.h"

namespace corvane {
namespace {

/// A value takes fifty times the memory of the shortest text for it.
constexpr size_t cMaxValues = 1'000'000;

void CheckValueCount(size_t count) {
    if (count > cMaxValues)
        throw ECvJSONParseError("The document holds too many values!");
}

/// Takes ".name" or "[index]" off the path, and returns what it selects.
const TCvJSONValue* FollowStep(const TCvJSONValue& value, std::string_view& path) {
    if (path.starts_with('[')) {
        const TCut step = Cut(path.substr(1), "]");
        path = step.After;
        const auto index = TryStrToInt(step.Before);
        if (value.GetKind() != jkArray || !index || *index < 0 || static_cast<size_t>(*index) >= value.Count())
            return nullptr;
        return &*std::next(value.begin(), *index);
    }
    if (path.starts_with('.'))
        path.remove_prefix(1);
    const std::string_view name = path.substr(0, path.find_first_of(".["));
    path.remove_prefix(name.size());
    return value.FindMember(name);
}

}  // namespace

class TCvJSONValue::TLoader {
public:
    static TCvJSONValue Load(const detail::TJSONTape& tape, detail::TJSONTape::TIndex token) {
        TCvJSONValue value;
        value.FKind = tape.KindOf(token);
        value.FText = tape.TextOf(token);
        tape.ForEach(token, [&](std::string_view name, auto child) { value.Append(name, Load(tape, child)); });
        return value;
    }
};

TCvJSONValue::TCvJSONValue(double value)
    : FKind(std::isfinite(value) ? jkNumber : jkString), FText(CvDoubleToXML(value)) {}

TCvJSONValue TCvJSONValue::Object(std::initializer_list<std::pair<std::string_view, TCvJSONValue>> members) {
    TCvJSONValue object;
    object.Become(jkObject);
    for (const auto& [name, value] : members)
        object[name] = value;
    return object;
}

TCvJSONValue TCvJSONValue::Array(std::initializer_list<TCvJSONValue> items) {
    TCvJSONValue array;
    array.Become(jkArray);
    for (const TCvJSONValue& item : items)
        array.Add(item);
    return array;
}

TCvJSONValue TCvJSONValue::Parse(std::string_view json) {
    const detail::TJSONTape tape(json);
    CheckValueCount(tape.Count());
    return TLoader::Load(tape, 0);
}

TCvJSONValue TCvJSONValue::ParseForm(std::string_view form) {
    TCvJSONValue object = Object();
    detail::ForEachFormField(form, [&](std::string_view name, std::string value) {
        CheckValueCount(object.Count() + 1);
        object.Append(name, std::move(value));
    });
    return object;
}

TCvJSONValue& TCvJSONValue::operator=(TCvJSONValue other) {
    FKind = other.FKind;
    FText = std::move(other.FText);
    FChildren = std::move(other.FChildren);
    return *this;
}

std::string TCvJSONValue::AsString() const {
    return FKind < jkArray ? FText : ToJSON();
}

int TCvJSONValue::AsInteger() const {
    return IsNull() ? 0 : CvXMLToInt(AsString());
}

std::int64_t TCvJSONValue::AsInt64() const {
    return IsNull() ? 0 : CvXMLToInt64(AsString());
}

double TCvJSONValue::AsFloat() const {
    return IsNull() ? 0 : CvXMLToDouble(AsString());
}

bool TCvJSONValue::AsBoolean() const {
    return !IsNull() && CvXMLToBool(AsString());
}

Variant TCvJSONValue::AsVariant() const {
    switch (FKind) {
        case jkNull: return Variant::Null();
        case jkBoolean: return AsBoolean();
        case jkNumber: return TryStrToInt<std::int64_t>(FText) ? Variant(AsInt64()) : Variant(AsFloat());
        default: return AsString();
    }
}

const TCvJSONValue* TCvJSONValue::FindMember(std::string_view name) const {
    if (FKind != jkObject)
        return nullptr;
    const TCvJSONValue* exact = nullptr;
    const TCvJSONValue* similar = nullptr;
    for (const TCvJSONValue& member : FChildren)
        if (CvSameText(member.FName, name))
            (member.FName == name ? exact : similar) = &member;
    return exact ? exact : similar;
}

TCvJSONValue* TCvJSONValue::FindMember(std::string_view name) {
    return const_cast<TCvJSONValue*>(std::as_const(*this).FindMember(name));
}

std::string TCvJSONValue::ValueOf(std::string_view name) const {
    const TCvJSONValue* member = FindMember(name);
    return member ? member->AsString() : std::string();
}

TCvJSONValue& TCvJSONValue::operator[](std::string_view name) {
    Become(jkObject);
    TCvJSONValue* member = FindMember(name);
    return member && member->FName == name ? *member : Append(name, {});
}

void TCvJSONValue::AddMember(std::string_view name, TCvJSONValue value) {
    Become(jkObject);
    Append(name, std::move(value));
}

TCvJSONValue& TCvJSONValue::Add(TCvJSONValue item) {
    Become(jkArray);
    return Append({}, std::move(item));
}

void TCvJSONValue::Become(TCvJSONKind container) {
    if (FKind != jkNull && FKind != container)
        throw ECvJSONError(container == jkArray ? "The JSON value is no array!" : "The JSON value is no object!");
    FKind = container;
}

TCvJSONValue& TCvJSONValue::Append(std::string_view name, TCvJSONValue value) {
    value.FName = name;
    return FChildren.emplace_back(std::move(value));
}

const TCvJSONValue* TCvJSONValue::SelectNode(std::string_view path, bool required) const {
    const TCvJSONValue* value = this;
    for (std::string_view rest = path.substr(path.starts_with('$') ? 1 : 0); value && !rest.empty();)
        value = FollowStep(*value, rest);
    if (!value && required)
        throw ECvJSONError(Concat("There is no JSON value at ", Quoted(path), "!"));
    return value;
}

std::string TCvJSONValue::ToJSON() const {
    std::string json;
    Write(json, 0, false);
    return json;
}

std::string TCvJSONValue::ToIndentedJSON() const {
    std::string json;
    Write(json, 0, true);
    return json;
}

void TCvJSONValue::Write(std::string& json, int level, bool indented) const {
    if (FKind == jkString)
        return detail::AppendJSONString(json, FText);
    if (FKind < jkArray) {
        json += IsNull() ? std::string_view("null") : FText;
        return;
    }

    const auto breakLine = [&](int depth) {
        if (indented && !FChildren.empty())
            json.append(1, '\n').append(2 * static_cast<size_t>(depth), ' ');
    };
    json += FKind == jkObject ? '{' : '[';
    for (const TCvJSONValue& child : FChildren) {
        if (&child != &FChildren.front())
            json += ',';
        breakLine(level + 1);
        if (FKind == jkObject) {
            detail::AppendJSONString(json, child.FName);
            json += indented ? ": " : ":";
        }
        child.Write(json, level + 1, indented);
    }
    breakLine(level);
    json += FKind == jkObject ? '}' : ']';
}

Variant CvGetJSONDocValue(const TCvJSONDocument& document, std::string_view path, Variant fallback) {
    const TCvJSONValue* value = document.SelectNode(path);
    return value && !value->IsNull() ? value->AsVariant() : std::move(fallback);
}

std::string CvFormatJSON(std::string_view json) {
    return TCvJSONValue::Parse(json).ToIndentedJSON();
}

}  // namespace corvane
