#pragma once
// A timer that fires once at each whole multiple of IntervalMinutes counted
// from midnight (with 60: at every full hour), polling every 300 ms and never
// firing twice for the same minute. The clock is replaceable for tests.

#include <QDateTime>
#include <QObject>

class QTimer;

class TRightTimer : public QObject
{
    Q_OBJECT
public:
    explicit TRightTimer(QObject* AParent = nullptr);

    bool Enabled() const;
    void SetEnabled(bool AValue);
    int IntervalMinutes() const { return FIntervalMinutes; }
    void SetIntervalMinutes(int AValue) { FIntervalMinutes = AValue; }
    QDateTime PreRightDateTime() const { return FPreRightDateTime; }

    // One poll, as the inner timer does it.
    void Poll();

signals:
    void OnRightTimer(const QDateTime& AMoment);

private:
    QTimer* FTimer;
    int FIntervalMinutes = 60;
    QDateTime FPreRightDateTime;
};
