#pragma once
// "排序": the valid numbers of the memo page, sorted ascending or descending;
// on "确定" the memo takes the sorted text. The direction last confirmed is
// used again for the rest of the run.

#include "widgets/base_dlg_ok_cancel.h"

class QRadioButton;
class TMemoEditor;

class TDlgMemoSort : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    explicit TDlgMemoSort(QWidget* AOwner = nullptr);

    // ASortType: 0 ascending, 1 descending. True when the user confirmed; then
    // ANewText holds the sorted text.
    static bool UI_Show(QWidget* AOwner, const QString& AOldText, int ASortType, QString& ANewText);
    static bool UI_Show_Asc(QWidget* AOwner, const QString& AOldText, QString& ANewText);
    static bool UI_Show_Desc(QWidget* AOwner, const QString& AOldText, QString& ANewText);
    static bool UI_Show_Last(QWidget* AOwner, const QString& AOldText, QString& ANewText);
    // The direction last confirmed in this run (0 until the first confirmation).
    static int LastSortType();
    static void ResetLastSortType();

    bool Init(const QString& AOldText, int ASortType);
    void DisplaySortedText();
    QString GetResultValue_SortedText() const;

    QFrame* pnlSortOrder;
    QRadioButton* rbSortAsc;
    QRadioButton* rbSortDesc;
    TMemoEditor* editor;

protected:
    void btnOKClick() override;

private:
    QString FOldText;
};
