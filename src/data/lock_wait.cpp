#include "data/lock_wait.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <ibase.h>

namespace {

QAtomicInt gLimitMs = 0; // 0: TLockWait::kLimitMs

} // namespace

int TLockWait::LimitMs()
{
    const int ms = gLimitMs.loadRelaxed();
    return ms > 0 ? ms : kLimitMs;
}

int TLockWait::SetLimitMs(int AMs)
{
    return gLimitMs.fetchAndStoreRelaxed(qMax(0, AMs));
}

QString TLockWait::GivenUpText(int ALimitMs)
{
    return QStringLiteral("lock time-out on wait transaction: the change had not ended after "
                          "%1 s (another transaction holds what it changes) and was given up")
        .arg(ALimitMs / 1000.0);
}

TLockWaitWatchdog::~TLockWaitWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

bool TLockWaitWatchdog::Arm(const QSqlDatabase& ADatabase, int ALimitMs)
{
    // The driver hands out the attachment's handle (isc_db_handle).
    const QVariant handle = ADatabase.driver() ? ADatabase.driver()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<isc_db_handle>())
        return false;
    const isc_db_handle attachment = *static_cast<const isc_db_handle*>(handle.constData());
    if (attachment == 0)
        return false;
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FAttachment = attachment;
        FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ALimitMs);
        FArmed = true;
        FFired = false;
        if (!FThread.joinable())
            FThread = std::thread([this] { Run(); });
    }
    FWake.notify_all();
    return true;
}

bool TLockWaitWatchdog::Disarm()
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FArmed = false;
    if (FFired) {
        // A cancel that arrived just as the statement ended would stay
        // with the attachment and hit whatever runs next: switching cancels
        // off and on again drops it.
        ISC_STATUS_ARRAY status;
        isc_db_handle attachment = FAttachment;
        fb_cancel_operation(status, &attachment, fb_cancel_disable);
        fb_cancel_operation(status, &attachment, fb_cancel_enable);
    }
    return FFired;
}

void TLockWaitWatchdog::Run()
{
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FStop) {
        if (!FArmed || FFired) {
            FWake.wait(lock);
            continue;
        }
        if (FWake.wait_until(lock, FDeadline) != std::cv_status::timeout)
            continue; // armed again, disarmed or stopping: look again
        if (!FArmed || FFired || std::chrono::steady_clock::now() < FDeadline)
            continue;
        // Still under the lock: the statement has not been disarmed, so the
        // cancel is meant for it and for nothing that runs later.
        ISC_STATUS_ARRAY status;
        isc_db_handle attachment = FAttachment;
        fb_cancel_operation(status, &attachment, fb_cancel_raise);
        FFired = true;
    }
}
