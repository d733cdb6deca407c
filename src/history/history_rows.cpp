#include "history/history_rows.h"

#include "data/any_db.h"
#include "data/fd_components.h"

#include <algorithm>

bool TSumHistoryRows::Load(TAnyDB& ADB)
{
    FKeys.clear();
    FBlocks.clear();
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select SumID from t_001_Sum"));
    ADB.SqlNewLine(QStringLiteral("order by SumID"));
    const auto ds = ADB.DoSelect_DataSet();
    if (!ds || !ds->Active())
        return false;
    FKeys.reserve(size_t(ds->RecordCount()));
    for (ds->First(); !ds->Eof(); ds->Next())
        FKeys.push_back(ds->FieldValue(0).toInt());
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
