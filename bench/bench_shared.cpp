// The history on a database server against the embedded engine, each with
// 100,000 records: saving as new, opening the history window until its last
// row is painted, and the time from another program's save to this
// program's history showing the new record (the engine's event, the settle
// pause, the reload). The server is a real Firebird server on 127.0.0.1,
// started as the tests start it.
//
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen bench_shared [rows]

#include "bench_common.h"
#include "fill_sums.h"
#include "history/sum_record.h"
#include "history/ui/form_sum_history.h"
#include "test_firebird_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

TSumRecord NewSum(int AIndex)
{
    TSumRecord s;
    s.Kind = 1;
    s.Title = QStringLiteral("新记录 %1").arg(AIndex);
    s.InputValuesText = QStringLiteral("12.5\r\n7\r\n");
    s.InputValuesDesc = QStringLiteral("12.5，7");
    s.NumberCount = 2;
    s.SumValue = 19.5;
    s.CreationDateTime = QDateTime::currentDateTime();
    return s;
}

// Measures on the program's database ADB; AOpenOther opens a second
// program's connection to the same database.
void Measure(const char* AName, TAnyDB_Firedac_Firebird& ADB,
             const std::function<bool(TAnyDB_Firedac_Firebird&)>& AOpenOther)
{
    TAnyDB::SetGlobal(&ADB);
    const double save = MedianMs(20, [](int i) {
        TSumRecord s = NewSum(i);
        s.DB_Insert();
    });
    QElapsedTimer t;
    t.start();
    auto* form = new TFormSumHistory();
    form->Init_AsDialog();
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        return;
    QCoreApplication::processEvents();
    const double open = Ms(t);

    TDmDB dm;
    TAnyDB_Firedac_Firebird other;
    other.BindConnection(&dm.FDConnection1, &dm.FDTransaction1);
    if (!AOpenOther(other)) {
        std::printf("%s: the second connection failed\n", AName);
        return;
    }
    TFrameSumHistoryGrid* frame = form->frmGrid;
    std::vector<double> latency;
    for (int i = 0; i < 5; ++i) {
        const int before = frame->Model->rowCount();
        TSumRecord s = NewSum(100 + i);
        QElapsedTimer seen;
        seen.start();
        s.DB_Insert(other);
        if (!QTest::qWaitFor([&] { return frame->Model->rowCount() == before + 1; }, 10000))
            return;
        latency.push_back(Ms(seen));
        QTest::qWait(300); // the next save starts from a quiet list
    }
    std::sort(latency.begin(), latency.end());
    std::printf("%-24s save as new %6.1f ms   open history %6.0f ms   another program's save "
                "shown after %5.0f ms (median of 5; %.0f ms of it the settle pause)\n",
                AName, save, open, latency[latency.size() / 2],
                double(TSumChangeListener::kSettleMs));
    delete form;
    TAnyDB::SetGlobal(nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InstallBenchLook();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::printf("history with %d records: embedded engine and a server on 127.0.0.1\n", rows);

    {
        TBenchDatabase local;
        if (!local.Open() || !FillSums(local.Db, rows))
            return 1;
        const QString path = local.Dir.filePath(QStringLiteral("data.fdb"));
        Measure("embedded (data.fdb)", local.Db, [&](TAnyDB_Firedac_Firebird& AOther) {
            AOther.SetConnectionParams_Local_UTF8(path);
            return AOther.OpenConnection(false);
        });
    }
    {
        TTestFirebirdServer server;
        QString path;
        const QString why = server.StartWithDatabase(QStringLiteral("bench.fdb"), path);
        if (!why.isEmpty()) {
            std::fprintf(stderr, "no server: %s\n", qPrintable(why));
            return 1;
        }
        TBenchSession shared;
        shared.Db.BindConnection(&shared.Dm.FDConnection1, &shared.Dm.FDTransaction1);
        TDatabaseServer s;
        s.SetAddress(server.Server());
        s.Database = path;
        s.User = QStringLiteral("SYSDBA");
        s.Password = server.Password();
        if (TDatabaseStartup::RunOnServer(shared.Db, s, shared.Sys, false) !=
                TDatabaseStartResult::dsOK ||
            !FillSums(shared.Db, rows))
            return 1;
        Measure("server (127.0.0.1)", shared.Db, [&](TAnyDB_Firedac_Firebird& AOther) {
            AOther.SetConnectionParams_Remote(QStringLiteral("127.0.0.1"), server.Port(),
                                              QStringLiteral("UTF8"), server.Password(),
                                              QStringLiteral("SYSDBA"), path);
            return AOther.OpenConnection(false);
        });
        shared.Db.CloseConnection();
    }
    return 0;
}
