#pragma once

// Files that are linked into a program or library with the CMake function corvane_add_resource.

#include <optional>
#include <string_view>

namespace corvane {

/// Names the program or one of its shared libraries.
enum class HMODULE : unsigned long { None };

HMODULE MainInstance();
/// The module that holds this function or static object.
HMODULE ModuleOfAddress(const void* address);

/// The bytes of the module's resource of that name, ignoring case. They stay valid while the module is loaded.
std::optional<std::string_view> FindResource(HMODULE module, std::string_view name);

/// Makes bytes a resource of the module that holds this object, for as long as it lives. Nothing is copied.
/// An object that is not static counts as the program's.
class TResourceRegistration {
public:
    TResourceRegistration(std::string_view name, std::string_view bytes);
    TResourceRegistration(const TResourceRegistration&) = delete;
    TResourceRegistration& operator=(const TResourceRegistration&) = delete;
    ~TResourceRegistration();
};

}  // namespace corvane
