/*
 * Asks the user for a start and an end, by pickers or by one click on a named range. The pickers
 * hold the state: a range button or menu item works out both ends, writes them with SetS_DateTime
 * and SetE_DateTime and clicks OK, and SelectDateRange reads them back once the dialog has closed.
 * In date-only mode the end picker shows the last included day while the end value is the midnight
 * after it; the setter and getter convert between the two, so the mode must be set before the
 * ends.
 */
#include "widgets/dlg_select_date_time_range.h"

#include "util/clock.h"
#include "util/text_utils.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

constexpr int kDateWidth = 110;
constexpr int kTimeWidth = 90;

QDateTime DayOf(const QDateTime& AValue)
{
    return QDateTime(AValue.date(), QTime(0, 0));
}

// A future item stays in the menu, greyed and marked so, to keep its place.
void MarkFuture(QAction* AItem, const QDateTime& AFirstMoment, const QDateTime& ANow)
{
    // An item that begins exactly now or earlier stays enabled, so the current month and today can
    // be chosen. On 10 May at 09:00 the item for the 10th began at 00:00 and stays; the 11th is
    // greyed.
    if (AFirstMoment <= ANow)
        return;
    AItem->setEnabled(false);
    AItem->setText(QStringLiteral("//") + AItem->text());
}

} // namespace

// First year offered by the month menu, which starts at a decade. In the first three years of a
// decade the previous one is included, so that the list is not too short: 2022 gives 2010 (13
// years), 2023 gives 2020 (4 years).
int TDlgSelectDateTimeRange::FirstYearOfMonthMenu(int AYear)
{
    const int first = AYear - AYear % 10;
    return AYear % 10 < 3 ? first - 10 : first;
}

TDlgSelectDateTimeRange::TDlgSelectDateTimeRange(QWidget* AOwner) : TBaseDlgOKCancel(AOwner)
{
    setObjectName(QStringLiteral("DlgSelectDateTimeRange"));
    setWindowTitle(QStringLiteral("选择起止时间范围"));
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);

    // Upper panel: the pickers, with OK and Cancel beside them.
    pnlRange = new QFrame(ClientArea());
    pnlRange->setObjectName(QStringLiteral("pnlRange"));
    auto* rows = new QVBoxLayout(pnlRange);
    rows->setContentsMargins(20, 24, 20, 12);
    rows->setSpacing(14);
    QFont bold = font();
    bold.setBold(true);
    // Builds one row and hands its widgets back through the reference parameters, which are bound
    // to the members. The row itself is returned because a button is added to it later; coming
    // after the stretch, that button sits at the right edge.
    auto pickerRow = [&](const QString& ACaption, const char* ADateName, const char* ATimeName,
                         const QString& AWho, QLabel*& ALabel, QDateEdit*& ADate,
                         QTimeEdit*& ATime) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        ALabel = new QLabel(ACaption, pnlRange);
        ADate = new QDateEdit(pnlRange);
        ADate->setObjectName(QLatin1String(ADateName));
        ADate->setAccessibleName(AWho + QStringLiteral("日期"));
        ADate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        ADate->setCalendarPopup(true);
        ADate->setFont(bold);
        ADate->setFixedWidth(kDateWidth);
        ATime = new QTimeEdit(pnlRange);
        ATime->setObjectName(QLatin1String(ATimeName));
        ATime->setAccessibleName(AWho + QStringLiteral("时刻"));
        ATime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        ATime->setFont(bold);
        ATime->setFixedWidth(kTimeWidth);
        ALabel->setBuddy(ADate);
        row->addWidget(ALabel);
        row->addWidget(ADate);
        row->addWidget(ATime);
        row->addStretch(1);
        rows->addLayout(row);
        return row;
    };
    QHBoxLayout* beginRow = pickerRow(QStringLiteral("开始时间："), "dtpBeginDate", "dtpBeginTime",
                                      QStringLiteral("开始"), lblBegin, dtpBeginDate, dtpBeginTime);
    QHBoxLayout* endRow = pickerRow(QStringLiteral("结束时间："), "dtpEndDate", "dtpEndTime",
                                    QStringLiteral("结束"), lblEnd, dtpEndDate, dtpEndTime);
    // The base's buttons move up beside the pickers; its bar goes.
    beginRow->addWidget(btnOK);
    // Both rows already belong to pnlRange, so adding the buttons makes them its children. Only
    // for that reason do they stay visible when their old bar is hidden.
    endRow->addWidget(btnCancel);
    pnlOKCancel->hide();
    rows->addStretch(1);
    client->addWidget(pnlRange, 1);

    // Lower panel: the named ranges, six to a row.
    pnlButtons = new QFrame(ClientArea());
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(148);
    // The grid must exist before the first AddRangeButton call, which fetches it from pnlButtons.
    auto* grid = new QGridLayout(pnlButtons);
    grid->setContentsMargins(15, 8, 15, 12);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    client->addWidget(pnlButtons);

    using T = TDateRangeType;
    auto preset = [this](const char* AName, const QString& ACaption, int ARow, int AColumn,
                         T AType) {
        QPushButton* b = AddRangeButton(AName, ACaption, ARow, AColumn);
        // The type and caption are captured by value, since the handler runs long after this
        // lambda's arguments are gone.
        connect(b, &QPushButton::clicked, this,
                [this, AType, ACaption]() { PresetClick(AType, ACaption); });
        return b;
    };
    auto month = [this](int AMonth, int ARow, int AColumn) {
        const QString caption = QStringLiteral("%1月").arg(AMonth);
        // The text behind qPrintable lives only until the call ends; AddRangeButton copies it into
        // the object name.
        QPushButton* b = AddRangeButton(qPrintable(QStringLiteral("btnMonth%1").arg(AMonth)),
                                        caption, ARow, AColumn);
        connect(b, &QPushButton::clicked, this, [this, caption]() { btnMonthClick(caption); });
    };
    preset("btnToday", QStringLiteral("今天"), 0, 0, T::dtToday);
    preset("btnYesterday", QStringLiteral("昨天"), 0, 1, T::dtYesterday);
    preset("btnRecent10Days", QStringLiteral("最近10天"), 0, 2, T::dtRecent10Days);
    preset("btnRecent30Days", QStringLiteral("最近30天"), 0, 3, T::dtRecent30Days);
    preset("btnThisMonth", QStringLiteral("本月"), 0, 4, T::dtThisMonth);
    preset("btnThisYear", QStringLiteral("今年"), 0, 5, T::dtThisYear);
    // Months fill rows 1 to 3, four to a row, leaving columns 4 and 5 to other buttons. July gets
    // row 1 + 6 / 4 = 2 and column 6 % 4 = 2.
    for (int m = 1; m <= 12; ++m)
        month(m, 1 + (m - 1) / 4, (m - 1) % 4);
    preset("btnPreMonth", QStringLiteral("上月"), 1, 4, T::dtPreMonth);
    preset("btnPreYear", QStringLiteral("去年"), 1, 5, T::dtPreYear);
    // Created without a preset because its click opens a menu; the same holds for btnYear and
    // btnOneDay.
    btnOneMonth = AddRangeButton("btnOneMonth", QStringLiteral("某年某月"), 2, 4);
    preset("btnPreYear2", QStringLiteral("前年"), 2, 5, T::dtPreYear2);
    btnYear = AddRangeButton("btnYear", QStringLiteral("20xx年"), 3, 4);
    preset("btnQuarter1", QStringLiteral("1月-3月"), 4, 0, T::dtQuarter1);
    preset("btnQuarter2", QStringLiteral("4月-6月"), 4, 1, T::dtQuarter2);
    preset("btnQuarter3", QStringLiteral("7月-9月"), 4, 2, T::dtQuarter3);
    preset("btnQuarter4", QStringLiteral("10月-12月"), 4, 3, T::dtQuarter4);
    btnOneDay = AddRangeButton("btnOneDay", QStringLiteral("某月某日"), 4, 4);
    btnAll = AddRangeButton("btnAll", QStringLiteral("全部"), 4, 5);
    btnBeforeYesterday =
        preset("btnBeforeYesterday", QStringLiteral("前天"), 3, 5, T::dtBeforeYesterday);
    // Fully wired but hidden, so its cell in the grid looks empty.
    btnBeforeYesterday->hide();
    connect(btnAll, &QPushButton::clicked, this, &TDlgSelectDateTimeRange::btnAllClick);
    connect(btnYear, &QPushButton::clicked, this, &TDlgSelectDateTimeRange::btnYearClick);
    connect(btnOneMonth, &QPushButton::clicked, this, &TDlgSelectDateTimeRange::btnOneMonthClick);
    connect(btnOneDay, &QPushButton::clicked, this, &TDlgSelectDateTimeRange::btnOneDayClick);

    PopupMenuYear = new QMenu(this);
    PopupMenuYear->setObjectName(QStringLiteral("PopupMenuYear"));
    PopupMenuOneMonth = new QMenu(this);
    PopupMenuOneMonth->setObjectName(QStringLiteral("PopupMenuOneMonth"));
    PopupMenuOneDay = new QMenu(this);
    PopupMenuOneDay->setObjectName(QStringLiteral("PopupMenuOneDay"));

    // Starting values only; SelectDateRange overwrites them with the caller's range.
    const QDateTime today = DayOf(TClock::Now());
    SetS_DateTime(today);
    SetE_DateTime(today);
    BuildYearMenu();

    // This also moves the dialog, so the centring has to come afterwards, when the final size is
    // known too.
    SetClientSize(432, 328);
    // Centred on the screen rather than the base's place above the middle.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // With the focus on OK, Enter accepts the range as the pickers show it.
    btnOK->setFocus();
}

// Adds a range button to the grid and to RangeButtons. The cast relies on the layout of pnlButtons
// being a QGridLayout. Auto-default is off so that a focused range button does not take Enter away
// from OK.
QPushButton* TDlgSelectDateTimeRange::AddRangeButton(const char* AName, const QString& ACaption,
                                                     int ARow, int AColumn)
{
    auto* b = new QPushButton(ACaption, pnlButtons);
    b->setObjectName(QLatin1String(AName));
    b->setFixedSize(62, 21);
    b->setAutoDefault(false);
    static_cast<QGridLayout*>(pnlButtons->layout())->addWidget(b, ARow, AColumn);
    RangeButtons << b;
    return b;
}

void TDlgSelectDateTimeRange::BuildYearMenu()
{
    popAll = PopupMenuYear->addAction(QStringLiteral("全部"), this,
                                      &TDlgSelectDateTimeRange::popAllClick);
    popAll->setObjectName(QStringLiteral("popAll"));
    PopupMenuYear->addSeparator();
    popYearMode = PopupMenuYear->addAction(QStringLiteral("年份"));
    popYearMode->setObjectName(QStringLiteral("popYearMode"));
    popYearMode->setVisible(false);
    // Runs from the current year down to 2000, with a separator after each year ending in 0. The
    // list is built once in the constructor, unlike the month and day menus, which are rebuilt at
    // each click. The year travels as item data, so the handler need not parse the caption.
    for (int year = TClock::Now().date().year(); year >= 2000; --year) {
        QAction* item = PopupMenuYear->addAction(QStringLiteral("%1年").arg(year));
        item->setData(year);
        connect(item, &QAction::triggered, this, [this, item]() { popYearModeClick(item); });
        if (year % 10 == 0)
            PopupMenuYear->addSeparator();
    }
}

// Works in one direction: true hides the time pickers, while false only stores the flag and does
// not bring them back. Call it before setting the ends, because SetS_DateTime and SetE_DateTime
// depend on the mode.
void TDlgSelectDateTimeRange::SetIsDateOnly(bool AValue)
{
    FIsDateOnley = AValue;
    if (!AValue)
        return;
    dtpBeginTime->hide();
    dtpEndTime->hide();
    // The date picker takes over the room of the hidden time picker, 110 becoming 220. The next
    // line reads the doubled width, so both pickers match. A second call with true would double it
    // again.
    dtpBeginDate->setFixedWidth(dtpBeginDate->width() * 2);
    dtpEndDate->setFixedWidth(dtpBeginDate->width());
}

QDateTime TDlgSelectDateTimeRange::S_DateTime() const
{
    const QDate day = dtpBeginDate->date();
    return QDateTime(day, FIsDateOnley ? QTime(0, 0) : dtpBeginTime->time());
}

void TDlgSelectDateTimeRange::SetS_DateTime(const QDateTime& AValue)
{
    dtpBeginDate->setDate(AValue.date());
    dtpBeginTime->setTime(FIsDateOnley ? QTime(0, 0) : AValue.time());
}

QDateTime TDlgSelectDateTimeRange::E_DateTime() const
{
    const QDate day = dtpEndDate->date();
    // The day shown is included, so the value is the midnight after it: 2024-02-29 in the picker
    // is returned as 2024-03-01 00:00.
    if (FIsDateOnley)
        return QDateTime(day.addDays(1), QTime(0, 0));
    return QDateTime(day, dtpEndTime->time());
}

void TDlgSelectDateTimeRange::SetE_DateTime(const QDateTime& AValue)
{
    if (FIsDateOnley) {
        // The reverse of E_DateTime: 2024-03-01 00:00 is shown as 2024-02-29. The time of AValue
        // is ignored here, so 2024-03-01 15:00 shows the same day.
        dtpEndDate->setDate(AValue.date().addDays(-1));
        dtpEndTime->setTime(QTime(0, 0));
        return;
    }
    dtpEndDate->setDate(AValue.date());
    dtpEndTime->setTime(AValue.time());
}

// Common end of the range buttons and menu items. The pickers and RangeName must be set before the
// click, because the click runs the normal OK path and closes the dialog, after which
// SelectDateRange reads them.
void TDlgSelectDateTimeRange::ApplyRange(const QDateTime& AStart, const QDateTime& AEnd,
                                         const QString& ARangeName)
{
    SetS_DateTime(AStart);
    SetE_DateTime(AEnd);
    RangeName = ARangeName;
    btnOK->click();
}

void TDlgSelectDateTimeRange::PresetClick(TDateRangeType AType, const QString& ACaption)
{
    // The clock is read at the click, so a dialog left open past midnight still uses the right
    // day.
    const TDateTimeRange r = TxDateTime::MakeDateTimeRange(AType, TClock::Now());
    const qint64 offset = OffsetTime.count();
    // Each end is cut to midnight and then moved by OffsetTime. With 8 hours, a start of
    // 2024-05-10 13:20 becomes 2024-05-10 08:00. In date-only mode the setters keep just the date
    // of the result.
    ApplyRange(DayOf(r.S_DateTime).addMSecs(offset), DayOf(r.E_DateTime).addMSecs(offset),
               ACaption);
}

void TDlgSelectDateTimeRange::btnMonthClick(const QString& ACaption)
{
    // The number is read from the caption: "10月" gives 10. Text that is not a number gives 0 and
    // is ignored by the check below.
    const int month = TextBefore(ACaption, QStringLiteral("月")).toInt();
    if (month < 1 || month > 12)
        return;
    // Relies on the twelve month values of the enum being consecutive from dtMonth1; October is
    // dtMonth1 + 9.
    PresetClick(TDateRangeType(int(TDateRangeType::dtMonth1) + month - 1), ACaption);
}

// Its bounds differ from those of popAllClick, which run from 1900-01-01 to 2099-01-01, yet both
// report the same range name.
void TDlgSelectDateTimeRange::btnAllClick()
{
    ApplyRange(TxDateTime::ZeroDateTime(), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59, 999)),
               QStringLiteral("全部"));
}

// Opens the menu under the button and returns at once; the choice arrives later through the item's
// triggered signal. On a screen 1920 wide, a button at x 1820 with width 62 gives 1820 + 62 + 50 =
// 1932, past the edge, so a menu 150 wide starts at 1820 + 62 - 150 = 1732.
void TDlgSelectDateTimeRange::DropDown(QMenu* AMenu, QPushButton* AButton)
{
    const QPoint left = AButton->mapToGlobal(QPoint(0, AButton->height()));
    const QScreen* screen = AButton->screen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    QPoint at = left;
    // Near the right edge the menu hangs from the button's right end instead.
    if (screenWidth < left.x() + AButton->width() + 50)
        at.setX(left.x() + AButton->width() - AMenu->sizeHint().width());
    AMenu->popup(at);
}

void TDlgSelectDateTimeRange::btnYearClick()
{
    DropDown(PopupMenuYear, btnYear);
}

void TDlgSelectDateTimeRange::popYearModeClick(QAction* AItem)
{
    const int year = AItem->data().toInt();
    // The end is the first moment after the year: 2023 gives 2023-01-01 to 2024-01-01, and a
    // date-only end picker shows 2023-12-31.
    ApplyRange(QDateTime(QDate(year, 1, 1), QTime(0, 0)),
               QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)), AItem->text());
}

void TDlgSelectDateTimeRange::popAllClick()
{
    ApplyRange(QDateTime(QDate(1900, 1, 1), QTime(0, 0)), QDateTime(QDate(2099, 1, 1), QTime(0, 0)),
               QStringLiteral("全部"));
}

void TDlgSelectDateTimeRange::btnOneMonthClick()
{
    // Rebuilt at each click, so that the years offered and the greyed months follow the clock.
    PopupMenuOneMonth->clear();
    const QDateTime now = TClock::Now();
    const int thisYear = now.date().year();
    for (int year = FirstYearOfMonthMenu(thisYear); year <= thisYear; ++year) {
        QMenu* sub = PopupMenuOneMonth->addMenu(QStringLiteral("%1年").arg(year));
        for (int month = 1; month <= 12; ++month) {
            const QDate first(year, month, 1);
            QAction* item = sub->addAction(QStringLiteral("%1月").arg(month));
            item->setData(first);
            MarkFuture(item, QDateTime(first, QTime(0, 0)), now);
            connect(item, &QAction::triggered, this,
                    [this, item]() { ActionOneMonthExecute(item); });
            // Separators divide the months into quarters.
            if (month % 3 == 0)
                sub->addSeparator();
        }
    }
    DropDown(PopupMenuOneMonth, btnOneMonth);
}

void TDlgSelectDateTimeRange::btnOneDayClick()
{
    PopupMenuOneDay->clear();
    const QDateTime now = TClock::Now();
    const QDate today = now.date();
    // Covers this year up to the current month, so only days of the last submenu can lie in the
    // future and be greyed.
    for (int month = 1; month <= today.month(); ++month) {
        const QDate first(today.year(), month, 1);
        QMenu* sub =
            PopupMenuOneDay->addMenu(QStringLiteral("%1年%2月").arg(today.year()).arg(month));
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            const QDate date(today.year(), month, day);
            QAction* item = sub->addAction(QStringLiteral("%1日").arg(day));
            item->setData(date);
            MarkFuture(item, QDateTime(date, QTime(0, 0)), now);
            connect(item, &QAction::triggered, this, [this, item]() { ActionOneDayExecute(item); });
            if (day % 10 == 0)
                sub->addSeparator();
        }
    }
    DropDown(PopupMenuOneDay, btnOneDay);
}

void TDlgSelectDateTimeRange::ActionOneMonthExecute(QAction* AItem)
{
    const QDate first = AItem->data().toDate();
    // Adding a month to the first of a month gives the first of the next, across the year end too:
    // 2024-12-01 ends at 2025-01-01. The range name stays empty, as it does for a single day, so
    // the caller has only the dates to go by.
    ApplyRange(QDateTime(first, QTime(0, 0)), QDateTime(first.addMonths(1), QTime(0, 0)),
               QString());
}

void TDlgSelectDateTimeRange::ActionOneDayExecute(QAction* AItem)
{
    const QDate day = AItem->data().toDate();
    ApplyRange(QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)), QString());
}

// Runs the dialog modally with the caller's range as its start. Returns false on Cancel and leaves
// the arguments untouched; ARangeName may be null.
bool TDlgSelectDateTimeRange::SelectDateRange(QDateTime& AS_Date, QDateTime& AE_Date,
                                              QString* ARangeName, QWidget* AOwner,
                                              bool AIsDateOnly)
{
    TDlgSelectDateTimeRange dlg(AOwner);
    dlg.SetIsDateOnly(AIsDateOnly);
    dlg.SetS_DateTime(AS_Date);
    dlg.SetE_DateTime(AE_Date);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Both ends are cut to midnight in either mode, so a time from the pickers or from OffsetTime
    // does not reach the caller: an end of 2024-05-10 18:00 is returned as 2024-05-10 00:00.
    AS_Date = DayOf(dlg.S_DateTime());
    AE_Date = DayOf(dlg.E_DateTime());
    if (ARangeName)
        *ARangeName = dlg.RangeName;
    return true;
}

void TDlgSelectDateTimeRange::InstallSeam()
{
    // Passes a static method, so no dialog exists until TxDateTime calls it, and each call builds
    // its own. The signature of SelectDateRange must stay the one that SetDateRangeAsker accepts.
    TxDateTime::SetDateRangeAsker(&TDlgSelectDateTimeRange::SelectDateRange);
}
