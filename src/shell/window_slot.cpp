/*
 * Gives each window of a folder its own number by walking the slots upward and keeping the first
 * lock file that can be locked.
 */
#include "shell/window_slot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>

namespace {

const int MaxSlots = 10; // beyond that the windows overlap again

QString LockPath(const QString& AFolder, int ASlot)
{
    // The path is cleaned first, so a folder written with or without a trailing slash gives the
    // same lock name.
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(AFolder).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QDir::temp().filePath(
        QStringLiteral("kitlets-%1-window-%2.lock").arg(QString::fromLatin1(key)).arg(ASlot));
}

} // namespace

TxWindowSlot::TxWindowSlot(const QString& AFolder) : FFolder(AFolder) {}

TxWindowSlot::~TxWindowSlot() = default;

int TxWindowSlot::Take()
{
    // Released first, or this object's own lock would make its slot look taken.
    FLock.reset();
    FSlot = 0;
    for (int slot = 0; slot < MaxSlots; ++slot) {
        auto lock = std::make_unique<QLockFile>(LockPath(FFolder, slot));
        lock->setStaleLockTime(0); // a holder that ended is found by its process id
        if (lock->tryLock(0)) {
            FLock = std::move(lock);
            FSlot = slot;
            return slot;
        }
    }
    // With all slots taken the answer is 0 too, but no lock is held.
    return 0;
}
