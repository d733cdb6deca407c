/*
 * Cuts, searches, trims, measures and decodes text. Searches that ignore case share
 * IndexOfIgnoreCase, and prefix and suffix tests use the same ASCII folding, so letters outside
 * A-Z must match exactly. Copying by position counts from 1 and goes through Mid1, which clamps
 * bad positions instead of failing. Display width comes from a GBK table built on first use, with
 * Unicode ranges for what GBK lacks. Comment removal over several lines splits the text first and
 * joins it again with CRLF.
 */
#include "util/text_utils.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <iconv.h>
#include <mutex>

namespace {

// Maps one code unit to one, so a position found by folded comparison is valid in the original
// text too.
inline char16_t AsciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// Index (0-based) of AMarker in S from AFrom, ignoring ASCII case; -1 when absent.
qsizetype IndexOfIgnoreCase(const QString& S, const QString& AMarker, qsizetype AFrom = 0)
{
    const qsizetype n = S.size();
    const qsizetype m = AMarker.size();
    // The callers in this file rule out an empty marker before they call, each with its own answer
    // for it.
    if (m == 0)
        return AFrom <= n ? AFrom : -1;
    const char16_t* s = reinterpret_cast<const char16_t*>(S.utf16());
    const char16_t* k = reinterpret_cast<const char16_t*>(AMarker.utf16());
    // AFrom must not be negative. A marker longer than the remaining text ends the loop before any
    // unit is read.
    for (qsizetype i = AFrom; i + m <= n; ++i) {
        qsizetype j = 0;
        while (j < m && AsciiUpper(s[i + j]) == AsciiUpper(k[j]))
            ++j;
        if (j == m)
            return i;
    }
    return -1;
}

// Positions from 1; a start before 1 counts as 1, a count past the end is cut.
QString Mid1(const QString& S, qsizetype AFrom, qsizetype ACount)
{
    if (AFrom < 1)
        AFrom = 1;
    if (ACount <= 0 || AFrom > S.size())
        return QString();
    // From position AFrom there are size - AFrom + 1 characters left: "abcde" from 4 has 2, so a
    // count of 10 is cut to 2.
    return S.mid(AFrom - 1, std::min<qsizetype>(ACount, S.size() - AFrom + 1));
}

} // namespace

// An empty ASecond still gets the separator: "a" with ";" gives "a;", where CatStr_SepSkipEmpty
// gives "a".
QString CatStr_Sep(const QString& AFirst, const QString& ASecond, const QString& ASep)
{
    if (AFirst.isEmpty())
        return ASecond;
    return AFirst + ASep + ASecond;
}

QString CatStr_SepSkipEmpty(const QString& AFirst, const QString& ASecond, const QString& ASep)
{
    if (AFirst.isEmpty())
        return ASecond;
    if (ASecond.isEmpty())
        return AFirst;
    return AFirst + ASep + ASecond;
}

QString CopyHead(const QString& S, int n)
{
    // QString::left takes a negative count as the whole text, hence the test for it.
    return n <= 0 ? QString() : S.left(n);
}

QString CopyTail(const QString& S, int n)
{
    return n <= 0 ? QString() : S.right(n);
}

// Both ends are included: 2 to 4 of "abcde" is "bcd". AFrom is raised to 1 before the count is
// taken; otherwise -1 to 2 would count 4 characters instead of 2.
QString CopyFromTo(const QString& S, int AFrom, int ATo)
{
    const qsizetype from = std::max(AFrom, 1);
    return Mid1(S, from, qsizetype(ATo) - from + 1);
}

QString CopyFrom(const QString& S, int AFrom)
{
    return Mid1(S, AFrom, S.size());
}

// Dropping more than the text holds leaves it empty; a count of 0 or less changes nothing.
QString DropLeft(const QString& S, int n)
{
    return n <= 0 ? S : S.mid(std::min<qsizetype>(n, S.size()));
}

QString DropRight(const QString& S, int n)
{
    // Without the max, a count larger than the text would give left a negative length, and the
    // whole text would come back.
    return n <= 0 ? S : S.left(std::max<qsizetype>(S.size() - n, 0));
}

// Positions count from 1, so the -1 of an absent marker becomes 0.
int PosIgnoreCase(const QString& AMarker, const QString& S)
{
    if (AMarker.isEmpty())
        return 0;
    return int(IndexOfIgnoreCase(S, AMarker) + 1);
}

bool HasSubText(const QString& AMarker, const QString& S, bool ACaseSensitive)
{
    if (AMarker.isEmpty())
        return false; // an empty marker is absent, as for PosIgnoreCase and TextBefore
    if (ACaseSensitive)
        return S.contains(AMarker, Qt::CaseSensitive);
    return IndexOfIgnoreCase(S, AMarker) >= 0;
}

// An empty result can mean that the marker is absent or that it stands at the very start;
// SplitByFirst tells these apart.
QString TextBefore(const QString& S, const QString& AMarker)
{
    const qsizetype at = AMarker.isEmpty() ? -1 : IndexOfIgnoreCase(S, AMarker);
    return at < 0 ? QString() : S.left(at);
}

QString TextAfter(const QString& S, const QString& AMarker)
{
    const qsizetype at = AMarker.isEmpty() ? -1 : IndexOfIgnoreCase(S, AMarker);
    return at < 0 ? QString() : S.mid(at + AMarker.size());
}

QString TextBefore_OrAll(const QString& S, const QString& AMarker)
{
    // Found and cut in the same, exact case: a marker in another case is text.
    const qsizetype at = AMarker.isEmpty() ? -1 : S.indexOf(AMarker, 0, Qt::CaseSensitive);
    return at < 0 ? S : S.left(at);
}

// The first occurrence decides: "a=b=c" at "=" gives "a" and "b=c". On false both outputs keep
// their old values. ALeft must not be the same object as S, because S is searched again after
// ALeft is written.
bool SplitByFirst(const QString& S, const QString& AMarker, QString& ALeft, QString& ARight)
{
    if (AMarker.isEmpty() || IndexOfIgnoreCase(S, AMarker) < 0)
        return false;
    ALeft = TextBefore(S, AMarker);
    ARight = TextAfter(S, AMarker);
    return true;
}

// An empty AMarker1 stands for the start of the text and an empty AMarker2 for its end; a
// non-empty marker that is missing makes the result empty. AMarker2 is searched only behind
// AMarker1, so "]a[b]" between "[" and "]" gives "b".
QString TextBetween(const QString& S, const QString& AMarker1, const QString& AMarker2,
                    bool AWithMarker1, bool AWithMarker2)
{
    QString rest = S;
    if (!AMarker1.isEmpty()) {
        const qsizetype at = IndexOfIgnoreCase(S, AMarker1);
        if (at < 0)
            return QString();
        rest = S.mid(at + AMarker1.size());
    }
    QString result = rest;
    if (!AMarker2.isEmpty()) {
        const qsizetype at = IndexOfIgnoreCase(rest, AMarker2);
        if (at < 0)
            return QString();
        result = rest.left(at);
    }
    // Markers go only around a non-empty find, so "[]" gives an empty text even with both flags
    // set. They are added as the caller spelt them, which may differ in case from S.
    if (!result.isEmpty()) {
        if (AWithMarker1)
            result.prepend(AMarker1);
        if (AWithMarker2)
            result.append(AMarker2);
    }
    return result;
}

QString DropPrefixText(const QString& S, const QString& APrefix)
{
    return IsLeftText(S, APrefix) ? S.mid(APrefix.size()) : S;
}

// Matches in exact case. Removing "ab" from "aabb" first leaves "ab" and then nothing; each
// removal shortens the text, so the loop ends.
QString DeleteAllSub(const QString& S, const QString& ASub)
{
    if (ASub.isEmpty())
        return S;
    QString result = S;
    // Searching again from the start also removes occurrences that a removal forms.
    for (qsizetype at = result.indexOf(ASub); at >= 0; at = result.indexOf(ASub))
        result.remove(at, ASub.size());
    return result;
}

QString ReplaceAllSub(const QString& S, const QString& AOld, const QString& ANew,
                      bool ACaseSensitive)
{
    // An empty AOld would match without moving from forward, and the loop below would never end.
    if (AOld == ANew || AOld.isEmpty())
        return S;
    QString result;
    qsizetype from = 0;
    const qsizetype m = AOld.size();
    while (true) {
        qsizetype at = -1;
        if (ACaseSensitive) {
            at = S.indexOf(AOld, from, Qt::CaseSensitive);
        } else {
            at = IndexOfIgnoreCase(S, AOld, from); // only A-Z and a-z fold
        }
        if (at < 0)
            break;
        result += QStringView(S).mid(from, at - from);
        result += ANew;
        // The search goes on behind the match in S, so inserted text is not searched again: "a" to
        // "aa" turns "aba" into "aabaa".
        from = at + m;
    }
    result += QStringView(S).mid(from);
    return result;
}

// An empty prefix matches every text, which makes DropPrefixText return S unchanged.
bool IsLeftText(const QString& S, const QString& APrefix)
{
    if (APrefix.size() > S.size())
        return false;
    for (qsizetype i = 0; i < APrefix.size(); ++i)
        if (AsciiUpper(S.at(i).unicode()) != AsciiUpper(APrefix.at(i).unicode()))
            return false;
    return true;
}

bool IsRightText(const QString& S, const QString& ASuffix)
{
    if (ASuffix.size() > S.size())
        return false;
    const qsizetype off = S.size() - ASuffix.size();
    for (qsizetype i = 0; i < ASuffix.size(); ++i)
        if (AsciiUpper(S.at(off + i).unicode()) != AsciiUpper(ASuffix.at(i).unicode()))
            return false;
    return true;
}

QString TrimControl(const QString& S)
{
    const QStringView t = TrimControl(QStringView(S));
    // An equal length means nothing was trimmed, so S is returned shared instead of being copied.
    return t.size() == S.size() ? S : t.toString();
}

// Strips every unit up to U+0020, control characters included, but keeps blanks such as U+00A0.
// The result points into the data of S, which must outlive it.
QStringView TrimControl(QStringView S)
{
    qsizetype b = 0;
    qsizetype e = S.size();
    while (b < e && S.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && S.at(e - 1).unicode() <= 0x20)
        --e;
    return S.sliced(b, e - b);
}

QString LeftWholeChars(const QString& S, qsizetype AMax)
{
    if (S.size() <= AMax)
        return S;
    qsizetype n = qMax<qsizetype>(AMax, 0);
    // A high surrogate as the last unit would lose its partner, so the cut moves one back: "ab"
    // plus an emoji, 4 units long, cut to 3 gives "ab".
    if (n > 0 && S.at(n - 1).isHighSurrogate())
        --n;
    return S.left(n);
}

// The ellipsis comes on top of AMax, so a cut text can be AMax + 1 units long.
QString CutForMessage(const QString& S, int AMax)
{
    if (S.size() <= AMax)
        return S;
    return LeftWholeChars(S, AMax) + QChar(0x2026); // …
}

bool IsSameTrimText(const QString& A, const QString& B)
{
    const QString a = TrimControl(A);
    const QString b = TrimControl(B);
    // With equal lengths the prefix test covers the whole text, so " Yes " and "YES" are the same.
    return a.size() == b.size() && IsLeftText(a, b);
}

namespace {

// Wide (W) and full-width (F) ranges of Unicode East Asian Width, for
// characters that GBK does not hold.
struct TRange
{
    char32_t First;
    // Inclusive; a single character has First equal to Last.
    char32_t Last;
};
// Scanned from the front by EastAsianWidth, so a new range works at any place in the list.
constexpr TRange kWideRanges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1AFF0, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
    {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
    {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
    {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945},
    {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// A character outside the ranges counts 1, even one that takes no column of its own, such as a
// combining accent.
int EastAsianWidth(char32_t c)
{
    for (const TRange& r : kWideRanges)
        if (c >= r.First && c <= r.Last)
            return 2;
    return 1;
}

// Byte width in GBK of every BMP character, 0 where GBK has no code; built once.
const std::array<unsigned char, 0x10000>& GbkWidths()
{
    static std::array<unsigned char, 0x10000> table{};
    static std::once_flag once;
    // Threads that arrive during the build wait for it; afterwards the table is only read and
    // needs no lock.
    std::call_once(once, [] {
        iconv_t cd = iconv_open("GBK", "UTF-16LE");
        for (char32_t c = 0; c < 0x10000; ++c) {
            // Set without the converter, so ASCII has its width even when iconv_open fails. The
            // other entries then stay 0 and AnsiWidth falls back to the Unicode ranges.
            if (c < 0x80) {
                table[c] = 1;
                continue;
            }
            // A surrogate is half a character and has no code; AnsiWidth joins the pairs itself.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            if (cd == iconv_t(-1))
                continue;
            // Low byte first, as UTF-16LE wants it: U+4E2D becomes 2D 4E.
            char in[2] = {char(c & 0xFF), char(c >> 8)};
            char out[8];
            char* pin = in;
            char* pout = out;
            size_t inLeft = 2;
            size_t outLeft = sizeof out;
            // Resets the conversion state, so that a character that failed earlier cannot affect
            // this one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Only -1 is a failure. The width is the output space used: with 6 of 8 bytes left it
            // is 2.
            if (iconv(cd, &pin, &inLeft, &pout, &outLeft) != size_t(-1) && inLeft == 0)
                table[c] = static_cast<unsigned char>(sizeof out - outLeft);
        }
        if (cd != iconv_t(-1))
            iconv_close(cd);
    });
    return table;
}

} // namespace

int AnsiWidth(const QString& S)
{
    const auto& gbk = GbkWidths();
    int width = 0;
    for (qsizetype i = 0; i < S.size(); ++i) {
        const char16_t c = S.at(i).unicode();
        // A pair lies outside the BMP and so outside the GBK table; it is measured as one
        // character and its second half skipped.
        if (QChar::isHighSurrogate(c) && i + 1 < S.size() && S.at(i + 1).isLowSurrogate()) {
            width += EastAsianWidth(QChar::surrogateToUcs4(c, S.at(i + 1).unicode()));
            ++i;
        } else if (gbk[c] != 0) {
            width += gbk[c];
        } else {
            // Reached by BMP characters without a GBK code and by unpaired surrogates, which count
            // 1.
            width += EastAsianWidth(c);
        }
    }
    return width;
}

// AWidth counts columns, not characters: one Chinese character of width 2 padded to 4 gets two
// ACh. Each ACh is taken as one column wide.
QString PadLeft_ByAnsiWidth(const QString& S, int AWidth, QChar ACh)
{
    const int w = AnsiWidth(S);
    return w < AWidth ? QString(AWidth - w, ACh) + S : S;
}

QString SpacesOf(int n)
{
    return n <= 0 ? QString() : QString(n, QChar(' '));
}

// Cuts at the first splitter in exact case, unlike TxStr::DeleteComment, which ignores ASCII case;
// without a splitter the text stays whole.
QString TxCommentString::DeleteComment(const QString& S, const QString& ACommentSplitter)
{
    return TextBefore_OrAll(S, ACommentSplitter);
}

// CR, LF and CRLF each end a line, and a line end at the very end adds no empty line: "a\r\n\nb\n"
// gives "a", an empty line and "b".
QStringList TxStr::SplitLines(const QString& AText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        if (c == QChar('\r') || c == QChar('\n')) {
            lines << AText.mid(start, i - start);
            // Takes the LF of a CRLF along; otherwise each such pair would add an empty line.
            if (c == QChar('\r') && i + 1 < n && AText.at(i + 1) == QChar('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << AText.mid(start);
    return lines;
}

QString TxStr::FromBytesWithBom(const QByteArray& ABytes)
{
    // Recognised by the byte order mark; data without one is read as UTF-8.
    const auto encoding = QStringConverter::encodingForData(ABytes);
    // Stateless: an incomplete last character becomes U+FFFD like any invalid
    // one instead of vanishing in the decoder's state. The decoder keeps the
    // mark, so that exactly one is taken off here and a second one stays text.
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8),
                           QStringConverter::Flag::Stateless |
                               QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(ABytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The UTF-16 and UTF-32 decoders pass a surrogate without its partner.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Steps over a valid pair, so that only a lone half is replaced and the result is
        // well-formed UTF-16.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// Lines that are empty or begin with AComment vanish; the others are cut at its first occurrence.
// With "//", the line "// x" goes, but " // x" stays as a line of one blank, since empty lines are
// dropped before the cut. Every line left ends in CRLF, the last one too.
QString TxStr::DeleteComment(const QString& AText, const QString& AComment)
{
    QStringList lines = SplitLines(AText);
    // Runs backwards, so a removal does not shift the lines still to be checked.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).isEmpty() || (!AComment.isEmpty() && IsLeftText(lines.at(i), AComment)))
            lines.removeAt(i);
    if (!AComment.isEmpty())
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            const qsizetype at = IndexOfIgnoreCase(lines.at(i), AComment);
            if (at >= 0)
                lines[i] = lines.at(i).left(at);
        }
    QString result;
    for (const QString& line : lines)
        result += line + QStringLiteral("\r\n");
    return result;
}

// Negative, zero or positive by the rules of the user's locale, so the order can differ between
// systems and from plain code unit order.
int TxCompareASC::CompareStr(const QString& S1, const QString& S2)
{
    return QString::localeAwareCompare(S1, S2);
}
