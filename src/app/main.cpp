// Entry of 墨桐·求和计算器.

#include "app/startup_code.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return TStartupCode::Sub_Run();
}
