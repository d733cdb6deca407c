#include "data/sys_record.h"

#include "data/any_db.h"

bool TSys::LoadFromDB(TAnyDB& ADB)
{
    const auto ds = ADB.DoSelect_DataSet(QStringLiteral("select * from t_Sys"));
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    ReadFromDataset(*ds);
    return true;
}

bool TSys::DB_InsertDefaultRecord_ID_1(TAnyDB& ADB)
{
    ADB.AddInParam(QStringLiteral("ID"), 1);
    const bool ok = ADB.DoInsert(QLatin1String(TableName));
    ADB.CommitTrans();
    return ok;
}

bool TSys::SaveToDB_001_Sum_InputValuesText(TAnyDB& ADB, int ANo)
{
    const QString* text = ANo == 1   ? &Sum1_InputValuesText
                          : ANo == 2 ? &Sum2_InputValuesText
                          : ANo == 3 ? &Sum3_InputValuesText
                                     : nullptr;
    // Another page number names no column; nothing is sent to the database.
    if (!text)
        return false;
    ADB.AddInParam(QStringLiteral("Sum%1_InputValuesText").arg(ANo), *text);
    const bool ok = ADB.DoUpdate(QLatin1String(TableName), QStringLiteral("ID"), 1);
    ADB.CommitTrans();
    return ok;
}
