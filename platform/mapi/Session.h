#pragma once

#include <map>
#include <memory>

#include "platform/mapi/SessionBase.h"

namespace corvane {

class IMailbox;
class IMailProvider;

/// A session in this process. Entries that are opened with `alReadWrite` or `alBestAccess` can be changed.
class TSession : public TCvMAPISessionBase {
public:
    TSession();
    ~TSession() override;

    HRESULT Get_MAPIInfo(TComPtr<ICvMAPIInfo>& info) override;
    HRESULT Get_LogonInfo(TComPtr<ICvMAPILogonInfo>& info) override { return SafeAssign(info, FLogonInfo); }
    HRESULT Get_LogoffInfo(TComPtr<ICvMAPILogoffInfo>& info) override { return SafeAssign(info, FLogoffInfo); }
    HRESULT Get_Active(bool& active) override { return SafeAssign(active, FMailbox != nullptr); }
    HRESULT Logon() override;
    HRESULT Logoff() override;
    HRESULT GetMsgStoresTable(TComPtr<ICvMAPITable>& table) override;
    HRESULT GetDefaultProfile(std::string& name) override;
    HRESULT GetProfiles(std::string_view delimiter, std::string& names) override;
    HRESULT Get_SessionInfo(TComPtr<ICvMAPISessionInfo>& info) override;
    HRESULT FlushQueues(TCvMAPIFlushFlags flags) override;
    HRESULT OpenMsgStore(const TCvMAPIEntryID& msgStoreID, TCvMAPIAccessLevel accessLevel, bool forceOnline,
                         bool temporary, TComPtr<ICvMAPIMsgStore>& store) override;
    HRESULT OpenDefaultMsgStore(TCvMAPIAccessLevel accessLevel, bool forceOnline,
                                TComPtr<ICvMAPIMsgStore>& store) override;
    HRESULT OpenRawEntry(const TCvMAPIEntryID& entryID, const TGUID& iid, std::int32_t flags,
                         TCvMAPIObjectType& objType, TComPtr<IUnknown>& entry) override;
    HRESULT CreateFolderDialog(TComPtr<ICvMAPIFolderDialog>& dialog) override;
    HRESULT CreatePropList(TComPtr<ICvMAPIPropList>& list) override;
    HRESULT CreateEntryIDList(TComPtr<ICvMAPIEntryIDList>& list) override;
    HRESULT CreatePropValueList(TComPtr<ICvMAPIPropValueList>& list) override;
    HRESULT CreateValueList(TComPtr<ICvMAPIValueList>& list) override;
    /// Gives the property's tag, the same for a name that is registered again.
    HRESULT RegisterProp(std::string_view propName, const OleVariant& propID, TOleEnum propType, bool named,
                         const TGUID& propSet, TCvMAPIPropDefID& id) override;
    /// One message in one RFC 5322 file, which SaveChanges writes. Neither needs a logon.
    HRESULT CreateMsgFile(std::string_view fileName, std::string_view messageClass,
                          TComPtr<ICvMAPIMessage>& message) override;
    HRESULT OpenMsgFile(std::string_view fileName, TComPtr<ICvMAPIMessage>& message) override;
    /// A new message in the default folder of that type. The flag has no meaning here.
    HRESULT CreateMessage(TCvMAPIFolderType folderType, bool flag, TComPtr<ICvMAPIMessage>& message) override;
    HRESULT CompareEntryIDs(const TCvMAPIEntryID& entryID1, const TCvMAPIEntryID& entryID2, bool& same) override;
    HRESULT GetDefaultMsgStoreID(TCvMAPIEntryID& id) override;
    HRESULT OpenEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType, TCvMAPIAccessLevel accessLevel,
                      bool forceOnline, TComPtr<ICvMAPIWrapper>& entry) override;
    HRESULT FindEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType, TCvMAPIAccessLevel accessLevel,
                      bool forceOnline, TComPtr<ICvMAPIWrapper>& entry) override;
    HRESULT Get_ParentWindowHandle(HWND& window) override;
    HRESULT Set_ParentWindowHandle(HWND window) override { return SafeAssign(FParentWindow, window); }
    HRESULT Get_Version(std::string& version) override { return SafeAssign(version, "8.2.3.21 64-bit"); }
    HRESULT Get_MAPIClient(std::string& name) override { return SafeAssign(name, FMAPIClient); }
    HRESULT Set_MAPIClient(std::string_view name) override;
    HRESULT HasDefaultProfile(bool& hasDefault) override;
    HRESULT Uninitialize() override { return Logoff(); }
    HRESULT UnloadProvider() override;
    HRESULT Get_ProviderLoaded(bool& loaded) override { return SafeAssign(loaded, FProvider != nullptr); }
    HRESULT Get_Initialized(bool& initialized) override { return Get_Active(initialized); }

    bool MustFetchValuesFirst() const override;

    /// For cvmapi's own objects. Both raise ECvMAPIException, naming the operation, unless the session is logged on.
    IMailbox& Mailbox(std::string_view operation) const;
    TComPtr<IDispatch> SendReceiveGroup(std::string_view operation);

protected:
    std::span<const TAutoMember> AutoMembers() const override;

private:
    IMailProvider& Provider();
    /// The profile and the password, perhaps from the user.
    std::pair<std::string, std::string> CredentialsToLogOn();
    /// As the logon settings say now, which may change while the session is logged on.
    bool HasNoMail() const;

    TComPtr<ICvMAPILogonInfo> FLogonInfo;
    TComPtr<ICvMAPILogoffInfo> FLogoffInfo;
    std::string FMAPIClient;
    HWND FParentWindow = HWND::None;
    std::unique_ptr<IMailProvider> FProvider;
    std::shared_ptr<IMailbox> FMailbox;
    std::string FProfileName;
    std::map<std::string, TCvMAPIPropDef, std::less<>> FRegistered;
    TComPtr<IDispatch> FSendReceive;
};

/// Starts a CvNimbMAPI32 process and returns the session in it. Its state, settings, profiles, events, entry ids and
/// folder dialog cross; the operations that give stores, folders, messages or tables answer MAPI_E_NO_SUPPORT.
/// Raises EOleException.
TComPtr<ICvMAPISession> CoSessionCreate();

}  // namespace corvane
