/*
 * Creates the data-layer objects, then finds and opens the database the program works with.
 * OpenDatabase first asks ChosenServer for a shared database and goes through OpenShared; with no
 * server chosen, or when the user falls back, it runs the local file. SwitchTo later exchanges the
 * open database for another and returns to the former one on failure. Both work on the object that
 * CreateAnyDB made and on Sys, so the Create steps have to come first. Waits for the local data
 * file are shown by TDataFileWaitWindow.
 */
#include "shell/startup_database.h"

#include "appcore/app_context.h"
#include "appcore/db_password.h"
#include "appcore/global_objects.h"
#include "data/any_db_firedac.h"
#include "data/data_file_lock.h"
#include "data/db_file.h"
#include "data/fd_components.h"
#include "data/sys_record.h"
#include "desktop/xwin.h"
#include "options/options.h"
#include "util/msg_seam.h"
#include "widgets/procedure.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>

namespace {

// VarMan's slot of the program's database object; everyone else reaches it
// through TAnyDB::Global(), which its destructor clears.
TAnyDB_Firedac_Firebird* ProgramDB = nullptr;

// How OpenShared ended: the server's database is open, the user wants the local file this time, or
// start-up is to stop.
enum class TSharedStart
{
    Opened,
    UseLocal,
    Quit
};

// Tells a refused login from other failures by the message text, for example "Your user name and
// password are not defined". Only then does OpenShared ask for a password again.
bool IsLoginRefused(const QString& AError)
{
    // The engine's words for a wrong user name or password.
    return AError.contains(QLatin1String("user name and password"), Qt::CaseInsensitive);
}

// Asks for the password the keyring does not know; it is kept for this
// session (the connection dialog stores it in the keyring).
bool AskPassword(TDatabaseServer& AServer)
{
    bool ok = false;
    const QString password =
        QInputDialog::getText(nullptr, QStringLiteral("共享数据库"),
                              QStringLiteral("请输入用户 %1 在数据库服务器 %2 上的密码：")
                                  .arg(AServer.User, AServer.Address()),
                              QLineEdit::Password, QString(), &ok);
    if (!ok)
        return false;
    // Set in the caller's copy too, so the next attempt uses it without reading the store again.
    AServer.Password = password;
    TDbPassword::Store(TDbPassword::Key(AServer.User, AServer.Address(), AServer.Database),
                       password);
    return true;
}

// Tries the server until it opens or the user chooses otherwise. AServer is a copy, so a typed
// password lasts through the retries without changing the caller's value.
TSharedStart OpenShared(TAnyDB_Firedac_Firebird& ADB, TDatabaseServer AServer)
{
    // A set KITLET_DB_PASSWORD suppresses the first question, even if the variable is empty.
    bool askPassword =
        AServer.Password.isEmpty() && !qEnvironmentVariableIsSet("KITLET_DB_PASSWORD");
    for (;;) {
        QString reason;
        if (askPassword && !AskPassword(AServer)) {
            reason = QStringLiteral("没有输入密码。");
        } else {
            switch (TDatabaseStartup::RunOnServer(ADB, AServer, *Sys, false)) {
            case TDatabaseStartResult::dsOK:
                return TSharedStart::Opened;
            case TDatabaseStartResult::dsForeignDatabase:
                reason = QStringLiteral("这个数据库不是本软件的数据库。");
                break;
            default:
                reason = ADB.Connection() ? ADB.Connection()->LastErrorText() : QString();
                break;
            }
        }
        // After a network failure a retry keeps the password; after a refused login it asks for a
        // new one.
        askPassword = IsLoginRefused(reason);
        const int choice = TProcedure::MsgBoxChoice(
            nullptr,
            QStringLiteral("无法打开共享数据库 %1#13#10#13#10%2#13#10#13#10"
                           "可以改用本机数据库（只是这一次），或者检查网络和服务器以后重试。")
                .arg(AServer.Name(), reason.trimmed()),
            QStringLiteral("数据库连接失败"), 16,
            {QStringLiteral("改用本机数据库"), QStringLiteral("重试"), QStringLiteral("退出")});
        // The choice is the button's index: 0 local, 1 retry. Any other value ends start-up.
        if (choice == 0)
            return TSharedStart::UseLocal;
        if (choice != 1)
            return TSharedStart::Quit;
    }
}

// While another copy of the program restores or backs up the data file, a
// window says so and offers to give up; it goes when the wait ends.
class TDataFileWaitWindow
{
public:
    // Installs Tick as the wait callback and keeps the former one. No dialog exists yet, so an
    // open that does not have to wait shows nothing.
    TDataFileWaitWindow()
        : FPrevious(TDataFileOpenLock::SetWaitSeam(
              [this](const TDataFileLock::THolder& AHolder) { return Tick(AHolder); }))
    {
    }
    ~TDataFileWaitWindow()
    {
        // The callback holds this object's address, so it has to be replaced before the object
        // goes.
        TDataFileOpenLock::SetWaitSeam(std::move(FPrevious));
        delete FDialog.data();
    }
    // A copy would put the former callback back twice and leave the installed one pointing at the
    // first object.
    TDataFileWaitWindow(const TDataFileWaitWindow&) = delete;
    TDataFileWaitWindow& operator=(const TDataFileWaitWindow&) = delete;

private:
    // One step of the wait: shows or updates the dialog, lets events run for 100 ms and answers
    // whether to go on waiting.
    bool Tick(const TDataFileLock::THolder& AHolder)
    {
        if (!FDialog) {
            // Equal limits of 0 give a busy bar without a percentage, as the length of the wait is
            // unknown.
            FDialog = new QProgressDialog(QString(), QStringLiteral("退出"), 0, 0);
            FDialog->setObjectName(QStringLiteral("dlgWaitForDataFile"));
            FDialog->setWindowTitle(QStringLiteral("数据库"));
            FDialog->setMinimumDuration(0);
            FDialog->setAutoReset(false);
            FDialog->setAutoClose(false);
            FDialog->show();
        }
        // A restore writes its note a moment after it takes the lock.
        const bool restoring = AHolder.Known && AHolder.Purpose == TDataFileLock::TPurpose::Restore;
        // Chosen anew at each step, so a restore whose note is not there yet shows the backup text
        // first and corrects itself later.
        const QString text = restoring ? QStringLiteral("正在恢复数据库，请稍候…")
                                       : QStringLiteral("正在备份数据库，请稍候……");
        FDialog->setLabelText(text);
        FDialog->setAccessibleName(text);
        TxWin::Delayms_WithProcessMessages(100);
        // Events ran during the delay, so the dialog may be gone by now; that counts as giving up,
        // like the button.
        return FDialog && !FDialog->wasCanceled();
    }

    TDataFileOpenLock::TWaitSeam FPrevious;
    QPointer<QProgressDialog> FDialog;
};

} // namespace

// Leaves AServer untouched when it answers false.
bool TStartupDatabase::ChosenServer(TDatabaseServer& AServer)
{
    if (Options == nullptr || Options->Database->Server.trimmed().isEmpty())
        return false;
    TDatabaseServer server;
    // An address that cannot be read is still a choice of a server: it is
    // reported like one that does not answer.
    if (!server.SetAddress(Options->Database->Server))
        server.Host = Options->Database->Server.trimmed();
    server.Database = Options->Database->Database.trimmed();
    server.User = Options->Database->User.trimmed();
    // The key is made of user, address and database, so these have to be filled in before the
    // password is looked up.
    server.Password =
        TDbPassword::Read(TDbPassword::Key(server.User, server.Address(), server.Database));
    AServer = server;
    return true;
}

void TStartupDatabase::CreateSys(TVarMan& AVarMan)
{
    AVarMan.AddObject(new TSys(), &Sys);
}

void TStartupDatabase::CreateDmDB(TVarMan& AVarMan)
{
    AVarMan.AddObject(new TDmDB(), &DmDB);
}

void TStartupDatabase::CreateAnyDB(TVarMan& AVarMan)
{
    // AddObject fills ProgramDB, which the next lines use. DmDB has to exist by now, or the object
    // stays without a connection.
    AVarMan.AddObject(new TAnyDB_Firedac_Firebird(), &ProgramDB);
    if (DmDB)
        ProgramDB->BindConnection(&DmDB->FDConnection1, &DmDB->FDTransaction1);
    TAnyDB::SetGlobal(ProgramDB);
}

bool TStartupDatabase::CheckPortableData()
{
    // The path that cannot be written, or empty when there is no such problem.
    const QString path = TApp::PortableDataProblem();
    if (path.isEmpty())
        return true;
    TProcedure::MsgBox(
        nullptr,
        QStringLiteral("软件文件夹中的数据库不能写入：#13#10%1#13#10#13#10"
                       "这个文件夹可能在写保护的U盘上，或者只能读取。请解除写保护，"
                       "或者把整个软件文件夹复制到可以写入的地方，再启动本软件。#13#10#13#10"
                       "您的记录都在这个文件夹的data.fdb中，软件不会改用别的数据库。")
            .arg(QDir::toNativeSeparators(path)),
        QStringLiteral("数据库不能写入"), TMsgSeam::mbError);
    return false;
}

bool TStartupDatabase::EnsureDatabaseFile(const QString& AFdbPath)
{
    // Declared before the lock because taking the lock may already wait, and the window has to be
    // there to show it.
    const TDataFileWaitWindow window;
    const TDataFileOpenLock hold(AFdbPath);
    if (!hold.Held())
        return false;
    // Looked at only while the lock is held, so a file that another copy is just restoring is not
    // taken for missing and overwritten by the template.
    if (!QFileInfo::exists(AFdbPath))
        TxRes::SaveToFile(QStringLiteral("res_data_fdb"), QStringLiteral("RES"), AFdbPath);
    if (QFileInfo::exists(AFdbPath))
        return true;
    TProcedure::MsgBox(nullptr, QStringLiteral("软件目录下没有data.fdb文件"), QString(), 16);
    return false;
}

bool TStartupDatabase::OpenDatabase(const QString& AFdbPath)
{
    TAnyDB_Firedac_Firebird* db = TAnyDB_Firedac_Firebird::ProgramDB();
    if (db == nullptr || Sys == nullptr)
        return false;
    TDatabaseServer server;
    // An opened server or a wish to quit returns from here; only the local choice goes on to the
    // code below.
    if (ChosenServer(server)) {
        switch (OpenShared(*db, server)) {
        case TSharedStart::Opened:
            return true;
        case TSharedStart::Quit:
            return false;
        case TSharedStart::UseLocal:
            break;
        }
    }
    // A failed reopen after an upgrade is reported, not used half-open.
    const TDataFileWaitWindow window;
    switch (TDatabaseStartup::Run(*db, AFdbPath, *Sys, true)) {
    case TDatabaseStartResult::dsOK:
        return true;
    case TDatabaseStartResult::dsNoFile:
        TProcedure::MsgBox(nullptr, QStringLiteral("软件目录下没有data.fdb文件"), QString(), 16);
        return false;
    // These results add no message here; only the missing file is reported at this place.
    case TDatabaseStartResult::dsConnectFailed:
    case TDatabaseStartResult::dsForeignDatabase:
    case TDatabaseStartResult::dsWaitGivenUp:
        break;
    }
    return false;
}

// Compares with the parameters of the live connection, not with the options, so settings saved but
// not yet used do not count. A closed database is never current.
bool TStartupDatabase::IsCurrent(const TDatabaseServer& ATarget, const QString& AFdbPath)
{
    TAnyDB_Firedac_Firebird* db = TAnyDB_Firedac_Firebird::ProgramDB();
    if (db == nullptr || !db->GetIsConnected())
        return false;
    const TFdConnection& c = *db->Connection();
    // An empty Server parameter marks a local connection; the path has to match exactly, including
    // case.
    if (ATarget.Host.isEmpty())
        return c.Param(QStringLiteral("Server")).isEmpty() &&
               c.Param(QStringLiteral("Database")) == AFdbPath;
    return c.Param(QStringLiteral("Server")) == ATarget.Host &&
           c.Param(QStringLiteral("Port")).toInt() == ATarget.Port &&
           c.Param(QStringLiteral("Database")) == ATarget.Database &&
           c.Param(QStringLiteral("User_Name")) == ATarget.User &&
           c.Param(QStringLiteral("Password")) == ATarget.Password;
}

bool TStartupDatabase::SwitchTo(const TDatabaseServer& ATarget, const QString& AFdbPath)
{
    TAnyDB_Firedac_Firebird* db = TAnyDB_Firedac_Firebird::ProgramDB();
    if (db == nullptr || Sys == nullptr || db->Connection() == nullptr)
        return false;
    TFdConnection& connection = *db->Connection();
    const QString previousServer = connection.Param(QStringLiteral("Server"));
    // Read before closing, since opening ATarget gives the connection other parameters. A local
    // database yields an empty Host here, which is what open below tests.
    const TDatabaseServer previous{previousServer, connection.Param(QStringLiteral("Port")).toInt(),
                                   connection.Param(QStringLiteral("Database")),
                                   connection.Param(QStringLiteral("User_Name")),
                                   connection.Param(QStringLiteral("Password"))};
    db->CloseConnection();
    const TDataFileWaitWindow window;
    // Serves both the new target and the way back. A local target is opened from AFdbPath,
    // whatever its Database field says.
    const auto open = [&](const TDatabaseServer& ATo) {
        return ATo.Host.isEmpty() ? TDatabaseStartup::Run(*db, AFdbPath, *Sys, true)
                                  : TDatabaseStartup::RunOnServer(*db, ATo, *Sys, true);
    };
    if (open(ATarget) == TDatabaseStartResult::dsOK)
        return true;
    // The failed attempt may have got as far as connecting, for instance to a foreign database, so
    // the connection is closed before the way back.
    db->CloseConnection();
    if (open(previous) != TDatabaseStartResult::dsOK)
        TProcedure::MsgBox(nullptr, QStringLiteral("原来的数据库也无法再打开，请重新启动软件。"),
                           QStringLiteral("数据库连接失败"), 16);
    // False even when the former database is open again: it tells that ATarget is not in use.
    return false;
}
