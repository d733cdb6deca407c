#pragma once
// AnyDB on the database components: TAnyDB_Firedac runs statements, binds
// parameters by type, keeps the last database error, opens the connection
// with its diagnostic message and answers the key queries; the Firebird
// class adds the connection parameter sets and the server clock.
//
// Database errors never leave as exceptions: a failed command gives -1, a
// failed scalar 0, a failed query a closed dataset, and the engine's message
// stays in LastExceptionMessage. Texts longer than their VARCHAR column are
// cut to the column length before they are written.

#include "data/any_db.h"
#include "data/fd_components.h"

#include <QDateTime>
#include <QString>
#include <memory>

// Connection parameters of one Firebird database.
struct TFirebirdConnectionParams
{
    QString ServerIP;
    qint32 ServerPort = 3050;
    QString AliasName;
    QString UserName;
    QString Password;
    QString lc_ctype;
    void Init() { *this = TFirebirdConnectionParams(); }
};

// The connection and transaction the program binds AnyDB to.
class TDmDB
{
public:
    TDmDB() : FDTransaction1(&FDConnection1) { FDConnection1.LoginPrompt = false; }
    TFdConnection FDConnection1;
    TFdTransaction FDTransaction1;
};

class TAnyDB_Firedac : public TAnyDB
{
public:
    TAnyDB_Firedac();
    ~TAnyDB_Firedac() override;

    // Blob texts of memo parameters are always written as UTF-8, the
    // character set of the text blob columns; the flag is kept for callers.
    bool BlobTextIsWideString = false;

    void BindConnection(TFdConnection* AFdConnection, TFdTransaction* ATransaction);
    TFdConnection* Connection() const { return FConnection; }
    TFdTransaction* Transaction() const { return FTransaction; }
    void CreateFdConnectionAndTransaction();
    void DestroyConnectionAndTransaction();
    std::unique_ptr<TFdQuery> CreateFdQuery_Default() const;
    std::unique_ptr<TFdQuery> CreateFdQuery_IgnoreBlobFields() const;
    std::unique_ptr<TFdQuery> CreateFdQuery_TotalRecordCount() const;

    bool ReopenConnection();
    bool ReOpenDatabase();
    void CommitAndRollbackTrans();
    void EndTrans(bool AIsCommit);
    int GetGenerateID(const QString& AGenerateName);
    int GetMaxKeyID(const QString& ATableNames, const QString& AKeyFieldName);

    // Binds the parameter list to the statement's parameters (by name).
    void BindParams(TFdQuery& AQuery);

    int ExecuteSql(bool AClearAfter) override;
    QVariant SelectScalar(bool AClearAfter) override;
    std::unique_ptr<TFdQuery> SelectDataSet(bool AClearAfter) override;
    bool SelectEachRow(const std::function<bool(const QSqlQuery&)>& ARow,
                       bool AClearAfter) override;
    bool GetIsConnected() override;
    bool IsShared() const override;
    bool OpenConnection(bool AShowError) override;
    bool CloseConnection() override;
    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    bool InTransaction() const override { return FTransaction && FTransaction->Active(); }
    using TAnyDB::GetNextKeyID;
    int GetNextKeyID(const QString& ATableNames, const QString& AKeyFieldName) override;
    int GetNextKeyID(const QString& ATableNames, const QString& AKeyFieldName, int AWhereValue,
                     const QString& AWhereName) override;
    qint64 NextGeneratorValue(const QString& AGeneratorName) override;
    bool MoveGeneratorPastMax(const QString& AGeneratorName, const QString& ATableName,
                              const QString& AKeyFieldName) override;
    QString GetNextKeyNo(const QString& ATableName, const QString& AKeyFieldName,
                         const QString& APre, const QDateTime& ADateTime) override;
    using TAnyDB::GetNextNo;
    QString GetNextNo(const QString& ATableName, const QString& ADateFieldName,
                      const QDateTime& ADateTime, const QString& AIDFieldName) override;
    using TAnyDB::OpenDataSet;
    bool OpenDataSet(TFdQuery& ADataSet) override;
    bool OpenDataSet(QSqlQueryModel& AModel) override;

protected:
    TFdConnection* FConnection = nullptr;
    TFdTransaction* FTransaction = nullptr;
    // Runs "select max(...)" style statements outside the composition buffer.
    QVariant QueryFirstValue(const QString& ASql, const QString& AParamName = QString(),
                             const QVariant& AParamValue = QVariant(), bool* AOk = nullptr);

private:
    QString TargetTableOfStatement(const QString& ASql) const;
    std::unique_ptr<TDmDB> FOwnComponents;
};

class TAnyDB_Firedac_Firebird : public TAnyDB_Firedac
{
public:
    // The password of the local parameter sets. The embedded engine does not
    // check it; it is a setting so that a server setup can supply its own.
    // It is never written to a log or a message.
    static QString DefaultPassword();

    // The program's database object (TAnyDB::Global()) when it is one of
    // these; nullptr before start-up.
    static TAnyDB_Firedac_Firebird* ProgramDB();

    void SetConnectionParams(const TFirebirdConnectionParams& AFirebirdParams);
    void SetConnectionParams_Local_UTF8(const QString& AfdbFilePath);
    void SetConnectionParams_Local_NONE(const QString& AfdbFilePath);
    void SetConnectionParams_Local(const QString& AfdbFilePath, const QString& ACharSet);
    void SetConnectionParams_127_0_0_1(const QString& AAliasName, const QString& APassword);
    void SetConnectionParams_Remote(const QString& AServerIP, qint32 AServerPort,
                                    const QString& ACharSet, const QString& APassword,
                                    const QString& AUserName, const QString& AAliasName);
    // 0 (the platform's date-time zero) when there is no answer.
    QDateTime GetServerDateTime();
};
