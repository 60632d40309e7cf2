#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ipc/uCvAppServer/Module.h"
#include "ipc/uCvAppServer/SessionValues.h"
#include "platform/rtl/Thread.h"
#include "platform/xml/Formats.h"

namespace corvane {

class TCvAppServerSession;
class TCvAppServerSessionManager;
class TSessionEvents;
class TSessionTimer;

/// The time-out of new sessions, in seconds.
extern std::atomic<int> SESSIONTIMEOUT;

/// 40 letters and digits from a secure source.
std::string GenerateSessionId();

/// The calling thread's session, which lives at least as long as it is that; null when there is none.
TCvAppServerSession* Session();
/// Makes a session, or none, the calling thread's. A request that is not authenticated takes on its user and role.
void SetSession(const std::shared_ptr<TCvAppServerSession>& session);

using TCvOnSetThreadSession = std::function<void(TCvAppServerSession* session)>;
/// Called by `SetSession`. Assign it before a server is active.
extern TCvOnSetThreadSession OnSetThreadSession;

struct TCvAppServerSessionEvent {
    std::string ModuleName;
    std::string EventName;
    TCvSerializeFormat EventFormat = sfXML;
    /// The serialized arguments; empty when there are none.
    std::string EventData;
};

/// Waits as TCvHTTPServerRequest::WaitForEvents does.
using TCvAppServerModuleWaitForEvent =
    std::function<std::uint32_t(TMilliSeconds timeOut, std::span<TEvent* const> events)>;

/// What the server knows of one client that has logged on. It is always held by std::shared_ptr. Thread-safe.
///
/// A temporary session stands for a request with Basic or Digest credentials that names no session. It is in no list,
/// and has no time-out, events or user values.
class TCvAppServerSession : public TCvAppServerValues, public std::enable_shared_from_this<TCvAppServerSession> {
public:
    /// For the manager and its `OnCreateSession`. The time-out starts to run when the manager lists the session.
    TCvAppServerSession(TCvAppServerSessionManager& manager, std::string_view logonName, bool tempSession);
    ~TCvAppServerSession() override;

    /// Makes a session, which becomes the calling thread's when that has none.
    template <std::derived_from<TCvAppServerSession> Class = TCvAppServerSession>
    static std::shared_ptr<Class> Create(TCvAppServerSessionManager& manager, std::string_view logonName,
                                         bool tempSession) {
        auto session = std::make_shared<Class>(manager, logonName, tempSession);
        if (!Session())
            SetSession(session);
        return session;
    }

    /// False once it is closed.
    bool GetActive() const { return FActive; }
    /// Ends its polls and subscriptions, and clears its values. Closing it again does nothing.
    virtual void Close();

    bool GetTempSession() const { return FTempSession; }
    /// Null once the manager is gone.
    TCvAppServerSessionManager* GetSessionManager() const;
    /// Of the request that created it; "0.0.0.0" when none did.
    const std::string& GetRemoteIp() const { return FRemoteIp; }
    virtual std::uint16_t GetLanguageId() const { return 9; }
    TDateTime GetCreatedOn() const;
    TDateTime GetLastCall() const;

    /// Whoever knows the id can act as the user. That of a temporary session begins with "!".
    std::string GetSessionId() const { return Read(FSessionId); }
    void SetSessionId(std::string_view sessionId);
    /// Stands for the id in logs and for administrators.
    std::string GetSessionHash() const { return Read(FSessionHash); }
    /// The "Session-Id" header of the request that created it, or a random text for a temporary session.
    std::string GetHttpAuthSessionId() const { return Read(FHttpAuthSessionId); }
    void SetHttpAuthSessionId(std::string_view id) { Write(FHttpAuthSessionId, id); }

    /// "domain\user" or "user". Setting it sets the domain, the user name if there is none yet, and the alias.
    std::string GetLogonName() const { return Read(FLogonName); }
    void SetLogonName(std::string_view logonName);
    virtual std::string GetDomainName() const { return Read(FDomainName); }
    void SetDomainName(std::string_view domainName) { Write(FDomainName, domainName); }
    std::string GetUserName() const { return Read(FUserName); }
    void SetUserName(std::string_view userName);
    std::string GetUserAlias() const { return Read(FUserAlias); }
    void SetUserAlias(std::string_view alias) { Write(FUserAlias, alias); }
    std::string GetRoleName() const { return Read(FRoleName); }
    void SetRoleName(std::string_view roleName) { Write(FRoleName, roleName); }

    /// Raises ENotSupportedException for a temporary session.
    std::shared_ptr<TCvAppServerSessionUserValues> GetUserValues();

    /// The seconds without a call after which it closes. Setting it starts a new period, and raises for a temporary
    /// session.
    int GetSessionTimeOut() const;
    void SetSessionTimeOut(int seconds);
    /// Starts a new period; costs no system call.
    void ResetSessionTimer();
    /// The session does not expire between these two.
    void StopSessionTimer();
    void StartSessionTimer();

    /// Subscribes to an event; either name may be "*". Without `queue`, only the latest of each event is kept.
    /// `eventCallBack` is empty, or a "host:port", "tcp://", "http://" or "https://" address that each event is also
    /// sent to. A subscription that exists stays as it is. Raises ECvAppServerException for a temporary session.
    void Advise(std::string_view moduleName, std::string_view eventName, bool queue, TCvSerializeFormat eventFormat,
                std::string_view eventCallBack);
    /// Ends the subscription that was made with exactly these names.
    void Unadvise(std::string_view moduleName, std::string_view eventName);
    /// A subscription with "*" for both names does not count.
    bool IsListeningFor(std::string_view moduleName, std::string_view eventName) const;
    /// Drops all subscriptions and queued events, and ends the polls.
    void ClearEvents();
    /// Ends the polls.
    void ClearWaitQueue();
    /// Takes the oldest event off the queue.
    std::optional<TCvAppServerSessionEvent> GetQueudEvent();

    /// Queues the event if there is a subscription to it, and delivers its call-back. A call-back that fails ends
    /// the subscription of exactly these names. `type` is the event's method type.
    void TriggerEvent(TCvAppServerCustomModule& sender, std::string_view eventName, const TCvTypeInfo& type,
                      std::span<const TValue> args);
    /// The long poll: the next event, or one without names when `timedOut` or the session is closed. Raises
    /// ECvHTTPConnection when the server is stopping.
    TCvAppServerSessionEvent WaitForEvent(TMilliSeconds timeOut, const TCvAppServerModuleWaitForEvent& waitFor,
                                          bool& timedOut);

    /// For the manager that lists it: starts the thread that closes it once its time has run out. Only the first call
    /// of a session that is not temporary does anything.
    void StartSessionTimeOut();

    /// Where its subscriptions, events and polls are logged.
    TCvLogger& GetEventLogger() const { return FEventLogger; }

    /// The handler is called once: at the end of `Close`, on the thread that closes, or now if that is past.
    void SetOnCloseSession(TNotifyEvent handler);

    /// For the application's own use.
    void* UserData = nullptr;

    static void Describe(TCvTypeBuilder<TCvAppServerSession, TCvObject>& type);

private:
    std::string LogName() const override { return GetSessionHash(); }
    std::string Read(const std::string& field) const;
    void Write(std::string& field, std::string_view text);
    void StoreSessionId(std::string_view sessionId);
    std::shared_ptr<TCvAppServerSessionUserValues> PeekUserValues() const;

    TCvLogger& FEventLogger;
    const TCvModuleReference FSessionManager;
    const bool FTempSession;
    const std::string FRemoteIp;
    std::atomic<bool> FActive = true;
    /// In seconds since 1970.
    const double FCreatedOn;
    std::atomic<double> FLastCall;

    mutable std::mutex FFieldLock;
    std::string FSessionId;
    std::string FSessionHash;
    std::string FHttpAuthSessionId;
    std::string FLogonName;
    std::string FDomainName;
    std::string FUserName;
    std::string FUserAlias;
    std::string FRoleName = "Anonymous";
    std::shared_ptr<TCvAppServerSessionUserValues> FUserValues;
    TNotifyEvent FOnCloseSession;
    bool FCloseAnnounced = false;

    /// Both are null in a temporary session.
    std::shared_ptr<TSessionTimer> FTimer;
    std::atomic<bool> FTimerStarted = false;
    std::unique_ptr<TSessionEvents> FEvents;
};

/// A thread that runs a piece of work with the session of the thread that made it. It starts running as soon as it
/// has been made; the destructor asks the work to end (`GetTerminated`) and waits until it has.
class TCvSessionThread final : public TThread {
public:
    using TWork = std::function<void(TCvSessionThread& thread)>;

    /// Notes the current request's address and URL in the session, as "HTTP_REQUEST.Address.RemoteAddress" and
    /// "HTTP_REQUEST.FullURL", then starts. What `work` throws is kept as the thread's fatal exception. Raises
    /// EOSError when the system has no thread to give.
    explicit TCvSessionThread(TWork work);
    ~TCvSessionThread() override;

    /// That of the thread that made it, or null; it is the running work's `Session()` too.
    const std::shared_ptr<TCvAppServerSession>& GetSession() const { return FSession; }

protected:
    void Execute() override;

private:
    std::shared_ptr<TCvAppServerSession> FSession;
    TWork FWork;
};

}  // namespace corvane
