#pragma once
// Tells when any program (this one, another window, another computer) has
// added, changed or deleted a saved record: a trigger posts the engine's
// event T_001_SUM_CHANGED at each commit, and the listener waits for it on
// the program's connection. Several events close together arrive as one
// Changed signal, a short moment after the last, so that a burst of saves
// costs one refresh.

#include <QObject>
#include <QPointer>
#include <QTimer>

class QSqlDriver;
class TAnyDB;

class TSumChangeListener : public QObject
{
    Q_OBJECT
public:
    // Listens on ADB's connection (the program's when null).
    explicit TSumChangeListener(TAnyDB* ADB = nullptr, QObject* AParent = nullptr);
    ~TSumChangeListener() override;

    // Subscribes to the event unless already subscribed; a connection
    // opened again (after it was lost) has forgotten earlier subscriptions.
    // False when the connection cannot deliver events.
    bool Listen();
    // The pause after the last event before Changed.
    static constexpr int kSettleMs = 100;

signals:
    void Changed();

private:
    QSqlDriver* Driver() const;
    TAnyDB* FDB;
    QPointer<QSqlDriver> FSubscribed;
    QTimer FSettle;
};
