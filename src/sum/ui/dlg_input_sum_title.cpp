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
        AEdit->setAccessibleName(ACaption.chopped(1));
        ALabel->setBuddy(AEdit);
        grid->addWidget(ALabel, ARow, 0, Qt::AlignRight);
        grid->addWidget(AEdit, ARow, 1);
    };
    row(0, "Edit1", QStringLiteral("名称标题："), Label1, Edit1);
    row(1, "Edit2", QStringLiteral("合计结果："), Label2, Edit2);
    row(2, "Edit3", QStringLiteral("备注："), Label3, Edit3);
    Edit2->setReadOnly(true);
    Edit2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = Edit2->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    Edit2->setPalette(pal);
    grid->setRowStretch(3, 1);
    Edit1->setFocus();
    SetClientSize(350, 182);
}

void TDlgInputSumTitle::btnOKClick()
{
    TBaseDlgOKCancel::btnOKClick();
    if (!TrimControl(Edit1->text()).isEmpty())
        return;
    TProcedure::MsgBox(this, QStringLiteral("名称标题不能为空，请输入名称标题！"), QString(), 16);
    Edit1->selectAll();
    Edit1->setFocus();
    KeepOpen = true;
}

bool TDlgInputSumTitle_UI::Show(QWidget* AOwner, const QString& ASumValueText, QString& ARemark,
                                QString& ATitle)
{
    TDlgInputSumTitle dlg(AOwner);
    dlg.Edit1->setText(ATitle);
    dlg.Edit2->setText(ASumValueText);
    dlg.Edit3->setText(ARemark);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    ATitle = TrimControl(dlg.Edit1->text());
    ARemark = TrimControl(dlg.Edit3->text());
    return true;
}
