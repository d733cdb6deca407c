#include "history/history_rows.h"

#include "data/any_db.h"
#include "data/fd_components.h"

#include <algorithm>

bool TSumHistoryRows::Load(TAnyDB& ADB)
{
    FKeys.clear();
    FBlocks.clear();
    // All keys as one text made inside the engine: fetching 100,000 rows one
    // by one through the client costs far more than the list itself.
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select list(SumID) from t_001_Sum"));
    const auto ds = ADB.DoSelect_DataSet();
    if (!ds || !ds->Active())
        return false;
    if (ds->IsEmpty())
        return true;
    const QByteArray text = ds->FieldValue(0).toByteArray();
    int value = 0;
    bool inNumber = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            inNumber = true;
        } else if (inNumber) {
            FKeys.push_back(value);
            value = 0;
            inNumber = false;
        }
    }
    if (inNumber)
        FKeys.push_back(value);
    std::sort(FKeys.begin(), FKeys.end()); // LIST keeps no promised order
    return true;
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

void TSumHistoryRows::Remove(int AKey)
{
    const int row = IndexOf(AKey);
    if (row < 0)
        return;
    FKeys.erase(FKeys.begin() + row);
    // Blocks from this one on now start at other rows.
    FBlocks.erase(FBlocks.lower_bound(row / kBlockRows), FBlocks.end());
}

bool TSumHistoryRows::ReadBlock(TAnyDB& ADB, int ABlock)
{
    const int first = ABlock * kBlockRows;
    const int last = std::min(Count(), first + kBlockRows) - 1;
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select SumID, Kind, Title, InputValuesDesc, NumberCount, "
                                  "SumQty, SumValue, CreationDateTime, Remark"));
    ADB.SqlNewLine(QStringLiteral("from t_001_Sum"));
    ADB.SqlNewLine(QStringLiteral("where SumID>=:FirstID and SumID<=:LastID"));
    ADB.SqlNewLine(QStringLiteral("order by SumID"));
    ADB.AddWhereParam(QStringLiteral("FirstID"), FKeys[size_t(first)]);
    ADB.AddWhereParam(QStringLiteral("LastID"), FKeys[size_t(last)]);
    const auto ds = ADB.DoSelect_DataSet();
    if (!ds || !ds->Active())
        return false;
    std::vector<TSumHistoryRow> rows;
    rows.reserve(size_t(ds->RecordCount()));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TSumHistoryRow r;
        r.SumID = ds->FieldValue(0).toInt();
        r.Kind = ds->FieldValue(1).toInt();
        r.Title = ds->FieldAsString(2);
        r.InputValuesDesc = ds->FieldAsString(3);
        r.NumberCount = ds->FieldValue(4).toInt();
        r.SumQty = ds->FieldValue(5).toDouble();
        r.SumValue = ds->FieldValue(6).toDouble();
        r.CreationDateTime = ds->FieldValue(7).toDateTime();
        r.Remark = ds->FieldAsString(8);
        rows.push_back(std::move(r));
    }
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
