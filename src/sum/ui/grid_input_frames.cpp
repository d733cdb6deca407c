/*
 * Keeps two editable grids and their sums in step. Edits, the Delete key, row deletion and
 * clearing change the cells and then restart one single-shot timer, whose handler has the
 * subclass's DoSum fill FSumResult and shows either the total or the bad rows. Pasted text and
 * dropped files meet in PasteRows, which calls that handler at once. The base class holds the
 * shared commands, while the subclasses supply columns, sums and, for money, the paste and delete
 * hooks. Grid rows count from 1 below header row 0, whereas Qt's model rows count from 0.
 */
#include "sum/ui/grid_input_frames.h"

#include "desktop/xwin.h"
#include "sum/dropped_files.h"
#include "sum/input_values_text.h"
#include "sum/ui/busy_run.h"
#include "sum/ui/page_output.h"
#include "sum/ui/string_grid.h"
#include "util/number_text.h"
#include "widgets/procedure.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kIconInformation = 64;
constexpr int kHintMs = 1500;
constexpr int kDeleteRowPauseMs = 200;

// Rows at line breaks (a final break adds none), cells at tabs.
QList<QStringList> SplitPasted(const QString& AText)
{
    QList<QStringList> rows;
    QString text = AText;
    // CR LF must go first, or each pair would turn into two breaks and give an extra empty row.
    // "a\tb\r\n1\t2\r\n" ends as two rows of two cells.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    rows.reserve(lines.size());
    // A blank line inside the block still gives one empty cell, so it keeps its place and empties
    // the cell it lands on.
    for (const QString& line : lines)
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

} // namespace

// ---- shared ----------------------------------------------------------------------

TGridInputFrame::TGridInputFrame(int AKind, const QStringList& AHeader,
                                 const QList<int>& AColWidths, int AInterval, QWidget* AParent)
    : TSumInputFrame(AKind, AParent)
{
    pnlToolbar = CreateToolbar();
    btnClear = AddToolButton(pnlToolbar, "btnClear", QStringLiteral("清空"));
    btnCopy = AddToolButton(pnlToolbar, "btnCopy", QStringLiteral("复制"));
    btnDeleteCurrentRow =
        AddToolButton(pnlToolbar, "btnDeleteCurrentRow", QStringLiteral("删除当前行"));
    btnPaste = AddToolButton(pnlToolbar, "btnPaste", QStringLiteral("粘贴"));
    TPageOutput::Attach(this, pnlToolbar);
    // The stretch comes after the last button, so the buttons stay packed at the left. The cast
    // relies on CreateToolbar giving the bar a horizontal box layout.
    static_cast<QHBoxLayout*>(pnlToolbar->layout())->addStretch(1);

    grid = new TStringGrid(AHeader, AColWidths, layoutClient);
    grid->setObjectName(QStringLiteral("grid"));
    AddToClient(grid, 1);

    TimerDelayCalc = new QTimer(this);
    TimerDelayCalc->setObjectName(QStringLiteral("TimerDelayCalc"));
    TimerDelayCalc->setInterval(AInterval);
    TimerDelayCalc->setSingleShot(true);

    connect(TimerDelayCalc, &QTimer::timeout, this, &TGridInputFrame::TimerDelayCalcTimer);
    connect(btnCopy, &QToolButton::clicked, this, &TGridInputFrame::btnCopyClick);
    connect(btnDeleteCurrentRow, &QToolButton::clicked, this,
            &TGridInputFrame::btnDeleteCurrentRowClick);
    connect(btnPaste, &QToolButton::clicked, this, &TGridInputFrame::btnPasteClick);
    connect(grid, &TStringGrid::PastePressed, this, &TGridInputFrame::btnPasteClick);
    connect(grid, &TStringGrid::FilesDropped, this, &TGridInputFrame::GridFilesDropped);
    connect(grid, &TStringGrid::CopyPressed, this, &TGridInputFrame::CopySelectionAsTsv);
    // AfterDeleteKey runs on cells already emptied and before the timer starts, so the sum sees
    // whatever the hook changes.
    connect(grid, &TStringGrid::DeletePressed, this, [this]() {
        grid->ClearSelectedCells();
        grid->viewport()->update();
        AfterDeleteKey();
        RestartTimer();
    });
}

// Each call puts the timeout off by a full interval, so a burst of changes ends in one
// calculation.
void TGridInputFrame::RestartTimer()
{
    TimerDelayCalc->stop();
    TimerDelayCalc->start();
}

// Runs on timeout and is also called directly when a result is wanted at once. The stop matters
// for direct calls: it drops a pending timeout that would sum the same cells again. DoSum must
// come before the display, since both branches read the FSumResult it leaves, and SumDisplayed
// follows success and failure alike.
void TGridInputFrame::TimerDelayCalcTimer()
{
    grid->RenumberRows();
    TimerDelayCalc->stop();
    if (DoSum())
        DisplaySumResult(FSumResult.NumberCount, FSumResult.SumValue);
    else
        DisplaySumError(FSumResult.ErrorRows);
    emit SumDisplayed();
}

void TGridInputFrame::DoPressKey_Enter()
{
    if (grid->IsEditing())
        grid->EndEditing();
    else if (grid->currentIndex().isValid() && grid->currentIndex().column() > 0)
        grid->edit(grid->currentIndex());
}

void TGridInputFrame::Sub_AppendEmptyRows()
{
    grid->EnsureEmptyRowsAtEnd(2);
}

void TGridInputFrame::Sub_AppendEmptyRows_Editing(int ARow)
{
    // ARow + 1 rows exist up to and including the edited one. With 10 rows and ARow 8 only row 9
    // lies below, so the count becomes 11 and rows 9 and 10 follow. The grid is not shortened
    // here.
    if (grid->RowCount() - (ARow + 1) < 2)
        grid->SetRowCount(ARow + 3);
    grid->RenumberRows();
}

void TGridInputFrame::btnCopyClick()
{
    // Closing the editor first puts text still being typed into the cells that are copied.
    grid->EndEditing();
    const QString text = TxGridCopyText::Build(grid->Cells(), EditSumValue->text());
    // On the clipboard before the sweep, which is only the look of it.
    TxWin::ClipboardSetText_Safely(text);
    grid->SweepRows();
    TProcedure::ShowHintText(grid, QStringLiteral("成功复制到剪贴板"), kIconInformation, kHintMs);
}

void TGridInputFrame::btnDeleteCurrentRowClick()
{
    // Position is read before the editor closes, so the row deleted is the one current at the
    // click. A column below 1 is raised to 1 to keep the cursor on an input cell.
    const int row = grid->Row();
    const int col = qMax(grid->Col(), 1);
    grid->EndEditing();
    if (row < 1)
        return;
    const auto behavior = grid->selectionBehavior();
    // The whole row is highlighted for a moment to show what goes. The pause lets the grid repaint
    // but holds back user input, so no click or key can change the grid before DeleteRow uses the
    // saved row number.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->selectRow(row - 1);
    TxBusyRun::PauseMs(kDeleteRowPauseMs, QEventLoop::ExcludeUserInputEvents);
    grid->ChangeCells([row](TGridCells& ACells) { ACells.DeleteRow(row); });
    grid->EnsureEmptyRowsAtEnd(2);
    grid->setSelectionBehavior(behavior);
    // The row below has moved up into this number, so the cursor stays in place and repeated
    // clicks delete successive rows. The last row of the grid is not chosen.
    if (row < grid->RowCount() - 1)
        grid->SetCurrentCell(col, row);
    RestartTimer();
}

void TGridInputFrame::btnPasteClick()
{
    PasteText(QApplication::clipboard()->text());
}

void TGridInputFrame::PasteText(const QString& AText)
{
    PasteRows(SplitPasted(AText));
}

void TGridInputFrame::GridFilesDropped(const QStringList& APaths)
{
    // Texts and paths are matched by index. All files are gathered into one block before pasting,
    // so several files cost one calculation, and a failed read leaves the grid untouched.
    QStringList texts;
    if (!ReadDroppedFiles(APaths, texts))
        return;
    QList<QStringList> rows;
    for (qsizetype i = 0; i < APaths.size(); ++i)
        rows += TxDroppedFiles::IsCsv(APaths.at(i)) ? TxDroppedFiles::CsvRows(texts.at(i))
                                                    : SplitPasted(texts.at(i));
    grid->setFocus();
    PasteRows(rows);
}

void TGridInputFrame::PasteRows(const QList<QStringList>& ARows)
{
    if (ARows.isEmpty())
        return;
    grid->EndEditing();
    // With no usable current cell the block starts at column 1, row 1, clear of the header and the
    // number column.
    const int col0 = qMax(grid->Col(), 1);
    const int row0 = qMax(grid->Row(), 1);
    grid->ChangeCells([&](TGridCells& ACells) {
        // The limit is applied before narrowing to int, so a huge block cannot overflow the row
        // arithmetic. Three rows pasted at row 5 need a row count of 8; a grid that is already
        // larger keeps its size.
        const int count = int(qMin<qsizetype>(ARows.size(), TGridCells::kMaxRowCount));
        if (ACells.RowCount() < row0 + count)
            ACells.SetRowCount(row0 + count);
        // Rows beyond the grid's limit are dropped like extra columns.
        for (int i = 0; i < count && row0 + i < ACells.RowCount(); ++i) {
            const QStringList& fields = ARows.at(i);
            for (int j = 0; j < fields.size() && col0 + j < ACells.ColCount(); ++j) {
                ACells.SetCell(col0 + j, row0 + i, fields.at(j));
                CellPasted(col0 + j, row0 + i, fields.at(j));
            }
        }
    });
    grid->EnsureEmptyRowsAtEnd(2);
    // One calculation for the whole block.
    TimerDelayCalc->stop();
    TimerDelayCalcTimer();
}

// Copies the rectangle around the selection, including unselected cells inside it. Selecting
// column 2 of row 1 and column 3 of row 4 copies columns 2 to 3 of rows 1 to 4. Model rows get 1
// added to become grid rows, and column 0 is left out.
void TGridInputFrame::CopySelectionAsTsv()
{
    const QModelIndexList selected = grid->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    int left = INT_MAX, top = INT_MAX, right = 0, bottom = 0;
    for (const QModelIndex& index : selected) {
        left = qMin(left, index.column());
        right = qMax(right, index.column());
        top = qMin(top, index.row() + 1);
        bottom = qMax(bottom, index.row() + 1);
    }
    TxWin::ClipboardSetText_Safely(
        TxGridCopyText::Tsv(grid->Cells(), qMax(left, 1), top, right, bottom));
}

// ---- 单列求和 ---------------------------------------------------------------------

TListInputFrame::TListInputFrame(QWidget* AParent)
    : TGridInputFrame(kGrid, {QString(), QStringLiteral("名称"), QStringLiteral("数值")},
                      {32, 180, 90}, 10, AParent)
{
    grid->setAccessibleName(QStringLiteral("单列求和表格"));
    TGridModel* model = grid->Model();
    model->Alignment = [](int ACol) -> Qt::Alignment {
        return ACol == 2 ? Qt::AlignRight : Qt::AlignHCenter;
    };
    // The number column follows the value column, so a bad value marks both cells of its row. The
    // lambda is stored in the model it captures, so the pointer lasts as long as it is needed.
    model->IsBadCell = [model](int ACol, int ARow) {
        return (ACol == 0 || ACol == 2) &&
               TxCellNumber::IsBadCell(model->Cells().DataCell(2, ARow));
    };
    grid->RenumberRows();

    connect(btnClear, &QToolButton::clicked, this, &TListInputFrame::btnClearClick);
    connect(grid, &TStringGrid::EditChange, this, &TListInputFrame::GridEditChange);
    connect(grid, &TStringGrid::EditCellDone, this, &TListInputFrame::GridEditCellDone);
}

bool TListInputFrame::DoSum()
{
    FSumResult = TxGridSum::SumGrid(grid->Cells());
    return FSumResult.IsSuccess;
}

QString TListInputFrame::GetInputValuesText() const
{
    return TxInputValuesText::GetGridText(grid->Cells());
}

void TListInputFrame::SetInputValuesText(const QString& AValue)
{
    grid->ChangeCells(
        [&AValue](TGridCells& ACells) { TxInputValuesText::SetGridText(ACells, AValue); });
    RestartTimer();
}

QString TListInputFrame::GetInputValuesDesc() const
{
    return TxInputValuesText::GetGridDesc(grid->Cells());
}

void TListInputFrame::btnClearClick()
{
    // An editor left open could write its text back into the cleared grid.
    grid->EndEditing();
    grid->ClearAllCells();
    RestartTimer();
}

void TListInputFrame::GridEditChange(int ACol, int ARow, const QString& AText)
{
    Sub_AppendEmptyRows_Editing(ARow);
    // The page sums while the user types: the cell holds what is typed.
    grid->Cells().SetCell(ACol, ARow, AText);
    RestartTimer();
}

void TListInputFrame::GridEditCellDone(int, int, const QString& AText)
{
    if (AText == FLastSelectionCellText)
        return;
    Sub_AppendEmptyRows();
    RestartTimer();
}

// ---- 金额求和 ---------------------------------------------------------------------

TMoneyInputFrame::TMoneyInputFrame(QWidget* AParent)
    : TGridInputFrame(kMoney,
                      {QString(), QStringLiteral("名称"), QStringLiteral("数量"),
                       QStringLiteral("单价"), QStringLiteral("金额")},
                      {32, 180, 90, 90, 90}, 30, AParent)
{
    grid->setAccessibleName(QStringLiteral("金额求和表格"));
    TGridModel* model = grid->Model();
    model->Alignment = [](int ACol) -> Qt::Alignment {
        switch (ACol) {
        case TxMoneyRule::kColName:
            return Qt::AlignLeft;
        case TxMoneyRule::kColQty:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignRight;
        }
    };
    // Valid prices and amounts show two decimals; the cell keeps its text.
    model->DisplayText = [](int ACol, const QString& AText) {
        // Text that fails the number test is shown as typed, so the user can see what is wrong
        // with it.
        if ((ACol == TxMoneyRule::kColPrice || ACol == TxMoneyRule::kColMoney) &&
            TxCellNumber::Test(AText))
            return TxSumFormat::FormatMoney(StrToFloat_Def(AText, 0));
        return AText;
    };
    // Number cells are judged one by one, and column 0 is bad when any of them is, so a bad price
    // marks itself and its row number. Names are not checked.
    model->IsBadCell = [model](int ACol, int ARow) {
        const TGridCells& cells = model->Cells();
        if (ACol >= TxMoneyRule::kColQty)
            return TxCellNumber::IsBadCell(cells.DataCell(ACol, ARow));
        if (ACol == 0)
            for (int c = TxMoneyRule::kColQty; c <= TxMoneyRule::kColMoney; ++c)
                if (TxCellNumber::IsBadCell(cells.DataCell(c, ARow)))
                    return true;
        return false;
    };
    grid->RenumberRows();

    connect(btnClear, &QToolButton::clicked, this, &TMoneyInputFrame::btnClearClick);
    connect(grid, &TStringGrid::EditChange, this, &TMoneyInputFrame::GridEditChange);
    connect(grid, &TStringGrid::EditCellDone, this, &TMoneyInputFrame::GridEditCellDone);
    // The selection model belongs to the grid's current model; giving the grid another model would
    // replace it and lose this connection.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TMoneyInputFrame::GridSelectionChanged);
    // No signal has come for the starting cell, so its text is taken here.
    GridSelectionChanged();
}

bool TMoneyInputFrame::DoSum()
{
    FSumResult = TxGridSum::SumMoney(grid->Cells());
    return FSumResult.IsSuccess;
}

QString TMoneyInputFrame::GetInputValuesText() const
{
    return TxInputValuesText::GetMoneyText(grid->Cells());
}

void TMoneyInputFrame::SetInputValuesText(const QString& AValue)
{
    grid->ChangeCells(
        [&AValue](TGridCells& ACells) { TxInputValuesText::SetMoneyText(ACells, AValue); });
    RestartTimer();
}

QString TMoneyInputFrame::GetInputValuesDesc() const
{
    return TxInputValuesText::GetMoneyDesc(grid->Cells());
}

void TMoneyInputFrame::DoEditChange(int ACol, int ARow, const QString& AText)
{
    // The delete hook passes the current row, which need not be a data row.
    if (ARow < 1 || ARow >= grid->RowCount())
        return;
    if (TxMoneyRule::Apply(grid->Cells(), ACol, ARow, AText))
        grid->Model()->SetCell(ACol, ARow, grid->CellText(ACol, ARow)); // repaint the row
}

void TMoneyInputFrame::btnClearClick()
{
    grid->EndEditing();
    // Events left by the closing editor are handled now, so their effects come before the clearing
    // and not after it.
    QCoreApplication::processEvents();
    grid->ClearAllCells();
    RestartTimer();
}

void TMoneyInputFrame::GridSelectionChanged()
{
    FLastSelectionCellText = grid->CellText(grid->Col(), grid->Row());
}

void TMoneyInputFrame::GridEditChange(int, int ARow, const QString&)
{
    // Typing alone does not recalculate on this page.
    Sub_AppendEmptyRows_Editing(ARow);
}

void TMoneyInputFrame::GridEditCellDone(int ACol, int ARow, const QString& AText)
{
    // Leaving a cell unchanged must not apply the column rule, which could replace an amount typed
    // by hand.
    if (AText == FLastSelectionCellText)
        return;
    // The current cell may stay the same after an edit. Change "2" to "5" and back to "2": without
    // this line the second edit would match the old text and be ignored, leaving the amount as it
    // was for "5".
    FLastSelectionCellText = AText;
    DoEditChange(ACol, ARow, AText);
    Sub_AppendEmptyRows();
    RestartTimer();
}

void TMoneyInputFrame::CellPasted(int ACol, int ARow, const QString& AText)
{
    // Cells are pasted from left to right, so an amount in the block is written after its quantity
    // and price and replaces what the rule filled in. With "2", "3" and "7" pasted from the
    // quantity column, 7 stays.
    if (ACol == TxMoneyRule::kColQty || ACol == TxMoneyRule::kColPrice)
        TxMoneyRule::Apply(grid->Cells(), ACol, ARow, AText);
}

void TMoneyInputFrame::AfterDeleteKey()
{
    // The cell is empty now, so typing its old value back is a change.
    FLastSelectionCellText = grid->CellText(grid->Col(), grid->Row());
    DoEditChange(grid->Col(), grid->Row(), QString());
}
