/*
 * Shows an editable grid of text cells. TGridModel presents a TGridCells store to Qt,
 * TGridDelegate supplies the cell editor, and TStringGrid adds keys, cursor movement, file drops
 * and bulk changes. The cells count the header as row 0 while Qt's model rows begin at the first
 * data row, so each crossing between the two adds or subtracts one. Column 0 carries the row
 * numbering and cannot be edited by the user. Typed text reaches the cells only when the editor
 * commits; clipboard, delete and drop requests leave as signals for others to carry out.
 */
#include "sum/ui/string_grid.h"

#include "sum/ui/busy_run.h"
#include "sum/ui/file_drop.h"
#include "widgets/font_substitute.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cmath>

namespace {

constexpr int kRowHeight = 22;

} // namespace

// A line editor that reports every change and the written text.
class TGridDelegate : public QStyledItemDelegate
{
public:
    explicit TGridDelegate(TStringGrid* AGrid) : QStyledItemDelegate(AGrid), FGrid(AGrid) {}

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&,
                          const QModelIndex& AIndex) const override
    {
        auto* edit = new QLineEdit(AParent);
        edit->setFrame(false);
        // Remembered so that Editor and EndEditing can reach the open line edit.
        FGrid->FEditor = edit;
        // Plain numbers are captured by the lambda below, since a QModelIndex must not be kept
        // beyond the call.
        const int col = AIndex.column();
        const int row = AIndex.row() + 1;
        // textEdited fires for the user's typing but not for setText, so loading the cell in
        // setEditorData reports no change.
        QObject::connect(edit, &QLineEdit::textEdited, FGrid, [this, col, row](const QString& S) {
            emit FGrid->EditChange(col, row, S);
        });
        return edit;
    }
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override
    {
        static_cast<QLineEdit*>(AEditor)->setText(AIndex.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override
    {
        const QString text = static_cast<QLineEdit*>(AEditor)->text();
        // The cell is written before EditCellDone goes out, so a listener already finds the new
        // text in the grid.
        AModel->setData(AIndex, text, Qt::EditRole);
        emit FGrid->EditCellDone(AIndex.column(), AIndex.row() + 1, text);
    }

private:
    TStringGrid* FGrid;
};

// ---- model -------------------------------------------------------------------

TGridModel::TGridModel(const QStringList& AHeader, int ARowCount, QObject* AParent)
    : QAbstractTableModel(AParent), FCells(AHeader, ARowCount)
{
}

int TGridModel::rowCount(const QModelIndex& AParent) const
{
    // The header is not a model row: 10 stored rows give 9 here. A valid parent is a cell, and
    // cells in a table have no children.
    return AParent.isValid() ? 0 : FCells.RowCount() - 1;
}

int TGridModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : FCells.ColCount();
}

QVariant TGridModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid())
        return {};
    const int col = AIndex.column();
    const int row = AIndex.row() + 1;
    switch (ARole) {
    case Qt::DisplayRole: {
        const QString text = FCells.Cell(col, row);
        // DisplayText changes only what is painted; the editor gets the raw text through EditRole.
        // The numbering column is shown as stored.
        return col > 0 && DisplayText ? DisplayText(col, text) : text;
    }
    case Qt::EditRole:
        return FCells.Cell(col, row);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            (col == 0 ? Qt::AlignHCenter : (Alignment ? Alignment(col) : Qt::AlignLeft)) |
            Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Tested before the numbering column's own colour, so a bad mark on column 0 wins over the
        // button shade.
        if (IsBadCell && IsBadCell(col, row))
            return QBrush(Qt::yellow);
        if (col == 0)
            return QApplication::palette().brush(QPalette::Button);
        return {};
    default:
        return {};
    }
}

bool TGridModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole)
{
    // Column 0 is refused here as well as in flags, so a direct setData call cannot overwrite the
    // numbering either.
    if (!AIndex.isValid() || ARole != Qt::EditRole || AIndex.column() == 0)
        return false;
    SetCell(AIndex.column(), AIndex.row() + 1, AValue.toString());
    return true;
}

QVariant TGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole)
        return FCells.Cell(ASection, 0);
    if (AOrientation == Qt::Vertical && ARole == Qt::DisplayRole)
        return ASection + 1;
    return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& AIndex) const
{
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    if (AIndex.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void TGridModel::SetRowCount(int ARowCount)
{
    const int before = FCells.RowCount();
    // The header and at least one data row always remain, and the upper limit is the store's own.
    const int after = qBound(2, ARowCount, TGridCells::kMaxRowCount);
    if (after > before) {
        // Model rows, both ends included: growing from 10 to 15 stored rows inserts model rows 9
        // to 13. Qt requires the announcement before the store changes.
        beginInsertRows({}, before - 1, after - 2);
        FCells.SetRowCount(after);
        endInsertRows();
    } else if (after < before) {
        // The mirror case: shrinking from 15 to 10 stored rows removes model rows 9 to 13.
        beginRemoveRows({}, after - 1, before - 2);
        FCells.SetRowCount(after);
        endRemoveRows();
    }
}

void TGridModel::SetCell(int ACol, int ARow, const QString& AText)
{
    FCells.SetCell(ACol, ARow, AText);
    // The whole row: its numbering cell and the other number cells may
    // change colour too.
    emit dataChanged(index(ARow - 1, 0), index(ARow - 1, FCells.ColCount() - 1));
}

void TGridModel::RefreshAll()
{
    // With the header alone there is no data row, and the last index would be invalid.
    if (FCells.RowCount() > 1)
        emit dataChanged(index(0, 0), index(FCells.RowCount() - 2, FCells.ColCount() - 1));
}

// ---- view --------------------------------------------------------------------

TStringGrid::TStringGrid(const QStringList& AHeader, const QList<int>& AColWidths, QWidget* AParent)
    : QTableView(AParent), FModel(new TGridModel(AHeader, 10, this))
{
    // Comes before the column widths and the current cell, which both need the model's columns and
    // rows.
    setModel(FModel);
    setItemDelegate(new TGridDelegate(this));
    setFont(QFont(TxFontSubstitute::SongTi(), 9));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setFixedHeight(kRowHeight);
    for (int c = 0; c < AColWidths.size(); ++c)
        setColumnWidth(c, AColWidths.at(c));
    setGridStyle(Qt::SolidLine);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // Files only (dropped .txt and .csv files paste like the clipboard).
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    SetCurrentCell(1, 1);
}

int TStringGrid::Col() const
{
    // 0 stands for no current cell; Row answers the same way, where 0 would be the header.
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

int TStringGrid::Row() const
{
    return currentIndex().isValid() ? currentIndex().row() + 1 : 0;
}

void TStringGrid::SetCurrentCell(int ACol, int ARow)
{
    const QModelIndex index = FModel->index(ARow - 1, ACol);
    // The model gives an invalid index for a cell outside the table, so such a request leaves the
    // cursor where it is.
    if (index.isValid())
        setCurrentIndex(index);
}

void TStringGrid::EndEditing()
{
    if (QLineEdit* edit = Editor()) {
        // Closing alone would discard the typed text. Committing runs the delegate's setModelData,
        // so EditCellDone is emitted from here too.
        commitData(edit);
        closeEditor(edit, QAbstractItemDelegate::NoHint);
    }
}

QLineEdit* TStringGrid::Editor() const
{
    return IsEditing() ? FEditor.data() : nullptr;
}

void TStringGrid::ChangeCells(const std::function<void(TGridCells&)>& AChange)
{
    // A model reset drops the current index, so the position is noted first and restored
    // afterwards, kept off the numbering column and inside the rows that are left. From row 12
    // with 10 rows remaining, counting the header, the cursor lands on row 9.
    const int col = Col();
    const int row = Row();
    FModel->BeginReset();
    AChange(Cells());
    FModel->EndReset();
    SetCurrentCell(qMax(col, 1), qBound(1, row, RowCount() - 1));
}

void TStringGrid::ClearSelectedCells()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Writes straight to the store and repaints once at the end, instead of signalling for each
    // cell. Numbering cells in the selection are skipped.
    for (const QModelIndex& index : selected)
        if (index.column() > 0)
            Cells().SetCell(index.column(), index.row() + 1, QString());
    FModel->RefreshAll();
}

void TStringGrid::SetFloatCell(int ACol, int ARow, double AValue)
{
    SetCellText(ACol, ARow, TxMoneyRule::FloatText(AValue));
}

void TStringGrid::ClearAllCells()
{
    ChangeCells([](TGridCells& ACells) { ACells.ClearAllCells(); });
}

void TStringGrid::SweepRows()
{
    // Selecting rows moves the current cell, so it is saved here, like the selection behaviour,
    // and put back after the sweep.
    const QModelIndex current = currentIndex();
    const auto behavior = selectionBehavior();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    const int rows = RowCount() - 1;
    // The look of the sweep, but never more than about a second in all.
    const int pause = qBound(1, kSweepMaxMs / qMax(rows, 1), kSweepRowMs);
    QElapsedTimer elapsed;
    elapsed.start();
    // The pauses share out the time limit, but each is at least 1 ms and painting takes time as
    // well, so the clock is checked too. A long grid may therefore stop before its last row.
    for (int r = 1; r <= rows && elapsed.elapsed() < kSweepMaxMs; ++r) {
        selectRow(r - 1);
        viewport()->repaint();
        // Timers and painting go on during the pause, while keys and clicks are held back so that
        // they cannot alter the grid in mid-sweep.
        TxBusyRun::PauseMs(pause, QEventLoop::ExcludeUserInputEvents);
    }
    setSelectionBehavior(behavior);
    clearSelection();
    // Follows clearSelection because setting the current cell selects it again.
    setCurrentIndex(current);
}

void TStringGrid::RenumberRows()
{
    // Only column 0 is announced as changed, from the first to the last data row.
    if (RowCount() > 1)
        emit FModel->dataChanged(FModel->index(0, 0), FModel->index(RowCount() - 2, 0));
}

void TStringGrid::EnsureEmptyRowsAtEnd(int N)
{
    // Counts the rows up to the last used one, header included. With row 7 used last, N = 5 and 10
    // rows, last is 8 and only 2 rows are spare, so the grid grows to 13. Spare rows beyond N are
    // left alone.
    const int last = GetLastUsedRow() + 1;
    if (RowCount() - last < N)
        SetRowCount(last + N);
    RenumberRows();
}

// Reading order without the numbering column: with 4 columns and 10 rows, column 3 of row 4 leads
// to column 1 of row 5, and column 3 of row 9 stays put.
QPoint TStringGrid::NextCell(int ACol, int ARow, int AColCount, int ARowCount)
{
    if (ACol < AColCount - 1)
        return QPoint(ACol + 1, ARow);
    if (ARow < ARowCount - 1)
        return QPoint(1, ARow + 1);
    return QPoint(ACol, ARow);
}

void TStringGrid::MoveToNextCell()
{
    const QPoint next = NextCell(Col(), Row(), ColCount(), RowCount());
    SetCurrentCell(next.x(), next.y());
}

QModelIndex TStringGrid::moveCursor(CursorAction ACursorAction, Qt::KeyboardModifiers AModifiers)
{
    // Tab (also out of a cell editor) moves in reading order and stops at the
    // last cell.
    if (ACursorAction == MoveNext) {
        // The same rule as MoveToNextCell, but the index is returned and Qt does the moving.
        const QPoint next = NextCell(Col(), Row(), ColCount(), RowCount());
        return FModel->index(next.y() - 1, next.x());
    }
    return QTableView::moveCursor(ACursorAction, AModifiers);
}

void TStringGrid::keyPressEvent(QKeyEvent* AEvent)
{
    // Paste and copy return without calling the base class, so QTableView's own handling of these
    // keys does not run as well.
    if (AEvent->matches(QKeySequence::Paste)) {
        emit PastePressed();
        return;
    }
    if (AEvent->matches(QKeySequence::Copy)) {
        emit CopyPressed();
        return;
    }
    // While a cell is being edited, Delete is left to the normal handling and does not clear the
    // selected cells.
    if (AEvent->key() == Qt::Key_Delete && AEvent->modifiers() == Qt::NoModifier && !IsEditing()) {
        emit DeletePressed();
        return;
    }
    if (AEvent->key() == Qt::Key_Tab && AEvent->modifiers() == Qt::NoModifier) {
        MoveToNextCell();
        return;
    }
    QTableView::keyPressEvent(AEvent);
}

void TStringGrid::dragEnterEvent(QDragEnterEvent* AEvent)
{
    if (TxFileDrop::Files(AEvent).isEmpty())
        AEvent->ignore();
    else
        TxFileDrop::AcceptCopy(AEvent);
}

void TStringGrid::dragMoveEvent(QDragMoveEvent* AEvent)
{
    // The block goes in at the current cell wherever it is dropped.
    if (TxFileDrop::Files(AEvent).isEmpty())
        AEvent->ignore();
    else
        TxFileDrop::AcceptCopy(AEvent);
}

void TStringGrid::dropEvent(QDropEvent* AEvent)
{
    // Read now and captured by value, because the event no longer exists when the queued call
    // runs.
    const QStringList files = TxFileDrop::Files(AEvent);
    if (files.isEmpty() || !TxFileDrop::AcceptCopy(AEvent)) {
        AEvent->ignore();
        return;
    }
    // After the drop has ended: the file manager waits for its end, and
    // reading may tell the user something in a modal box.
    QMetaObject::invokeMethod(
        this, [this, files]() { emit FilesDropped(files); }, Qt::QueuedConnection);
}
