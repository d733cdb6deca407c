// The history with 100,000 records: opening the window until the last row is
// current and painted (and the memory that takes), saving as new and to the
// previous record at that size, and retitling, deleting and refreshing the
// list keeping its position, and finding records: a keyword filter and a
// time-range filter applied and cleared, with the count and exact total;
// exporting every record to .csv and .xlsx.
//
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen bench_history

#include "bench_common.h"
#include "figure.h"
#include "fill_sums.h"
#include "history/history_rows.h"
#include "history/sum_change_listener.h"
#include "history/sum_record.h"
#include "history/ui/dlg_history_chart.h"
#include "history/ui/form_sum_history.h"
#include "output/history_export.h"
#include "proc_status.h"
#include "widgets/font_substitute.h"
#include "widgets/procedure.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TxFontSubstitute::InstallSongTi();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    TBenchDatabase bench;
    TAnyDB_Firedac_Firebird& db = bench.Db;
    if (!bench.Open() || !FillSums(db, rows)) {
        std::fprintf(stderr, "cannot prepare the database: %s\n",
                     qPrintable(db.LastExceptionMessage));
        return 1;
    }
    TAnyDB::SetGlobal(&db);
    std::printf("history with %d records, offscreen (targets in brackets)\n", rows);

    {
        TSumHistoryRows keys;
        QElapsedTimer k;
        k.start();
        keys.Load(db);
        std::printf("(reading the %d keys alone: %.0f ms)\n", keys.Count(), Ms(k));
    }
    // Open the window until the newest row is current and painted.
    const double rssBefore = StatusMiB("VmRSS:");
    QElapsedTimer t;
    t.start();
    auto* form = new TFormSumHistory();
    form->Init_AsDialog();
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        return 1;
    QCoreApplication::processEvents();
    const double openMs = Ms(t);
    TFrameSumHistoryGrid* frame = form->frmGrid;
    std::printf("open until the last row is current and painted: %.0f ms (current key %d)\n",
                openMs, frame->CurrentSumID());
    PrintFigure("history: open with 100,000 records", openMs, "ms", 250);
    PrintFigure("history: memory more than before opening", StatusMiB("VmRSS:") - rssBefore, "MiB",
                100);

    // Saving at this size: what 保存为新记录 and 保存记录 - … do after the dialog.
    const double saveNew = MedianMs(20, [](int i) {
        TSumRecord s;
        s.Kind = 1;
        s.Title = QStringLiteral("新记录 %1").arg(i);
        s.InputValuesText = QStringLiteral("12.5\r\n7\r\n");
        s.InputValuesDesc = QStringLiteral("12.5，7");
        s.NumberCount = 2;
        s.SumValue = 19.5;
        s.CreationDateTime = QDateTime::currentDateTime();
        TSumRecord previous;
        s.DB_Insert();
        previous.Load_ByID(s.SumID);
    });
    const double saveToPre = MedianMs(20, [](int i) {
        TSumRecord previous;
        previous.Load_ByID(5000 + i);
        TSumRecord stored; // the check that the row is still as remembered
        stored.Load_ByID(previous.SumID);
        previous.InputValuesText = QStringLiteral("3\r\n4\r\n");
        previous.SumValue = 7;
        previous.DB_Update_All();
    });
    PrintFigure("history: save as new (median of 20)", saveNew, "ms", 20, 1);
    PrintFigure("history: save to previous (median of 20)", saveToPre, "ms", 20, 1);

    // List commands at this size.
    QTableView* grid = frame->historyTable;
    grid->setCurrentIndex(grid->model()->index(rows / 2, 0));
    // As the commands run once their dialog is answered, until the list
    // shows the change; then the change's own event, which must not make
    // the list read everything again.
    const auto command = [&](auto AStep) {
        const double ms = MedianMs(10, [&](int i) {
            AStep(i);
            QCoreApplication::processEvents();
        });
        QTest::qWait(TSumChangeListener::kSettleMs * 3);
        return ms;
    };
    const double retitle = command([&](int i) {
        frame->SetCurrentText(QStringLiteral("Title"), QStringLiteral("改名 %1").arg(i));
    });
    const double remark = command([&](int i) {
        frame->SetCurrentText(QStringLiteral("Remark"), QStringLiteral("备注 %1").arg(i));
    });
    const double refresh = MedianMs(10, [&](int) {
        frame->RefreshAllRecords_HoldOld();
        QCoreApplication::processEvents();
    });
    // Another program saves a record; the list's refresh (as its change
    // event brings it) until the row is there, the save itself not timed.
    std::vector<double> afterSave;
    for (int i = 0; i < 11; ++i) {
        TSumRecord s;
        s.Kind = 3;
        s.Title = QStringLiteral("别处保存 %1").arg(i);
        s.InputValuesText = QStringLiteral("1\t2.5\r\n");
        s.SumValue = 2.5;
        s.CreationDateTime = QDateTime::currentDateTime();
        s.DB_Insert();
        QElapsedTimer e;
        e.start();
        frame->RefreshAllRecords_HoldOld();
        QCoreApplication::processEvents();
        afterSave.push_back(Ms(e));
        if (frame->Model->Rows().IndexOf(s.SumID) < 0)
            std::printf("the refresh did not bring the new record %d\n", s.SumID);
    }
    const double refreshAfterSave = Median(afterSave);
    const double remove = command([&](int) {
        TMsgBoxSeam::SetNextAnswer(6);
        frame->Sub_Delete();
    });
    PrintFigure("history: retitle (median)", retitle, "ms", 50);
    PrintFigure("history: remark (median)", remark, "ms", 50);
    PrintFigure("history: delete (median)", remove, "ms", 50);
    PrintFigure("history: refresh keeping the position (median)", refresh, "ms", 50);
    PrintFigure("history: refresh after another program saved a record (median)", refreshAfterSave,
                "ms", 50);
    // Finding: each step until the list and its total line are repainted.
    // A filter applied and cleared in turn, five times: the median of each
    // (applied again, a filter in force reads only what changed).
    int shown = 0;
    auto applyAndClear = [&](auto AApply, auto AClear) {
        std::vector<double> apply;
        std::vector<double> clear;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer e;
            e.start();
            AApply();
            QCoreApplication::processEvents();
            apply.push_back(Ms(e));
            shown = frame->Model->rowCount();
            e.start();
            AClear();
            QCoreApplication::processEvents();
            clear.push_back(Ms(e));
        }
        return std::pair{Median(apply), Median(clear)};
    };
    auto keyword = [&](const QString& AText) {
        const auto [apply, clear] = applyAndClear(
            [&] {
                frame->cboKey->setEditText(AText);
                frame->btnSearchOK->click();
            },
            [&] { frame->btnSearchCancel->click(); });
        std::printf("keyword \"%s\": %d shown\n", qPrintable(AText), shown);
        PrintFigure(qPrintable(QStringLiteral("history: keyword \"%1\", apply").arg(AText)), apply,
                    "ms", 300);
        PrintFigure(qPrintable(QStringLiteral("history: keyword \"%1\", clear").arg(AText)), clear,
                    "ms", 300);
    };
    keyword(QStringLiteral("99"));         // titles only, a few thousand rows
    keyword(QStringLiteral("房租"));       // no match: every record's data is read
    keyword(QStringLiteral("记录 1 2 3")); // three keywords, all must occur
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    auto range = [&](const char* AName, const QDateTime& AStart, const QDateTime& AEnd) {
        const auto [apply, clear] = applyAndClear(
            [&] {
                frame->FFilter.SetRange(AStart, AEnd, QString::fromUtf8(AName));
                frame->RefreshAllRecords_HoldOld();
            },
            [&] {
                frame->FFilter.ClearRange();
                frame->RefreshAllRecords_HoldOld();
            });
        std::printf("range %s: %d shown\n", AName, shown);
        PrintFigure(
            qPrintable(QStringLiteral("history: range %1, apply").arg(QString::fromUtf8(AName))),
            apply, "ms", 300);
        PrintFigure(
            qPrintable(QStringLiteral("history: range %1, clear").arg(QString::fromUtf8(AName))),
            clear, "ms", 300);
    };
    range("今天", today, today.addDays(1));  // every record
    range("昨天", today.addDays(-1), today); // none
    std::printf("total line: %s\n", qPrintable(frame->lblTotal->text()));
    // Export of every record shown.
    for (const auto& [format, name, target] :
         {std::tuple{TSheetFile::TFormat::Csv, "csv", 1000},
          std::tuple{TSheetFile::TFormat::Xlsx, "xlsx", 3000}}) {
        const QString path = bench.Dir.filePath(QStringLiteral("export.") + QLatin1String(name));
        QElapsedTimer e;
        e.start();
        QString error;
        const bool ok =
            THistoryExport::Write(format, path, frame->Model->Rows(), db, false, &error);
        const double ms = Ms(e);
        std::printf("export of %d records to .%s: %lld bytes%s\n", frame->Model->rowCount(), name,
                    QFileInfo(path).size(),
                    ok ? "" : qPrintable(QStringLiteral(" FAILED: ") + error));
        PrintFigure(qPrintable(QStringLiteral("history: export of 100,000 records to .%1")
                                   .arg(QLatin1String(name))),
                    ms, "ms", target);
    }
    // The chart of every record: the day totals read, the bars drawn. The
    // records are spread over two years first (the last measure here).
    if (!db.DoExecNonQuery(QStringLiteral("update t_001_Sum set CreationDateTime = "
                                          "dateadd(-mod(SumID, 730) day to CreationDateTime) "
                                          "where SumID > 0")))
        std::printf("could not spread the records over two years\n");
    for (const auto& [period, name] :
         {std::pair{0, "day"}, std::pair{1, "week"}, std::pair{2, "month"}}) {
        TDlgHistoryChart chart;
        chart.cbPeriod->setCurrentIndex(period);
        chart.resize(760, 480);
        const double ms = MedianMs(5, [&](int) {
            chart.Load(db, TSumHistoryFilter());
            chart.ChartView->grab();
        });
        std::printf("chart per %s: %zu bars\n", name, chart.Buckets().size());
        PrintFigure(qPrintable(QStringLiteral("history: chart of 100,000 records per %1")
                                   .arg(QLatin1String(name))),
                    ms, "ms", 300);
    }
    delete form;
    TAnyDB::SetGlobal(nullptr);
    return 0;
}
