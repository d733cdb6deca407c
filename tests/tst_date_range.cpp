// The date-range dialog on a fixed clock: its layout, the named ranges with
// and without an offset, date-only mode, the year, month and day menus, the
// way callers open it, and the ranges menu items name in the left tree.

#include "gui_test_base.h"
#include "shell/frames/frame_general_menu_tree.h"
#include "util/clock.h"
#include "widgets/dlg_select_date_time_range.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

namespace {

// Seconds are zero, and without a time the result is midnight, the form in which most range ends
// are expected below.
QDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0)
{
    return QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute));
}

// The menu as a user reads it: visible captions, "-" for a separator.
QStringList Captions(const QMenu* AMenu)
{
    QStringList out;
    for (const QAction* a : AMenu->actions())
        if (a->isVisible())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Finds the first action whose caption matches exactly, hidden ones included, and returns null if
// there is none. A greyed entry has to be asked for with its "//" in front.
QAction* ItemOf(const QMenu* AMenu, const QString& ACaption)
{
    for (QAction* a : AMenu->actions())
        if (a->text() == ACaption)
            return a;
    return nullptr;
}

} // namespace

// Every test that depends on the date fixes the clock first and then builds the dialog, because
// the dialog takes today's date as its start.
class TestDateRange : public TGuiTestBase
{
    Q_OBJECT

private:
    // The lambda keeps its own copy of the time, since TClock calls it long after this function
    // has returned.
    void SetNow(const QDateTime& ANow)
    {
        TClock::SetOverride([ANow]() { return ANow; });
    }

private slots:
    // The override belongs to TClock and not to a test object, so it would last into the next
    // test. It is removed here because QtTest also calls cleanup after a failed check.
    void cleanup() override
    {
        TClock::SetOverride(nullptr);
        TGuiTestBase::cleanup();
    }

    void dialog_layoutAndStart();
    void namedRange_data();
    void namedRange();
    void dateOnly_endShowsTheLastDay();
    void yearMenu_orderSeparatorsAndPicks();
    void oneMonthMenu_firstYear_data();
    void oneMonthMenu_firstYear();
    void oneMonthMenu_decadeWithGreyedMonths();
    void oneDayMenu_daysOfThisYearsMonths();
    void selectDateRange_okCutsToDaysCancelLeavesValues();
    void getSSEE_data();
    void getSSEE();
    void getSSEE_otherDaysAsksTheDialog();
};

// Checks what a user sees on opening: title, sizes, focus, start values and the button grid.
// Window sizes are compared exactly, so a change of layout has to be repeated here.
void TestDateRange::dialog_layoutAndStart()
{
    SetNow(At(2019, 5, 6, 14, 30));
    TDlgSelectDateTimeRange dlg;
    dlg.show();
    // The window must be active before the focus is checked.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(dlg.windowTitle(), QString("选择起止时间范围"));
    QCOMPARE(dlg.size(), QSize(432, 328));
    QCOMPARE(dlg.pnlButtons->height(), 148);
    // QCOMPARE needs both sides to have the same type, hence the cast to QWidget*.
    QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.btnOK));
    // Both ends start at today 00:00; the pickers show their formats in bold.
    QCOMPARE(dlg.S_DateTime(), At(2019, 5, 6));
    QCOMPARE(dlg.E_DateTime(), At(2019, 5, 6));
    QCOMPARE(dlg.dtpBeginDate->displayFormat(), QString("yyyy-MM-dd"));
    QCOMPARE(dlg.dtpEndTime->displayFormat(), QString("HH:mm:ss"));
    QVERIFY(dlg.dtpBeginDate->font().bold());
    QCOMPARE(dlg.dtpEndDate->accessibleName(), QString("结束日期"));
    // This button exists but stays hidden, and the loop below leaves such buttons out of the grid.
    QVERIFY(!dlg.btnBeforeYesterday->isVisible());

    // The buttons of the lower panel, row by row, as the user sees them.
    auto* grid = qobject_cast<QGridLayout*>(dlg.pnlButtons->layout());
    QVERIFY(grid);
    // Five rows of six empty texts. A cell without a visible button stays empty, as the last one
    // in the fourth row does.
    QList<QStringList> rows(5, QStringList(6));
    for (QPushButton* b : dlg.RangeButtons) {
        QCOMPARE(b->size(), QSize(62, 21));
        if (!b->isVisible())
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        // The place comes from the layout itself, so the comparison doesn't depend on the order of
        // RangeButtons.
        grid->getItemPosition(grid->indexOf(b), &row, &column, &rowSpan, &columnSpan);
        rows[row][column] = b->text();
    }
    const QList<QStringList> expected{
        {"今天", "昨天", "最近10天", "最近30天", "本月", "今年"},
        {"1月", "2月", "3月", "4月", "上月", "去年"},
        {"5月", "6月", "7月", "8月", "某年某月", "前年"},
        {"9月", "10月", "11月", "12月", "20xx年", ""},
        {"1月-3月", "4月-6月", "7月-9月", "10月-12月", "某月某日", "全部"}};
    QCOMPARE(rows, expected);
}

// The end of a range is the first moment after it, apart from 全部, which ends at the last
// millisecond of 2099. The button column holds object names, by which the test finds the buttons.
void TestDateRange::namedRange_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("offsetHours");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("name");
    const QDateTime may6 = At(2019, 5, 6, 14, 30);
    QTest::newRow("今天") << may6 << "btnToday" << 0 << At(2019, 5, 6) << At(2019, 5, 7) << "今天";
    // The offset moves both ends: 5 May 08:00 to 6 May 08:00 is still a full day.
    QTest::newRow("昨天 from 8 o'clock")
        << may6 << "btnYesterday" << 8 << At(2019, 5, 5, 8) << At(2019, 5, 6, 8) << "昨天";
    // Today is one of the ten days: 27 to 30 April are four and 1 to 6 May are six.
    QTest::newRow("最近10天") << may6 << "btnRecent10Days" << 0 << At(2019, 4, 27) << At(2019, 5, 7)
                              << "最近10天";
    QTest::newRow("3月 from 8 o'clock")
        << may6 << "btnMonth3" << 8 << At(2019, 3, 1, 8) << At(2019, 4, 1, 8) << "3月";
    // A month still to come belongs to this year and isn't moved back to the last one. Its end
    // falls in January 2020.
    QTest::newRow("12月") << may6 << "btnMonth12" << 0 << At(2019, 12, 1) << At(2020, 1, 1)
                          << "12月";
    // The 31st has no counterpart in many months, so the start must be worked out from the first
    // of the month. In January the step back also changes the year.
    QTest::newRow("上月 on 31 January")
        << At(2019, 1, 31, 9) << "btnPreMonth" << 0 << At(2018, 12, 1) << At(2019, 1, 1) << "上月";
    QTest::newRow("10月-12月") << may6 << "btnQuarter4" << 0 << At(2019, 10, 1) << At(2020, 1, 1)
                               << "10月-12月";
    // Two years before 2019, so the range is the whole of 2017.
    QTest::newRow("前年") << may6 << "btnPreYear2" << 0 << At(2017, 1, 1) << At(2018, 1, 1)
                          << "前年";
    // 全部 takes no offset.
    QTest::newRow("全部") << may6 << "btnAll" << 8 << At(1899, 12, 30)
                          << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59, 999)) << "全部";
}

// Runs one named button per row, from the click to the values a caller would read.
void TestDateRange::namedRange()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, button);
    QFETCH(int, offsetHours);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, name);
    SetNow(now);
    TDlgSelectDateTimeRange dlg;
    // Must be set before the click, because the click computes the range and closes the dialog.
    dlg.OffsetTime = std::chrono::hours(offsetHours);
    dlg.show();
    auto* b = dlg.findChild<QPushButton*>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    // One click fills the pickers and closes the dialog as OK.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
    // The dialog is closed but not destroyed, as it lives on the stack, so its values can still be
    // read.
    QCOMPARE(dlg.S_DateTime(), start);
    QCOMPARE(dlg.E_DateTime(), end);
    // The pickers must show the same start, including the hour that the offset adds.
    QCOMPARE(dlg.dtpBeginDate->date(), start.date());
    QCOMPARE(dlg.dtpBeginTime->time(), start.time());
    QCOMPARE(dlg.RangeName, name);
}

// In this mode the picker shows the last day of the range, while E_DateTime keeps giving the start
// of the day after. Setting the end takes one day off for display and reading puts it back.
void TestDateRange::dateOnly_endShowsTheLastDay()
{
    SetNow(At(2019, 5, 6, 14, 30));
    TDlgSelectDateTimeRange dlg;
    // Measured before the switch, because the date pickers then take over the room of the hidden
    // time pickers and double in width.
    const int dateWidth = dlg.dtpBeginDate->width();
    dlg.SetIsDateOnly(true);
    dlg.show();
    QVERIFY(!dlg.dtpBeginTime->isVisible() && !dlg.dtpEndTime->isVisible());
    QCOMPARE(dlg.dtpBeginDate->width(), 2 * dateWidth);
    QCOMPARE(dlg.dtpEndDate->width(), 2 * dateWidth);

    // From 1 to 3 May: the end picker shows 3 May, the range ends 4 May 00:00.
    dlg.SetS_DateTime(At(2019, 5, 1, 9, 15));
    dlg.SetE_DateTime(At(2019, 5, 4));
    QCOMPARE(dlg.dtpEndDate->date(), QDate(2019, 5, 3));
    // The 09:15 given above is dropped, since a date-only range begins at midnight.
    QCOMPARE(dlg.S_DateTime(), At(2019, 5, 1));
    QCOMPARE(dlg.E_DateTime(), At(2019, 5, 4));

    // Typing a day into the end picker and OK: that day is the last one.
    dlg.dtpEndDate->setFocus();
    // The format begins with the year, so the day section has to be chosen first or the key would
    // step another part of the date.
    dlg.dtpEndDate->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(dlg.dtpEndDate, Qt::Key_Up);
    QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The key moved the picker from 3 to 4 May. With 4 May as the last day, the range ends on 5
    // May at 00:00.
    QCOMPARE(dlg.E_DateTime(), At(2019, 5, 5));
    QCOMPARE(dlg.RangeName, QString()); // no named range was used
}

// Covers the order of the menu, a pick with the mouse and the entry 全部. The dialog is reused for
// the last part, so it is shown again after the first pick has closed it.
void TestDateRange::yearMenu_orderSeparatorsAndPicks()
{
    SetNow(At(2019, 5, 6, 14, 30));
    TDlgSelectDateTimeRange dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::mouseClick(dlg.btnYear, Qt::LeftButton);
    // The check is repeated while events are processed, which gives the menu time to appear.
    QTRY_VERIFY(dlg.PopupMenuYear->isVisible());
    // Left-aligned with the button (the screen decides how high it fits).
    QCOMPARE(dlg.PopupMenuYear->pos().x(), dlg.btnYear->mapToGlobal(QPoint(0, 0)).x());
    // Years run backwards from the current one to 2000, with a separator after 2010 and after
    // 2000, where a decade ends.
    const QStringList expected{"全部",   "-",      "2019年", "2018年", "2017年", "2016年",
                               "2015年", "2014年", "2013年", "2012年", "2011年", "2010年",
                               "-",      "2009年", "2008年", "2007年", "2006年", "2005年",
                               "2004年", "2003年", "2002年", "2001年", "2000年", "-"};
    QCOMPARE(Captions(dlg.PopupMenuYear), expected);

    QAction* y2017 = ItemOf(dlg.PopupMenuYear, "2017年");
    QVERIFY(y2017);
    // Clicks on the middle of the entry as a user would, so the way from the mouse to the range is
    // tested too.
    QTest::mouseClick(dlg.PopupMenuYear, Qt::LeftButton, {},
                      dlg.PopupMenuYear->actionGeometry(y2017).center());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.S_DateTime(), At(2017, 1, 1));
    QCOMPARE(dlg.E_DateTime(), At(2018, 1, 1));
    QCOMPARE(dlg.RangeName, QString("2017年"));

    // "全部" of this menu spans 1900 to 2099.
    dlg.show();
    dlg.popAll->trigger();
    // This span is narrower than that of the button 全部, which starts on 30 December 1899 and ends
    // with 2099. The two share a caption but not their values.
    QCOMPARE(dlg.S_DateTime(), At(1900, 1, 1));
    QCOMPARE(dlg.E_DateTime(), At(2099, 1, 1));
    QCOMPARE(dlg.RangeName, QString("全部"));
}

// The menu covers a decade and changes over late: 2020 and 2021 still start at 2010, and 2023
// starts at 2020.
void TestDateRange::oneMonthMenu_firstYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("first");
    QTest::newRow("2019") << 2019 << 2010;
    QTest::newRow("2020 still shows the 2010s") << 2020 << 2010;
    QTest::newRow("2021") << 2021 << 2010;
    QTest::newRow("2023") << 2023 << 2020;
}

void TestDateRange::oneMonthMenu_firstYear()
{
    QFETCH(int, year);
    QFETCH(int, first);
    // The function is static and gets the year as an argument, so neither a dialog nor a fixed
    // clock is needed.
    QCOMPARE(TDlgSelectDateTimeRange::FirstYearOfMonthMenu(year), first);
}

// Follows the month menu from its captions through a second opening to a pick.
void TestDateRange::oneMonthMenu_decadeWithGreyedMonths()
{
    SetNow(At(2019, 5, 6, 14, 30));
    TDlgSelectDateTimeRange dlg;
    dlg.show();
    QTest::mouseClick(dlg.btnOneMonth, Qt::LeftButton);
    QTRY_VERIFY(dlg.PopupMenuOneMonth->isVisible());
    QCOMPARE(Captions(dlg.PopupMenuOneMonth),
             (QStringList{"2010年", "2011年", "2012年", "2013年", "2014年", "2015年", "2016年",
                          "2017年", "2018年", "2019年"}));
    QMenu* y2019 = ItemOf(dlg.PopupMenuOneMonth, "2019年")->menu();
    QVERIFY(y2019);
    // May is the current month and can still be picked. Later months get "//" in front and are
    // disabled, and a separator closes each group of three.
    QCOMPARE(Captions(y2019),
             (QStringList{"1月", "2月", "3月", "-", "4月", "5月", "//6月", "-", "//7月", "//8月",
                          "//9月", "-", "//10月", "//11月", "//12月", "-"}));
    QVERIFY(ItemOf(y2019, "5月")->isEnabled());
    QVERIFY(!ItemOf(y2019, "//6月")->isEnabled());
    // In a past year even December can be picked.
    QVERIFY(ItemOf(ItemOf(dlg.PopupMenuOneMonth, "2018年")->menu(), "12月")->isEnabled());

    // Opening it again builds it anew, without doubling it.
    dlg.PopupMenuOneMonth->close();
    QTest::mouseClick(dlg.btnOneMonth, Qt::LeftButton);
    // Ten entries again and not twenty: the old ones are removed before the menu is filled.
    QCOMPARE(dlg.PopupMenuOneMonth->actions().size(), 10);

    // A greyed month does nothing; a past one is the range of that month.
    ItemOf(y2019, "//6月")->trigger();
    // The second opening has built new submenus, so the pointer is fetched again from the menu.
    y2019 = ItemOf(dlg.PopupMenuOneMonth, "2019年")->menu();
    ItemOf(y2019, "//6月")->trigger();
    // A disabled action doesn't emit triggered, so no range is set and the dialog stays open.
    QVERIFY(dlg.isVisible());
    // Put there so that the check at the end can show that a pick from this menu clears the name.
    dlg.RangeName = "今天";
    ItemOf(ItemOf(dlg.PopupMenuOneMonth, "2016年")->menu(), "2月")->trigger();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.S_DateTime(), At(2016, 2, 1));
    // February 2016 has 29 days. An end on 1 March covers them without counting.
    QCOMPARE(dlg.E_DateTime(), At(2016, 3, 1));
    QCOMPARE(dlg.RangeName, QString());
}

// The clock stands on 10 February so that one past month, the current month and a greyed rest can
// all be seen in a short menu.
void TestDateRange::oneDayMenu_daysOfThisYearsMonths()
{
    SetNow(At(2019, 2, 10, 9, 0));
    TDlgSelectDateTimeRange dlg;
    dlg.show();
    QTest::mouseClick(dlg.btnOneDay, Qt::LeftButton);
    QTRY_VERIFY(dlg.PopupMenuOneDay->isVisible());
    // Months after the current one are left out altogether, unlike in the month menu, where they
    // are greyed.
    QCOMPARE(Captions(dlg.PopupMenuOneDay), (QStringList{"2019年1月", "2019年2月"}));
    const QStringList january = Captions(ItemOf(dlg.PopupMenuOneDay, "2019年1月")->menu());
    // A separator follows the 10th, 20th and 30th, which adds three entries to the 31 days.
    QCOMPARE(january.size(), 31 + 3);
    QCOMPARE(january.mid(9, 3), (QStringList{"10日", "-", "11日"}));
    // Two separators come before the 30th, so it stands at index 29 + 2 = 31.
    QCOMPARE(january.mid(31, 3), (QStringList{"30日", "-", "31日"}));
    QMenu* february = ItemOf(dlg.PopupMenuOneDay, "2019年2月")->menu();
    const QStringList days = Captions(february);
    // February 2019 has 28 days, and the separators after the 10th and 20th make 30 entries.
    QCOMPARE(days.size(), 28 + 2);
    // Today can be picked, tomorrow is the first day greyed.
    QCOMPARE(days.mid(9, 3), (QStringList{"10日", "-", "//11日"}));
    QCOMPARE(days.last(), QString("//28日"));
    QVERIFY(!ItemOf(february, "//11日")->isEnabled());

    ItemOf(february, "10日")->trigger();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.S_DateTime(), At(2019, 2, 10));
    QCOMPARE(dlg.E_DateTime(), At(2019, 2, 11));
    QCOMPARE(dlg.RangeName, QString());
}

// Calls the function that other code uses, which opens the dialog modally and writes to the
// caller's variables after OK alone. The parts build on each other: the date-only call starts from
// the values the OK before it left.
void TestDateRange::selectDateRange_okCutsToDaysCancelLeavesValues()
{
    SetNow(At(2019, 5, 6, 14, 30));
    // Neither end is at midnight, so a cut to whole days can be told from values left alone.
    const QDateTime s0 = At(2019, 1, 2, 10, 30);
    const QDateTime e0 = At(2019, 1, 9, 18, 0);
    QDateTime s = s0;
    QDateTime e = e0;
    QString name = "旧名称";
    // Raised before the first modal dialog and lowered after the last one.
    F->Watchdog.Expecting = true;

    // The dialog starts from the caller's values; cancel keeps them.
    OnNextModal([&](QWidget* W) {
        // Runs while SelectDateRange waits in its modal dialog, so it is registered before that
        // call and has to close the dialog for the call to return. A failed QVERIFY in here leaves
        // the lambda, not the test.
        auto* dlg = qobject_cast<TDlgSelectDateTimeRange*>(W);
        QVERIFY(dlg);
        QCOMPARE(dlg->S_DateTime(), s0);
        QCOMPARE(dlg->E_DateTime(), e0);
        dlg->dtpBeginDate->setDate(QDate(2018, 3, 4)); // changed, then given up
        dlg->btnCancel->click();
    });
    QVERIFY(!TxDateTime::SelectDateRange(s, e, &name));
    QCOMPARE(s, s0);
    QCOMPARE(e, e0);
    QCOMPARE(name, QString("旧名称"));

    // Esc cancels too.
    OnNextModal([](QWidget* W) { QTest::keyClick(W, Qt::Key_Escape); });
    QVERIFY(!TxDateTime::SelectDateRange(s, e, &name));
    QCOMPARE(s, s0);

    // OK with typed times: whole days reach the caller.
    OnNextModal([](QWidget* W) {
        auto* dlg = qobject_cast<TDlgSelectDateTimeRange*>(W);
        QVERIFY(dlg);
        // The end was 9 January 18:00 and becomes 23:00. Cutting to the day gives 9 January 00:00,
        // so the time is dropped and not rounded up to the 10th.
        dlg->dtpEndTime->setTime(QTime(23, 0));
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
    });
    QVERIFY(TxDateTime::SelectDateRange(s, e, &name));
    QCOMPARE(s, At(2019, 1, 2));
    QCOMPARE(e, At(2019, 1, 9));
    // OK without a named button reports an empty name and overwrites the old one.
    QCOMPARE(name, QString());

    // Date-only: the end shown is the last day; a named range reports its name.
    OnNextModal([](QWidget* W) {
        auto* dlg = qobject_cast<TDlgSelectDateTimeRange*>(W);
        QVERIFY(dlg && dlg->IsDateOnly());
        // The end is 9 January 00:00 from the call before, so the last day shown is the 8th.
        QCOMPARE(dlg->dtpEndDate->date(), QDate(2019, 1, 8));
        QTest::mouseClick(dlg->findChild<QPushButton*>("btnThisMonth"), Qt::LeftButton);
    });
    // The last argument switches the dialog to date-only mode, as the handler verifies.
    QVERIFY(TxDateTime::SelectDateRange(s, e, &name, nullptr, true));
    QCOMPARE(s, At(2019, 5, 1));
    QCOMPARE(e, At(2019, 6, 1));
    QCOMPARE(name, QString("本月"));
    F->Watchdog.Expecting = false;
}

// The object name of a menu item carries its range in the part from the underscore to the end.
// Rows with false must be refused, and their invalid times aren't compared.
void TestDateRange::getSSEE_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::newRow("_Today") << "menuSum_Today" << true << At(2019, 5, 6) << At(2019, 5, 7);
    QTest::newRow("any case") << "menuSum_yesterDAY" << true << At(2019, 5, 5) << At(2019, 5, 6);
    QTest::newRow("_10Days") << "m_10Days" << true << At(2019, 4, 27) << At(2019, 5, 7);
    // 7 to 30 April are 24 days and 1 to 6 May are six, so today is counted among the thirty.
    QTest::newRow("_30Days") << "m_30Days" << true << At(2019, 4, 7) << At(2019, 5, 7);
    QTest::newRow("_ThisMonth") << "m_ThisMonth" << true << At(2019, 5, 1) << At(2019, 6, 1);
    QTest::newRow("_PreMonth") << "m_PreMonth" << true << At(2019, 4, 1) << At(2019, 5, 1);
    // Ends at the start of 2100, whereas the dialog's button 全部 stops one millisecond earlier.
    QTest::newRow("_AllDays") << "m_AllDays" << true << At(1899, 12, 30) << At(2100, 1, 1);
    QTest::newRow("no underscore") << "mToday" << false << QDateTime() << QDateTime();
    // The known name has to stand at the very end, so one more character makes it unknown.
    QTest::newRow("ending elsewhere") << "m_Today2" << false << QDateTime() << QDateTime();
    QTest::newRow("unnamed") << "" << false << QDateTime() << QDateTime();
}

void TestDateRange::getSSEE()
{
    QFETCH(QString, name);
    QFETCH(bool, named);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    SetNow(At(2019, 5, 6, 14, 30));
    QAction item("历史");
    item.setObjectName(name);
    // A valid date that no row expects. If it is still there after a refusal, the variables
    // weren't written to.
    const QDateTime untouched = At(2001, 1, 1);
    QDateTime ss = untouched;
    QDateTime ee = untouched;
    QCOMPARE(TFrameGeneralMenuTree::Get_SS_EE(&item, ss, ee), named);
    QCOMPARE(ss, named ? start : untouched);
    QCOMPARE(ee, named ? end : untouched);
    // The same through any sender; a sender that is no menu item names nothing.
    ss = ee = untouched;
    // The cast selects the overload for a plain sender, which must find out by itself that the
    // object is a menu item.
    QCOMPARE(TFrameGeneralMenuTree::Get_SS_EE(static_cast<QObject*>(&item), ss, ee), named);
    QCOMPARE(ss, named ? start : untouched);
    QObject other;
    other.setObjectName(name);
    // The object bears the same name, even one that is valid for a menu item, but isn't a QAction
    // and is refused.
    QVERIFY(!TFrameGeneralMenuTree::Get_SS_EE(&other, ss, ee));
}

// This name has no fixed range, so Get_SS_EE opens the dialog and passes its answer on.
void TestDateRange::getSSEE_otherDaysAsksTheDialog()
{
    SetNow(At(2019, 5, 6, 14, 30));
    QAction item("其它日期");
    item.setObjectName("menuSum_OtherDays");
    // Both are invalid at the start, so the whole year the dialog opens with can't come from them.
    QDateTime ss;
    QDateTime ee;
    F->Watchdog.Expecting = true;
    // It starts from this year; cancel answers false.
    OnNextModal([](QWidget* W) {
        auto* dlg = qobject_cast<TDlgSelectDateTimeRange*>(W);
        QVERIFY(dlg);
        QCOMPARE(dlg->S_DateTime(), At(2019, 1, 1));
        QCOMPARE(dlg->E_DateTime(), At(2020, 1, 1));
        dlg->btnCancel->click();
    });
    QVERIFY(!TFrameGeneralMenuTree::Get_SS_EE(&item, ss, ee));
    OnNextModal([](QWidget* W) {
        // The second call gets a handler of its own, and a click on a named button ends the dialog
        // as OK without btnOK.
        QTest::mouseClick(W->findChild<QPushButton*>("btnYesterday"), Qt::LeftButton);
    });
    QVERIFY(TFrameGeneralMenuTree::Get_SS_EE(&item, ss, ee));
    QCOMPARE(ss, At(2019, 5, 5));
    QCOMPARE(ee, At(2019, 5, 6));
    F->Watchdog.Expecting = false;
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestDateRange)
#include "tst_date_range.moc"
