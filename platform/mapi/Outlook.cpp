#include "platform/mapi/Outlook.h"

#include "platform/mapi/Session.h"

namespace corvane {
namespace {

/// The application, its namespace and its collection of one sync object, all in one.
class TOutlook final : public TImplements<TAutoObject, ICvOutlook> {
public:
    explicit TOutlook(TSession& session) : FSession(&session), FGroup(session.SendReceiveGroup("CvGetOutlookApp")) {}

    HRESULT Get_Namespace(OleVariant& mapiNamespace) override { return SafeAssign(mapiNamespace, TComPtr(this)); }
    HRESULT Get_SyncObjects(OleVariant& syncObjects) override { return SafeAssign(syncObjects, TComPtr(this)); }

private:
    HRESULT GetDefaultFolder(int kind, TComPtr<ICvMAPIFolder>& folder) {
        if (kind != olFolderInbox)
            return NoSupport("GetDefaultFolder for another folder than the inbox");
        TComPtr<ICvMAPIMsgStore> store;
        const HRESULT result = FSession->OpenDefaultMsgStore(alReadOnly, false, store);
        return Failed(result) ? result : store->OpenDefaultFolder(ftInbox, folder);
    }

    HRESULT Count(int& count) { return SafeAssign(count, 1); }
    HRESULT Item(int index, TComPtr<IDispatch>& item) {
        return index == 1 ? SafeAssign(item, FGroup) : DISP_E_BADINDEX;
    }

    std::span<const TAutoMember> AutoMembers() const override {
        static constexpr TAutoMember cMembers[] = {
            AutoMethod<&TOutlook::GetDefaultFolder>("GetDefaultFolder"),
            AutoMethod<&TOutlook::Count>("Count"),
            AutoMethod<&TOutlook::Item>("Item"),
        };
        return cMembers;
    }

    TComPtr<TSession> FSession;
    TComPtr<IDispatch> FGroup;
};

}  // namespace

TComPtr<ICvOutlook> CvGetOutlookApp(ICvMAPISession& session) {
    auto* local = dynamic_cast<TSession*>(&session);
    if (!local)
        throw CreateCvMAPIException(MAPI_E_NO_SUPPORT,
                                    "Send/receive is not supported by a session in another process!");
    return MakeCom<TOutlook>(*local);
}

}  // namespace corvane
