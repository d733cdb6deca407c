#pragma once
// The number grammar as inline templates over the code unit type, so that the
// line scanner of the sum engine can parse in place without copying a line.
//
// Grammar: blanks (U+0020), one optional sign, ASCII digits, optionally the
// decimal separator and more digits (at least one digit or the separator in
// all), optionally "e"/"E" with a sign and digits, blanks, end. Exponent digits
// are read only while the exponent is below 500; a digit left over fails.

#include "util/number_text.h"

#include <cstdint>

namespace number_parse {

inline constexpr std::uint64_t kPow10U64[20] = {1ULL,
                                                10ULL,
                                                100ULL,
                                                1000ULL,
                                                10000ULL,
                                                100000ULL,
                                                1000000ULL,
                                                10000000ULL,
                                                100000000ULL,
                                                1000000000ULL,
                                                10000000000ULL,
                                                100000000000ULL,
                                                1000000000000ULL,
                                                10000000000000ULL,
                                                100000000000000ULL,
                                                1000000000000000ULL,
                                                10000000000000000ULL,
                                                100000000000000000ULL,
                                                1000000000000000000ULL,
                                                10000000000000000000ULL};

inline constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline constexpr std::int64_t kExponentReadLimit = 500;

template <typename CharT> inline bool IsAsciiDigit(CharT c)
{
    return static_cast<std::uint32_t>(c) - '0' <= 9u;
}

// Reads the number from p (steps up to the exponent) and returns where it
// stopped, or nullptr when no digit or separator was read. Out gets sign,
// mantissa and exponent; Value is not computed here.
template <typename CharT>
inline const CharT* ParsePrefix(const CharT* p, const CharT* end, CharT sep, TParsedNumber& out)
{
    out.Negative = false;
    out.WideMantissa = false;
    while (p < end && *p == CharT(' '))
        ++p;
    if (p < end && (*p == CharT('+') || *p == CharT('-'))) {
        out.Negative = *p == CharT('-');
        ++p;
    }
    std::uint64_t m = 0;
    int sig = 0;          // digits held in m
    int pendingZeros = 0; // zeros after the last non-zero digit, not yet in m
    bool wide = false;
    std::int64_t fracDigits = 0;
    bool readSomething = false;

    auto take = [&](unsigned d) {
        if (d == 0) {
            if (sig > 0)
                ++pendingZeros;
            return;
        }
        if (sig + pendingZeros + 1 <= 19) {
            m = m * kPow10U64[pendingZeros + 1] + d;
            sig += pendingZeros + 1;
        } else {
            wide = true;
            sig = 20; // stays beyond the limit
        }
        pendingZeros = 0;
    };

    while (p < end && IsAsciiDigit(*p)) {
        take(unsigned(*p - CharT('0')));
        readSomething = true;
        ++p;
    }
    if (p < end && *p == sep) {
        readSomething = true;
        ++p;
        while (p < end && IsAsciiDigit(*p)) {
            take(unsigned(*p - CharT('0')));
            ++fracDigits;
            ++p;
        }
    }
    if (!readSomething)
        return nullptr;

    std::int64_t exp = 0;
    if (p < end && (*p == CharT('e') || *p == CharT('E'))) {
        ++p;
        bool expNeg = false;
        if (p < end && (*p == CharT('+') || *p == CharT('-'))) {
            expNeg = *p == CharT('-');
            ++p;
        }
        while (p < end && exp < kExponentReadLimit && IsAsciiDigit(*p)) {
            exp = exp * 10 + (*p - CharT('0'));
            ++p;
        }
        if (expNeg)
            exp = -exp;
    }
    out.WideMantissa = wide;
    out.Mantissa = wide ? 0 : m;
    out.Exponent = (m == 0 && !wide) ? 0 : exp - fracDigits + pendingZeros;
    return p;
}

// The digits of an accepted number as they stand in its text, and its written
// exponent: value = ±(integer digits, fraction digits) × 10^(Exponent −
// number of fraction digits). Long numbers are summed from here, uncopied.
template <typename CharT> struct TDigitRuns
{
    const CharT* IntBegin;
    const CharT* IntEnd;
    const CharT* FracBegin;
    const CharT* FracEnd;
    std::int64_t Exponent;
};

template <typename CharT>
inline TDigitRuns<CharT> DigitRunsOf(const CharT* p, const CharT* end, CharT sep)
{
    while (p < end && !IsAsciiDigit(*p) && *p != sep)
        ++p; // blanks and the sign
    TDigitRuns<CharT> runs{p, p, p, p, 0};
    while (p < end && IsAsciiDigit(*p))
        ++p;
    runs.IntEnd = runs.FracBegin = runs.FracEnd = p;
    if (p < end && *p == sep) {
        runs.FracBegin = ++p;
        while (p < end && IsAsciiDigit(*p))
            ++p;
        runs.FracEnd = p;
    }
    if (p < end && (*p == CharT('e') || *p == CharT('E'))) {
        ++p;
        bool negative = false;
        if (p < end && (*p == CharT('+') || *p == CharT('-'))) {
            negative = *p == CharT('-');
            ++p;
        }
        std::int64_t exp = 0;
        while (p < end && exp < kExponentReadLimit && IsAsciiDigit(*p)) {
            exp = exp * 10 + (*p - CharT('0'));
            ++p;
        }
        runs.Exponent = negative ? -exp : exp;
    }
    return runs;
}

// Fills out.Value for a narrow mantissa; false when beyond the double range.
inline bool ComputeValue(TParsedNumber& out)
{
    const std::uint64_t m = out.Mantissa;
    if (m == 0) {
        out.Value = out.Negative ? -0.0 : 0.0;
        return true;
    }
    if (m <= (1ULL << 53) && out.Exponent >= -22 && out.Exponent <= 22) {
        // Both operands are exact, so one IEEE operation rounds correctly.
        const double dm = double(m);
        const double v =
            out.Exponent >= 0 ? dm * kExactPow10[out.Exponent] : dm / kExactPow10[-out.Exponent];
        out.Value = out.Negative ? -v : v;
        return true;
    }
    return TxNumberConv::MantissaToDouble(out);
}

// The whole range must be one number.
template <typename CharT>
inline bool ParseWhole(const CharT* b, const CharT* e, CharT sep, TParsedNumber& out)
{
    const CharT* p = ParsePrefix(b, e, sep, out);
    if (p == nullptr)
        return false;
    while (p < e && *p == CharT(' '))
        ++p;
    if (p != e)
        return false;
    if (out.WideMantissa)
        return TxNumberConv::WideToDouble(b, e, sep, out);
    return ComputeValue(out);
}

} // namespace number_parse
