#pragma once
// Statement composition: the database-neutral root of AnyDB.
//
// Callers never write SQL against the connection. They compose a statement
// here (text lines plus named parameters), then run it with a Do… operation,
// which adds the WHERE clause from the WHERE parameters, refuses an UPDATE or
// DELETE without WHERE, hands the statement to a primitive and clears the
// buffer for the next one. Table and column names in composed texts are the
// program's own constants; every value travels as a bound parameter. The
// primitives, connection and key queries are virtual and do nothing here;
// TAnyDB_Firedac implements them on the database components.

#include "data/entity_info.h"
#include "data/fd_components.h"

#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QSqlQuery;
class QSqlQueryModel;
class TAnyDB;

enum class TAnyDBKind
{
    dbAccess2000,
    dbFireBird,
    dbSQLite,
    dbDBX
};
enum class TAnyParamDirection
{
    pdIn,
    pdWhere
};
enum class TAnyParamValueType
{
    vtVariant,
    vtMemo,
    vtStream
};

struct TAnyFieldParam
{
    QString FieldName;
    QString ParamName;
    TAnyParamDirection ParamDirection = TAnyParamDirection::pdIn;
    TAnyParamValueType ParamValueType = TAnyParamValueType::vtVariant;
    QVariant VariantValue = 0;
    QString MemoValue;
    QIODevice* StreamValue = nullptr; // not owned
};

class TAnyFieldParamList
{
public:
    TAnyFieldParam* Add();
    void Delete(int AIndex);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    TAnyFieldParam* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    // Removes the last item with that ParamName (ignoring case), any direction.
    bool DeleteParam(const QString& AParamName);
    TAnyFieldParam* FindParam(const QString& AParamName, TAnyParamDirection ADirection) const;
    TAnyFieldParam* FindInParam(const QString& AParamName) const;
    TAnyFieldParam* FindWhereParam(const QString& AParamName) const;
    QString GetWhereSqlText() const;
    QString GetInsertSqlText(const QString& ATableName) const;
    QString GetUpdateSqlText(const QString& ATableName) const;
    int GetNextLikeID() const { return Count() + 1; }

private:
    std::vector<std::unique_ptr<TAnyFieldParam>> FItems;
};

// Items of a list the caller shows (the combo box of the original forms):
// texts, the integer attached to each, and the selected index.
struct TComboItems
{
    QStringList Items;
    QList<int> Objects;
    int ItemIndex = -1;
    void Clear()
    {
        Items.clear();
        Objects.clear();
        ItemIndex = -1;
    }
};

// While it lives, the statements ADB runs wait for another transaction's
// locks as long as the engine makes them: statements that change very many
// rows at once, which may take longer than a change may wait.
class TLockWaitUnlimited
{
public:
    explicit TLockWaitUnlimited(TAnyDB& ADB);
    ~TLockWaitUnlimited();
    TLockWaitUnlimited(const TLockWaitUnlimited&) = delete;
    TLockWaitUnlimited& operator=(const TLockWaitUnlimited&) = delete;

private:
    TAnyDB& FDB;
    bool FPrevious;
};

// Fills the placeholders "%s" and "%d" of AFormat in order with AArgs.
QString FormatSql(const QString& AFormat, std::initializer_list<QString> AArgs);

class TAnyDB
{
public:
    TAnyDB();
    virtual ~TAnyDB();
    TAnyDB(const TAnyDB&) = delete;
    TAnyDB& operator=(const TAnyDB&) = delete;

    // The program-wide AnyDB (set by start-up; nullptr before).
    static TAnyDB* Global();
    static void SetGlobal(TAnyDB* ADB);

    TAnyDBKind DatabaseType() const { return FDatabaseKind; }
    bool IsConnected() { return GetIsConnected(); }

    int LastInsertRowCount = 0;
    int LastUpdateRowCount = 0;
    int LastDeleteRowCount = 0;
    QString LastExceptionMessage;
    // Inserts with a new key that were tried again with another key because
    // another program took or held the key first (since this object was made).
    int InsertKeyRetries = 0;
    // Whether the statements run wait at most TLockWait::LimitMs() for a
    // record another transaction holds (see TLockWaitUnlimited).
    bool LockWaitLimited = true;

    // ---- composition
    void SetSqlText(const QString& AText);
    QString GetSqlText() const;
    QString SqlText() const { return GetSqlText(); }
    void AddSqlText(const QString& AText);
    void AddSqlText(const QString& AFormat, std::initializer_list<QString> AArgs);
    void SqlNewLine(const QString& AText);
    void NewSqlLine(const QString& AText) { SqlNewLine(AText); }
    void NewSqlLineWithBracket(const QString& AText);
    void ClearSqlText() { FSqlLines.clear(); }
    void ClearSqlTextAndParams();
    void ClearParamsAndSqlText() { ClearSqlTextAndParams(); }
    void ClearAll();
    bool ExistWhereSQL() const;
    bool ExistDeleteSQL() const;
    bool ExistInsertSQL() const;
    bool ExistUpdateSQL() const;
    int InParamsCount() const;
    TAnyFieldParamList& Params() { return FAnyFieldParamList; }
    TVarcharFieldList& VarcharFieldList() { return FVarcharFieldList; }

    // ---- parameters
    TAnyFieldParam* AddParam(TAnyParamDirection ADirection, const QString& AFieldName,
                             const QVariant& AValue, const QString& AParamName);
    TAnyFieldParam* AddInParam(const QString& AFieldName, const QVariant& AValue);
    TAnyFieldParam* AddInParam(const QString& AFieldName, const QString& AText, int ALimitedLength);
    TAnyFieldParam* AddInParam_Memo(const QString& AFieldName, const QString& AText);
    TAnyFieldParam* AddInParam_Stream(const QString& AFieldName, QIODevice* AStream);
    TAnyFieldParam* AddWhereParam(const QString& AFieldName, const QVariant& AValue);
    TAnyFieldParam* AddWhereParam(const QString& AFieldName, const QString& AParamName,
                                  const QVariant& AValue);
    bool DeleteParam(const QString& AParamName);
    TAnyFieldParam* Set_InParamsValues(const QString& AName, const QVariant& AValue);
    QVariant Get_InParamsValues(const QString& AName) const;

    QString AddInParams_ByClass(const TArkBaseEntityInfo& AObject, const QMetaObject* AClass,
                                const QString& AMemberExpression);
    QString AddInParams_FromEntityInfo(const TArkBaseEntityInfo& AInfo,
                                       const QString& AMemberExpression);
    QString AddInParams_FromObject(const TArkBaseEntityInfo& AObject,
                                   const QString& AMemberExpression);
    QString AddWhereParams_ByClass(const TArkBaseEntityInfo& AObject, const QMetaObject* AClass,
                                   const QString& AMemberExpression);
    QString AddWhereParams_FromEntityInfo(const TArkBaseEntityInfo& AInfo,
                                          const QString& AMemberExpression);
    QString AddWhereParams_FromObject(const TArkBaseEntityInfo& AObject,
                                      const QString& AMemberExpression);

    void AddSQLText_Likes(const QString& APre, const QString& AFieldNames, const QString& AKey);
    void AddSQLText_And_Likes(const QString& AFieldNames, const QString& AKey);
    void AddSQLText_Or_Likes(const QString& AFieldNames, const QString& AKey);
    void AddSQLText_Where_Likes(const QString& AFieldNames, const QString& AKey);

    // Refuses UPDATE and DELETE without WHERE, with a message box.
    bool CheckSQL_UpdateDeleteExistWhere(bool AShowErrorBox);

    // ---- statements
    bool DoExecNonQuery(const QString& ASql = QString());
    bool DoInsert();
    bool DoInsert(const QString& ATableName);
    bool DoInsertHoldSQL(const QString& ATableName);
    int DoInsert_ReturnNewNextID(const QString& ATableName, const QString& AKeyFieldName,
                                 const QString& AOtherTableNames);
    // The composed insert with a key from the sequence AGeneratorName; the
    // key (0 on failure). A key the sequence gives that is taken already (a
    // program of an older version saves MAX + 1) moves the sequence past
    // MAX(AKeyFieldName) and the insert tries again; a database without
    // the sequence gets MAX + 1 as DoInsert_ReturnNewNextID gives it.
    int DoInsert_ReturnGeneratedID(const QString& ATableName, const QString& AKeyFieldName,
                                   const QString& AGeneratorName);
    int DoPost_ReturnNextID(TFdQuery& ADataSet, const QString& ATableName,
                            const QString& AOtherTableNames, const QString& AKeyFieldName);
    int GetNextKeyID_WithOtherTables(const QString& ATableName, const QString& AKeyFieldName,
                                     const QString& AOtherTableNames);
    bool DoUpdate();
    bool DoUpdate(const QString& ATableName);
    bool DoUpdate(const QString& ATableName, const QString& AKeyParamName,
                  const QVariant& AKeyParamValue);
    bool DoDelete();
    bool DoDelete(const QString& ATableName);
    bool DoDelete(const QString& ATableName, const QString& AKeyParamName,
                  const QVariant& AKeyParamValue);
    bool DoDeleteAllRecords(const QString& ATableName);

    std::unique_ptr<TFdQuery> DoSelect_DataSet();
    std::unique_ptr<TFdQuery> DoSelect_DataSet(const QString& ASql);
    std::unique_ptr<TFdQuery> DoSelect_DataSet(const QString& ASql, const QString& AKeyParamName,
                                               const QVariant& AKeyParamValue);
    // The composed query's rows, each handed to ARow as it is fetched and
    // none kept (see TFdQuery::ForEachRow); false when it failed.
    bool DoSelect_EachRow(const std::function<bool(const QSqlQuery&)>& ARow);
    QVariant DoSelect_Scalar(const QString& ASql = QString());
    QVariant DoSelect_Scalar(const QString& ASql, const QString& AKeyParamName,
                             const QVariant& AKeyParamValue);
    int DoSelect_ScalarInt(const QString& ASql = QString());
    int DoSelect_ScalarInt(const QString& ASql, const QString& AKeyParamName,
                           const QVariant& AKeyParamValue);
    double DoSelect_ScalarFloat(const QString& ASql = QString());
    double DoSelect_ScalarFloat(const QString& ASql, const QString& AKeyParamName,
                                const QVariant& AKeyParamValue);
    QDateTime DoSelect_ScalarDateTime(const QString& ASql = QString());
    QDateTime DoSelect_ScalarDateTime(const QString& ASql, const QString& AKeyParamName,
                                      const QVariant& AKeyParamValue);
    QString DoSelect_ScalarStr(const QString& ASql = QString());
    QString DoSelect_ScalarStr(const QString& ASql, const QString& AKeyParamName,
                               const QVariant& AKeyParamValue);
    bool DoSelect_ScalarVariant(QVariant& AValue1);
    bool DoSelect_ScalarVariant(QVariant& AValue1, QVariant& AValue2);
    bool DoSelect_ScalarVariant(QVariant& AValue1, QVariant& AValue2, QVariant& AValue3);
    bool DoSelect_ScalarVariant(QVariant& AValue1, QVariant& AValue2, QVariant& AValue3,
                                QVariant& AValue4);
    bool DoSelect_ExistRecord(const QString& ATableName, const QString& AFieldName,
                              const QVariant& AValue);
    bool IsExistRecord_ByFieldNameValue(const QString& ATableName, const QString& AFieldName,
                                        const QVariant& AValue);
    bool IsExistFieldValue(const QString& ATableName, const QString& AFieldName,
                           const QVariant& AValue)
    {
        return IsExistRecord_ByFieldNameValue(ATableName, AFieldName, AValue);
    }
    int DoSelect_Strings(const QString& ASql, QStringList& AStrings);
    int DoSelect_Strings(const QString& ASql, QStringList& AStrings, const QString& AKeyParamName,
                         const QVariant& AKeyParamValue);
    QStringList DoSelect_StringList(const QString& ASql);
    QList<QPair<QString, QString>> DoSelect_ValueList(const QString& ASql);
    QList<int> DoSelect_IntegerList(const QString& ASql);
    int DoSelect_IntegerList(const QString& ASql, QList<int>& AList);
    int DoSelect_FillComboBox(const QString& ASql, TComboItems& AComboBox, bool AClear);
    int DoSelect_FillComboBox_NoRepeat(const QString& ASql, TComboItems& AComboBox, bool AClear);
    int DoSelect_FillComboBox_ID_Text(const QString& ASql, TComboItems& AComboBox);
    int DoSelect_FillComboBox_ID_TextID(const QString& ASql, TComboItems& AComboBox,
                                        const QString& ADefaultID);
    int GetRecordCount_ByTableName(const QString& ATableName, int ADefWhenError);
    int GetRecordCount_ByTableName(const QString& ATableName, const QString& AFieldName, int N);
    int GetRecordCount_ByForeignID(const QString& ATableName, const QString& AForeignFieldName,
                                   int AForeignID);

    bool OpenDataSet(TFdQuery& ADataSet, const QString& ASql);
    bool OpenDataSet(TFdQuery& ADataSet, const QString& ASql, const QVariant& AKeyParamValue,
                     const QString& AKeyParamName);
    bool OpenDataSet_ByID(TFdQuery& ADataSet, const QString& ATableName,
                          const QVariant& AKeyParamValue, const QString& AKeyParamName);
    bool OpenDataSet_NoRecord(TFdQuery& ADataSet, const QString& ATableName);
    bool OpenDataSet_0Record(TFdQuery& ADataSet, const QString& ATableName)
    {
        return OpenDataSet_NoRecord(ADataSet, ATableName);
    }
    bool OpenDataSet_NoRecord(TFdQuery& ADataSet, const QString& ATable1, const QString& ATable2);
    bool OpenDataSet_NoRecord_ThenAppend(TFdQuery& ADataSet, const QString& ATableName);
    QString ReadSingleRecord_EntityInfo(const TFdQuery* ADataSet, TArkBaseEntityInfo& AInfo);

    // "yyyyMMdd" + the next number of that day, from ANoFieldName + "_Date" and "_ID".
    QString GetNextNo(const QString& ATableName, const QString& ANoFieldName,
                      const QDateTime& ADateTime);

    // ---- virtual operations, in the order of the original design
    virtual int ExecuteSql(bool AClearAfter);
    virtual QVariant SelectScalar(bool AClearAfter);
    virtual std::unique_ptr<TFdQuery> SelectDataSet(bool AClearAfter);
    virtual bool SelectEachRow(const std::function<bool(const QSqlQuery&)>& ARow, bool AClearAfter);
    virtual bool GetIsConnected();
    // Whether AError is the engine's refusal to change a record another
    // transaction changed meanwhile (it waits for that one to end first),
    // or a change that gave up waiting for it (TLockWait::LimitMs()).
    static bool IsBusyRecordError(const QString& AError);
    // Whether the database is on a server shared with other computers
    // (rather than a file opened by the embedded engine).
    virtual bool IsShared() const;
    virtual bool OpenConnection(bool AShowError);
    virtual bool CloseConnection();
    virtual void BeginTrans();
    virtual void CommitTrans();
    virtual void RollbackTrans();
    // Whether an explicit transaction (a snapshot of the data) is open.
    virtual bool InTransaction() const { return false; }
    virtual int GetNextKeyID(const QString& ATableNames, const QString& AKeyFieldName);
    virtual int GetNextKeyID(const QString& ATableNames, const QString& AKeyFieldName,
                             int AWhereValue, const QString& AWhereName);
    // The sequence's next value (it counts on at once, whatever happens to
    // the caller's transaction); 0 when there is no such sequence or it
    // cannot be read.
    virtual qint64 NextGeneratorValue(const QString& AGeneratorName);
    // Moves the sequence forward to MAX(AKeyFieldName) of ATableName when it
    // is behind; never back. False when it could not be read or moved.
    virtual bool MoveGeneratorPastMax(const QString& AGeneratorName, const QString& ATableName,
                                      const QString& AKeyFieldName);
    virtual QString GetNextKeyNo(const QString& ATableName, const QString& AKeyFieldName,
                                 const QString& APre, const QDateTime& ADateTime);
    virtual QString GetNextNo(const QString& ATableName, const QString& ADateFieldName,
                              const QDateTime& ADateTime, const QString& AIDFieldName);
    virtual bool OpenDataSet(TFdQuery& ADataSet);
    // The history grid's model: the buffer as its query.
    virtual bool OpenDataSet(QSqlQueryModel& AModel);

protected:
    QStringList FSqlLines;
    TAnyDBKind FDatabaseKind = TAnyDBKind::dbAccess2000;
    TAnyFieldParamList FAnyFieldParamList;
    QStringList FMemberList;
    TVarcharFieldList FVarcharFieldList;

    // Adds the WHERE text of the parameters as a line when the buffer has none.
    void AppendWhereLineWhenMissing();

private:
    QString AddParamsFromMembers(const TArkBaseEntityInfo& AObject, const QMetaObject* AClass,
                                 const QString& AMemberExpression, TAnyParamDirection ADirection);
};
