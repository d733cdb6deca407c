#pragma once
// The database components the data layer works on: a connection, a
// transaction and a query with named parameters, built on Qt SQL's QIBASE
// driver and Firebird's embedded engine.
//
// TFdConnection holds its parameters by name (Server, Database, User_Name,
// Password, CharacterSet, DriverID) and opens one QSqlDatabase connection.
// TFdTransaction is an explicit transaction on it; while none is active every
// statement commits by itself. TFdQuery runs one statement: its parameters
// come from the ":Name" placeholders of the text (one parameter per name,
// ignoring case), and a query's rows are read into memory, so the query stays
// readable after the statement's own transaction has ended. A statement that
// changes data waits at most TLockWait::LimitMs() for a record another
// transaction holds (data/lock_wait.h).

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <memory>

class QSqlQuery;
class TLockWaitWatchdog;
#include <QStringList>
#include <QVariant>

class TFdConnection
{
public:
    TFdConnection();
    ~TFdConnection();
    TFdConnection(const TFdConnection&) = delete;
    TFdConnection& operator=(const TFdConnection&) = delete;

    bool LoginPrompt = false;

    void ClearParams() { FParams.clear(); }
    void SetParam(const QString& AName, const QString& AValue) { FParams[AName] = AValue; }
    QString Param(const QString& AName) const { return FParams.value(AName); }

    // Opens with the current parameters; false with LastErrorText set.
    bool Open();
    void Close();
    bool Connected() const;
    QString LastErrorText() const { return FLastErrorText; }
    QSqlDatabase Database() const;

    // A statement on a server failed because the connection is gone (the
    // server stopped, the network broke): the statement reports its failure
    // and the next one opens the connection again.
    void NoteFailure(const QSqlError& AError);
    bool IsLost() const { return FLost; }
    // Opens a lost connection again; true when it is open.
    bool ReopenIfLost();

    // Length in characters of a VARCHAR or CHAR column, 0 for other columns or
    // when unknown. Read once per table from the system tables and cached.
    int TextColumnLength(const QString& ATableName, const QString& AColumnName);

    // The watchdog that ends a change's wait for another's lock; made when
    // first needed.
    TLockWaitWatchdog& LockWaitWatchdog();

private:
    QString FConnectionName;
    std::unique_ptr<TLockWaitWatchdog> FLockWaitWatchdog;
    QMap<QString, QString> FParams;
    QString FLastErrorText;
    bool FLost = false;
    QMap<QString, QMap<QString, int>> FColumnLengths; // upper-case table -> column -> length
};

class TFdTransaction
{
public:
    explicit TFdTransaction(TFdConnection* AConnection = nullptr) : Connection(AConnection) {}
    TFdConnection* Connection;
    bool Active() const { return FActive; }
    bool StartTransaction();
    bool Commit();
    bool Rollback();
    // The connection was closed underneath: the engine ended the transaction.
    void Forget() { FActive = false; }

private:
    bool FActive = false;
};

struct TFdParam
{
    QString Name;          // as first written in the statement
    QStringList Spellings; // every spelling of the name in the statement
    QVariant Value;        // null until bound
};

class TFdQuery
{
public:
    TFdQuery(TFdConnection* AConnection = nullptr, TFdTransaction* ATransaction = nullptr)
        : Connection(AConnection), Transaction(ATransaction)
    {
    }

    TFdConnection* Connection;
    TFdTransaction* Transaction;
    // Fetch options kept for callers that set them; rows are always read whole.
    bool FetchBlobsWithRows = true;
    bool CountWholeResult = false;
    // The table a row appended with Append is inserted into by Post.
    QString UpdateTableName;
    // Whether a change waits at most TLockWait::LimitMs() (data/lock_wait.h);
    // off for a statement that changes very many rows at once.
    bool LockWaitLimited = true;

    void SetSQL(const QString& ASql);
    QString SQL() const { return FSql; }
    QList<TFdParam>& Params() { return FParams; }
    TFdParam* FindParam(const QString& AName);

    // Runs the statement as a query and keeps its rows; false with AError set.
    bool Open(QString* AError = nullptr);
    // Runs the statement as a query and hands each row to ARow as it is
    // fetched, keeping none (a long list read once); ARow answers false to
    // stop. False with AError set.
    bool ForEachRow(const std::function<bool(const QSqlQuery&)>& ARow, QString* AError = nullptr);
    // Runs the statement as a command; rows affected, or -1 with AError set.
    int ExecSQL(QString* AError = nullptr);
    void Close();
    bool Active() const { return FActive; }

    int RecordCount() const { return int(FRows.size()); }
    int RecNo() const { return FRow + 1; }
    bool IsEmpty() const { return FRows.isEmpty(); }
    bool Eof() const { return FRow >= FRows.size(); }
    void First() { FRow = 0; }
    void Next()
    {
        if (FRow < FRows.size())
            ++FRow;
    }

    int FieldCount() const { return int(FFieldNames.size()); }
    QString FieldName(int AIndex) const { return FFieldNames.value(AIndex); }
    QMetaType FieldType(int AIndex) const { return FFieldTypes.value(AIndex); }
    int FindField(const QString& AName) const; // -1 when absent
    // Value of the current row (null when there is no current row). Text blobs
    // come back as UTF-8 bytes; use FieldAsString for text.
    QVariant FieldValue(int AIndex) const;
    QVariant FieldByName(const QString& AName) const { return FieldValue(FindField(AName)); }
    QString FieldAsString(int AIndex) const;

    // A new row at the end, made current; Post inserts it into UpdateTableName.
    void Append();
    void SetFieldValue(const QString& AName, const QVariant& AValue);
    bool Post(QString* AError = nullptr);

private:
    bool Run(bool AIsSelect, int& ARows, QString* AError,
             const std::function<bool(const QSqlQuery&)>* ARow = nullptr);
    // Prepares the statement on AQuery and binds the parameters.
    bool Prepare(QSqlQuery& AQuery) const;
    // Runs an INSERT, UPDATE or DELETE under the lock-wait watchdog.
    bool RunChange(int& ARows, QString* AError);

    QString FSql;
    QList<TFdParam> FParams;
    bool FActive = false;
    bool FInserting = false;
    QStringList FFieldNames;
    QList<QMetaType> FFieldTypes;
    QList<QList<QVariant>> FRows;
    qsizetype FRow = 0;
};

// The ":Name" placeholders of a statement in order of first appearance, one
// per name ignoring case, with every spelling. Quoted texts are skipped.
QList<TFdParam> ParseSqlParams(const QString& ASql);
// Converts a value read from the database to text (UTF-8 bytes decoded).
QString VariantToText(const QVariant& AValue);
// Cuts a text to ALength characters as the engine counts them (code points),
// never between the two halves of a surrogate pair.
QString CutToCodePoints(const QString& AText, int ALength);
