// The two grid pages: the cell texts and their stored form, sums, the money
// column rule and the copy text without widgets; then the pages as a user
// types, tabs, deletes, copies, pastes, drops files and reads 详情; and both
// grids coming back after a restart through the real database file.

#include "drop_event.h"
#include "gui_test_base.h"
#include "shell/frames/frame_tabs.h"
#include "shell/main_form.h"
#include "sum/grid_cells.h"
#include "sum/input_values_text.h"
#include "sum/ui/dlg_sum_statistics.h"
#include "sum/ui/grid_input_frames.h"
#include "sum/ui/list_page.h"
#include "sum/ui/money_page.h"
#include "sum/ui/string_grid.h"
#include "widgets/hint_panel.h"

#include <QAccessible>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The position in the list is the column number that SetCell and CellText use. Column 0, with its
// empty header, is the row number, so names are column 1 and values column 2.
const QStringList kGridHeader{"", "名称", "数值"};
// Here the quantity is column 2, the price 3 and the amount 4. The column rule and the expected
// texts below depend on this order.
const QStringList kMoneyHeader{"", "名称", "数量", "单价", "金额"};

QString Lines(const QStringList& ALines)
{
    // The last line gets its CR LF too, so an expected text without that final break would not
    // match a stored one.
    QString s;
    for (const QString& l : ALines)
        s += l + "\r\n";
    return s;
}

// The data cells of rows 1 to the last used one: cells joined by "|", rows by "/".
QString DataRows(const TStringGrid* AGrid)
{
    // Row 0 is the header and column 0 the row number, so both loops start at 1. An unused row
    // above a used one still appears: on the single-column grid it gives "|", so data starting at
    // row 2 reads "|/a|1".
    QStringList rows;
    for (int r = 1; r <= AGrid->GetLastUsedRow(); ++r) {
        QStringList cells;
        for (int c = 1; c < AGrid->ColCount(); ++c)
            cells << AGrid->CellText(c, r);
        rows << cells.join('|');
    }
    return rows.join('/');
}

} // namespace

// The slots ending in _data supply the rows for the slot of the same name. The first group works
// on TGridCells alone, the second on a page in a small host window, and the last test on the whole
// main form.
class TestSumGrid : public TGuiTestBase
{
    Q_OBJECT

private:
    // Owns the host window and, as its child, the page in it. A frame or grid pointer taken from
    // ShowFrame is valid until the next ShowFrame or cleanup, which delete the page with its host.
    std::unique_ptr<QWidget> FHost;

    // Puts a new page of type T into a new host window. Returns null when the window does not
    // become active in time, so callers check the result before they use it.
    template <class T> T* ShowFrame()
    {
        FHost = std::make_unique<QWidget>();
        FHost->resize(700, 500);
        auto* layout = new QVBoxLayout(FHost.get());
        auto* frame = new T(FHost.get());
        layout->addWidget(frame);
        FHost->show();
        // Typing goes through the focus widget, which exists only in an active window, so the page
        // is handed out after activation has been confirmed.
        FHost->activateWindow();
        if (!QTest::qWaitForWindowActive(FHost.get()))
            return nullptr;
        return frame;
    }
    // The money page, or the single-column one.
    TGridInputFrame* ShowGridFrame(bool AMoney)
    {
        // Both pages share the base TGridInputFrame, so a data-driven test can pick the kind at
        // run time, which the template argument of ShowFrame cannot do.
        if (AMoney)
            return ShowFrame<TMoneyInputFrame>();
        return ShowFrame<TListInputFrame>();
    }
    // Types AText into a cell through its editor and ends the edit with Enter.
    static void TypeInCell(TStringGrid* AGrid, int ACol, int ARow, const QString& AText,
                           bool AEnd = true);

private slots:
    void cleanup() override;

    void storedText_data();
    void storedText();
    void readText_rowCounts();
    void readText_rowLimit_data();
    void readText_rowLimit();
    void descriptions();
    void sums_data();
    void sums();
    void moneyRule_data();
    void moneyRule();
    void copyText();

    void grid_growsWhileTypingInLastRow();
    void grid_badValuePaintedYellowAndReported();
    void grid_tabMovesInReadingOrder();
    void grid_deleteOnlyRowLeavesEmptyRows();
    void grid_deleteKeyClearsSelection();
    void grid_copyEmptyGridToClipboard();
    void grid_pasteAndCopyTsv();
    void pastedNulAndBreaks_storedTextKeepsEveryCell_data();
    void pastedNulAndBreaks_storedTextKeepsEveryCell();
    void money_typing();
    void money_unchangedCellIsNotRecomputed();
    void money_pasteRunsTheColumnRule();
    void accessibleNames();
    void statistics_data();
    void statistics();
    void droppedFiles_data();
    void droppedFiles();

    void pages_restoreBothGridsAfterRestart();
};

void TestSumGrid::cleanup()
{
    // The host goes first, so the base class cleans up when the page and its widgets no longer
    // exist.
    FHost.reset();
    TGuiTestBase::cleanup();
}

void TestSumGrid::TypeInCell(TStringGrid* AGrid, int ACol, int ARow, const QString& AText,
                             bool AEnd)
{
    // The editor is found through the focus widget, so the grid needs the focus in an active
    // window before the edit starts. A failed QVERIFY in this helper leaves the helper only; the
    // calling test goes on with the failure recorded.
    AGrid->setFocus();
    AGrid->SetCurrentCell(ACol, ARow);
    AGrid->edit(AGrid->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // With the old text selected, the first key typed replaces it instead of adding to it.
    editor->selectAll();
    // An empty AText sends no keys in the loop below, so the selected old text has to be deleted
    // explicitly.
    if (AText.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    for (const QChar ch : AText) {
        // Key events with text, as an input method delivers Chinese.
        if (ch.unicode() < 0x80)
            QTest::keyClick(editor, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // With AEnd false the editor stays open, for a test that looks at the grid in the middle of an
    // edit.
    if (AEnd) {
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!AGrid->IsEditing()); // the editor closes right after the key
    }
}

// ---- without widgets -------------------------------------------------------------

void TestSumGrid::storedText_data()
{
    // Selects the header as well as the pair of functions that write and read the text.
    QTest::addColumn<bool>("money");
    QTest::addColumn<QStringList>("cells"); // "col,row,text"
    QTest::addColumn<QString>("text");
    // Empty cells write no line, so a fresh grid leaves only its row count. That count includes
    // the header: 10 means data rows 1 to 9.
    QTest::newRow("fresh grid") << false << QStringList{} << "RowCount=10\r\n";
    // A key is the row, "@" and the field name, written row by row. Row 2 has a value but no name,
    // so it gives "2@Value=3" and no Name line.
    QTest::newRow("grid example") << false << QStringList{"1,1,苹果", "2,1,12", "2,2,3"}
                                  << Lines(
                                         {"RowCount=10", "1@Name=苹果", "1@Value=12", "2@Value=3"});
    // The name a=b makes the line "1@Name=a=b", which reads back correctly only when it is split
    // at the first "=". The blanks around 5 belong to the cell and must survive too.
    QTest::newRow("untrimmed, = inside") << false << QStringList{"1,1,a=b", "2,3, 5 "}
                                         << Lines({"RowCount=10", "1@Name=a=b", "3@Value= 5 "});
    // The four money columns use their own field names, GoodsName, Qty, Price and Money, for
    // columns 1 to 4.
    QTest::newRow("money example")
        << true << QStringList{"1,1,苹果", "2,1,3", "3,1,19.9", "4,1,59.7"}
        << Lines({"RowCount=10", "1@GoodsName=苹果", "1@Qty=3", "1@Price=19.9", "1@Money=59.7"});
    // A cell holds no line break and no NUL: each became a blank.
    const QChar nul(0);
    // The NUL is joined on as a QChar because a string literal passed as a C string would end at
    // it. CR and LF standing alone give one blank each, so "x\ry\nz" becomes "x y z".
    QTest::newRow("NUL, CR and LF become blanks")
        << false << QStringList{QString("1,1,a") + nul + "b", "2,1,1", "1,2,x\ry\nz", "2,2,2"}
        << Lines({"RowCount=10", "1@Name=a b", "1@Value=1", "2@Name=x y z", "2@Value=2"});
    // A CR LF pair is not merged: it becomes two blanks before 梨. The NUL after 5 leaves one blank
    // at the end, which is stored and not trimmed.
    QTest::newRow("money: CR LF and NUL at the ends")
        << true << QStringList{"1,3,\r\n梨", QString("4,3,5") + nul}
        << Lines({"RowCount=10", "3@GoodsName=  梨", "3@Money=5 "});
}

void TestSumGrid::storedText()
{
    QFETCH(bool, money);
    QFETCH(QStringList, cells);
    QFETCH(QString, text);
    TGridCells grid(money ? kMoneyHeader : kGridHeader, 10);
    for (const QString& c : cells) {
        // Only the first two commas separate column and row; the rest of the parts are joined
        // again, so a cell text may itself contain commas.
        const QStringList p = c.split(',');
        grid.SetCell(p[0].toInt(), p[1].toInt(), p.mid(2).join(','));
    }
    const QString written =
        money ? TxInputValuesText::GetMoneyText(grid) : TxInputValuesText::GetGridText(grid);
    QCOMPARE(written, text);

    // Read back into a fresh grid of the same kind: the same cells.
    TGridCells back(money ? kMoneyHeader : kGridHeader, 10);
    if (money)
        TxInputValuesText::SetMoneyText(back, written);
    else
        TxInputValuesText::SetGridText(back, written);
    // Row 0 and column 0 are compared as well, so reading must leave the headers and the row
    // number column as they were. SetCell has already replaced breaks and NULs in the source grid,
    // which is why an exact match can be expected.
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            QCOMPARE(back.Cell(c, r), grid.Cell(c, r));
}

void TestSumGrid::readText_rowCounts()
{
    // RowCount 30 grows a 10-row grid.
    TGridCells grid(kGridHeader, 10);
    // Row 29 is the last one of 30, because the header counts as row 0.
    TxInputValuesText::SetGridText(grid, "RowCount=30\r\n29@Value=1\r\n");
    QCOMPARE(grid.RowCount(), 30);
    QCOMPARE(grid.Cell(2, 29), QString("1"));

    // RowCount 5 into 12 rows keeps 12 and empties the rows without keys.
    TGridCells twelve(kGridHeader, 12);
    // Each data row is filled first, so that a row which the reader fails to empty shows up.
    for (int r = 1; r < 12; ++r)
        twelve.SetCell(2, r, "9");
    // One text covers several rules: key names in another case, blanks around "=" and after the
    // number, and the same key twice. "1@value=7" comes before "1@Value=8", so 7 stays.
    TxInputValuesText::SetGridText(twelve, "rowcount = 5 \r\n1@value=7\r\n1@Value=8\r\n");
    QCOMPARE(twelve.RowCount(), 12);
    QCOMPARE(twelve.Cell(2, 1), QString("7")); // keys ignore case; the first line counts
    // Rows 2 to 4 lie inside the RowCount of 5 and rows 5 to 11 beyond it; both groups lose their
    // old 9.
    for (int r = 2; r < 12; ++r)
        QCOMPARE(twelve.Cell(2, r), QString());

    // An empty text leaves a single-column grid but empties a money grid.
    TGridCells kept(kGridHeader, 10);
    kept.SetCell(1, 2, "x");
    // A text of nothing but a blank and a line break counts as empty here, so the cell set before
    // must still be there.
    TxInputValuesText::SetGridText(kept, " \r\n");
    QCOMPARE(kept.Cell(1, 2), QString("x"));
    TGridCells emptied(kMoneyHeader, 10);
    emptied.SetCell(1, 2, "x");
    // For the money grid the same emptiness clears the cells, while its 10 rows stay.
    TxInputValuesText::SetMoneyText(emptied, "");
    QCOMPARE(emptied.Cell(1, 2), QString());
    QCOMPARE(emptied.RowCount(), 10);
}

void TestSumGrid::readText_rowLimit_data()
{
    QTest::addColumn<bool>("money");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QStringList>("cells"); // "col,row,text": every non-empty cell
    // The limit is taken from the class, so these rows follow a change of the constant. It counts
    // the header, so the highest usable row number is one less.
    const int limit = TGridCells::kMaxRowCount;
    const QString last = QString::number(limit - 1);
    // The limit itself is still accepted: the grid grows to it, and its very last row takes a
    // value.
    QTest::newRow("grid at the limit")
        << false << Lines({QString("RowCount=%1").arg(limit), last + "@Value=7"}) << limit
        << QStringList{"2," + last + ",7"};
    QTest::newRow("money at the limit")
        << true << Lines({QString("RowCount=%1").arg(limit), last + "@Money=7"}) << limit
        << QStringList{"4," + last + ",7"};
    // Past the limit RowCount reads as unreadable: the grid keeps its rows
    // and reads its keys, the money grid reads none.
    for (const qint64 n : {qint64(limit) + 1, qint64(50000000), qint64(2147483647)}) {
        const QString rowCount = QString("RowCount=%1").arg(n);
        // The grid stays at 10 rows, so of the three keys only row 1 fits. Rows 20 and limit - 1
        // are dropped without making the grid grow.
        QTest::addRow("grid, RowCount=%lld", n)
            << false << Lines({rowCount, "1@Value=7", "20@Value=8", last + "@Value=9"}) << 10
            << QStringList{"2,1,7"};
        // The money grid reads no key after a refused RowCount, so even row 1, which would fit,
        // stays empty.
        QTest::addRow("money, RowCount=%lld", n)
            << true << Lines({rowCount, "1@Money=7", "20@Money=8"}) << 10 << QStringList{};
    }
    // A key's row beyond RowCount (or the grid's rows) is ignored, however large.
    QTest::newRow("money, key far beyond RowCount")
        << true << Lines({"RowCount=3", "999999999@Money=x", "2147483647@Qty=1", "2@Money=5"}) << 10
        << QStringList{"4,2,5"};
    QTest::newRow("grid, key far beyond its rows")
        << false << Lines({"RowCount=12", "999999999@Value=x", "11@Value=5"}) << 12
        << QStringList{"2,11,5"};
    // RowCount=3 makes row 2 the last one read. Row 5 exists in the 10-row grid, but its key is
    // dropped because the text's own count decides.
    QTest::newRow("money, key beyond RowCount within the grid")
        << true << Lines({"RowCount=3", "2@Money=5", "5@Money=6"}) << 10 << QStringList{"4,2,5"};
}

void TestSumGrid::readText_rowLimit()
{
    QFETCH(bool, money);
    QFETCH(QString, text);
    QFETCH(int, rowCount);
    QFETCH(QStringList, cells);
    TGridCells grid(money ? kMoneyHeader : kGridHeader, 10);
    if (money)
        TxInputValuesText::SetMoneyText(grid, text);
    else
        TxInputValuesText::SetGridText(grid, text);
    QCOMPARE(grid.RowCount(), rowCount);
    // Gathers the non-empty cells row by row, the order in which the expected lists are written. A
    // value that landed in a wrong cell therefore fails the comparison as well as a missing one.
    QStringList found;
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 1; c < grid.ColCount(); ++c)
            if (!grid.DataCell(c, r).isEmpty())
                found << QString("%1,%2,%3").arg(c).arg(r).arg(grid.DataCell(c, r));
    QCOMPARE(found, cells);
}

void TestSumGrid::descriptions()
{
    TGridCells grid(kGridHeader, 10);
    grid.SetCell(1, 1, " 苹果 ");
    grid.SetCell(2, 1, "12");
    grid.SetCell(2, 2, "3");
    // Name and value are trimmed and joined without a separator, and the rows are joined by "，".
    // Row 2 has no name, so its value 3 stands alone.
    QCOMPARE(TxInputValuesText::GetGridDesc(grid), QString("苹果12，3"));

    TGridCells money(kMoneyHeader, 10);
    money.SetCell(1, 1, "苹果");
    money.SetCell(2, 1, "3");
    money.SetCell(3, 1, "19.9");
    money.SetCell(4, 1, "59.7");
    money.SetCell(1, 2, "梨");
    money.SetCell(2, 4, "2");
    // A row reads as name*quantity, without price and amount. With one of the two missing the
    // other stands alone, as 梨 and the 2 of row 4 show, and the empty row 3 leaves no separator.
    QCOMPARE(TxInputValuesText::GetMoneyDesc(money), QString("苹果*3，梨，2"));

    // 99 values of 5 characters with 98 separators would make 593 characters; the description is
    // cut to 200.
    TGridCells longer(kGridHeader, 100);
    for (int r = 1; r < 100; ++r)
        longer.SetCell(2, r, "12345");
    QCOMPARE(TxInputValuesText::GetGridDesc(longer).size(), 200);
}

void TestSumGrid::sums_data()
{
    QTest::addColumn<bool>("money");
    QTest::addColumn<QStringList>("rows"); // cells of columns 1.. separated by "|"
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("errors");
    // 1 + 2.5 + 0.1 + 0.2 is 3.8 from four values. The row "b|" has a name but no value, so it is
    // neither counted nor an error.
    QTest::newRow("grid: names ignored, blanks trimmed")
        << false << QStringList{"a|1", "b|", "|\t2.5 ", "c|0.1", "|0.2"} << 4 << 0.0 << 3.8 << "";
    // Bad rows are left out of count and sum and listed by row number, joined with "、". The value
    // "1,5" is bad because a comma is not accepted in a number, while the empty row 3 is fine.
    QTest::newRow("grid: bad rows")
        << false << QStringList{"|1", "|x", "|", "|1,5"} << 1 << 0.0 << 1.0 << "2、4";
    // The amount decides whether a row counts: 59.7 + 0.1 + 0.2 is 60 from three rows. Row 2 has
    // quantity 2 and price 1 but no amount, so it adds nothing, not even its quantity, and the
    // quantity total stays 3. The price 100 in row 4 is not multiplied in.
    QTest::newRow("money: amounts count, quantities summed")
        << true << QStringList{"苹果|3|19.9|59.7", "|2|1|", "名称||", "||100|0.1", "|||0.2"} << 3
        << 3.0 << 60.0 << "";
    // Row 1 is reported for its quantity although it has no amount to add; row 2 still supplies
    // quantity 1 and amount 2.
    QTest::newRow("money: abc quantity is an error without amount")
        << true << QStringList{"|abc||", "|1|2|2"} << 1 << 1.0 << 2.0 << "1";
}

void TestSumGrid::sums()
{
    QFETCH(bool, money);
    QFETCH(QStringList, rows);
    QFETCH(int, count);
    QFETCH(double, qty);
    QFETCH(double, sum);
    QFETCH(QString, errors);
    TGridCells grid(money ? kMoneyHeader : kGridHeader, 10);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows.at(r).split('|');
        // The parts hold columns from 1 on and rows from 1 on, hence both offsets past the header
        // row and the number column.
        for (int c = 0; c < cells.size(); ++c)
            grid.SetCell(c + 1, r + 1, cells.at(c));
    }
    const TMySumResult result = money ? TxGridSum::SumMoney(grid) : TxGridSum::SumGrid(grid);
    QCOMPARE(result.NumberCount, count);
    QCOMPARE(result.SumQty, qty);
    QCOMPARE(result.SumValue, sum); // exact: 0.1 + 0.2 is 0.3 here
    QCOMPARE(result.ErrorRows, errors);
    // Success and an empty error list must go together in both directions.
    QCOMPARE(result.IsSuccess, errors.isEmpty());
}

void TestSumGrid::moneyRule_data()
{
    QTest::addColumn<QString>("before"); // qty|price|amount
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    // A missing price is filled in as 0, so the product is 0 as well.
    QTest::newRow("quantity, no price") << "||" << 2 << "3"
                                        << "3|0|0";
    // Both factors are known now: 3 × 19.9 gives 59.7, written without binary rounding digits.
    QTest::newRow("price 19.9 after quantity 3") << "3|0|0" << 3 << "19.9"
                                                 << "3|19.9|59.7";
    // A price without a quantity assumes a quantity of 1, so the amount equals the price.
    QTest::newRow("price alone") << "||" << 3 << "5"
                                 << "1|5|5";
    // A typed amount stands by itself. Quantity and price are emptied, since 3 × 19.9 would
    // contradict 100.
    QTest::newRow("amount empties both") << "3|19.9|59.7" << 4 << "100"
                                         << "||100";
    // A blank counts as empty and clears price and amount, but the edited cell keeps the blank
    // exactly as typed.
    QTest::newRow("quantity emptied") << "3|19.9|59.7" << 2 << " "
                                      << " ||";
    // Emptying the price clears the quantity and the amount too, so no half-filled product is left
    // behind.
    QTest::newRow("price emptied") << "3|19.9|59.7" << 3 << ""
                                   << "||";
    // The text abc stays in the cell for the user to correct; it merely counts as 0 in 0 × 2.
    QTest::newRow("bad quantity counts 0") << "|2|" << 2 << "abc"
                                           << "abc|2|0";
    // The factors keep the notation they were typed in, while the product is written with a
    // capital E and no plus sign: 1E20.
    QTest::newRow("large product") << "|1e10|" << 2 << "1e10"
                                   << "1e10|1e10|1E20";
    QTest::newRow("small product") << "|0.00001|" << 2 << "1"
                                   << "1|0.00001|1E-5";
}

void TestSumGrid::moneyRule()
{
    QFETCH(QString, before);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, after);
    TGridCells grid(kMoneyHeader, 10);
    // Splitting "||" keeps the empty parts, so there are three texts for columns 2 to 4 even when
    // the row starts out empty.
    const QStringList b = before.split('|');
    for (int c = 0; c < 3; ++c)
        grid.SetCell(c + 2, 1, b.at(c));
    grid.SetCell(col, 1, text); // the rule runs on the cell's new text
    QVERIFY(TxMoneyRule::Apply(grid, col, 1, text));
    QCOMPARE(grid.Cell(2, 1) + "|" + grid.Cell(3, 1) + "|" + grid.Cell(4, 1), after);
    // The name column has no rule, and Apply reports this by returning false.
    QVERIFY(!TxMoneyRule::Apply(grid, 1, 1, "name"));
}

void TestSumGrid::copyText()
{
    // Four rows are the header and three data rows. The empty rows 2 and 3 are copied as well,
    // padded to full width.
    TGridCells grid(kGridHeader, 4);
    grid.SetCell(1, 1, "苹果");
    // In the expected text the literals are split into field, three-blank gap, field. 名称 takes 4
    // places and needs 11 blanks to fill 15. The total line shows the text passed as the second
    // argument.
    grid.SetCell(2, 1, "12");
    // "%-5s   %-15s   %10s" with GBK widths: a Chinese character takes two.
    QCOMPARE(TxGridCopyText::Build(grid, "12"), Lines({"序号 "
                                                       "   "
                                                       "名称           "
                                                       "   "
                                                       "      数值",
                                                       "[1]  "
                                                       "   "
                                                       "苹果           "
                                                       "   "
                                                       "        12",
                                                       "[2]  "
                                                       "   "
                                                       "               "
                                                       "   "
                                                       "          ",
                                                       "[3]  "
                                                       "   "
                                                       "               "
                                                       "   "
                                                       "          ",
                                                       "合计 "
                                                       "   "
                                                       "               "
                                                       "   "
                                                       "        12"}));
    // Wider columns widen their fields.
    grid.SetCell(1, 2, "一二三四五六七八九");
    // Nine Chinese characters take 18 places instead of 15, and this number has 11 digits instead
    // of 10, so both fields must grow.
    grid.SetCell(2, 2, "12345678901");
    const QStringList lines = TxGridCopyText::Build(grid, "1").split("\r\n");
    QCOMPARE(lines.at(2), QString("[2]     一二三四五六七八九   12345678901"));
}

// ---- the grid pages ---------------------------------------------------------------

void TestSumGrid::grid_growsWhileTypingInLastRow()
{
    auto* frame = ShowFrame<TListInputFrame>();
    QVERIFY(frame);
    TStringGrid* grid = frame->grid;
    QCOMPARE(grid->RowCount(), 10);
    QCOMPARE(grid->columnWidth(1), 180);
    QCOMPARE(grid->rowHeight(0), 22);
    // Row 9 is the last of the 10 rows. The editor is left open so that the growth is seen during
    // typing and not at the end of the edit.
    TypeInCell(grid, 2, 9, "5", false);
    QCOMPARE(grid->RowCount(), 12); // two rows below the one being edited
    // The model does not count the header, so its row 10 is grid row 11, and column 0 shows that
    // number.
    QCOMPARE(grid->model()->index(10, 0).data().toString(), QString("11"));
    // The page sums while the cell is still being edited.
    QTRY_COMPARE(frame->EditSumValue->text(), QString("5"));
    QVERIFY(grid->Editor());
    // Closing the editor must keep the text in the cell although rows were added while it was
    // open.
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
    QTRY_VERIFY(!grid->IsEditing());
    QCOMPARE(grid->CellText(2, 9), QString("5"));
    QCOMPARE(frame->lblSumHeader->text(), QString("共  1 个有效数据，合计："));
}

void TestSumGrid::grid_badValuePaintedYellowAndReported()
{
    auto* frame = ShowFrame<TListInputFrame>();
    QVERIFY(frame);
    TStringGrid* grid = frame->grid;
    // This row has a name and no value; it must not be reported as an error or counted later on.
    TypeInCell(grid, 1, 1, "苹果");
    TypeInCell(grid, 2, 3, "abc");
    QTRY_VERIFY(frame->GetErrorPanelVisible());
    QCOMPARE(frame->lblError->text(), QString("第3行发现无效数字，请检查！"));
    // Takes grid coordinates; the model has no header row, hence ARow - 1.
    auto background = [grid](int ACol, int ARow) {
        return grid->model()
            ->index(ARow - 1, ACol)
            .data(Qt::BackgroundRole)
            .value<QBrush>()
            .color();
    };
    // Only the row number and the bad value of row 3 turn yellow. The name cell beside them and
    // the number of the row above keep their colour.
    QCOMPARE(background(0, 3), QColor(Qt::yellow));
    QCOMPARE(background(2, 3), QColor(Qt::yellow));
    QVERIFY(background(1, 3) != QColor(Qt::yellow));
    QVERIFY(background(0, 2) != QColor(Qt::yellow));
    // A name without a value counts nothing; fixing the value clears the error.
    TypeInCell(grid, 2, 3, "2.5");
    // The panel disappears with the delayed calculation, so this waits; sum and count can then be
    // compared directly.
    QTRY_VERIFY(!frame->GetErrorPanelVisible());
    QCOMPARE(frame->EditSumValue->text(), QString("2.5"));
    QCOMPARE(frame->SumResult().NumberCount, 1);
    QVERIFY(background(2, 3) != QColor(Qt::yellow));
}

void TestSumGrid::grid_tabMovesInReadingOrder()
{
    auto* frame = ShowFrame<TListInputFrame>();
    QVERIFY(frame);
    TStringGrid* grid = frame->grid;
    grid->setFocus();
    grid->SetCurrentCell(2, 2);
    QTest::keyClick(grid, Qt::Key_Tab);
    // Tab in the last column goes to the next row's name, skipping the row number in column 0.
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 3));
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 3));
    // The last cell of the grid has no next cell, so the position must stay the same.
    grid->SetCurrentCell(2, 9);
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 9));
    QVERIFY(grid->hasFocus()); // the key did not leave the grid
}

void TestSumGrid::grid_deleteOnlyRowLeavesEmptyRows()
{
    auto* frame = ShowFrame<TListInputFrame>();
    QVERIFY(frame);
    TStringGrid* grid = frame->grid;
    // Leaves two data rows, so that deleting one would bring the grid below the two that must
    // remain.
    grid->SetRowCount(3);
    TypeInCell(grid, 2, 1, "7");
    QTRY_COMPARE(frame->EditSumValue->text(), QString("7"));
    // The button works on the current row, so the cursor is set back to the row with the 7.
    grid->SetCurrentCell(2, 1);
    QTest::mouseClick(frame->btnDeleteCurrentRow, Qt::LeftButton);
    QVERIFY(grid->IsGridEmpty());
    // RowCount includes the header, which is subtracted to count data rows.
    QVERIFY(grid->RowCount() - 1 >= 2);
    QTRY_COMPARE(frame->EditSumValue->text(), QString("0"));
}

void TestSumGrid::grid_deleteKeyClearsSelection()
{
    auto* frame = ShowFrame<TListInputFrame>();
    QVERIFY(frame);
    TStringGrid* grid = frame->grid;
    frame->SetInputValuesText("RowCount=10\r\n1@Value=1\r\n2@Value=2\r\n3@Value=4\r\n");
    // Waiting for 1 + 2 + 4 = 7 first makes sure that the later 4 comes from the deletion and not
    // from an earlier calculation.
    QTRY_COMPARE(frame->EditSumValue->text(), QString("7"));
    grid->setFocus();
    // Model rows 0 and 1 are grid rows 1 and 2, so the selection covers the values 1 and 2 but not
    // the 4 in row 3.
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(0, 2), grid->model()->index(1, 2)),
        QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(grid->CellText(2, 1), QString());
    QCOMPARE(grid->CellText(2, 3), QString("4"));
    QTRY_COMPARE(frame->EditSumValue->text(), QString("4"));
}

void TestSumGrid::grid_copyEmptyGridToClipboard()
{
    auto* frame = ShowFrame<TListInputFrame>();
    QVERIFY(frame);
    // Runs the calculation directly instead of waiting for the timer, so the total line copied
    // next can be expected to hold 0.
    frame->TimerDelayCalcTimer();
    QTest::mouseClick(frame->btnCopy, Qt::LeftButton);
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines.size(), 1 + 9 + 1 + 1); // header, nine rows, total, after the last CR LF
    QCOMPARE(lines.at(1), QString("[1]  "
                                  "   "
                                  "               "
                                  "   "
                                  "          "));
    // Index 10 follows the header and the nine rows. The total of an empty grid is a right-aligned
    // 0, not an empty field.
    QCOMPARE(lines.at(10), QString("合计 "
                                   "   "
                                   "               "
                                   "   "
                                   "         0"));
    QCOMPARE(lines.last(), QString());
    THintPanel* hint = TxHintPanel::FindHintPanel(frame->grid);
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->Text(), QString("成功复制到剪贴板"));
}

void TestSumGrid::grid_pasteAndCopyTsv()
{
    auto* frame = ShowFrame<TListInputFrame>();
    QVERIFY(frame);
    TStringGrid* grid = frame->grid;
    // A block from a spreadsheet at (1, 8): the grid grows; a third column is
    // dropped.
    QApplication::clipboard()->setText("a\t1\textra\r\nb\t2.5\r\n\t3\r\nd\t4\r\n");
    grid->setFocus();
    grid->SetCurrentCell(1, 8);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(grid->CellText(1, 8), QString("a"));
    QCOMPARE(grid->CellText(2, 8), QString("1"));
    QCOMPARE(grid->CellText(1, 11), QString("d"));
    // The four pasted rows fill 8 to 11; with the header and two spare rows below that makes 14,
    // the same margin as when typing.
    QCOMPARE(grid->RowCount(), 14);
    QCOMPARE(frame->EditSumValue->text(), QString("10.5")); // one calculation, at once

    // A column of numbers into the value column.
    QApplication::clipboard()->setText("10\n20\n");
    // A single column goes in at the current cell, so 10 and 20 land in the value column of rows 1
    // and 2 and add 30 to the 10.5.
    grid->SetCurrentCell(2, 1);
    QTest::mouseClick(frame->btnPaste, Qt::LeftButton);
    QCOMPARE(grid->CellText(2, 2), QString("20"));
    QCOMPARE(frame->EditSumValue->text(), QString("40.5"));

    // Ctrl+C copies the selected cells as tab-separated text.
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(7, 1), grid->model()->index(8, 2)),
        QItemSelectionModel::ClearAndSelect);
    // Model rows 7 and 8 are grid rows 8 and 9. The copied block ends with a CR LF after its last
    // row.
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("a\t1\r\nb\t2.5\r\n"));
}

void TestSumGrid::pastedNulAndBreaks_storedTextKeepsEveryCell_data()
{
    QTest::addColumn<bool>("money");
    QTest::newRow("单列求和") << false;
    QTest::newRow("金额求和") << true;
}

void TestSumGrid::pastedNulAndBreaks_storedTextKeepsEveryCell()
{
    QFETCH(bool, money);
    auto show = [this, money]() -> TGridInputFrame* {
        if (money)
            return ShowFrame<TMoneyInputFrame>();
        return ShowFrame<TListInputFrame>();
    };
    // Runs to RowCount and not to the last used row, so a different number of rows also makes the
    // lists differ.
    auto cellsOf = [](TStringGrid* AGrid) {
        QStringList cells;
        for (int r = 1; r < AGrid->RowCount(); ++r)
            for (int c = 1; c < AGrid->ColCount(); ++c)
                cells << AGrid->CellText(c, r);
        return cells;
    };
    TGridInputFrame* frame = show();
    QVERIFY(frame);
    TStringGrid* grid = frame->grid;
    const QChar nul(0);
    // Rows at line breaks, a NUL inside a cell.
    QApplication::clipboard()->setText(QString("a") + nul + "b\t1\r\nc\t2\rd\t3" + nul + "\n");
    grid->setFocus();
    grid->SetCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    // Unlike a paste, setting a cell directly must not split at line breaks: the text stays in one
    // cell, with a blank for each break.
    grid->SetCellText(1, 4, "x\ry\nz");
    QCOMPARE(grid->CellText(1, 1), QString("a b"));
    QCOMPARE(grid->CellText(2, 3), QString("3 "));
    QCOMPARE(grid->CellText(1, 4), QString("x y z"));
    // Cells and stored text are copied out now, because the next show() deletes this page and its
    // grid.
    const QStringList cells = cellsOf(grid);
    const QString stored = frame->InputValuesText();

    frame = show();
    QVERIFY(frame);
    frame->SetInputValuesText(stored);
    QCOMPARE(cellsOf(frame->grid), cells);
    // Storing the restored grid again must give the same text, so repeated saving and loading
    // changes nothing.
    QCOMPARE(frame->InputValuesText(), stored);
}

void TestSumGrid::money_typing()
{
    auto* frame = ShowFrame<TMoneyInputFrame>();
    QVERIFY(frame);
    TStringGrid* grid = frame->grid;
    QCOMPARE(grid->ColCount(), 5);
    TypeInCell(grid, 1, 1, "苹果");
    TypeInCell(grid, 2, 1, "3");
    // With no price yet, the rule fills in 0 for the price and 0 for the amount.
    QCOMPARE(grid->CellText(3, 1), QString("0"));
    QCOMPARE(grid->CellText(4, 1), QString("0"));
    TypeInCell(grid, 3, 1, "19.9");
    QCOMPARE(grid->CellText(4, 1), QString("59.7"));
    // The cell holds 59.7, but the model displays prices and amounts with two decimals. The
    // quantity is displayed as typed.
    QCOMPARE(grid->model()->index(0, 4).data().toString(), QString("59.70"));
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QString("19.90"));
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QString("3"));
    QTRY_COMPARE(frame->EditSumValue->text(), QString("59.70"));
    QCOMPARE(frame->lblSumHeader->text(), QString("共  1 个有效数据，合计："));
    QCOMPARE(frame->SumResult().SumQty, 3.0);

    // The price without a quantity makes the quantity 1 and the amount 5 in row 2.
    TypeInCell(grid, 3, 2, "5"); // price alone
    QCOMPARE(grid->CellText(2, 2), QString("1"));
    QCOMPARE(grid->CellText(4, 2), QString("5"));
    TypeInCell(grid, 4, 1, "100"); // an amount over quantity and price
    QCOMPARE(grid->CellText(2, 1), QString());
    QCOMPARE(grid->CellText(3, 1), QString());
    // 100 from row 1 and 5 from row 2. Row 1 lost its quantity to the typed amount, so the
    // quantity total is just the 1 of row 2.
    QTRY_COMPARE(frame->EditSumValue->text(), QString("105.00"));
    QCOMPARE(frame->SumResult().SumQty, 1.0);

    TypeInCell(grid, 2, 4, "abc"); // a bad quantity: an error row with no amount
    QCOMPARE(grid->CellText(4, 4), QString("0"));
    // The rule has written an amount of 0. Emptying it directly leaves a bad quantity without an
    // amount, the case that sums_data lists as an error, and the timer is then restarted by hand
    // to have this row calculated.
    grid->SetCellText(4, 4, QString());
    frame->RestartTimer();
    QTRY_COMPARE(frame->lblError->text(), QString("第4行发现无效数字，请检查！"));
    QCOMPARE(grid->model()->index(3, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
             QColor(Qt::yellow));
    // Delete on the quantity empties its price and amount too.
    grid->setFocus();
    grid->SetCurrentCell(2, 4);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(grid->CellText(3, 4), QString());
    // With the bad quantity gone and the rest of row 4 empty, nothing is left to report.
    QTRY_VERIFY(!frame->GetErrorPanelVisible());
}

void TestSumGrid::money_unchangedCellIsNotRecomputed()
{
    auto* frame = ShowFrame<TMoneyInputFrame>();
    QVERIFY(frame);
    TStringGrid* grid = frame->grid;
    TypeInCell(grid, 2, 1, "3");
    TypeInCell(grid, 3, 1, "2");
    QCOMPARE(grid->CellText(4, 1), QString("6"));
    // Setting the text directly does not run the column rule, so 7 stays beside 3 × 2. It serves
    // as a marker: it survives for as long as the rule does not run.
    grid->SetCellText(4, 1, "7"); // an amount that no longer matches
    grid->SetCurrentCell(1, 1);
    TypeInCell(grid, 2, 1, "3"); // the same quantity again
    QCOMPARE(grid->CellText(4, 1), QString("7"));
    // A real change runs the rule, and 4 × 2 replaces the marker with 8.
    TypeInCell(grid, 2, 1, "4");
    QCOMPARE(grid->CellText(4, 1), QString("8"));
    // Delete empties the row; the same price typed back fills it again.
    TypeInCell(grid, 3, 1, "2");
    QCOMPARE(grid->CellText(4, 1), QString("8"));
    grid->setFocus();
    grid->SetCurrentCell(3, 1);
    // Delete on the price runs the rule for an empty price, which takes the quantity and the
    // amount with it.
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(grid->CellText(4, 1), QString());
    // The text is compared with the cell's present, empty content, so 2 is a change although it
    // was the price before. The quantity is gone as well and becomes 1, which makes the amount 2.
    TypeInCell(grid, 3, 1, "2");
    QCOMPARE(grid->CellText(4, 1), QString("2"));
    QCOMPARE(grid->CellText(2, 1), QString("1"));
}

void TestSumGrid::money_pasteRunsTheColumnRule()
{
    auto* frame = ShowFrame<TMoneyInputFrame>();
    QVERIFY(frame);
    TStringGrid* grid = frame->grid;
    // The first row gives 3 × 19.9 = 59.7. The second has an empty quantity, which the rule fills
    // with 1 because a price of 5 follows.
    QApplication::clipboard()->setText("苹果\t3\t19.9\r\n梨\t\t5\r\n");
    grid->setFocus();
    grid->SetCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(grid->CellText(4, 1), QString("59.7"));
    QCOMPARE(grid->CellText(2, 2), QString("1"));
    QCOMPARE(grid->CellText(4, 2), QString("5"));
    // 59.7 + 5, compared without waiting: a paste calculates at once and does not leave it to the
    // timer.
    QCOMPARE(frame->EditSumValue->text(), QString("64.70"));
}

void TestSumGrid::accessibleNames()
{
    auto* frame = ShowFrame<TMoneyInputFrame>();
    QVERIFY(frame);
    for (QWidget* w : std::initializer_list<QWidget*>{frame->grid, frame->btnClear, frame->btnCopy,
                                                      frame->btnDeleteCurrentRow, frame->btnPaste,
                                                      frame->EditSumValue}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        // On failure the object name tells which of the widgets lacks a name.
        QVERIFY2(iface && !iface->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
    }
}

void TestSumGrid::statistics_data()
{
    QTest::addColumn<bool>("money");
    QTest::addColumn<QString>("pasted");
    // In order: count, sum, average, smallest, largest and median value.
    QTest::addColumn<QStringList>("figures");
    // The values 3, 1.5 and -2 give the sum 2.5 and the average 2.5 / 3; row b has no value and is
    // not counted. The median is 1.5, the middle one in order of size.
    QTest::newRow("单列求和: the 数值 column")
        << false << "a\t3\nb\t\nc\t1.5\nd\t-2"
        << QStringList{"3", "2.5", "0.833333333333333", "-2", "3", "1.5"};
    // 3 × 0.1 is the amount 0.3, as the page writes it.
    QTest::newRow("金额求和: the amounts")
        << true << "笔\t2\t1.25\n本\t\t\t4\n尺\t3\t0.1"
        << QStringList{"3", "6.80", "2.27", "0.30", "4.00", "2.50"};
}

void TestSumGrid::statistics()
{
    QFETCH(bool, money);
    QFETCH(QString, pasted);
    QFETCH(QStringList, figures);
    TGridInputFrame* frame = ShowGridFrame(money);
    QVERIFY(frame);
    // The paste starts at the current cell, so the first pasted column becomes the names.
    frame->grid->SetCurrentCell(1, 1);
    frame->PasteText(pasted);
    QVERIFY(frame->btnStat->isVisible());
    QStringList shown;
    F->Watchdog.Expecting = true;
    // The click below does not return while the modal dialog is open. This call is therefore
    // queued beforehand; it runs inside the dialog's event loop, reads the fields and closes the
    // dialog with Escape.
    QTimer::singleShot(0, this, [&shown]() {
        auto* dlg = qobject_cast<TDlgSumStatistics*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        for (QLineEdit* edit : dlg->Edits)
            shown << edit->text();
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    QTest::mouseClick(frame->btnStat, Qt::LeftButton);
    F->Watchdog.Expecting = false;
    QCOMPARE(shown, figures);
    QCOMPARE(shown.at(1), frame->EditSumValue->text()); // the footer's sum
}

void TestSumGrid::droppedFiles_data()
{
    // The file, the current cell, the data rows after and the footer's sum,
    // or the start of the refusal.
    QTest::addColumn<bool>("money");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("refusal");
    // The quoted comma stays inside the name, and the third column is dropped. The block starts at
    // row 2, so the result begins with the empty row 1.
    QTest::newRow("单列求和, CSV at the current cell")
        << false << "a.csv" << QByteArray("\"苹果, 红\",1.5\r\n梨,2,extra\r\n") << 1 << 2
        << "|/苹果, 红|1.5/梨|2"
        << "3.5"
        << "";
    QTest::newRow("单列求和, tab-separated text")
        << false << "a.txt" << QByteArray("x\t7\ny\t8\n") << 1 << 1 << "x|7/y|8"
        << "15"
        << "";
    // The extension is in capitals. The rule runs on dropped rows as on pasted ones: 2 × 1.25 is
    // 2.5, and 本 with a price alone gets quantity 1 and amount 3, together 5.50.
    QTest::newRow("金额求和, CSV columns run the column rule")
        << true << "b.CSV" << QByteArray("笔,2,1.25\r\n本,,3\r\n") << 1 << 1
        << "笔|2|1.25|2.5/本|1|3|3"
        << "5.50"
        << "";
    // The length 6 is given because the data contains a NUL, at which a plain C string would end.
    // The refused file leaves the grid empty and the sum at 0.
    QTest::newRow("binary file") << false << "c.csv" << QByteArray("1,2\n\0\x03", 6) << 1 << 1 << ""
                                 << "0"
                                 << "不是文本文件，不能拖入：";
}

void TestSumGrid::droppedFiles()
{
    QFETCH(bool, money);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, rows);
    QFETCH(QString, sum);
    QFETCH(QString, refusal);
    TGridInputFrame* frame = ShowGridFrame(money);
    QVERIFY(frame);
    // Has the footer filled in before the drop, so the sum can also be checked when a refused file
    // changes nothing.
    frame->TimerDelayCalcTimer();
    frame->grid->SetCurrentCell(col, row);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    WriteText(path, bytes);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The answer has to be in place before the drop, since the message comes up while the test
    // waits further down.
    if (!refusal.isEmpty())
        TMsgBoxSeam::SetNextAnswer(1);
    // Dropped over another cell: the block goes in at the current one. A move
    // (Shift) is taken as a copy, so that the file manager keeps the file.
    const QRect other = frame->grid->visualRect(frame->grid->model()->index(5, 2));
    QCOMPARE(DropOn(frame->grid->viewport(), &data, other.center(), Qt::ShiftModifier),
             Qt::CopyAction);
    if (refusal.isEmpty())
        QTRY_COMPARE(DataRows(frame->grid), rows);
    else
        QTRY_COMPARE(TMsgBoxSeam::Shown().size(), 1);
    // Checked in both cases: after a refusal it confirms that no part of the file reached the
    // grid.
    QCOMPARE(DataRows(frame->grid), rows);
    QCOMPARE(frame->EditSumValue->text(), sum);
    QCOMPARE(TMsgBoxSeam::Shown().size(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty()) {
        QCOMPARE(TMsgBoxSeam::Shown().at(0).Caption, QString("拖入文件"));
        // Only the beginning is compared, since the temporary folder differs from run to run.
        QVERIFY2(TMsgBoxSeam::Shown().at(0).Text.startsWith(refusal),
                 qPrintable(TMsgBoxSeam::Shown().at(0).Text));
    }

    // A drag of text, not of files, is no drop here.
    QMimeData text;
    text.setText("5");
    // The refused action tells the drag source that nothing was taken.
    QCOMPARE(DropOn(frame->grid->viewport(), &text, other.center()), Qt::IgnoreAction);
}

// ---- the pages in the main window --------------------------------------------------

void TestSumGrid::pages_restoreBothGridsAfterRestart()
{
    // Returns null while no page is active, so the waiting checks below can call it repeatedly
    // during a page change.
    auto page = [](TMainForm& AForm) {
        QMdiSubWindow* sub = AForm.MdiArea->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    };
    // The text holds what is easily lost on the way: more rows than a fresh grid, blanks around a
    // name, and an invalid value in the last row.
    const QString gridText = Lines(
        {"RowCount=12", "1@Name=苹果", "1@Value=12", "2@Value=3", "9@Name= 空格 ", "11@Value=x"});
    const QString moneyText =
        Lines({"RowCount=10", "1@GoodsName=苹果", "1@Qty=3", "1@Price=19.9", "1@Money=59.7"});
    {
        // The block ends the first form's life before the second one is created, so the second can
        // get the texts only from what was saved.
        TMainForm form;
        QVERIFY(ShowAndActivate(form));
        form.frmTabs->SetActiveTabModuleID(2);
        QTRY_VERIFY(qobject_cast<TListPage*>(page(form)));
        auto* sum2 = qobject_cast<TListPage*>(page(form));
        // The page's first activation has to be over before its grid is used; the second run waits
        // in the same way before it reads the restored texts.
        QTRY_VERIFY(!sum2->IsFirstActive);
        // Enter opens the current cell's editor, a second Enter closes it.
        sum2->frmInput2->grid->setFocus();
        QTest::keyClick(sum2->frmInput2->grid, Qt::Key_Return);
        QVERIFY(sum2->frmInput2->grid->IsEditing());
        QTest::keyClick(sum2->frmInput2->grid->Editor(), Qt::Key_Return);
        QTRY_VERIFY(!sum2->frmInput2->grid->IsEditing());
        // Set after the edit has been closed, so no open editor can write its text over the new
        // cells.
        sum2->frmInput2->SetInputValuesText(gridText);

        form.frmTabs->SetActiveTabModuleID(3);
        QTRY_VERIFY(qobject_cast<TMoneyPage*>(page(form)));
        auto* sum3 = qobject_cast<TMoneyPage*>(page(form));
        QTRY_VERIFY(!sum3->IsFirstActive);
        // The first page is no longer the active one when the form closes, so both the hidden and
        // the visible page must be saved.
        sum3->frmInput3->SetInputValuesText(moneyText);
        form.close();
    }
    {
        TMainForm form;
        QVERIFY(ShowAndActivate(form));
        form.frmTabs->SetActiveTabModuleID(2);
        QTRY_VERIFY(qobject_cast<TListPage*>(page(form)));
        auto* sum2 = qobject_cast<TListPage*>(page(form));
        QTRY_VERIFY(!sum2->IsFirstActive);
        QCOMPARE(sum2->frmInput2->GetInputValuesText(), gridText);
        // The restored grid has been calculated too: the invalid x is reported without anything
        // being typed.
        QCOMPARE(sum2->frmInput2->lblError->text(), QString("第11行发现无效数字，请检查！"));
        form.frmTabs->SetActiveTabModuleID(3);
        QTRY_VERIFY(qobject_cast<TMoneyPage*>(page(form)));
        auto* sum3 = qobject_cast<TMoneyPage*>(page(form));
        QTRY_VERIFY(!sum3->IsFirstActive);
        QCOMPARE(sum3->frmInput3->GetInputValuesText(), moneyText);
        // The stored amount 59.7 comes back and is displayed with two decimals.
        QCOMPARE(sum3->frmInput3->EditSumValue->text(), QString("59.70"));
        form.close();
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc code has to be included here,
// after the class.
QTEST_MAIN(TestSumGrid)
#include "tst_sum_grid.moc"
