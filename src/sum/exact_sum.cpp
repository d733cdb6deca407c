#include "sum/exact_sum.h"

#include "util/number_parse.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace {

// Powers of ten that fit an __int128 (up to 10^38).
struct TPow10Table
{
    __int128 Values[39];
    constexpr TPow10Table() : Values{}
    {
        __int128 v = 1;
        // The multiplication is left out in the last round: 10^39 exceeds the largest __int128
        // (about 1.7 × 10^38), and an overflow is not allowed in a constant expression.
        for (int i = 0; i < 39; ++i) {
            Values[i] = v;
            if (i < 38)
                v *= 10;
        }
    }
};
constexpr TPow10Table kPow10I128;

// Two limbs and a carry stay below 2 × 10^9, which still fits 32 bits, and a limb is exactly nine
// decimal digits, so output needs no base conversion.
constexpr std::uint32_t kLimbBase = 1000000000;
constexpr int kLimbDigits = 9;

// Rounds down for a positive b, where C++ division rounds towards zero: -1 / 9 gives -1 here, not
// 0. This keeps the digit shift within a limb between 0 and 8 for negative exponents.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Decimal digits of a 128-bit magnitude, written backwards from AEnd.
char* DigitsOfU128(unsigned __int128 v, char* AEnd)
{
    // The do loop writes "0" for zero. No terminator is written; the digits run from the returned
    // pointer to AEnd, which needs up to 39 characters before it.
    char* p = AEnd;
    do {
        *--p = char('0' + unsigned(v % 10));
        v /= 10;
    } while (v != 0);
    return p;
}

// Negating the lowest __int128 would overflow, so one is added before the negation and given back
// after it in unsigned arithmetic: -5 becomes 4, then 5.
unsigned __int128 Magnitude(__int128 v)
{
    return v < 0 ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
}

// A non-negative decimal number: the sum of Limbs[i] × 10^(9 × (Low + i)).
// It only grows, so adding costs the added limbs and their carries; room below
// is added by doubling, so that ever finer values stay linear too.
class TDecimalMagnitude
{
public:
    // No limbs means zero. This holds because AddDigits returns before Reserve when all digits are
    // zero, and nothing is ever subtracted here.
    bool IsZero() const { return FLimbs.empty(); }
    std::int64_t Low() const { return FLow; }
    std::int64_t High() const { return FLow + std::int64_t(FLimbs.size()); }
    // Positions outside the stored limbs read as zero, so two magnitudes with different spans can
    // be compared and subtracted limb by limb.
    std::uint32_t LimbAt(std::int64_t AIndex) const
    {
        return (AIndex < FLow || AIndex >= High()) ? 0 : FLimbs[size_t(AIndex - FLow)];
    }

    // Adds digits × 10^AExponent (decimal digits, any of them may be zero).
    template <typename CharT>
    void AddDigits(const CharT* ABegin, const CharT* AEnd, std::int64_t AExponent)
    {
        // Outer zeros cost no limbs: 1200 × 10^0 is added as 12 × 10^2.
        while (ABegin < AEnd && *ABegin == CharT('0'))
            ++ABegin;
        while (AEnd > ABegin && AEnd[-1] == CharT('0')) {
            --AEnd;
            ++AExponent;
        }
        if (ABegin == AEnd)
            return;

        // Aligns the last digit with the limb grid. For 12345 × 10^-2, base is -1, shift is 7 and
        // limbs is 2: the digits 45 go to limb -1 as 450000000 and 123 to limb 0.
        const std::int64_t base = FloorDiv(AExponent, kLimbDigits);
        const int shift = int(AExponent - base * kLimbDigits);
        const std::int64_t limbs =
            (std::int64_t(AEnd - ABegin) + shift + kLimbDigits - 1) / kLimbDigits;
        Reserve(base, base + limbs);
        // Only valid after Reserve, which may move FLow even further down than asked.
        size_t pos = size_t(base - FLow);
        std::uint64_t carry = 0;
        std::uint32_t limb = 0;
        std::uint32_t scale = std::uint32_t(number_parse::kPow10U64[shift]);
        int filled = shift;
        for (const CharT* p = AEnd; p-- > ABegin;) {
            limb += std::uint32_t(*p - CharT('0')) * scale;
            scale *= 10;
            if (++filled == kLimbDigits) {
                carry = AddAt(pos++, limb + carry);
                limb = 0;
                scale = 1;
                filled = 0;
            }
        }
        if (filled > 0)
            carry = AddAt(pos++, limb + carry);
        // The carry may run past the number's own limbs into those already there.
        Propagate(pos, carry);
    }

    void Add(const TDecimalMagnitude& AOther)
    {
        if (AOther.IsZero())
            return;
        Reserve(AOther.FLow, AOther.High());
        size_t pos = size_t(AOther.FLow - FLow);
        std::uint64_t carry = 0;
        for (std::uint32_t limb : AOther.FLimbs)
            carry = AddAt(pos++, limb + carry);
        Propagate(pos, carry);
    }

private:
    // Adds AValue (< 2 × 10^9) to the limb at APos; returns the carry.
    std::uint64_t AddAt(size_t APos, std::uint64_t AValue)
    {
        // Callers pass at most a full limb plus a carry, 10^9, so the sum stays below 2 × 10^9:
        // one subtraction is enough and the carry is 0 or 1.
        const std::uint64_t s = FLimbs[APos] + AValue;
        const bool over = s >= kLimbBase;
        FLimbs[APos] = std::uint32_t(over ? s - kLimbBase : s);
        return over ? 1 : 0;
    }

    // Stops at the first limb that absorbs the carry, and adds a limb on top when none does:
    // 999999999 plus 1 becomes the limbs 0 and 1.
    void Propagate(size_t APos, std::uint64_t ACarry)
    {
        while (ACarry != 0) {
            if (APos == FLimbs.size())
                FLimbs.push_back(0);
            ACarry = AddAt(APos++, ACarry);
        }
    }

    // Makes limbs [ALow, AHigh) exist.
    void Reserve(std::int64_t ALow, std::int64_t AHigh)
    {
        if (FLimbs.empty()) {
            FLow = ALow;
            FLimbs.assign(size_t(AHigh - ALow), 0);
            return;
        }
        if (ALow < FLow) {
            // Inserting at the front moves every limb, so the room added is at least the present
            // size. Low limbs may therefore be zero; Normalized skips them.
            const std::int64_t grow = std::max<std::int64_t>(FLow - ALow, FLimbs.size());
            FLimbs.insert(FLimbs.begin(), size_t(grow), 0);
            FLow -= grow;
        }
        if (AHigh > High())
            FLimbs.resize(size_t(AHigh - FLow), 0);
    }

    std::int64_t FLow = 0;
    std::vector<std::uint32_t> FLimbs;
};

} // namespace

// The value is Added minus Taken; both only grow, and the subtraction waits until Normalized.
struct TExactSum::TBig
{
    TDecimalMagnitude Added;
    TDecimalMagnitude Taken; // the magnitudes of negative values

    template <typename CharT>
    void AddDigits(bool ANegative, std::basic_string_view<CharT> ADigits, std::int64_t AExponent)
    {
        (ANegative ? Taken : Added)
            .AddDigits(ADigits.data(), ADigits.data() + ADigits.size(), AExponent);
    }
    void Add(__int128 AValue, std::int64_t AExponent)
    {
        if (AValue == 0)
            return;
        // A magnitude of up to 2^127 has at most 39 digits.
        char buf[40];
        const char* b = DigitsOfU128(Magnitude(AValue), buf + sizeof buf);
        AddDigits(AValue < 0, std::string_view(b, size_t(buf + sizeof buf - b)), AExponent);
    }
};

// Defined here and not in the header because unique_ptr needs the complete TBig to destroy it.
TExactSum::TExactSum() = default;
TExactSum::~TExactSum() = default;
TExactSum::TExactSum(TExactSum&&) noexcept = default;
TExactSum& TExactSum::operator=(TExactSum&&) noexcept = default;

// Copies the decimal part itself, so the two sums share nothing afterwards.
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

TExactSum::TBig& TExactSum::Big()
{
    if (!FBig)
        FBig = std::make_unique<TBig>();
    return *FBig;
}

// Reached from the inline Add with both FAcc and the mantissa non-zero. Equal exponents match
// neither branch below, since Add has then already found the sum too large. Whatever does not fit
// falls through to the decimal part and leaves FAcc and FExp as they were.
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
        // For 1.5 (15, exponent -1) plus 0.25 (25, exponent -2), 15 is lifted to 150 and the sum
        // becomes 175 with exponent -2.
        if (!__builtin_mul_overflow(FAcc, kPow10I128.Values[FExp - AExponent], &lifted)) {
            __int128 sum = 0;
            if (!__builtin_add_overflow(lifted, m, &sum)) {
                // Sum and exponent change together and are restored together; the inline Add
                // relies on FAcc staying inside the fast range.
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
    Big().Add(m, AExponent);
}

void TExactSum::AddDigits(bool ANegative, std::string_view ADigits, std::int64_t AExponent)
{
    Big().AddDigits(ANegative, ADigits, AExponent);
}

void TExactSum::AddDigits(bool ANegative, std::u16string_view ADigits, std::int64_t AExponent)
{
    Big().AddDigits(ANegative, ADigits, AExponent);
}

void TExactSum::Add(const TExactSum& AOther)
{
    if (AOther.FBig) {
        Big().Added.Add(AOther.FBig->Added);
        Big().Taken.Add(AOther.FBig->Taken);
    }
    if (AOther.FAcc == 0)
        return;
    // With FAcc zero, FExp has no meaning, so the other pair can be taken over whole. Otherwise
    // the other value goes to the decimal part, as it may be wider than the 64-bit mantissa
    // AddSlow takes.
    if (FAcc == 0) {
        FAcc = AOther.FAcc;
        FExp = AOther.FExp;
        return;
    }
    Big().Add(AOther.FAcc, AOther.FExp);
}

void TExactSum::Normalized(bool AForRounding, bool& ANegative, std::string& ADigits,
                           std::int64_t& AExponent) const
{
    // Empty digits are the sign for zero that both callers test.
    ANegative = false;
    ADigits.clear();
    AExponent = 0;
    // The fast part joins a copy of the decimal part; without one, nothing is copied.
    const TBig empty;
    TBig withFast;
    const TBig* total = FBig ? FBig.get() : &empty;
    if (FAcc != 0) {
        withFast = *total;
        withFast.Add(FAcc, FExp);
        total = &withFast;
    }
    const TDecimalMagnitude& a = total->Added;
    const TDecimalMagnitude& t = total->Taken;
    if (a.IsZero() && t.IsZero())
        return;
    // A zero side is left out, because its default position 0 would stretch the range towards
    // limbs nobody uses.
    const std::int64_t low = a.IsZero()   ? t.Low()
                             : t.IsZero() ? a.Low()
                                          : std::min(a.Low(), t.Low());
    const std::int64_t high = a.IsZero()   ? t.High()
                              : t.IsZero() ? a.High()
                                           : std::max(a.High(), t.High());

    // The larger magnitude decides the sign; then one subtraction, once.
    std::int64_t top = high - 1;
    while (top >= low && a.LimbAt(top) == t.LimbAt(top))
        --top;
    if (top < low)
        return; // everything cancelled
    ANegative = t.LimbAt(top) > a.LimbAt(top);
    const TDecimalMagnitude& big = ANegative ? t : a;
    const TDecimalMagnitude& small = ANegative ? a : t;
    std::vector<std::uint32_t> diff;
    // With only one side present its limbs are read in place. Otherwise the borrow is gone by the
    // top limb, where big is larger: 1 minus 10^-9 gives 999999999 in limb -1 and 0 in limb 0.
    if (!small.IsZero()) {
        diff.resize(size_t(top - low + 1));
        std::int64_t borrow = 0;
        for (std::int64_t i = low; i <= top; ++i) {
            const std::int64_t d = std::int64_t(big.LimbAt(i)) - small.LimbAt(i) - borrow;
            borrow = d < 0 ? 1 : 0;
            diff[size_t(i - low)] = std::uint32_t(d < 0 ? d + kLimbBase : d);
        }
    }
    const auto limbAt = [&](std::int64_t i) {
        return small.IsZero() ? big.LimbAt(i) : diff[size_t(i - low)];
    };
    // Both loops end because the difference is not zero. The top limb can have become zero through
    // a borrow.
    std::int64_t lowest = low;
    while (limbAt(lowest) == 0)
        ++lowest;
    while (limbAt(top) == 0)
        --top;

    const std::int64_t count = top - lowest + 1;
    const std::int64_t kept =
        AForRounding
            ? std::min<std::int64_t>(count, TxNumberConv::kRoundingDigits / kLimbDigits + 1)
            : count;
    ADigits.reserve(size_t(kept) * kLimbDigits + 32); // and room for an exponent
    char buf[16];
    const auto head = std::to_chars(buf, buf + sizeof buf, limbAt(top));
    ADigits.append(buf, head.ptr);
    for (std::int64_t i = top - 1; i > top - kept; --i) {
        // Limbs below the first need their leading zeros: 42 is written as 000000042.
        std::uint32_t v = limbAt(i);
        for (int k = kLimbDigits - 1; k >= 0; --k) {
            buf[k] = char('0' + v % 10);
            v /= 10;
        }
        ADigits.append(buf, kLimbDigits);
    }
    AExponent = (top - kept + 1) * kLimbDigits;
    if (kept < count) {
        // The limbs left out hold a non-zero digit: the lowest one is not zero.
        ADigits += '1';
        --AExponent;
        return;
    }
    // Trailing zeros move into the exponent: 123450000000 with exponent -9 becomes 12345 with
    // exponent -2.
    const size_t last = ADigits.find_last_not_of('0');
    AExponent += std::int64_t(ADigits.size() - 1 - last);
    ADigits.resize(last + 1);
}

std::string TExactSum::ToScientificText() const
{
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
    Normalized(false, negative, digits, exponent);
    if (digits.empty())
        return "0e0";
    return (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
}

double TExactSum::ToDouble() const
{
    if (!FBig) {
        if (FAcc == 0)
            return 0.0;
        const bool neg = FAcc < 0;
        const unsigned __int128 mag = Magnitude(FAcc);
        // Integers up to 2^53 and powers of ten up to 10^22 are exact doubles. A negative exponent
        // divides because 0.01 is not exact: 175 with exponent -2 is 175 / 100 = 1.75.
        if (mag <= (static_cast<unsigned __int128>(1) << 53) && FExp >= -22 && FExp <= 22) {
            // Exact operands, one correctly rounded operation.
            const double dm = static_cast<double>(static_cast<std::uint64_t>(mag));
            const double v = FExp >= 0 ? dm * number_parse::kExactPow10[FExp]
                                       : dm / number_parse::kExactPow10[-FExp];
            return neg ? -v : v;
        }
    }
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
    Normalized(true, negative, digits, exponent);
    if (digits.empty())
        return 0.0;
    double value = 0.0;
    // A failed conversion means the value is out of range; it becomes infinity with the sum's
    // sign.
    if (!TxNumberConv::DigitsToDouble(digits, exponent, negative, value))
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
    return value;
}
