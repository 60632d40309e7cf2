#include "network/uCvHTTPServer/internal/ListenThread.h"

namespace corvane {

namespace {

/// Keeps a failure that lasts from using up a processor.
constexpr TMilliSeconds cPauseAfterFailure = 10;

void Refuse(THTTP_REQUEST& request) {
    std::uint64_t bytesSent = 0;
    HttpApi().HttpSendHttpResponse(request, HTTP_SEND_RESPONSE_FLAG_DISCONNECT,
                                   {.StatusCode = 503, .Reason = "Server resources exhausted... Try again later."},
                                   bytesSent);
}

}  // namespace

TCvHTTPServerListenThread::TCvHTTPServerListenThread(TCvCustomHTTPServer& server,
                                                     const std::atomic<bool>& acceptRequests)
    : FAcceptRequests(acceptRequests),
      FRegistration(server.GetBindings(), server.GetName() + "ReqQueue"),
      FWorkers(server) {
    FRegistration.SetArrivalHint([this] { FWorkers.Anticipate(); });
}

TCvHTTPServerListenThread::~TCvHTTPServerListenThread() {
    Terminate();
    WaitFor();
}

void TCvHTTPServerListenThread::Terminate() {
    TThread::Terminate();
    FTerminateEvent.SetEvent();
    // The workers first, so that a waiting handler learns of the deactivation rather than of a lost client.
    FWorkers.Terminate();
    FRegistration.Shutdown();
}

void TCvHTTPServerListenThread::Execute() {
    while (!GetTerminated()) {
        if (!ReceiveOne()) {
            FWorkers.WakeChain();
            FTerminateEvent.WaitFor(cPauseAfterFailure);
        }
    }
}

bool TCvHTTPServerListenThread::ReceiveOne() noexcept {
    try {
        THttpRequestPtr request;
        size_t ready = 0;
        if (FRegistration.Receive(request, ready) != NO_ERROR)
            return false;
        if (!FAcceptRequests) {
            FWorkers.WakeChain();
            return true;
        }
        FWorkers.ProcessRequest(request, ready);
        if (request && !GetTerminated())
            Refuse(*request);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace corvane
