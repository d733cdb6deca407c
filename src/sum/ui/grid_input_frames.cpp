#include "sum/ui/frame_input_grids.h"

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
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    rows.reserve(lines.size());
    for (const QString& line : lines)
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

} // namespace

// ---- shared ----------------------------------------------------------------------

TFrameInputControl_GridBase::TFrameInputControl_GridBase(int AKind, const QStringList& AHeader,
                                                         const QList<int>& AColWidths,
                                                         int AInterval, QWidget* AParent)
    : TFrameInputControl_0_Base(AKind, AParent)
{
    pnlToolbar = CreateToolbar();
    btnClear = AddToolButton(pnlToolbar, "btnClear", QStringLiteral("清空"));
    btnCopy = AddToolButton(pnlToolbar, "btnCopy", QStringLiteral("复制"));
    btnDeleteCurrentRow =
        AddToolButton(pnlToolbar, "btnDeleteCurrentRow", QStringLiteral("删除当前行"));
    btnPaste = AddToolButton(pnlToolbar, "btnPaste", QStringLiteral("粘贴"));
    TPageOutput::Attach(this, pnlToolbar);
    static_cast<QHBoxLayout*>(pnlToolbar->layout())->addStretch(1);

    Grid1 = new TStringGrid(AHeader, AColWidths, layoutClient);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    AddToClient(Grid1, 1);

    TimerDelayCalc = new QTimer(this);
    TimerDelayCalc->setObjectName(QStringLiteral("TimerDelayCalc"));
    TimerDelayCalc->setInterval(AInterval);
    TimerDelayCalc->setSingleShot(true);

    connect(TimerDelayCalc, &QTimer::timeout, this,
            &TFrameInputControl_GridBase::TimerDelayCalcTimer);
    connect(btnCopy, &QToolButton::clicked, this, &TFrameInputControl_GridBase::btnCopyClick);
    connect(btnDeleteCurrentRow, &QToolButton::clicked, this,
            &TFrameInputControl_GridBase::btnDeleteCurrentRowClick);
    connect(btnPaste, &QToolButton::clicked, this, &TFrameInputControl_GridBase::btnPasteClick);
    connect(Grid1, &TStringGrid::PastePressed, this, &TFrameInputControl_GridBase::btnPasteClick);
    connect(Grid1, &TStringGrid::FilesDropped, this,
            &TFrameInputControl_GridBase::Grid1FilesDropped);
    connect(Grid1, &TStringGrid::CopyPressed, this,
            &TFrameInputControl_GridBase::CopySelectionAsTsv);
    connect(Grid1, &TStringGrid::DeletePressed, this, [this]() {
        Grid1->ClearSelectedCells();
        Grid1->viewport()->update();
        AfterDeleteKey();
        RestartTimer();
    });
}

void TFrameInputControl_GridBase::RestartTimer()
{
    TimerDelayCalc->stop();
    TimerDelayCalc->start();
}

void TFrameInputControl_GridBase::TimerDelayCalcTimer()
{
    Grid1->RenumberRows();
    TimerDelayCalc->stop();
    if (DoSum())
        DisplaySumResult(FSumResult.NumberCount, FSumResult.SumValue);
    else
        DisplaySumError(FSumResult.ErrorRows);
    emit SumDisplayed();
}

void TFrameInputControl_GridBase::DoPressKey_Enter()
{
    if (Grid1->IsEditing())
        Grid1->EndEditing();
    else if (Grid1->currentIndex().isValid() && Grid1->currentIndex().column() > 0)
        Grid1->edit(Grid1->currentIndex());
}

void TFrameInputControl_GridBase::Sub_AppendEmptyRows()
{
    Grid1->EnsureEmptyRowsAtEnd(2);
}

void TFrameInputControl_GridBase::Sub_AppendEmptyRows_Editing(int ARow)
{
    if (Grid1->RowCount() - (ARow + 1) < 2)
        Grid1->SetRowCount(ARow + 3);
    Grid1->RenumberRows();
}

void TFrameInputControl_GridBase::btnCopyClick()
{
    Grid1->EndEditing();
    const QString text = TxGridCopyText::Build(Grid1->Cells(), EditSumValue->text());
    // On the clipboard before the sweep, which is only the look of it.
    TxWin::ClipboardSetText_Safely(text);
    Grid1->SweepRows();
    TProcedure::ShowHintText(Grid1, QStringLiteral("成功复制到剪贴板"), kIconInformation, kHintMs);
}

void TFrameInputControl_GridBase::btnDeleteCurrentRowClick()
{
    const int row = Grid1->Row();
    const int col = qMax(Grid1->Col(), 1);
    Grid1->EndEditing();
    if (row < 1)
        return;
    const auto behavior = Grid1->selectionBehavior();
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->selectRow(row - 1);
    TxBusyRun::PauseMs(kDeleteRowPauseMs, QEventLoop::ExcludeUserInputEvents);
    Grid1->ChangeCells([row](TGridCells& ACells) { ACells.DeleteRow(row); });
    Grid1->EnsureEmptyRowsAtEnd(2);
    Grid1->setSelectionBehavior(behavior);
    if (row < Grid1->RowCount() - 1)
        Grid1->SetCurrentCell(col, row);
    RestartTimer();
}

void TFrameInputControl_GridBase::btnPasteClick()
{
    PasteText(QApplication::clipboard()->text());
}

void TFrameInputControl_GridBase::PasteText(const QString& AText)
{
    PasteRows(SplitPasted(AText));
}

void TFrameInputControl_GridBase::Grid1FilesDropped(const QStringList& APaths)
{
    QStringList texts;
    if (!ReadDroppedFiles(APaths, texts))
        return;
    QList<QStringList> rows;
    for (qsizetype i = 0; i < APaths.size(); ++i)
        rows += TxDroppedFiles::IsCsv(APaths.at(i)) ? TxDroppedFiles::CsvRows(texts.at(i))
                                                    : SplitPasted(texts.at(i));
    Grid1->setFocus();
    PasteRows(rows);
}

void TFrameInputControl_GridBase::PasteRows(const QList<QStringList>& ARows)
{
    if (ARows.isEmpty())
        return;
    Grid1->EndEditing();
    const int col0 = qMax(Grid1->Col(), 1);
    const int row0 = qMax(Grid1->Row(), 1);
    Grid1->ChangeCells([&](TGridCells& ACells) {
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
    Grid1->EnsureEmptyRowsAtEnd(2);
    // One calculation for the whole block.
    TimerDelayCalc->stop();
    TimerDelayCalcTimer();
}

void TFrameInputControl_GridBase::CopySelectionAsTsv()
{
    const QModelIndexList selected = Grid1->selectionModel()->selectedIndexes();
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
        TxGridCopyText::Tsv(Grid1->Cells(), qMax(left, 1), top, right, bottom));
}

// ---- 单列求和 ---------------------------------------------------------------------

TFrameInputControl_2_Grid::TFrameInputControl_2_Grid(QWidget* AParent)
    : TFrameInputControl_GridBase(kGrid,
                                  {QString(), QStringLiteral("名称"), QStringLiteral("数值")},
                                  {32, 180, 90}, 10, AParent)
{
    Grid1->setAccessibleName(QStringLiteral("单列求和表格"));
    TGridModel* model = Grid1->Model();
    model->Alignment = [](int ACol) -> Qt::Alignment {
        return ACol == 2 ? Qt::AlignRight : Qt::AlignHCenter;
    };
    model->IsBadCell = [model](int ACol, int ARow) {
        return (ACol == 0 || ACol == 2) &&
               TxCellNumber::IsBadCell(model->Cells().DataCell(2, ARow));
    };
    Grid1->RenumberRows();

    connect(btnClear, &QToolButton::clicked, this, &TFrameInputControl_2_Grid::btnClearClick);
    connect(Grid1, &TStringGrid::EditChange, this, &TFrameInputControl_2_Grid::Grid1EditChange);
    connect(Grid1, &TStringGrid::EditCellDone, this, &TFrameInputControl_2_Grid::Grid1EditCellDone);
}

bool TFrameInputControl_2_Grid::DoSum()
{
    FSumResult = TxGridSum::SumGrid(Grid1->Cells());
    return FSumResult.IsSuccess;
}

QString TFrameInputControl_2_Grid::GetInputValuesText() const
{
    return TxInputValuesText::GetGridText(Grid1->Cells());
}

void TFrameInputControl_2_Grid::SetInputValuesText(const QString& AValue)
{
    Grid1->ChangeCells(
        [&AValue](TGridCells& ACells) { TxInputValuesText::SetGridText(ACells, AValue); });
    RestartTimer();
}

QString TFrameInputControl_2_Grid::GetInputValuesDesc() const
{
    return TxInputValuesText::GetGridDesc(Grid1->Cells());
}

void TFrameInputControl_2_Grid::btnClearClick()
{
    Grid1->EndEditing();
    Grid1->ClearAllCells();
    RestartTimer();
}

void TFrameInputControl_2_Grid::Grid1EditChange(int ACol, int ARow, const QString& AText)
{
    Sub_AppendEmptyRows_Editing(ARow);
    // The page sums while the user types: the cell holds what is typed.
    Grid1->Cells().SetCell(ACol, ARow, AText);
    RestartTimer();
}

void TFrameInputControl_2_Grid::Grid1EditCellDone(int, int, const QString& AText)
{
    if (AText == FLastSelectionCellText)
        return;
    Sub_AppendEmptyRows();
    RestartTimer();
}

// ---- 金额求和 ---------------------------------------------------------------------

TFrameInputControl_3_Money::TFrameInputControl_3_Money(QWidget* AParent)
    : TFrameInputControl_GridBase(kMoney,
                                  {QString(), QStringLiteral("名称"), QStringLiteral("数量"),
                                   QStringLiteral("单价"), QStringLiteral("金额")},
                                  {32, 180, 90, 90, 90}, 30, AParent)
{
    Grid1->setAccessibleName(QStringLiteral("金额求和表格"));
    TGridModel* model = Grid1->Model();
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
        if ((ACol == TxMoneyRule::kColPrice || ACol == TxMoneyRule::kColMoney) &&
            TxCellNumber::Test(AText))
            return TxSumFormat::FormatMoney(StrToFloat_Def(AText, 0));
        return AText;
    };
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
    Grid1->RenumberRows();

    connect(btnClear, &QToolButton::clicked, this, &TFrameInputControl_3_Money::btnClearClick);
    connect(Grid1, &TStringGrid::EditChange, this, &TFrameInputControl_3_Money::Grid1EditChange);
    connect(Grid1, &TStringGrid::EditCellDone, this,
            &TFrameInputControl_3_Money::Grid1EditCellDone);
    connect(Grid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFrameInputControl_3_Money::Grid1SelectionChanged);
    Grid1SelectionChanged();
}

bool TFrameInputControl_3_Money::DoSum()
{
    FSumResult = TxGridSum::SumMoney(Grid1->Cells());
    return FSumResult.IsSuccess;
}

QString TFrameInputControl_3_Money::GetInputValuesText() const
{
    return TxInputValuesText::GetMoneyText(Grid1->Cells());
}

void TFrameInputControl_3_Money::SetInputValuesText(const QString& AValue)
{
    Grid1->ChangeCells(
        [&AValue](TGridCells& ACells) { TxInputValuesText::SetMoneyText(ACells, AValue); });
    RestartTimer();
}

QString TFrameInputControl_3_Money::GetInputValuesDesc() const
{
    return TxInputValuesText::GetMoneyDesc(Grid1->Cells());
}

void TFrameInputControl_3_Money::DoEditChange(int ACol, int ARow, const QString& AText)
{
    if (ARow < 1 || ARow >= Grid1->RowCount())
        return;
    if (TxMoneyRule::Apply(Grid1->Cells(), ACol, ARow, AText))
        Grid1->Model()->SetCell(ACol, ARow, Grid1->CellText(ACol, ARow)); // repaint the row
}

void TFrameInputControl_3_Money::btnClearClick()
{
    Grid1->EndEditing();
    QCoreApplication::processEvents();
    Grid1->ClearAllCells();
    RestartTimer();
}

void TFrameInputControl_3_Money::Grid1SelectionChanged()
{
    FLastSelectionCellText = Grid1->CellText(Grid1->Col(), Grid1->Row());
}

void TFrameInputControl_3_Money::Grid1EditChange(int, int ARow, const QString&)
{
    // Typing alone does not recalculate on this page.
    Sub_AppendEmptyRows_Editing(ARow);
}

void TFrameInputControl_3_Money::Grid1EditCellDone(int ACol, int ARow, const QString& AText)
{
    if (AText == FLastSelectionCellText)
        return;
    FLastSelectionCellText = AText;
    DoEditChange(ACol, ARow, AText);
    Sub_AppendEmptyRows();
    RestartTimer();
}

void TFrameInputControl_3_Money::CellPasted(int ACol, int ARow, const QString& AText)
{
    if (ACol == TxMoneyRule::kColQty || ACol == TxMoneyRule::kColPrice)
        TxMoneyRule::Apply(Grid1->Cells(), ACol, ARow, AText);
}

void TFrameInputControl_3_Money::AfterDeleteKey()
{
    // The cell is empty now, so typing its old value back is a change.
    FLastSelectionCellText = Grid1->CellText(Grid1->Col(), Grid1->Row());
    DoEditChange(Grid1->Col(), Grid1->Row(), QString());
}
