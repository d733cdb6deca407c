// The engine's configuration folder of the program, prepared once per
// process: so each case runs children of this program, each preparing it
// afresh. A folder that cannot be prepared (its cache folder lies below a
// regular file, which even root cannot write into) must not let the client
// fall back on the system's configuration: no connection to a server, and a
// local file only where the engine's shared lock folder serves this user.
// Several first starts at once must all end with the folder prepared.
//
// Run with "--child <action> [argument]" the program is such a child; it
// prints what it found, one "name=value" line each.

#include "data/fb_services.h"
#include "data/fd_components.h"
#include "data/firebird_env.h"
#include "first_packet_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

void Print(const char* AName, const QString& AValue)
{
    std::printf("%s=%s\n", AName, QString(AValue).replace('\n', ' ').toUtf8().constData());
}

// "server" or "service": a connection to a fake server; "local": opens the
// database file AArgument; "prepare": waits for the file AArgument, then
// prepares.
int RunChild(const QString& AAction, const QString& AArgument)
{
    if (AAction == QLatin1String("prepare")) {
        while (!QFile::exists(AArgument))
            QThread::usleep(200);
        Print("root", TFirebirdEnv::Prepare());
        Print("failed", TFirebirdEnv::FailedRoot());
        return 0;
    }
    QString error;
    bool opened = false;
    if (AAction == QLatin1String("local")) {
        TFdConnection connection;
        connection.SetParam(QStringLiteral("Database"), AArgument);
        connection.SetParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
        opened = connection.Open();
        error = connection.LastErrorText();
        Print("opened", opened ? QStringLiteral("1") : QStringLiteral("0"));
        Print("error", error);
        return 0;
    }
    TFirstPacketServer fake;
    const quint16 port = fake.Start(3000);
    error = TryLoginAt(port, QStringLiteral("pw"), AAction == QLatin1String("service"));
    Print("error", error);
    Print("connected", fake.Connected() ? QStringLiteral("1") : QStringLiteral("0"));
    return 0;
}

} // namespace

class TestFirebirdEnv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedFolder_noServerConnection_data();
    void failedFolder_noServerConnection();
    void failedFolder_localFileOnlyWithSharedLocks_data();
    void failedFolder_localFileOnlyWithSharedLocks();
    void manyFirstStartsAtOnce_allPrepareTheFolder();

private:
    // A child's environment: the engine's variables of this process gone,
    // the cache folder ACache.
    static QProcessEnvironment ChildEnvironment(const QString& ACache)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FIREBIRD"));
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        env.remove(QStringLiteral("ISC_USER"));
        env.remove(QStringLiteral("ISC_PASSWORD"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), ACache);
        return env;
    }

    // Starts a child; AAsNobody drops to the user nobody first.
    static void StartChild(QProcess& AChild, const QProcessEnvironment& AEnv,
                           const QStringList& AArguments, bool AAsNobody = false)
    {
        AChild.setProcessEnvironment(AEnv);
        AChild.setWorkingDirectory(QStringLiteral("/"));
        if (AAsNobody)
            AChild.setChildProcessModifier([] {
                if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    ::_exit(97);
            });
        AChild.start(QCoreApplication::applicationFilePath(),
                     QStringList{QStringLiteral("--child")} + AArguments);
    }

    // The child's "name=value" lines.
    static QMap<QString, QString> Answers(QProcess& AChild)
    {
        QMap<QString, QString> answers;
        if (!AChild.waitForFinished(60000))
            return answers;
        const QStringList lines =
            QString::fromUtf8(AChild.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                answers.insert(line.left(eq), line.mid(eq + 1));
        }
        answers.insert(QStringLiteral("exit"), QString::number(AChild.exitCode()));
        return answers;
    }

    QTemporaryDir FDir;
    // A cache folder below a regular file: it cannot be made.
    QString FBrokenCache;
};

void TestFirebirdEnv::initTestCase()
{
    QVERIFY(FDir.isValid());
    QVERIFY(!TFirebirdEnv::SystemRoot().isEmpty());
    QFile file(FDir.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    FBrokenCache = FDir.filePath("file/cache");
}

void TestFirebirdEnv::failedFolder_noServerConnection_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("administrator");
    QTest::newRow("database connection") << "server" << false;
    QTest::newRow("service manager") << "service" << false;
    // The administrator's FIREBIRD is their choice: the program prepares
    // nothing and connects.
    QTest::newRow("administrator's folder") << "server" << true;
}

void TestFirebirdEnv::failedFolder_noServerConnection()
{
    QFETCH(QString, action);
    QFETCH(bool, administrator);
    QProcessEnvironment env = ChildEnvironment(FBrokenCache);
    if (administrator)
        env.insert(QStringLiteral("FIREBIRD"), TFirebirdEnv::SystemRoot());
    QProcess child;
    StartChild(child, env, {action});
    const QMap<QString, QString> answers = Answers(child);
    QCOMPARE(answers.value("exit"), QString("0"));
    const QString refusal =
        QStringLiteral("无法准备数据库引擎的配置文件夹（%1/kitlets/firebird-%2），"
                       "为安全起见不连接数据库服务器。")
            .arg(FBrokenCache)
            .arg(::getuid());
    if (administrator) {
        QCOMPARE(answers.value("connected"), QString("1"));
        QVERIFY(answers.value("error") != refusal);
    } else {
        QCOMPARE(answers.value("error"), refusal);
        QCOMPARE(answers.value("connected"), QString("0"));
    }
}

void TestFirebirdEnv::failedFolder_localFileOnlyWithSharedLocks_data()
{
    QTest::addColumn<bool>("asNobody");
    QTest::newRow("shared lock folder open to the user") << false;
    QTest::newRow("shared lock folder of another user") << true;
}

void TestFirebirdEnv::failedFolder_localFileOnlyWithSharedLocks()
{
    QFETCH(bool, asNobody);
    if (asNobody && ::getuid() != 0)
        QSKIP("needs root to run a child as another user");
    // The database is made by this process, whose engine keeps its locks
    // in the shared folder (so the folder exists).
    const QString database = FDir.filePath(asNobody ? "nobody.fdb" : "root.fdb");
    {
        QProcess isql;
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral(KITLET_ISQL), {QStringLiteral("-q")});
        isql.write(
            QStringLiteral("create database '%1' user 'SYSDBA';\nquit;\n").arg(database).toUtf8());
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(60000));
        QVERIFY2(QFile::exists(database), isql.readAll().constData());
    }
    if (asNobody) {
        // Only the regular file keeps the child from its cache folder.
        QCOMPARE(::chmod(QFile::encodeName(FDir.path()).constData(), 0755), 0);
        const QFileInfo shared(QStringLiteral("/tmp/firebird"));
        if (!shared.exists() || shared.permissions().testFlag(QFileDevice::WriteOther))
            QSKIP("the engine's shared lock folder is open to every user here");
    }
    QProcess child;
    StartChild(child, ChildEnvironment(FBrokenCache), {QStringLiteral("local"), database},
               asNobody);
    QVERIFY(child.waitForStarted(10000));
    const QMap<QString, QString> answers = Answers(child);
    QCOMPARE(answers.value("exit"), QString("0"));
    if (asNobody) {
        QCOMPARE(answers.value("opened"), QString("0"));
        QCOMPARE(answers.value("error"),
                 QStringLiteral("无法准备数据库引擎的配置文件夹（%1/kitlets/firebird-%2），"
                                "而数据库引擎公用的锁文件夹 /tmp/firebird 这个用户不能使用，"
                                "为安全起见不打开数据库文件。")
                     .arg(FBrokenCache)
                     .arg(kNobody));
    } else {
        QCOMPARE(answers.value("error"), QString());
        QCOMPARE(answers.value("opened"), QString("1"));
    }
}

void TestFirebirdEnv::manyFirstStartsAtOnce_allPrepareTheFolder()
{
    constexpr int kChildren = 8;
    for (int round = 0; round < 4; ++round) {
        const QString cache = FDir.filePath(QStringLiteral("race%1").arg(round));
        const QString go = FDir.filePath(QStringLiteral("go%1").arg(round));
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < kChildren; ++i) {
            children.push_back(std::make_unique<QProcess>());
            StartChild(*children.back(), ChildEnvironment(cache), {QStringLiteral("prepare"), go});
        }
        for (auto& child : children)
            QVERIFY(child->waitForStarted(10000));
        // Each child waits for this file, so that they prepare at once.
        QThread::msleep(300);
        QFile(go).open(QIODevice::WriteOnly);
        const QString root =
            cache + QStringLiteral("/kitlets/firebird-") + QString::number(::getuid());
        for (auto& child : children) {
            const QMap<QString, QString> answers = Answers(*child);
            QCOMPARE(answers.value("exit"), QString("0"));
            QCOMPARE(answers.value("failed"), QString());
            QCOMPARE(answers.value("root"), root);
        }
        const QString system = TFirebirdEnv::SystemRoot();
        for (const char* name : {"plugins", "intl", "lib", "firebird.msg"}) {
            const QFileInfo link(root + QLatin1Char('/') + QLatin1String(name));
            QVERIFY2(link.isSymLink(), name);
            QCOMPARE(link.symLinkTarget(), system + QLatin1Char('/') + QLatin1String(name));
        }
        // No temporary link is left behind.
        QCOMPARE(QDir(root).entryList({QStringLiteral("*.new-*")}, QDir::AllEntries | QDir::System),
                 QStringList());
    }
}

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        int code = 0;
        {
            QCoreApplication app(argc, argv);
            code = RunChild(QString::fromLocal8Bit(argv[2]),
                            argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString());
        }
        // Its answers are printed: a child ends without the exit handlers,
        // since in sanitizer builds the leak check at exit can trip over the
        // client library's threads (see data/firebird_env.cpp).
        std::fflush(stdout);
        ::_exit(code);
    }
    QCoreApplication app(argc, argv);
    TestFirebirdEnv test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firebird_env.moc"
