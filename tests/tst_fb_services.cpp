// Backups and restores through Firebird's service manager, against a real
// server on 127.0.0.1 and the embedded engine: the backup stream and what
// gbak makes of it, restores on the server and into a local file, failures
// that leave no file, the server's version and a cancelled backup; and the
// login methods offered to a server, seen by a fake server that reads the
// first packet of a connection, and a real server that wants only the
// legacy login.

#include "data/fb_services.h"
#include "data/fd_components.h"
#include "data/firebird_env.h"
#include "first_packet_server.h"
#include "tcp_relay.h"
#include "test_firebird_server.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <future>

namespace {

// Fills a goods table once on a real server, keeps its contents as a list of lines, and then sends
// it through backups and restores whose results must give the same list again. Each remote case
// has a counterpart on the embedded engine where the behaviour is shared. Failures, cancelled
// calls and cut connections are judged by the returned flag, the error text and the files left
// behind. The independent tools gbak and isql prepare or read back databases, so the service code
// isn't checked only against itself. This constant is the number of rows filled in.
constexpr int kRows = 300;

// An empty host is the embedded engine of this process.
struct TPlace
{
    QString Host;
    // Counts only together with a Host; Contents passes -1, Qt's value for no port given, when the
    // host is empty.
    int Port = 3050;
    QString Path;
};

// The user tables, then every row of T_GOODS in key order with its blobs as
// hex, so that two databases compare byte for byte.
QStringList Contents(const TPlace& APlace, const QString& APassword)
{
    // Qt keeps connections under global names, and adding a name twice would replace the earlier
    // connection, so each call takes a new one.
    static int counter = 0;
    const QString name = QStringLiteral("contents%1").arg(++counter);
    QStringList out;
    {
        // The inner block makes db and its queries end before removeDatabase, which otherwise
        // warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setHostName(APlace.Host);
        db.setPort(APlace.Host.isEmpty() ? -1 : APlace.Port);
        db.setDatabaseName(APlace.Path);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(APassword);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        // A failed open becomes a line of the result. The caller's comparison then fails and shows
        // the engine's reason.
        if (!db.open())
            out << QStringLiteral("cannot open: ") + db.lastError().text();
        else { // the statements end before the connection does
            TFirebirdEnv::NoteClientThreads();
            QSqlQuery q(db);
            q.exec(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                  "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
            QStringList tables;
            while (q.next())
                tables << q.value(0).toString();
            // This is the first line of the list even when there is no goods table, so a leftover
            // or missing table changes the result as much as a wrong row does.
            out << QStringLiteral("tables: ") + tables.join(QLatin1Char(','));
            if (tables.contains(QStringLiteral("T_GOODS"))) {
                q.exec(QStringLiteral(
                    "select ID, NAME, PRICE, PICTURE, NOTE from T_GOODS order by ID"));
                while (q.next()) {
                    QStringList cells;
                    for (int i = 0; i < 5; ++i) {
                        const QVariant v = q.value(i);
                        // NULL gets a word of its own, so it can't be mistaken for an empty value.
                        // Binary cells become hex, since decoding them as text could make
                        // different bytes look alike.
                        cells << (v.isNull()                            ? QStringLiteral("NULL")
                                  : v.typeId() == QMetaType::QByteArray ? v.toByteArray().toHex()
                                                                        : v.toString());
                    }
                    out << cells.join(QLatin1Char('|'));
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Whether AText shows none of the passwords.
bool ShowsNoPassword(const QString& AText, const QStringList& APasswords)
{
    return std::none_of(APasswords.begin(), APasswords.end(), [&](const QString& APassword) {
        // An empty password is skipped, because every string contains the empty string and the
        // check would fail for no reason.
        return !APassword.isEmpty() && AText.contains(APassword);
    });
}

QStringList FilesIn(const QString& AFolder)
{
    // Hidden entries count as well, so a temporary file with a leading dot would show up as left
    // behind.
    return QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// gbak of the command line, with this process's environment (the engine's
// configuration that TFirebirdEnv prepared); empty when it succeeded.
QString RunGbak(const QStringList& AArguments)
{
    QProcess gbak;
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    gbak.start(QStringLiteral(KITLET_GBAK),
               QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} + AArguments);
    // False as well when gbak could not be started at all, so that case gives the same message.
    if (!gbak.waitForFinished(60000))
        return QStringLiteral("gbak did not finish");
    // With the channels merged, what gbak wrote to its error output is part of this text.
    const QString out = QString::fromUtf8(gbak.readAll());
    return gbak.exitCode() == 0 ? QString() : QStringLiteral("gbak failed: ") + out;
}

} // namespace

// The server, the source databases, the gbak backup and the expected rows are made once and only
// read by the tests. What a test writes goes into FDir, which is new for every row, or into the
// server's own folder, which lives on from row to row and so needs distinct names or a removal
// first.
class TestFbServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void backup_streamsEveryRowToTheClient_data();
    void backup_streamsEveryRowToTheClient();
    void backup_failureLeavesNoFile_data();
    void backup_failureLeavesNoFile();
    void backup_cancelledLeavesNoFile_data();
    void backup_cancelledLeavesNoFile();
    void backup_stopsAtTheCapOfTheDatabaseSize_data();
    void backup_stopsAtTheCapOfTheDatabaseSize();
    void backup_linkAtTheNameIsReplacedNotFollowed();
    void cancel_endsACallToAServerThatStoppedAnswering_data();
    void cancel_endsACallToAServerThatStoppedAnswering();
    void restore_lostConnectionLeavesTheOutcomeUnknown_data();
    void restore_lostConnectionLeavesTheOutcomeUnknown();
    void restore_makesNoShadowFile();
    void restore_givesEveryRow_data();
    void restore_givesEveryRow();
    void restore_failureKeepsWhatWasThere_data();
    void restore_failureKeepsWhatWasThere();
    void serverVersion_data();
    void serverVersion();
    void login_offersNoLegacyLogin_data();
    void login_offersNoLegacyLogin();
    void login_legacyOnlyServerIsRefused_data();
    void login_legacyOnlyServerIsRefused();

private:
    // A local login keeps Host and Password empty, and the empty host is what selects the embedded
    // engine.
    TFbServiceLogin Login(bool ARemote) const
    {
        TFbServiceLogin login;
        login.User = QStringLiteral("SYSDBA");
        if (ARemote) {
            login.Host = QStringLiteral("127.0.0.1");
            login.Port = FServer.Port();
            login.Password = FServer.Password();
        }
        return login;
    }
    TPlace OnServer(const QString& APath) const
    {
        return {QStringLiteral("127.0.0.1"), FServer.Port(), APath};
    }
    QStringList ContentsAt(const TPlace& APlace) const
    {
        return Contents(APlace, FServer.Password());
    }
    QString File(const QString& AName) const { return FDir->filePath(AName); }
    // A database of another table at APlace, so that a restore that merged
    // or left it would show; empty when it was made.
    QString MakeOtherDatabase(const TPlace& APlace) const
    {
        // With a server the target has the form server:path, so isql connects through the network;
        // a bare path is opened by the embedded engine.
        const QString target =
            APlace.Host.isEmpty() ? APlace.Path : FServer.Server() + QLatin1Char(':') + APlace.Path;
        QProcess isql;
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral(KITLET_ISQL), {QStringLiteral("-q")});
        isql.write(QStringLiteral("create database '%1' user 'SYSDBA' password '%2' "
                                  "default character set UTF8;\n"
                                  "create table KUNDEN (NAME varchar(10));\ncommit;\nquit;\n")
                       .arg(target, FServer.Password())
                       .toUtf8());
        // Ends the script's input, so isql can't sit waiting for more if quit was not reached.
        isql.closeWriteChannel();
        if (!isql.waitForFinished(60000) || isql.exitCode() != 0)
            return QStringLiteral("isql failed: ") + QString::fromUtf8(isql.readAll());
        // Read back instead of trusting the exit code alone. The caller relies on finding exactly
        // the table KUNDEN here when it checks later whether the database was replaced or kept.
        const QStringList contents = ContentsAt(APlace);
        return contents == QStringList{QStringLiteral("tables: KUNDEN")} ? QString()
                                                                         : contents.join('\n');
    }

    TTestFirebirdServer FServer;
    // Lives as long as the test object, unlike FDir, because the files in it serve all tests.
    QTemporaryDir FShared;
    QString FSource;      // the goods database on the server
    QString FLocalSource; // the same, restored into a local file
    QString FFbk;         // its backup, made by gbak through the network
    QStringList FRows;    // its contents
    // Made in init and removed in cleanup, so a check of the whole folder's listing sees only the
    // current row's files.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestFbServices::initTestCase()
{
    // Comes first, since the gbak processes started later inherit the environment that this call
    // prepares.
    QVERIFY(!TFirebirdEnv::Prepare().isEmpty());
    const QString why = FServer.StartWithDatabase(QStringLiteral("goods.fdb"), FSource);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), "fill");
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(FServer.Port());
        db.setDatabaseName(FSource);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(FServer.Password());
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        TFirebirdEnv::NoteClientThreads();
        QSqlQuery q(db);
        QVERIFY(q.exec("create table T_GOODS (ID integer not null primary key, "
                       "NAME varchar(60), PRICE numeric(18, 2), PICTURE blob sub_type 0, "
                       "NOTE blob sub_type 1)"));
        QVERIFY(db.transaction());
        QVERIFY(q.prepare("insert into T_GOODS values (?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kRows; ++i) {
            // Every byte value, a NULL now and then, and one picture far
            // larger than a blob segment and than one answer of the service.
            QByteArray picture(i == 7 ? 200000 : (i * 211) % 5000, '\0');
            // The byte pattern is shifted by 31 from row to row, so swapped pictures would be
            // noticed. Row 2 has 2 * 211 = 422 bytes, begins at 62, reaches 255 at k = 193 and
            // goes on from 0; zero bytes in the middle show whether something treats the picture
            // as text.
            for (int k = 0; k < picture.size(); ++k)
                picture[k] = char((i * 31 + k) & 0xFF);
            q.bindValue(0, i);
            q.bindValue(1, QStringLiteral("白菜 12.5 第%1行").arg(i));
            // The price is bound as text, so no binary fraction can change it: row 7 gets 21.07,
            // the fraction filled up to two digits, and row 150 gets 450.50.
            q.bindValue(2,
                        QStringLiteral("%1.%2").arg(i * 3).arg(i % 100, 2, 10, QLatin1Char('0')));
            // Rows 50, 100 and so on up to 300 have no picture. The null carries the byte array
            // type, so the driver still knows what kind of value is bound.
            q.bindValue(3, i % 50 == 0 ? QVariant(QMetaType(QMetaType::QByteArray)) : picture);
            // Rows divisible by 7 get an empty text, the others one to six copies, with characters
            // of one, two and three bytes in UTF-8.
            q.bindValue(4, QStringLiteral("备注 Ä %1 ").repeated(i % 7).toUtf8());
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Committed before the reading below, which uses another connection and would not see
        // pending rows.
        QVERIFY(db.commit());
    }
    QSqlDatabase::removeDatabase("fill");
    FRows = ContentsAt(OnServer(FSource));
    // One line for the tables and one per row, 301 in all. A failed open would give a single line
    // and stop the run here.
    QCOMPARE(FRows.size(), kRows + 1);
    QCOMPARE(FRows.at(0), QStringLiteral("tables: T_GOODS"));

    FFbk = FShared.filePath("goods.fbk");
    FLocalSource = FShared.filePath("goods.fdb");
    // gbak makes this backup, not TFbServices, so the restore tests have a sound input even when
    // the backup code is broken.
    QString error = RunGbak({QStringLiteral("-b"), QStringLiteral("-password"), FServer.Password(),
                             FServer.Server() + QLatin1Char(':') + FSource, FFbk});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = RunGbak({QStringLiteral("-c"), FFbk, FLocalSource});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Shows that the detour over gbak kept every cell, so a difference found later comes from the
    // code under test and not from the sources.
    QCOMPARE(Contents({QString(), 3050, FLocalSource}, QString()), FRows);
}

void TestFbServices::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestFbServices::cleanup()
{
    FDir.reset();
}

void TestFbServices::backup_streamsEveryRowToTheClient_data()
{
    QTest::addColumn<bool>("remote");
    QTest::newRow("from the server") << true;
    QTest::newRow("from a local file, embedded") << false;
}

void TestFbServices::backup_streamsEveryRowToTheClient()
{
    QFETCH(bool, remote);
    // The space and the Chinese characters check that the name reaches the disk unchanged.
    const QString fbk = File(QStringLiteral("备份 1.fbk"));
    QList<qint64> progress;
    // A successful call must clear the text as well; the check for an empty error below would
    // prove nothing if it started empty.
    QString error = QStringLiteral("untouched");
    QVERIFY2(TFbServices::BackupToFile(Login(remote), remote ? FSource : FLocalSource, fbk, &error,
                                       [&progress](qint64 ABytes) {
                                           progress << ABytes;
                                           return true;
                                       }),
             qPrintable(error));
    QVERIFY(error.isEmpty());
    // The only entry allowed is the finished backup, so no temporary file may remain beside it.
    QCOMPARE(FilesIn(FDir->path()), QStringList{QFileInfo(fbk).fileName()});
    // The stream came in pieces, each reported, the last one being the file.
    QVERIFY(progress.size() > 2);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QCOMPARE(progress.last(), QFileInfo(fbk).size());
    // Qt reports the rights of the current user in addition to those of the owner, so the user
    // bits are masked out. What remains must be reading and writing for the owner and nothing for
    // group or others, since a backup holds all the data.
    QCOMPARE(QFile::permissions(fbk) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner);

    const QString restored = File(QStringLiteral("restored.fdb"));
    // A foreign tool must accept the file: a stream with a missing or doubled piece would fail
    // here or in the comparison of the rows.
    error = RunGbak({QStringLiteral("-c"), fbk, restored});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(Contents({QString(), 3050, restored}, QString()), FRows);
}

void TestFbServices::backup_failureLeavesNoFile_data()
{
    QTest::addColumn<QString>("password"); // "" is the server's
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("deadPort");
    QTest::addColumn<QString>("fbk");
    const QString goods = QStringLiteral("goods");
    QTest::newRow("wrong password") << "Wrong-password-7" << goods << false << "a.fbk";
    QTest::newRow("database does not exist") << ""
                                             << "nosuch.fdb" << false << "a.fbk";
    QTest::newRow("nothing listens on the port") << "" << goods << true << "a.fbk";
    // Both long values lie beyond a length limit, 300 against 255 and 70000 against 65535. They
    // must be refused with an error instead of being sent with a shortened length.
    QTest::newRow("password longer than 255 bytes")
        << QString(300, 'p') << goods << false << "a.fbk";
    QTest::newRow("database name longer than 65535 bytes")
        << "" << QString(70000, 'd') << false << "a.fbk";
    QTest::newRow("local folder does not exist") << "" << goods << false << "none/a.fbk";
}

void TestFbServices::backup_failureLeavesNoFile()
{
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(bool, deadPort);
    QFETCH(QString, fbk);
    TFbServiceLogin login = Login(true);
    if (!password.isEmpty())
        login.Password = password;
    // The socket closes at the end of this block, so nothing listens on its port when the backup
    // tries to connect.
    if (deadPort) {
        QTcpServer s; // a port that was free a moment ago, closed again
        QVERIFY(s.listen(QHostAddress::LocalHost, 0));
        login.Port = s.serverPort();
    }
    // The two short names become full paths on the server; the overlong name goes through as it
    // stands.
    if (database == QLatin1String("goods"))
        database = FSource;
    else if (database == QLatin1String("nosuch.fdb"))
        database = FServer.DatabasePath(database);
    QString error;
    QVERIFY(!TFbServices::BackupToFile(login, database, File(fbk), &error));
    QVERIFY(!error.trimmed().isEmpty());
    // Both the password tried and the server's real one are looked for, as the error text may be
    // shown to a user.
    QVERIFY2(ShowsNoPassword(error, {login.Password, FServer.Password()}), qPrintable(error));
    // Also covers the missing local folder: the failed backup must not have created it.
    QCOMPARE(FilesIn(FDir->path()), QStringList());
}

void TestFbServices::backup_cancelledLeavesNoFile_data()
{
    QTest::addColumn<int>("answers"); // that the progress accepts before it cancels
    QTest::newRow("at the first answer") << 0;
    QTest::newRow("in the middle of the stream") << 2;
}

void TestFbServices::backup_cancelledLeavesNoFile()
{
    QFETCH(int, answers);
    int calls = 0;
    QString error;
    // The callback accepts while the number of earlier calls is below answers. With 0 the first
    // call refuses; with 2 the first two are accepted and the third refuses.
    QVERIFY(!TFbServices::BackupToFile(Login(true), FSource, File("a.fbk"), &error,
                                       [&](qint64) { return calls++ < answers; }));
    // No further report may come after the refusal, so the count stops at one more than the
    // accepted answers.
    QCOMPARE(calls, answers + 1);
    QVERIFY(!error.isEmpty());
    QCOMPARE(FilesIn(FDir->path()), QStringList());
    // The service manager serves the next caller.
    QVERIFY(TFbServices::BackupToFile(Login(true), FSource, File("b.fbk"), &error));
}

void TestFbServices::backup_stopsAtTheCapOfTheDatabaseSize_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<double>("factor"); // of the database's size
    QTest::addColumn<bool>("stopped");
    QTest::newRow("server, a hundredth of the database") << true << 0.01 << true;
    // Checks the other side of the cap: a limit well above the stream's length must not disturb a
    // normal backup.
    QTest::newRow("server, four times the database") << true << 4.0 << false;
    QTest::newRow("local file, a hundredth of the file") << false << 0.01 << true;
}

void TestFbServices::backup_stopsAtTheCapOfTheDatabaseSize()
{
    QFETCH(bool, remote);
    QFETCH(double, factor);
    QFETCH(bool, stopped);
    const QString fbk = File(QStringLiteral("a.fbk"));
    // Holds the last size reported. The limit it is compared with comes from the local copy's file
    // size, for the server's row too.
    qint64 received = 0;
    QString error;
    const bool ok = TFbServices::BackupToFile(
        Login(remote), remote ? FSource : FLocalSource, fbk, &error,
        [&received](qint64 ABytes) {
            received = ABytes;
            return true;
        },
        nullptr, factor);
    QCOMPARE(ok, !stopped);
    if (stopped) {
        // The text must name the size limit, so a backup that failed for another reason doesn't
        // pass as stopped by the cap.
        QVERIFY2(error.contains(QLatin1String("more than")), qPrintable(error));
        // Stopped at the cap, not at the stream's end: the goods database
        // backs up into more than a hundredth of its size.
        QVERIFY(received <= QFileInfo(FLocalSource).size() / 100);
        QCOMPARE(FilesIn(FDir->path()), QStringList());
    } else {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(FilesIn(FDir->path()), QStringList{QStringLiteral("a.fbk")});
    }
}

void TestFbServices::backup_linkAtTheNameIsReplacedNotFollowed()
{
    const QString outside = File(QStringLiteral("outside.txt"));
    QFile f(outside);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a backup");
    f.close();
    const QString fbk = File(QStringLiteral("a.fbk"));
    // The target name is already taken by a link to a file outside the backup. Writing through it
    // would overwrite that file.
    QVERIFY(QFile::link(outside, fbk));
    QString error;
    QVERIFY2(TFbServices::BackupToFile(Login(true), FSource, fbk, &error), qPrintable(error));
    QVERIFY(!QFileInfo(fbk).isSymLink());
    // A size above 1000 bytes tells the new backup from the 12 bytes of the old text.
    QVERIFY(QFileInfo(fbk).size() > 1000);
    // f still names the file that the link pointed to, so this reads its content and not the
    // backup's.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("not a backup"));
    QCOMPARE(FilesIn(FDir->path()),
             (QStringList{QStringLiteral("a.fbk"), QStringLiteral("outside.txt")}));
}

void TestFbServices::cancel_endsACallToAServerThatStoppedAnswering_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("atAttach"); // else in the middle of its answers
    QTest::newRow("backup, server silent from the start") << "backup" << true;
    QTest::newRow("backup, server silent in the stream") << "backup" << false;
    QTest::newRow("backup capped, silent from the start") << "capped" << true;
    QTest::newRow("restore, server silent in the stream") << "restore" << false;
    QTest::newRow("version, server silent from the start") << "version" << true;
}

void TestFbServices::cancel_endsACallToAServerThatStoppedAnswering()
{
    QFETCH(QString, call);
    QFETCH(bool, atAttach);
    // All traffic goes through this relay, which can hold back data while the connection stays
    // open. To the client it looks like a server that hangs, not like one that has gone.
    TTcpRelay relay(quint16(FServer.Port()));
    QVERIFY(relay.Port() != 0);
    TFbServiceLogin login = Login(true);
    login.Port = relay.Port();
    // Must be set before the call starts, so that its very first connection is already silent in
    // the rows with atAttach.
    relay.StallNew(atAttach);
    TFbServiceControl control;
    const QString fbk = File(QStringLiteral("a.fbk"));
    const QString target = FServer.DatabasePath(QStringLiteral("cancelled.fdb"));
    QString error;
    // The call blocks, so it runs in a thread of its own while this one watches and cancels. The
    // lambda uses the locals by reference; the future is declared after them, and its destructor
    // waits for the thread, so they outlive the call even when a check fails early.
    std::future<bool> result = std::async(std::launch::async, [&] {
        // Each call is reduced to one flag that is true on success. A version counts as success
        // when it isn't empty.
        if (call == QLatin1String("version"))
            return !TFbServices::ServerVersion(login, &error, &control).isEmpty();
        if (call == QLatin1String("restore"))
            return TFbServices::RestoreFromFile(login, FFbk, target, false, &error, &control);
        return TFbServices::BackupToFile(login, FSource, fbk, &error, {}, &control,
                                         call == QLatin1String("capped") ? 4.0 : 0.0);
    });
    // Done above 0 proves that data has passed, so the silence falls into the stream and not into
    // the login.
    if (!atAttach) {
        // Some of the stream has passed, then the server falls silent.
        QTRY_VERIFY_WITH_TIMEOUT(control.Done > 0, 20000);
        relay.StallAll();
    }
    // Waits until the relay really holds something back; cancelling earlier could meet a call that
    // was still being answered.
    QTRY_VERIFY_WITH_TIMEOUT(relay.Stalled() > 0, 20000);
    // Waiting for a silent server: nothing ends the call by itself.
    QCOMPARE(result.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    control.Cancel();
    // Well before the relay's own cut after 30 s.
    QCOMPARE(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The result is taken before error is looked at, because the other thread writes that string
    // until the call has ended.
    QVERIFY(!result.get());
    QVERIFY2(error.contains(QLatin1String("cancelled")), qPrintable(error));
    QCOMPARE(FilesIn(FDir->path()), QStringList());
}

void TestFbServices::restore_lostConnectionLeavesTheOutcomeUnknown_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("unknown");
    QTest::newRow("cut once the whole file went") << "cut" << true;
    QTest::newRow("refused: wrong password") << "password" << false;
    QTest::newRow("refused: the database exists") << "exists" << false;
}

void TestFbServices::restore_lostConnectionLeavesTheOutcomeUnknown()
{
    QFETCH(QString, how);
    // Unknown means that the server may or may not have finished the restore. A refusal is an
    // answer, so there the outcome is known.
    QFETCH(bool, unknown);
    TTcpRelay relay(quint16(FServer.Port()));
    QVERIFY(relay.Port() != 0);
    TFbServiceLogin login = Login(true);
    login.Port = relay.Port();
    // A name per row: a restore cut off may go on at the server for a while.
    const QString target = FServer.DatabasePath(QStringLiteral("lost-%1.fdb").arg(how));
    // The cut comes after as many uploaded bytes as the backup has. The server may then hold all
    // it needs, while its final answer can't arrive any more.
    if (how == QLatin1String("cut"))
        relay.CutAfterUpload(QFileInfo(FFbk).size());
    else if (how == QLatin1String("password"))
        login.Password = QStringLiteral("Wrong-password-7");
    else
        QVERIFY(MakeOtherDatabase(OnServer(target)).isEmpty());
    QString error;
    // Starts with the opposite of the expected value, so the call has to set it in both cases; one
    // that left it alone would fail.
    bool lost = !unknown;
    QVERIFY(!TFbServices::RestoreFromFile(login, FFbk, target, false, &error, nullptr, &lost));
    QVERIFY(!error.isEmpty());
    QCOMPARE(lost, unknown);
}

void TestFbServices::restore_makesNoShadowFile()
{
    // A local database with a shadow file, and its backup, which names the
    // shadow's path.
    const QString db = File(QStringLiteral("shadowed.fdb"));
    const QString shadow = File(QStringLiteral("shadowed.shd"));
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral(KITLET_ISQL), {QStringLiteral("-q")});
    isql.write(QStringLiteral("create database '%1' user 'SYSDBA';\n"
                              "create table T (A integer);\ncommit;\n"
                              "create shadow 1 '%2';\ncommit;\nquit;\n")
                   .arg(db, shadow)
                   .toUtf8());
    // isql reads its commands from this channel, and closing it marks their end.
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(60000));
    QVERIFY2(isql.exitCode() == 0, isql.readAll().constData());
    // The shadow must exist first, or its absence at the end would say nothing about the restore.
    QVERIFY(QFile::exists(shadow));
    const QString fbk = File(QStringLiteral("shadowed.fbk"));
    QString error;
    QVERIFY2(TFbServices::BackupToFile(Login(false), db, fbk, &error), qPrintable(error));
    // Both files go away before the restore, so a shadow found afterwards can only have been made
    // by it.
    QVERIFY(QFile::remove(db) && QFile::remove(shadow));
    const QString restored = File(QStringLiteral("restored.fdb"));
    QVERIFY2(TFbServices::RestoreFromFile(Login(false), fbk, restored, false, &error),
             qPrintable(error));
    QVERIFY(QFile::exists(restored));
    QVERIFY(!QFile::exists(shadow));
}

void TestFbServices::restore_givesEveryRow_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("name");
    QTest::newRow("new database on the server") << true << false << "新 库.fdb";
    QTest::newRow("over a database on the server") << true << true << "old.fdb";
    // The name includes a folder, which the test creates before the restore; spaces and Chinese
    // characters occur in the server's row as well.
    QTest::newRow("new local file, embedded") << false << false << "本地/恢复.fdb";
    QTest::newRow("over a local file, embedded") << false << true << "old.fdb";
}

void TestFbServices::restore_givesEveryRow()
{
    QFETCH(bool, remote);
    QFETCH(bool, replace);
    QFETCH(QString, name);
    const QString path = remote ? FServer.DatabasePath(name) : File(name);
    // The server runs on this machine, so the folder can be made directly for its path too.
    QDir().mkpath(QFileInfo(path).path());
    const TPlace place = remote ? OnServer(path) : TPlace{QString(), 3050, path};
    // The old database has only the table KUNDEN. If the restore merged into it or left it, the
    // first line of the contents would differ from that of FRows.
    if (replace) {
        const QString why = MakeOtherDatabase(place);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    // As with the backup, success must empty this text and not just leave it alone.
    QString error = QStringLiteral("untouched");
    QVERIFY2(TFbServices::RestoreFromFile(Login(remote), FFbk, path, replace, &error),
             qPrintable(error));
    QVERIFY(error.isEmpty());
    QVERIFY(QFile::exists(path)); // the name's UTF-8 bytes on disk
    QCOMPARE(ContentsAt(place), FRows);
}

void TestFbServices::restore_failureKeepsWhatWasThere_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("existing"); // the target is a database already
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("fbkPercent"); // of the backup file given; 0: no file
    QTest::newRow("existing database, no replace") << true << true << "" << 100;
    QTest::newRow("existing local file, no replace") << false << true << "" << 100;
    QTest::newRow("wrong password") << true << false << "Wrong-password-7" << 100;
    // Here the restore starts properly and fails only in the middle, when a part of the new
    // database may already be on disk.
    QTest::newRow("backup file cut short, local") << false << false << "" << 60;
    QTest::newRow("backup file missing, local") << false << false << "" << 0;
}

void TestFbServices::restore_failureKeepsWhatWasThere()
{
    QFETCH(bool, remote);
    QFETCH(bool, existing);
    QFETCH(QString, password);
    QFETCH(int, fbkPercent);
    const QString path = remote ? FServer.DatabasePath(QStringLiteral("target.fdb"))
                                : File(QStringLiteral("target.fdb"));
    const TPlace place = remote ? OnServer(path) : TPlace{QString(), 3050, path};
    // The server's folder is shared by the rows, which use the same name there. A database left by
    // an earlier row would turn a wrong password case into one with an existing target.
    QFile::remove(path);
    if (existing) {
        const QString why = MakeOtherDatabase(place);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    QString fbk = FFbk;
    // With 60 the first 60 of every 100 bytes are copied. With 0 the file is never opened, so the
    // path given to the restore doesn't exist.
    if (fbkPercent < 100) {
        fbk = File(QStringLiteral("part.fbk"));
        QFile whole(FFbk);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // Closed and flushed at the end of this block, before the restore reads the file.
        QFile part(fbk);
        if (fbkPercent > 0) {
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write(whole.read(whole.size() * fbkPercent / 100));
        }
    }
    TFbServiceLogin login = Login(remote);
    if (!password.isEmpty())
        login.Password = password;
    QString error;
    QVERIFY(!TFbServices::RestoreFromFile(login, fbk, path, false, &error));
    QVERIFY(!error.trimmed().isEmpty());
    QVERIFY2(ShowsNoPassword(error, {login.Password, FServer.Password()}), qPrintable(error));
    // A refused restore must leave the old database readable with its one table. Where nothing was
    // there before, no half-made file may stay, since it could be taken for a finished database.
    if (existing)
        QCOMPARE(ContentsAt(place), QStringList{"tables: KUNDEN"});
    else
        QVERIFY(!QFile::exists(path));
}

void TestFbServices::serverVersion_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("answers");
    QTest::newRow("the server") << true << "" << true;
    QTest::newRow("the embedded engine") << false << "" << true;
    QTest::newRow("wrong password") << true << "Wrong-password-7" << false;
}

void TestFbServices::serverVersion()
{
    QFETCH(bool, remote);
    QFETCH(QString, password);
    QFETCH(bool, answers);
    TFbServiceLogin login = Login(remote);
    if (!password.isEmpty())
        login.Password = password;
    // Each way out must set this text: empty after a version was found, a real message after a
    // failure.
    QString error = QStringLiteral("untouched");
    const QString version = TFbServices::ServerVersion(login, &error);
    if (answers) {
        // Ties the tests to an engine of the 3.0 line; another engine would fail here and not in
        // the code under test.
        QVERIFY2(version.contains(QLatin1String("3.0")), qPrintable(version + error));
        QVERIFY(error.isEmpty());
    } else {
        QVERIFY(version.isEmpty());
        QVERIFY(!error.trimmed().isEmpty());
        QVERIFY2(ShowsNoPassword(error, {login.Password, FServer.Password()}), qPrintable(error));
    }
}

// Database connections and service calls are separate ways to log in, so the offered methods are
// checked for each of them.
void TestFbServices::login_offersNoLegacyLogin_data()
{
    QTest::addColumn<bool>("serviceManager");
    QTest::newRow("database connection") << false;
    QTest::newRow("service manager") << true;
}

void TestFbServices::login_offersNoLegacyLogin()
{
    QFETCH(bool, serviceManager);
    TFirstPacketServer fake;
    const quint16 port = fake.Start();
    QVERIFY(port != 0);
    const QString password = QStringLiteral("Pw-for-the-fake-9");
    // The fake server never completes a login, so an error is the expected end; what counts is the
    // packet it recorded.
    const QString error = TryLoginAt(port, password, serviceManager);
    QVERIFY(!error.isEmpty());
    // This is what the client sends before it knows anything about the server, so whatever stands
    // in it is revealed to any listener on that port.
    const QByteArray packet = fake.Packet();
    // Finding Srp shows that the packet really lists login methods; without it the missing legacy
    // name below would prove nothing.
    QVERIFY2(packet.contains("Srp"), packet.toHex().constData());
    QVERIFY2(!packet.contains("Legacy_Auth"), packet.toHex().constData());
    QVERIFY(!packet.contains(password.toUtf8()));
}

void TestFbServices::login_legacyOnlyServerIsRefused_data()
{
    // The same two rows serve here, as both ways to log in must refuse such a server.
    login_offersNoLegacyLogin_data();
}

void TestFbServices::login_legacyOnlyServerIsRefused()
{
    QFETCH(bool, serviceManager);
    // The server's own tools log in with the legacy login: the database is
    // made through the network.
    TTestFirebirdServer legacy;
    QString path;
    const QString why = legacy.StartWithDatabase(QStringLiteral("legacy.fdb"), path,
                                                 QStringLiteral("Enabled"), true);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QString error;
    if (serviceManager) {
        // Filled in by hand, because Login gives the port and password of the shared server and
        // not of this one.
        TFbServiceLogin login;
        login.Host = QStringLiteral("127.0.0.1");
        login.Port = legacy.Port();
        login.User = QStringLiteral("SYSDBA");
        login.Password = legacy.Password();
        QVERIFY(TFbServices::ServerVersion(login, &error).isEmpty());
    } else {
        TFdConnection connection;
        connection.SetParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        connection.SetParam(QStringLiteral("Port"), QString::number(legacy.Port()));
        connection.SetParam(QStringLiteral("Database"), path);
        connection.SetParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
        connection.SetParam(QStringLiteral("Password"), legacy.Password());
        connection.SetParam(QStringLiteral("CharacterSet"), QStringLiteral("UTF8"));
        // The password is right, so the refusal comes from the login method alone.
        QVERIFY(!connection.Open());
        error = connection.LastErrorText();
    }
    // The program's own explanation must stand first, so the user reads the cause before the
    // engine's general text.
    QVERIFY2(error.startsWith(
                 QStringLiteral("数据库服务器不接受本软件的登录方式。本软件只用 Srp 登录，")),
             qPrintable(error));
    // The engine's own reason follows.
    QVERIFY2(error.contains(QLatin1String("Error occurred during login")), qPrintable(error));
    QVERIFY2(ShowsNoPassword(error, {legacy.Password()}), qPrintable(error));
}

// Runs without a GUI application, so no display is needed; database drivers, processes and sockets
// work with the core application alone.
QTEST_GUILESS_MAIN(TestFbServices)

#include "tst_fb_services.moc"
