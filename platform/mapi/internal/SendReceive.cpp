#include "platform/mapi/internal/SendReceive.h"

#include "platform/com/AutoObject.h"
#include "platform/mapi/Outlook.h"

namespace corvane {
namespace {

class TSendReceiveGroup final : public TAutoObject {
public:
    TSendReceiveGroup(std::weak_ptr<IMailbox> mailbox, std::function<bool()> noMail)
        : FMailbox(std::move(mailbox)), FNoMail(std::move(noMail)) {}

    /// Starts over when it is running already.
    HRESULT Start() {
        return MAPICall([&] {
            if (FNoMail())
                throw CreateCvMAPIException(MAPI_E_NO_SUPPORT,
                                            "Send/receive failed, because the session is set to NoMail!");
            FFolders.clear();
            FDone = 0;
            FErrors.clear();
            JumpTo(stBegin);
        });
    }

    /// The end is still reported.
    HRESULT Stop() {
        return MAPICall([&] {
            if (FWindow)
                JumpTo(stEnd);
        });
    }

private:
    enum TStep : std::uint32_t { stBegin = WM_USER, stFolder, stEnd };

    std::span<const TAutoMember> AutoMembers() const override {
        static constexpr TAutoMember cMembers[] = {AutoMethod<&TSendReceiveGroup::Start>("Start"),
                                                   AutoMethod<&TSendReceiveGroup::Stop>("Stop")};
        return cMembers;
    }

    void Post(TStep step) { PostMessage(FWindow->GetHandle(), {step}); }

    void JumpTo(TStep step) {
        FWindow = std::make_unique<THiddenWindow>([this](const TMessage& message) { Step(message.Msg); });
        Post(step);
    }

    /// A sink may start or stop the group, which replaces the window. The run that told it is over then.
    bool Tell(TDispID event, std::initializer_list<OleVariant> args = {}) {
        const HWND run = FWindow->GetHandle();
        FEvents.Broadcast(event, args);
        return FWindow && FWindow->GetHandle() == run;
    }

    void Step(std::uint32_t step) {
        const TComPtr<IUnknown> keepAlive(this);
        if (step == stEnd)
            End();
        else if (step == stBegin ? Begin() : step == stFolder && ScanNextFolder())
            Post(FDone < FFolders.size() ? stFolder : stEnd);
    }

    bool Begin() {
        Attempt([&](IMailbox& mailbox) { FFolders = mailbox.RescanFolders(); });
        return Tell(cSyncStartEvent);
    }

    bool ScanNextFolder() {
        const size_t before = FDone;
        const TMailEntry& folder = FFolders[before];
        const bool scanned = Attempt([&](IMailbox& mailbox) { mailbox.RescanMessages(folder.ID); });
        // A run that the logoff ends reports the folder in hand, and what it had done before.
        const size_t reached = scanned ? before + 1 : before;
        FDone = scanned ? reached : FFolders.size();
        return Tell(cSyncProgressEvent, {olSyncStarted, folder.ValueOf(PR_DISPLAY_NAME), reached, FFolders.size()});
    }

    /// Errors wait until here, since a listener takes the first as the end of the run.
    void End() {
        for (const EOleException& error : std::exchange(FErrors, {}))
            if (!Tell(cSyncErrorEvent, {error.ErrorCode, error.GetMessage()}))
                return;
        FWindow = nullptr;
        FEvents.Broadcast(cSyncEndEvent);
    }

    /// False when the session has logged off, which ends the run.
    bool Attempt(const std::function<void(IMailbox&)>& work) {
        const auto mailbox = FMailbox.lock();
        if (!mailbox) {
            FErrors.emplace_back("Send/receive ended, because the session has logged off!", MAPI_E_END_OF_SESSION);
            FDone = FFolders.size();
            return false;
        }
        if (const HRESULT result = SafeCall([&] { work(*mailbox); }); Failed(result))
            FErrors.emplace_back(TakeErrorInfo(result), result);
        return true;
    }

    std::weak_ptr<IMailbox> FMailbox;
    std::function<bool()> FNoMail;
    TConnectionPoint& FEvents = CreateConnectionPoint(CvSyncObjectEventIID);
    /// Exists during a run. A new one drops the steps that were still queued.
    std::unique_ptr<THiddenWindow> FWindow;
    std::vector<TMailEntry> FFolders;
    size_t FDone = 0;
    std::vector<EOleException> FErrors;
};

}  // namespace

TComPtr<IDispatch> CreateSendReceiveGroup(std::weak_ptr<IMailbox> mailbox, std::function<bool()> noMail) {
    return MakeCom<TSendReceiveGroup>(std::move(mailbox), std::move(noMail));
}

}  // namespace corvane
