#pragma once
// "选择起止时间范围": a start and an end moment, typed into date and time
// pickers or set by one click on a named range (today, the last 30 days, a
// month, a quarter, a year, one chosen month or day, all). A named range
// fills the pickers and closes the dialog as OK at once.
//
//   button / menu item → TxDateTime::MakeDateTimeRange (+ OffsetTime)
//                      → pickers (S_DateTime, E_DateTime) → OK → caller
//
// Ends are exclusive: a day range ends at 00:00 of the next day. Everything
// that depends on today reads Now(), which tests replace with SetClock.
// Callers open it through TxDateTime::SelectDateRange.

#include "util/date_text.h"
#include "widgets/base_dlg_ok_cancel.h"

#include <QDateTime>
#include <QList>
#include <chrono>
#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QTimeEdit;

class TDlgSelectDateTimeRange : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    explicit TDlgSelectDateTimeRange(QWidget* AOwner = nullptr);

    QFrame* pnlRange;
    QLabel* lblBegin;
    QDateEdit* dtpBeginDate;
    QTimeEdit* dtpBeginTime;
    QLabel* lblEnd;
    QDateEdit* dtpEndDate;
    QTimeEdit* dtpEndTime;

    QFrame* pnlButtons;
    QPushButton* btnBeforeYesterday; // "前天", kept hidden
    QPushButton* btnYear;            // "20xx年"
    QPushButton* btnOneMonth;        // "某年某月"
    QPushButton* btnOneDay;          // "某月某日"
    QPushButton* btnAll;             // "全部"
    // Every button of the lower panel, the hidden one included.
    QList<QPushButton*> RangeButtons;

    QMenu* PopupMenuYear;
    QAction* popAll;
    QAction* popYearMode; // hidden template of the year items
    QMenu* PopupMenuOneMonth;
    QMenu* PopupMenuOneDay;

    // The caption of the named range used last, or empty.
    QString RangeName;
    // Added to the preset and month ranges (for days that start at 08:00, say).
    std::chrono::milliseconds OffsetTime{0};

    bool IsDateOnly() const { return FIsDateOnley; }
    // True hides the time pickers and widens the date pickers; false only
    // changes the flag.
    void SetIsDateOnly(bool AValue);

    QDateTime S_DateTime() const;
    void SetS_DateTime(const QDateTime& AValue);
    // In date-only mode the end picker shows the last day of the range, and
    // this reads as the day after it.
    QDateTime E_DateTime() const;
    void SetE_DateTime(const QDateTime& AValue);

    // The first year of the "某年某月" menu in year AYear: the decade, or the
    // one before while the year's last digit is below 3.
    static int FirstYearOfMonthMenu(int AYear);

    // The dialog behind TxDateTime::SelectDateRange (see there).
    static bool SelectDateRange(QDateTime& AS_Date, QDateTime& AE_Date, QString* ARangeName,
                                QWidget* AOwner, bool AIsDateOnly);
    // Makes TxDateTime::SelectDateRange ask with this dialog.
    static void InstallSeam();

    void PresetClick(TDateRangeType AType, const QString& ACaption);
    void btnMonthClick(const QString& ACaption);
    void btnAllClick();
    void btnYearClick();
    void popYearModeClick(QAction* AItem);
    void popAllClick();
    void btnOneMonthClick();
    void btnOneDayClick();
    void ActionOneMonthExecute(QAction* AItem);
    void ActionOneDayExecute(QAction* AItem);

private:
    QPushButton* AddRangeButton(const char* AName, const QString& ACaption, int ARow, int AColumn);
    void BuildYearMenu();
    void ApplyRange(const QDateTime& AStart, const QDateTime& AEnd, const QString& ARangeName);
    void DropDown(QMenu* AMenu, QPushButton* AButton);
    bool FIsDateOnley = false;
};
