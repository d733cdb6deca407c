/*
 * Converts between dates, day numbers, named ranges and text. Ranges are worked out on plain dates
 * and become midnights in the last step, so the time of day in ANow does not affect them. Day
 * numbers and the all-days range start from the same base date. The one thing remembered between
 * calls is the installed range asker, which must be set before SelectDateRange can answer true.
 */
#include "util/date_text.h"

#include "util/number_text.h"
#include "util/text_utils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMSecsPerDay = 86400000.0;

QDateTime StartOf(const QDate& ADate)
{
    return QDateTime(ADate, QTime(0, 0));
}

} // namespace

QDateTime TxDateTime::ZeroDateTime()
{
    return StartOf(QDate(1899, 12, 30));
}

// The whole part carries the sign and the fraction moves away from zero: 31 December 1899 06:00
// gives 1.25, and 29 December 1899 18:00 gives -1 - 0.75 = -1.75. An invalid date-time gives 0,
// the same number as the base date itself.
double TxDateTime::ToDayNumber(const QDateTime& ADateTime)
{
    if (!ADateTime.isValid())
        return 0;
    const double days = double(ZeroDateTime().date().daysTo(ADateTime.date()));
    const double frac = ADateTime.time().msecsSinceStartOfDay() / kMSecsPerDay;
    // Before the base date the fraction still counts forward from midnight.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime TxDateTime::FromDayNumber(double ADays)
{
    // NaN, infinities and numbers beyond three million days (about 8200 years) answer the base
    // date, which also keeps the integer conversions below in range.
    if (!std::isfinite(ADays) || std::fabs(ADays) > 3e6)
        return ZeroDateTime();
    const double whole = std::trunc(ADays);
    // The fraction is taken without its sign, matching ToDayNumber: -1.75 splits into day -1 and
    // 0.75, which is 18:00 on 29 December 1899.
    const double frac = std::fabs(ADays - whole);
    int msecs = int(std::llround(frac * kMSecsPerDay));
    qint64 days = qint64(whole);
    // Rounding can yield a full 86400000 ms, which no QTime can hold: 1.9999999999 becomes
    // midnight of day 2.
    if (msecs >= int(kMSecsPerDay)) {
        msecs = 0;
        days += ADays >= 0 ? 1 : -1;
    }
    return QDateTime(ZeroDateTime().date().addDays(days), QTime::fromMSecsSinceStartOfDay(msecs));
}

// Sets both ends, or leaves both untouched for dtCustom, dtNull and values outside the
// enumeration.
void TxDateTime::MakeDateTimeRange(TDateRangeType ADateRangeType, QDateTime& S_DateTime,
                                   QDateTime& E_DateTime, const QDateTime& ANow)
{
    using T = TDateRangeType;
    const QDate today = ANow.date();
    // Months are counted from the first of the month because addMonths shortens days that do not
    // exist: 31 March less one month would land at the end of February.
    const QDate month1st(today.year(), today.month(), 1);
    const QDate year1st(today.year(), 1, 1);
    QDate s;
    QDate e;
    const int type = static_cast<int>(ADateRangeType);
    switch (ADateRangeType) {
    case T::dtToday:
        s = today;
        e = today.addDays(1);
        break;
    case T::dtYesterday:
        s = today.addDays(-1);
        e = today;
        break;
    case T::dtBeforeYesterday:
        s = today.addDays(-2);
        e = today.addDays(-1);
        break;
    case T::dtRecent10Days:
        // Today is one of the ten days: on the 20th the range runs from the 11th up to the start
        // of the 21st.
        s = today.addDays(-9);
        e = today.addDays(1);
        break;
    case T::dtRecent30Days:
        s = today.addDays(-29);
        e = today.addDays(1);
        break;
    case T::dtThisMonth:
        s = month1st;
        e = month1st.addMonths(1);
        break;
    case T::dtPreMonth:
        s = month1st.addMonths(-1);
        e = month1st;
        break;
    case T::dtThisYear:
        s = year1st;
        e = year1st.addMonths(12);
        break;
    case T::dtPreYear:
        s = year1st.addMonths(-12);
        e = year1st;
        break;
    case T::dtPreYear2:
        s = year1st.addMonths(-24);
        e = year1st.addMonths(-12);
        break;
    case T::dtAllDays:
        S_DateTime = ZeroDateTime();
        E_DateTime = StartOf(QDate(2100, 1, 1));
        return;
    case T::dtCustom:
    case T::dtNull:
        return;
    default:
        // The month and quarter values must stay consecutive in the enumeration, as their distance
        // from the first one is the offset in ANow's year. dtMonth3 gives 1 March to 1 April;
        // dtQuarter2 gives 3 * 1 months, so 1 April to 1 July.
        if (type >= int(T::dtMonth1) && type <= int(T::dtMonth12)) {
            s = year1st.addMonths(type - int(T::dtMonth1));
            e = s.addMonths(1);
        } else if (type >= int(T::dtQuarter1) && type <= int(T::dtQuarter4)) {
            s = year1st.addMonths(3 * (type - int(T::dtQuarter1)));
            e = s.addMonths(3);
        } else {
            return;
        }
    }
    S_DateTime = StartOf(s);
    E_DateTime = StartOf(e);
}

TDateTimeRange TxDateTime::MakeDateTimeRange(TDateRangeType ADateRangeType, const QDateTime& ANow)
{
    // Both ends stay invalid date-times when the type names no range, as with dtCustom.
    TDateTimeRange r;
    MakeDateTimeRange(ADateRangeType, r.S_DateTime, r.E_DateTime, ANow);
    return r;
}

bool TxDateTime::ChsToDate(const QString& sDate, QDate& vDate)
{
    const QString y = TextBefore(sDate, QStringLiteral("年"));
    const QString m = TextBetween(sDate, QStringLiteral("年"), QStringLiteral("月"));
    const QString d = TextBetween(sDate, QStringLiteral("月"), QStringLiteral("日"));
    // Each piece is digits only: no sign, no blank (toInt would take both).
    for (const QString* piece : {&y, &m, &d})
        if (piece->isEmpty() || !std::all_of(piece->begin(), piece->end(), IsDigitChar))
            return false;
    // toInt answers 0 for a number too large for int, and the range check below refuses 0 in each
    // of the three places.
    const int year = y.toInt();
    const int month = m.toInt();
    const int day = d.toInt();
    if (year < 1 || year > 9999 || month == 0 || day == 0 || month > 12 || day > 31)
        return false;
    const QDate date(year, month, day);
    // Catches days the month lacks, such as 30 February, which pass the plain limits above.
    if (!date.isValid())
        return false;
    vDate = date;
    return true;
}

QString TxWeek::WeekDayIndexToChs_1234567(int AWeekDayIndex)
{
    static const char16_t* const kNames[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                             u"星期五", u"星期六", u"星期天"};
    if (AWeekDayIndex >= 1 && AWeekDayIndex <= 7)
        return QString::fromUtf16(kNames[AWeekDayIndex - 1]);
    // An index outside 1 to 7 is shown as a number: 0 gives "星期0".
    return QString::asprintf("星期%d", AWeekDayIndex);
}

QString TxDateTime::ToChineseWeek(const QDate& ADate)
{
    return TxWeek::WeekDayIndexToChs_1234567(ADate.dayOfWeek()); // Qt counts Monday = 1
}

// Counts calendar days, not spans of 24 hours: 23:59 seen two minutes later, at 00:01, is already
// 1. A later day than ANow's gives a negative number.
qint64 TxDateTime::GetToday012N(const QDateTime& AHappenDateTime, const QDateTime& ANow)
{
    return AHappenDateTime.date().daysTo(ANow.date());
}

QString TxDateTime::GetToday012ChineseWithBracket(const QDateTime& AHappenDateTime,
                                                  const QDateTime& ANow)
{
    switch (GetToday012N(AHappenDateTime, ANow)) {
    case 0:
        return QStringLiteral("(今天)");
    case 1:
        return QStringLiteral("(昨天)");
    case 2:
        return QStringLiteral("(前天)");
    default:
        // Future days and those more than two days back get no text, and
        // ToChsReadable_SuffixToday123 then adds no blank either.
        return QString();
    }
}

QString TxDateTime::ToChsReadable_SuffixToday123(const QString& AFormatString,
                                                 const QDateTime& ADateTime, const QDateTime& ANow)
{
    QString text = FormatDateTime(AFormatString, ADateTime);
    const QString suffix = GetToday012ChineseWithBracket(ADateTime, ANow);
    if (!suffix.isEmpty())
        text += QLatin1Char(' ') + suffix;
    return text;
}

// Walks the picture in runs of one repeated letter, upper or lower case alike, and the run's
// length picks the width. In "yyyy-mm-dd hh:mm" the first "mm" is the month; "hh" sets afterHour,
// the ":" leaves it set, and so the second "mm" is the minute.
QString TxDateTime::FormatDateTime(const QString& AFormatString, const QDateTime& ADateTime)
{
    const QDate d = ADateTime.date();
    const QTime t = ADateTime.time();
    QString out;
    bool afterHour = false;
    const qsizetype n = AFormatString.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = AFormatString.at(i).toLower();
        qsizetype run = 1;
        while (i + run < n && AFormatString.at(i + run).toLower() == c)
            ++run;
        auto num = [](int v, int width) { return QString::number(v).rightJustified(width, '0'); };
        if (c == 'y') {
            // One or two letters give 2019 as "19", three or more as "2019".
            out += run <= 2 ? num(d.year() % 100, 2) : num(d.year(), 4);
        } else if (c == 'm') {
            const int v = afterHour ? t.minute() : d.month();
            out += run >= 2 ? num(v, 2) : QString::number(v);
            // Only an "m" clears the flag, so the next one means the month again unless another
            // hour comes first.
            afterHour = false;
        } else if (c == 'd') {
            out += run >= 2 ? num(d.day(), 2) : QString::number(d.day());
        } else if (c == 'h') {
            out += run >= 2 ? num(t.hour(), 2) : QString::number(t.hour());
            afterHour = true;
        } else if (c == 'n') {
            out += run >= 2 ? num(t.minute(), 2) : QString::number(t.minute());
        } else if (c == 's') {
            out += run >= 2 ? num(t.second(), 2) : QString::number(t.second());
        } else if (c == 'z') {
            out += run >= 3 ? num(t.msec(), 3) : QString::number(t.msec());
        } else {
            // Anything else, separators and Chinese characters included, is copied from the
            // original text with its case kept.
            out += AFormatString.mid(i, run);
        }
        i += run;
    }
    return out;
}

namespace {

TxDateTime::TDateRangeAsker& DateRangeAsker()
{
    static TxDateTime::TDateRangeAsker asker;
    return asker;
}

} // namespace

bool TxDateTime::SelectDateRange(QDateTime& AS_Date, QDateTime& AE_Date, QString* ARangeName,
                                 QWidget* AOwner, bool AIsDateOnly)
{
    const TDateRangeAsker& asker = DateRangeAsker();
    // An empty std::function must not be called, so it is tested first; the dates then stay as
    // they were.
    return asker && asker(AS_Date, AE_Date, ARangeName, AOwner, AIsDateOnly);
}

void TxDateTime::SetDateRangeAsker(TDateRangeAsker AAsker)
{
    // Replaces the asker installed before; an empty one turns asking off.
    DateRangeAsker() = std::move(AAsker);
}
