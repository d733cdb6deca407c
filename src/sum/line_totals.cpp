/*
 * Scans a text for its line count, number count, exact sum and error lines, in one go, in parallel
 * chunks or piece by piece. Each way goes through ScanInto, which scans one stretch and adds it to
 * running totals. Parallel chunks are scanned into totals of their own, with line indexes from 0,
 * and Append then joins these in text order, which gives the lines their final numbers.
 */
#include "sum/line_totals.h"

#include "sum/line_scanner.h"

#include <QString>
#include <thread>
#include <utility>

namespace {

// Keeps the count and the sum itself while a piece is scanned, so that the
// per-line work touches the sink alone.
template <typename CharT> struct TTotalsSink
{
    static constexpr bool kNeedsValues = false; // only the exact sum counts

    CharT Separator;
    qint64 NumberCount = 0;
    TExactSum Sum;
    std::vector<qint64>& ErrorLineIndexes;

    void OnSkip(qsizetype, const CharT*, const CharT*) {}
    void OnNumber(qsizetype, const CharT*, const CharT*, const CharT* nb, const CharT* ne,
                  const TParsedNumber& n)
    {
        ++NumberCount;
        line_scanner::AddToSum(Sum, n, nb, ne, Separator);
    }
    void OnError(qsizetype index, const CharT*, const CharT*, const CharT*, const CharT*)
    {
        ErrorLineIndexes.push_back(index);
    }
};

template <typename CharT> void ScanInto(TLineTotals& r, const CharT* b, const CharT* e, CharT sep)
{
    // The sum is moved into the sink and back below, so r.Sum must not be used in between; error
    // indexes go straight into r by reference.
    TTotalsSink<CharT> sink{sep, r.NumberCount, std::move(r.Sum), r.ErrorLineIndexes};
    // Starting at r.LineCount makes error indexes run on across calls; the count returned covers
    // this call alone, hence the addition.
    const qsizetype lines = line_scanner::ScanNumberLines(b, e, sep, sink, r.LineCount).LineCount;
    r.LineCount += lines;
    r.NumberCount = sink.NumberCount;
    r.Sum = std::move(sink.Sum);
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
            // A long line may have carried the last cut past this target; cutting here would go
            // backwards.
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
    // Sized before the threads start, so each writes its own element and none moves.
    std::vector<TLineTotals> parts(n);
    std::vector<std::thread> workers;
    for (size_t i = 1; i < n; ++i)
        workers.emplace_back([&, i] { ScanInto(parts[i], cuts[i], cuts[i + 1], sep); });
    ScanInto(parts[0], cuts[0], cuts[1], sep);
    for (std::thread& t : workers)
        t.join();

    TLineTotals total = std::move(parts[0]); // a long line's limbs are not copied
    for (size_t i = 1; i < n; ++i)
        total.Append(std::move(parts[i]));
    return total;
}

} // namespace

void TLineTotals::Append(TLineTotals&& ANext)
{
    ErrorLineIndexes.reserve(ErrorLineIndexes.size() + ANext.ErrorLineIndexes.size());
    for (qint64 index : ANext.ErrorLineIndexes)
        ErrorLineIndexes.push_back(index + LineCount);
    LineCount += ANext.LineCount;
    NumberCount += ANext.NumberCount;
    Sum.Add(ANext.Sum);
}

TLineTotals TxLineTotals::Scan(const char* ABegin, const char* AEnd, char ASeparator, int AThreads)
{
    return ScanImpl(ABegin, AEnd, ASeparator, AThreads);
}

TLineTotals TxLineTotals::Scan(const char16_t* ABegin, const char16_t* AEnd, char16_t ASeparator,
                               int AThreads)
{
    return ScanImpl(ABegin, AEnd, ASeparator, AThreads);
}

void TxLineTotals::ScanMore(TLineTotals& ATotals, const char* ABegin, const char* AEnd,
                            char ASeparator)
{
    ScanInto(ATotals, ABegin, AEnd, ASeparator);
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
