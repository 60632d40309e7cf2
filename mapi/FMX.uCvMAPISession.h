#pragma once

#include "mapi/FMX.uCvMAPISession/Settings.h"
#include "mapi/FMX.uCvMAPISession/Streams.h"
#include "platform/mapi/SessionProxy.h"

namespace corvane {

/// A MAPI session as a component. It makes its internal session when that is first needed: in this process, or in the
/// out-of-process server when the client has the other bitness. `Query<ICvMAPISession>(component)` gives that session.
///
/// A component belongs to the thread that created it. Failures of the session raise EOleException.
class TCvMAPISession : public TImplements<TCvMAPISessionProxy, ICvMAPISessionDEvents> {
public:
    explicit TCvMAPISession(TComponent* owner = nullptr);
    /// Logs off, without the events.
    ~TCvMAPISession() override;

    HRESULT QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) override;

    const TComPtr<ICvMAPIInfo>& GetMAPIInfo() const { return FMAPIInfo; }
    TCvMAPIString GetVersion() const;
    TCvMAPILogonInfo& GetLogonInfo() { return FLogonInfo; }
    void SetLogonInfo(const TCvMAPILogonInfo& value) { FLogonInfo.Assign(value); }
    TCvMAPILogoffInfo& GetLogoffInfo() { return FLogoffInfo; }
    void SetLogoffInfo(const TCvMAPILogoffInfo& value) { FLogoffInfo.Assign(value); }

    /// Empty lets the component choose: "Microsoft Outlook", or else the first client.
    std::string GetMAPIClient() const;
    /// Also sets `UseExtendedMAPI` to what the client supports. Raises ECvMAPIException while logged on, and for a
    /// client that is not installed.
    void SetMAPIClient(std::string value);
    static bool SupportsExtendedMAPI(std::string_view mapiClient);

    /// Reading it, and logging off, never make an internal session.
    bool GetActive() const override;
    void SetActive(bool active) override { active ? Logon() : Logoff(); }
    void Logon();
    void Logoff();

    // Each of these is the operation of that name of ICvMAPISession.
    bool CompareEntryIDs(const TCvMAPIEntryID& entryID1, const TCvMAPIEntryID& entryID2);
    TComPtr<ICvMAPIWrapper> FindEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType,
                                      TCvMAPIAccessLevel accessLevel, bool forceOnline);
    TComPtr<IUnknown> OpenEntry(const TCvMAPIEntryID& entryID, const TGUID& iid, std::int32_t flags,
                                TCvMAPIObjectType& objType);
    TComPtr<ICvMAPIWrapper> OpenEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType,
                                      TCvMAPIAccessLevel accessLevel, bool forceOnline);
    TComPtr<ICvMAPIProfileAdmin> GetProfileAdmin();
    bool HasDefaultProfile();
    std::string GetDefaultProfile();
    std::string GetProfiles(std::string_view delimeter);
    TComPtr<ICvMAPIProfSect> OpenProfileSection(const TCvMAPIEntryID& profileUID, TCvMAPIAccessLevel accessLevel);
    TComPtr<ICvMAPIStatusTable> GetStatusTable();
    TComPtr<ICvMAPIAdminServices> GetAdminServices();
    TComPtr<ICvMAPIAddressBook> OpenAddressBook(bool suppressDialogs);
    TComPtr<ICvMAPITable> GetMsgStoresTable();
    TCvMAPIEntryID GetPublicFoldersMsgStoreID();
    TCvMAPIEntryID GetDefaultMsgStoreID();
    TComPtr<ICvMAPIMsgStore> OpenMsgStore(const TCvMAPIEntryID& msgStoreID, TCvMAPIAccessLevel accessLevel,
                                          bool forceOnline, bool temporary);
    TComPtr<ICvMAPIMsgStore> OpenDefaultMsgStore(TCvMAPIAccessLevel accessLevel, bool forceOnline);
    TComPtr<ICvMAPIExchangeManageStore> OpenExchangeManageStore();
    TComPtr<ICvMAPIMsgStore> OpenOtherUsersMsgStore(std::string_view userDN, TCvMAPIAccessLevel accessLevel,
                                                    bool takeOwnership, bool useAdminPrivilige);
    void FlushQueues(TCvMAPIFlushFlags flags);
    TComPtr<ICvMAPIPropList> CreatePropList();
    TComPtr<ICvMAPIEntryIDList> CreateEntryIDList();
    TComPtr<ICvMAPIPropValueList> CreatePropValueList();
    TComPtr<ICvMAPIValueList> CreateValueList();
    TComPtr<ICvMAPIMessage> CreateMessage(TCvMAPIFolderType folderType, bool flag);
    TComPtr<ICvMAPIFormManager> GetFormManager();
    TComPtr<ICvMAPISessionInfo> GetSessionInfo();
    HWND GetParentWindowHandle();
    void SetParentWindowHandle(HWND window);
    /// Raises ECvMAPIException without `UseExtendedMAPI`.
    TCvMAPIPropDefID RegisterProp(std::string_view propName, const OleVariant& propID, TOleEnum propType, bool named,
                                  const TGUID& propSet);
    /// These two never raise: a failure gives E_UNEXPECTED, and `OleCheck` has its text.
    HRESULT CreateMsgFile(std::string_view fileName, std::string_view messageClass, TComPtr<ICvMAPIMessage>& message);
    HRESULT OpenMsgFile(std::string_view fileName, TComPtr<ICvMAPIMessage>& message);

    /// What a handler raises makes `Logon` or `Logoff` fail, and beforehand prevents the change.
    TNotifyEvent OnBeforeLogon;
    TNotifyEvent OnAfterLogon;
    TNotifyEvent OnBeforeLogoff;
    TNotifyEvent OnAfterLogoff;

    static void Describe(TCvTypeBuilder<TCvMAPISession, TComponent>& type);

protected:
    bool HasIntSession() const override { return bool(FIntSession); }
    TComPtr<ICvMAPISession> GetIntSession() override;
    virtual TComPtr<ICvMAPISession> CreateIntSession(bool outOfProcess);
    /// Logs off, and lets go of the internal session even when that fails.
    void ReleaseIntSession();
    /// Shows the profiles and asks for the password, in front of `ParentWindowHandle`. Fails where there is no display.
    HRESULT ShowLogonDialog(ICvMAPISession& session, std::string_view profiles, bool askPassword, std::string& profile,
                            std::string& password) override;

private:
    friend TCvMAPILogonInfo;
    friend TComPtr<ICvMAPISession> CvGetSingletonMAPISession();

    HRESULT BeforeLogon(ICvMAPISession&) override { return Fire(OnBeforeLogon); }
    HRESULT AfterLogon(ICvMAPISession&) override { return Fire(OnAfterLogon); }
    HRESULT BeforeLogoff(ICvMAPISession&) override { return Fire(OnBeforeLogoff); }
    HRESULT AfterLogoff(ICvMAPISession&) override { return Fire(OnAfterLogoff); }
    HRESULT GetParentWindow(ICvMAPISession&, HWND& window) override;
    HRESULT GetProcessID(ICvMAPISession&, int& checkInterval, std::uint32_t& processID) override;
    HRESULT GetAppHandle(ICvMAPISession&, HWND& window) override { return SafeAssign(window, HWND::None); }
    HRESULT OutlookFlushQueues(ICvMAPISession&) override { return S_OK; }

    HRESULT Fire(const TNotifyEvent& event);
    void CheckVersion(const TComPtr<ICvMAPISession>& session, bool outOfProcess) const;
    void UnbindFromClient();

    const std::uint32_t FThreadID;
    TComPtr<ICvMAPISession> FIntSession;
    std::string FMAPIClient;
    TComPtr<ICvMAPIInfo> FMAPIInfo;
    TCvMAPILogonInfo FLogonInfo{this};
    TCvMAPILogoffInfo FLogoffInfo;
    int FDconn = 0;
};

/// The internal session of the oldest component that the calling thread created. When there is none, it creates one
/// that lives as long as the process.
TComPtr<ICvMAPISession> CvGetSingletonMAPISession();

}  // namespace corvane
