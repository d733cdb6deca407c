#pragma once
// How long a change waits for a record that another program's transaction
// holds. The engine would wait until that transaction ends, however long
// (Qt's QIBASE driver starts every transaction with the engine's defaults:
// wait, no lock timeout, and offers no way to ask for one). So a change
// runs under a watchdog: a thread of the connection that cancels the
// statement (fb_cancel_operation on the connection's attachment) when it
// has not ended within the limit. A change of one record takes
// milliseconds; what reaches the limit is a wait for another's lock (or a
// server that stopped answering). A statement that changes very many rows
// at once may take longer, and runs without the watchdog
// (TFdQuery::LockWaitLimited, TAnyDB::LockWaitLimited).
//
//   statement starts → Arm → … engine waits for the lock … → limit reached:
//   the watchdog cancels → the statement fails → Disarm answers "given up"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QSqlDatabase;
class QString;

class TLockWait
{
public:
    // The limit of the program.
    static constexpr int kLimitMs = 10000;
    // The limit in force: kLimitMs, or what a test set.
    static int LimitMs();
    // A shorter (or longer) limit for a test; answers the one it replaces.
    // 0 restores kLimitMs.
    static int SetLimitMs(int AMs);
    // The error text of a change that gave up waiting; it reads as the
    // engine's own lock time-out, so that TAnyDB::IsBusyRecordError knows it.
    static QString GivenUpText(int ALimitMs);
};

// Sets the limit for its lifetime and restores the previous one after.
class TLockWaitOverride
{
public:
    explicit TLockWaitOverride(int AMs) : FPrevious(TLockWait::SetLimitMs(AMs)) {}
    ~TLockWaitOverride() { TLockWait::SetLimitMs(FPrevious); }
    TLockWaitOverride(const TLockWaitOverride&) = delete;
    TLockWaitOverride& operator=(const TLockWaitOverride&) = delete;

private:
    int FPrevious;
};

// The watchdog of one connection; its thread starts with the first Arm.
class TLockWaitWatchdog
{
public:
    TLockWaitWatchdog() = default;
    ~TLockWaitWatchdog();
    TLockWaitWatchdog(const TLockWaitWatchdog&) = delete;
    TLockWaitWatchdog& operator=(const TLockWaitWatchdog&) = delete;

    // Watches the statement about to run on ADatabase; false when the
    // connection has no attachment to cancel (then nothing is watched).
    bool Arm(const QSqlDatabase& ADatabase, int ALimitMs);
    // The statement has ended; true when the watchdog cancelled it. No
    // cancel reaches the connection after this returns.
    bool Disarm();

private:
    void Run();
    std::mutex FMutex;
    std::condition_variable FWake;
    std::thread FThread;
    bool FStop = false;
    bool FArmed = false;
    bool FFired = false;
    unsigned FAttachment = 0; // isc_db_handle
    std::chrono::steady_clock::time_point FDeadline;
};
