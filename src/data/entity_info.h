#pragma once
// Records as plain objects whose members carry the column names.
//
// An entity class is a Q_GADGET whose class name starts with "TEntity_",
// "TEntityInfo_", "T_Entity_" or "T_EntityInfo_"; its Q_PROPERTY MEMBERs are
// the columns, in declaration order, typed int ("Integer"), double or float
// ("Double"/"Float"), QDateTime ("TDateTime"), bool ("Boolean") or QString
// (text). A working class derives from it and adds the database operations;
// members it adds are never mapped. Every entity class puts Q_GADGET and
// KITLET_ENTITY_META in its body so that the object finds its own class.
//
// A member expression chooses members: "" all; "all,-SumID" all but SumID;
// "Title,Remark" only those. Full-width "，", "－", U+3000 and blanks
// separate like the comma.

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TFdQuery;

// Lets an object find its own entity class; put it after Q_GADGET.
#define KITLET_ENTITY_META                                                                         \
public:                                                                                            \
    const QMetaObject* GetMetaObject() const override                                              \
    {                                                                                              \
        return &staticMetaObject;                                                                  \
    }                                                                                              \
                                                                                                   \
private:

class TArkBaseEntityInfo
{
    Q_GADGET
public:
    virtual ~TArkBaseEntityInfo() = default;
    virtual const QMetaObject* GetMetaObject() const { return &staticMetaObject; }

    // The entity class of this object, or nullptr.
    const QMetaObject* GetEntityInfoClass() const;
    // Copies the current row into the members; the names set, comma-separated.
    QString ReadFromDataset(const TFdQuery& ADataset);
    bool ClearEntityInfo();
    QString CopyFromOtherInfo(const TArkBaseEntityInfo& AOtherInfo,
                              const QString& AMemberExpression);
    QString CopyToOtherInfo(TArkBaseEntityInfo& AOtherInfo, const QString& AMemberExpression) const;

    QVariant MemberValue(const QMetaProperty& AMember) const { return AMember.readOnGadget(this); }
    bool SetMemberValue(const QMetaProperty& AMember, const QVariant& AValue)
    {
        return AMember.writeOnGadget(this, AValue);
    }
};

class TxEntity
{
public:
    static bool IsEntityClassName(const char* AClassName);
    // The first class from AClass towards the root with an entity name.
    static const QMetaObject* EntityClassOf(const QMetaObject* AClass);
    // The members of AClass and its ancestors, in declaration order.
    static QList<QMetaProperty> Members(const QMetaObject* AClass);
    static bool IsMemberSelected(const QString& AMemberName, const QString& AMemberExpression);
    // The type name of the member's declared type: "Integer", "Double",
    // "Float", "TDateTime", "Boolean" or the text type's name.
    static QString TypeName(const QMetaProperty& AMember);
    // Column value to member value; AOk false when a non-NULL value cannot
    // be converted.
    static QVariant ColumnToMember(const QMetaProperty& AMember, const QVariant& AValue,
                                   bool* AOk = nullptr);
    static QVariant MemberToParam(const QMetaProperty& AMember, const QVariant& AValue);
    static QVariant EmptyValue(const QMetaProperty& AMember);
};

// Column lengths consulted by the keyword search.
struct TVarcharField
{
    QString TableName;
    QString FieldName;
    int Length = 0;
};

class TVarcharFieldList
{
public:
    // Reads ":/res/VarCharFieldsLength" (INI: [table] column=length) when the
    // program carries it; it carries none, so the list stays empty.
    void LoadFromRES();
    void LoadFromIniText(const QString& AText);
    void Add(const QString& ATableName, const QString& AFieldName, int ALength);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    const TVarcharField* Find_ByFieldName(const QString& AFieldName) const;
    bool IsExistField(const QString& AFieldName) const { return Find_ByFieldName(AFieldName); }
    // Smallest positive length among the items of that column, 0 for none.
    int GetFieldLength(const QString& AFieldName) const;

private:
    std::vector<std::unique_ptr<TVarcharField>> FItems;
};
