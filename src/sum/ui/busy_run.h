#pragma once
// Long text work (aligning, grouping, sorting a huge text) runs on a worker
// thread while the GUI thread keeps painting. User input waits until the work
// is done, so nothing can change the text underneath it; a small job runs
// directly.

#include "desktop/xwin.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

class TxBusyRun
{
public:
    // Waits while the window goes on painting (and, unless excluded, taking
    // the user's input).
    static void PauseMs(int AMilliSeconds,
                        QEventLoop::ProcessEventsFlags AFlags = QEventLoop::AllEvents)
    {
        TxWin::Delayms_WithProcessMessages(AMilliSeconds, AFlags);
    }

    // Texts shorter than this are handled at once on the GUI thread.
    static constexpr qsizetype kThreshold = 200000;

    template <typename Job> static auto Run(qsizetype ASize, Job AJob) -> decltype(AJob())
    {
        if (ASize < kThreshold)
            return AJob();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QFutureWatcher<decltype(AJob())> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(QtConcurrent::run(std::move(AJob)));
        if (!watcher.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        QApplication::restoreOverrideCursor();
        return watcher.result();
    }
};
