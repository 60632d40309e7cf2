// The client's side of a session in CvNimbMAPI32. Every method is the one of its place over there.

#include <dlfcn.h>

#include <filesystem>

#include "platform/mapi/Session.h"
#include "platform/mapi/internal/Remote.h"

namespace corvane {
namespace {

std::string FindServer() {
    Dl_info library{};
    dladdr(reinterpret_cast<void*>(&FindServer), &library);
    std::error_code ignored;
    return std::filesystem::weakly_canonical(library.dli_fname, ignored).parent_path() / "corvane" / "CvNimbMAPI32";
}

/// Found while the library loads: its own path may be relative, and the program may change its folder later.
const std::string cServerPath = FindServer();

/// Takes the server's events, and hands them to the sinks on this side. The server calls only while the session is
/// waiting for an answer, so the session is alive whenever it does.
class TEventRelay final : public TImplements<TAutoObject, ICvMAPISessionDEvents> {
public:
    TEventRelay(ICvMAPISession& session, TConnectionPoint& sinks) : FSession(session), FSinks(sinks) {}

    HRESULT BeforeLogon(ICvMAPISession&) override { return Tell(&I::BeforeLogon); }
    HRESULT AfterLogon(ICvMAPISession&) override { return Tell(&I::AfterLogon); }
    HRESULT BeforeLogoff(ICvMAPISession&) override { return Tell(&I::BeforeLogoff); }
    HRESULT AfterLogoff(ICvMAPISession&) override { return Tell(&I::AfterLogoff); }
    HRESULT ShowLogonDialog(ICvMAPISession&, std::string_view profiles, bool askPassword, std::string& profile,
                            std::string& password) override {
        return Tell(&I::ShowLogonDialog, profiles, askPassword, profile, password);
    }
    HRESULT GetParentWindow(ICvMAPISession&, HWND& window) override { return Tell(&I::GetParentWindow, window); }
    HRESULT GetProcessID(ICvMAPISession&, int&, std::uint32_t&) override { return E_NOTIMPL; }
    HRESULT GetAppHandle(ICvMAPISession&, HWND& window) override { return Tell(&I::GetAppHandle, window); }
    HRESULT OutlookFlushQueues(ICvMAPISession&) override { return Tell(&I::OutlookFlushQueues); }

private:
    using I = ICvMAPISessionDEvents;

    template <class... Params, class... Args>
    HRESULT Tell(HRESULT (I::*event)(ICvMAPISession&, Params...), Args&... args) {
        return SafeCall([&] { FSinks.Notify(event, FSession, args...); });
    }

    ICvMAPISession& FSession;
    TConnectionPoint& FSinks;
};

class TRemoteSession final : public TCvMAPISessionBase, private TRemoteEnd<ICvMAPISession> {
public:
    TRemoteSession() : TRemoteEnd(nullptr, {this}), FServer(StartMAPIServer(cServerPath, {this})) {
        TComPtr<IRemoteCall> remote;
        OleCheck(FServer->CreateSession(*MakeCom<TEventRelay>(*this, FEvents), remote));
        FServerObject = remote;
        SetRemote(std::move(remote));
    }

    HRESULT Get_MAPIInfo(TComPtr<ICvMAPIInfo>& info) override { return Remote<&I::Get_MAPIInfo>(info); }
    HRESULT Get_LogonInfo(TComPtr<ICvMAPILogonInfo>& info) override { return Remote<&I::Get_LogonInfo>(info); }
    HRESULT Get_LogoffInfo(TComPtr<ICvMAPILogoffInfo>& info) override { return Remote<&I::Get_LogoffInfo>(info); }
    HRESULT Get_Active(bool& active) override { return Remote<&I::Get_Active>(active); }
    HRESULT Logon() override { return Remote<&I::Logon>(); }
    HRESULT Logoff() override { return Remote<&I::Logoff>(); }
    HRESULT GetAdminServices(TComPtr<ICvMAPIAdminServices>& services) override {
        return Remote<&I::GetAdminServices>(services);
    }
    HRESULT GetProfileAdmin(TComPtr<ICvMAPIProfileAdmin>& admin) override { return Remote<&I::GetProfileAdmin>(admin); }
    HRESULT GetStatusTable(TComPtr<ICvMAPIStatusTable>& table) override { return Remote<&I::GetStatusTable>(table); }
    HRESULT GetMsgStoresTable(TComPtr<ICvMAPITable>& table) override { return Remote<&I::GetMsgStoresTable>(table); }
    HRESULT GetDefaultProfile(std::string& name) override { return Remote<&I::GetDefaultProfile>(name); }
    HRESULT GetProfiles(std::string_view delimiter, std::string& names) override {
        return Remote<&I::GetProfiles>(delimiter, names);
    }
    HRESULT Get_SessionInfo(TComPtr<ICvMAPISessionInfo>& info) override { return Remote<&I::Get_SessionInfo>(info); }
    HRESULT FlushQueues(TCvMAPIFlushFlags flags) override { return Remote<&I::FlushQueues>(flags); }
    HRESULT OpenProfileSection(const TCvMAPIEntryID& profileUID, TCvMAPIAccessLevel accessLevel,
                               TComPtr<ICvMAPIProfSect>& section) override {
        return Remote<&I::OpenProfileSection>(profileUID, accessLevel, section);
    }
    HRESULT OpenMsgStore(const TCvMAPIEntryID& msgStoreID, TCvMAPIAccessLevel accessLevel, bool forceOnline,
                         bool temporary, TComPtr<ICvMAPIMsgStore>& store) override {
        return Remote<&I::OpenMsgStore>(msgStoreID, accessLevel, forceOnline, temporary, store);
    }
    HRESULT OpenDefaultMsgStore(TCvMAPIAccessLevel accessLevel, bool forceOnline,
                                TComPtr<ICvMAPIMsgStore>& store) override {
        return Remote<&I::OpenDefaultMsgStore>(accessLevel, forceOnline, store);
    }
    HRESULT OpenRawEntry(const TCvMAPIEntryID& entryID, const TGUID& iid, std::int32_t flags,
                         TCvMAPIObjectType& objType, TComPtr<IUnknown>& entry) override {
        return Remote<&I::OpenRawEntry>(entryID, iid, flags, objType, entry);
    }
    HRESULT OpenExchangeManageStore(TComPtr<ICvMAPIExchangeManageStore>& store) override {
        return Remote<&I::OpenExchangeManageStore>(store);
    }
    HRESULT OpenAddressBook(bool suppressDialogs, TComPtr<ICvMAPIAddressBook>& addressBook) override {
        return Remote<&I::OpenAddressBook>(suppressDialogs, addressBook);
    }
    HRESULT GetFormManager(TComPtr<ICvMAPIFormManager>& manager) override {
        return Remote<&I::GetFormManager>(manager);
    }
    HRESULT CreateFolderDialog(TComPtr<ICvMAPIFolderDialog>& dialog) override {
        return Remote<&I::CreateFolderDialog>(dialog);
    }
    HRESULT CreatePropList(TComPtr<ICvMAPIPropList>& list) override { return Remote<&I::CreatePropList>(list); }
    HRESULT CreateEntryIDList(TComPtr<ICvMAPIEntryIDList>& list) override {
        return Remote<&I::CreateEntryIDList>(list);
    }
    HRESULT CreatePropValueList(TComPtr<ICvMAPIPropValueList>& list) override {
        return Remote<&I::CreatePropValueList>(list);
    }
    HRESULT CreateValueList(TComPtr<ICvMAPIValueList>& list) override { return Remote<&I::CreateValueList>(list); }
    HRESULT RegisterProp(std::string_view propName, const OleVariant& propID, TOleEnum propType, bool named,
                         const TGUID& propSet, TCvMAPIPropDefID& id) override {
        return Remote<&I::RegisterProp>(propName, propID, propType, named, propSet, id);
    }
    HRESULT CreateMessage(TCvMAPIFolderType folderType, bool flag, TComPtr<ICvMAPIMessage>& message) override {
        return Remote<&I::CreateMessage>(folderType, flag, message);
    }
    HRESULT CompareEntryIDs(const TCvMAPIEntryID& entryID1, const TCvMAPIEntryID& entryID2, bool& same) override {
        return Remote<&I::CompareEntryIDs>(entryID1, entryID2, same);
    }
    HRESULT GetDefaultMsgStoreID(TCvMAPIEntryID& id) override { return Remote<&I::GetDefaultMsgStoreID>(id); }
    HRESULT GetPublicFoldersMsgStoreID(TCvMAPIEntryID& id) override {
        return Remote<&I::GetPublicFoldersMsgStoreID>(id);
    }
    HRESULT OpenEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType, TCvMAPIAccessLevel accessLevel,
                      bool forceOnline, TComPtr<ICvMAPIWrapper>& entry) override {
        return Remote<&I::OpenEntry>(entryID, objType, accessLevel, forceOnline, entry);
    }
    HRESULT FindEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType, TCvMAPIAccessLevel accessLevel,
                      bool forceOnline, TComPtr<ICvMAPIWrapper>& entry) override {
        return Remote<&I::FindEntry>(entryID, objType, accessLevel, forceOnline, entry);
    }
    HRESULT Get_ParentWindowHandle(HWND& window) override { return Remote<&I::Get_ParentWindowHandle>(window); }
    HRESULT Set_ParentWindowHandle(HWND window) override { return Remote<&I::Set_ParentWindowHandle>(window); }
    HRESULT Get_Version(std::string& version) override { return Remote<&I::Get_Version>(version); }
    HRESULT Get_MAPIClient(std::string& name) override { return Remote<&I::Get_MAPIClient>(name); }
    HRESULT Set_MAPIClient(std::string_view name) override { return Remote<&I::Set_MAPIClient>(name); }
    HRESULT OpenOtherUsersMsgStore(std::string_view userDN, TCvMAPIAccessLevel accessLevel, bool takeOwnership,
                                   bool useAdminPrivilige, TComPtr<ICvMAPIMsgStore>& store) override {
        return Remote<&I::OpenOtherUsersMsgStore>(userDN, accessLevel, takeOwnership, useAdminPrivilige, store);
    }
    HRESULT CreateMsgFile(std::string_view fileName, std::string_view messageClass,
                          TComPtr<ICvMAPIMessage>& message) override {
        return Remote<&I::CreateMsgFile>(fileName, messageClass, message);
    }
    HRESULT OpenMsgFile(std::string_view fileName, TComPtr<ICvMAPIMessage>& message) override {
        return Remote<&I::OpenMsgFile>(fileName, message);
    }
    HRESULT HasDefaultProfile(bool& hasDefault) override { return Remote<&I::HasDefaultProfile>(hasDefault); }
    HRESULT Uninitialize() override { return Remote<&I::Uninitialize>(); }
    HRESULT UnloadProvider() override { return Remote<&I::UnloadProvider>(); }
    HRESULT Get_ProviderLoaded(bool& loaded) override { return Remote<&I::Get_ProviderLoaded>(loaded); }
    HRESULT Get_Initialized(bool& initialized) override { return Remote<&I::Get_Initialized>(initialized); }

    bool MustFetchValuesFirst() const override {
        TComPtr<ICvMAPILogonInfo> info;
        OleCheck(Remote<&I::Get_LogonInfo>(info));
        return !OleCall(info, &ICvMAPILogonInfo::Get_UseExtendedMAPI);
    }

private:
    using I = ICvMAPISession;

    void SinkConnecting(ICvMAPISessionDEvents& sink) override {
        int checkInterval = 0;
        std::uint32_t processID = 0;
        if (Failed(sink.GetProcessID(*this, checkInterval, processID)) || checkInterval <= 0)
            return;
        // Each side gives up on the other at the interval that the host asks for.
        OleCheck(FServer->WatchClient(processID, checkInterval));
        CoWatchLocalServer(*FServerObject, static_cast<TMilliSeconds>(checkInterval));
    }

    TComPtr<ICvMAPIServer> FServer;
    /// An object of the server process, which stands for the connection to it.
    TComPtr<IRemoteCall> FServerObject;
};

}  // namespace

TComPtr<ICvMAPISession> CoSessionCreate() {
    return MakeCom<TRemoteSession>();
}

}  // namespace corvane
