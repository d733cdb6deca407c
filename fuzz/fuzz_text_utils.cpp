// The text, number and date helpers of src/util on any texts: the input is
// split by FuzzedDataProvider into a few integers, three texts (UTF-8) and
// the rest as file bytes.
//
// Checked: finding a marker ignoring case agrees with cutting before and
// after it; replacing in exact case agrees with QString::replace; removing a
// text leaves none of it; trimming is idempotent; display widths add up and
// padding reaches its width; split lines hold no break; file bytes become
// valid UTF-16 (UTF-8 ones as QString::fromUtf8 reads them); comparison is
// antisymmetric; a parsed number re-parses to its value from its 17-digit
// text; Chinese dates and day numbers read back what they write; the
// classic date format agrees with Qt's; named ranges start before they end.

#include "fuzz_check.h"
#include "util/date_text.h"
#include "util/number_text.h"
#include "util/text_utils.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Counts a surrogate pair as one and a lone half as one: the inner step passes over the low half,
// so "a", a pair and a lone high half (four units) give 3. CheckTrimAndWidth bounds display widths
// with it.
int CodePoints(const QString& S)
{
    int n = 0;
    for (qsizetype i = 0; i < S.size(); ++i, ++n)
        if (S.at(i).isHighSurrogate() && i + 1 < S.size() && S.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

// Reduces a comparison result to -1, 0 or 1, since only its sign is compared; negating the raw int
// could overflow at the smallest one.
int Sign(int A)
{
    return (A > 0) - (A < 0);
}

void CheckMarkers(const QString& S, const QString& M, const QString& R)
{
    // Positions are 1-based and 0 means not found, hence the pos - 1 wherever S is indexed.
    const int pos = PosIgnoreCase(M, S);
    FUZZ_CHECK(pos >= 0 && pos <= S.size());
    FUZZ_CHECK(HasSubText(M, S, false) == (pos > 0));
    QString left;
    QString right;
    const bool split = SplitByFirst(S, M, left, right);
    FUZZ_CHECK(split == (pos > 0));
    if (pos > 0) {
        FUZZ_CHECK(IsLeftText(S.mid(pos - 1), M));
        // The middle piece is taken from S, not M, because the match ignores case: "xABy" with
        // marker "ab" has pos 2 and must rejoin as "x" + "AB" + "y".
        FUZZ_CHECK(TextBefore(S, M) + S.mid(pos - 1, M.size()) + TextAfter(S, M) == S);
        FUZZ_CHECK(left == TextBefore(S, M) && right == TextAfter(S, M));
    } else {
        // An empty marker is exempt because QString::contains finds the empty string in any text.
        FUZZ_CHECK(M.isEmpty() || !S.contains(M, Qt::CaseSensitive));
        FUZZ_CHECK(TextBefore(S, M).isEmpty() && TextAfter(S, M).isEmpty());
    }
    if (!M.isEmpty() && IsLeftText(S, M))
        FUZZ_CHECK(pos == 1);
    // Only pos > 0 can be asked here, as the marker may also occur earlier: "abab" ends with "ab",
    // yet its first match is at 1.
    if (!M.isEmpty() && IsRightText(S, M))
        FUZZ_CHECK(pos > 0);
    FUZZ_CHECK(S.startsWith(TextBefore_OrAll(S, M)));
    FUZZ_CHECK(S.contains(TextBetween(S, M, R)));

    const QString removed = DeleteAllSub(S, M);
    if (!M.isEmpty()) {
        // One pass is not enough to meet this: taking "ab" out of "aabb" joins a new "ab", which
        // has to go too. Each removal takes M.size() units, so the total loss is a multiple of it
        // (here 4 of 2).
        FUZZ_CHECK(!removed.contains(M));
        FUZZ_CHECK((S.size() - removed.size()) % M.size() == 0);
    }
    if (!M.isEmpty() && M != R) {
        FUZZ_CHECK(ReplaceAllSub(S, M, R, true) == QString(S).replace(M, R, Qt::CaseSensitive));
        // Only ASCII letters count as letters. For a marker without them both modes must agree,
        // which also demands that ignoring case does not match a letter such as é with its
        // capital.
        bool hasLetter = false;
        for (const QChar c : M)
            hasLetter = hasLetter || (c.unicode() < 128 && c.isLetter());
        if (!hasLetter)
            FUZZ_CHECK(ReplaceAllSub(S, M, R, false) == ReplaceAllSub(S, M, R, true));
    }
    FUZZ_CHECK(IsSameTrimText(S, M) == IsSameTrimText(M, S));
    FUZZ_CHECK(IsSameTrimText(S, QStringLiteral(" \t") + S + QStringLiteral("\x01")));
}

void CheckTrimAndWidth(const QString& S, const QString& M, int AWidth, int AMax)
{
    const QString t = TrimControl(S);
    FUZZ_CHECK(TrimControl(t) == t && TrimControl(QStringView(S)) == t && S.contains(t));
    FUZZ_CHECK(t.isEmpty() || (t.front().unicode() > 0x20 && t.back().unicode() > 0x20));

    const QString cut = CutForMessage(S, AMax);
    if (S.size() <= AMax) {
        FUZZ_CHECK(cut == S);
    } else {
        // One unit beyond AMax is allowed for the ellipsis: five units with AMax 3 give at most
        // four. An empty S with a negative AMax also lands here and must come back as the ellipsis
        // alone.
        FUZZ_CHECK(cut.size() <= qMax(AMax, 0) + 1 && cut.endsWith(QChar(0x2026)));
        FUZZ_CHECK(S.startsWith(cut.chopped(1)));
        // The unit before the ellipsis must not be the first half of a pair, so a cut may come out
        // shorter than AMax.
        FUZZ_CHECK(cut.size() < 2 || !cut.at(cut.size() - 2).isHighSurrogate());
    }

    const int w = AnsiWidth(S);
    FUZZ_CHECK(w >= CodePoints(S) && w <= 2 * CodePoints(S));
    // A high half ending S and a low half starting M merge into one character when joined, so the
    // two widths need not add up.
    const bool pairAtJoin =
        !S.isEmpty() && S.back().isHighSurrogate() && !M.isEmpty() && M.front().isLowSurrogate();
    if (!pairAtJoin)
        FUZZ_CHECK(AnsiWidth(S + M) == w + AnsiWidth(M));
    const QString padded = PadLeft_ByAnsiWidth(S, AWidth, QLatin1Char(' '));
    // Padding never shortens: a text of width 2 gets three blanks for AWidth 5, and stays as it is
    // for AWidth 1 or a negative one.
    FUZZ_CHECK(padded.endsWith(S) && AnsiWidth(padded) == qMax(AWidth, w));
    FUZZ_CHECK(SpacesOf(AWidth).size() == qMax(AWidth, 0));
}

void CheckLines(const QString& S, const QString& AComment)
{
    const QStringList lines = TxStr::SplitLines(S);
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
    // Without a CR the only break is LF, so the lines can be rejoined exactly. A final LF yields
    // no extra empty line and is added back: "a\nb\n" splits into "a" and "b".
    if (!S.contains(QLatin1Char('\r'))) {
        QString joined = lines.join(QLatin1Char('\n'));
        if (S.endsWith(QLatin1Char('\n')))
            joined += QLatin1Char('\n');
        FUZZ_CHECK(joined == S);
    }

    const QString stripped = TxStr::DeleteComment(S, AComment);
    FUZZ_CHECK(stripped.isEmpty() || stripped.endsWith(QLatin1String("\r\n")));
    QStringList kept = stripped.split(QLatin1String("\r\n"));
    // Every kept line ends with CR LF, so the last piece of the split is empty; an empty result
    // splits into that one piece and leaves nothing to check.
    kept.removeLast();
    for (const QString& line : kept) {
        FUZZ_CHECK(!line.isEmpty());
        FUZZ_CHECK(AComment.isEmpty() || PosIgnoreCase(AComment, line) == 0);
    }
}

void CheckBytes(const QByteArray& ABytes)
{
    const QString text = TxStr::FromBytesWithBom(ABytes);
    // Valid UTF-16: no surrogate without its partner. (A round trip through
    // UTF-8 would not do: fromUtf8 drops the mark a second U+FEFF becomes.)
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else
            FUZZ_CHECK(!text.at(i).isSurrogate());
    }
    // The UTF-32 little-endian mark begins with FF FE and is covered by the first test. The
    // big-endian one needs its explicit length, as a plain literal would end at its first zero
    // byte.
    const bool utf16or32Mark = ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF") ||
                               ABytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4));
    if (!utf16or32Mark) {
        // Stateless makes a sequence cut off at the end count as an error. The decoded text itself
        // is not compared; decoding serves to set hasError.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString plain = utf8.decode(ABytes);
        if (!utf8.hasError())
            FUZZ_CHECK(text == QString::fromUtf8(ABytes));
    }
}

void CheckNumber(const QString& S, QChar ASeparator, int AInt, int AWidth)
{
    TParsedNumber n;
    if (TxNumberConv::Parse(QStringView(S), n)) {
        FUZZ_CHECK(std::isfinite(n.Value));
        // NaN as the default keeps a refused text from passing for the parsed value, which is
        // finite.
        FUZZ_CHECK(FuzzSameDouble(StrToFloat_Def(S, std::nan("")), n.Value));
        TParsedNumber blanks;
        FUZZ_CHECK(
            TxNumberConv::Parse(QStringView(QLatin1Char(' ') + S + QLatin1Char(' ')), blanks));
        FUZZ_CHECK(FuzzSameDouble(blanks.Value, n.Value));
        // Parse is given no separator here and uses the global one, so ASeparator must be the
        // character last passed to SetDecimalSeparator.
        const QString printed = FuzzPrinted17(n.Value, ASeparator);
        TParsedNumber again;
        FUZZ_CHECK(TxNumberConv::Parse(QStringView(printed), again));
        FUZZ_CHECK(FuzzSameDouble(again.Value, n.Value));
    }
    const double version = TxVersionString::VersionStrToFloat(S);
    FUZZ_CHECK(std::isfinite(version) && version >= 0);
    // The result is dropped: any text has to be accepted as a range without crashing, as with
    // GetWidthHeight below.
    TxMath::IsInRangeString(S, version);
    int width = 0;
    int height = 0;
    TxMathString::GetWidthHeight(S, width, height);
    if (AInt >= 0) {
        const QString padded = IntToStr_ZeroLeft(AInt, AWidth);
        bool ok = false;
        FUZZ_CHECK(padded.toInt(&ok) == AInt && ok);
        // The width is a minimum: 7 with width 3 becomes "007", while 12345 keeps its five digits.
        FUZZ_CHECK(padded.size() == qMax<qsizetype>(AWidth, QString::number(AInt).size()));
    }
}

void CheckDates(const QString& S, double ADays, double ANowDays, int ARangeType)
{
    QDate date;
    if (TxDateTime::ChsToDate(S, date)) {
        FUZZ_CHECK(date.isValid() && date.year() >= 1 && date.year() <= 9999);
        QDate again;
        FUZZ_CHECK(TxDateTime::ChsToDate(
            QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day()),
            again));
        FUZZ_CHECK(again == date);
    }

    const QDateTime moment = TxDateTime::FromDayNumber(ADays);
    FUZZ_CHECK(moment.isValid());
    // Moments are compared, not day numbers, so ADays itself need not survive the conversion.
    FUZZ_CHECK(TxDateTime::FromDayNumber(TxDateTime::ToDayNumber(moment)) == moment);
    const QDateTime now = TxDateTime::FromDayNumber(ANowDays);
    if (moment.date().year() >= 1000 && moment.date().year() <= 9999) {
        // In the classic format mm is the month after yyyy and the minute after hh, where Qt tells
        // them apart as MM and mm.
        FUZZ_CHECK(TxDateTime::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:mm:ss.zzz"), moment) ==
                   moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        // Single letters write no leading zero, and n is always the minute: 2024-03-05 07:08:09
        // gives "24/3/5 7:8:9".
        FUZZ_CHECK(TxDateTime::FormatDateTime(QStringLiteral("yy/m/d h:n:s"), moment) ==
                   moment.toString(QStringLiteral("yy/M/d H:m:s")));
    }
    TxDateTime::FormatDateTime(S, moment);
    TxDateTime::ToChsReadable_SuffixToday123(S, moment, now);
    TxDateTime::ToChineseWeek(moment.date());

    const auto type = static_cast<TDateRangeType>(ARangeType);
    const TDateTimeRange range = TxDateTime::MakeDateTimeRange(type, now);
    // The custom and null types are exempt from the order check; for the others an empty range,
    // with start equal to end, fails too.
    if (type != TDateRangeType::dtCustom && type != TDateRangeType::dtNull)
        FUZZ_CHECK(range.S_DateTime < range.E_DateTime);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    // The order and bounds of the draws below decide how an input's bytes are shared out, so
    // changing them gives saved corpus inputs another meaning.
    FuzzedDataProvider data(AData, ASize);
    const QChar separator = QLatin1Char(data.ConsumeBool() ? ',' : '.');
    // The separator is process-wide and outlives a run, so it is set for each input before any
    // check parses a number.
    TxNumberFormat::SetDecimalSeparator(separator);
    const int width = data.ConsumeIntegralInRange<int>(-4, 300);
    const int max = data.ConsumeIntegralInRange<int>(-2, 300);
    const int number = data.ConsumeIntegral<int>();
    const double days = data.ConsumeFloatingPoint<double>();
    const double nowDays = data.ConsumeFloatingPointInRange<double>(-700000, 3000000);
    const int rangeType = data.ConsumeIntegralInRange<int>(0, int(TDateRangeType::dtNull));
    const QString s = QString::fromStdString(data.ConsumeRandomLengthString(4096));
    const QString m = QString::fromStdString(data.ConsumeRandomLengthString(64));
    const QString r = QString::fromStdString(data.ConsumeRandomLengthString(64));
    // Takes whatever is left, so it has to be the last draw. The explicit size below keeps zero
    // bytes in the array.
    const std::string rest = data.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));

    CheckMarkers(s, m, r);
    CheckTrimAndWidth(s, m, width, max);
    CheckLines(s, m);
    CheckBytes(bytes);
    CheckNumber(s, separator, number, width);
    CheckDates(s, days, nowDays, rangeType);

    FUZZ_CHECK(TxCompareASC::CompareStr(s, s) == 0);
    FUZZ_CHECK(Sign(TxCompareASC::CompareStr(s, m)) == -Sign(TxCompareASC::CompareStr(m, s)));
    return 0;
}
