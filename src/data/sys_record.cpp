/*
 * Loads and saves the texts of the three input pages, with the shared row as the base and the
 * user's own row laid over it. Loading also notes in FHasUserRow whether that own row exists, and
 * saving uses the note to choose between update and insert. UserName and PCName select the row in
 * both directions, so a different user has to be set before loading.
 */
#include "data/sys_record.h"

#include "data/any_db.h"
#include "data/fd_components.h"
#include "util/current_user.h"

TSys::TSys() : UserName(TxCurrentUser::LoginName()), PCName(TxCurrentUser::ComputerName()) {}

bool TSys::LoadFromDB(TAnyDB& ADB)
{
    // The shared row is required: without it the load fails before the user's own row is looked
    // for, and FHasUserRow keeps its former value.
    const auto ds = ADB.DoSelect_DataSet(QStringLiteral("select * from t_Sys where ID = 1"));
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    ReadFromDataset(*ds);
    ADB.SetSqlText(QStringLiteral("select SUM1_INPUTVALUESTEXT, SUM2_INPUTVALUESTEXT, "
                                  "SUM3_INPUTVALUESTEXT from T_SYS_USER"));
    ADB.AddWhereParam(QStringLiteral("USERNAME"), UserName);
    ADB.AddWhereParam(QStringLiteral("PCNAME"), PCName);
    const auto own = ADB.DoSelect_DataSet();
    FHasUserRow = own && own->Active() && !own->IsEmpty();
    if (FHasUserRow) {
        // The indexes follow the column order of the select above. An own row replaces all three
        // texts, an empty one included.
        Sum1_InputValuesText = VariantToText(own->FieldValue(0));
        Sum2_InputValuesText = VariantToText(own->FieldValue(1));
        Sum3_InputValuesText = VariantToText(own->FieldValue(2));
    }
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
    // The number picks both the member and the column: 2 saves Sum2_InputValuesText into the
    // column of that name.
    const QString* text = ANo == 1   ? &Sum1_InputValuesText
                          : ANo == 2 ? &Sum2_InputValuesText
                          : ANo == 3 ? &Sum3_InputValuesText
                                     : nullptr;
    // Another page number names no column; nothing is sent to the database.
    if (!text)
        return false;
    bool ok = false;
    if (FHasUserRow) {
        ADB.AddInParam(QStringLiteral("Sum%1_InputValuesText").arg(ANo), *text);
        ADB.AddWhereParam(QStringLiteral("USERNAME"), UserName);
        ADB.AddWhereParam(QStringLiteral("PCNAME"), PCName);
        // An update that runs without error but matches no row also counts as not saved, which
        // leads to the insert below.
        ok = ADB.DoUpdate(QLatin1String(UserTableName)) && ADB.LastUpdateRowCount == 1;
    }
    if (!ok) {
        // The first save of this user (or the row went): the row with all
        // three inputs, so the other pages keep what they started from.
        ADB.ClearSqlTextAndParams();
        ADB.AddInParam(QStringLiteral("USERNAME"), UserName);
        ADB.AddInParam(QStringLiteral("PCNAME"), PCName);
        ADB.AddInParam(QStringLiteral("Sum1_InputValuesText"), Sum1_InputValuesText);
        ADB.AddInParam(QStringLiteral("Sum2_InputValuesText"), Sum2_InputValuesText);
        ADB.AddInParam(QStringLiteral("Sum3_InputValuesText"), Sum3_InputValuesText);
        ok = ADB.DoInsert(QLatin1String(UserTableName));
        // After a failed insert the flag is false, so the next save skips the update and tries the
        // insert directly.
        FHasUserRow = ok;
    }
    ADB.CommitTrans();
    return ok;
}
