#include "app/startup_code.h"

#include "appcore/shell_hooks.h"
#include "backup/ui/backup_shell_link.h"
#include "desktop/web_browser_version.h"
#include "history/ui/form_sum_history.h"
#include "shell/main_form.h"
#include "sum/ui/sum_page_classes.h"
#include "update/ui/update_ui.h"
#include "util/startup_trace.h"
#include "widgets/dlg_select_date_time_range.h"
#include "widgets/procedure.h"
#include "widgets/program_style.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int TermSignalFds[2] = {-1, -1};

void OnTermSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(TermSignalFds[0], &c, 1);
}

// A request to end the program (log-out, shutdown, kill) closes the main
// window as the user would, so the run ends in order: pages saved, options
// written, database closed. The data layer keeps the database engine from
// taking these signals when it attaches (its handler would shut the engine
// down before this close ran).
void EndInOrderOnSignals(QWidget* AMainWindow)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, TermSignalFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(TermSignalFds[1], QSocketNotifier::Read, AMainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, AMainWindow, [AMainWindow, notifier]() {
        char c = 0;
        [[maybe_unused]] const ssize_t n = ::read(TermSignalFds[1], &c, 1);
        notifier->setEnabled(false);
        const QPointer<QWidget> window(AMainWindow);
        const auto end = [window] {
            if (window)
                window->close();
            QCoreApplication::quit();
        };
        // Not in the middle of a backup: the program would end before the
        // close's own backup ran.
        if (!TShellHooks::Get().WhenBackupsIdle || !TShellHooks::Get().WhenBackupsIdle(end))
            end();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnTermSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

} // namespace

bool TxFlashUpdateForCommon::Is_MainExe(const QString& AExePath)
{
    QString path = AExePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.endsWith(QLatin1String("/_TempUpdate/_Main.exe"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("/_TempUpdate/_Main"), Qt::CaseInsensitive);
}

QString TxFlashUpdateForMain::GetMasterFileName(const QStringList& AArguments)
{
    if (AArguments.isEmpty())
        return QString();
    const QString first = AArguments.first();
    const QString key = QStringLiteral("MasterExeName=");
    const qsizetype at = first.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    // A plain file name in the program's folder; anything that names
    // another place is no program this step may replace.
    const QString name = first.mid(at + key.size());
    if (name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    return name;
}

int TStartupCode::Sub_Run()
{
    TUpdate_UI::RegisterHooks();
    if (TxFlashUpdateForCommon::Is_MainExe(QCoreApplication::applicationFilePath())) {
        const QString master =
            TxFlashUpdateForMain::GetMasterFileName(QCoreApplication::arguments().mid(1));
        if (!master.isEmpty() && TShellHooks::Get().RunReplaceMaster)
            return TShellHooks::Get().RunReplaceMaster(master);
        return 0;
    }

    TxProgramStyle::Install();
    TxStartupTrace::Mark("style and fonts");
    TProcedure::InstallMsgSeam();
    TDlgSelectDateTimeRange::InstallSeam();
    TxWebBrowserVersion::SetWebBrowserVersion_11(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    TSumPageClasses::RegisterAll();
    TFormSumHistory_UI::InstallHook();
    TBackupShellLink::Install();

    int code = 1;
    {
        TMainForm form;
        if (form.IsStartupSuccess) {
            EndInOrderOnSignals(&form);
            form.show();
            TxStartupTrace::Mark("main window shown");
            code = QApplication::exec();
            if (!form.IsStartupSuccess)
                code = 1; // the database could not be opened
        }
    }
    return code;
}
