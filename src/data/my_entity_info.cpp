/*
 * Runs a select filtered by one key, a number or a text, and copies the row found into the
 * entity's own fields. When there is no open dataset or no row, the object keeps the values it had
 * and the answer is false.
 */
#include "data/my_entity_info.h"

#include "data/any_db.h"

bool TMyEntityInfo::LoadSingleRecord_ByID(TAnyDB& ADB, const QString& ASql,
                                          const QString& AKeyFieldName, int AKeyID)
{
    const auto ds = ADB.DoSelect_DataSet(ASql, AKeyFieldName, AKeyID);
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    ReadFromDataset(*ds);
    return true;
}

bool TMyEntityInfo::LoadSingleRecord_ByNo(TAnyDB& ADB, const QString& ASql,
                                          const QString& AKeyFieldName, const QString& AKeyNo)
{
    const auto ds = ADB.DoSelect_DataSet(ASql, AKeyFieldName, AKeyNo);
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    ReadFromDataset(*ds);
    return true;
}
