/*
 * Copies the records of a local database file into a target database, leaving out those the target
 * already holds. The target's keys are read into a set first, then the source's ids; each source
 * record is then loaded in full, compared by key and inserted if new. A cancel or an error ends
 * the run without undoing earlier inserts here, and the counts show how far it came.
 */
#include "history/sum_import.h"

#include "data/any_db_firedac.h"
#include "history/sum_record.h"
#include "util/date_text.h"

#include <QFileInfo>
#include <QSet>

namespace {

// A valid creation time, to the millisecond, identifies a record together with its kind, so a
// record retitled since still matches. Without one, title, description and value stand in: kind 3
// with value 12.5 gives "3||title|description|12.5". Seventeen digits keep unequal doubles apart.
QString KeyOf(int AKind, const QDateTime& ACreated, const QString& ATitle, const QString& ADesc,
              double ASumValue)
{
    if (ACreated.isValid() && ACreated != TxDateTime::ZeroDateTime())
        return QStringLiteral("%1|%2").arg(AKind).arg(
            ACreated.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    return QStringLiteral("%1||%2|%3|%4").arg(AKind).arg(ATitle, ADesc).arg(ASumValue, 0, 'g', 17);
}

// The keys (AKeys) or the SumIDs (AIds) of every record ADB holds; false
// when they cannot be read.
bool ReadKeys(TAnyDB& ADB, QSet<QString>* AKeys, QList<int>* AIds)
{
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select SumID, Kind, CreationDateTime, Title, InputValuesDesc, "
                                  "SumValue from t_001_Sum order by SumID"));
    const auto ds = ADB.DoSelect_DataSet();
    if (!ds || !ds->Active())
        return false;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (AIds)
            AIds->append(ds->FieldValue(0).toInt());
        if (AKeys)
            AKeys->insert(KeyOf(ds->FieldValue(1).toInt(), ds->FieldValue(2).toDateTime(),
                                ds->FieldAsString(3), ds->FieldAsString(4),
                                ds->FieldValue(5).toDouble()));
    }
    return true;
}

} // namespace

TSumImportResult TSumImport::FromLocalFile(TAnyDB& ATarget, const QString& AFdbPath,
                                           const std::function<bool(int, int)>& AProgress)
{
    TSumImportResult result;
    if (!QFileInfo::exists(AFdbPath)) {
        result.Error = QStringLiteral("没有找到本机数据库文件 %1").arg(AFdbPath);
        return result;
    }
    // Declared before source, which holds pointers into it, so that it is destroyed after it.
    TDmDB dm;
    TAnyDB_Firedac_Firebird source;
    source.BindConnection(&dm.FDConnection1, &dm.FDTransaction1);
    source.SetConnectionParams_Local_UTF8(AFdbPath);
    if (!source.OpenConnection(false)) {
        result.Error = dm.FDConnection1.LastErrorText();
        return result;
    }
    QSet<QString> present;
    if (!ReadKeys(ATarget, &present, nullptr)) {
        result.Error = ATarget.LastExceptionMessage;
        return result;
    }
    QList<int> ids;
    if (!ReadKeys(source, nullptr, &ids)) {
        result.Error = source.LastExceptionMessage;
        return result;
    }
    result.Read = int(ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        if (AProgress && !AProgress(i, result.Read)) {
            result.Cancelled = true;
            break;
        }
        TSumRecord sum;
        // A load that reports success but yields another id also ends the import.
        if (!sum.Load_ByID(source, ids.at(i)) || sum.SumID != ids.at(i)) {
            result.Error = source.LastExceptionMessage;
            return result;
        }
        const QString key =
            KeyOf(sum.Kind, sum.CreationDateTime, sum.Title, sum.InputValuesDesc, sum.SumValue);
        if (present.contains(key)) {
            ++result.Present;
            continue;
        }
        // The source's id is not carried over, as the target may use that number for another
        // record.
        sum.SumID = 0;
        if (!sum.DB_Insert(ATarget)) {
            result.Error = ATarget.LastExceptionMessage;
            return result;
        }
        // A later source record with the same key then counts as present.
        present.insert(key);
        ++result.Added;
    }
    // The loop reports i before each record, so the full count is reported only here; an empty
    // source gives (0, 0).
    if (AProgress && !result.Cancelled)
        AProgress(result.Read, result.Read);
    result.Ok = !result.Cancelled;
    return result;
}
