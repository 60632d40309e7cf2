/*
 * Keeps the process-wide list of modules and hands out leases on them. FModuleList points to the
 * listed modules without owning them, while FOwnModules owns those made here for components. One
 * lock guards both lists and the module names: lookups share it, changes take it alone. Log
 * messages and the construction and destruction of modules are kept outside it where they could
 * block or re-enter.
 */
#include "ipc/uCvAppServer/Registry.h"

#include <algorithm>
#include <mutex>

#include "ipc/uCvAppServer/internal/Secrets.h"
#include "platform/common/Logging.h"
#include "platform/rtl/Immortal.h"

namespace corvane {
namespace {

/// The module of a component that has none of its own.
class TRegisteredModule final : public TCvAppServerCustomModule {
public:
    TRegisteredModule(TComponent& instance, std::string_view moduleName)
        : TCvAppServerCustomModule(TUnregistered(), nullptr) {
        Register(instance, moduleName.empty() ? instance.GetName() : moduleName);
    }
    // Runs while the object is still a whole TRegisteredModule, before the base class's destructor
    // begins.
    ~TRegisteredModule() override { Retire(); }
};

}  // namespace

// Built on first use, which the language makes safe even when several threads arrive together.
TCvAppServerModules& RegisteredModules() {
    static TImmortal<TCvAppServerModules> registry;
    return *registry;
}

TCvAppServerModules::TCvAppServerModules() : FLogger(TCvLogger::GetLogger("AppServer.Modules")) {}

void detail::ReportModuleClassWithoutDescribe(const std::type_info& moduleClass, const std::type_info& describedBase) {
    TCvLogger::GetLogger("AppServer.Modules")
        .Warning("The class {} of a module has no Describe function of its own, or its name is misspelt, so the "
                 "module publishes only what {} does.",
                 QualifiedNameOf(moduleClass), QualifiedNameOf(describedBase));
}

TCvAppServerCustomModule& TCvAppServerModules::CreateModule(TComponent& instance, std::string_view moduleName) {
    FLogger.Debug("Module {} registered", moduleName);
    // Made before the lock is taken: the constructor registers the module, and AddModule and
    // RenameModule take this same lock, which can't be taken twice by one thread.
    auto module = std::make_unique<TRegisteredModule>(instance, moduleName);
    const std::scoped_lock lock(FLock);
    return *FOwnModules.emplace_back(std::move(module));
}

void TCvAppServerModules::AddModule(TCvAppServerCustomModule& module) {
    FLogger.Debug("Module {} added", module.FInstanceClassName);
    const std::scoped_lock lock(FLock);
    FModuleList.push_back(&module);
}

// A module that isn't listed is ignored, so a second removal does nothing and logs nothing.
void TCvAppServerModules::RemoveModule(TCvAppServerCustomModule& module) {
    std::unique_lock lock(FLock);
    const bool listed = std::erase(FModuleList, &module) > 0;
    lock.unlock();
    if (listed)
        FLogger.Debug("Module {} removed", module.FInstanceClassName);
}

void TCvAppServerModules::RenameModule(TCvAppServerCustomModule& module, std::string_view moduleName) {
    // Locked because LeaseModule may be comparing names on another thread at the same moment.
    const std::scoped_lock lock(FLock);
    module.FModuleName = moduleName;
}

// For a module made by CreateModule, the reference is dead once this returns; others are left
// alone.
void TCvAppServerModules::InstanceDestroyed(TCvAppServerCustomModule& module) {
    FLogger.Debug("Module: {} removed from the list of active modules", module.FInstanceClassName);
    // Locals end in reverse order, so the lock is released first and the module is destroyed after
    // it. Its destructor could otherwise wait for the lock that this thread holds.
    std::unique_ptr<TCvAppServerCustomModule> doomed;  // outlives the lock
    const std::scoped_lock lock(FLock);
    const auto own = std::ranges::find(FOwnModules, &module, &std::unique_ptr<TCvAppServerCustomModule>::get);
    if (own != FOwnModules.end()) {
        doomed = std::move(*own);
        FOwnModules.erase(own);
    }
}

size_t TCvAppServerModules::Count() const {
    const std::shared_lock lock(FLock);
    return FModuleList.size();
}

TCvAppServerCustomModule& TCvAppServerModules::operator[](size_t index) const {
    const std::shared_lock lock(FLock);
    // An index past the end throws std::out_of_range, which can happen even right after Count if a
    // module was removed in between.
    return *FModuleList.at(index);
}

TCvAppServerCustomModule* TCvAppServerModules::FindModule(std::string_view moduleName) const {
    // The lease ends with this line, so the pointer doesn't keep the module alive; the caller must
    // be sure of that by other means.
    return LeaseModule(moduleName).get();
}

TCvModuleLease<> TCvAppServerModules::LeaseModule(std::string_view moduleName) const {
    {
        const std::shared_lock lock(FLock);
        for (const TCvAppServerCustomModule* module : FModuleList)
            if (module->IsModule(moduleName))
                return module->FLifetime.Lease();
    }
    if (FLogger.IsEnabled(llDebug))
        FLogger.Debug("Module {} requested, but not found", HideSessionIds(moduleName));
    return nullptr;
}

std::vector<TCvModuleLease<>> TCvAppServerModules::LeaseModules() const {
    std::vector<TCvModuleLease<>> modules;
    const std::shared_lock lock(FLock);
    modules.reserve(FModuleList.size());
    // Modules that no longer grant a lease are left out, so the result can be shorter than Count.
    for (const TCvAppServerCustomModule* module : FModuleList)
        if (TCvModuleLease<> lease = module->FLifetime.Lease())
            modules.push_back(std::move(lease));
    return modules;
}

}  // namespace corvane
