#pragma once
// One pass over a text, line by line, deciding for each line whether it is
// skipped, one number, or an error line.
//
// Lines end at CR LF, a lone CR or a lone LF; a final break starts no extra
// line. On each line a comment from the first "//" is cut, characters U+0001
// to U+0020 are trimmed from both ends, and what remains is empty (skipped)
// or must be one number by the number grammar. A NUL is a character like any
// other: a paste may hold one, and the line holding it is an error line
// (unless the NUL stands in a comment).
//
// The scanner is a template over the code unit so that it runs on UTF-16
// (the memo) and on UTF-8 bytes (the command-line tool) alike: every character
// that matters to the rule is ASCII, and UTF-8 never uses ASCII bytes inside a
// multi-byte character. Most lines take the fast path: parse the number in
// place and check that only blanks or a comment follow. Anything else is
// decided by the slow path, which applies the rule literally.

#include "sum/exact_sum.h"
#include "util/number_parse.h"

#include <QtGlobal>
#include <string_view>
#include <type_traits>

namespace line_scanner {

template <typename CharT> inline auto U(CharT c)
{
    return static_cast<std::make_unsigned_t<CharT>>(c);
}

template <typename CharT> inline bool IsBreak(CharT c)
{
    return c == CharT('\r') || c == CharT('\n');
}

// Characters trimmed from both ends of a line: U+0001 to U+0020, but not line
// ends.
template <typename CharT> inline bool IsTrimmable(CharT c)
{
    return U(c) <= 0x20u && c != CharT(0) && !IsBreak(c);
}

template <typename CharT> inline const CharT* FindLineEnd(const CharT* p, const CharT* end)
{
    while (p < end && !IsBreak(*p))
        ++p;
    return p;
}

// Adds an accepted number to an exact sum; a wide mantissa is added from its
// text [ABegin, AEnd), integer digits and fraction digits as they stand.
template <typename CharT>
inline void AddToSum(TExactSum& ASum, const TParsedNumber& ANumber, const CharT* ABegin,
                     const CharT* AEnd, CharT ASeparator)
{
    if (!ANumber.WideMantissa) {
        ASum.Add(ANumber);
        return;
    }
    using TView = std::basic_string_view<CharT>;
    const auto runs = number_parse::DigitRunsOf(ABegin, AEnd, ASeparator);
    const std::int64_t fracDigits = runs.FracEnd - runs.FracBegin;
    ASum.AddDigits(ANumber.Negative, TView(runs.IntBegin, size_t(runs.IntEnd - runs.IntBegin)),
                   runs.Exponent);
    ASum.AddDigits(ANumber.Negative, TView(runs.FracBegin, size_t(fracDigits)),
                   runs.Exponent - fracDigits);
}

// A sink that declares "static constexpr bool kNeedsValues = false" gets no
// TParsedNumber::Value: it only learns that a number is valid, which for most
// numbers needs no conversion to double.
template <typename Sink> constexpr bool NeedsValues()
{
    if constexpr (requires { Sink::kNeedsValues; })
        return Sink::kNeedsValues;
    return true;
}

// True when a number is valid whatever its digits: a narrow mantissa (below
// 2^64 < 1.9e19) times 10^288 or less stays below the largest double
// (1.8e308), and a value below the double range is valid (it reads as 0).
inline bool SurelyInDoubleRange(const TParsedNumber& ANumber)
{
    return ANumber.Exponent <= 288;
}

// ParsePrefix for the numbers most lines hold: an optional sign, at most 19
// digits with or without the separator, no exponent. Returns what ParsePrefix
// would return, or nullptr for anything else (ParsePrefix then decides). It
// costs less per digit: the digits form one integer, and trailing zeros are
// taken off once at the end.
template <typename CharT>
inline const CharT* ParseShortPrefix(const CharT* p, const CharT* end, CharT sep,
                                     TParsedNumber& out)
{
    constexpr int kMaxDigits = 19; // 10^19 - 1 fits 64 bits
    bool negative = false;
    if (*p == CharT('-') || *p == CharT('+')) {
        negative = *p == CharT('-');
        ++p;
    }
    const CharT* first = p;
    std::uint64_t m = 0;
    int digits = 0;
    while (p < end && number_parse::IsAsciiDigit(*p)) {
        if (++digits > kMaxDigits)
            return nullptr;
        m = m * 10 + unsigned(*p - CharT('0'));
        ++p;
    }
    int fracDigits = 0;
    if (p < end && *p == sep) {
        ++p;
        while (p < end && number_parse::IsAsciiDigit(*p)) {
            if (++digits > kMaxDigits)
                return nullptr;
            m = m * 10 + unsigned(*p - CharT('0'));
            ++fracDigits;
            ++p;
        }
    }
    if (p == first || (p < end && (*p == CharT('e') || *p == CharT('E'))))
        return nullptr;
    std::int64_t exponent = -fracDigits;
    if (m == 0) {
        exponent = 0;
    } else {
        while (m % 10 == 0) {
            m /= 10;
            ++exponent;
        }
    }
    out.Negative = negative;
    out.WideMantissa = false;
    out.Mantissa = m;
    out.Exponent = exponent;
    return p;
}

struct TScanResult
{
    qsizetype LineCount = 0;
};

// Sink receives, for every line (index from AFirstLine):
//   OnSkip(index, lineBegin, lineEnd)
//   OnNumber(index, lineBegin, lineEnd, numBegin, numEnd, parsed)
//   OnError(index, lineBegin, lineEnd, numBegin, numEnd)
// where [numBegin, numEnd) is the comment-free, trimmed text of the line.
template <typename CharT, typename Sink>
TScanResult ScanNumberLines(const CharT* AText, const CharT* AEnd, CharT ASeparator, Sink& ASink,
                            qsizetype AFirstLine = 0)
{
    using namespace number_parse;
    TScanResult result;
    qsizetype index = AFirstLine;
    const CharT* p = AText;
    TParsedNumber n;
    while (p < AEnd) {
        const CharT* lineBegin = p;
        const CharT* lineEnd = nullptr;

        const CharT* q = p;
        while (q < AEnd && IsTrimmable(*q))
            ++q;
        // Fast path: the number first, then only blanks up to the end or a comment.
        if (q < AEnd && U(*q) > 0x20u && *q != CharT('/')) {
            const CharT* stop = ParseShortPrefix(q, AEnd, ASeparator, n);
            if (stop == nullptr)
                stop = ParsePrefix(q, AEnd, ASeparator, n);
            if (stop != nullptr) {
                const CharT* r = stop;
                while (r < AEnd && IsTrimmable(*r))
                    ++r;
                const bool atEnd = r == AEnd || IsBreak(*r);
                if (atEnd || (*r == CharT('/') && r + 1 < AEnd && r[1] == CharT('/'))) {
                    lineEnd = atEnd ? r : FindLineEnd(r, AEnd);
                    const bool ok =
                        n.WideMantissa
                            ? TxNumberConv::WideToDouble(q, stop, ASeparator, n)
                            : (!NeedsValues<Sink>() && SurelyInDoubleRange(n)) || ComputeValue(n);
                    if (ok)
                        ASink.OnNumber(index, lineBegin, lineEnd, q, stop, n);
                    else
                        ASink.OnError(index, lineBegin, lineEnd, q, stop);
                }
            }
        }
        if (lineEnd == nullptr) {
            // Slow path: cut the comment, trim, test the rest as a whole.
            lineEnd = FindLineEnd(lineBegin, AEnd);
            const CharT* cut = lineEnd;
            for (const CharT* s = lineBegin; s + 1 < lineEnd; ++s)
                if (s[0] == CharT('/') && s[1] == CharT('/')) {
                    cut = s;
                    break;
                }
            const CharT* tb = lineBegin;
            const CharT* te = cut;
            while (tb < te && IsTrimmable(*tb))
                ++tb;
            while (te > tb && IsTrimmable(te[-1]))
                --te;
            if (tb == te)
                ASink.OnSkip(index, lineBegin, lineEnd);
            else if (ParseWhole(tb, te, ASeparator, n))
                ASink.OnNumber(index, lineBegin, lineEnd, tb, te, n);
            else
                ASink.OnError(index, lineBegin, lineEnd, tb, te);
        }

        ++index;
        p = lineEnd;
        if (p < AEnd)
            p += (*p == CharT('\r') && p + 1 < AEnd && p[1] == CharT('\n')) ? 2 : 1;
    }
    result.LineCount = index - AFirstLine;
    return result;
}

} // namespace line_scanner
