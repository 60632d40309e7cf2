#pragma once

#include <string>

namespace corvane {

class TCvAppServerCustomModule;

/// A JavaScript constructor function named after the module, with a function for each method that JSON can call, a
/// listener function for each event, and the enumerations that they use.
///
/// The page supplies what it stands on: `EventTarget`, which gives the new object `addListener(event, handler)`;
/// `execMethod`, which makes the call; and the object's `sessionManager`. examples/orders/web/runtime.js has all three.
std::string GenerateJS(const TCvAppServerCustomModule& module);

}  // namespace corvane
