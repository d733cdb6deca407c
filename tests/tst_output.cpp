// What the input pages hand on: "导出" (CSV and Excel files read back),
// "打印" (the print preview and the PDF, whose text poppler's pdftotext
// reads back), and the review dialog handing on a saved record.

#include "data/any_db.h"
#include "gui_test_base.h"
#include "history/sum_record.h"
#include "history/ui/dlg_sum_review.h"
#include "output/receipt.h"
#include "sheet_reader.h"
#include "shell/main_form.h"
#include "sum/grid_cells.h"
#include "sum/ui/grid_input_frames.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/memo_input_frame.h"
#include "sum/ui/page_output.h"
#include "sum/ui/string_grid.h"
#include "util/clock.h"
#include "util/number_text.h"
#include "widgets/procedure.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

namespace {

// Grid cells of a page: AType 2 (名称, 数值) or 3 (名称, 数量, 单价, 金额).
void FillGrid(TGridInputFrame& APage, const QList<QStringList>& ARows)
{
    // Data goes in from row 1 and column 1, leaving row 0 and column 0 alone. The row count must
    // grow first: three rows of data give a count of 6, with data in rows 1 to 3 and rows 4 and 5
    // left unfilled.
    TGridCells& cells = APage.grid->Cells();
    cells.SetRowCount(int(ARows.size()) + 3);
    for (int r = 0; r < ARows.size(); ++r)
        for (int c = 0; c < ARows.at(r).size(); ++c)
            cells.SetCell(c + 1, r + 1, ARows.at(r).at(c));
    // Called directly so that the results are there when this returns, with no wait for a timer.
    APage.TimerDelayCalcTimer();
}

// The text pdftotext reads from a PDF, pages split at form feeds.
QString PdfText(const QString& APath)
{
    // The "-" sends the text to standard output, and -layout keeps the cells of a table row on one
    // text line. A tool that fails to start, takes over 30 seconds or exits with an error gives an
    // empty string, on which the callers' checks fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), APath, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestOutput : public TGuiTestBase
{
    Q_OBJECT

private:
    // The database is asked for only once the form exists and is active, as && stops at the first
    // failure. Callers wrap this in QVERIFY, so a false ends the test there.
    bool StartMainForm()
    {
        FForm = std::make_unique<TMainForm>();
        return ShowAndActivate(*FForm) && TAnyDB::Global();
    }
    // Answers the next save dialog with APath.
    static void SaveTo(const QString& APath)
    {
        // The path is captured by value because the asker outlives this call. It stays in place
        // until another replaces it or cleanup() clears it.
        TProcedure::SetSaveFileAsker([APath](const QString&) { return APath; });
    }

    std::unique_ptr<TMainForm> FForm;

private slots:
    // Runs after every data row, also a failed one. The asker and the decimal separator are static
    // settings, so a comma row would otherwise change how the next row reads its numbers.
    void cleanup() override
    {
        TProcedure::SetSaveFileAsker(nullptr);
        TxNumberFormat::ResetDecimalSeparator();
        FForm.reset();
        TGuiTestBase::cleanup();
    }

    void page_exportsItsRowsAndTotal_data();
    void page_exportsItsRowsAndTotal();
    void receipt_pdfHoldsTitleEveryRowAndTheTotal_data();
    void receipt_pdfHoldsTitleEveryRowAndTheTotal();
    void receipt_previewShowsEveryPage();
    void review_handsOnTheRecordUnderItsTitle();
};

void TestOutput::page_exportsItsRowsAndTotal_data()
{
    // kind picks the page: 1 the memo, 2 the single grid, 3 the money grid. separator is what the
    // user types and sees; the expected values in the files have a point in every row.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<char>("separator");
    QTest::newRow("memo, csv") << 1 << "csv" << '.';
    QTest::newRow("memo, csv, comma decimals on the screen") << 1 << "csv" << ',';
    QTest::newRow("memo, xlsx") << 1 << "xlsx" << '.';
    QTest::newRow("money, csv, comma decimals on the screen") << 3 << "csv" << ',';
    QTest::newRow("money, xlsx") << 3 << "xlsx" << '.';
    QTest::newRow("single grid, csv") << 2 << "csv" << '.';
}

void TestOutput::page_exportsItsRowsAndTotal()
{
    QFETCH(int, kind);
    QFETCH(QString, suffix);
    QFETCH(char, separator);
    QVERIFY(StartMainForm());
    // Set before a page is filled, since the inputs below are written with this separator and must
    // be parsed with it.
    TxNumberFormat::SetDecimalSeparator(separator);
    const QString sep(separator);
    // Parent of the page, so the page is deleted with it on every way out, including a failed
    // QVERIFY.
    QWidget host;
    TSumInputFrame* page = nullptr;
    QList<QStringList> expected; // the CSV rows after the header
    if (kind == 1) {
        auto* memo = new TMemoInputFrame(&host);
        memo->editor->setText("1" + sep + "5\nabc\n\n2" + sep + "25 // 两个");
        memo->TimerDelayCalcTimer();
        page = memo;
        expected = {{"1", "1" + sep + "5", "1.5", ""},
                    {"2", "abc", "", "无效数字"},
                    {"3", "", "", ""},
                    {"4", "2" + sep + "25 // 两个", "2.25", ""},
                    {""},
                    {"", "第2行发现无效数字，请检查！", "", ""}};
    } else if (kind == 2) {
        auto* grid = new TListInputFrame(&host);
        // The comma in the name needs quoting in the CSV, and 0.1 + 0.2 must come out as 0.3
        // without binary rounding digits. The empty middle row is exported but not counted, hence
        // 2 valid entries; the unfilled rows at the end are not exported.
        FillGrid(*grid, {{"房租,一月", "0" + sep + "1"}, {"", ""}, {"水电", "0" + sep + "2"}});
        page = grid;
        expected = {{"1", "房租,一月", "0.1", ""},
                    {"2", "", "", ""},
                    {"3", "水电", "0.2", ""},
                    {""},
                    {"", "共  2 个有效数据，合计：", "0.3", ""}};
    } else {
        auto* money = new TMoneyInputFrame(&host);
        FillGrid(*money, {{"苹果", "3", "2" + sep + "5", "7" + sep + "5"},
                          {"梨", "2", "1" + sep + "25", "2" + sep + "5"}});
        page = money;
        // The last row sums the quantities, 3 + 2 = 5, and the amounts, 7.5 + 2.5 = 10.00; the
        // unit price has no sum.
        expected = {{"1", "苹果", "3", "2.5", "7.5", ""},
                    {"2", "梨", "2", "1.25", "2.5", ""},
                    {""},
                    {"", "共  2 个有效数据，合计：", "5", "", "10.00", ""}};
    }
    TPageOutput* out = TPageOutput::Of(page);
    QVERIFY(out && out->btnExport && out->btnPrint);

    const QString path = F->Path("页面." + suffix);
    SaveTo(path);
    // The path and the answer must both be set before the click, because the export asks for them
    // while the click is being handled.
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(out->btnExport, Qt::LeftButton);
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QVERIFY2(TMsgBoxSeam::Shown().at(0).Text.startsWith("已导出到："),
             qPrintable(TMsgBoxSeam::Shown().at(0).Text));
    QVERIFY(!QFile::exists(path + ".part"));

    if (suffix == "csv") {
        QList<QStringList> rows = sheet_reader::ReadCsvFile(path);
        QVERIFY(!rows.isEmpty());
        // The check above matters: removeFirst() must not be called on an empty list.
        rows.removeFirst(); // the header
        QCOMPARE(rows, expected);
        return;
    }
    // A workbook is a zip archive, so the first sheet's XML is read straight from its member.
    const QString sheet =
        QString::fromUtf8(sheet_reader::ZipMember(path, "xl/worksheets/sheet1.xml"));
    QVERIFY2(!sheet.isEmpty(), "no sheet in the workbook");
    const auto has = [&sheet](const QString& APattern) {
        return QRegularExpression(APattern).match(sheet).hasMatch();
    };
    if (kind == 1) {
        // Values are numbers; the bad line is red (a style of its own),
        // the good lines' texts have none.
        QVERIFY2(has(R"(<c r="C2"><v>1.5</v></c>)"), qPrintable(sheet.right(1500)));
        QVERIFY(has(R"(<c r="C5"><v>2.25</v></c>)"));
        // The text may be stored inline or as an index into the shared strings; in the second form
        // only the style is checked, as the text is not in this XML.
        QVERIFY(has(R"(<c r="B3" s="\d+" t="inlineStr"><is><t>abc</t>)") ||
                has(R"(<c r="B3" t="s" s="\d+">)"));
        QVERIFY(has(R"(<c r="D3" s="\d+" t="inlineStr"><is><t>无效数字</t>)"));
        QVERIFY(has(R"(<c r="B2" t="inlineStr"><is><t>1.5</t>)"));
        QVERIFY(sheet.contains("第2行发现无效数字，请检查！"));
    } else {
        QVERIFY2(has(R"(<c r="E2" s="\d+"><v>7.5</v></c>)"), qPrintable(sheet.right(1500)));
        QVERIFY(has(R"(<c r="D3"><v>1.25</v></c>)"));
        // The total under 金额 as money, the quantities' sum under 数量.
        QVERIFY(has(R"(<c r="E5" s="\d+"><v>10</v></c>)"));
        QVERIFY(has(R"(<c r="C5"><v>5</v></c>)"));
        // The cell holds the bare number 10; the two decimals come from this number format,
        // whereas the CSV has the text "10.00".
        const QString styles = QString::fromUtf8(sheet_reader::ZipMember(path, "xl/styles.xml"));
        QVERIFY(styles.contains("formatCode=\"0.00\""));
    }
}

void TestOutput::receipt_pdfHoldsTitleEveryRowAndTheTotal_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");
    QTest::newRow("memo with a bad line") << 1 << 5;
    QTest::newRow("money grid over several pages") << 3 << 150;
}

void TestOutput::receipt_pdfHoldsTitleEveryRowAndTheTotal()
{
    QFETCH(int, kind);
    QFETCH(int, rows);
    QVERIFY(StartMainForm());
    // Fixes the time for the whole test, so the date line of the receipt can be compared to the
    // second.
    const TClockOverride clock([]() { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)); });
    QWidget host;
    TSumInputFrame* page = nullptr;
    QStringList shown; // texts every row must show
    QString total;
    if (kind == 1) {
        auto* memo = new TMemoInputFrame(&host);
        QStringList lines;
        for (int i = 1; i <= rows; ++i)
            lines << (i == 3 ? QStringLiteral("三块五") : QString::number(i * 1.5));
        memo->editor->setText(lines.join('\n'));
        memo->TimerDelayCalcTimer();
        page = memo;
        shown = lines;
        total = "第3行发现无效数字，请检查！";
    } else {
        auto* money = new TMoneyInputFrame(&host);
        QList<QStringList> cells;
        // Names are padded to three digits so that none is part of another: 商品1 would also be
        // found inside 商品10, hiding a lost row. Each amount is 2 × 0.5 = 1, so the total equals
        // the number of rows.
        for (int i = 1; i <= rows; ++i) {
            const QString name = QStringLiteral("商品%1").arg(i, 3, 10, QLatin1Char('0'));
            cells << QStringList{name, "2", "0.5", "1"};
            shown << name;
        }
        FillGrid(*money, cells);
        page = money;
        // One arg() call fills both %1 marks: 150 rows give a count of 150 and a total of 150.00.
        total = QStringLiteral("共 %1 个有效数据，合计：%1.00").arg(rows);
    }
    TPageOutput* out = TPageOutput::Of(page);
    QVERIFY(out);
    const QString path = F->Path("回单.pdf");
    SaveTo(path);
    TMsgBoxSeam::SetNextAnswer(1);
    out->popExportPdf->trigger();
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QVERIFY2(TMsgBoxSeam::Shown().at(0).Text.startsWith("已导出到："),
             qPrintable(TMsgBoxSeam::Shown().at(0).Text));

    const QString text = PdfText(path);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    QVERIFY2(text.contains(kind == 1 ? "数字求和" : "金额求和"), qPrintable(text.left(800)));
    QVERIFY2(text.contains("日期：2026-12-14 09:30:05"), qPrintable(text.left(800)));
    for (const QString& s : shown)
        QVERIFY2(text.contains(s), qPrintable(s));
    QVERIFY2(text.contains(total), qPrintable(text.right(600)));
    if (kind == 1)
        QVERIFY(text.contains("无效数字"));
    // Every page is numbered with the count of pages.
    const int pages = int(text.count('\f'));
    // pdftotext ends each page with a form feed, so their count is the number of pages.
    QVERIFY(kind == 1 ? pages == 1 : pages > 2);
    for (int p = 1; p <= pages; ++p)
        QVERIFY2(text.contains(QStringLiteral("第 %1 页，共 %2 页").arg(p).arg(pages)),
                 qPrintable(QString::number(p)));
}

void TestOutput::receipt_previewShowsEveryPage()
{
    QVERIFY(StartMainForm());
    QWidget host;
    auto* grid = new TListInputFrame(&host);
    QList<QStringList> cells;
    for (int i = 1; i <= 120; ++i)
        cells << QStringList{QStringLiteral("项目%1").arg(i), QString::number(i)};
    FillGrid(*grid, cells);
    TPageOutput* out = TPageOutput::Of(grid);
    const QString pdf = F->Path("预览.pdf");
    QString error;
    // Written from the same sheet, title and time that the page hands out, to get a page count to
    // hold the preview against.
    QVERIFY2(TReceipt(out->Sheet(), out->Title(), out->When()).WritePdf(pdf, &error),
             qPrintable(error));
    const int pages = int(PdfText(pdf).count('\f'));
    QVERIFY(pages > 1);

    // Stays -1 if the dialog never opens or a check in the handler fails, as QVERIFY there leaves
    // only the lambda; the comparison at the end then fails.
    int previewPages = -1;
    QString title;
    F->Watchdog.Expecting = true;
    // Must be registered before the trigger, which does not return until the modal dialog is
    // closed by reject().
    OnNextModal([&](QWidget* AModal) {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(AModal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        QVERIFY(preview);
        // The preview has no pages until it has been laid out, so events are run until the count
        // is above zero.
        QVERIFY(QTest::qWaitFor([&]() { return preview->pageCount() > 0; }));
        previewPages = preview->pageCount();
        dialog->reject();
    });
    out->popPrintPreview->trigger();
    F->Watchdog.Expecting = false;
    QCOMPARE(title, QStringLiteral("打印预览 - 单列求和"));
    QCOMPARE(previewPages, pages);
}

void TestOutput::review_handsOnTheRecordUnderItsTitle()
{
    QVERIFY(StartMainForm());
    TSumRecord sum;
    sum.Kind = 1;
    // The slash stays in the title but cannot be in a file name, where it becomes an underscore.
    sum.Title = "房租/水电";
    sum.InputValuesText = "100\r\n200.5";
    // The record's own time is expected in the date line and, as 20260131, in the proposed file
    // name, so the clock needs no override here.
    sum.CreationDateTime = QDateTime(QDate(2026, 1, 31), QTime(23, 0));
    QVERIFY(sum.DB_Insert());

    TDlgSumReview dialog;
    QVERIFY(dialog.Init_(sum.SumID));
    TPageOutput* out = TPageOutput::Of(dialog.frmSum);
    QVERIFY(out);
    // The dialog is never shown, so isVisible() would be false for every button; isHidden() tells
    // whether a button was hidden explicitly.
    QVERIFY(!out->btnExport->isHidden() && !out->btnPrint->isHidden());
    QVERIFY(!dialog.frmSum->btnStat->isHidden()); // 详情 of the record too
    QCOMPARE(out->Title(), QStringLiteral("房租/水电"));
    QCOMPARE(QFileInfo(out->ProposedFile("xlsx")).fileName(),
             QStringLiteral("房租_水电_20260131.xlsx"));

    const QString path = F->Path("记录.pdf");
    SaveTo(path);
    TMsgBoxSeam::SetNextAnswer(1);
    out->popExportPdf->trigger();
    const QString text = PdfText(path);
    QVERIFY(text.contains("房租/水电"));
    QVERIFY(text.contains("日期：2026-01-31 23:00:00"));
    // The count may be padded with more than one space, hence \s+. The total is 100 + 200.5.
    QVERIFY2(QRegularExpression("共\\s+2 个有效数据，合计：300.5").match(text).hasMatch(),
             qPrintable(text));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestOutput)
#include "tst_output.moc"
