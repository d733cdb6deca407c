#pragma once
// The figures of "详情": count, sum, average, minimum, maximum and median of a
// page's valid values, each as exact as the page's sum.
//
// Every value is kept as typed (sign, decimal digits, power of ten), so the
// extremes and the middle are chosen by exact comparison, never among doubles
// that may have rounded two typed values together. Sum, average and the mean
// of the two middle values are computed exactly and rounded once to the
// nearest double, as TExactSum rounds the page's sum.
//
// Each value is one 128-bit key (sign, order of magnitude, first 19 digits),
// and keys order the values exactly as long as they have no more than 19
// significant digits; the rare longer value keeps its digits aside, which
// decide between values of equal keys. A million keys are ordered in a few
// milliseconds.

#include "sum/exact_sum.h"
#include "sum/line_scanner.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <string>
#include <vector>

struct TSumFigures
{
    qint64 Count = 0;
    // The doubles nearest to the exact figures; meaningless when Count is 0.
    double Sum = 0.0;
    double Average = 0.0;
    double Minimum = 0.0;
    double Maximum = 0.0;
    double Median = 0.0;
};

class TSumStatistics
{
public:
    void Clear();
    // Every valid line of a text by the memo page's rule.
    void AddLines(const char* ABegin, const char* AEnd, char ASeparator);
    void AddLines(const char16_t* ABegin, const char16_t* AEnd, char16_t ASeparator);
    // One accepted number and its trimmed text [ABegin, AEnd).
    template <typename CharT>
    void AddNumber(const TParsedNumber& ANumber, const CharT* ABegin, const CharT* AEnd,
                   CharT ASeparator);
    qint64 Count() const { return qint64(FKeys.size()); }

    // Reorders the values kept (the median is found in place).
    TSumFigures Compute();

    // The exact value of (ADividend / ADivisor) rounded once to a double.
    static double Quotient(const TExactSum& ADividend, std::uint64_t ADivisor);

    // "个数", "合计", "平均值", "最小值", "最大值", "中位数".
    static QStringList Labels();
    // The figures as the page shows its sum: FormatMoney on the money page,
    // else FormatG; "-" for every figure but the count of no values.
    static QStringList Texts(const TSumFigures& AFigures, bool AMoney, QChar ASeparator);
    // "label<TAB>text" lines, each ended by CR LF.
    static QString CopyText(const QStringList& ALabels, const QStringList& ATexts);

private:
    // A value of more than 19 significant digits: Digits × 10^Exponent, the
    // digits without leading or trailing zeros; its key holds the first 19.
    struct TWide
    {
        __int128 Key;
        std::string Digits;
        std::int64_t Exponent;
    };
    // One value exactly: its key, and the index of its digits in FWide for a
    // value of more than 19 digits (else -1).
    struct TValue
    {
        __int128 Key;
        qsizetype Wide;
    };

    void AddNarrow(const TParsedNumber& ANumber);
    void AddWide(bool ANegative, std::string&& ADigits, std::int64_t AExponent);
    // Room for the values of a text of that many line breaks.
    void Reserve(qsizetype ALineBreaks) { FKeys.reserve(FKeys.size() + ALineBreaks + 1); }
    // The value of rank ARank (from 0, ascending), whose key is AKey.
    TValue ValueOfRank(qint64 ARank, __int128 AKey) const;
    void AddTo(TExactSum& ASum, const TValue& AValue) const;
    double ToDouble(const TValue& AValue) const;

    std::vector<__int128> FKeys; // every value's key, in no particular order
    std::vector<TWide> FWide;
    TExactSum FSum;
};

template <typename CharT>
void TSumStatistics::AddNumber(const TParsedNumber& ANumber, const CharT* ABegin, const CharT* AEnd,
                               CharT ASeparator)
{
    line_scanner::AddToSum(FSum, ANumber, ABegin, AEnd, ASeparator);
    if (!ANumber.WideMantissa) {
        AddNarrow(ANumber);
        return;
    }
    const auto runs = number_parse::DigitRunsOf(ABegin, AEnd, ASeparator);
    std::string digits;
    digits.reserve(size_t((runs.IntEnd - runs.IntBegin) + (runs.FracEnd - runs.FracBegin)));
    for (const CharT* p = runs.IntBegin; p < runs.IntEnd; ++p)
        digits += char(*p);
    for (const CharT* p = runs.FracBegin; p < runs.FracEnd; ++p)
        digits += char(*p);
    AddWide(ANumber.Negative, std::move(digits),
            runs.Exponent - std::int64_t(runs.FracEnd - runs.FracBegin));
}
