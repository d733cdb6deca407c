// The number rule and the memo parser on any text. The first byte picks the
// decimal separator and a group size, the rest is the text as pasted (UTF-8).
//
// Checked: the memo page's parser (UTF-16), the command-line tool's scanner
// on the raw bytes and on UTF-16 agree line by line and to the last digit of
// the exact sum; every accepted number re-parses to its value, as its own
// text and as printed with 17 digits; the exact sum of one number is that
// number's double; the order of adding does not change the exact sum;
// sorting, left alignment and grouping keep the numbers (and alignment the
// error lines); right alignment gives every non-empty line one width.

#include "fuzz_check.h"
#include "sum/exact_sum.h"
#include "sum/input_values_text.h"
#include "sum/line_scanner.h"
#include "sum/line_totals.h"
#include "sum/memo_text_tools.h"
#include "sum/number_lines.h"
#include "util/number_text.h"
#include "util/text_utils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace {

// Enough numbers for every path; past it a text of 30,000 short lines would
// spend its time in per-number checks rather than in the parser.
constexpr int kCheckedNumbers = 512;

std::vector<qint64> ErrorIndexes(const TErrorList& AErrors)
{
    std::vector<qint64> out;
    for (int i = 0; i < AErrors.Count(); ++i)
        out.push_back(AErrors.Items(i).FLineIndex);
    return out;
}

void AddNumberText(TExactSum& ASum, const QString& ANumberText, char16_t ASeparator)
{
    const char16_t* b = reinterpret_cast<const char16_t*>(ANumberText.utf16());
    const char16_t* e = b + ANumberText.size();
    TParsedNumber n;
    FUZZ_CHECK(TxNumberConv::Parse(b, e, ASeparator, n));
    line_scanner::AddToSum(ASum, n, b, e, ASeparator);
}

void CheckNumbers(const TNumberList& AList, char16_t ASeparator)
{
    const int count = std::min(AList.Count(), kCheckedNumbers);
    for (int i = 0; i < count; ++i) {
        const QString numberText = AList.NumberStringAt(i);
        FUZZ_CHECK(AList.LineStringAt(i).contains(numberText));
        const double value = AList.ValueAt(i);
        TParsedNumber n;
        FUZZ_CHECK(TxNumberConv::Parse(QStringView(numberText), n));
        FUZZ_CHECK(FuzzSameDouble(n.Value, value));

        // The exact sum of a single number is the nearest double, as the parse's value is.
        TExactSum one;
        AddNumberText(one, numberText, ASeparator);
        FUZZ_CHECK(one.ToDouble() == value);

        // 17 significant digits name a double exactly.
        const QString printed = FuzzPrinted17(value, QChar(ASeparator));
        TParsedNumber again;
        FUZZ_CHECK(TxNumberConv::Parse(QStringView(printed), again));
        FUZZ_CHECK(FuzzSameDouble(again.Value, value));
    }

    if (AList.Count() > 2 * kCheckedNumbers)
        return;
    // Any order and any split into partial sums give the same exact sum.
    TExactSum backwards;
    TExactSum front;
    TExactSum back;
    for (int i = AList.Count() - 1; i >= 0; --i) {
        AddNumberText(backwards, AList.NumberStringAt(i), ASeparator);
        AddNumberText(i < AList.Count() / 2 ? front : back, AList.NumberStringAt(i), ASeparator);
    }
    front.Add(back);
    const std::string total = AList.GetExactSum().ToScientificText();
    FUZZ_CHECK(backwards.ToScientificText() == total);
    FUZZ_CHECK(front.ToScientificText() == total);
}

void CheckSorted(const QString& AText, const TMemoStat& AStat, bool AAscending)
{
    TNumberList sorted;
    sorted.DoStat_ByMemoText(GetSortedNumbersText(AText, AAscending));
    FUZZ_CHECK(sorted.ErrorLineList().Count() == 0);
    FUZZ_CHECK(sorted.Count() == AStat.GetNumberCount());
    FUZZ_CHECK(sorted.GetExactSum().ToScientificText() ==
               AStat.NumberList().GetExactSum().ToScientificText());
    for (int i = 1; i < sorted.Count(); ++i)
        FUZZ_CHECK(AAscending ? sorted.ValueAt(i - 1) <= sorted.ValueAt(i)
                              : sorted.ValueAt(i - 1) >= sorted.ValueAt(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 1)
        return 0;
    const uint8_t control = AData[0];
    const char separator = (control & 1) ? ',' : '.';
    const char16_t separator16 = char16_t(separator);
    TxNumberFormat::SetDecimalSeparator(QLatin1Char(separator));
    const QByteArray bytes(reinterpret_cast<const char*>(AData + 1), qsizetype(ASize - 1));
    // QString::fromUtf8 drops one leading byte-order mark; the byte scanner
    // is given the bytes after it, as the command-line tool does.
    const QString text = QString::fromUtf8(bytes);
    const char* b = bytes.constData();
    const char* e = b + bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        b += 3;

    TMemoStat stat;
    stat.Stat_ByMemoText(text);
    const TNumberList& list = stat.NumberList();
    const std::vector<qint64> errors = ErrorIndexes(stat.ErrorList());
    const std::string exact = list.GetExactSum().ToScientificText();
    FUZZ_CHECK(FuzzSameDouble(stat.GetSumValue(), list.GetExactSum().ToDouble()));
    FUZZ_CHECK(list.Count() + stat.ErrorList().Count() <= stat.OriginalLineCount());

    const TLineTotals utf8 = TxLineTotals::Scan(b, e, separator);
    const char16_t* wb = reinterpret_cast<const char16_t*>(text.utf16());
    const TLineTotals utf16 = TxLineTotals::Scan(wb, wb + text.size(), separator16);
    for (const TLineTotals* totals : {&utf8, &utf16}) {
        FUZZ_CHECK(totals->LineCount == stat.OriginalLineCount());
        FUZZ_CHECK(totals->NumberCount == stat.GetNumberCount());
        FUZZ_CHECK(totals->ErrorLineIndexes == errors);
        FUZZ_CHECK(totals->Sum.ToScientificText() == exact);
    }

    CheckNumbers(list, separator16);
    CheckSorted(text, stat, true);
    CheckSorted(text, stat, false);

    // Left alignment only moves blanks: every line keeps its kind.
    TMemoStat left;
    left.Stat_ByMemoText(TMyUtils::GetText_AlignLeft(text));
    FUZZ_CHECK(left.OriginalLineCount() == stat.OriginalLineCount());
    FUZZ_CHECK(ErrorIndexes(left.ErrorList()) == errors);
    FUZZ_CHECK(left.NumberList().GetExactSum().ToScientificText() == exact);

    // Grouping removes and adds only empty or blank lines.
    const int groupSize = (control >> 1) % 11;
    TMemoStat grouped;
    grouped.Stat_ByMemoText(TMyUtils::GetText_GroupN(text, groupSize));
    FUZZ_CHECK(grouped.GetNumberCount() == stat.GetNumberCount());
    FUZZ_CHECK(grouped.ErrorList().Count() == stat.ErrorList().Count());
    FUZZ_CHECK(grouped.NumberList().GetExactSum().ToScientificText() == exact);

    // Right alignment pads every non-empty line to one display width.
    int width = -1;
    for (const QString& line : TMyUtils::GetText_AlignRight(text).split(QLatin1String("\r\n"))) {
        if (line.isEmpty())
            continue;
        const int w = AnsiWidth(line);
        FUZZ_CHECK(width < 0 || w == width);
        width = w;
    }

    // The history's one-line description of a memo.
    const QString desc = TxInputValuesText::GetMemoDesc(text);
    FUZZ_CHECK(!desc.contains(QLatin1Char('\r')) && !desc.contains(QLatin1Char('\n')));
    FUZZ_CHECK(!desc.contains(QLatin1Char('?')));
    return 0;
}
