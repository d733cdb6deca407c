#include "backup/database_backup.h"

#include "data/db_file.h"
#include "data/fd_components.h"
#include "util/child_environment.h"
#include "util/clock.h"
#include "util/msg_seam.h"
#include "util/text_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

TDatabaseBackupUtils::TEnvProvider& Provider()
{
    static TDatabaseBackupUtils::TEnvProvider provider;
    return provider;
}

std::function<bool(const QString&)>& FolderOpener()
{
    static std::function<bool(const QString&)> opener = [](const QString& APath) {
        QProcess p;
        p.setProgram(QStringLiteral("xdg-open"));
        p.setArguments({APath});
        p.setProcessEnvironment(TxChildEnvironment::Get());
        return p.startDetached();
    };
    return opener;
}

// Firebird's header page: the page type at byte 0 (1 = header), the page
// size at byte 16 and the flags word at byte 42, whose bits 0x0C00 hold the
// backup-lock state.
constexpr int HeaderPageType = 1;
constexpr qint64 HeaderPageSizeOffset = 16;
constexpr qint64 HeaderFlagsOffset = 42;
constexpr quint16 BackupStateMask = 0x0C00;

quint16 Word(const QByteArray& AHead, qint64 AOffset)
{
    const auto* p = reinterpret_cast<const uchar*>(AHead.constData() + AOffset);
    return quint16(p[0] | (p[1] << 8));
}

// Clears the backup-lock bits in an open copy; a copy without a database
// header is left as it is.
bool ClearLockBits(QFile& AFile)
{
    if (!AFile.seek(0))
        return false;
    const QByteArray head = AFile.read(HeaderFlagsOffset + 2);
    if (head.size() < HeaderFlagsOffset + 2 || head.at(0) != HeaderPageType)
        return true;
    const quint16 flags = Word(head, HeaderFlagsOffset);
    if ((flags & BackupStateMask) == 0)
        return true;
    const quint16 cleared = flags & quint16(~BackupStateMask);
    const char bytes[2] = {char(cleared & 0xFF), char(cleared >> 8)};
    return AFile.seek(HeaderFlagsOffset) && AFile.write(bytes, 2) == 2 && AFile.flush();
}

// A finished copy has the source's size and begins as the source does; a
// database's copy has a header page whose page size divides the file.
bool CopyLooksWhole(QFile& ACopy, qint64 AExpectedSize, char ASourceFirstByte)
{
    if (ACopy.size() != AExpectedSize || !ACopy.seek(0))
        return false;
    const QByteArray head = ACopy.read(HeaderFlagsOffset + 2);
    if (AExpectedSize == 0)
        return head.isEmpty();
    if (head.isEmpty() || head.at(0) != ASourceFirstByte)
        return false;
    if (ASourceFirstByte != HeaderPageType || head.size() < HeaderFlagsOffset + 2)
        return true; // no database header to check
    const quint16 pageSize = Word(head, HeaderPageSizeOffset);
    return pageSize >= 1024 && AExpectedSize % pageSize == 0;
}

bool CopyBytes(QFile& AIn, QFile& AOut, const std::function<void(qint64, qint64)>& AProgress)
{
    const qint64 total = AIn.size();
    qint64 done = 0;
    // The kernel copies without a trip through this process (as a plain file
    // copy does), in steps that leave room for the progress window.
    constexpr qint64 Step = 16 << 20;
    const int fdIn = AIn.handle();
    const int fdOut = AOut.handle();
    while (done < total) {
        const ssize_t n =
            ::copy_file_range(fdIn, nullptr, fdOut, nullptr, size_t(qMin(Step, total - done)), 0);
        if (n <= 0)
            break; // not supported here, or the file shrank: the loop below goes on
        done += n;
        if (AProgress)
            AProgress(done, total);
    }
    if (done < total) {
        if (!AIn.seek(done) || !AOut.seek(done))
            return false;
        QByteArray buffer(4 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = AIn.read(buffer.data(), buffer.size());
            if (n < 0)
                return false;
            if (n == 0)
                break;
            if (AOut.write(buffer.constData(), n) != n)
                return false;
            done += n;
            if (AProgress)
                AProgress(done, total);
        }
    }
    if (AProgress && total == 0)
        AProgress(0, 0);
    // A copy that says it is whole must be on the disk.
    return AOut.flush() && AOut.error() == QFileDevice::NoError && ::fsync(fdOut) == 0;
}

// The engine's backup state of the database: 0 normal, 1 stalled (the main
// file frozen, changes kept in the delta file), 2 merging the delta back;
// -1 when it cannot be read. Each read is a snapshot of its own.
int BackupState(TFdConnection& AConnection)
{
    QSqlQuery q(AConnection.Database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select mon$backup_state from mon$database")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Moves the database into backup mode for this copy, and answers whether
// this call did: a BEGIN BACKUP on a database already in that mode does
// nothing, and the END BACKUP of such a copy would merge while another still
// reads. Only copies that hold the backup lock file begin or end the mode,
// so a stalled state found here was left by a copy that ended before it
// could end the mode; its main file lacks what was written since, so the
// mode is ended first. A merge in progress is waited for.
bool BeginBackupLock(TFdConnection& AConnection)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int before = BackupState(AConnection);
        if (before == 1)
            DBHelper_ExecSql(AConnection, QStringLiteral("ALTER DATABASE END BACKUP"));
        else if (before == 0 &&
                 DBHelper_ExecSql(AConnection, QStringLiteral("ALTER DATABASE BEGIN BACKUP")))
            return BackupState(AConnection) == 1;
        QThread::msleep(200);
    }
    return false;
}

// The end of the close's backups while they run.
QDeadlineTimer& CloseDeadline()
{
    static QDeadlineTimer deadline(QDeadlineTimer::Forever);
    return deadline;
}

// What a service job's worker and the waiting thread share; it lives as
// long as either needs it, so a worker that still hangs when the wait gave
// up finds it there.
struct TServiceJobState
{
    TFbServiceControl Control;
    std::atomic<bool> Finished{false};
    std::mutex Mutex;
    bool Ok = false;
    QString Error;
};

// How long a cut job may take to notice before the wait gives it up.
constexpr int kCutGraceMs = 5000;

// Live copies running in this process: a copy never starts inside another
// (a progress window lets timers and signals run while one copies).
int& LiveCopies()
{
    static int copies = 0;
    return copies;
}

} // namespace

// ------------------------------------------------------------ TxBackupDrives

QStringList TxBackupDrives::MakeList(const QStringList& ADrives)
{
    QStringList once;
    for (const QString& d : ADrives) {
        if (d.isEmpty())
            continue;
        const bool seen = std::any_of(once.cbegin(), once.cend(), [&](const QString& S) {
            return S.compare(d, Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            once << d;
    }
    QStringList result;
    for (QString d : once) {
        d.remove(QLatin1Char('?'));
        d = d.trimmed();
        if (!d.isEmpty())
            result << d;
    }
    return result;
}

QString TxBackupDrives::CatDir(const QString& AFolder, const QString& AName)
{
    QString name = AName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    QString folder = AFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

QString TxBackupDrives::ResolveDrive(const TBackupEnv& AEnv, const QString& ADisk)
{
    QString disk = ADisk;
    disk.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(disk))
        return QDir::cleanPath(disk);
    static const QRegularExpression letter(QStringLiteral("^([A-Za-z]):(.*)$"));
    const QRegularExpressionMatch m = letter.match(disk);
    if (!m.hasMatch())
        return CatDir(AEnv.BaseDir, disk); // a name without a colon: a relative folder
    const QString key = m.captured(1).toUpper();
    QString folder = AEnv.Drives.value(key);
    if (folder.isEmpty() && key == QLatin1String("D"))
        folder = AEnv.HomeDir;
    if (folder.isEmpty())
        return disk; // not there: stays relative, so nothing is written
    const QString rest = m.captured(2);
    return QDir::cleanPath(rest.isEmpty() ? folder : CatDir(folder, rest));
}

// ------------------------------------------------------ TDatabaseBackupUtils

const QList<int>& TDatabaseBackupUtils::BackupHours()
{
    static const QList<int> hours{8, 12, 16, 20};
    return hours;
}

void TDatabaseBackupUtils::SetEnvProvider(TEnvProvider AProvider)
{
    Provider() = std::move(AProvider);
}

TBackupEnv TDatabaseBackupUtils::Env()
{
    return Provider() ? Provider()() : TBackupEnv();
}

void TDatabaseBackupUtils::SetFolderOpener(std::function<bool(const QString&)> AOpener)
{
    FolderOpener() = std::move(AOpener);
}

QString TDatabaseBackupUtils::GetCurrentAppBackupRootDir(const QString& ADisk)
{
    const TBackupEnv env = Env();
    return TxBackupDrives::CatDir(
        TxBackupDrives::ResolveDrive(env, ADisk),
        QStringLiteral("我的数据库备份/墨桐(%1)数据库备份").arg(env.ChsName));
}

bool TDatabaseBackupUtils::IsServerDatabase(const TBackupEnv& AEnv)
{
    return AEnv.Connection && !AEnv.Connection->Param(QStringLiteral("Server")).isEmpty();
}

TFbServiceLogin TDatabaseBackupUtils::ServerLogin(const TFdConnection& AConnection)
{
    TFbServiceLogin login;
    login.Host = AConnection.Param(QStringLiteral("Server"));
    bool ok = false;
    const int port = AConnection.Param(QStringLiteral("Port")).toInt(&ok);
    if (ok && port > 0)
        login.Port = port;
    login.User = AConnection.Param(QStringLiteral("User_Name"));
    login.Password = AConnection.Param(QStringLiteral("Password"));
    return login;
}

QString TDatabaseBackupUtils::BackupFileSuffix(const TBackupEnv& AEnv)
{
    return IsServerDatabase(AEnv) ? QStringLiteral("fbk") : QStringLiteral("bak");
}

QString TDatabaseBackupUtils::MakeDestFilePath(const QString& ARootDir, const QString& ABackupDesc,
                                               const QDateTime& ANow, const QString& ASuffix)
{
    const QString day = ANow.toString(QStringLiteral("yyyy年MM月dd日"));
    const QString file =
        QStringLiteral("%1 %2.%3")
            .arg(ANow.toString(QStringLiteral("HH时mm分ss秒")), ABackupDesc, ASuffix);
    return TxBackupDrives::CatDir(TxBackupDrives::CatDir(ARootDir, day), file);
}

QString TDatabaseBackupUtils::GetCurrentAppBackupFullPath(const QString& ADisk,
                                                          const QString& ABackupDesc,
                                                          const QDateTime& ANow)
{
    return MakeDestFilePath(GetCurrentAppBackupRootDir(ADisk), ABackupDesc, ANow,
                            BackupFileSuffix(Env()));
}

bool TDatabaseBackupUtils::BackupFile(const QString& ADestFilePath, QString* AError)
{
    // A relative path is a drive this machine does not have.
    if (ADestFilePath.isEmpty() || !QDir::isAbsolutePath(ADestFilePath))
        return false;
    if (!QFileInfo(ADestFilePath).absoluteDir().mkpath(QStringLiteral(".")))
        return false;
    const TBackupEnv env = Env();
    const TBackupBusy busy;
    // The server's file is not ours to lock or copy; its service makes the
    // backup consistent, and several backups of it never share a file name
    // while they are written.
    if (IsServerDatabase(env))
        return BackupServerDatabase(env, ServerLogin(*env.Connection),
                                    env.Connection->Param(QStringLiteral("Database")),
                                    ADestFilePath, AError, CloseDeadline());
    const int wait =
        CloseDeadline().isForever()
            ? -1
            : int(qMin<qint64>(CloseDeadline().remainingTime(), TDataFileLock::WaitLimitMs()));
    const TDataFileLock lock(env.FdbFilePath, TDataFileLock::TPurpose::Backup, wait);
    if (!lock.Held()) {
        if (AError)
            *AError = lock.Refusal();
        return false;
    }
    return CopyDatabaseFile(env.FdbFilePath, ADestFilePath, env.Connection, env.Progress);
}

bool TDatabaseBackupUtils::DriveIsThere(const QString& ADisk)
{
    // The backup folders are made inside the drive's folder, never the drive
    // itself: an unplugged disk's mount point must not fill the internal one.
    const QString drive = TxBackupDrives::ResolveDrive(Env(), ADisk);
    return QDir::isAbsolutePath(drive) && QFileInfo(drive).isDir();
}

bool TDatabaseBackupUtils::BackupToDisk(const QString& ADisk, const QString& ABackupDesc,
                                        const QDateTime& ANow, QString* ADestFilePath,
                                        QString* AError)
{
    const QString dest = GetCurrentAppBackupFullPath(ADisk, ABackupDesc, ANow);
    if (ADestFilePath)
        *ADestFilePath = dest;
    return DriveIsThere(ADisk) && BackupFile(dest, AError);
}

bool TDatabaseBackupUtils::BackupServerDatabase(const TBackupEnv& AEnv,
                                                const TFbServiceLogin& ALogin,
                                                const QString& ADatabase,
                                                const QString& ADestFilePath, QString* AError,
                                                QDeadlineTimer ADeadline)
{
    if (ADestFilePath.isEmpty() || !QDir::isAbsolutePath(ADestFilePath) ||
        !QFileInfo(ADestFilePath).absoluteDir().mkpath(QStringLiteral("."))) {
        if (AError)
            *AError = QStringLiteral("Cannot make the folder of %1").arg(ADestFilePath);
        return false;
    }
    const double factor = qMax(1, AEnv.Settings.ServerBackupSizeFactor);
    const auto job = [ALogin, ADatabase, ADestFilePath, factor](TFbServiceControl& AControl,
                                                                QString& AJobError) {
        return TFbServices::BackupToFile(ALogin, ADatabase, ADestFilePath, &AJobError, {},
                                         &AControl, factor);
    };
    if (RunServiceJob(AEnv, QStringLiteral("正在备份数据库，请稍候……"), job, AError, ADeadline) !=
        TServiceJobEnd::Done)
        return false;
    if (AEnv.Progress) {
        const qint64 size = QFileInfo(ADestFilePath).size();
        AEnv.Progress(size, size);
    }
    return true;
}

TServiceJobEnd
TDatabaseBackupUtils::RunServiceJob(const TBackupEnv& AEnv, const QString& AWhat,
                                    std::function<bool(TFbServiceControl&, QString&)> AJob,
                                    QString* AError, QDeadlineTimer ADeadline)
{
    auto state = std::make_shared<TServiceJobState>();
    // A QThread, not a bare thread: a job may start processes (the engine's
    // tool), which want a thread of Qt's. A worker that still hangs when
    // the wait gives up is left to end on its own.
    QThread* worker = QThread::create([state, job = std::move(AJob)] {
        QString error;
        const bool ok = job(state->Control, error);
        {
            const std::lock_guard<std::mutex> lock(state->Mutex);
            state->Ok = ok;
            state->Error = error;
        }
        state->Finished = true;
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // Polled: the worker cannot safely wake a loop that may have ended.
    TServiceJobEnd end = TServiceJobEnd::Done;
    QDeadlineTimer grace(QDeadlineTimer::Forever);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (state->Finished || grace.hasExpired()) {
            loop.quit();
            return;
        }
        bool goOn = true;
        if (AEnv.ServiceWait)
            goOn = AEnv.ServiceWait(AWhat, state->Control.Done, -1);
        else if (AEnv.Progress)
            AEnv.Progress(state->Control.Done, -1);
        if (end != TServiceJobEnd::Done)
            return; // cut already; waiting for the worker to notice
        if (!goOn)
            end = TServiceJobEnd::Cancelled;
        else if (ADeadline.hasExpired())
            end = TServiceJobEnd::TimedOut;
        else
            return;
        state->Control.Cancel();
        grace.setRemainingTime(kCutGraceMs);
    });
    tick.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString error;
    bool ok = false;
    if (state->Finished) {
        const std::lock_guard<std::mutex> lock(state->Mutex);
        ok = state->Ok;
        error = state->Error;
    }
    if (end == TServiceJobEnd::Done && !ok)
        end = TServiceJobEnd::Failed;
    if (end == TServiceJobEnd::Cancelled)
        error = CancelledReason();
    else if (end == TServiceJobEnd::TimedOut)
        error = QStringLiteral("数据库服务器在规定的时间内没有完成，已放弃。");
    if (AError)
        *AError = error;
    return end;
}

int TDatabaseBackupUtils::ExitBackupLimitSeconds(const TBackupEnv& AEnv)
{
    return AEnv.Settings.ExitBackupTimeLimit > 0 ? AEnv.Settings.ExitBackupTimeLimit : 60;
}

QDeadlineTimer TDatabaseBackupUtils::ExitDeadline()
{
    return CloseDeadline();
}

// --------------------------------------------------------------- TBackupBusy

namespace {

int& BusyDepth()
{
    static int depth = 0;
    return depth;
}

std::vector<std::function<void()>>& WhenIdleQueue()
{
    static std::vector<std::function<void()>> queue;
    return queue;
}

} // namespace

TBackupBusy::TBackupBusy()
{
    ++BusyDepth();
}

TBackupBusy::~TBackupBusy()
{
    if (--BusyDepth() > 0 || WhenIdleQueue().empty())
        return;
    // From the event loop: the caller of the ended backup finishes first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            std::vector<std::function<void()>> queue;
            queue.swap(WhenIdleQueue());
            for (const auto& then : queue)
                if (!TDatabaseBackupUtils::WhenIdle(then))
                    then();
        },
        Qt::QueuedConnection);
}

bool TDatabaseBackupUtils::IsBusy()
{
    return BusyDepth() > 0;
}

bool TDatabaseBackupUtils::WhenIdle(std::function<void()> AThen)
{
    if (!IsBusy())
        return false;
    WhenIdleQueue().push_back(std::move(AThen));
    return true;
}

bool TDatabaseBackupUtils::CopyDatabaseFile(const QString& ASource, const QString& ADest,
                                            TFdConnection* AConnection,
                                            const std::function<void(qint64, qint64)>& AProgress)
{
    QFile in(ASource);
    if (ASource.isEmpty() || !QFileInfo(ASource).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    // A name of its own, created exclusively: never a file that another copy
    // writes too, nor one a planted link points elsewhere.
    QTemporaryFile part(ADest + QStringLiteral(".XXXXXX.part"));
    if (!part.open())
        return false;
    // A live database is copied only under the engine's backup lock.
    const bool live = AConnection && AConnection->Connected();
    if (live && LiveCopies() > 0)
        return false;
    if (live && !BeginBackupLock(*AConnection))
        return false;
    struct TLiveCopy
    {
        bool Live;
        explicit TLiveCopy(bool ALive) : Live(ALive) { LiveCopies() += Live ? 1 : 0; }
        ~TLiveCopy() { LiveCopies() -= Live ? 1 : 0; }
    } const liveCopy(live);
    const qint64 size = in.size();
    char firstByte = 0;
    if (size > 0 && (!in.getChar(&firstByte) || !in.seek(0))) {
        if (live)
            DBHelper_ExecSql(*AConnection, QStringLiteral("ALTER DATABASE END BACKUP"));
        return false;
    }
    bool ok = CopyBytes(in, part, AProgress);
    if (live)
        DBHelper_ExecSql(*AConnection, QStringLiteral("ALTER DATABASE END BACKUP"));
    // Also a copy taken while another program held the lock carries its state.
    ok = ok && ClearLockBits(part) && CopyLooksWhole(part, size, firstByte) &&
         ::fsync(part.handle()) == 0;
    // rename() replaces ADest in one step, a link at that name included.
    if (ok && ::rename(QFile::encodeName(part.fileName()).constData(),
                       QFile::encodeName(ADest).constData()) == 0) {
        part.setAutoRemove(false);
        return true;
    }
    return false;
}

bool TDatabaseBackupUtils::ClearBackupLockState(const QString& AFilePath)
{
    QFile f(AFilePath);
    // Only a file that is there: a name that vanished is not made anew.
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    return ClearLockBits(f);
}

bool TDatabaseBackupUtils::TryBackup_OnTimer(const QDateTime& ARightDateTime)
{
    if (WhenIdle([ARightDateTime] { TryBackup_OnTimer(ARightDateTime); }))
        return false;
    const TBackupEnv env = Env();
    if (!env.Settings.TimerBackupUsed)
        return false;
    bool result = false;
    for (const QString& disk :
         TxBackupDrives::MakeList({env.Settings.TimerBackupDisk1, env.Settings.TimerBackupDisk2}))
        result = BackupToDisk(disk, BackupKindTimer(), ARightDateTime);
    return result;
}

bool TDatabaseBackupUtils::TryBackup_OnExit()
{
    const TBackupEnv env = Env();
    const QDateTime now = TClock::Now();
    QStringList drives{QStringLiteral("D:")};
    if (env.Settings.ExitingBackupUsed)
        drives << env.Settings.ExitingBackupDisk1 << env.Settings.ExitingBackupDisk2;
    // The close must end: its backups together get a limited time.
    const int limit = ExitBackupLimitSeconds(env);
    CloseDeadline() = QDeadlineTimer(qint64(limit) * 1000);
    struct TEndOfClose
    {
        ~TEndOfClose() { CloseDeadline() = QDeadlineTimer(QDeadlineTimer::Forever); }
    } const endOfClose;
    for (const QString& disk : TxBackupDrives::MakeList(drives)) {
        QString dest;
        QString reason;
        if (CloseDeadline().hasExpired()) {
            dest = GetCurrentAppBackupFullPath(disk, BackupKindExit(), now);
        } else if (BackupToDisk(disk, BackupKindExit(), now, &dest, &reason)) {
            continue;
        }
        if (reason == CancelledReason())
            continue; // the user's own choice needs no message
        QString advice = QStringLiteral("请检查磁盘剩余空间，如果磁盘剩余空间不足，"
                                        "请删除一些无用的文件！#13#10");
        if (CloseDeadline().hasExpired())
            advice = QStringLiteral("备份在%1秒内没有完成，已放弃这次备份，软件照常退出。"
                                    "#13#10请检查与数据库服务器的连接，下次退出时会再备份。#13#10")
                         .arg(limit);
        else if (!reason.isEmpty())
            advice = reason + QStringLiteral("#13#10");
        TMsgSeam::MsgBox(
            QStringLiteral("数据库备份失败！#13#10#13#10目标文件：#13#10%1#13#10#13#10")
                    .arg(CutForMessage(dest)) +
                advice,
            QStringLiteral("数据备份失败"), TMsgSeam::mbError);
        if (CloseDeadline().hasExpired())
            break; // one message for the close
    }
    return false;
}

QStringList TDatabaseBackupUtils::AllBackupDrives(const TBackupEnv& AEnv)
{
    const TOptions_DatabaseBackup& s = AEnv.Settings;
    return TxBackupDrives::MakeList({QStringLiteral("D:"), s.TimerBackupDisk1, s.TimerBackupDisk2,
                                     s.ExitingBackupDisk1, s.ExitingBackupDisk2});
}

bool TDatabaseBackupUtils::TryDeleteExpiredBakFiles()
{
    TExpiredBakMan man;
    for (const QString& disk : AllBackupDrives(Env()))
        man.ScanDir(GetCurrentAppBackupRootDir(disk), 10);
    man.DeleteExpiredDirs();
    return true;
}

bool TDatabaseBackupUtils::OpenFolder_ByDisk(const QString& ADisk)
{
    if (ADisk.isEmpty())
        return false;
    const QString root = GetCurrentAppBackupRootDir(ADisk);
    const QString drive = TxBackupDrives::ResolveDrive(Env(), ADisk);
    if (QDir::isAbsolutePath(root) && QFileInfo(root).isDir())
        FolderOpener()(root);
    else if (QDir::isAbsolutePath(drive) && QFileInfo(drive).isDir())
        FolderOpener()(drive);
    return true;
}

// ------------------------------------------------------------ TExpiredBakMan

QDate TExpiredBakMan::DateOfName(const QString& AName)
{
    const qsizetype y = AName.indexOf(QStringLiteral("年"));
    const qsizetype m = AName.indexOf(QStringLiteral("月"));
    const qsizetype d = AName.indexOf(QStringLiteral("日"));
    if (y < 0 || m < y || d < m)
        return QDate();
    bool ok1 = false, ok2 = false, ok3 = false;
    const int year = AName.left(y).toInt(&ok1);
    const int month = AName.mid(y + 1, m - y - 1).toInt(&ok2);
    const int day = AName.mid(m + 1, d - m - 1).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || year <= 0 || month <= 0 || month > 12 || day <= 0 || day > 31)
        return QDate();
    return QDate(year, month, day); // invalid for a day the month does not have
}

void TExpiredBakMan::ScanDir(const QString& ARootDir, int AKeepCount)
{
    // A drive that is not there has no absolute root; nothing to scan.
    if (ARootDir.isEmpty() || !QDir::isAbsolutePath(ARootDir) || !QFileInfo(ARootDir).isDir())
        return;
    const QString root = ARootDir.endsWith(QLatin1Char('/')) ? ARootDir : ARootDir + '/';
    QStringList names;
    for (const QString& raw : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString name = raw.trimmed();
        bool ok = false;
        const int year = name.left(4).toInt(&ok);
        if (ok && year >= 1900 && year <= 3000)
            names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString& A, const QString& B) {
        return A.compare(B, Qt::CaseInsensitive) < 0;
    });
    const qsizetype n = names.size();
    if (n <= AKeepCount)
        return;
    for (qsizetype i = 0; i < n - AKeepCount; ++i) {
        const QDate d0 = DateOfName(names.at(i));
        const QDate d1 = i + 1 < n ? DateOfName(names.at(i + 1)) : QDate();
        const QDate d2 = i + 2 < n ? DateOfName(names.at(i + 2)) : QDate();
        if (d0.isValid() && d1.isValid() && d2.isValid() && d0.daysTo(d1) < 7 && d1.daysTo(d2) < 2)
            FExpiredDirections << root + names.at(i);
    }
}

void TExpiredBakMan::DeleteExpiredDirs()
{
    // What cannot be removed stays and is looked at again next time. A day
    // folder that is a link goes as a link: what it points to is not ours.
    for (const QString& dir : FExpiredDirections) {
        if (QFileInfo(dir).isSymLink())
            QFile::remove(dir);
        else
            QDir(dir).removeRecursively();
    }
}
