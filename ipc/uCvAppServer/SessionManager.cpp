// The list of sessions. What clients call is in SessionMethods.cpp.

#include "ipc/uCvAppServer/SessionManager.h"

#include <algorithm>
#include <utility>

#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/internal/Secrets.h"
#include "ipc/uCvAppServer/internal/ThreadSession.h"
#include "platform/common/Logging.h"
#include "platform/rtl/Immortal.h"

namespace corvane {
namespace {

using TSessionPtr = TCvAppServerSessionManager::TSessionPtr;

TCvThreadSafeObject<std::vector<TCvOnAppServerSessionCreated>>& SessionCreatedHandlers() {
    static TImmortal<TCvThreadSafeObject<std::vector<TCvOnAppServerSessionCreated>>> handlers;
    return *handlers;
}

void AnnounceSession(const TSessionPtr& session) {
    const auto handlers = SessionCreatedHandlers().Lock();
    for (const auto& handler : std::vector(*handlers))  // a handler may add another
        handler(session);
}

TSessionPtr Touched(TSessionPtr session) {
    if (session)
        session->ResetSessionTimer();
    return session;
}

}  // namespace

void AddOnSessionCreated(TCvOnAppServerSessionCreated handler) {
    SessionCreatedHandlers().Lock()->push_back(std::move(handler));
}

TCvAppServerSessionManager::TCvAppServerSessionManager(TComponent* owner)
    : TCvAppServerCustomModule(TUnregistered(), owner),
      FServerLogger(CurrentAppServer() ? CurrentAppServer()->GetLogger() : TCvLogger::Root()),
      FLogger(FServerLogger.GetChild("SessionManager")),
      FSessionLogger(FServerLogger.GetChild("Session")),
      FEventLogger(FServerLogger.GetChild("Events")) {
    RequireOwner();
    RegisterClass<TCvAppServerSessionManager>();
    Register(*this, "SessionManager");
}

TCvAppServerSessionManager::~TCvAppServerSessionManager() {
    Retire();
    try {
        CloseSessionByName(CloseAllSessionsMarker, CloseAllSessionsMarker);
    } catch (const std::exception& error) {
        FLogger.LogException(error);
    } catch (...) {
        FLogger.LogException(ENonStandardException());
    }
}

void TCvAppServerSessionManager::Lock(std::string_view lockedBy, TMilliSeconds timeOut) {
    if (!FCritSection.TryEnter(timeOut))
        throw Exception(Concat(
            "Failed to get a SessionManagerLock!\r\nThe session is already locked by: ", *FLockedBy.Lock(), "!"));
    FLockedBy.Lock()->assign(lockedBy).append(" (Thread: ").append(CvGetThreadName()).append(")");
}

std::unique_lock<TCvCriticalSection> TCvAppServerSessionManager::Locked(std::string_view lockedBy,
                                                                        TMilliSeconds timeOut) {
    Lock(lockedBy, timeOut);
    return {FCritSection, std::adopt_lock};
}

TSessionPtr TCvAppServerSessionManager::CreateSession(std::string_view logonName, std::string_view roleName,
                                                      bool tempSession) try {
    TSessionPtr session = OnCreateSession ? OnCreateSession(*this, logonName, tempSession) : nullptr;
    if (!session)
        session = std::make_shared<TCvAppServerSession>(*this, logonName, tempSession);
    CvAssert(session->GetTempSession() == tempSession, "OnCreateSession made the wrong kind of session!");
    session->SetRoleName(roleName);
    if (const TCvHTTPServerRequest* request = HTTPRequest())
        session->SetHttpAuthSessionId(request->GetUnknownHeaderValue("Session-Id"));
    if (!tempSession)
        Enlist(session);
    SetSession(session);
    AnnounceSession(session);
    return session;
} catch (const std::exception& error) {
    FLogger.LogException(error, "SessionManager.CreateSession");
    throw;
}

void TCvAppServerSessionManager::Enlist(const TSessionPtr& session) {
    const auto lock = Locked("SessionManager.CreateSession");
    session->StartSessionTimeOut();  // under the lock, so that even an instant expiry finds the session listed
    FSessions.push_back(session);
    FSessionsById.emplace(session->GetSessionId(), session);
    FLogger.Debug("Session \"{}\" created for {}. There are now {} active sessions", session->GetSessionHash(),
                  session->GetLogonName(), FSessions.size());
}

void TCvAppServerSessionManager::Unlist(const TCvAppServerSession& session) {
    const auto lock = Locked("Session.Close", INFINITE);
    if (const TSessionPtr listed = Unindex(session))
        std::erase(FSessions, listed);
}

TSessionPtr TCvAppServerSessionManager::Unindex(const TCvAppServerSession& session) {
    const auto [first, last] = FSessionsById.equal_range(session.GetSessionId());
    const auto entry = std::find_if(first, last, [&](const auto& other) { return other.second.get() == &session; });
    return entry == last ? nullptr : std::move(FSessionsById.extract(entry).mapped());
}

void TCvAppServerSessionManager::ChangeSessionId(TCvAppServerSession& session, std::string_view sessionId,
                                                 const std::function<void()>& store) {
    const auto lock = Locked("Session.SetSessionId");
    TSessionPtr listed = Unindex(session);
    store();
    if (listed)
        FSessionsById.emplace(sessionId, std::move(listed));
}

TSessionPtr TCvAppServerSessionManager::Lookup(std::string_view logonName, std::string_view sessionId) const {
    if (!CanNameSession(sessionId))
        return nullptr;
    for (auto [entry, last] = FSessionsById.equal_range(sessionId); entry != last; ++entry)
        if (entry->second->GetActive() && (logonName.empty() || entry->second->GetLogonName() == logonName))
            return entry->second;
    return nullptr;
}

TCvAppServerSessionManager::TSessions TCvAppServerSessionManager::Select(
    std::string_view lockedBy, const std::function<bool(TCvAppServerSession&)>& test) {
    TSessions selected;
    const auto lock = Locked(lockedBy);
    for (const TSessionPtr& session : FSessions)
        if (session->GetActive() && (!test || test(*session)))
            selected.push_back(session);
    return selected;
}

TSessionPtr TCvAppServerSessionManager::FindSession(std::string_view logonName, std::string_view sessionId) {
    if (!CanNameSession(sessionId))
        return nullptr;
    const auto lock = Locked("SessionManager.FindSession");
    return Touched(Lookup(logonName, sessionId));
}

TSessionPtr TCvAppServerSessionManager::FindSessionById(std::string_view sessionId) {
    if (!CanNameSession(sessionId))
        return nullptr;
    const auto lock = Locked("SessionManager.FindSessionById");
    return Touched(Lookup({}, sessionId));
}

TSessionPtr TCvAppServerSessionManager::FindSessionByAnyId(std::span<const std::string_view> sessionIds,
                                                           std::string_view lockedBy) {
    TSessionPtr found;
    {
        const auto lock = Locked(lockedBy);
        for (const std::string_view id : sessionIds) {
            found = Lookup({}, id);
            if (found)
                break;
        }
    }
    return Touched(std::move(found));
}

TSessionPtr TCvAppServerSessionManager::FindSessionByLogonName(std::string_view logonName) {
    if (logonName.empty())
        return nullptr;
    const TSessions found = Select("SessionManager.FindSessionByLogonName",
                                   [&](const auto& session) { return session.GetLogonName() == logonName; });
    return found.empty() ? nullptr : Touched(found.front());
}

TSessionPtr TCvAppServerSessionManager::ActiveSession() {
    TCvAppServerSession* current = Session();
    if (!current)
        return nullptr;
    if (current->GetTempSession())
        return current->shared_from_this();
    const auto lock = Locked("SessionManager.ActiveSession");
    TSessionPtr listed = Lookup({}, current->GetSessionId());
    return listed.get() == current ? Touched(std::move(listed)) : nullptr;
}

bool TCvAppServerSessionManager::IsListeningFor(std::string_view moduleName, std::string_view eventName) {
    return Session() && Session()->IsListeningFor(moduleName, eventName);
}

size_t TCvAppServerSessionManager::SessionCount() {
    const auto lock = Locked("SessionManager.SessionCount");
    return FSessions.size();
}

size_t TCvAppServerSessionManager::Count() {
    const auto lock = Locked("SessionManager.Count", INFINITE);
    return FSessions.size();
}

TSessionPtr TCvAppServerSessionManager::GetSession(size_t index) {
    const auto lock = Locked("SessionManager.GetSession");
    return FSessions.at(index);
}

TSessionPtr TCvAppServerSessionManager::GetSesssion(size_t index) {
    const std::unique_lock lock(FCritSection, std::try_to_lock);
    if (!lock)
        throw Exception("You must lock the sessionmanager before you can get a session!");
    return FSessions.at(index);
}

void TCvAppServerSessionManager::CloseSessionByName(std::string_view userName, std::string_view sessionId) {
    const TCvLogScope scope(&FLogger, "CloseSessionByName");
    FLogger.Debug("Username: {}", userName);
    if (FLogger.IsEnabled(llDebug))
        FLogger.Debug("SessionId: {}", HashSessionId(sessionId));

    auto lock = Locked("SessionManager.CloseSessionByName");
    const TSessions taken = TakeSessions(userName, sessionId);
    FLogger.Debug("New SessionCount: {}", FSessions.size());
    lock.unlock();
    CloseEach(taken);
}

TCvAppServerSessionManager::TSessions TCvAppServerSessionManager::TakeSessions(std::string_view userName,
                                                                               std::string_view sessionId) {
    TSessions taken;
    if (userName == CloseAllSessionsMarker && sessionId == CloseAllSessionsMarker) {
        for (TSessionPtr& session : std::exchange(FSessions, {}))
            (session->GetActive() ? taken : FSessions).push_back(std::move(session));
    } else if (TSessionPtr session = Lookup(userName, sessionId); session && session->GetLogonName() == userName) {
        std::erase(FSessions, session);
        taken.push_back(std::move(session));
    }
    for (const TSessionPtr& session : taken)
        Unindex(*session);
    return taken;
}

/// Each is the thread's session while it closes. One that raises does not keep the others open.
void TCvAppServerSessionManager::CloseEach(const TSessions& sessions) {
    std::exception_ptr failure;
    for (const TSessionPtr& session : sessions) {
        TSessionPtr previous = ExchangeSession(session);
        try {
            session->Close();
        } catch (...) {
            failure = std::current_exception();
        }
        ExchangeSession(std::move(previous));
    }
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace corvane
