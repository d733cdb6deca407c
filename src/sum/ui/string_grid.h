#pragma once
// The input grid of the two grid pages: a table view over TGridCells with a
// fixed header row and a numbering column, cell editing that reports every
// change and the end of each edit, and the grid helpers both pages share.
//
// Coordinates are (column, row) with column 0 the numbering and row 0 the
// header, as in TGridCells; model row = grid row − 1.

#include "sum/grid_cells.h"

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <functional>

class TGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TGridModel(const QStringList& AHeader, int ARowCount, QObject* AParent);

    TGridCells& Cells() { return FCells; }
    const TGridCells& Cells() const { return FCells; }

    // Per page: alignment of a column, the shown form of a cell, whether a
    // cell is painted yellow.
    std::function<Qt::Alignment(int ACol)> Alignment;
    std::function<QString(int ACol, const QString& AText)> DisplayText;
    std::function<bool(int ACol, int ARow)> IsBadCell;

    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

    // Changes of the cells made directly (row count, many cells at once) are
    // announced with these.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void SetRowCount(int ARowCount);
    void SetCell(int ACol, int ARow, const QString& AText);
    // Repaints all cells (colours depend on other cells of the row).
    void RefreshAll();

private:
    TGridCells FCells;
};

class TStringGrid : public QTableView
{
    Q_OBJECT
public:
    TStringGrid(const QStringList& AHeader, const QList<int>& AColWidths, QWidget* AParent);

    TGridModel* Model() const { return FModel; }
    TGridCells& Cells() { return FModel->Cells(); }
    const TGridCells& Cells() const { return FModel->Cells(); }
    int RowCount() const { return Cells().RowCount(); }
    int ColCount() const { return Cells().ColCount(); }
    QString CellText(int ACol, int ARow) const { return Cells().Cell(ACol, ARow); }
    void SetCellText(int ACol, int ARow, const QString& AText)
    {
        FModel->SetCell(ACol, ARow, AText);
    }
    void SetRowCount(int ARowCount) { FModel->SetRowCount(ARowCount); }
    // Changes many cells at once; the current cell stays where it was (within
    // the rows left).
    void ChangeCells(const std::function<void(TGridCells&)>& AChange);
    // The current cell; (0, 0) when there is none.
    int Col() const;
    int Row() const;
    void SetCurrentCell(int ACol, int ARow);
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // The open cell editor, or nullptr.
    QLineEdit* Editor() const;
    // Ends cell editing, keeping what was typed.
    void EndEditing();

    // ---- helpers shared by the grid pages
    void ClearSelectedCells();
    QString GetTrimmedCell(int ACol, int ARow) const { return Cells().GetTrimmedCell(ACol, ARow); }
    void SetFloatCell(int ACol, int ARow, double AValue);
    bool IsGridEmpty() const { return Cells().IsGridEmpty(); }
    void ClearAllCells();
    // Shows each data row selected in turn; at most about a second in all.
    void SweepRows();
    // The numbering column always shows 1, 2, 3, …; this repaints it.
    void RenumberRows();
    int GetColMaxAnsiWidth(int ACol) const { return Cells().GetColMaxAnsiWidth(ACol); }
    int GetLastUsedRow() const { return Cells().GetLastUsedRow(); }
    void EnsureEmptyRowsAtEnd(int N);
    void MoveToNextCell();
    // The cell after (ACol, ARow) in reading order; itself at the last cell.
    static QPoint NextCell(int ACol, int ARow, int AColCount, int ARowCount);

    // How long SweepRows may take at the most, and its pause per row.
    static constexpr int kSweepMaxMs = 1000;
    static constexpr int kSweepRowMs = 20;

signals:
    // While a cell is edited, after every change of its text.
    void EditChange(int ACol, int ARow, const QString& AText);
    // When editing a cell ends with its text written.
    void EditCellDone(int ACol, int ARow, const QString& AText);
    // Keys the page handles: Delete while not editing, Ctrl+V, Ctrl+C.
    void DeletePressed();
    void PastePressed();
    void CopyPressed();
    // Local files were dropped on the grid, in the order of the drag; sent
    // once the drop has ended. Other drags are refused.
    void FilesDropped(const QStringList& APaths);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    QModelIndex moveCursor(CursorAction ACursorAction, Qt::KeyboardModifiers AModifiers) override;

private:
    friend class TGridDelegate;
    TGridModel* FModel;
    QPointer<QLineEdit> FEditor;
};
