// Number, text and date helpers: each rule checked against a table of cases.

#include "util/date_text.h"
#include "util/hard_code_utils.h"
#include "util/number_text.h"
#include "util/text_utils.h"

#include <QtTest>
#include <cmath>

// Checks the number, text, date and hardware-code helpers by calling each with fixed input and
// comparing the result with a value written out by hand. Where a helper has many cases, a slot
// whose name ends in _data fills a table and Qt Test runs the slot of the same name once for each
// row, so the column names in the table and in QFETCH have to agree. Most helpers are pure calls,
// but two settings are shared by the whole process: the decimal separator, which cleanup() puts
// back, and the default locale, which the comparison test restores itself.
class TestUtil : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and after every row of a table. Without it a
    // separator set by one row, such as the comma in the last row of strToFloatDef_data(), would
    // still be in force in the tests that follow.
    void cleanup() { TxNumberFormat::ResetDecimalSeparator(); }

    void strToFloatDef_data();
    void strToFloatDef();
    void decimalSeparatorComesFromSystemLocale();
    void intToStrZeroLeft_data();
    void intToStrZeroLeft();
    void isDigitChar();
    void versionStrToFloat_data();
    void versionStrToFloat();
    void isInRangeString_data();
    void isInRangeString();
    void getWidthHeight_data();
    void getWidthHeight();
    void rectToWect();

    void textCutting_data();
    void textCutting();
    void replaceAndDelete();
    void markerRules_data();
    void markerRules();
    void textBetween_data();
    void textBetween();
    void ansiWidth_data();
    void ansiWidth();
    void deleteComment();
    void compareFollowsLocale();

    void dateRanges_data();
    void dateRanges();
    void customRangeLeavesValuesAlone();
    void chsToDate_data();
    void chsToDate();
    void weekNames();
    void todaySuffix_data();
    void todaySuffix();
    void dayNumbers_data();
    void dayNumbers();

    void hardwareCode_halfTextDigest_data();
    void hardwareCode_halfTextDigest();
    void hardwareCode_fromInputs();
    void hardwareCode_machinesDifferingInNameDifferInPcNameOnly();
    void hardwareCode_thisMachine();
};

// Every row has to stream its values in the order of the addColumn calls and with exactly those
// types, because Qt Test checks the type of each value when the row is built.
void TestUtil::strToFloatDef_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // It has to equal the default that strToFloatDef() passes, so a row expecting def says that
    // the text was refused. It is declared double because an int would not match the type of the
    // column.
    const double def = 7;
    QTest::newRow("empty gives default") << "."
                                         << "" << def;
    QTest::newRow("letters") << "."
                             << "abc" << def;
    QTest::newRow("plain") << "."
                           << "12.5" << 12.5;
    QTest::newRow("blanks around pass") << "."
                                        << "  12  " << 12.0;
    // Only spaces are dropped around the number. A tab makes the text invalid, although many
    // parsers would skip it as white space.
    QTest::newRow("tab is not a blank") << "."
                                        << "\t12" << def;
    // A separator without digits counts as zero, with or without a sign, while a sign alone is
    // refused two rows further down. The difference decides whether a half-typed number becomes 0
    // or the default.
    QTest::newRow("separator alone") << "."
                                     << "." << 0.0;
    QTest::newRow("minus separator") << "."
                                     << "-." << 0.0;
    QTest::newRow("sign alone") << "."
                                << "-" << def;
    QTest::newRow("trailing separator") << "."
                                        << "5." << 5.0;
    QTest::newRow("leading separator") << "."
                                       << ".5" << 0.5;
    QTest::newRow("exponent") << "."
                              << "1E-2" << 0.01;
    // An exponent without digits is ignored and the mantissa stands, so "1e" and "1e+" both give
    // 1. With nothing in front of the e, as in "e5", there is no number and the default is
    // returned.
    QTest::newRow("exponent without digits") << "."
                                             << "1e" << 1.0;
    QTest::newRow("exponent sign only") << "."
                                        << "1e+" << 1.0;
    QTest::newRow("exponent without mantissa") << "."
                                               << "e5" << def;
    QTest::newRow("separator then exponent") << "."
                                             << ".e5" << 0.0;
    // The exponent has a leading zero and four digits. A reader that stopped after three would see
    // 030 and give 1e30 instead of 1e300.
    QTest::newRow("long exponent read whole") << "."
                                              << "1e0300" << 1e300;
    // Both this row and the next expect the default: too large a number is a failure and becomes
    // neither infinity nor the largest double, which is about 1.8e308.
    QTest::newRow("exponent digits past 500 fail") << "."
                                                   << "1e5000" << def;
    QTest::newRow("beyond double range fails") << "."
                                               << "1e400" << def;
    // Too small a number is not a failure, unlike too large a one: it becomes 0, not the default
    // of 7.
    QTest::newRow("below double range is zero") << "."
                                                << "1e-400" << 0.0;
    // This is the smallest positive double. It must survive as it is, so a value may be turned
    // into zero only below this point.
    QTest::newRow("subnormal kept") << "."
                                    << "4.9e-324" << 4.9e-324;
    // The value is far above what 64 bits can hold, about 1.8e19, so collecting the digits in an
    // integer would overflow.
    QTest::newRow("23 digits") << "."
                               << "12345678901234567890123" << 1.2345678901234568e22;
    // The last digit adds 1e-30, much less than the distance between neighbouring doubles near
    // 0.1, so the nearest double is the one for 0.1 itself.
    QTest::newRow("many fraction digits") << "."
                                          << "0.100000000000000000000000000001" << 0.1;
    // The text is 2 to the power 53 plus 1, which no double can hold. It lies halfway between two
    // doubles and goes to the even one, ending in 992.
    QTest::newRow("rounding to nearest") << "."
                                         << "9007199254740993" << 9007199254740992.0;
    // Full-width digits are digits in Unicode too, but only 0 to 9 are read here. isDigitChar()
    // holds the same rule for single characters.
    QTest::newRow("full-width digits") << "."
                                       << "１２" << def;
    QTest::newRow("two separators") << "."
                                    << "1.2.3" << def;
    QTest::newRow("inner blank") << "."
                                 << "12 34" << def;
    QTest::newRow("INF") << "."
                         << "INF" << def;
    // The comma is not taken as a thousands mark: under a point separator it spoils the whole
    // text. The row "point under comma" is the mirror case.
    QTest::newRow("comma under point") << "."
                                       << "1,234" << def;
    QTest::newRow("comma separator") << ","
                                     << "1,5" << 1.5;
    QTest::newRow("point under comma") << ","
                                       << "1.5" << def;
    QTest::newRow("comma alone") << ","
                                 << "," << 0.0;
}

void TestUtil::strToFloatDef()
{
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(double, expected);
    // The override has to be in place before the call, since the same text reads differently under
    // another separator: "1,5" is 1.5 with a comma and invalid with a point. Each row must give at
    // least one character here, because at(0) needs one.
    TxNumberFormat::SetDecimalSeparator(separator.at(0));
    const double got = StrToFloat_Def(text, 7);
    // By the 17-digit texts: QCOMPARE on doubles is fuzzy and would let a
    // wrong last bit (the rounding rows) pass.
    QCOMPARE(QString::number(got, 'g', 17), QString::number(expected, 'g', 17));
}

// This depends on cleanup() having removed the override left by the rows before it; otherwise the
// first comparison would see that override instead of the system's separator.
void TestUtil::decimalSeparatorComesFromSystemLocale()
{
    // With no override the separator is the system locale's.
    QCOMPARE(TxNumberFormat::DecimalSeparator(), QLocale::system().decimalPoint().at(0));
    TxNumberFormat::SetDecimalSeparator(QChar(','));
    QCOMPARE(TxNumberFormat::DecimalSeparator(), QChar(','));
}

// The width is a minimum. A number with more digits than that is returned whole, so 1234 at width
// 3 stays "1234" and width 0 adds nothing.
void TestUtil::intToStrZeroLeft_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1") << 1 << 3 << "001";
    QTest::newRow("25") << 25 << 3 << "025";
    QTest::newRow("longer kept") << 1234 << 3 << "1234";
    QTest::newRow("zero width") << 5 << 0 << "5";
}

void TestUtil::intToStrZeroLeft()
{
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(IntToStr_ZeroLeft(value, width), expected);
}

void TestUtil::isDigitChar()
{
    // The counter is wider than eight bits on purpose: with an 8-bit type the condition c < 0x100
    // would always hold and the loop would not end. The range also takes in the Latin-1
    // superscript digits, which must be refused.
    for (char16_t c = 0; c < 0x100; ++c)
        QCOMPARE(IsDigitChar(QChar(c)), c >= u'0' && c <= u'9');
    // QChar::isDigit() accepts these two characters, so it could not take the place of the helper.
    QVERIFY(!IsDigitChar(QChar(0xFF11))); // full-width 1
    QVERIFY(!IsDigitChar(QChar(0x0661))); // Arabic-Indic 1
}

// The expected values follow from keeping the first dot as the decimal point and joining whatever
// comes after the later dots: "1.0.5" becomes 1.05 and "1.0.10" becomes 1.010, which is 1.01. A
// leading letter is passed over and an empty text gives 0.
void TestUtil::versionStrToFloat_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("1.0.5") << "."
                           << "1.0.5" << 1.05;
    QTest::newRow("1.0.0.0") << "."
                             << "1.0.0.0" << 1.0;
    QTest::newRow("0.0.0") << "."
                           << "0.0.0" << 0.0;
    QTest::newRow("2.10") << "."
                          << "2.10" << 2.1;
    QTest::newRow("1.0.10") << "."
                            << "1.0.10" << 1.01;
    QTest::newRow("empty") << "."
                           << "" << 0.0;
    QTest::newRow("leading letter") << "."
                                    << "V2.3" << 2.3;
    // Version texts are written with dots whatever the locale, so a comma set as the decimal
    // separator must not change the result.
    QTest::newRow("comma locale") << ","
                                  << "1.0.5" << 1.05;
}

void TestUtil::versionStrToFloat()
{
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(double, expected);
    TxNumberFormat::SetDecimalSeparator(separator.at(0));
    QCOMPARE(TxVersionString::VersionStrToFloat(text), expected);
    // The result is ordered as a decimal number and not part by part: "1.0.10" gives 1.01 and
    // "1.0.9" gives 1.09, so the tenth release compares as the smaller one. Code that compares
    // these numbers depends on this order staying as it is.
    QVERIFY(TxVersionString::VersionStrToFloat("1.0.10") <
            TxVersionString::VersionStrToFloat("1.0.9"));
}

// A square bracket includes its bound and a round one leaves it out, each side on its own. The
// rows at 1 and 2 try both kinds on both ends.
void TestUtil::isInRangeString_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("[1,2) at 1") << "[1,2)" << 1.0 << true;
    QTest::newRow("[1,2) at 2") << "[1,2)" << 2.0 << false;
    QTest::newRow("(1,2] at 1") << "(1,2]" << 1.0 << false;
    QTest::newRow("(1,2] at 2") << "(1,2]" << 2.0 << true;
    QTest::newRow("(1,2] inside") << "(1,2]" << 1.5 << true;
    // Without a comma there are no two bounds, so the answer is false even for a value that seems
    // to lie between the numbers.
    QTest::newRow("no comma") << "(1-2)" << 1.5 << false;
    QTest::newRow("empty lower bound") << "[,5]" << 0.0 << true;
    // Reversed bounds are not swapped, so 2 is not inside "[3,1]". The next row still accepts 3,
    // because a value equal to an included bound passes by itself.
    QTest::newRow("reversed only equality") << "[3,1]" << 2.0 << false;
    QTest::newRow("reversed equality") << "[3,1]" << 3.0 << true;
    // The bounds are plain decimals, so they fit the numbers that VersionStrToFloat makes: version
    // "1.0.4" is 1.04 and lies below 1.05, the number of "1.0.5".
    QTest::newRow("version range") << "[1.0,1.05)" << 1.04 << true;
    // The range text is not trimmed. Its last character is the blank and not the bracket, so the
    // upper bound counts as open and 2 falls outside.
    QTest::newRow("blank makes bound open") << "[1,2] " << 2.0 << false;
}

void TestUtil::isInRangeString()
{
    QFETCH(QString, range);
    QFETCH(double, value);
    QFETCH(bool, expected);
    QCOMPARE(TxMath::IsInRangeString(range, value), expected);
}

void TestUtil::getWidthHeight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("800x600") << "800x600" << true << 800 << 600;
    QTest::newRow("spaced capital X") << "  1100 X 680  " << true << 1100 << 680;
    // The result tells whether a separator was found, not whether both sides are numbers. A side
    // that is missing or not a number becomes 0, so "800*" and even "axb" succeed.
    QTest::newRow("asterisk nothing after") << "800*" << true << 800 << 0;
    QTest::newRow("comma") << "640,480" << true << 640 << 480;
    // The x is looked for before the comma. The text is therefore split into "1,2" and "3", and
    // the left part, not being a whole number, gives 0. Splitting at the comma would have given 1
    // as the width.
    QTest::newRow("x before comma") << "1,2x3" << true << 0 << 3;
    QTest::newRow("Tiled") << "Tiled" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
    QTest::newRow("not numbers") << "axb" << true << 0 << 0;
}

void TestUtil::getWidthHeight()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, width);
    QFETCH(int, height);
    // Both start at -1, a value no row expects, so the failing rows also prove that the helper
    // writes 0 to both when it returns false.
    int w = -1;
    int h = -1;
    QCOMPARE(TxMathString::GetWidthHeight(text, w, h), ok);
    QCOMPARE(w, width);
    QCOMPARE(h, height);
}

void TestUtil::rectToWect()
{
    QCOMPARE(TxMath::RectToWect(TRect{10, 20, 110, 70}), (TWect{10, 20, 100, 50}));
    // Width and height are plain differences, here 5 - 10 = -5 and 0 - 20 = -20. A reversed
    // rectangle keeps its negative size and is not put in order.
    QCOMPARE(TxMath::RectToWect(TRect{10, 20, 5, 0}), (TWect{10, 20, -5, -20}));
    QVERIFY(TxMath::IsInMinMax(1, 0, 2, false, false));
    // The two flags say whether the lower and the upper bound belong to the range, in that order:
    // with false and true, 0 is outside 0 to 2 while 2 is inside.
    QVERIFY(!TxMath::IsInMinMax(0, 0, 2, false, true));
    QVERIFY(TxMath::IsInMinMax(2, 0, 2, false, true));
}

// The helpers run while the table is being built, and textCutting() only compares the stored
// texts. To step into a failing helper, stop at its row here, because by the time the comparison
// fails the call is long over.
void TestUtil::textCutting_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CatStr_Sep empty first") << CatStr_Sep("", "b", ",") << "b";
    // Only an empty first text drops the separator, which suits building a list from nothing. An
    // empty second text still leaves "a,", and CatStr_SepSkipEmpty in the next row is the variant
    // that leaves it out.
    QTest::newRow("CatStr_Sep empty second") << CatStr_Sep("a", "", ",") << "a,";
    QTest::newRow("CatStr_SepSkipEmpty empty second") << CatStr_SepSkipEmpty("a", "", ",") << "a";
    QTest::newRow("CatStr_SepSkipEmpty both") << CatStr_SepSkipEmpty("1", "3", "、") << "1、3";
    QTest::newRow("CopyHead") << CopyHead("abcdef", 2) << "ab";
    QTest::newRow("CopyHead past end") << CopyHead("ab", 5) << "ab";
    QTest::newRow("CopyTail") << CopyTail("abcdef", 2) << "ef";
    QTest::newRow("CopyTail whole") << CopyTail("ab", 5) << "ab";
    // Positions count from 1 and both ends are included, so 2 to 4 of "abcdef" is "bcd".
    QTest::newRow("CopyFromTo") << CopyFromTo("abcdef", 2, 4) << "bcd";
    // A start before the text is moved to the first character while the end stays where it is. The
    // result is characters 1 to 2, not a piece of the requested length.
    QTest::newRow("CopyFromTo start before 1") << CopyFromTo("abcdef", -3, 2) << "ab";
    QTest::newRow("CopyFromTo past end") << CopyFromTo("abcdef", 5, 99) << "ef";
    QTest::newRow("CopyFrom") << CopyFrom("abcdef", 3) << "cdef";
    QTest::newRow("DropLeft") << DropLeft("abcdef", 2) << "cdef";
    QTest::newRow("DropRight") << DropRight("abcdef", 2) << "abcd";
    QTest::newRow("DropRight all") << DropRight("ab", 5) << "";
    // The marker is found in any Latin letter case, but what is returned keeps its own case and
    // the blank before the marker.
    QTest::newRow("TextBefore ignoring case") << TextBefore("select FROM t", "from") << "select ";
    // A missing marker gives an empty text here and in TextAfter, so callers cannot tell it from a
    // marker at the very edge. TextBefore_OrAll returns the whole text instead.
    QTest::newRow("TextBefore missing") << TextBefore("abc", "x") << "";
    QTest::newRow("TextAfter missing") << TextAfter("abc", "x") << "";
    QTest::newRow("TextAfter") << TextAfter("key=value=2", "=") << "value=2";
    QTest::newRow("TextBefore_OrAll missing") << TextBefore_OrAll("abc", "x") << "abc";
    // Unlike TextBefore, this helper compares letter case exactly, so the capital X is not taken
    // for the marker and nothing is cut.
    QTest::newRow("TextBefore_OrAll other case") << TextBefore_OrAll("aXb", "x") << "aXb";
    QTest::newRow("TextBefore_OrAll present") << TextBefore_OrAll("axb", "x") << "a";
    QTest::newRow("DropPrefixText") << DropPrefixText("HTTP://x", "http://") << "x";
    QTest::newRow("DropPrefixText absent") << DropPrefixText("ftp://x", "http://") << "ftp://x";
    // Ignoring case covers A to Z only. Ä and ä count as different characters, so the marker is
    // missing and the result is empty.
    QTest::newRow("non-Latin case is exact") << TextBefore("aÄb", "ä") << "";
    // Replacing ignoring case folds A-Z and a-z only, like the other helpers.
    QTest::newRow("ReplaceAllSub ignoring case leaves Ä alone")
        << ReplaceAllSub("aÄb", "ä", "x", false) << "aÄb";
    // Unicode case folding treats the long s as an s, so a search with Qt's own case-insensitive
    // option would replace it as well. Only the final plain s may change.
    QTest::newRow("ReplaceAllSub ignoring case leaves long s alone")
        << ReplaceAllSub("Maſs", "s", "x", false) << "Maſx";
    // The ß is not expanded to ss and stays. The capital SS matches and is replaced by the text as
    // given, a small s, which makes "STRAsE".
    QTest::newRow("ReplaceAllSub ignoring case folds Latin letters")
        << ReplaceAllSub("Straße STRASSE", "ss", "s", false) << "Straße STRAsE";
    // Found in exact case, cut in exact case.
    QTest::newRow("TextBefore_OrAll cuts at the exact case")
        << TextBefore_OrAll("12 REM x rem y", "rem") << "12 REM x ";
    QTest::newRow("DeleteComment cuts at the exact case")
        << TxCommentString::DeleteComment("12 REM x rem y", "rem") << "12 REM x ";
    QTest::newRow("DeleteComment keeps a line with the marker in another case")
        << TxCommentString::DeleteComment("12 REM x", "rem") << "12 REM x";
    // An empty marker cuts nothing. If it counted as found at the start of the line, the whole
    // line would be lost.
    QTest::newRow("DeleteComment empty marker")
        << TxCommentString::DeleteComment("1 // x", "") << "1 // x";
    // Decoded bytes: a surrogate without its partner is an invalid character.
    QTest::newRow("FromBytesWithBom UTF-16 lone surrogate")
        << TxStr::FromBytesWithBom(QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6))
        << QStringLiteral("\uFFFDA");
    // The size of 6 has to be given, here and in the row above, because the bytes contain zeros
    // and QByteArray would otherwise stop at the first of them.
    QTest::newRow("FromBytesWithBom UTF-16 pair kept")
        << TxStr::FromBytesWithBom(QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6))
        << QString::fromUtf8("\xF0\x9F\x98\x80");
}

void TestUtil::textCutting()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

void TestUtil::replaceAndDelete()
{
    // Deleting goes on until the text no longer holds the part. Taking "ab" out of the middle of
    // "aabb" leaves a new "ab", which goes too, so nothing remains.
    QCOMPARE(DeleteAllSub("aabb", "ab"), QString());
    QCOMPARE(DeleteAllSub("xaby", "ab"), QString("xy"));
    // Replacing, in contrast, does not look again at what it has inserted. With "a" turned into
    // "aa" a repeated search would always find another match and never finish.
    QCOMPARE(ReplaceAllSub("aaa", "a", "aa", true), QString("aaaaaa"));
    QCOMPARE(ReplaceAllSub("a-A-a", "a", "b", true), QString("b-A-b"));
    QCOMPARE(ReplaceAllSub("a-A-a", "a", "b", false), QString("b-b-b"));
    QCOMPARE(ReplaceAllSub("abc", "", "x", false), QString("abc"));
    QCOMPARE(ReplaceAllSub("abc", "b", "b", false), QString("abc"));

    // The two texts begin with a value that no split could give, so the check after the failed
    // call shows that both outputs are left alone when the separator is missing.
    QString left = "untouched";
    QString right = "untouched";
    QVERIFY(!SplitByFirst("abc", ",", left, right));
    QCOMPARE(left, QString("untouched"));
    QVERIFY(SplitByFirst("a,b,c", ",", left, right));
    QCOMPARE(left, QString("a"));
    QCOMPARE(right, QString("b,c"));

    // Every text starts with the empty text, so this is true, whereas the searching helpers in
    // markerRules_data() treat an empty text as not found.
    QVERIFY(IsLeftText("anything", ""));
    QVERIFY(IsRightText("ab", "AB"));
    QVERIFY(!IsRightText("b", "ab"));
    QVERIFY(IsSameTrimText(" \tAbc\r\n", "aBC "));
    QVERIFY(!IsSameTrimText("abc", "abd"));
    // The position counts from 1, which leaves 0 free to mean that the text is missing.
    QCOMPARE(PosIgnoreCase("B", "abc"), 2);
    QCOMPARE(PosIgnoreCase("x", "abc"), 0);
    QVERIFY(HasSubText("B", "abc", false));
    QVERIFY(!HasSubText("B", "abc", true));
    QCOMPARE(SpacesOf(3), QString("   "));
    QCOMPARE(SpacesOf(-1), QString());
}

void TestUtil::markerRules_data()
{
    // An empty marker is absent to every helper; a present one is found.
    QTest::addColumn<bool>("got");
    QTest::addColumn<bool>("expected");
    // These only receive the output of SplitByFirst. The rows look at its return value and not at
    // the parts.
    QString left;
    QString right;
    QTest::newRow("HasSubText empty, case") << HasSubText("", "abc", true) << false;
    QTest::newRow("HasSubText empty, no case") << HasSubText("", "abc", false) << false;
    // Qt's own contains() finds an empty text in any text, even in an empty one, so the helper
    // cannot simply pass the question on.
    QTest::newRow("HasSubText empty in empty") << HasSubText("", "", false) << false;
    QTest::newRow("HasSubText other case") << HasSubText("B", "abc", false) << true;
    QTest::newRow("HasSubText other case, case") << HasSubText("B", "abc", true) << false;
    QTest::newRow("PosIgnoreCase empty") << (PosIgnoreCase("", "abc") != 0) << false;
    QTest::newRow("TextBefore empty") << !TextBefore("abc", "").isEmpty() << false;
    QTest::newRow("TextAfter empty") << !TextAfter("abc", "").isEmpty() << false;
    QTest::newRow("SplitByFirst empty") << SplitByFirst("abc", "", left, right) << false;
    QTest::newRow("SplitByFirst present") << SplitByFirst("a,b", ",", left, right) << true;
}

void TestUtil::markerRules()
{
    QFETCH(bool, got);
    QFETCH(bool, expected);
    QCOMPARE(got, expected);
}

// An empty marker has a meaning of its own here. An empty first marker stands for the start of the
// text and an empty second one for its end, while a marker that is given but not found makes the
// result empty.
void TestUtil::textBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("m1");
    QTest::addColumn<QString>("m2");
    QTest::addColumn<bool>("with1");
    QTest::addColumn<bool>("with2");
    QTest::addColumn<QString>("expected");
    // The first marker matches in any letter case, and the blanks on both sides of the name stay
    // in the result, so a caller that wants the bare name has to trim it.
    QTest::newRow("table name") << "CREATE TABLE T_SYS (ID"
                                << "table"
                                << "(" << false << false << " T_SYS ";
    QTest::newRow("day of a Chinese date") << "2019年01月02日"
                                           << "月"
                                           << "日" << false << false << "02";
    QTest::newRow("first marker missing") << "abc"
                                          << "x"
                                          << "c" << false << false << "";
    QTest::newRow("second marker missing") << "abc"
                                           << "a"
                                           << "x" << false << false << "";
    QTest::newRow("empty first marker") << "abc"
                                        << ""
                                        << "c" << false << false << "ab";
    QTest::newRow("empty second marker") << "abc"
                                         << "a"
                                         << "" << false << false << "bc";
    QTest::newRow("with markers") << "[x]"
                                  << "["
                                  << "]" << true << true << "[x]";
    // With nothing between the markers the result is empty although both markers were asked for,
    // so "[]" does not come back as "[]".
    QTest::newRow("empty result no markers") << "[]"
                                             << "["
                                             << "]" << true << true << "";
}

void TestUtil::textBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, m1);
    QFETCH(QString, m2);
    QFETCH(bool, with1);
    QFETCH(bool, with2);
    QFETCH(QString, expected);
    QCOMPARE(TextBetween(text, m1, m2, with1, with2), expected);
}

void TestUtil::ansiWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Each Chinese character takes two columns and each digit one: 2 + 2 + 1 + 1 = 6.
    QTest::newRow("Chinese and digits") << "中文12" << 6;
    QTest::newRow("ASCII") << "abc 1" << 5;
    QTest::newRow("full-width digit in GBK") << "１" << 2;
    QTest::newRow("ideographic space") << "\u3000" << 2;
    QTest::newRow("Hangul outside GBK is wide") << "한" << 2;
    // This character is two code units in a QString, but the pair counts once as a wide character.
    // Counting each unit as wide would give 4.
    QTest::newRow("emoji outside the BMP") << "😀" << 2;
    QTest::newRow("CJK extension B") << "𠀀" << 2;
    // Being outside GBK does not make a character wide by itself, in contrast to the Hangul row
    // above.
    QTest::newRow("narrow symbol outside GBK") << "\u20A9" << 1;
    QTest::newRow("empty") << "" << 0;
}

void TestUtil::ansiWidth()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(AnsiWidth(text), expected);
}

void TestUtil::deleteComment()
{
    // A line that is empty after the comment is cut off is dropped together with its line break,
    // and so is a line that was empty from the start. The blank before the marker stays.
    QCOMPARE(TxStr::DeleteComment("//x\r\n\r\na // b", "//"), QString("a \r\n"));
    // CR, LF and CRLF all end a line in the input, while the output uses CRLF after every line,
    // the last one included. The line of three blanks is kept, because only a line without any
    // characters is dropped.
    QCOMPARE(TxStr::DeleteComment("a\rb\n\n   \r\nc", "--"), QString("a\r\nb\r\n   \r\nc\r\n"));
    QCOMPARE(TxStr::DeleteComment("x --Y\r\n--whole", "--"), QString("x \r\n"));
    // The version for a single line adds no line break, so a text without the marker comes back
    // unchanged.
    QCOMPARE(TxCommentString::DeleteComment("12 单价", "//"), QString("12 单价"));
    QCOMPARE(TxCommentString::DeleteComment("12 // 单价", "//"), QString("12 "));
    // The padding is counted in columns: the text is 6 wide and gets 2 blanks to reach 8. Counting
    // its 4 characters would add 4. Text wider than the target is not cut.
    QCOMPARE(PadLeft_ByAnsiWidth("中文12", 8, ' '), QString("  中文12"));
    QCOMPARE(PadLeft_ByAnsiWidth("中文12", 4, ' '), QString("中文12"));
}

void TestUtil::compareFollowsLocale()
{
    // Under a Chinese locale 李 (li) sorts before 张 (zhang) and "a" before
    // "B"; a comparison of code units would give the opposite for both.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The guard runs on every way out of the function, also when a failed QVERIFY returns early,
    // so the Chinese default cannot reach later tests.
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    QVERIFY(TxCompareASC::CompareStr("李", "张") < 0);
    QVERIFY(TxCompareASC::CompareStr("张", "李") > 0);
    QVERIFY(TxCompareASC::CompareStr("a", "B") < 0);
    QVERIFY(TxCompareASC::CompareStr("a", "b") < 0);
    QVERIFY(TxCompareASC::CompareStr("b", "a") > 0);
    QCOMPARE(TxCompareASC::CompareStr("abc", "abc"), 0);
    // Letter case still decides when nothing else differs, so a result of 0 is not given for texts
    // that differ in case only.
    QVERIFY(TxCompareASC::CompareStr("a", "A") != 0);
}

// The end of a range is midnight after its last day and does not belong to the range. "Today" on
// 15 June therefore runs from the 15th to the 16th, and a query should compare with less than the
// end.
void TestUtil::dateRanges_data()
{
    using T = TDateRangeType;
    QTest::addColumn<QDateTime>("now");
    // The type travels through the table as an int and is cast back to the enum in dateRanges().
    QTest::addColumn<int>("type");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    // The 31st is a hard day for month arithmetic, since most neighbouring months are shorter. The
    // expected month ranges begin on the 1st whatever the current day is.
    const QDateTime jan31(QDate(2020, 1, 31), QTime(15, 30));
    const QDateTime jun15(QDate(2021, 6, 15), QTime(0, 0, 1));
    QTest::newRow("today") << jun15 << int(T::dtToday) << QDate(2021, 6, 15) << QDate(2021, 6, 16);
    QTest::newRow("yesterday") << jun15 << int(T::dtYesterday) << QDate(2021, 6, 14)
                               << QDate(2021, 6, 15);
    QTest::newRow("before yesterday")
        << jun15 << int(T::dtBeforeYesterday) << QDate(2021, 6, 13) << QDate(2021, 6, 14);
    // Today counts as one of the ten days: 6 to 15 June is ten days, and the end is the midnight
    // after. The 30-day row counts the same way from 17 May.
    QTest::newRow("recent 10 days")
        << jun15 << int(T::dtRecent10Days) << QDate(2021, 6, 6) << QDate(2021, 6, 16);
    QTest::newRow("recent 30 days")
        << jun15 << int(T::dtRecent30Days) << QDate(2021, 5, 17) << QDate(2021, 6, 16);
    QTest::newRow("this month") << jan31 << int(T::dtThisMonth) << QDate(2020, 1, 1)
                                << QDate(2020, 2, 1);
    QTest::newRow("previous month over new year")
        << jan31 << int(T::dtPreMonth) << QDate(2019, 12, 1) << QDate(2020, 1, 1);
    QTest::newRow("February") << jan31 << int(T::dtMonth2) << QDate(2020, 2, 1)
                              << QDate(2020, 3, 1);
    QTest::newRow("December") << jan31 << int(T::dtMonth12) << QDate(2020, 12, 1)
                              << QDate(2021, 1, 1);
    QTest::newRow("quarter 3") << jun15 << int(T::dtQuarter3) << QDate(2021, 7, 1)
                               << QDate(2021, 10, 1);
    QTest::newRow("this year") << jun15 << int(T::dtThisYear) << QDate(2021, 1, 1)
                               << QDate(2022, 1, 1);
    QTest::newRow("previous year")
        << jun15 << int(T::dtPreYear) << QDate(2020, 1, 1) << QDate(2021, 1, 1);
    QTest::newRow("year before last")
        << jun15 << int(T::dtPreYear2) << QDate(2019, 1, 1) << QDate(2020, 1, 1);
    // The range is fixed and does not depend on the current date. Its start is the date that
    // dayNumbers_data() shows as day number 0.
    QTest::newRow("all days") << jun15 << int(T::dtAllDays) << QDate(1899, 12, 30)
                              << QDate(2100, 1, 1);
}

void TestUtil::dateRanges()
{
    QFETCH(QDateTime, now);
    QFETCH(int, type);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    const TDateTimeRange r = TxDateTime::MakeDateTimeRange(TDateRangeType(type), now);
    QCOMPARE(r.S_DateTime, QDateTime(start, QTime(0, 0)));
    QCOMPARE(r.E_DateTime, QDateTime(end, QTime(0, 0)));
}

void TestUtil::customRangeLeavesValuesAlone()
{
    const QDateTime s(QDate(2001, 2, 3), QTime(4, 5));
    const QDateTime e(QDate(2002, 2, 3), QTime(4, 5));
    // For these two types the caller's own values are the range, so the helper must not write to
    // them. The copies are made afresh for each type, so that one pass cannot hide a change made
    // in the other.
    for (TDateRangeType t : {TDateRangeType::dtCustom, TDateRangeType::dtNull}) {
        QDateTime a = s;
        QDateTime b = e;
        TxDateTime::MakeDateTimeRange(t, a, b, QDateTime::currentDateTime());
        QCOMPARE(a, s);
        QCOMPARE(b, e);
    }
}

void TestUtil::chsToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDate>("date");
    QTest::newRow("plain") << "2019年01月02日" << true << QDate(2019, 1, 2);
    // Reading stops at the 日, so a time behind the date is allowed. Nothing is allowed before the
    // year.
    QTest::newRow("with time after") << "2019年1月2日 10:30" << true << QDate(2019, 1, 2);
    QTest::newRow("month 13") << "2019年13月01日" << false << QDate();
    QTest::newRow("30 February") << "2019年02月30日" << false << QDate();
    QTest::newRow("no 日") << "2019年02月03" << false << QDate();
    QTest::newRow("day 0") << "2019年02月0日" << false << QDate();
    QTest::newRow("not a number") << "二〇一九年一月二日" << false << QDate();
    QTest::newRow("negative year") << "-5年01月02日" << false << QDate();
    // The year has to lie between 1 and 9999. The four rows from here on try each limit from both
    // sides.
    QTest::newRow("year 10000") << "10000年01月02日" << false << QDate();
    QTest::newRow("year 0") << "0000年01月02日" << false << QDate();
    QTest::newRow("year 9999") << "9999年12月31日" << true << QDate(9999, 12, 31);
    QTest::newRow("year 1") << "0001年01月01日" << true << QDate(1, 1, 1);
    // Only digits may stand between the markers. A sign or a blank is refused here and in the rows
    // below, although common integer parsing would let them pass.
    QTest::newRow("plus sign") << "+2019年01月02日" << false << QDate();
    QTest::newRow("blank before the year") << " 2019年01月02日" << false << QDate();
    QTest::newRow("blank inside the month") << "2019年 1月02日" << false << QDate();
    QTest::newRow("blank after the day") << "2019年01月2 日" << false << QDate();
}

void TestUtil::chsToDate()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QDate, date);
    // A failed call must leave the caller's date as it was. That is why the failing rows are
    // compared with this value, and the empty QDate in their table rows is never looked at.
    const QDate untouched(1999, 9, 9);
    QDate got = untouched;
    QCOMPARE(TxDateTime::ChsToDate(text, got), ok);
    QCOMPARE(got, ok ? date : untouched);
}

void TestUtil::weekNames()
{
    QCOMPARE(TxWeek::WeekDayIndexToChs_1234567(1), QString("星期一"));
    QCOMPARE(TxWeek::WeekDayIndexToChs_1234567(7), QString("星期天"));
    // A number outside 1 to 7 is not an error: the number itself is put behind the prefix.
    QCOMPARE(TxWeek::WeekDayIndexToChs_1234567(8), QString("星期8"));
    QCOMPARE(TxDateTime::ToChineseWeek(QDate(2026, 12, 13)), QString("星期天"));
    QCOMPARE(TxDateTime::ToChineseWeek(QDate(2026, 12, 14)), QString("星期一"));
}

void TestUtil::todaySuffix_data()
{
    QTest::addColumn<QDateTime>("happen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("today") << QDateTime(QDate(2019, 5, 6), QTime(14, 30))
                           << "2019-05-06 14:30 (今天)";
    // The distance is counted in calendar days and not in spans of 24 hours. Seen from 00:01, the
    // time 23:59 is only two minutes back and is still yesterday.
    QTest::newRow("yesterday late")
        << QDateTime(QDate(2019, 5, 5), QTime(23, 59)) << "2019-05-05 23:59 (昨天)";
    QTest::newRow("two days ago") << QDateTime(QDate(2019, 5, 4), QTime(0, 0))
                                  << "2019-05-04 00:00 (前天)";
    QTest::newRow("older") << QDateTime(QDate(2019, 5, 3), QTime(8, 5)) << "2019-05-03 08:05";
    // Only today and the two days before it get a suffix. A later date is shown plain, just like
    // an older one.
    QTest::newRow("future") << QDateTime(QDate(2019, 5, 7), QTime(8, 5)) << "2019-05-07 08:05";
}

void TestUtil::todaySuffix()
{
    QFETCH(QDateTime, happen);
    QFETCH(QString, expected);
    // One minute after midnight: yesterday's 23:59 is still "(昨天)".
    const QDateTime now(QDate(2019, 5, 6), QTime(0, 1));
    // Taking a second moment near the end of the same day shows that the time of day of "now" has
    // no influence on the suffix.
    const QDateTime later(QDate(2019, 5, 6), QTime(23, 59));
    QCOMPARE(TxDateTime::ToChsReadable_SuffixToday123("yyyy-mm-dd hh:nn", happen, now), expected);
    QCOMPARE(TxDateTime::ToChsReadable_SuffixToday123("yyyy-mm-dd hh:nn", happen, later), expected);
    // In these formats mm means the month after the year but the minutes after the hour, and nn in
    // the calls above always means minutes. Qt tells the two apart by letter case, so its format
    // needs MM for the month.
    QCOMPARE(TxDateTime::FormatDateTime("yyyy-mm-dd hh:mm:ss", happen),
             happen.toString("yyyy-MM-dd hh:mm:ss"));
}

void TestUtil::dayNumbers_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::newRow("zero") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("noon") << 43466.5 << QDateTime(QDate(2019, 1, 1), QTime(12, 0));
    // A quarter of a day is six hours, so .75 is 18:00 on the clock. The date lies in summer,
    // where a conversion through elapsed seconds could be an hour off in a zone with summer time.
    QTest::newRow("summer evening") << 43647.75 << QDateTime(QDate(2019, 7, 1), QTime(18, 0));
    // Below zero the fraction still counts forward from midnight. -1.25 is one day back, 29
    // December, plus a quarter of a day, 06:00; plain subtraction would give 28 December 18:00.
    QTest::newRow("before the base date") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
}

void TestUtil::dayNumbers()
{
    QFETCH(double, days);
    QFETCH(QDateTime, dateTime);
    QCOMPARE(TxDateTime::FromDayNumber(days), dateTime);
    // The way back has to give the same number. All fractions in the table are halves and
    // quarters, which a double holds exactly.
    QCOMPARE(TxDateTime::ToDayNumber(dateTime), days);
}

// ---- hardware code ------------------------------------------------------------

// The expected digests were computed apart from the program, with
//   printf '%s' "$TEXT" | iconv -f UTF-8 -t UTF-16LE | head -c $CHARS | md5sum
// where CHARS is the text's character count (half of its UTF-16LE bytes).
void TestUtil::hardwareCode_halfTextDigest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty: zero bytes") << ""
                                       << "D41D8CD98F00B204E9800998ECF8427E";
    QTest::newRow("CCC: bytes 43 00 43") << "CCC"
                                         << "992E8FD5B58A4B72FF2753D9A49E34F9";
    // The five bytes are two whole characters and the first byte of the third, so the digest
    // covers a text cut in the middle of a character. The cut goes by bytes, and rounding it to
    // whole characters would change every code of this kind.
    QTest::newRow("Chinese: 5 of 10 bytes") << "墨桐AAA"
                                            << "726AE4C36A78AAA218F8118C7B3FBB6D";
}

void TestUtil::hardwareCode_halfTextDigest()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(THardCodeUtils::HalfTextMd5(text), digest);
}

void TestUtil::hardwareCode_fromInputs()
{
    // Digests computed as above:
    //   "03/17/2019AAA" 87DA9A873DB9627A989B8726AD0F22B7 -> characters 6..9   A873
    //   "BBB"           DE6719A75AB7903001C69CD507F34E26 -> characters 12..15 7903
    //   "CCC"           992E8FD5B58A4B72FF2753D9A49E34F9 -> characters 10..17 58A4B72F
    //   CPU + "DDD"     DDB28135B3D9FA916ABA8D6CDADA1C38 -> characters 12..19 9FA916AB
    THardwareInputs in;
    // Inputs left unset add nothing, so two of the digests come from "BBB" and "CCC" alone. The
    // four pieces have 4, 4, 8 and 8 characters, which makes the 24 hex digits of the second
    // group.
    in.SystemBiosDate = "03/17/2019";
    in.CpuId = "000906EA-FFFAB203-1F8BFBFF-GENUINEINTEL";
    // The blanks around the name are there to show that it is trimmed before it goes into the
    // code.
    in.PcName = "  PC-墨桐 ";
    QCOMPARE(THardCodeUtils::HardwareCodeFrom(in),
             QString("{Kit}{A873790358A4B72F9FA916AB}{PC-墨桐}"));
    // A long name is cut to 128 characters, and the hex group stays the same because the name
    // takes no part in the digests.
    in.PcName = QString(200, QLatin1Char('n'));
    QCOMPARE(THardCodeUtils::HardwareCodeFrom(in),
             "{Kit}{A873790358A4B72F9FA916AB}{" + QString(128, QLatin1Char('n')) + "}");
}

void TestUtil::hardwareCode_machinesDifferingInNameDifferInPcNameOnly()
{
    THardwareInputs a;
    a.SystemBiosDate = "06/23/99";
    a.VideoBiosDate = "01/01/01";
    a.CpuId = THardCodeUtils::CpuIdText();
    a.PcName = "OFFICE-1";
    THardwareInputs b = a;
    b.PcName = "HOME";
    const QString codeA = THardCodeUtils::HardwareCodeFrom(a);
    const QString codeB = THardCodeUtils::HardwareCodeFrom(b);
    QVERIFY(codeA.endsWith("{OFFICE-1}"));
    QVERIFY(codeB.endsWith("{HOME}"));
    // "{OFFICE-1}" has 10 characters and "{HOME}" has 6. With these cut off, the two codes must be
    // equal.
    QCOMPARE(codeA.chopped(10), codeB.chopped(6));
    // Any machine value does change the groups.
    b.CpuId += "X";
    // The first 31 characters are "{Kit}" with 5 and the braced group with 24 + 2. Comparing only
    // these leaves out the names, which differ anyway.
    QVERIFY(THardCodeUtils::HardwareCodeFrom(b).left(31) != codeA.left(31));
}

void TestUtil::hardwareCode_thisMachine()
{
    const QString code = THardCodeUtils::GetHardwareCode_Kit();
    const QRegularExpression shape("^\\{Kit\\}\\{[0-9A-F]{24}\\}\\{(.*)\\}$");
    const QRegularExpressionMatch m = shape.match(code);
    QVERIFY2(m.hasMatch(), qPrintable(code));
    // The computer name may itself contain braces. The pattern allows for that, since its last
    // group runs up to the final brace of the code.
    QCOMPARE(m.captured(1), QSysInfo::machineHostName().left(128).trimmed());
    // The same every time it is asked.
    QCOMPARE(THardCodeUtils::GetHardwareCode_Kit(), code);
#if defined(__i386__) || defined(__x86_64__)
    const QString cpu = THardCodeUtils::CpuIdText();
    // The expected shape is three groups of 8 hex digits and 12 further characters without small
    // letters, as in "GENUINEINTEL". The check is compiled for x86 processors only.
    QVERIFY2(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}-[^a-z]{12}$")
                 .match(cpu)
                 .hasMatch(),
             qPrintable(cpu));
#endif
}

// None of these tests needs a window, so a core application without a display is enough. The moc
// file has to be included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestUtil)
#include "tst_util.moc"
