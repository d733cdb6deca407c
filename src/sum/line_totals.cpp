#include "sum/line_totals.h"

#include "sum/line_scanner.h"

#include <QString>
#include <thread>
#include <utility>

namespace {

template <typename CharT> struct TTotalsSink
{
    TLineTotals& Totals;
    CharT Separator;

    void OnSkip(qsizetype, const CharT*, const CharT*) {}
    void OnNumber(qsizetype, const CharT*, const CharT*, const CharT* nb, const CharT* ne,
                  const TParsedNumber& n)
    {
        ++Totals.NumberCount;
        line_scanner::AddToSum(Totals.Sum, n, nb, ne, Separator);
    }
    void OnError(qsizetype index, const CharT*, const CharT*, const CharT*, const CharT*)
    {
        Totals.ErrorLineIndexes.push_back(index);
    }
};

template <typename CharT> TLineTotals ScanChunk(const CharT* b, const CharT* e, CharT sep)
{
    TLineTotals r;
    TTotalsSink<CharT> sink{r, sep};
    r.LineCount = line_scanner::ScanNumberLines(b, e, sep, sink).LineCount;
    return r;
}

template <typename CharT>
TLineTotals ScanImpl(const CharT* b, const CharT* e, CharT sep, int threads)
{
    // Chunks end right after a LF, so no line and no CR LF pair is split.
    constexpr qsizetype kMinChunk = 1 << 20;
    std::vector<const CharT*> cuts{b};
    if (threads > 1 && e - b >= 2 * kMinChunk) {
        const qsizetype step = (e - b) / threads;
        for (int i = 1; i < threads; ++i) {
            const CharT* p = b + step * i;
            if (p <= cuts.back())
                continue;
            while (p < e && *p != CharT('\n'))
                ++p;
            if (p < e)
                cuts.push_back(p + 1);
        }
    }
    cuts.push_back(e);

    const size_t n = cuts.size() - 1;
    std::vector<TLineTotals> parts(n);
    std::vector<std::thread> workers;
    for (size_t i = 1; i < n; ++i)
        workers.emplace_back([&, i] { parts[i] = ScanChunk(cuts[i], cuts[i + 1], sep); });
    parts[0] = ScanChunk(cuts[0], cuts[1], sep);
    for (std::thread& t : workers)
        t.join();

    TLineTotals total;
    for (TLineTotals& part : parts) {
        for (qint64 index : part.ErrorLineIndexes)
            total.ErrorLineIndexes.push_back(index + total.LineCount);
        total.LineCount += part.LineCount;
        total.NumberCount += part.NumberCount;
        if (&part == &parts.front())
            total.Sum = std::move(part.Sum); // a long line's limbs are not copied
        else
            total.Sum.Add(part.Sum);
    }
    return total;
}

} // namespace

TLineTotals TxLineTotals::Scan(const char* ABegin, const char* AEnd, char ASeparator, int AThreads)
{
    return ScanImpl(ABegin, AEnd, ASeparator, AThreads);
}

TLineTotals TxLineTotals::Scan(const char16_t* ABegin, const char16_t* AEnd, char16_t ASeparator,
                               int AThreads)
{
    return ScanImpl(ABegin, AEnd, ASeparator, AThreads);
}

QString TxLineTotals::JoinLineNumbers(const std::vector<qint64>& AIndexes)
{
    QString result;
    for (qint64 index : AIndexes) {
        if (!result.isEmpty())
            result += QChar(0x3001); // 、
        result += QString::number(index + 1);
    }
    return result;
}
