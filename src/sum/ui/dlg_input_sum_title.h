#pragma once
// "保存求和结果": the title (required), the sum (shown only) and an optional
// remark of a new sum record.

#include "widgets/base_dlg_ok_cancel.h"

class QLabel;
class QLineEdit;

class TDlgInputSumTitle : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    explicit TDlgInputSumTitle(QWidget* AOwner = nullptr);

    QLabel* lblTitle;
    QLineEdit* edtTitle;
    QLabel* lblSumValue;
    QLineEdit* edtSumValue;
    QLabel* lblRemark;
    QLineEdit* edtRemark;

protected:
    void btnOKClick() override;
};

class TDlgInputSumTitle_UI
{
public:
    // True on OK, with ATitle and ARemark trimmed; both unchanged on cancel.
    static bool Show(QWidget* AOwner, const QString& ASumValueText, QString& ARemark,
                     QString& ATitle);
};
