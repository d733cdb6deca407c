// A team on one shared database under load: a private Firebird server on
// 127.0.0.1 (started as the tests start one) and ten client programs at
// once (this program started again with --client), each making 1,000 saves
// through the program's save path (TSumRecord::DB_Insert) mixed with
// retitles and deletes of its own records through the history's change
// path (TSumHistoryEdit), and each keeping its own list of what it saved,
// changed and deleted. Meanwhile three more programs keep their history
// window open on the same database: this one and two started with
// --observer. Afterwards every client's list is compared with the
// database, and the time is taken from the last change until every open
// history shows it (the engine's event, the settle pause, the refresh).
//
//   QT_QPA_PLATFORM=offscreen bench_team_load [--quick]
//
// --quick makes 100 saves per client instead of 1,000.

#include "bench_common.h"
#include "data/db_file.h"
#include "figure.h"
#include "fill_sums.h"
#include "history/history_rows.h"
#include "history/sum_record.h"
#include "history/ui/form_sum_history.h"
#include "test_firebird_server.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kClients = 10;
// Programs with an open history window: this one and the observers.
constexpr int kObservers = 2;
// Between two saves a client retitles one of its records with this chance
// (percent), and deletes one with the next.
constexpr int kRetitlePercent = 20;
constexpr int kDeletePercent = 10;

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString CreatorOf(int AClient)
{
    return QStringLiteral("client%1@bench").arg(AClient);
}

bool OpenOnServer(TBenchSession& ASession, quint16 APort, const QString& APassword,
                  const QString& APath)
{
    ASession.Db.BindConnection(&ASession.Dm.FDConnection1, &ASession.Dm.FDTransaction1);
    TDatabaseServer s;
    s.SetAddress(QStringLiteral("127.0.0.1/%1").arg(APort));
    s.Database = APath;
    s.User = QStringLiteral("SYSDBA");
    s.Password = APassword;
    return TDatabaseStartup::RunOnServer(ASession.Db, s, ASession.Sys, false) ==
           TDatabaseStartResult::dsOK;
}

// ------------------------------------------------------------------ a client

struct TOwnRecord
{
    int Key = 0;
    QString Title;
};

// One client program: connects, says "ready", waits for "go" on standard
// input, works, and writes what it did to AOutPath:
//   s <saves> <failed saves> <retitles> <deletes> <refused changes> <key retries> <end ms>
//   t <ms of one save>        (each save)
//   k <key>                   (each key a save got, deleted or not)
//   d <key>                   (each record it deleted)
//   l <key> <title>           (each record it expects in the database)
int RunClient(int AClient, quint16 APort, const QString& APassword, const QString& APath,
              int ASaves, const QString& AOutPath)
{
    TBenchSession session;
    if (!OpenOnServer(session, APort, APassword, APath)) {
        std::fprintf(stderr, "client %d: no connection\n", AClient);
        return 2;
    }
    TAnyDB& db = session.Db;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);

    QRandomGenerator random(quint32(AClient) + 1);
    std::vector<TOwnRecord> live;
    std::vector<int> keys, deleted;
    std::vector<double> saveMs;
    int failed = 0, retitles = 0, deletes = 0, refused = 0;
    for (int i = 0; i < ASaves; ++i) {
        if (!live.empty() && int(random.bounded(100)) < kRetitlePercent) {
            TOwnRecord& r = live[random.bounded(quint32(live.size()))];
            const QString title = QStringLiteral("c%1 r%2").arg(AClient).arg(i);
            ++retitles;
            if (TSumHistoryEdit::UpdateText(db, r.Key, QStringLiteral("Title"), title) &&
                db.LastUpdateRowCount == 1)
                r.Title = title;
            else
                ++refused;
        }
        if (!live.empty() && int(random.bounded(100)) < kDeletePercent) {
            const size_t at = random.bounded(quint32(live.size()));
            ++deletes;
            if (TSumHistoryEdit::Delete(db, live[at].Key) && db.LastDeleteRowCount == 1) {
                deleted.push_back(live[at].Key);
                live.erase(live.begin() + qsizetype(at));
            } else {
                ++refused;
            }
        }
        // The last change of every client is a save: a list that holds
        // every client's last key has read after every change.
        TSumRecord sum;
        sum.Kind = 1 + i % 3;
        sum.Title = QStringLiteral("c%1 s%2").arg(AClient).arg(i);
        sum.InputValuesText = QStringLiteral("12.5\r\n%1\r\n").arg(i);
        sum.InputValuesDesc = QStringLiteral("12.5，%1").arg(i);
        sum.NumberCount = 2;
        sum.SumValue = 12.5 + i;
        sum.CreationDateTime = QDateTime::currentDateTime();
        sum.Creator = CreatorOf(AClient);
        QElapsedTimer t;
        t.start();
        const bool saved = sum.DB_Insert(db);
        saveMs.push_back(Ms(t));
        if (!saved) {
            ++failed;
            continue;
        }
        keys.push_back(sum.SumID);
        live.push_back({sum.SumID, sum.Title});
    }
    const qint64 end = NowMs();

    QFile out(AOutPath);
    if (!out.open(QIODevice::WriteOnly))
        return 3;
    QTextStream s(&out);
    s << "s " << ASaves << ' ' << failed << ' ' << retitles << ' ' << deletes << ' ' << refused
      << ' ' << db.InsertKeyRetries << ' ' << end << '\n';
    for (const double ms : saveMs)
        s << "t " << ms << '\n';
    for (const int k : keys)
        s << "k " << k << '\n';
    for (const int k : deleted)
        s << "d " << k << '\n';
    for (const TOwnRecord& r : live)
        s << "l " << r.Key << ' ' << r.Title << '\n';
    s.flush();
    out.close();
    return out.error() == QFileDevice::NoError ? 0 : 3;
}

// --------------------------------------------------------- the whole team

struct TClientReport
{
    int Saves = 0, Failed = 0, Retitles = 0, Deletes = 0, Refused = 0, Retries = 0;
    qint64 EndMs = 0;
    std::vector<double> SaveMs;
    std::vector<int> Keys, Deleted;
    std::map<int, QString> Live;
};

bool ReadReport(const QString& APath, TClientReport& AReport)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.size() >= 8 && w[0] == QLatin1String("s")) {
            AReport.Saves = w[1].toInt();
            AReport.Failed = w[2].toInt();
            AReport.Retitles = w[3].toInt();
            AReport.Deletes = w[4].toInt();
            AReport.Refused = w[5].toInt();
            AReport.Retries = w[6].toInt();
            AReport.EndMs = w[7].toLongLong();
        } else if (w.size() == 2 && w[0] == QLatin1String("t")) {
            AReport.SaveMs.push_back(w[1].toDouble());
        } else if (w.size() == 2 && w[0] == QLatin1String("k")) {
            AReport.Keys.push_back(w[1].toInt());
        } else if (w.size() == 2 && w[0] == QLatin1String("d")) {
            AReport.Deleted.push_back(w[1].toInt());
        } else if (w.size() >= 3 && w[0] == QLatin1String("l")) {
            AReport.Live[w[1].toInt()] = line.section(QLatin1Char(' '), 2);
        }
    }
    return AReport.Saves > 0;
}

struct TStoredRecord
{
    QString Title;
    QString Creator;
};

// What a history window lists, in short: how many keys and a hash of them
// in their order.
struct TListSignature
{
    int Count = -1;
    quint64 Hash = 0;
    bool operator==(const TListSignature&) const = default;
};

TListSignature SignatureOf(const std::vector<int>& AKeys)
{
    TListSignature s{int(AKeys.size()), 1469598103934665603ULL};
    for (const int k : AKeys)
        s.Hash = (s.Hash ^ quint64(quint32(k))) * 1099511628211ULL;
    return s;
}

// A history window of this process and when what it lists last changed.
struct TOpenHistory
{
    // The window may delete itself when it closes.
    QPointer<TFormSumHistory> Form;
    TListSignature Listed;
    qint64 ChangedAtMs = 0;

    bool Open()
    {
        Form = new TFormSumHistory();
        Form->Init_AsDialog();
        Form->show();
        return QTest::qWaitForWindowExposed(Form);
    }
    // True when the list changed since the last look.
    bool Look()
    {
        TSumHistoryRows& rows = Form->frmGrid->Model->Rows();
        std::vector<int> keys(size_t(rows.Count()));
        for (int i = 0; i < rows.Count(); ++i)
            keys[size_t(i)] = rows.KeyAt(i);
        const TListSignature now = SignatureOf(keys);
        if (now == Listed)
            return false;
        Listed = now;
        ChangedAtMs = NowMs();
        return true;
    }
};

// An observer program: one history window open until "quit" on standard
// input; each time its list changes it prints "list <ms> <count> <hash>".
int RunObserver(quint16 APort, const QString& APassword, const QString& APath)
{
    TBenchSession session;
    if (!OpenOnServer(session, APort, APassword, APath))
        return 2;
    TAnyDB::SetGlobal(&session.Db);
    TOpenHistory history;
    if (!history.Open())
        return 2;
    const auto report = [&] {
        if (history.Look()) {
            std::printf("list %lld %d %llu\n", history.ChangedAtMs, history.Listed.Count,
                        (unsigned long long)history.Listed.Hash);
            std::fflush(stdout);
        }
    };
    report();
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, report);
    look.start(5);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || std::string(buffer, 4) == "quit")
            QCoreApplication::quit();
    });
    QCoreApplication::exec();
    delete history.Form;
    TAnyDB::SetGlobal(nullptr);
    return 0;
}

// What an observer printed: its list's changes, in order.
struct TObserved
{
    std::vector<std::pair<qint64, TListSignature>> Changes;
    void Read(QProcess& AProcess)
    {
        while (AProcess.canReadLine()) {
            const QList<QByteArray> w = AProcess.readLine().trimmed().split(' ');
            if (w.size() == 4 && w[0] == "list")
                Changes.push_back({w[1].toLongLong(), {w[2].toInt(), w[3].toULongLong()}});
        }
    }
};

double Percentile(std::vector<double> AValues, double AShare)
{
    if (AValues.empty())
        return 0;
    std::sort(AValues.begin(), AValues.end());
    const size_t at = std::min(AValues.size() - 1, size_t(AShare * double(AValues.size())));
    return AValues[at];
}

int RunTeam(int ASaves)
{
    TTestFirebirdServer server;
    QString path;
    const QString why = server.StartWithDatabase(QStringLiteral("team.fdb"), path);
    if (!why.isEmpty()) {
        std::fprintf(stderr, "no server: %s\n", qPrintable(why));
        return 1;
    }
    TBenchSession program;
    if (!OpenOnServer(program, server.Port(), server.Password(), path)) {
        std::fprintf(stderr, "the program's connection failed\n");
        return 1;
    }
    TAnyDB::SetGlobal(&program.Db);
    TOpenHistory history;
    if (!history.Open())
        return 1;
    history.Look();

    QTemporaryDir reports;
    const auto start = [&](const QStringList& AArguments) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), AArguments);
        return p;
    };
    std::vector<std::unique_ptr<QProcess>> observers, clients;
    for (int o = 0; o < kObservers; ++o)
        observers.push_back(start({QStringLiteral("--observer"), QString::number(server.Port()),
                                   server.Password(), path}));
    for (int c = 0; c < kClients; ++c)
        clients.push_back(
            start({QStringLiteral("--client"), QString::number(c), QString::number(server.Port()),
                   server.Password(), path, QString::number(ASaves),
                   reports.filePath(QStringLiteral("client%1.txt").arg(c))}));
    std::vector<TObserved> observed(kObservers);
    int ready = 0;
    if (!QTest::qWaitFor(
            [&] {
                for (auto& p : clients)
                    while (p->canReadLine())
                        ready += p->readLine().trimmed() == "ready" ? 1 : 0;
                for (auto& p : observers)
                    while (p->canReadLine()) {
                        const QByteArray line = p->readLine().trimmed();
                        ready += line == "ready" ? 1 : 0;
                    }
                return ready == kClients + kObservers;
            },
            120000)) {
        std::fprintf(stderr, "only %d of %d programs connected\n", ready, kClients + kObservers);
        return 1;
    }

    // This program's window looks at its list every 5 ms while the clients
    // work, as the observers do.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        history.Look();
        for (int o = 0; o < kObservers; ++o)
            observed[size_t(o)].Read(*observers[size_t(o)]);
    });
    look.start(5);
    const qint64 goMs = NowMs();
    for (auto& p : clients) {
        p->write("go\n");
        p->closeWriteChannel();
    }
    const auto finished = [&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](const auto& p) { return p->state() == QProcess::NotRunning; });
    };
    if (!QTest::qWaitFor(finished, 1200000)) {
        std::fprintf(stderr, "the clients did not finish\n");
        return 1;
    }

    std::vector<TClientReport> reportsRead(kClients);
    for (int c = 0; c < kClients; ++c)
        if (clients[size_t(c)]->exitCode() != 0 ||
            !ReadReport(reports.filePath(QStringLiteral("client%1.txt").arg(c)),
                        reportsRead[size_t(c)])) {
            std::fprintf(stderr, "client %d failed (exit code %d)\n", c,
                         clients[size_t(c)]->exitCode());
            return 1;
        }

    // What the database holds, read once all clients have ended.
    std::map<int, TStoredRecord> stored;
    program.Db.ClearSqlTextAndParams();
    program.Db.SetSqlText(QStringLiteral("select SumID, Title, Creator from t_001_Sum"));
    program.Db.DoSelect_EachRow([&](const QSqlQuery& q) {
        stored[q.value(0).toInt()] = {VariantToText(q.value(1)), VariantToText(q.value(2))};
        return true;
    });
    std::vector<int> finalKeys;
    for (const auto& [key, record] : stored)
        finalKeys.push_back(key);
    const TListSignature final = SignatureOf(finalKeys);

    // Every open history shows the last change when it lists the
    // database's keys: the last change of every client is a save.
    const auto shows = [&](const TObserved& AObserved) {
        return !AObserved.Changes.empty() && AObserved.Changes.back().second == final;
    };
    const bool allShown = QTest::qWaitFor(
        [&] {
            history.Look();
            for (int o = 0; o < kObservers; ++o)
                observed[size_t(o)].Read(*observers[size_t(o)]);
            return history.Listed == final && std::all_of(observed.begin(), observed.end(), shows);
        },
        60000);
    look.stop();
    qint64 shownMs = history.ChangedAtMs;
    for (const TObserved& o : observed)
        if (!o.Changes.empty())
            shownMs = std::max(shownMs, o.Changes.back().first);
    for (auto& p : observers) {
        p->write("quit\n");
        p->closeWriteChannel();
    }

    int saves = 0, failed = 0, retitles = 0, deletes = 0, refused = 0, retries = 0;
    qint64 lastChangeMs = 0;
    std::vector<double> saveMs;
    std::map<int, int> keyUses;
    int lost = 0, stillThere = 0;
    for (int c = 0; c < kClients; ++c) {
        const TClientReport& r = reportsRead[size_t(c)];
        saves += r.Saves;
        failed += r.Failed;
        retitles += r.Retitles;
        deletes += r.Deletes;
        refused += r.Refused;
        retries += r.Retries;
        lastChangeMs = std::max(lastChangeMs, r.EndMs);
        saveMs.insert(saveMs.end(), r.SaveMs.begin(), r.SaveMs.end());
        for (const int k : r.Keys)
            ++keyUses[k];
        for (const auto& [key, title] : r.Live) {
            const auto it = stored.find(key);
            if (it == stored.end() || it->second.Title != title ||
                it->second.Creator != CreatorOf(c))
                ++lost;
        }
        for (const int k : r.Deleted) {
            const auto it = stored.find(k);
            if (it != stored.end() && it->second.Creator == CreatorOf(c) && !r.Live.count(k))
                ++stillThere;
        }
    }
    int givenTwice = 0;
    for (const auto& [key, uses] : keyUses)
        givenTwice += uses - 1;
    int expected = 0;
    for (const TClientReport& r : reportsRead)
        expected += int(r.Live.size());
    const double loadSeconds = double(lastChangeMs - goMs) / 1000.0;

    std::printf("%d clients x %d saves on a server on 127.0.0.1, with %d retitles and %d "
                "deletes of their own records, %d history windows open\n",
                kClients, ASaves, retitles, deletes, 1 + kObservers);
    double totalMs = 0;
    for (const double ms : saveMs)
        totalMs += ms;
    std::printf("  %.1f s of load; mean save %.1f ms; %d saves failed, %d changes refused; %d "
                "records expected, %zu in the database, %d deleted records still there\n",
                loadSeconds, saveMs.empty() ? 0.0 : totalMs / double(saveMs.size()), failed,
                refused, expected, stored.size(), stillThere);
    PrintMeasured("team load: saves per second (10 clients)", double(saves - failed) / loadSeconds,
                  "saves/s");
    PrintMeasured("team load: median save", Percentile(saveMs, 0.5), "ms", 1);
    PrintMeasured("team load: 99th-percentile save", Percentile(saveMs, 0.99), "ms", 1);
    PrintMeasured("team load: saves retried after a key conflict", retries, "retries");
    PrintFigure("team load: records lost", lost, "records", 0);
    PrintFigure("team load: keys given to two saves", givenTwice, "keys", 0);
    if (allShown)
        PrintMeasured("team load: every open history shows the last change after",
                      double(shownMs - lastChangeMs), "ms");
    else
        PrintFigure("team load: every open history shows the last change", 1, "windows missed", 0);
    for (auto& p : observers)
        p->waitForFinished(10000);
    delete history.Form;
    TAnyDB::SetGlobal(nullptr);
    program.Db.CloseConnection();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 8 && std::string(argv[1]) == "--client") {
        QCoreApplication app(argc, argv);
        const int rc = RunClient(std::atoi(argv[2]), quint16(std::atoi(argv[3])),
                                 QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]),
                                 std::atoi(argv[6]), QString::fromLocal8Bit(argv[7]));
        std::fflush(stdout);
        // No exit handlers: the client's work is written.
        _exit(rc);
    }
    QApplication app(argc, argv);
    InstallBenchLook();
    if (argc == 5 && std::string(argv[1]) == "--observer") {
        const int rc = RunObserver(quint16(std::atoi(argv[2])), QString::fromLocal8Bit(argv[3]),
                                   QString::fromLocal8Bit(argv[4]));
        std::fflush(stdout);
        _exit(rc);
    }
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    return RunTeam(quick ? 100 : 1000);
}
