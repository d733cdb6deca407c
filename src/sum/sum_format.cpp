#include "sum/sum_format.h"

#include "util/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Splits a "%.Ne" text into its digits (without the point) and exponent.
void SplitScientific(const char* text, std::string& digits, int& exponent)
{
    digits.clear();
    const char* p = text;
    for (; *p != 'e' && *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
}

} // namespace

QString TxSumFormat::SumHeader(int ANumberCount)
{
    return QString::asprintf("共 %2d 个有效数据，合计：", ANumberCount);
}

QString TxSumFormat::ErrorFooter(const QString& AErrorLines)
{
    return QStringLiteral("第%1行发现无效数字，请检查！").arg(AErrorLines);
}

QString TxSumFormat::ShownErrorLines(const QString& AErrorLines)
{
    constexpr qsizetype kMax = 600;
    if (AErrorLines.size() <= kMax)
        return AErrorLines;
    const qsizetype cut = AErrorLines.lastIndexOf(QChar(0x3001), kMax); // "、"
    return AErrorLines.left(cut > 0 ? cut : kMax) + QStringLiteral("、…");
}

QString TxSumFormat::FormatG(double AValue)
{
    return FormatG(AValue, TxNumberFormat::DecimalSeparator());
}

QString TxSumFormat::FormatMoney(double AValue)
{
    return FormatMoney(AValue, TxNumberFormat::DecimalSeparator());
}

QString TxSumFormat::FormatG(double AValue, QChar ASeparator)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (AValue == 0)
        return QStringLiteral("0");
    // Eighteen significant digits first, then 15 with halves away from zero,
    // as FormatMoney does: printf's own rounding would take a tie to even.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(AValue));
    std::string digits;
    int exponent = 0;
    SplitScientific(buf, digits, exponent);
    const bool up = digits[15] >= '5';
    digits.resize(15);
    if (up) {
        int i = 14;
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++digits[size_t(i)];
        } else {
            digits.insert(digits.begin(), '1'); // 999… became 1000…
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString out;
    if (AValue < 0)
        out += QLatin1Char('-');
    const int n = int(digits.size());
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out += QLatin1Char('0');
            out += ASeparator;
            out += QString(-exponent - 1, QLatin1Char('0'));
            out += QLatin1String(digits.c_str());
        } else if (n <= exponent + 1) {
            out += QLatin1String(digits.c_str());
            out += QString(exponent + 1 - n, QLatin1Char('0'));
        } else {
            out += QLatin1String(digits.substr(0, size_t(exponent + 1)).c_str());
            out += ASeparator;
            out += QLatin1String(digits.substr(size_t(exponent + 1)).c_str());
        }
        return out;
    }
    out += QLatin1Char(digits[0]);
    if (n > 1) {
        out += ASeparator;
        out += QLatin1String(digits.substr(1).c_str());
    }
    out += QLatin1Char('E');
    if (exponent < 0)
        out += QLatin1Char('-');
    out += QString::number(std::abs(exponent)).rightJustified(3, QLatin1Char('0'));
    return out;
}

QString TxSumFormat::FormatMoney(double AValue, QChar ASeparator)
{
    if (std::isnan(AValue) || std::isinf(AValue))
        return FormatG(AValue, ASeparator);
    if (AValue == 0)
        return QStringLiteral("0") + ASeparator + QStringLiteral("00");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(AValue));
    std::string digits; // 18 significant digits: d.ddd… × 10^exponent
    int exponent = 0;
    SplitScientific(buf, digits, exponent);

    // Fixed-point digits with exactly three decimals (the third decides the rounding).
    // The value is digits × 10^(exponent - 17).
    std::string fixed;                   // integer part followed by three decimals
    const int scale = exponent - 17 + 3; // power of ten of digits in units of 0.001
    if (scale >= 0) {
        fixed = digits + std::string(size_t(scale), '0');
    } else if (-scale < int(digits.size())) {
        fixed = digits.substr(0, digits.size() - size_t(-scale));
        // Digits cut here lie below 0.001; they cannot reach a half of 0.01 on their own
        // since the third decimal alone decides (halves away from zero).
    } else {
        fixed = "0";
    }
    // fixed now holds the value in units of 0.001 (truncated); round to 0.01.
    while (fixed.size() < 4)
        fixed.insert(fixed.begin(), '0');
    const int third = fixed.back() - '0';
    fixed.pop_back();
    if (third >= 5) {
        int i = int(fixed.size()) - 1;
        while (i >= 0 && fixed[size_t(i)] == '9') {
            fixed[size_t(i)] = '0';
            --i;
        }
        if (i >= 0)
            ++fixed[size_t(i)];
        else
            fixed.insert(fixed.begin(), '1');
    }
    std::string intPart = fixed.substr(0, fixed.size() - 2);
    const std::string frac = fixed.substr(fixed.size() - 2);
    const size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);

    QString out;
    // A sum that rounds to zero shows as 0.00, without a sign.
    if (AValue < 0 && (intPart != "0" || frac != "00"))
        out += QLatin1Char('-');
    out += QLatin1String(intPart.c_str());
    out += ASeparator;
    out += QLatin1String(frac.c_str());
    return out;
}
