// The client's side of a session in CvNimbMAPI32: each interface, written as late-bound calls of the object over there.

#include <dlfcn.h>

#include <filesystem>

#include "platform/com/LocalServer.h"
#include "platform/mapi/Session.h"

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

class TRemote {
public:
    explicit TRemote(OleVariant object) : FRemote(std::move(object)) {}

protected:
    template <class... Args>
    HRESULT Call(std::string_view name, const Args&... args) const {
        return SafeCall([&] { FRemote.Call(name, args...); });
    }

    template <class Result, class... Args>
    HRESULT Get(std::string_view name, Result& result, const Args&... args) const {
        return SafeCall([&] { result = FRemote.Call(name, args...).template As<Result>(); });
    }

    OleVariant FRemote;
};

template <class Interface>
class TRemoteObject : public TImplements<TAutoObject, Interface>, public TRemote {
public:
    using TRemote::TRemote;
};

class TRemoteLogonInfo final : public TRemoteObject<ICvMAPILogonInfo> {
public:
    using TRemoteObject::TRemoteObject;

    HRESULT Get_ProfileName(std::string& value) override { return Get("ProfileName", value); }
    HRESULT Set_ProfileName(std::string_view value) override { return Call("ProfileName", value); }
    HRESULT Get_Password(std::string& value) override { return Get("Password", value); }
    HRESULT Set_Password(std::string_view value) override { return Call("Password", value); }
    HRESULT Get_UseExtendedMAPI(bool& value) override { return Get("UseExtendedMAPI", value); }
    HRESULT Set_UseExtendedMAPI(bool value) override { return Call("UseExtendedMAPI", value); }
    HRESULT Get_Shared(bool& value) override { return Get("Shared", value); }
    HRESULT Set_Shared(bool value) override { return Call("Shared", value); }
    HRESULT Get_ProfileRequired(bool& value) override { return Get("ProfileRequired", value); }
    HRESULT Set_ProfileRequired(bool value) override { return Call("ProfileRequired", value); }
    HRESULT Get_ForceDownload(bool& value) override { return Get("ForceDownload", value); }
    HRESULT Set_ForceDownload(bool value) override { return Call("ForceDownload", value); }
    HRESULT Get_ShowLogonDialog(bool& value) override { return Get("ShowLogonDialog", value); }
    HRESULT Set_ShowLogonDialog(bool value) override { return Call("ShowLogonDialog", value); }
    HRESULT Get_NewSession(bool& value) override { return Get("NewSession", value); }
    HRESULT Set_NewSession(bool value) override { return Call("NewSession", value); }
    HRESULT Get_NoMail(bool& value) override { return Get("NoMail", value); }
    HRESULT Set_NoMail(bool value) override { return Call("NoMail", value); }
    HRESULT Get_NTService(bool& value) override { return Get("NTService", value); }
    HRESULT Set_NTService(bool value) override { return Call("NTService", value); }
    HRESULT Get_ShowPasswordDialog(bool& value) override { return Get("ShowPasswordDialog", value); }
    HRESULT Set_ShowPasswordDialog(bool value) override { return Call("ShowPasswordDialog", value); }
    HRESULT Get_ShowServiceDialog(bool& value) override { return Get("ShowServiceDialog", value); }
    HRESULT Set_ShowServiceDialog(bool value) override { return Call("ShowServiceDialog", value); }
    HRESULT Get_ShortTimeOut(bool& value) override { return Get("ShortTimeOut", value); }
    HRESULT Set_ShortTimeOut(bool value) override { return Call("ShortTimeOut", value); }
    HRESULT Get_MultiThreadedNotifications(bool& value) override { return Get("MultiThreadedNotifications", value); }
    HRESULT Set_MultiThreadedNotifications(bool value) override { return Call("MultiThreadedNotifications", value); }
};

class TRemoteLogoffInfo final : public TRemoteObject<ICvMAPILogoffInfo> {
public:
    using TRemoteObject::TRemoteObject;

    HRESULT Get_Shared(bool& value) override { return Get("Shared", value); }
    HRESULT Set_Shared(bool value) override { return Call("Shared", value); }
    HRESULT Get_ShowLogoffDialog(bool& value) override { return Get("ShowLogoffDialog", value); }
    HRESULT Set_ShowLogoffDialog(bool value) override { return Call("ShowLogoffDialog", value); }
};

class TRemoteMAPIInfo final : public TRemoteObject<ICvMAPIInfo> {
public:
    using TRemoteObject::TRemoteObject;

    HRESULT Get_DefaultClient(std::string& name) override { return Get("DefaultClient", name); }
};

class TRemoteSessionInfo final : public TRemoteObject<ICvMAPISessionInfo> {
public:
    using TRemoteObject::TRemoteObject;

    HRESULT Get_ProfileName(std::string& name) override { return Get("ProfileName", name); }
    HRESULT Get_ProcessID(std::uint32_t& id) override { return Get("ProcessID", id); }
};

/// It takes sinks, but never asks them: the stores and folders in question would have to cross.
class TRemoteFolderDialog final : public TRemoteObject<ICvMAPIFolderDialog> {
public:
    explicit TRemoteFolderDialog(OleVariant dialog) : TRemoteObject(std::move(dialog)) {
        CreateConnectionPoint(ICvMAPIFolderDialogDEvents::IID);
    }

    HRESULT Execute(bool& chosen) override { return Get("Execute", chosen); }
    HRESULT Get_Caption(std::string& value) override { return Get("Caption", value); }
    HRESULT Set_Caption(std::string_view value) override { return Call("Caption", value); }
    HRESULT Get_InitialMsgStore(TCvMAPIEntryID& value) override { return Get("InitialMsgStore", value); }
    HRESULT Set_InitialMsgStore(const TCvMAPIEntryID& value) override { return Call("InitialMsgStore", value); }
    HRESULT Get_InitialFolder(TCvMAPIEntryID& value) override { return Get("InitialFolder", value); }
    HRESULT Set_InitialFolder(const TCvMAPIEntryID& value) override { return Call("InitialFolder", value); }
    HRESULT Get_FolderTypes(TCvMAPIFolderTypes& value) override { return Get("FolderTypes", value); }
    HRESULT Set_FolderTypes(TCvMAPIFolderTypes value) override { return Call("FolderTypes", value); }
    HRESULT Get_SelectedMsgStoreID(TCvMAPIEntryID& value) override { return Get("SelectedMsgStoreID", value); }
    HRESULT Get_SelectedFolderID(TCvMAPIEntryID& value) override { return Get("SelectedFolderID", value); }
    HRESULT Get_SelectedMsgStoreName(std::string& value) override { return Get("SelectedMsgStoreName", value); }
    HRESULT Get_SelectedFolderName(std::string& value) override { return Get("SelectedFolderName", value); }
    HRESULT Get_AllowSelectMsgStore(bool& value) override { return Get("AllowSelectMsgStore", value); }
    HRESULT Set_AllowSelectMsgStore(bool value) override { return Call("AllowSelectMsgStore", value); }
};

/// Takes the server's events, and hands them to the sinks on this side. The server calls only while the session is
/// waiting for an answer, so the session is alive whenever it does.
class TEventRelay final : public TAutoObject {
public:
    TEventRelay(ICvMAPISession& session, TConnectionPoint& sinks) : FSession(session), FSinks(sinks) {}

private:
    using TEvents = ICvMAPISessionDEvents;

    template <auto Event>
    HRESULT Tell() {
        return SafeCall([&] { FSinks.Notify(Event, FSession); });
    }

    template <auto Question>
    HRESULT Ask(HWND& window) {
        return SafeCall([&] { FSinks.Notify(Question, FSession, window); });
    }

    std::span<const TAutoMember> AutoMembers() const override {
        static constexpr TAutoMember cMembers[] = {
            AutoMethod<&TEventRelay::Tell<&TEvents::BeforeLogon>>("BeforeLogon"),
            AutoMethod<&TEventRelay::Tell<&TEvents::AfterLogon>>("AfterLogon"),
            AutoMethod<&TEventRelay::Tell<&TEvents::BeforeLogoff>>("BeforeLogoff"),
            AutoMethod<&TEventRelay::Tell<&TEvents::AfterLogoff>>("AfterLogoff"),
            AutoMethod<&TEventRelay::Ask<&TEvents::GetParentWindow>>("GetParentWindow"),
            AutoMethod<&TEventRelay::Ask<&TEvents::GetAppHandle>>("GetAppHandle"),
            AutoMethod<&TEventRelay::Tell<&TEvents::OutlookFlushQueues>>("OutlookFlushQueues"),
        };
        return cMembers;
    }

    ICvMAPISession& FSession;
    TConnectionPoint& FSinks;
};

class TRemoteSession final : public TCvMAPISessionBase, private TRemote {
public:
    explicit TRemoteSession(OleVariant server) : TRemote({}), FServer(std::move(server)) {
        FRemote = FServer.Call("CreateSession", MakeCom<TEventRelay>(*this, FEvents));
    }

    HRESULT Get_MAPIInfo(TComPtr<ICvMAPIInfo>& info) override { return Open<TRemoteMAPIInfo>("MAPIInfo", info); }
    HRESULT Get_LogonInfo(TComPtr<ICvMAPILogonInfo>& info) override {
        return Open<TRemoteLogonInfo>("LogonInfo", info);
    }
    HRESULT Get_LogoffInfo(TComPtr<ICvMAPILogoffInfo>& info) override {
        return Open<TRemoteLogoffInfo>("LogoffInfo", info);
    }
    HRESULT Get_Active(bool& active) override { return Get("Active", active); }
    HRESULT Logon() override { return Call("Logon"); }
    HRESULT Logoff() override { return Call("Logoff"); }
    HRESULT GetDefaultProfile(std::string& name) override { return Get("GetDefaultProfile", name); }
    HRESULT GetProfiles(std::string_view delimiter, std::string& names) override {
        return Get("GetProfiles", names, delimiter);
    }
    HRESULT Get_SessionInfo(TComPtr<ICvMAPISessionInfo>& info) override {
        return Open<TRemoteSessionInfo>("SessionInfo", info);
    }
    HRESULT FlushQueues(TCvMAPIFlushFlags flags) override { return Call("FlushQueues", flags); }
    HRESULT CreateFolderDialog(TComPtr<ICvMAPIFolderDialog>& dialog) override {
        return Open<TRemoteFolderDialog>("CreateFolderDialog", dialog);
    }
    HRESULT CompareEntryIDs(const TCvMAPIEntryID& entryID1, const TCvMAPIEntryID& entryID2, bool& same) override {
        return Get("CompareEntryIDs", same, entryID1, entryID2);
    }
    HRESULT GetDefaultMsgStoreID(TCvMAPIEntryID& id) override { return Get("GetDefaultMsgStoreID", id); }
    HRESULT Get_ParentWindowHandle(HWND& window) override { return Get("ParentWindowHandle", window); }
    HRESULT Set_ParentWindowHandle(HWND window) override { return Call("ParentWindowHandle", window); }
    HRESULT Get_Version(std::string& version) override { return Get("Version", version); }
    HRESULT Get_MAPIClient(std::string& name) override { return Get("MAPIClient", name); }
    HRESULT Set_MAPIClient(std::string_view name) override { return Call("MAPIClient", name); }
    HRESULT HasDefaultProfile(bool& hasDefault) override { return Get("HasDefaultProfile", hasDefault); }
    HRESULT Uninitialize() override { return Call("Uninitialize"); }
    HRESULT UnloadProvider() override { return Call("UnloadProvider"); }
    HRESULT Get_ProviderLoaded(bool& loaded) override { return Get("ProviderLoaded", loaded); }
    HRESULT Get_Initialized(bool& initialized) override { return Get("Initialized", initialized); }

private:
    template <class Proxy, class Interface>
    HRESULT Open(std::string_view name, TComPtr<Interface>& object) const {
        return SafeCall([&] { object = MakeCom<Proxy>(FRemote.Call(name)); });
    }

    void SinkConnecting(ICvMAPISessionDEvents& sink) override {
        int checkInterval = 0;
        std::uint32_t processID = 0;
        if (!Failed(sink.GetProcessID(*this, checkInterval, processID)) && checkInterval > 0)
            FServer.Call("WatchClient", processID, checkInterval);
    }

    OleVariant FServer;
};

}  // namespace

TComPtr<ICvMAPISession> CoSessionCreate() {
    return MakeCom<TRemoteSession>(CoStartLocalServer(cServerPath));
}

}  // namespace corvane
