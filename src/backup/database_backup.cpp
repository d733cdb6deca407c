#include "backup/database_backup.h"

#include "data/db_file.h"
#include "data/fd_components.h"
#include "util/clock.h"
#include "util/msg_seam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <unistd.h>

namespace {

TDatabaseBackupUtils::TEnvProvider& Provider()
{
    static TDatabaseBackupUtils::TEnvProvider provider;
    return provider;
}

std::function<bool(const QString&)>& FolderOpener()
{
    static std::function<bool(const QString&)> opener = [](const QString& APath) {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {APath});
    };
    return opener;
}

// Firebird's header page: the page type at byte 0 (1 = header) and the flags
// word at byte 42, whose bits 0x0C00 hold the backup-lock state.
constexpr int HeaderPageType = 1;
constexpr qint64 HeaderFlagsOffset = 42;
constexpr quint16 BackupStateMask = 0x0C00;

bool CopyBytes(const QString& ASource, const QString& ADest,
               const std::function<void(qint64, qint64)>& AProgress)
{
    QFile in(ASource);
    QFile out(ADest);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 total = in.size();
    qint64 done = 0;
    // The kernel copies without a trip through this process (as a plain file
    // copy does), in steps that leave room for the progress window.
    constexpr qint64 Step = 16 << 20;
    const int fdIn = in.handle();
    const int fdOut = out.handle();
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
        if (!in.seek(done) || !out.seek(done))
            return false;
        QByteArray buffer(4 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0)
                return false;
            if (n == 0)
                break;
            if (out.write(buffer.constData(), n) != n)
                return false;
            done += n;
            if (AProgress)
                AProgress(done, total);
        }
    }
    if (AProgress && total == 0)
        AProgress(0, 0);
    // A copy that says it is whole must be on the disk.
    return out.flush() && out.error() == QFileDevice::NoError;
}

// Another instance may hold the lock for the moment of its own copy.
bool BeginBackupLock(TFdConnection& AConnection)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (DBHelper_ExecSql(AConnection, QStringLiteral("ALTER DATABASE BEGIN BACKUP")))
            return true;
        QThread::msleep(200);
    }
    return false;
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

QString TDatabaseBackupUtils::MakeDestFilePath(const QString& ARootDir, const QString& ABackupDesc,
                                               const QDateTime& ANow)
{
    const QString day = ANow.toString(QStringLiteral("yyyy年MM月dd日"));
    const QString file =
        QStringLiteral("%1 %2.bak").arg(ANow.toString(QStringLiteral("HH时mm分ss秒")), ABackupDesc);
    return TxBackupDrives::CatDir(TxBackupDrives::CatDir(ARootDir, day), file);
}

QString TDatabaseBackupUtils::GetCurrentAppBackupFullPath(const QString& ADisk,
                                                          const QString& ABackupDesc,
                                                          const QDateTime& ANow)
{
    return MakeDestFilePath(GetCurrentAppBackupRootDir(ADisk), ABackupDesc, ANow);
}

bool TDatabaseBackupUtils::BackupFile(const QString& ADestFilePath)
{
    // A relative path is a drive this machine does not have.
    if (ADestFilePath.isEmpty() || !QDir::isAbsolutePath(ADestFilePath))
        return false;
    if (!QFileInfo(ADestFilePath).absoluteDir().mkpath(QStringLiteral(".")))
        return false;
    const TBackupEnv env = Env();
    return CopyDatabaseFile(env.FdbFilePath, ADestFilePath, env.Connection, env.Progress);
}

bool TDatabaseBackupUtils::CopyDatabaseFile(const QString& ASource, const QString& ADest,
                                            TFdConnection* AConnection,
                                            const std::function<void(qint64, qint64)>& AProgress)
{
    if (ASource.isEmpty() || !QFileInfo(ASource).isFile())
        return false;
    const QString part = ADest + QStringLiteral(".part");
    const bool locked = AConnection && AConnection->Connected() && BeginBackupLock(*AConnection);
    bool ok = CopyBytes(ASource, part, AProgress);
    if (locked)
        DBHelper_ExecSql(*AConnection, QStringLiteral("ALTER DATABASE END BACKUP"));
    // Also a copy taken while another instance held the lock carries its state.
    ok = ok && ClearBackupLockState(part);
    if (ok) {
        QFile::remove(ADest);
        ok = QFile::rename(part, ADest);
    }
    if (!ok)
        QFile::remove(part);
    return ok;
}

bool TDatabaseBackupUtils::ClearBackupLockState(const QString& AFilePath)
{
    QFile f(AFilePath);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray head = f.read(HeaderFlagsOffset + 2);
    if (head.size() < HeaderFlagsOffset + 2 || head.at(0) != HeaderPageType)
        return true; // no database header: nothing to clear
    const auto* p = reinterpret_cast<const uchar*>(head.constData() + HeaderFlagsOffset);
    const quint16 flags = quint16(p[0] | (p[1] << 8));
    if ((flags & BackupStateMask) == 0)
        return true;
    const quint16 cleared = flags & quint16(~BackupStateMask);
    const char bytes[2] = {char(cleared & 0xFF), char(cleared >> 8)};
    return f.seek(HeaderFlagsOffset) && f.write(bytes, 2) == 2 && f.flush();
}

bool TDatabaseBackupUtils::TryBackup_OnTimer(const QDateTime& ARightDateTime)
{
    const TBackupEnv env = Env();
    if (!env.Settings.TimerBackupUsed)
        return false;
    bool result = false;
    for (const QString& disk :
         TxBackupDrives::MakeList({env.Settings.TimerBackupDisk1, env.Settings.TimerBackupDisk2}))
        result = BackupFile(GetCurrentAppBackupFullPath(disk, BackupKindTimer(), ARightDateTime));
    return result;
}

bool TDatabaseBackupUtils::TryBackup_OnExit()
{
    const TBackupEnv env = Env();
    const QDateTime now = TClock::Now();
    QStringList drives{QStringLiteral("D:")};
    if (env.Settings.ExitingBackupUsed)
        drives << env.Settings.ExitingBackupDisk1 << env.Settings.ExitingBackupDisk2;
    for (const QString& disk : TxBackupDrives::MakeList(drives)) {
        const QString dest = GetCurrentAppBackupFullPath(disk, BackupKindExit(), now);
        if (BackupFile(dest))
            continue;
        TMsgSeam::MsgBox(QStringLiteral("数据库备份失败！#13#10#13#10目标文件：#13#10%1#13#10#13#10"
                                        "请检查磁盘剩余空间，如果磁盘剩余空间不足，"
                                        "请删除一些无用的文件！#13#10")
                             .arg(dest),
                         QStringLiteral("数据备份失败"), 16);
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
    // What cannot be removed stays and is looked at again next time.
    for (const QString& dir : FExpiredDirections)
        QDir(dir).removeRecursively();
}
