// In-process parse speed: what the memo page runs on every pause in typing.
// Prints lines per second for a million lines like "12345.67" (also read
// from a file block by block, as kitlet-sum does), and the time of sorting
// them for the sort dialog.

#include "sum/line_totals.h"
#include "sum/line_totals_reader.h"
#include "sum/number_lines.h"
#include "util/number_text.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryFile>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

// Returns the shortest of ARuns runs, which is the one least disturbed by other work on the
// machine. ARuns must be at least 1, or the start value 1e9 comes back. Whatever AWork stores
// outside itself is left as the last run set it, not the best one.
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

} // namespace

int main()
{
    // Set before any parsing: Stat_ByMemoText and DoStat_ByMemoText are given no separator, while
    // the Scan calls below receive '.' as an argument.
    TxNumberFormat::SetDecimalSeparator('.');
    constexpr int kLines = 1000000;
    // The fixed seed gives the same lines at every start, so times and sums can be compared
    // between runs.
    std::mt19937 rng(1);
    QString text;
    text.reserve(kLines * 10);
    for (int i = 0; i < kLines; ++i) {
        const unsigned cents = 1000000 + rng() % 9000000; // 10000.00 .. 99999.99
        // The cents are padded to two digits: 1234507 becomes "12345.07", where without padding it
        // would read "12345.7". Each line is thus exactly 9 characters, within the 10 reserved.
        text += QString::number(cents / 100) + QLatin1Char('.') +
                QString::number(cents % 100).rightJustified(2, QLatin1Char('0')) +
                QLatin1Char('\n');
    }

    TMemoStat stat;
    const double memo = BestSeconds(5, [&] { stat.Stat_ByMemoText(text); });
    std::printf("memo parse (TMemoStat):      %8.1f ms  %6.1f M lines/s  count %d  sum %.2f\n",
                memo * 1e3, kLines / memo / 1e6, stat.GetNumberCount(), stat.GetSumValue());

    // Converted once, outside the timing, so the figures below cover only the scan of the bytes.
    const QByteArray utf8 = text.toUtf8();
    for (int threads : {1, 2}) {
        TLineTotals totals;
        const double secs = BestSeconds(5, [&] {
            totals =
                TxLineTotals::Scan(utf8.constData(), utf8.constData() + utf8.size(), '.', threads);
        });
        std::printf("totals on UTF-8, %d thread(s): %7.1f ms  %6.1f M lines/s\n", threads,
                    secs * 1e3, kLines / secs / 1e6);
    }

    QTemporaryFile file;
    // The runs below open the file again by name, so the flush is needed to get buffered bytes out
    // of this object before they read.
    if (!file.open() || file.write(utf8) != utf8.size() || !file.flush())
        return 1;
    for (int parts : {1, 2}) {
        TLineTotals totals;
        bool ok = true;
        const double secs = BestSeconds(5, [&] {
            // A new descriptor for each run starts reading at offset 0; opening and closing it are
            // part of the time.
            const int fd = open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
            TLineTotalsReader reader(fd, parts);
            // The old value of ok comes last, so a failure in one run stays recorded to the end
            // while later runs still do their full work.
            ok = fd >= 0 && reader.ReadHead() && reader.Scan('.', totals) && ok;
            close(fd);
        });
        std::printf("read from a file, %d part(s): %6.1f ms  %6.1f M lines/s  count %lld%s\n",
                    parts, secs * 1e3, kLines / secs / 1e6,
                    static_cast<long long>(totals.NumberCount), ok ? "" : "  (read error)");
    }

    TNumberList list;
    list.DoStat_ByMemoText(text);
    // Only one run: sorting changes the list in place, so a second run would time a list that is
    // already sorted.
    const double sort = BestSeconds(1, [&] { list.Sort_ASC(); });
    std::printf("sort 1,000,000 lines:        %8.1f ms\n", sort * 1e3);

    QString small;
    for (int i = 0; i < TNumberList::kExchangeSortLimit; ++i)
        small += QString::number(rng() % 100000) + QLatin1Char('\n');
    TNumberList smallList;
    const double exchange = BestSeconds(3, [&] {
        // Reloading the text in each run gives the sort unsorted lines again; the printed time
        // therefore includes parsing them.
        smallList.DoStat_ByMemoText(small);
        smallList.Sort_DESC();
    });
    std::printf("exchange sort of %d lines: %8.1f ms\n", TNumberList::kExchangeSortLimit,
                exchange * 1e3);
    return 0;
}
