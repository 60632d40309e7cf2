/*
 * Sends a described value to the JSON or XML serializer or to WriteForm, which append to the
 * caller's string; XML can also go to a DOM element or a handler. Members take their names from a
 * SerializerHint or else from their declaration, and form fields share the JSON names. Separately,
 * CvRegisterSerializerHelper extends a process-wide list under a lock, which FindHelpers walks
 * without one, seeing only what was registered by then.
 */
#include "platform/xml/Serializer.h"

#include <atomic>
#include <forward_list>
#include <mutex>

#include "platform/common/Codings.h"
#include "platform/rtl/Immortal.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Values.h"
#include "platform/xml/XMLWriter.h"
#include "platform/xml/internal/DOMTree.h"
#include "platform/xml/internal/Serializers.h"

namespace corvane {
namespace {

using detail::TShapedValue;

// An entry must not change once latestHelpers points to it, as readers may be walking it. Older is
// null in the first one registered, which ends the walk.
struct THelperEntry : detail::THelpers {
    const THelperEntry* Older;
};

/// Entries are only ever added, in front, so readers need no lock.
constinit std::atomic<const THelperEntry*> latestHelpers = nullptr;

// A simple value goes in bare, where JSON would put quotes around a string. The result is not yet
// encoded for a form.
std::string FormFieldText(const TShapedValue& value) {
    return value.Shape() == TShapedValue::Simple ? CvValueToXML(value.Value()) : CvSerialize(sfJSON, value.Value());
}

void WriteForm(const TValue& value, const TCvSerializeOptions& options, std::string& form) {
    const TShapedValue shaped(value);
    if (shaped.Shape() == TShapedValue::SelfWriting) {
        form += shaped.Serializable().Serialize(sfFormURLEncoded, options);
    } else if (shaped.Shape() == TShapedValue::Members) {
        // Empty for the first field written, "&" from then on. The exchange runs only for members
        // that are not null, so skipped ones leave no stray separator: Id 1, a null Note and Count
        // 2 give id=1&count=2.
        std::string_view separator;
        for (const TRttiProperty* member : shaped.Type().GetDataMembers()) {
            const TValue content = member->PeekValue(shaped.Value());
            if (const TShapedValue field(content); field.Shape() != TShapedValue::Null)
                form += Concat(std::exchange(separator, "&"), HTTPEncode(CvJSONMemberName(*member)), "=",
                               HTTPEncode(FormFieldText(field)));
        }
    } else if (shaped.Shape() != TShapedValue::Null) {
        // A simple value ends up here, having no member names to write, while a null adds nothing
        // and raises nothing.
        throw ECvSerializeError(Concat("A value of the type ", shaped.Type().GetName(), " has no form fields!"));
    }
}

}  // namespace

const SerializerHint* GetSerializerHint(const TRttiMember& member) {
    return member.FindAttribute<SerializerHint>();
}

const std::string& CvXMLMemberName(const TRttiMember& member) {
    const SerializerHint* hint = GetSerializerHint(member);
    return hint ? hint->GetName() : member.GetName();
}

// A hint's name is used exactly as given; only a declared name changes case.
std::string CvJSONMemberName(const TRttiMember& member) {
    const SerializerHint* hint = GetSerializerHint(member);
    return hint ? hint->GetName() : CvCharCase(member.GetName(), ccCamelCase);
}

std::string CvSerialize(TCvSerializeFormat format, const TValue& value, const TCvSerializeOptions& options) {
    std::string output;
    CvSerialize(format, value, output, options);
    return output;
}

void CvSerialize(TCvSerializeFormat format, const TValue& value, std::string& output,
                 const TCvSerializeOptions& options) {
    switch (format) {
        case sfJSON: return detail::TCvJSONSerializer(output).Serialize(value, options.ExcludeRoot);
        case sfXML: {
            TCvXMLWriter writer(output);
            return detail::TCvXMLSerializer(writer, options).Serialize(value);
        }
        case sfFormURLEncoded: return WriteForm(value, options, output);
        default: throw ECvSerializeError("There is no serializer for this format!");
    }
}

void CvSerialize(const TValue& value, const TCvDOMElement& parent, const TCvSerializeOptions& options) {
    detail::TDOMBuilder builder(detail::TDOMAccess::NodeOf(parent));
    CvSerialize(value, builder, options);
}

void CvSerialize(const TValue& value, TCvXMLHandler& output, const TCvSerializeOptions& options) {
    detail::TCvXMLSerializer(output, options).Serialize(value);
}

// Arguments pair with parameters by position, and parameters beyond the last argument are left
// out. XML keeps the declared parameter names, JSON puts them in camel case.
std::string CvSerializeEvent(TCvSerializeFormat format, const TCvTypeInfo& eventType, std::span<const TValue> arguments,
                             std::string_view eventName) {
    const auto parameters = eventType.GetParameters();
    CvAssert(arguments.size() <= parameters.size(), "The event has fewer parameters than there are arguments!");
    std::string text;
    if (format == sfXML) {
        const TCvSerializeOptions options;
        TCvXMLWriter writer(text);
        detail::TCvXMLSerializer serializer(writer, options);
        writer.StartElement(eventName, {});
        for (size_t i = 0; i < arguments.size(); ++i)
            serializer.WriteMember(parameters[i].GetName(), parameters[i].GetParamType(), arguments[i]);
        writer.EndElement(eventName);
    } else {
        detail::TCvJSONSerializer serializer(text);
        text += '{';
        for (size_t i = 0; i < arguments.size(); ++i) {
            serializer.StartMember(CvCharCase(parameters[i].GetName(), ccCamelCase), i == 0);
            serializer.Serialize(arguments[i]);
        }
        text += '}';
    }
    return text;
}

void CvRegisterSerializerHelper(const TCvTypeInfo& type, std::unique_ptr<TCvSerializerHelper> serializer,
                                std::unique_ptr<TCvDeserializerHelper> deserializer) {
    CvAssert(serializer && deserializer, "A class needs both of its helpers!");
    static std::mutex mutex;
    static TImmortal<std::forward_list<THelperEntry>> entries;
    const std::scoped_lock lock(mutex);
    // The node is complete, link included, before the store below publishes it. Without the lock,
    // two registrations could link to the same older entry and one would be lost. A forward_list
    // never moves its nodes, so pointers to them stay valid.
    entries->push_front({{&type, std::move(serializer), std::move(deserializer)}, latestHelpers.load()});
    latestHelpers = &entries->front();
}

const detail::THelpers* detail::FindHelpers(const TCvTypeInfo& type) {
    // The newest match wins, not the closest: helpers registered for a base class after those of
    // its descendant take over the descendant too.
    const THelperEntry* entry = latestHelpers.load();
    while (entry && !type.InheritsFrom(*entry->Type))
        entry = entry->Older;
    return entry;
}

}  // namespace corvane
