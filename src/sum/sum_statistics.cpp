#include "sum/sum_statistics.h"

#include "sum/sum_format.h"
#include "util/number_text.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kKeyDigits = 19;
// Orders of magnitude reach a few thousand from the exponent and as far as a
// line is long from its digits; the bias keeps every one positive.
constexpr std::int64_t kOrderBias = std::int64_t(1) << 62;

// The number of decimal digits of AValue (1 to 19, AValue > 0).
int DigitCount(std::uint64_t AValue)
{
    const int guess = ((64 - __builtin_clzll(AValue)) * 1233) >> 12; // bits × log10(2)
    return guess + (AValue >= number_parse::kPow10U64[guess] ? 1 : 0);
}

// The key of ±ALead × 10^(AOrder − 19), ALead holding exactly 19 digits.
__int128 MakeKey(bool ANegative, std::int64_t AOrder, std::uint64_t ALead)
{
    const unsigned __int128 high = std::uint64_t(AOrder + kOrderBias);
    const __int128 key = static_cast<__int128>((high << 64) | ALead);
    return ANegative ? -key : key;
}

template <typename CharT> struct TValuesSink
{
    static constexpr bool kNeedsValues = false; // the values are kept exactly

    TSumStatistics& Statistics;
    CharT Separator;

    void OnSkip(qsizetype, const CharT*, const CharT*) {}
    void OnNumber(qsizetype, const CharT*, const CharT*, const CharT* nb, const CharT* ne,
                  const TParsedNumber& n)
    {
        Statistics.AddNumber(n, nb, ne, Separator);
    }
    void OnError(qsizetype, const CharT*, const CharT*, const CharT*, const CharT*) {}
};

// The nearest double to ±ADigits × 10^AExponent divided by ADivisor. The
// quotient is long-divided to TxNumberConv::kRoundingDigits significant
// digits and a final "1" stands for any non-zero rest, which rounds as the
// whole quotient would.
double DividedDigits(bool ANegative, const std::string& ADigits, std::int64_t AExponent,
                     std::uint64_t ADivisor)
{
    std::string quotient;
    quotient.reserve(TxNumberConv::kRoundingDigits + 1);
    std::uint64_t rest = 0; // below ADivisor, so rest × 10 + 9 fits
    size_t next = 0;
    std::int64_t steps = 0;
    while (quotient.size() < TxNumberConv::kRoundingDigits &&
           (next < ADigits.size() || rest != 0)) {
        const unsigned digit = next < ADigits.size() ? unsigned(ADigits[next++] - '0') : 0;
        rest = rest * 10 + digit;
        const std::uint64_t q = rest / ADivisor;
        rest %= ADivisor;
        if (q != 0 || !quotient.empty())
            quotient += char('0' + q);
        ++steps;
    }
    // The last quotient digit stands in the place of the last digit used.
    std::int64_t exponent = AExponent + std::int64_t(ADigits.size()) - steps;
    // The digits not used end in a non-zero digit.
    if (rest != 0 || next < ADigits.size()) {
        quotient += '1';
        --exponent;
    }
    if (quotient.empty())
        return 0.0;
    double value = 0.0;
    if (!TxNumberConv::DigitsToDouble(quotient, exponent, ANegative, value))
        value = ANegative ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
    return value;
}

} // namespace

void TSumStatistics::Clear()
{
    FKeys.clear();
    FWide.clear();
    FSum.Clear();
}

void TSumStatistics::AddLines(const char* ABegin, const char* AEnd, char ASeparator)
{
    Reserve(std::count(ABegin, AEnd, '\n'));
    TValuesSink<char> sink{*this, ASeparator};
    line_scanner::ScanNumberLines(ABegin, AEnd, ASeparator, sink);
}

void TSumStatistics::AddLines(const char16_t* ABegin, const char16_t* AEnd, char16_t ASeparator)
{
    Reserve(std::count(ABegin, AEnd, u'\n'));
    TValuesSink<char16_t> sink{*this, ASeparator};
    line_scanner::ScanNumberLines(ABegin, AEnd, ASeparator, sink);
}

void TSumStatistics::AddNarrow(const TParsedNumber& ANumber)
{
    if (ANumber.Mantissa == 0) {
        FKeys.push_back(0);
        return;
    }
    const int digits = DigitCount(ANumber.Mantissa);
    FKeys.push_back(MakeKey(ANumber.Negative, ANumber.Exponent + digits,
                            ANumber.Mantissa * number_parse::kPow10U64[kKeyDigits - digits]));
}

void TSumStatistics::AddWide(bool ANegative, std::string&& ADigits, std::int64_t AExponent)
{
    const size_t first = ADigits.find_first_not_of('0');
    const size_t last = ADigits.find_last_not_of('0');
    if (first == std::string::npos) {
        FKeys.push_back(0);
        return;
    }
    AExponent += std::int64_t(ADigits.size() - 1 - last);
    ADigits.erase(last + 1);
    ADigits.erase(0, first);
    std::uint64_t lead = 0;
    for (int i = 0; i < kKeyDigits; ++i)
        lead = lead * 10 + (size_t(i) < ADigits.size() ? unsigned(ADigits[size_t(i)] - '0') : 0);
    const __int128 key = MakeKey(ANegative, AExponent + std::int64_t(ADigits.size()), lead);
    FKeys.push_back(key);
    FWide.push_back({key, std::move(ADigits), AExponent});
}

TSumStatistics::TValue TSumStatistics::ValueOfRank(qint64 ARank, __int128 AKey) const
{
    // Usually no longer value shares the key, which then is the value.
    std::vector<qsizetype> wide;
    for (qsizetype i = 0; i < qsizetype(FWide.size()); ++i)
        if (FWide[size_t(i)].Key == AKey)
            wide.push_back(i);
    if (wide.empty())
        return {AKey, -1};
    // The values of this key in ascending order: a longer value goes beyond
    // the 19 digits its key holds, so it lies further from zero than the
    // shorter ones (which are the key itself). Digit strings of the same
    // order without trailing zeros compare as their magnitudes.
    std::sort(wide.begin(), wide.end(), [this](qsizetype A, qsizetype B) {
        return FWide[size_t(A)].Digits < FWide[size_t(B)].Digits;
    });
    qint64 less = 0;
    qint64 equal = 0;
    for (const __int128 key : FKeys) {
        less += key < AKey ? 1 : 0;
        equal += key == AKey ? 1 : 0;
    }
    const qint64 shorter = equal - qint64(wide.size());
    const qint64 inKey = ARank - less; // the rank among the values of this key
    if (AKey > 0)
        return inKey < shorter ? TValue{AKey, -1} : TValue{AKey, wide[size_t(inKey - shorter)]};
    return inKey < qint64(wide.size()) ? TValue{AKey, wide[wide.size() - 1 - size_t(inKey)]}
                                       : TValue{AKey, -1};
}

void TSumStatistics::AddTo(TExactSum& ASum, const TValue& AValue) const
{
    if (AValue.Key == 0)
        return;
    const bool negative = AValue.Key < 0;
    if (AValue.Wide >= 0) {
        const TWide& w = FWide[size_t(AValue.Wide)];
        ASum.AddDigits(negative, w.Digits, w.Exponent);
        return;
    }
    const unsigned __int128 magnitude =
        negative ? static_cast<unsigned __int128>(-AValue.Key) : AValue.Key;
    const std::int64_t order = std::int64_t(std::uint64_t(magnitude >> 64)) - kOrderBias;
    ASum.Add(negative, std::uint64_t(magnitude), order - kKeyDigits);
}

double TSumStatistics::ToDouble(const TValue& AValue) const
{
    TExactSum one;
    AddTo(one, AValue);
    return one.ToDouble();
}

double TSumStatistics::Quotient(const TExactSum& ADividend, std::uint64_t ADivisor)
{
    const std::string text = ADividend.ToScientificText(); // "[-]digits e exponent"
    const bool negative = text.front() == '-';
    const size_t e = text.find('e');
    const std::string digits = text.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    if (digits == "0")
        return 0.0;
    return DividedDigits(negative, digits, std::stoll(text.substr(e + 1)), ADivisor);
}

TSumFigures TSumStatistics::Compute()
{
    TSumFigures figures;
    figures.Count = Count();
    if (FKeys.empty())
        return figures;
    figures.Sum = FSum.ToDouble();
    figures.Average = Quotient(FSum, std::uint64_t(FKeys.size()));
    const auto [low, high] = std::minmax_element(FKeys.begin(), FKeys.end());
    figures.Minimum = ToDouble(ValueOfRank(0, *low));
    figures.Maximum = ToDouble(ValueOfRank(Count() - 1, *high));

    const qint64 middle = (Count() - 1) / 2;
    std::nth_element(FKeys.begin(), FKeys.begin() + middle, FKeys.end());
    const TValue lower = ValueOfRank(middle, FKeys[size_t(middle)]);
    if (Count() % 2 == 1) {
        figures.Median = ToDouble(lower);
    } else {
        // The next rank's key is the smallest above the lower middle one.
        const __int128 next = *std::min_element(FKeys.begin() + middle + 1, FKeys.end());
        TExactSum two;
        AddTo(two, lower);
        AddTo(two, ValueOfRank(middle + 1, next));
        figures.Median = Quotient(two, 2);
    }
    return figures;
}

QStringList TSumStatistics::Labels()
{
    return {QStringLiteral("个数"),   QStringLiteral("合计"),   QStringLiteral("平均值"),
            QStringLiteral("最小值"), QStringLiteral("最大值"), QStringLiteral("中位数")};
}

QStringList TSumStatistics::Texts(const TSumFigures& AFigures, bool AMoney, QChar ASeparator)
{
    QStringList texts{QString::number(AFigures.Count)};
    for (double value :
         {AFigures.Sum, AFigures.Average, AFigures.Minimum, AFigures.Maximum, AFigures.Median}) {
        if (AFigures.Count == 0)
            texts << QStringLiteral("-");
        else
            texts << (AMoney ? TxSumFormat::FormatMoney(value, ASeparator)
                             : TxSumFormat::FormatG(value, ASeparator));
    }
    return texts;
}

QString TSumStatistics::CopyText(const QStringList& ALabels, const QStringList& ATexts)
{
    QString text;
    for (qsizetype i = 0; i < ALabels.size() && i < ATexts.size(); ++i)
        text += ALabels.at(i) + QLatin1Char('\t') + ATexts.at(i) + QLatin1String("\r\n");
    return text;
}
