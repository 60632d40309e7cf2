#pragma once

// Stores the published properties of a component, and of those that it owns, as text:
//
//   object Server: TCvHTTPServer
//     Bindings.Strings = (
//       'http://localhost:8080/app/')
//     Credentials.UserName = 'ann'
//     Peer = Child
//     object Child: TDataModule
//     end
//   end

#include <string>
#include <string_view>

#include "platform/rtl/Component.h"
#include "platform/rtl/Reflection.h"

namespace corvane {

/// The text is malformed or does not fit the component. The message names the line.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

/// Leaves out the properties that have their declared default, are not stored, or could not be read back, and
/// the owned components that have no name. A property that refers to another component is stored as that one's name.
std::string WriteComponentText(const TComponent& component);
/// Sets the properties that the text names. An owned component that it names is created by class name unless it exists.
/// `Loaded` is called once all are read, the root's last. Malformed text changes nothing; after any other EReadError
/// the new components are gone again, but properties that were set stay so.
void ReadComponentText(std::string_view text, TComponent& component);

/// The same, for a class that may not have been described yet.
template <std::derived_from<TComponent> T>
std::string WriteComponentText(const T& component) {
    RegisterClass<T>();
    return WriteComponentText(static_cast<const TComponent&>(component));
}
template <std::derived_from<TComponent> T>
void ReadComponentText(std::string_view text, T& component) {
    RegisterClass<T>();
    ReadComponentText(text, static_cast<TComponent&>(component));
}

}  // namespace corvane
