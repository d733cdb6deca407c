// The backup widgets on the offscreen platform: the settings dialog with its
// collapsed groups, drive combos and Options.ini; the real main window whose
// hourly timer (with a replaced clock) and close make backups; and the
// restore window end to end on the real database engine, also for a shared
// database on a real Firebird server, whose backups are .fbk files.

#include "backup/database_restore.h"
#include "backup/ui/backup_shell_link.h"
#include "backup/ui/dlg_database_backup_setting.h"
#include "backup/ui/dlg_database_restore.h"
#include "backup/ui/dlg_server_admin_login.h"
#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/fb_services.h"
#include "data/sys_record.h"
#include "db_session.h"
#include "gui_test_base.h"
#include "history/sum_record.h"
#include "server_session.h"
#include "shell/main_form.h"
#include "shell/right_timer.h"
#include "tcp_relay.h"
#include "util/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Drives the backup settings dialog, the main window and the restore window with simulated clicks
// and keys, then checks message boxes, Options.ini and the files on disk. init() pins the clock,
// makes fresh options and lets the backup code read FEnv through a provider; a test that makes
// backups fills in the connection first. The server tests share one Firebird server and restore
// their databases from the empty backup prepared in initTestCase(). Answers to message boxes and
// handlers for modal windows are queued before the click that needs them, because that click runs
// the whole operation before it returns.
QStringList BakFiles(const QString& ADir)
{
    QStringList files;
    QDirIterator it(ADir, {"*.bak"}, QDir::Files, QDirIterator::Subdirectories);
    // Keeps the last two parts of the path, the day folder and the file name, so a copy deep below
    // a drive becomes "2019年03月17日/16时00分00秒 定时备份.bak" whatever the temporary folder is called.
    while (it.hasNext())
        files << it.next().section('/', -2);
    // A directory iterator promises no order. Day and time are zero-padded in the names, so
    // sorting by text also sorts by time, and last() is the newest copy.
    files.sort();
    return files;
}

// Asks isHidden() rather than isVisible(), so the answer depends on each row's own state and not
// on whether the dialog around it is on the screen. Just the group's direct children count; a
// group without children passes.
bool RowsVisible(QGroupBox* AGroup)
{
    bool all = true;
    for (QWidget* w : AGroup->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        all = all && !w->isHidden();
    return all;
}

// Not the opposite of RowsVisible(): a group with some rows shown and some hidden fails both
// checks, so a half-collapsed group can't pass for either state.
bool RowsHidden(QGroupBox* AGroup)
{
    bool all = true;
    for (QWidget* w : AGroup->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        all = all && w->isHidden();
    return all;
}

// Titles carry the index, so ("周一", 3) gives 周一-0, 周一-1 and 周一-2, which later tell which day's
// data a database holds. It stops at the first failed insert and leaves the rows already written.
bool InsertSums(TAnyDB_Firedac_Firebird& ADB, const QString& ATitle, int ACount)
{
    for (int i = 0; i < ACount; ++i) {
        TSumRecord s;
        s.Kind = 1;
        s.Title = QStringLiteral("%1-%2").arg(ATitle).arg(i);
        s.InputValuesText = "1\r\n";
        // Qt's real time, not the clock replaced in init(); the tests tell the sums apart by title
        // and number, not by date.
        s.CreationDateTime = QDateTime::currentDateTime();
        if (!s.DB_Insert(ADB))
            return false;
    }
    return true;
}

// Starts with a slash so that it can be appended directly to the folder standing in for a drive.
// The day folders lie directly below it.
const QString Root = QStringLiteral("/我的数据库备份/墨桐(求和计算器)数据库备份");

// Copies of data.fdb and a server's backups alike.
int BackupCount(const QString& ADir)
{
    int count = 0;
    QDirIterator it(ADir, {"*.bak", "*.fbk"}, QDir::Files, QDirIterator::Subdirectories);
    // The path returned by next() isn't needed, but the call is what moves the iterator on;
    // without it hasNext() would stay true and the loop would not end.
    for (; it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace

// Two lifetimes meet here: the server, the administrator's login and the empty backup serve the
// whole run, while the options, the opened folders and FEnv are renewed by init() before every
// test and data row.
class TestBackupUi : public TGuiTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() override;
    void init() override;
    void cleanup() override;

    void dialog_layoutTextsAndNames();
    void dialog_collapsedGroupOpensWithItemMatchedIgnoringCase();
    void dialog_typedDriveKeptAndClearedDriveRemoved_data();
    void dialog_typedDriveKeptAndClearedDriveRemoved();
    void dialog_cancelStoresNothing();
    void dialog_folderButtonBeforeAnyBackupOpensTheDrive();

    void mainWindow_hourlyTimerAndCloseMakeBackups();

    void restore_bringsBackTheChosenDay();
    void restore_refusesAFileOfAnotherKind_data();
    void restore_refusesAFileOfAnotherKind();

    void restore_serverBackupOverTheSharedDatabase();
    void restore_sharedDatabaseStaysAsItWas_data();
    void restore_sharedDatabaseStaysAsItWas();
    void restore_serverBackupIntoALocalFile_data();
    void restore_serverBackupIntoALocalFile();
    void restore_serverBackupOverTheLocalFile();
    void serverBackup_cancelInItsWindowEndsASilentServer();
    void restore_connectionLostWhileTheServerRestoresIsNoRefusal();

private:
    // The program on a new shared database of the test's server, with three
    // sums of Monday, their timed backup of Monday 18:00 on D: (a .fbk) and
    // an older copy of a local data.fdb with two sums; then one more sum.
    // AAddress: the server's, or a relay's in front of it.
    void StartShared(TServerSession& ASession, const QString& AAddress = QString());
    // Answers the administrator's login the next "恢复" asks for with the
    // password, or Cancel; AHint receives the dialog's hint.
    void AnswerLogin(const QString& APassword, bool ACancel = false, QString* AHint = nullptr);
    // The path that StartShared() expects the backup code to build for Monday 18:00, compared
    // there once. The test on the local file uses it the other way round, as the destination it
    // writes to.
    QString MondayFbk() const
    {
        return F->Path("d") + Root + "/2019年03月11日/18时00分00秒 定时备份.fbk";
    }

    // Bound to the test's own Options.ini. Dialogs receive the raw pointer, so it has to outlive
    // them; cleanup() releases it after the test's local dialogs are gone.
    std::unique_ptr<TOptions> FOptions;
    // Folders the program asked to open, in the order of the clicks; the replaced opener records
    // them here instead of showing them.
    QStringList FOpened;
    // The provider hands this out at the time of each call, so a test may change the connection,
    // the drives or the database path after init() and the next backup sees it.
    TBackupEnv FEnv;
    TTestFirebirdServer FServer;
    // An empty program database's backup: a new one per test comes quicker
    // from it than from the schema script.
    QTemporaryDir FShared;
    QString FEmptyFbk;
    // Names the server's real port, so the preparation of databases goes straight to the server
    // even in the tests that put a relay in front of it.
    TFbServiceLogin FAdmin;
    // Numbers the shared databases: shared1.fdb, shared2.fdb and so on. It isn't reset between
    // tests, since the server and its files live on and a repeated name would meet the earlier
    // database.
    int FDatabases = 0;
};

void TestBackupUi::initTestCase()
{
    TGuiTestBase::initTestCase();
    // Start() answers with the reason for a failure, so an empty text means the server runs. The
    // port and password used below are read after that.
    const QString why = FServer.Start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QString empty = NewProgramDatabase(FServer, "empty.fdb");
    QVERIFY(!empty.isEmpty());
    FAdmin = {"127.0.0.1", FServer.Port(), "SYSDBA", FServer.Password()};
    FEmptyFbk = FShared.filePath("empty.fbk");
    QString error;
    // Done once for the run: each shared database is later restored from this one file.
    QVERIFY2(TFbServices::BackupToFile(FAdmin, empty, FEmptyFbk, &error), qPrintable(error));
}

// The base class goes first, because it provides F, whose paths the options and the environment
// are built from.
void TestBackupUi::init()
{
    TGuiTestBase::init();
    FOptions = std::make_unique<TOptions>(F->Path("Options.ini"), "Sum", 1);
    FOpened.clear();
    FEnv = TBackupEnv();
    FEnv.ChsName = QStringLiteral("求和计算器");
    FEnv.HomeDir = F->Path("d");
    // Backups named after the current time get a fixed name this way: one made before a restore is
    // expected as "2019年03月17日/09时30分00秒 恢复前备份". Tests give other times explicitly or move a clock
    // of their own.
    TClock::SetOverride([] { return QDateTime(QDate(2019, 3, 17), QTime(9, 30, 0)); });
    TDatabaseBackupUtils::SetEnvProvider([this] { return FEnv; });
    // Returning true reports the folder as opened, so the dialog carries on as usual while no file
    // manager starts during the test.
    TDatabaseBackupUtils::SetFolderOpener([this](const QString& APath) {
        FOpened << APath;
        return true;
    });
}

// Runs also after a failed check has left a test early, so the replaced hooks don't leak into the
// next one. The asker of the save dialog captures a test's local variables by reference and must
// not outlive them for long.
void TestBackupUi::cleanup()
{
    TDlgDatabaseRestore::SetSaveFileAsker(nullptr);
    TDatabaseBackupUtils::SetEnvProvider(nullptr);
    TDatabaseBackupUtils::SetFolderOpener(nullptr);
    FOptions.reset();
    TGuiTestBase::cleanup();
}

void TestBackupUi::dialog_layoutTextsAndNames()
{
    TDlgDatabaseBackupSetting dlg(nullptr, FOptions.get());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QString("数据库备份设置"));
    // The size and both group rectangles are fixed values: a change to the dialog's layout has to
    // be repeated here. The points tested below, y = 112 and y = 240, are the top edges of these
    // two groups.
    QCOMPARE(dlg.size(), QSize(554, 426));
    QCOMPARE(dlg.lblRightHours->text(), QString("定时备份时间为：8点、12点、16点、20点"));
    QCOMPARE(dlg.grpTimerBackup->geometry(), QRect(20, 112, 501, 101));
    QCOMPARE(dlg.grpExitingBackup->geometry(), QRect(20, 240, 501, 101));
    // The check box sits on the group's top edge, over its frame line.
    QVERIFY(dlg.cbxTimerBackupUsed->geometry().contains(QPoint(60, 112)));
    QVERIFY(dlg.cbxExitingBackupUsed->geometry().contains(QPoint(60, 240)));
    auto* warning = dlg.findChild<QLabel*>("lblWarning");
    QVERIFY(warning);
    QCOMPARE(warning->text(), QString("电脑硬盘坏掉时，所有数据都会丢失！！   "
                                      "强烈建议您准备一个移动硬盘用于数据备份。"));
    QCOMPARE(warning->palette().color(QPalette::WindowText), QColor(Qt::red));
    QStringList items;
    for (int i = 0; i < dlg.cboTimerBackupDisk1->count(); ++i)
        items << dlg.cboTimerBackupDisk1->itemText(i);
    QCOMPARE(items,
             QStringList({"C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:", "M:", "N:"}));
    QVERIFY(dlg.cboTimerBackupDisk1->isEditable());
    // An editable QComboBox comes with a completer that fills in matching items during typing. It
    // has to be absent, so that what is typed stays as typed.
    QCOMPARE(dlg.cboTimerBackupDisk1->completer(), nullptr);
    // Everything a user acts on or reads has a name for assistive tools.
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QLabel*>(w)) {
            const auto* b = qobject_cast<QAbstractButton*>(w);
            const auto* l = qobject_cast<QLabel*>(w);
            // Takes the first text there is: the accessible name, then a button's or a label's own
            // text. A combo box has no such text to fall back on, so it fails unless an accessible
            // name was set.
            const QString name = !w->accessibleName().isEmpty() ? w->accessibleName()
                                 : b                            ? b->text()
                                 : l                            ? l->text()
                                                                : QString();
            QVERIFY2(!name.isEmpty(), qPrintable(w->objectName()));
        }
    }
}

void TestBackupUi::dialog_collapsedGroupOpensWithItemMatchedIgnoringCase()
{
    FOptions->DatabaseBackup->TimerBackupUsed = false;
    // Lower case on purpose: the list holds "E:", and the stored text must still find that item.
    FOptions->DatabaseBackup->TimerBackupDisk1 = "e:";
    FOptions->DatabaseBackup->ExitingBackupUsed = true;
    TDlgDatabaseBackupSetting dlg(nullptr, FOptions.get());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(RowsHidden(dlg.grpTimerBackup)); // only the title line is left
    QVERIFY(dlg.grpTimerBackup->isVisible());
    QVERIFY(RowsVisible(dlg.grpExitingBackup));
    // QTest clicks the middle of a widget unless told otherwise. This position aims at the
    // indicator near the left edge, half way down.
    QTest::mouseClick(dlg.cbxTimerBackupUsed, Qt::LeftButton, {},
                      QPoint(6, dlg.cbxTimerBackupUsed->height() / 2));
    QVERIFY(dlg.cbxTimerBackupUsed->isChecked());
    QVERIFY(RowsVisible(dlg.grpTimerBackup));
    // The list begins with C:, D:, E:, so "e:" from the options is item 2 and is shown in the
    // list's spelling. The value was taken over although its group was collapsed when the dialog
    // opened.
    QCOMPARE(dlg.cboTimerBackupDisk1->currentIndex(), 2);
    QCOMPARE(dlg.cboTimerBackupDisk1->currentText(), QString("E:"));
    QTest::mouseClick(dlg.cbxExitingBackupUsed, Qt::LeftButton, {},
                      QPoint(6, dlg.cbxExitingBackupUsed->height() / 2));
    QVERIFY(RowsHidden(dlg.grpExitingBackup));
}

void TestBackupUi::dialog_typedDriveKeptAndClearedDriveRemoved_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line"); // expected in the file, empty: the key is gone
    QTest::newRow("typed Z: kept as typed") << "Z:"
                                            << "TimerBackupDisk1=Z:";
    QTest::newRow("cleared combo removes its key") << ""
                                                   << "";
}

// Follows one value all the way: from the file into the options, replaced by keyboard in the
// dialog, stored with OK, read from the file as text and loaded once more into new options and a
// new dialog.
void TestBackupUi::dialog_typedDriveKeptAndClearedDriveRemoved()
{
    QFETCH(QString, typed);
    QFETCH(QString, line);
    WriteText(F->Path("Options.ini"),
              "[DatabaseBackup]\r\nTimerBackupUsed=1\r\nTimerBackupDisk1=E:\r\n");
    FOptions->LoadFromIni();
    {
        // The block ends the first dialog before the file is read, so the check sees what OK
        // stored and nothing depends on a dialog that is still open.
        TDlgDatabaseBackupSetting dlg(nullptr, FOptions.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QLineEdit* edit = dlg.cboTimerBackupDisk1->lineEdit();
        edit->setFocus();
        edit->selectAll();
        // Clears the stored "E:" before typing. In the row with the empty text keyClicks() sends
        // nothing, and this key alone makes the change.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    const QString text = ReadText(F->Path("Options.ini"));
    // For a cleared combo the whole key must be gone; a line "TimerBackupDisk1=" with no value
    // would fail as well.
    if (line.isEmpty())
        QVERIFY2(!text.contains("TimerBackupDisk1"), qPrintable(text));
    else
        QVERIFY2(text.contains(line + "\r\n"), qPrintable(text));
    // Shown again as it was stored.
    TOptions again(F->Path("Options.ini"), "Sum", 1);
    again.LoadFromIni();
    // Not shown at all: the combo is already filled when the constructor returns.
    TDlgDatabaseBackupSetting dlg(nullptr, &again);
    QCOMPARE(dlg.cboTimerBackupDisk1->currentText(), typed);
    // No item is selected in either case: the list runs from C: to N:, so Z: isn't in it, and
    // neither is the empty text. An index of 0 or more would mean that the typed text had been
    // swapped for an item.
    QCOMPARE(dlg.cboTimerBackupDisk1->currentIndex(), -1);
}

// Changes a check box and a combo, then leaves with Escape. Both the file, byte for byte, and the
// options in memory must be as before, so the dialog may not write into the options while the user
// is still editing.
void TestBackupUi::dialog_cancelStoresNothing()
{
    const QByteArray before =
        "[DatabaseBackup]\r\nExitingBackupUsed=1\r\nExitingBackupDisk2=F:\r\n";
    WriteText(F->Path("Options.ini"), before);
    FOptions->LoadFromIni();
    TDlgDatabaseBackupSetting dlg(nullptr, FOptions.get());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(dlg.cbxExitingBackupUsed, Qt::LeftButton, {},
                      QPoint(6, dlg.cbxExitingBackupUsed->height() / 2));
    dlg.cboExitingBackupDisk2->setCurrentIndex(0);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(ReadText(F->Path("Options.ini")).toUtf8(), before);
    QVERIFY(FOptions->DatabaseBackup->ExitingBackupUsed);
    QCOMPARE(FOptions->DatabaseBackup->ExitingBackupDisk2, QString("F:"));
}

void TestBackupUi::dialog_folderButtonBeforeAnyBackupOpensTheDrive()
{
    // Drives are keyed by the letter alone, without the colon that the options carry: "E:" in the
    // combo leads to the entry "E".
    FEnv.Drives.insert("E", F->Path("usb"));
    QVERIFY(QDir().mkpath(F->Path("usb")));
    // The backup folder is created for D: and not for E:. That difference gives the two results
    // below: the backup folder itself for D:, and the bare drive for E:.
    QVERIFY(QDir().mkpath(F->Path("d") + Root));
    FOptions->DatabaseBackup->TimerBackupUsed = true;
    FOptions->DatabaseBackup->TimerBackupDisk2 = "E:";
    TDlgDatabaseBackupSetting dlg(nullptr, FOptions.get());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(dlg.btnOpenTimerDisk2, Qt::LeftButton);
    QCOMPARE(FOpened, QStringList{F->Path("usb")});
    QTest::mouseClick(dlg.btnOpenDisk0, Qt::LeftButton);
    QCOMPARE(FOpened.last(), F->Path("d") + Root);
    QTest::mouseClick(dlg.btnOpenTimerDisk1, Qt::LeftButton); // empty combo: nothing
    // Still two entries, the ones of E: and D: above; the click beside the empty combo has added
    // none.
    QCOMPARE(FOpened.size(), 2);
}

void TestBackupUi::mainWindow_hourlyTimerAndCloseMakeBackups()
{
    // Takes away the test's provider and installs the program's own link, so this test runs the
    // environment that the program builds from its Options.ini.
    TDatabaseBackupUtils::SetEnvProvider(nullptr);
    TBackupShellLink::Install();
    // The [Drives] section maps D: and E: to test folders, so the timed copies land on E: there.
    // Nothing in this file switches on the backup on closing.
    WriteText(F->Path("Options.ini"), "[Drives]\r\nD=" + F->Path("d").toUtf8() +
                                          "\r\nE=" + F->Path("e").toUtf8() +
                                          "\r\n[DatabaseBackup]\r\nTimerBackupUsed=1\r\n"
                                          "TimerBackupDisk1=E:\r\n");
    // Both drives are there (plugged in).
    QVERIFY(QDir().mkpath(F->Path("d")) && QDir().mkpath(F->Path("e")));
    const QString eRoot = F->Path("e") + Root;
    {
        TMainForm form;
        QVERIFY(form.IsStartupSuccess);
        // One second before a backup hour, so starting the window makes no timed copy and the
        // first step below is the first one to make one.
        QDateTime now(QDate(2019, 3, 17), QTime(15, 59, 59));
        // The lambda refers to the variable, so each assignment to now moves the program's clock.
        // It stays in force through form.close().
        const TClockOverride clock([&now] { return now; });
        form.show();
        QTRY_VERIFY(!form.FIsFirstActive);
        QTRY_VERIFY(form.MdiArea->activeSubWindow() != nullptr); // database open
        // Each step lists all copies expected so far. 16:00 makes one, 17:00 isn't a backup hour
        // and adds nothing, and 20:00:40 adds one that is named after the full hour, 20时00分00秒,
        // not after the second at which the timer noticed it.
        const QList<std::pair<QTime, QStringList>> steps{
            {QTime(16, 0, 0), {"2019年03月17日/16时00分00秒 定时备份.bak"}},
            {QTime(17, 0, 0), {"2019年03月17日/16时00分00秒 定时备份.bak"}},
            {QTime(20, 0, 40),
             {"2019年03月17日/16时00分00秒 定时备份.bak",
              "2019年03月17日/20时00分00秒 定时备份.bak"}}};
        for (const auto& [time, expected] : steps) {
            now = QDateTime(QDate(2019, 3, 17), time);
            // Waits until the timer has dealt with the hour, where 20:00:40 counts as 20:00.
            // Without this wait the check for 17:00 would pass before the timer had looked at the
            // clock, and would prove nothing.
            QTRY_COMPARE(form.RightTimer1->PreRightDateTime().time(), QTime(time.hour(), 0));
            QCOMPARE(BakFiles(eRoot), expected);
        }
        // The morning hour too, on a day of its own.
        now = QDateTime(QDate(2019, 3, 18), QTime(8, 0, 0));
        QTRY_COMPARE(BakFiles(eRoot).size(), 3);
        QCOMPARE(BakFiles(eRoot).last(), QString("2019年03月18日/08时00分00秒 定时备份.bak"));
        // Started at 12:00:40: the timed backup of 12 o'clock at once.
        now = QDateTime(QDate(2019, 3, 18), QTime(12, 0, 40));
        QTRY_COMPARE(BakFiles(eRoot).size(), 4);
        QCOMPARE(BakFiles(eRoot).last(), QString("2019年03月18日/12时00分00秒 定时备份.bak"));
        form.close();
    }
    // The close made the forced copy on D:.
    QStringList d = BakFiles(F->Path("d") + Root);
    // One copy although the options never asked for a backup on closing. Its time isn't compared,
    // just the kind at the end of the name.
    QCOMPARE(d.size(), 1);
    QVERIFY(d.first().endsWith(" 退出时备份.bak"));
    // Zero sums are fine, as none were entered; the point is that the copy can be opened and
    // counted.
    QVERIFY(TDatabaseRestore::CountRecords(F->Path("d") + Root + "/" + d.first()) >= 0);
    QVERIFY(TMsgBoxSeam::Shown().isEmpty());
    QVERIFY2(F->Watchdog.Unexpected.isEmpty(), qPrintable(F->Watchdog.Unexpected.join("; ")));
}

// Builds a history whose states differ in size: 3 sums at Monday's copy, 3 + 4 = 7 at Tuesday's,
// and 3 + 4 + 5 = 12 in the live file. Every count checked later therefore names exactly one
// state.
void TestBackupUi::restore_bringsBackTheChosenDay()
{
    const QString fdb = F->Path("data.fdb");
    TSession s;
    QCOMPARE(s.Start(fdb), TDatabaseStartResult::dsOK);
    FEnv.FdbFilePath = fdb;
    // The backup code works on the program's open connection, so this can be set only after the
    // session has started.
    FEnv.Connection = s.DB.Connection();
    QVERIFY(InsertSums(s.DB, "周一", 3));
    const QDateTime monday(QDate(2019, 3, 11), QTime(18, 0, 0));
    QVERIFY(TDatabaseBackupUtils::BackupFile(
        TDatabaseBackupUtils::GetCurrentAppBackupFullPath("D:", "退出时备份", monday)));
    QVERIFY(InsertSums(s.DB, "周二", 4));
    QVERIFY(TDatabaseBackupUtils::BackupFile(TDatabaseBackupUtils::GetCurrentAppBackupFullPath(
        "D:", "定时备份", QDateTime(QDate(2019, 3, 12), QTime(8, 0)))));
    QVERIFY(InsertSums(s.DB, "周三", 5));

    TDlgDatabaseRestore dlg(nullptr, &s.DB);
    // The list is there at once; the counts (the engine's tool, off this
    // thread) arrive through the event loop, which has not run yet.
    QCOMPARE(dlg.lstBackups->rowCount(), 2);
    QCOMPARE(dlg.lstBackups->item(0, 4)->text(), QString("统计中…"));
    QCOMPARE(dlg.lstBackups->item(1, 4)->text(), QString("统计中…"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Newest first, with day, time, kind and the sums each holds.
    QCOMPARE(dlg.lstBackups->item(0, 0)->text(), QString("2019年03月12日"));
    QCOMPARE(dlg.lstBackups->item(0, 2)->text(), QString("定时备份"));
    QTRY_COMPARE(dlg.lstBackups->item(0, 4)->text(), QString("7"));
    QCOMPARE(dlg.lstBackups->item(1, 1)->text(), QString("18:00:00"));
    QTRY_COMPARE(dlg.lstBackups->item(1, 4)->text(), QString("3"));
    // The list behind the table has the same order as its rows, so entry 1 is Monday's copy in
    // both.
    QCOMPARE(dlg.Backups().at(1).Records, 3);
    dlg.lstBackups->selectRow(1);
    // Queued before the click, because the message box comes up while the click is still being
    // handled.
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Information);
    // The rows of Monday are back, on the program's own connection.
    QVERIFY(s.DB.IsConnected());
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 3);
    // Together with the total of 3 above, this shows that Monday's rows are back and that none of
    // Tuesday's or Wednesday's are left.
    QCOMPARE(s.DB.DoSelect_ScalarInt("select count(*) from t_001_Sum where Title like '周一%'"), 3);
    // The replaced file is kept as a backup, with all twelve sums.
    const QString before = F->Path("d") + Root + "/2019年03月17日/09时30分00秒 恢复前备份.bak";
    QVERIFY(TMsgBoxSeam::Shown().first().Text.contains(before));
    QCOMPARE(TDatabaseRestore::CountRecords(before), 12);
    // The working name used while the files are exchanged must be gone after a successful restore.
    QVERIFY(!QFile::exists(fdb + ".before-restore"));
    // And the program goes on saving into the restored file.
    QVERIFY(InsertSums(s.DB, "之后", 1));
}

void TestBackupUi::restore_refusesAFileOfAnotherKind_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text file named .bak") << QByteArray("not a database");
    QTest::newRow("empty file") << QByteArray();
}

void TestBackupUi::restore_refusesAFileOfAnotherKind()
{
    QFETCH(QByteArray, content);
    const QString fdb = F->Path("data.fdb");
    TSession s;
    QCOMPARE(s.Start(fdb), TDatabaseStartResult::dsOK);
    FEnv.FdbFilePath = fdb;
    FEnv.Connection = s.DB.Connection();
    QVERIFY(InsertSums(s.DB, "今天", 2));
    // Folder and name follow the pattern of a real backup, so the file is listed like one and its
    // content is the sole ground for refusing it.
    const QString bak = F->Path("d") + Root + "/2019年03月16日/10时00分00秒 退出时备份.bak";
    QVERIFY(QDir().mkpath(QFileInfo(bak).path()));
    WriteText(bak, content);

    TDlgDatabaseRestore dlg(nullptr, &s.DB);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.lstBackups->rowCount(), 1);
    // The unreadable file stays in the list with this text in place of a number; it can still be
    // selected, and the refusal comes after the click.
    QTRY_COMPARE(dlg.lstBackups->item(0, 4)->text(), QString("无法读取"));
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    QVERIFY(dlg.isVisible()); // the user may choose another copy
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Critical);
    QVERIFY(TMsgBoxSeam::Shown().first().Text.contains("不是本软件的数据库备份"));
    QVERIFY(TMsgBoxSeam::Shown().first().Text.contains("数据库未做任何改动"));
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 2);
    // The file was refused before the program made its copy of the current data, so the folder
    // holds just the bad file.
    QCOMPARE(BakFiles(F->Path("d") + Root).size(), 1); // no 恢复前备份 either
    dlg.reject();
}

// A failed check here returns from this helper and not from the calling test, which is why each
// caller asks QTest::currentTestFailed() right afterwards. FEnv describes the local file first and
// the server's database from the middle on.
void TestBackupUi::StartShared(TServerSession& ASession, const QString& AAddress)
{
    const QString path = FServer.DatabasePath(QString("shared%1.fdb").arg(++FDatabases));
    QString error;
    QVERIFY2(TFbServices::RestoreFromFile(FAdmin, FEmptyFbk, path, false, &error),
             qPrintable(error));
    QCOMPARE(ASession.StartAt(AAddress.isEmpty() ? FServer.Server() : AAddress, FServer.Password(),
                              path),
             TDatabaseStartResult::dsOK);
    {
        // A copy of the local file from before the switch to the server.
        TSession local;
        QCOMPARE(local.Start(F->Path("data.fdb")), TDatabaseStartResult::dsOK);
        QVERIFY(InsertSums(local.DB, "本机", 2));
        FEnv.FdbFilePath = F->Path("data.fdb");
        FEnv.Connection = local.DB.Connection();
        // With the local connection in FEnv this gives a .bak with 2 sums, dated one day before
        // the server's backup, so it's listed second in the restore window.
        QVERIFY(TDatabaseBackupUtils::BackupFile(TDatabaseBackupUtils::GetCurrentAppBackupFullPath(
            "D:", "退出时备份", QDateTime(QDate(2019, 3, 10), QTime(18, 0)))));
    }
    TAnyDB::SetGlobal(&ASession.DB); // the program's database, as the restore window finds it
    // Until here FEnv held the connection of the local session, which ended with the block above.
    // It must be replaced before the next backup, and the new one also turns the file type from
    // .bak into .fbk.
    FEnv.Connection = ASession.DB.Connection();
    QVERIFY(InsertSums(ASession.DB, "周一", 3));
    const QString fbk = TDatabaseBackupUtils::GetCurrentAppBackupFullPath(
        "D:", "定时备份", QDateTime(QDate(2019, 3, 11), QTime(18, 0)));
    QCOMPARE(fbk, MondayFbk());
    QVERIFY2(TDatabaseBackupUtils::BackupFile(fbk, &error), qPrintable(error));
    // Comes after the backup, so the live database has 4 sums and the backup 3: the titles show
    // whether a restore took place.
    QVERIFY(InsertSums(ASession.DB, "周二", 1));
}

// Must be called before the click on 恢复: the login is modal, so the click doesn't return until the
// handler below has closed it. AHint is written while that window is open and has to live that
// long.
void TestBackupUi::AnswerLogin(const QString& APassword, bool ACancel, QString* AHint)
{
    // Announces the coming window to the watchdog; the handler withdraws this as soon as the
    // window is there, so a second one would be unexpected again.
    F->Watchdog.Expecting = true;
    OnNextModal([this, APassword, ACancel, AHint](QWidget* AModal) {
        F->Watchdog.Expecting = false;
        auto* login = qobject_cast<TDlgServerAdminLogin*>(AModal);
        QVERIFY(login);
        QCOMPARE(login->windowTitle(), QString("服务器管理员登录"));
        QCOMPARE(login->edtAdminUser->text(), QString("SYSDBA"));
        QCOMPARE(login->edtAdminUser->accessibleName(), QString("用户名"));
        QCOMPARE(login->edtAdminPassword->accessibleName(), QString("密码"));
        QCOMPARE(login->edtAdminPassword->echoMode(), QLineEdit::Password);
        if (AHint)
            *AHint = login->lblAdminHint->text();
        if (ACancel) {
            QTest::mouseClick(login->btnCancel, Qt::LeftButton);
            return;
        }
        QTest::keyClicks(login->edtAdminPassword, APassword);
        QTest::mouseClick(login->btnOK, Qt::LeftButton);
    });
}

void TestBackupUi::restore_serverBackupOverTheSharedDatabase()
{
    TServerSession s;
    StartShared(s);
    QVERIFY(!QTest::currentTestFailed());
    // Emptied and given a single new sum, the live database holds 1 row against 3 in the backup,
    // so the restored state and the saved previous state can't be confused.
    QVERIFY(ExecDdl(s.DB, "delete from T_001_SUM where SUMID > 0"));
    QVERIFY(InsertSums(s.DB, "之后", 1));

    // No database is passed, so the window works with the global one that StartShared() has set.
    TDlgDatabaseRestore dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Both kinds in one list, newest first; a server's backup is not counted.
    QCOMPARE(dlg.lstBackups->rowCount(), 2);
    QCOMPARE(dlg.lstBackups->item(0, 0)->text(), QString("2019年03月11日"));
    QCOMPARE(dlg.lstBackups->item(0, 4)->text(), QString("未统计"));
    QCOMPARE(dlg.lstBackups->item(0, 5)->text(), MondayFbk());
    QCOMPARE(dlg.lstBackups->item(1, 0)->text(), QString("2019年03月10日"));
    QTRY_COMPARE(dlg.lstBackups->item(1, 4)->text(), QString("2"));
    QVERIFY(dlg.btnRestoreToFile->isEnabled());
    dlg.lstBackups->selectRow(1);
    QVERIFY(!dlg.btnRestoreToFile->isEnabled()); // a copy is a database file already
    dlg.lstBackups->selectRow(0);

    QString hint;
    AnswerLogin(FServer.Password(), false, &hint);
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY2(hint.contains(FServer.Server() + ":" + s.Dm.FDConnection1.Param("Database")),
             qPrintable(hint));
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    const TMsgBoxSeam::TShown shown = TMsgBoxSeam::Shown().first();
    QCOMPARE(shown.Icon, QMessageBox::Information);
    const QString before = F->Path("d") + Root + "/2019年03月17日/09时30分00秒 恢复前备份.fbk";
    QCOMPARE(shown.Text, "数据库已恢复为备份：\r\n" + MondayFbk() +
                             "\r\n\r\n恢复前的数据已另存为：\r\n" + before);
    // Monday's sums are back, on the program's own connection, open again.
    QVERIFY(s.DB.IsConnected());
    QCOMPARE(SumTitles(s.DB), (QStringList{"周一-0", "周一-1", "周一-2"}));
    // The replaced database is kept as a backup of its own.
    QString error;
    // A server's backup can't be counted as it is, so it's first restored into a local file. The 1
    // sum found there is the one entered after the delete.
    QVERIFY2(TDatabaseRestore::RestoreToFile(before, F->Path("before.fdb"), &error),
             qPrintable(error));
    QCOMPARE(TDatabaseRestore::CountRecords(F->Path("before.fdb")), 1);
    // And the program goes on saving into the restored database.
    QVERIFY(InsertSums(s.DB, "之后", 1));
}

void TestBackupUi::restore_sharedDatabaseStaysAsItWas_data()
{
    QTest::addColumn<int>("row");             // 0: the .fbk, 1: the copy of data.fdb
    QTest::addColumn<QString>("password");    // "-": no login asked, "": Cancel, "*": the right one
    QTest::addColumn<bool>("otherAttached");  // another program on the database
    QTest::addColumn<QString>("start");       // of the message; empty: none shown
    QTest::addColumn<QString>("serverWords"); // the server's, in the message
    QTest::addColumn<int>("backups");         // on D: afterwards
    // Two backups on D: come from StartShared(), the .fbk and the older .bak. Where the count
    // stays 2, the restore ended before the current data was saved; the row with another program
    // reaches that step, so it expects 3.
    QTest::newRow("login cancelled") << 0 << "" << false << ""
                                     << "" << 2;
    QTest::newRow("wrong administrator password")
        << 0 << "Wrong-password-7" << false << "无法以管理员身份登录数据库服务器："
        << "user name and password" << 2;
    QTest::newRow("another program attached") // after the 恢复前备份
        << 0 << "*" << true << "数据库服务器拒绝了恢复："
        << "database might be in use" << 3;
    QTest::newRow("copy of the local file") << 1 << "-" << false
                                            << "现在使用的是数据库服务器上的共享数据库，本机数据库"
                                               "文件的备份（.bak）不能恢复到服务器上。"
                                            << "" << 2;
}

void TestBackupUi::restore_sharedDatabaseStaysAsItWas()
{
    QFETCH(int, row);
    QFETCH(QString, password);
    QFETCH(bool, otherAttached);
    QFETCH(QString, start);
    QFETCH(QString, serverWords);
    QFETCH(int, backups);
    TServerSession s;
    StartShared(s);
    QVERIFY(!QTest::currentTestFailed());
    const QStringList titles = SumTitles(s.DB);
    QCOMPARE(titles.size(), 4);
    // Declared out here rather than inside the condition, so that the second program stays
    // connected while the restore is tried.
    TServerSession other;
    if (otherAttached)
        QCOMPARE(other.Start(FServer, s.Dm.FDConnection1.Param("Database")),
                 TDatabaseStartResult::dsOK);

    TDlgDatabaseRestore dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.lstBackups->selectRow(row);
    // "-" prepares no answer, because no login may appear for a local copy. An empty password
    // becomes Cancel through the second argument, and "*" stands for the server's real password,
    // unknown when the data rows are written.
    if (password != "-")
        AnswerLogin(password == "*" ? FServer.Password() : password, password.isEmpty());
    // A row without a message queues no answer, and the count below must then be 0.
    if (!start.isEmpty())
        TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    QVERIFY(dlg.isVisible()); // another copy may be chosen
    QCOMPARE(TMsgBoxSeam::Shown().size(), start.isEmpty() ? 0 : 1);
    if (!start.isEmpty()) {
        const TMsgBoxSeam::TShown shown = TMsgBoxSeam::Shown().first();
        QCOMPARE(shown.Icon, QMessageBox::Critical);
        QVERIFY2(shown.Text.startsWith(start) && shown.Text.endsWith("数据库未做任何改动。"),
                 qPrintable(shown.Text));
        QVERIFY2(shown.Text.contains(serverWords), qPrintable(shown.Text));
        // Neither the right password nor the mistyped one may reach the user's screen through the
        // server's words.
        QVERIFY(!shown.Text.contains(FServer.Password()) &&
                !shown.Text.contains("Wrong-password-7"));
    }
    QVERIFY(s.DB.IsConnected());
    // Same titles in the same order, so nothing was replaced, and the program's connection still
    // serves queries after each of these outcomes.
    QCOMPARE(SumTitles(s.DB), titles);
    QCOMPARE(BackupCount(F->Path("d") + Root), backups);
    dlg.reject();
}

void TestBackupUi::restore_serverBackupIntoALocalFile_data()
{
    QTest::addColumn<QString>("target"); // "new", "existing", or "" when the choice is cancelled
    QTest::addColumn<int>("flag");       // of the message; 0: none
    QTest::newRow("new file") << "new" << 64;
    QTest::newRow("existing file") << "existing" << 48;
    QTest::newRow("choice cancelled") << "" << 0;
}

void TestBackupUi::restore_serverBackupIntoALocalFile()
{
    QFETCH(QString, target);
    QFETCH(int, flag);
    TServerSession s;
    StartShared(s);
    QVERIFY(!QTest::currentTestFailed());
    const QString file = F->Path("查看/周一.fdb");
    QVERIFY(QDir().mkpath(F->Path("查看")));
    // A recognisable content, so that the check at the end can tell that the user's file wasn't
    // overwritten.
    if (target == "existing")
        WriteText(file, "keep");
    QStringList suggested;
    // Takes the place of the file dialog and notes the name it was offered. An empty result means
    // that the user cancelled, and then neither a file nor a message may follow.
    TDlgDatabaseRestore::SetSaveFileAsker([&](QWidget*, const QString& ASuggested) {
        suggested << ASuggested;
        return target.isEmpty() ? QString() : file;
    });

    TDlgDatabaseRestore dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    if (flag)
        TMsgBoxSeam::SetNextAnswer(1);
    // Nothing was selected before, so the button works on the first row, the newest backup, which
    // is Monday's .fbk.
    QTest::mouseClick(dlg.btnRestoreToFile, Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    // The suggestion joins the day folder and the file name with a space and changes .fbk to .fdb,
    // placed directly on D:. It must be offered once, also when the choice is cancelled.
    QCOMPARE(suggested, QStringList{F->Path("d") + "/2019年03月11日 18时00分00秒 定时备份.fdb"});
    QCOMPARE(TMsgBoxSeam::Shown().size(), flag ? 1 : 0);
    if (flag)
        QCOMPARE(TMsgBoxSeam::Shown().first().Flag, flag);
    if (target == "new") {
        QVERIFY(TMsgBoxSeam::Shown().first().Text.contains("其中有3条求和记录。"));
        // Opened as the program opens its own database, which proves more than the number in the
        // message: the restored file is a complete database with Monday's three titles.
        TSession restored;
        QCOMPARE(restored.Start(file), TDatabaseStartResult::dsOK);
        QCOMPARE(SumTitles(restored.DB), (QStringList{"周一-0", "周一-1", "周一-2"}));
    } else if (target == "existing") {
        QCOMPARE(ReadText(file), QString("keep"));
    } else {
        QVERIFY(!QFile::exists(file));
    }
    // The shared database itself is untouched.
    QCOMPARE(SumTitles(s.DB).size(), 4);
    dlg.reject();
}

void TestBackupUi::restore_serverBackupOverTheLocalFile()
{
    // Back on the local file, a server's backup replaces data.fdb like a copy.
    const QString fdb = F->Path("data.fdb");
    TSession s;
    QCOMPARE(s.Start(fdb), TDatabaseStartResult::dsOK);
    FEnv.FdbFilePath = fdb;
    FEnv.Connection = s.DB.Connection();
    QVERIFY(InsertSums(s.DB, "服务器", 3));
    // Just the user is filled in. The backup is taken from the local data.fdb but stored under the
    // name and type that a server's backup has, with the 3 sums entered so far.
    TFbServiceLogin embedded;
    embedded.User = "SYSDBA";
    QString error;
    QVERIFY2(TDatabaseBackupUtils::BackupServerDatabase(FEnv, embedded, fdb, MondayFbk(), &error),
             qPrintable(error));
    QVERIFY(InsertSums(s.DB, "本机", 2));

    TDlgDatabaseRestore dlg(nullptr, &s.DB);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.lstBackups->rowCount(), 1);
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton); // no login: nothing on a server
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Information);
    QVERIFY(s.DB.IsConnected());
    QCOMPARE(SumTitles(s.DB), (QStringList{"服务器-0", "服务器-1", "服务器-2"}));
    const QString before = F->Path("d") + Root + "/2019年03月17日/09时30分00秒 恢复前备份.bak";
    // The replaced file had 3 + 2 = 5 sums. Its copy is a .bak again, because the program works on
    // a local file here, although an .fbk was restored.
    QCOMPARE(TDatabaseRestore::CountRecords(before), 5);
}

// The program reaches the server through a relay that later goes silent, so the backup would wait
// without end if the cancel button didn't stop it. Afterwards nothing of the attempt may remain.
void TestBackupUi::serverBackup_cancelInItsWindowEndsASilentServer()
{
    TTcpRelay relay(quint16(FServer.Port()));
    QVERIFY(relay.Port() != 0);
    const QString path = FServer.DatabasePath(QString("shared%1.fdb").arg(++FDatabases));
    QString error;
    QVERIFY2(TFbServices::RestoreFromFile(FAdmin, FEmptyFbk, path, false, &error),
             qPrintable(error));
    TServerSession s;
    QCOMPARE(s.StartAt(QString("127.0.0.1/%1").arg(relay.Port()), FServer.Password(), path),
             TDatabaseStartResult::dsOK);
    FEnv.Connection = s.DB.Connection();
    TBackupShellLink::AddProgressWindow(FEnv);
    // Comes after the program has connected, and holds up new connections only: the open one keeps
    // working, as the insert at the end shows, while the backup's own connection gets no answer.
    relay.StallNew(true); // the server no longer answers the backup
    // The window comes after a second, with 取消, while this thread goes on.
    QString label;
    QString button;
    F->Watchdog.Expecting = true;
    OnNextModal([&](QWidget* AModal) {
        auto* progress = qobject_cast<QProgressDialog*>(AModal);
        QVERIFY(progress);
        // Copied out, because the window is gone when the texts are compared after BackupFile()
        // has returned.
        label = progress->labelText();
        QCOMPARE(progress->accessibleName(), label);
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        button = cancel->text();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    const QString dest = TDatabaseBackupUtils::GetCurrentAppBackupFullPath(
        "D:", "定时备份", QDateTime(QDate(2019, 3, 17), QTime(12, 0)));
    // Returns false for a cancelled backup, and the reason tells cancelling apart from a failure
    // of the server.
    QVERIFY(!TDatabaseBackupUtils::BackupFile(dest, &error));
    F->Watchdog.Expecting = false;
    QCOMPARE(label, QString("正在备份数据库，请稍候……"));
    QCOMPARE(button, QString("取消"));
    QCOMPARE(error, TDatabaseBackupUtils::CancelledReason());
    // Proves that a connection was really held up by the relay, so the backup didn't fail earlier
    // for some other cause.
    QVERIFY(relay.Stalled() > 0);
    QCOMPARE(BackupCount(F->Path("d")), 0);
    QVERIFY(QDir(QFileInfo(dest).path()).entryList(QDir::Files).isEmpty()); // no part left
    // A cancelled backup has to release the busy state, or the program would go on believing that
    // one is running.
    QVERIFY(!TDatabaseBackupUtils::IsBusy());
    // The program's own connection was never touched.
    QVERIFY(InsertSums(s.DB, "之后", 1));
}

// If the line breaks once the server has the whole backup, the program can't know whether the
// restore was finished. Its message must then be a warning that claims neither success nor an
// unchanged database, and must name the copy made before.
void TestBackupUi::restore_connectionLostWhileTheServerRestoresIsNoRefusal()
{
    TTcpRelay relay(quint16(FServer.Port()));
    QVERIFY(relay.Port() != 0);
    TServerSession s;
    StartShared(s, QString("127.0.0.1/%1").arg(relay.Port()));
    QVERIFY(!QTest::currentTestFailed());
    TDlgDatabaseRestore dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.lstBackups->selectRow(0);
    AnswerLogin(FServer.Password());
    // The reopen's own box comes first when the database does not open.
    TMsgBoxSeam::SetNextAnswer(1);
    // Two answers for what may be one box or two, which is why the checks below ask for at least
    // one box and look at the last.
    TMsgBoxSeam::SetNextAnswer(1);
    // Every connection goes about when the backup file has reached the
    // server: the restore may have ended there or not.
    relay.CutAfterUpload(QFileInfo(MondayFbk()).size());
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    QVERIFY(!TMsgBoxSeam::Shown().isEmpty());
    const TMsgBoxSeam::TShown shown = TMsgBoxSeam::Shown().last();
    QCOMPARE(shown.Icon, QMessageBox::Warning);
    QVERIFY2(shown.Text.startsWith("无法确定恢复是否完成"), qPrintable(shown.Text));
    QVERIFY2(!shown.Text.contains("未做任何改动"), qPrintable(shown.Text));
    const QString before = F->Path("d") + Root + "/2019年03月17日/09时30分00秒 恢复前备份.fbk";
    QVERIFY2(shown.Text.contains(before), qPrintable(shown.Text));
    // The copy of the data from before the restore must really exist, since after an unknown
    // outcome the message sends the user to it.
    QVERIFY(QFileInfo(before).size() > 0);
    dlg.reject();
}

// The test class with its Q_OBJECT stands in a .cpp file, so the generated moc code has to be
// included at the end, after the class is complete; the private slots are found through it.
QTEST_MAIN(TestBackupUi)
#include "tst_backup_ui.moc"
