#pragma once
// Exact sum of decimal numbers as typed.
//
// Adding doubles one by one rounds after every step, so a thousand prices with
// two decimals already show a stray digit in the 15th place. TExactSum keeps
// the sum as an integer times a power of ten: a 128-bit integer for ordinary
// input, and a decimal number of any length (base 10^9 limbs) once that would
// overflow or the exponents lie far apart. The double is formed once, at the
// end, as the one nearest to the exact sum.
//
// The decimal part keeps what was added and what was taken away apart, so
// that adding a value costs its own digits and the carries it makes, never
// the length of the sum so far; a pasted line of ten million digits or a value
// such as 1e-4999 among ordinary ones stays linear.

#include "util/number_text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TExactSum
{
public:
    TExactSum();
    ~TExactSum();
    TExactSum(const TExactSum& AOther);
    TExactSum& operator=(const TExactSum& AOther);
    TExactSum(TExactSum&&) noexcept;
    TExactSum& operator=(TExactSum&&) noexcept;

    void Clear();
    // Adds ±Mantissa × 10^Exponent of a number with a narrow mantissa.
    void Add(bool ANegative, std::uint64_t AMantissa, std::int64_t AExponent)
    {
        if (AMantissa == 0)
            return;
        if (FAcc == 0) {
            FAcc = ANegative ? -static_cast<__int128>(AMantissa) : static_cast<__int128>(AMantissa);
            FExp = AExponent;
            return;
        }
        if (AExponent == FExp) {
            const __int128 m = static_cast<__int128>(AMantissa);
            __int128 sum = 0;
            if (!__builtin_add_overflow(FAcc, ANegative ? -m : m, &sum)) {
                const __int128 keep = FAcc;
                FAcc = sum;
                if (InFastRange())
                    return;
                FAcc = keep;
            }
        }
        AddSlow(ANegative, AMantissa, AExponent);
    }
    void Add(const TParsedNumber& ANumber)
    {
        Add(ANumber.Negative, ANumber.Mantissa, ANumber.Exponent);
    }
    // Adds ±digits × 10^Exponent; digits are decimal digits, any number of
    // them, as bytes or straight from a UTF-16 text.
    void AddDigits(bool ANegative, std::string_view ADigits, std::int64_t AExponent);
    void AddDigits(bool ANegative, std::u16string_view ADigits, std::int64_t AExponent);
    void Add(const TExactSum& AOther);

    // The double nearest to the exact sum (±inf beyond the double range).
    double ToDouble() const;
    // The exact sum as "digits e exponent" with a leading "-" when negative;
    // the digits carry no leading or trailing zeros ("0e0" for zero).
    std::string ToScientificText() const;

private:
    struct TBig;
    bool InFastRange() const
    {
        // Keep headroom so that sums of two values never wrap.
        constexpr __int128 kLimit = static_cast<__int128>(1) << 125;
        return FAcc < kLimit && FAcc > -kLimit;
    }
    void AddSlow(bool ANegative, std::uint64_t AMantissa, std::int64_t AExponent);
    TBig& Big();
    // Sign, significant digits and power of ten of the whole sum. With
    // AForRounding, only the first digits and a final "1" standing for any
    // non-zero rest (TxNumberConv::kRoundingDigits).
    void Normalized(bool AForRounding, bool& ANegative, std::string& ADigits,
                    std::int64_t& AExponent) const;

    __int128 FAcc = 0;
    std::int64_t FExp = 0;
    std::unique_ptr<TBig> FBig; // created on the first value the fast part cannot hold
};
