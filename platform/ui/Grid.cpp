#include "platform/ui/Grid.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QTableView>

namespace corvane {
namespace {

/// More than any column shows, and little enough to lay out quickly.
constexpr qsizetype cMaxCellLength = 1000;

QTableView& FindView(const TForm& form, const char* name) {
    auto* view = form.GetWindow().findChild<QTableView*>(name);
    CvAssert(view != nullptr, "The form has no such grid!");
    return *view;
}

}  // namespace

class TGrid::TModel final : public QAbstractTableModel {
public:
    explicit TModel(TGrid& grid) : FGrid(grid) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FRowCount; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(FHeaders.size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int{Qt::AlignLeft | Qt::AlignVCenter};
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? FHeaders.value(section) : QVariant();
    }

    QVariant data(const QModelIndex& cell, int role) const override {
        if (role != Qt::DisplayRole || !cell.isValid())
            return {};
        return QString::fromStdString(TextOf(cell)).left(cMaxCellLength).remove('\r').replace('\n', ' ');
    }

    /// Returns the new column's index.
    int AddColumn(const QString& header) {
        const int column = columnCount({});
        beginInsertColumns({}, column, column);
        FHeaders.append(header);
        endInsertColumns();
        return column;
    }

    // Not a reset of the model, which would take the widths of the columns with it.
    void SetRowCount(int count) {
        if (FRowCount > 0) {
            beginRemoveRows({}, 0, FRowCount - 1);
            FRowCount = 0;
            endRemoveRows();
        }
        if (count > 0) {
            beginInsertRows({}, 0, count - 1);
            FRowCount = count;
            endInsertRows();
        }
    }

private:
    std::string TextOf(const QModelIndex& cell) const {
        try {
            std::string text;
            if (FGrid.OnGetValue)
                FGrid.OnGetValue(FGrid, cell.column(), cell.row(), text);
            return text;
        } catch (const std::exception& error) {
            ReportLater(std::current_exception());
            return error.what();
        } catch (...) {
            return "An unknown exception was raised!";
        }
    }

    /// Once, since the handler may open a window, whose closing would draw the cell again.
    void ReportLater(const std::exception_ptr& failure) const {
        if (!std::exchange(FHasFailed, true))
            PostMessage(FReporter.GetHandle(),
                        {.Msg = WM_USER, .Payload = std::make_shared<std::exception_ptr>(failure)});
    }

    TGrid& FGrid;
    QStringList FHeaders;
    int FRowCount = 0;
    mutable bool FHasFailed = false;
    /// What a window procedure raises goes to the application's exception handler.
    THiddenWindow FReporter{[](const TMessage& message) {
        std::rethrow_exception(*std::static_pointer_cast<std::exception_ptr>(message.Payload));
    }};
};

TGrid::TGrid(TForm& form, const char* viewName)
    : FView(FindView(form, viewName)), FModel(std::make_unique<TModel>(*this)) {
    FView.setModel(FModel.get());
    const QStringList headers = FView.property("columnHeaders").toStringList();
    const QStringList widths = FView.property("columnWidths").toStringList();
    for (qsizetype i = 0; i < headers.size(); ++i)
        AddColumn(headers[i].toStdString(), widths.value(i).toInt());
    SetRowCount(FView.property("rowCount").toInt());
}

TGrid::~TGrid() = default;

void TGrid::AddColumn(std::string_view header, int width) {
    FView.setColumnWidth(FModel->AddColumn(QString::fromStdString(std::string(header))), width);
}

void TGrid::SetRowCount(int count) {
    FModel->SetRowCount(count);
}

}  // namespace corvane
