#pragma once
// "软件升级，请稍候...": the window of the replacement step. It waits until
// it has been visible for more than 4000 ms (counted by its 100 ms timer) so
// that the master has ended, then checks the update files, replaces the
// master's files and starts the master again: the new one after success, the
// old one after a failure once its files are back.

#include "update/update_replace.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

class TDlgReplaceMaster : public QDialog
{
    Q_OBJECT
public:
    // AUpdateDir is the folder of the running "_Main.exe" (with "/"); the
    // master folder is its parent.
    TDlgReplaceMaster(const QString& AUpdateDir, const QString& AMasterExeName,
                      QWidget* AParent = nullptr);

    // Shows the window as the process's main window and runs the event loop.
    static int Show_DlgReplaceMaste(const QString& AMasterExeName);

    QLabel* lblNow;
    QPushButton* btnCancel;
    QTimer* TimerReplace;

    const TReplaceMaster& Replace() const { return FReplace; }
    int TimerTickCount() const { return FTimerTickCount; }
    // Called when the work is done; ends the event loop unless replaced.
    std::function<void()> OnEnd;

public slots:
    // The close box does nothing: the master has ended, and a window closed
    // half-way would leave the user with no program at all.
    void reject() override {}

private:
    void TimerReplaceTimer();
    void DisplayHint(const QString& AHint, int AWaitTickCount);

    TReplaceMaster FReplace;
    int FTimerTickCount = 0;
};
