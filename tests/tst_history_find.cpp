// Finding records in the history window on the real database: keywords
// (all of them, ignoring case, in title, data or remark, taken literally),
// the time range chosen in the date-range dialog and shown in the tool bar,
// both together, and the count and exact total under the list, also after
// records are deleted from it.

#include "db_session.h"
#include "gui_test_base.h"
#include "history/history_filter.h"
#include "history/sum_record.h"
#include "history/ui/form_sum_history.h"
#include "util/clock.h"
#include "widgets/dlg_select_date_time_range.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <set>

namespace {

// Builds a local date and time, midnight when the hour and minute are left out. The tests use it
// both for creation times and for the fixed clock, so the two always compare on the same footing.
QDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute));
}

// The tests fill this by position, so the order of the fields is part of its use: in {1, "x", "1",
// "1", "", 5, {}} the 5 is Value and the closing {} is a null Created. Moving a field would
// silently shift the test data.
struct TRecord
{
    int Kind;
    QString Title;
    QString Text;
    QString Desc;
    QString Remark;
    double Value;
    QDateTime Created;
};

// Stores a record through the program's own TSumRecord and returns its key, or 0 when the insert
// fails, so that QVERIFY(Insert(...)) stops a test on bad data. The tests name records by key and
// count on 1, 2, 3 ... in the order of insertion.
int Insert(const TRecord& R)
{
    TSumRecord s;
    s.Kind = R.Kind;
    s.Title = R.Title;
    s.InputValuesText = R.Text;
    s.InputValuesDesc = R.Desc;
    s.Remark = R.Remark;
    s.SumValue = R.Value;
    // A record without a time gets 9:00 on the day the fixed clock shows, some hours before its
    // "now" of 14:30.
    s.CreationDateTime = R.Created.isValid() ? R.Created : At(2019, 5, 6, 9);
    return s.DB_Insert() ? s.SumID : 0;
}

} // namespace

class TestHistoryFind : public TGuiTestBase
{
    Q_OBJECT

private:
    // The session outlives the form: members are destroyed in reverse order, and cleanup() keeps
    // the same order explicitly.
    std::unique_ptr<TSession> FSession;
    std::unique_ptr<TFormSumHistory> FForm;

    // Shows the history window and hands out its list, or nullptr when the window does not become
    // active, which callers check with QVERIFY. Waiting matters because focus, tested in the
    // keyword bar, exists only in an active window. The form keeps the ownership; the pointer is
    // good until cleanup() or another call of this method.
    TFrameSumHistoryGrid* OpenHistory()
    {
        FForm = std::make_unique<TFormSumHistory>();
        FForm->Init_AsDialog();
        FForm->show();
        FForm->activateWindow();
        if (!QTest::qWaitForWindowActive(FForm.get()))
            return nullptr;
        return FForm->frmGrid;
    }
    // The keys from the top row down, not sorted, so comparing them with an expected list checks
    // the order of the rows as well as which ones are shown.
    static QList<int> ShownKeys(TFrameSumHistoryGrid* AFrame)
    {
        QList<int> keys;
        for (int r = 0; r < AFrame->Model->rowCount(); ++r)
            keys << AFrame->Model->Rows().KeyAt(r);
        return keys;
    }
    // Types the keywords as a user does and presses Enter.
    static void Search(TFrameSumHistoryGrid* AFrame, const QString& AText)
    {
        // The button toggles the bar, and hiding the bar gives up the search, so it is clicked
        // only while the bar is hidden. That lets a test call Search several times in a row.
        if (!AFrame->pnlSearch->isVisible())
            QTest::mouseClick(AFrame->btnSearch, Qt::LeftButton);
        QLineEdit* edit = AFrame->cboKey->lineEdit();
        // The box still holds the previous keywords; without clearing them the new text would be
        // added to the old.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        bool ascii = true;
        for (const QChar c : AText)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(edit, AText);
        else
            edit->insert(AText); // keyClicks types ASCII only
        // Until Enter is pressed the text is only typed; the caller may read the list right after
        // this.
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so no row sees
    // records of another. The base class goes first because F, which gives the path of the
    // database, is used right after it.
    void init() override
    {
        TGuiTestBase::init();
        FSession = std::make_unique<TSession>();
        QCOMPARE(FSession->Start(F->Path("data.fdb")), TDatabaseStartResult::dsOK);
        TAnyDB::SetGlobal(&FSession->DB);
        // Time stands still at 14:30 on 6 May 2019, so 今天 means 6 May and 本月 means May 2019
        // whenever the tests run.
        TClock::SetOverride([]() { return At(2019, 5, 6, 14, 30); });
    }
    // Undoes init() backwards. The form goes while its database is still open, and the global
    // pointer is cleared before the session that holds the database is destroyed; otherwise it
    // would dangle.
    void cleanup() override
    {
        FForm.reset();
        TClock::SetOverride(nullptr);
        TAnyDB::SetGlobal(nullptr);
        FSession.reset();
        TGuiTestBase::cleanup();
    }

    void splitKeywords_data();
    void splitKeywords();
    void keywords_data();
    void keywords();
    void keywordBar_showsCancelsAndHides();
    void totalLine_data();
    void totalLine();
    void totalLine_afterDeletesAsReloaded_data();
    void totalLine_afterDeletesAsReloaded();
    void range_fromTheDialogShownInTheToolBar();
    void combined_keepTheCurrentRecordAndTheTotal();
    void refresh_readsOnlyTheChanges_data();
    void refresh_readsOnlyTheChanges();
    void refresh_seesAChangeCommittedAfterItBegan();
    void refresh_randomChangesAsReadAfresh();

private:
    // A step of another program on its own connection: "insert KIND VALUE
    // TITLE…", "title KEY TEXT…", "value KEY VALUE" or "delete KEY"; or of
    // the list itself: "own-delete KEY".
    bool Step(TAnyDB& AOther, TFrameSumHistoryGrid* AFrame, const QString& AStep);
    // The list shows what reading it afresh shows: keys, texts and total.
    void CompareWithFresh(TFrameSumHistoryGrid* AFrame);
};

void TestHistoryFind::splitKeywords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("keywords");
    const int length = TSumHistoryFilter::kMaxKeywordLength;
    // U+3000 is the full-width blank of Chinese input. The run "\r\n " between c and d must not
    // yield empty keywords.
    QTest::newRow("blanks of every kind") << "a\u3000b\tc\r\n d" << QStringList{"a", "b", "c", "d"};
    // The spelling typed first is kept, so APPLE and apple fall away in favour of Apple. The last
    // pair shows that case is ignored beyond ASCII too.
    QTest::newRow("the first of equal ones, ignoring case")
        << "Apple 苹果 APPLE apple äPFEL ÄPFEL" << QStringList{"Apple", "苹果", "äPFEL"};
    QTest::newRow("cut to the stored length")
        << QString(length + 500, 'x') << QStringList{QString(length, 'x')};
    // The emoji takes two UTF-16 units, the first of them at the last allowed position. A plain
    // cut at the limit would leave half a character, so it is dropped whole, and the next keyword,
    // b, is still found.
    QTest::newRow("the cut keeps characters whole")
        << QString(length - 1, 'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + " b"
        << QStringList{QString(length - 1, 'x'), "b"};
    // Equal within the stored length is equal.
    QTest::newRow("equal after the cut") << QString(length, 'x') + "1 " + QString(length, 'X') + "2"
                                         << QStringList{QString(length, 'x')};
    // Here the digit is the last character within the limit, so the two words still differ after
    // the cut and both stay. One more x in front would push the digits out and make them equal, as
    // in the row above.
    QTest::newRow("different within the stored length")
        << QString(length - 1, 'x') + "1 " + QString(length - 1, 'x') + "2"
        << QStringList{QString(length - 1, 'x') + "1", QString(length - 1, 'x') + "2"};
    // Repeated words do not count against the limit.
    QString typed;
    QStringList kept;
    // Types w0 W0 w1 W1 and so on, each word twice and 50 words more than the limit. If the
    // repeats were counted, the list would end at about half of the expected words.
    for (int i = 0; i < TSumHistoryFilter::kMaxKeywords + 50; ++i) {
        typed += QString("w%1 W%1 ").arg(i);
        if (i < TSumHistoryFilter::kMaxKeywords)
            kept << QString("w%1").arg(i);
    }
    QTest::newRow("no more than the limit") << typed << kept;
}

void TestHistoryFind::splitKeywords()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, keywords);
    // Lists are compared in order, so the keywords must also come out in the order typed.
    QCOMPARE(TSumHistoryFilter::SplitKeywords(typed), keywords);
}

// The keys refer to the six records that keywords() inserts, numbered 1 to 6 in that order.
void TestHistoryFind::keywords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keys");
    QTest::newRow("title, any case") << "aPPLE" << QList<int>{1};
    QTest::newRow("every keyword must occur") << "APPLE 苹果" << QList<int>{1};
    // Record 1 has apple and record 2 has 香蕉, but no single record has both. Matching the words
    // separately would wrongly find two records.
    QTest::newRow("one keyword missing") << "apple 香蕉" << QList<int>{};
    QTest::newRow("full-width blank splits too") << "apple\u3000苹果" << QList<int>{1};
    QTest::newRow("remark, any case") << "FRESH" << QList<int>{2};
    // The word stands only behind "//" in the input text of record 4, not in its title,
    // description or remark.
    QTest::newRow("memo content") << "房租" << QList<int>{4};
    QTest::newRow("grid cell") << "梨子" << QList<int>{2};
    // Record 2 holds "1@Name=" in its stored text, but that is the format of the grid and not
    // something the user entered. Only the title of record 5 counts.
    QTest::newRow("grid keys are no content") << "name" << QList<int>{5};
    // The stored text of record 2 contains exactly this string, so a plain search of the raw
    // column would find it.
    QTest::newRow("grid value typed") << "1@Value=5" << QList<int>{};
    QTest::newRow("non-ASCII case") << "äPFEL" << QList<int>{6};
    // Taken as an SQL wildcard, this would match any record. Only the title "50% off" has the
    // character itself.
    QTest::newRow("percent is literal") << "%" << QList<int>{3};
    QTest::newRow("underscore is literal") << "n_x" << QList<int>{3};
    // As an SQL pattern, the underscore would stand for one character and find Apple.
    QTest::newRow("underscore is no wildcard") << "a_ple" << QList<int>{};
    QTest::newRow("quote is literal") << "o'brien" << QList<int>{3};
    // Record 4 has a line of 61 x in its text, so 60 of them must match there, although the
    // keyword is longer than a title can be.
    QTest::newRow("longer than any title") << QString(60, 'x') << QList<int>{4};
    // Blanks leave no keyword after splitting, and a search without keywords filters nothing.
    QTest::newRow("blanks only: all") << "   " << QList<int>{1, 2, 3, 4, 5, 6};
}

// Finds records through the visible list rather than the filter class, so typing, splitting, the
// query and the total line are tested together.
void TestHistoryFind::keywords()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QVERIFY(Insert({1, "Apple 苹果", "10\r\n20\r\n", "10，20", "", 30, {}}));
    QVERIFY(Insert(
        {2, "香蕉", "RowCount=2\r\n1@Name=梨子\r\n1@Value=5\r\n", "梨子5", "水果 Fresh", 5, {}}));
    // The apostrophe, the underscore and the percent sign of the three "literal" rows all come
    // from this one record.
    QVERIFY(Insert({3, "50% off", "RowCount=1\r\n", "", "O'Brien_x", 12.5, {}}));
    QVERIFY(Insert({1, "预算", "100 // 房租\r\n" + QString(61, 'x') + "\r\n", "100", "", 100, {}}));
    QVERIFY(Insert({3, "Name list", "RowCount=1\r\n", "", "", 1, {}}));
    QVERIFY(Insert({1, "ÄPFEL", "1", "1", "", 1, {}}));
    TFrameSumHistoryGrid* frame = OpenHistory();
    QVERIFY(frame);
    Search(frame, typed);
    QCOMPARE(ShownKeys(frame), keys);
    // Only the start of the line is compared, since the sum differs from row to row. Five
    // characters are exactly "共 6 条", which works because no row expects more than nine records.
    QCOMPARE(frame->lblTotal->text().left(5), QStringLiteral("共 %1 条").arg(keys.size()));

    // 取消 shows all again.
    QTest::mouseClick(frame->btnSearchCancel, Qt::LeftButton);
    QCOMPARE(ShownKeys(frame), (QList<int>{1, 2, 3, 4, 5, 6}));
    // The text goes together with the filter, so the box does not show keywords that are no longer
    // in force.
    QCOMPARE(frame->cboKey->currentText(), QString());
}

void TestHistoryFind::keywordBar_showsCancelsAndHides()
{
    QVERIFY(Insert({1, "甲", "1", "1", "", 1, {}}));
    QVERIFY(Insert({1, "乙", "2", "2", "", 2, {}}));
    TFrameSumHistoryGrid* frame = OpenHistory();
    QVERIFY(frame);
    QVERIFY(!frame->pnlSearch->isVisible());
    QCOMPARE(frame->cboKey->accessibleName(), QString("关键词"));
    QCOMPARE(frame->lblTotal->accessibleName(), QString("合计"));
    QTest::mouseClick(frame->btnSearch, Qt::LeftButton);
    QVERIFY(frame->pnlSearch->isVisible());
    QCOMPARE(frame->lblKeywords->text(), QString("关键词："));
    QCOMPARE(frame->btnSearchOK->text(), QString("查找"));
    QCOMPARE(frame->btnSearchCancel->text(), QString("取消"));
    // The user can type at once after opening the bar, without clicking into the box.
    QVERIFY(frame->cboKey->hasFocus());
    // Inserted directly because key clicks cannot type the character; the search is started with
    // the button here, where Search() uses Enter.
    frame->cboKey->lineEdit()->insert("乙");
    QTest::mouseClick(frame->btnSearchOK, Qt::LeftButton);
    QCOMPARE(ShownKeys(frame), QList<int>{2});
    QCOMPARE(frame->cboKey->itemText(0), QString("乙")); // kept for the next search
    // Hiding the bar gives up the search: no hidden filter remains.
    QTest::mouseClick(frame->btnSearch, Qt::LeftButton);
    QVERIFY(!frame->pnlSearch->isVisible());
    QCOMPARE(ShownKeys(frame), (QList<int>{1, 2}));
}

void TestHistoryFind::totalLine_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<double>>("values");
    // Kind 3 is the one counted as money. The sum is shown with two decimals only when the shown
    // records are all of that kind; one record of another kind switches to the shorter form.
    QTest::addColumn<QString>("line");
    // Added as doubles, 1e11 + 0.3 - 1e11 gives 0.300003051757812.
    const QList<double> cancel{1e11, 0.3, -1e11};
    QTest::newRow("mixed kinds, %g") << QList<int>{1, 3, 2} << cancel << "共 3 条记录，合计：0.3";
    QTest::newRow("money only, %.2f") << QList<int>{3, 3, 3} << cancel << "共 3 条记录，合计：0.30";
    QTest::newRow("seven decimals") << QList<int>{1, 1, 1} << QList<double>{1e11, 0.1234567, -1e11}
                                    << "共 3 条记录，合计：0.1234567";
    // Near 1e15 doubles lie 0.125 apart, so adding them up plainly would turn 0.3 into 0.25.
    QTest::newRow("values beyond 10^12")
        << QList<int>{1, 2, 3} << QList<double>{1e15, 0.3, -1e15} << "共 3 条记录，合计：0.3";
    // Each value is below 10^12 but their sum, 11 times 9e11, is 9.9e12. It must appear in full
    // digits, not in exponent form.
    QTest::newRow("a total beyond 10^12")
        << QList<int>(11, 1) << QList<double>(11, 9e11) << "共 11 条记录，合计：9900000000000";
    // An empty list counts as having no money records, so it shows 0 and not 0.00.
    QTest::newRow("no records") << QList<int>{} << QList<double>{} << "共 0 条记录，合计：0";
}

void TestHistoryFind::totalLine()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QList<double>, values);
    QFETCH(QString, line);
    // For the row without records the loop does nothing, and the window opens on an empty table.
    for (int i = 0; i < kinds.size(); ++i)
        QVERIFY(Insert({kinds.at(i), "x", "1", "1", "", values.at(i), {}}));
    TFrameSumHistoryGrid* frame = OpenHistory();
    QVERIFY(frame);
    QCOMPARE(frame->lblTotal->text(), line);
    QVERIFY(frame->lblTotal->isVisible());
}

void TestHistoryFind::totalLine_afterDeletesAsReloaded_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<int>>("deleted"); // keys, in this order
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("sum");
    // Deleting key 2 removes the only record that is not money, so the format changes along with
    // the sum: 5.3 becomes 0.30.
    QTest::newRow("last non-money goes: %.2f") << QList<int>{3, 1, 3} << QList<double>{0.1, 5, 0.2}
                                               << QList<int>{2} << "共 2 条记录，合计：0.30" << 0.3;
    // The reverse case: 1 + 0.2 remain, and the record of kind 1 keeps the line at 1.2 instead of
    // 1.20.
    QTest::newRow("a money record goes: %g stays")
        << QList<int>{1, 3, 3} << QList<double>{1, 0.1, 0.2} << QList<int>{2}
        << "共 2 条记录，合计：1.2" << 1.2;
    // As doubles, 0.1 + 0.2 + 0.7 - 0.7 is 0.30000000000000004.
    QTest::newRow("0.1 + 0.2 stays exact") << QList<int>{1, 1, 1} << QList<double>{0.1, 0.2, 0.7}
                                           << QList<int>{3} << "共 2 条记录，合计：0.3" << 0.3;
    // As doubles, 0.3 + 1e11 - 1e11 is 0.300003051757812.
    QTest::newRow("a large value goes") << QList<int>{1, 2} << QList<double>{0.3, 1e11}
                                        << QList<int>{2} << "共 1 条记录，合计：0.3" << 0.3;
    QTest::newRow("negative values") << QList<int>{1, 1, 1} << QList<double>{-0.1, -0.2, 0.3}
                                     << QList<int>{3} << "共 2 条记录，合计：-0.3" << -0.3;
    // First the value that needs seven decimals goes, then the 5. What is left, 0.1 + 0.2, must be
    // exactly 0.3 although finer digits were part of the sum before.
    QTest::newRow("seven decimals go, then a value")
        << QList<int>{1, 1, 1, 1} << QList<double>{0.1234567, 0.1, 0.2, 5} << QList<int>{1, 4}
        << "共 2 条记录，合计：0.3" << 0.3;
    // In between, after keys 4 and 1 are gone, the sum is 0.3 - 1e15. The 0.3 has to survive that
    // step to be there once -1e15 is deleted too.
    QTest::newRow("values beyond 10^12 go")
        << QList<int>{1, 2, 3, 1} << QList<double>{1e15, 0.3, -1e15, 1} << QList<int>{4, 1, 3}
        << "共 1 条记录，合计：0.3" << 0.3;
    QTest::newRow("money records one after another")
        << QList<int>{3, 3, 3, 3} << QList<double>{0.1, 0.2, 0.3, 0.4} << QList<int>{4, 1}
        << "共 2 条记录，合计：0.50" << 0.5;
    // After the last delete the line has to fall back to the plain 0 of an empty list, without the
    // decimals it had a moment before.
    QTest::newRow("every record goes") << QList<int>{3, 3} << QList<double>{2.5, 0.01}
                                       << QList<int>{1, 2} << "共 0 条记录，合计：0" << 0.0;
}

// Deletes through the button and checks after every step that the total kept up to date by the
// list equals one added up from the database again. A mistake in one step thus shows at once and
// cannot be cancelled out by a later one.
void TestHistoryFind::totalLine_afterDeletesAsReloaded()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QList<double>, values);
    QFETCH(QList<int>, deleted);
    QFETCH(QString, line);
    QFETCH(double, sum);
    for (int i = 0; i < kinds.size(); ++i)
        QVERIFY(Insert({kinds.at(i), "x", "1", "1", "", values.at(i), {}}));
    TFrameSumHistoryGrid* frame = OpenHistory();
    QVERIFY(frame);
    // A reference, not a copy: it follows the model's rows through the deletes below.
    const TSumHistoryRows& rows = frame->Model->Rows();
    for (const int key : deleted) {
        // The button deletes the current record. The row is looked up by key each time, because
        // earlier deletes move the rows below them up.
        frame->historyTable->setCurrentIndex(frame->Model->index(rows.IndexOf(key), 0));
        // The answer has to be set before the click, since the click does not return until the
        // question has been answered.
        TMsgBoxSeam::SetNextAnswer(6);
        QTest::mouseClick(frame->btnDelete, Qt::LeftButton);
        QCOMPARE(rows.IndexOf(key), -1);
        // Every delete leaves what reading the list afresh shows.
        TSumHistoryRows fresh;
        QVERIFY(fresh.Load(FSession->DB, frame->FFilter));
        QCOMPARE(frame->lblTotal->text(), fresh.Total().Text());
        QCOMPARE(rows.Total().Count, fresh.Total().Count);
        QCOMPARE(rows.Total().MoneyCount, fresh.Total().MoneyCount);
        // QCOMPARE accepts doubles that are nearly equal. Seventeen significant digits tell any
        // two different doubles apart, so comparing the texts makes the check exact.
        QCOMPARE(QString::number(rows.Total().SumValue, 'g', 17),
                 QString::number(fresh.Total().SumValue, 'g', 17));
    }
    QCOMPARE(frame->lblTotal->text(), line);
    // To the last bit, which "%g" does not show.
    QCOMPARE(QString::number(rows.Total().SumValue, 'g', 17), QString::number(sum, 'g', 17));
}

void TestHistoryFind::range_fromTheDialogShownInTheToolBar()
{
    // The values 1, 2, 4 and 8 make the total tell which records were added up: 6 can only be
    // records 2 and 3.
    QVERIFY(Insert({1, "今天早上", "1", "1", "", 1, At(2019, 5, 6, 9)}));
    QVERIFY(Insert({1, "昨天深夜", "2", "2", "", 2, At(2019, 5, 5, 23, 59)}));
    QVERIFY(Insert({1, "五一", "4", "4", "", 4, At(2019, 5, 1)}));
    QVERIFY(Insert({1, "去年", "8", "8", "", 8, At(2018, 12, 31, 12)}));
    TFrameSumHistoryGrid* frame = OpenHistory();
    QVERIFY(frame);
    QCOMPARE(frame->lblDateRange->text(), QString());
    // Raised while the test opens dialogs on purpose and lowered again after the last one.
    F->Watchdog.Expecting = true;

    // The handler is registered before the click, because the dialog is modal and the click
    // returns only once it is closed. A QVERIFY inside leaves just the handler, not the test.
    OnNextModal([](QWidget* W) {
        auto* dlg = qobject_cast<TDlgSelectDateTimeRange*>(W);
        QVERIFY(dlg && dlg->IsDateOnly());
        QTest::mouseClick(dlg->findChild<QPushButton*>("btnToday"), Qt::LeftButton);
    });
    QTest::mouseClick(frame->btnDateRange, Qt::LeftButton);
    QCOMPARE(ShownKeys(frame), QList<int>{1});
    QCOMPARE(frame->lblDateRange->text(), QString("时间范围：今天"));
    QCOMPARE(frame->lblTotal->text(), QString("共 1 条记录，合计：1"));

    // Typed days: the dialog starts from the range in force; the last day
    // counts, and the tool bar names the days.
    OnNextModal([](QWidget* W) {
        auto* dlg = qobject_cast<TDlgSelectDateTimeRange*>(W);
        QVERIFY(dlg);
        QCOMPARE(dlg->dtpBeginDate->date(), QDate(2019, 5, 6));
        QCOMPARE(dlg->dtpEndDate->date(), QDate(2019, 5, 6));
        dlg->dtpBeginDate->setDate(QDate(2019, 5, 1));
        // The end is given as a day, yet record 2 was created on it at 23:59. Taking the end as
        // midnight would lose that record.
        dlg->dtpEndDate->setDate(QDate(2019, 5, 5));
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(frame->btnDateRange, Qt::LeftButton);
    QCOMPARE(ShownKeys(frame), (QList<int>{2, 3}));
    QCOMPARE(frame->lblDateRange->text(), QString("时间范围：2019-05-01 至 2019-05-05"));
    QCOMPARE(frame->lblTotal->text(), QString("共 2 条记录，合计：6"));

    // Cancel keeps the range; 全部 removes it.
    OnNextModal([](QWidget* W) { QTest::keyClick(W, Qt::Key_Escape); });
    QTest::mouseClick(frame->btnDateRange, Qt::LeftButton);
    QCOMPARE(ShownKeys(frame), (QList<int>{2, 3}));
    // Removing the range must also clear the text in the tool bar, which is empty when no range is
    // in force.
    OnNextModal([](QWidget* W) {
        QTest::mouseClick(W->findChild<QPushButton*>("btnAll"), Qt::LeftButton);
    });
    QTest::mouseClick(frame->btnDateRange, Qt::LeftButton);
    QCOMPARE(ShownKeys(frame), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(frame->lblDateRange->text(), QString());
    F->Watchdog.Expecting = false;
}

void TestHistoryFind::combined_keepTheCurrentRecordAndTheTotal()
{
    // Three records are from May and one from April; three are money and record 4 is not. Range,
    // keywords and number format can therefore each be seen to change by themselves.
    QVERIFY(Insert({3, "房租 五月", "", "", "", 1500.1, At(2019, 5, 3)}));
    QVERIFY(Insert({3, "水电 五月", "", "", "", 200.2, At(2019, 5, 4)}));
    QVERIFY(Insert({3, "房租 四月", "", "", "", 1500.1, At(2019, 4, 3)}));
    QVERIFY(Insert({1, "房租 五月 备忘", "1500", "1500", "", 1500, At(2019, 5, 5)}));
    TFrameSumHistoryGrid* frame = OpenHistory();
    QVERIFY(frame);
    F->Watchdog.Expecting = true;
    OnNextModal([](QWidget* W) {
        QTest::mouseClick(W->findChild<QPushButton*>("btnThisMonth"), Qt::LeftButton);
    });
    QTest::mouseClick(frame->btnDateRange, Qt::LeftButton);
    F->Watchdog.Expecting = false;
    QCOMPARE(ShownKeys(frame), (QList<int>{1, 2, 4}));
    // 1500.1 + 200.2 + 1500, without the April record. Record 4 is not money, so there is one
    // decimal.
    QCOMPARE(frame->lblTotal->text(), QString("共 3 条记录，合计：3200.3"));

    // The current record stays current when the keywords keep it ...
    frame->historyTable->setCurrentIndex(frame->Model->index(0, 0));
    Search(frame, "房租");
    QCOMPARE(ShownKeys(frame), (QList<int>{1, 4}));
    QCOMPARE(frame->CurrentSumID(), 1);
    Search(frame, "房租 五月");
    QCOMPARE(frame->CurrentSumID(), 1);
    QCOMPARE(frame->lblTotal->text(), QString("共 2 条记录，合计：3000.1"));
    // ... only money records shown: two decimals.
    Search(frame, "五月 水电");
    QCOMPARE(frame->lblTotal->text(), QString("共 1 条记录，合计：200.20"));
    // ... and the newest shown one is current when it is gone.
    QCOMPARE(frame->CurrentSumID(), 2);

    // Deleting a shown record updates the line; 取消 keeps the range.
    Search(frame, "五月");
    QCOMPARE(ShownKeys(frame), (QList<int>{1, 2, 4}));
    // Row 2 is record 4, the only one shown that is not money. Without it 1500.1 + 200.2 is left,
    // now with two decimals.
    frame->historyTable->setCurrentIndex(frame->Model->index(2, 0));
    TMsgBoxSeam::SetNextAnswer(6);
    QTest::mouseClick(frame->btnDelete, Qt::LeftButton);
    QCOMPARE(frame->lblTotal->text(), QString("共 2 条记录，合计：1700.30"));
    QTest::mouseClick(frame->btnSearchCancel, Qt::LeftButton);
    // Record 3 stays hidden: giving up the keywords does not touch the range, which still leaves
    // out April.
    QCOMPARE(ShownKeys(frame), (QList<int>{1, 2}));
    QCOMPARE(frame->lblDateRange->text(), QString("时间范围：本月"));
}

QTEST_MAIN(TestHistoryFind)
bool TestHistoryFind::Step(TAnyDB& AOther, TFrameSumHistoryGrid* AFrame, const QString& AStep)
{
    // The first word names the step, the second is the key, or the kind for an insert. The rest is
    // joined again, so a title may contain blanks: "title 1 甲 改" gives the text "甲 改".
    const QStringList w = AStep.split(' ');
    const QString text = w.mid(2).join(' ');
    // This step goes through the list and its own connection, not through AOther. It returns false
    // if the record is not shown, as when the filter hides it.
    if (w.at(0) == "own-delete") {
        const int row = AFrame->Model->Rows().IndexOf(w.at(1).toInt());
        if (row < 0)
            return false;
        AFrame->historyTable->setCurrentIndex(AFrame->Model->index(row, 0));
        TMsgBoxSeam::SetNextAnswer(6);
        AFrame->Sub_Delete();
        return AFrame->Model->Rows().IndexOf(w.at(1).toInt()) < 0;
    }
    // AOther is used for one step after another, so the text and parameters of the last one have
    // to go first.
    AOther.ClearSqlTextAndParams();
    if (w.at(0) == "insert") {
        // The new key is the highest one plus 1, or 1 in an empty table. After the newest record
        // is deleted, its key is therefore given out again, a case the refresh tests need.
        AOther.AddSqlText("insert into t_001_Sum (SumID, Kind, Title, InputValuesText, "
                          "InputValuesDesc, SumValue, CreationDateTime) "
                          "select coalesce(max(SumID), 0) + 1, :Kind, :Title, '1', '1', "
                          ":SumValue, :Created from t_001_Sum");
        AOther.AddWhereParam("Kind", w.at(1).toInt());
        AOther.AddWhereParam("SumValue", w.at(2).toDouble());
        // In an insert the title begins one word later than in the other steps, after the kind and
        // the value.
        AOther.AddWhereParam("Title", w.mid(3).join(' '));
        AOther.AddWhereParam("Created", At(2019, 5, 6, 9));
    } else if (w.at(0) == "title") {
        AOther.AddSqlText("update t_001_Sum set Title=:Title where SumID=:SumID");
        AOther.AddWhereParam("Title", text);
    } else if (w.at(0) == "value") {
        AOther.AddSqlText("update t_001_Sum set SumValue=:SumValue where SumID=:SumID");
        AOther.AddWhereParam("SumValue", text.toDouble());
    } else {
        AOther.AddSqlText("delete from t_001_Sum where SumID=:SumID");
    }
    // The insert finds its own key and has no such parameter; the other three statements pick
    // their record by it.
    if (w.at(0) != "insert")
        AOther.AddWhereParam("SumID", w.at(1).toInt());
    // Exactly one record must be affected. A key that does not exist changes nothing and makes the
    // step fail.
    return AOther.ExecuteSql(true) == 1;
}

// Loads a second set of rows with the filter of the list and compares the two. A failing check
// returns from this method only, so a caller that goes on afterwards has to ask
// QTest::currentTestFailed().
void TestHistoryFind::CompareWithFresh(TFrameSumHistoryGrid* AFrame)
{
    TSumHistoryRows fresh;
    QVERIFY(fresh.Load(FSession->DB, AFrame->FFilter));
    const TSumHistoryRows& rows = AFrame->Model->Rows();
    // The counts come first, so that the loop below reads no row that one of the two does not
    // have.
    QCOMPARE(rows.Count(), fresh.Count());
    QCOMPARE(AFrame->Model->rowCount(), fresh.Count());
    for (int i = 0; i < fresh.Count(); ++i) {
        QCOMPARE(rows.KeyAt(i), fresh.KeyAt(i));
        const TSumHistoryRow* row = fresh.Row(FSession->DB, i);
        QVERIFY(row);
        // The title is read through the model, as the table shows it, so an outdated text in a row
        // that stayed in place is noticed.
        QCOMPARE(AFrame->Model->data(AFrame->Model->index(i, 1), Qt::DisplayRole).toString(),
                 row->Title);
    }
    QCOMPARE(rows.Total().Count, fresh.Total().Count);
    QCOMPARE(rows.Total().MoneyCount, fresh.Total().MoneyCount);
    QCOMPARE(QString::number(rows.Total().SumValue, 'g', 17),
             QString::number(fresh.Total().SumValue, 'g', 17));
    QCOMPARE(AFrame->lblTotal->text(), fresh.Total().Text());
}

void TestHistoryFind::refresh_readsOnlyTheChanges_data()
{
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QStringList>("steps");
    // Says whether the refresh must reset the model. Changed texts or values should leave the rows
    // in place; a reset is expected only when records enter or leave the list.
    QTest::addColumn<bool>("rowsComeOrGo");
    QTest::newRow("nothing changed") << "甲" << QStringList{} << false;
    // The new title still contains 甲, so the same records are shown and only a text has changed.
    QTest::newRow("a title changes within the filter")
        << "甲" << QStringList{"title 1 甲 改"} << false;
    QTest::newRow("a title leaves the filter") << "甲" << QStringList{"title 3 乙"} << true;
    // Record 2 was not in the list before, so its change has to be noticed although no shown row
    // was touched.
    QTest::newRow("a title enters the filter") << "甲" << QStringList{"title 2 甲乙"} << true;
    QTest::newRow("a value is corrected") << "" << QStringList{"value 3 0.25"} << false;
    QTest::newRow("added and deleted") << "" << QStringList{"insert 3 0.05 新", "delete 2"} << true;
    // The new record gets key 4 again, so the keys before and after are the same. Comparing keys
    // alone would miss that it is another record.
    QTest::newRow("the newest goes, its key comes again")
        << "" << QStringList{"delete 4", "insert 3 0.3 再"} << true;
    QTest::newRow("a value of seven decimals comes")
        << "" << QStringList{"insert 1 0.1234567 长"} << true;
    // Record 5 is added and deleted between two refreshes. The list never showed it, so there is
    // nothing to reset and the total must be unchanged.
    QTest::newRow("a value beyond 10^12 comes and goes")
        << "" << QStringList{"insert 2 1e15 大", "delete 5"} << false;
    // The list takes off the value it reads as it deletes, not the one it
    // added up before.
    QTest::newRow("deleted here after its value changed elsewhere")
        << "" << QStringList{"value 1 9", "own-delete 1"} << false;
}

void TestHistoryFind::refresh_readsOnlyTheChanges()
{
    QFETCH(QString, keywords);
    QFETCH(QStringList, steps);
    QFETCH(bool, rowsComeOrGo);
    // With the keyword 甲 the list shows records 1 and 3; without keywords it shows all four.
    QVERIFY(Insert({1, "甲 一", "1", "1", "", 0.1, {}}));
    QVERIFY(Insert({3, "乙 二", "", "", "", 0.2, {}}));
    QVERIFY(Insert({1, "甲 三", "1", "1", "", 0.7, {}}));
    QVERIFY(Insert({2, "丙 四", "", "", "", 5, {}}));
    TFrameSumHistoryGrid* frame = OpenHistory();
    QVERIFY(frame);
    frame->FFilter.SetKeywords(keywords);
    frame->RefreshAllRecords_HoldOld();
    // Checked before the steps, and again at the end, so that the refresh in between starts from
    // rows that are tracked and leaves them so.
    QVERIFY(frame->Model->Rows().Tracked());
    // A session of its own on the same file plays the other program; its changes do not pass
    // through the list.
    TSession other;
    QCOMPARE(other.Start(F->Path("data.fdb")), TDatabaseStartResult::dsOK);
    // Created after the first refresh, so that only what the steps and the second refresh do is
    // counted.
    QSignalSpy resets(frame->Model, &QAbstractItemModel::modelReset);
    for (const QString& step : steps)
        QVERIFY2(Step(other.DB, frame, step), qPrintable(step));
    resets.clear(); // the list's own delete has removed its row already
    frame->RefreshAllRecords_HoldOld();
    CompareWithFresh(frame);
    QCOMPARE(resets.count() > 0, rowsComeOrGo);
    QVERIFY(frame->Model->Rows().Tracked());
}

void TestHistoryFind::refresh_seesAChangeCommittedAfterItBegan()
{
    QVERIFY(Insert({1, "一", "1", "1", "", 1, {}}));
    QVERIFY(Insert({1, "二", "1", "1", "", 2, {}}));
    TFrameSumHistoryGrid* frame = OpenHistory();
    QVERIFY(frame);
    TSession other;
    QCOMPARE(other.Start(F->Path("data.fdb")), TDatabaseStartResult::dsOK);
    // Another program's transaction begins before a refresh, writes after
    // it and commits after the next one.
    other.DB.BeginTrans();
    QVERIFY(other.DB.InTransaction());
    // This refresh happens while the other transaction is already open. A list that afterwards
    // looked only for transactions begun later would never see what this one commits.
    frame->RefreshAllRecords_HoldOld();
    QVERIFY(Step(other.DB, frame, "value 2 0.5"));
    QVERIFY(Step(other.DB, frame, "insert 1 0.25 三"));
    QVERIFY(Step(other.DB, frame, "delete 1"));
    frame->RefreshAllRecords_HoldOld();
    // Still 1 + 2: the three changes are written but not committed, so the list must not show
    // them.
    QCOMPARE(frame->lblTotal->text(), QString("共 2 条记录，合计：3"));
    other.DB.CommitTrans();
    frame->RefreshAllRecords_HoldOld();
    CompareWithFresh(frame);
    // Record 1 is gone, record 2 now has 0.5 and the new record 0.25.
    QCOMPARE(frame->lblTotal->text(), QString("共 2 条记录，合计：0.75"));
}

// Lets the other program and the list change records at random for 120 rounds and compares the
// list with a fresh reading, to reach mixtures of steps that the fixed cases do not cover.
void TestHistoryFind::refresh_randomChangesAsReadAfresh()
{
    TFrameSumHistoryGrid* frame = OpenHistory();
    QVERIFY(frame);
    TSession other;
    QCOMPARE(other.Start(F->Path("data.fdb")), TDatabaseStartResult::dsOK);
    // The seed is fixed, so a failing round can be met again by running the test again.
    QRandomGenerator random(20261214);
    const QStringList titles{"甲", "乙", "甲乙"};
    // Mixes values that binary fractions cannot hold exactly with a negative, a seven-decimal and
    // a very large one, so that rounding errors in the running total would show.
    const QStringList values{"0.1", "0.2", "-2.5", "1500.1", "0.1234567", "1e15", "3"};
    // The keys the other program sees, including changes it has not committed yet. It has to be
    // kept in step with the table, or later steps would name records that do not exist.
    std::set<int> keys;
    const auto pick = [&](const QStringList& AList) {
        return AList.at(int(random.bounded(quint32(AList.size()))));
    };
    // Needs at least one key; the loop below makes sure of it by only inserting while the set is
    // empty.
    const auto anyKey = [&] {
        auto it = keys.begin();
        std::advance(it, random.bounded(quint32(keys.size())));
        return QString::number(*it);
    };
    bool open = false; // the other program's transaction
    for (int round = 0; round < 120; ++round) {
        // Rounds 20 to 39, 60 to 79 and 100 to 119 run with the keyword 甲, the others without. The
        // new filter takes effect with the refresh at the end of the round.
        if (round % 40 == 20)
            frame->FFilter.SetKeywords("甲");
        else if (round % 40 == 0)
            frame->FFilter.SetKeywords("");
        for (int n = int(random.bounded(3u)) + 1; n > 0; --n) {
            // Of the six numbers, 0 and 1 insert, 2 changes a title, 3 a value, and 4 and 5
            // delete. While the other transaction is open, 5 deletes there as well, since the
            // list's own delete could meet a record changed but not yet committed. Half of the
            // other program's deletes take the highest key, so that it is soon given out again.
            const int op = keys.empty() ? 0 : int(random.bounded(6u));
            QString step;
            if (op <= 1)
                step = QString("insert %1 %2 %3")
                           .arg(random.bounded(1, 4))
                           .arg(pick(values), pick(titles));
            else if (op == 2)
                step = "title " + anyKey() + " " + pick(titles);
            else if (op == 3)
                step = "value " + anyKey() + " " + pick(values);
            else if (op == 4 || open)
                step =
                    "delete " + (random.bounded(2u) ? anyKey() : QString::number(*keys.rbegin()));
            else
                step = "own-delete " + anyKey();
            // The record may also be newer than the last refresh. Step() would return false for
            // it, which would count as a failure.
            if (step.startsWith("own") &&
                frame->Model->Rows().IndexOf(step.section(' ', 1, 1).toInt()) < 0)
                continue; // not shown under the filter
            QVERIFY2(Step(other.DB, frame, step), qPrintable(step));
            // Repeats the rule of the insert statement, highest key plus 1, to know the new key
            // without asking the database. The second branch covers "delete" and "own-delete"
            // alike.
            if (step.startsWith("insert"))
                keys.insert(keys.empty() ? 1 : *keys.rbegin() + 1);
            else if (step.contains("delete"))
                keys.erase(step.section(' ', 1, 1).toInt());
        }
        // A transaction opens in about one of five rounds and is then committed with a chance of
        // one half per round, so it often spans several refreshes.
        if (!open && random.bounded(5u) == 0) {
            other.DB.BeginTrans();
            open = true;
        } else if (open && random.bounded(2u) == 0) {
            other.DB.CommitTrans();
            open = false;
        }
        frame->RefreshAllRecords_HoldOld();
        // Rounds that end with the transaction open are refreshed but not compared. The comparison
        // after the commit then has to find everything written in the meantime.
        if (!open) {
            CompareWithFresh(frame);
            if (QTest::currentTestFailed())
                qWarning("after round %d", round);
            // A failure inside CompareWithFresh() does not end this test by itself; this stops it
            // at the first bad round, just after its number is printed.
            QVERIFY(!QTest::currentTestFailed());
        }
    }
}

#include "tst_history_find.moc"
