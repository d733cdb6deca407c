/*
 * Asks for the title and remark of a sum to be saved and shows the sum in a field that cannot be
 * edited. Show copies its arguments into the fields of a modal dialog, runs it and writes the
 * trimmed title and remark back only after acceptance. When OK is pressed, btnOKClick checks the
 * title and sets KeepOpen if nothing is left of it after trimming.
 */
#include "sum/ui/dlg_input_sum_title.h"

#include "util/text_utils.h"
#include "widgets/procedure.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TDlgInputSumTitle::TDlgInputSumTitle(QWidget* AOwner) : TBaseDlgOKCancel(AOwner)
{
    setObjectName(QStringLiteral("DlgInputSumTitle"));
    setWindowTitle(QStringLiteral("保存求和结果"));
    auto* grid = new QGridLayout(ClientArea());
    grid->setContentsMargins(30, 20, 30, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    auto row = [&](int ARow, const char* AName, const QString& ACaption, QLabel*& ALabel,
                   QLineEdit*& AEdit) {
        ALabel = new QLabel(ACaption, ClientArea());
        AEdit = new QLineEdit(ClientArea());
        AEdit->setObjectName(QLatin1String(AName));
        // Drops the full-width colon at the end, so "备注：" gives the accessible name "备注". A
        // caption must therefore end in exactly one such character.
        AEdit->setAccessibleName(ACaption.chopped(1));
        ALabel->setBuddy(AEdit);
        grid->addWidget(ALabel, ARow, 0, Qt::AlignRight);
        grid->addWidget(AEdit, ARow, 1);
    };
    row(0, "edtTitle", QStringLiteral("名称标题："), lblTitle, edtTitle);
    row(1, "edtSumValue", QStringLiteral("合计结果："), lblSumValue, edtSumValue);
    row(2, "edtRemark", QStringLiteral("备注："), lblRemark, edtRemark);
    edtSumValue->setReadOnly(true);
    edtSumValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = edtSumValue->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    edtSumValue->setPalette(pal);
    // The empty row below the three fields takes the spare height, which keeps them together at
    // the top.
    grid->setRowStretch(3, 1);
    edtTitle->setFocus();
    SetClientSize(350, 182);
}

void TDlgInputSumTitle::btnOKClick()
{
    // The base handler runs first, so the KeepOpen set below is the last word on whether the
    // dialog stays open.
    TBaseDlgOKCancel::btnOKClick();
    if (!TrimControl(edtTitle->text()).isEmpty())
        return;
    TProcedure::MsgBox(this, QStringLiteral("名称标题不能为空，请输入名称标题！"), QString(), 16);
    edtTitle->selectAll();
    edtTitle->setFocus();
    KeepOpen = true;
}

bool TDlgInputSumTitle_UI::Show(QWidget* AOwner, const QString& ASumValueText, QString& ARemark,
                                QString& ATitle)
{
    TDlgInputSumTitle dlg(AOwner);
    dlg.edtTitle->setText(ATitle);
    dlg.edtSumValue->setText(ASumValueText);
    dlg.edtRemark->setText(ARemark);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    ATitle = TrimControl(dlg.edtTitle->text());
    ARemark = TrimControl(dlg.edtRemark->text());
    return true;
}
