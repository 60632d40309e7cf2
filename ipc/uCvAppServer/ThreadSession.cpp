#include "ipc/uCvAppServer/internal/ThreadSession.h"

#include <utility>

#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/Session.h"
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
        if (TCvHTTPServerRequest* request = HTTPRequest(); request && request->AuthenticationType == authNone) {
            request->AuthenticationType = authOther;
            request->LogonName = session->GetLogonName();
            request->RoleName = session->GetRoleName();
        }
        if (TCvAppServer* server = CurrentAppServer(); server && server->OnAuthenticate)
            server->DoOnAuthenticate(session->GetLogonName(), true);
    }
    if (OnSetThreadSession)
        OnSetThreadSession(session.get());
}

void ClearSession() noexcept {
    try {
        if (Session())
            SetSession(nullptr);
    } catch (const std::exception& error) {
        Application().HandleException(error);
    }
}

TCvSessionThread::TCvSessionThread() : FSession(threadSession) {
    const TCvHTTPServerRequest* request = HTTPRequest();
    if (!FSession || !request)
        return;
    FSession->SetValue("HTTP_REQUEST.Address.RemoteAddress", request->RemoteIp);
    FSession->SetValue("HTTP_REQUEST.FullURL", request->UrlData.URL);
}

}  // namespace corvane
