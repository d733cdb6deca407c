// The memo page as a user works it: typing and the delayed calculation, the
// error display, the tool-bar commands, the sort dialog, the line tools, 详情,
// files dropped on the memo, and the page inside the real main window keeping
// its text across runs.

#include "appcore/global_objects.h"
#include "data/sys_record.h"
#include "drop_event.h"
#include "gui_test_base.h"
#include "shell/frames/frame_tabs.h"
#include "shell/main_form.h"
#include "shell/startup_database.h"
#include "sum/input_values_text.h"
#include "sum/memo_text_tools.h"
#include "sum/number_lines.h"
#include "sum/sum_format.h"
#include "sum/ui/busy_run.h"
#include "sum/ui/dlg_memo_sort.h"
#include "sum/ui/dlg_sum_statistics.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/memo_input_frame.h"
#include "sum/ui/memo_page.h"
#include "util/number_text.h"
#include "widgets/hint_panel.h"

#include <QAccessible>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Expected texts use CRLF throughout, because the line tools and the editor give back CRLF
// whatever breaks went in.
const QString kCrLf = QStringLiteral("\r\n");

// Puts a break after the last line too, so Lines({"1", "2"}) is "1\r\n2\r\n". The align and group
// tools end their result the same way, even when the input has no final break.
QString Lines(const QStringList& ALines)
{
    QString s;
    for (const QString& l : ALines)
        s += l + kCrLf;
    return s;
}

// A missing panel and a hidden one both give the empty string, so comparing with QString() means
// "no hint is showing" and does not tell the two apart.
QString HintText(QWidget* AControl)
{
    THintPanel* p = TxHintPanel::FindHintPanel(AControl);
    return p && p->isVisible() ? p->Text() : QString();
}

// Finds an item by its exact caption, so a changed menu caption must be changed in the tests as
// well. Gives null when nothing matches.
QAction* MoreItem(TMemoInputFrame* AFrame, const QString& ACaption)
{
    for (QAction* a : AFrame->PopupMenu_More->actions())
        if (a->text() == ACaption)
            return a;
    return nullptr;
}

} // namespace

// QtTest runs init and cleanup around each test function and each data row, so every case starts
// with a fresh window and an empty memo. Calculations come after a delay; tests therefore watch
// FCalculations, or poll with the QTRY macros, instead of reading results straight after an edit.
// A modal dialog blocks the call that opens it, so the code that works the dialog is queued with a
// zero timer beforehand.
class TestSumUi : public TGuiTestBase
{
    Q_OBJECT

private:
    // Owns the memo frame through Qt parenthood: resetting it deletes FMemo as well.
    std::unique_ptr<QWidget> FHost;
    // Valid only while FHost lives. A test that resets FHost itself must not touch this pointer
    // afterwards.
    TMemoInputFrame* FMemo = nullptr;
    // Number of SumDisplayed signals since init. A fresh frame starts at 0, so the first edit of a
    // test can be awaited as exactly 1.
    int FCalculations = 0;

    // Sets the memo's text and waits for the calculation it starts.
    void SetTextAndWait(const QString& AText);

private slots:
    void init() override;
    void cleanup() override;

    void alignLeft_data();
    void alignLeft();
    void alignRight_data();
    void alignRight();
    void groupN_data();
    void groupN();
    void memoDesc();

    void sums_data();
    void sums();
    void typing_oneCalculationPerPause();
    void errorLines_redTextFooterHintAndMarks();
    void pastedNul_keepsEveryLineAndNamesItsLine();
    void longLine_shownCutKeptAndEditedWhole_data();
    void longLine_shownCutKeptAndEditedWhole();
    void locateError_walksBadLinesAndWraps();
    void longErrorList_isCutInMessages();
    void formatCommands_data();
    void formatCommands();
    void alignToggle_rightThenLeft();
    void alignRight_rightEdgesMeetOnScreen();
    void clearAndCopy();
    void demoData();
    void morePopupPos_data();
    void morePopupPos();
    void inputMethod_andAccessibility();
    void largeText_alignRunsOffTheGuiThreadWithTheSameResult();

    void statistics_buttonDialogAndCopy();
    void droppedFiles_data();
    void droppedFiles();
    void droppedText_stillGoesWhereItIsDropped();

    void sortDialog_sortsSwitchesAndConfirms();
    void sortDialog_cancelLeavesMemo();

    void page_restoresSumsAndStoresText();
};

void TestSumUi::init()
{
    // The base is set up first, and cleanup goes in reverse: the widgets are destroyed before the
    // base is torn down.
    TGuiTestBase::init();
    FHost = std::make_unique<QWidget>();
    FHost->resize(700, 500);
    auto* layout = new QVBoxLayout(FHost.get());
    FMemo = new TMemoInputFrame(FHost.get());
    layout->addWidget(FMemo);
    // One test object serves all functions and rows, so the count of the previous case has to be
    // cleared here.
    FCalculations = 0;
    connect(FMemo, &TSumInputFrame::SumDisplayed, this, [this]() { ++FCalculations; });
    FHost->show();
    // Visibility checks, focus and simulated input need a window that is really on screen. A
    // failure here makes QtTest skip the test function.
    QVERIFY(QTest::qWaitForWindowExposed(FHost.get()));
}

void TestSumUi::cleanup()
{
    FHost.reset();
    TGuiTestBase::cleanup();
}

void TestSumUi::SetTextAndWait(const QString& AText)
{
    // Taking the count first and waiting for it to rise lets this be used at any point of a test,
    // however many calculations came before. A timeout returns from this helper only; the calling
    // test carries on to its own checks.
    const int before = FCalculations;
    FMemo->editor->setText(AText);
    QTRY_VERIFY(FCalculations > before);
}

// ---- line tools --------------------------------------------------------------

void TestSumUi::alignLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trimmed, two blanks")
        << " 1\t\r\n  22  \n数字" << Lines({"  1", "  22", "  数字"});
    // A line holding only a blank comes out empty, not as the two-blank indent, and the final
    // break does not add another line.
    QTest::newRow("empty lines stay") << "1\r\n\r\n \r\n2\r\n" << Lines({"  1", "", "", "  2"});
    QTest::newRow("lone CR splits") << "1\r2" << Lines({"  1", "  2"});
    // The NUL is appended as a QChar because a QString made from a C string ends at the first NUL.
    // The blank behind it is trimmed, while the NUL itself stays.
    QTest::newRow("NUL kept, not trimmed")
        << QString("1\n2") + QChar(0) + " \n3" << Lines({"  1", QString("  2") + QChar(0), "  3"});
    // Empty input gives empty output, not a single line break.
    QTest::newRow("empty text") << ""
                                << "";
}

void TestSumUi::alignLeft()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TMyUtils::GetText_AlignLeft(text), expected);
}

void TestSumUi::alignRight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Widths 1, 2 and 4 pad to 6.
    QTest::newRow("1 / 22 / 数字") << "1\r\n22\r\n数字" << Lines({"     1", "    22", "  数字"});
    // With the question marks and outer blanks gone the lines are 12 and 3. The widest is 2, plus
    // the indent of 2 makes 4 columns, so 3 gets three blanks.
    QTest::newRow("? removed before measuring") << "?12?\r\n 3 \r\n" << Lines({"  12", "   3"});
    // The widest line sets 2 + 2 = 4 columns, but the empty line is not padded to them.
    QTest::newRow("empty lines stay empty") << "5\r\n\r\n55" << Lines({"   5", "", "  55"});
    // The emoji counts as two columns: two blanks and the emoji fill 4, so 1 needs three blanks.
    QTest::newRow("outside GBK by East Asian width") << QString("😀\r\n1") << Lines({"  😀", "   1"});
}

void TestSumUi::alignRight()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TMyUtils::GetText_AlignRight(text), expected);
}

void TestSumUi::groupN_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    // Two empty lines follow each full group, here after 2 and after 4. The 5 leaves its group
    // unfinished and gets no gap.
    QTest::newRow("1..5 by 2") << "1\r\n2\r\n3\r\n4\r\n5" << 2
                               << Lines({"1", "2", "", "", "3", "4", "", "", "5"});
    // Empty lines are taken out before counting. The five numbers regroup as 1, 2, 3, then a gap,
    // then 4 and 5.
    QTest::newRow("regrouping drops old gaps") << Lines({"1", "2", "", "", "3", "4", "", "", "5"})
                                               << 3 << Lines({"1", "2", "3", "", "", "4", "5"});
    QTest::newRow("不分组 removes empty lines") << "1\r\n\r\n2\r\n\r\n" << 0 << Lines({"1", "2"});
    // Without grouping only truly empty lines go; a line with a blank in it survives. With
    // grouping such a line is dropped, as the next row shows.
    QTest::newRow("不分组 keeps blank-only lines") << "1\r\n \r\n2" << 0 << Lines({"1", " ", "2"});
    // The blank-only line is counted second but not written, and no gap appears at its place. That
    // makes 3 the fourth line, which completes the second group, so the gap follows it although
    // nothing comes after.
    QTest::newRow("blank-only line takes a place")
        << "1\r\n \r\n2\r\n3" << 2 << Lines({"1", "2", "3", "", ""});
    // Two lines do not fill a group of ten, so no gap is added. Leading blanks and comments pass
    // through untouched.
    QTest::newRow("lines kept unchanged") << " 1 // a\r\n2" << 10 << Lines({" 1 // a", "2"});
}

void TestSumUi::groupN()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(TMyUtils::GetText_GroupN(text, n), expected);
}

void TestSumUi::memoDesc()
{
    // Lines are joined with the full-width comma, empty ones are skipped, and a comment stays part
    // of its line.
    QCOMPARE(TxInputValuesText::GetMemoDesc("1\r\n\r\n2 // x"), QString("1，2 // x"));
    // Question marks and outer blanks are stripped first, so the line holding only a question mark
    // becomes empty and vanishes instead of leaving a double comma.
    QCOMPARE(TxInputValuesText::GetMemoDesc(" ?a? \r\n ? \r\nb"), QString("a，b"));
    QCOMPARE(TxInputValuesText::GetMemoDesc(""), QString());
}

// ---- the memo frame ----------------------------------------------------------

void TestSumUi::sums_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("error");
    // "." and "," are read in the editor's UTF-8 text; "٫" by the UTF-16 parser.
    for (const QString sep : {".", ",", "٫"}) {
        const QString n15 = "1" + sep + "5";
        // One text holds CRLF, a lone CR, LF and empty lines at the end. It must still count three
        // numbers: 1.5 + 2 + 3 = 6.5.
        QTest::addRow("%s mixed breaks", qPrintable(sep)) << sep << n15 + "\r\n2\r3 // x\n\n"
                                                          << "共  3 个有效数据，合计："
                                                          << "6" + sep + "5"
                                                          << "";
        QTest::addRow("%s bad lines", qPrintable(sep))
            << sep << "1\r\n1 000\r\n１\r\n" + n15 + "\r\n" + n15 + n15 << ""
            << ""
            << "第2、3、5行发现无效数字，请检查！";
        // The 2 alone would be valid; the NUL behind it is what makes the line bad.
        QTest::addRow("%s NUL line", qPrintable(sep))
            << sep << QString("1\n2") + QChar(0) + "\n" + n15 << ""
            << ""
            << "第2行发现无效数字，请检查！";
        // Behind the comment mark a NUL does no harm, so both lines count: 1 + 1.5 = 2.5.
        QTest::addRow("%s NUL in a comment", qPrintable(sep))
            << sep << QString("1 // ") + QChar(0) + "\n" + n15 << "共  2 个有效数据，合计："
            << "2" + sep + "5"
            << "";
        // The sum must read 0.3. Adding the two as doubles and printing at full precision would
        // give 0.30000000000000004.
        QTest::addRow("%s exact sum", qPrintable(sep)) << sep << "0" + sep + "1\r\n0" + sep + "2"
                                                       << "共  2 个有效数据，合计："
                                                       << "0" + sep + "3"
                                                       << "";
    }
}

void TestSumUi::sums()
{
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(QString, header);
    QFETCH(QString, sum);
    QFETCH(QString, error);
    // The separator outlives this row, so it is put back before the first check: a failing check
    // returns at once and would leave it set for the tests that follow.
    TxNumberFormat::SetDecimalSeparator(separator.at(0));
    SetTextAndWait(text);
    TxNumberFormat::ResetDecimalSeparator();
    // The footer shows either the summary or the error, so an empty error column decides which of
    // the two is checked.
    if (error.isEmpty()) {
        QVERIFY(!FMemo->GetErrorPanelVisible());
        QCOMPARE(FMemo->lblSumHeader->text(), header);
        QCOMPARE(FMemo->EditSumValue->text(), sum);
    } else {
        QVERIFY(FMemo->GetErrorPanelVisible());
        QCOMPARE(FMemo->lblError->text(), error);
    }
}

void TestSumUi::typing_oneCalculationPerPause()
{
    FMemo->editor->setFocus();
    // Both keys arrive without a pause between them, so together they may start only one
    // calculation.
    QTest::keyClicks(FMemo->editor, "12");
    QTRY_COMPARE(FCalculations, 1);
    // QTRY_COMPARE is satisfied the moment the count reaches 1. Without this further wait a
    // second, late calculation would go unnoticed.
    QTest::qWait(60);
    QCOMPARE(FCalculations, 1); // the burst made one calculation
    QCOMPARE(FMemo->lblSumHeader->text(), QString("共  1 个有效数据，合计："));
    QCOMPARE(FMemo->EditSumValue->text(), QString("12"));

    // A pause after each key: one calculation each.
    QTest::keyClick(FMemo->editor, Qt::Key_Return);
    // The line break alone is a change of the text and is calculated, even though it adds no
    // number.
    QTRY_COMPARE(FCalculations, 2);
    QTest::keyClicks(FMemo->editor, "3");
    QTRY_COMPARE(FCalculations, 3);
    QCOMPARE(FMemo->editor->text(), QString("12\r\n3"));
    QCOMPARE(FMemo->EditSumValue->text(), QString("15"));
    QCOMPARE(FMemo->SumResult().NumberCount, 2);
    QCOMPARE(FMemo->InputValuesText(), QString("12\r\n3"));
}

void TestSumUi::errorLines_redTextFooterHintAndMarks()
{
    SetTextAndWait("1\r\nx\r\n2");
    QVERIFY(FMemo->GetErrorPanelVisible());
    QVERIFY(!FMemo->pnlFooterSummary->isVisible());
    QCOMPARE(FMemo->lblError->text(), QString("第2行发现无效数字，请检查！"));
    QCOMPARE(FMemo->lblError->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(FMemo->editor->TextColor(), QColor(Qt::red));
    QCOMPARE(HintText(FMemo->editor), QString("第2行发现无效数字！"));
    QCOMPARE(TxHintPanel::FindHintPanel(FMemo->editor)->IconIndex(), 48);
    // Marks, caret and editor lines count from 0, while the messages and ErrorRows count from 1:
    // line index 1 is reported as 2.
    QVERIFY(FMemo->editor->IsLineMarked(1));
    QVERIFY(!FMemo->editor->IsLineMarked(0) && !FMemo->editor->IsLineMarked(2));
    QVERIFY(FMemo->btnLocateError->isVisible());
    QVERIFY(!FMemo->SumResult().IsSuccess);
    QCOMPARE(FMemo->SumResult().ErrorRows, QString("2"));

    // Deleting x: black again, count 2 and sum 3, the hint closed.
    FMemo->editor->setSelection(1, 0, 2, 0);
    FMemo->editor->setFocus();
    QTest::keyClick(FMemo->editor, Qt::Key_Delete);
    QTRY_VERIFY(!FMemo->GetErrorPanelVisible());
    // The selection ran to the start of the next line, so the x went together with its break and
    // no empty line remains between the numbers.
    QCOMPARE(FMemo->editor->text(), QString("1\r\n2"));
    QCOMPARE(FMemo->editor->TextColor(), QColor(Qt::black));
    QCOMPARE(FMemo->lblSumHeader->text(), QString("共  2 个有效数据，合计："));
    QCOMPARE(FMemo->EditSumValue->text(), QString("3"));
    QCOMPARE(HintText(FMemo->editor), QString());
    // Index 1 is now the line with the 2, which moved up into the place of the bad line. The mark
    // must not be left behind on it.
    QVERIFY(!FMemo->editor->IsLineMarked(1));
    QVERIFY(!FMemo->btnLocateError->isVisible());
}

void TestSumUi::pastedNul_keepsEveryLineAndNamesItsLine()
{
    const QChar nul(0);
    // The pasted text has bare LF breaks, so the paste has to convert them as well as carry the
    // NUL across.
    QGuiApplication::clipboard()->setText(QString("1\n2") + nul + "3\n4\n");
    FMemo->editor->setFocus();
    QTest::keyClick(FMemo->editor, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(FCalculations, 1);
    // Every line is there, with the editor's line ends, and the NUL's line
    // is the one bad line.
    const QString whole = QString("1\r\n2") + nul + "3\r\n4\r\n";
    QCOMPARE(FMemo->editor->text(), whole);
    QCOMPARE(FMemo->InputValuesText(), whole);
    QCOMPARE(FMemo->lblError->text(), QString("第2行发现无效数字，请检查！"));
    QVERIFY(FMemo->editor->IsLineMarked(1));
    // Three lines of content, plus the empty one after the final break.
    QCOMPARE(FMemo->editor->lines(), 4);

    // One undo step takes the paste back.
    QTest::keyClick(FMemo->editor, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(FMemo->editor->IsEmptyText());
}

namespace {

// What the user does once the long line is in the memo. The data rows carry the value as an int,
// and the test switches on it.
enum TLongLineEdit
{
    CopyAll,
    TypeAtShownEnd,
    TypeAtLineStart,
    DeleteAll,
    PasteInFirstLine
};

// A valid number far longer than the editor shows of a line.
QString LongNumber()
{
    // ASCII only, so characters equal bytes: with the leading "0." the line is 5002 bytes longer
    // than the part that is shown.
    return "0." + QString(int(TMemoEditor::kShownLineBytes) + 5000, '2');
}

} // namespace

void TestSumUi::longLine_shownCutKeptAndEditedWhole_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("after"); // the whole text afterwards
    QTest::addColumn<int>("count");
    const QString n = LongNumber();
    QTest::newRow("复制 copies the whole text") << int(CopyAll) << "5\r\n" + n + "\r\n7" << 3;
    // The caret stands behind the last visible digit, yet the 3 has to land after the hidden
    // digits and not in the middle of the number.
    QTest::newRow("a key at the shown end types at the line's end")
        << int(TypeAtShownEnd) << "5\r\n" + n + "3\r\n7" << 3;
    // The minus turns the line into a negative number, which is still valid, so the count stays at
    // 3.
    QTest::newRow("a key at the line's start")
        << int(TypeAtLineStart) << "5\r\n-" + n + "\r\n7" << 3;
    // Selecting everything covers the hidden digits too; if they were left behind, the text would
    // not be empty.
    QTest::newRow("select all and delete") << int(DeleteAll) << "" << 0;
    // The 0 goes behind the 5 and makes 50. An edit on another line must not reduce the long line
    // to its shown part.
    QTest::newRow("paste elsewhere keeps the long line")
        << int(PasteInFirstLine) << "50\r\n" + n + "\r\n7" << 3;
}

void TestSumUi::longLine_shownCutKeptAndEditedWhole()
{
    QFETCH(int, edit);
    QFETCH(QString, after);
    QFETCH(int, count);
    TMemoEditor* memo = FMemo->editor;
    const QString whole = "5\r\n" + LongNumber() + "\r\n7";
    QGuiApplication::clipboard()->setText(whole);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(FCalculations, 1);
    // The whole text counts; the editor shows the long line cut.
    QCOMPARE(memo->text(), whole);
    QCOMPARE(FMemo->lblSumHeader->text(), QString("共  3 个有效数据，合计："));
    // From here on the shown and the real text differ: text() returns the whole, while Scintilla
    // messages see only the cut line.
    QVERIFY(memo->IsShownCut());
    QCOMPARE(memo->lines(), 3);
    // Scintilla's line length includes the line end, hence the 2 for CR and LF.
    QCOMPARE(memo->SendScintilla(QsciScintillaBase::SCI_LINELENGTH, 1UL),
             TMemoEditor::kShownLineBytes + 2);

    switch (edit) {
    case CopyAll:
        QTest::mouseClick(FMemo->btnCopy, Qt::LeftButton);
        // The clipboard must receive the digits that are not shown as well.
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);
        break;
    case TypeAtShownEnd:
        // The line end position lies before the CRLF, that is, right behind the last digit shown.
        memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                            memo->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 1UL));
        QTest::keyClick(memo, Qt::Key_3);
        break;
    case TypeAtLineStart:
        memo->setCursorPosition(1, 0);
        QTest::keyClick(memo, Qt::Key_Minus);
        break;
    case DeleteAll:
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Delete);
        break;
    case PasteInFirstLine:
        QGuiApplication::clipboard()->setText("0");
        memo->setCursorPosition(0, 1);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        break;
    }
    QCOMPARE(memo->text(), after);
    // Copying changes no text, so there is no second calculation to wait for.
    if (edit != CopyAll)
        QTRY_COMPARE(FCalculations, 2);
    // The count is padded to two columns: 3 becomes " 3", and with the fixed blank before it two
    // blanks appear. The literal headers in the other tests have two blanks for the same reason.
    QCOMPARE(FMemo->lblSumHeader->text(), QString("共 %1 个有效数据，合计：").arg(count, 2));
}

void TestSumUi::locateError_walksBadLinesAndWraps()
{
    SetTextAndWait("a\r\n1\r\nb\r\n2\r\nc");
    QCOMPARE(FMemo->lblError->text(), QString("第1、3、5行发现无效数字，请检查！"));
    FMemo->editor->setCursorPosition(0, 0);
    QList<int> visited;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(FMemo->btnLocateError, Qt::LeftButton);
        visited << FMemo->editor->CaretLine();
    }
    QCOMPARE(visited, (QList<int>{2, 4, 0, 2}));
}

void TestSumUi::longErrorList_isCutInMessages()
{
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += "x\r\n";
    SetTextAndWait(text);
    // 5000 row numbers need 4999 separators between them, so the result still holds every row.
    QCOMPARE(FMemo->SumResult().ErrorRows.count(QChar(0x3001)), 4999); // kept whole
    const QString footer = FMemo->lblError->text();
    QVERIFY2(footer.startsWith("第1、2、3、") && footer.endsWith("、…行发现无效数字，请检查！"),
             qPrintable(footer));
    // Uncut, the numbers 1 to 5000 take 18893 digits and 4999 separators, nearly 24000 characters
    // in one label.
    QVERIFY(footer.size() < 700);
    QVERIFY(HintText(FMemo->editor).endsWith("、…行发现无效数字！"));
}

void TestSumUi::formatCommands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("分组（2行一组）")
        << "分组（2行一组）"
        << "1\r\n2\r\n3\r\n4\r\n5" << Lines({"1", "2", "", "", "3", "4", "", "", "5"});
    // No gap is added to an unfinished group, but the result gains a final break. So this row
    // changes the text too, which formatCommands relies on when it waits for a calculation.
    QTest::newRow("分组（5行一组）") << "分组（5行一组）"
                                     << "1\r\n2" << Lines({"1", "2"});
    QTest::newRow("不分组") << "不分组"
                            << "1\r\n\r\n2\r\n"
                            << Lines({"1", "2"});
    QTest::newRow("右对齐") << "右对齐"
                            << "1\r\n22\r\n数字" << Lines({"     1", "    22", "  数字"});
    QTest::newRow("左对齐") << "左对齐"
                            << "   1\r\n 22" << Lines({"  1", "  22"});
}

void TestSumUi::formatCommands()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    SetTextAndWait(text);
    QAction* action = MoreItem(FMemo, item);
    QVERIFY(action);
    action->trigger();
    // The new text is there as soon as the command returns; only the sum comes later. That is why
    // the count can be read after the trigger and still be seen to rise.
    QCOMPARE(FMemo->editor->text(), expected);
    // The change is summed as any other.
    const int before = FCalculations;
    QTRY_VERIFY(FCalculations > before);

    // An unchanged result leaves the memo alone: no change, no calculation.
    QTest::qWait(50);
    const int settled = FCalculations;
    // The memo already holds the formatted text, and each of these commands gives the same result
    // again when run on its own output.
    action->trigger();
    // Leaves time for a calculation that should not come; comparing at once would pass in any
    // case.
    QTest::qWait(60);
    QCOMPARE(FCalculations, settled);
}

void TestSumUi::alignToggle_rightThenLeft()
{
    SetTextAndWait("1\r\n22\r\n数字");
    QTest::mouseClick(FMemo->btnAlignAndGroup, Qt::LeftButton);
    QCOMPARE(FMemo->editor->text(), Lines({"     1", "    22", "  数字"}));
    // Both start at -1 so that the zeros below must come from the editor: after formatting, the
    // caret stands at the start of the text.
    int line = -1, index = -1;
    FMemo->editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 0);
    QCOMPARE(index, 0);
    QVERIFY(!FMemo->editor->hasSelectedText());
    // The same button alternates: the first click aligned right, this one aligns left.
    QTest::mouseClick(FMemo->btnAlignAndGroup, Qt::LeftButton);
    QCOMPARE(FMemo->editor->text(), Lines({"  1", "  22", "  数字"}));
}

void TestSumUi::alignRight_rightEdgesMeetOnScreen()
{
    SetTextAndWait("1\r\n22\r\n数字\r\n1234567");
    QTest::mouseClick(FMemo->btnAlignAndGroup, Qt::LeftButton);
    // The text ends with a break, which would otherwise give a fifth, empty piece.
    const QStringList lines = FMemo->editor->text().split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // Widths as the editor draws them, in its own font.
    QList<long> widths;
    // Each line is padded to 7 + 2 = 9 columns: eight blanks before 1, five before 数字. Pixel
    // widths agree only if the editor's font draws a Chinese character exactly as wide as two
    // blanks, which a comparison of the text cannot show.
    for (const QString& line : lines)
        widths << FMemo->editor->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                               QsciScintillaBase::STYLE_DEFAULT,
                                               line.toUtf8().constData());
    // If nothing could be measured, all widths would be 0 and the comparison below would pass
    // without proving anything.
    QVERIFY2(widths.at(3) > 0, qPrintable(lines.join('|')));
    for (int i = 0; i < 3; ++i)
        QVERIFY2(widths.at(i) == widths.at(3), qPrintable(QString("%1: %2 px, %3: %4 px")
                                                              .arg(lines.at(i))
                                                              .arg(widths.at(i))
                                                              .arg(lines.at(3))
                                                              .arg(widths.at(3))));
    // The rest of the page keeps the program's font.
    QCOMPARE(FMemo->lblSumHeader->font().family(), QApplication::font().family());
}

void TestSumUi::clearAndCopy()
{
    // Copying an empty memo does nothing.
    QGuiApplication::clipboard()->setText("before");
    QTest::mouseClick(FMemo->btnCopy, Qt::LeftButton);
    // The marker text is still there, so the button did not write to the clipboard at all, not
    // even an empty string.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    QCOMPARE(HintText(FMemo->editor), QString());

    SetTextAndWait("1\r\n2 // 备注\r\n");
    QTest::mouseClick(FMemo->btnCopy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("1\r\n2 // 备注\r\n"));
    // Copying also leaves the whole text selected.
    QCOMPARE(FMemo->editor->selectedText(), FMemo->editor->text());
    QCOMPARE(HintText(FMemo->editor), QString("成功复制到剪贴板！"));
    QCOMPARE(TxHintPanel::FindHintPanel(FMemo->editor)->IconIndex(), 64);

    QTest::mouseClick(FMemo->btnClear, Qt::LeftButton);
    QVERIFY(FMemo->editor->IsEmptyText());
    // The click went to the button, yet the user can type on at once because the editor has the
    // focus afterwards.
    QVERIFY(FMemo->editor->hasFocus());
    QCOMPARE(HintText(FMemo->editor), QString("已经清空！"));
    // Clearing goes through the same delayed calculation as typing, so the footer is polled. Once
    // the header is right, the sum can be read directly.
    QTRY_COMPARE(FMemo->lblSumHeader->text(), QString("共  0 个有效数据，合计："));
    QCOMPARE(FMemo->EditSumValue->text(), QString("0"));
}

void TestSumUi::demoData()
{
    SetTextAndWait("7");
    // "No" keeps the text.
    TMsgBoxSeam::SetNextAnswer(7);
    QTest::mouseClick(FMemo->btnInputDemo, Qt::LeftButton);
    QCOMPARE(FMemo->editor->text(), QString("7"));
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Text, QString("清空当前内容，填写示范数据？"));
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Icon, QMessageBox::Question);

    // The answer is set before the click because the question is asked while the click is being
    // handled.
    TMsgBoxSeam::SetNextAnswer(6);
    QTest::mouseClick(FMemo->btnInputDemo, Qt::LeftButton);
    QCOMPARE(FMemo->editor->text(),
             Lines({"100", "200", "300", "400", "500", "600", "700", "800", "900"}));
    // The nine values from 100 to 900 add up to 4500.
    QTRY_COMPARE(FMemo->EditSumValue->text(), QString("4500"));
    QCOMPARE(FMemo->lblSumHeader->text(), QString("共  9 个有效数据，合计："));

    // A memo of blanks is filled without asking.
    SetTextAndWait(" \r\n\t");
    QTest::mouseClick(FMemo->btnInputDemo, Qt::LeftButton);
    // Still the two questions from before; the blank memo did not bring up a third.
    QCOMPARE(TMsgBoxSeam::Shown().size(), 2);
    QTRY_COMPARE(FMemo->EditSumValue->text(), QString("4500"));
}

void TestSumUi::morePopupPos_data()
{
    QTest::addColumn<QRect>("button");
    QTest::addColumn<int>("screenRight");
    QTest::addColumn<QPoint>("expected");
    // Menu 150 wide; the button at x 100, 40 wide, bottom at 130.
    QTest::newRow("room: below the left edge")
        << QRect(100, 100, 40, 30) << 1280 << QPoint(100, 130);
    // The button ends at 1190 + 40 = 1230, which leaves 1280 - 1230 = 50. What decides is this
    // room to the right of the button, not the width of the menu.
    QTest::newRow("exactly 50 left") << QRect(1190, 100, 40, 30) << 1280 << QPoint(1190, 130);
    // The button ends at 1231 and leaves 49, so the menu's right edge is set to the button's: 1231
    // - 150 = 1081.
    QTest::newRow("49 left: right-aligned")
        << QRect(1191, 100, 40, 30) << 1280 << QPoint(1081, 130);
}

void TestSumUi::morePopupPos()
{
    QFETCH(QRect, button);
    QFETCH(int, screenRight);
    QFETCH(QPoint, expected);
    // The position is worked out from plain numbers, so the edge cases need neither a real screen
    // nor an open menu.
    QCOMPARE(TSumInputFrame::DropDownPos(button, screenRight, 150), expected);
}

void TestSumUi::inputMethod_andAccessibility()
{
    FMemo->editor->setFocus();
    // Text still being composed is not part of the memo. If it were, "yi" would remain beside the
    // committed characters below.
    QInputMethodEvent preedit("yi", {});
    QCoreApplication::sendEvent(FMemo->editor, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("一二"));
    QCoreApplication::sendEvent(FMemo->editor, &commit);
    QCOMPARE(FMemo->editor->text(), QString("一二"));
    QTRY_COMPARE(FMemo->lblError->text(), QString("第1行发现无效数字，请检查！"));

    // Each control must give screen readers a name; a failure prints the object name of the
    // control that lacks one.
    for (QWidget* w : std::initializer_list<QWidget*>{
             FMemo->editor, FMemo->EditSumValue, FMemo->btnClear, FMemo->btnCopy,
             FMemo->btnAlignAndGroup, FMemo->btnInputDemo, FMemo->btnMore, FMemo->btnSaveResult,
             FMemo->lblError}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(iface && !iface->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
    }
    QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(FMemo->editor);
    QCOMPARE(memo->text(QAccessible::Name), QString("数字输入框"));
    // Besides its name the editor must offer its content through the text interface, and that
    // content must match the memo.
    QVERIFY(memo->textInterface());
    QCOMPARE(memo->textInterface()->text(0, memo->textInterface()->characterCount()),
             QString("一二"));
}

void TestSumUi::largeText_alignRunsOffTheGuiThreadWithTheSameResult()
{
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += QString::number(i * 7 % 1000) + QStringLiteral(".5\r\n");
    // Checks the precondition: a text below the threshold would not exercise the path this test is
    // about.
    QVERIFY(text.size() > TxBusyRun::kThreshold);
    SetTextAndWait(text);
    // Timers keep firing (the window repaints) while the work runs elsewhere.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks]() { ++ticks; });
    // A zero interval fires on each pass of the event loop. The test runs no loop of its own
    // between here and stop(), so any tick shows that events were handled while the command was
    // running.
    ticker.start(0);
    QAction* right = MoreItem(FMemo, "右对齐");
    right->trigger();
    ticker.stop();
    // The same function called directly gives the expected text, so both ways must agree exactly.
    QCOMPARE(FMemo->editor->text(), TMyUtils::GetText_AlignRight(text));
    QVERIFY(ticks > 0);
}

// ---- 详情 and dropped files ----------------------------------------------------

void TestSumUi::statistics_buttonDialogAndCopy()
{
    // Four numbers, with a comment and an empty line that must not count. Sum 7, mean 7 / 4 =
    // 1.75; sorted they are -0.5, 1, 2.5, 4, so the median is (1 + 2.5) / 2, also 1.75.
    SetTextAndWait("4\r\n1 // a\r\n\r\n2.5\r\n-0.5\r\n");
    QVERIFY(FMemo->btnStat->isVisible());
    QCOMPARE(FMemo->btnStat->text(), QString("详情"));
    QStringList shown;
    QString copied;
    F->Watchdog.Expecting = true;
    // Queued before the click, because the click returns only after the dialog is closed. The code
    // runs inside the dialog's event loop and has to press OK at the end, or the test would hang
    // there.
    QTimer::singleShot(0, this, [&]() {
        auto* dlg = qobject_cast<TDlgSumStatistics*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QString("详情"));
        for (QLineEdit* edit : dlg->Edits) {
            QVERIFY(edit->isVisible() && edit->isReadOnly());
            shown << edit->accessibleName() + "=" + edit->text();
        }
        // A known text beforehand proves that what is read back was put there by the button.
        QGuiApplication::clipboard()->setText("before");
        QTest::mouseClick(dlg->btnCopy, Qt::LeftButton);
        copied = QGuiApplication::clipboard()->text();
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(FMemo->btnStat, Qt::LeftButton);
    F->Watchdog.Expecting = false;
    QCOMPARE(shown, (QStringList{"个数=4", "合计=7", "平均值=1.75", "最小值=-0.5", "最大值=4",
                                 "中位数=1.75"}));
    // Name and value are separated by a tab and every row ends with CRLF, the last one included.
    QCOMPARE(copied, QString("个数\t4\r\n合计\t7\r\n平均值\t1.75\r\n最小值\t-0.5\r\n"
                             "最大值\t4\r\n中位数\t1.75\r\n"));

    // It goes with the summary footer.
    SetTextAndWait("x");
    QVERIFY(!FMemo->btnStat->isVisible());
}

void TestSumUi::droppedFiles_data()
{
    // The memo's text and caret (line, index), the files dropped (UTF-8
    // unless they say otherwise), the text after, and the start of the
    // refusal shown.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("refusal");
    // The caret is at the start of the second line. The file's LF breaks become CRLF, and its own
    // final break separates it from the 2.
    QTest::newRow("between lines") << "1\r\n2\r\n"
                                   << 1 << 0 << QByteArrayList{"5\n6\n"} << "1\r\n5\r\n6\r\n2\r\n"
                                   << "";
    // The caret splits 12. A break is added before the 5, and another after it because the file
    // has none, so the dropped number never joins its neighbours.
    QTest::newRow("inside a line, no final break")
        << "12\r\n"
        << 0 << 1 << QByteArrayList{"5"} << "1\r\n5\r\n2\r\n"
        << "";
    // The encoding is recognised per file, here UTF-16 with a byte order mark next to plain bytes.
    // A break is added after the 1, but none after the 9, since no text follows it.
    QTest::newRow("UTF-16 file and a second file, at the end")
        << "1" << 0 << 1
        << QByteArrayList{QStringEncoder(QStringConverter::Utf16LE,
                                         QStringConverter::Flag::WriteBom)
                              .encode(QStringLiteral("7 // 八\r\n")),
                          "9"}
        << "1\r\n7 // 八\r\n9"
        << "";
    // One binary file refuses the whole drop: the good 3 before it is not inserted either. The
    // length of 4 is given because the array would otherwise end at the NUL.
    QTest::newRow("binary file") << "1\r\n2" << 1 << 0
                                 << QByteArrayList{"3\n", QByteArray("4\n\0\x07", 4)} << "1\r\n2"
                                 << "不是文本文件，不能拖入：";
}

void TestSumUi::droppedFiles()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, index);
    QFETCH(QByteArrayList, files);
    QFETCH(QString, after);
    QFETCH(QString, refusal);
    SetTextAndWait(text);
    const QString sumBefore = FMemo->EditSumValue->text();
    FMemo->editor->setCursorPosition(line, index);
    // Removes the files when the test function ends, so they are still there while the drop is
    // being read.
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (int i = 0; i < files.size(); ++i) {
        const QString path = dir.filePath(QString("f%1.txt").arg(i));
        WriteText(path, files.at(i));
        urls << QUrl::fromLocalFile(path);
    }
    QMimeData data;
    data.setUrls(urls);
    if (!refusal.isEmpty())
        TMsgBoxSeam::SetNextAnswer(1);
    const int before = FCalculations;
    // Dropped anywhere: the lines go in at the caret. A move (Shift) is taken
    // as a copy, so that the file manager keeps the file.
    QCOMPARE(DropOn(FMemo->editor->viewport(), &data, QPoint(200, 150), Qt::ShiftModifier),
             Qt::CopyAction);
    if (refusal.isEmpty()) {
        // The text is polled, so the test does not depend on the insertion being finished when the
        // drop returns.
        QTRY_COMPARE(FMemo->editor->text(), after);
        QCOMPARE(TMsgBoxSeam::Shown().size(), 0);
        QTRY_VERIFY(FCalculations > before);
        // The expected sum is worked out from the expected text, without the frame, and so needs
        // no column of its own.
        TMemoStat stat;
        stat.Stat_ByMemoText(after);
        QCOMPARE(FMemo->EditSumValue->text(), TxSumFormat::FormatG(stat.GetSumValue()));
        return;
    }
    // The box is polled like the text above. Its message must end with the path of the last file,
    // which is the binary one.
    QTRY_COMPARE(TMsgBoxSeam::Shown().size(), 1);
    QCOMPARE(FMemo->editor->text(), after);
    const TMsgBoxSeam::TShown& box = TMsgBoxSeam::Shown().at(0);
    QCOMPARE(box.Caption, QString("拖入文件"));
    QCOMPARE(box.Icon, QMessageBox::Warning);
    QVERIFY2(box.Text.startsWith(refusal) && box.Text.endsWith(urls.last().toLocalFile()),
             qPrintable(box.Text));
    // Nothing changed, so no calculation is due.
    QVERIFY(!FMemo->TimerDelayCalc->isActive());
    // With the delay timer idle nothing is pending, so this count is final and needs no extra
    // wait.
    QCOMPARE(FCalculations, before);
    QCOMPARE(FMemo->EditSumValue->text(), sumBefore);
}

void TestSumUi::droppedText_stillGoesWhereItIsDropped()
{
    SetTextAndWait("1\r\n2\r\n");
    // The caret is put away from the drop point on purpose. Files go in at the caret; text must go
    // in where the pointer is.
    FMemo->editor->setCursorPosition(1, 1);
    // The point of the start of the first line.
    const int x =
        int(FMemo->editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 0L));
    const int y =
        int(FMemo->editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 0L));
    QMimeData data;
    data.setText("9\r\n");
    // The small offset keeps the point inside the first character's cell instead of on its edge.
    QCOMPARE(DropOn(FMemo->editor->viewport(), &data, QPoint(x + 1, y + 2)), Qt::CopyAction);
    QCOMPARE(FMemo->editor->text(), QString("9\r\n1\r\n2\r\n"));
    QTRY_COMPARE(FMemo->EditSumValue->text(), QString("12"));
}

// ---- the sort dialog -----------------------------------------------------------

void TestSumUi::sortDialog_sortsSwitchesAndConfirms()
{
    // The last sort order is kept outside the dialog object, so an earlier test could otherwise
    // decide what this one finds.
    TDlgMemoSort::ResetLastSortType();
    // Only the numbers are taken into the sorted list: x, the empty line and the comment behind
    // the 1 are all left out.
    SetTextAndWait("3\r\nx\r\n\r\n1 // a");
    F->Watchdog.Expecting = true;
    QStringList seen;
    QTimer::singleShot(0, this, [&seen]() {
        auto* dlg = qobject_cast<TDlgMemoSort*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QString("排序"));
        QCOMPARE(dlg->size(), QSize(420, 438));
        QVERIFY(dlg->rbSortAsc->isChecked());
        QVERIFY(dlg->editor->isReadOnly());
        seen << dlg->editor->text();
        // Choosing the other order re-sorts the list at once, before anything is confirmed.
        QTest::mouseClick(dlg->rbSortDesc, Qt::LeftButton);
        seen << dlg->editor->text();
        QVERIFY(dlg->isVisible()); // switching does not close it
        // Back to ascending before OK, because the order in force at that moment is both returned
        // and remembered, as 0.
        QTest::mouseClick(dlg->rbSortAsc, Qt::LeftButton);
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
    MoreItem(FMemo, "排序（从小到大）")->trigger();
    F->Watchdog.Expecting = false;
    QCOMPARE(seen, (QStringList{"1\r\n3\r\n", "3\r\n1\r\n"}));
    QCOMPARE(FMemo->editor->text(), QString("1\r\n3\r\n"));
    QTRY_COMPARE(FMemo->EditSumValue->text(), QString("4"));
    QCOMPARE(TDlgMemoSort::LastSortType(), 0);

    // Confirming descending is remembered for UI_Show_Last.
    QString sorted;
    QTimer::singleShot(0, this, []() {
        auto* dlg = qobject_cast<TDlgMemoSort*>(QApplication::activeModalWidget());
        // UI_Show_Desc opens with descending already chosen, so OK alone confirms it.
        QVERIFY(dlg && dlg->rbSortDesc->isChecked());
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
    F->Watchdog.Expecting = true;
    QVERIFY(TDlgMemoSort::UI_Show_Desc(FMemo, "5\r\n9", sorted));
    QCOMPARE(sorted, QString("9\r\n5\r\n"));
    QCOMPARE(TDlgMemoSort::LastSortType(), 1);
    QTimer::singleShot(0, this, []() {
        auto* dlg = qobject_cast<TDlgMemoSort*>(QApplication::activeModalWidget());
        // The same order is preselected here, this time through UI_Show_Last and the 1 remembered
        // from the confirmed dialog.
        QVERIFY(dlg && dlg->rbSortDesc->isChecked());
        dlg->reject();
    });
    // A rejected dialog returns false, so the caller can tell it from a confirmed one.
    QVERIFY(!TDlgMemoSort::UI_Show_Last(FMemo, "5\r\n9", sorted));
    F->Watchdog.Expecting = false;
}

void TestSumUi::sortDialog_cancelLeavesMemo()
{
    SetTextAndWait("3\r\n1");
    F->Watchdog.Expecting = true;
    QTimer::singleShot(0, this, []() {
        auto* dlg = qobject_cast<TDlgMemoSort*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    MoreItem(FMemo, "排序（从大到小）")->trigger();
    F->Watchdog.Expecting = false;
    // The final break that sorting would add is missing too, so the memo was not rewritten at all.
    QCOMPARE(FMemo->editor->text(), QString("3\r\n1"));
}

// ---- the page in the main window -----------------------------------------------

void TestSumUi::page_restoresSumsAndStoresText()
{
    // The main window brings its own memo, so the fixture's is removed first. FMemo is invalid
    // from here on; the second reset in cleanup does nothing.
    FHost.reset();
    // Gives the memo of the active page, or null if no sub-window is active or it holds some other
    // page.
    auto memoOf = [](TMainForm& AForm) -> TMemoInputFrame* {
        QMdiSubWindow* sub = AForm.MdiArea->activeSubWindow();
        auto* page = sub ? qobject_cast<TMemoPage*>(sub->widget()) : nullptr;
        return page ? page->frmInput1 : nullptr;
    };
    {
        // Each block stands for one run of the program. The form is destroyed at the end of its
        // block, before the next one is built, so the text can only come back from storage.
        TMainForm form;
        QVERIFY(form.IsStartupSuccess);
        QVERIFY(ShowAndActivate(form));
        TMemoInputFrame* memo = memoOf(form);
        QVERIFY(memo);
        QTRY_VERIFY(memo->editor->hasFocus());
        QTest::keyClicks(memo->editor, "1.5");
        QTest::keyClick(memo->editor, Qt::Key_Return);
        QTest::keyClicks(memo->editor, "x");
        QTRY_VERIFY(memo->GetErrorPanelVisible());
        // The text is closed in its error state on purpose: a memo with a bad line must be stored
        // like any other.
        form.close();
    }
    {
        TMainForm form;
        QVERIFY(ShowAndActivate(form));
        QCOMPARE(Sys->Sum1_InputValuesText, QString("1.5\r\nx"));
        TMemoInputFrame* memo = memoOf(form);
        QVERIFY(memo);
        // Nothing is typed in this run, so the error shows that the restored text was calculated
        // on its own.
        QTRY_VERIFY(memo->GetErrorPanelVisible());
        QCOMPARE(memo->lblError->text(), QString("第2行发现无效数字，请检查！"));
        memo->editor->setText("2\r\n2");
        // Closed straight after the change, without waiting for the calculation: storing the text
        // must not depend on it having run.
        form.close();
    }
    {
        TMainForm form;
        QVERIFY(ShowAndActivate(form));
        QCOMPARE(Sys->Sum1_InputValuesText, QString("2\r\n2"));
        TMemoInputFrame* memo = memoOf(form);
        QVERIFY(memo);
        QTRY_COMPARE(memo->EditSumValue->text(), QString("4"));
        form.close();
    }
}

// Supplies main with an application object and runs the test class. The .moc include after it is
// needed because a class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(TestSumUi)
#include "tst_sum_ui.moc"
