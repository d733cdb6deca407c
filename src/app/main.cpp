// Entry of 墨桐·求和计算器.

#include "app/startup_code.h"
#include "util/startup_trace.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    TxStartupTrace::Mark("main entered (libraries loaded)");
    // The web views (loaded later, see shell/web_view_port.h) draw through a
    // context shared with the application's, which exists only when asked
    // for before the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TxStartupTrace::Mark("application object");
    return TStartupCode::Sub_Run();
}
