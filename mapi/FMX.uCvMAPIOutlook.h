#pragma once

// Send/receive. Everything here runs on the thread that creates the objects, which must process its messages.

#include <memory>
#include <vector>

#include "platform/com/AutoObject.h"
#include "platform/mapi/Outlook.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"

namespace corvane {

class TCvOutlookSyncObjects;

/// One send/receive group, and the sink of its events.
class TCvOutlookSyncObject : public TComponent, public TComponentDispatch {
public:
    TCvOutlookSyncObject(TCvOutlookSyncObjects& owner, OleVariant syncObject);
    /// Stops the group if it is running.
    ~TCvOutlookSyncObject() override;

    const OleVariant& GetSyncObject() const { return FSyncObject; }

    void Start();
    void Stop();
    /// Starts the group, and processes messages until it ends, fails, or has reported no progress for 15 seconds.
    void Execute();

    /// Always S_OK. What a handler raises goes to the application's exception handler.
    HRESULT Invoke(TDispID dispId, std::span<const OleVariant> params, OleVariant& result) override;

private:
    friend TCvOutlookSyncObjects;

    void Dispatch(TDispID dispId, std::span<const OleVariant> params);

    TCvOutlookSyncObjects& FSyncObjects;
    OleVariant FSyncObject;
    int FConnection = 0;
    bool FBusy = false;
    std::uint64_t FSyncProgressTime = 0;
};

using TCvSyncObjectEvent = std::function<void(TCvOutlookSyncObject& sender)>;
using TCvSyncObjectProgress = std::function<void(TCvOutlookSyncObject& sender, TCvSyncObjectState state,
                                                 std::string_view description, int value, int max)>;
using TCvSyncObjectOnError =
    std::function<void(TCvOutlookSyncObject& sender, HRESULT code, std::string_view description, bool& handled)>;

/// How a blocking flush tells the time and waits, in milliseconds.
struct TCvSyncClock {
    std::function<std::uint64_t()> Now = GetTickCount64;
    std::function<void(TMilliSeconds)> Wait = WaitMessage;
};

/// All send/receive groups of a session.
class TCvOutlookSyncObjects : public TObject {
public:
    /// Without `outlookApp` it asks cvmapi for the session's.
    explicit TCvOutlookSyncObjects(ICvMAPISession& mapiSession, TComPtr<ICvOutlook> outlookApp = nullptr);
    ~TCvOutlookSyncObjects() override;

    /// Blocking, it runs the groups one after the other and then raises the last error that no handler took, as
    /// ECvMAPIException. Otherwise it starts them all and returns. With no group it runs the send/receive command.
    void FlushQueues(bool blocking);

    /// Hands the object to itself: it frees itself, from the message loop, once no group is running any more. Until
    /// then the reference stays valid.
    static TCvOutlookSyncObjects& DestroyAfterSync(std::unique_ptr<TCvOutlookSyncObjects> objects);
    /// Whether the object owns itself.
    bool GetDestroyAfterSync() const { return FSelf != nullptr; }

    TCvSyncClock Clock;

    /// A handler must not destroy this object.
    TCvSyncObjectEvent OnSyncStart;
    TCvSyncObjectProgress OnProgress;
    TCvSyncObjectOnError OnError;
    TCvSyncObjectEvent OnSyncEnd;

protected:
    virtual void DoSyncStart(TCvOutlookSyncObject& sender);
    virtual void DoProgress(TCvOutlookSyncObject& sender, TCvSyncObjectState state, std::string_view description,
                            int value, int max);
    virtual void DoError(TCvOutlookSyncObject& sender, HRESULT code, std::string_view description);
    virtual void DoSyncEnd(TCvOutlookSyncObject& sender);

private:
    friend TCvOutlookSyncObject;
    friend void OutlookFlushQueus(ICvMAPISession& session, bool blocking);
    class TInUse;

    void RequestDestroy();
    void WndProc(const TMessage& message);
    void CheckDestroy();

    THiddenWindow FWindow{[this](const TMessage& message) { WndProc(message); }};
    int FUsers = 0;
    bool FDestroyPutOff = false;
    TComPtr<ICvOutlook> FOutlookApp;
    OleVariant FOleSyncObjects;
    HRESULT FErrorCode = S_OK;
    std::string FErrorMsg;
    /// Last, since a group that is stopped by its destructor may still report to the members above.
    std::vector<std::unique_ptr<TCvOutlookSyncObject>> FSyncObjects;
    /// Set while the object owns itself.
    std::unique_ptr<TCvOutlookSyncObjects> FSelf;
};

/// Runs the session's send/receive, and waits for it or not.
void OutlookFlushQueus(ICvMAPISession& session, bool blocking);

}  // namespace corvane
