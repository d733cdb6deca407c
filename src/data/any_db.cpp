#include "data/any_db.h"

#include "util/date_text.h"
#include "util/msg_seam.h"
#include "util/text_utils.h"

#include <QRandomGenerator>
#include <QThread>

namespace {

TAnyDB* gAnyDB = nullptr;

const QString kCrLf = QStringLiteral("\r\n");

bool ContainsWhere(const QString& AText)
{
    return HasSubText(QStringLiteral(" where "), AText, false) ||
           HasSubText(QStringLiteral("\r\nwhere "), AText, false);
}

QStringList SplitTrimmed(QString AText, const QString& ASeparators)
{
    for (const QChar c : ASeparators)
        AText.replace(c, QLatin1Char('|'));
    QStringList items;
    for (const QString& item : AText.split(QLatin1Char('|'))) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            items << t;
    }
    return items;
}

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

} // namespace

QString FormatSql(const QString& AFormat, std::initializer_list<QString> AArgs)
{
    QString result;
    auto arg = AArgs.begin();
    for (qsizetype i = 0; i < AFormat.size(); ++i) {
        const QChar c = AFormat.at(i);
        if (c == QLatin1Char('%') && i + 1 < AFormat.size() &&
            (AFormat.at(i + 1) == QLatin1Char('s') || AFormat.at(i + 1) == QLatin1Char('d')) &&
            arg != AArgs.end()) {
            result += *arg++;
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

// ------------------------------------------------------------ parameter list

TAnyFieldParam* TAnyFieldParamList::Add()
{
    FItems.push_back(std::make_unique<TAnyFieldParam>());
    return FItems.back().get();
}

void TAnyFieldParamList::Delete(int AIndex)
{
    if (AIndex >= 0 && AIndex < Count())
        FItems.erase(FItems.begin() + AIndex);
}

bool TAnyFieldParamList::DeleteParam(const QString& AParamName)
{
    for (int i = Count() - 1; i >= 0; --i)
        if (IsSameTrimText(Items(i)->ParamName, AParamName)) {
            Delete(i);
            return true;
        }
    return false;
}

TAnyFieldParam* TAnyFieldParamList::FindParam(const QString& AParamName,
                                              TAnyParamDirection ADirection) const
{
    for (const auto& item : FItems)
        if (item->ParamDirection == ADirection && IsSameTrimText(item->ParamName, AParamName))
            return item.get();
    return nullptr;
}

TAnyFieldParam* TAnyFieldParamList::FindInParam(const QString& AParamName) const
{
    return FindParam(AParamName, TAnyParamDirection::pdIn);
}

TAnyFieldParam* TAnyFieldParamList::FindWhereParam(const QString& AParamName) const
{
    return FindParam(AParamName, TAnyParamDirection::pdWhere);
}

QString TAnyFieldParamList::GetWhereSqlText() const
{
    QStringList items;
    for (const auto& item : FItems)
        if (item->ParamDirection == TAnyParamDirection::pdWhere)
            items << FormatSql(QStringLiteral("%s=:%s"), {item->FieldName, item->ParamName});
    if (items.isEmpty())
        return QString();
    return QStringLiteral(" where ") + items.join(QStringLiteral(" and "));
}

QString TAnyFieldParamList::GetInsertSqlText(const QString& ATableName) const
{
    QStringList columns, values;
    for (const auto& item : FItems)
        if (item->ParamDirection == TAnyParamDirection::pdIn) {
            columns << item->FieldName;
            values << QLatin1Char(':') + item->ParamName;
        }
    if (columns.isEmpty())
        return QString();
    return FormatSql(QStringLiteral("Insert Into %s(%s) Values(%s)"),
                     {ATableName, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))});
}

QString TAnyFieldParamList::GetUpdateSqlText(const QString& ATableName) const
{
    QStringList items;
    for (const auto& item : FItems)
        if (item->ParamDirection == TAnyParamDirection::pdIn)
            items << FormatSql(QStringLiteral("%s=:%s"), {item->FieldName, item->ParamName});
    if (items.isEmpty())
        return QString();
    return FormatSql(QStringLiteral("Update %s Set %s "),
                     {ATableName, items.join(QLatin1Char(','))});
}

// --------------------------------------------------------------------- TAnyDB

TAnyDB::TAnyDB() = default;

TAnyDB::~TAnyDB()
{
    if (gAnyDB == this)
        gAnyDB = nullptr;
}

TAnyDB* TAnyDB::Global()
{
    return gAnyDB;
}

void TAnyDB::SetGlobal(TAnyDB* ADB)
{
    gAnyDB = ADB;
}

void TAnyDB::SetSqlText(const QString& AText)
{
    FSqlLines = TxStr::SplitLines(AText);
}

QString TAnyDB::GetSqlText() const
{
    QString text;
    for (const QString& line : FSqlLines)
        text += line + kCrLf;
    return text;
}

void TAnyDB::AddSqlText(const QString& AText)
{
    FSqlLines << AText;
}

void TAnyDB::AddSqlText(const QString& AFormat, std::initializer_list<QString> AArgs)
{
    FSqlLines << FormatSql(AFormat, AArgs);
}

void TAnyDB::SqlNewLine(const QString& AText)
{
    QString line = AText;
    FSqlLines << line.replace(QStringLiteral("#39"), QStringLiteral("'"));
}

void TAnyDB::NewSqlLineWithBracket(const QString& AText)
{
    if (!AText.isEmpty())
        SqlNewLine(QLatin1Char('(') + AText + QLatin1Char(')'));
}

void TAnyDB::ClearSqlTextAndParams()
{
    FSqlLines.clear();
    FAnyFieldParamList.Clear();
}

void TAnyDB::ClearAll()
{
    ClearSqlTextAndParams();
    FMemberList.clear();
}

bool TAnyDB::ExistWhereSQL() const
{
    return ContainsWhere(GetSqlText());
}

bool TAnyDB::ExistDeleteSQL() const
{
    return IsLeftText(GetSqlText(), QStringLiteral("delete"));
}

bool TAnyDB::ExistInsertSQL() const
{
    return IsLeftText(GetSqlText(), QStringLiteral("insert"));
}

bool TAnyDB::ExistUpdateSQL() const
{
    return IsLeftText(GetSqlText(), QStringLiteral("update"));
}

int TAnyDB::InParamsCount() const
{
    int n = 0;
    for (int i = 0; i < FAnyFieldParamList.Count(); ++i)
        if (FAnyFieldParamList.Items(i)->ParamDirection == TAnyParamDirection::pdIn)
            ++n;
    return n;
}

// ---------------------------------------------------------------- parameters

TAnyFieldParam* TAnyDB::AddParam(TAnyParamDirection ADirection, const QString& AFieldName,
                                 const QVariant& AValue, const QString& AParamName)
{
    TAnyFieldParam* item = FAnyFieldParamList.FindParam(AParamName, ADirection);
    if (!item)
        item = FAnyFieldParamList.Add();
    item->FieldName = AFieldName;
    item->ParamName = AParamName;
    item->ParamDirection = ADirection;
    item->ParamValueType = TAnyParamValueType::vtVariant;
    item->VariantValue = AValue;
    return item;
}

TAnyFieldParam* TAnyDB::AddInParam(const QString& AFieldName, const QVariant& AValue)
{
    return AddParam(TAnyParamDirection::pdIn, AFieldName, AValue, AFieldName);
}

TAnyFieldParam* TAnyDB::AddInParam(const QString& AFieldName, const QString& AText,
                                   int ALimitedLength)
{
    const QString text =
        AText.size() > ALimitedLength ? AText.left(qMax(0, ALimitedLength)) : AText;
    return AddInParam(AFieldName, QVariant(text));
}

TAnyFieldParam* TAnyDB::AddInParam_Memo(const QString& AFieldName, const QString& AText)
{
    TAnyFieldParam* item = FAnyFieldParamList.Add();
    item->FieldName = AFieldName;
    item->ParamName = AFieldName;
    item->ParamDirection = TAnyParamDirection::pdIn;
    item->ParamValueType = TAnyParamValueType::vtMemo;
    item->MemoValue = AText;
    return item;
}

TAnyFieldParam* TAnyDB::AddInParam_Stream(const QString& AFieldName, QIODevice* AStream)
{
    TAnyFieldParam* item = FAnyFieldParamList.Add();
    item->FieldName = AFieldName;
    item->ParamName = AFieldName;
    item->ParamDirection = TAnyParamDirection::pdIn;
    item->ParamValueType = TAnyParamValueType::vtStream;
    item->StreamValue = AStream;
    return item;
}

TAnyFieldParam* TAnyDB::AddWhereParam(const QString& AFieldName, const QVariant& AValue)
{
    return AddWhereParam(AFieldName, AFieldName, AValue);
}

TAnyFieldParam* TAnyDB::AddWhereParam(const QString& AFieldName, const QString& AParamName,
                                      const QVariant& AValue)
{
    TAnyFieldParam* item = FAnyFieldParamList.Add();
    item->FieldName = AFieldName;
    item->ParamName = AParamName;
    item->ParamDirection = TAnyParamDirection::pdWhere;
    item->ParamValueType = TAnyParamValueType::vtVariant;
    item->VariantValue = AValue;
    return item;
}

bool TAnyDB::DeleteParam(const QString& AParamName)
{
    return FAnyFieldParamList.DeleteParam(AParamName);
}

TAnyFieldParam* TAnyDB::Set_InParamsValues(const QString& AName, const QVariant& AValue)
{
    return AddInParam(AName, AValue);
}

QVariant TAnyDB::Get_InParamsValues(const QString&) const
{
    return QVariant(0);
}

QString TAnyDB::AddParamsFromMembers(const TArkBaseEntityInfo& AObject, const QMetaObject* AClass,
                                     const QString& AMemberExpression,
                                     TAnyParamDirection ADirection)
{
    if (!AClass)
        return QString();
    QStringList names;
    for (const QMetaProperty& member : TxEntity::Members(AClass)) {
        const QString name = QString::fromLatin1(member.name());
        if (!TxEntity::IsMemberSelected(name, AMemberExpression))
            continue;
        const QVariant value = TxEntity::MemberToParam(member, AObject.MemberValue(member));
        if (ADirection == TAnyParamDirection::pdIn)
            AddInParam(name, value);
        else
            AddWhereParam(name, value);
        names << name;
    }
    return names.join(QLatin1Char(','));
}

QString TAnyDB::AddInParams_ByClass(const TArkBaseEntityInfo& AObject, const QMetaObject* AClass,
                                    const QString& AMemberExpression)
{
    return AddParamsFromMembers(AObject, AClass, AMemberExpression, TAnyParamDirection::pdIn);
}

QString TAnyDB::AddInParams_FromEntifyInfo(const TArkBaseEntityInfo& AInfo,
                                           const QString& AMemberExpression)
{
    return AddInParams_ByClass(AInfo, AInfo.GetEntityInfoClass(), AMemberExpression);
}

QString TAnyDB::AddInParams_FromObject(const TArkBaseEntityInfo& AObject,
                                       const QString& AMemberExpression)
{
    return AddInParams_ByClass(AObject, AObject.GetMetaObject(), AMemberExpression);
}

QString TAnyDB::AddWhereParams_ByClass(const TArkBaseEntityInfo& AObject, const QMetaObject* AClass,
                                       const QString& AMemberExpression)
{
    return AddParamsFromMembers(AObject, AClass, AMemberExpression, TAnyParamDirection::pdWhere);
}

QString TAnyDB::AddWhereParams_FromEntityInfo(const TArkBaseEntityInfo& AInfo,
                                              const QString& AMemberExpression)
{
    return AddWhereParams_ByClass(AInfo, AInfo.GetEntityInfoClass(), AMemberExpression);
}

QString TAnyDB::AddWhereParams_FromObject(const TArkBaseEntityInfo& AObject,
                                          const QString& AMemberExpression)
{
    return AddWhereParams_ByClass(AObject, AObject.GetMetaObject(), AMemberExpression);
}

void TAnyDB::AddSQLText_Likes(const QString& APre, const QString& AFieldNames, const QString& AKey)
{
    QString key = AKey.trimmed();
    if (key.startsWith(QLatin1Char('%')))
        key.remove(0, 1);
    if (key.endsWith(QLatin1Char('%')))
        key.chop(1);
    key = key.trimmed().toUpper();
    const QStringList fields = SplitTrimmed(AFieldNames, QStringLiteral("|,"));
    if (fields.isEmpty())
        return;
    QStringList conditions;
    for (int i = 0; i < fields.size(); ++i)
        conditions << FormatSql(QStringLiteral("(Upper(%s) Like :%s)"),
                                {fields.at(i), QStringLiteral("Key%1").arg(i)});
    QString line = QLatin1Char('(') + conditions.join(QStringLiteral(" or ")) + QLatin1Char(')');
    if (!APre.isEmpty())
        line = QLatin1Char(' ') + APre + QLatin1Char(' ') + line;
    SqlNewLine(line);
    for (int i = 0; i < fields.size(); ++i) {
        const int len = FVarcharFieldList.GetFieldLength(fields.at(i));
        QString value = key;
        if (len > 0 && key.size() > len - 2)
            value = key.left(qMax(0, len - 2));
        const QString name = QStringLiteral("Key%1").arg(i);
        AddWhereParam(name, name, QLatin1Char('%') + value + QLatin1Char('%'));
    }
}

void TAnyDB::AddSQLText_And_Likes(const QString& AFieldNames, const QString& AKey)
{
    AddSQLText_Likes(QStringLiteral("and"), AFieldNames, AKey);
}

void TAnyDB::AddSQLText_Or_Likes(const QString& AFieldNames, const QString& AKey)
{
    AddSQLText_Likes(QStringLiteral("or"), AFieldNames, AKey);
}

void TAnyDB::AddSQLText_Where_Likes(const QString& AFieldNames, const QString& AKey)
{
    AddSQLText_Likes(QStringLiteral("where"), AFieldNames, AKey);
}

bool TAnyDB::CheckSQL_UpdateDeleteExistWhere(bool AShowErrorBox)
{
    const QString text = GetSqlText();
    if (ContainsWhere(text))
        return true;
    QString message;
    if (IsLeftText(text, QStringLiteral("Update")))
        message = QStringLiteral("Update语句中Where条件不能为空");
    else if (IsLeftText(text, QStringLiteral("Delete")))
        message = QStringLiteral("Delete语句中Where条件不能为空");
    else
        return true;
    if (AShowErrorBox)
        TMsgSeam::MsgBox(message, QString(), 16);
    return false;
}

// ---------------------------------------------------------------- statements

void TAnyDB::AppendWhereLineWhenMissing()
{
    if (ExistWhereSQL())
        return;
    const QString where = FAnyFieldParamList.GetWhereSqlText();
    if (!where.isEmpty())
        AddSqlText(where);
}

bool TAnyDB::DoExecNonQuery(const QString& ASql)
{
    if (!ASql.isEmpty()) {
        ClearSqlTextAndParams();
        AddSqlText(ASql);
    }
    return ExecuteSql(true) > 0;
}

bool TAnyDB::DoInsert()
{
    LastInsertRowCount = ExecuteSql(true);
    return LastInsertRowCount > 0;
}

bool TAnyDB::DoInsert(const QString& ATableName)
{
    if (!ATableName.isEmpty())
        SetSqlText(FAnyFieldParamList.GetInsertSqlText(ATableName));
    return DoInsert();
}

bool TAnyDB::DoInsertHoldSQL(const QString& ATableName)
{
    SetSqlText(FAnyFieldParamList.GetInsertSqlText(ATableName));
    LastInsertRowCount = ExecuteSql(false);
    return LastInsertRowCount > 0;
}

int TAnyDB::DoInsert_ReturnNewNextID(const QString& ATableName, const QString& AKeyFieldName,
                                     const QString& AOtherTableNames)
{
    const QStringList others = SplitTrimmed(AOtherTableNames, QStringLiteral("|,"));
    // Several instances may insert into one file: when another one took the
    // same MAX + 1 first, the key is taken again (the other insert is
    // committed, so MAX has moved); while another one still holds it, after a
    // short pause. A little randomness keeps two busy writers from running in
    // step. Each failed attempt means another insert succeeded, so the loop
    // ends; any other failure gets no second attempt.
    const int kAttempts = 1000;
    int result = 0;
    for (int attempt = 0; attempt < kAttempts && result == 0; ++attempt) {
        int key = GetNextKeyID(ATableName, AKeyFieldName);
        for (const QString& table : others)
            key = qMax(key, GetNextKeyID(table, AKeyFieldName));
        DeleteParam(AKeyFieldName);
        AddInParam(AKeyFieldName, key);
        if (DoInsertHoldSQL(ATableName))
            result = key;
        else if (IsKeyHeldByOther(LastExceptionMessage))
            QThread::msleep(1 + QRandomGenerator::global()->bounded(3));
        else if (!IsKeyTaken(LastExceptionMessage))
            break;
        else if (attempt >= 2)
            QThread::usleep(QRandomGenerator::global()->bounded(1000));
    }
    ClearSqlTextAndParams();
    return result;
}

int TAnyDB::GetNextKeyID_WithOtherTables(const QString& ATableName, const QString& AKeyFieldName,
                                         const QString& AOtherTableNames)
{
    int key = GetNextKeyID(ATableName, AKeyFieldName);
    for (const QString& table : SplitTrimmed(AOtherTableNames, QStringLiteral(";, |")))
        key = qMax(key, GetNextKeyID(table, AKeyFieldName));
    return key;
}

int TAnyDB::DoPost_ReturnNextID(TFdQuery& ADataSet, const QString& ATableName,
                                const QString& AOtherTableNames, const QString& AKeyFieldName)
{
    const int key = GetNextKeyID_WithOtherTables(ATableName, AKeyFieldName, AOtherTableNames);
    if (key <= 0)
        return 0;
    if (ADataSet.UpdateTableName.isEmpty())
        ADataSet.UpdateTableName = ATableName;
    ADataSet.SetFieldValue(AKeyFieldName, key);
    QString error;
    if (!ADataSet.Post(&error)) {
        LastExceptionMessage = error;
        return 0;
    }
    return key;
}

bool TAnyDB::DoUpdate()
{
    AppendWhereLineWhenMissing();
    LastUpdateRowCount = ExecuteSql(true);
    return LastUpdateRowCount >= 0;
}

bool TAnyDB::DoUpdate(const QString& ATableName)
{
    if (!ExistUpdateSQL() && !ATableName.isEmpty())
        SetSqlText(FAnyFieldParamList.GetUpdateSqlText(ATableName));
    return DoUpdate();
}

bool TAnyDB::DoUpdate(const QString& ATableName, const QString& AKeyParamName,
                      const QVariant& AKeyParamValue)
{
    if (!ExistUpdateSQL() && !ATableName.isEmpty())
        SetSqlText(FAnyFieldParamList.GetUpdateSqlText(ATableName));
    AddWhereParam(AKeyParamName, AKeyParamValue);
    return DoUpdate();
}

bool TAnyDB::DoDelete()
{
    LastDeleteRowCount = -1;
    if (!ExistDeleteSQL())
        SetSqlText(FormatSql(QStringLiteral("delete from %s "), {GetSqlText()}));
    AppendWhereLineWhenMissing();
    LastDeleteRowCount = ExecuteSql(true);
    return LastDeleteRowCount >= 0;
}

bool TAnyDB::DoDelete(const QString& ATableName)
{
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
    SetSqlText(FormatSql(QStringLiteral("delete from %s where 1=1"), {ATableName}));
    return DoDelete();
}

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
    AddWhereParam(AKeyParamName, AKeyParamValue);
    return DoSelect_DataSet();
}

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

bool TAnyDB::DoSelect_ScalarVariant(QVariant& AValue1, QVariant& AValue2, QVariant& AValue3,
                                    QVariant& AValue4)
{
    const auto ds = DoSelect_DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    QVariant* out[] = {&AValue1, &AValue2, &AValue3, &AValue4};
    for (int i = 0; i < 4 && i < ds->FieldCount(); ++i)
        *out[i] = ds->FieldValue(i);
    return true;
}

bool TAnyDB::DoSelect_ExistRecord(const QString& ATableName, const QString& AFieldName,
                                  const QVariant& AValue)
{
    ClearSqlTextAndParams();
    AddSqlText(QStringLiteral("select * from %s "), {ATableName});
    AddWhereParam(AFieldName, AValue);
    const auto ds = DoSelect_DataSet();
    return ds && ds->Active() && !ds->IsEmpty();
}

bool TAnyDB::IsExistRecord_ByFieldNameValue(const QString& ATableName, const QString& AFieldName,
                                            const QVariant& AValue)
{
    ClearSqlTextAndParams();
    AddSqlText(QStringLiteral("select count(*) from %s"), {ATableName});
    AddWhereParam(AFieldName, AValue);
    return DoSelect_ScalarInt() > 0;
}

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
        AComboBox.Objects << 0;
    }
    return int(texts.size());
}

int TAnyDB::DoSelect_FillComboBox_NoRepeart(const QString& ASql, TComboItems& AComboBox,
                                            bool AClear)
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
    ClearSqlTextAndParams();
    const auto ds =
        DoSelect_DataSet(FormatSql(QStringLiteral("select count(*) from %s "), {ATableName}));
    if (!ds || !ds->Active() || ds->IsEmpty())
        return ADefWhenError;
    return ScalarToInt(ds->FieldValue(0));
}

int TAnyDB::GetRecordCount_ByTableName(const QString& ATableName, const QString& AFieldName, int N)
{
    ClearSqlTextAndParams();
    SetSqlText(
        FormatSql(QStringLiteral("select count(*) from %s where %s=:N"), {ATableName, AFieldName}));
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
    AddWhereParam(AKeyParamName, AKeyParamValue);
    return OpenDataSet(ADataSet);
}

bool TAnyDB::OpenDataSet_ByID(TFdQuery& ADataSet, const QString& ATableName,
                              const QVariant& AKeyParamValue, const QString& AKeyParamName)
{
    AddSqlText(QStringLiteral("select * from %s where %s=:%s"),
               {ATableName, AKeyParamName, AKeyParamName});
    AddWhereParam(AKeyParamName, AKeyParamValue);
    ADataSet.UpdateTableName = ATableName;
    return OpenDataSet(ADataSet);
}

bool TAnyDB::OpenDataSet_NoRecord(TFdQuery& ADataSet, const QString& ATableName)
{
    AddSqlText(QStringLiteral("select * from %s where 1=2"), {ATableName});
    ADataSet.UpdateTableName = ATableName;
    return OpenDataSet(ADataSet);
}

bool TAnyDB::OpenDataSet_NoRecord(TFdQuery& ADataSet, const QString& ATable1,
                                  const QString& ATable2)
{
    AddSqlText(QStringLiteral("select A.* , B.* "));
    AddSqlText(QStringLiteral("from %s A, %s B"), {ATable1, ATable2});
    AddSqlText(QStringLiteral("where 1=2"));
    return OpenDataSet(ADataSet);
}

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
            zero = TxDateTime::ZeroDateTime();
            break;
        case QMetaType::QTime:
            zero = QTime(0, 0);
            break;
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

QString TAnyDB::GetNextNo(const QString& ATableName, const QString& ANoFieldName,
                          const QDateTime& ADateTime)
{
    return GetNextNo(ATableName, ANoFieldName + QStringLiteral("_Date"), ADateTime,
                     ANoFieldName + QStringLiteral("_ID"));
}

// ------------------------------------------- virtual operations: no database

int TAnyDB::ExecuteSql(bool)
{
    LastInsertRowCount = LastUpdateRowCount = LastDeleteRowCount = -1;
    LastExceptionMessage.clear();
    return -1;
}

QVariant TAnyDB::SelectScalar(bool)
{
    LastInsertRowCount = LastUpdateRowCount = LastDeleteRowCount = -1;
    LastExceptionMessage.clear();
    return QVariant(-1);
}

std::unique_ptr<TFdQuery> TAnyDB::SelectDataSet(bool)
{
    LastInsertRowCount = LastUpdateRowCount = LastDeleteRowCount = -1;
    LastExceptionMessage.clear();
    return nullptr;
}

bool TAnyDB::GetIsConnected()
{
    return false;
}
bool TAnyDB::OpenConnection(bool)
{
    return false;
}
bool TAnyDB::CloseConnection()
{
    return false;
}
void TAnyDB::BeginTrans() {}
void TAnyDB::CommitTrans() {}
void TAnyDB::RollbackTrans() {}
int TAnyDB::GetNextKeyID(const QString&, const QString&)
{
    return 0;
}
int TAnyDB::GetNextKeyID(const QString&, const QString&, int, const QString&)
{
    return 0;
}
QString TAnyDB::GetNextKeyNo(const QString&, const QString&, const QString&, const QDateTime&)
{
    return QString();
}
QString TAnyDB::GetNextNo(const QString&, const QString&, const QDateTime&, const QString&)
{
    return QString();
}
bool TAnyDB::OpenDataSet(TFdQuery&)
{
    return false;
}
bool TAnyDB::OpenDataSet(QSqlQueryModel&)
{
    return false;
}
