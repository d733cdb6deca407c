// Saving results and the history window on the real database: the previous
// record and its popup, the title dialog, the empty-page messages, a saved row
// seen by a second connection, the list's columns and commands, and the
// review dialog.

#include "appcore/global_objects.h"
#include "data/any_db_firedac.h"
#include "db_session.h"
#include "gui_test_base.h"
#include "history/history_rows.h"
#include "history/sum_change_listener.h"
#include "history/sum_record.h"
#include "history/sum_row_texts.h"
#include "history/ui/dlg_history_chart.h"
#include "history/ui/dlg_sum_review.h"
#include "history/ui/form_sum_history.h"
#include "sheet_reader.h"
#include "shell/frames/frame_tabs.h"
#include "shell/left_tree_commands.h"
#include "shell/main_form.h"
#include "shell/startup_database.h"
#include "sum/ui/dlg_input_sum_title.h"
#include "sum/ui/grid_input_frames.h"
#include "sum/ui/list_page.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/memo_input_frame.h"
#include "sum/ui/memo_page.h"
#include "sum/ui/money_page.h"
#include "sum/ui/string_grid.h"
#include "util/clock.h"
#include "util/number_text.h"
#include "widgets/dlg_select_date_time_range.h"
#include "widgets/hint_panel.h"

#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Answers the title dialog with a title and remark.
void AnswerTitle(const QString& ATitle, const QString& ARemark = QString())
{
    // The handler is set up first and runs later, while the click that opened the dialog is still
    // waiting for it to close. By then this function has returned, so both texts are captured by
    // value.
    OnNextModal([ATitle, ARemark](QWidget* W) {
        auto* dlg = qobject_cast<TDlgInputSumTitle*>(W);
        QVERIFY(dlg);
        dlg->edtTitle->setText(ATitle);
        dlg->edtRemark->setText(ARemark);
        dlg->btnOK->click();
    });
}

// Memo records titled 标题1 … 标题N.
void InsertTitledRecords(int ACount)
{
    // Titles count from 1, as keys do in a new database: after InsertTitledRecords(3) the record
    // with key 3 is 标题3. Tests that look records up by key rely on this and call it before
    // inserting anything else.
    for (int i = 0; i < ACount; ++i) {
        TSumRecord s;
        s.Kind = 1;
        s.Title = QString("标题%1").arg(i + 1);
        s.InputValuesText = "1";
        QVERIFY(s.DB_Insert());
    }
}

// AWhere is appended as it stands, so a condition has to bring its own "where"; without one the
// whole table is counted. The count goes through the program's own connection, so it says nothing
// about what other connections see.
int CountRows(const QString& AWhere = QString())
{
    QVariant v;
    TAnyDB::Global()->ClearSqlTextAndParams();
    TAnyDB::Global()->SqlNewLine("select count(*) from t_001_Sum " + AWhere);
    TAnyDB::Global()->DoSelect_ScalarVariant(v);
    return v.toInt();
}

} // namespace

// Tests that need the database start a main window of their own, drive its pages with clicks, and
// then compare the stored rows with what the window shows. Modal dialogs are answered by handlers
// queued before the click that opens them.
class TestHistory : public TGuiTestBase
{
    Q_OBJECT

private:
    // Null between tests. The global database is used only while this window exists, so a test
    // that simulates a restart closes it and builds a second one.
    std::unique_ptr<TMainForm> FForm;

    // True once the window is shown and active and the global database is there; the record
    // helpers above depend on that database.
    bool StartMainForm();
    // The main window started on its memo page holding AText, once the
    // footer shows ASum; nullptr when it does not.
    TMemoInputFrame* StartMemoWith(const QString& AText, const QString& ASum);
    // "保存记录" of a page without a previous record, the title dialog answered.
    void SaveAsNew(TMemoInputFrame* AMemo, const QString& ATitle,
                   const QString& ARemark = QString());
    // Switches to the tab and returns its page, or nullptr when the active sub window does not
    // become a TForm in time. The pointer is good until the main window closes.
    template <class TForm> TForm* ShowPage(int AModuleID)
    {
        FForm->frmTabs->SetActiveTabModuleID(AModuleID);
        TForm* page = nullptr;
        // Activation goes through the event loop, so the page is polled for. It is not handed out
        // while IsFirstActive is still set, so a test does not type into a page whose first
        // activation has yet to run.
        const bool shown = QTest::qWaitFor([&]() {
            QMdiSubWindow* sub = FForm->MdiArea->activeSubWindow();
            page = sub ? qobject_cast<TForm*>(sub->widget()) : nullptr;
            return page && !page->IsFirstActive;
        });
        // After a timeout page can still point to a window whose flag never cleared, so the result
        // of the wait decides, not the pointer.
        if (!shown)
            return nullptr;
        return page;
    }
    // May be called with no window open. cleanup does so after a test that never started one, such
    // as calcTexts.
    void CloseMainForm();

private slots:
    // Qt Test runs this after each test function and each data row, also after a failed check, so
    // a test that returns early does not leave its window to the next one.
    void cleanup() override;

    void calcTexts_data();
    void calcTexts();

    void save_firstThenPopupThenOverwrite();
    void save_failureIsToldAndKeepsWhatWasTyped();
    void save_blankTitleRefusedAndCancelStoresNothing();
    void save_emptyPagesRefused();
    void save_afterDeleteOrChangeElsewhereMakesNewRecord();
    void save_toPreviousKeepsTitleAndRemarkChangedInTheHistory();
    void save_restartOffersEachKindItsOwnRecord();
    void save_rowIsCommittedWhenTheHintShows();
    void save_underAFixedClockIsTodayInTheListAndItsFilter();

    void list_opensFromTheTreeAsModalWindow();
    void list_showsAllKindsNewestSelected();
    void list_titleRemarkDelete();
    void list_recordDeletedElsewhereIsNotReplacedByAnother();
    void list_exportsTheShownRecords_data();
    void list_exportsTheShownRecords();
    void list_ownChangeIsShownWithoutReadingTheListAgain();
    void chart_totalsPerPeriodAcrossAMonthBoundary_data();
    void chart_totalsPerPeriodAcrossAMonthBoundary();
    void rows_readAcrossBlocksOfAFilteredList();
    void list_emptyListCommandsAndKeys();
    void review_refusesBadDataStoresCorrected();
    void review_opensStoredTextsSafely_data();
    void review_opensStoredTextsSafely();
};

void TestHistory::cleanup()
{
    // The window goes first, while everything the base class set up for the test is still in
    // place.
    CloseMainForm();
    TGuiTestBase::cleanup();
}

bool TestHistory::StartMainForm()
{
    // The assignment builds the new window before it would delete an old one, so a test that
    // restarts has to call CloseMainForm first; otherwise two main windows would exist for a
    // moment.
    FForm = std::make_unique<TMainForm>();
    return ShowAndActivate(*FForm) && TAnyDB::Global();
}

TMemoInputFrame* TestHistory::StartMemoWith(const QString& AText, const QString& ASum)
{
    if (!StartMainForm())
        return nullptr;
    auto* page = ShowPage<TMemoPage>(1);
    if (page == nullptr)
        return nullptr;
    TMemoInputFrame* memo = page->frmInput1;
    memo->editor->setText(AText);
    // The sum is calculated some time after the edit, so the footer is polled. ASum is compared as
    // displayed text: "3", not "3.0".
    return QTest::qWaitFor([memo, ASum]() { return memo->EditSumValue->text() == ASum; }) ? memo
                                                                                          : nullptr;
}

// Needs a page whose PreSum is empty. With a previous record the button opens the popup menu
// instead, and the queued answer would wait for a dialog that does not come.
void TestHistory::SaveAsNew(TMemoInputFrame* AMemo, const QString& ATitle, const QString& ARemark)
{
    F->Watchdog.Expecting = true;
    AnswerTitle(ATitle, ARemark);
    // The title dialog is modal, so the click returns after it has closed. The record can be read
    // from the database right away, without polling.
    QTest::mouseClick(AMemo->btnSaveResult, Qt::LeftButton);
    F->Watchdog.Expecting = false;
}

void TestHistory::CloseMainForm()
{
    if (!FForm)
        return;
    // close() lets the window go through its normal closing steps before reset() destroys it. Page
    // pointers taken from ShowPage are dangling afterwards.
    FForm->close();
    FForm.reset();
}

// ---- display texts ---------------------------------------------------------------

void TestHistory::calcTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("countQty");
    QTest::newRow("memo") << 1 << 1234.5 << "1234.5"
                          << "7";
    // Kind 0 is formatted and counted like kind 1; the stored text below is shortened for both as
    // well.
    QTest::newRow("kind 0 as memo") << 0 << 0.1 << "0.1"
                                    << "7";
    // Large values switch to an exponent written with three digits and no plus sign.
    QTest::newRow("grid") << 2 << 1e20 << "1E020"
                          << "7";
    // Money has two fixed decimals and the full-width currency sign. Its count column shows the
    // quantity 2.5, where the other known kinds show the number count 7.
    QTest::newRow("money") << 3 << 1234.5 << "￥1234.50"
                           << "2.5";
    // A kind outside 0 to 3 yields empty texts rather than falling back to one of the known
    // formats.
    QTest::newRow("unknown kind") << 4 << 1.0 << ""
                                  << "";
}

void TestHistory::calcTexts()
{
    QFETCH(int, kind);
    QFETCH(double, value);
    QFETCH(QString, sum);
    QFETCH(QString, countQty);
    QCOMPARE(TSumRowTexts::Calc_SumValue(kind, value), sum);
    // The count 7 and the quantity 2.5 are the same for all rows, so the text shows which of the
    // two a kind picks: 7 for kinds 0 to 2, 2.5 for kind 3, nothing for kind 4.
    QCOMPARE(TSumRowTexts::Calc_NumberCount_SumQty(kind, 7, 2.5), countQty);
    // For kinds 0 and 1 the lines are trimmed, the blank one is dropped and the rest joined with a
    // full-width comma, while the remark after // stays. Other kinds return the text untouched,
    // spaces and line breaks included.
    const QString stored = " 1 \r\n\r\n 2 // x \r\n";
    QCOMPARE(TSumRowTexts::Calc_InputValuesText(kind, stored),
             kind <= 1 ? QString("1，2 // x") : stored);
}

// ---- saving ------------------------------------------------------------------------

void TestHistory::save_firstThenPopupThenOverwrite()
{
    TMemoInputFrame* memo = StartMemoWith("1\r\n2", "3");
    QVERIFY(memo);
    // The spaces around both texts are there to be trimmed before they are stored; inner text is
    // left alone.
    SaveAsNew(memo, "  账单  ", " 备注 ");
    TSumRecord first;
    QVERIFY(first.Load_ByID(1));
    QCOMPARE(first.Title, QString("账单"));
    QCOMPARE(first.Remark, QString("备注"));
    QCOMPARE(first.Kind, 1);
    QCOMPARE(first.InputValuesText, QString("1\r\n2"));
    QCOMPARE(first.InputValuesDesc, QString("1，2"));
    QCOMPARE(first.NumberCount, 2);
    QCOMPARE(first.SumValue, 3.0);
    // A memo page has no quantities, so the field stays 0 although two numbers were counted.
    QCOMPARE(first.SumQty, 0.0);
    // The page remembers the record it just made. This is what turns the next click into a choice
    // between overwriting and a new record.
    QCOMPARE(memo->PreSum().SumID, 1);
    THintPanel* hint = TxHintPanel::FindHintPanel(memo->layoutClient);
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->Text(), QString("成功保存到数据库，可以在【历史记录】中查看"));

    // The next click offers the previous record.
    memo->editor->setText("1\r\n2\r\n4");
    // The save below is expected to store 7 and a count of 3, so the test waits until the page has
    // calculated them.
    QTRY_COMPARE(memo->EditSumValue->text(), QString("7"));
    // Unlike the title dialog the popup does not hold up the click, so its appearance is polled
    // for.
    QTest::mouseClick(memo->btnSaveResult, Qt::LeftButton);
    QTRY_VERIFY(memo->PopupMenuSaveResult->isVisible());
    QCOMPARE(memo->popSaveResultToPre->text(), QString("保存记录 - 账单"));
    QCOMPARE(memo->popSaveResultToNew->text(), QString("保存为新记录"));
    // The menu is closed before its action is triggered directly, so no open popup is left to take
    // the input that follows.
    memo->PopupMenuSaveResult->close();
    memo->popSaveResultToPre->trigger();
    TSumRecord after;
    QVERIFY(after.Load_ByID(1));
    QCOMPARE(after.InputValuesText, QString("1\r\n2\r\n4"));
    QCOMPARE(after.SumValue, 7.0);
    QCOMPARE(after.NumberCount, 3);
    QCOMPARE(after.Title, first.Title);
    QCOMPARE(after.Remark, first.Remark);
    // Overwriting replaces the data and the totals but keeps the time of the first save, so the
    // record does not move to another day.
    QCOMPARE(after.CreationDateTime, first.CreationDateTime);
    QCOMPARE(CountRows(), 1);
}

// The save, the day words in the list and the "today" button of the filter have to read the same
// clock. With the date fixed in 2019, any of them that used the system time would give a different
// result.
void TestHistory::save_underAFixedClockIsTodayInTheListAndItsFilter()
{
    // A day long past: only the program's clock makes it today.
    const QDateTime morning(QDate(2019, 5, 6), QTime(8, 30));
    // Lasts until the end of the function, so it covers the start of the main window as well as
    // the save and the list.
    const TClockOverride clock([morning] { return morning; });
    TMemoInputFrame* memo = StartMemoWith("1\r\n2", "3");
    QVERIFY(memo);
    TSumRecord yesterday;
    yesterday.Kind = 1;
    yesterday.Title = "昨天";
    yesterday.InputValuesText = "1";
    // One day back at the same hour: close enough to be called 昨天, yet outside the range of today.
    // Being inserted first it takes key 1, so the page's own save is loaded with key 2 below.
    yesterday.CreationDateTime = morning.addDays(-1);
    QVERIFY(yesterday.DB_Insert());
    SaveAsNew(memo, "早上", "");
    TSumRecord saved;
    QVERIFY(saved.Load_ByID(2));
    QCOMPARE(saved.CreationDateTime, morning);

    TFormSumHistory form;
    form.Init_AsDialog();
    form.show();
    QAbstractItemModel* m = form.frmGrid->historyTable->model();
    QCOMPARE(m->rowCount(), 2);
    // Looked up by title, so the check does not depend on the order of the rows.
    QMap<QString, QString> when; // title -> time shown
    for (int row = 0; row < 2; ++row)
        when.insert(m->index(row, 1).data().toString(), m->index(row, 0).data().toString());
    QCOMPARE(when.value("早上"), QString("2019-05-06 08:30 (今天)"));
    QCOMPARE(when.value("昨天"), QString("2019-05-05 08:30 (昨天)"));
    F->Watchdog.Expecting = true;
    OnNextModal([](QWidget* W) {
        auto* dlg = qobject_cast<TDlgSelectDateTimeRange*>(W);
        QVERIFY(dlg);
        // The handler does nothing else, so this one button has to set the range and close the
        // dialog; otherwise the click on btnDateRange would not return.
        QTest::mouseClick(dlg->findChild<QPushButton*>("btnToday"), Qt::LeftButton);
    });
    QTest::mouseClick(form.frmGrid->btnDateRange, Qt::LeftButton);
    F->Watchdog.Expecting = false;
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->index(0, 1).data().toString(), QString("早上"));
}

// A refused insert must keep title and remark for another try, and a refused update must leave the
// old row as it was. The trigger is switched off and on between the two halves to get a previous
// record in the first place.
void TestHistory::save_failureIsToldAndKeepsWhatWasTyped()
{
    TMemoInputFrame* memo = StartMemoWith("1\r\n2", "3");
    QVERIFY(memo);
    // The engine refuses every new and changed row, as on a full disk.
    QVERIFY(ExecDdl(*TAnyDB::Global(), "create exception e_full 'disk full'"));
    // The exception has to exist before a trigger can name it. Raising it before the write makes
    // the engine reject the statement, and its text is expected to reach the user's message.
    QVERIFY(ExecDdl(*TAnyDB::Global(),
                    "create trigger t_full for t_001_Sum before insert or update "
                    "as begin exception e_full; end"));

    F->Watchdog.Expecting = true;
    QString title2, remark2;
    // Title and remark are captured by reference and filled in by the timer below, so the function
    // must not return while that timer can still fire; the wait after the click sees to it.
    OnNextModal([&](QWidget* W) {
        auto* dlg = qobject_cast<TDlgInputSumTitle*>(W);
        QVERIFY(dlg);
        dlg->edtTitle->setText("账单");
        dlg->edtRemark->setText("备注");
        // The error box appears while OK is being handled, so its answer has to be queued before
        // the click.
        TMsgBoxSeam::SetNextAnswer(1);
        // After the error the dialog asks again: a new one, once this one is gone
        // (it may lie at the same address).
        auto* poll = new QTimer();
        // The QPointer turns null once the first dialog is destroyed. Comparing plain addresses
        // could take a new dialog at the same place for the old one.
        QObject::connect(poll, &QTimer::timeout, [&, poll, first = QPointer<QWidget>(dlg)]() {
            auto* again = qobject_cast<TDlgInputSumTitle*>(QApplication::activeModalWidget());
            // Skips the ticks during which the first dialog still exists, the active window is
            // some other one, or the second dialog is not on screen yet.
            if (first || again == nullptr || !again->isVisible())
                return;
            poll->stop();
            // The timer is inside its own timeout signal here, so it is deleted later from the
            // event loop, not on the spot.
            poll->deleteLater();
            title2 = again->edtTitle->text();
            remark2 = again->edtRemark->text();
            again->btnCancel->click();
        });
        // Runs before OK is clicked, since the second dialog has its own event loop and something
        // must already be ticking to answer it.
        poll->start(20);
        dlg->btnOK->click();
    });
    QTest::mouseClick(memo->btnSaveResult, Qt::LeftButton);
    QTRY_VERIFY(!title2.isEmpty());
    F->Watchdog.Expecting = false;
    QCOMPARE(title2, QString("账单"));
    QCOMPARE(remark2, QString("备注"));
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    const TMsgBoxSeam::TShown shown = TMsgBoxSeam::Shown().at(0);
    QCOMPARE(shown.Caption, QString("保存失败"));
    QCOMPARE(shown.Icon, QMessageBox::Critical);
    QVERIFY2(shown.Text.startsWith("保存到数据库失败，记录没有保存。"), qPrintable(shown.Text));
    QVERIFY2(shown.Text.contains("disk full"), qPrintable(shown.Text));
    QCOMPARE(CountRows(), 0);
    THintPanel* hint = TxHintPanel::FindHintPanel(memo->layoutClient);
    // The success hint may never have been created or may be hidden; either is right after a
    // failed save.
    QVERIFY(hint == nullptr || !hint->isVisible());

    // Overwriting the previous record fails the same way and changes nothing.
    QVERIFY(ExecDdl(*TAnyDB::Global(), "alter trigger t_full inactive"));
    // The failed attempt left no previous record, so this click asks for a title again and
    // SaveAsNew can be used.
    SaveAsNew(memo, "账单");
    QCOMPARE(CountRows(), 1);
    QVERIFY(ExecDdl(*TAnyDB::Global(), "alter trigger t_full active"));
    memo->editor->setText("1\r\n2\r\n4");
    QTRY_COMPARE(memo->EditSumValue->text(), QString("7"));
    TMsgBoxSeam::SetNextAnswer(1);
    // Overwriting asks for no title, so no dialog handler is queued, just the answer to the error
    // box.
    memo->popSaveResultToPre->trigger();
    QCOMPARE(TMsgBoxSeam::Shown().size(), 2);
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Caption, QString("保存失败"));
    TSumRecord stored;
    // The key is taken from the page instead of being assumed to be 1, because the refused insert
    // may have used up a number.
    QVERIFY(stored.Load_ByID(memo->PreSum().SumID));
    QCOMPARE(stored.InputValuesText, QString("1\r\n2"));
    // The page still offers that record.
    QVERIFY(ExecDdl(*TAnyDB::Global(), "alter trigger t_full inactive"));
    QTest::mouseClick(memo->btnSaveResult, Qt::LeftButton);
    QTRY_VERIFY(memo->PopupMenuSaveResult->isVisible());
    QCOMPARE(memo->popSaveResultToPre->text(), QString("保存记录 - 账单"));
    memo->PopupMenuSaveResult->close();
}

// A title of spaces counts as blank: the error is shown and the same dialog stays open, so the
// user can correct it. Cancelling afterwards leaves neither a row nor a previous record.
void TestHistory::save_blankTitleRefusedAndCancelStoresNothing()
{
    QVERIFY(StartMainForm());
    auto* page = ShowPage<TMemoPage>(1);
    QVERIFY(page);
    page->frmInput1->editor->setText("5");
    QTRY_COMPARE(page->frmInput1->EditSumValue->text(), QString("5"));
    F->Watchdog.Expecting = true;
    // Starts as false and is checked after the click, so the test also fails when the handler did
    // not run to that point.
    bool stayedOpen = false;
    OnNextModal([&stayedOpen](QWidget* W) {
        auto* dlg = qobject_cast<TDlgInputSumTitle*>(W);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QString("保存求和结果"));
        QCOMPARE(dlg->edtSumValue->text(), QString("5"));
        QVERIFY(dlg->edtSumValue->isReadOnly());
        dlg->edtTitle->setText("   ");
        TMsgBoxSeam::SetNextAnswer(1);
        dlg->btnOK->click();
        // Read before Cancel, while it still tells whether OK closed the dialog.
        stayedOpen = dlg->isVisible();
        dlg->btnCancel->click();
    });
    QTest::mouseClick(page->frmInput1->btnSaveResult, Qt::LeftButton);
    F->Watchdog.Expecting = false;
    QVERIFY(stayedOpen);
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Text, QString("名称标题不能为空，请输入名称标题！"));
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Icon, QMessageBox::Critical);
    QCOMPARE(CountRows(), 0);
    // SumID 0 stands for "no previous record", so the next save would ask for a title again.
    QCOMPARE(page->frmInput1->PreSum().SumID, 0);
}

// Both pages refuse before the title dialog opens, so message box answers are queued but no dialog
// handler.
void TestHistory::save_emptyPagesRefused()
{
    QVERIFY(StartMainForm());
    auto* memo = ShowPage<TMemoPage>(1);
    QVERIFY(memo);
    // Spaces, line breaks and a tab count as empty, although the text has a length.
    memo->frmInput1->editor->setText(" \r\n\t");
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(memo->frmInput1->btnSaveResult, Qt::LeftButton);
    auto* grid = ShowPage<TListPage>(2);
    QVERIFY(grid);
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(grid->frmInput2->btnSaveResult, Qt::LeftButton);
    QCOMPARE(TMsgBoxSeam::Shown().size(), 2);
    // The messages are kept in the order they were shown: the memo page's first, the grid's
    // second.
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Text, QString("内容为空，不能保存！"));
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Text, QString("表格内容为空，无需保存！"));
    for (const auto& shown : TMsgBoxSeam::Shown()) {
        QCOMPARE(shown.Caption, QString("保存"));
        QCOMPARE(shown.Icon, QMessageBox::Critical);
    }
    QCOMPARE(CountRows(), 0);
}

void TestHistory::save_toPreviousKeepsTitleAndRemarkChangedInTheHistory()
{
    TMemoInputFrame* memo = StartMemoWith("1\r\n2", "3");
    QVERIFY(memo);
    SaveAsNew(memo, "账单", "一月");
    QCOMPARE(CountRows(), 1);
    // Retitled and remarked in the history meanwhile.
    QVERIFY(TSumHistoryEdit::UpdateText(*TAnyDB::Global(), 1, "Title", "房租"));
    // These updates go straight to the table and not through the page, so what the page remembered
    // from its own save is now out of date.
    QVERIFY(TSumHistoryEdit::UpdateText(*TAnyDB::Global(), 1, "Remark", "二月"));
    memo->editor->setText("1\r\n2\r\n4");
    QTRY_COMPARE(memo->EditSumValue->text(), QString("7"));
    QTest::mouseClick(memo->btnSaveResult, Qt::LeftButton);
    QTRY_VERIFY(memo->PopupMenuSaveResult->isVisible());
    // The caption carries the new title, which shows that the click reads the record again instead
    // of using the title the page saved.
    QCOMPARE(memo->popSaveResultToPre->text(), QString("保存记录 - 房租"));
    memo->PopupMenuSaveResult->close();
    memo->popSaveResultToPre->trigger();
    TSumRecord stored;
    QVERIFY(stored.Load_ByID(1));
    // The overwrite takes the data from the page while title and remark come from the stored row,
    // so edits made in the history survive.
    QCOMPARE(stored.InputValuesText, QString("1\r\n2\r\n4"));
    QCOMPARE(stored.Title, QString("房租"));
    QCOMPARE(stored.Remark, QString("二月"));
    QCOMPARE(CountRows(), 1);
}

// The page may overwrite its previous record as long as that row still exists with the data the
// page stored. Both ways of breaking this are played through: the row is deleted, then its data is
// changed.
void TestHistory::save_afterDeleteOrChangeElsewhereMakesNewRecord()
{
    QVERIFY(StartMainForm());
    auto* page = ShowPage<TMemoPage>(1);
    QVERIFY(page);
    TMemoInputFrame* memo = page->frmInput1;
    memo->editor->setText("1");
    QTRY_COMPARE(memo->EditSumValue->text(), QString("1"));
    // Stays on for all three saves, as each of them is expected to open the title dialog.
    F->Watchdog.Expecting = true;
    AnswerTitle("甲");
    QTest::mouseClick(memo->btnSaveResult, Qt::LeftButton);
    QCOMPARE(memo->PreSum().SumID, 1);

    // Deleted in the history: the next save asks for a title (no popup) and
    // makes a record with a key of its own (a deleted key is never given again).
    QVERIFY(TSumHistoryEdit::Delete(*TAnyDB::Global(), 1));
    AnswerTitle("乙");
    QTest::mouseClick(memo->btnSaveResult, Qt::LeftButton);
    QVERIFY(!memo->PopupMenuSaveResult->isVisible());
    QCOMPARE(memo->PreSum().SumID, 2);
    QCOMPARE(memo->PreSum().Title, QString("乙"));

    // Its data changed in the history: a new record.
    QVERIFY(TSumHistoryEdit::UpdateText(*TAnyDB::Global(), 2, "InputValuesText", "9"));
    // The row now holds 9 where the page had stored 1. Overwriting it would lose the change made
    // in the history, so the save has to ask for a title and make another record.
    AnswerTitle("丙");
    QTest::mouseClick(memo->btnSaveResult, Qt::LeftButton);
    F->Watchdog.Expecting = false;
    QCOMPARE(memo->PreSum().SumID, 3);
    // Three records were made: the first was deleted, the second keeps its changed data and the
    // third is new, which leaves two.
    QCOMPARE(CountRows(), 2);
}

// After a restart the previous record can only come from the database. Each page must find the
// record of its own kind and not simply the last one saved, which here belongs to the list page.
void TestHistory::save_restartOffersEachKindItsOwnRecord()
{
    QVERIFY(StartMainForm());
    F->Watchdog.Expecting = true;
    auto* money = ShowPage<TMoneyPage>(3);
    QVERIFY(money);
    // The input text starts with RowCount, followed by lines of the form row@column=value. Row 1
    // is 3 × 19.9 = 59.7, row 2 is 2 × 1 = 2, and row 3 has a quantity that is not a number.
    money->frmInput3->SetInputValuesText(
        "RowCount=10\r\n1@GoodsName=苹果\r\n1@Qty=3\r\n1@Price=19.9\r\n1@Money=59.7\r\n"
        "2@Qty=2\r\n2@Price=1\r\n2@Money=2\r\n3@Qty=x\r\n");
    // Runs the delayed calculation at once, so the totals are up to date when the save button is
    // clicked.
    money->frmInput3->TimerDelayCalcTimer();
    AnswerTitle("账单");
    QTest::mouseClick(money->frmInput3->btnSaveResult, Qt::LeftButton);
    auto* grid = ShowPage<TListPage>(2);
    QVERIFY(grid);
    grid->frmInput2->SetInputValuesText("RowCount=10\r\n1@Value=8\r\n");
    grid->frmInput2->TimerDelayCalcTimer();
    AnswerTitle("单列");
    QTest::mouseClick(grid->frmInput2->btnSaveResult, Qt::LeftButton);
    F->Watchdog.Expecting = false;
    TSumRecord bill;
    QVERIFY(bill.Load_ByID(1));
    QCOMPARE(bill.Kind, 3);
    QCOMPARE(bill.SumQty, 5.0); // the quantities of the valid rows
    // 59.7 + 2; the invalid third row adds nothing to the amount either.
    QCOMPARE(bill.SumValue, 61.7);
    // A row with a name is written as name*quantity, one without a name as its quantity alone. The
    // invalid x is left out of the totals but stays in the description.
    QCOMPARE(bill.InputValuesDesc, QString("苹果*3，2，x"));
    TSumRecord single;
    QVERIFY(single.Load_ByID(2));
    QCOMPARE(single.SumQty, 0.0);
    // Destroys the pages, so money and grid dangle from here on and are fetched again after the
    // second start.
    CloseMainForm();

    QVERIFY(StartMainForm());
    money = ShowPage<TMoneyPage>(3);
    QVERIFY(money);
    QCOMPARE(money->frmInput3->PreSum().SumID, 1);
    grid = ShowPage<TListPage>(2);
    QVERIFY(grid);
    QCOMPARE(grid->frmInput2->PreSum().SumID, 2);
    auto* memo = ShowPage<TMemoPage>(1);
    QVERIFY(memo);
    // No memo record was saved, so this page starts without one instead of borrowing another
    // kind's.
    QCOMPARE(memo->frmInput1->PreSum().SumID, 0);
    QTest::mouseClick(money->frmInput3->btnSaveResult, Qt::LeftButton);
    QTRY_VERIFY(money->frmInput3->PopupMenuSaveResult->isVisible());
    QCOMPARE(money->frmInput3->popSaveResultToPre->text(), QString("保存记录 - 账单"));
    money->frmInput3->PopupMenuSaveResult->close();
}

// The hint tells the user that the record is stored. Reading it through a separate connection
// proves it, since a row of an unfinished transaction is not visible there.
void TestHistory::save_rowIsCommittedWhenTheHintShows()
{
    QVERIFY(StartMainForm());
    auto* page = ShowPage<TMemoPage>(1);
    QVERIFY(page);
    page->frmInput1->editor->setText("42");
    QTRY_COMPARE(page->frmInput1->EditSumValue->text(), QString("42"));
    F->Watchdog.Expecting = true;
    AnswerTitle("持久");
    QTest::mouseClick(page->frmInput1->btnSaveResult, Qt::LeftButton);
    F->Watchdog.Expecting = false;
    QVERIFY(TxHintPanel::FindHintPanel(page->frmInput1->layoutClient)->isVisible());
    // A second connection, as another process would open the file.
    {
        // The inner block ends the life of the connection object and its query before
        // removeDatabase is called; Qt warns about a connection still in use otherwise.
        QSqlDatabase other = QSqlDatabase::addDatabase("QIBASE", "second");
        other.setDatabaseName(App->fdbFilePath);
        other.setUserName("SYSDBA");
        other.setPassword("masterkey");
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        QSqlQuery q(other);
        QVERIFY(q.exec("select Title from t_001_Sum where SumID=1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("持久"));
        other.close();
    }
    QSqlDatabase::removeDatabase("second");
}

// ---- the history window ------------------------------------------------------------

void TestHistory::list_opensFromTheTreeAsModalWindow()
{
    QVERIFY(StartMainForm());
    // Has to run before the tree command is triggered below, because the command itself belongs to
    // the shell and not to the history window.
    TFormSumHistory_UI::InstallHook();
    F->Watchdog.Expecting = true;
    QString title;
    bool modal = false;
    QPoint pos;
    // What is to be checked is copied out here, because the form no longer exists when trigger()
    // returns control to the test.
    OnNextModal([&](QWidget* W) {
        auto* form = qobject_cast<TFormSumHistory*>(W);
        QVERIFY(form);
        title = form->windowTitle();
        modal = form->isModal();
        pos = form->pos();
        // Closing ends the modal loop, which lets trigger() return.
        QTest::mouseClick(form->frmGrid->btnBaseRoot_Close, Qt::LeftButton);
    });
    TLeftTreeCommands::Instance()->menuHistory->trigger();
    F->Watchdog.Expecting = false;
    QCOMPARE(title, QString("求和历史记录"));
    QVERIFY(modal);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred across, with 40 % of the spare height above it. On a free area of 1920 × 1040
    // starting at 0,0 that gives x = 517.5, rounded to 518, and y = 228.8, rounded to 229.
    QCOMPARE(pos, QPoint(work.left() + qRound((work.width() - 885) * 0.5),
                         work.top() + qRound((work.height() - 468) * 0.4)));
    // Closing freed the window.
    auto windowLeft = []() {
        // Looks through all top-level windows instead of keeping a pointer, which would dangle
        // once the form is deleted.
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.cbegin(), windows.cend(),
                           [](QWidget* W) { return qobject_cast<TFormSumHistory*>(W) != nullptr; });
    };
    // Polled, since a window may be deleted from the event loop some time after it was closed.
    QTRY_VERIFY(!windowLeft());
}

// Covers one record of each kind together with the gaps that stored rows can have: a NULL title
// and a NULL creation time must show something sensible and not disturb the order.
void TestHistory::list_showsAllKindsNewestSelected()
{
    QVERIFY(StartMainForm());
    auto add = [](int AKind, const QString& ATitle, double AValue) {
        TSumRecord s;
        s.Kind = AKind;
        s.Title = ATitle;
        s.InputValuesText = "x";
        s.InputValuesDesc = ATitle + "的数据";
        s.SumValue = AValue;
        // The records share one time, so it cannot tell them apart; the list is expected to show
        // them as they were inserted. The date is also long past, so no day word follows it.
        s.CreationDateTime = QDateTime(QDate(2019, 5, 6), QTime(8, 30));
        QVERIFY(s.DB_Insert());
    };
    add(1, "一", 1234.5);
    add(3, "三", 1234.5);
    add(2, "二", 7);
    // A record from before the title column existed.
    QVERIFY(TAnyDB::Global()->DoExecNonQuery("update t_001_Sum set Title=null where SumID=2"));
    // One written by another tool, without a creation time.
    QVERIFY(TAnyDB::Global()->DoExecNonQuery(
        "update t_001_Sum set CreationDateTime=null where SumID=1"));

    TFormSumHistory form;
    form.Init_AsDialog();
    form.show();
    QCOMPARE(form.windowTitle(), QString("求和历史记录"));
    QCOMPARE(form.size(), QSize(885, 468));
    QTableView* grid = form.frmGrid->historyTable;
    QAbstractItemModel* m = grid->model();
    QCOMPARE(m->columnCount(), 5);
    QStringList captions;
    for (int c = 0; c < 5; ++c)
        captions << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions, (QStringList{"时间", "名称标题", "数据内容", "合计结果", "备注"}));
    // The role returns the whole alignment, so the vertical part is masked off before comparing.
    QCOMPARE(m->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                 Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->index(0, 1).data().toString(), QString("一"));
    QCOMPARE(m->index(1, 1).data().toString(), QString()); // NULL title
    // This row and the next hold the same value, 1234.5; only the kind makes the second one money
    // with two decimals.
    QCOMPARE(m->index(0, 3).data().toString(), QString("1234.5"));
    QCOMPARE(m->index(1, 3).data().toString(), QString("￥1234.50"));
    QCOMPARE(m->index(2, 2).data().toString(), QString("二的数据"));
    QCOMPARE(m->index(2, 0).data().toString(), QString("2019-05-06 08:30"));
    // A NULL time is shown as day 0 of the OLE date count and not as an empty cell.
    QCOMPARE(m->index(0, 0).data().toString(), QString("1899-12-30 00:00"));
    QCOMPARE(grid->currentIndex().row(), 2); // the newest
    QCOMPARE(form.frmGrid->CurrentSumID(), 3);
    QVERIFY(form.frmGrid->btnBaseRoot_Close->isVisible());

    // A title click marks the column and keeps the order.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    // The indicator alone would suggest sorting, so the next check makes sure the first row did
    // not move.
    QVERIFY(grid->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(m->index(0, 1).data().toString(), QString("一"));

    // 刷新 goes to the last row; a refresh after reactivation keeps the record.
    grid->setCurrentIndex(m->index(0, 0));
    QTest::mouseClick(form.frmGrid->btnBaseGrid_Refresh, Qt::LeftButton);
    QCOMPARE(grid->currentIndex().row(), 2);
    grid->setCurrentIndex(m->index(0, 0));
    // Both refreshes start from the first row: the button moved to the last one, while this call
    // has to find the old record again by its key.
    form.frmGrid->RefreshAllRecords_HoldOld();
    QCOMPARE(form.frmGrid->CurrentSumID(), 1);
}

void TestHistory::list_exportsTheShownRecords_data()
{
    QTest::addColumn<QString>("suffix");
    // The separator used on the screen. The expected file contents are the same for both values,
    // so a decimal comma must not get into the exported numbers.
    QTest::addColumn<char>("separator");
    QTest::newRow("csv") << "csv" << '.';
    QTest::newRow("csv, comma decimals on the screen") << "csv" << ',';
    QTest::newRow("xlsx") << "xlsx" << '.';
    QTest::newRow("xlsx, comma decimals on the screen") << "xlsx" << ',';
}

// Checks that the export follows the filter, that its numbers do not depend on the screen's
// separator, and that commas, quotes and times survive in both file formats.
void TestHistory::list_exportsTheShownRecords()
{
    QFETCH(QString, suffix);
    QFETCH(char, separator);
    QVERIFY(StartMainForm());
    const auto add = [](int AKind, const QString& ATitle, double AValue, const QString& ARemark,
                        const QDateTime& AWhen) {
        TSumRecord s;
        s.Kind = AKind;
        s.Title = ATitle;
        s.InputValuesText = "1";
        s.InputValuesDesc = ATitle + "的数据";
        s.SumValue = AValue;
        s.Remark = ARemark;
        s.CreationDateTime = AWhen;
        QVERIFY(s.DB_Insert());
    };
    // The comma in the title and the quotes in the remark need escaping in a CSV file. As a
    // double, 0.1 + 0.2 is slightly more than 0.3, and the file must still say 0.3.
    add(1, "房租,水电", 0.1 + 0.2, "说\"明\"", QDateTime(QDate(2026, 1, 31), QTime(23, 59, 58)));
    add(3, "工资", 1234.5, "", QDateTime(QDate(2026, 2, 1), QTime(8, 0, 0)));
    add(2, "不导出", 7, "", QDateTime(QDate(2026, 2, 2), QTime(9, 0, 0)));
    TxNumberFormat::SetDecimalSeparator(separator);
    TFormSumHistory form;
    form.show();
    // What is shown is what is exported: the range leaves out the third.
    form.frmGrid->FFilter.SetRange(QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                                   QDateTime(QDate(2026, 2, 2), QTime(0, 0)), QString());
    // Setting the range does not change the list by itself; the refresh applies it. The third
    // record, at 09:00 on 2 February, lies past the end of the range at midnight.
    form.frmGrid->RefreshAllRecords_HoldOld();
    QCOMPARE(form.frmGrid->Model->rowCount(), 2);

    const QString path = F->Path("导出." + suffix);
    QString proposed;
    // Takes the place of the save dialog. The lambda holds references to locals of this function,
    // so it is taken out again right after the click.
    TProcedure::SetSaveFileAsker([&](const QString& AProposed) {
        proposed = AProposed;
        return path;
    });
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(form.frmGrid->btnExport, Qt::LeftButton);
    TProcedure::SetSaveFileAsker(nullptr);
    // The separator is shared by the whole process, so it is put back before the checks, which
    // leave the function when they fail.
    TxNumberFormat::SetDecimalSeparator('.');
    // The proposed name ends in .xlsx in either case; the name that comes back from the asker
    // decides the format that is written.
    QVERIFY2(proposed.endsWith(".xlsx") &&
                 QFileInfo(proposed).fileName().startsWith("求和历史记录_"),
             qPrintable(proposed));
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QVERIFY2(TMsgBoxSeam::Shown().at(0).Text.startsWith("已导出 2 条记录到："),
             qPrintable(TMsgBoxSeam::Shown().at(0).Text));
    // A .part file left beside the target would mean that the export did not finish its work.
    QVERIFY(!QFile::exists(path + ".part"));

    if (suffix == "csv") {
        const QList<QStringList> rows = sheet_reader::ReadCsvFile(path);
        QCOMPARE(rows.size(), 3);
        // The file has a column more than the window: the kind, written out in words.
        QCOMPARE(rows.at(0),
                 (QStringList{"时间", "名称标题", "类型", "数据内容", "合计结果", "备注"}));
        QCOMPARE(rows.at(1), (QStringList{"2026-01-31 23:59:58", "房租,水电", "数字求和",
                                          "房租,水电的数据", "0.3", "说\"明\""}));
        // The amount keeps its two decimals but loses the currency sign that the list shows, so
        // other programs can read it as a number. The time has seconds, which the list leaves out.
        QCOMPARE(rows.at(2), (QStringList{"2026-02-01 08:00:00", "工资", "金额求和", "工资的数据",
                                          "1234.50", ""}));
        return;
    }
    const QString sheet =
        QString::fromUtf8(sheet_reader::ZipMember(path, "xl/worksheets/sheet1.xml"));
    QVERIFY2(!sheet.isEmpty(), "no sheet in the workbook");
    // Sums are numbers (as many digits as a sheet keeps, 0.1 + 0.2 shows as
    // the page shows it), texts are texts, times are the sheet's day numbers
    // with a date format.
    QVERIFY2(sheet.contains("<c r=\"E2\"><v>0.3</v></c>"), qPrintable(sheet.right(900)));
    // The style number depends on how the workbook is put together, so any will do. The plain
    // value 1234.5 is stored and the two decimals come from the style, looked for further down.
    QVERIFY(QRegularExpression("<c r=\"E3\" s=\"\\d+\"><v>1234.5</v></c>").match(sheet).hasMatch());
    QVERIFY(sheet.contains("<t>房租,水电</t>"));
    // Quotes may stand as they are or be escaped inside XML text; both mean the same.
    QVERIFY(sheet.contains("<t>说&quot;明&quot;</t>") || sheet.contains("<t>说\"明\"</t>"));
    QVERIFY(!sheet.contains("不导出"));
    // 2026-02-01 08:00 is day 46054 of the sheet's calendar, a third gone.
    QVERIFY(QRegularExpression("<c r=\"A3\" s=\"\\d+\"><v>46054.33333333").match(sheet).hasMatch());
    const QString styles = QString::fromUtf8(sheet_reader::ZipMember(path, "xl/styles.xml"));
    QVERIFY(styles.contains("formatCode=\"0.00\""));
    QVERIFY(styles.contains("formatCode=\"yyyy-mm-dd hh:mm:ss\""));
}

// Database events also report the changes this window made itself. A full reload for those would
// be wasted work, so model resets are counted and must stay at 0 throughout.
void TestHistory::list_ownChangeIsShownWithoutReadingTheListAgain()
{
    QVERIFY(StartMainForm());
    InsertTitledRecords(3); // their events were posted before the list listens
    TFormSumHistory form;
    form.show();
    TFrameSumHistoryGrid* frame = form.frmGrid;
    // Set up after the form is shown, so the first loading of the list is not counted.
    QSignalSpy reloads(frame->Model, &QAbstractItemModel::modelReset);
    const auto title = [frame](int ARow) {
        return frame->Model->data(frame->Model->index(ARow, 1), Qt::DisplayRole).toString();
    };
    frame->historyTable->setCurrentIndex(frame->Model->index(1, 0));
    // Activating the window again reads nothing again either.
    form.activateWindow();
    // Twice the settle time is long enough for a reload set off by the activation to have
    // happened.
    QTest::qWait(TSumChangeListener::kSettleMs * 2);
    QCOMPARE(reloads.count(), 0);

    // The list's own retitle shows at once; its event reads nothing again.
    QVERIFY(frame->SetCurrentText("Title", "新名"));
    // Read without waiting: the list updates its own row and does not depend on the event coming
    // back.
    QCOMPARE(title(1), QString("新名"));
    QTest::qWait(TSumChangeListener::kSettleMs * 4);
    QCOMPARE(reloads.count(), 0);

    // A change the list did not make (here through the same connection)
    // still comes in by its event, and reads only that record.
    const int other = frame->Model->Rows().KeyAt(2);
    // Calls the storage function directly and so bypasses the frame, which cannot know of the
    // change except through the event.
    QVERIFY(TSumHistoryEdit::UpdateText(*TAnyDB::Global(), other, "Title", "别处改"));
    // Events arrive from the database in their own time, hence a poll with a generous limit.
    QTRY_COMPARE_WITH_TIMEOUT(title(2), QString("别处改"), 5000);
    QCOMPARE(reloads.count(), 0);
    // Taking over a change in row 2 must not move the selection from row 1.
    QCOMPARE(frame->CurrentSumID(), frame->Model->Rows().KeyAt(1));
}

void TestHistory::chart_totalsPerPeriodAcrossAMonthBoundary_data()
{
    // Used both as the index in the period box and as the period value: 0 is day, 1 week, 2 month.
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("categories");
    // Kinds 1 and 2 share one series and money has the other. A period in which a series has no
    // record gets 0, so both lists stay as long as the categories.
    QTest::addColumn<QList<double>>("others");
    QTest::addColumn<QList<double>>("money");
    QTest::addColumn<QString>("firstOther");
    // 2026-01-30 is a Friday: its week runs from Monday 01-26 to 02-01.
    QTest::newRow("day") << 0 << QStringList{"2026-01-30", "2026-01-31", "2026-02-01", "2026-02-02"}
                         << QList<double>{1.1, 0.3, 0, 5} << QList<double>{0, 10.5, 2.25, 0}
                         << "2026-01-30 数字求和、单列求和：1 条记录，合计 1.1";
    // 1.1 + 0.1 + 0.2 = 1.4 for the first three records. 1 February is a Sunday and still belongs
    // to the week of 26 January, so money gives 10.5 + 2.25 = 12.75.
    QTest::newRow("week") << 1 << QStringList{"2026-01-26 周", "2026-02-02 周"}
                          << QList<double>{1.4, 5} << QList<double>{12.75, 0}
                          << "2026-01-26 周 数字求和、单列求和：3 条记录，合计 1.4";
    // Here the same Sunday counts for February, which splits the money that the week view adds up.
    QTest::newRow("month") << 2 << QStringList{"2026-01", "2026-02"} << QList<double>{1.4, 5}
                           << QList<double>{10.5, 2.25}
                           << "2026-01 数字求和、单列求和：3 条记录，合计 1.4";
}

// Records are placed on both sides of midnight and of the month's end. The three data rows regroup
// the same six records by day, week and month.
void TestHistory::chart_totalsPerPeriodAcrossAMonthBoundary()
{
    QFETCH(int, period);
    QFETCH(QStringList, categories);
    QFETCH(QList<double>, others);
    QFETCH(QList<double>, money);
    QFETCH(QString, firstOther);
    QVERIFY(StartMainForm());
    const auto add = [](int AKind, double AValue, const QDateTime& AWhen) {
        TSumRecord s;
        s.Kind = AKind;
        s.Title = "记录";
        s.InputValuesText = "1";
        s.SumValue = AValue;
        s.CreationDateTime = AWhen;
        QVERIFY(s.DB_Insert());
    };
    add(1, 1.1, QDateTime(QDate(2026, 1, 30), QTime(12, 0)));
    add(1, 0.1, QDateTime(QDate(2026, 1, 31), QTime(8, 0)));
    // The last second of January and, two lines down, the first moment of February must land in
    // different days and months.
    add(2, 0.2, QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)));
    add(3, 10.5, QDateTime(QDate(2026, 1, 31), QTime(9, 0)));
    add(3, 2.25, QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    add(1, 5, QDateTime(QDate(2026, 2, 2), QTime(7, 0)));
    add(1, 1000, QDateTime(QDate(2026, 3, 1), QTime(7, 0))); // outside the range shown
    TFormSumHistory form;
    form.show();
    form.frmGrid->FFilter.SetRange(QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                                   QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QString());
    // Seven records were added and six remain: the one worth 1000 would show in any total if the
    // chart ignored the filter.
    form.frmGrid->RefreshAllRecords_HoldOld();
    QCOMPARE(form.frmGrid->Model->rowCount(), 6);

    const QString png = F->Path("图表.png");
    QStringList shownCategories;
    QList<double> shownOthers, shownMoney;
    QString hover;
    // The dialog is gone when the click on btnChart returns, so bars, captions and hover text are
    // copied into locals here and compared afterwards.
    OnNextModal([&](QWidget* AModal) {
        auto* dialog = qobject_cast<TDlgHistoryChart*>(AModal);
        QVERIFY(dialog);
        // Changing the period groups the records again, so it comes before anything is read from
        // the dialog.
        dialog->cbPeriod->setCurrentIndex(period);
        for (const auto& b : dialog->Buckets())
            shownCategories << THistoryChart::PeriodText(b.Start, THistoryChart::TPeriod(period));
        for (int i = 0; i < dialog->OtherSet->count(); ++i)
            shownOthers << dialog->OtherSet->at(i);
        for (int i = 0; i < dialog->MoneySet->count(); ++i)
            shownMoney << dialog->MoneySet->at(i);
        // The signal is emitted by hand in place of a mouse over the bar; 0 is the first period
        // and true means the pointer has entered.
        emit dialog->OtherSet->hovered(true, 0);
        hover = dialog->lblHover->text();
        // Replaces the save dialog for this one click; the lambda refers to a local path and is
        // removed right after.
        TProcedure::SetSaveFileAsker([&png](const QString&) { return png; });
        TMsgBoxSeam::SetNextAnswer(1);
        QTest::mouseClick(dialog->btnSavePicture, Qt::LeftButton);
        TProcedure::SetSaveFileAsker(nullptr);
        // Ends the modal loop. Without it the click that opened the chart would never return.
        dialog->btnOK->click();
    });
    // Qt Charts is slow to show its first window: the watchdog must wait.
    F->Watchdog.Expecting = true;
    QTest::mouseClick(form.frmGrid->btnChart, Qt::LeftButton);
    F->Watchdog.Expecting = false;
    QCOMPARE(shownCategories, categories);
    QCOMPARE(shownOthers, others);
    QCOMPARE(shownMoney, money);
    QCOMPARE(hover, firstOther);
    // Loading the file again proves that it is a readable picture; an image that cannot be read is
    // null.
    QImage image(png);
    QVERIFY2(!image.isNull() && image.width() > 100, qPrintable(png));
}

void TestHistory::rows_readAcrossBlocksOfAFilteredList()
{
    QVERIFY(StartMainForm());
    // Three blocks' worth of records, so that the filtered keys come from more than one block.
    InsertTitledRecords(3 * TSumHistoryRows::kBlockRows);
    // Titles with a 5: keys scattered over every block, with gaps between.
    TSumHistoryFilter filter;
    filter.SetKeywords("5");
    TSumHistoryRows rows;
    QVERIFY(rows.Load(*TAnyDB::Global(), filter));
    // Makes sure that the loop below has something to walk through; with an empty result it would
    // pass without checking anything.
    QVERIFY(rows.Count() > 100);
    for (int i = 0; i < rows.Count(); ++i) {
        const TSumHistoryRow* row = rows.Row(*TAnyDB::Global(), i);
        // A row taken from the wrong block, or shifted by a gap between the keys, would carry
        // another key than the one listed at this position.
        QVERIFY2(row && row->SumID == rows.KeyAt(i), qPrintable(QString::number(i)));
        QVERIFY(row->Title.contains('5'));
    }
}

// A command applies to the selected key, not to whatever record now sits in that row. When the key
// is gone, neighbouring records must stay untouched and the list catches up.
void TestHistory::list_recordDeletedElsewhereIsNotReplacedByAnother()
{
    QVERIFY(StartMainForm());
    InsertTitledRecords(3);
    TFormSumHistory form;
    form.Init_AsDialog();
    form.show();
    TFrameSumHistoryGrid* frame = form.frmGrid;
    frame->historyTable->setCurrentIndex(frame->historyTable->model()->index(1, 0));
    QCOMPARE(frame->CurrentSumID(), 2);
    // Another running copy deletes the selected record.
    TSession other;
    // A second session on the same file has its own connection, so its deletions reach the form as
    // those of another program would.
    QCOMPARE(other.Start(App->fdbFilePath), TDatabaseStartResult::dsOK);
    QVERIFY(TSumHistoryEdit::Delete(other.DB, 2));
    // No question: 删除 finds no record and deletes nothing else.
    QTest::mouseClick(frame->btnDelete, Qt::LeftButton);
    // Neither a question nor a second deletion: of three records just the one removed by the other
    // session is missing.
    QCOMPARE(TMsgBoxSeam::Shown().size(), 0);
    QCOMPARE(CountRows(), 2);
    // And the list shows what is there.
    QCOMPARE(frame->historyTable->model()->rowCount(), 2);
    // The same for 修改标题: no dialog opens for another record.
    frame->historyTable->setCurrentIndex(frame->historyTable->model()->index(0, 0));
    QCOMPARE(frame->CurrentSumID(), 1);
    QVERIFY(TSumHistoryEdit::Delete(other.DB, 1));
    // No dialog handler is queued and the watchdog is not told to expect one, so an input dialog
    // opening here would not go unnoticed.
    QTest::mouseClick(frame->btnInputTitle, Qt::LeftButton);
    QCOMPARE(frame->historyTable->model()->rowCount(), 1);
    TSumRecord newest;
    QVERIFY(newest.Load_ByID(3));
    QCOMPARE(newest.Title, QString("标题3"));
}

// Follows the three editing commands of the list through the database and back into the shown
// rows, including what is selected after each step.
void TestHistory::list_titleRemarkDelete()
{
    QVERIFY(StartMainForm());
    InsertTitledRecords(3);
    TFormSumHistory form;
    form.Init_AsDialog();
    form.show();
    TFrameSumHistoryGrid* frame = form.frmGrid;
    QAbstractItemModel* m = frame->historyTable->model();
    F->Watchdog.Expecting = true;
    OnNextModal([](QWidget* W) {
        auto* input = qobject_cast<QInputDialog*>(W);
        QVERIFY(input);
        QCOMPARE(input->windowTitle(), QString("标题"));
        QCOMPARE(input->labelText(), QString("请输入标题："));
        // Nothing was selected by hand, so the command works on the last row, which the list
        // selects when it opens.
        QCOMPARE(input->textValue(), QString("标题3"));
        input->setTextValue(QString());
        input->accept();
    });
    QTest::mouseClick(frame->btnInputTitle, Qt::LeftButton);
    TSumRecord s;
    QVERIFY(s.Load_ByID(3));
    // Here an empty title is allowed, unlike in the dialog that saves a new record.
    QCOMPARE(s.Title, QString()); // an empty title is accepted
    QCOMPARE(m->index(2, 1).data().toString(), QString());

    frame->historyTable->setCurrentIndex(m->index(1, 0));
    OnNextModal([](QWidget* W) {
        auto* input = qobject_cast<QInputDialog*>(W);
        QVERIFY(input);
        QCOMPARE(input->windowTitle(), QString("备注"));
        input->setTextValue("新备注");
        input->accept();
    });
    QTest::mouseClick(frame->btnInputRemark, Qt::LeftButton);
    F->Watchdog.Expecting = false;
    QVERIFY(s.Load_ByID(2));
    QCOMPARE(s.Remark, QString("新备注"));
    // Storing the remark must leave the selection on the edited record.
    QCOMPARE(frame->CurrentSumID(), 2);

    // Delete: "No" keeps the row, "Yes" deletes it and selects a neighbour.
    TMsgBoxSeam::SetNextAnswer(7);
    QTest::mouseClick(frame->btnDelete, Qt::LeftButton);
    QCOMPARE(m->rowCount(), 3);
    TMsgBoxSeam::SetNextAnswer(6);
    QTest::mouseClick(frame->btnDelete, Qt::LeftButton);
    QCOMPARE(m->rowCount(), 2);
    // Load_ByID reports false for a key that is not there, which proves that this very record was
    // deleted and not another one.
    QVERIFY(!s.Load_ByID(2));
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Text, QString("真的要删除当前记录吗？"));
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Caption, QString("删除"));
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Icon, QMessageBox::Question);
    // Record 3 has moved into the freed row and takes over the selection.
    QCOMPARE(frame->CurrentSumID(), 3);
}

void TestHistory::list_emptyListCommandsAndKeys()
{
    QVERIFY(StartMainForm());
    TFormSumHistory form;
    form.Init_AsDialog();
    form.show();
    TFrameSumHistoryGrid* frame = form.frmGrid;
    // 0 means that no record is current, so commands can tell an empty list from a selected key.
    QCOMPARE(frame->CurrentSumID(), 0);
    // Right-click on the empty list shows the menu; its commands report the
    // empty list.
    QTest::mouseClick(frame->historyTable->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QTRY_VERIFY(frame->PopupMenuRight->isVisible());
    frame->PopupMenuRight->close();
    // Reports through a hint panel and not a message box, so no answer is queued.
    frame->ActionModify->trigger();
    // Shown over the grid's parent, with the error icon.
    THintPanel* hint = TxHintPanel::FindHintPanel(frame->historyTable->parentWidget());
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->Text(), QString("一条记录也没有！"));
    QCOMPARE(hint->IconIndex(), 16);
    // A double click on the empty list does nothing.
    QTest::mouseDClick(frame->historyTable->viewport(), Qt::LeftButton, {}, QPoint(20, 20));

    // Ctrl+Delete never deletes a row.
    TSumRecord s;
    s.Kind = 1;
    s.InputValuesText = "1";
    QVERIFY(s.DB_Insert());
    // The record was inserted behind the list's back. Without this refresh there would be no row
    // for the key press to delete and the check would prove nothing.
    frame->RefreshAllRecords_HoldOld();
    frame->historyTable->setFocus();
    QTest::keyClick(frame->historyTable, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(CountRows(), 1);
    // The row count alone would also be right if a question had been asked and declined, so the
    // absence of a message box is checked too.
    QCOMPARE(TMsgBoxSeam::Shown().size(), 0);
}

// The review dialog stores its data itself on OK. It has to refuse invalid numbers, work out the
// totals again for valid ones, and leave the table alone on Cancel.
void TestHistory::review_refusesBadDataStoresCorrected()
{
    QVERIFY(StartMainForm());
    TSumRecord memo;
    memo.Kind = 1;
    memo.Title = "备忘";
    memo.InputValuesText = "1\r\n2";
    memo.NumberCount = 2;
    memo.SumValue = 3;
    QVERIFY(memo.DB_Insert());
    TSumRecord old;
    // Takes key 2 and is opened further down; it has neither a title nor totals.
    old.Kind = 0;
    old.InputValuesText = "5";
    QVERIFY(old.DB_Insert());

    F->Watchdog.Expecting = true;
    OnNextModal([](QWidget* W) {
        auto* dlg = qobject_cast<TDlgSumReview*>(W);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QString("历史记录 - 修改"));
        QVERIFY(dlg->frmSum1);
        // The frame is the same one the memo page uses. Its save and clear buttons are hidden,
        // since here OK and Cancel decide what happens to the record.
        QVERIFY(!dlg->frmSum1->btnSaveResult->isVisible());
        QVERIFY(!dlg->frmSum1->btnClear->isVisible());
        dlg->frmSum1->editor->setText("1\r\n2\r\nabc");
        TMsgBoxSeam::SetNextAnswer(1);
        // Clicked right after the edit with no wait for the footer, so OK has to check the text as
        // it stands now and not rely on an earlier calculation.
        dlg->btnOK->click();
        QVERIFY(dlg->isVisible());
        QCOMPARE(TMsgBoxSeam::Shown().last().Text, QString("数字错误，请检查修正，再保存"));
        dlg->frmSum1->editor->setText("1\r\n2\r\n3.5");
        // 1 + 2 + 3.5 = 6.5 from three numbers; this time the dialog closes and the row is
        // written.
        dlg->btnOK->click();
    });
    // The result tells whether something was stored: true here, false after Cancel and for a
    // missing record.
    QVERIFY(TDlgSumReview_UI::Show(nullptr, 1));
    TSumRecord stored;
    QVERIFY(stored.Load_ByID(1));
    QCOMPARE(stored.InputValuesText, QString("1\r\n2\r\n3.5"));
    QCOMPARE(stored.NumberCount, 3);
    QCOMPARE(stored.SumValue, 6.5);
    QCOMPARE(stored.InputValuesDesc, QString("1，2，3.5"));
    QCOMPARE(stored.Title, QString("备忘"));

    // Cancel stores nothing; a kind-0 record opens but cannot be stored.
    OnNextModal([](QWidget* W) {
        auto* dlg = qobject_cast<TDlgSumReview*>(W);
        QVERIFY(dlg);
        dlg->frmSum1->editor->setText("100");
        dlg->btnCancel->click();
    });
    // The 100 typed before Cancel must not reach the table; the sum is read again at the end and
    // is still 6.5.
    QVERIFY(!TDlgSumReview_UI::Show(nullptr, 1));
    OnNextModal([](QWidget* W) {
        auto* dlg = qobject_cast<TDlgSumReview*>(W);
        // Kind 0 opens in the memo frame as well, in line with how its texts are formatted in the
        // list.
        QVERIFY(dlg && dlg->frmSum1);
        QCOMPARE(dlg->frmSum1->editor->text(), QString("5"));
        dlg->btnOK->click();
        QVERIFY(dlg->isVisible());
        dlg->btnCancel->click();
    });
    QVERIFY(!TDlgSumReview_UI::Show(nullptr, 2));
    F->Watchdog.Expecting = false;
    QVERIFY(stored.Load_ByID(1));
    QCOMPARE(stored.SumValue, 6.5);
    QVERIFY(!TDlgSumReview_UI::Show(nullptr, 99)); // no such record: nothing shows
}

void TestHistory::review_opensStoredTextsSafely_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("held"); // the page's input as the dialog holds it
    // An empty text means that the error panel must not be visible.
    QTest::addColumn<QString>("error");
    const QString nulLines = QString("1\r\n2") + QChar(0) + "\r\n3";
    QTest::newRow("memo: a NUL line") << 1 << nulLines << nulLines << "第2行发现无效数字，请检查！";
    // The row count is the largest 32-bit integer. The grid falls back to 10 rows and keeps the
    // value of row 1, rather than trying to create that many.
    QTest::newRow("grid: RowCount far past the limit")
        << 2 << "RowCount=2147483647\r\n1@Value=7\r\n"
        << "RowCount=10\r\n1@Value=7\r\n"
        << "";
    // The entry for row 999999999 is dropped without an error while row 2 stays. The stored count
    // of 3 becomes 10, the same number of rows as in the case above.
    QTest::newRow("money: a key far beyond RowCount")
        << 3 << "RowCount=3\r\n999999999@Money=x\r\n2@Money=5\r\n"
        << "RowCount=10\r\n2@Money=5\r\n"
        << "";
}

void TestHistory::review_opensStoredTextsSafely()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, held);
    QFETCH(QString, error);
    QVERIFY(StartMainForm());
    TSumRecord sum;
    sum.Kind = kind;
    sum.InputValuesText = text;
    QVERIFY(sum.DB_Insert());
    F->Watchdog.Expecting = true;
    OnNextModal([&](QWidget* W) {
        auto* dlg = qobject_cast<TDlgSumReview*>(W);
        // frmSum is set whatever the kind, so the three cases can be checked through one pointer;
        // frmSum1 is the one for memo records.
        QVERIFY(dlg && dlg->frmSum);
        QCOMPARE(dlg->frmSum->InputValuesText(), held);
        QCOMPARE(dlg->frmSum->GetErrorPanelVisible(), !error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(dlg->frmSum->lblError->text(), error);
        dlg->btnCancel->click();
    });
    // DB_Insert has filled in SumID, so the dialog opens the record just made. Cancel makes the
    // call return false.
    QVERIFY(!TDlgSumReview_UI::Show(nullptr, sum.SumID));
    F->Watchdog.Expecting = false;
}

// Creates the application object that widgets need and runs the slots. The generated moc code is
// included below because the class is declared in this source file and not in a header.
QTEST_MAIN(TestHistory)
#include "tst_history.moc"
