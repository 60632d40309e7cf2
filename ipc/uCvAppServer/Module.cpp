/*
 * Ties a module's life to its instance, to the registry of modules and to its listeners. Register
 * brings it in, and Retire takes it out and waits for the leases that calls hold, whether the
 * module or its instance ends first. The subscription methods of TCvAppServerModule pass on to the
 * current session manager under the module's name.
 */
#include "ipc/uCvAppServer/Module.h"

#include "ipc/uCvAppServer/Attributes.h"
#include "ipc/uCvAppServer/Registry.h"
#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/SessionManager.h"
#include "ipc/uCvAppServer/internal/Documentation.h"
#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "platform/common/Logging.h"

namespace corvane {
namespace {

HMODULE ThisLibrary() {
    // The address of a variable in this very code identifies the library that contains it, which
    // need not be the main program.
    static const HMODULE library = ModuleOfAddress(&library);
    return library;
}

TCvAppServerSessionManager& Required(const TCvModuleLease<TCvAppServerSessionManager>& manager) {
    if (!manager)
        throw ECvAppServerException("The application server has no session manager!");
    // The reference is good only as long as the lease. The callers use it within the same
    // expression, at whose end their temporary lease goes.
    return *manager;
}

}  // namespace

/// Hands the end of a listener on to the module while the module lasts.
class TFreeNotifier final : public ICvObjectFreeNotificationEvent {
public:
    explicit TFreeNotifier(TCvModuleReference module) : FModule(std::move(module)) {}

    void OnObjectDestroyed(const TObject& object) override {
        // The lease is null once the module has begun to end, and otherwise keeps it alive while
        // the listener's events are removed.
        if (const TCvModuleLease<> module = FModule.Lease())
            module->RemoveEvents(object);
    }

private:
    const TCvModuleReference FModule;
};

TCvAppServerCustomModule::TCvAppServerCustomModule(TUnregistered, TComponent* owner)
    : TCvComponent(owner),
      ModuleHandle(ThisLibrary()),
      FFreeNotifier(std::make_shared<TFreeNotifier>(TCvModuleReference(*this))) {}

TCvAppServerCustomModule::~TCvAppServerCustomModule() {
    // Does nothing if a descendant's destructor has already retired the module. The logger is null
    // for a module that never got a name.
    Retire();
    if (FInvokerLogger)
        FInvokerLogger->Debug("Module: {} destroyed", FModuleName);
}

TComponent& TCvAppServerCustomModule::RequireOwner() const {
    CvAssert(GetOwner(), "A module must have an owner!");
    return *GetOwner();
}

void TCvAppServerCustomModule::Register(TComponent& instance, std::string_view moduleName) {
    FModule = &instance;
    FInstanceClassName = instance.ClassName();
    // Asks for the Notification that reports the end of the instance.
    FreeNotification(instance);
    if (!moduleName.empty())
        SetModuleName(moduleName);
    // The name is set before this, so the module enters the registry already named. At design time
    // it is not registered.
    if (!GetComponentState().Contains(csDesigning))
        RegisteredModules().AddModule(*this);
}

void TCvAppServerCustomModule::Retire() {
    // Only the first call goes on; a second one returns at once, without waiting for the leases.
    if (FRetired.exchange(true))
        return;
    RegisteredModules().RemoveModule(*this);
    // Comes after the removal, so that lookups in the registry stop finding the module before the
    // wait begins. Within a destructor, typeid names the class whose destructor is running.
    FLifetime.End(typeid(*this));
}

void TCvAppServerCustomModule::Notification(TComponent& component, TOperation operation) {
    TCvComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Any component that ends may have been a listener, not just the instance.
    RemoveEvents(component);
    if (&component == FModule) {
        // Waits for running calls while FModule still points to the instance; clearing it first
        // would take the instance away from under them.
        Retire();
        FModule = nullptr;
        RegisteredModules().InstanceDestroyed(*this);  // may be the end of this object
    }
}

TCvAppServer* TCvAppServerCustomModule::AppServer() {
    return CurrentAppServer();
}

const TComponentName& TCvAppServerCustomModule::GetModuleName() const {
    // Without a name of its own or an instance, the module has an empty name, which IsModule never
    // matches.
    return FModuleName.empty() && FModule ? FModule->GetName() : FModuleName;
}

void TCvAppServerCustomModule::SetModuleName(std::string_view name) {
    // Set before the renaming, so that the message below has a logger. Each name has its own
    // logger, with a child for the calls.
    FInvokerLogger = &TCvLogger::GetLogger(name).GetChild("Invoker");
    RegisteredModules().RenameModule(*this, name);
    FInvokerLogger->Debug("Module: {} created", name);
}

bool TCvAppServerCustomModule::IsModule(std::string_view name) const {
    return !name.empty() && CvSameText(GetModuleName(), name);
}

void TCvAppServerCustomModule::Describe(TCvTypeBuilder<TCvAppServerCustomModule, TCvComponent>& type) {
    type.Unit(cAppServerUnit);
}

void TCvAppServerModule::Advise(const std::string& eventName, bool queue, const std::string& eventFormat,
                                const std::string& eventCallBack) {
    Required(TCvAppServerInternals::LeaseCurrentSessionManager())
        .Advise(GetModuleName(), eventName, queue, eventFormat, eventCallBack);
}

void TCvAppServerModule::Unadvise(const std::string& eventName) {
    Required(TCvAppServerInternals::LeaseCurrentSessionManager()).Unadvise(GetModuleName(), eventName);
}

bool TCvAppServerModule::IsListeningFor(const std::string& eventName) {
    const auto manager = TCvAppServerInternals::LeaseCurrentSessionManager();
    // The lease is held in a variable because it is needed for both the test and the call.
    return manager && manager->IsListeningFor(GetModuleName(), eventName);
}

void TCvAppServerModule::Describe(TCvTypeBuilder<TCvAppServerModule, TCvAppServerCustomModule>& type) {
    using Self = TCvAppServerModule;
    type.Unit(cAppServerUnit);
    // Readable and writable through reflection, but marked so that no client can call its
    // accessors.
    type.Property("ModuleName", &Self::GetModuleName, &Self::SetModuleName).With(NotInvokable());
    DocumentAdvise(type.Published("Advise", &Self::Advise, "eventName", "queue", "eventFormat", "eventCallBack"));
    DocumentUnadvise(type.Published("Unadvise", &Self::Unadvise, "eventName"));
    type.Published("IsListeningFor", &Self::IsListeningFor, "eventName")
        .With(Summary("Check if a subscription is active"));
}

void TCvAppServerCustomModule::SetLoggerConfig(const std::shared_ptr<const ICvLogConfigurator>& config) {
    if (FInvokerLogger)
        FInvokerLogger->SetConfig(config);
}

}  // namespace corvane
