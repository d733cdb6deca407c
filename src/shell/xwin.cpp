/*
 * Hands web addresses and folders to the desktop, or to a replacement installed with SetShellSeam.
 * Both opening functions ask Seam() first and turn to the desktop only when it is empty. For an
 * address, true may mean only that xdg-open is being started; a failure found later is reported
 * through AOnLateFailure.
 */
#include "shell/xwin.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

TxWin::TShellSeam& Seam()
{
    static TxWin::TShellSeam seam;
    return seam;
}

// xdg-open starts even when it finds no browser and says so only by its exit
// status, which arrives later; a browser that it runs in the foreground keeps
// it running, which is success.
bool OpenUrlWithDesktop(const QString& AUrl, std::function<void()> AOnLateFailure)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Qt's answer is final here, so AOnLateFailure is not called on this path.
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(QUrl(AUrl));
    auto* p = new QProcess(qApp);
    // Captures by value because it runs after this function has returned. The process is emitting
    // a signal at that time, hence deleteLater.
    auto failed = [p, AOnLateFailure]() {
        p->deleteLater();
        if (AOnLateFailure)
            AOnLateFailure();
    };
    QObject::connect(p, &QProcess::finished, p,
                     [p, failed](int ACode, QProcess::ExitStatus AStatus) {
                         if (AStatus != QProcess::NormalExit || ACode != 0)
                             failed();
                         else
                             p->deleteLater();
                     });
    // A process that failed to start never emits finished, so it is handled here. A crash does
    // emit finished, and reacting to it here too would report it twice.
    QObject::connect(p, &QProcess::errorOccurred, p, [failed](QProcess::ProcessError AError) {
        if (AError == QProcess::FailedToStart)
            failed();
    });
    p->start(xdgOpen, {AUrl});
    return true;
}

} // namespace

bool TxWin::Shell_OpenUrl_WithDefaultBrowser(const QString& AUrl,
                                             std::function<void()> AOnLateFailure)
{
    // With a seam installed its answer is the whole result and AOnLateFailure is dropped.
    if (Seam())
        return Seam()(TShellTarget::Url, AUrl);
    return OpenUrlWithDesktop(AUrl, std::move(AOnLateFailure));
}

bool TxWin::Shell_OpenFolder(const QString& ADir)
{
    // Checked before the seam, which therefore sees only existing folders.
    if (ADir.isEmpty() || !QFileInfo(ADir).isDir())
        return false;
    if (Seam())
        return Seam()(TShellTarget::Folder, ADir);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ADir));
}

TxWin::TShellSeam TxWin::SetShellSeam(TShellSeam ASeam)
{
    TShellSeam previous = std::move(Seam());
    Seam() = std::move(ASeam);
    return previous;
}
