// Pastes that used to freeze the memo page: one very long line, and values
// whose exponents lie far apart. Prints the time of the memo parse (what the
// page runs after every pause in typing) and of the command-line tool's
// totals, next to the targets.
//
//   bench_long_inputs [MB]   size of the long line in megabytes (default 10)

#include "figure.h"
#include "sum/line_totals.h"
#include "sum/number_lines.h"
#include "util/number_text.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename F> double BestSeconds(int ARuns, F AWork)
{
    double best = 1e9;
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer t;
        t.start();
        AWork();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

struct TTimes
{
    double Memo;
    double Totals;
    QString Sum;
};

TTimes Measure(const QString& AText, int ARuns)
{
    TMemoStat stat;
    const double memo = BestSeconds(ARuns, [&] { stat.Stat_ByMemoText(AText); });
    const QByteArray utf8 = AText.toUtf8();
    TLineTotals totals;
    const double scan = BestSeconds(ARuns, [&] {
        totals = TxLineTotals::Scan(utf8.constData(), utf8.constData() + utf8.size(), '.', 1);
        totals.Sum.ToDouble();
    });
    return TTimes{memo, scan, QString::number(stat.GetSumValue(), 'g', 17)};
}

void PrintLine(const char* AWhat, const TTimes& ATimes, const char* ATarget)
{
    std::printf("%-44s memo %9.1f ms   kitlet-sum scan %9.1f ms   sum %s   %s\n", AWhat,
                ATimes.Memo * 1e3, ATimes.Totals * 1e3, qPrintable(ATimes.Sum), ATarget);
}

} // namespace

int main(int argc, char* argv[])
{
    TxNumberFormat::SetDecimalSeparator('.');
    const double mb = argc > 1 ? std::atof(argv[1]) : 10.0;
    const qsizetype digits = qsizetype(mb * 1e6);
    const int runs = mb > 2 ? 3 : 1;

    // One line of digits: a wide mantissa the exact sum must take whole.
    QString digitLine = QStringLiteral("0.");
    digitLine.reserve(digits);
    for (qsizetype i = 2; i < digits; ++i)
        digitLine += QChar(u'0' + char16_t((i * 7 + 3) % 10));
    char what[96];
    std::snprintf(what, sizeof what, "one line of %.3g M digits", mb);
    const TTimes digitTimes = Measure(digitLine, runs);
    PrintLine(what, digitTimes, "(target <= 100 ms at 10 MB)");
    if (mb == 10) {
        PrintFigure("memo parse of one line of 10 M digits", digitTimes.Memo * 1e3, "ms", 100);
        PrintFigure("kitlet-sum scan of one line of 10 M digits", digitTimes.Totals * 1e3, "ms",
                    100);
    }

    // 1.000…0001 − 1: the far digit is the whole result.
    QString cancel =
        QStringLiteral("1.") + QString(digits - 3, QChar(u'0')) + QStringLiteral("1\n-1");
    std::snprintf(what, sizeof what, "1.0…01 (%.3g M digits) and -1", mb);
    const TTimes cancelled = Measure(cancel, runs);
    PrintLine(what, cancelled, "(target <= 100 ms at 10 MB)");
    if (mb == 10)
        PrintFigure("memo parse of 1.0…01 (10 M digits) and -1", cancelled.Memo * 1e3, "ms", 100);

    // Far-apart exponents against the same file with an ordinary small value.
    constexpr int kLines = 200000;
    const QString tail = QStringLiteral("1e300\n").repeated(kLines);
    const TTimes far = Measure(QStringLiteral("1\n1e308\n1e-4999\n") + tail, 3);
    const TTimes ordinary = Measure(QStringLiteral("1\n1e308\n1e-4\n") + tail, 3);
    PrintLine("1, 1e308, 1e-4999, 200,000 x 1e300", far, "");
    PrintLine("1, 1e308, 1e-4,    200,000 x 1e300", ordinary, "");
    std::printf("far / ordinary: memo %.2f, kitlet-sum scan %.2f (target <= 2)\n",
                far.Memo / ordinary.Memo, far.Totals / ordinary.Totals);
    PrintFigure("far exponents / ordinary, memo parse", far.Memo / ordinary.Memo, "x", 2, 2);
    PrintFigure("far exponents / ordinary, kitlet-sum scan", far.Totals / ordinary.Totals, "x", 2,
                2);
    return 0;
}
