/*
 * Takes a server through its life: construction, choice of handler, activation, deactivation and
 * destruction. `SetActive` passes real changes of state to `Activate`, which builds the listen
 * thread, publishes the state and starts listening last, or to `Deactivate`, which clears
 * `FActive` and destroys that thread. A failed activation and the destructor use `Deactivate` as
 * well, so it must cope with a server that is only partly active or not active.
 */
#include "network/uCvHTTPServer/Server.h"

#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>

#include "network/uCvHTTPServer/Configuration.h"
#include "network/uCvHTTPServer/internal/AuthMonitor.h"
#include "network/uCvHTTPServer/internal/ListenThread.h"
#include "network/uCvHTTPServer/internal/NonceStore.h"
#include "platform/common/Logging.h"
#include "platform/common/System.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane {

void Describe(TCvTypeBuilder<TCvHTTPServerVersion>& type) {
    type.Value("HTTPServerV1", HTTPServerV1).Value("HTTPServerV2", HTTPServerV2);
}

TCvCustomHTTPServer::TCvCustomHTTPServer(TComponent* owner)
    : TComponent(owner),
      FWindowsVersion(CvGetWindowsVersion()),
      FLogger(&TCvLogger::Root()),
      FAuthMonitor(std::make_unique<TCvAuthMonitor>()),
      FNonces(std::make_unique<TNonceStore>()) {}

TCvCustomHTTPServer::~TCvCustomHTTPServer() {
    Deactivate();
}

// `FActive` is tested first because `FActiveClass` keeps its value after deactivation. If a class
// derived from TCvHTTPServer forgets `SetActive(false)`, ~TCvHTTPServer gets here with typeid
// TCvHTTPServer against the derived class in `FActiveClass`, and the program aborts.
void TCvCustomHTTPServer::CheckStillActiveClass() const noexcept {
    // Within a destructor the object is the class of that destructor, so this sees a derived part that has already
    // gone, however deep the classes are and whichever of them deactivates.
    if (!FActive || !FActiveClass || *FActiveClass == typeid(*this))
        return;
    const std::string message =
        fmt::format("A {0} was destroyed while it was active: the destructor of {0} must begin with SetActive(false).",
                    ClassNameOf(*FActiveClass));
    // An exception leaving this noexcept function would end the program before the message reached
    // the standard error.
    try {
        FLogger->Log(llError, message);
    } catch (...) {
        // The message goes to the standard error below anyway.
    }
    std::fputs((message + "\n").c_str(), stderr);
    std::abort();
}

void TCvCustomHTTPServer::SetName(std::string_view name) {
    TComponent::SetName(name);
    FLogger = &TCvLogger::GetLogger(name);
}

void TCvCustomHTTPServer::SetOnResponse(TCvHTTPServerOnResponse handler) {
    FOnResponse = std::move(handler);
    // An empty handler clears only its own slot: `SetOnResponse(nullptr)` leaves a raw handler in
    // place.
    if (FOnResponse)
        FOnResponseRaw = nullptr;
}

void TCvCustomHTTPServer::SetOnResponseRaw(TCvHTTPServerOnResponseRaw handler) {
    FOnResponseRaw = std::move(handler);
    if (FOnResponseRaw)
        FOnResponse = nullptr;
}

void TCvCustomHTTPServer::SetActive(bool active) {
    if (active == GetActive())
        return;
    if (active)
        return Activate();
    CvAssert(!FListenThread->IsWorkerThread(), "A server cannot be deactivated by one of its own handlers!");
    Deactivate();
}

void TCvCustomHTTPServer::Activate() {
    if (FBindings.IsEmpty())
        throw Exception("No bindings defined!");
    if (GetServerVersion() == HTTPServerV2 && IsWow64())
        throw Exception(R"(In order to use the "HTTPServerV2" version on a 64 bit system you must compile your )"
                        "application as a 64 bit application!");

    FListenThread = std::make_unique<TCvHTTPServerListenThread>(*this, FAcceptRequests);
    // From here on, anything that raises, `BeforeListening` included, drops the listen thread and
    // resets `FActive`. Had the constructor above raised, there would be nothing to undo.
    TScopeGuard undo([this] { Deactivate(); });
    FSSLModes = FListenThread->GetSSLModes();
    // An earlier `StopAcceptingRequests` may have left this false.
    FAcceptRequests = true;
    FActiveClass = &typeid(*this);
    FActive = true;
    BeforeListening();
    FListenThread->Start();
    undo.Dismiss();
}

void TCvCustomHTTPServer::Deactivate() {
    CheckStillActiveClass();
    FActive = false;
    FListenThread.reset();
}

void TCvCustomHTTPServer::Describe(TCvTypeBuilder<TCvCustomHTTPServer, TComponent>&) {}

TCvHTTPServer::~TCvHTTPServer() {
    // Here the object is still a TCvHTTPServer; in the base destructor its type would no longer
    // match `FActiveClass`.
    TCvCustomHTTPServer::SetActive(false);
}

void TCvHTTPServer::Describe(TCvTypeBuilder<TCvHTTPServer, TCvCustomHTTPServer>& type) {
    type.Property("ServerVersion", &TCvHTTPServer::GetServerVersion, &TCvHTTPServer::SetServerVersion);
    type.Property("Bindings", &TCvHTTPServer::FBindings);
}

// Initialising the array is what registers both classes.
[[maybe_unused]] static const TCvTypeInfo* const cRegistered[] = {&RegisterClass<TCvHTTPServer>(),
                                                                  &RegisterClass<TCvHTTPServerConfiguration>()};

}  // namespace corvane
