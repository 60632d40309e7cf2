#pragma once

#include "platform/mapi/Interfaces.h"
#include "platform/ui/Grid.h"

namespace corvane {

/// Shows the rows of a table.
class TFrmCvMAPIFields : public TForm {
public:
    explicit TFrmCvMAPIFields(TComponent* owner = nullptr);

    /// Call it once. The table must stand before its first row, and nothing else may move its cursor while the form
    /// lives. Raises ECvMAPIException for null.
    void SetTable(const TComPtr<ICvMAPITableBase>& mapiTable);

    void grdTableValuesGetValue(TObject& sender, int col, int row, std::string& value);
    void btnCloseClick(TObject&) { Close(); }

private:
    void MoveTo(int row);
    TComPtr<ICvMAPIValue> Field(int col) const;

    TGrid grdTableValues{*this, "grdTableValues"};
    /// Where the table's cursor is; -1 is before the first row.
    int FCurRow = -1;
    TComPtr<ICvMAPITableBase> FMAPITable;
};

/// Shows the form modally. cvmapi is given this routine when the library loads.
void ShowFields(const TComPtr<ICvMAPITableBase>& table);

}  // namespace corvane
