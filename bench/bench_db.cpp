// Speed of the sum record on the real engine: fills T_001_SUM with 100,000
// rows, then times one DB_Insert and one Load_LastRecord at that size.
// Prints the figures; the target is under 20 ms for each.

#include "fill_sums.h"
#include "history/sum_record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct TFigures
{
    double Median = 0;
    double Max = 0;
};

// Runs AStep with 0 to ARuns - 1 and reduces the times to their median and maximum. ARuns must be
// at least 1, since an empty vector has no middle or last element to read.
template <typename F> TFigures Measure(int ARuns, F AStep)
{
    std::vector<double> ms;
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer t;
        t.start();
        // A failed step ends the whole process with exit code 1, so no figure comes from a partial
        // set of runs.
        if (!AStep(i)) {
            std::fprintf(stderr, "step failed\n");
            std::exit(1);
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With 30 sorted times this takes index 15, the upper of the two middle ones.
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    TBenchDatabase bench;
    TAnyDB_Firedac_Firebird& db = bench.Db;
    if (!bench.Open()) {
        std::fprintf(stderr, "cannot open the database\n");
        return 1;
    }

    QElapsedTimer fill;
    fill.start();
    if (!FillSums(db, rows)) {
        std::fprintf(stderr, "fill failed: %s\n", qPrintable(db.LastExceptionMessage));
        return 1;
    }
    const double fillSeconds = double(fill.elapsed()) / 1000.0;
    const int count = db.GetRecordCount_ByTableName(QStringLiteral("t_001_Sum"), -1);

    const int runs = 30;
    // The kinds go round 1, 2, 3: run 4 gives 1 + 4 % 3 = 2. The count and sum are set by hand to
    // agree with the text, 12.5 + 7 = 19.5.
    const TFigures insert = Measure(runs, [&](int i) {
        TSumRecord s;
        s.Kind = 1 + i % 3;
        s.Title = QStringLiteral("午餐 %1").arg(i);
        s.InputValuesText = QStringLiteral("12.5\r\n7\r\n");
        s.InputValuesDesc = QStringLiteral("12.5，7");
        s.NumberCount = 2;
        s.SumValue = 19.5;
        s.CreationDateTime = QDateTime::currentDateTime();
        return s.DB_Insert(db);
    });
    // Loading comes after the inserts, so each of the three kinds asked for has just been given
    // ten records.
    const TFigures load = Measure(runs, [&](int i) {
        TSumRecord s;
        return s.Load_LastRecord(db, 1 + i % 3);
    });

    std::printf("T_001_SUM rows: %d (filled in %.1f s)\n", count, fillSeconds);
    std::printf("DB_Insert:       median %.2f ms, max %.2f ms over %d runs\n", insert.Median,
                insert.Max, runs);
    std::printf("Load_LastRecord: median %.2f ms, max %.2f ms over %d runs\n", load.Median,
                load.Max, runs);
    return 0;
}
