#pragma once

#include <optional>
#include <vector>

#include "ipc/uCvInvoker.h"
#include "platform/xml/MemberReader.h"

namespace corvane {

/// Reads members of a document into an invoker's arguments and header. Which member is what is a descendant's to say.
class TCvArgumentReader : public TCvDeserializer {
public:
    TCvCanDeserialize CanDeserialize(const TCvMemberInfo& member) override;
    void DeserializeValue(std::string_view text) override;
    void DeserializeEndType() override;

protected:
    /// Form fields count as JSON.
    TCvArgumentReader(TCvInvoker& invoker, TCvSerializeFormat format);

    /// These two are called for what lies in no structured argument and no header.
    virtual TCvCanDeserialize StartMember(const TCvMemberInfo& member) = 0;
    virtual void StrayValue(std::string_view text) = 0;

    TCvCanDeserialize StartArgument(size_t index, const TCvMemberInfo& member);
    TCvCanDeserialize StartHeader(const TCvMemberInfo& member);
    /// 1 directly in a structured argument or the header, more below that, and 0 outside.
    int ChildDepth() const { return FChildDepth; }

    [[noreturn]] static void RaiseFailedValue(std::string_view text, std::string_view reason);

    TCvInvoker& FInvoker;

private:
    TCvCanDeserialize StartObject(const TCvMemberInfo& member);
    TCvCanDeserialize StartChild(const TCvMemberInfo& member, const TCvTypeInfo& type, TValue current);
    void ReadSimpleArgument(std::string_view text);
    void ReadStructuredArgument(std::string_view text);
    const TCvTypeInfo& ArgumentType() const { return FInvoker.GetParameters()[*FArgIndex].GetParamType(); }

    bool FIsJSON;
    /// Nothing between arguments, and in the header.
    std::optional<size_t> FArgIndex;
    TCvMemberForm FForm = mfText;
    TCvChildDeserializer FChild;
    int FChildDepth = 0;
    std::vector<std::optional<size_t>> FFilled;
};

/// The members of a JSON object, or the fields of a form.
class TCvJSONInvokerDeserializer final : public TCvArgumentReader {
public:
    explicit TCvJSONInvokerDeserializer(TCvInvoker& invoker) : TCvArgumentReader(invoker, sfJSON) {}

    void Deserialize(std::string_view text, bool isUrlFormEncoded);

private:
    TCvCanDeserialize StartMember(const TCvMemberInfo& member) override;
    void StrayValue(std::string_view text) override;

    bool FInRoot = false;
    bool FInArray = false;
};

/// The elements that are named like a parameter, at any depth.
class TCvXMLInvokerDeserializer final : public TCvArgumentReader {
public:
    explicit TCvXMLInvokerDeserializer(TCvInvoker& invoker) : TCvArgumentReader(invoker, sfXML) {}

private:
    TCvCanDeserialize StartMember(const TCvMemberInfo& member) override;
    void StrayValue(std::string_view) override {}
};

constexpr bool LooksLikeJSON(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

}  // namespace corvane
