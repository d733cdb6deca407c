/*
 * Moves one saved sum between memory and its row in t_001_Sum. The members declared on the entity
 * supply the statement parameters, and a list such as "all,-SumID,-Creator" chooses which of them
 * take part. The forms without a database argument pass the program-wide database to the full
 * forms and answer false when there is none.
 */
#include "history/sum_record.h"

#include "data/any_db.h"
#include "data/db_file.h"
#include "util/current_user.h"
#include "util/date_text.h"

// A default QDateTime would be invalid; the zero date stands for "no creation time" instead.
TEntity_SumRecord::TEntity_SumRecord() : CreationDateTime(TxDateTime::ZeroDateTime()) {}

void TSumRecord::Clear()
{
    SumID = 0;
    InputValuesText.clear();
    InputValuesDesc.clear();
    NumberCount = 0;
    SumQty = 0;
    SumValue = 0;
}

bool TSumRecord::DB_Insert(TAnyDB& ADB)
{
    // Must come before the parameters are gathered from the members. A creator already set, as on
    // a copied record, is kept.
    if (Creator.isEmpty())
        Creator = TxCurrentUser::Creator();
    ADB.AddInParams_FromEntityInfo(*this, QStringLiteral("all"));
    SumID = ADB.DoInsert_ReturnGeneratedID(QLatin1String(TableName), QStringLiteral("SumID"),
                                           QLatin1String(TDatabaseUpdate::kSumKeyGenerator));
    return SumID > 0;
}

bool TSumRecord::DB_Update_All(TAnyDB& ADB)
{
    // Who saved a record never changes, whoever corrects it.
    ADB.AddInParams_FromEntityInfo(*this, QStringLiteral("all,-SumID,-Creator"));
    return ADB.DoUpdate(QLatin1String(TableName), QStringLiteral("SumID"), SumID);
}

bool TSumRecord::Load_ByID(TAnyDB& ADB, int ASumID)
{
    return LoadSingleRecord_ByID(ADB, QStringLiteral("select * from t_001_Sum"),
                                 QStringLiteral("SumID"), ASumID);
}

bool TSumRecord::Load_LastRecord(TAnyDB& ADB, int AKind)
{
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select first 1 *"));
    ADB.SqlNewLine(QStringLiteral("from t_001_Sum"));
    ADB.SqlNewLine(QStringLiteral("where Kind=:Kind"));
    ADB.SqlNewLine(QStringLiteral("order by SumID desc"));
    ADB.AddWhereParam(QStringLiteral("Kind"), AKind);
    const auto ds = ADB.DoSelect_DataSet();
    // Finding nothing returns before ReadFromDataset, so the members keep their former values.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    ReadFromDataset(*ds);
    return true;
}

bool TSumRecord::DB_Insert()
{
    return TAnyDB::Global() && DB_Insert(*TAnyDB::Global());
}

bool TSumRecord::DB_Update_All()
{
    return TAnyDB::Global() && DB_Update_All(*TAnyDB::Global());
}

bool TSumRecord::Load_ByID(int ASumID)
{
    return TAnyDB::Global() && Load_ByID(*TAnyDB::Global(), ASumID);
}

bool TSumRecord::Load_LastRecord(int AKind)
{
    return TAnyDB::Global() && Load_LastRecord(*TAnyDB::Global(), AKind);
}
