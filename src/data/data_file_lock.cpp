#include "data/data_file_lock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int OpenLockFile(const QString& AFdbFilePath)
{
    const QByteArray path = QFile::encodeName(TDataFileLock::LockFilePath(AFdbFilePath));
    return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
}

int Flock(int AFd, int AOperation)
{
    int rc;
    do
        rc = ::flock(AFd, AOperation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// "restore 1234\n": written by the holder after it has the lock, removed
// before it lets go, so a reader sees the note of the copy that holds it.
void WriteNote(int AFd, TDataFileLock::TPurpose APurpose)
{
    const QByteArray note = (APurpose == TDataFileLock::TPurpose::Restore ? QByteArray("restore ")
                                                                          : QByteArray("backup ")) +
                            QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(AFd, 0) == 0 && ::pwrite(AFd, note.constData(), size_t(note.size()), 0) < 0)
        return; // a note is a courtesy; the lock holds without it
}

// An old note would only name a copy that no longer holds the lock.
bool ClearNote(int AFd)
{
    return ::ftruncate(AFd, 0) == 0;
}

// Tries the lock every few milliseconds until AWaitMs have passed.
bool FlockWithin(int AFd, int AOperation, int AWaitMs)
{
    const QDeadlineTimer deadline(qMax(0, AWaitMs));
    for (;;) {
        if (Flock(AFd, AOperation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK || deadline.hasExpired())
            return false;
        QThread::msleep(unsigned(qBound(qint64(1), deadline.remainingTime(), qint64(20))));
    }
}

TDataFileOpenLock::TWaitSeam& WaitSeam()
{
    static TDataFileOpenLock::TWaitSeam seam;
    return seam;
}

} // namespace

int TDataFileLock::FDepth = 0;
int TDataFileLock::FFd = -1;
int TDataFileLock::FWaitLimitMs = 60000;

int TDataFileLock::WaitLimitMs()
{
    return FWaitLimitMs;
}

void TDataFileLock::SetWaitLimitMs(int AMilliseconds)
{
    FWaitLimitMs = AMilliseconds;
}

QString TDataFileLock::BusyText(const THolder& AHolder, int AWaitedMs)
{
    const QString seconds = QString::number((AWaitedMs + 999) / 1000);
    if (!AHolder.Known)
        return QStringLiteral("另一个正在运行的本软件正在备份或恢复数据库，等待%1秒后仍未完成。")
            .arg(seconds);
    return QStringLiteral("另一个正在运行的本软件（进程号 %1）正在%2数据库，等待%3秒后仍未完成。")
        .arg(QString::number(AHolder.Pid),
             AHolder.Purpose == TPurpose::Restore ? QStringLiteral("恢复") : QStringLiteral("备份"),
             seconds);
}

QString TDataFileLock::LockFilePath(const QString& AFdbFilePath)
{
    return AFdbFilePath + QStringLiteral(".backup-lock");
}

TDataFileLock::TDataFileLock(const QString& AFdbFilePath, TPurpose APurpose, int AWaitMs)
{
    if (FDepth > 0) {
        ++FDepth;
        FCounted = true;
        return;
    }
    if (AFdbFilePath.isEmpty())
        return;
    const int fd = OpenLockFile(AFdbFilePath);
    if (fd < 0)
        return;
    const int wait = AWaitMs < 0 ? WaitLimitMs() : AWaitMs;
    if (!FlockWithin(fd, LOCK_EX, wait)) {
        // Read before closing: the holder may let go at any moment.
        FRefusal = BusyText(ReadHolder(AFdbFilePath), wait);
        ::close(fd);
        return;
    }
    WriteNote(fd, APurpose);
    FFd = fd;
    FDepth = 1;
    FCounted = true;
}

TDataFileLock::~TDataFileLock()
{
    if (!FCounted)
        return;
    if (--FDepth == 0) {
        ClearNote(FFd);
        ::close(FFd); // closing the file releases the lock
        FFd = -1;
    }
}

TDataFileLock::THolder TDataFileLock::ReadHolder(const QString& AFdbFilePath)
{
    THolder holder;
    QFile f(LockFilePath(AFdbFilePath));
    if (!f.open(QIODevice::ReadOnly))
        return holder;
    const QList<QByteArray> words = f.read(64).trimmed().split(' ');
    if (words.size() != 2)
        return holder;
    bool ok = false;
    holder.Pid = words.at(1).toLongLong(&ok);
    if (!ok || (words.at(0) != "backup" && words.at(0) != "restore"))
        return THolder();
    holder.Known = true;
    holder.Purpose = words.at(0) == "restore" ? TPurpose::Restore : TPurpose::Backup;
    return holder;
}

TDataFileOpenLock::TDataFileOpenLock(const QString& AFdbFilePath)
{
    if (TDataFileLock::HeldHere()) {
        FHeld = true;
        return;
    }
    FFd = OpenLockFile(AFdbFilePath);
    // flock() needs no right to write; a lock file of another user's is read.
    if (FFd < 0)
        FFd = ::open(QFile::encodeName(TDataFileLock::LockFilePath(AFdbFilePath)).constData(),
                     O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // No lock file, and none can be made: nobody can restore into this
    // folder either (a restore renames files in it), so there is nothing
    // to wait for.
    if (FFd < 0) {
        FHeld = true;
        return;
    }
    for (;;) {
        if (Flock(FFd, LOCK_SH | LOCK_NB) == 0) {
            FHeld = true;
            return;
        }
        if (errno != EWOULDBLOCK)
            break;
        FWaited = true;
        if (!WaitSeam()) {
            FHeld = FlockWithin(FFd, LOCK_SH, TDataFileLock::WaitLimitMs());
            if (FHeld)
                return;
            break;
        }
        if (!WaitSeam()(TDataFileLock::ReadHolder(AFdbFilePath)))
            break;
    }
    ::close(FFd);
    FFd = -1;
}

TDataFileOpenLock::~TDataFileOpenLock()
{
    if (FFd >= 0)
        ::close(FFd);
}

TDataFileOpenLock::TWaitSeam TDataFileOpenLock::SetWaitSeam(TWaitSeam ASeam)
{
    TWaitSeam previous = std::move(WaitSeam());
    WaitSeam() = std::move(ASeam);
    return previous;
}
