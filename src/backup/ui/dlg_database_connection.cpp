/*
 * Lets the user choose between the local database and one on a Firebird server, try the server's
 * login and switch the running program over. The constructor fills the fields from the options;
 * the test button and OK then both go through ReadServer, which turns the fields into a checked
 * TDatabaseServer. An empty host stands for the local database, in the saved options as well as in
 * the target handed to the switch hook. On OK the switch comes first and saving second, so a
 * refused switch leaves the options and the stored password as they were.
 */
#include "backup/ui/dlg_database_connection.h"

#include "appcore/app_context.h"
#include "appcore/db_password.h"
#include "appcore/global_objects.h"
#include "appcore/shell_hooks.h"
#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/fd_components.h"
#include "options/options.h"
#include "widgets/procedure.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLineEdit* Field(QWidget* AParent, const char* AName, const QString& ACaption,
                 const QString& APlaceholder = QString())
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QLatin1String(AName));
    e->setAccessibleName(ACaption);
    e->setPlaceholderText(APlaceholder);
    return e;
}

// Plain text matters here: these labels show file paths and server error texts, and a "<" in one
// of them must appear as it is instead of being read as markup. The text can be selected so that
// an error can be copied.
QLabel* NoteLabel(QWidget* AParent, const char* AName)
{
    auto* l = new QLabel(AParent);
    l->setObjectName(QLatin1String(AName));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// Keeps the options pointer without owning it, so the options must outlive the dialog.
TDlgDatabaseConnection::TDlgDatabaseConnection(QWidget* AParent, TOptions* AOptions)
    : TBaseDlgOKCancel(AParent), FOptions(AOptions ? AOptions : Options)
{
    setObjectName(QStringLiteral("DlgDatabaseConnection"));
    setWindowTitle(QStringLiteral("数据库连接设置"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    auto* v = new QVBoxLayout(ClientArea());
    v->setContentsMargins(20, 16, 20, 8);

    rbLocal = new QRadioButton(QStringLiteral("本机数据库"), ClientArea());
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    v->addWidget(rbLocal);
    lblLocalFile = NoteLabel(ClientArea(), "lblLocalFile");
    lblLocalFile->setText(QDir::toNativeSeparators(App ? App->fdbFilePath : QString()));
    lblLocalFile->setContentsMargins(22, 0, 0, 8);
    v->addWidget(lblLocalFile);

    rbShared = new QRadioButton(QStringLiteral("共享数据库服务器"), ClientArea());
    rbShared->setObjectName(QStringLiteral("rbShared"));
    v->addWidget(rbShared);
    auto* form = new QFormLayout();
    form->setContentsMargins(22, 0, 0, 0);
    edtServer = Field(ClientArea(), "edtServer", QStringLiteral("服务器"),
                      QStringLiteral("主机名或IP地址，可加 /端口，如 192.168.1.5/3050"));
    edtDatabase = Field(ClientArea(), "edtDatabase", QStringLiteral("数据库"),
                        QStringLiteral("服务器上的数据库路径或别名"));
    edtUser = Field(ClientArea(), "edtUser", QStringLiteral("用户名"));
    edtPassword = Field(ClientArea(), "edtPassword", QStringLiteral("密码"));
    edtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("服务器："), edtServer);
    form->addRow(QStringLiteral("数据库："), edtDatabase);
    form->addRow(QStringLiteral("用户名："), edtUser);
    form->addRow(QStringLiteral("密码："), edtPassword);
    lblPasswordStore = NoteLabel(ClientArea(), "lblPasswordStore");
    form->addRow(QString(), lblPasswordStore);
    btnTest = new QPushButton(QStringLiteral("测试连接"), ClientArea());
    btnTest->setObjectName(QStringLiteral("btnTest"));
    // An auto-default button in a dialog can take the Enter key, and Enter in a field should not
    // start a connection test.
    btnTest->setAutoDefault(false);
    form->addRow(QString(), btnTest);
    lblTestResult = NoteLabel(ClientArea(), "lblTestResult");
    lblTestResult->setAccessibleName(QStringLiteral("测试结果"));
    form->addRow(QString(), lblTestResult);
    v->addLayout(form);
    v->addStretch(1);

    // The saved server alone decides which choice starts checked. Database and user are filled in
    // even for the local choice, because OK leaves them in the options when the user goes back to
    // the local database.
    const TOptions_Database& o = *FOptions->Database;
    (o.Server.isEmpty() ? rbLocal : rbShared)->setChecked(true);
    edtServer->setText(o.Server);
    edtDatabase->setText(o.Database);
    edtUser->setText(o.User);
    QString reason;
    if (!o.Server.isEmpty() || !o.User.isEmpty()) {
        TDatabaseServer server;
        // The password's key is built from Address(), as it is when btnOKClick stores it, so the
        // saved text is parsed first. Text that cannot be parsed is used as the host unchanged,
        // and the lookup still runs.
        if (!server.SetAddress(o.Server))
            server.Host = o.Server;
        edtPassword->setText(TDbPassword::Read(
            TDbPassword::Key(o.User, server.Address(), o.Database), &FPasswordFromEnvironment));
    }
    if (FPasswordFromEnvironment)
        lblPasswordStore->setText(
            QStringLiteral("密码由环境变量KITLET_DB_PASSWORD给出，它优先于这里输入的密码。"));
    else if (TDbPassword::KeyringAvailable(&reason))
        lblPasswordStore->setText(QStringLiteral("密码保存在桌面的密钥环中，不写入任何文件。"));
    else
        lblPasswordStore->setText(
            QStringLiteral(
                "没有可用的密钥环（%1），密码只在本次运行中有效，下次启动时需要重新输入。")
                .arg(reason));

    // Both radio buttons have the same parent and so exclude each other: checking either one
    // toggles rbLocal, and one connection is enough.
    connect(rbLocal, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    connect(btnTest, &QPushButton::clicked, this, [this] { TestConnection(); });
    // The button was checked before the signal was connected, so the first state has to be applied
    // by hand.
    UpdateEnabled();
    SetClientSize(520, 330);
}

void TDlgDatabaseConnection::UpdateEnabled()
{
    const bool shared = rbShared->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(edtServer), static_cast<QWidget*>(edtDatabase),
                       static_cast<QWidget*>(edtUser), static_cast<QWidget*>(edtPassword),
                       static_cast<QWidget*>(btnTest)})
        w->setEnabled(shared);
    // Must follow the loop, which has just enabled the field along with the others. A password
    // from the environment wins over typed text, so typing is blocked.
    edtPassword->setEnabled(shared && !FPasswordFromEnvironment);
}

// Checks server, database and user in that order and stops at the first problem. AServer is
// assigned only after all checks pass, so on false the caller's value is unchanged. An empty
// password is accepted, and with ATell false a failure shows nothing.
bool TDlgDatabaseConnection::ReadServer(TDatabaseServer& AServer, bool ATell)
{
    // Returns false in both cases, so that a check can report its problem and leave ReadServer in
    // one statement.
    const auto fail = [&](QLineEdit* AField, const QString& AText) {
        if (ATell) {
            TProcedure::MsgBox(this, AText, QStringLiteral("数据库连接设置"), 48);
            AField->setFocus();
        }
        return false;
    };
    TDatabaseServer server;
    if (edtServer->text().trimmed().isEmpty())
        return fail(edtServer, QStringLiteral("请输入服务器的主机名或IP地址。"));
    if (!server.SetAddress(edtServer->text()))
        return fail(edtServer, QStringLiteral("服务器地址“%1”不正确。#13#10请输入主机名或IP地址，"
                                              "端口写在斜杠后面（1到65535），如 192.168.1.5/3050。")
                                   .arg(edtServer->text().trimmed()));
    server.Database = edtDatabase->text().trimmed();
    if (server.Database.isEmpty())
        return fail(edtDatabase, QStringLiteral("请输入服务器上的数据库路径或别名。"));
    server.User = edtUser->text().trimmed();
    if (server.User.isEmpty())
        return fail(edtUser, QStringLiteral("请输入用户名。"));
    // Unlike the other fields the password is not trimmed, since spaces at its ends may belong to
    // it.
    server.Password =
        FPasswordFromEnvironment ? qEnvironmentVariable("KITLET_DB_PASSWORD") : edtPassword->text();
    AServer = server;
    return true;
}

// Runs in the calling thread and blocks until the server has answered or the attempt has failed.
// The result says only whether the login worked; missing tables change the message, not the return
// value.
bool TDlgDatabaseConnection::TestConnection()
{
    TDatabaseServer server;
    if (!ReadServer(server, true))
        return false;
    lblTestResult->setText(QStringLiteral("正在连接 %1 ……").arg(server.Name()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Open() below blocks this thread, so the progress text needs this pass through the event loop
    // to be painted at all.
    QCoreApplication::processEvents();
    // A connection of its own: the program's stays as it is.
    TDmDB dm;
    // Declared after dm, so it is destroyed before the connection and transaction it was given
    // pointers to.
    TAnyDB_Firedac_Firebird db;
    db.BindConnection(&dm.FDConnection1, &dm.FDTransaction1);
    db.SetConnectionParams_Remote(server.Host, server.Port, QStringLiteral("UTF8"), server.Password,
                                  server.User, server.Database);
    TFdConnection& connection = dm.FDConnection1;
    const bool opened = connection.Open();
    QString answer;
    if (opened) {
        QString version;
        {
            // The inner block ends the query before connection.Close() below. If the query fails,
            // version stays empty and the message still reports a successful connection, because
            // the login itself worked.
            QSqlQuery q(connection.Database());
            if (q.exec(QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') "
                                      "from rdb$database")) &&
                q.next())
                version = q.value(0).toString().trimmed();
        }
        // Both tables must exist; a database with only one of them gets the "no tables yet" text.
        const bool own = DBHelper_TableExists(connection, QStringLiteral("T_001_SUM")) &&
                         DBHelper_TableExists(connection, QStringLiteral("T_SYS"));
        answer = QStringLiteral("连接成功：Firebird %1。").arg(version);
        if (own)
            answer += QStringLiteral("这个数据库里已经有求和记录的数据表。");
        else
            answer += QStringLiteral("这个数据库里还没有求和记录的数据表；它若是空的，"
                                     "确定以后软件会建立数据表。");
        connection.Close();
    } else {
        answer = QStringLiteral("连接失败：%1").arg(connection.LastErrorText().trimmed());
    }
    // Undoes the one setOverrideCursor above. No path returns between the two; a return added
    // there would leave the whole application with the wait cursor.
    QApplication::restoreOverrideCursor();
    lblTestResult->setText(answer);
    return opened;
}

void TDlgDatabaseConnection::btnOKClick()
{
    TBaseDlgOKCancel::btnOKClick();
    // Stays with its empty host when the local database is chosen, and the code below tells the
    // two cases apart by that.
    TDatabaseServer target;
    if (rbShared->isChecked() && !ReadServer(target, true)) {
        KeepOpen = true;
        return;
    }
    // The hook may be unset; the choice is then only saved. When it returns false, nothing below
    // runs and the dialog stays open for another try.
    const auto& switchDatabase = TShellHooks::Get().SwitchDatabase;
    if (switchDatabase && !switchDatabase(target)) {
        KeepOpen = true;
        return;
    }
    TOptions_Database& o = *FOptions->Database;
    o.Server = target.Host.isEmpty() ? QString() : target.Address();
    // The server's database and user stay for a later return to it.
    if (!target.Host.isEmpty()) {
        o.Database = target.Database;
        o.User = target.User;
        // A password from the environment is not stored, so it never replaces the one kept for
        // this server.
        if (!FPasswordFromEnvironment)
            TDbPassword::Store(TDbPassword::Key(target.User, target.Address(), target.Database),
                               target.Password);
    }
    // The switch has already happened here, so a failed save is only reported: KeepOpen is not
    // set, and the new values stay in FOptions in memory.
    if (!FOptions->SaveToIni())
        TProcedure::MsgBox(this,
                           QStringLiteral("设置无法保存，下列文件不能写入：#13#10%1")
                               .arg(QDir::toNativeSeparators(FOptions->IniFilePath())),
                           QStringLiteral("保存设置失败"), 48);
}

void TDlgDatabaseConnection_UI::Show(QWidget* AOwner)
{
    TDlgDatabaseConnection dlg(AOwner);
    dlg.exec();
}
