#pragma once

#include "platform/mapi/Interfaces.h"
#include "platform/rtl/Messages.h"

namespace corvane {

struct ICvMAPILogonInfo : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{0F462AE2-6DDF-4B5B-86B8-B5D7D5FD68EC}");

    virtual HRESULT Get_ProfileName(std::string& value) = 0;
    virtual HRESULT Set_ProfileName(std::string_view value) = 0;
    virtual HRESULT Get_Password(std::string& value) = 0;
    virtual HRESULT Set_Password(std::string_view value) = 0;
    virtual HRESULT Get_UseExtendedMAPI(bool& value) = 0;
    virtual HRESULT Set_UseExtendedMAPI(bool value) = 0;
    virtual HRESULT Get_Shared(bool& value) = 0;
    virtual HRESULT Set_Shared(bool value) = 0;
    virtual HRESULT Get_ProfileRequired(bool& value) = 0;
    virtual HRESULT Set_ProfileRequired(bool value) = 0;
    virtual HRESULT Get_ForceDownload(bool& value) = 0;
    virtual HRESULT Set_ForceDownload(bool value) = 0;
    virtual HRESULT Get_ShowLogonDialog(bool& value) = 0;
    virtual HRESULT Set_ShowLogonDialog(bool value) = 0;
    virtual HRESULT Get_NewSession(bool& value) = 0;
    virtual HRESULT Set_NewSession(bool value) = 0;
    virtual HRESULT Get_NoMail(bool& value) = 0;
    virtual HRESULT Set_NoMail(bool value) = 0;
    virtual HRESULT Get_NTService(bool& value) = 0;
    virtual HRESULT Set_NTService(bool value) = 0;
    virtual HRESULT Get_ShowPasswordDialog(bool& value) = 0;
    virtual HRESULT Set_ShowPasswordDialog(bool value) = 0;
    virtual HRESULT Get_ShowServiceDialog(bool& value) = 0;
    virtual HRESULT Set_ShowServiceDialog(bool value) = 0;
    virtual HRESULT Get_ShortTimeOut(bool& value) = 0;
    virtual HRESULT Set_ShortTimeOut(bool value) = 0;
    virtual HRESULT Get_MultiThreadedNotifications(bool& value) = 0;
    virtual HRESULT Set_MultiThreadedNotifications(bool value) = 0;
};

struct ICvMAPILogoffInfo : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{A50DD412-7879-4017-A6EF-23F25A57BD4A}");

    virtual HRESULT Get_Shared(bool& value) = 0;
    virtual HRESULT Set_Shared(bool value) = 0;
    virtual HRESULT Get_ShowLogoffDialog(bool& value) = 0;
    virtual HRESULT Set_ShowLogoffDialog(bool value) = 0;
};

/// About the installation.
struct ICvMAPIInfo : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{465BD63D-A218-41DB-B85C-8BDF32338F51}");

    /// The client that a session uses when none is named; empty when none is installed.
    virtual HRESULT Get_DefaultClient(std::string& name) = 0;
};

/// About a session, at the moment it was asked for.
struct ICvMAPISessionInfo : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{30435022-A308-4792-92F2-A02177577A73}");

    /// The profile that is logged on; empty when none is.
    virtual HRESULT Get_ProfileName(std::string& name) = 0;
    /// The process in which the session lives.
    virtual HRESULT Get_ProcessID(std::uint32_t& id) = 0;
};

struct ICvMAPIFolderDialog : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{5FC6B997-5D20-4C43-996F-88FC8820D125}");

    virtual HRESULT Execute(bool& chosen) = 0;
    virtual HRESULT Get_Caption(std::string& value) = 0;
    virtual HRESULT Set_Caption(std::string_view value) = 0;
    virtual HRESULT Get_InitialMsgStore(TCvMAPIEntryID& value) = 0;
    virtual HRESULT Set_InitialMsgStore(const TCvMAPIEntryID& value) = 0;
    virtual HRESULT Get_InitialFolder(TCvMAPIEntryID& value) = 0;
    virtual HRESULT Set_InitialFolder(const TCvMAPIEntryID& value) = 0;
    virtual HRESULT Get_FolderTypes(TCvMAPIFolderTypes& value) = 0;
    virtual HRESULT Set_FolderTypes(TCvMAPIFolderTypes value) = 0;
    virtual HRESULT Get_SelectedMsgStoreID(TCvMAPIEntryID& value) = 0;
    virtual HRESULT Get_SelectedFolderID(TCvMAPIEntryID& value) = 0;
    virtual HRESULT Get_SelectedMsgStoreName(std::string& value) = 0;
    virtual HRESULT Get_SelectedFolderName(std::string& value) = 0;
    virtual HRESULT Get_AllowSelectMsgStore(bool& value) = 0;
    virtual HRESULT Set_AllowSelectMsgStore(bool value) = 0;
};

/// A folder dialog asks its sinks whether something may be chosen.
struct ICvMAPIFolderDialogDEvents : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{16A79EEE-04D3-48E0-91E4-A365F02C9571}");

    virtual HRESULT IsValidMessageStore(ICvMAPIFolderDialog& dialog, ICvMAPIMsgStore& msgStore, bool& isValid) = 0;
    virtual HRESULT IsValidFolder(ICvMAPIFolderDialog& dialog, ICvMAPIFolder& folder, bool& isValid) = 0;
};

/// A session and everything that it hands out are used by one thread at a time.
struct ICvMAPISession : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{50C64682-00CC-4C32-A565-83544059E506}");

    virtual HRESULT Get_MAPIInfo(TComPtr<ICvMAPIInfo>& info) = 0;
    virtual HRESULT Get_LogonInfo(TComPtr<ICvMAPILogonInfo>& info) = 0;
    virtual HRESULT Get_LogoffInfo(TComPtr<ICvMAPILogoffInfo>& info) = 0;
    virtual HRESULT Get_Active(bool& active) = 0;
    /// Unused. A place is kept for it, since the places of the others are fixed.
    virtual HRESULT Reserved11() = 0;
    /// Each does nothing when the session is in that state already. A sink that fails beforehand prevents the change.
    virtual HRESULT Logon() = 0;
    virtual HRESULT Logoff() = 0;
    virtual HRESULT GetAdminServices(TComPtr<ICvMAPIAdminServices>& services) = 0;
    virtual HRESULT GetProfileAdmin(TComPtr<ICvMAPIProfileAdmin>& admin) = 0;
    virtual HRESULT GetStatusTable(TComPtr<ICvMAPIStatusTable>& table) = 0;
    virtual HRESULT GetMsgStoresTable(TComPtr<ICvMAPITable>& table) = 0;
    virtual HRESULT GetDefaultProfile(std::string& name) = 0;
    virtual HRESULT GetProfiles(std::string_view delimiter, std::string& names) = 0;
    virtual HRESULT Get_SessionInfo(TComPtr<ICvMAPISessionInfo>& info) = 0;
    virtual HRESULT FlushQueues(TCvMAPIFlushFlags flags) = 0;
    virtual HRESULT OpenProfileSection(const TCvMAPIEntryID& profileUID, TCvMAPIAccessLevel accessLevel,
                                       TComPtr<ICvMAPIProfSect>& section) = 0;
    virtual HRESULT OpenMsgStore(const TCvMAPIEntryID& msgStoreID, TCvMAPIAccessLevel accessLevel, bool forceOnline,
                                 bool temporary, TComPtr<ICvMAPIMsgStore>& store) = 0;
    virtual HRESULT OpenDefaultMsgStore(TCvMAPIAccessLevel accessLevel, bool forceOnline,
                                        TComPtr<ICvMAPIMsgStore>& store) = 0;
    /// Gives the entry's interface `iid`; the null GUID stands for its usual one.
    virtual HRESULT OpenRawEntry(const TCvMAPIEntryID& entryID, const TGUID& iid, std::int32_t flags,
                                 TCvMAPIObjectType& objType, TComPtr<IUnknown>& entry) = 0;
    virtual HRESULT OpenExchangeManageStore(TComPtr<ICvMAPIExchangeManageStore>& store) = 0;
    virtual HRESULT OpenAddressBook(bool suppressDialogs, TComPtr<ICvMAPIAddressBook>& addressBook) = 0;
    virtual HRESULT GetFormManager(TComPtr<ICvMAPIFormManager>& manager) = 0;
    virtual HRESULT CreateFolderDialog(TComPtr<ICvMAPIFolderDialog>& dialog) = 0;
    virtual HRESULT CreatePropList(TComPtr<ICvMAPIPropList>& list) = 0;
    virtual HRESULT CreateEntryIDList(TComPtr<ICvMAPIEntryIDList>& list) = 0;
    virtual HRESULT CreatePropValueList(TComPtr<ICvMAPIPropValueList>& list) = 0;
    virtual HRESULT CreateValueList(TComPtr<ICvMAPIValueList>& list) = 0;
    virtual HRESULT RegisterProp(std::string_view propName, const OleVariant& propID, TOleEnum propType, bool named,
                                 const TGUID& propSet, TCvMAPIPropDefID& id) = 0;
    virtual HRESULT CreateMessage(TCvMAPIFolderType folderType, bool flag, TComPtr<ICvMAPIMessage>& message) = 0;
    virtual HRESULT CompareEntryIDs(const TCvMAPIEntryID& entryID1, const TCvMAPIEntryID& entryID2, bool& same) = 0;
    virtual HRESULT Reserved37() = 0;
    virtual HRESULT GetDefaultMsgStoreID(TCvMAPIEntryID& id) = 0;
    virtual HRESULT GetPublicFoldersMsgStoreID(TCvMAPIEntryID& id) = 0;
    virtual HRESULT OpenEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType, TCvMAPIAccessLevel accessLevel,
                              bool forceOnline, TComPtr<ICvMAPIWrapper>& entry) = 0;
    /// As OpenEntry, but an entry that does not exist gives null instead of MAPI_E_NOT_FOUND.
    virtual HRESULT FindEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType, TCvMAPIAccessLevel accessLevel,
                              bool forceOnline, TComPtr<ICvMAPIWrapper>& entry) = 0;
    /// While none is set, the session asks its sinks.
    virtual HRESULT Get_ParentWindowHandle(HWND& window) = 0;
    virtual HRESULT Set_ParentWindowHandle(HWND window) = 0;
    virtual HRESULT Get_Version(std::string& version) = 0;
    virtual HRESULT Get_MAPIClient(std::string& name) = 0;
    /// Also loads the provider.
    virtual HRESULT Set_MAPIClient(std::string_view name) = 0;
    virtual HRESULT OpenOtherUsersMsgStore(std::string_view userDN, TCvMAPIAccessLevel accessLevel, bool takeOwnership,
                                           bool useAdminPrivilige, TComPtr<ICvMAPIMsgStore>& store) = 0;
    virtual HRESULT CreateMsgFile(std::string_view fileName, std::string_view messageClass,
                                  TComPtr<ICvMAPIMessage>& message) = 0;
    virtual HRESULT OpenMsgFile(std::string_view fileName, TComPtr<ICvMAPIMessage>& message) = 0;
    virtual HRESULT HasDefaultProfile(bool& hasDefault) = 0;
    virtual HRESULT Reserved51() = 0;
    /// Closes the mailbox, which is open while the session is initialized.
    virtual HRESULT Uninitialize() = 0;
    virtual HRESULT Reserved53() = 0;
    /// Drops the provider, and with it the profiles that it has read.
    virtual HRESULT UnloadProvider() = 0;
    virtual HRESULT Get_ProviderLoaded(bool& loaded) = 0;
    virtual HRESULT Get_Initialized(bool& initialized) = 0;
};

/// What a session tells its host, and asks of it.
struct ICvMAPISessionDEvents : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{90D86A35-B3D1-4F2C-A4AD-694C1F839EBD}");

    virtual HRESULT BeforeLogon(ICvMAPISession& session) = 0;
    virtual HRESULT AfterLogon(ICvMAPISession& session) = 0;
    virtual HRESULT BeforeLogoff(ICvMAPISession& session) = 0;
    virtual HRESULT AfterLogoff(ICvMAPISession& session) = 0;
    /// Asked at logon with `ShowLogonDialog` or `ShowPasswordDialog`: the user picks one of the profiles, which are
    /// separated by line feeds, unless there are none, and gives the password if asked. An empty profile cancels the
    /// logon; a sink that cannot ask the user fails.
    virtual HRESULT ShowLogonDialog(ICvMAPISession& session, std::string_view profiles, bool askPassword,
                                    std::string& profile, std::string& password) = 0;
    virtual HRESULT GetParentWindow(ICvMAPISession& session, HWND& window) = 0;
    /// A session in another process checks every so many milliseconds that the host's process still lives.
    virtual HRESULT GetProcessID(ICvMAPISession& session, int& checkInterval, std::uint32_t& processID) = 0;
    /// Asked when there is no parent window.
    virtual HRESULT GetAppHandle(ICvMAPISession& session, HWND& window) = 0;
    /// The session has flushed its queues.
    virtual HRESULT OutlookFlushQueues(ICvMAPISession& session) = 0;
};

}  // namespace corvane
