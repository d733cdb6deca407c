#include "util/startup_trace.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

double NowMs(clockid_t AClock)
{
    timespec t{};
    clock_gettime(AClock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The process's start on the boot-time clock, from /proc (clock ticks, so
// to within 10 ms); the first mark when that cannot be read.
double ProcessStartMs()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray stat = f.readAll();
        // Fields after the command name, which is in parentheses and may hold blanks.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        bool ok = false;
        const double ticks = fields.value(19).toDouble(&ok); // field 22: starttime
        const long hz = sysconf(_SC_CLK_TCK);
        if (ok && hz > 0)
            return ticks * 1000.0 / double(hz);
    }
    return NowMs(CLOCK_BOOTTIME);
}

} // namespace

bool TxStartupTrace::Enabled()
{
    static const bool enabled = !qEnvironmentVariableIsEmpty("KITLET_STARTUP_TRACE");
    return enabled;
}

void TxStartupTrace::Mark(const char* AStep)
{
    if (!Enabled())
        return;
    static const double start = ProcessStartMs();
    static double previous = start;
    const double now = NowMs(CLOCK_BOOTTIME);
    std::fprintf(stderr, "startup-trace %8.1f ms %+8.1f ms  %s\n", now - start, now - previous,
                 AStep);
    std::fflush(stderr);
    previous = now;
}
