#pragma once
// Every copy of the program that uses one data file takes turns through
// "<data file>.backup-lock" (flock, so a lock dies with its process):
// backups and restores hold it exclusively, one at a time; a copy about to
// create or open the file holds it shared, so it never opens a file that a
// restore is about to replace. The exclusive holder writes what it does and
// its process id into the file, for those who wait.

#include <QString>
#include <functional>

class TDataFileLock
{
public:
    enum class TPurpose
    {
        Backup,
        Restore
    };

    // Waits for the exclusive hold, for the life of this object, at most
    // AWaitMs (a negative wait: WaitLimitMs()); a copy that hangs while it
    // holds the lock must not stop this one for good. Nested holds of this
    // process share the outer one (flock() locks per open file: a second
    // lock here would wait for itself) and keep its purpose.
    TDataFileLock(const QString& AFdbFilePath, TPurpose APurpose, int AWaitMs = -1);
    ~TDataFileLock();
    TDataFileLock(const TDataFileLock&) = delete;
    TDataFileLock& operator=(const TDataFileLock&) = delete;
    bool Held() const { return FCounted; }
    // Why the hold failed, for the user: which copy holds the lock (its
    // process id) and what it does; empty when it was held.
    QString Refusal() const { return FRefusal; }

    // How long a hold waits for another copy by default, and its test seam.
    static int WaitLimitMs();
    static void SetWaitLimitMs(int AMilliseconds);

    // Whether this process holds the exclusive hold now.
    static bool HeldHere() { return FDepth > 0; }
    // "<data file>.backup-lock".
    static QString LockFilePath(const QString& AFdbFilePath);
    // What the exclusive holder wrote: its purpose and process id.
    struct THolder
    {
        bool Known = false;
        TPurpose Purpose = TPurpose::Backup;
        qint64 Pid = 0;
    };
    static THolder ReadHolder(const QString& AFdbFilePath);
    // "另一个正在运行的本软件（进程号 1234）正在恢复数据库…": the holder that
    // AWaitedMs of waiting did not outlast.
    static QString BusyText(const THolder& AHolder, int AWaitedMs);

private:
    static int FDepth;
    static int FFd;
    static int FWaitLimitMs;
    bool FCounted = false;
    QString FRefusal;
};

// The shared hold of a copy that creates or opens the data file. While
// another copy holds the file exclusively, the wait seam runs with what that
// copy does, waits a moment, and answers false to give up; the hold is tried
// again after each call. Without a seam the hold waits silently, at most
// TDataFileLock::WaitLimitMs(). A process that holds the exclusive hold
// itself needs no shared one.
class TDataFileOpenLock
{
public:
    using TWaitSeam = std::function<bool(const TDataFileLock::THolder& AHolder)>;

    explicit TDataFileOpenLock(const QString& AFdbFilePath);
    ~TDataFileOpenLock();
    TDataFileOpenLock(const TDataFileOpenLock&) = delete;
    TDataFileOpenLock& operator=(const TDataFileOpenLock&) = delete;
    // False when the wait was given up.
    bool Held() const { return FHeld; }
    // True when it had to wait for another copy.
    bool Waited() const { return FWaited; }

    // Installs ASeam and returns the one it replaces.
    static TWaitSeam SetWaitSeam(TWaitSeam ASeam);

private:
    int FFd = -1;
    bool FHeld = false;
    bool FWaited = false;
};
