#pragma once
// Tells when any program (this one, another window, another computer) has
// added, changed or deleted a saved record: a trigger posts the engine's
// event T_001_SUM_CHANGED at each commit, and the listener waits for it on
// the program's connection. Several events close together arrive as one
// Changed signal, a short moment after the last, so that a burst of saves
// costs one refresh.

#include <QElapsedTimer>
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
    // The caller is about to commit a change it shows itself: the event
    // that change posts, if it comes within kOwnChangeMs, brings no
    // Changed. (Events carry no sender; another program's change that the
    // engine delivers in the same notification waits for the next one.)
    void ExpectOwnChange();
    // The change expected was not committed.
    void OwnChangeFailed() { FOwnChanges = qMax(0, FOwnChanges - 1); }
    static constexpr int kOwnChangeMs = 2000;

signals:
    void Changed();

private:
    QSqlDriver* Driver() const;
    TAnyDB* FDB;
    void Notified();
    QPointer<QSqlDriver> FSubscribed;
    QTimer FSettle;
    int FOwnChanges = 0; // expected events of our own changes
    QElapsedTimer FOwnSince;
};
