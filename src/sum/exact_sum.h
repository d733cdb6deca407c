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

#include "util/number_parse.h"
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
        // A value with the same or a coarser scale (a price with fewer
        // decimals among ones with more) is lifted to ours: a mantissa below
        // 2^64 times at most 10^19 fits 128 unsigned bits, and two values of
        // the fast range add up without wrapping.
        const std::int64_t lift = AExponent - FExp;
        if (lift >= 0 && lift <= 19) {
            const unsigned __int128 scaled =
                static_cast<unsigned __int128>(AMantissa) * number_parse::kPow10U64[lift];
            if (scaled < static_cast<unsigned __int128>(kFastLimit)) {
                const __int128 m = static_cast<__int128>(scaled);
                const __int128 sum = ANegative ? FAcc - m : FAcc + m;
                if (sum < kFastLimit && sum > -kFastLimit) {
                    FAcc = sum;
                    return;
                }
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
    // Keep headroom so that sums of two values never wrap.
    static constexpr __int128 kFastLimit = static_cast<__int128>(1) << 125;
    bool InFastRange() const { return FAcc < kFastLimit && FAcc > -kFastLimit; }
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
