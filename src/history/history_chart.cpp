/*
 * Turns one grouped query into per-day totals and folds those days into the periods a chart draws.
 * Load composes the select, tries it with scaled sums and then with value lists, and hands its
 * result to FDays only when a whole pass was read exactly. Buckets works from FDays alone, so Load
 * has to come first and changing the period needs no new query.
 */
#include "history/history_chart.h"

#include "data/any_db.h"
#include "data/fd_components.h"
#include "history/history_rows.h"

namespace {

// 0 day, 1 money record (1) or not (0), 2 count, 3 and 4 SumValueColumns.
void ComposeDaySelect(TAnyDB& ADB, const TSumHistoryFilter& AFilter, bool AScaled)
{
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select cast(CreationDateTime as date),"
                                  " case when Kind = 3 then 1 else 0 end, count(*),"));
    ADB.SqlNewLine(SumValueColumns(AScaled));
    ADB.SqlNewLine(QStringLiteral("from t_001_Sum"));
    AFilter.AddWhere(ADB);
    ADB.SqlNewLine(QStringLiteral("group by 1, 2"));
}

} // namespace

bool THistoryChart::Load(TAnyDB& ADB, const TSumHistoryFilter& AFilter)
{
    // Emptied up front, so after a failed Load the chart has no days rather than those of an
    // earlier filter.
    FDays.clear();
    // The scaled sums are exact when every value fits them; otherwise (or
    // when a day's sum overflows them) the values come as lists.
    for (const bool scaled : {true, false}) {
        ComposeDaySelect(ADB, AFilter, scaled);
        const auto ds = ADB.DoSelect_DataSet();
        if (!ds || !ds->Active()) {
            if (scaled)
                continue;
            return false;
        }
        std::map<QDate, TDay> days;
        bool exact = true;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QDate day = ds->FieldValue(0).toDate();
            if (!day.isValid())
                continue;
            // Column 4 counts the values the scaled sum does not hold; a single one drops the
            // whole pass. The list pass selects 0 here, so it cannot be rejected.
            if (ds->FieldValue(4).toInt() != 0) {
                exact = false;
                break;
            }
            // A day can come as two rows, one per value of column 1; both meet in the same TDay.
            TDay& d = days[day];
            const bool money = ds->FieldValue(1).toInt() == 1;
            (money ? d.MoneyCount : d.OtherCount) += ds->FieldValue(2).toInt();
            AddSumValueList(ds->FieldValue(3).toByteArray(), money ? d.Money : d.Other);
        }
        if (exact) {
            FDays = std::move(days);
            return true;
        }
    }
    return false;
}

std::vector<THistoryChart::TBucket> THistoryChart::Buckets(TPeriod APeriod) const
{
    std::vector<TBucket> buckets;
    // Totals stay exact until the whole period is added and are rounded to double once, below.
    std::map<QDate, std::pair<TExactSum, TExactSum>> sums;
    for (const auto& [day, d] : FDays) {
        const QDate start = PeriodStart(day, APeriod);
        // The map runs in date order, so days of one period are neighbours and comparing with the
        // last bucket is enough.
        if (buckets.empty() || buckets.back().Start != start)
            buckets.push_back(TBucket{start});
        buckets.back().OtherCount += d.OtherCount;
        buckets.back().MoneyCount += d.MoneyCount;
        auto& [other, money] = sums[start];
        other.Add(d.Other);
        money.Add(d.Money);
    }
    for (TBucket& b : buckets) {
        const auto& [other, money] = sums[b.Start];
        b.Other = other.ToDouble();
        b.Money = money.ToDouble();
    }
    return buckets;
}

QDate THistoryChart::PeriodStart(const QDate& ADay, TPeriod APeriod)
{
    switch (APeriod) {
    case TPeriod::Week:
        // dayOfWeek runs from 1 (Monday) to 7 (Sunday): Sunday 2026-12-20 moves by 1 - 7 = -6 days
        // to 2026-12-14.
        return ADay.addDays(1 - ADay.dayOfWeek());
    case TPeriod::Month:
        return QDate(ADay.year(), ADay.month(), 1);
    default:
        return ADay;
    }
}

QString THistoryChart::PeriodText(const QDate& AStart, TPeriod APeriod)
{
    switch (APeriod) {
    case TPeriod::Week:
        return AStart.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 周");
    case TPeriod::Month:
        return AStart.toString(QStringLiteral("yyyy-MM"));
    default:
        return AStart.toString(QStringLiteral("yyyy-MM-dd"));
    }
}
