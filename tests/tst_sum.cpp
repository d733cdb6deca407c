// The sum engine: the number rule line by line, splitting and trimming, error
// line numbers, the exact sum, sorting, the display formats, the figures of
// "详情" and the files the pages take by drag and drop.

#include "sum/dropped_files.h"
#include "sum/line_scanner.h"
#include "sum/line_totals.h"
#include "sum/line_totals_reader.h"
#include "sum/number_lines.h"
#include "sum/sum_format.h"
#include "sum/sum_statistics.h"
#include "util/number_parse.h"
#include "util/number_text.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <boost/multiprecision/cpp_int.hpp>
#include <charconv>
#include <fcntl.h>
#include <numeric>
#include <random>
#include <unistd.h>

namespace {

// Unscoped on purpose of use: the values go as plain int into TReferenceResult::Kinds and into the
// "kind" column of the data rows. Skip covers blank and comment-only lines, which still count as
// lines but enter neither the numbers nor the errors.
enum Kind
{
    Skip,
    Number,
    Error
};

// The rule applied literally, line by line, as a reference for the scanner.
struct TReferenceResult
{
    // Kinds holds one entry per line, so its size equals Lines. Values holds an entry just for the
    // Number lines, so it is indexed by the running number and not by the line: "x\n5" gives Kinds
    // {Error, Number} and Values {5}.
    int Lines = 0;
    QList<int> Kinds;
    QList<double> Values;
};

// Works in two passes: split the text at its breaks, then cut, trim and classify each piece. The
// number grammar itself comes from TxNumberConv::Parse, which is given no separator here, so a
// caller must set the one it wants through TxNumberFormat first.
TReferenceResult ReferenceParse(const QString& AText)
{
    const QString& text = AText;
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == '\r' || c == '\n') {
            lines << current;
            current.clear();
            // CR LF is one break, so its LF is skipped here. LF CR is two: "1\n\r2" gives "1", an
            // empty line and "2", while "1\r\n2" gives just two lines.
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    // What follows the last break is a line only if it has characters. So "1\n" is one line,
    // "1\n\n" is two, and an empty text has none.
    if (!current.isEmpty())
        lines << current;
    TReferenceResult r;
    r.Lines = int(lines.size());
    for (QString line : lines) {
        // The comment is cut before the trimming, so that the blanks in front of it go as well:
        // "12 // x" becomes "12 " and then "12". Trimming first would leave "12 " for the parser.
        const qsizetype comment = line.indexOf("//");
        if (comment >= 0)
            line.truncate(comment);
        // U+0001 to U+0020 are trimmed; a NUL is an ordinary character.
        while (!line.isEmpty() && line.front().unicode() - 1u < 0x20u)
            line.remove(0, 1);
        // One unsigned comparison covers the whole range, here as at the front. A blank gives 0x20
        // - 1 = 0x1F and is cut, "!" gives 0x20 and stays, and a NUL wraps round to 0xFFFFFFFF and
        // stays too. With signed arithmetic the NUL would become -1 and be trimmed.
        while (!line.isEmpty() && line.back().unicode() - 1u < 0x20u)
            line.chop(1);
        TParsedNumber n;
        // Emptiness is tested after cutting and trimming, and before parsing. A line such as "
        // // 12" therefore ends up as Skip and is not handed to the parser, which would make it an
        // error.
        if (line.isEmpty()) {
            r.Kinds << Skip;
        } else if (TxNumberConv::Parse(QStringView(line), n)) {
            r.Kinds << Number;
            r.Values << n.Value;
        } else {
            r.Kinds << Error;
        }
    }
    return r;
}

// The exact sum of ±digits × 10^exponent values by plain big-integer
// arithmetic at the smallest exponent, as "digits e exponent" without
// trailing zeros: an independent reference for TExactSum.
struct TDecimalValue
{
    // The sign is kept apart, so Digits holds bare decimal digits. They must not start with a zero
    // followed by more digits, because cpp_int takes a string with a leading 0 as octal.
    bool Negative;
    std::string Digits;
    int Exponent;
};

// For 15e-1 and 2e0 the smallest exponent is -1, the terms are 15 and 20, and the result is
// "35e-1". For 5e-1 twice the sum is 10 at exponent -1, and dropping the zero gives "1e0". This is
// the same normal form that TExactSum::ToScientificText is compared with, so the two must agree
// character by character.
std::string ReferenceSumText(const std::vector<TDecimalValue>& AValues)
{
    using boost::multiprecision::cpp_int;
    if (AValues.empty())
        return "0e0";
    // The smallest exponent of all values is the common scale. It makes v.Exponent - low zero or
    // more for each value, which the cast to unsigned below depends on; a negative difference
    // would wrap to a huge power.
    int low = AValues.front().Exponent;
    for (const TDecimalValue& v : AValues)
        low = std::min(low, v.Exponent);
    cpp_int sum = 0;
    for (const TDecimalValue& v : AValues) {
        const cpp_int term =
            cpp_int(v.Digits) * boost::multiprecision::pow(cpp_int(10), unsigned(v.Exponent - low));
        // Negating a cpp_int yields an expression object and not a cpp_int. The explicit
        // conversion gives both branches of the conditional the same type and a value of their
        // own.
        sum += v.Negative ? cpp_int(-term) : term;
    }
    // Zero has to leave before the loop that strips zeros. Its text is "0", so the loop would
    // remove the last character and then call back() on an empty string.
    if (sum == 0)
        return "0e0";
    std::string text = (sum < 0 ? cpp_int(-sum) : sum).str();
    int exponent = low;
    while (text.back() == '0') {
        text.pop_back();
        ++exponent;
    }
    return (sum < 0 ? "-" : "") + text + "e" + std::to_string(exponent);
}

// The double nearest to a "digits e exponent" text, straight from from_chars.
double ReferenceDouble(const std::string& AText)
{
    // from_chars leaves v untouched when the value is out of range, so the text itself must tell
    // the two cases apart: an "e-" means too small and gives 0.0 whatever the sign, otherwise the
    // value is an infinity with the sign of the text. A caller must therefore not write a value
    // too large for a double with a negative exponent.
    double v = 0;
    const auto r = std::from_chars(AText.data(), AText.data() + AText.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return AText.find("e-") != std::string::npos ? 0.0
                                                     : (AText.front() == '-' ? -qInf() : qInf());
    return v;
}

// QCOMPARE on doubles is fuzzy (about 12 digits); sums must be compared to
// the last bit, so they are compared by their 17-digit texts.
QString Exact(double AValue)
{
    // 17 significant digits are enough to tell any two different finite doubles apart. For example
    // 0.1 + 0.2 becomes 0.30000000000000004 and 0.3 becomes 0.29999999999999999, which a fuzzy
    // comparison would take as equal.
    return QString::number(AValue, 'g', 17);
}

// What the command-line tool prints of a text, in one line to compare.
QString Describe(const TLineTotals& ATotals)
{
    // Packs every figure the reader tests care about into one string, so that a single comparison
    // covers them. "x\n2" gives "2 lines, 1 numbers, errors in 1, sum 2e0": the error indexes
    // count from 0, the joined line numbers from 1.
    return QString("%1 lines, %2 numbers, errors in %3, sum %4")
        .arg(ATotals.LineCount)
        .arg(ATotals.NumberCount)
        .arg(TxLineTotals::JoinLineNumbers(ATotals.ErrorLineIndexes))
        .arg(QString::fromStdString(ATotals.Sum.ToScientificText()));
}

// The totals of UTF-8 bytes, scanned whole in memory; a leading byte-order
// mark is no text.
TLineTotals WholeTotals(QByteArray ABytes)
{
    // Taken by value because the mark is cut from the copy. Just a complete mark at the very start
    // goes: if the bytes begin in the middle of one, after a seek to byte 1 say, the two bytes
    // left over stay and belong to the first line.
    if (ABytes.startsWith("\xEF\xBB\xBF"))
        ABytes.remove(0, 3);
    return TxLineTotals::Scan(ABytes.constData(), ABytes.constData() + ABytes.size(), '.');
}

// A parse's outcome in one line: where it stopped and what it read.
template <typename CharT>
QString DescribeParse(const CharT* ABegin, const CharT* AStop, const TParsedNumber& ANumber)
{
    // A null stop means that no number was read, and then ANumber is not looked at. The stop is a
    // distance in units of CharT, so outcomes are compared within one encoding and not between
    // UTF-16 and UTF-8.
    if (AStop == nullptr)
        return QStringLiteral("no number");
    return QString("stop %1: %2%3 wide %4 e%5")
        .arg(AStop - ABegin)
        .arg(ANumber.Negative ? "-" : "+")
        .arg(ANumber.Mantissa)
        .arg(ANumber.WideMantissa)
        .arg(ANumber.Exponent);
}

// The short-number path beside the full grammar on one text, as UTF-16 and
// as UTF-8: it must either decline or read exactly what the grammar reads.
// Returns whether it took the text (both forms agree on that too).
bool CompareShortPath(const QString& AText, QChar ASeparator)
{
    // The pointers lead into AText and into the local utf8 array, so both must stay alive and
    // unchanged until the last parse below has finished.
    const char16_t* wb = reinterpret_cast<const char16_t*>(AText.utf16());
    const char16_t* we = wb + AText.size();
    const QByteArray utf8 = AText.toUtf8();
    const char* b = utf8.constData();
    const char* e = b + utf8.size();
    TParsedNumber shortWide, fullWide, shortNarrow, fullNarrow;
    const char16_t* ws =
        line_scanner::ParseShortPrefix(wb, we, char16_t(ASeparator.unicode()), shortWide);
    const char* s = line_scanner::ParseShortPrefix(b, e, char(ASeparator.unicode()), shortNarrow);
    const bool taken = ws != nullptr;
    // QCOMPARE leaves the function around it with a plain return when it fails, which a function
    // returning bool cannot contain. The lambda returns void and takes that return. The failure is
    // recorded but the outer function carries on, so callers have to ask
    // QTest::currentTestFailed().
    [&] {
        QCOMPARE(s != nullptr, taken);
        if (taken) {
            // The full grammar runs just where the short path accepted the text. When the short
            // path declines there is nothing to compare, since declining is a valid answer for any
            // text.
            const char16_t* wf =
                number_parse::ParsePrefix(wb, we, char16_t(ASeparator.unicode()), fullWide);
            const char* f = number_parse::ParsePrefix(b, e, char(ASeparator.unicode()), fullNarrow);
            QCOMPARE(DescribeParse(wb, ws, shortWide), DescribeParse(wb, wf, fullWide));
            QCOMPARE(DescribeParse(b, s, shortNarrow), DescribeParse(b, f, fullNarrow));
        }
    }();
    return taken;
}

QString ReadFixture(const QString& AName)
{
    // QFINDTESTDATA finds the file wherever the test is started from. A file that cannot be opened
    // yields an empty string, so the caller has to check for that before it trusts the figures.
    QFile f(QFINDTESTDATA("data/" + AName));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Qt Test calls the private slots by name through the meta-object. A slot ending in _data fills
// the table for the slot of the same name, which then runs once per row and reads its values with
// QFETCH, so column names and types must match on both sides.
class TestSum : public QObject
{
    Q_OBJECT

private slots:
    // The decimal separator is global state that many tests set. Qt Test runs this slot after each
    // test function and after each data row, also when the row failed, so a comma set in one row
    // does not leak into the next.
    void cleanup() { TxNumberFormat::ResetDecimalSeparator(); }

    void lineRule_data();
    void lineRule();
    void splittingAndCounting_data();
    void splittingAndCounting();
    void errorLinesKeepTheirTexts();
    void memoStatKeepsErrorsApartAndReplacesResults();
    void scannerAgreesWithTheRuleOnRandomText();
    void shortNumberPath_data();
    void shortNumberPath();
    void shortNumberPathAgreesWithTheGrammarOnRandomText();
    void utf8TotalsAgreeWithTheMemo();
    void validityAtTheEdgeOfTheDoubleRange_data();
    void validityAtTheEdgeOfTheDoubleRange();
    void readerAgreesWithTheWholeText();

    void exactSum_data();
    void exactSum();
    void exactSumOfThousandPrices();
    void exactSumAgreesWithBigIntegersOnRandomValues();
    void longLines_data();
    void longLines();
    void farExponentsAmongOrdinaryValues();

    void sortOrder_data();
    void sortOrder();
    void largeSortKeepsEqualValuesInInputOrder();
    void sortSwitchesFromExchangeToStableAfterTheLimit_data();
    void sortSwitchesFromExchangeToStableAfterTheLimit();

    void formatG_data();
    void formatG();
    void formatMoney_data();
    void formatMoney();
    void headerAndErrorFooter();

    void statistics_data();
    void statistics();
    void statisticsAgreeWithBigIntegersOnRandomValues();

    void csvRows_data();
    void csvRows();
    void droppedFile_data();
    void droppedFile();
};

void TestSum::lineRule_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    // "#" stands for the decimal separator of the row.
    struct Row
    {
        // The four fields feed one data row: the text carries the "#" placeholder, and value
        // counts just for rows of kind Number. Error and Skip rows have 0 there to fill the
        // column.
        const char* name;
        const char* line;
        Kind kind;
        double value;
    };
    const Row rows[] = {
        {"integer", "12", Number, 12},
        {"negative", "-3#5", Number, -3.5},
        {"plus", "+0#25", Number, 0.25},
        {"leading separator", "#5", Number, 0.5},
        {"trailing separator", "5#", Number, 5},
        {"exponent", "1e3", Number, 1000},
        {"negative exponent", "1E-2", Number, 0.01},
        {"leading zeros", "007", Number, 7},
        {"separator alone", "#", Number, 0},
        {"yuan suffix", "12元", Error, 0},
        {"yuan prefix", "¥12", Error, 0},
        {"percent", "12%", Error, 0},
        {"hex", "0x1F", Error, 0},
        {"dollar hex", "$1F", Error, 0},
        {"full-width digits", "１２", Error, 0},
        {"Chinese digits", "一二", Error, 0},
        {"two numbers", "12 34", Error, 0},
        {"sign and blank", "- 5", Error, 0},
        {"two separators", "1#2#3", Error, 0},
        {"INF", "INF", Error, 0},
        {"NAN", "NAN", Error, 0},
        {"sign alone", "-", Error, 0},
        {"number with comment", "12 // 单价", Number, 12},
        {"comment only", "// 12", Skip, 0},
        {"three blanks", "   ", Skip, 0},
        {"text with comment", "ab // 12", Error, 0},
        {"tab before blank after", "\t12 ", Number, 12},
        {"ideographic space after", "12\u3000", Error, 0},
        {"no-break space before", "\u00A012", Error, 0},
        {"control characters trimmed",
         "\x01\x1F"
         "12\x1F\x01",
         Number, 12},
        {"DEL is not trimmed",
         "\x01\x1F"
         "12\x7F",
         Error, 0},
        {"beyond the double range", "1e400", Error, 0},
        {"exponent past 500 digits", "1e5000", Error, 0},
        {"below the double range", "1e-400", Number, 0},
        {"comment right after", "5//x", Number, 5},
        {"single slash", "1/2", Error, 0},
    };
    // Each row becomes two tests, one per separator: "-3#5" is run as "-3.5" under the point and
    // as "-3,5" under the comma, both expecting -3.5. The separator is part of the row name so
    // that a failure shows which of the two it was.
    for (const char* sep : {".", ","})
        for (const Row& row : rows) {
            QString line = QString::fromUtf8(row.line);
            line.replace('#', QString::fromLatin1(sep));
            QTest::addRow("%s '%s'", row.name, sep) << sep << line << int(row.kind) << row.value;
        }
    // The other separator is never one.
    QTest::newRow("1,234 under point") << "."
                                       << "1,234" << int(Error) << 0.0;
    // Under the comma this is one number with three decimals, 1.234, and not one thousand two
    // hundred and thirty-four. There is no grouping of digits, which is why the same text is an
    // error under the point.
    QTest::newRow("1,234 under comma") << ","
                                       << "1,234" << int(Number) << 1.234;
    QTest::newRow("1.5 under comma") << ","
                                     << "1.5" << int(Error) << 0.0;
}

void TestSum::lineRule()
{
    QFETCH(QString, separator);
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(double, value);
    // Stat_ByMemoText gets no separator as an argument, so it has to be set before the text is
    // scanned.
    TxNumberFormat::SetDecimalSeparator(separator.at(0));
    TMemoStat stat;
    // The leading "0" puts the line under test in second place. Its error is then reported as line
    // "2", its number has index 1, and the sum stays equal to its value because adding 0 changes
    // nothing. The final break adds no line, so the count is 2.
    stat.Stat_ByMemoText("0\r\n" + line + "\r\n");
    QCOMPARE(stat.OriginalLineCount(), 2);
    QCOMPARE(stat.GetNumberCount(), kind == Number ? 2 : 1);
    QCOMPARE(stat.ErrorList().Count(), kind == Error ? 1 : 0);
    if (kind == Number) {
        QCOMPARE(Exact(stat.NumberList().ValueAt(1)), Exact(value));
        QCOMPARE(Exact(stat.GetSumValue()), Exact(value));
    }
    if (kind == Error)
        QCOMPARE(stat.ErrorList().GetLineIndexs(), QString("2"));
}

void TestSum::splittingAndCounting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("errors");
    // The last column lists the error lines counted from 1 and joined with "、"; it is empty when
    // there are none.
    QTest::newRow("empty") << "" << 0 << 0 << 0.0 << "";
    QTest::newRow("CR LF blank line") << "1\r\n\r\n2" << 3 << 2 << 3.0 << "";
    QTest::newRow("lone CR and LF") << "1\r2\n3" << 3 << 3 << 6.0 << "";
    QTest::newRow("final break adds no line") << "1\n" << 1 << 1 << 1.0 << "";
    QTest::newRow("two final breaks") << "1\n\n" << 2 << 1 << 1.0 << "";
    QTest::newRow("LF CR is two breaks") << "1\n\r2" << 3 << 2 << 3.0 << "";
    // A string literal would end at an embedded NUL, so the character is appended as a QChar. The
    // rows below check that it neither ends the text nor gets trimmed: it turns the number it
    // touches into an error, and is harmless just inside a comment.
    const QChar nul(0);
    QTest::newRow("NUL inside a line") << QString("1\n2") + nul + "x\n9" << 3 << 2 << 10.0 << "2";
    QTest::newRow("NUL at line start") << QString("1\n") + nul + "5\n2" << 3 << 2 << 3.0 << "2";
    QTest::newRow("NUL after a number") << QString("4") + nul + "\r\n5" << 2 << 1 << 5.0 << "1";
    QTest::newRow("NUL alone, last line") << QString("1\r\n") + nul << 2 << 1 << 1.0 << "2";
    QTest::newRow("NUL in a comment") << QString("1 // a") + nul + "b\n2" << 2 << 2 << 3.0 << "";
    QTest::newRow("errors around blank line") << "a\r\n\r\nb" << 3 << 0 << 0.0 << "1、3";
    QTest::newRow("comment lines count")
        << "// 标题\r\n5\r\nx // y\r\n   \r\n7e\r\nz" << 6 << 2 << 12.0 << "3、6";
    QTest::newRow("0.1 and 0.2") << "0.1\n0.2" << 2 << 2 << 0.3 << "";
}

void TestSum::splittingAndCounting()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(int, count);
    QFETCH(double, sum);
    QFETCH(QString, errors);
    TxNumberFormat::SetDecimalSeparator('.');
    TMemoStat stat;
    stat.Stat_ByMemoText(text);
    QCOMPARE(stat.OriginalLineCount(), lines);
    QCOMPARE(stat.GetNumberCount(), count);
    QCOMPARE(Exact(stat.GetSumValue()), Exact(sum));
    QCOMPARE(stat.ErrorList().GetLineIndexs(), errors);
}

void TestSum::errorLinesKeepTheirTexts()
{
    TxNumberFormat::SetDecimalSeparator('.');
    TMemoStat stat;
    stat.Stat_ByMemoText("  3 // 三\r\n\t12元 // 备注 \r\n");
    QCOMPARE(stat.GetNumberCount(), 1);
    // The two strings of an entry differ: LineString is the line as typed, with its blanks and
    // comment, and NumberString is what is left after cutting and trimming. The error below keeps
    // the same pair.
    const TNumber n = stat.NumberList().Items(0);
    QCOMPARE(n.LineString, QString("  3 // 三"));
    QCOMPARE(n.NumberString, QString("3"));
    QCOMPARE(n.NumberAsFloat, 3.0);
    QCOMPARE(stat.ErrorList().Count(), 1);
    const TError& e = stat.ErrorList().Items(0);
    // FLineIndex counts from 0, unlike GetLineIndexs(), which gives line numbers from 1.
    QCOMPARE(e.FLineIndex, 1);
    QCOMPARE(e.FLineString, QString("\t12元 // 备注 "));
    QCOMPARE(e.FNumberString, QString("12元"));
    QCOMPARE(stat.OriginalLine(1), QString("\t12元 // 备注 "));
}

void TestSum::memoStatKeepsErrorsApartAndReplacesResults()
{
    TxNumberFormat::SetDecimalSeparator('.');
    TMemoStat stat;
    // A TMemoStat files the bad line in its own ErrorList and leaves the error list inside its
    // NumberList empty. Code that looks for errors after Stat_ByMemoText must therefore ask the
    // TMemoStat.
    stat.Stat_ByMemoText("x\n1\n2");
    QCOMPARE(stat.ErrorList().Count(), 1);
    QCOMPARE(stat.NumberList().ErrorLineList().Count(), 0);
    // A second scan replaces the results of the first. Had it added to them, there would be three
    // numbers with the sum 8 and the old error would still be listed.
    stat.Stat_ByMemoText("5");
    QCOMPARE(stat.GetNumberCount(), 1);
    QCOMPARE(stat.GetSumValue(), 5.0);
    QCOMPARE(stat.ErrorList().Count(), 0);
    QCOMPARE(stat.OriginalLineCount(), 1);

    // Used by itself, a TNumberList does collect the errors in its own ErrorLineList, and a later
    // scan clears them again.
    TNumberList list;
    list.DoStat_ByMemoText("y\n4");
    QCOMPARE(list.ErrorLineList().GetLineIndexs(), QString("1"));
    list.DoStat_ByMemoText("4");
    QCOMPARE(list.ErrorLineList().Count(), 0);
}

void TestSum::scannerAgreesWithTheRuleOnRandomText()
{
    // Random texts over the characters that matter to the rule; the scanner's
    // fast path must decide every line exactly as the literal rule does.
    const QList<QChar> alphabet = {'0', '1',           '5',  '9',  '.',  ',',  'e',
                                   'E', '-',           '+',  ' ',  ' ',  '\t', '/',
                                   'a', QChar(0x3000), '\r', '\n', '\n', '7',  QChar(0)};
    // The fixed seed gives the same texts on every run, so a failing round can be repeated. Breaks
    // and blanks stand twice in the alphabet to make them more frequent, which yields many short
    // lines.
    std::mt19937 rng(20261213);
    for (QChar sep : {QChar('.'), QChar(',')}) {
        TxNumberFormat::SetDecimalSeparator(sep);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // Lengths run from 0 to 39, so the empty text is among them.
            const int len = int(rng() % 40);
            for (int i = 0; i < len; ++i)
                text += alphabet.at(rng() % alphabet.size());
            const TReferenceResult want = ReferenceParse(text);
            TMemoStat stat;
            stat.Stat_ByMemoText(text);
            QCOMPARE(stat.OriginalLineCount(), want.Lines);
            // The reference has one entry per line, the memo has separate lists for numbers and
            // errors. Each index moves on just when the reference names that kind, and a Skip line
            // moves neither.
            int numberIndex = 0;
            int errorIndex = 0;
            for (int line = 0; line < want.Lines; ++line) {
                if (want.Kinds.at(line) == Number) {
                    // Checked before the list is read, so that a number the scanner missed fails
                    // with the text shown and does not read past the end of the list.
                    QVERIFY2(numberIndex < stat.GetNumberCount(), qPrintable(text));
                    QCOMPARE(stat.NumberList().LineStringAt(numberIndex), stat.OriginalLine(line));
                    ++numberIndex;
                } else if (want.Kinds.at(line) == Error) {
                    QVERIFY2(errorIndex < stat.ErrorList().Count(), qPrintable(text));
                    QCOMPARE(stat.ErrorList().Items(errorIndex).FLineIndex, line);
                    ++errorIndex;
                }
            }
            // The loop proves that nothing is missing; these two checks prove that nothing is left
            // over. The equal count also keeps ValueAt in range in the loop that follows.
            QCOMPARE(numberIndex, stat.GetNumberCount());
            QCOMPARE(errorIndex, stat.ErrorList().Count());
            for (int i = 0; i < want.Values.size(); ++i)
                QCOMPARE(Exact(stat.NumberList().ValueAt(i)), Exact(want.Values.at(i)));
        }
    }
}

void TestSum::shortNumberPath_data()
{
    // "#" stands for the decimal separator; both "." and "," are tried.
    QTest::addColumn<QString>("text");
    // Says whether the short path accepts the text, not whether the line is a valid number. "12e3"
    // is a number but is declined and left to the full grammar, while "12 34" is accepted as the
    // prefix "12" although the line as a whole is an error.
    QTest::addColumn<bool>("taken");
    QTest::newRow("price") << "12345#67" << true;
    QTest::newRow("negative with trailing zero") << "-0#50" << true;
    QTest::newRow("plus") << "+7" << true;
    QTest::newRow("leading separator") << "#5" << true;
    QTest::newRow("trailing separator") << "5#" << true;
    QTest::newRow("separator alone") << "#" << true;
    QTest::newRow("negative zero") << "-#" << true;
    QTest::newRow("leading and trailing zeros") << "007#250" << true;
    QTest::newRow("zeros of an integer") << "1000" << true;
    // Nineteen digits are the most that fit 64 bits whatever they are: 9999999999999999999 is
    // below 2^64 = 18446744073709551615, while twenty nines are above it. The separator between
    // the digits does not count towards the limit.
    QTest::newRow("19 digits") << "9999999999999999999" << true;
    QTest::newRow("19 digits around the separator") << "1234567890#123456789" << true;
    QTest::newRow("stops at a blank") << "12 34" << true;
    QTest::newRow("stops at a second separator") << "1#2#3" << true;
    QTest::newRow("stops at a character beyond ASCII") << "12元" << true;
    QTest::newRow("20 digits") << "99999999999999999999" << false;
    QTest::newRow("20 digits around the separator") << "1234567890#1234567890" << false;
    // The limit is on digits written and not on the value: this is just 1, but its leading zeros
    // bring it to 20 digits and the path declines.
    QTest::newRow("20 digits, 19 of them leading zeros") << "00000000000000000001" << false;
    QTest::newRow("exponent") << "12e3" << false;
    QTest::newRow("exponent after a fraction") << "12#5E-1" << false;
    QTest::newRow("sign alone") << "-" << false;
    QTest::newRow("blank after the sign") << "- 5" << false;
    QTest::newRow("letter") << "x" << false;
}

void TestSum::shortNumberPath()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    for (const QChar separator : {QChar('.'), QChar(',')}) {
        QString line = text;
        line.replace('#', separator);
        QCOMPARE(CompareShortPath(line, separator), taken);
        // A comparison that failed inside CompareShortPath does not stop this function, and the
        // check above may still pass. Without this test the loop would go on to the next separator
        // after a failure.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestSum::shortNumberPathAgreesWithTheGrammarOnRandomText()
{
    // The zero occurs four times, so leading and trailing zeros are common. The comma and the
    // point are both present whichever is the separator, which makes the wrong one appear as an
    // ordinary stray character.
    const QString alphabet = QStringLiteral("0123456789000.,-+eE x");
    std::mt19937 rng(20261214);
    int taken = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Lengths of 1 to 24 reach past the limit of 19 digits, so that long runs of digits have
        // to be declined too.
        const int len = 1 + int(rng() % 24);
        for (int i = 0; i < len; ++i)
            text += alphabet.at(rng() % alphabet.size());
        taken += CompareShortPath(text, round % 2 ? QChar(',') : QChar('.')) ? 1 : 0;
        // The failed comparison shows the two outcomes but not the text they came from; this adds
        // it to the report and ends the rounds.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable("differs on \"" + text + "\""));
    }
    QVERIFY(taken > 5000); // the texts reach the short path, not only the grammar
}

void TestSum::utf8TotalsAgreeWithTheMemo()
{
    TxNumberFormat::SetDecimalSeparator('.');
    QString text;
    // Seven kinds of line take turns: numbers with CR LF, errors with multi-byte characters,
    // comments, lone CRs, numbers of more than 23 digits, errors through a NUL and plain integers.
    // Mixed like this, any place where the text is divided between threads has breaks, errors and
    // wide numbers close to it.
    for (int i = 0; i < 300000; ++i) {
        switch (i % 7) {
        case 0:
            text += QString::number(i) + ".25\r\n";
            break;
        case 1:
            text += "中文 " + QString::number(i) + "\n";
            break;
        case 2:
            text += "  -" + QString::number(i % 1000) + "e-2 // 注释\n";
            break;
        case 3:
            // The line before ends in LF and the next one starts with a digit, so this CR stands
            // alone as a blank line. It adds to the line count and shifts the numbers of all later
            // errors.
            text += "\r";
            break;
        case 4:
            text += "12345678901234567890123" + QString::number(i) + "\n";
            break;
        case 5:
            text += QString::number(i) + QChar(0) + "\n"; // an error line
            break;
        default:
            text += QString::number(i * 3) + "\n";
            break;
        }
    }
    TMemoStat stat;
    stat.Stat_ByMemoText(text);
    const QByteArray utf8 = text.toUtf8();
    // The number of threads must not show in any figure. Line numbers are the sensitive part,
    // since an error in a later part depends on the lines counted in all the parts before it.
    for (int threads : {1, 2, 3}) {
        const TLineTotals totals =
            TxLineTotals::Scan(utf8.constData(), utf8.constData() + utf8.size(), '.', threads);
        QCOMPARE(totals.LineCount, qint64(stat.OriginalLineCount()));
        QCOMPARE(totals.NumberCount, qint64(stat.GetNumberCount()));
        QCOMPARE(Exact(totals.Sum.ToDouble()), Exact(stat.GetSumValue()));
        QCOMPARE(TxLineTotals::JoinLineNumbers(totals.ErrorLineIndexes),
                 stat.ErrorList().GetLineIndexs());
    }
    // The same text once more as UTF-16, this time compared by the exact decimal text, which would
    // show a difference too small to change the double.
    const char16_t* b = reinterpret_cast<const char16_t*>(text.utf16());
    const TLineTotals wide = TxLineTotals::Scan(b, b + text.size(), u'.', 2);
    QCOMPARE(wide.Sum.ToScientificText(), stat.NumberList().GetExactSum().ToScientificText());
}

void TestSum::validityAtTheEdgeOfTheDoubleRange_data()
{
    // The tool learns only whether a number is valid: up to 10^288 that needs
    // no conversion, above it the conversion decides, as on the memo page.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("errors");
    // The mantissa is just under 10^19, so with e288 the value is about 10^307, and ten times that
    // is still below the largest double, about 1.798 × 10^308. At e290 the value is about 10^309,
    // beyond the range, and the line becomes an error.
    QTest::newRow("largest narrow mantissa at 10^288")
        << "9999999999999999999e288\n-9999999999999999999e288\n1"
        << "";
    QTest::newRow("at 10^289 still in range") << "9999999999999999999e289\n1"
                                              << "";
    QTest::newRow("at 10^290 beyond") << "9999999999999999999e290\n1\n-1e309"
                                      << "1、3";
    // The first text is the largest double. The second lies beyond the halfway point to the next
    // step, about 1.79769313486231581e308, so it no longer rounds down to a finite value and
    // counts as an error.
    QTest::newRow("largest double and the next step")
        << "1.7976931348623157e308\n1.7976931348623159e308"
        << "2";
    // Twenty nines no longer fit a 64-bit mantissa. With e288 they make about 10^308, still in
    // range, and with e289 about 10^309, which is not.
    QTest::newRow("wide mantissas") << "99999999999999999999e288\n99999999999999999999e289"
                                    << "2";
}

void TestSum::validityAtTheEdgeOfTheDoubleRange()
{
    QFETCH(QString, text);
    QFETCH(QString, errors);
    TxNumberFormat::SetDecimalSeparator('.');
    TMemoStat stat;
    stat.Stat_ByMemoText(text);
    QCOMPARE(stat.ErrorList().GetLineIndexs(), errors);
    const QByteArray utf8 = text.toUtf8();
    const char16_t* wb = reinterpret_cast<const char16_t*>(text.utf16());
    // Both encodings must reject the same lines as the memo and reach the same exact sum, since a
    // value dropped or kept wrongly near the limit would change it.
    for (const TLineTotals& totals :
         {TxLineTotals::Scan(utf8.constData(), utf8.constData() + utf8.size(), '.'),
          TxLineTotals::Scan(wb, wb + text.size(), u'.')}) {
        QCOMPARE(TxLineTotals::JoinLineNumbers(totals.ErrorLineIndexes), errors);
        QCOMPARE(totals.Sum.ToScientificText(), stat.NumberList().GetExactSum().ToScientificText());
    }
}

void TestSum::readerAgreesWithTheWholeText()
{
    // Random texts read as a file in parts and blocks down to one byte, from
    // where the file stands, and through a pipe: the totals are those of the
    // whole text, and ReadAll gives back every byte.
    static const char* const kPieces[] = {"1",    "23", "4.5", "-6", "x",  " ",       "// c",
                                          "\r\n", "\r", "\n",  "\n", "\r", "12345.67"};
    // Blocks of one to seven bytes cut through a CR LF pair, a byte-order mark and most numbers,
    // so the state carried from one block to the next is put to work. The real block size is
    // included as the normal case.
    const size_t blockSizes[] = {1, 2, 3, 7, 64, TLineTotalsReader::kBlockSize};
    std::mt19937 rng(20261215);
    QTemporaryFile file;
    QVERIFY(file.open());
    for (int round = 0; round < 300; ++round) {
        QByteArray text = rng() % 4 == 0 ? "\xEF\xBB\xBF" : "";
        const int pieces = int(rng() % 300);
        for (int i = 0; i < pieces; ++i) {
            // Pieces are joined without a break between them, so they also form new texts: "1" and
            // "23" make 123, "23" and "-6" make the error "23-6", and "\r" before "\n" makes a
            // single break.
            text += kPieces[rng() % std::size(kPieces)];
            if (rng() % 100 == 0)
                text += QByteArray(int(rng() % 200), '7'); // longer than small blocks
        }
        // One file serves all rounds, so it is emptied and rewound first. The flush matters
        // because the reader opens the file by name with a descriptor of its own and would not see
        // bytes still held in Qt's buffer.
        QVERIFY(file.resize(0) && file.seek(0) && file.write(text) == text.size() && file.flush());
        // One round in three starts at a random byte, the end of the file included, where nothing
        // is left to read. The expected totals are those of the rest, and a mark is skipped just
        // if the rest begins with a whole one.
        const qsizetype offset = rng() % 3 == 0 ? qsizetype(rng() % (text.size() + 1)) : 0;
        const QString want = Describe(WholeTotals(text.mid(offset)));
        const int parts = 1 + int(rng() % 6);
        const size_t block = blockSizes[rng() % std::size(blockSizes)];
        const QByteArray where = QString("round %1: %2 parts, blocks of %3, from byte %4")
                                     .arg(round)
                                     .arg(parts)
                                     .arg(block)
                                     .arg(offset)
                                     .toUtf8();

        const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        // The reader has to start where the descriptor stands and not at the beginning of the
        // file, so the position is set before it is constructed.
        QVERIFY(lseek(fd, offset, SEEK_SET) == offset);
        TLineTotals got;
        {
            // The reader lives in a block of its own, so it is gone before the descriptor is moved
            // or closed. ReadHead comes first in each use, and Scan or ReadAll follows just if it
            // succeeded.
            TLineTotalsReader reader(fd, parts, block, 1);
            QVERIFY(reader.ReadHead() && reader.Scan('.', got));
        }
        // The descriptor goes back to the starting byte, so the second reader sees the same bytes
        // whatever the first one did to the position.
        QVERIFY(lseek(fd, offset, SEEK_SET) == offset);
        QByteArray all;
        {
            TLineTotalsReader reader(fd, parts, block, 1);
            QVERIFY(reader.ReadHead() && reader.ReadAll(all));
        }
        ::close(fd);
        QVERIFY2(Describe(got) == want, where.constData());
        QVERIFY2(all == text.mid(offset), where.constData());

        int ends[2];
        QVERIFY(pipe(ends) == 0);
        // All bytes go in before anyone reads, so they must fit the pipe's buffer or this call
        // would block for good. The longest text is 3 + 299 × (8 + 199) = 61,896 bytes, below the
        // 65,536 that Linux gives a pipe by default. Raise the piece count or the run length and
        // this no longer holds.
        QVERIFY(write(ends[1], text.constData(), size_t(text.size())) == text.size());
        ::close(ends[1]);
        TLineTotals piped;
        {
            // The write end has been closed by now, so the reader meets the end of the data after
            // the last byte. While it stayed open, a read on the empty pipe would wait instead.
            TLineTotalsReader reader(ends[0], parts, block, 1);
            QVERIFY(reader.ReadHead() && reader.Scan('.', piped));
        }
        ::close(ends[0]);
        // A pipe has no position to start from, so the totals here are those of the whole text and
        // not of the part after the offset.
        QVERIFY2(Describe(piped) == Describe(WholeTotals(text)), where.constData());
    }
}

void TestSum::exactSum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("sum");
    QTest::newRow("0.1 + 0.2 is 0.3") << "0.1\n0.2" << 0.3;
    QTest::newRow("ten tenths") << QString("0.1\n").repeated(10) << 1.0;
    // Added as doubles, 1e20 + 1 is 1e20 again and the result would be 0. The exact sum keeps the
    // 1 until the large values have cancelled.
    QTest::newRow("large values cancel") << "1e20\n1\n-1e20" << 1.0;
    QTest::newRow("far exponents") << "1e300\n1e-300\n-1e300" << 1e-300;
    // Near 1.2e22 neighbouring doubles are 2,097,152 apart, so the difference of 1 can come just
    // from the digits and not from the converted values.
    QTest::newRow("wide mantissas") << "12345678901234567890123\n-12345678901234567890122" << 1.0;
    QTest::newRow("wide fraction")
        << "0.1000000000000000000000000001\n-0.0000000000000000000000000001" << 0.1;
    // Each value is valid by itself, so there is no error line; just the sum, 2e308, is too large
    // for a double and shows as infinity.
    QTest::newRow("sum beyond double range") << "1e308\n1e308" << qInf();
    QTest::newRow("tiny values add up") << QString("1e-400\n").repeated(3) + "1" << 1.0;
    // The forty values add up to 4e39 - 4e20, well beyond 2^128, which is about 3.4e38. Less 1e39
    // that leaves 3e39 - 4e20, the number expected here.
    QTest::newRow("overflowing 128 bits")
        << QString("9999999999999999999e19\n").repeated(40) + "-1e39" << 2.9999999999999999996e39;
    QTest::newRow("negative zero") << "-0\n-0.0" << 0.0;
    // Scales of one, two, zero and three decimals meet: the finest is 0.001, so 12345.6 counts as
    // 12345600 units and so on, and the total is 12346271 units.
    QTest::newRow("coarser values lifted to the finest scale")
        << "12345.6\n12345.67\n-12345\n0.001" << 12346.271;
    QTest::newRow("lifted by 10^19") << "0.0000000000000000001\n9999999999999999999" << 1e19;
    QTest::newRow("lifted past the fast range") << "0.1\n9999999999999999999e18" << 1e37;
}

void TestSum::exactSum()
{
    QFETCH(QString, text);
    QFETCH(double, sum);
    TxNumberFormat::SetDecimalSeparator('.');
    TMemoStat stat;
    stat.Stat_ByMemoText(text);
    QCOMPARE(Exact(stat.GetSumValue()), Exact(sum));
    // Order does not matter to an exact sum.
    QStringList reversed = text.split('\n');
    // A text with a final break has an empty last piece, which comes first after reversing. It is
    // then a blank line and adds nothing to the sum.
    std::reverse(reversed.begin(), reversed.end());
    stat.Stat_ByMemoText(reversed.join('\n'));
    QCOMPARE(Exact(stat.GetSumValue()), Exact(sum));
}

void TestSum::exactSumOfThousandPrices()
{
    TxNumberFormat::SetDecimalSeparator('.');
    const QString text = ReadFixture("prices_1000.txt");
    QVERIFY(!text.isEmpty());
    TMemoStat stat;
    stat.Stat_ByMemoText(text);
    QCOMPARE(stat.GetNumberCount(), 1000);
    // Adding the doubles one by one shows 50972534.8300001.
    double naive = 0;
    for (int i = 0; i < stat.GetNumberCount(); ++i)
        naive += stat.NumberList().ValueAt(i);
    // Proves that the fixture does show the drift. If adding doubles gave the right figure for
    // these prices, the checks on the exact sum would say nothing about it.
    QCOMPARE(TxSumFormat::FormatG(naive, '.'), QString("50972534.8300001"));
    QCOMPARE(Exact(stat.GetSumValue()), Exact(50972534.83));
    QCOMPARE(TxSumFormat::FormatG(stat.GetSumValue(), '.'), QString("50972534.83"));
    // The exact text has no trailing zeros and an exponent to match, so 50972534.83 reads as
    // 5097253483 × 10^-2.
    QCOMPARE(QString::fromStdString(stat.NumberList().GetExactSum().ToScientificText()),
             QString("5097253483e-2"));
}

void TestSum::exactSumAgreesWithBigIntegersOnRandomValues()
{
    // Values of 1 to 40 digits with exponents far apart and both signs, so
    // that limbs are aligned, carried, borrowed and extended at both ends.
    TxNumberFormat::SetDecimalSeparator('.');
    std::mt19937 rng(911);
    for (int round = 0; round < 1500; ++round) {
        std::vector<TDecimalValue> values;
        QString text;
        const int count = 1 + int(rng() % 30);
        // Every third round reaches below the double range (kept exactly, read
        // as 0); no value reaches beyond it, which would make an error line.
        const int low = round % 3 == 0 ? -400 : -40;
        // Exponents stay below this bound. With at most 40 digits the largest value is under 10^40
        // × 10^259 = 10^299, so no line is rejected and the number count equals the count of
        // values.
        const int high = round % 3 == 0 ? 260 : 40;
        for (int i = 0; i < count; ++i) {
            TDecimalValue v{rng() % 2 == 0, std::string(), low + int(rng() % (high - low))};
            const int digits = 1 + int(rng() % 40);
            // The first digit is 1 to 9, so that the digit count is real and cpp_int does not take
            // the string for octal.
            for (int d = 0; d < digits; ++d)
                v.Digits += char('0' + (d == 0 ? 1 + rng() % 9 : rng() % 10));
            // About one value in four after the first repeats the one before it with the sign
            // turned. The pair cancels to nothing, which makes the sum lose its leading digits or
            // become zero.
            if (rng() % 4 == 0 && !values.empty()) // cancel an earlier value exactly
                v = TDecimalValue{!values.back().Negative, values.back().Digits,
                                  values.back().Exponent};
            values.push_back(v);
            text += QString::fromLatin1((v.Negative ? "-" : "") + v.Digits + "e" +
                                        std::to_string(v.Exponent)) +
                    "\n";
        }
        const std::string want = ReferenceSumText(values);
        TMemoStat stat;
        stat.Stat_ByMemoText(text);
        QCOMPARE(stat.GetNumberCount(), count);
        QCOMPARE(stat.NumberList().GetExactSum().ToScientificText(), want);
        // The reference rounds the exact decimal once. The memo's double must be the same to the
        // last bit, also where the sum is below the double range and reads as 0.
        QCOMPARE(Exact(stat.GetSumValue()), Exact(ReferenceDouble(want)));
        // Chunks summed apart and then joined give the same exact sum.
        const QByteArray utf8 = text.toUtf8();
        TExactSum joined;
        const char* b = utf8.constData();
        // The cut falls just after a break, so no number is divided. The text ends in a break, so
        // the search finds one in any case; with a single value it is the final one, and the
        // second part is then empty and must add nothing.
        const char* middle = b + utf8.indexOf('\n', utf8.size() / 2) + 1;
        joined.Add(TxLineTotals::Scan(b, middle, '.').Sum);
        joined.Add(TxLineTotals::Scan(middle, b + utf8.size(), '.').Sum);
        QCOMPARE(joined.ToScientificText(), want);
    }
}

void TestSum::longLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("exact");
    // Lines of about a megabyte: every digit counts, however far out.
    constexpr int kDigits = 1000000;
    const QString zeros(kDigits, QChar('0'));
    // 9007199254740993 is 2^53 + 1, exactly halfway between the doubles ending in 992 and 994.
    // With nothing after it, the tie goes to the even neighbour, 992; any non-zero digit further
    // out, as in the next rows, must tip it to 994.
    QTest::newRow("tie without a far digit rounds to even")
        << "9007199254740993" << 9007199254740992.0 << "9007199254740993e0";
    QTest::newRow("a digit a million places out decides the tie")
        << "9007199254740993\n0." + zeros + "1" << 9007199254740994.0
        << "9007199254740993" + zeros + "1e-" + QString::number(kDigits + 1);
    QTest::newRow("a tie decided a million places out in one number")
        << "9007199254740993." + zeros + "1" << 9007199254740994.0
        << "9007199254740993" + zeros + "1e-" + QString::number(kDigits + 1);
    // Around the 800 digits after which only "any non-zero digit" counts.
    for (int n : {782, 783, 784, 785, 786, 800}) {
        // The number has 16 digits, then n zeros, then the deciding 1. For n = 783 that 1 is the
        // 800th digit and for n = 784 the 801st, so the rows lie on both sides of the limit.
        const QString z(n, QChar('0'));
        QTest::addRow("a tie decided %d places out", n + 1)
            << "9007199254740993." + z + "1" << 9007199254740994.0
            << "9007199254740993" + z + "1e-" + QString::number(n + 1);
    }
    QTest::newRow("a million zeros below a negative tie")
        << "-9007199254740993\n-0." + zeros + "1" << -9007199254740994.0
        << "-9007199254740993" + zeros + "1e-" + QString::number(kDigits + 1);
    // What remains is 10^-1000001, far below the double range. The double is 0, but the exact text
    // must still name the digit.
    QTest::newRow("cancellation leaves only the far digit")
        << "1." + zeros + "1\n-1" << 0.0 << "1e-" + QString::number(kDigits + 1);
    QTest::newRow("a million leading zeros") << "-0.5\n" + zeros + "1.5\n0.75" << 1.75 << "175e-2";
    QString digits;
    // Repeats 1 to 9 and contains no zero, so the exact text has no trailing zeros to strip and
    // must give back all the digits as they are.
    for (int i = 0; i < kDigits; ++i)
        digits += QChar('1' + i % 9);
    QTest::newRow("a million digits after the point")
        << "0." + digits << 0.12345678912345678 << digits + "e-" + QString::number(kDigits);
    QTest::newRow("a million digits and their negation")
        << "0." + digits + "\n-0." + digits + "\n2" << 2.0 << "2e0";
}

void TestSum::longLines()
{
    QFETCH(QString, text);
    QFETCH(double, sum);
    QFETCH(QString, exact);
    TxNumberFormat::SetDecimalSeparator('.');
    TMemoStat stat;
    stat.Stat_ByMemoText(text);
    QCOMPARE(stat.ErrorList().Count(), 0);
    QCOMPARE(Exact(stat.GetSumValue()), Exact(sum));
    // With a single number in the text the sum is that number, so the value read from the line has
    // to round the same way as the sum does.
    if (stat.GetNumberCount() == 1)
        QCOMPARE(Exact(stat.NumberList().ValueAt(0)), Exact(sum));
    QCOMPARE(QString::fromStdString(stat.NumberList().GetExactSum().ToScientificText()), exact);
    const QByteArray utf8 = text.toUtf8();
    const TLineTotals totals =
        TxLineTotals::Scan(utf8.constData(), utf8.constData() + utf8.size(), '.', 2);
    QCOMPARE(Exact(totals.Sum.ToDouble()), Exact(sum));
}

void TestSum::farExponentsAmongOrdinaryValues()
{
    // A value below the double range reads as 0 but stays in the exact sum,
    // however many ordinary values follow it.
    TxNumberFormat::SetDecimalSeparator('.');
    constexpr int kLines = 2000;
    // Each pair of the repeated lines adds 1e300 - 2e299 = 8e299. The running total goes up and
    // down at the top of the range while the 1 and the 1e-4999 must survive at the bottom.
    const QString text = "1\n1e308\n1e-4999\n" + QString("1e300\n-2e299\n").repeated(kLines);
    TMemoStat stat;
    stat.Stat_ByMemoText(text);
    QCOMPARE(stat.GetNumberCount(), 3 + 2 * kLines);
    // 1e308 + 2000 × 8e299 + 1 + 1e-4999
    const std::string exact =
        "1000016" + std::string(301, '0') + "1" + std::string(4998, '0') + "1e-4999";
    QCOMPARE(stat.NumberList().GetExactSum().ToScientificText(), exact);
    QCOMPARE(Exact(stat.GetSumValue()), Exact(1.000016e308));
    const QByteArray utf8 = text.toUtf8();
    const TLineTotals totals =
        TxLineTotals::Scan(utf8.constData(), utf8.constData() + utf8.size(), '.', 1);
    QCOMPARE(totals.Sum.ToScientificText(), exact);
}

void TestSum::sortOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("sorted");
    // The exchange sort swaps the first "2" with the 1 at the end, which carries it past "2.0".
    // Equal values so come out in reverse here, and this order is part of what is expected for
    // short lists.
    QTest::newRow("equal values swap once") << "2\n2.0\n1" << true << "1\r\n2.0\r\n2\r\n";
    QTest::newRow("descending") << "2\n2.0\n3" << false << "3\r\n2.0\r\n2\r\n";
    QTest::newRow("drops comments, blanks and errors")
        << "3 // x\n\nabc\n1" << true << "1\r\n3\r\n";
    // The output holds the trimmed number texts, so the blanks around 5 are gone. Each one is
    // followed by CR LF, the last included, and an empty input gives an empty text.
    QTest::newRow("descending negatives") << "-1\n 5 \n-7" << false << "5\r\n-1\r\n-7\r\n";
    QTest::newRow("empty") << "" << true << "";
}

void TestSum::sortOrder()
{
    QFETCH(QString, text);
    QFETCH(bool, ascending);
    QFETCH(QString, sorted);
    TxNumberFormat::SetDecimalSeparator('.');
    QCOMPARE(GetSortedNumbersText(text, ascending), sorted);
}

void TestSum::largeSortKeepsEqualValuesInInputOrder()
{
    TxNumberFormat::SetDecimalSeparator('.');
    // 200,000 lines: the exchange sort would take minutes here.
    QString text;
    QStringList spellings = {"2", "2.0", "2.00", "+2"};
    // Even positions count down from 200000 to 2 in steps of two, odd positions hold a 2 in one of
    // its four spellings in turn. Half the list is therefore equal by value and yet shows by its
    // text where each entry came from.
    for (int i = 0; i < 200000; ++i)
        text += (i % 2 ? spellings.at((i / 2) % 4) : QString::number(200000 - i)) + "\n";
    TNumberList list;
    list.DoStat_ByMemoText(text);
    list.Sort_ASC();
    QCOMPARE(list.Count(), 200000);
    for (int i = 1; i < list.Count(); ++i)
        QVERIFY(list.ValueAt(i - 1) <= list.ValueAt(i));
    // The many 2s, spelt four ways, keep their input order.
    int firstTwo = 0;
    while (list.ValueAt(firstTwo) < 2)
        ++firstTwo;
    // The 2 number k comes from input position 2k + 1, where the spelling is k % 4, so a stable
    // sort shows the four spellings in a steady cycle.
    for (int k = 0; k < 8; ++k)
        QCOMPARE(list.NumberStringAt(firstTwo + k), spellings.at(k % 4));
    // Sorts the list that is already ascending, in which equal values still stand in input order.
    // The last 2 of the input is at position 199999; 199999 / 2 = 99999 and 99999 % 4 = 3, so "+2"
    // must be at the end.
    list.Sort_DESC();
    QCOMPARE(list.ValueAt(0), 200000.0);
    // Descending keeps input order too: the last 2 of the input comes last.
    QCOMPARE(list.NumberStringAt(list.Count() - 1), spellings.at((100000 - 1) % 4));
}

void TestSum::sortSwitchesFromExchangeToStableAfterTheLimit_data()
{
    // Equal values spelt differently, so that every order of them shows: up
    // to the limit the exchange sort's order, one more and the input order.
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<bool>("exchange");
    const int limit = 2000; // pinned here, not read from the constant it checks
    QTest::newRow("at the limit, ascending") << limit << true << true;
    QTest::newRow("at the limit, descending") << limit << false << true;
    QTest::newRow("one past the limit, ascending") << limit + 1 << true << false;
    QTest::newRow("one past the limit, descending") << limit + 1 << false << false;
}

void TestSum::sortSwitchesFromExchangeToStableAfterTheLimit()
{
    QFETCH(int, count);
    QFETCH(bool, ascending);
    QFETCH(bool, exchange);
    TxNumberFormat::SetDecimalSeparator('.');
    std::mt19937 rng(7);
    const QStringList suffixes = {"", ".0", ".00", "e0"};
    QStringList texts;
    QList<double> values;
    for (int i = 0; i < count; ++i) {
        // Fifty possible values from -25 to 24 for some two thousand lines, so about forty lines
        // share each value. The suffix changes the spelling and not the value.
        const int v = int(rng() % 50) - 25;
        texts << QString::number(v) + suffixes.at(int(rng() % 4));
        values << v;
    }
    // The exchange sort written out, on the texts.
    QStringList exchanged = texts;
    QList<double> exchangedValues = values;
    // This is the order expected up to the limit. Each swap throws the entry at i far down the
    // list, past entries equal to it, which is why the result differs from a stable order. The
    // texts and the values must be swapped together or the comparison would go by the wrong value.
    for (int i = 0; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (ascending ? exchangedValues[i] > exchangedValues[j]
                          : exchangedValues[i] < exchangedValues[j]) {
                exchanged.swapItemsAt(i, j);
                exchangedValues.swapItemsAt(i, j);
            }
    // A stable sort: equal values in input order.
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? values[a] < values[b] : values[a] > values[b];
    });
    QStringList stable;
    for (int i : order)
        stable << texts.at(i);
    QVERIFY(exchanged != stable); // the data tells the two orders apart

    TNumberList list;
    list.DoStat_ByMemoText(texts.join("\n"));
    QCOMPARE(list.Count(), count);
    ascending ? list.Sort_ASC() : list.Sort_DESC();
    // GetLineStringsText ends each line with CR LF, the last one too, hence the break added after
    // the join.
    QCOMPARE(list.GetLineStringsText(), (exchange ? exchanged : stable).join("\r\n") + "\r\n");
}

void TestSum::formatG_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    // The double is 0.30000000000000004; rounded to 15 significant digits the stray digit goes and
    // the zeros after the 3 are dropped.
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "."
                             << "0.3";
    QTest::newRow("136") << 136.0 << "."
                         << "136";
    QTest::newRow("2.5") << 2.5 << "."
                         << "2.5";
    QTest::newRow("zero") << 0.0 << "."
                          << "0";
    QTest::newRow("negative") << -2.5 << "."
                              << "-2.5";
    // The exponent has at least three digits and no plus sign: 1E020 and 5E-005.
    QTest::newRow("1E020") << 1e20 << "."
                           << "1E020";
    // Together with the next row this pins the lower limit of plain notation: 0.0001 is still
    // written out, 0.00005 is not.
    QTest::newRow("5E-005") << 0.00005 << "."
                            << "5E-005";
    QTest::newRow("0.0001 plain") << 0.0001 << "."
                                  << "0.0001";
    QTest::newRow("15 digits plain") << 123456789012345.0 << "."
                                     << "123456789012345";
    // 10^15 has 16 digits before the point, one more than the 15 significant ones, so it turns
    // scientific; the 15-digit value above stays plain.
    QTest::newRow("1E015") << 1e15 << "."
                           << "1E015";
    // The rounding comes before the choice of notation. The value is below 10^15, but at 15 digits
    // it becomes 10^15 and must then be written the scientific way.
    QTest::newRow("rounds up into scientific") << 999999999999999.9 << "."
                                               << "1E015";
    QTest::newRow("scientific with digits") << -1.5e-7 << "."
                                            << "-1.5E-007";
    QTest::newRow("large scientific") << 1.23456789012345678e300 << "."
                                      << "1.23456789012346E300";
    QTest::newRow("15 significant digits") << 1.23456789012345678 << "."
                                           << "1.23456789012346";
    QTest::newRow("comma separator") << 2.5 << ","
                                     << "2,5";
    QTest::newRow("comma scientific") << 1.5e20 << ","
                                      << "1,5E020";
    QTest::newRow("small plain") << 0.00012 << "."
                                 << "0.00012";
    // Exact ties at the 16th digit round away from zero, as "%.2f" does.
    QTest::newRow("tie rounds away") << 100000000000000.5 << "."
                                     << "100000000000001";
    QTest::newRow("tie with odd digit") << 100000000000002.5 << "."
                                        << "100000000000003";
    QTest::newRow("negative tie") << -100000000000000.5 << "."
                                  << "-100000000000001";
    QTest::newRow("scientific tie") << 1000000000000005.0 << "."
                                    << "1.00000000000001E015";
    // At this size doubles are 0.015625 apart, so .484375 is the last one before .5. It must round
    // down, which shows that the tie rule applies just to exact halves.
    QTest::newRow("below the tie") << 100000000000000.484375 << "."
                                   << "100000000000000";
}

void TestSum::formatG()
{
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QCOMPARE(TxSumFormat::FormatG(value, separator.at(0)), text);
}

void TestSum::formatMoney_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("7") << 7.0 << "."
                       << "7.00";
    // 0.125 is exact in binary and so a true tie, which goes away from zero. 1.005 and 2.675 below
    // are stored slightly under what they show, 1.00499… and 2.67499…, and so round down.
    QTest::newRow("0.125 halves away") << 0.125 << "."
                                       << "0.13";
    QTest::newRow("-0.125 halves away") << -0.125 << "."
                                        << "-0.13";
    QTest::newRow("1.005 is below the half") << 1.005 << "."
                                             << "1.00";
    QTest::newRow("2.675 is below the half") << 2.675 << "."
                                             << "2.67";
    QTest::newRow("carry into integer") << 9.995000000001 << "."
                                        << "10.00";
    QTest::newRow("zero") << 0.0 << "."
                          << "0.00";
    // Rounds to zero and must then lose its sign, so that no "-0.00" is shown.
    QTest::newRow("tiny negative") << -0.001 << "."
                                   << "0.00";
    QTest::newRow("1e20") << 1e20 << "."
                          << "100000000000000000000.00";
    QTest::newRow("cents") << 50972534.83 << "."
                           << "50972534.83";
    // The double nearest to 0.005 lies slightly above it, so this goes up to 0.01 although it
    // looks like the tie-free cases above that go down.
    QTest::newRow("small") << 0.005 << "."
                           << "0.01";
    QTest::newRow("comma") << 1234.5 << ","
                           << "1234,50";
}

void TestSum::formatMoney()
{
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QCOMPARE(TxSumFormat::FormatMoney(value, separator.at(0)), text);
}

void TestSum::headerAndErrorFooter()
{
    // A count of one digit gets an extra blank in front, so that it takes the width of two; 123 is
    // already wider and gets none.
    QCOMPARE(TxSumFormat::SumHeader(8), QString("共  8 个有效数据，合计："));
    QCOMPARE(TxSumFormat::SumHeader(123), QString("共 123 个有效数据，合计："));
    QCOMPARE(TxSumFormat::ErrorFooter("1、3"), QString("第1、3行发现无效数字，请检查！"));
    // Both fields are given values other than the defaults a cleared result must have, so the
    // checks show that Clear resets them; a cleared result counts as a success.
    TMySumResult r;
    r.IsSuccess = false;
    r.NumberCount = 3;
    r.Clear();
    QVERIFY(r.IsSuccess);
    QCOMPARE(r.NumberCount, 0);
}

// ---- the figures of 详情 --------------------------------------------------------

void TestSum::statistics_data()
{
    // Figures: count|sum|average|minimum|maximum|median as the dialog shows them.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("money");
    QTest::addColumn<QString>("figures");
    // Without any number there is no average, minimum or median, and the sum is shown as "-" as
    // well and not as 0.
    QTest::newRow("empty") << ""
                           << "." << false << "0|-|-|-|-|-";
    QTest::newRow("only bad lines and comments") << "x\n// 5\n\n1a"
                                                 << "." << false << "0|-|-|-|-|-";
    QTest::newRow("one value") << "42"
                               << "." << false << "1|42|42|42|42|42";
    // Sorted, the values are -1, 1, 2, 3 and 10: the middle one is 2, the sum 15 and the average
    // 15 / 5 = 3. The bad line and the comment count nowhere.
    QTest::newRow("odd count: the middle value") << "3\n10\n1 // c\nbad\n2\n-1"
                                                 << "." << false << "5|15|3|-1|10|2";
    QTest::newRow("even count: the mean of the middle two") << "4\n1\n3\n2"
                                                            << "." << false << "4|10|2.5|1|4|2.5";
    QTest::newRow("equal middle values") << "7\n7\n1\n9"
                                         << "." << false << "4|24|6|1|9|7";
    // 10 / 3 at 15 significant digits, taken from the exact sum and rounded a single time.
    QTest::newRow("average rounded once") << "10\n0\n0"
                                          << "." << false << "3|10|3.33333333333333|0|10|0";
    QTest::newRow("negative values") << "-5\n-1.5\n-3\n-0.5"
                                     << "." << false << "4|-10|-2.5|-5|-0.5|-2.25";
    // Adding the doubles gives 0.25 for the sum and 0.0833… for the average.
    QTest::newRow("stray digits of doubles") << "1e15\n0.3\n-1e15"
                                             << "." << false << "3|0.3|0.1|-1E015|1E015|0.3";
    // Both values are the same double; their difference is 1.
    QTest::newRow("many digits") << "1234567890123456789012345\n-1234567890123456789012344"
                                 << "." << false
                                 << "2|1|0.5|-1.23456789012346E024|1.23456789012346E024|0.5";
    QTest::newRow("ties past the 19th digit")
        << "0.100000000000000000000003\n0.100000000000000000000001\n"
           "0.100000000000000000000002\n0.1000000000000000000000025"
        << "." << false << "4|0.4|0.1|0.1|0.1|0.1";
    // The doubles' sum overflows; the exact average and middle do not.
    QTest::newRow("huge") << "1.7e308\n1.7e308"
                          << "." << false << "2|INF|1.7E308|1.7E308|1.7E308|1.7E308";
    QTest::newRow("1e300 among ordinary values")
        << "1e300\n1\n2"
        << "." << false << "3|1E300|3.33333333333333E299|1|1E300|2";
    QTest::newRow("tiny") << "1e-300\n3e-300"
                          << "." << false << "2|4E-300|2E-300|1E-300|3E-300|2E-300";
    // The three values are told apart exactly, but each figure is too small for a double and shows
    // as 0. They still count as three numbers.
    QTest::newRow("below the double range") << "1e-400\n-1e-400\n3e-400"
                                            << "." << false << "3|0|0|0|0|0";
    QTest::newRow("comma separator") << "1,5\n2,5"
                                     << "," << false << "2|4|2|1,5|2,5|2";
    // Average and median are both 19.75 / 2 = 9.875, an exact half that goes up to 9.88. The count
    // stays without decimals in the money format.
    QTest::newRow("money: two decimals") << "12.5\n7.25"
                                         << "." << true << "2|19.75|9.88|7.25|12.50|9.88";
}

void TestSum::statistics()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, money);
    QFETCH(QString, figures);
    const QChar sep = separator.at(0);
    // The memo scans UTF-8 with an ASCII separator, UTF-16 with any other;
    // the order of the lines does not matter.
    QStringList reversed = text.split('\n');
    std::reverse(reversed.begin(), reversed.end());
    // Both orders run through both encodings, each time with a new TSumStatistics, and all four
    // results must give the same line of figures.
    for (const QString& t : {text, reversed.join('\n')}) {
        TSumStatistics wide;
        const char16_t* b = reinterpret_cast<const char16_t*>(t.utf16());
        wide.AddLines(b, b + t.size(), char16_t(sep.unicode()));
        QCOMPARE(TSumStatistics::Texts(wide.Compute(), money, sep).join('|'), figures);
        TSumStatistics narrow;
        const QByteArray utf8 = t.toUtf8();
        narrow.AddLines(utf8.constData(), utf8.constData() + utf8.size(), char(sep.unicode()));
        QCOMPARE(TSumStatistics::Texts(narrow.Compute(), money, sep).join('|'), figures);
    }
}

void TestSum::statisticsAgreeWithBigIntegersOnRandomValues()
{
    // Values of 1 to 30 digits, both signs, exponents far apart; repeats and
    // values alike in their first 19 digits, so that ties happen. The
    // reference works on big integers at the smallest exponent and rounds
    // through from_chars.
    using boost::multiprecision::cpp_int;
    TxNumberFormat::SetDecimalSeparator('.');
    std::mt19937 rng(4242);
    for (int round = 0; round < 400; ++round) {
        const int count = 1 + int(rng() % 25);
        // The smallest exponent any value may have. The scaled integers all count units of 10^-40,
        // so they can be compared and added directly.
        const int low = -40;
        std::vector<cpp_int> scaled;
        std::vector<TDecimalValue> values;
        QByteArray text;
        for (int i = 0; i < count; ++i) {
            TDecimalValue v{rng() % 2 == 0, std::string(), low + int(rng() % 60)};
            const int digits = 1 + int(rng() % 30);
            for (int d = 0; d < digits; ++d)
                v.Digits += char('0' + (d == 0 ? 1 + rng() % 9 : rng() % 10));
            if (!values.empty() && rng() % 3 == 0) {
                // An earlier value again, or one that shares its first 19
                // digits (cut there, or with one more digit).
                v = values[rng() % values.size()];
                if (v.Digits.size() > 19 && rng() % 2 == 0) {
                    // Cutting to 19 digits must raise the exponent by the digits dropped: 25
                    // digits at e0 become 19 digits at e6. This line has to come before the
                    // resize, which changes the size it uses.
                    v.Exponent += int(v.Digits.size()) - 19;
                    v.Digits.resize(19);
                } else if (rng() % 2 == 0 && v.Exponent > low) {
                    // Adds a digit and lowers the exponent to match, so 12e3 may become 125e2:
                    // nearly the same value, with the same leading digits. The exponent must be
                    // above low beforehand, or Exponent - low would be negative and wrap in the
                    // cast to unsigned.
                    v.Digits += char('1' + rng() % 9);
                    --v.Exponent;
                }
            }
            values.push_back(v);
            const cpp_int term = cpp_int(v.Digits) * boost::multiprecision::pow(
                                                         cpp_int(10), unsigned(v.Exponent - low));
            scaled.push_back(v.Negative ? cpp_int(-term) : term);
            text += QByteArray::fromStdString((v.Negative ? "-" : "") + v.Digits + "e" +
                                              std::to_string(v.Exponent) + "\n");
        }
        // ±N × 10^AExponent divided by ADivisor, as digits for from_chars: 900
        // digits or more, and a final 1 for a non-zero rest.
        const auto quotient = [](const cpp_int& AN, int AExponent, int ADivisor) {
            if (AN == 0)
                return 0.0;
            const cpp_int magnitude = AN < 0 ? cpp_int(-AN) : AN;
            const cpp_int shifted = magnitude * boost::multiprecision::pow(cpp_int(10), 900u);
            const cpp_int q = shifted / ADivisor;
            const bool rest = shifted % ADivisor != 0;
            const std::string digits = q.str() + (rest ? "1" : "");
            return ReferenceDouble((AN < 0 ? "-" : "") + digits + "e" +
                                   std::to_string(AExponent - 900 - (rest ? 1 : 0)));
        };
        std::vector<cpp_int> sorted = scaled;
        std::sort(sorted.begin(), sorted.end());
        const cpp_int sum = std::accumulate(scaled.begin(), scaled.end(), cpp_int(0));
        // The index of the middle value, or of the lower of two: 2 for five values, 1 for four, 0
        // for a single one.
        const size_t mid = size_t(count - 1) / 2;
        // Holds twice the median in both cases, the middle value doubled or the two middle ones
        // added, so that one division by 2 below serves odd and even counts without losing a half.
        const cpp_int middle =
            count % 2 == 1 ? cpp_int(sorted[mid] * 2) : cpp_int(sorted[mid] + sorted[mid + 1]);

        TSumStatistics statistics;
        statistics.AddLines(text.constData(), text.constData() + text.size(), '.');
        const TSumFigures f = statistics.Compute();
        QCOMPARE(f.Count, qint64(count));
        QCOMPARE(Exact(f.Sum), Exact(quotient(sum, low, 1)));
        QCOMPARE(Exact(f.Average), Exact(quotient(sum, low, count)));
        QCOMPARE(Exact(f.Minimum), Exact(quotient(sorted.front(), low, 1)));
        QCOMPARE(Exact(f.Maximum), Exact(quotient(sorted.back(), low, 1)));
        QCOMPARE(Exact(f.Median), Exact(quotient(middle, low, 2)));
    }
}

// ---- dropped files ---------------------------------------------------------------

void TestSum::csvRows_data()
{
    // Rows joined by "/", fields by "|".
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("rows");
    QTest::newRow("plain") << "a,1\r\nb,2\r\n"
                           << "a|1/b|2";
    // LF and CR each end a row by themselves, and a last row without a break still counts.
    QTest::newRow("no final break, lone LF and CR") << "a,1\nb,2\rc"
                                                    << "a|1/b|2/c";
    // Inside quotes a comma and a break belong to the field, and the break keeps its CR LF. A
    // doubled quote stands for one quote.
    QTest::newRow("quoted comma, quote and break")
        << "\"x, y\",\"say \"\"hi\"\"\"\n\"two\r\nlines\",3"
        << "x, y|say \"hi\"/two\r\nlines|3";
    // The first row has two empty fields and shows as "|", the empty line shows as nothing between
    // two "/", and the last row has an empty field on either side of x.
    QTest::newRow("empty fields and lines") << ",\n\n,x,"
                                            << "|//|x|";
    QTest::newRow("empty quoted field") << "\"\",1"
                                        << "|1";
    QTest::newRow("empty text") << ""
                                << "";
}

void TestSum::csvRows()
{
    QFETCH(QString, csv);
    QFETCH(QString, rows);
    QStringList joined;
    for (const QStringList& row : TxDroppedFiles::CsvRows(csv))
        joined << row.join('|');
    QCOMPARE(joined.join('/'), rows);
}

void TestSum::droppedFile_data()
{
    // The file's name and bytes; the text read, or the start of the refusal.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    // Holds a character beyond ASCII and CR LF breaks, so a wrong decoding or a changed break
    // would show in the text read back.
    const QString lines = QStringLiteral("1\r\n二 // 2\r\n");
    const auto encoded = [&lines](QStringConverter::Encoding AEncoding) {
        QStringEncoder encoder(AEncoding, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder.encode(lines));
    };
    QTest::newRow("UTF-8") << "a.txt" << lines.toUtf8() << lines << "";
    QTest::newRow("UTF-8 with a mark, CSV in capitals")
        << "a.CSV" << encoded(QStringConverter::Utf8) << lines << "";
    QTest::newRow("UTF-16 LE") << "a.txt" << encoded(QStringConverter::Utf16LE) << lines << "";
    QTest::newRow("UTF-16 BE") << "a.txt" << encoded(QStringConverter::Utf16BE) << lines << "";
    QTest::newRow("UTF-32 LE") << "a.txt" << encoded(QStringConverter::Utf32LE) << lines << "";
    QTest::newRow("empty") << "a.txt" << QByteArray() << ""
                           << "";
    // The length is given because the array would otherwise end at the first NUL, and the test
    // would then see just "1\n".
    QTest::newRow("NUL bytes") << "a.txt" << QByteArray("1\n\0\0\x01\x02\n", 7) << ""
                               << "不是文本文件";
    // Cutting two bytes removes the mark. What is left has a zero byte beside each ASCII
    // character, and without the mark it is refused and not guessed at.
    QTest::newRow("UTF-16 without a mark")
        << "a.txt" << encoded(QStringConverter::Utf16LE).mid(2) << ""
        << "不是文本文件";
    // 0xC3 opens a two-byte character but 0x28 cannot continue it. The next row ends after two of
    // the three bytes of a character, and the one after that has half a surrogate pair between "1"
    // and "2".
    QTest::newRow("invalid UTF-8") << "a.txt" << QByteArray("1\n\xC3\x28\n") << ""
                                   << "不是文本文件";
    QTest::newRow("cut last character") << "a.txt" << QByteArray("1\n\xE4\xB8") << ""
                                        << "不是文本文件";
    QTest::newRow("lone surrogate in UTF-16")
        << "a.txt" << QByteArray("\xFF\xFE\x31\x00\x00\xD8\x32\x00", 8) << ""
        << "不是文本文件";
    QTest::newRow("other suffix") << "a.xlsx" << QByteArray("1\n") << ""
                                  << "只能拖入文本文件";
    // The names "missing.txt", "folder.txt" and "big.txt" are more than labels: the test sets up
    // the directory differently for each of them, so they must be the same in both places.
    QTest::newRow("missing") << "missing.txt" << QByteArray() << ""
                             << "无法读取文件";
    QTest::newRow("a folder") << "folder.txt" << QByteArray() << ""
                              << "无法读取文件";
    QTest::newRow("too large") << "big.txt" << QByteArray() << ""
                               << "文件太大（超过 64 MB）";
}

void TestSum::droppedFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name == "folder.txt") {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (name != "missing.txt") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
        // The file is extended without writing 64 MB. It closes at the end of this block, before
        // ReadText opens it by its path.
        if (name == "big.txt") // sparse: one byte over the limit
            QVERIFY(f.resize(TxDroppedFiles::kMaxBytes + 1));
    }
    // A marker to show that a refused file leaves the output argument alone.
    QString read = "unchanged";
    QString error;
    const bool ok = TxDroppedFiles::ReadText(path, read, error);
    QCOMPARE(ok, refusal.isEmpty());
    if (ok) {
        QCOMPARE(read, text);
        return;
    }
    QCOMPARE(read, QString("unchanged"));
    // Just the start of the message is fixed in the table; the path in the platform's own spelling
    // must follow somewhere, so that the user can tell which file was refused.
    QVERIFY2(error.startsWith(refusal), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));

    // Among other files it refuses the whole drop.
    const QString good = dir.filePath("good.txt");
    QFile f(good);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("5\n") == 2);
    f.close();
    QStringList texts{"before"};
    // The good file comes first on purpose: it has been acceptable by the time the bad one is met,
    // and yet its text must not reach the list, which still holds "before".
    QVERIFY(!TxDroppedFiles::ReadTexts({good, path}, texts, error));
    QCOMPARE(texts, QStringList{"before"});
    // On success the list is replaced and not extended, so "before" is gone, and the same file
    // given twice is read twice.
    QVERIFY(TxDroppedFiles::ReadTexts({good, good}, texts, error));
    QCOMPARE(texts, (QStringList{"5\n", "5\n"}));
}

// Provides a main() with a core application and no GUI, so the tests run without a display. The
// include after it is needed because a class with Q_OBJECT is defined in this source file, and its
// generated meta-object code has to be compiled along with it.
QTEST_GUILESS_MAIN(TestSum)
#include "tst_sum.moc"
