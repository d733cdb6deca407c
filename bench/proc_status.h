#pragma once
// Figures of this process that the benchmarks print.

#include <QByteArray>
#include <QFile>

// A size line of /proc/self/status ("VmRSS:", "VmHWM:") in MiB; 0 when the
// file or the line is missing.
inline double StatusMiB(const char* AKey)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(AKey))
            return line.mid(qstrlen(AKey)).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
