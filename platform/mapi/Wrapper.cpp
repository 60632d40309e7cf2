#include "platform/mapi/Wrapper.h"

#include "platform/mapi/Hooks.h"
#include "platform/mapi/internal/Table.h"

namespace corvane {

HRESULT TCvMAPIWrapper::QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) {
    return TImplements::QueryInterface(iid == GetMainIntfID() ? IUnknown::IID : iid, object);
}

bool TCvMAPIWrapper::CheckActive(std::string_view operation, bool raiseError) const {
    const bool active = OleCall(FSession, &ICvMAPISession::Get_Active);
    if (!active && raiseError)
        throw NotLoggedOnError(operation);
    return active;
}

TCvMAPIProp::TCvMAPIProp(ICvMAPISession& session, std::vector<TCvMAPIPropValue> values)
    : TImplements(session), FProperties(CreateProperties(std::move(values))) {}

HRESULT TCvMAPIProp::Get_Properties(TComPtr<ICvMAPIProperties>& properties) {
    return SafeAssign(properties, FProperties);
}

HRESULT TCvMAPIProp::GetPropValues(ICvMAPIPropList* list) {
    if (list)
        return NoSupport("GetPropValues with a list");
    return MAPICall([&] { FProperties = CreateProperties(LoadAllValues()); });
}

HRESULT TCvMAPIProp::ShowProperties() {
    const TShowPropertiesProc show = GetMAPIHooks().ShowProperties;
    return show ? MAPICall([&] { show(*this); }) : NoSupport("ShowProperties");
}

std::span<const TAutoMember> TCvMAPIFolderDialogBase::AutoMembers() const {
    static constexpr TAutoMember cMembers[] = {
        AutoMethod<&ICvMAPIFolderDialog::Execute>("Execute"),
        AutoProperty<&ICvMAPIFolderDialog::Get_Caption, &ICvMAPIFolderDialog::Set_Caption>("Caption"),
        AutoProperty<&ICvMAPIFolderDialog::Get_InitialMsgStore, &ICvMAPIFolderDialog::Set_InitialMsgStore>(
            "InitialMsgStore"),
        AutoProperty<&ICvMAPIFolderDialog::Get_InitialFolder, &ICvMAPIFolderDialog::Set_InitialFolder>("InitialFolder"),
        AutoProperty<&ICvMAPIFolderDialog::Get_FolderTypes, &ICvMAPIFolderDialog::Set_FolderTypes>("FolderTypes"),
        AutoMethod<&ICvMAPIFolderDialog::Get_SelectedMsgStoreID>("SelectedMsgStoreID"),
        AutoMethod<&ICvMAPIFolderDialog::Get_SelectedFolderID>("SelectedFolderID"),
        AutoMethod<&ICvMAPIFolderDialog::Get_SelectedMsgStoreName>("SelectedMsgStoreName"),
        AutoMethod<&ICvMAPIFolderDialog::Get_SelectedFolderName>("SelectedFolderName"),
        AutoProperty<&ICvMAPIFolderDialog::Get_AllowSelectMsgStore, &ICvMAPIFolderDialog::Set_AllowSelectMsgStore>(
            "AllowSelectMsgStore"),
    };
    return cMembers;
}

}  // namespace corvane
