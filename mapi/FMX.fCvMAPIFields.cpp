#include "mapi/FMX.fCvMAPIFields.h"

#include "platform/mapi/Hooks.h"
#include "ui_FMX.fCvMAPIFields.h"

namespace corvane {
namespace {

constexpr int cColumnWidth = 150;

[[maybe_unused]] const bool cRegistered = (SetShowFieldsProc(ShowFields), true);

}  // namespace

void ShowFields(const TComPtr<ICvMAPITableBase>& table) {
    TFrmCvMAPIFields form;
    form.SetTable(table);
    form.ShowModal();
}

TFrmCvMAPIFields::TFrmCvMAPIFields(TComponent* owner) : TForm(owner, SetUpFrom<Ui::FrmCvMAPIFields>) {
    grdTableValues.OnGetValue = std::bind_front(&TFrmCvMAPIFields::grdTableValuesGetValue, this);
    SetOnClick("btnClose", std::bind_front(&TFrmCvMAPIFields::btnCloseClick, this));
}

void TFrmCvMAPIFields::SetTable(const TComPtr<ICvMAPITableBase>& mapiTable) {
    if (!mapiTable)
        throw CreateCvMAPIException(E_INVALIDARG, "No table supplied");
    FMAPITable = mapiTable;
    const int columns = OleCall(OleCall(FMAPITable, &ICvMAPITableBase::Get_Fields), &ICvMAPIValueList::Get_Count);
    for (int col = 0; col < columns; ++col)
        grdTableValues.AddColumn(OleCall(Field(col), &ICvMAPIValue::Get_Name), cColumnWidth);
    grdTableValues.SetRowCount(OleCall(FMAPITable, &ICvMAPITableBase::Get_RowCount));
}

void TFrmCvMAPIFields::grdTableValuesGetValue(TObject&, int col, int row, std::string& value) {
    MoveTo(row);
    value = OleCall(Field(col), &ICvMAPIValue::Get_AsString);
}

// FCurRow follows each single step, so that a step that fails cannot leave it pointing at another row.
void TFrmCvMAPIFields::MoveTo(int row) {
    if (row == FCurRow - 1) {
        OleCheck(FMAPITable->Previous());
        --FCurRow;
    } else if (row != FCurRow && row != FCurRow + 1) {
        OleCheck(FMAPITable->Rewind());
        FCurRow = -1;
    }
    for (; FCurRow < row; ++FCurRow)
        OleCheck(FMAPITable->Next());
}

TComPtr<ICvMAPIValue> TFrmCvMAPIFields::Field(int col) const {
    return OleCall(OleCall(FMAPITable, &ICvMAPITableBase::Get_Fields), &ICvMAPIValueList::Get_Item, col);
}

}  // namespace corvane
