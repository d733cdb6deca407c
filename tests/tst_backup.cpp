// The backup engine without a display: drive texts and the drive map, folder
// and file names, exit and timed backups with their failure box, the expiry
// rule, and a consistent copy of a database that another process keeps
// writing to, checked with the engine and gfix; and the backups of a
// database on a real Firebird server, streamed by its backup service into
// .fbk files that gbak restores; copies of the program that start while
// another backs up or restores; the first start on an empty server database.
//
// Run with "--insert-worker <file> <stop-file>" the program is the process
// that keeps inserting rows until the stop file appears; "--restore-worker"
// and "--backup-worker" are described at main().

#include "backup/database_backup.h"
#include "backup/database_restore.h"
#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/fd_components.h"
#include "data/firebird_env.h"
#include "data/sys_record.h"
#include "db_session.h"
#include "history/sum_record.h"
#include "msg_recorder.h"
#include "server_session.h"
#include "tcp_relay.h"
#include "util/clock.h"

#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const QString Chs = QStringLiteral("求和计算器");

TSumRecord MakeSum(int ANumber)
{
    TSumRecord s;
    s.Kind = 1;
    s.Title = QStringLiteral("记录%1").arg(ANumber);
    s.InputValuesText = QStringLiteral("1\r\n2\r\n");
    s.NumberCount = 2;
    s.SumValue = ANumber;
    s.CreationDateTime = QDateTime::currentDateTime();
    return s;
}

int RunInsertWorker(const QString& APath, const QString& AStopFile)
{
    TSession session;
    if (session.Start(APath) != TDatabaseStartResult::dsOK)
        return 2;
    for (int i = 0; !QFile::exists(AStopFile); ++i) {
        if (!MakeSum(i).DB_Insert(session.DB))
            return 3;
        if (i > 200000)
            return 4;
    }
    return 0;
}

// The backup-lock state bits of a database file's header.
int BackupStateOf(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray h = f.read(44);
    return h.size() < 44 ? -1 : ((uchar(h.at(42)) | (uchar(h.at(43)) << 8)) & 0x0C00);
}

QByteArray ReadAll(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& APath, const QByteArray& AData)
{
    QFile f(APath);
    if (f.open(QIODevice::WriteOnly))
        f.write(AData);
}

QStringList FilesUnder(const QString& ADir)
{
    QStringList files;
    QDirIterator it(ADir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(ADir).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void twoProcessesBackingUpAtOnce_bothWholeAndNoneTorn();
    void plantedLinks_areNeverFollowed();
    void missingDriveFolder_isNotCreated();
    void clearingTheLockState_makesNoFile();
    void countingABackup_runsNoneOfItsTriggers();
    void countingABackup_handsTheEngineToolNoPassword();

    void driveList_data();
    void driveList();
    void resolveDrive_data();
    void resolveDrive();
    void namesOfFoldersAndFiles_data();
    void namesOfFoldersAndFiles();

    void exitBackup_twoClosesInOneSecondOverwrite();
    void exitBackup_sameDriveInOtherCaseCopiesOnce();
    void exitBackup_failingDriveShowsSixLineBox_data();
    void exitBackup_failingDriveShowsSixLineBox();
    void timerBackup_onlyWhenSwitchedOnAndAtTheHourGiven_data();
    void timerBackup_onlyWhenSwitchedOnAndAtTheHourGiven();

    void expiry_data();
    void expiry();
    void expiry_everyDriveThinnedAtClose();
    void openFolder_rootOrDriveOrNothing();

    void copyOfOpenDatabase_isConsistentWhileAnotherProcessWrites();
    void failedCopy_stillEndsTheBackupLock();
    void backupAskedForDuringACopy_waitsUntilItEnds();
    void leftoverBackupMode_isEndedBeforeTheCopy();
    void startDuringARestore_waitsForTheSwap();
    void backupWhileAnotherCopyHangsWithTheLock_givesUpNamingIt();

    void serverDatabase_backupsAreStreamedIntoFbkFiles_data();
    void serverDatabase_backupsAreStreamedIntoFbkFiles();
    void serverDatabase_failedBackupIsReportedAndLeavesNoFile_data();
    void serverDatabase_failedBackupIsReportedAndLeavesNoFile();
    void expiry_takesServerBackupsWithTheirDays();
    void exitBackup_serverThatStopsAnsweringIsGivenUpAtTheLimit();

    void serverFirstStart_brokenOffLeavesTheDatabaseEmpty();
    void serverFirstStart_twoClientsAtOnceBothOpen();

private:
    void UseDB(const QString& ASource) { FEnv.FdbFilePath = ASource; }
    QString Home() const { return FDir->filePath("home"); }
    QString RootOf(const QString& AFolder) const
    {
        return AFolder + QStringLiteral("/我的数据库备份/墨桐(求和计算器)数据库备份");
    }
    void MakeDummyDb();
    // A connection to a database on the test server, named AName.
    QSqlDatabase ServerConnection(const QString& AName, const QString& APath);
    // The ids of the other connections once exactly ACount of them have
    // stood busy without writing for a second (waiting for a lock); empty
    // when that did not happen within a minute.
    QList<qint64> StuckConnections(QSqlDatabase& ADb, int ACount);

    std::unique_ptr<QTemporaryDir> FDir;
    TBackupEnv FEnv;
    std::unique_ptr<TMsgRecorder> FMsgs;
    QStringList FOpened;
    // One server for the class, with the program's database and its sums.
    TTestFirebirdServer FServer;
    QString FServerDb;
    QStringList FServerTitles;
};

void TestBackup::initTestCase()
{
    const QString why = FServer.Start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    FServerDb = NewProgramDatabase(FServer, "sums.fdb");
    QVERIFY(!FServerDb.isEmpty());
    TServerSession s;
    QCOMPARE(s.Start(FServer, FServerDb), TDatabaseStartResult::dsOK);
    for (int i = 0; i < 5; ++i)
        QVERIFY(MakeSum(i).DB_Insert(s.DB));
    FServerTitles = SumTitles(s.DB);
    QCOMPARE(FServerTitles.size(), 5);
}

void TestBackup::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    QVERIFY(QDir().mkpath(Home()));
    FEnv = TBackupEnv();
    FEnv.ChsName = Chs;
    FEnv.HomeDir = Home();
    FEnv.BaseDir = FDir->filePath("exe");
    TClock::SetOverride([] { return QDateTime(QDate(2019, 3, 17), QTime(20, 0, 5)); });
    TDatabaseBackupUtils::SetEnvProvider([this]() { return FEnv; });
    TDatabaseBackupUtils::SetFolderOpener([this](const QString& APath) {
        FOpened << APath;
        return true;
    });
    FOpened.clear();
    FMsgs = std::make_unique<TMsgRecorder>(1);
}

void TestBackup::cleanup()
{
    FMsgs.reset();
    TClock::SetOverride(nullptr);
    TDatabaseBackupUtils::SetEnvProvider(nullptr);
    TDatabaseBackupUtils::SetFolderOpener(nullptr);
    FDir.reset();
}

void TestBackup::MakeDummyDb()
{
    // Any file stands for the database where no engine is involved.
    const QString path = FDir->filePath("exe/data.fdb");
    QVERIFY(QDir().mkpath(FDir->filePath("exe")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x01 database bytes", 17));
    UseDB(path);
}

QSqlDatabase TestBackup::ServerConnection(const QString& AName, const QString& APath)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", AName);
    db.setHostName("127.0.0.1");
    db.setPort(FServer.Port());
    db.setDatabaseName(APath);
    db.setUserName("SYSDBA");
    db.setPassword(FServer.Password());
    db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    return db;
}

QList<qint64> TestBackup::StuckConnections(QSqlDatabase& ADb, int ACount)
{
    // A statement waiting for a lock keeps its connection busy without
    // writing anything more; DDL statements do not show in the monitoring
    // tables' statements, so the connection's own state and counts tell.
    QMap<qint64, qint64> previous;
    int sameFor = 0;
    for (int i = 0; i < 600; ++i) {
        QMap<qint64, qint64> busy;
        QSqlQuery q(ADb);
        if (!q.exec("select a.mon$attachment_id, r.mon$record_inserts + r.mon$record_updates "
                    "from mon$attachments a join mon$record_stats r on r.mon$stat_id = "
                    "a.mon$stat_id where a.mon$state = 1 and a.mon$system_flag = 0 "
                    "and a.mon$attachment_id <> current_connection")) {
            qWarning() << q.lastError().text();
            return {};
        }
        while (q.next())
            busy.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
        sameFor = busy.size() == ACount && busy == previous ? sameFor + 1 : 0;
        if (sameFor >= 10)
            return busy.keys();
        previous = busy;
        QThread::msleep(100);
    }
    return {};
}

void TestBackup::driveList_data()
{
    QTest::addColumn<QStringList>("drives");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case ignored, first kept")
        << QStringList{"D:", "e:", "d:", "E:"} << QStringList{"D:", "e:"};
    QTest::newRow("empties skipped") << QStringList{"", "F:", ""} << QStringList{"F:"};
    QTest::newRow("question marks removed, trimmed")
        << QStringList{"?E:? ", " G:"} << QStringList{"E:", "G:"};
    QTest::newRow("emptied entries dropped") << QStringList{"??", " ", "H:"} << QStringList{"H:"};
    QTest::newRow("not sorted") << QStringList{"N:", "C:", "K:"} << QStringList{"N:", "C:", "K:"};
}

void TestBackup::driveList()
{
    QFETCH(QStringList, drives);
    QFETCH(QStringList, expected);
    QCOMPARE(TxBackupDrives::MakeList(drives), expected);
}

void TestBackup::resolveDrive_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("expected"); // "~" is the home folder, "#" the temporary folder
    QTest::newRow("D: is the home folder") << "D:"
                                           << "~";
    QTest::newRow("d: too") << "d:"
                            << "~";
    QTest::newRow("mapped letter") << "E:"
                                   << "#/usb";
    QTest::newRow("mapped letter in lower case") << "e:"
                                                 << "#/usb";
    QTest::newRow("folder on a mapped drive") << "E:\\备份"
                                              << "#/usb/备份";
    QTest::newRow("map wins over the home folder") << "M:"
                                                   << "#/m";
    QTest::newRow("unmapped letter stays relative") << "F:"
                                                    << "F:";
    QTest::newRow("absolute path as it is") << "/srv/backups"
                                            << "/srv/backups";
    QTest::newRow("name without colon under the program folder") << "备份"
                                                                 << "#/exe/备份";
}

void TestBackup::resolveDrive()
{
    QFETCH(QString, disk);
    QFETCH(QString, expected);
    FEnv.Drives.insert("E", FDir->filePath("usb"));
    FEnv.Drives.insert("M", FDir->filePath("m"));
    expected.replace("~", Home());
    expected.replace("#", FDir->path());
    QCOMPARE(TxBackupDrives::ResolveDrive(FEnv, disk), expected);
}

void TestBackup::namesOfFoldersAndFiles_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("tail");
    QTest::newRow("timed at 20:00") << QDateTime(QDate(2019, 3, 17), QTime(20, 0, 0)) << "定时备份"
                                    << "2019年03月17日/20时00分00秒 定时备份.bak";
    QTest::newRow("exit in the morning, two digits each")
        << QDateTime(QDate(2021, 1, 2), QTime(7, 5, 9)) << "退出时备份"
        << "2021年01月02日/07时05分09秒 退出时备份.bak";
}

void TestBackup::namesOfFoldersAndFiles()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, kind);
    QFETCH(QString, tail);
    QCOMPARE(TDatabaseBackupUtils::GetCurrentAppBackupRootDir("D:"), RootOf(Home()));
    QCOMPARE(TDatabaseBackupUtils::GetCurrentAppBackupFullPath("d:", kind, now),
             RootOf(Home()) + "/" + tail);
    QCOMPARE(TDatabaseBackupUtils::MakeDestFilePath("/x/", kind, now), "/x/" + tail);
}

void TestBackup::exitBackup_twoClosesInOneSecondOverwrite()
{
    MakeDummyDb();
    QCOMPARE(TDatabaseBackupUtils::TryBackup_OnExit(), false); // answers false by design
    QFile f(FEnv.FdbFilePath);
    QVERIFY(f.open(QIODevice::Append));
    f.write("more");
    f.close();
    TDatabaseBackupUtils::TryBackup_OnExit();
    const QString file = "2019年03月17日/20时00分05秒 退出时备份.bak";
    QCOMPARE(FilesUnder(RootOf(Home())), QStringList{file});
    QFile bak(RootOf(Home()) + "/" + file);
    QVERIFY(bak.open(QIODevice::ReadOnly));
    QVERIFY(bak.readAll().endsWith("more"));
    QVERIFY(FMsgs->Shown.isEmpty());
}

void TestBackup::exitBackup_sameDriveInOtherCaseCopiesOnce()
{
    MakeDummyDb();
    FEnv.Settings.ExitingBackupUsed = true;
    FEnv.Settings.ExitingBackupDisk1 = "d:";
    FEnv.Settings.ExitingBackupDisk2 = "E:";
    FEnv.Drives.insert("E", FDir->filePath("usb"));
    QVERIFY(QDir().mkpath(FDir->filePath("usb")));
    int copies = 0;
    FEnv.Progress = [&copies](qint64 ADone, qint64 ATotal) { copies += ADone == ATotal; };
    TDatabaseBackupUtils::TryBackup_OnExit();
    QCOMPARE(copies, 2);
    QCOMPARE(FilesUnder(RootOf(Home())).size(), 1);
    QCOMPARE(FilesUnder(RootOf(FDir->filePath("usb"))).size(), 1);
    // Switched off, the exit drives get nothing; D: always does.
    FEnv.Settings.ExitingBackupUsed = false;
    copies = 0;
    TDatabaseBackupUtils::TryBackup_OnExit();
    QCOMPARE(copies, 1);
    QVERIFY(FMsgs->Shown.isEmpty());
}

void TestBackup::exitBackup_failingDriveShowsSixLineBox_data()
{
    QTest::addColumn<QString>("disk");
    QTest::addColumn<bool>("mapUnderAFile");
    QTest::addColumn<int>("folderNameLength"); // of the mapped folder's last part
    QTest::newRow("unmapped letter") << "F:" << false << 3;
    QTest::newRow("folder cannot be made") << "G:" << true << 3;
    // A long target is cut, so the box keeps its size and its buttons.
    QTest::newRow("long folder") << "G:" << true << 240;
}

void TestBackup::exitBackup_failingDriveShowsSixLineBox()
{
    QFETCH(QString, disk);
    QFETCH(bool, mapUnderAFile);
    QFETCH(int, folderNameLength);
    MakeDummyDb();
    if (mapUnderAFile) {
        // A folder inside a plain file can never be created, not even by root.
        QFile blocker(FDir->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        FEnv.Drives.insert("G", FDir->filePath("blocker/" + QString(folderNameLength, u'盘')));
    }
    FEnv.Settings.ExitingBackupUsed = true;
    FEnv.Settings.ExitingBackupDisk2 = disk;
    TDatabaseBackupUtils::TryBackup_OnExit();
    QCOMPARE(FMsgs->Shown.size(), 1);
    const QString dest =
        TDatabaseBackupUtils::GetCurrentAppBackupFullPath(disk, "退出时备份", TClock::Now());
    QCOMPARE(FMsgs->Shown.at(0).Caption, QString("数据备份失败"));
    QCOMPARE(FMsgs->Shown.at(0).Flag, 16);
    QCOMPARE(dest.size() > 200, folderNameLength > 100);
    const QString shownDest = dest.size() <= 200 ? dest : dest.left(200) + u'…';
    const QStringList lines = FMsgs->Shown.at(0).Text.split("#13#10");
    QCOMPARE(lines,
             QStringList({"数据库备份失败！", "", "目标文件：", shownDest, "",
                          "请检查磁盘剩余空间，如果磁盘剩余空间不足，请删除一些无用的文件！", ""}));
    // The drive that works still got its copy.
    QCOMPARE(FilesUnder(RootOf(Home())).size(), 1);
    QVERIFY(!QFileInfo::exists(FDir->filePath("F:"))); // nothing relative was written
}

void TestBackup::timerBackup_onlyWhenSwitchedOnAndAtTheHourGiven_data()
{
    QTest::addColumn<bool>("used");
    QTest::addColumn<QStringList>("drives");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("files"); // on E:
    const QDateTime at16(QDate(2019, 3, 17), QTime(16, 0));
    QTest::newRow("E: at 16:00") << true << QStringList{"E:", ""} << at16 << true
                                 << QStringList{"2019年03月17日/16时00分00秒 定时备份.bak"};
    QTest::newRow("switched off") << false << QStringList{"E:", ""} << at16 << false
                                  << QStringList{};
    QTest::newRow("no drives") << true << QStringList{"", ""} << at16 << false << QStringList{};
    QTest::newRow("answer is the last copy's")
        << true << QStringList{"E:", "F:"} << at16 << false
        << QStringList{"2019年03月17日/16时00分00秒 定时备份.bak"};
}

void TestBackup::timerBackup_onlyWhenSwitchedOnAndAtTheHourGiven()
{
    QFETCH(bool, used);
    QFETCH(QStringList, drives);
    QFETCH(QDateTime, moment);
    QFETCH(bool, answer);
    QFETCH(QStringList, files);
    MakeDummyDb();
    FEnv.Drives.insert("E", FDir->filePath("usb"));
    QVERIFY(QDir().mkpath(FDir->filePath("usb")));
    FEnv.Settings.TimerBackupUsed = used;
    FEnv.Settings.TimerBackupDisk1 = drives.at(0);
    FEnv.Settings.TimerBackupDisk2 = drives.at(1);
    QCOMPARE(TDatabaseBackupUtils::TryBackup_OnTimer(moment), answer);
    QCOMPARE(FilesUnder(FDir->filePath("usb"))
                 .replaceInStrings(QRegularExpression("^.*数据库备份/"), QString()),
             files);
    QVERIFY(FMsgs->Shown.isEmpty()); // timed failures are silent
}

void TestBackup::expiry_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("deleted");
    const auto days = [](const QDate& AFirst, QList<int> AOffsets) {
        QStringList names;
        for (int o : AOffsets)
            names << AFirst.addDays(o).toString("yyyy年MM月dd日");
        return names;
    };
    const QDate march(2019, 3, 1);
    const QStringList twelve = days(march, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    QTest::newRow("twelve consecutive days: two oldest go")
        << twelve << 10 << QStringList{twelve.at(0), twelve.at(1)};
    QTest::newRow("third-oldest ten days after the second: nothing goes")
        << days(march, {0, 1, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) << 10 << QStringList{};
    const QStringList gap = days(march, {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    QTest::newRow("fourth-oldest three days after the third: oldest goes, second kept")
        << gap << 10 << QStringList{gap.at(0)};
    QTest::newRow("ten are all kept") << twelve.mid(2) << 10 << QStringList{};
    // "2019备份" sorts between the last day of 2018 and the first of 2019. It
    // makes thirteen names, and the two folders before it stay for its sake.
    const QStringList turn = days(QDate(2018, 12, 29), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    QTest::newRow("2019备份 counts, is never deleted, nor the two folders before it")
        << (turn.mid(0, 3) + QStringList{"2019备份"} + turn.mid(3)) << 10
        << QStringList{turn.at(0)};
    QTest::newRow("旧的 is ignored entirely")
        << (twelve + QStringList{"旧的", "abc"}) << 10 << QStringList{twelve.at(0), twelve.at(1)};
    QTest::newRow("an impossible date is kept")
        << QStringList{"2019年02月30日", "2019年03月01日", "2019年03月02日", "2019年03月03日"} << 1
        << QStringList{"2019年03月01日"};
}

void TestBackup::expiry()
{
    QFETCH(QStringList, folders);
    QFETCH(int, keep);
    QFETCH(QStringList, deleted);
    const QString root = FDir->filePath("root");
    for (const QString& f : folders)
        QVERIFY(QDir().mkpath(root + "/" + f + "/sub"));
    // A file whose name reads as a day is no day folder.
    QFile(root + "/2019年03月20日").open(QIODevice::WriteOnly);
    TExpiredBakMan man;
    man.ScanDir(root, keep);
    QStringList expected;
    for (const QString& d : deleted)
        expected << root + "/" + d;
    QCOMPARE(man.FExpiredDirections, expected);
    man.DeleteExpiredDirs();
    for (const QString& f : folders)
        QCOMPARE(QFileInfo::exists(root + "/" + f), !deleted.contains(f));
}

void TestBackup::expiry_everyDriveThinnedAtClose()
{
    FEnv.Drives.insert("E", FDir->filePath("usb"));
    FEnv.Settings.TimerBackupDisk1 = "E:"; // switched off, still thinned
    for (const QString& root : {RootOf(Home()), RootOf(FDir->filePath("usb"))})
        for (int i = 0; i < 12; ++i)
            QVERIFY(QDir().mkpath(root + QDate(2019, 3, 1).addDays(i).toString("/yyyy年MM月dd日")));
    QVERIFY(TDatabaseBackupUtils::TryDeleteExpiredBakFiles());
    QCOMPARE(QDir(RootOf(Home())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 10);
    QCOMPARE(
        QDir(RootOf(FDir->filePath("usb"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
        10);
}

void TestBackup::openFolder_rootOrDriveOrNothing()
{
    FEnv.Drives.insert("E", FDir->filePath("usb"));
    QVERIFY(!TDatabaseBackupUtils::OpenFolder_ByDisk(""));
    QVERIFY(TDatabaseBackupUtils::OpenFolder_ByDisk("E:")); // nothing exists yet
    QVERIFY(FOpened.isEmpty());
    QVERIFY(QDir().mkpath(FDir->filePath("usb")));
    TDatabaseBackupUtils::OpenFolder_ByDisk("e:");
    QCOMPARE(FOpened, QStringList{FDir->filePath("usb")});
    QVERIFY(QDir().mkpath(RootOf(FDir->filePath("usb"))));
    TDatabaseBackupUtils::OpenFolder_ByDisk("E:");
    QCOMPARE(FOpened.last(), RootOf(FDir->filePath("usb")));
    TDatabaseBackupUtils::OpenFolder_ByDisk("F:"); // not there: nothing opens
    QCOMPARE(FOpened.size(), 2);
}

void TestBackup::copyOfOpenDatabase_isConsistentWhileAnotherProcessWrites()
{
    QVERIFY(!TFirebirdEnv::Prepare().isEmpty()); // several processes on one file
    const QString db = FDir->filePath("exe/data.fdb");
    const QString stop = FDir->filePath("stop");
    TSession s;
    QCOMPARE(s.Start(db), TDatabaseStartResult::dsOK);
    UseDB(db);
    FEnv.Connection = s.DB.Connection();

    QProcess worker;
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker.start(QCoreApplication::applicationFilePath(), {"--insert-worker", db, stop});
    QVERIFY(worker.waitForStarted());
    QVERIFY(QTest::qWaitFor([&]() { return s.DB.GetRecordCount_ByTableName("t_001_Sum", -1) > 20; },
                            60000));

    QStringList baks;
    for (int i = 0; i < 3; ++i) {
        const QString bak = FDir->filePath(QString("b/%1.bak").arg(i));
        QVERIFY(TDatabaseBackupUtils::BackupFile(bak));
        baks << bak;
        QTest::qWait(100);
    }
    QFile(stop).open(QIODevice::WriteOnly);
    QVERIFY(worker.waitForFinished(60000));
    QCOMPARE(worker.exitCode(), 0);
    const int total = s.DB.GetRecordCount_ByTableName("t_001_Sum", -1);
    // The lock was ended each time: no delta file, no lock state in the header.
    QCOMPARE(BackupStateOf(db), 0);
    QVERIFY(!QFileInfo::exists(db + ".delta"));

    int previous = 0;
    for (const QString& bak : baks) {
        QCOMPARE(BackupStateOf(bak), 0);
        QProcess gfix;
        gfix.setProcessChannelMode(QProcess::MergedChannels);
        gfix.start(KITLET_GFIX, {"-v", "-full", "-user", "SYSDBA", bak});
        QVERIFY(gfix.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(gfix.readAll());
        QVERIFY2(gfix.exitCode() == 0 && out.trimmed().isEmpty(), qPrintable(bak + ": " + out));

        TSession copy;
        QCOMPARE(copy.Start(bak), TDatabaseStartResult::dsOK);
        const int rows = copy.DB.GetRecordCount_ByTableName("t_001_Sum", -1);
        QVERIFY2(rows > 0 && rows >= previous && rows <= total,
                 qPrintable(QString("%1 rows of %2").arg(rows).arg(total)));
        // Every row that is there reads whole.
        QCOMPARE(
            copy.DB.DoSelect_ScalarInt("select count(*) from t_001_Sum where Title like '记录%'"),
            rows);
        previous = rows;
    }
}

void TestBackup::twoProcessesBackingUpAtOnce_bothWholeAndNoneTorn()
{
    const QString db = FDir->filePath("exe/data.fdb");
    {
        TSession s;
        QCOMPARE(s.Start(db), TDatabaseStartResult::dsOK);
        for (int i = 0; i < 50; ++i)
            QVERIFY(MakeSum(1).DB_Insert(s.DB));
    }
    const QString bak = FDir->filePath("b/20时00分05秒 退出时备份.bak");
    QVERIFY(QDir().mkpath(FDir->filePath("b")));
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {"--backup-worker", db, bak, "40"});
    }
    for (QProcess* p : {&a, &b}) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    // One whole backup, no temporary file left, and the data file unlocked.
    QCOMPARE(QDir(FDir->filePath("b")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QFileInfo(bak).fileName()});
    QCOMPARE(QFileInfo(bak).size(), QFileInfo(db).size());
    QCOMPARE(BackupStateOf(bak), 0);
    QCOMPARE(BackupStateOf(db), 0);
    TSession copy;
    QCOMPARE(copy.Start(bak), TDatabaseStartResult::dsOK);
    QCOMPARE(copy.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 50);
}

void TestBackup::plantedLinks_areNeverFollowed()
{
    MakeDummyDb();
    const QString outside = FDir->filePath("outside");
    QVERIFY(QDir().mkpath(outside));
    WriteFile(outside + "/keep.txt", "not a backup");
    // A link where the copy writes: at the backup's name and at the old
    // fixed temporary name.
    const QString dest = TDatabaseBackupUtils::GetCurrentAppBackupFullPath(
        "D:", TDatabaseBackupUtils::BackupKindExit(), TClock::Now());
    QVERIFY(QDir().mkpath(QFileInfo(dest).path()));
    QVERIFY(QFile::link(outside + "/keep.txt", dest + ".part"));
    QVERIFY(QFile::link(outside + "/keep.txt", dest));
    TDatabaseBackupUtils::TryBackup_OnExit();
    QVERIFY(FMsgs->Shown.isEmpty());
    QCOMPARE(ReadAll(outside + "/keep.txt"), QByteArray("not a backup"));
    QVERIFY(!QFileInfo(dest).isSymLink()); // the link itself was replaced
    QCOMPARE(ReadAll(dest), ReadAll(FEnv.FdbFilePath));
    // Expiry removes a day folder that is a link as a link.
    const QString root = RootOf(Home());
    for (int day = 1; day <= 12; ++day)
        QVERIFY(QDir().mkpath(root + QString("/2018年01月%1日").arg(day, 2, 10, QChar('0'))));
    QVERIFY(QDir(root + "/2018年01月01日").removeRecursively());
    QVERIFY(QFile::link(outside, root + "/2018年01月01日"));
    TExpiredBakMan man;
    man.ScanDir(root, 10);
    QVERIFY(man.FExpiredDirections.contains(root + "/2018年01月01日"));
    man.DeleteExpiredDirs();
    QVERIFY(!QFileInfo::exists(root + "/2018年01月01日") &&
            !QFileInfo(root + "/2018年01月01日").isSymLink());
    QCOMPARE(ReadAll(outside + "/keep.txt"), QByteArray("not a backup"));
}

void TestBackup::missingDriveFolder_isNotCreated()
{
    MakeDummyDb();
    const QString stick = FDir->filePath("media/USB-STICK"); // unplugged: no such folder
    FEnv.Drives.insert("E", stick);
    FEnv.Settings.ExitingBackupUsed = true;
    FEnv.Settings.ExitingBackupDisk1 = "E:";
    FEnv.Settings.TimerBackupUsed = true;
    FEnv.Settings.TimerBackupDisk1 = "E:";
    QVERIFY(!TDatabaseBackupUtils::TryBackup_OnTimer(QDateTime(QDate(2019, 3, 17), QTime(16, 0))));
    TDatabaseBackupUtils::TryBackup_OnExit();
    QVERIFY(!QFileInfo::exists(stick));
    QCOMPARE(FMsgs->Shown.size(), 1); // the close names the drive that is not there
    QCOMPARE(FMsgs->Shown.at(0).Caption, QString("数据备份失败"));
    QCOMPARE(FilesUnder(RootOf(Home())).size(), 1); // D: still got its copy
}

void TestBackup::clearingTheLockState_makesNoFile()
{
    const QString gone = FDir->filePath("renamed-away.bak");
    QVERIFY(!TDatabaseBackupUtils::ClearBackupLockState(gone));
    QVERIFY(!QFileInfo::exists(gone));
}

void TestBackup::countingABackup_runsNoneOfItsTriggers()
{
    const QString bak = FDir->filePath("b/crafted.bak");
    {
        TSession s;
        QCOMPARE(s.Start(bak), TDatabaseStartResult::dsOK);
        for (int i = 0; i < 3; ++i)
            QVERIFY(MakeSum(1).DB_Insert(s.DB));
        // A file that refuses every ordinary attach.
        QVERIFY(ExecDdl(s.DB, "create exception e_no 'no'"));
        QVERIFY(ExecDdl(s.DB, "create trigger t_no on connect as begin exception e_no; end"));
    }
    {
        TSession refused;
        QVERIFY(refused.Start(bak) != TDatabaseStartResult::dsOK);
    }
    QVERIFY(!TDatabaseRestore::IsqlProgram().isEmpty());
    QCOMPARE(TDatabaseRestore::CountRecords(bak), 3);
    QCOMPARE(TDatabaseRestore::CountRecords(FDir->filePath("b/none.bak")), -1);
}

void TestBackup::countingABackup_handsTheEngineToolNoPassword()
{
    const QString bak = FDir->filePath("b/count.bak");
    {
        TSession s;
        QCOMPARE(s.Start(bak), TDatabaseStartResult::dsOK);
        QVERIFY(MakeSum(1).DB_Insert(s.DB));
    }
    // An isql-fb first on PATH that notes its environment and then runs the
    // engine's own tool.
    const QString real = TDatabaseRestore::IsqlProgram();
    QVERIFY(!real.isEmpty());
    QTemporaryDir bin;
    const QString seen = bin.filePath("environment.txt");
    const QString fake = bin.filePath("isql-fb");
    {
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            QStringLiteral("#!/bin/sh\nenv > '%1'\nexec '%2' \"$@\"\n").arg(seen, real).toUtf8());
    }
    QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    qputenv("KITLET_DB_PASSWORD", "pw-of-the-program");
    qputenv("ISC_PASSWORD", "pw-of-the-shell");
    const int count = TDatabaseRestore::CountRecords(bak);
    qputenv("PATH", path);
    qunsetenv("KITLET_DB_PASSWORD");
    qunsetenv("ISC_PASSWORD");
    QCOMPARE(count, 1);
    QFile f(seen);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray env = f.readAll();
    QVERIFY(env.contains("\nHOME=") || env.startsWith("HOME="));
    QVERIFY(env.contains("ISC_USER=SYSDBA\n"));
    QVERIFY2(!env.contains("ISC_PASSWORD="), env.constData());
    QVERIFY2(!env.contains("KITLET_DB_PASSWORD="), env.constData());
    QVERIFY(!env.contains("pw-of-the"));
}

void TestBackup::failedCopy_stillEndsTheBackupLock()
{
    const QString db = FDir->filePath("exe/data.fdb");
    TSession s;
    QCOMPARE(s.Start(db), TDatabaseStartResult::dsOK);
    UseDB(db);
    FEnv.Connection = s.DB.Connection();
    const QString bak = FDir->filePath("b/x.bak");
    // The backup's name is taken by a folder that is not empty: the copy is
    // made under the lock, and only putting it in place fails.
    QVERIFY(QDir().mkpath(bak + "/inside"));
    QVERIFY(!TDatabaseBackupUtils::BackupFile(bak));
    QVERIFY(QFileInfo(bak).isDir());
    QCOMPARE(QDir(FDir->filePath("b")).entryList(QDir::Files), QStringList());
    QCOMPARE(BackupStateOf(db), 0);
    QVERIFY(MakeSum(1).DB_Insert(s.DB));
    // And the next copy works.
    QVERIFY(QDir(bak).removeRecursively());
    QVERIFY(TDatabaseBackupUtils::BackupFile(bak));
    TSession copy;
    QCOMPARE(copy.Start(bak), TDatabaseStartResult::dsOK);
    QCOMPARE(copy.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 1);
}

void TestBackup::backupAskedForDuringACopy_waitsUntilItEnds()
{
    const QString db = FDir->filePath("exe/data.fdb");
    TSession s;
    QCOMPARE(s.Start(db), TDatabaseStartResult::dsOK);
    for (int i = 0; i < 20; ++i)
        QVERIFY(MakeSum(i).DB_Insert(s.DB));
    UseDB(db);
    FEnv.Connection = s.DB.Connection();
    FEnv.Settings.TimerBackupUsed = true;
    FEnv.Settings.TimerBackupDisk1 = "D:";
    const QDateTime hour(QDate(2019, 3, 17), QTime(16, 0));
    // What the progress window lets through while the copy runs: the hourly
    // timer, and a copy started past the queue.
    bool asked = false;
    int timedDuringCopy = -1;
    bool nestedCopied = true;
    int stateDuringCopy = -1;
    FEnv.Progress = [&](qint64, qint64) {
        if (asked)
            return;
        asked = true;
        TDatabaseBackupUtils::TryBackup_OnTimer(hour);
        timedDuringCopy = FilesUnder(RootOf(Home())).size();
        nestedCopied = TDatabaseBackupUtils::CopyDatabaseFile(db, FDir->filePath("nested.bak"),
                                                              s.DB.Connection());
        stateDuringCopy = BackupStateOf(db);
    };
    const QString outer = FDir->filePath("b/outer.bak");
    QVERIFY(TDatabaseBackupUtils::BackupFile(outer));
    QVERIFY(asked);
    QCOMPARE(timedDuringCopy, 0);
    QVERIFY(!nestedCopied);
    QVERIFY(!QFileInfo::exists(FDir->filePath("nested.bak")));
    QCOMPARE(stateDuringCopy, 0x0400); // still frozen for the outer copy
    // The timed backup runs once the copy is over.
    QVERIFY(!TDatabaseBackupUtils::IsBusy());
    QTRY_COMPARE(FilesUnder(RootOf(Home())),
                 QStringList{"2019年03月17日/16时00分00秒 定时备份.bak"});
    QCOMPARE(BackupStateOf(db), 0);
    for (const QString& bak :
         {outer, RootOf(Home()) + "/2019年03月17日/16时00分00秒 定时备份.bak"}) {
        TSession copy;
        QCOMPARE(copy.Start(bak), TDatabaseStartResult::dsOK);
        QCOMPARE(copy.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 20);
    }
}

void TestBackup::leftoverBackupMode_isEndedBeforeTheCopy()
{
    // A copy that ended without ending the backup mode (killed mid-copy):
    // what was saved since sits in the delta file, not in the main file.
    const QString db = FDir->filePath("exe/data.fdb");
    TSession s;
    QCOMPARE(s.Start(db), TDatabaseStartResult::dsOK);
    QVERIFY(ExecDdl(s.DB, "alter database begin backup"));
    QCOMPARE(BackupStateOf(db), 0x0400);
    for (int i = 0; i < 3; ++i)
        QVERIFY(MakeSum(i).DB_Insert(s.DB));
    UseDB(db);
    FEnv.Connection = s.DB.Connection();
    const QString bak = FDir->filePath("b/after.bak");
    QVERIFY(TDatabaseBackupUtils::BackupFile(bak));
    QCOMPARE(BackupStateOf(db), 0);
    TSession copy;
    QCOMPARE(copy.Start(bak), TDatabaseStartResult::dsOK);
    QCOMPARE(copy.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 3);
}

void TestBackup::startDuringARestore_waitsForTheSwap()
{
    const QString db = FDir->filePath("exe/data.fdb");
    const QString restored = FDir->filePath("restored.fdb");
    for (const auto& [path, rows] : {std::pair{db, 1}, std::pair{restored, 4}}) {
        TSession s;
        QCOMPARE(s.Start(path), TDatabaseStartResult::dsOK);
        for (int i = 0; i < rows; ++i)
            QVERIFY(MakeSum(i).DB_Insert(s.DB));
    }
    // Another copy restores: it holds the file, then swaps the backup in.
    const QString go = FDir->filePath("go");
    QProcess restorer;
    restorer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    restorer.start(QCoreApplication::applicationFilePath(), {"--restore-worker", db, restored, go});
    QVERIFY(restorer.waitForStarted());
    QVERIFY(restorer.waitForReadyRead(30000)); // it holds the lock now
    QList<TDataFileLock::THolder> holders;
    const TDataFileOpenLock::TWaitSeam previous =
        TDataFileOpenLock::SetWaitSeam([&](const TDataFileLock::THolder& AHolder) {
            holders << AHolder;
            return false; // the user gives up
        });
    {
        TSession s;
        QCOMPARE(s.Start(db), TDatabaseStartResult::dsWaitGivenUp);
        QVERIFY(!s.DB.IsConnected());
    }
    QCOMPARE(holders.size(), 1);
    QVERIFY(holders.at(0).Known);
    QVERIFY(holders.at(0).Purpose == TDataFileLock::TPurpose::Restore);
    QCOMPARE(holders.at(0).Pid, restorer.processId());
    // This time the copy waits: the restore goes on meanwhile.
    TDataFileOpenLock::SetWaitSeam([&](const TDataFileLock::THolder&) {
        QFile(go).open(QIODevice::WriteOnly);
        QThread::msleep(50);
        return true;
    });
    TSession s;
    QCOMPARE(s.Start(db), TDatabaseStartResult::dsOK);
    TDataFileOpenLock::SetWaitSeam(previous);
    QVERIFY(restorer.state() == QProcess::NotRunning || restorer.waitForFinished(30000));
    QCOMPARE(restorer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(restorer.exitCode(), 0);
    // The copy opened the file the restore put in place, never the old one.
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 4);
}

void TestBackup::backupWhileAnotherCopyHangsWithTheLock_givesUpNamingIt()
{
    MakeDummyDb();
    // Another copy holds the lock as a restore does, and hangs there.
    const QString go = FDir->filePath("go");
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(),
                 {"--restore-worker", FEnv.FdbFilePath, FDir->filePath("none.fdb"), go});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead(30000));
    const qint64 pid = holder.processId();
    const int previous = TDataFileLock::WaitLimitMs();
    TDataFileLock::SetWaitLimitMs(1000);
    TDatabaseBackupUtils::TryBackup_OnExit();
    TDataFileLock::SetWaitLimitMs(previous);
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(holder.waitForFinished(30000));
    // Given up, naming the copy that holds the lock and what it does.
    QCOMPARE(FMsgs->Shown.size(), 1);
    const QString text = FMsgs->Shown.at(0).Text;
    QVERIFY2(text.startsWith("数据库备份失败！"), qPrintable(text));
    QVERIFY2(text.contains(
                 QString("另一个正在运行的本软件（进程号 %1）正在恢复数据库，等待1秒后仍未完成。")
                     .arg(pid)),
             qPrintable(text));
    QCOMPARE(FilesUnder(RootOf(Home())), QStringList());
}

void TestBackup::exitBackup_serverThatStopsAnsweringIsGivenUpAtTheLimit()
{
    TTcpRelay relay(quint16(FServer.Port()));
    QVERIFY(relay.Port() != 0);
    TServerSession s;
    QCOMPARE(s.StartAt(QString("127.0.0.1/%1").arg(relay.Port()), FServer.Password(), FServerDb),
             TDatabaseStartResult::dsOK);
    FEnv.Connection = s.DB.Connection();
    FEnv.FdbFilePath = FDir->filePath("exe/data.fdb");
    FEnv.Settings.ExitBackupTimeLimit = 2;
    // The program's own connection keeps working; the backup's connections
    // get no answer (a stream that stops midway is cut alike: see the
    // service tests).
    relay.StallNew(true);
    TDatabaseBackupUtils::TryBackup_OnExit();
    QVERIFY(relay.Stalled() > 0);
    QCOMPARE(FMsgs->Shown.size(), 1);
    const QString text = FMsgs->Shown.at(0).Text;
    QVERIFY2(text.contains("备份在2秒内没有完成，已放弃这次备份，软件照常退出。"),
             qPrintable(text));
    // No backup, whole or partial, and the close's backups have ended.
    QCOMPARE(FilesUnder(FDir->path()), QStringList());
    QVERIFY(TDatabaseBackupUtils::ExitDeadline().isForever());
    QVERIFY(!TDatabaseBackupUtils::IsBusy());
}

void TestBackup::serverDatabase_backupsAreStreamedIntoFbkFiles_data()
{
    QTest::addColumn<bool>("timed");
    QTest::addColumn<QStringList>("files"); // under the temporary folder
    const QString root = "/我的数据库备份/墨桐(求和计算器)数据库备份/2019年03月17日/";
    QTest::newRow("timed, on E:") << true
                                  << QStringList{"usb" + root + "16时00分00秒 定时备份.fbk"};
    QTest::newRow("closing, on D: and E:")
        << false
        << QStringList{"home" + root + "20时00分05秒 退出时备份.fbk",
                       "usb" + root + "20时00分05秒 退出时备份.fbk"};
}

void TestBackup::serverDatabase_backupsAreStreamedIntoFbkFiles()
{
    QFETCH(bool, timed);
    QFETCH(QStringList, files);
    TServerSession s;
    QCOMPARE(s.Start(FServer, FServerDb), TDatabaseStartResult::dsOK);
    FEnv.Connection = s.DB.Connection();
    FEnv.FdbFilePath = FDir->filePath("exe/data.fdb"); // not there: nothing local is copied
    FEnv.Drives.insert("E", FDir->filePath("usb"));
    QVERIFY(QDir().mkpath(FDir->filePath("usb")));
    FEnv.Settings.TimerBackupUsed = true;
    FEnv.Settings.TimerBackupDisk1 = "E:";
    FEnv.Settings.ExitingBackupUsed = true;
    FEnv.Settings.ExitingBackupDisk1 = "E:";
    QList<std::pair<qint64, qint64>> progress;
    FEnv.Progress = [&progress](qint64 ADone, qint64 ATotal) { progress.append({ADone, ATotal}); };
    if (timed)
        QVERIFY(
            TDatabaseBackupUtils::TryBackup_OnTimer(QDateTime(QDate(2019, 3, 17), QTime(16, 0))));
    else
        TDatabaseBackupUtils::TryBackup_OnExit();
    QVERIFY(FMsgs->Shown.isEmpty());
    // Only the backups, with the names of copies but their own extension.
    QCOMPARE(FilesUnder(FDir->path()), files);
    // The stream's bytes as they came, its size unknown until each backup's end.
    int ends = 0;
    for (const auto& [done, total] : progress) {
        QVERIFY(total == -1 || total == done);
        ends += total == done;
    }
    QCOMPARE(ends, files.size());
    QCOMPARE(progress.last().first, QFileInfo(FDir->filePath(files.last())).size());
    for (const QString& file : files) {
        const QString restored = FDir->filePath(QFileInfo(file).completeBaseName() + ".fdb");
        QFile::remove(restored);
        const QString error = GbakCreate(FDir->filePath(file), restored);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        TSession copy;
        QCOMPARE(copy.Start(restored), TDatabaseStartResult::dsOK);
        QCOMPARE(SumTitles(copy.DB), FServerTitles);
    }
}

void TestBackup::serverDatabase_failedBackupIsReportedAndLeavesNoFile_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("value");
    QTest::newRow("login refused") << "Password"
                                   << "Wrong-password-7";
    QTest::newRow("database gone from the server") << "Database"
                                                   << "gone.fdb";
}

void TestBackup::serverDatabase_failedBackupIsReportedAndLeavesNoFile()
{
    QFETCH(QString, param);
    QFETCH(QString, value);
    TServerSession s;
    QCOMPARE(s.Start(FServer, FServerDb), TDatabaseStartResult::dsOK);
    // What the program's connection would use from now on.
    s.Dm.FDConnection1.SetParam(param, param == "Database" ? FServer.DatabasePath(value) : value);
    FEnv.Connection = s.DB.Connection();
    TDatabaseBackupUtils::TryBackup_OnExit();
    const QString dest =
        TDatabaseBackupUtils::GetCurrentAppBackupFullPath("D:", "退出时备份", TClock::Now());
    QVERIFY(dest.endsWith(".fbk"));
    // The box of a failed copy, with the server's reason in place of the
    // advice on disk space.
    QCOMPARE(FMsgs->Shown.size(), 1);
    QCOMPARE(FMsgs->Shown.at(0).Caption, QString("数据备份失败"));
    QCOMPARE(FMsgs->Shown.at(0).Flag, 16);
    const QStringList lines = FMsgs->Shown.at(0).Text.split("#13#10");
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.mid(0, 5), QStringList({"数据库备份失败！", "", "目标文件：", dest, ""}));
    QVERIFY2(lines.at(5).contains(param == "Database" ? "gone.fdb" : "password"),
             qPrintable(lines.at(5)));
    QVERIFY(!lines.at(5).contains("Wrong-password-7"));
    QCOMPARE(lines.at(6), QString());
    QCOMPARE(FilesUnder(FDir->path()), QStringList());
}

void TestBackup::expiry_takesServerBackupsWithTheirDays()
{
    const QString root = RootOf(Home());
    QStringList all;
    for (int i = 0; i < 12; ++i) {
        const QString day = QDate(2019, 3, 1).addDays(i).toString("yyyy年MM月dd日");
        QVERIFY(QDir().mkpath(root + "/" + day));
        for (const char* name : {"/20时00分00秒 退出时备份.fbk", "/12时00分00秒 定时备份.bak"}) {
            WriteFile(root + "/" + day + name, "backup");
            all << day + name;
        }
    }
    all.sort();
    QVERIFY(TDatabaseBackupUtils::TryDeleteExpiredBakFiles());
    QCOMPARE(FilesUnder(root), all.mid(4)); // the two oldest days, both kinds of file
}

void TestBackup::serverFirstStart_brokenOffLeavesTheDatabaseEmpty()
{
    const QString path = FServer.DatabasePath("broken-off.fdb");
    QString out;
    QVERIFY2(FServer.CreateDatabase(path, out), qPrintable(out));
    {
        // Another connection holds the name T_SYS in an open transaction, so
        // the first start stops midway through the schema; there its
        // connection is cut, as by a crash or a pulled network cable.
        QSqlDatabase blocker = ServerConnection("blocker", path);
        QVERIFY(blocker.open());
        QVERIFY(blocker.transaction());
        QVERIFY(QSqlQuery(blocker).exec("create table T_SYS (X integer)"));
        QSqlQuery who(blocker);
        QVERIFY(who.exec("select current_connection from rdb$database") && who.next());
        const qint64 blockerId = who.value(0).toLongLong();
        bool cut = false;
        std::unique_ptr<QThread> cutter(QThread::create([&] {
            {
                QSqlDatabase watch = ServerConnection("watch", path);
                const QList<qint64> ids =
                    watch.open() ? StuckConnections(watch, 1) : QList<qint64>();
                if (ids.size() == 1 && ids.at(0) != blockerId) {
                    QSqlQuery kill(watch);
                    kill.prepare("delete from mon$attachments where mon$attachment_id = :A");
                    kill.bindValue(":A", ids.at(0));
                    cut = kill.exec();
                }
            }
            QSqlDatabase::removeDatabase("watch");
        }));
        cutter->start();
        TServerSession first;
        QVERIFY(first.Start(FServer, path) != TDatabaseStartResult::dsOK);
        QVERIFY(cutter->wait(60000));
        QVERIFY(cut);
        QVERIFY(blocker.rollback());
        blocker.close();
    }
    QSqlDatabase::removeDatabase("blocker");
    // Nothing of the broken-off start stayed: the next start makes the schema.
    FMsgs->Shown.clear();
    TServerSession next;
    QCOMPARE(next.Start(FServer, path), TDatabaseStartResult::dsOK);
    QVERIFY(MakeSum(1).DB_Insert(next.DB));
    QCOMPARE(SumTitles(next.DB), QStringList{"记录1"});
    QVERIFY(FMsgs->Shown.isEmpty());
}

void TestBackup::serverFirstStart_twoClientsAtOnceBothOpen()
{
    const QString path = FServer.DatabasePath("two-at-once.fdb");
    QString out;
    QVERIFY2(FServer.CreateDatabase(path, out), qPrintable(out));
    TDatabaseStartResult results[2] = {TDatabaseStartResult::dsNoFile,
                                       TDatabaseStartResult::dsNoFile};
    {
        // The schema's first statement held back, so that both clients stand
        // at it; let go, they make the schema at the same moment.
        QSqlDatabase blocker = ServerConnection("blocker", path);
        QVERIFY(blocker.open());
        QVERIFY(blocker.transaction());
        QVERIFY(QSqlQuery(blocker).exec("create domain \"_INTEGER\" as integer"));
        std::vector<std::unique_ptr<QThread>> clients;
        for (TDatabaseStartResult& result : results) {
            clients.emplace_back(QThread::create([this, &result, path] {
                TServerSession s;
                result = s.Start(FServer, path);
            }));
            clients.back()->start();
        }
        QSqlDatabase watch = ServerConnection("watch", path);
        QVERIFY(watch.open());
        QCOMPARE(StuckConnections(watch, 2).size(), 2); // both clients wait
        watch.close();
        QVERIFY(blocker.rollback());
        blocker.close();
        for (const auto& client : clients)
            QVERIFY(client->wait(60000));
    }
    QSqlDatabase::removeDatabase("watch");
    QSqlDatabase::removeDatabase("blocker");
    QCOMPARE(results[0], TDatabaseStartResult::dsOK);
    QCOMPARE(results[1], TDatabaseStartResult::dsOK);
    QVERIFY(FMsgs->Shown.isEmpty());
}

// Run with "--backup-worker <data file> <backup> <count>" the program is a
// copy of the program closing: it backs its open database up <count> times
// to the same name, as two copies closing in one second do. Exit 0 when
// every backup said it succeeded.
int RunBackupWorker(const QString& APath, const QString& ABak, int ACount)
{
    TSession s;
    if (s.Start(APath, false) != TDatabaseStartResult::dsOK)
        return 2;
    TBackupEnv env;
    env.FdbFilePath = APath;
    env.Connection = s.DB.Connection();
    TDatabaseBackupUtils::SetEnvProvider([env]() { return env; });
    for (int i = 0; i < ACount; ++i)
        if (!TDatabaseBackupUtils::BackupFile(ABak))
            return 3;
    return 0;
}

// Run with "--restore-worker <data file> <replacement> <go-file>" the
// program is a copy that restores: it holds the data file as a restore does,
// says so on its output, and once the go-file appears swaps the
// replacement in before it lets go.
int RunRestoreWorker(const QString& APath, const QString& AReplacement, const QString& AGo)
{
    const TDataFileLock lock(APath, TDataFileLock::TPurpose::Restore);
    if (!lock.Held())
        return 2;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    for (int i = 0; i < 600 && !QFile::exists(AGo); ++i)
        QThread::msleep(50);
    QThread::msleep(300); // the waiting copy must not slip in meanwhile
    return QFile::remove(APath) && QFile::rename(AReplacement, APath) ? 0 : 3;
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--restore-worker") == 0) {
        QCoreApplication app(argc, argv);
        const int code =
            RunRestoreWorker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QString::fromLocal8Bit(argv[4]));
        // Without exit handlers: a sanitizer build's leak check at exit may
        // take long on a busy machine, and the test waits for this exit.
        std::fflush(nullptr);
        ::_exit(code);
    }
    if (argc == 5 && std::strcmp(argv[1], "--backup-worker") == 0) {
        QCoreApplication app(argc, argv);
        return RunBackupWorker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               atoi(argv[4]));
    }
    if (argc == 4 && std::strcmp(argv[1], "--insert-worker") == 0) {
        QCoreApplication app(argc, argv);
        return RunInsertWorker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup.moc"
