/*
 * Turns typed number texts into doubles and builds small numeric helpers on that. Parse hands its
 * range to the inline parser in number_parse.h, which settles short, small-exponent numbers itself
 * and calls back here for the others: MantissaToDouble when the digits fit 64 bits, WideToDouble
 * when they must be read again from the text. Both end in DigitsToDouble, where std::from_chars
 * does the rounding. StrToFloat_Def wraps Parse and replaces failure by a default.
 */
#include "util/number_text.h"

#include "util/number_parse.h"

#include <QLocale>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// 0 means no override, so U+0000 cannot be pinned. Relaxed access is enough because the value
// guards no other data.
std::atomic<char16_t> g_SeparatorOverride{0};

// Appends the digit run [b, e) to ADigits, leaving out leading zeros while
// ADigits is empty and keeping at most kRoundingDigits in all; ADropped
// counts the digits left out after those, ASticky tells whether one of them
// is non-zero.
template <typename CharT>
void KeepForRounding(const CharT* b, const CharT* e, std::string& ADigits, std::int64_t& ADropped,
                     bool& ASticky)
{
    // For 0.00123 the integer run leaves ADigits empty, so the zeros of the fraction are skipped
    // too and 123 remains. Skipped zeros are not counted in ADropped, because they do not change
    // the value of the digits after them.
    if (ADigits.empty())
        while (b < e && *b == CharT('0'))
            ++b;
    // The room left under the limit; the inner min keeps the unsigned subtraction from wrapping.
    const size_t take =
        std::min(size_t(e - b), TxNumberConv::kRoundingDigits -
                                    std::min(ADigits.size(), TxNumberConv::kRoundingDigits));
    for (size_t i = 0; i < take; ++i)
        ADigits += char(b[i]);
    b += take;
    ADropped += e - b;
    bool nonZero = false;
    for (; b < e; ++b)
        nonZero |= *b != CharT('0');
    ASticky = ASticky || nonZero;
}

template <typename CharT>
bool WideToDoubleImpl(const CharT* b, const CharT* e, CharT sep, TParsedNumber& out)
{
    // A long number is not copied whole: its first digits and whether any
    // later one is non-zero decide the nearest double.
    const auto runs = number_parse::DigitRunsOf(b, e, sep);
    std::string digits;
    digits.reserve(TxNumberConv::kRoundingDigits + 32);
    std::int64_t dropped = 0;
    bool sticky = false;
    KeepForRounding(runs.IntBegin, runs.IntEnd, digits, dropped, sticky);
    KeepForRounding(runs.FracBegin, runs.FracEnd, digits, dropped, sticky);
    // Each fraction digit lowers the exponent by one and each dropped digit raises it again. An
    // integer of 801 digits keeps 800 and has dropped = 1, so the kept digits count times 10^1.
    std::int64_t exponent = runs.Exponent - (runs.FracEnd - runs.FracBegin) + dropped;
    if (digits.empty()) {
        out.Value = out.Negative ? -0.0 : 0.0;
        return true;
    }
    // The added 1 stands for the whole non-zero tail and pushes an apparent tie upwards. It makes
    // the digit string one place longer, so the exponent goes down by one to keep the value.
    if (sticky) {
        digits += '1';
        --exponent;
    }
    return TxNumberConv::DigitsToDouble(digits, exponent, out.Negative, out.Value);
}

} // namespace

bool TxNumberConv::DigitsToDouble(std::string& ADigits, std::int64_t AExponent, bool ANegative,
                                  double& AValue)
{
    const size_t digitCount = ADigits.size();
    ADigits += 'e';
    ADigits += std::to_string(AExponent);
    double v = 0.0;
    // from_chars reads any number of digits and rounds correctly.
    const auto res = std::from_chars(ADigits.data(), ADigits.data() + ADigits.size(), v);
    // Done before any return, so the caller gets its digits back on failure as well.
    ADigits.resize(digitCount);
    // Overflow and underflow share this error code, and the order of magnitude tells them apart:
    // digits 123 with exponent 400 give 3 - 1 + 400 = 402, an overflow, while exponent -400 gives
    // -398 and becomes 0.
    if (res.ec == std::errc::result_out_of_range) {
        // The digits have no leading zeros, so this is the decimal order of magnitude.
        const std::int64_t order = static_cast<std::int64_t>(digitCount) - 1 + AExponent;
        if (order > 0)
            return false; // beyond the double range
        v = 0.0;          // below the smallest subnormal: rounds to zero
    } else if (res.ec != std::errc() || !std::isfinite(v)) {
        return false;
    }
    AValue = ANegative ? -v : v;
    return true;
}

QChar TxNumberFormat::DecimalSeparator()
{
    const char16_t forced = g_SeparatorOverride.load(std::memory_order_relaxed);
    if (forced != 0)
        return QChar(forced);
    // The locale returns a string; its first code unit serves as the separator.
    const QString sep = QLocale::system().decimalPoint();
    return sep.isEmpty() ? QChar('.') : sep.at(0);
}

void TxNumberFormat::SetDecimalSeparator(QChar ASeparator)
{
    g_SeparatorOverride.store(ASeparator.unicode(), std::memory_order_relaxed);
}

void TxNumberFormat::ResetDecimalSeparator()
{
    g_SeparatorOverride.store(0, std::memory_order_relaxed);
}

bool TxNumberConv::Parse(const char16_t* ABegin, const char16_t* AEnd, char16_t ASeparator,
                         TParsedNumber& AOut)
{
    // Clears what an earlier parse left behind. After a false result AOut may still hold a partly
    // read number, so read it only on true.
    AOut = TParsedNumber{};
    return number_parse::ParseWhole(ABegin, AEnd, ASeparator, AOut);
}

bool TxNumberConv::Parse(QStringView AText, TParsedNumber& AOut)
{
    const char16_t* b = AText.utf16();
    return Parse(b, b + AText.size(), char16_t(TxNumberFormat::DecimalSeparator().unicode()), AOut);
}

bool TxNumberConv::MantissaToDouble(TParsedNumber& AOut)
{
    // A 64-bit mantissa has at most 20 digits, so to_chars cannot run out of room here.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, AOut.Mantissa);
    std::string digits(buf, r.ptr);
    return DigitsToDouble(digits, AOut.Exponent, AOut.Negative, AOut.Value);
}

bool TxNumberConv::WideToDouble(const char16_t* ABegin, const char16_t* AEnd, char16_t ASeparator,
                                TParsedNumber& AOut)
{
    return WideToDoubleImpl(ABegin, AEnd, ASeparator, AOut);
}

bool TxNumberConv::WideToDouble(const char* ABegin, const char* AEnd, char ASeparator,
                                TParsedNumber& AOut)
{
    return WideToDoubleImpl(ABegin, AEnd, ASeparator, AOut);
}

// ADefault also stands in for a text that is not one whole number and for a value beyond the
// double range.
double StrToFloat_Def(const QString& S, double ADefault)
{
    if (S.isEmpty())
        return ADefault;
    TParsedNumber n;
    return TxNumberConv::Parse(QStringView(S), n) ? n.Value : ADefault;
}

// 7 at width 3 gives 007; a text that already fills AWidth is returned uncut.
QString IntToStr_ZeroLeft(int AValue, int AWidth)
{
    const QString s = QString::number(AValue);
    if (s.size() >= AWidth)
        return s;
    return QString(AWidth - s.size(), QChar('0')) + s;
}

// Accepts ASCII digits only, while QChar::isDigit would also take those of other scripts, which
// Parse refuses.
bool IsDigitChar(QChar C)
{
    return C.unicode() >= '0' && C.unicode() <= '9';
}

// Only the first dot matters; later dots and other non-digits are skipped. The current separator
// joins the two parts because StrToFloat_Def expects it. A text without digits leaves the
// separator alone, which reads as 0.
double TxVersionString::VersionStrToFloat(const QString& S)
{
    QString intPart;
    QString fracPart;
    bool inFrac = false;
    for (const QChar c : S) {
        if (c == QChar('.'))
            inFrac = true;
        else if (IsDigitChar(c))
            (inFrac ? fracPart : intPart) += c;
    }
    return StrToFloat_Def(intPart + TxNumberFormat::DecimalSeparator() + fracPart, 0);
}

QString TxVersionString::VersionText(double AVersion)
{
    // The shortest decimal text that gives AVersion back, never in exponent form.
    const QString number = QString::number(AVersion, 'f', QLocale::FloatingPointShortest);
    // QString::number writes a dot in every locale, so the separator setting plays no part here.
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    if (point < 0)
        return number;
    QString text = number.left(point);
    for (const QChar digit : number.mid(point + 1))
        text += QLatin1Char('.') + digit;
    return text;
}

// The bounds are tested for equality first, so 5 lies in the closed range 5 to 5 although the
// strict comparison at the end fails.
bool TxMath::IsInMinMax(double d, double dMin, double dMax, bool AllowEqualMin, bool AllowEqualMax)
{
    if (AllowEqualMin && d == dMin)
        return true;
    if (AllowEqualMax && d == dMax)
        return true;
    return d > dMin && d < dMax;
}

bool TxMath::IsInRangeString(const QString& ARangeString, double d)
{
    // Must be read before the brackets are removed below. For [1,5) the 1 is inside and the 5 is
    // not; a bound without a square bracket is excluded.
    const bool minIncluded = ARangeString.startsWith(QChar('['));
    const bool maxIncluded = ARangeString.endsWith(QChar(']'));
    QString s = ARangeString;
    s.remove(QChar('(')).remove(QChar(')')).remove(QChar('[')).remove(QChar(']'));
    const qsizetype comma = s.indexOf(QChar(','));
    if (comma < 0)
        return false;
    const double dMin = StrToFloat_Def(s.left(comma), 0);
    const double dMax = StrToFloat_Def(s.mid(comma + 1), 0);
    return IsInMinMax(d, dMin, dMax, minIncluded, maxIncluded);
}

// Right and Bottom lie just past the area: Left 10 and Right 30 give Width 20.
TWect TxMath::RectToWect(const TRect& ARect)
{
    return TWect{ARect.Left, ARect.Top, ARect.Right - ARect.Left, ARect.Bottom - ARect.Top};
}

// Separators are tried in the order x, *, comma, and the first kind found decides. True means only
// that a separator was there: 800xabc returns true with AHeight 0.
bool TxMathString::GetWidthHeight(const QString& S, int& AWidth, int& AHeight)
{
    AWidth = 0;
    AHeight = 0;
    const QString s = S.trimmed();
    if (s.isEmpty())
        return false;
    for (const QChar sep : {QChar('x'), QChar('*'), QChar(',')}) {
        const qsizetype at = s.indexOf(sep, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        bool ok = false;
        AWidth = s.left(at).trimmed().toInt(&ok);
        if (!ok)
            AWidth = 0;
        AHeight = s.mid(at + 1).trimmed().toInt(&ok);
        if (!ok)
            AHeight = 0;
        return true;
    }
    return false;
}
