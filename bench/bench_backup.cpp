// A close backup and a timed backup of a data.fdb of about 100 MB (or the
// size in MB given as the argument), each against a plain copy of the same
// file, on the real engine with the program's connection open. Target: a
// backup takes at most the plain copy plus about 100 ms. Prints the figures;
// best of three runs each.

#include "backup/database_backup.h"
#include "figure.h"
#include "fill_sums.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 wantedMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    TBenchDatabase bench;
    QTemporaryDir& dir = bench.Dir;
    const QString fdb = dir.filePath("data.fdb");
    TDmDB& dm = bench.Dm;
    if (!bench.Open())
        return 2;
    const int id = GrowToSize(bench.Db, fdb, wantedMb);
    if (id < 0)
        return 3;
    const double mb = QFileInfo(fdb).size() / 1048576.0;

    TBackupEnv env;
    env.FdbFilePath = fdb;
    env.ChsName = QStringLiteral("求和计算器");
    env.HomeDir = dir.filePath("d");
    QDir().mkpath(env.HomeDir); // drive D: is there
    env.Connection = dm.FDConnection1.Connected() ? &dm.FDConnection1 : nullptr;
    env.Settings.TimerBackupUsed = true;
    env.Settings.TimerBackupDisk1 = QStringLiteral("D:");
    TDatabaseBackupUtils::SetEnvProvider([&env] { return env; });

    const auto best = [](const std::function<bool()>& AJob) {
        qint64 bestMs = -1;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            if (!AJob())
                return qint64(-1);
            const qint64 ms = t.elapsed();
            bestMs = bestMs < 0 ? ms : qMin(bestMs, ms);
        }
        return bestMs;
    };
    const QString plain = dir.filePath("plain.copy");
    const qint64 copyMs = best([&] {
        QFile::remove(plain);
        return QFile::copy(fdb, plain);
    });
    int second = 0;
    const qint64 exitMs = best([&] {
        // A new second each run, as two closes would have.
        TClock::SetOverride(
            [s = ++second] { return QDateTime(QDate(2019, 3, 17), QTime(20, 0, s)); });
        TDatabaseBackupUtils::TryBackup_OnExit();
        return true;
    });
    const qint64 timerMs = best([&] {
        return TDatabaseBackupUtils::TryBackup_OnTimer(QDateTime(QDate(2019, 3, 17), QTime(16, 0)));
    });
    std::printf("data.fdb: %.1f MB, %d rows\n", mb, id);
    std::printf("plain file copy:   %6lld ms\n", static_cast<long long>(copyMs));
    std::printf("close backup:      %6lld ms\n", static_cast<long long>(exitMs));
    std::printf("timed backup:      %6lld ms\n", static_cast<long long>(timerMs));
    PrintFigure("backup at close, beyond a plain copy", double(exitMs - copyMs), "ms", 100);
    PrintFigure("timed backup, beyond a plain copy", double(timerMs - copyMs), "ms", 100);
    return 0;
}
