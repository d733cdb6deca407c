/*
 * Moves values between database columns, object properties and other objects by walking the Qt
 * meta-properties of entity classes. The TxEntity helpers find the entity class in an object's
 * inheritance chain, choose its members and convert values by member type. TArkBaseEntityInfo
 * builds on them to read a dataset record, to clear itself and to copy members by name.
 * TVarcharFieldList is separate: it loads column lengths from section-and-key text and answers
 * lookups by field name, whatever the table.
 */
#include "data/entity_info.h"

#include "data/fd_components.h"
#include "util/date_text.h"
#include "util/msg_seam.h"
#include "util/text_utils.h"

#include <QFile>

// ------------------------------------------------------------------- TxEntity

bool TxEntity::IsEntityClassName(const char* AClassName)
{
    // The test is on the start of the name, and className() includes any namespace, so a class
    // inside a namespace would not match.
    const QString name = QString::fromLatin1(AClassName);
    for (const char* prefix : {"TEntity_", "TEntityInfo_", "T_Entity_", "T_EntityInfo_"})
        if (IsLeftText(name, QLatin1String(prefix)))
            return true;
    return false;
}

const QMetaObject* TxEntity::EntityClassOf(const QMetaObject* AClass)
{
    // The walk starts at the object's own class and goes up, so the most derived class with an
    // entity prefix wins. Null means that no class in the chain has one, and callers must test for
    // it.
    for (const QMetaObject* mo = AClass; mo; mo = mo->superClass())
        if (IsEntityClassName(mo->className()))
            return mo;
    return nullptr;
}

QList<QMetaProperty> TxEntity::Members(const QMetaObject* AClass)
{
    QList<QMetaProperty> members;
    if (AClass)
        for (int i = 0; i < AClass->propertyCount(); ++i)
            members << AClass->property(i);
    return members;
}

bool TxEntity::IsMemberSelected(const QString& AMemberName, const QString& AMemberExpression)
{
    // Table and key members are refused before the expression is looked at, so even naming them
    // outright doesn't select them, and a copy can't give the target another record's identity.
    static const char* const kNever[] = {"FTableName", "FKeyIDName", "FKeyIDValue",
                                         "TableName",  "KeyIDName",  "KeyIDValue"};
    const QString name = AMemberName.trimmed();
    for (const char* n : kNever)
        if (IsSameTrimText(name, QLatin1String(n)))
            return false;
    // An empty expression selects every other member. One starting with "all" selects everything
    // except the names marked with a minus; any other text is a plain list of the names wanted.
    QString e = AMemberExpression.trimmed();
    if (e.isEmpty())
        return true;
    bool exclusion = false;
    if (IsLeftText(e, QStringLiteral("all"))) {
        exclusion = true;
        e = e.mid(3).trimmed();
    }
    // Commas around both the list and the name make only whole names match: "ID" is not found in
    // ",SUMID,". With "all,-Title" the text becomes ",,-Title,", which contains ",-Title,", so
    // Title is left out. Full-width minus, comma and space are turned into their plain forms
    // first, since users may type them with a Chinese input method.
    e = QLatin1Char(',') + e + QLatin1Char(',');
    e.replace(QChar(0xFF0D), QLatin1Char('-'));
    e.replace(QChar(0xFF0C), QLatin1Char(','));
    e.replace(QChar(0x3000), QLatin1Char(','));
    e.replace(QLatin1Char(' '), QLatin1Char(','));
    if (exclusion)
        return !HasSubText(QStringLiteral(",-") + name + QLatin1Char(','), e, false);
    return HasSubText(QLatin1Char(',') + name + QLatin1Char(','), e, false);
}

QString TxEntity::TypeName(const QMetaProperty& AMember)
{
    switch (AMember.metaType().id()) {
    case QMetaType::Int:
        return QStringLiteral("Integer");
    case QMetaType::Double:
        return QStringLiteral("Double");
    case QMetaType::Float:
        return QStringLiteral("Float");
    case QMetaType::QDateTime:
        return QStringLiteral("TDateTime");
    case QMetaType::Bool:
        return QStringLiteral("Boolean");
    default:
        // Types without a case keep their C++ name, such as QString, and the converters treat them
        // as text or pass them through.
        return QString::fromLatin1(AMember.typeName());
    }
}

QVariant TxEntity::ColumnToMember(const QMetaProperty& AMember, const QVariant& AValue, bool* AOk)
{
    // A null column counts as success and gives the type's zero value. When AOk comes back false
    // the result is not usable: it is an invalid variant for dates and booleans and 0 for failed
    // numbers, so a caller has to check AOk before storing it.
    bool ok = true;
    QVariant result;
    const QString type = TypeName(AMember);
    if (type == QLatin1String("TDateTime")) {
        if (AValue.isNull())
            result = TxDateTime::ZeroDateTime();
        else if (AValue.typeId() == QMetaType::QDate)
            result = AValue.toDate().startOfDay();
        else if ((ok = AValue.canConvert<QDateTime>() && AValue.toDateTime().isValid()))
            result = AValue.toDateTime();
    } else if (type == QLatin1String("Boolean")) {
        if (AValue.isNull())
            result = false;
        else if ((ok = AValue.canConvert<bool>()))
            result = AValue.toBool();
    } else if (type == QLatin1String("Integer")) {
        if (AValue.isNull())
            result = 0;
        else {
            // Parsing the text makes a value such as "3.5" a failure instead of silently rounding
            // it.
            const int i = VariantToText(AValue).trimmed().toInt(&ok);
            result = i;
        }
    } else if (type == QLatin1String("Double") || type == QLatin1String("Float")) {
        if (AValue.isNull())
            result = 0.0;
        else {
            const double d = AValue.toDouble(&ok);
            result = type == QLatin1String("Float") ? QVariant(float(d)) : QVariant(d);
        }
    } else {
        // Texts; text blobs arrive as UTF-8 bytes.
        result = VariantToText(AValue);
    }
    if (AOk)
        *AOk = ok;
    return result;
}

QVariant TxEntity::MemberToParam(const QMetaProperty& AMember, const QVariant& AValue)
{
    const QString type = TypeName(AMember);
    if (type == QLatin1String("TDateTime"))
        return AValue.toDateTime();
    if (type == QLatin1String("Boolean"))
        return AValue.toBool();
    if (type == QLatin1String("Integer"))
        return AValue.toInt();
    if (type == QLatin1String("Double") || type == QLatin1String("Float"))
        return AValue.toDouble();
    return AValue;
}

QVariant TxEntity::EmptyValue(const QMetaProperty& AMember)
{
    // Going through the null branch keeps a cleared member identical to one read from a null
    // column.
    return ColumnToMember(AMember, QVariant());
}

// -------------------------------------------------------- TArkBaseEntityInfo

const QMetaObject* TArkBaseEntityInfo::GetEntityInfoClass() const
{
    return TxEntity::EntityClassOf(GetMetaObject());
}

QString TArkBaseEntityInfo::ReadFromDataset(const TFdQuery& ADataset)
{
    // The members drive the read: columns without a matching member are ignored, and members
    // without a column keep their present value. The result lists the names handled, joined by
    // commas, and is empty when there is no entity class or nothing matched.
    const QMetaObject* cls = GetEntityInfoClass();
    if (!cls)
        return QString();
    QStringList names;
    for (const QMetaProperty& member : TxEntity::Members(cls)) {
        if (!member.isWritable())
            continue;
        const QString name = QString::fromLatin1(member.name());
        const int field = ADataset.FindField(name);
        if (field < 0)
            continue;
        const QVariant raw = ADataset.FieldValue(field);
        bool ok = true;
        QVariant value = TxEntity::ColumnToMember(member, raw, &ok);
        if (!ok) {
            QStringList lines;
            lines << QStringLiteral("Could not convert the value of %1 to %2")
                         .arg(ADataset.FieldName(field), TxEntity::TypeName(member))
                  << QString()
                  << QStringLiteral("记录编号：%1/%2")
                         .arg(ADataset.RecNo())
                         .arg(ADataset.RecordCount());
            // The first column serves to identify the record in the message; it is left out when
            // it is itself the failing one, which the next line shows anyway.
            if (field != 0)
                lines << QStringLiteral("关键字段：%1=%2")
                             .arg(ADataset.FieldName(0), ADataset.FieldAsString(0));
            lines << QStringLiteral("问题字段：%1=%2")
                         .arg(ADataset.FieldName(field), ADataset.FieldAsString(field));
            TMsgSeam::MsgBox(lines.join(QStringLiteral("\r\n")),
                             QStringLiteral("读取DataSet记录时异常"), 16);
            // After a failed conversion the member's current value is written back, so reading
            // goes on with the remaining members, and the name still appears in the result.
            value = MemberValue(member);
        }
        SetMemberValue(member, value);
        names << name;
    }
    return names.join(QLatin1Char(','));
}

bool TArkBaseEntityInfo::ClearEntityInfo()
{
    const QMetaObject* cls = GetEntityInfoClass();
    if (!cls)
        return false;
    // No name is exempt here, unlike in copying: writable table and key members are emptied as
    // well.
    for (const QMetaProperty& member : TxEntity::Members(cls))
        if (member.isWritable())
            SetMemberValue(member, TxEntity::EmptyValue(member));
    return true;
}

namespace {

QString CopyMembers(const TArkBaseEntityInfo& ASource, TArkBaseEntityInfo& ATarget,
                    const QMetaObject* AChooser, const QString& AMemberExpression)
{
    // AChooser only supplies the names and their order; the properties themselves are looked up
    // separately in each object's entity class. This lets two unrelated classes exchange the
    // members they share by name.
    const QMetaObject* sourceClass = ASource.GetEntityInfoClass();
    const QMetaObject* targetClass = ATarget.GetEntityInfoClass();
    if (!sourceClass || !targetClass)
        return QString();
    QStringList names;
    for (const QMetaProperty& chosen : TxEntity::Members(AChooser)) {
        const QString name = QString::fromLatin1(chosen.name());
        if (!TxEntity::IsMemberSelected(name, AMemberExpression))
            continue;
        QMetaProperty from, to;
        for (const QMetaProperty& m : TxEntity::Members(sourceClass))
            if (IsSameTrimText(QString::fromLatin1(m.name()), name))
                from = m;
        for (const QMetaProperty& m : TxEntity::Members(targetClass))
            if (IsSameTrimText(QString::fromLatin1(m.name()), name))
                to = m;
        // A name missing on either side, or read-only in the target, is skipped and not reported
        // in the result.
        if (!from.isValid() || !to.isValid() || !to.isWritable())
            continue;
        QVariant value = ASource.MemberValue(from);
        // Same-named members may differ in type. If the cast can't be done, convert() leaves a
        // null value of the target type, and that is what gets written.
        if (value.metaType() != to.metaType())
            value.convert(to.metaType());
        ATarget.SetMemberValue(to, value);
        names << name;
    }
    return names.join(QLatin1Char(','));
}

} // namespace

QString TArkBaseEntityInfo::CopyFromOtherInfo(const TArkBaseEntityInfo& AOtherInfo,
                                              const QString& AMemberExpression)
{
    // The object whose method is called chooses the members, in both directions: here the target,
    // in CopyToOtherInfo the source.
    return CopyMembers(AOtherInfo, *this, GetEntityInfoClass(), AMemberExpression);
}

QString TArkBaseEntityInfo::CopyToOtherInfo(TArkBaseEntityInfo& AOtherInfo,
                                            const QString& AMemberExpression) const
{
    return CopyMembers(*this, AOtherInfo, GetEntityInfoClass(), AMemberExpression);
}

// ---------------------------------------------------------- TVarcharFieldList

void TVarcharFieldList::LoadFromRES()
{
    QFile f(QStringLiteral(":/res/VarCharFieldsLength"));
    // Entries are appended without clearing the list, so loading twice stores each of them twice.
    // If the resource can't be opened, the list stays as it was.
    if (f.open(QIODevice::ReadOnly))
        LoadFromIniText(QString::fromUtf8(f.readAll()));
}

void TVarcharFieldList::LoadFromIniText(const QString& AText)
{
    QString section;
    for (const QString& raw : TxStr::SplitLines(AText)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines before the first section, lines without an equals sign (-1) and lines with
        // nothing before it (0). For example, "[T_001_SUM]" followed by "TITLE=50" adds table
        // T_001_SUM, field TITLE, length 50. A length that is no number becomes 0, which
        // GetFieldLength passes over.
        if (section.isEmpty() || eq <= 0)
            continue;
        Add(section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed().toInt());
    }
}

void TVarcharFieldList::Add(const QString& ATableName, const QString& AFieldName, int ALength)
{
    // Each item is allocated on its own, so pointers handed out by Find_ByFieldName survive later
    // additions. The list keeps ownership.
    FItems.push_back(
        std::make_unique<TVarcharField>(TVarcharField{ATableName, AFieldName, ALength}));
}

const TVarcharField* TVarcharFieldList::Find_ByFieldName(const QString& AFieldName) const
{
    // The table is not compared: when several tables have the field, the entry added first is
    // returned.
    for (const auto& item : FItems)
        if (IsSameTrimText(item->FieldName, AFieldName))
            return item.get();
    return nullptr;
}

int TVarcharFieldList::GetFieldLength(const QString& AFieldName) const
{
    // Takes the smallest positive length among all tables with this field, so a text cut to it
    // fits each of them. Lengths 50, 20 and 0 give 20; the result 0 means that no length is known,
    // not that the field holds nothing.
    int length = 0;
    for (const auto& item : FItems)
        if (IsSameTrimText(item->FieldName, AFieldName) && item->Length > 0 &&
            (length == 0 || item->Length < length))
            length = item->Length;
    return length;
}
