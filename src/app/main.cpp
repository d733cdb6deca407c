// Entry of 墨桐·求和计算器.

#include "app/startup_code.h"
#include "util/startup_trace.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    TxStartupTrace::Mark("main entered (libraries loaded)");
    QApplication app(argc, argv);
    TxStartupTrace::Mark("application object");
    return TStartupCode::Sub_Run();
}
