#pragma once
// The common frame of the three input pages: the page's editor in
// layoutClient, and under it one of two footers, the summary (count and sum,
// with "保存记录") or the error footer (the numbers of the bad lines or rows).
// It holds the page's last calculation.
//
// Operations that differ by page (the "__" ones) are dispatched on the page
// kind: 1 memo, 2 single-column grid, 3 money grid.

#include "sum/sum_format.h"

#include <QFrame>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QToolButton;
class TSumRecord;

class TSumInputFrame : public QFrame
{
    Q_OBJECT
public:
    enum TKind
    {
        kMemo = 1,
        kGrid = 2,
        kMoney = 3
    };

    TSumInputFrame(int AKind, QWidget* AParent);
    ~TSumInputFrame() override;

    int Kind() const { return FKind; }
    QString InputValuesText() const;
    void SetInputValuesText(const QString& AValue);
    QString InputValuesDesc() const;
    int NumberCount() const { return FSumResult.NumberCount; }
    double SumQty() const { return FSumResult.SumQty; }
    double SumValue() const { return FSumResult.SumValue; }
    const TMySumResult& SumResult() const { return FSumResult; }

    // Saving. The previous record is the one saving may overwrite: the record
    // last saved from this frame, or at start the newest record of its kind
    // when the page reopens with exactly that record's input.
    void LoadLastSum();
    // True, after telling the user, when there is nothing to save.
    bool IsInputEmpty();
    void btnSaveResultClick();
    void popSaveResultToPreClick() { Sub_SaveToPre(); }
    void popSaveResultToNewClick() { Sub_SaveToNew(); }
    // "详情": the figures of the page's valid values in a dialog.
    void btnStatClick();
    void Sub_SaveToPre();
    void Sub_SaveToNew();
    const TSumRecord& PreSum() const { return *FPreSum; }

    // Where a drop-down menu under a button goes: below its left edge, or
    // right-aligned below its right edge when the left placement would come
    // within 50 pixels of the screen's right edge.
    static QPoint DropDownPos(const QRect& AButtonOnScreen, int AScreenRight, int AMenuWidth);
    static void DropDown(QMenu* AMenu, QWidget* AButton);

    void DisplaySumResult(int ANumberCount, double ASumValue);
    void DisplaySumError(const QString& AErrorLines);
    void SetErrorPanelVisible(bool AValue);
    bool GetErrorPanelVisible() const;

    // A flat tool button at the end of a tool bar.
    static QToolButton* AddToolButton(QFrame* AToolbar, const char* AName, const QString& ACaption);

    QFrame* layoutClient;
    QFrame* sepFooter;
    QFrame* pnlFooterSummary;
    QLabel* lblSumHeader;
    QLineEdit* EditSumValue;
    QToolButton* btnSaveResult;
    QToolButton* btnStat;
    QToolButton* btnCopySum;
    QFrame* pnlFooterError;
    QLabel* lblError;
    QMenu* PopupMenuSaveResult;
    QAction* popSaveResultToPre;
    QAction* popSaveResultToNew;

signals:
    // After every recalculation, with the footer already showing its result.
    void SumDisplayed();

protected:
    // The texts of dropped files; false, after telling the user why, when
    // one of them is refused (TxDroppedFiles).
    bool ReadDroppedFiles(const QStringList& APaths, QStringList& ATexts);
    // A page's tool bar, laid out as a master tool bar by the page form.
    QFrame* CreateToolbar();
    // Adds the page's editor (and the panels above it) to layoutClient, above
    // the footers.
    void AddToClient(QWidget* AWidget, int AStretch = 0);

    TMySumResult FSumResult;
    std::unique_ptr<TSumRecord> FPreSum;

private:
    // A grid page ends cell editing and recalculates before it saves or
    // shows its figures.
    void PrepareSave();
    // A new record of the page's input and result.
    TSumRecord MakeNewSum(const QString& ATitle, const QString& ARemark) const;
    bool InsertOrTell(TSumRecord& ASum);
    // A failed save or overwrite: the engine's reason, nothing hidden.
    void TellSaveFailed();

    int FKind;
};
