/*
 * Asks for the administrator's user name and password in a modal dialog. Ask is the way in: it
 * runs the dialog, whose OK handler refuses a blank user name, and copies the two fields out once
 * the dialog is accepted.
 */
#include "backup/ui/dlg_server_admin_login.h"

#include "widgets/procedure.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDlgServerAdminLogin::TDlgServerAdminLogin(QWidget* AParent, const QString& AServerName)
    : TBaseDlgOKCancel(AParent)
{
    setObjectName(QStringLiteral("DlgServerAdminLogin"));
    setWindowTitle(QStringLiteral("服务器管理员登录"));
    auto* v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(20, 16, 20, 8);
    lblAdminHint =
        new QLabel(QStringLiteral("把备份恢复到共享数据库 %1，需要数据库服务器管理员的用户名和"
                                  "密码。恢复前请先关闭其他电脑上的本软件。")
                       .arg(AServerName),
                   ClientArea());
    lblAdminHint->setObjectName(QStringLiteral("lblAdminHint"));
    lblAdminHint->setWordWrap(true);
    // The server name is inserted into this text, so plain format keeps characters such as "<" in
    // it from being read as markup.
    lblAdminHint->setTextFormat(Qt::PlainText);
    v->addWidget(lblAdminHint);
    auto* form = new QFormLayout();
    edtAdminUser = new QLineEdit(QStringLiteral("SYSDBA"), ClientArea());
    edtAdminUser->setObjectName(QStringLiteral("edtAdminUser"));
    edtAdminUser->setAccessibleName(QStringLiteral("用户名"));
    edtAdminPassword = new QLineEdit(ClientArea());
    edtAdminPassword->setObjectName(QStringLiteral("edtAdminPassword"));
    edtAdminPassword->setAccessibleName(QStringLiteral("密码"));
    edtAdminPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户名："), edtAdminUser);
    form->addRow(QStringLiteral("密码："), edtAdminPassword);
    v->addLayout(form);
    v->addStretch(1);
    // The user name is usually right already: the password is what to type.
    edtAdminPassword->setFocus();
    SetClientSize(420, 190);
}

void TDlgServerAdminLogin::btnOKClick()
{
    TBaseDlgOKCancel::btnOKClick();
    // Tests the trimmed text because Ask returns it trimmed: a name of spaces only would come out
    // empty. The password is not checked and may be empty.
    if (edtAdminUser->text().trimmed().isEmpty()) {
        TProcedure::MsgBox(this, QStringLiteral("请输入管理员的用户名。"), windowTitle(), 48);
        edtAdminUser->setFocus();
        KeepOpen = true;
    }
}

// On cancel AUser and APassword keep the values the caller gave them.
bool TDlgServerAdminLogin::Ask(QWidget* AOwner, const QString& AServerName, QString& AUser,
                               QString& APassword)
{
    TDlgServerAdminLogin dlg(AOwner, AServerName);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    AUser = dlg.edtAdminUser->text().trimmed();
    // Taken exactly as typed, since spaces at the ends may be part of the password.
    APassword = dlg.edtAdminPassword->text();
    return true;
}
