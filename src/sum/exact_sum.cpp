#include "sum/exact_sum.h"

#include "util/number_parse.h"

// GCC 12 reports a false -Wrestrict inside cpp_int's string conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include <boost/multiprecision/cpp_int.hpp>
#pragma GCC diagnostic pop

#include <limits>

using boost::multiprecision::cpp_int;

namespace {

// Powers of ten that fit an __int128 (up to 10^38).
struct TPow10Table
{
    __int128 Values[39];
    constexpr TPow10Table() : Values{}
    {
        __int128 v = 1;
        for (int i = 0; i < 39; ++i) {
            Values[i] = v;
            if (i < 38)
                v *= 10;
        }
    }
};
constexpr TPow10Table kPow10I128;

cpp_int Pow10Big(std::int64_t n)
{
    return boost::multiprecision::pow(cpp_int(10), static_cast<unsigned>(n));
}

cpp_int FromInt128(__int128 v)
{
    const bool neg = v < 0;
    unsigned __int128 u =
        neg ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
    cpp_int r = static_cast<std::uint64_t>(u >> 64);
    r <<= 64;
    r += static_cast<std::uint64_t>(u);
    return neg ? cpp_int(-r) : r;
}

} // namespace

struct TExactSum::TBig
{
    cpp_int Acc;
    std::int64_t Exp = 0;

    void Add(const cpp_int& AValue, std::int64_t AExponent)
    {
        if (AValue.is_zero())
            return;
        if (Acc.is_zero()) {
            Acc = AValue;
            Exp = AExponent;
        } else if (AExponent >= Exp) {
            Acc += AValue * Pow10Big(AExponent - Exp);
        } else {
            Acc = Acc * Pow10Big(Exp - AExponent) + AValue;
            Exp = AExponent;
        }
    }
};

TExactSum::TExactSum() = default;
TExactSum::~TExactSum() = default;
TExactSum::TExactSum(TExactSum&&) noexcept = default;
TExactSum& TExactSum::operator=(TExactSum&&) noexcept = default;

TExactSum::TExactSum(const TExactSum& AOther)
    : FAcc(AOther.FAcc), FExp(AOther.FExp),
      FBig(AOther.FBig ? std::make_unique<TBig>(*AOther.FBig) : nullptr)
{
}

TExactSum& TExactSum::operator=(const TExactSum& AOther)
{
    if (this != &AOther) {
        FAcc = AOther.FAcc;
        FExp = AOther.FExp;
        FBig = AOther.FBig ? std::make_unique<TBig>(*AOther.FBig) : nullptr;
    }
    return *this;
}

void TExactSum::Clear()
{
    FAcc = 0;
    FExp = 0;
    FBig.reset();
}

void TExactSum::AddSlow(bool ANegative, std::uint64_t AMantissa, std::int64_t AExponent)
{
    const __int128 m =
        ANegative ? -static_cast<__int128>(AMantissa) : static_cast<__int128>(AMantissa);
    __int128 scaled = 0;
    if (AExponent > FExp && AExponent - FExp <= 38) {
        // The new number has the coarser scale: lift it to ours.
        if (!__builtin_mul_overflow(m, kPow10I128.Values[AExponent - FExp], &scaled)) {
            __int128 sum = 0;
            if (!__builtin_add_overflow(FAcc, scaled, &sum)) {
                const __int128 keep = FAcc;
                FAcc = sum;
                if (InFastRange())
                    return;
                FAcc = keep;
            }
        }
    } else if (AExponent < FExp && FExp - AExponent <= 38) {
        // The new number is finer: rescale the sum to its exponent.
        __int128 lifted = 0;
        if (!__builtin_mul_overflow(FAcc, kPow10I128.Values[FExp - AExponent], &lifted)) {
            __int128 sum = 0;
            if (!__builtin_add_overflow(lifted, m, &sum)) {
                const __int128 keepAcc = FAcc;
                const std::int64_t keepExp = FExp;
                FAcc = sum;
                FExp = AExponent;
                if (InFastRange())
                    return;
                FAcc = keepAcc;
                FExp = keepExp;
            }
        }
    }
    if (!FBig)
        FBig = std::make_unique<TBig>();
    FBig->Add(FromInt128(m), AExponent);
}

void TExactSum::AddDigits(bool ANegative, const std::string& ADigits, std::int64_t AExponent)
{
    cpp_int v(ADigits);
    if (ANegative)
        v = -v;
    if (!FBig)
        FBig = std::make_unique<TBig>();
    FBig->Add(v, AExponent);
}

void TExactSum::Add(const TExactSum& AOther)
{
    if (AOther.FBig) {
        if (!FBig)
            FBig = std::make_unique<TBig>();
        FBig->Add(AOther.FBig->Acc, AOther.FBig->Exp);
    }
    if (AOther.FAcc == 0)
        return;
    if (FAcc == 0) {
        FAcc = AOther.FAcc;
        FExp = AOther.FExp;
        return;
    }
    if (!FBig)
        FBig = std::make_unique<TBig>();
    FBig->Add(FromInt128(AOther.FAcc), AOther.FExp);
}

std::string TExactSum::ToScientificText() const
{
    cpp_int acc;
    std::int64_t exp = FExp;
    if (FBig) {
        TBig total = *FBig;
        total.Add(FromInt128(FAcc), FExp);
        acc = total.Acc;
        exp = total.Exp;
    } else {
        acc = FromInt128(FAcc);
    }
    if (acc.is_zero())
        return "0e0";
    return acc.str() + "e" + std::to_string(exp);
}

double TExactSum::ToDouble() const
{
    if (!FBig) {
        if (FAcc == 0)
            return 0.0;
        const bool neg = FAcc < 0;
        const unsigned __int128 mag = neg ? static_cast<unsigned __int128>(-(FAcc + 1)) + 1
                                          : static_cast<unsigned __int128>(FAcc);
        if (mag <= (static_cast<unsigned __int128>(1) << 53) && FExp >= -22 && FExp <= 22) {
            // Exact operands, one correctly rounded operation.
            const double dm = static_cast<double>(static_cast<std::uint64_t>(mag));
            const double v = FExp >= 0 ? dm * number_parse::kExactPow10[FExp]
                                       : dm / number_parse::kExactPow10[-FExp];
            return neg ? -v : v;
        }
    }
    const std::string text = ToScientificText();
    const bool neg = text.front() == '-';
    const std::size_t e = text.find('e');
    const std::string digits = text.substr(neg ? 1 : 0, e - (neg ? 1 : 0));
    const std::int64_t exp = std::stoll(text.substr(e + 1));
    double value = 0.0;
    if (!TxNumberConv::DigitsToDouble(digits, exp, neg, value))
        value = neg ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
    return value;
}
