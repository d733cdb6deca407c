/*
 * Runs the statement composed in the object's SQL text and parameter list and turns the outcome
 * into row counts, keys, single values, lists or datasets. A caller sets the text, adds parameters
 * and calls one method; for updates, deletes and selects a missing where line is generated from
 * the where parameters before the statement goes to the database. The inserts that choose their
 * own key keep text and parameters through several attempts and clear them at the end. Because
 * text and parameters are shared, one statement has to be finished before the next is composed.
 */
#include "data/any_db.h"
#include "data/any_db_detail.h"
#include "util/date_text.h"
#include "util/text_utils.h"

#include <QRandomGenerator>
#include <QThread>
#include <limits>

using any_db_detail::SplitTrimmed;

namespace {

// The engine's answers when another connection took the same key, or holds
// it in a transaction that has not ended yet.
bool IsKeyTaken(const QString& AMessage)
{
    return HasSubText(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint"), AMessage,
                      false);
}

bool IsKeyHeldByOther(const QString& AMessage)
{
    return HasSubText(QStringLiteral("lock conflict"), AMessage, false) ||
           HasSubText(QStringLiteral("deadlock"), AMessage, false);
}

// The insert waited for that transaction as long as a change may wait
// (data/lock_wait.h) and gave up.
bool IsWaitGivenUp(const QString& AMessage)
{
    return HasSubText(QStringLiteral("lock time-out"), AMessage, false);
}

} // namespace

// ---------------------------------------------------------------- statements

void TAnyDB::AppendWhereLineWhenMissing()
{
    // A where already in the text wins, and the where parameters then only supply values for its
    // placeholders. This also makes a second call harmless. Without where parameters nothing is
    // added and the statement covers the whole table.
    if (ExistWhereSQL())
        return;
    const QString where = FAnyFieldParamList.GetWhereSqlText();
    if (!where.isEmpty())
        AddSqlText(where);
}

// A given text starts from an empty parameter list, so it cannot use parameters added earlier; an
// empty one runs what has been composed. A statement that changes no row gives false, just as a
// failed one does.
bool TAnyDB::DoExecNonQuery(const QString& ASql)
{
    if (!ASql.isEmpty()) {
        ClearSqlTextAndParams();
        AddSqlText(ASql);
    }
    return ExecuteSql(true) > 0;
}

// An insert has to add at least one row to succeed, whereas DoUpdate and DoDelete accept zero
// rows.
bool TAnyDB::DoInsert()
{
    LastInsertRowCount = ExecuteSql(true);
    return LastInsertRowCount > 0;
}

bool TAnyDB::DoInsert(const QString& ATableName)
{
    // An empty table name means that the caller has already composed the insert text.
    if (!ATableName.isEmpty())
        SetSqlText(FAnyFieldParamList.GetInsertSqlText(ATableName));
    return DoInsert();
}

// Keeps the parameters after the run so that the insert can be tried again with another key. The
// text is generated anew on each call; the caller has to clear both when it is done.
bool TAnyDB::DoInsertHoldSQL(const QString& ATableName)
{
    SetSqlText(FAnyFieldParamList.GetInsertSqlText(ATableName));
    LastInsertRowCount = ExecuteSql(false);
    return LastInsertRowCount > 0;
}

// Returns the key of the new record, or 0 when the insert failed. With other tables named, the key
// is free in all of them: if this table would give 12 and another 20, the record gets 20.
int TAnyDB::DoInsert_ReturnNewNextID(const QString& ATableName, const QString& AKeyFieldName,
                                     const QString& AOtherTableNames)
{
    const QStringList others = SplitTrimmed(AOtherTableNames, QStringLiteral("|,"));
    // Several instances may insert into one file: when another one took the
    // same MAX + 1 first, the key is taken again (the other insert is
    // committed, so MAX has moved); while another one still holds it, after a
    // short pause. A little randomness keeps two busy writers from running in
    // step. An insert that gave up waiting for another's open transaction
    // goes past the key that transaction holds (MAX cannot see it). Each
    // failed attempt means another insert succeeded or holds the key, so the
    // loop ends; any other failure gets no second attempt.
    const int kAttempts = 1000;
    int result = 0;
    int past = 0; // the lowest key no open transaction of another is known to hold
    for (int attempt = 0; attempt < kAttempts && result == 0; ++attempt) {
        // After a wait that was given up, MAX + 1 may still name the held key, so the lower bound
        // in past wins.
        int key = qMax(past, GetNextKeyID(ATableName, AKeyFieldName));
        for (const QString& table : others)
            key = qMax(key, GetNextKeyID(table, AKeyFieldName));
        // A key set by the caller, or left by the attempt before, gives way to the new one.
        DeleteParam(AKeyFieldName);
        AddInParam(AKeyFieldName, key);
        if (DoInsertHoldSQL(ATableName)) {
            result = key;
            break;
        }
        // Tested first, so that a message that also matches the next test moves on instead of
        // trying the same key again. If key 41 was held, the next attempt starts at 42 or higher.
        if (IsWaitGivenUp(LastExceptionMessage))
            past = key + 1;
        else if (IsKeyHeldByOther(LastExceptionMessage))
            QThread::msleep(1 + QRandomGenerator::global()->bounded(3));
        else if (!IsKeyTaken(LastExceptionMessage))
            break;
        else if (attempt >= 2)
            QThread::usleep(QRandomGenerator::global()->bounded(1000));
        ++InsertKeyRetries;
    }
    // DoInsertHoldSQL leaves text and parameters in place, so they are cleared here on success and
    // failure alike.
    ClearSqlTextAndParams();
    return result;
}

int TAnyDB::DoInsert_ReturnGeneratedID(const QString& ATableName, const QString& AKeyFieldName,
                                       const QString& AGeneratorName)
{
    // The sequence counts outside every transaction: no two inserts get one
    // key, however many programs save at once. Its key can still be taken
    // by a program that takes MAX + 1 (an older version on a shared
    // database), or be held by such a program's open insert; the sequence
    // then moves past MAX, or on by one. Each failed attempt means another
    // insert took or holds the key, so the loop ends; any other failure
    // gets no second attempt.
    const int kAttempts = 100;
    int result = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const qint64 key = NextGeneratorValue(AGeneratorName);
        // The key is returned as int, so larger sequence values count as no answer.
        if (key <= 0 || key > std::numeric_limits<int>::max()) {
            // A database the upgrade could not alter (one its user does not own).
            if (attempt == 0)
                return DoInsert_ReturnNewNextID(ATableName, AKeyFieldName, QString());
            break;
        }
        DeleteParam(AKeyFieldName);
        AddInParam(AKeyFieldName, int(key));
        if (DoInsertHoldSQL(ATableName)) {
            result = int(key);
            break;
        }
        // If the sequence gives 7 while the table already reaches 12, going on by one would fail
        // five more times, so it jumps past MAX. For a key that is only held, the next attempt
        // simply draws the next number, which needs no pause.
        if (IsKeyTaken(LastExceptionMessage))
            MoveGeneratorPastMax(AGeneratorName, ATableName, AKeyFieldName);
        else if (!IsWaitGivenUp(LastExceptionMessage) && !IsKeyHeldByOther(LastExceptionMessage))
            break;
        ++InsertKeyRetries;
    }
    ClearSqlTextAndParams();
    return result;
}

// Gives the highest of the next keys of all the tables. Nothing is reserved: another program can
// take the same number before the record is written.
int TAnyDB::GetNextKeyID_WithOtherTables(const QString& ATableName, const QString& AKeyFieldName,
                                         const QString& AOtherTableNames)
{
    int key = GetNextKeyID(ATableName, AKeyFieldName);
    for (const QString& table : SplitTrimmed(AOtherTableNames, QStringLiteral(";, |")))
        key = qMax(key, GetNextKeyID(table, AKeyFieldName));
    return key;
}

// Writes the key into the dataset's current record and posts it, so the record has to be open for
// editing beforehand. Unlike the inserts above there is no second attempt when the key has been
// taken; the result is then 0.
int TAnyDB::DoPost_ReturnNextID(TFdQuery& ADataSet, const QString& ATableName,
                                const QString& AOtherTableNames, const QString& AKeyFieldName)
{
    const int key = GetNextKeyID_WithOtherTables(ATableName, AKeyFieldName, AOtherTableNames);
    if (key <= 0)
        return 0;
    // A table chosen by the caller is kept, which matters when the dataset was opened under
    // another name than ATableName.
    if (ADataSet.UpdateTableName.isEmpty())
        ADataSet.UpdateTableName = ATableName;
    ADataSet.SetFieldValue(AKeyFieldName, key);
    QString error;
    if (!ADataSet.Post(&error)) {
        // Post hands its error back through the argument, so it is copied to the place where
        // callers look after the other commands.
        LastExceptionMessage = error;
        return 0;
    }
    return key;
}

// True means that the statement ran, even if no row matched; LastUpdateRowCount tells the two
// apart.
bool TAnyDB::DoUpdate()
{
    AppendWhereLineWhenMissing();
    LastUpdateRowCount = ExecuteSql(true);
    return LastUpdateRowCount >= 0;
}

bool TAnyDB::DoUpdate(const QString& ATableName)
{
    // An update text that is already composed is kept, and the table name is then not used.
    if (!ExistUpdateSQL() && !ATableName.isEmpty())
        SetSqlText(FAnyFieldParamList.GetUpdateSqlText(ATableName));
    return DoUpdate();
}

bool TAnyDB::DoUpdate(const QString& ATableName, const QString& AKeyParamName,
                      const QVariant& AKeyParamValue)
{
    if (!ExistUpdateSQL() && !ATableName.isEmpty())
        SetSqlText(FAnyFieldParamList.GetUpdateSqlText(ATableName));
    // Added as a condition and not as a value to write, so the key goes into the where line that
    // DoUpdate appends.
    AddWhereParam(AKeyParamName, AKeyParamValue);
    return DoUpdate();
}

bool TAnyDB::DoDelete()
{
    LastDeleteRowCount = -1;
    // A text that is not a delete statement is taken as the table name: "T" becomes "delete from T
    // ".
    if (!ExistDeleteSQL())
        SetSqlText(FormatSql(QStringLiteral("delete from %s "), {GetSqlText()}));
    AppendWhereLineWhenMissing();
    LastDeleteRowCount = ExecuteSql(true);
    return LastDeleteRowCount >= 0;
}

bool TAnyDB::DoDelete(const QString& ATableName)
{
    // The argument may be a whole delete statement instead of a table name.
    if (IsLeftText(ATableName, QStringLiteral("delete")))
        SetSqlText(ATableName);
    else
        SetSqlText(FormatSql(QStringLiteral("delete from %s "), {ATableName}));
    return DoDelete();
}

bool TAnyDB::DoDelete(const QString& ATableName, const QString& AKeyParamName,
                      const QVariant& AKeyParamValue)
{
    if (IsLeftText(ATableName, QStringLiteral("delete")))
        SetSqlText(ATableName);
    else
        SetSqlText(FormatSql(QStringLiteral("delete from %s "), {ATableName}));
    AddWhereParam(AKeyParamName, AKeyParamValue);
    return DoDelete();
}

bool TAnyDB::DoDeleteAllRecords(const QString& ATableName)
{
    // The condition that is always true marks the missing filter as intended. Since the text now
    // has a where, no where parameters are appended to it.
    SetSqlText(FormatSql(QStringLiteral("delete from %s where 1=1"), {ATableName}));
    return DoDelete();
}

// The caller owns the returned query and has to check that it is active before reading, as the
// methods below do.
std::unique_ptr<TFdQuery> TAnyDB::DoSelect_DataSet()
{
    AppendWhereLineWhenMissing();
    return SelectDataSet(true);
}

std::unique_ptr<TFdQuery> TAnyDB::DoSelect_DataSet(const QString& ASql)
{
    if (!ASql.isEmpty())
        SetSqlText(ASql);
    return DoSelect_DataSet();
}

std::unique_ptr<TFdQuery> TAnyDB::DoSelect_DataSet(const QString& ASql,
                                                   const QString& AKeyParamName,
                                                   const QVariant& AKeyParamValue)
{
    if (!ASql.isEmpty())
        SetSqlText(ASql);
    // Has to come before the call below, which generates the where line from the parameters.
    AddWhereParam(AKeyParamName, AKeyParamValue);
    return DoSelect_DataSet();
}

bool TAnyDB::DoSelect_EachRow(const std::function<bool(const QSqlQuery&)>& ARow)
{
    AppendWhereLineWhenMissing();
    return SelectEachRow(ARow, true);
}

// A failed query and a stored zero look alike in the result. Where the difference matters, use
// DoSelect_ScalarVariant, which reports whether there was a row.
QVariant TAnyDB::DoSelect_Scalar(const QString& ASql)
{
    if (!ASql.isEmpty())
        SetSqlText(ASql);
    AppendWhereLineWhenMissing();
    return SelectScalar(true);
}

QVariant TAnyDB::DoSelect_Scalar(const QString& ASql, const QString& AKeyParamName,
                                 const QVariant& AKeyParamValue)
{
    if (!ASql.isEmpty())
        SetSqlText(ASql);
    AddWhereParam(AKeyParamName, AKeyParamValue);
    return DoSelect_Scalar();
}

namespace {

// Reads the value as a whole number first and as a floating one second, cutting off the fraction:
// " 12 " gives 12, "12.7" gives 12 and "-3.9" gives -3. Null and text that is no number give 0.
int ScalarToInt(const QVariant& V)
{
    if (V.isNull())
        return 0;
    bool ok = false;
    const int i = VariantToText(V).trimmed().toInt(&ok);
    if (ok)
        return i;
    const double d = V.toDouble(&ok);
    return ok ? int(d) : 0;
}

double ScalarToFloat(const QVariant& V)
{
    if (V.isNull())
        return 0.0;
    bool ok = false;
    const double d = V.toDouble(&ok);
    return ok ? d : 0.0;
}

// Dates are recognised by type before the value is tried as a number. A date without a time
// becomes the start of that day, and 1.5 is a day and a half after the zero date. Null, invalid
// dates and other text give the zero date itself, so the result is never an invalid date-time.
QDateTime ScalarToDateTime(const QVariant& V)
{
    if (V.typeId() == QMetaType::QDateTime && V.toDateTime().isValid())
        return V.toDateTime();
    if (V.typeId() == QMetaType::QDate && V.toDate().isValid())
        return V.toDate().startOfDay();
    // Numbers count days from the platform's date-time zero.
    bool ok = false;
    const double days = V.toDouble(&ok);
    if (!V.isNull() && ok)
        return TxDateTime::FromDayNumber(days);
    return TxDateTime::ZeroDateTime();
}

} // namespace

int TAnyDB::DoSelect_ScalarInt(const QString& ASql)
{
    return ScalarToInt(DoSelect_Scalar(ASql));
}

int TAnyDB::DoSelect_ScalarInt(const QString& ASql, const QString& AKeyParamName,
                               const QVariant& AKeyParamValue)
{
    return ScalarToInt(DoSelect_Scalar(ASql, AKeyParamName, AKeyParamValue));
}

double TAnyDB::DoSelect_ScalarFloat(const QString& ASql)
{
    return ScalarToFloat(DoSelect_Scalar(ASql));
}

double TAnyDB::DoSelect_ScalarFloat(const QString& ASql, const QString& AKeyParamName,
                                    const QVariant& AKeyParamValue)
{
    return ScalarToFloat(DoSelect_Scalar(ASql, AKeyParamName, AKeyParamValue));
}

QDateTime TAnyDB::DoSelect_ScalarDateTime(const QString& ASql)
{
    return ScalarToDateTime(DoSelect_Scalar(ASql));
}

QDateTime TAnyDB::DoSelect_ScalarDateTime(const QString& ASql, const QString& AKeyParamName,
                                          const QVariant& AKeyParamValue)
{
    return ScalarToDateTime(DoSelect_Scalar(ASql, AKeyParamName, AKeyParamValue));
}

QString TAnyDB::DoSelect_ScalarStr(const QString& ASql)
{
    return VariantToText(DoSelect_Scalar(ASql));
}

QString TAnyDB::DoSelect_ScalarStr(const QString& ASql, const QString& AKeyParamName,
                                   const QVariant& AKeyParamValue)
{
    return VariantToText(DoSelect_Scalar(ASql, AKeyParamName, AKeyParamValue));
}

// The shorter forms pass local variables for the columns their caller did not ask for.
bool TAnyDB::DoSelect_ScalarVariant(QVariant& AValue1)
{
    QVariant v2, v3, v4;
    return DoSelect_ScalarVariant(AValue1, v2, v3, v4);
}

bool TAnyDB::DoSelect_ScalarVariant(QVariant& AValue1, QVariant& AValue2)
{
    QVariant v3, v4;
    return DoSelect_ScalarVariant(AValue1, AValue2, v3, v4);
}

bool TAnyDB::DoSelect_ScalarVariant(QVariant& AValue1, QVariant& AValue2, QVariant& AValue3)
{
    QVariant v4;
    return DoSelect_ScalarVariant(AValue1, AValue2, AValue3, v4);
}

// Fills the values from the first row of the composed select. False means that the query failed or
// found no row, and then the arguments are left as they were.
bool TAnyDB::DoSelect_ScalarVariant(QVariant& AValue1, QVariant& AValue2, QVariant& AValue3,
                                    QVariant& AValue4)
{
    const auto ds = DoSelect_DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    QVariant* out[] = {&AValue1, &AValue2, &AValue3, &AValue4};
    // With fewer than four columns the remaining arguments also keep their old values, so callers
    // should set them beforehand.
    for (int i = 0; i < 4 && i < ds->FieldCount(); ++i)
        *out[i] = ds->FieldValue(i);
    return true;
}

bool TAnyDB::DoSelect_ExistRecord(const QString& ATableName, const QString& AFieldName,
                                  const QVariant& AValue)
{
    // Drops whatever the caller had composed. The text below has no where, so the condition comes
    // from the where parameter.
    ClearSqlTextAndParams();
    AddSqlText(QStringLiteral("select * from %s "), {ATableName});
    AddWhereParam(AFieldName, AValue);
    const auto ds = DoSelect_DataSet();
    return ds && ds->Active() && !ds->IsEmpty();
}

// Answers the same question as DoSelect_ExistRecord but lets the database count, so no records are
// fetched. A failed query also gives false.
bool TAnyDB::IsExistRecord_ByFieldNameValue(const QString& ATableName, const QString& AFieldName,
                                            const QVariant& AValue)
{
    ClearSqlTextAndParams();
    AddSqlText(QStringLiteral("select count(*) from %s"), {ATableName});
    AddWhereParam(AFieldName, AValue);
    return DoSelect_ScalarInt() > 0;
}

// Takes the first column of each row. The list is emptied first, so after a failed query it is
// empty and not left with old entries.
int TAnyDB::DoSelect_Strings(const QString& ASql, QStringList& AStrings)
{
    AStrings.clear();
    const auto ds = DoSelect_DataSet(ASql);
    if (ds && ds->Active())
        for (ds->First(); !ds->Eof(); ds->Next())
            AStrings << ds->FieldAsString(0);
    return int(AStrings.size());
}

int TAnyDB::DoSelect_Strings(const QString& ASql, QStringList& AStrings,
                             const QString& AKeyParamName, const QVariant& AKeyParamValue)
{
    if (!ASql.isEmpty())
        SetSqlText(ASql);
    AddWhereParam(AKeyParamName, AKeyParamValue);
    // The empty text tells the other form to run what has been composed here.
    return DoSelect_Strings(QString(), AStrings);
}

QStringList TAnyDB::DoSelect_StringList(const QString& ASql)
{
    QStringList list;
    DoSelect_Strings(ASql, list);
    return list;
}

QList<QPair<QString, QString>> TAnyDB::DoSelect_ValueList(const QString& ASql)
{
    QList<QPair<QString, QString>> list;
    const auto ds = DoSelect_DataSet(ASql);
    // A result with a single column gives an empty list, as there is no second value to pair.
    if (ds && ds->Active() && ds->FieldCount() >= 2)
        for (ds->First(); !ds->Eof(); ds->Next())
            list.append({ds->FieldAsString(0), ds->FieldAsString(1)});
    return list;
}

QList<int> TAnyDB::DoSelect_IntegerList(const QString& ASql)
{
    QList<int> list;
    DoSelect_IntegerList(ASql, list);
    return list;
}

int TAnyDB::DoSelect_IntegerList(const QString& ASql, QList<int>& AList)
{
    AList.clear();
    const auto ds = DoSelect_DataSet(ASql);
    if (ds && ds->Active())
        for (ds->First(); !ds->Eof(); ds->Next())
            AList << ScalarToInt(ds->FieldValue(0));
    return int(AList.size());
}

int TAnyDB::DoSelect_FillComboBox(const QString& ASql, TComboItems& AComboBox, bool AClear)
{
    if (AClear)
        AComboBox.Clear();
    const QStringList texts = DoSelect_StringList(ASql);
    for (const QString& t : texts) {
        AComboBox.Items << t;
        // Items and Objects run side by side, so each text needs an entry in both; 0 stands for a
        // text without an ID.
        AComboBox.Objects << 0;
    }
    return int(texts.size());
}

// Skips texts the box already holds, including those from before when AClear is false. The result
// counts the added texts only: with "A" in the box and rows A, B, B it is 1.
int TAnyDB::DoSelect_FillComboBox_NoRepeat(const QString& ASql, TComboItems& AComboBox, bool AClear)
{
    if (AClear)
        AComboBox.Clear();
    int added = 0;
    for (const QString& t : DoSelect_StringList(ASql))
        if (!AComboBox.Items.contains(t)) {
            AComboBox.Items << t;
            AComboBox.Objects << 0;
            ++added;
        }
    return added;
}

// Expects the ID in the first column and the text in the second. The first entry is selected when
// there is one.
int TAnyDB::DoSelect_FillComboBox_ID_Text(const QString& ASql, TComboItems& AComboBox)
{
    AComboBox.Clear();
    const auto ds = DoSelect_DataSet(ASql);
    if (ds && ds->Active() && ds->FieldCount() >= 2)
        for (ds->First(); !ds->Eof(); ds->Next()) {
            AComboBox.Items << ds->FieldAsString(1);
            AComboBox.Objects << ScalarToInt(ds->FieldValue(0));
        }
    if (!AComboBox.Items.isEmpty())
        AComboBox.ItemIndex = 0;
    return int(AComboBox.Items.size());
}

int TAnyDB::DoSelect_FillComboBox_ID_TextID(const QString& ASql, TComboItems& AComboBox,
                                            const QString& ADefaultID)
{
    AComboBox.Clear();
    const auto ds = DoSelect_DataSet(ASql);
    if (ds && ds->Active() && ds->FieldCount() >= 2)
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const int id = ScalarToInt(ds->FieldValue(0));
            // ADefaultID is put in front of the number: text "Stock" with ID 7 and "K" gives
            // "Stock (K7)".
            AComboBox.Items << ds->FieldAsString(1) + QStringLiteral(" (") + ADefaultID +
                                   QString::number(id) + QLatin1Char(')');
            AComboBox.Objects << id;
        }
    if (!AComboBox.Items.isEmpty())
        AComboBox.ItemIndex = 0;
    return int(AComboBox.Items.size());
}

int TAnyDB::GetRecordCount_ByTableName(const QString& ATableName, int ADefWhenError)
{
    // SetSqlText replaces the text alone. A where parameter left from an earlier statement would
    // otherwise become a condition of this count.
    ClearSqlTextAndParams();
    const auto ds =
        DoSelect_DataSet(FormatSql(QStringLiteral("select count(*) from %s "), {ATableName}));
    // Lets the caller tell a failed query from an empty table, for example by passing -1.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return ADefWhenError;
    return ScalarToInt(ds->FieldValue(0));
}

int TAnyDB::GetRecordCount_ByTableName(const QString& ATableName, const QString& AFieldName, int N)
{
    ClearSqlTextAndParams();
    SetSqlText(
        FormatSql(QStringLiteral("select count(*) from %s where %s=:N"), {ATableName, AFieldName}));
    // The where is already in the text, so this parameter only supplies the value; its name has to
    // match the placeholder and not the field.
    AddWhereParam(QStringLiteral("N"), N);
    const auto ds = DoSelect_DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return 0;
    return ScalarToInt(ds->FieldValue(0));
}

int TAnyDB::GetRecordCount_ByForeignID(const QString& ATableName, const QString& AForeignFieldName,
                                       int AForeignID)
{
    ClearSqlTextAndParams();
    SetSqlText(FormatSql(QStringLiteral("select count(*) from %s where %s=:AForeignID"),
                         {ATableName, AForeignFieldName}));
    // Named after the placeholder in the text above, not after the foreign key field.
    AddWhereParam(QStringLiteral("AForeignID"), AForeignID);
    const auto ds = DoSelect_DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return 0;
    return ScalarToInt(ds->FieldValue(0));
}

bool TAnyDB::OpenDataSet(TFdQuery& ADataSet, const QString& ASql)
{
    if (!ASql.isEmpty())
        SetSqlText(ASql);
    return OpenDataSet(ADataSet);
}

bool TAnyDB::OpenDataSet(TFdQuery& ADataSet, const QString& ASql, const QVariant& AKeyParamValue,
                         const QString& AKeyParamName)
{
    if (!ASql.isEmpty())
        SetSqlText(ASql);
    // A text with its own where needs a placeholder of this name; otherwise the condition is
    // generated from it.
    AddWhereParam(AKeyParamName, AKeyParamValue);
    return OpenDataSet(ADataSet);
}

bool TAnyDB::OpenDataSet_ByID(TFdQuery& ADataSet, const QString& ATableName,
                              const QVariant& AKeyParamValue, const QString& AKeyParamName)
{
    // The text is appended, not set, so an earlier statement has to be cleared before this call.
    // For table T and key ID it reads "select * from T where ID=:ID".
    AddSqlText(QStringLiteral("select * from %s where %s=:%s"),
               {ATableName, AKeyParamName, AKeyParamName});
    AddWhereParam(AKeyParamName, AKeyParamValue);
    // Names the table that changes to the dataset are written to when it is posted.
    ADataSet.UpdateTableName = ATableName;
    return OpenDataSet(ADataSet);
}

bool TAnyDB::OpenDataSet_NoRecord(TFdQuery& ADataSet, const QString& ATableName)
{
    // The condition is never true, so the dataset opens with the table's columns and no rows,
    // ready for a new record.
    AddSqlText(QStringLiteral("select * from %s where 1=2"), {ATableName});
    ADataSet.UpdateTableName = ATableName;
    return OpenDataSet(ADataSet);
}

bool TAnyDB::OpenDataSet_NoRecord(TFdQuery& ADataSet, const QString& ATable1,
                                  const QString& ATable2)
{
    // The columns of the first table come before those of the second. UpdateTableName is left
    // alone here, since the rows belong to two tables.
    AddSqlText(QStringLiteral("select A.* , B.* "));
    AddSqlText(QStringLiteral("from %s A, %s B"), {ATable1, ATable2});
    AddSqlText(QStringLiteral("where 1=2"));
    return OpenDataSet(ADataSet);
}

// Opens the table without rows and starts one new record with a neutral value in each field, so
// that fields the caller does not set are not left null. The key starts this way too;
// DoPost_ReturnNextID can fill it in and post the record.
bool TAnyDB::OpenDataSet_NoRecord_ThenAppend(TFdQuery& ADataSet, const QString& ATableName)
{
    if (!OpenDataSet_NoRecord(ADataSet, ATableName))
        return false;
    ADataSet.Append();
    for (int i = 0; i < ADataSet.FieldCount(); ++i) {
        QVariant zero;
        switch (ADataSet.FieldType(i).id()) {
        case QMetaType::QString:
            zero = QString(QLatin1String(""));
            break;
        case QMetaType::QByteArray:
            zero = QByteArray("");
            break;
        case QMetaType::Bool:
            zero = false;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            zero = 0.0;
            break;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            // The same zero date that ScalarToDateTime gives for a missing value.
            zero = TxDateTime::ZeroDateTime();
            break;
        case QMetaType::QTime:
            zero = QTime(0, 0);
            break;
        // Integer columns of every width end up here, along with the types not listed above.
        default:
            zero = QVariant::fromValue(0).value<int>();
            break;
        }
        ADataSet.SetFieldValue(ADataSet.FieldName(i), zero);
    }
    return true;
}

QString TAnyDB::ReadSingleRecord_EntityInfo(const TFdQuery* ADataSet, TArkBaseEntityInfo& AInfo)
{
    return ADataSet ? AInfo.ReadFromDataset(*ADataSet) : QString();
}

// Derives the two column names from one stem: "OrderNo" leads to "OrderNo_Date" and "OrderNo_ID",
// so the table has to name its columns in this way.
QString TAnyDB::GetNextNo(const QString& ATableName, const QString& ANoFieldName,
                          const QDateTime& ADateTime)
{
    return GetNextNo(ATableName, ANoFieldName + QStringLiteral("_Date"), ADateTime,
                     ANoFieldName + QStringLiteral("_ID"));
}
