#include "data/firebird_env.h"

#include "util/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdlib>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#endif

namespace {

const char* const kConfText =
    "# Written by the program: several processes may open one database file.\n"
    "ServerMode = SuperClassic\n"
    "# Connections to a database server are encrypted, or not made.\n"
    "WireCrypt = Required\n"
    "# A server that does not answer is given up after a few seconds.\n"
    "ConnectionTimeout = 8\n"
    "# Only logins that never give the server anything derived from the\n"
    "# password; the legacy one would hand over its hash before the wire\n"
    "# encryption rule above could refuse the server.\n"
    "AuthClient = Srp256, Srp\n";

bool WriteIfDifferent(const QString& APath, const QByteArray& AContent)
{
    QFile f(APath);
    if (f.open(QIODevice::ReadOnly) && f.readAll() == AContent)
        return true;
    f.close();
    // Replaced only by a whole new file: a full disk leaves the old one.
    return TxSafeFile::WriteWhole(APath, AContent);
}

bool LinksTo(const QString& APath, const QString& ATarget)
{
    const QFileInfo info(APath);
    return info.isSymLink() && info.symLinkTarget() == ATarget;
}

// Makes APath a symbolic link to ATarget, replacing a stale link. Two first
// starts may prepare the folder at once: the link is made under a name of
// this process's own and renamed over APath in one step, so neither removes
// what the other made, and a right link already there is kept.
bool LinkTo(const QString& APath, const QString& ATarget)
{
    if (LinksTo(APath, ATarget))
        return true;
    const QString temporary = APath + QStringLiteral(".new-") + QString::number(::getpid());
    QFile::remove(temporary);
    if (QFile::link(ATarget, temporary) && ::rename(QFile::encodeName(temporary).constData(),
                                                    QFile::encodeName(APath).constData()) == 0)
        return true;
    QFile::remove(temporary);
    return LinksTo(APath, ATarget);
}

// What preparing found: the root in use, or the root that could not be
// prepared.
struct TPrepared
{
    QString Root;
    QString FailedRoot;
};

const char* const kSharedLockFolder = "/tmp/firebird";

// Whether the engine's shared lock folder is this user's to use: missing
// (the engine makes it) or open to this user.
bool SharedLocksUsable()
{
    return !QFileInfo::exists(QString::fromLatin1(kSharedLockFolder)) ||
           ::access(kSharedLockFolder, R_OK | W_OK | X_OK) == 0;
}

bool& PrivateLocks()
{
    static bool b = false;
    return b;
}

// The engine keeps the lock tables of every open database in one folder,
// shared by all processes that open the same file. Its default, /tmp/firebird,
// belongs to the first user who opened any database; any other user cannot
// open a database at all then. Such a user gets a lock folder of their own.
void ChooseLockFolder(const QString& ARoot)
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK") || SharedLocksUsable())
        return;
    const QString own = ARoot + QStringLiteral("/lock");
    if (!QDir().mkpath(own))
        return;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
    PrivateLocks() = true;
}

// Without its folder the client library would read the system's
// configuration: no required wire encryption, the legacy login, no lock
// folder of the user's own. The failed root is kept, so that connections
// are refused rather than made so.
TPrepared PrepareOnce()
{
    const QByteArray current = qgetenv("FIREBIRD");
    if (!current.isEmpty())
        return {QString::fromLocal8Bit(current), QString()};
    // A folder of the user's own (not a shared /tmp name another user could
    // prepare): the client library loads plugins from what it finds there.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    const QString root = base + QStringLiteral("/kitlets/firebird-") + QString::number(getuid());
    const QString system = TFirebirdEnv::SystemRoot();
    if (system.isEmpty() || !QDir().mkpath(root))
        return {QString(), root};
    bool ok = WriteIfDifferent(root + QStringLiteral("/firebird.conf"), kConfText);
    for (const char* name : {"plugins", "intl", "lib", "firebird.msg", "plugins.conf", "UDF"}) {
        const QString target = system + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(target))
            ok = LinkTo(root + QLatin1Char('/') + QLatin1String(name), target) && ok;
    }
    if (!ok)
        return {QString(), root};
    qputenv("FIREBIRD", QFile::encodeName(root));
    ChooseLockFolder(root);
    return {root, QString()};
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit reads every thread's dynamic thread-local storage,
// and misreads that of a thread the client library starts at its first
// attach, which crashes the check. The library ends that thread in its exit
// teardown without waiting for it, so the check raced with its end. An exit
// handler registered before the library loads runs after that teardown and
// before the check: it waits there until those threads are gone.
namespace {

QSet<QString> Threads()
{
    const QStringList ids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.begin(), ids.end());
}

QSet<QString>& ClientThreads()
{
    static QSet<QString> threads;
    return threads;
}

void WaitForClientThreadsAtExit()
{
    ClientThreads() = Threads();
    std::atexit([] {
        QElapsedTimer waited;
        waited.start();
        while (Threads().intersects(ClientThreads()) && waited.elapsed() < 1000)
            QThread::msleep(5);
    });
}

} // namespace

void TFirebirdEnv::NoteClientThreads()
{
    static const bool once = [] {
        ClientThreads() = Threads() - ClientThreads();
        return true;
    }();
    Q_UNUSED(once);
}
#else
namespace {
void WaitForClientThreadsAtExit() {}
} // namespace
void TFirebirdEnv::NoteClientThreads() {}
#endif

QString TFirebirdEnv::SystemRoot()
{
    QStringList candidates;
#ifdef KITLET_FIREBIRD_DIR
    candidates << QStringLiteral(KITLET_FIREBIRD_DIR);
#endif
    candidates << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0")
               << QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0")
               << QStringLiteral("/usr/lib/i386-linux-gnu/firebird/3.0")
               << QStringLiteral("/opt/firebird");
    for (const QString& dir : candidates)
        if (!dir.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/firebird.msg")) &&
            QFileInfo(dir + QStringLiteral("/plugins")).isDir())
            return dir;
    return QString();
}

bool TFirebirdEnv::MayOpenLocalFile(const QString& APath)
{
    if (!PrivateLocks())
        return true;
    // Another user's processes keep their locks in the shared folder, which
    // this process does not see: opening their file too could corrupt it.
    const QFileInfo info(APath);
    return !info.exists() || info.ownerId() == ::getuid();
}

const char* TFirebirdEnv::ClientLogins()
{
    return "Srp256, Srp";
}

QString TFirebirdEnv::ExplainLoginError(const QString& AEngineText)
{
    // The engine's words when the server offers no login method the client
    // does: a server that wants the legacy login gets this answer.
    if (!AEngineText.contains(QLatin1String("Error occurred during login"), Qt::CaseInsensitive))
        return AEngineText;
    return QStringLiteral("数据库服务器不接受本软件的登录方式。本软件只用 Srp 登录，"
                          "不用旧式的 Legacy_Auth（它会把密码的散列值交给对方）。"
                          "请服务器管理员允许 Srp 登录（firebird.conf 的 AuthServer 含 Srp），"
                          "并用 Srp 建立这个用户。\n") +
           AEngineText;
}

namespace {

const TPrepared& Prepared()
{
    static const TPrepared prepared = [] {
        WaitForClientThreadsAtExit();
        return PrepareOnce();
    }();
    return prepared;
}

} // namespace

QString TFirebirdEnv::Prepare()
{
    return Prepared().Root;
}

QString TFirebirdEnv::FailedRoot()
{
    return Prepared().FailedRoot;
}

QString TFirebirdEnv::ServerRefusal()
{
    const QString failed = FailedRoot();
    if (failed.isEmpty())
        return QString();
    return QStringLiteral("无法准备数据库引擎的配置文件夹（%1），为安全起见不连接数据库服务器。")
        .arg(QDir::toNativeSeparators(failed));
}

QString TFirebirdEnv::LocalFileRefusal()
{
    const QString failed = FailedRoot();
    // The engine then keeps its locks in its shared folder, as every other
    // copy of the program does, unless this user cannot use that folder.
    if (failed.isEmpty() || !qEnvironmentVariableIsEmpty("FIREBIRD_LOCK") || SharedLocksUsable())
        return QString();
    return QStringLiteral("无法准备数据库引擎的配置文件夹（%1），而数据库引擎公用的锁文件夹"
                          " %2 这个用户不能使用，为安全起见不打开数据库文件。")
        .arg(QDir::toNativeSeparators(failed), QString::fromLatin1(kSharedLockFolder));
}
