// Two copies of the program closing at the same second, again and again, on
// a data.fdb of 1 GB (or the size in MB given first; the number of rounds
// second, 20 by default). Each round starts two processes that open the
// database as the program does and take their closing backup to drive D:;
// both name it "<day>/20时00分00秒 退出时备份.bak". Afterwards the backup must
// have the data file's size and pass the engine's full validation (gfix -v
// -full). Prints each round and the count of valid, empty and invalid ones.

#include "backup/database_backup.h"
#include "data/firebird_env.h"
#include "fill_sums.h"
#include "util/clock.h"
#include "util/msg_seam.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QDateTime kCloseMoment(QDate(2019, 3, 17), QTime(20, 0, 0));

// One closing copy: the database open, then its closing backup.
int RunClosingCopy(const QString& AFdb, const QString& AHome)
{
    TBenchSession session;
    if (!session.Open(AFdb))
        return 2;
    TBackupEnv env;
    env.FdbFilePath = AFdb;
    env.ChsName = QStringLiteral("求和计算器");
    env.HomeDir = AHome;
    env.Connection = &session.Dm.FDConnection1;
    TDatabaseBackupUtils::SetEnvProvider([env] { return env; });
    const TClockOverride clock([] { return kCloseMoment; });
    int failures = 0;
    TMsgSeam::SetHandler([&failures](const QString&, const QString&, int) {
        ++failures;
        return 1;
    });
    TDatabaseBackupUtils::TryBackup_OnExit();
    return failures == 0 ? 0 : 1;
}

bool MakeDatabase(const QString& AFdb, qint64 AMb)
{
    TBenchSession session;
    return session.Open(AFdb) && GrowToSize(session.Db, AFdb, AMb) >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--closing-copy")
        return RunClosingCopy(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    const qint64 mb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 20;
    const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix")).isEmpty()
                             ? QStandardPaths::findExecutable(QStringLiteral("gfix-fb"))
                             : QStandardPaths::findExecutable(QStringLiteral("gfix"));
    QTemporaryDir dir;
    const QString fdb = dir.filePath("data.fdb");
    const QString home = dir.filePath("d");
    QDir().mkpath(home);
    std::printf("two copies closing together, %d rounds\n", rounds);
    if (!MakeDatabase(fdb, mb)) {
        std::printf("could not make the data file\n");
        return 2;
    }
    // gfix runs the embedded engine as the program does.
    TFirebirdEnv::Prepare();
    const qint64 size = QFileInfo(fdb).size();
    std::printf("data.fdb: %.0f MB\n", size / 1048576.0);
    const QString bak = TxBackupDrives::CatDir(
        home, QStringLiteral("我的数据库备份/墨桐(求和计算器)数据库备份/2019年03月17日/"
                             "20时00分00秒 退出时备份.bak"));
    int valid = 0, empty = 0, invalid = 0, failedCopies = 0;
    for (int round = 1; round <= rounds; ++round) {
        QFile::remove(bak);
        QElapsedTimer t;
        t.start();
        QProcess a, b;
        for (QProcess* p : {&a, &b}) {
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), {"--closing-copy", fdb, home});
        }
        for (QProcess* p : {&a, &b}) {
            p->waitForFinished(-1);
            if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
                ++failedCopies;
        }
        const qint64 closeMs = t.elapsed();
        const qint64 bakSize = QFileInfo(bak).size();
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(gfix, {"-v", "-full", "-user", "SYSDBA", "-password",
                           TAnyDB_Firedac_Firebird::DefaultPassword(), bak});
        check.waitForFinished(-1);
        const QByteArray said = check.readAll().trimmed();
        const bool ok = check.exitCode() == 0 && said.isEmpty() && bakSize == size;
        if (bakSize == 0)
            ++empty;
        else if (ok)
            ++valid;
        else
            ++invalid;
        std::printf("round %2d: both closed in %lld ms, backup %lld bytes, %s\n", round,
                    static_cast<long long>(closeMs), static_cast<long long>(bakSize),
                    ok               ? "valid"
                    : said.isEmpty() ? "wrong size"
                                     : said.constData());
        std::fflush(stdout);
    }
    std::printf("valid %d, empty %d, invalid %d of %d; closes that reported a failure: %d "
                "[every backup valid, none empty]\n",
                valid, empty, invalid, rounds, failedCopies);
    return valid == rounds ? 0 : 1;
}
