#include "platform/mapi/Session.h"

#include "platform/mapi/Clients.h"
#include "platform/mapi/Hooks.h"
#include "platform/mapi/internal/Entries.h"
#include "platform/mapi/internal/SendReceive.h"
#include "platform/mapi/internal/SessionSettings.h"
#include "platform/mapi/internal/Table.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

/// The one flag of OpenRawEntry that matters here.
constexpr std::int32_t MAPI_MODIFY = 1;

const std::string& BytesOf(const TCvMAPIEntryID& id) {
    const TBlob* blob = id.Blob();
    if (!blob)
        throw CreateCvMAPIException(MAPI_E_INVALID_ENTRYID, "This is not an entry id!");
    return blob->Bytes;
}

}  // namespace

TSession::TSession() : FLogonInfo(CreateLogonInfo()), FLogoffInfo(CreateLogoffInfo()) {}

TSession::~TSession() = default;

IMailProvider& TSession::Provider() {
    if (!FProvider)
        FProvider = CreateMaildirProvider();
    return *FProvider;
}

IMailbox& TSession::Mailbox(std::string_view operation) const {
    if (!FMailbox)
        throw NotLoggedOnError(operation);
    return *FMailbox;
}

TComPtr<IDispatch> TSession::SendReceiveGroup(std::string_view operation) {
    Mailbox(operation);
    if (HasNoMail())
        throw CreateCvMAPIException(MAPI_E_NO_SUPPORT, "%s failed, because the session is set to NoMail!", {operation});
    if (!FSendReceive)
        FSendReceive = CreateSendReceiveGroup(
            FMailbox, [settings = FLogonInfo] { return OleCall(settings, &ICvMAPILogonInfo::Get_NoMail); });
    return FSendReceive;
}

bool TSession::HasNoMail() const {
    return OleCall(FLogonInfo, &ICvMAPILogonInfo::Get_NoMail);
}

bool TSession::MustFetchValuesFirst() const {
    return !OleCall(FLogonInfo, &ICvMAPILogonInfo::Get_UseExtendedMAPI);
}

std::pair<std::string, std::string> TSession::CredentialsToLogOn() {
    using I = ICvMAPILogonInfo;
    std::string name = OleCall(FLogonInfo, &I::Get_ProfileName);
    std::string password = OleCall(FLogonInfo, &I::Get_Password);
    if (name.empty() && !OleCall(FLogonInfo, &I::Get_ProfileRequired))
        name = Provider().DefaultProfile();
    const bool pickProfile = OleCall(FLogonInfo, &I::Get_ShowLogonDialog);
    const bool askPassword =
        OleCall(FLogonInfo, &I::Get_ShowPasswordDialog) && (pickProfile || Provider().HasPassword(name));
    if (pickProfile || askPassword) {
        if (!FEvents.HasSinks())
            throw CreateCvMAPIException(MAPI_E_NO_SUPPORT, "Logon failed, because there is nobody to show the dialog!");
        const std::string profiles = pickProfile ? Join(Provider().Profiles(), "\n") : "";
        FEvents.Notify(&ICvMAPISessionDEvents::ShowLogonDialog, *this, std::string_view(profiles), askPassword, name,
                       password);
        if (name.empty())
            throw CreateCvMAPIException(MAPI_E_USER_CANCEL, "Logon failed, because it was cancelled!");
    }
    if (name.empty())
        throw CreateCvMAPIException(MAPI_E_LOGON_FAILED, "Logon failed, because no profile is named!");
    return {std::move(name), std::move(password)};
}

HRESULT TSession::Logon() {
    return MAPICall([&] {
        if (FMailbox)
            return;
        FEvents.Notify(&ICvMAPISessionDEvents::BeforeLogon, *this);
        auto [profile, password] = CredentialsToLogOn();
        FMailbox = Provider().Logon(profile, password);
        FProfileName = std::move(profile);
        FEvents.Notify(&ICvMAPISessionDEvents::AfterLogon, *this);
    });
}

HRESULT TSession::Logoff() {
    return MAPICall([&] {
        if (!FMailbox)
            return;
        FEvents.Notify(&ICvMAPISessionDEvents::BeforeLogoff, *this);
        FMailbox = nullptr;
        FSendReceive = nullptr;
        FProfileName.clear();
        FEvents.Notify(&ICvMAPISessionDEvents::AfterLogoff, *this);
    });
}

HRESULT TSession::Set_MAPIClient(std::string_view name) {
    return MAPICall([&] {
        Provider();
        FMAPIClient = name;
    });
}

HRESULT TSession::UnloadProvider() {
    return SafeAssign(FProvider, nullptr);
}

HRESULT TSession::Get_MAPIInfo(TComPtr<ICvMAPIInfo>& info) {
    return MAPICall([&] { info = MakeCom<TCvMAPIInfo>(); });
}

HRESULT TSession::Get_SessionInfo(TComPtr<ICvMAPISessionInfo>& info) {
    return MAPICall([&] { info = CreateSessionInfo(FProfileName); });
}

HRESULT TSession::Get_ParentWindowHandle(HWND& window) {
    window = FParentWindow;
    return MAPICall([&] {
        for (const auto question : {&ICvMAPISessionDEvents::GetParentWindow, &ICvMAPISessionDEvents::GetAppHandle})
            if (window == HWND::None)
                FEvents.Notify(question, *this, window);
    });
}

HRESULT TSession::GetProfiles(std::string_view delimiter, std::string& names) {
    return MAPICall([&] { names = Join(Provider().Profiles(), delimiter); });
}

HRESULT TSession::GetDefaultProfile(std::string& name) {
    return MAPICall([&] { name = Provider().DefaultProfile(); });
}

HRESULT TSession::HasDefaultProfile(bool& hasDefault) {
    return MAPICall([&] { hasDefault = !Provider().DefaultProfile().empty(); });
}

HRESULT TSession::FlushQueues(TCvMAPIFlushFlags flags) {
    return MAPICall([&] {
        IMailbox& mailbox = Mailbox("FlushQueues");
        // Nothing ever waits to be sent, and a session without mail receives none. A folder that cannot be read keeps
        // none of the others from their new mail.
        HRESULT firstFailure = S_OK;
        std::vector<std::string> failures;
        if (flags.Contains(ffDownload) && !HasNoMail())
            for (const TMailEntry& folder : mailbox.RescanFolders())
                if (const HRESULT result = SafeCall([&] { mailbox.RescanMessages(folder.ID); }); Failed(result)) {
                    firstFailure = Failed(firstFailure) ? firstFailure : result;
                    failures.push_back(TakeErrorInfo(result));
                }
        FEvents.Notify(&ICvMAPISessionDEvents::OutlookFlushQueues, *this);
        if (!failures.empty())
            throw CreateCvMAPIException(firstFailure, "FlushQueues could not read every folder!\n%s",
                                        {Join(failures, "\n")});
    });
}

HRESULT TSession::GetMsgStoresTable(TComPtr<ICvMAPITable>& table) {
    return MAPICall([&] {
        table = CreateTable({PR_DISPLAY_NAME, PR_DEFAULT_STORE, PR_ENTRYID}, Mailbox("GetMsgStoresTable").Stores());
    });
}

HRESULT TSession::GetDefaultMsgStoreID(TCvMAPIEntryID& id) {
    return MAPICall([&] { id = TBlob{Mailbox("GetDefaultMsgStoreID").Stores().at(0).ID}; });
}

HRESULT TSession::CompareEntryIDs(const TCvMAPIEntryID& entryID1, const TCvMAPIEntryID& entryID2, bool& same) {
    return MAPICall([&] { same = BytesOf(entryID1) == BytesOf(entryID2); });
}

HRESULT TSession::FindEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType, TCvMAPIAccessLevel accessLevel,
                            bool, TComPtr<ICvMAPIWrapper>& entry) {
    return MAPICall([&] {
        auto found = Mailbox("Opening an entry").Find(BytesOf(entryID), MustFetchValuesFirst() ? edSummary : edAll);
        objType = found ? found->Type : otUnknown;
        entry = found ? WrapEntry(*this, std::move(*found), accessLevel != alReadOnly) : nullptr;
    });
}

HRESULT TSession::OpenEntry(const TCvMAPIEntryID& entryID, TCvMAPIObjectType& objType, TCvMAPIAccessLevel accessLevel,
                            bool forceOnline, TComPtr<ICvMAPIWrapper>& entry) {
    if (const HRESULT result = FindEntry(entryID, objType, accessLevel, forceOnline, entry); Failed(result) || entry)
        return result;
    return MAPICall([] { throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The entry does not exist!"); });
}

HRESULT TSession::OpenRawEntry(const TCvMAPIEntryID& entryID, const TGUID& iid, std::int32_t flags,
                               TCvMAPIObjectType& objType, TComPtr<IUnknown>& entry) {
    TComPtr<ICvMAPIWrapper> wrapper;
    const HRESULT result = OpenEntry(entryID, objType, flags & MAPI_MODIFY ? alReadWrite : alReadOnly, false, wrapper);
    return Failed(result) ? result : wrapper->QueryInterface(iid == TGUID{} ? IUnknown::IID : iid, entry);
}

HRESULT TSession::OpenMsgStore(const TCvMAPIEntryID& msgStoreID, TCvMAPIAccessLevel accessLevel, bool forceOnline, bool,
                               TComPtr<ICvMAPIMsgStore>& store) {
    TCvMAPIObjectType type = otUnknown;
    TComPtr<ICvMAPIWrapper> entry;
    if (const HRESULT result = OpenEntry(msgStoreID, type, accessLevel, forceOnline, entry); Failed(result))
        return result;
    return MAPICall([&] {
        store = Supports<ICvMAPIMsgStore>(*entry);
        if (!store)
            throw CreateCvMAPIException(MAPI_E_INVALID_ENTRYID, "The entry is not a message store!");
    });
}

HRESULT TSession::OpenDefaultMsgStore(TCvMAPIAccessLevel accessLevel, bool forceOnline,
                                      TComPtr<ICvMAPIMsgStore>& store) {
    TCvMAPIEntryID id;
    const HRESULT result = GetDefaultMsgStoreID(id);
    return Failed(result) ? result : OpenMsgStore(id, accessLevel, forceOnline, false, store);
}

HRESULT TSession::CreateMessage(TCvMAPIFolderType folderType, bool, TComPtr<ICvMAPIMessage>& message) {
    TComPtr<ICvMAPIMsgStore> store;
    TComPtr<ICvMAPIFolder> folder;
    if (const HRESULT result = OpenDefaultMsgStore(alReadWrite, false, store); Failed(result))
        return result;
    if (const HRESULT result = store->OpenDefaultFolder(folderType, folder); Failed(result))
        return result;
    return folder->CreateMessage(message);
}

HRESULT TSession::CreateMsgFile(std::string_view fileName, std::string_view messageClass,
                                TComPtr<ICvMAPIMessage>& message) {
    return MAPICall([&] { message = OpenMessageFile(*this, std::string(fileName), true, messageClass); });
}

HRESULT TSession::OpenMsgFile(std::string_view fileName, TComPtr<ICvMAPIMessage>& message) {
    return MAPICall([&] { message = OpenMessageFile(*this, std::string(fileName), false); });
}

HRESULT TSession::CreatePropList(TComPtr<ICvMAPIPropList>& list) {
    return SafeAssign(list, CreatePropListObject());
}

HRESULT TSession::CreateEntryIDList(TComPtr<ICvMAPIEntryIDList>& list) {
    return SafeAssign(list, CreateEntryIDListObject());
}

HRESULT TSession::CreatePropValueList(TComPtr<ICvMAPIPropValueList>& list) {
    return SafeAssign(list, CreatePropValueListObject());
}

HRESULT TSession::CreateValueList(TComPtr<ICvMAPIValueList>& list) {
    return SafeAssign(list, CreateValueListObject());
}

HRESULT TSession::RegisterProp(std::string_view propName, const OleVariant& propID, TOleEnum propType, bool named,
                               const TGUID& propSet, TCvMAPIPropDefID& id) {
    return MAPICall([&] {
        if (propName.empty() || propType > 0xFFFF)
            throw CreateCvMAPIException(E_INVALIDARG, "A property needs a name and a type!");
        const auto known = FRegistered.find(propName);
        if (known != FRegistered.end()) {
            id = known->second.Tag;
            return;
        }
        // Named properties take numbers from 0x8100 on; those below are the provider's own.
        const std::uint32_t number =
            named ? 0x8100 + static_cast<std::uint32_t>(FRegistered.size()) : propID.As<std::uint32_t>();
        if (number > 0xFFFF || (named && number > 0xFFFE))
            throw CreateCvMAPIException(E_INVALIDARG, "The property number of \"%s\" is out of range!", {propName});
        const TCvMAPIPropDef definition{number << 16 | propType, InternPropName(propName),
                                        named ? propID.As<std::uint32_t>() : 0, named ? propSet : TGUID{}};
        FRegistered.emplace(std::string(propName), definition);
        id = definition.Tag;
    });
}

HRESULT TSession::CreateFolderDialog(TComPtr<ICvMAPIFolderDialog>& dialog) {
    const TCreateFolderDialogProc create = GetMAPIHooks().CreateFolderDialog;
    return create ? MAPICall([&] { dialog = create(*this); }) : NoSupport("CreateFolderDialog");
}

std::span<const TAutoMember> TSession::AutoMembers() const {
    using I = ICvMAPISession;
    static constexpr TAutoMember cMembers[] = {
        AutoMethod<&I::Get_MAPIInfo>("MAPIInfo"),
        AutoMethod<&I::Get_LogonInfo>("LogonInfo"),
        AutoMethod<&I::Get_LogoffInfo>("LogoffInfo"),
        AutoMethod<&I::Get_Active>("Active"),
        AutoMethod<&I::Logon>("Logon"),
        AutoMethod<&I::Logoff>("Logoff"),
        AutoMethod<&I::GetDefaultProfile>("GetDefaultProfile"),
        AutoMethod<&I::GetProfiles>("GetProfiles"),
        AutoMethod<&I::Get_SessionInfo>("SessionInfo"),
        AutoMethod<&I::FlushQueues>("FlushQueues"),
        AutoMethod<&I::CreateFolderDialog>("CreateFolderDialog"),
        AutoMethod<&I::CompareEntryIDs>("CompareEntryIDs"),
        AutoMethod<&I::GetDefaultMsgStoreID>("GetDefaultMsgStoreID"),
        AutoProperty<&I::Get_ParentWindowHandle, &I::Set_ParentWindowHandle>("ParentWindowHandle"),
        AutoMethod<&I::Get_Version>("Version"),
        AutoProperty<&I::Get_MAPIClient, &I::Set_MAPIClient>("MAPIClient"),
        AutoMethod<&I::HasDefaultProfile>("HasDefaultProfile"),
        AutoMethod<&I::Uninitialize>("Uninitialize"),
        AutoMethod<&I::UnloadProvider>("UnloadProvider"),
        AutoMethod<&I::Get_ProviderLoaded>("ProviderLoaded"),
        AutoMethod<&I::Get_Initialized>("Initialized"),
    };
    return cMembers;
}

}  // namespace corvane
