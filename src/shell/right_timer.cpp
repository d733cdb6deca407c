/*
 * Polls the clock and emits OnRightTimer when the minute of the day divides evenly by the
 * interval.
 */
#include "shell/right_timer.h"

#include "util/clock.h"

#include <QTimer>

TRightTimer::TRightTimer(QObject* AParent) : QObject(AParent), FTimer(new QTimer(this))
{
    FTimer->setInterval(300);
    connect(FTimer, &QTimer::timeout, this, &TRightTimer::Poll);
}

bool TRightTimer::Enabled() const
{
    return FTimer->isActive();
}

void TRightTimer::SetEnabled(bool AValue)
{
    if (AValue)
        FTimer->start();
    else
        FTimer->stop();
}

void TRightTimer::Poll()
{
    // Zero switches the signal off and keeps the remainder below from dividing by zero.
    if (FIntervalMinutes == 0)
        return;
    const QDateTime now = TClock::Now();
    const int m = now.time().hour() * 60 + now.time().minute();
    // With 45, 23:15 fires (1395 = 31 * 45), and midnight follows as minute 0.
    if (m % FIntervalMinutes != 0)
        return;
    const QDateTime moment(now.date(), QTime(0, 0).addSecs(m * 60));
    if (moment != FPreRightDateTime) {
        FPreRightDateTime = moment;
        emit OnRightTimer(moment);
    }
}
