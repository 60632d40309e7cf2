#include "mapi/FMX.uCvMAPIFolderDialog.h"

#include "platform/rtl/Reflection.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane {

[[maybe_unused]] static const TCvTypeInfo& cRegistered = RegisterClass<TCvMAPIFolderDialog>();

void TCvMAPIFolderDialog::SetMAPISession(TCvMAPISession* value) {
    FSessionComponent = FMAPISession = value;
    if (value)
        value->FreeNotification(*this);
}

void TCvMAPIFolderDialog::Notification(TComponent& component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && &component == FSessionComponent)
        SetMAPISession(nullptr);
}

bool TCvMAPIFolderDialog::Execute() {
    if (!FMAPISession)
        throw CreateCvMAPIException(E_FAIL, "No session specified!");
    const auto dialog = OleCall(Query<ICvMAPISession>(*FMAPISession), &ICvMAPISession::CreateFolderDialog);
    int cookie = 0;
    CvInterfaceConnect(*dialog, ICvMAPIFolderDialogDEvents::IID, *this, cookie);
    const TScopeGuard disconnect([&] {
        ReportFailure(SafeCall([&] { CvInterfaceDisconnect(*dialog, ICvMAPIFolderDialogDEvents::IID, cookie); }));
    });
    return Run(dialog);
}

bool TCvMAPIFolderDialog::Run(const TComPtr<ICvMAPIFolderDialog>& dialog) {
    OleCheck(dialog->Set_Caption(Caption));
    OleCheck(dialog->Set_InitialMsgStore(InitialMsgStoreID));
    OleCheck(dialog->Set_InitialFolder(InitialFolderID));
    OleCheck(dialog->Set_AllowSelectMsgStore(AllowSelectMsgStore));
    OleCheck(dialog->Set_FolderTypes(static_cast<TCvMAPIFolderTypes>(DisplayFolderTypes.Mask())));
    if (!OleCall(dialog, &ICvMAPIFolderDialog::Execute))
        return false;
    FSelectedMsgStoreID = OleCall(dialog, &ICvMAPIFolderDialog::Get_SelectedMsgStoreID);
    FSelectedMsgStoreName = OleCall(dialog, &ICvMAPIFolderDialog::Get_SelectedMsgStoreName);
    FSelectedFolderID = OleCall(dialog, &ICvMAPIFolderDialog::Get_SelectedFolderID);
    FSelectedFolderName = OleCall(dialog, &ICvMAPIFolderDialog::Get_SelectedFolderName);
    return true;
}

HRESULT TCvMAPIFolderDialog::IsValidMessageStore(ICvMAPIFolderDialog&, ICvMAPIMsgStore& msgStore, bool& isValid) {
    return OnIsValidMessageStore ? ComponentSafeCall([&] { OnIsValidMessageStore(*this, msgStore, isValid); }) : S_OK;
}

HRESULT TCvMAPIFolderDialog::IsValidFolder(ICvMAPIFolderDialog&, ICvMAPIFolder& folder, bool& isValid) {
    return OnIsValidFolder ? ComponentSafeCall([&] { OnIsValidFolder(*this, folder, isValid); }) : S_OK;
}

void TCvMAPIFolderDialog::Describe(TCvTypeBuilder<TCvMAPIFolderDialog, TComponent>& type) {
    type.Property("AllowSelectMsgStore", &TCvMAPIFolderDialog::AllowSelectMsgStore);
    type.Property("MAPISession", &TCvMAPIFolderDialog::GetMAPISession, &TCvMAPIFolderDialog::SetMAPISession);
    type.Property("DisplayFolderTypes", &TCvMAPIFolderDialog::DisplayFolderTypes).Default(cDefaultFolderTypes);
    type.Property("Caption", &TCvMAPIFolderDialog::Caption);
}

void Describe(TCvTypeBuilder<TCvMAPIDisplayFolderType>& type) {
    type.Value("dftUnknown", dftUnknown)
        .Value("dftInbox", dftInbox)
        .Value("dftOutbox", dftOutbox)
        .Value("dftDeleted", dftDeleted)
        .Value("dftSentItems", dftSentItems)
        .Value("dftIPMRoot", dftIPMRoot)
        .Value("dftSearch", dftSearch)
        .Value("dftCommon", dftCommon)
        .Value("dftPersonal", dftPersonal)
        .Value("dftContact", dftContact)
        .Value("dftAppointment", dftAppointment)
        .Value("dftJournal", dftJournal)
        .Value("dftStickyNote", dftStickyNote)
        .Value("dftTask", dftTask)
        .Value("dftDraft", dftDraft)
        .Value("dftSyncIssues", dftSyncIssues)
        .Value("dftJunkFolder", dftJunkFolder);
}

}  // namespace corvane
