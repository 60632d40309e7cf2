#include "platform/xml/MemberReader.h"

#include <algorithm>

#include "platform/rtl/Text.h"
#include "platform/xml/XMLParser.h"
#include "platform/xml/internal/Escaping.h"
#include "platform/xml/internal/FormFields.h"
#include "platform/xml/internal/JSONTape.h"

namespace corvane {
namespace {

using detail::TJSONTape;

static_assert(int{mfNull} == jkNull && int{mfObject} == jkObject);

std::string_view ClassNameIn(const TJSONTape& tape, TJSONTape::TIndex object) {
    std::string_view className;
    tape.ForEach(object, [&](std::string_view name, auto token) {
        if (CvSameText(name, "className"))
            className = tape.TextOf(token);
    });
    return className;
}

class TCvJSONDeserializer {
public:
    TCvJSONDeserializer(TJSONTape& tape, TCvDeserializer& target) : FTape(tape), FTarget(target) {}

    void ReadMember(std::string_view name, TJSONTape::TIndex token) {
        const TCvCanDeserialize answer = FTarget.CanDeserialize(TMember(name, FTape, token));
        if (answer == cdSkip)
            return;
        if (answer == cdMembers && FTape.IsContainer(token))
            ReadContent(token);
        else if (answer == cdSource || FTape.IsContainer(token))
            FTarget.DeserializeValue(FTape.SourceOf(token));
        else
            FTarget.DeserializeValue(FTape.TextOf(token));
        FTarget.DeserializeEndType();
    }

    void ReadContent(TJSONTape::TIndex container) {
        FTape.ForEach(container, [this](std::string_view name, auto token) { ReadMember(name, token); });
    }

private:
    class TMember final : public TCvMemberInfo {
    public:
        TMember(std::string_view name, const TJSONTape& tape, TJSONTape::TIndex token) : FTape(tape), FToken(token) {
            Name = name;
            Form = static_cast<TCvMemberForm>(tape.KindOf(token));
        }
        std::string_view ReadClassName() const override { return ClassNameIn(FTape, FToken); }

    private:
        const TJSONTape& FTape;
        TJSONTape::TIndex FToken;
    };

    TJSONTape& FTape;
    TCvDeserializer& FTarget;
};

/// A field that looks like JSON is parsed only when its content is asked for: it may be plain text after all.
class TFormField final : public TCvMemberInfo {
public:
    TFormField(std::string_view name, std::string_view text) : FText(text) {
        Name = name;
        Form = text.starts_with('{') ? mfObject : text.starts_with('[') ? mfArray : mfText;
    }

    std::string_view ReadClassName() const override {
        return Form == mfObject && ContainsText(FText, "\"className\"") ? ClassNameIn(Tape(), 0) : std::string_view();
    }

    TJSONTape& Tape() const { return FTape ? *FTape : FTape.emplace(FText); }

private:
    std::string_view FText;
    mutable std::optional<TJSONTape> FTape;
};

class TCvXMLDeserializer final : public TCvXMLHandler, TCvMemberInfo {
public:
    explicit TCvXMLDeserializer(TCvDeserializer& target) : FTarget(target) {}

    void StartElement(std::string_view name, std::span<const TCvXMLAttribute> attributes) override {
        if (++FDepth > FSkippedFrom)
            return;
        Declare(attributes);
        FQualifiedName = name;
        FAttributes = attributes;
        Name = CvLocalName(name);
        const std::string_view nil = SchemaAttribute("nil");
        Form = nil == "true" || nil == "1" ? mfNull : mfText;

        const TCvCanDeserialize answer = FTarget.CanDeserialize(*this);
        FAwaitsValue = answer == cdValue || answer == cdSource;
        if (answer == cdSkip)
            FSkippedFrom = FDepth;
    }

    void Characters(std::string_view text) override {
        if (FDepth < FSkippedFrom && (std::exchange(FAwaitsValue, false) || !detail::IsXMLSpace(text)))
            FTarget.DeserializeValue(text);
    }

    void EndElement(std::string_view) override {
        if (FDepth < FSkippedFrom) {
            if (std::exchange(FAwaitsValue, false))
                FTarget.DeserializeValue({});
            FTarget.DeserializeEndType();
        } else if (FDepth == FSkippedFrom) {
            FSkippedFrom = cNone;
        }
        for (--FDepth; !FNamespaces.empty() && FNamespaces.back().Depth > FDepth;) {
            FNamespaceText.resize(FNamespaces.back().Start);
            FNamespaces.pop_back();
        }
    }

private:
    static constexpr int cNone = cMaxNestingDepth + 1;
    /// Bounds the search for a prefix.
    static constexpr size_t cMaxNamespaces = 512;

    /// Its prefix and then its URI, in `FNamespaceText` from `Start` on.
    struct TNamespace {
        int Depth;
        size_t Start;
        size_t PrefixSize;
    };

    std::string_view ReadClassName() const override { return CvLocalName(SchemaAttribute("type")); }
    std::string_view GetNamespaceURI() const override { return Resolve(CvPrefix(FQualifiedName)); }

    void Declare(std::span<const TCvXMLAttribute> attributes) {
        for (const auto& [name, uri] : attributes) {
            if (name != "xmlns" && !name.starts_with("xmlns:"))
                continue;
            if (FNamespaces.size() == cMaxNamespaces)
                throw ECvXMLParseError("Invalid XML: too many namespaces are declared!");
            const std::string_view prefix = Cut(name, ":").After;
            FNamespaces.reserve(8);
            FNamespaceText.reserve(256);
            FNamespaces.push_back({FDepth, FNamespaceText.size(), prefix.size()});
            FNamespaceText.append(prefix).append(uri);
        }
    }

    std::string_view Resolve(std::string_view prefix) const {
        size_t end = FNamespaceText.size();
        for (auto each = FNamespaces.rbegin(); each != FNamespaces.rend(); end = (each++)->Start) {
            const std::string_view declared = std::string_view(FNamespaceText).substr(each->Start, end - each->Start);
            if (declared.substr(0, each->PrefixSize) == prefix)
                return declared.substr(each->PrefixSize);
        }
        return {};
    }

    /// Peers put these into the namespace of XML Schema itself as well as into that of its instances.
    std::string_view SchemaAttribute(std::string_view localName) const {
        for (const auto& [name, value] : FAttributes)
            if (name != localName && CvLocalName(name) == localName)
                if (const auto uri = Resolve(CvPrefix(name));
                    uri == cXMLSchemaInstanceNamespace || uri == cXMLSchemaNamespace)
                    return value;
        return {};
    }

    TCvDeserializer& FTarget;
    std::vector<TNamespace> FNamespaces;
    std::string FNamespaceText;
    std::string_view FQualifiedName;
    std::span<const TCvXMLAttribute> FAttributes;
    int FDepth = 0;
    int FSkippedFrom = cNone;
    bool FAwaitsValue = false;
};

}  // namespace

void CvReadJSON(std::string_view json, TCvDeserializer& deserializer) {
    TJSONTape tape(json);
    TCvJSONDeserializer(tape, deserializer).ReadMember({}, 0);
}

void CvReadForm(std::string_view form, TCvDeserializer& deserializer) {
    const TCvCanDeserialize rootAnswer = deserializer.CanDeserialize(TFormField({}, "{}"));
    if (rootAnswer == cdSkip)
        return;
    if (rootAnswer != cdMembers)
        throw ECvSerializeError("Form fields can only be read into a record or an object!");

    detail::ForEachFormField(form, [&](std::string_view name, std::string_view text) {
        const TFormField field(name, text);
        const TCvCanDeserialize answer = deserializer.CanDeserialize(field);
        if (answer == cdSkip)
            return;
        if (answer == cdMembers && field.Form != mfText)
            TCvJSONDeserializer(field.Tape(), deserializer).ReadContent(0);
        else
            deserializer.DeserializeValue(text);
        deserializer.DeserializeEndType();
    });
    deserializer.DeserializeEndType();
}

void CvReadXML(std::string_view xml, TCvDeserializer& deserializer) {
    TCvXMLDeserializer handler(deserializer);
    CvParseXML(xml, handler);
}

void CvReadXML(const TCvStringStream& xml, TCvDeserializer& deserializer) {
    TCvXMLDeserializer handler(deserializer);
    CvParseXML(xml, handler);
}

}  // namespace corvane
