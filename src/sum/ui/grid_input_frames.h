#pragma once
// The two grid pages. "单列求和": named values in one column. "金额求和": a
// small bill, name, quantity, unit price and amount, where a quantity or
// price fills the amount. Both grow while the user types so that two empty
// rows stay below the last filled one, paint bad numbers yellow, copy the
// table as aligned text, and take pasted blocks from spreadsheets (rows at
// line breaks, cells at tabs).

#include "sum/ui/sum_input_frame.h"

class QTimer;
class QToolButton;
class TStringGrid;

// What both grid pages share: tool bar, grid, timer and the commands.
class TGridInputFrame : public TSumInputFrame
{
    Q_OBJECT
public:
    QFrame* pnlToolbar;
    QToolButton* btnClear;
    QToolButton* btnCopy;
    QToolButton* btnDeleteCurrentRow;
    QToolButton* btnPaste;
    TStringGrid* grid;
    QTimer* TimerDelayCalc;
    // The text of the cell last selected, to tell whether an edit changed it.
    QString FLastSelectionCellText;

    virtual bool DoSum() = 0;
    // Enter: opens the cell editor, or closes it keeping the text.
    void DoPressKey_Enter();
    // Two empty rows below the last used one.
    void Sub_AppendEmptyRows();
    // Two rows below the row being edited.
    void Sub_AppendEmptyRows_Editing(int ARow);
    // Pastes tab-separated rows from the current cell rightwards and down.
    void PasteText(const QString& AText);
    // Pastes rows of fields from the current cell rightwards and down.
    void PasteRows(const QList<QStringList>& ARows);
    // Dropped .txt files paste as tab-separated text, .csv files by their
    // columns, one after the other.
    void GridFilesDropped(const QStringList& APaths);

    void RestartTimer();
    void TimerDelayCalcTimer();
    void btnCopyClick();
    void btnDeleteCurrentRowClick();
    void btnPasteClick();

protected:
    TGridInputFrame(int AKind, const QStringList& AHeader, const QList<int>& AColWidths,
                    int AInterval, QWidget* AParent);
    // A pasted cell was written (the money page applies its column rule).
    virtual void CellPasted(int, int, const QString&) {}
    // A key or command emptied the selected cells.
    virtual void AfterDeleteKey() {}
    void CopySelectionAsTsv();
};

class TListInputFrame : public TGridInputFrame
{
    Q_OBJECT
public:
    explicit TListInputFrame(QWidget* AParent = nullptr);

    bool DoSum() override;
    QString GetInputValuesText() const;
    void SetInputValuesText(const QString& AValue);
    QString GetInputValuesDesc() const;

    void btnClearClick();
    void GridEditChange(int ACol, int ARow, const QString& AText);
    void GridEditCellDone(int ACol, int ARow, const QString& AText);
};

class TMoneyInputFrame : public TGridInputFrame
{
    Q_OBJECT
public:
    explicit TMoneyInputFrame(QWidget* AParent = nullptr);

    bool DoSum() override;
    QString GetInputValuesText() const;
    void SetInputValuesText(const QString& AValue);
    QString GetInputValuesDesc() const;
    // The column rule for a cell that now holds AText.
    void DoEditChange(int ACol, int ARow, const QString& AText);

    void btnClearClick();
    void GridSelectionChanged();
    void GridEditChange(int ACol, int ARow, const QString& AText);
    void GridEditCellDone(int ACol, int ARow, const QString& AText);

protected:
    void CellPasted(int ACol, int ARow, const QString& AText) override;
    void AfterDeleteKey() override;
};
