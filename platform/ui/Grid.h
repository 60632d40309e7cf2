#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Forms.h"

class QTableView;

namespace corvane {

/// A read-only grid that holds no texts: it asks for each cell as it draws it.
class TGrid : public TObject {
public:
    /// Takes over the form's QTableView of that name. The view's dynamic properties "columnHeaders", "columnWidths"
    /// and "rowCount" in the .ui file give its first shape.
    TGrid(TForm& form, const char* viewName);
    ~TGrid() override;

    void AddColumn(std::string_view header, int width);
    void SetRowCount(int count);

    /// What it raises never reaches Qt's painting: the cell shows the message instead, and the first failure goes to
    /// the application's exception handler afterwards.
    std::function<void(TObject& sender, int col, int row, std::string& value)> OnGetValue;

private:
    class TModel;

    QTableView& FView;
    std::unique_ptr<TModel> FModel;
};

}  // namespace corvane
