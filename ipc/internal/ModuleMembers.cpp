/*
 * Decides through reflection which methods, property accessors and events of a module class a
 * description may list, and reads the documentation attached to them. TOfferedMembers makes its
 * whole choice in its constructor: a method enters only if some wanted protocol reaches it by name
 * and its types can travel. The documentation functions work on any reflected object, and the HTML
 * ones build on the plain ones.
 */
#include "ipc/internal/ModuleMembers.h"

#include <algorithm>
#include <set>

#include "ipc/uCvAppServer/Attributes.h"
#include "platform/common/Codings.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

bool IsOffered(const TRttiMember& member, TCvInvokableMethodTypes protocols) {
    // An attribute decides alone, whatever the visibility: a published method whose attribute
    // names none of the wanted protocols is left out, and a public one with a matching attribute
    // is in.
    const auto* attribute = member.FindAttribute<CvInvokableMethod>();
    return attribute ? attribute->GetInvokableBy().Intersects(protocols) : member.GetVisibility() == mvPublished;
}

/// Whether a call of its name through one of the protocols reaches this method.
bool IsReached(const TCvTypeInfo& type, const TRttiMethod& method, TCvInvokableMethodTypes protocols) {
    const auto reaches = [&](auto protocol) {
        // Overloads are told apart by address, for each protocol separately. If the first of two
        // Add methods allows SOAP alone and the second SOAP and JSON, JSON reaches the second and
        // SOAP the first.
        return protocols.Contains(protocol) && FindCallableMethod(type, method.GetName(), protocol) == &method;
    };
    return reaches(invSOAP) || reaches(invJSON) || reaches(invREST);
}

/// A std::array can be read into a member of a record or an object, which has its place already, but not made on its
/// own or as an element.
bool CanReceive(const TCvTypeInfo& type, std::set<const TCvTypeInfo*>& seen, bool isMember) {
    // A type met again is not walked a second time; without this, a record that holds a list of
    // its own type would recurse without end.
    if (!seen.insert(&type).second)
        return true;
    switch (type.GetDataKind()) {
        case dkNone:
        case dkInterface:
        case dkMethod: return false;
        case dkArray:
            if (!isMember)
                return false;
            break;
        case dkClass:
            // Accepted ahead of the constructor test and the walk through the members, so neither
            // applies to a stream.
            if (&type == &TypeOf<TStream>())
                return true;
            if (!type.HasParameterlessConstructor())
                return false;
            break;
        default: break;
    }
    if (const TCvTypeInfo* element = type.GetElementType(); element && !CanReceive(*element, seen, false))
        return false;
    // What a request gives of a record or an object is written into its members.
    return std::ranges::all_of(type.GetDataMembers(), [&](const TRttiProperty* member) {
        // Members that cannot be written are skipped, because a request never fills them: a
        // read-only interface property does not rule its class out.
        return !member->IsWritable() || CanReceive(member->GetPropertyType(), seen, true);
    });
}

/// Publishing refuses most of what no protocol carries at compile time; this catches the rest, such as a record
/// with an interface member, and what was described by other ways.
bool CanTravel(const TRttiMethod& method) {
    const TCvTypeInfo* result = method.GetReturnType();
    // A null result type means that the method returns nothing, which any protocol can carry.
    return (!result || result->GetDataKind() != dkArray) &&
           std::ranges::all_of(method.GetParameters(), [](auto& each) { return CanReceive(each.GetParamType()); });
}

std::string WithLineBreaks(std::string_view text) {
    // Only the pair CR LF is replaced; a lone LF stays as it is.
    return ReplaceAll(text, "\r\n", "<br/>");
}

}  // namespace

bool CanReceive(const TCvTypeInfo& type) {
    // Starts as no member, so a std::array as the parameter type itself is refused, while one
    // inside a record may pass.
    std::set<const TCvTypeInfo*> seen;
    return CanReceive(type, seen, false);
}

const TRttiMethod* FindCallableMethod(const TCvTypeInfo& type, std::string_view name, TCvInvokableMethodType protocol) {
    for (const TRttiMethod* method : type.GetMethods(name))
        if (CvCanInvoke(type, *method, protocol))
            return method;
    return nullptr;
}

TOfferedMembers::TOfferedMembers(const TCvTypeInfo& type, TCvInvokableMethodTypes protocols, TScope scope) {
    for (const TRttiMethod* method : type.GetMethods())
        if (IsOffered(*method, protocols) && CanTravel(*method) && IsReached(type, *method, protocols))
            Methods.push_back(method);

    const auto addAccessor = [&](std::string_view prefix, const TRttiProperty& property) {
        // For a property Total this looks for GetTotal or SetTotal. Methods offered in their own
        // right are skipped, since the loop above has dealt with them. The search keeps a method
        // from being listed twice when two properties share a name, as after a redeclaration in a
        // descendant.
        for (const TRttiMethod* method : type.GetMethods(Concat(prefix, property.GetName())))
            if (!IsOffered(*method, protocols) && IsReached(type, *method, protocols) && CanTravel(*method) &&
                std::ranges::find(Accessors, method) == Accessors.end()) {
                Accessors.push_back(method);
                // One method for each prefix and property is enough; further overloads are not
                // looked at.
                return;
            }
    };
    for (const TRttiProperty* property : type.GetProperties()) {
        // With OwnProperties, inherited properties are passed over together with their accessors
        // and events, but the inherited methods collected above stay.
        if (!IsOffered(*property, protocols) || (scope == OwnProperties && &property->GetParent() != &type))
            continue;
        // A property that cannot be read is taken for an event and gets no accessors.
        if (!property->IsReadable()) {
            Events.push_back(property);
            continue;
        }
        addAccessor("Get", *property);
        if (property->IsWritable())
            addAccessor("Set", *property);
    }
}

std::vector<const TRttiMethod*> TOfferedMembers::Callable() const {
    std::vector<const TRttiMethod*> all = Methods;
    all.insert(all.end(), Accessors.begin(), Accessors.end());
    return all;
}

bool NeedsSession(const TCvTypeInfo& moduleType, const TRttiMember& member) {
    return CvGetAccess(moduleType, member) == invAuthenticated || HasSessionHeaderAttribute(member);
}

std::string GetDocumentation(const TRttiObject& documented, std::string_view key, std::string_view separator) {
    std::vector<std::string> texts;
    for (const auto* attribute : documented.FindAttributes<CvDocumentation>())
        if (CvSameText(attribute->GetDocumentationType(), key))
            texts.push_back(attribute->GetDocumentation());
    return Join(texts, separator);
}

std::vector<TArgumentDocumentation> GetArgumentDocumentation(const TRttiObject& documented, std::string_view name) {
    std::vector<TArgumentDocumentation> found;
    for (const auto* attribute : documented.FindAttributes<CvDocumentation>()) {
        // The key "Argument:a:5" is cut into "Argument" and "a:5", and the rest into "a" and "5".
        // Only the first two colons separate, so a default may contain colons itself:
        // "Argument:t:10:30" gives "10:30".
        const TCut kind = Cut(attribute->GetDocumentationType(), ":");
        const TCut argument = Cut(kind.After, ":");
        if (CvSameText(kind.Before, "Argument") && CvSameText(argument.Before, name))
            found.push_back({attribute->GetDocumentation(), argument.After});
    }
    return found;
}

Variant ReadDocumentedDefault(const TCvTypeInfo& type, std::string_view text) {
    if (text.empty())
        return Variant::Null();
    // The quotes come off before the type is considered, so '5' for an integer parameter gives the
    // number 5.
    const std::string_view bare = CvStripLiterals(text);
    switch (type.GetMainTypeKind()) {
        case mtkInteger:
            if (const auto number = TryStrToInt<std::int64_t>(bare))
                return *number;
            break;
        case mtkFloat:
            if (const auto number = TryStrToFloat(bare))
                return *number;
            break;
        case mtkBoolean:
            // Just these two words count, in any case: "True" gives true, but "yes" falls through
            // and comes back as a string.
            if (CvSameText(bare, "true") || CvSameText(bare, "false"))
                return CvSameText(bare, "true");
            break;
        case mtkString: return bare;
        default: break;
    }
    // Reached when the text does not fit the type. The original text is returned, not the bare
    // one, so any quotes are kept.
    return text;
}

Variant GetDocumentedDefault(const TRttiObject& documented, const TRttiParameter& parameter) {
    for (const TArgumentDocumentation& documentation : GetArgumentDocumentation(documented, parameter.GetName()))
        if (!documentation.Default.empty())
            return ReadDocumentedDefault(parameter.GetParamType(), documentation.Default);
    return Variant::Null();
}

std::string GetHTMLDocumentation(const TRttiObject& documented, std::string_view key) {
    // Joining with CR LF first turns the borders between texts into breaks too: "a" and "b" become
    // "a<br/>b".
    return WithLineBreaks(GetDocumentation(documented, key, "\r\n"));
}

std::string GetHTMLArgumentDocumentation(const TRttiObject& documented, std::string_view name) {
    std::vector<std::string> texts;
    for (const TArgumentDocumentation& documentation : GetArgumentDocumentation(documented, name))
        texts.emplace_back(documentation.Text);
    return WithLineBreaks(Join(texts, "\r\n"));
}

}  // namespace corvane
