#include "platform/mapi/Wrapper.h"

#include <fmt/core.h>

#include <algorithm>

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

namespace {

struct TBytesHolder {
    TMemoryStream Bytes;
};

class TBytesStream final : private TBytesHolder, public TStreamAdapter {
public:
    explicit TBytesStream(std::string bytes) : TBytesHolder{TMemoryStream(std::move(bytes))}, TStreamAdapter(Bytes) {}
};

const TCvMAPIPropValue* FindValue(const std::vector<TCvMAPIPropValue>& values, std::uint32_t tag) {
    const auto found = std::ranges::find(values, tag, [](const auto& value) { return value.Definition.Tag; });
    return found == values.end() ? nullptr : &*found;
}

}  // namespace

TComPtr<IStream> CreateBytesStream(std::string bytes) {
    return MakeCom<TBytesStream>(std::move(bytes));
}

TCvMAPIProp::TCvMAPIProp(ICvMAPISession& session, std::vector<TCvMAPIPropValue> values) : TImplements(session) {
    SetValues(std::move(values));
}

void TCvMAPIProp::SetValues(std::vector<TCvMAPIPropValue> values) {
    FProperties = CreateProperties(values);
    FValues = std::move(values);
}

HRESULT TCvMAPIProp::Get_Properties(TComPtr<ICvMAPIProperties>& properties) {
    return SafeAssign(properties, FProperties);
}

HRESULT TCvMAPIProp::GetPropValues(ICvMAPIPropList* list) {
    return MAPICall([&] {
        std::vector<TCvMAPIPropValue> values = LoadAllValues();
        if (list) {
            std::vector<std::uint32_t> tags;
            for (int i = 0; i < OleCall(TComPtr(list), &ICvMAPIPropList::Get_Count); ++i)
                tags.push_back(OleCall(TComPtr(list), &ICvMAPIPropList::Get_Item, i).Tag);
            std::erase_if(
                values, [&](const auto& value) { return std::ranges::find(tags, value.Definition.Tag) == tags.end(); });
        }
        SetValues(std::move(values));
    });
}

HRESULT TCvMAPIProp::OpenProperty(std::uint32_t tag, TComPtr<IStream>& stream) {
    return MAPICall([&] {
        if (!FindValue(FValues, tag))
            SetValues(LoadAllValues());
        const TCvMAPIPropValue* value = FindValue(FValues, tag);
        if (!value || value->Value.IsEmpty())
            throw CreateCvMAPIException(MAPI_E_NOT_FOUND, "The object has no property $%s!",
                                        {fmt::format("{:04X}", tag)});
        const TBlob* bytes = value->Value.Blob();
        const Variant* scalar = value->Value.Scalar();
        if (!bytes && !(scalar && scalar->VarType() == varString))
            throw CreateCvMAPIException(MAPI_E_NO_SUPPORT, "Only a text or a binary property opens as a stream!");
        stream = CreateBytesStream(bytes ? bytes->Bytes : scalar->AsString());
    });
}

HRESULT TCvMAPIProp::SetPropValue(const TCvMAPIPropDef&, const OleVariant&) {
    return MAPICall([] { throw CreateCvMAPIException(MAPI_E_NO_ACCESS, "The object was not opened for writing!"); });
}

HRESULT TCvMAPIProp::SaveChanges() {
    return MAPICall([] { throw CreateCvMAPIException(MAPI_E_NO_ACCESS, "The object was not opened for writing!"); });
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
