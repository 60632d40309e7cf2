#include "ipc/uCvAppServer/Session.h"

#include <chrono>
#include <utility>

#include "ipc/uCvAppServer/SessionManager.h"
#include "ipc/uCvAppServer/internal/Documentation.h"
#include "ipc/uCvAppServer/internal/Secrets.h"
#include "ipc/uCvAppServer/internal/SessionEvents.h"
#include "ipc/uCvAppServer/internal/SessionTimer.h"
#include "network/uCvHTTPServer/ResponseThread.h"
#include "platform/common/Crypto.h"
#include "platform/common/Logging.h"

namespace corvane {
namespace {

/// Room for the application's close handlers. Only the pages that are touched take memory.
constexpr size_t cTimerStackSize = 256 * 1024;

double UnixTime() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

/// Closes the session unless it, or its manager, has gone meanwhile.
void Expire(const std::weak_ptr<TCvAppServerSession>& expired, const TCvModuleReference& owner, TCvLogger& logger) {
    const auto manager = owner.Lease<TCvAppServerSessionManager>();
    const auto session = manager ? expired.lock() : nullptr;
    if (!session)
        return;
    logger.Info("Session {} timed out. The session will be closed.", session->GetSessionHash());
    manager->CloseSessionByName(session->GetLogonName(), session->GetSessionId());
}

}  // namespace

std::atomic<int> SESSIONTIMEOUT = 300;

std::string GenerateSessionId() {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string id;
    id.reserve(cSessionIdLength);
    while (id.size() < cSessionIdLength) {
        // Six random bits each; dropping the two values beyond the alphabet keeps the others equally likely.
        for (const char byte : CvRandomBytes(cSessionIdLength + 8))
            if (const size_t index = byte & 63; index < alphabet.size() && id.size() < cSessionIdLength)
                id += alphabet[index];
    }
    return id;
}

TCvAppServerSession::TCvAppServerSession(TCvAppServerSessionManager& manager, std::string_view logonName,
                                         bool tempSession)
    : TCvAppServerValues(manager.GetSessionLogger()),
      FEventLogger(manager.GetEventLogger()),
      FSessionManager(manager),
      FTempSession(tempSession),
      FRemoteIp(HTTPRequest() ? HTTPRequest()->RemoteIp : "0.0.0.0"),
      FCreatedOn(UnixTime()),
      FLastCall(FCreatedOn) {
    const std::string id = GenerateSessionId();
    StoreSessionId(tempSession ? "!" + id.substr(0, cSessionIdLength - 1) : id);
    SetLogonName(logonName);
    if (tempSession)
        return;
    FTimer = std::make_shared<TSessionTimer>(SESSIONTIMEOUT);
    FEvents = std::make_unique<TSessionEvents>();
    FLogger.Info("Session {} started for {}", FSessionHash, logonName);
}

TCvAppServerSession::~TCvAppServerSession() {
    if (FTempSession)
        return;
    try {
        TCvAppServerSession::Close();
    } catch (const std::exception& error) {
        FLogger.LogException(error);
    } catch (...) {
        FLogger.LogException(ENonStandardException());
    }
    FLogger.Info("Session {} closed.", FSessionHash);
}

void TCvAppServerSession::Close() {
    if (!FActive.exchange(false))
        return;
    if (!FTempSession) {
        FLogger.Debug("Closing Session {}", GetSessionHash());
        FTimer->Cancel();
        FEvents->Close();
        if (const auto manager = FSessionManager.Lease<TCvAppServerSessionManager>())
            manager->Unlist(*this);
    }
    ClearValues();

    std::unique_lock lock(FFieldLock);
    FCloseAnnounced = true;
    const TNotifyEvent handler = std::exchange(FOnCloseSession, nullptr);
    lock.unlock();
    if (handler)
        handler(*this);
}

void TCvAppServerSession::SetOnCloseSession(TNotifyEvent handler) {
    std::unique_lock lock(FFieldLock);
    if (!FCloseAnnounced)
        return FOnCloseSession.swap(handler);
    lock.unlock();
    if (handler)
        handler(*this);
}

TCvAppServerSessionManager* TCvAppServerSession::GetSessionManager() const {
    return FSessionManager.Lease<TCvAppServerSessionManager>().get();
}

TDateTime TCvAppServerSession::GetCreatedOn() const {
    return CvUTCToLocal(UnixToDateTime(FCreatedOn));
}

TDateTime TCvAppServerSession::GetLastCall() const {
    return CvUTCToLocal(UnixToDateTime(FLastCall));
}

std::string TCvAppServerSession::Read(const std::string& field) const {
    const std::scoped_lock lock(FFieldLock);
    return field;
}

void TCvAppServerSession::Write(std::string& field, std::string_view text) {
    const std::scoped_lock lock(FFieldLock);
    field = text;
}

void TCvAppServerSession::SetSessionId(std::string_view sessionId) {
    if (const auto manager = FSessionManager.Lease<TCvAppServerSessionManager>())
        manager->ChangeSessionId(*this, sessionId, [&] { StoreSessionId(sessionId); });
    else
        StoreSessionId(sessionId);
}

void TCvAppServerSession::StoreSessionId(std::string_view sessionId) {
    std::string hash = HashSessionId(sessionId);
    const std::scoped_lock lock(FFieldLock);
    FSessionId = sessionId;
    FSessionHash = std::move(hash);
}

void TCvAppServerSession::SetLogonName(std::string_view logonName) {
    if (!FTempSession)
        FLogger.Debug("{}.SetLogonName({})", GetSessionHash(), logonName);
    const auto [domain, user, hasDomain] = Cut(logonName, "\\");
    const std::scoped_lock lock(FFieldLock);
    FLogonName = logonName;
    FDomainName = hasDomain ? domain : std::string_view();
    if (FUserName.empty())
        FUserName = hasDomain ? user : logonName;
    FUserAlias = FUserName;
}

void TCvAppServerSession::SetUserName(std::string_view userName) {
    if (!FTempSession)
        FLogger.Debug("{}.SetUserName({})", GetSessionHash(), userName);
    Write(FUserName, userName);
}

std::shared_ptr<TCvAppServerSessionUserValues> TCvAppServerSession::PeekUserValues() const {
    const std::scoped_lock lock(FFieldLock);
    return FUserValues;
}

std::shared_ptr<TCvAppServerSessionUserValues> TCvAppServerSession::GetUserValues() {
    if (FTempSession)
        throw ENotSupportedException("User values are not supported by temporary sessions!");
    auto values = PeekUserValues();
    if (values)
        return values;

    const std::string logonName = GetLogonName();
    const auto manager = FSessionManager.Lease<TCvAppServerSessionManager>();
    std::unique_lock<TCvCriticalSection> listLock;
    if (manager) {
        listLock = manager->Locked("Session.GetUserValues");
        const auto ofThisUser = [&](const TCvAppServerSession& other) { return other.GetLogonName() == logonName; };
        for (const auto& other : manager->Select("Session.GetUserValues", ofThisUser))
            if (!values)
                values = other->PeekUserValues();
    }
    const std::scoped_lock lock(FFieldLock);
    if (!FUserValues)
        FUserValues = values ? values : std::make_shared<TCvAppServerSessionUserValues>(FLogger, logonName);
    return FUserValues;
}

void TCvAppServerSession::StartSessionTimeOut() {
    if (!FTimer || FTimerStarted.exchange(true))
        return;
    const auto sessionTimerLoop = [timer = FTimer, session = weak_from_this(), manager = FSessionManager,
                                   hash = GetSessionHash(), &logger = FLogger] {
        try {
            if (timer->WaitForExpiry())
                Expire(session, manager, logger);
            logger.Info("Sessiontimer for session {} removed", hash);
        } catch (const std::exception& error) {
            logger.Error("SessionTimer Error: {}", error.what());
        }
    };
    CvRunThreaded(sessionTimerLoop, cTimerStackSize);
}

int TCvAppServerSession::GetSessionTimeOut() const {
    return FTimer ? FTimer->GetTimeOut() : 0;
}

void TCvAppServerSession::SetSessionTimeOut(int seconds) {
    FLogger.Debug("{}.SetSessionTimeOut({})", GetSessionHash(), seconds);
    if (FTempSession)
        throw Exception("Not supported for Temp Sessions!");
    FTimer->SetTimeOut(seconds);
}

void TCvAppServerSession::ResetSessionTimer() {
    if (!FTimer || !FActive)
        return;
    FTimer->Reset();
    FLastCall = UnixTime();
}

void TCvAppServerSession::StopSessionTimer() {
    if (FTimer)
        FTimer->Pause();
}

void TCvAppServerSession::StartSessionTimer() {
    if (FTimer)
        FTimer->Resume();
}

void TCvAppServerSession::Describe(TCvTypeBuilder<TCvAppServerSession, TCvObject>& type) {
    using Self = TCvAppServerSession;
    type.Unit(cAppServerUnit);
    type.Property("LogonName", &Self::GetLogonName);
    type.Property("RoleName", &Self::GetRoleName);
    type.Property("UserName", &Self::GetUserName, &Self::SetUserName);
    type.Property("DomainName", &Self::GetDomainName, &Self::SetDomainName);
    type.Property("SessionId", &Self::GetSessionId);
    type.Property("LanguageId", &Self::GetLanguageId);
}

}  // namespace corvane
