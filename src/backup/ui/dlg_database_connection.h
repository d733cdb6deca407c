#pragma once
// "数据库连接设置": the history in the local data.fdb (本机数据库) or in a
// database on a Firebird server shared by several computers (共享数据库服务器:
// server "host[/port]", the database's path or alias on it, user name and
// password). "测试连接" logs in and answers with the server's version or the
// server's own error. OK switches the running program over (its pages store
// their inputs in the old database and read them from the new one), then
// stores the choice in Options.ini and the password in the keyring; when the
// new database cannot be used the old one stays and the dialog stays open.

#include "widgets/base_dlg_ok_cancel.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class TOptions;
struct TDatabaseServer;

class TDlgDatabaseConnection : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    // AOptions: the options it edits and saves (the program's when null).
    explicit TDlgDatabaseConnection(QWidget* AParent = nullptr, TOptions* AOptions = nullptr);

    QRadioButton* rbLocal;
    QRadioButton* rbShared;
    QLabel* lblLocalFile;
    QLineEdit* edtServer;
    QLineEdit* edtDatabase;
    QLineEdit* edtUser;
    QLineEdit* edtPassword;
    QLabel* lblPasswordStore;
    QPushButton* btnTest;
    QLabel* lblTestResult;

    // Logs in with the fields' values and shows the answer; true when the
    // server answered.
    bool TestConnection();

protected:
    void btnOKClick() override;

private:
    // The fields as a server; false (the user told which field) when one is
    // missing or the address cannot be read.
    bool ReadServer(TDatabaseServer& AServer, bool ATell);
    void UpdateEnabled();
    TOptions* FOptions;
    bool FPasswordFromEnvironment = false;
};

class TDlgDatabaseConnection_UI
{
public:
    static void Show(QWidget* AOwner);
};
