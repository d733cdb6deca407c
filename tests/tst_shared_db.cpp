// The history on a shared Firebird server, driven through the whole program:
// the start with a server chosen in Options.ini, a server that cannot be
// reached, the "数据库连接设置" dialog switching the running program, and
// the history's changes of a record another program holds. The server is
// real (test_firebird_server.h); the desktop's keyring is a list in memory.

#include "appcore/db_password.h"
#include "appcore/global_objects.h"
#include "backup/ui/dlg_database_connection.h"
#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/fd_components.h"
#include "data/lock_wait.h"
#include "data/sys_record.h"
#include "gui_test_base.h"
#include "history/sum_record.h"
#include "history/ui/dlg_sum_review.h"
#include "history/ui/form_sum_history.h"
#include "history/ui/import_local_ui.h"
#include "server_session.h"
#include "shell/main_form.h"
#include "sum/ui/dlg_input_sum_title.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/memo_input_frame.h"
#include "sum/ui/memo_page.h"
#include "test_firebird_server.h"
#include "util/current_user.h"
#include "widgets/hint_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <thread>

namespace {

// The fake keyring: entries by key; AWorks false is a desktop without one.
struct TFakeKeyring
{
    // Keyed by what TDbPassword::Key() gives for user, server and database path. Tests put a
    // password here before a start, or look here after the dialog's OK.
    QHash<QString, QString> Entries;
    bool Works = true;

    // The three callbacks capture this, so the struct must outlive them and keep its address.
    // init() therefore assigns a fresh value into FKeyring in place, and cleanup() takes the
    // callbacks out of use.
    TDbPassword::TKeyring Keyring()
    {
        TDbPassword::TKeyring k;
        // There are three outcomes: found, missing without an error, and no keyring, which is not
        // found plus an error text. The returned text comes from Entries even without a keyring,
        // so only AFound tells whether it counts.
        k.Read = [this](const QString& AKey, bool& AFound, QString& AError) {
            AFound = Works && Entries.contains(AKey);
            AError = Works ? QString()
                           : QStringLiteral("The name org.freedesktop.secrets was "
                                            "not provided");
            // value() yields an empty string for an unknown key and adds no entry, so a lookup
            // cannot spoil the tests that expect Entries to stay empty.
            return Entries.value(AKey);
        };
        k.Write = [this](const QString& AKey, const QString& APassword, QString& AError) {
            if (Works)
                Entries.insert(AKey, APassword);
            AError = Works ? QString() : QStringLiteral("no keyring");
            return Works;
        };
        k.Delete = [this](const QString& AKey) { Entries.remove(AKey); };
        return k;
    }
};

// Searched anew on each call, at any depth below the form, so that a test gets the page that
// exists now and not one from before a switch of the database. Null when there is none.
TMemoPage* MemoPage(const TMainForm& AForm)
{
    return AForm.findChild<TMemoPage*>();
}

// Gives "?" when there is no program database or no connection, and an empty string when the
// connection names no server, which is how the tests recognise the local file. The two differ so
// that a comparison with an empty string cannot pass merely because nothing is open.
QString ServerOfProgram()
{
    TAnyDB_Firedac_Firebird* db = TAnyDB_Firedac_Firebird::ProgramDB();
    return db && db->Connection() ? db->Connection()->Param("Server") : QString("?");
}

} // namespace

// One server runs for the whole class, and the tests that use it prepare databases under different
// names, so they do not meet each other's records. Keyring and session passwords are exchanged
// around each test. Two tests start a server of their own: one needs another login configuration,
// the other stops its server halfway.
class TestSharedDb : public TGuiTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() override;
    void init() override;
    void cleanup() override;

    void start_opensTheSharedDatabaseAndWritesNoLocalFile();
    void start_unreachableServer_data();
    void start_unreachableServer();
    void dialog_testsThenSwitchesOverAndBack();
    void dialog_refusedLoginKeepsTheOldDatabase();
    void legacyLoginServer_isNamedAtStartAndInTheDialog();
    void dialog_withoutKeyringKeepsThePasswordForTheSession();
    void save_withTheServerStoppedFailsAndTheNextReconnects();
    void history_refreshesWhenAnotherProgramSaves_data();
    void history_refreshesWhenAnotherProgramSaves();
    void history_changeOfARecordAnotherHoldsGivesUpAndKeepsTheirs_data();
    void history_changeOfARecordAnotherHoldsGivesUpAndKeepsTheirs();
    void import_copiesTheLocalRecordsOnce();

private:
    // A new database on the server with this program's tables and the memo
    // input AMemo in row 1 of T_SYS; its path.
    QString PreparedDatabase(const QString& AName, const QString& AMemo);
    void WriteOptions(const QString& AServer, const QString& ADatabase);
    // Another program's connection, to the server's database APath or the
    // local file APath; whether it opened.
    bool OpenAnother(TDmDB& ADm, TAnyDB_Firedac_Firebird& ADB, bool AShared,
                     const QString& APath) const
    {
        // The connection and the transaction belong to ADm, so ADm has to outlive ADB. The callers
        // declare ADm first, which destroys it last.
        ADB.BindConnection(&ADm.FDConnection1, &ADm.FDTransaction1);
        if (AShared)
            ADB.SetConnectionParams_Remote("127.0.0.1", FServer.Port(), "UTF8", FServer.Password(),
                                           "SYSDBA", APath);
        else
            ADB.SetConnectionParams_Local_UTF8(APath);
        // The result is handed back and not verified here, because QVERIFY leaves with a plain
        // return and fits only void functions; one caller also runs on a thread of its own.
        return ADB.OpenConnection(false);
    }
    TDbPassword::TKeyring FOldKeyring;
    TFakeKeyring FKeyring;
    // Started once in initTestCase(). A test that has to stop a server needs another one, or the
    // tests after it would find nothing to connect to.
    TTestFirebirdServer FServer;
};

void TestSharedDb::initTestCase()
{
    TGuiTestBase::initTestCase();
    // Start() answers with the reason of a failure, empty on success. When initTestCase() fails,
    // Qt Test runs none of the test functions, so the reason is reported once and not by every
    // test.
    const QString why = FServer.Start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // Removed from the test process, so that a value set in the shell that runs the tests cannot
    // reach the program under test.
    qunsetenv("KITLET_DB_PASSWORD");
}

void TestSharedDb::init()
{
    TGuiTestBase::init();
    // A fresh value has no entries and a working keyring, so what the last test stored or switched
    // off is gone. The address stays the same, which the callbacks made in the next step rely on.
    FKeyring = TFakeKeyring();
    FOldKeyring = TDbPassword::SetKeyring(FKeyring.Keyring());
    // Session passwords are held statically and outlive a test. Left in place, one could stand in
    // for a keyring entry that a later test expects to be needed.
    TDbPassword::ClearSession();
}

void TestSharedDb::cleanup()
{
    // Qt Test calls cleanup() after a failed test too, so the process-wide keyring is given back
    // even when a QVERIFY left the test early. The steps undo init() and end with the base class.
    TDbPassword::SetKeyring(FOldKeyring);
    TDbPassword::ClearSession();
    TGuiTestBase::cleanup();
}

// The session start brings the tables, then the memo text goes into row 1. The session is local to
// this function, so it has ended before the program under test opens the same database. An empty
// result stands for a failure at any of the three steps, and callers check it before they write
// Options.ini.
QString TestSharedDb::PreparedDatabase(const QString& AName, const QString& AMemo)
{
    const QString path = NewProgramDatabase(FServer, AName);
    TServerSession s;
    if (path.isEmpty() || s.Start(FServer, path) != TDatabaseStartResult::dsOK)
        return QString();
    // Declared after the session, so the query is destroyed before the connection it works on.
    QSqlQuery q(s.Dm.FDConnection1.Database());
    // exec() also succeeds when no row matches, so row 1 has to be there once the session has
    // started. The text is bound as a parameter, which keeps its line breaks as they are.
    q.prepare("update T_SYS set SUM1_INPUTVALUESTEXT = :T where ID = 1");
    q.bindValue(":T", AMemo);
    return q.exec() ? path : QString();
}

void TestSharedDb::WriteOptions(const QString& AServer, const QString& ADatabase)
{
    // Has to run before the main form is built, since the program takes its server from this file
    // at the start. No password is written; tests place it in the keyring. The two-argument arg()
    // fills both places in one pass, so a percent sign in the path is not taken for a place
    // marker.
    WriteText(F->Path("Options.ini"),
              QString("[Database]\r\nServer=%1\r\nDatabase=%2\r\nUser=SYSDBA\r\n")
                  .arg(AServer, ADatabase)
                  .toUtf8());
}

void TestSharedDb::start_opensTheSharedDatabaseAndWritesNoLocalFile()
{
    const QString path = PreparedDatabase("start.fdb", "5\r\n6");
    QVERIFY(!path.isEmpty());
    WriteOptions(FServer.Server(), path);
    // The key is built from the same user, server and path that Options.ini holds. With any of
    // them different, the program would look under another key and find no password.
    FKeyring.Entries.insert(TDbPassword::Key("SYSDBA", FServer.Server(), path), FServer.Password());
    {
        // The block ends the form before the files are examined, because Options.ini is written as
        // the program ends.
        TMainForm form;
        QVERIFY(form.IsStartupSuccess);
        QVERIFY(ShowAndActivate(form));
        QCOMPARE(ServerOfProgram(), QString("127.0.0.1"));
        // The first page reads its input from the server's database.
        QVERIFY(MemoPage(form));
        // These two lines were written only to the server's database, so reading them back shows
        // where the page got its input.
        QCOMPARE(MemoPage(form)->frmInput1->editor->text(), QString("5\r\n6"));
        form.close();
    }
    QVERIFY(!QFile::exists(F->Path("data.fdb")));
    QVERIFY(TMsgBoxSeam::Shown().isEmpty());
    const QString ini = ReadText(F->Path("Options.ini"));
    QVERIFY2(ini.contains("Server=" + FServer.Server()), qPrintable(ini));
    // The file was prepared without the password, so this catches the program adding it when it
    // saves its options.
    QVERIFY(!ini.contains(FServer.Password()));
}

void TestSharedDb::start_unreachableServer_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("started");

    // Buttons: 0 改用本机数据库, 1 重试, 2 退出.
    QTest::newRow("use the local database") << QList<int>{0} << true;
    QTest::newRow("quit") << QList<int>{2} << false;
    // Answers are used up in order. The retry meets the same dead port, so the box comes a second
    // time and takes the 2.
    QTest::newRow("retry, then quit") << QList<int>{1, 2} << false;
}

void TestSharedDb::start_unreachableServer()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, started);
    // A port where nothing listens.
    const QString nowhere = QString("127.0.0.1/%1").arg(FServer.Port() + 1);
    WriteOptions(nowhere, "/srv/sums.fdb");
    const QByteArray optionsBefore = ReadText(F->Path("Options.ini")).toUtf8();
    // With a password at hand the failure can only come from the connection, not from a missing
    // login. The same word must not turn up in the message later.
    FKeyring.Entries.insert(TDbPassword::Key("SYSDBA", nowhere, "/srv/sums.fdb"), "secret");
    for (int a : answers)
        TMsgBoxSeam::SetNextAnswer(a);
    {
        TMainForm form;
        QVERIFY(form.IsStartupSuccess);
        form.show();
        form.activateWindow();
        // The database is opened on the first activation and not in the constructor, so
        // IsStartupSuccess is still true after construction. Its final value stands once
        // FIsFirstActive has been cleared.
        QTRY_VERIFY(!form.FIsFirstActive);
        QCOMPARE(form.IsStartupSuccess, started);
        if (started)
            QCOMPARE(ServerOfProgram(), QString());
        form.close();
    }
    // Together with the count of boxes this shows that every queued answer was used and no further
    // box appeared: {1, 2} means exactly two boxes.
    QCOMPARE(TMsgBoxSeam::PendingAnswers(), 0);
    QCOMPARE(TMsgBoxSeam::Shown().size(), answers.size());
    const TMsgBoxSeam::TShown shown = TMsgBoxSeam::Shown().first();
    QCOMPARE(shown.Caption, QString("数据库连接失败"));
    QCOMPARE(shown.ButtonTexts, (QStringList{"改用本机数据库", "重试", "退出"}));
    QVERIFY2(shown.Text.startsWith("无法打开共享数据库 " + nowhere + ":/srv/sums.fdb\r\n\r\n"),
             qPrintable(shown.Text));
    // The engine's reason follows the name.
    QVERIFY2(shown.Text.count("\r\n\r\n") >= 2 && shown.Text.size() > 60, qPrintable(shown.Text));
    QVERIFY(!shown.Text.contains("secret"));
    // Quitting writes nothing; the local database is made only when chosen.
    QCOMPARE(QFile::exists(F->Path("data.fdb")), started);
    if (!started)
        QCOMPARE(ReadText(F->Path("Options.ini")).toUtf8(), optionsBefore);
}

void TestSharedDb::dialog_testsThenSwitchesOverAndBack()
{
    const QString path = PreparedDatabase("switch.fdb", "40\r\n2");
    QVERIFY(!path.isEmpty());
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    QCOMPARE(ServerOfProgram(), QString());
    // Gives the local page an input of its own, different from the 40 and 2 on the server, so that
    // the way back can be told from an input carried over.
    MemoPage(form)->frmInput1->editor->setText("1\r\n1");

    {
        TDlgDatabaseConnection dlg(&form);
        QVERIFY(dlg.rbLocal->isChecked());
        QVERIFY(!dlg.edtServer->isEnabled());
        QTest::mouseClick(dlg.rbShared, Qt::LeftButton);
        QVERIFY(dlg.edtServer->isEnabled());
        dlg.edtServer->setText(FServer.Server());
        dlg.edtDatabase->setText(path);
        dlg.edtUser->setText("SYSDBA");
        dlg.edtPassword->setText(FServer.Password());
        QVERIFY(dlg.lblPasswordStore->text().contains("密钥环"));
        QTest::mouseClick(dlg.btnTest, Qt::LeftButton);
        // The dialog connects with the values in its fields while the program stays on its old
        // database. The expected text includes the server's version, so the test needs a 3.0
        // server.
        QVERIFY2(dlg.lblTestResult->text().startsWith("连接成功：Firebird 3.0"),
                 qPrintable(dlg.lblTestResult->text()));
        QVERIFY(dlg.lblTestResult->text().contains("已经有求和记录的数据表"));
        QCOMPARE(ServerOfProgram(), QString()); // testing does not switch
        // Shown only now, because the check after OK is that the dialog is no longer visible. For
        // a dialog that was never shown, that check would pass without proving a close.
        dlg.show();
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
    }
    QCOMPARE(ServerOfProgram(), QString("127.0.0.1"));
    QCOMPARE(MemoPage(form)->frmInput1->editor->text(), QString("40\r\n2"));
    QCOMPARE(Options->Database->Server, FServer.Server());
    // Read while the program still runs, so the new choice has to reach the file with the switch
    // itself and not only at the end.
    const QString ini = ReadText(F->Path("Options.ini"));
    QVERIFY2(ini.contains("[Database]") && ini.contains("Database=" + path), qPrintable(ini));
    QVERIFY(!ini.contains(FServer.Password()));
    QCOMPARE(FKeyring.Entries.value(TDbPassword::Key("SYSDBA", FServer.Server(), path)),
             FServer.Password());

    // And back: the local page input was kept in the local file.
    {
        TDlgDatabaseConnection dlg(&form);
        QVERIFY(dlg.rbShared->isChecked());
        // The field is filled from the keyring entry that the first dialog stored, so the user
        // need not type the password again.
        QCOMPARE(dlg.edtPassword->text(), FServer.Password());
        QTest::mouseClick(dlg.rbLocal, Qt::LeftButton);
        dlg.show();
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    }
    QCOMPARE(ServerOfProgram(), QString());
    QCOMPARE(MemoPage(form)->frmInput1->editor->text(), QString("1\r\n1"));
    QCOMPARE(Options->Database->Server, QString());
    // Neither direction may bring up a message box; an unexpected one would have been recorded
    // here.
    QVERIFY(TMsgBoxSeam::Shown().isEmpty());
    form.close();
}

void TestSharedDb::dialog_refusedLoginKeepsTheOldDatabase()
{
    const QString path = PreparedDatabase("refused.fdb", "9");
    QVERIFY(!path.isEmpty());
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    // One dialog serves three attempts, the test button and two clicks on OK, because a refused
    // login has to leave it open and usable.
    TDlgDatabaseConnection dlg(&form);
    QTest::mouseClick(dlg.rbShared, Qt::LeftButton);
    dlg.edtServer->setText(FServer.Server());
    dlg.edtDatabase->setText(path);
    dlg.edtUser->setText("SYSDBA");
    dlg.edtPassword->setText("wrong");
    QTest::mouseClick(dlg.btnTest, Qt::LeftButton);
    // The first part is the dialog's own wording, while the word "password" comes from the reason
    // the server gives. Both are needed, or the user would learn only that something failed.
    QVERIFY2(dlg.lblTestResult->text().startsWith("连接失败：") &&
                 dlg.lblTestResult->text().contains("password"),
             qPrintable(dlg.lblTestResult->text()));

    dlg.show();
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    QVERIFY(dlg.isVisible()); // stays open to mend the login
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Caption, QString("数据库连接失败"));
    QCOMPARE(ServerOfProgram(), QString());
    QVERIFY(MemoPage(form) != nullptr);
    QCOMPARE(Options->Database->Server, QString());
    // The password goes to the keyring only after a successful login, so a wrong one leaves no
    // entry behind.
    QVERIFY(FKeyring.Entries.isEmpty());
    // Fields that cannot be a server are named before anything is tried.
    dlg.edtServer->setText("host/99999");
    // Queued before the click, since the box opens and is answered inside it. The port 99999 lies
    // above 65535, the highest TCP port, so the address can be refused without a connection.
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    QCOMPARE(TMsgBoxSeam::Shown().size(), 2);
    QVERIFY(TMsgBoxSeam::Shown().at(1).Text.startsWith("服务器地址“host/99999”不正确。"));
    dlg.reject();
    form.close();
}

void TestSharedDb::legacyLoginServer_isNamedAtStartAndInTheDialog()
{
    // How logins are accepted is a matter of the server's configuration, so this case gets a
    // server of its own and leaves the shared one as it is.
    TTestFirebirdServer legacy;
    QString path;
    const QString why =
        legacy.StartWithDatabase("legacy.fdb", path, QStringLiteral("Enabled"), true);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QString explanation = "数据库服务器不接受本软件的登录方式。本软件只用 Srp 登录，";
    WriteOptions(legacy.Server(), path);
    // The password is the right one. What is refused is the way of logging in, and the program
    // must not report it as a wrong password.
    FKeyring.Entries.insert(TDbPassword::Key("SYSDBA", legacy.Server(), path), legacy.Password());
    TMsgBoxSeam::SetNextAnswer(0); // 改用本机数据库
    TMainForm form;
    QVERIFY(form.IsStartupSuccess);
    QVERIFY(ShowAndActivate(form));
    QCOMPARE(ServerOfProgram(), QString());
    // One box, naming the login method; the password is not asked again.
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    const QString text = TMsgBoxSeam::Shown().first().Text;
    QVERIFY2(text.startsWith("无法打开共享数据库 " + legacy.Server() + ":" + path + "\r\n\r\n" +
                             explanation),
             qPrintable(text));
    QVERIFY(!text.contains(legacy.Password()));

    TDlgDatabaseConnection dlg(&form);
    // The program runs on the local database, yet the dialog still shows the shared one: choosing
    // the local database in the start-up box does not overwrite the saved server.
    QVERIFY(dlg.rbShared->isChecked());
    QCOMPARE(dlg.edtPassword->text(), legacy.Password());
    QTest::mouseClick(dlg.btnTest, Qt::LeftButton);
    QVERIFY2(dlg.lblTestResult->text().startsWith("连接失败：" + explanation),
             qPrintable(dlg.lblTestResult->text()));
    QVERIFY(!dlg.lblTestResult->text().contains(legacy.Password()));
    form.close();
}

void TestSharedDb::dialog_withoutKeyringKeepsThePasswordForTheSession()
{
    const QString path = PreparedDatabase("session.fdb", "3");
    QVERIFY(!path.isEmpty());
    // Switched off before the form and the dialog exist, so that both see a desktop without a
    // keyring from the beginning.
    FKeyring.Works = false;
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    {
        TDlgDatabaseConnection dlg(&form);
        QVERIFY2(dlg.lblPasswordStore->text().startsWith("没有可用的密钥环"),
                 qPrintable(dlg.lblPasswordStore->text()));
        QTest::mouseClick(dlg.rbShared, Qt::LeftButton);
        dlg.edtServer->setText(FServer.Server());
        dlg.edtDatabase->setText(path);
        dlg.edtUser->setText("SYSDBA");
        dlg.edtPassword->setText(FServer.Password());
        dlg.show();
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    }
    QCOMPARE(ServerOfProgram(), QString("127.0.0.1"));
    QVERIFY(FKeyring.Entries.isEmpty());
    const QString key = TDbPassword::Key("SYSDBA", FServer.Server(), path);
    // With no keyring entry, the password found here can only come from the session store.
    // Clearing that store, as a new process would begin, leaves nothing to find.
    QCOMPARE(TDbPassword::Read(key), FServer.Password());
    TDbPassword::ClearSession(); // the next run
    QCOMPARE(TDbPassword::Read(key), QString());
    QVERIFY(!ReadText(F->Path("Options.ini")).contains(FServer.Password()));
    form.close();
}

void TestSharedDb::save_withTheServerStoppedFailsAndTheNextReconnects()
{
    TTestFirebirdServer server;
    QString path;
    const QString why = server.StartWithDatabase("lost.fdb", path);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    WriteOptions(server.Server(), path);
    FKeyring.Entries.insert(TDbPassword::Key("SYSDBA", server.Server(), path), server.Password());
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    TMemoInputFrame* memo = MemoPage(form)->frmInput1;
    memo->editor->setText("1\r\n2");
    // The sum appears after the text has changed, not within setText(), so the test waits for 1 +
    // 2 = 3 before it saves.
    QTRY_COMPARE(memo->EditSumValue->text(), QString("3"));

    // The server goes away while the program holds an open connection, so the save meets a broken
    // connection and not a failed opening.
    server.Stop();
    F->Watchdog.Expecting = true;
    // The title dialog: OK the first time; after the failure it asks again,
    // and the user gives up.
    int titleDialogs = 0;
    // The timer fires again while an answered dialog may still be the active one; remembering it
    // prevents a second answer. A QPointer turns null when the dialog is deleted, so a new dialog
    // at the same address still counts as new.
    QPointer<QWidget> handled;
    QTimer poll;
    // The click on save does not return while the title dialog runs its own event loop. Timer
    // events are delivered inside that loop, so the dialog can be answered from here.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<TDlgInputSumTitle*>(QApplication::activeModalWidget());
        if (dlg == nullptr || !dlg->isVisible() || dlg == handled)
            return;
        handled = dlg;
        if (++titleDialogs == 1) {
            dlg->edtTitle->setText("账单");
            // The save, its failure and the message box all happen within the click below, so the
            // answer must be waiting beforehand.
            TMsgBoxSeam::SetNextAnswer(1);
            dlg->btnOK->click();
        } else {
            dlg->btnCancel->click();
        }
    });
    poll.start(20);
    QTest::mouseClick(memo->btnSaveResult, Qt::LeftButton);
    QTRY_COMPARE(titleDialogs, 2);
    F->Watchdog.Expecting = false;
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    const TMsgBoxSeam::TShown shown = TMsgBoxSeam::Shown().at(0);
    QCOMPARE(shown.Caption, QString("保存失败"));
    QVERIFY2(shown.Text.startsWith("保存到数据库失败，记录没有保存。\r\n\r\n"
                                   "请检查与数据库服务器的连接，然后再保存一次。"),
             qPrintable(shown.Text));
    // The panel may not exist or may be hidden; either is right. Visible, it would tell of a save
    // that did not happen.
    THintPanel* hint = TxHintPanel::FindHintPanel(memo->layoutClient);
    QVERIFY(hint == nullptr || !hint->isVisible());

    // The server is back: the next save reconnects and stores the record.
    const QString restarted = server.Restart();
    QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
    TSumRecord sum;
    sum.Kind = 1;
    sum.Title = "after";
    sum.InputValuesText = "1";
    QVERIFY2(sum.DB_Insert(), qPrintable(TAnyDB::Global()->LastExceptionMessage));
    TSumRecord stored;
    QVERIFY(stored.Load_ByID(sum.SumID));
    // No creator was set on the record above, so the stored name was filled in by the insert.
    QCOMPARE(stored.Creator, TxCurrentUser::Creator());
    form.close();
}

void TestSharedDb::history_refreshesWhenAnotherProgramSaves_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("local file, embedded engine") << false;
    QTest::newRow("shared server") << true;
}

void TestSharedDb::history_refreshesWhenAnotherProgramSaves()
{
    QFETCH(bool, shared);
    QString path = F->Path("data.fdb");
    if (shared) {
        path = PreparedDatabase(QString("refresh.fdb"), "1");
        QVERIFY(!path.isEmpty());
        WriteOptions(FServer.Server(), path);
        FKeyring.Entries.insert(TDbPassword::Key("SYSDBA", FServer.Server(), path),
                                FServer.Password());
    }
    TMainForm main;
    QVERIFY(ShowAndActivate(main));
    // Two records of value 1 exist before the list opens. With the 5 that the other program adds,
    // the total line has to read 1 + 1 + 5 = 7.
    for (const char* title : {"柜台一", "柜台二"}) {
        TSumRecord s;
        s.Kind = 1;
        s.Title = title;
        s.InputValuesText = "1";
        s.SumValue = 1;
        QVERIFY(s.DB_Insert());
    }
    TFormSumHistory history;
    history.show();
    TFrameSumHistoryGrid* grid = history.frmGrid;
    QCOMPARE(grid->Model->rowCount(), 2);
    // Cells are addressed by column title because the columns differ between the two rows: the
    // creator's column is there only for a shared history.
    QStringList captions;
    for (int c = 0; c < grid->Model->columnCount(); ++c)
        captions << grid->Model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const auto text = [&](int AKey, const char* ACaption) {
        const int row = grid->Model->Rows().IndexOf(AKey);
        return grid->Model
            ->data(grid->Model->index(row, int(captions.indexOf(ACaption))), Qt::DisplayRole)
            .toString();
    };
    grid->historyTable->setCurrentIndex(grid->Model->index(0, 0));
    // The selection is remembered by record and not by row, since a new record may push the others
    // to different rows.
    const int current = grid->CurrentSumID();

    // The other program: its own connection, another user.
    TDmDB dm;
    TAnyDB_Firedac_Firebird other;
    QVERIFY(OpenAnother(dm, other, shared, path));
    TSumRecord theirs;
    theirs.Kind = 1;
    theirs.Title = "后台";
    theirs.InputValuesText = "5";
    theirs.SumValue = 5;
    theirs.Creator = "anna@backoffice";
    // Goes through the other connection, so nothing in this program's own code takes part. The
    // list has to notice the record by itself; the test does not ask for a refresh.
    QVERIFY(theirs.DB_Insert(other));
    QTRY_COMPARE_WITH_TIMEOUT(grid->Model->rowCount(), 3, 5000);
    QCOMPARE(grid->CurrentSumID(), current);
    QCOMPARE(grid->lblTotal->text(), QString("共 3 条记录，合计：7"));

    // Their retitle and delete reach the list too.
    other.ClearSqlTextAndParams();
    // The insert has used parameters on this connection. They are cleared so that the update sets
    // the title alone.
    other.AddInParam("Title", "后台改");
    QVERIFY(other.DoUpdate("t_001_Sum", "SumID", theirs.SumID));
    QTRY_COMPARE_WITH_TIMEOUT(text(theirs.SumID, "名称标题"), QString("后台改"), 5000);
    QVERIFY(other.DoDelete("t_001_Sum", "SumID", theirs.SumID));
    QTRY_COMPARE_WITH_TIMEOUT(grid->Model->rowCount(), 2, 5000);
    QCOMPARE(grid->CurrentSumID(), current);

    // Who created a record: a column and a keyword where the history is shared.
    QCOMPARE(captions.contains("创建人"), shared);
    if (shared) {
        QVERIFY(theirs.DB_Insert(other));
        QTRY_COMPARE_WITH_TIMEOUT(grid->Model->rowCount(), 3, 5000);
        QCOMPARE(text(theirs.SumID, "创建人"), QString("anna@backoffice"));
        // The creator is anna@backoffice, so the capitals also show that the case is ignored. One
        // of three records remains.
        grid->FFilter.SetKeywords("ANNA");
        grid->RefreshAllRecords_HoldOld();
        QCOMPARE(grid->Model->rowCount(), 1);
        QCOMPARE(grid->Model->Rows().KeyAt(0), theirs.SumID);
    }
    history.close();
    main.close();
}

void TestSharedDb::history_changeOfARecordAnotherHoldsGivesUpAndKeepsTheirs_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("command");
    // Eight rows, four commands in two places, so the local file has to refuse a held record just
    // as the server does.
    for (const bool shared : {false, true})
        for (const char* command : {"retitle", "remark", "correction", "delete"})
            QTest::addRow("%s, %s", command, shared ? "shared server" : "local file")
                << shared << QString(command);
}

void TestSharedDb::history_changeOfARecordAnotherHoldsGivesUpAndKeepsTheirs()
{
    QFETCH(bool, shared);
    QFETCH(QString, command);
    QString path = F->Path("data.fdb");
    if (shared) {
        path = PreparedDatabase(QString("held-%1.fdb").arg(command), "1");
        QVERIFY(!path.isEmpty());
        WriteOptions(FServer.Server(), path);
        FKeyring.Entries.insert(TDbPassword::Key("SYSDBA", FServer.Server(), path),
                                FServer.Password());
    }
    TMainForm main;
    QVERIFY(ShowAndActivate(main));
    TSumRecord mine;
    mine.Kind = 1;
    mine.Title = "原标题";
    mine.InputValuesText = "1";
    mine.NumberCount = 1;
    mine.SumValue = 1;
    QVERIFY(mine.DB_Insert());
    TFormSumHistory history;
    history.show();
    TFrameSumHistoryGrid* grid = history.frmGrid;
    QCOMPARE(grid->Model->rowCount(), 1);
    // The commands act on the current record, so one has to be current before any of them is
    // called.
    grid->historyTable->setCurrentIndex(grid->Model->index(0, 0));

    // Another user's program changes the record in a transaction that stays
    // open until the change here has ended. Were the change to wait for it,
    // it would end only when that transaction gives up waiting itself.
    QSemaphore held, release;
    QAtomicInt theirsHeld = 0, releasedHere = 0;
    // The connection is opened, used and closed within this one thread, because a Qt SQL
    // connection belongs to the thread that made it.
    std::thread other([&] {
        TDmDB dm;
        TAnyDB_Firedac_Firebird db;
        if (OpenAnother(dm, db, shared, path)) {
            db.BeginTrans();
            db.AddInParam("Title", "他们的");
            theirsHeld = db.DoUpdate("t_001_Sum", "SumID", mine.SumID) ? 1 : 0;
        }
        // Released even when opening failed, or the main thread would wait forever. In that case
        // theirsHeld stays 0 and the check after the join reports it.
        held.release();
        // A change that waited for this transaction would keep the release from coming. After 30
        // seconds the attempt gives up, releasedHere stays 0 and the test fails where it would
        // otherwise hang.
        releasedHere = release.tryAcquire(1, 30000) ? 1 : 0;
        db.CommitTrans();
        db.CloseConnection();
    });
    held.acquire();
    const TLockWaitOverride limit(300);
    // Deleting asks before it acts, so that command needs two answers, queued in the order in
    // which the boxes open.
    if (command == "delete")
        TMsgBoxSeam::SetNextAnswer(6); // delete?
    TMsgBoxSeam::SetNextAnswer(1);     // the refusal
    bool reviewStayedOpen = false;
    if (command == "retitle") {
        QVERIFY(!grid->SetCurrentText("Title", "我的"));
    } else if (command == "remark") {
        QVERIFY(!grid->SetCurrentText("Remark", "我的备注"));
    } else if (command == "delete") {
        QTest::mouseClick(grid->btnDelete, Qt::LeftButton);
    } else {
        F->Watchdog.Expecting = true;
        OnNextModal([&](QWidget* W) {
            auto* dlg = qobject_cast<TDlgSumReview*>(W);
            QVERIFY(dlg && dlg->frmSum1);
            dlg->frmSum1->editor->setText("1\r\n6");
            dlg->btnOK->click();
            // The refusal has been shown and answered by the time click() returns, so this tells
            // whether the correction is still open for another try. Cancelling then ends the modal
            // loop.
            reviewStayedOpen = dlg->isVisible();
            dlg->btnCancel->click();
        });
        QTest::mouseClick(grid->btnModify, Qt::LeftButton);
        F->Watchdog.Expecting = false;
    }
    // Copied at once, before later database work through the same object can replace the message.
    const QString error = TAnyDB::Global()->LastExceptionMessage;
    release.release();
    // The other commit and the closing of that connection are finished after this, so the record
    // loaded below holds their title.
    other.join();
    QCOMPARE(int(theirsHeld), 1);
    QCOMPARE(int(releasedHere), 1); // it gave up while theirs was still open
    QVERIFY2(TAnyDB::IsBusyRecordError(error), qPrintable(error));
    QVERIFY(!TMsgBoxSeam::Shown().isEmpty());
    const TMsgBoxSeam::TShown told = TMsgBoxSeam::Shown().last();
    QCOMPARE(told.Caption, QString("错误提示"));
    QVERIFY2(told.Text.startsWith("这条记录正被另一位用户修改，您的修改没有保存，"
                                  "另一位用户的修改保留了下来。请稍后再试。"),
             qPrintable(told.Text));
    QCOMPARE(reviewStayedOpen, command == "correction");

    // Theirs is kept, nothing of ours; the list shows theirs.
    TSumRecord stored;
    QVERIFY(stored.Load_ByID(mine.SumID));
    QCOMPARE(stored.Title, QString("他们的"));
    QCOMPARE(stored.Remark, QString());
    // The correction had typed a second number, 6. Input and sum still being 1 shows that not even
    // part of it was stored.
    QCOMPARE(stored.InputValuesText, QString("1"));
    QCOMPARE(stored.SumValue, 1.0);
    int titleColumn = 0;
    while (titleColumn < grid->Model->columnCount() &&
           grid->Model->headerData(titleColumn, Qt::Horizontal, Qt::DisplayRole) != "名称标题")
        ++titleColumn;
    QTRY_COMPARE_WITH_TIMEOUT(
        grid->Model->data(grid->Model->index(0, titleColumn), Qt::DisplayRole).toString(),
        QString("他们的"), 5000);
    history.close();
    main.close();
}

void TestSharedDb::import_copiesTheLocalRecordsOnce()
{
    // This computer's history: two records of today, one of an older
    // version that names nobody.
    {
        TMainForm local;
        QVERIFY(ShowAndActivate(local));
        // Each record gets its own title, kind, value and time, so a mix-up during the copy would
        // show.
        for (int i = 1; i <= 3; ++i) {
            TSumRecord s;
            s.Kind = i;
            s.Title = QString("本机%1").arg(i);
            s.InputValuesText = QString::number(i);
            s.SumValue = i;
            s.CreationDateTime = QDateTime(QDate(2026, 5, i), QTime(8, 0, 0, i));
            QVERIFY(s.DB_Insert());
        }
        // The insert fills in a creator, so a record without one can only be made by changing it
        // afterwards.
        QVERIFY(TAnyDB::Global()->DoExecNonQuery("update t_001_Sum set Creator = null "
                                                 "where Kind = 3"));
        local.close();
    }
    const QString path = PreparedDatabase("import.fdb", "1");
    QVERIFY(!path.isEmpty());
    WriteOptions(FServer.Server(), path);
    FKeyring.Entries.insert(TDbPassword::Key("SYSDBA", FServer.Server(), path), FServer.Password());
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    QVERIFY(TAnyDB::Global()->IsShared());
    // Both runs go through here. The reset drops the boxes of the run before, so that the count of
    // two, question and result, starts from zero each time.
    const auto import = [&](const QString& AExpected) {
        TMsgBoxSeam::Reset();
        TMsgBoxSeam::SetNextAnswer(6); // import?
        TMsgBoxSeam::SetNextAnswer(1); // the result
        TImportLocalRecords_UI::Run(&form);
        QCOMPARE(TMsgBoxSeam::Shown().size(), 2);
        QCOMPARE(TMsgBoxSeam::Shown().at(1).Text, AExpected);
    };
    import("导入完成。\r\n本机共有 3 条记录，新导入 3 条，0 条共享数据库中已经有了。");
    TAnyDB& db = *TAnyDB::Global();
    // Joining with a null gives null in SQL, so a creator left empty would lose the whole text.
    // The third record therefore has to receive the current user's name during the import.
    QCOMPARE(db.DoSelect_StringList("select Title || '/' || Creator from t_001_Sum order by Kind"),
             (QStringList{"本机1/" + TxCurrentUser::Creator(), "本机2/" + TxCurrentUser::Creator(),
                          "本机3/" + TxCurrentUser::Creator()}));
    TSumRecord first;
    QVERIFY(first.Load_ByID(db.DoSelect_ScalarInt("select min(SumID) from t_001_Sum")));
    QCOMPARE(first.CreationDateTime, QDateTime(QDate(2026, 5, 1), QTime(8, 0, 0, 1)));
    QCOMPARE(first.InputValuesText, QString("1"));

    // Retitled on the server since: still the same record.
    QVERIFY(db.DoExecNonQuery("update t_001_Sum set Title = '改过' where Kind = 1"));
    import("导入完成。\r\n本机共有 3 条记录，新导入 0 条，3 条共享数据库中已经有了。");
    // Still three although one title differs now, so a record is recognised by something other
    // than its title.
    QCOMPARE(db.DoSelect_ScalarStr("select count(*) from t_001_Sum"), QString("3"));
    form.close();
}

QTEST_MAIN(TestSharedDb)
#include "tst_shared_db.moc"
