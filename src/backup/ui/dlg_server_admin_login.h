#pragma once
// "服务器管理员登录": the user name (SYSDBA unless changed) and password of
// the database server's administrator, asked before a backup replaces the
// shared database. The password is used for that one restore and kept
// nowhere.

#include "widgets/base_dlg_ok_cancel.h"

class QLabel;
class QLineEdit;

class TDlgServerAdminLogin : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    // AServerName: the shared database as messages name it ("host[/port]:database").
    explicit TDlgServerAdminLogin(QWidget* AParent, const QString& AServerName);

    QLabel* lblAdminHint;
    QLineEdit* edtAdminUser;
    QLineEdit* edtAdminPassword;

    // False when the user cancels.
    static bool Ask(QWidget* AOwner, const QString& AServerName, QString& AUser,
                    QString& APassword);

protected:
    void btnOKClick() override;
};
