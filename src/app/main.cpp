// Entry of 墨桐·求和计算器.

#include "app/startup_code.h"
#include "appcore/app_context.h"
#include "util/startup_trace.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    TxStartupTrace::Mark("main entered (libraries loaded)");
    QApplication app(argc, argv);
    // The installed desktop entry and icon: Wayland docks match windows to
    // entries by this name (X11 ones by the window class, the program's name).
    // Only the package installs the icon; a portable program spares the look-up.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.motong.sum"));
    if (TApp::IsInstalled())
        QApplication::setWindowIcon(QIcon::fromTheme(TApp::InstalledIconName()));
    TxStartupTrace::Mark("application object");
    return TStartupCode::Sub_Run();
}
