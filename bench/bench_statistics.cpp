// "详情" on a million memo lines: the figures (count, exact sum, average,
// minimum, maximum, median) computed from the memo's UTF-8 text, against the
// target of 100 ms; and on the memo page, the time from the click on 详情
// until its dialog has shown (and closed again).
//
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen bench_statistics

#include "bench_common.h"
#include "figure.h"
#include "sum/line_totals.h"
#include "sum/sum_statistics.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/memo_input_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdio>
#include <random>

namespace {

constexpr int kLines = 1000000;
constexpr double kTargetMs = 100;

// Prices such as "12345.67", some negative, a few with many digits.
QByteArray MakeLines()
{
    std::mt19937 rng(1);
    QByteArray text;
    text.reserve(qsizetype(kLines) * 11);
    for (int i = 0; i < kLines; ++i) {
        const unsigned cents = 1000000 + rng() % 9000000;
        if (rng() % 4 == 0)
            text += '-';
        text +=
            QByteArray::number(cents / 100) + '.' + QByteArray::number(cents % 100 + 100).right(2);
        if (i % 1000 == 0)
            text += "000000000000000000001"; // more than 19 digits
        text += "\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InstallBenchLook();
    const QByteArray text = MakeLines();
    const char* b = text.constData();
    const char* e = b + text.size();

    TSumFigures figures;
    QStringList texts;
    double scanMs = 0;
    const double totalMs = MedianMs(7, [&](int) {
        QElapsedTimer t;
        t.start();
        TSumStatistics statistics;
        statistics.AddLines(b, e, '.');
        scanMs = Ms(t);
        figures = statistics.Compute();
        texts = TSumStatistics::Texts(figures, false, '.');
    });
    std::printf("statistics of %d memo lines: %7.1f ms (target <= %.0f ms: %s)\n", kLines, totalMs,
                kTargetMs, totalMs <= kTargetMs ? "holds" : "does not hold");
    PrintFigure("详情: figures of 1,000,000 memo lines", totalMs, "ms", kTargetMs, 1);
    std::printf("  of which reading the lines:  %7.1f ms (last run)\n", scanMs);
    // What the footer's own count and sum of the same text take.
    const double footerMs =
        MedianMs(7, [&](int) { (void)TxLineTotals::Scan(b, e, '.').Sum.ToDouble(); });
    std::printf("  the footer's count and sum:  %7.1f ms\n", footerMs);
    std::printf(
        "  figures: %s\n",
        qPrintable(
            TSumStatistics::CopyText(TSumStatistics::Labels(), texts).replace("\r\n", "  ")));

    // The page: click to dialog, with the memo holding the same text.
    QWidget host;
    host.resize(700, 500);
    auto* layout = new QVBoxLayout(&host);
    auto* memo = new TMemoInputFrame(&host);
    layout->addWidget(memo);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;
    memo->editor->setText(QString::fromUtf8(text));
    memo->TimerDelayCalcTimer();
    const double clickMs = MedianMs(5, [&](int) {
        // Closes the dialog as soon as its own event loop turns, that is once
        // it shows.
        QTimer::singleShot(0, []() {
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        memo->btnStat->click();
    });
    std::printf("memo page, 详情 clicked until its dialog shows and closes: %7.1f ms\n", clickMs);
    return 0;
}
