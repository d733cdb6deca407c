/*
 * Maps a page number to its text field in the system record; Store updates that field in memory,
 * then saves it to the database.
 */
#include "sum/ui/page_input_store.h"

#include "appcore/global_objects.h"
#include "data/any_db_firedac.h"
#include "data/sys_record.h"

namespace {

// Null without a system record or for a number outside 1 to 3; Stored then answers an empty text
// and Store does nothing.
QString* Field(int AKind)
{
    if (Sys == nullptr)
        return nullptr;
    switch (AKind) {
    case 1:
        return &Sys->Sum1_InputValuesText;
    case 2:
        return &Sys->Sum2_InputValuesText;
    case 3:
        return &Sys->Sum3_InputValuesText;
    default:
        return nullptr;
    }
}

} // namespace

QString TxPageInputStore::Stored(int AKind)
{
    const QString* field = Field(AKind);
    return field ? *field : QString();
}

void TxPageInputStore::Store(int AKind, const QString& AText)
{
    QString* field = Field(AKind);
    TAnyDB* db = TAnyDB::Global();
    if (field == nullptr || db == nullptr || *field == AText)
        return;
    *field = AText;
    Sys->SaveToDB_001_Sum_InputValuesText(*db, AKind);
}
