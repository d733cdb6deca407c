#include "history/history_rows.h"

#include "data/any_db.h"
#include "data/db_file.h"
#include "data/fd_components.h"
#include "sum/exact_sum.h"
#include "sum/sum_format.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace {

// The keys of LIST(SumID), sorted (LIST keeps no promised order).
void ParseKeyList(const QByteArray& AText, std::vector<int>& AKeys)
{
    int value = 0;
    bool inNumber = false;
    for (const char c : AText) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            inNumber = true;
        } else if (inNumber) {
            AKeys.push_back(value);
            value = 0;
            inNumber = false;
        }
    }
    if (inNumber)
        AKeys.push_back(value);
    std::sort(AKeys.begin(), AKeys.end());
}

} // namespace

// The exact sum of a list of decimals: the engine's sum of scaled integers
// ("7499175162.500000"), or LIST(SumValue), which writes each double with 16
// significant digits ("0.1000000000000000", "1.500000000000000e+300"),
// enough to give back the value the page stored; adding those decimals
// exactly keeps 100,000 additions from drifting in the last digits. Values
// of one power of ten add up as 128-bit integers (16 digits each leave room
// for far more rows than a table holds); only the few partial sums meet in
// the exact sum. With ATakeAway the list is subtracted.
void AddSumValueList(const QByteArray& AText, TExactSum& ASum, bool ATakeAway)
{
    const QString text = QString::fromLatin1(AText);
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* end = p + text.size();
    std::map<std::int64_t, __int128> byExponent;
    while (p < end) {
        const char16_t* comma = std::find(p, end, u',');
        TParsedNumber n;
        // At most 19 digits: they always fit the narrow mantissa.
        if (TxNumberConv::Parse(p, comma, u'.', n) && !n.WideMantissa && n.Mantissa != 0) {
            const __int128 m = static_cast<__int128>(n.Mantissa);
            byExponent[n.Exponent] += n.Negative ? -m : m;
        }
        p = comma + 1;
    }
    for (const auto& [exponent, value] : byExponent) {
        const bool negative = value < 0;
        unsigned __int128 rest = negative ? -static_cast<unsigned __int128>(value) : value;
        char digits[48];
        char* d = digits + sizeof digits;
        do {
            *--d = char('0' + int(rest % 10));
            rest /= 10;
        } while (rest != 0);
        ASum.AddDigits(negative != ATakeAway,
                       std::string_view(d, size_t(digits + sizeof digits - d)), exponent);
    }
}

namespace {

// The start of the aggregate query: 0 count, 1 money records, then either
// (AScaled) 2 the engine's sum of the values that fit six decimals below
// 10^12, as scaled integers, and 3 how many values do not fit; or 2 the
// values as LIST(SumValue) and 3 zero.
//
// Most sums have at most six decimals and stay below 10^12: the engine adds
// those as scaled 64-bit integers while it picks the keys. The list costs
// several times more (the engine writes every double as text).
void ComposeTotalSelect(TAnyDB& ADB, bool AScaled)
{
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select count(*), count(case when Kind = 3 then 1 end),"));
    ADB.SqlNewLine(SumValueColumns(AScaled));
}

// A record's SumValue as the engine adds it: a scaled integer of six
// decimals, for values below 10^12 (null otherwise).
QString ScaledValue()
{
    return QStringLiteral(
        "case when abs(SumValue) < 1e12 then cast(SumValue as numeric(18, 6)) end");
}

// 1 for a SumValue that ScaledValue does not hold exactly, else 0.
QString DoesNotFit()
{
    return QStringLiteral("case when SumValue is null then 0 when abs(SumValue) >= 1e12 then 1\r\n"
                          "    when SumValue = cast(SumValue as numeric(18, 6)) then 0 else 1 end");
}

} // namespace

QString SumValueColumns(bool AScaled)
{
    if (!AScaled)
        return QStringLiteral("  list(SumValue), 0");
    return QStringLiteral("  cast(sum(%1) as varchar(32)),\r\n  sum(%2)")
        .arg(ScaledValue(), DoesNotFit());
}

QString TSumHistoryTotal::Text() const
{
    const QString sum =
        AllMoney() ? TxSumFormat::FormatMoney(SumValue) : TxSumFormat::FormatG(SumValue);
    return QStringLiteral("共 %1 条记录，合计：%2").arg(Count).arg(sum);
}

namespace {

// One transaction for the reads of a load or a refresh, so that they see
// one state of the database (the driver's transactions are snapshots);
// none when the caller has one open already.
class TReadSnapshot
{
public:
    explicit TReadSnapshot(TAnyDB& ADB) : FDB(ADB)
    {
        if (ADB.InTransaction())
            return;
        ADB.BeginTrans();
        FOwn = ADB.InTransaction();
    }
    ~TReadSnapshot()
    {
        if (FOwn)
            FDB.CommitTrans();
    }
    TReadSnapshot(const TReadSnapshot&) = delete;
    TReadSnapshot& operator=(const TReadSnapshot&) = delete;
    bool Own() const { return FOwn; }

private:
    TAnyDB& FDB;
    bool FOwn = false;
};

// A record's part in the total, as three columns of a query over Kind and
// SumValue: a money record (1/0), the value as the engine's scaled integer
// (as the total's sum adds it), and whether the value does not fit.
QString ShareColumns()
{
    return QStringLiteral(
               "case when Kind = 3 then 1 else 0 end,\r\n  cast(%1 as varchar(32)),\r\n  %2")
        .arg(ScaledValue(), DoesNotFit());
}

TSumHistoryShare ShareAt(const QSqlQuery& AQuery, int AFirst)
{
    TSumHistoryShare share;
    share.Found = true;
    share.Money = AQuery.value(AFirst).toInt() == 1;
    share.ScaledText = AQuery.value(AFirst + 1).toByteArray();
    share.Scaled = AQuery.value(AFirst + 2).toInt() == 0;
    return share;
}

} // namespace

bool TSumHistoryRows::Load(TAnyDB& ADB, const TSumHistoryFilter& AFilter)
{
    TReadSnapshot snapshot(ADB);
    return LoadIn(ADB, AFilter, snapshot.Own());
}

bool TSumHistoryRows::LoadIn(TAnyDB& ADB, const TSumHistoryFilter& AFilter, bool ATracked)
{
    FFilter = AFilter;
    FKeys.clear();
    FBlocks.clear();
    FTotal = TSumHistoryTotal();
    FExactSum.Clear();
    FScaledSum = false;
    FMark = TReadMark();
    FSeenGone.clear();
    FSeenValue.clear();
    TReadMark mark;
    const bool tracked = ATracked && ReadMark(ADB, mark);
    if (!ReadKeysAndTotal(ADB, true))
        return false;
    if (tracked) {
        FMark = mark;
        // Without the change stamps (a database this program could not
        // upgrade) every refresh reads everything.
        if (!NoteSeen(ADB)) {
            FMark = TReadMark();
            FSeenGone.clear();
            FSeenValue.clear();
        }
    }
    return true;
}

bool TSumHistoryRows::ReadMark(TAnyDB& ADB, TReadMark& AMark)
{
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select current_connection, current_transaction, "
                                  "current_timestamp, mon$oldest_active"));
    ADB.SqlNewLine(QStringLiteral("from mon$transactions"));
    ADB.SqlNewLine(QStringLiteral("where mon$transaction_id = current_transaction"));
    AMark = TReadMark();
    const bool ok = ADB.DoSelect_EachRow([&](const QSqlQuery& q) {
        AMark.Connection = q.value(0).toLongLong();
        AMark.Transaction = q.value(1).toLongLong();
        AMark.At = q.value(2).toDateTime();
        AMark.Horizon = q.value(3).toLongLong();
        AMark.Valid = AMark.Horizon > 0 && AMark.At.isValid();
        return true;
    });
    return ok && AMark.Valid;
}

bool TSumHistoryRows::NoteSeen(TAnyDB& ADB)
{
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select SumID, ValueTx from t_001_Sum"));
    ADB.SqlNewLine(QStringLiteral("where ChangeTx>=:Horizon and ValueTx>=:Horizon"));
    ADB.AddWhereParam(QStringLiteral("Horizon"), FMark.Horizon);
    if (!ADB.DoSelect_EachRow([&](const QSqlQuery& q) {
            FSeenValue[q.value(0).toInt()] = q.value(1).toLongLong();
            return true;
        }))
        return false;
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select GoneNo, ChangeTx from t_001_Sum_Gone"));
    ADB.SqlNewLine(QStringLiteral("where ChangeTx>=:Horizon"));
    ADB.AddWhereParam(QStringLiteral("Horizon"), FMark.Horizon);
    return ADB.DoSelect_EachRow([&](const QSqlQuery& q) {
        FSeenGone[q.value(0).toLongLong()] = q.value(1).toLongLong();
        return true;
    });
}

bool TSumHistoryRows::ValueKnown(int AKey, const QVariant& AValueTx) const
{
    if (AValueTx.isNull() || AValueTx.toLongLong() < FMark.Horizon)
        return true;
    const auto it = FSeenValue.find(AKey);
    return it != FSeenValue.end() && it->second == AValueTx.toLongLong();
}

bool TSumHistoryRows::Refresh(TAnyDB& ADB, const TSumHistoryFilter& AFilter,
                              const std::function<void()>& ABeforeKeysChange,
                              std::vector<int>* AChangedKeys)
{
    TReadSnapshot snapshot(ADB);
    const auto readAll = [&] {
        if (ABeforeKeysChange)
            ABeforeKeysChange();
        return LoadIn(ADB, AFilter, snapshot.Own());
    };
    // Log entries older than kGoneKeepDays may be gone: a list read long
    // ago reads everything. So does a list read on another connection (the
    // database may have been restored meanwhile).
    constexpr qint64 kTrustSecs = qint64(TDatabaseUpdate::kGoneKeepDays) * 24 * 3600 / 2;
    TReadMark mark;
    if (!FMark.Valid || !snapshot.Own() || !(AFilter == FFilter) || !ReadMark(ADB, mark) ||
        mark.Connection != FMark.Connection || mark.Transaction < FMark.Transaction ||
        FMark.At.secsTo(mark.At) > kTrustSecs)
        return readAll();

    struct TChange
    {
        int Key = 0;
        QVariant ValueTx;
        TSumHistoryShare Share;
        qint64 GoneNo = 0;
        qint64 ChangeTx = 0;
    };
    std::vector<TChange> gone;
    std::vector<TChange> written;
    const auto readChanges = [&](std::vector<TChange>& AInto, bool AGone) {
        ADB.ClearSqlTextAndParams();
        ADB.SqlNewLine(QStringLiteral("select first %1 SumID, ValueTx, ").arg(kMostChanges + 1) +
                       ShareColumns() + (AGone ? QStringLiteral(", GoneNo, ChangeTx") : QString()));
        ADB.SqlNewLine(AGone ? QStringLiteral("from t_001_Sum_Gone")
                             : QStringLiteral("from t_001_Sum"));
        ADB.SqlNewLine(QStringLiteral("where ChangeTx>=:Horizon"));
        if (AGone)
            ADB.SqlNewLine(QStringLiteral("order by GoneNo"));
        ADB.AddWhereParam(QStringLiteral("Horizon"), FMark.Horizon);
        return ADB.DoSelect_EachRow([&](const QSqlQuery& q) {
            TChange c;
            c.Key = q.value(0).toInt();
            c.ValueTx = q.value(1);
            c.Share = ShareAt(q, 2);
            if (AGone) {
                c.GoneNo = q.value(5).toLongLong();
                c.ChangeTx = q.value(6).toLongLong();
            }
            AInto.push_back(std::move(c));
            return true;
        });
    };
    if (!readChanges(gone, true) || !readChanges(written, false) ||
        int(gone.size()) > kMostChanges || int(written.size()) > kMostChanges)
        return readAll();
    // The written records that pass the filter.
    std::set<int> passing;
    if (FFilter.IsEmpty()) {
        for (const TChange& c : written)
            passing.insert(c.Key);
    } else if (!written.empty()) {
        ADB.ClearSqlTextAndParams();
        ADB.SqlNewLine(QStringLiteral("select SumID from t_001_Sum"));
        FFilter.AddWhere(ADB);
        ADB.SqlNewLine(QStringLiteral("  and ChangeTx>=:Horizon"));
        ADB.AddWhereParam(QStringLiteral("Horizon"), FMark.Horizon);
        if (!ADB.DoSelect_EachRow([&](const QSqlQuery& q) {
                passing.insert(q.value(0).toInt());
                return true;
            }))
            return readAll();
    }

    std::set<int> removed;
    std::set<int> added;
    const auto shown = [&](int AKey) {
        return added.count(AKey) > 0 || (removed.count(AKey) == 0 && IndexOf(AKey) >= 0);
    };
    // Shares add up only in a total of scaled integers, and only where the
    // total holds the value taken off; otherwise the total is read again.
    bool exact = true;
    const auto count = [&](const TSumHistoryShare& AShare, bool AKnown, bool ATakeAway) {
        if (!exact || !FScaledSum || !AKnown || !AShare.Scaled) {
            exact = false;
            return;
        }
        AddSumValueList(AShare.ScaledText, FExactSum, ATakeAway);
        const int step = ATakeAway ? -1 : 1;
        FTotal.Count += step;
        if (AShare.Money)
            FTotal.MoneyCount += step;
    };
    std::vector<int> changed;
    // Deletions first: a key given again (new keys are MAX + 1) is deleted
    // before it is written again.
    for (const TChange& c : gone) {
        if (FSeenGone.count(c.GoneNo) > 0)
            continue;
        FSeenGone[c.GoneNo] = c.ChangeTx;
        const bool known = ValueKnown(c.Key, c.ValueTx);
        if (shown(c.Key)) {
            removed.insert(c.Key);
            count(c.Share, known, true);
        } else if (!known) {
            // Taken off by this list (its own delete) at a value it may
            // not have had then.
            exact = false;
        }
    }
    for (const TChange& c : written) {
        const bool known = ValueKnown(c.Key, c.ValueTx);
        const bool wasShown = shown(c.Key);
        const bool passes = passing.count(c.Key) > 0;
        if (wasShown && passes) {
            changed.push_back(c.Key);
            if (!known)
                exact = false;
        } else if (wasShown) {
            if (added.erase(c.Key) == 0)
                removed.insert(c.Key);
            count(c.Share, known, true);
        } else if (passes) {
            added.insert(c.Key);
            count(c.Share, true, false);
        }
        if (!c.ValueTx.isNull())
            FSeenValue[c.Key] = c.ValueTx.toLongLong();
    }

    if (!removed.empty() || !added.empty()) {
        if (ABeforeKeysChange)
            ABeforeKeysChange();
        std::vector<int> keys;
        keys.reserve(FKeys.size() + added.size());
        auto next = added.begin();
        for (const int key : FKeys) {
            while (next != added.end() && *next < key)
                keys.push_back(*next++);
            if (removed.count(key) == 0 && (next == added.end() || *next != key))
                keys.push_back(key);
        }
        keys.insert(keys.end(), next, added.end());
        FKeys = std::move(keys);
        FBlocks.clear();
    } else {
        for (const int key : changed)
            Forget(key);
    }
    if (AChangedKeys)
        *AChangedKeys = std::move(changed);
    if (exact) {
        FTotal.SumValue = FExactSum.ToDouble();
    } else if (!LoadTotal(ADB)) {
        FMark = TReadMark(); // the next refresh reads everything
        return false;
    }
    FMark = mark;
    std::erase_if(FSeenGone, [&](const auto& AEntry) { return AEntry.second < mark.Horizon; });
    std::erase_if(FSeenValue, [&](const auto& AEntry) { return AEntry.second < mark.Horizon; });
    return true;
}

bool TSumHistoryRows::LoadTotal(TAnyDB& ADB)
{
    return ReadKeysAndTotal(ADB, false);
}

bool TSumHistoryRows::ReadKeysAndTotal(TAnyDB& ADB, bool AWithKeys)
{
    // Only when some value does not fit, or the scaled sum overflows, the
    // values come as one text and are added up here.
    auto select = [&](bool AScaled, bool AKeys) {
        ComposeTotalSelect(ADB, AScaled);
        if (AKeys)
            ADB.SqlNewLine(QStringLiteral("  , list(SumID)"));
        ADB.SqlNewLine(QStringLiteral("from t_001_Sum"));
        FFilter.AddWhere(ADB);
        return ADB.DoSelect_DataSet();
    };
    FScaledSum = false;
    bool scaledQuery = true;
    auto ds = select(true, AWithKeys);
    if (!ds || !ds->Active()) {
        scaledQuery = false; // the scaled sum overflowed
        ds = select(false, AWithKeys);
    }
    if (!ds || !ds->Active())
        return false;
    TSumHistoryTotal total;
    TExactSum sum;
    bool scaled = scaledQuery;
    if (!ds->IsEmpty()) {
        total.Count = ds->FieldValue(0).toInt();
        total.MoneyCount = ds->FieldValue(1).toInt();
        if (AWithKeys)
            ParseKeyList(ds->FieldValue(4).toByteArray(), FKeys);
        scaled = scaledQuery && ds->FieldValue(3).toInt() == 0;
        if (scaled) {
            AddSumValueList(ds->FieldValue(2).toByteArray(), sum);
        } else {
            const auto values = scaledQuery ? select(false, false) : std::move(ds);
            if (!values || !values->Active() || values->IsEmpty())
                return false;
            AddSumValueList(values->FieldValue(2).toByteArray(), sum);
        }
    }
    total.SumValue = sum.ToDouble();
    FTotal = total;
    FExactSum = std::move(sum);
    FScaledSum = scaled;
    return true;
}

bool TSumHistoryRows::StillShows(TAnyDB& ADB, int AKey) const
{
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select count(*) from t_001_Sum"));
    FFilter.AddWhere(ADB);
    ADB.SqlNewLine(FFilter.IsEmpty() ? QStringLiteral("where SumID=:SumID")
                                     : QStringLiteral("  and SumID=:SumID"));
    ADB.AddWhereParam(QStringLiteral("SumID"), AKey);
    return ADB.DoSelect_Scalar().toInt() == 1;
}

TSumHistoryShare TSumHistoryRows::ReadShare(TAnyDB& ADB, int AKey)
{
    TSumHistoryShare share;
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select ") + ShareColumns());
    ADB.SqlNewLine(QStringLiteral("from t_001_Sum"));
    ADB.SqlNewLine(QStringLiteral("where SumID=:SumID"));
    ADB.AddWhereParam(QStringLiteral("SumID"), AKey);
    ADB.DoSelect_EachRow([&](const QSqlQuery& q) {
        share = ShareAt(q, 0);
        return true;
    });
    return share;
}

int TSumHistoryRows::IndexOf(int AKey) const
{
    const auto it = std::lower_bound(FKeys.begin(), FKeys.end(), AKey);
    return it != FKeys.end() && *it == AKey ? int(it - FKeys.begin()) : -1;
}

const TSumHistoryRow* TSumHistoryRows::Row(TAnyDB& ADB, int ARow)
{
    if (ARow < 0 || ARow >= Count())
        return nullptr;
    const int block = ARow / kBlockRows;
    auto it = FBlocks.find(block);
    if (it == FBlocks.end()) {
        if (!ReadBlock(ADB, block))
            return nullptr;
        it = FBlocks.find(block);
    }
    const auto& rows = it->second;
    const int key = FKeys[size_t(ARow)];
    // A row deleted elsewhere since the keys were read is missing in its block.
    const auto found = std::lower_bound(rows.begin(), rows.end(), key,
                                        [](const TSumHistoryRow& R, int K) { return R.SumID < K; });
    return found != rows.end() && found->SumID == key ? &*found : nullptr;
}

void TSumHistoryRows::Forget(int AKey)
{
    const int row = IndexOf(AKey);
    if (row >= 0)
        FBlocks.erase(row / kBlockRows);
}

bool TSumHistoryRows::Remove(TAnyDB& ADB, int AKey, const TSumHistoryShare& AShare)
{
    const int row = IndexOf(AKey);
    if (row < 0)
        return true;
    FKeys.erase(FKeys.begin() + row);
    // Blocks from this one on now start at other rows.
    FBlocks.erase(FBlocks.lower_bound(row / kBlockRows), FBlocks.end());
    // A total of 16-digit texts may become one of scaled integers when the
    // last value that did not fit goes, and the two texts of one double can
    // differ in their last digits: only a scaled total loses a scaled share.
    if (!FScaledSum || !AShare.Found || !AShare.Scaled)
        return LoadTotal(ADB);
    AddSumValueList(AShare.ScaledText, FExactSum, true);
    --FTotal.Count;
    if (AShare.Money)
        --FTotal.MoneyCount;
    FTotal.SumValue = FExactSum.ToDouble();
    return true;
}

bool TSumHistoryRows::ReadBlock(TAnyDB& ADB, int ABlock)
{
    const int first = ABlock * kBlockRows;
    const int last = std::min(Count(), first + kBlockRows) - 1;
    if (ABlock < 0 || last < first)
        return false;
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select SumID, Kind, Title, InputValuesDesc, NumberCount, "
                                  "SumQty, SumValue, CreationDateTime, Remark, Creator"));
    ADB.SqlNewLine(QStringLiteral("from t_001_Sum"));
    ADB.SqlNewLine(QStringLiteral("where SumID>=:FirstID and SumID<=:LastID"));
    ADB.SqlNewLine(QStringLiteral("order by SumID"));
    ADB.AddWhereParam(QStringLiteral("FirstID"), FKeys[size_t(first)]);
    ADB.AddWhereParam(QStringLiteral("LastID"), FKeys[size_t(last)]);
    // Records the filter leaves out may lie between the keys; Row finds
    // its own by key.
    std::vector<TSumHistoryRow> rows;
    const bool ok = ADB.DoSelect_EachRow([&](const QSqlQuery& q) {
        TSumHistoryRow r;
        r.SumID = q.value(0).toInt();
        r.Kind = q.value(1).toInt();
        r.Title = VariantToText(q.value(2));
        r.InputValuesDesc = VariantToText(q.value(3));
        r.NumberCount = q.value(4).toInt();
        r.SumQty = q.value(5).toDouble();
        r.SumValue = q.value(6).toDouble();
        r.CreationDateTime = q.value(7).toDateTime();
        r.Remark = VariantToText(q.value(8));
        r.Creator = VariantToText(q.value(9));
        rows.push_back(std::move(r));
        return true;
    });
    if (!ok)
        return false;
    FBlocks[ABlock] = std::move(rows);
    return true;
}

bool TSumHistoryEdit::UpdateText(TAnyDB& ADB, int ASumID, const QString& AField,
                                 const QString& AText)
{
    ADB.ClearSqlTextAndParams();
    ADB.AddInParam(AField, AText);
    return ADB.DoUpdate(QStringLiteral("t_001_Sum"), QStringLiteral("SumID"), ASumID);
}

bool TSumHistoryEdit::Delete(TAnyDB& ADB, int ASumID)
{
    ADB.ClearSqlTextAndParams();
    return ADB.DoDelete(QStringLiteral("t_001_Sum"), QStringLiteral("SumID"), ASumID);
}
