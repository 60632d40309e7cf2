#pragma once

// What the generators share: which members of a module a description lists, and their documentation.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/uCvInvoker.h"
#include "platform/rtl/Variant.h"

namespace corvane {

/// Whether a request can give an argument of the type: one without an interface, a std::array, a component or an
/// object without a default constructor in it, at any depth. Descriptions leave out the methods that take another.
bool CanReceive(const TCvTypeInfo& type);

/// The method that a call of this name reaches through the protocol: of those that the protocol may call, the first,
/// in the type's order, whose name equals the name ignoring case. Null when there is none. Every description lists
/// only methods that some call reaches, so that each method it offers answers under its own name.
const TRttiMethod* FindCallableMethod(const TCvTypeInfo& type, std::string_view name, TCvInvokableMethodType protocol);

/// The members of a class that are offered through any of some protocols: of the methods that share a name, ignoring
/// case, only the one that a call of that name reaches.
class TOfferedMembers {
public:
    enum TScope : std::uint8_t { AllProperties, OwnProperties };

    TOfferedMembers(const TCvTypeInfo& type, TCvInvokableMethodTypes protocols, TScope scope = AllProperties);

    /// `Methods`, then `Accessors`.
    std::vector<const TRttiMethod*> Callable() const;

    std::vector<const TRttiMethod*> Methods;
    /// The `GetX` and `SetX` methods that are offered only because the property `X` is.
    std::vector<const TRttiMethod*> Accessors;
    std::vector<const TRttiProperty*> Events;
};

/// Whether a call must name a session: because of its access, or because it declares a session header.
bool NeedsSession(const TCvTypeInfo& moduleType, const TRttiMember& member);

/// The texts under that key, in any case, joined by the separator.
std::string GetDocumentation(const TRttiObject& documented, std::string_view key, std::string_view separator);

/// One attribute that documents a parameter.
struct TArgumentDocumentation {
    std::string_view Text;
    /// As it is written in the key; empty when there is none.
    std::string_view Default;
};
std::vector<TArgumentDocumentation> GetArgumentDocumentation(const TRttiObject& documented, std::string_view name);
/// A documented default as the parameter's type reads it, for every description alike: null when there is none, and
/// the text itself, as a string, where it does not fit the type. A string or a number may be written in quotes.
Variant ReadDocumentedDefault(const TCvTypeInfo& type, std::string_view text);
/// The same for the first default that the documentation of the parameter gives.
Variant GetDocumentedDefault(const TRttiObject& documented, const TRttiParameter& parameter);

/// The same two for HTML: the texts in one line, with "<br/>" for each CR LF.
std::string GetHTMLDocumentation(const TRttiObject& documented, std::string_view key);
std::string GetHTMLArgumentDocumentation(const TRttiObject& documented, std::string_view name);

}  // namespace corvane
