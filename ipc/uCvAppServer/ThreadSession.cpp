/*
 * Keeps one session per thread in a thread-local shared pointer and moves it between threads.
 * SetSession stores the session first, then copies its names into the current request, reports the
 * logon and calls OnSetThreadSession, so code run by the later steps already finds the new session
 * through Session(). TCvSessionThread picks up the session of the thread that creates it and sets
 * it again on its own thread before the work starts.
 */
#include "ipc/uCvAppServer/internal/ThreadSession.h"

#include <utility>

#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/Session.h"
#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "platform/rtl/Application.h"

namespace corvane {
namespace {

thread_local std::shared_ptr<TCvAppServerSession> threadSession;

}  // namespace

TCvOnSetThreadSession OnSetThreadSession;

TCvAppServerSession* Session() {
    return threadSession.get();
}

std::shared_ptr<TCvAppServerSession> ExchangeSession(std::shared_ptr<TCvAppServerSession> session) {
    return std::exchange(threadSession, std::move(session));
}

void SetSession(const std::shared_ptr<TCvAppServerSession>& session) {
    ExchangeSession(session);
    if (session) {
        // A request that already has an authentication type keeps its own logon and role names.
        if (TCvHTTPServerRequest* request = HTTPRequest(); request && request->AuthenticationType == authNone) {
            request->AuthenticationType = authOther;
            request->LogonName = session->GetLogonName();
            request->RoleName = session->GetRoleName();
        }
        if (TCvAppServer* server = CurrentAppServer())
            TCvAppServerInternals(*server).ReportSessionLogon(*session);
    }
    if (OnSetThreadSession)
        OnSetThreadSession(session.get());
}

void ClearSession() noexcept {
    try {
        // A thread without a session is left alone, so OnSetThreadSession is not called for it.
        if (Session())
            SetSession(nullptr);
    } catch (const std::exception& error) {
        Application().HandleException(error);
    }
}

// The initializers run on the creating thread, which is why threadSession is still the creator's
// session here.
TCvSessionThread::TCvSessionThread(TWork work) : FSession(threadSession), FWork(std::move(work)) {
    CvAssert(static_cast<bool>(FWork), "A session thread needs work to do!");
    if (const TCvHTTPServerRequest* request = HTTPRequest(); FSession && request) {
        FSession->SetValue("HTTP_REQUEST.Address.RemoteAddress", request->RemoteIp);
        FSession->SetValue("HTTP_REQUEST.FullURL", request->UrlData.URL);
    }
    // Nothing derives from this class, so it is complete here.
    Start();
}

TCvSessionThread::~TCvSessionThread() {
    // Execute uses FSession and FWork, so the thread has to end before these members are
    // destroyed.
    Terminate();
    WaitFor();
}

void TCvSessionThread::Execute() {
    SetSession(FSession);
    FWork(*this);
}

}  // namespace corvane
