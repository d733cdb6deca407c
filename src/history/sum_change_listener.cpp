/*
 * Turns the database driver's event notifications into one delayed Changed signal. Listen attaches
 * to the driver the connection has at that moment, and each matching notification goes to
 * Notified, which either uses up one expected own change or restarts FSettle. The constructor
 * calls Listen once and drops its result, so after a reconnect Listen has to be called again.
 */
#include "history/sum_change_listener.h"

#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/fd_components.h"

#include <QSqlDriver>

namespace {

QString EventName()
{
    return QString::fromLatin1(TDatabaseUpdate::kSumChangedEvent);
}

} // namespace

TSumChangeListener::TSumChangeListener(TAnyDB* ADB, QObject* AParent)
    : QObject(AParent), FDB(ADB ? ADB : TAnyDB::Global())
{
    FSettle.setSingleShot(true);
    FSettle.setInterval(kSettleMs);
    connect(&FSettle, &QTimer::timeout, this, &TSumChangeListener::Changed);
    Listen();
}

TSumChangeListener::~TSumChangeListener()
{
    if (FSubscribed && FSubscribed->isOpen())
        FSubscribed->unsubscribeFromNotification(EventName());
}

QSqlDriver* TSumChangeListener::Driver() const
{
    auto* db = dynamic_cast<TAnyDB_Firedac*>(FDB);
    if (db == nullptr || db->Connection() == nullptr || !db->Connection()->Connected())
        return nullptr;
    return db->Connection()->Database().driver();
}

bool TSumChangeListener::Listen()
{
    QSqlDriver* driver = Driver();
    if (driver == nullptr || !driver->hasFeature(QSqlDriver::EventNotifications))
        return false;
    if (driver->subscribedToNotifications().contains(EventName(), Qt::CaseInsensitive)) {
        FSubscribed = driver;
        return true;
    }
    if (!driver->subscribeToNotification(EventName()))
        return false;
    // A driver object that is merely reopened keeps its signal connection; connecting it again
    // would run Notified twice per event.
    if (FSubscribed != driver) {
        if (FSubscribed)
            disconnect(FSubscribed, nullptr, this, nullptr);
        connect(driver, &QSqlDriver::notification, this, [this](const QString& AName) {
            if (AName.compare(EventName(), Qt::CaseInsensitive) == 0)
                Notified();
        });
    }
    FSubscribed = driver;
    return true;
}

void TSumChangeListener::ExpectOwnChange()
{
    if (FOwnChanges == 0 || FOwnSince.elapsed() > kOwnChangeMs)
        FOwnChanges = 0;
    ++FOwnChanges;
    FOwnSince.start();
}

void TSumChangeListener::Notified()
{
    // With two own changes expected, three events inside the window use up both and then start the
    // timer.
    if (FOwnChanges > 0 && FOwnSince.elapsed() <= kOwnChangeMs) {
        --FOwnChanges;
        return;
    }
    FOwnChanges = 0;
    // Starting a running timer restarts it: events at 0, 60 and 120 ms give one Changed at about
    // 220 ms.
    FSettle.start();
}
