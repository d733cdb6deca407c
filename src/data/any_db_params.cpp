/*
 * Collects the named values that a statement is later built from and bound with, all in the one
 * list FAnyFieldParamList. Values come in one by one or from the members of an entity, and each
 * entry is marked either as a value to write or as a condition. The insert, update and where texts
 * are generated from that list afterwards, so the entries have to be complete before the statement
 * text is made. The search helpers also write their own condition into the SQL text and add the
 * parameters that belong to it.
 */
#include "data/any_db.h"
#include "data/any_db_detail.h"
#include "util/msg_seam.h"

using any_db_detail::ContainsWhere;
using any_db_detail::SplitTrimmed;

// ---------------------------------------------------------------- parameters

TAnyFieldParam* TAnyDB::AddParam(TAnyParamDirection ADirection, const QString& AFieldName,
                                 const QVariant& AValue, const QString& AParamName)
{
    // An entry with the same name and direction is used again, so setting a value twice leaves one
    // parameter holding the last value. The value type is set anew below because the entry found
    // may have held a memo or a stream.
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
    // The lower bound matters because left() with a negative length returns the whole text. With a
    // limit of 5, "abcdefg" becomes "abcde"; with a limit of -1 the text becomes empty.
    const QString text =
        AText.size() > ALimitedLength ? AText.left(qMax(0, ALimitedLength)) : AText;
    return AddInParam(AFieldName, QVariant(text));
}

// Appends without looking for an earlier entry, unlike AddInParam: adding the same memo field
// twice gives two entries.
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

// Nothing is read from the stream here. The entry keeps the pointer, so the stream has to exist
// until the parameters have been bound.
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

// Separate names for field and parameter let one column be written and tested in the same
// statement, as in setting Name from :Name where Name equals :OldName.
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

// AClass decides which members are taken, while the values are read from AObject. Returns the
// names that were added, such as "ID,Name"; the text is empty when AClass is null or the
// expression selects no member.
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

// Differs from AddInParams_FromObject only in the class that supplies the member list.
QString TAnyDB::AddInParams_FromEntityInfo(const TArkBaseEntityInfo& AInfo,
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

// Writes one condition that finds the key in at least one of the fields. With "and", "Name|Code"
// and "abc" the line is " and ((Upper(Name) Like :Key0) or (Upper(Code) Like :Key1))", and both
// parameters hold "%ABC%". Without fields neither text nor parameters are added, so no dangling
// "and" is left behind.
void TAnyDB::AddSQLText_Likes(const QString& APre, const QString& AFieldNames, const QString& AKey)
{
    // One percent sign at each end is dropped because the bound value gets its own pair; those
    // inside the key stay wildcards. An empty key ends as "%%", which matches every text that is
    // not null.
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
    // The outer brackets keep the "or" group together when other conditions stand beside it.
    QString line = QLatin1Char('(') + conditions.join(QStringLiteral(" or ")) + QLatin1Char(')');
    if (!APre.isEmpty())
        line = QLatin1Char(' ') + APre + QLatin1Char(' ') + line;
    SqlNewLine(line);
    for (int i = 0; i < fields.size(); ++i) {
        // The two percent signs count towards the column length: for a length of 10, a key of 12
        // characters is cut to 8. A length of zero or less leaves the key uncut.
        const int len = FVarcharFieldList.GetFieldLength(fields.at(i));
        QString value = key;
        if (len > 0 && key.size() > len - 2)
            value = key.left(qMax(0, len - 2));
        // The number has to be the field's position, as in the loop above, or the placeholder
        // finds no value.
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

// Looks at the statement text alone, so where parameters that have not been turned into text yet
// do not count. Statements other than update and delete pass. The result is the same whether or
// not the message is shown.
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
