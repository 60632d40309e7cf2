/*
 * Keeps one locked list of named byte blocks, each tied to the module that holds its registration
 * object. A registration adds its entry when constructed and takes it out when destroyed; a lookup
 * walks the list and compares module and name.
 */
#include "platform/rtl/Resources.h"

#include <dlfcn.h>
#include <sys/auxv.h>

#include <vector>

#include "platform/rtl/Immortal.h"
#include "platform/rtl/Sync.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

struct TResource {
    const TResourceRegistration* Registration;
    HMODULE Module;
    std::string_view Name;
    std::string_view Bytes;
};

/// The newest first.
TCvThreadSafeObject<std::vector<TResource>>& Resources() {
    static TImmortal<TCvThreadSafeObject<std::vector<TResource>>> resources;
    return *resources;
}

}  // namespace

HMODULE MainInstance() {
    // The entry point lies in the executable itself, so this finds the program even when called
    // from a shared library.
    static const HMODULE program = ModuleOfAddress(reinterpret_cast<const void*>(getauxval(AT_ENTRY)));
    return program;
}

HMODULE ModuleOfAddress(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) ? HMODULE{reinterpret_cast<unsigned long>(info.dli_fbase)} : HMODULE::None;
}

std::optional<std::string_view> FindResource(HMODULE module, std::string_view name) {
    const auto resources = Resources().Lock();
    for (const TResource& resource : *resources)
        if (resource.Module == module && CvSameText(resource.Name, name))
            return resource.Bytes;
    return std::nullopt;
}

TResourceRegistration::TResourceRegistration(std::string_view name, std::string_view bytes) {
    const HMODULE home = ModuleOfAddress(this);
    const TResource resource{this, home == HMODULE::None ? MainInstance() : home, name, bytes};
    const auto resources = Resources().Lock();
    // As the search stops at the first match, a later duplicate hides an earlier one until it is
    // destroyed.
    resources->insert(resources->begin(), resource);
}

TResourceRegistration::~TResourceRegistration() {
    std::erase_if(*Resources().Lock(), [&](const TResource& resource) { return resource.Registration == this; });
}

}  // namespace corvane
