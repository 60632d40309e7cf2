#include "mapi/FMX.fCvMAPIProperties.h"

#include <fmt/core.h>

#include "platform/mapi/Hooks.h"
#include "platform/mapi/Session.h"
#include "ui_FMX.fCvMAPIProperties.h"

namespace corvane {
namespace {

enum TColumn : int { clmnTag, clmnPropName, clmnType, clmnValue, clmnPropID, clmnPropGUID };

[[maybe_unused]] const bool cRegistered = (SetShowPropertiesProc(ShowProps), true);

std::string CellText(const TComPtr<ICvMAPIProperty>& property, int col) {
    switch (col) {
        case clmnTag: return fmt::format("${:04X}", OleCall(property, &ICvMAPIProperty::Get_Tag));
        case clmnPropName: return OleCall(property, &ICvMAPIProperty::Get_Name);
        case clmnType: return PropTypeToStr(OleCall(property, &ICvMAPIProperty::Get_PropType));
        case clmnValue: return OleCall(property, &ICvMAPIProperty::Get_AsString);
        case clmnPropID:
        case clmnPropGUID: {
            const TCvMAPIPropInfo info = GetPropInfo(OleCall(property, &ICvMAPIProperty::Get_PropDef), true);
            if (!info.Named)
                return {};
            return col == clmnPropID ? fmt::format("{:08X}", info.ID.As<std::uint32_t>()) : GUIDToString(info.PropSet);
        }
        default: throw EListError("Invalid Column Index");
    }
}

}  // namespace

void ShowProps(TCvMAPIProp& mapiProp) {
    TFrmCvMAPIProperties form;
    form.SetPropObj(mapiProp);
    form.ShowModal();
}

TFrmCvMAPIProperties::TFrmCvMAPIProperties(TComponent* owner) : TForm(owner, SetUpFrom<Ui::FrmCvMAPIProperties>) {
    grdTableValues.OnGetValue = std::bind_front(&TFrmCvMAPIProperties::grdTableValuesGetValue, this);
    SetOnClick("btnClose", std::bind_front(&TFrmCvMAPIProperties::btnCloseClick, this));
}

void TFrmCvMAPIProperties::SetPropObj(TCvMAPIProp& mapiProp) {
    const auto* session = dynamic_cast<const TCvMAPISessionBase*>(&mapiProp.GetSession());
    if (!session)
        throw EInvalidCast("Invalid class typecast");
    if (session->MustFetchValuesFirst())
        OleCheck(mapiProp.GetPropValues(nullptr));
    FMAPIProp = &mapiProp;
    grdTableValues.SetRowCount(OleCall(Properties(), &ICvMAPIProperties::Get_Count));
}

void TFrmCvMAPIProperties::grdTableValuesGetValue(TObject&, int col, int row, std::string& value) {
    value = FMAPIProp ? CellText(OleCall(Properties(), &ICvMAPIProperties::Get_Item, row), col) : "";
}

TComPtr<ICvMAPIProperties> TFrmCvMAPIProperties::Properties() const {
    return OleCall(FMAPIProp, &ICvMAPIProp::Get_Properties);
}

}  // namespace corvane
