// The keywords of the history's find bar from any typed text (UTF-8), and
// the tool bar's text of a date range.
//
// Checked: at most kMaxKeywords keywords, each non-empty, no longer than
// kMaxKeywordLength, free of blanks, found in the text in order, none equal
// to another ignoring case; splitting the keywords joined by blanks gives
// them again. A range without a name shows its two ends.

#include "fuzz_check.h"
#include "history/history_filter.h"
#include "util/date_text.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>

namespace {

void CheckKeywords(const QString& AText)
{
    const QStringList keywords = TSumHistoryFilter::SplitKeywords(AText);
    FUZZ_CHECK(keywords.size() <= TSumHistoryFilter::kMaxKeywords);
    QSet<QString> folded;
    qsizetype from = 0;
    for (const QString& keyword : keywords) {
        FUZZ_CHECK(!keyword.isEmpty() && keyword.size() <= TSumHistoryFilter::kMaxKeywordLength);
        for (const QChar c : keyword)
            FUZZ_CHECK(!c.isSpace());
        // Each keyword begins a piece of the text, after the previous one's.
        const qsizetype at = AText.indexOf(keyword, from);
        FUZZ_CHECK(at >= 0);
        from = at + keyword.size();
        const QString f = keyword.toCaseFolded();
        FUZZ_CHECK(!folded.contains(f));
        folded.insert(f);
    }
    FUZZ_CHECK(TSumHistoryFilter::SplitKeywords(keywords.join(QLatin1Char(' '))) == keywords);

    TSumHistoryFilter filter;
    filter.SetKeywords(AText);
    FUZZ_CHECK(filter.Keywords == keywords);
    FUZZ_CHECK(filter.IsEmpty() == keywords.isEmpty());
}

void CheckRange(const uint8_t* AData)
{
    double days[2];
    std::memcpy(days, AData, sizeof days);
    const QDateTime start = TxDateTime::FromDayNumber(days[0]);
    const QDateTime end = TxDateTime::FromDayNumber(days[1]);
    TSumHistoryFilter filter;
    filter.SetRange(start, end, QString());
    FUZZ_CHECK(!filter.IsEmpty());
    FUZZ_CHECK(filter.RangeText().contains(QStringLiteral(" 至 ")));
    filter.ClearRange();
    FUZZ_CHECK(filter.RangeText().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    CheckKeywords(QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize)));
    if (ASize >= 2 * sizeof(double))
        CheckRange(AData);
    return 0;
}
