// The options store on real files in a temporary folder: key names, value
// forms, the delete-on-default rule and the window record, a read-only
// program folder, repeated sections and an Options.ini in the GBK code page.
//
// Run with "--save-as-other-user <ini>" the program saves changed options to
// that file as a user without root's right to write anywhere, so a folder's
// permissions count also when the tests run as root.

#include "msg_recorder.h"
#include "options/ini_file.h"
#include "options/options.h"
#include "util/number_text.h"

#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty string when the file cannot be opened, so a missing file passes a "does not
// contain" check; tests pair such checks with a successful save or a positive check. Line ends
// arrive as stored, because the file is not opened in text mode.
QString ReadAll(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Replaces whatever the file held. A failed QVERIFY leaves just this helper, so the calling test
// records the failure but runs on. The file is closed, and so flushed, when f goes out of scope.
void WriteAll(const QString& APath, const QByteArray& ABytes)
{
    QFile f(APath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

} // namespace

// Checks TOptions and TIniFile against real files. A typical test fills one TOptions, saves it,
// looks at the raw text, and loads a second TOptions from the same path, so that values can come
// from the file alone. The constructor takes the path, a kitlet name that prefixes the window
// keys, and a number. The tests share one temporary folder; init() clears its Options.ini, while
// tests that need other folders make their own below it.
class TestOptions : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object in main, and is deleted with its contents at the end.
    QTemporaryDir FDir;
    QString IniPath() const { return FDir.filePath(QStringLiteral("Options.ini")); }

private slots:
    void fileAndText_readAlike_data();
    void fileAndText_readAlike();
    void init();
    void cleanup();
    void fullDisk_keepsTheWholeOldFile();
    void firstRun_writesMainKeys_andNoBackupKeys();
    void roundTrip_keepsEveryValue();
    void backupKeys_deletedWhenBackToDefault();
    void databaseSection_onlyWhenAServerIsChosen();
    void unreadableValues_readAsDefault_data();
    void unreadableValues_readAsDefault();
    void keys_compareWithoutCase_andForeignLinesStay();
    void sumSection_onlyForTheSumKitlet();
    void dateTime_storedAsDayNumber();
    void dateTime_usesUserDecimalSeparator();
    void windowRecord_keepsNormalBoundsWhileMaximized();
    void restorePosition_data();
    void restorePosition();
    void unwritableFile_reportsFailure();
    void readOnlyFolder_fileStillWrittenInPlace_data();
    void readOnlyFolder_fileStillWrittenInPlace();
    void repeatedSections_writeAndDeleteEveryOccurrence();
    void gbkFile_roundTripKeepsForeignBytes();
    void fileSizeLimit_data();
    void fileSizeLimit();
};

void TestOptions::init()
{
    // The result is ignored, since before the first test there is no file to remove.
    QFile::remove(IniPath());
}

void TestOptions::cleanup()
{
    // The separator is shared by the whole process. Qt Test calls cleanup() after a failed test as
    // well, so a comma set by one test cannot spoil the number texts of the next.
    TxNumberFormat::ResetDecimalSeparator();
}

void TestOptions::firstRun_writesMainKeys_andNoBackupKeys()
{
    TOptions o(IniPath(), "Sum", 1);
    // Taken before loading, so the install time set by LoadFromIni can be compared with it; two
    // seconds are allowed for a slow machine.
    const QDateTime before = QDateTime::currentDateTime();
    o.LoadFromIni();
    // Reading sets the install time to now when the file has none.
    QVERIFY(qAbs(o.Main->InstallDateTime.secsTo(before)) <= 2);
    QCOMPARE(o.Main->LaunchCount, 0);
    QVERIFY(!QFile::exists(IniPath())); // reading never creates the file

    o.Main->TerminatedDateTime = QDateTime::currentDateTime();
    o.Main->LaunchCount += 1;
    QVERIFY(o.SaveToIni());

    const QString text = ReadAll(IniPath());
    QVERIFY2(text.startsWith("[Main]\r\nInstallDateTime="), qPrintable(text));
    QVERIFY(text.contains("\r\nLaunchCount=1\r\n"));
    QVERIFY(text.contains("\r\nLastModuleID=0\r\n"));
    // The keys carry the kitlet's name, which lets several kitlets keep their windows in one
    // section.
    QVERIFY(text.contains("[FormPosition]\r\nSum_IsMaximized=0\r\nSum_NormalWect_Left=0\r\n"));
    QVERIFY(text.contains("[Sum]\r\nLastMemoSumID=0\r\n"));
    // The backup options still hold their defaults, and such keys are left out of the file.
    QVERIFY(!text.contains("Backup"));

    TOptions again(IniPath(), "Sum", 1);
    again.LoadFromIni();
    QCOMPARE(again.Main->LaunchCount, 1);
    // The time passes through a day number written as text, so a difference of one millisecond is
    // accepted.
    QVERIFY(qAbs(again.Main->InstallDateTime.msecsTo(o.Main->InstallDateTime)) <= 1);
    QVERIFY(qAbs(again.Main->InstallDateTime.secsTo(again.Main->TerminatedDateTime)) <= 2);
}

void TestOptions::roundTrip_keepsEveryValue()
{
    TOptions o(IniPath(), "Sum", 1);
    // The 250 ms show that fractions of a second survive the day number.
    o.Main->InstallDateTime = QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9, 250));
    o.Main->TerminatedDateTime = QDateTime(QDate(2026, 1, 2), QTime(23, 59, 58));
    o.Main->LaunchCount = 17;
    o.Main->LastModuleID = 3;
    o.MainFormPosition->IsMaximized = true;
    // The order is left, top, width, height.
    o.MainFormPosition->NormalWect = TWect{10, 20, 800, 600};
    o.DatabaseBackup->TimerBackupUsed = true;
    o.DatabaseBackup->TimerBackupDisk1 = "E:";
    o.DatabaseBackup->TimerBackupDisk2 = "备份盘";
    o.DatabaseBackup->ExitingBackupUsed = true;
    o.DatabaseBackup->ExitingBackupDisk1 = "F:";
    o.Sum->LastGridSumID = 42;
    QVERIFY(o.SaveToIni());

    TOptions r(IniPath(), "Sum", 1);
    r.LoadFromIni();
    QCOMPARE(r.Main->InstallDateTime, o.Main->InstallDateTime);
    QCOMPARE(r.Main->TerminatedDateTime, o.Main->TerminatedDateTime);
    QCOMPARE(r.Main->LaunchCount, 17);
    QCOMPARE(r.Main->LastModuleID, 3);
    QCOMPARE(r.MainFormPosition->IsMaximized, true);
    QCOMPARE(r.MainFormPosition->NormalWect, (TWect{10, 20, 800, 600}));
    QCOMPARE(r.DatabaseBackup->TimerBackupUsed, true);
    QCOMPARE(r.DatabaseBackup->TimerBackupDisk1, QString("E:"));
    QCOMPARE(r.DatabaseBackup->TimerBackupDisk2, QString("备份盘"));
    QCOMPARE(r.DatabaseBackup->ExitingBackupUsed, true);
    QCOMPARE(r.DatabaseBackup->ExitingBackupDisk1, QString("F:"));
    // Never set, so no key is written and it reads back empty. QString treats null and empty as
    // equal here.
    QCOMPARE(r.DatabaseBackup->ExitingBackupDisk2, QString());
    QCOMPARE(r.Sum->LastGridSumID, 42);
}

void TestOptions::backupKeys_deletedWhenBackToDefault()
{
    TOptions o(IniPath(), "Sum", 1);
    o.DatabaseBackup->TimerBackupUsed = true;
    o.DatabaseBackup->TimerBackupDisk1 = "E:";
    QVERIFY(o.SaveToIni());
    QString text = ReadAll(IniPath());
    // Two of the backup options differ from their defaults, and just those two keys appear.
    QVERIFY(text.contains("[DatabaseBackup]\r\nTimerBackupUsed=1\r\nTimerBackupDisk1=E:\r\n"));
    QVERIFY(!text.contains("ExitingBackupUsed"));

    // Setting one value back must remove its key and leave the neighbour's alone; a key that
    // stayed would bring the old value back at the next load.
    o.DatabaseBackup->TimerBackupUsed = false;
    QVERIFY(o.SaveToIni());
    text = ReadAll(IniPath());
    QVERIFY(!text.contains("TimerBackupUsed"));
    QVERIFY(text.contains("TimerBackupDisk1=E:"));

    o.DatabaseBackup->TimerBackupDisk1.clear();
    QVERIFY(o.SaveToIni());
    text = ReadAll(IniPath());
    QVERIFY(!text.contains("TimerBackupDisk1"));
    // Main keys are always written, also when they hold their defaults.
    QVERIFY(text.contains("LastModuleID=0"));
}

void TestOptions::databaseSection_onlyWhenAServerIsChosen()
{
    {
        TOptions o(IniPath(), "Sum", 1);
        QVERIFY(o.SaveToIni());
        // The closing bracket in the search keeps [DatabaseBackup] from counting as a match.
        QVERIFY(!ReadAll(IniPath()).contains("Database]"));
        o.Database->Server = "db.example/3051";
        o.Database->Database = "/srv/motong/sum.fdb";
        o.Database->User = "KASSE1";
        // The same object saves twice: the first save leaves the section out, this one adds it.
        QVERIFY(o.SaveToIni());
    }
    const QString text = ReadAll(IniPath());
    QVERIFY2(text.contains("[Database]\r\nServer=db.example/3051\r\n"
                           "Database=/srv/motong/sum.fdb\r\nUser=KASSE1\r\n"),
             qPrintable(text));
    QVERIFY(!text.contains("Password", Qt::CaseInsensitive));
    TOptions back(IniPath(), "Sum", 1);
    back.LoadFromIni();
    QCOMPARE(back.Database->Server, QString("db.example/3051"));
    QCOMPARE(back.Database->Database, QString("/srv/motong/sum.fdb"));
    QCOMPARE(back.Database->User, QString("KASSE1"));
    // Back to the embedded database: the keys go.
    back.Database->Server.clear();
    back.Database->Database.clear();
    back.Database->User.clear();
    // Saving through the object that loaded the values must remove the keys from the file, not
    // merely skip writing them.
    QVERIFY(back.SaveToIni());
    QVERIFY(!ReadAll(IniPath()).contains("Server="));
}

void TestOptions::unreadableValues_readAsDefault_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("launchCount");
    QTest::addColumn<bool>("timerUsed");

    QTest::newRow("letters") << QByteArray("[Main]\nLaunchCount=abc\n") << 0 << false;
    // A fraction is not cut down to 2; the whole value is refused and the default 0 stands.
    QTest::newRow("fraction") << QByteArray("[Main]\nLaunchCount=2.5\n") << 0 << false;
    // Above 2147483647, the largest int. The value is neither wrapped nor clamped.
    QTest::newRow("too large") << QByteArray("[Main]\nLaunchCount=99999999999\n") << 0 << false;
    // Blanks around the key and around the value are both ignored. The rows here end their lines
    // with \n alone, so that form must be readable too.
    QTest::newRow("blanks around") << QByteArray("[Main]\nLaunchCount = 12 \n") << 12 << false;
    QTest::newRow("negative") << QByteArray("[Main]\nLaunchCount=-3\n") << -3 << false;
    QTest::newRow("bool any non-zero")
        << QByteArray("[DatabaseBackup]\nTimerBackupUsed=7\n") << 0 << true;
    // A flag is read as a number, so a word such as yes gives the default, false.
    QTest::newRow("bool text") << QByteArray("[DatabaseBackup]\nTimerBackupUsed=yes\n") << 0
                               << false;
}

void TestOptions::unreadableValues_readAsDefault()
{
    QFETCH(QByteArray, line);
    QFETCH(int, launchCount);
    QFETCH(bool, timerUsed);
    WriteAll(IniPath(), line);
    TOptions o(IniPath(), "Sum", 1);
    o.LoadFromIni();
    QCOMPARE(o.Main->LaunchCount, launchCount);
    QCOMPARE(o.DatabaseBackup->TimerBackupUsed, timerUsed);
}

void TestOptions::keys_compareWithoutCase_andForeignLinesStay()
{
    // Section and key are in lower case and differ from the names the store uses, with a comment
    // and an unknown key around them.
    WriteAll(IniPath(), "; kept comment\r\n[main]\r\nlaunchcount=5\r\nForeign=x\r\n\r\n"
                        "[Other]\r\nKey=value\r\n");
    TOptions o(IniPath(), "Sum", 1);
    o.LoadFromIni();
    QCOMPARE(o.Main->LaunchCount, 5);
    o.Main->LaunchCount = 6;
    QVERIFY(o.SaveToIni());
    const QString text = ReadAll(IniPath());
    // The old spelling of section and key stays and the value alone changes. Main keys that were
    // missing must not push in before the lines already there.
    QVERIFY2(text.startsWith("; kept comment\r\n[main]\r\nlaunchcount=6\r\nForeign=x\r\n"),
             qPrintable(text));
    // A lookup that minded case would have added a second LaunchCount line.
    QCOMPARE(text.count("aunchcount=", Qt::CaseInsensitive), 1);
    QVERIFY(text.contains("[Other]\r\nKey=value\r\n"));
}

void TestOptions::sumSection_onlyForTheSumKitlet()
{
    WriteAll(IniPath(), "[Sum]\r\nLastMemoSumID=9\r\n");
    TOptions other(IniPath(), "SayMoney", 2);
    other.LoadFromIni();
    // The file holds 9, but a store made for another kitlet does not read the [Sum] section.
    QCOMPARE(other.Sum->LastMemoSumID, 0);
    QVERIFY(other.SaveToIni());
    QVERIFY(ReadAll(IniPath()).contains("SayMoney_IsMaximized=0"));
    // LastMemoSumID is already in the file and would prove nothing. A save of this section would
    // also write LastGridSumID, so its absence shows that the section was left alone.
    QVERIFY(!ReadAll(IniPath()).contains("LastGridSumID"));

    TOptions sum(IniPath(), "Sum", 1);
    sum.LoadFromIni();
    // The 9 has survived the other kitlet's save.
    QCOMPARE(sum.Sum->LastMemoSumID, 9);
}

void TestOptions::dateTime_storedAsDayNumber()
{
    TOptions o(IniPath(), "Sum", 1);
    o.Main->InstallDateTime = QDateTime(QDate(2026, 12, 13), QTime(18, 0));
    // Midnight of the day the count starts from, so the number is 0 and is written without a
    // fraction.
    o.Main->TerminatedDateTime = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QVERIFY(o.SaveToIni());
    const QString text = ReadAll(IniPath());
    // 2026-12-13 is day 46369 after 1899-12-30; 18:00 is three quarters of a day.
    QVERIFY2(text.contains("InstallDateTime=46369.75\r\n"), qPrintable(text));
    QVERIFY(text.contains("TerminatedDateTime=0\r\n"));
    // The text keeps 15 significant digits. A day number such as 46369 uses five of them, which
    // leaves ten decimals, steps of about 0.009 ms.
    QCOMPARE(TIniFile::FloatToText(1.0 / 3.0), QString("0.333333333333333"));
}

void TestOptions::dateTime_usesUserDecimalSeparator()
{
    // Changes the separator for the whole process until cleanup() resets it.
    TxNumberFormat::SetDecimalSeparator(QLatin1Char(','));
    TOptions o(IniPath(), "Sum", 1);
    o.Main->InstallDateTime = QDateTime(QDate(2026, 12, 13), QTime(6, 0));
    QVERIFY(o.SaveToIni());
    // Six o'clock is a quarter of a day, hence 46369 and 25 hundredths, written with the comma.
    QVERIFY(ReadAll(IniPath()).contains("InstallDateTime=46369,25\r\n"));
    TOptions r(IniPath(), "Sum", 1);
    r.LoadFromIni();
    QCOMPARE(r.Main->InstallDateTime, o.Main->InstallDateTime);
}

void TestOptions::windowRecord_keepsNormalBoundsWhileMaximized()
{
    TOptions o(IniPath(), "Sum", 1);
    TOptions_MainFormPosition& p = *o.MainFormPosition;
    // The first call stores the bounds of the normal window. The second, with true for maximised,
    // must change the flag alone, or the screen-filling bounds would replace those to go back to.
    p.SaveMainFormSize(QRect(30, 40, 700, 500), false);
    p.SaveMainFormSize(QRect(0, 0, 1280, 770), true);
    QCOMPARE(p.IsMaximized, true);
    QCOMPARE(p.NormalWect, (TWect{30, 40, 700, 500}));
    QVERIFY(o.SaveToIni());

    TOptions r(IniPath(), "Sum", 1);
    r.LoadFromIni();
    QRect bounds;
    bool maximize = false;
    // The size is the area the window has to fit into. The stored bounds and the maximised state
    // come back separately.
    QVERIFY(r.MainFormPosition->RestoreMainFormPosition(QSize(1280, 770), bounds, maximize));
    QCOMPARE(bounds, QRect(30, 40, 700, 500));
    QVERIFY(maximize);
}

void TestOptions::restorePosition_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("restored");

    QTest::newRow("fits") << QRect(10, 10, 800, 600) << false << true;
    // Exactly as large as the area of 1366 by 728, so the limits themselves still count as
    // fitting.
    QTest::newRow("touches the edges") << QRect(0, 0, 1366, 728) << false << true;
    // One edge lies outside, so the bounds are refused, yet the maximised state is still reported.
    QTest::newRow("left -8, maximised") << QRect(-8, 0, 800, 600) << true << false;
    // 600 + 800 = 1400 goes past the width of 1366. In the next row 200 + 600 = 800 goes past the
    // height of 728.
    QTest::newRow("too wide") << QRect(600, 0, 800, 600) << false << false;
    QTest::newRow("too tall") << QRect(0, 200, 800, 600) << false << false;
    // One below the smallest width, 400; the last row does the same for the height.
    QTest::newRow("narrower than 400") << QRect(0, 0, 399, 600) << false << false;
    QTest::newRow("lower than 400") << QRect(0, 0, 600, 399) << true << false;
}

void TestOptions::restorePosition()
{
    QFETCH(QRect, saved);
    QFETCH(bool, maximized);
    QFETCH(bool, restored);
    TOptions_MainFormPosition p("Sum");
    p.NormalWect = TWect{saved.left(), saved.top(), saved.width(), saved.height()};
    p.IsMaximized = maximized;
    // Marker values unlike those of the rows, to show that refused bounds leave the caller's
    // rectangle untouched.
    QRect bounds(1, 2, 3, 4);
    // Starts as the opposite of the expected value, so a call that never sets it fails the check.
    bool maximize = !maximized;
    QCOMPARE(p.RestoreMainFormPosition(QSize(1366, 728), bounds, maximize), restored);
    QCOMPARE(bounds, restored ? saved : QRect(1, 2, 3, 4));
    QCOMPARE(maximize, maximized); // maximising does not depend on the bounds
}

void TestOptions::unwritableFile_reportsFailure()
{
    const QString dirAsFile = FDir.filePath("sub");
    // Opening a folder for writing fails for root as well, so this case needs no change of user or
    // permissions.
    QVERIFY(QDir().mkpath(dirAsFile + "/Options.ini")); // a folder where the file should be
    TOptions o(dirAsFile + "/Options.ini", "Sum", 1);
    o.LoadFromIni();
    QCOMPARE(o.Main->LaunchCount, 0);
    QVERIFY(!o.SaveToIni());
}

// Uid and gid of "nobody", who has no right to write into root's folders.
constexpr uid_t Nobody = 65534;

// Runs in a child process, because root's rights cannot be taken back once given up. The exit code
// is 0 for a successful save, 1 for a failed one and 3 when the user could not be changed. Started
// by an ordinary user, it keeps that user.
int SaveAsOtherUser(const QString& AIni)
{
    // The group has to change first; after setuid the process would no longer have the right to
    // change it.
    if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0))
        return 3;
    // A process that changed its user may not be inspected by the leak
    // checker of a sanitizer build unless it says so.
    prctl(PR_SET_DUMPABLE, 1);
    TOptions o(AIni, "Sum", 1);
    o.LoadFromIni();
    // One change to a key the file already has and one that needs a new section, so the save both
    // replaces and adds lines.
    o.Main->LaunchCount = 7;
    o.DatabaseBackup->TimerBackupUsed = true;
    return o.SaveToIni() ? 0 : 1;
}

void TestOptions::readOnlyFolder_fileStillWrittenInPlace_data()
{
    QTest::addColumn<bool>("fileWritable");
    QTest::newRow("Options.ini writable") << true;
    // This row leaves Options.ini at mode 0444, so a row added after it would fail in WriteAll
    // when the tests do not run as root.
    QTest::newRow("Options.ini read-only too") << false;
}

void TestOptions::readOnlyFolder_fileStillWrittenInPlace()
{
    QFETCH(bool, fileWritable);
    const QByteArray before = "; 用户的注释\r\n[Main]\r\nLaunchCount=2\r\n";
    const QString dir = FDir.filePath("program");
    QVERIFY(QDir().mkpath(dir));
    const QString ini = dir + "/Options.ini";
    WriteAll(ini, before);
    const QByteArray d = QFile::encodeName(dir), f = QFile::encodeName(ini);
    // QTemporaryDir makes its folder accessible to its owner alone, so the child under another
    // user could not reach the file inside.
    QCOMPARE(::chmod(QFile::encodeName(FDir.path()).constData(), 0755), 0);
    // The child will run as Nobody, so folder and file are handed over and the owner's permission
    // bits set below apply to it.
    if (geteuid() == 0) {
        QCOMPARE(::chown(d.constData(), Nobody, Nobody), 0);
        QCOMPARE(::chown(f.constData(), Nobody, Nobody), 0);
    }
    QCOMPARE(::chmod(f.constData(), fileWritable ? 0644 : 0444), 0);
    // Without write permission on the folder no file in it can be created, renamed or removed, so
    // the save has to write into the existing file. The mode goes back to 0755 once the child has
    // ended.
    QCOMPARE(::chmod(d.constData(), 0555), 0);
    QProcess p;
    // Passes the child's output on to this test's own output.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same program again; main() sees the option and calls SaveAsOtherUser instead of
    // the tests.
    p.start(QCoreApplication::applicationFilePath(), {"--save-as-other-user", ini});
    QVERIFY(p.waitForFinished(30000));
    ::chmod(d.constData(), 0755);
    QCOMPARE(p.exitCode(), fileWritable ? 0 : 1); // the failure is reported, not ignored
    const QString text = ReadAll(ini);
    if (fileWritable) {
        QVERIFY2(text.startsWith("; 用户的注释\r\n[Main]\r\n"), qPrintable(text));
        QVERIFY(text.contains("\r\nLaunchCount=7\r\n"));
        QVERIFY(text.contains("[DatabaseBackup]\r\nTimerBackupUsed=1\r\n"));
    } else {
        // A refused save must leave the old bytes as they were.
        QCOMPARE(text.toUtf8(), before);
    }
    // Hidden files are listed as well, so a temporary file left beside Options.ini would be
    // noticed.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"Options.ini"});
}

void TestOptions::repeatedSections_writeAndDeleteEveryOccurrence()
{
    // The section appears twice with different case, and its second copy holds the disk key twice.
    WriteAll(IniPath(), "[DatabaseBackup]\r\nTimerBackupUsed=1\r\n[Other]\r\nx=1\r\n"
                        "[databasebackup]\r\nTimerBackupUsed=1\r\nTimerBackupDisk1=E:\r\n"
                        "timerbackupdisk1=G:\r\n");
    TOptions o(IniPath(), "Sum", 1);
    o.LoadFromIni();
    QVERIFY(o.DatabaseBackup->TimerBackupUsed);
    // The first section of that name lacks the key, so reading goes on to the next one; there the
    // first of the two lines counts, E: and not G:.
    QCOMPARE(o.DatabaseBackup->TimerBackupDisk1, QString("E:"));
    o.DatabaseBackup->TimerBackupUsed = false;
    o.DatabaseBackup->TimerBackupDisk1 = "F:";
    QVERIFY(o.SaveToIni());
    const QString text = ReadAll(IniPath());
    // Both TimerBackupUsed lines must go. If one stayed, the option would read as true again at
    // the next load.
    QVERIFY2(!text.contains("TimerBackupUsed", Qt::CaseInsensitive), qPrintable(text));
    // Writing leaves a single line, so no old E: or G: remains beside the new value.
    QCOMPARE(text.count("TimerBackupDisk1", Qt::CaseInsensitive), 1);
    QVERIFY(text.contains("[Other]\r\nx=1\r\n"));
    TOptions again(IniPath(), "Sum", 1);
    again.LoadFromIni();
    QVERIFY(!again.DatabaseBackup->TimerBackupUsed);
    QCOMPARE(again.DatabaseBackup->TimerBackupDisk1, QString("F:"));
    // Deleting also reaches a key repeated after the first.
    again.DatabaseBackup->TimerBackupDisk1.clear();
    QVERIFY(again.SaveToIni());
    QVERIFY(!ReadAll(IniPath()).contains("TimerBackupDisk1", Qt::CaseInsensitive));
}

void TestOptions::gbkFile_roundTripKeepsForeignBytes()
{
    // GB18030 contains GBK, so it can encode the lines of such a file. In the raw line below, the
    // literal is split after \x20 because the e of "end" would otherwise count as a further hex
    // digit.
    QStringEncoder gbk("GB18030");
    // Lines of another kitlet, one with a byte that is no character at all.
    const QByteArray foreign =
        QByteArray(gbk.encode(QStringLiteral("[SayMoney]\r\n标题=人民币大写\r\n"))) +
        QByteArray("raw=\x81\x20"
                   "end\r\n");
    WriteAll(IniPath(), foreign + gbk.encode(QStringLiteral("[Main]\r\nLaunchCount=3\r\n"
                                                            "[DatabaseBackup]\r\n"
                                                            "TimerBackupDisk1=移动盘\r\n")));
    TOptions o(IniPath(), "Sum", 1);
    o.LoadFromIni();
    QCOMPARE(o.Main->LaunchCount, 3);
    QCOMPARE(o.DatabaseBackup->TimerBackupDisk1, QString("移动盘"));
    // Adds a key that was not in the file, to check that new text is written in the file's own
    // code page as well.
    o.DatabaseBackup->ExitingBackupDisk1 = QStringLiteral("备份盘");
    o.Main->LaunchCount = 4;
    QVERIFY(o.SaveToIni());

    QFile f(IniPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith(foreign)); // byte for byte
    QStringDecoder utf8(QStringConverter::Utf8);
    // decode() does its work when the result is turned into a QString. Without this variable
    // hasError() would be asked before anything was decoded.
    const QString decoded = utf8.decode(bytes);
    QVERIFY(utf8.hasError()); // still GBK, not turned into UTF-8
    QVERIFY(
        bytes.contains(QByteArray(gbk.encode(QStringLiteral("ExitingBackupDisk1=备份盘\r\n")))));
    QVERIFY(bytes.contains(QByteArray(gbk.encode(QStringLiteral("TimerBackupDisk1=移动盘\r\n")))));
    TOptions again(IniPath(), "Sum", 1);
    again.LoadFromIni();
    QCOMPARE(again.Main->LaunchCount, 4);
    QCOMPARE(again.DatabaseBackup->ExitingBackupDisk1, QString("备份盘"));
}

void TestOptions::fileSizeLimit_data()
{
    QTest::addColumn<QString>("folder"); // under the temporary folder; empty for itself
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    const qint64 limit = TIniFile::kMaxFileBytes;
    QTest::newRow("at the limit") << QString() << limit << false;
    // Together with the row above it fixes the border: a file of exactly the limit is read, one
    // byte more is refused.
    QTest::newRow("one byte past the limit") << QString() << limit + 1 << true;
    QTest::newRow("a 10 MB drive path") << QString() << qint64(10000000) << true;
    // The message shows a long path cut.
    QTest::newRow("past the limit, long folder name") << QString(240, 'd') << limit + 1 << true;
}

void TestOptions::fileSizeLimit()
{
    QFETCH(QString, folder);
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    QVERIFY(QDir(FDir.path()).mkpath(folder.isEmpty() ? "." : folder));
    // With an empty folder name this is the temporary folder itself.
    const QString path = QDir(FDir.filePath(folder)).filePath("Options.ini");
    // Known keys first, then a drive path that fills the file to its size.
    QByteArray bytes = "[Main]\r\nLaunchCount=5\r\n[Drives]\r\nD=/";
    // The 2 stands for the closing \r\n, so the file comes out at exactly the wanted size.
    bytes += QByteArray(size - bytes.size() - 2, 'x') + "\r\n";
    WriteAll(path, bytes);

    // Has to exist before LoadFromIni, which is the call that shows the message.
    TMsgRecorder messages;
    TOptions o(path, "Sum", 1);
    o.LoadFromIni();
    QCOMPARE(o.IsIniTooLarge(), refused);
    // A refused file is not read in part: even the LaunchCount on its second line is ignored and
    // the default 0 stands.
    QCOMPARE(o.Main->LaunchCount, refused ? 0 : 5);
    QCOMPARE(o.Drives->Map.isEmpty(), refused);
    if (!refused) {
        QCOMPARE(messages.Shown.size(), 0);
        return;
    }
    QString shown = QDir::toNativeSeparators(path);
    // More than 200 characters are cut to 200 and an ellipsis follows. The folder name of 240
    // letters is enough on its own to reach this case.
    if (shown.size() > 200)
        shown = shown.left(200) + QChar(0x2026);
    // The recorder holds the text as passed in, so #13#10 still appears as written-out characters
    // here.
    QCOMPARE(messages.Texts(),
             QStringList{"设置文件过大（超过1 MB），无法读取，本次使用默认设置，该文件保持不变："
                         "#13#10" +
                         shown});
    QCOMPARE(messages.Shown.at(0).Caption, QString("读取设置失败"));
    QCOMPARE(messages.Shown.at(0).Flag, 48);

    // The close leaves the file as it is, and says nothing more.
    o.Main->LaunchCount += 1;
    o.DatabaseBackup->TimerBackupUsed = true;
    // Leaving the refused file alone counts as success, even with changed options, so the caller
    // has no failure to report.
    QVERIFY(o.SaveToIni());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == bytes);
    QCOMPARE(messages.Shown.size(), 1);
}

void TestOptions::fullDisk_keepsTheWholeOldFile()
{
    const QByteArray before = "[Main]\r\nLaunchCount=3\r\n";
    {
        // The inner block closes the file, so its bytes are on disk before TIniFile opens it.
        QFile f(IniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    TIniFile ini(IniPath());
    // Files of this process end at 4 KiB, as on a disk that fills up: the
    // new text does not fit.
    struct rlimit old = {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // code under test can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowers the soft limit alone; the hard limit stays, so the old value can be restored without
    // special rights.
    small.rlim_cur = 4096;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // 8000 characters cannot fit into 4096 bytes. The result is kept and checked after the limit
    // and the handler are restored, because a failing QVERIFY here would return with both still
    // changed.
    const bool written = ini.WriteString("Main", "Big", QString(8000, QChar('x')));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!written);
    QVERIFY(ini.HasWriteError());
    QFile f(IniPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Not even a shortened copy is acceptable: the failed write must leave the old file complete.
    QCOMPARE(f.readAll(), before);
}

void TestOptions::fileAndText_readAlike_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("the file's own mark") << QByteArray("\xEF\xBB\xBF[Main]\r\nx=1\r\n[Other]\r\n");
    // Mixes \r, \r\n and \n as line ends and breaks a section header with \n. The test does not
    // say which sections result, just that both ways of reading agree.
    QTest::newRow("a mark starting a later line is text")
        << QByteArray("[A]\r\xEF\xBB\xBF[Main]\r\nx=1\n[S\nb]\r");
}

void TestOptions::fileAndText_readAlike()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("Options.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Flushes the bytes before TIniFile reads the path.
    f.close();
    const TIniFile fromFile(path);
    // The braces matter: with round brackets this would declare a function instead of an object.
    TIniFile fromText{QString()};
    fromText.SetText(QString::fromUtf8(bytes));
    // The names are compared first, so the loop below covers the sections of both objects.
    QCOMPARE(fromFile.SectionNames(), fromText.SectionNames());
    for (const QString& section : fromFile.SectionNames())
        QCOMPARE(fromFile.ReadSectionValues(section), fromText.ReadSectionValues(section));
}

// Takes the place of QTEST_MAIN, because the child started by
// readOnlyFolder_fileStillWrittenInPlace must save and exit without running the tests. Arguments
// of any other form go on to Qt Test.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--save-as-other-user") == 0) {
        QCoreApplication app(argc, argv);
        // The result becomes the exit code that the parent test compares.
        return SaveAsOtherUser(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestOptions test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_options.moc"
