#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ipc/uCvAppServer/Module.h"
#include "ipc/uCvAppServer/Session.h"
#include "platform/rtl/Text.h"

namespace corvane {

/// As both arguments of `CloseSessionByName`, it stands for every session.
inline constexpr std::string_view CloseAllSessionsMarker = "{C052DB00-60A1-4708-A771-34572CDC0E2B}";

struct TCvAppServerSessionInfo {
    std::string SessionHash;
    std::string Domain;
    std::string UserName;
    TDateTime CreatedOn;
    TDateTime LastCall;
    bool Temporary = false;

    static void Describe(TCvTypeBuilder<TCvAppServerSessionInfo>& type);
};
using TCvAppServerSessionInfos = std::vector<TCvAppServerSessionInfo>;

/// How descriptions show the reply to a poll.
struct TCvAppServerEventData {
    bool Success = false;
    int TimeOut = 0;
    std::string ModuleName;
    std::string EventName;
    std::shared_ptr<TObject> Value;

    static void Describe(TCvTypeBuilder<TCvAppServerEventData>& type);
};

/// Makes a session of the application's own class; null leaves it to the manager.
using TCvAppServerOnCreateSession = std::function<std::shared_ptr<TCvAppServerSession>(
    TCvAppServerSessionManager& sessionManager, std::string_view userName, bool tempSession)>;

using TCvOnAppServerSessionCreated = std::function<void(const std::shared_ptr<TCvAppServerSession>& session)>;
/// From now on the handler is called for every session that a manager creates. Thread-safe.
void AddOnSessionCreated(TCvOnAppServerSessionCreated handler);

/// Keeps a server's sessions, and is the module "SessionManager" with which clients log on and off:
///
///   TCvAppServer server;
///   TCvAppServerSessionManager sessions(&server);
///   server.SetSessionManager(&sessions);
///
/// Thread-safe. What needs the lock raises when it has waited five seconds for it.
class TCvAppServerSessionManager : public TCvAppServerCustomModule {
public:
    using TSessionPtr = std::shared_ptr<TCvAppServerSession>;

    /// Needs an owner. It logs below the logger that the current server has now, or else below the root.
    explicit TCvAppServerSessionManager(TComponent* owner);
    /// Closes all sessions.
    ~TCvAppServerSessionManager() override;

    /// Keeps the list of sessions as it is. The holder may lock again. `lockedBy` is shown to those who wait in vain,
    /// remote clients among them.
    void Lock(std::string_view lockedBy, TMilliSeconds timeOut);
    void Unlock() { FCritSection.Leave(); }

    /// The new session becomes the calling thread's.
    TSessionPtr CreateSession(std::string_view logonName, std::string_view roleName, bool tempSession);
    /// Takes the active session with that logon name and id out of the list, and closes it.
    void CloseSessionByName(std::string_view userName, std::string_view sessionId);

    /// The open sessions, in the order of creation.
    size_t SessionCount();
    /// Waits for the lock without limit.
    size_t Count();
    TSessionPtr GetSession(size_t index);
    /// Raises at once when another thread holds the lock.
    TSessionPtr Sesssions(size_t index) { return GetSesssion(index); }

    /// These find active sessions only, and restart the time-out of the one that they find; null when there is none.
    /// An empty logon name in `FindSession` stands for any.
    TSessionPtr FindSession(std::string_view logonName, std::string_view sessionId);
    TSessionPtr FindSessionById(std::string_view sessionId);
    TSessionPtr FindSessionByLogonName(std::string_view logonName);
    /// The session of the first id that names an active one, all looked up under one hold of the lock, which
    /// `lockedBy` describes.
    TSessionPtr FindSessionByAnyId(std::span<const std::string_view> sessionIds, std::string_view lockedBy);
    /// The calling thread's session, if it is temporary, or listed and active.
    TSessionPtr ActiveSession();
    bool IsListeningFor(std::string_view moduleName, std::string_view eventName);

    /// The methods that clients call; `Describe` documents them. They concern the calling thread's request and session.
    std::string Authenticate(const std::string& userName, const std::string& passWord);
    void KeepSessionAlive();
    std::string NewSession();
    void CloseSession();
    void Logoff();
    bool SessionExists(const std::string& userName, const std::string& sessionId, bool clearEventQueue);
    void Advise(const std::string& moduleName, const std::string& eventName, bool queue, const std::string& eventFormat,
                const std::string& eventCallBack);
    void Unadvise(const std::string& moduleName, const std::string& eventName);
    TCvAppServerEventData GetEvent(int timeOut);
    void SetSessionTimeOut(int timeOut);
    void SetSessionUserName(const std::string& userName);
    TCvAppServerSessionInfo GetCurrentSession();
    TCvAppServerSessionInfos GetSessions();
    void DropSession(const std::string& sessionHash);

    TCvAppServerOnCreateSession OnCreateSession;

    // For the sessions and modules that this manager serves.
    using TSessions = std::vector<TSessionPtr>;
    /// Holds the lock until the end of the scope.
    [[nodiscard]] std::unique_lock<TCvCriticalSection> Locked(std::string_view lockedBy, TMilliSeconds timeOut = 5000);
    /// The active sessions that pass the test, oldest first.
    TSessions Select(std::string_view lockedBy, const std::function<bool(TCvAppServerSession&)>& test = {});
    /// Forgets a session that has closed, whoever closed it.
    void Unlist(const TCvAppServerSession& session);
    /// Lists the session under a new id; `store` gives the session that id, under the same hold of the lock.
    void ChangeSessionId(TCvAppServerSession& session, std::string_view sessionId, const std::function<void()>& store);
    /// Where the sessions log, and their events.
    TCvLogger& GetSessionLogger() const { return FSessionLogger; }
    TCvLogger& GetEventLogger() const { return FEventLogger; }

    static void Describe(TCvTypeBuilder<TCvAppServerSessionManager, TCvAppServerCustomModule>& type);

protected:
    TSessionPtr GetSesssion(size_t index);

private:
    void Enlist(const TSessionPtr& session);
    static void CloseEach(const TSessions& sessions);

    /// These need the lock.
    TSessionPtr Lookup(std::string_view logonName, std::string_view sessionId) const;
    TSessionPtr Unindex(const TCvAppServerSession& session);
    TSessions TakeSessions(std::string_view userName, std::string_view sessionId);

    TCvLogger& FServerLogger;
    TCvLogger& FLogger;
    TCvLogger& FSessionLogger;
    TCvLogger& FEventLogger;

    TCvCriticalSection FCritSection;
    TSessions FSessions;
    std::unordered_multimap<std::string, TSessionPtr, TStringHash, std::equal_to<>> FSessionsById;
    /// Read by those who could not get the lock.
    TCvThreadSafeObject<std::string> FLockedBy;
};

}  // namespace corvane
