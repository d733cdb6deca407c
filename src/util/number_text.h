#pragma once
// Number texts and numeric helpers.
//
// Every place that reads a number typed by the user goes through one
// conversion, TxNumberConv::Parse: optional blanks, one sign, ASCII digits with
// the user's decimal separator, an optional exponent, optional blanks, and
// nothing else. The parse also yields the exact decimal form of the number
// (sign, significant digits, power of ten), which the sum engine adds up
// exactly. StrToFloat_Def and the grid's number test are thin wrappers.

#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>

// The user's decimal separator (QLocale::system()); tests may pin another.
class TxNumberFormat
{
public:
    static QChar DecimalSeparator();
    // Overrides the separator until ResetDecimalSeparator; for tests and tools.
    static void SetDecimalSeparator(QChar ASeparator);
    static void ResetDecimalSeparator();
};

// A number as typed: value = (Negative ? -1 : 1) * Mantissa * 10^Exponent,
// with Mantissa free of trailing zeros. When more than 19 significant digits
// were typed, WideMantissa is set and Mantissa/Exponent are not filled: the
// digits must be read again from the text (rare, slow path).
struct TParsedNumber
{
    bool Negative = false;
    bool WideMantissa = false;
    std::uint64_t Mantissa = 0;
    std::int64_t Exponent = 0;
    double Value = 0.0;
};

class TxNumberConv
{
public:
    // Parses the whole range [ABegin, AEnd); false when it is not one number or
    // its value lies beyond the double range.
    static bool Parse(const char16_t* ABegin, const char16_t* AEnd, char16_t ASeparator,
                      TParsedNumber& AOut);
    static bool Parse(QStringView AText, TParsedNumber& AOut);

    // Significant digits beyond which only "is any later digit non-zero"
    // matters to the nearest double: every double, every midpoint between two
    // and the limits of the range have at most 768 significant digits, so
    // none lies strictly between the first 800 digits of a number and the
    // next step in the 800th place. DigitsToDouble of the first 800 digits
    // followed by a "1" when a later digit is non-zero is the nearest double.
    static constexpr size_t kRoundingDigits = 800;

    // The double nearest to ±ADigits × 10^AExponent (ADigits: ASCII digits
    // without leading zeros, any number of them); false beyond the double
    // range, 0 below it. The exponent is written after the digits for the
    // conversion and taken off again, so that a long text is never copied.
    static bool DigitsToDouble(std::string& ADigits, std::int64_t AExponent, bool ANegative,
                               double& AValue);

    // Slow paths of the inline parser: correctly rounded conversions.
    static bool MantissaToDouble(TParsedNumber& AOut);
    static bool WideToDouble(const char16_t* ABegin, const char16_t* AEnd, char16_t ASeparator,
                             TParsedNumber& AOut);
    static bool WideToDouble(const char* ABegin, const char* AEnd, char ASeparator,
                             TParsedNumber& AOut);
};

struct TWect
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TWect&) const = default;
};

struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

double StrToFloat_Def(const QString& S, double ADefault);
QString IntToStr_ZeroLeft(int AValue, int AWidth);
bool IsDigitChar(QChar C);

// A version text is read as a number: the first part is the whole number
// and the digits of the later parts, one after another, are its decimals
// ("1.0.6" reads 1.06, "1.0.10" reads 1.010 = 1.01).
class TxVersionString
{
public:
    static double VersionStrToFloat(const QString& S);
    // The one text that reads as AVersion and keeps the order of versions:
    // the whole number, then one part per decimal digit, the last not 0
    // (1.06 gives "1.0.6", 1.1 gives "1.1", 2 gives "2").
    static QString VersionText(double AVersion);
};

class TxMath
{
public:
    static bool IsInMinMax(double d, double dMin, double dMax, bool AllowEqualMin,
                           bool AllowEqualMax);
    static bool IsInRangeString(const QString& ARangeString, double d);
    static TWect RectToWect(const TRect& ARect);
};

class TxMathString
{
public:
    static bool GetWidthHeight(const QString& S, int& AWidth, int& AHeight);
};
