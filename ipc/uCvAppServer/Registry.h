#pragma once

#include <concepts>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/uCvAppServer/Module.h"

namespace corvane {

/// The live modules of the process, in the order of their creation. Thread-safe.
class TCvAppServerModules {
public:
    TCvAppServerModules();

    /// Makes a module for a component, under the component's name when `moduleName` is empty. It lives as long as the
    /// component, which must not end while it is being called.
    template <std::derived_from<TComponent> Instance>
    TCvAppServerCustomModule& RegisterModule(Instance& instance, std::string_view moduleName) {
        RegisterModuleClass<Instance>();
        return CreateModule(instance, moduleName);
    }

    size_t Count() const;
    TCvAppServerCustomModule& operator[](size_t index) const;
    /// The first module of that name, ignoring case; null when there is none.
    TCvAppServerCustomModule* FindModule(std::string_view moduleName) const;

    /// The same, for a caller that must keep the modules from ending.
    TCvModuleLease<> LeaseModule(std::string_view moduleName) const;
    std::vector<TCvModuleLease<>> LeaseModules() const;

private:
    friend class TCvAppServerCustomModule;

    TCvAppServerCustomModule& CreateModule(TComponent& instance, std::string_view moduleName);
    void AddModule(TCvAppServerCustomModule& module);
    void RemoveModule(TCvAppServerCustomModule& module);
    void RenameModule(TCvAppServerCustomModule& module, std::string_view moduleName);
    /// Destroys the module if `RegisterModule` has made it.
    void InstanceDestroyed(TCvAppServerCustomModule& module);

    TCvLogger& FLogger;
    mutable std::shared_mutex FLock;
    std::vector<TCvAppServerCustomModule*> FModuleList;
    std::vector<std::unique_ptr<TCvAppServerCustomModule>> FOwnModules;
};

TCvAppServerModules& RegisteredModules();

/// Publishes the described methods of a component; see `RegisterModule`.
template <std::derived_from<TComponent> Instance>
TCvAppServerCustomModule& RegisterAppServerModule(Instance& instance, std::string_view moduleName = {}) {
    return RegisteredModules().RegisterModule(instance, moduleName);
}

}  // namespace corvane
