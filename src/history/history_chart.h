#pragma once
// The totals of the records a history list shows, per day, week or month,
// money records (金额求和) apart from the others: what the history chart
// draws. The engine groups the records by day (one short query however many
// records there are); weeks and months are made of the days here. Each
// total is exact, as the list's total line is. Records without a creation
// time belong to no day and are left out.

#include "history/history_filter.h"
#include "sum/exact_sum.h"

#include <QDate>
#include <QString>
#include <map>
#include <vector>

class TAnyDB;

class THistoryChart
{
public:
    enum class TPeriod
    {
        Day,
        Week, // Monday to Sunday
        Month
    };
    struct TBucket
    {
        QDate Start;      // the first day of the period
        double Other = 0; // 数字求和 and 单列求和 records
        double Money = 0; // 金额求和 records
        int OtherCount = 0;
        int MoneyCount = 0;
    };

    // Reads the day totals of the records AFilter lets through.
    bool Load(TAnyDB& ADB, const TSumHistoryFilter& AFilter);
    // The periods that hold records, oldest first.
    std::vector<TBucket> Buckets(TPeriod APeriod) const;

    static QDate PeriodStart(const QDate& ADay, TPeriod APeriod);
    // "2026-12-14", "2026-12-14 周" (the week's Monday), "2026-12".
    static QString PeriodText(const QDate& AStart, TPeriod APeriod);

private:
    struct TDay
    {
        TExactSum Other, Money;
        int OtherCount = 0, MoneyCount = 0;
    };
    std::map<QDate, TDay> FDays;
};
