#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/uCvAppServer/ModuleClass.h"
#include "ipc/uCvAppServer/Types.h"
#include "network/uCvHTTPServer/Request.h"
#include "platform/common/Objects.h"
#include "platform/rtl/Lease.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Resources.h"

namespace corvane {

class TCvAppServer;
class TCvAppServerCustomModule;
class TCvAppServerQueryParams;
class TCvXMLWriter;
class TCvInvoker;
class ICvLogConfigurator;
class TCvLogger;

/// `id` numbers the module's calls; the events of one call get the same.
using TCvAppServerModuleEvent =
    std::function<void(TCvAppServerCustomModule& sender, std::int64_t id, std::string_view methodName)>;
using TCvAppServerModuleCheckPermission =
    std::function<void(TCvAppServerCustomModule& sender, std::int64_t id, std::string_view methodName,
                       TCvAppServerPermission& permission)>;
using TCvAppServerModuleErrorEvent = std::function<void(TCvAppServerCustomModule& sender, std::int64_t id,
                                                        std::string_view methodName, const std::exception& error)>;

/// A listener to a module's event within the process.
struct TCvModuleEvent {
    int EventId;
    std::string EventName;
    TObject* Object;
    const TRttiMethod* Method;
};
using TCvEventList = std::vector<TCvModuleEvent>;

/// A claim on a module: its destructor waits until all are given up, so hold one briefly, and never destroy the module
/// on the thread that holds one.
template <class Module = TCvAppServerCustomModule>
using TCvModuleLease = TLease<Module>;

/// Publishes the described methods of a component, its instance, under a name.
///
/// Calls run on the server's workers, many at once; assign the handlers before the first. The destructor takes the
/// module out of the registry and waits for the calls that are running, so a module that is the last member of its
/// instance may end while the server is active.
class TCvAppServerCustomModule : public TCvComponent {
public:
    /// The owner is the instance. Without a name the module goes by the owner's.
    template <std::derived_from<TComponent> Owner>
    explicit TCvAppServerCustomModule(Owner* owner, std::string_view moduleName = {})
        : TCvAppServerCustomModule(TUnregistered(), owner) {
        RegisterModuleClass<Owner>();
        Register(RequireOwner(), moduleName);
    }
    ~TCvAppServerCustomModule() override;

    /// Null once the instance has been destroyed.
    TComponent* GetInstance() const { return FModule; }
    static TCvAppServer* AppServer();

    const TComponentName& GetModuleName() const;
    /// Not while the module is being called.
    void SetModuleName(std::string_view name);
    /// Ignores case.
    virtual bool IsModule(std::string_view name) const;

    /// Tells the listeners in this process, then the subscribed sessions: those whose ids `sessionIds` lists with
    /// commas, all for "**", or for "*" those in the domain of the calling thread's session. Call-backs are delivered
    /// before it returns. Raises ECvAppServerException unless the instance has an event of that name that takes these
    /// arguments. Thread-safe.
    void TriggerEvent(std::string_view eventName, std::span<const TValue> args, std::string_view sessionIds);
    void TriggerEvent(std::string_view eventName, std::initializer_list<TValue> args, std::string_view sessionIds) {
        TriggerEvent(eventName, std::span(args.begin(), args.size()), sessionIds);
    }

    /// Has a described method called for each such event until its object ends, and returns an id for `RemoveEvent`.
    /// The object is a component or an ICvObjectEx, and must not end while an event is being triggered.
    template <std::derived_from<TObject> Listener, class Function, class Class>
    int AddEvent(std::string_view eventName, Listener* object, Function Class::*method) {
        RegisterClass<Listener>();
        return AddListener(eventName, object, method);
    }
    void RemoveEvent(int eventId);
    void RemoveEvents(const TObject& object);

    /// Lets `OnGetPermission` change the permission, which is the outcome; the result is always false.
    bool HasPermission(std::string_view methodName, TCvAppServerPermission& permission);

    /// Each runs one call, with its permission check and the module's events. `resultMimeType` comes in as the type
    /// that the client wants and goes out as that of the result, which is null when there is none.
    void ExecuteSOAPMethod(TCvAppServer& sender, TCvHTTPServerRequest& serverRequest, std::string_view methodName,
                           const TCvStringStream& request, TCvXMLWriter& response);
    std::shared_ptr<TStream> ExecuteJSONMethod(TCvAppServer& sender, TCvHTTPServerRequest& serverRequest,
                                               std::string_view methodName, const TCvAppServerQueryParams& queryParams,
                                               std::string_view pathParams, std::string& resultMimeType);
    std::shared_ptr<TStream> ExecuteRESTMethod(TCvAppServer& sender, TCvHTTPServerRequest& serverRequest,
                                               THTTP_VERB verb, std::string_view methodName,
                                               const TCvAppServerQueryParams& queryParams, std::string_view pathParams,
                                               std::string& resultMimeType);

    /// Configures the logger of its calls, once it has a name.
    void SetLoggerConfig(const std::shared_ptr<const ICvLogConfigurator>& config);

    /// Where the module's linked resources are looked for first.
    HMODULE ModuleHandle;
    TCvAppServerModuleCheckPermission OnGetPermission;
    TCvAppServerModuleEvent BeforeExecute;
    TCvAppServerModuleEvent AfterExecute;
    /// Told what a call has raised, which then goes on to the client.
    TCvAppServerModuleErrorEvent OnError;

    static void Describe(TCvTypeBuilder<TCvAppServerCustomModule, TCvComponent>& type);

protected:
    /// For a descendant: its constructor ends with `Register` when it has state of its own, and its destructor begins
    /// with `Retire` in any case. A module that the server's workers have used as a class whose destructor left that
    /// out aborts the program when it ends.
    struct TUnregistered {};
    TCvAppServerCustomModule(TUnregistered, TComponent* owner);
    TComponent& RequireOwner() const;
    void Register(TComponent& instance, std::string_view moduleName);
    /// Leaves the registry and waits for all leases to end. Does nothing the second time.
    void Retire();

    void Notification(TComponent& component, TOperation operation) override;

private:
    friend class TCvAppServerModules;
    friend class TCvModuleReference;
    struct TCall;
    struct TListeners {
        TCvEventList Events;
        int LastEventId = 0;
    };

    template <class Initialize, class Invoke>
    void Execute(TCall& call, TCvInvoker& invoker, Initialize initialize, Invoke invoke);
    void CheckPermission(TCall& call, TCvInvoker& invoker);
    static void OnInvokerInitialized(TCvAppServer& sender, TCvInvoker& invoker, std::string_view methodName);

    int AddListener(std::string_view eventName, TObject* object, const TMethodCode& code);
    void NotifyListeners(std::string_view eventName, std::span<const TValue> args);

    TComponent* FModule = nullptr;
    std::string FInstanceClassName;
    TComponentName FModuleName;
    /// Null until the module is given a name.
    TCvLogger* FInvokerLogger = nullptr;
    TCvThreadSafeObject<TListeners> FListeners;

    std::atomic<std::int64_t> FExecCnt = 0;
    std::atomic<bool> FRetired = false;
    TLifetime<TCvAppServerCustomModule> FLifetime{this, "Retire()"};
    /// Tells the module of the end of a listener that is no component, for as long as the module lasts.
    const std::shared_ptr<ICvObjectFreeNotificationEvent> FFreeNotifier;
};

/// The module to make a member of a data module: `TCvAppServerModule FModule{this, "Orders"};`
class TCvAppServerModule : public TCvAppServerCustomModule {
public:
    using TCvAppServerCustomModule::TCvAppServerCustomModule;
    ~TCvAppServerModule() override { Retire(); }

    /// The session manager's methods of these names, for this module. Without a manager the first two raise
    /// ECvAppServerException, and nobody is listening.
    void Advise(const std::string& eventName, bool queue, const std::string& eventFormat,
                const std::string& eventCallBack);
    void Unadvise(const std::string& eventName);
    bool IsListeningFor(const std::string& eventName);

    static void Describe(TCvTypeBuilder<TCvAppServerModule, TCvAppServerCustomModule>& type);
};

/// Refers to a module that may end at any time.
class TCvModuleReference {
public:
    TCvModuleReference() = default;
    explicit TCvModuleReference(const TCvAppServerCustomModule& module) : FModule(module.FLifetime.GetReference()) {}

    /// Null from the moment that the module begins to end. Thread-safe.
    template <class Module = TCvAppServerCustomModule>
    TCvModuleLease<Module> Lease() const {
        return FModule.Lease().template StaticCast<Module>();
    }

private:
    TLeaseReference<TCvAppServerCustomModule> FModule;
};

}  // namespace corvane
