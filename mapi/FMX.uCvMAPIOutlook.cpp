#include "mapi/FMX.uCvMAPIOutlook.h"

#include <algorithm>

#include "platform/rtl/ScopeGuard.h"
#include "platform/ui/Forms.h"

namespace corvane {
namespace {

constexpr std::uint32_t cCheckDestroyMessage = WM_USER + 1;
constexpr std::uint64_t cStallLimit = 15'000;
constexpr TMilliSeconds cPollInterval = 100;

constexpr int cNormalDisplayMode = 0;
constexpr int cButtonControl = 1;
constexpr int cSendReceiveControl = 5488;

/// Only one event of any sync object is handled at a time.
TCvCriticalSection SyncEventLock;

/// For work that has no caller to raise to.
template <class Work>
void RunReporting(Work&& work) {
    ReportFailure(SafeCall(work));
}

void RunSendReceiveCommand(const OleVariant& inbox) {
    const OleVariant explorer = inbox.Call("GetExplorer", cNormalDisplayMode);
    TScopeGuard closeOnFailure([&] { RunReporting([&] { explorer.Call("Close"); }); });
    explorer.Call("CommandBars").Call("FindControl", cButtonControl, cSendReceiveControl).Call("Execute");
    closeOnFailure.Dismiss();
    explorer.Call("Close");
}

}  // namespace

/// Keeps the object from freeing itself under code that still uses it and processes messages meanwhile.
class TCvOutlookSyncObjects::TInUse {
public:
    explicit TInUse(TCvOutlookSyncObjects& object) : FObject(object) { ++FObject.FUsers; }
    TInUse(const TInUse&) = delete;
    TInUse& operator=(const TInUse&) = delete;
    ~TInUse() {
        if (--FObject.FUsers == 0 && std::exchange(FObject.FDestroyPutOff, false))
            FObject.RequestDestroy();
    }

private:
    TCvOutlookSyncObjects& FObject;
};

TCvOutlookSyncObject::TCvOutlookSyncObject(TCvOutlookSyncObjects& owner, OleVariant syncObject)
    : FSyncObjects(owner), FSyncObject(std::move(syncObject)) {
    CvInterfaceConnect(*FSyncObject.As<TComPtr<IDispatch>>(), CvSyncObjectEventIID, *this, FConnection);
}

TCvOutlookSyncObject::~TCvOutlookSyncObject() {
    if (FBusy)
        RunReporting([&] { Stop(); });
    RunReporting(
        [&] { CvInterfaceDisconnect(*FSyncObject.As<TComPtr<IDispatch>>(), CvSyncObjectEventIID, FConnection); });
}

void TCvOutlookSyncObject::Start() {
    FBusy = true;
    TScopeGuard idleOnFailure([&] { FBusy = false; });
    FSyncObject.Call("Start");
    idleOnFailure.Dismiss();
}

void TCvOutlookSyncObject::Stop() {
    const TScopeGuard idle([&] { FBusy = false; });
    FSyncObject.Call("Stop");
}

void TCvOutlookSyncObject::Execute() {
    const TCvOutlookSyncObjects::TInUse inUse(FSyncObjects);
    const TScopeGuard idle([&] { FBusy = false; });
    const TCvSyncClock& clock = FSyncObjects.Clock;
    FSyncProgressTime = clock.Now();
    Start();
    while (FBusy && clock.Now() - FSyncProgressTime < cStallLimit) {
        ProcessUIMessages();
        if (FBusy)
            clock.Wait(cPollInterval);
    }
    if (FBusy)
        Stop();
}

HRESULT TCvOutlookSyncObject::Invoke(TDispID dispId, std::span<const OleVariant> params, OleVariant&) {
    const TCvOutlookSyncObjects::TInUse inUse(FSyncObjects);
    RunReporting([&] {
        const std::scoped_lock lock(SyncEventLock);
        Dispatch(dispId, params);
    });
    if (dispId == cSyncErrorEvent || dispId == cSyncEndEvent) {
        FBusy = false;
        FSyncObjects.RequestDestroy();
    }
    return S_OK;
}

void TCvOutlookSyncObject::Dispatch(TDispID dispId, std::span<const OleVariant> params) {
    const auto argument = [&](size_t index) -> const OleVariant& {
        if (index >= params.size())
            throw EOleException("An event of a sync object has too few parameters!", DISP_E_BADPARAMCOUNT);
        return params[params.size() - 1 - index];
    };
    switch (dispId) {
        case cSyncStartEvent: return FSyncObjects.DoSyncStart(*this);
        case cSyncProgressEvent:
            FSyncProgressTime = FSyncObjects.Clock.Now();
            return FSyncObjects.DoProgress(*this, argument(0).As<TCvSyncObjectState>(), argument(1).As<std::string>(),
                                           argument(2).As<int>(), argument(3).As<int>());
        case cSyncErrorEvent:
            return FSyncObjects.DoError(*this, argument(0).As<HRESULT>(), argument(1).As<std::string>());
        case cSyncEndEvent: return FSyncObjects.DoSyncEnd(*this);
        default: return;
    }
}

TCvOutlookSyncObjects::TCvOutlookSyncObjects(ICvMAPISession& mapiSession, TComPtr<ICvOutlook> outlookApp)
    : FOutlookApp(outlookApp ? std::move(outlookApp) : CvGetOutlookApp(mapiSession)),
      FOleSyncObjects(OleCall(FOutlookApp, &ICvOutlook::Get_SyncObjects)) {
    const int count = FOleSyncObjects.Call("Count").As<int>();
    for (int i = 1; i <= count; ++i)
        FSyncObjects.push_back(std::make_unique<TCvOutlookSyncObject>(*this, FOleSyncObjects.Call("Item", i)));
}

TCvOutlookSyncObjects::~TCvOutlookSyncObjects() = default;

TCvOutlookSyncObjects& TCvOutlookSyncObjects::DestroyAfterSync(std::unique_ptr<TCvOutlookSyncObjects> objects) {
    CvAssert(objects != nullptr, "There is no object to hand over!");
    TCvOutlookSyncObjects& self = *objects;
    self.FSelf = std::move(objects);
    return self;
}

void TCvOutlookSyncObjects::FlushQueues(bool blocking) {
    const TInUse inUse(*this);
    FErrorCode = S_OK;
    FErrorMsg.clear();
    const OleVariant inbox = OleCall(FOutlookApp, &ICvOutlook::Get_Namespace).Call("GetDefaultFolder", olFolderInbox);
    if (FSyncObjects.empty())
        RunSendReceiveCommand(inbox);
    for (const auto& syncObject : FSyncObjects)
        blocking ? syncObject->Execute() : syncObject->Start();
    RequestDestroy();
    if (blocking && FErrorCode != S_OK)
        throw CreateCvMAPIException(FErrorCode, FErrorMsg);
}

void TCvOutlookSyncObjects::DoSyncStart(TCvOutlookSyncObject& sender) {
    if (OnSyncStart)
        OnSyncStart(sender);
}

void TCvOutlookSyncObjects::DoProgress(TCvOutlookSyncObject& sender, TCvSyncObjectState state,
                                       std::string_view description, int value, int max) {
    if (OnProgress)
        OnProgress(sender, state, description, value, max);
}

void TCvOutlookSyncObjects::DoError(TCvOutlookSyncObject& sender, HRESULT code, std::string_view description) {
    bool handled = false;
    // A handler that raises has not handled the error.
    if (OnError)
        RunReporting([&] {
            bool answer = false;
            OnError(sender, code, description, answer);
            handled = answer;
        });
    if (!handled) {
        FErrorCode = code;
        FErrorMsg = description;
    }
}

void TCvOutlookSyncObjects::DoSyncEnd(TCvOutlookSyncObject& sender) {
    if (OnSyncEnd)
        OnSyncEnd(sender);
}

void TCvOutlookSyncObjects::RequestDestroy() {
    if (FSelf)
        PostMessage(FWindow.GetHandle(), {cCheckDestroyMessage});
}

void TCvOutlookSyncObjects::WndProc(const TMessage& message) {
    if (message.Msg == cCheckDestroyMessage && FSelf)
        CheckDestroy();
}

void TCvOutlookSyncObjects::CheckDestroy() {
    if (FUsers > 0)
        FDestroyPutOff = true;
    else if (std::ranges::none_of(FSyncObjects, &TCvOutlookSyncObject::FBusy))
        FSelf.reset();  // the last that this object does
}

void OutlookFlushQueus(ICvMAPISession& session, bool blocking) {
    auto syncObjects = std::make_unique<TCvOutlookSyncObjects>(session);
    if (blocking)
        return syncObjects->FlushQueues(true);
    TCvOutlookSyncObjects& objects = TCvOutlookSyncObjects::DestroyAfterSync(std::move(syncObjects));
    TScopeGuard freeOnFailure([&] { objects.FSelf.reset(); });
    objects.FlushQueues(false);
    freeOnFailure.Dismiss();
}

}  // namespace corvane
