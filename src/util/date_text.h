#pragma once
// Date helpers shared by the shell and the history pages: named half-open
// date ranges, Chinese dates and weekdays, and "(今天)"-style suffixes. Every
// rule that depends on the clock takes the current time as ANow.

#include "util/clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

enum class TDateRangeType
{
    dtToday,
    dtYesterday,
    dtBeforeYesterday,
    dtRecent10Days,
    dtRecent30Days,
    dtThisMonth,
    dtPreMonth,
    dtMonth1,
    dtMonth2,
    dtMonth3,
    dtMonth4,
    dtMonth5,
    dtMonth6,
    dtMonth7,
    dtMonth8,
    dtMonth9,
    dtMonth10,
    dtMonth11,
    dtMonth12,
    dtQuarter1,
    dtQuarter2,
    dtQuarter3,
    dtQuarter4,
    dtThisYear,
    dtPreYear,
    dtPreYear2,
    dtCustom,
    dtAllDays,
    dtNull,
};

// From S_DateTime up to, not including, E_DateTime.
struct TDateTimeRange
{
    QDateTime S_DateTime;
    QDateTime E_DateTime;
};

class TxDateTime
{
public:
    static void MakeDateTimeRange(TDateRangeType ADateRangeType, QDateTime& S_DateTime,
                                  QDateTime& E_DateTime, const QDateTime& ANow = TClock::Now());
    static TDateTimeRange MakeDateTimeRange(TDateRangeType ADateRangeType,
                                            const QDateTime& ANow = TClock::Now());
    // Reads "2019年01月02日"; false (vDate untouched) when no valid date is named:
    // year, month and day are plain digits, the year from 1 to 9999.
    static bool ChsToDate(const QString& sDate, QDate& vDate);
    static QString ToChineseWeek(const QDate& ADate);
    static qint64 GetToday012N(const QDateTime& AHappenDateTime,
                               const QDateTime& ANow = TClock::Now());
    static QString GetToday012ChineseWithBracket(const QDateTime& AHappenDateTime,
                                                 const QDateTime& ANow = TClock::Now());
    static QString ToChsReadable_SuffixToday123(const QString& AFormatString,
                                                const QDateTime& ADateTime,
                                                const QDateTime& ANow = TClock::Now());
    // Formats with the classic picture letters: yyyy yy m mm d dd h hh n nn s ss
    // zzz (an "m" right after an hour means minutes).
    static QString FormatDateTime(const QString& AFormatString, const QDateTime& ADateTime);
    // The first moment of the platform's date-time epoch, 30 December 1899.
    static QDateTime ZeroDateTime();
    // Date-times as stored by the platform: whole days since ZeroDateTime with
    // the time of day as fraction (wall-clock time, so no daylight-saving shift).
    static double ToDayNumber(const QDateTime& ADateTime);
    static QDateTime FromDayNumber(double ADays);

    // Asks for a range in "选择起止时间范围", starting from AS_Date and AE_Date.
    // On OK both receive the chosen range cut to whole days, ARangeName (when
    // given) the name of the named range used or empty, and the answer is
    // true; on cancel nothing changes. AIsDateOnly shows dates only, the end
    // as the last day of the range. Asking needs widgets: the dialog installs
    // itself with SetDateRangeAsker (without one the answer is false).
    static bool SelectDateRange(QDateTime& AS_Date, QDateTime& AE_Date,
                                QString* ARangeName = nullptr, QWidget* AOwner = nullptr,
                                bool AIsDateOnly = false);
    using TDateRangeAsker =
        std::function<bool(QDateTime& AS_Date, QDateTime& AE_Date, QString* ARangeName,
                           QWidget* AOwner, bool AIsDateOnly)>;
    static void SetDateRangeAsker(TDateRangeAsker AAsker);
};

class TxWeek
{
public:
    static QString WeekDayIndexToChs_1234567(int AWeekDayIndex);
};
