#pragma once
// The database file: the embedded template written as data.fdb when the file
// is missing, the structure check and upgrade script run after every open,
// and the start-up sequence that ties them together.
//
// Resources are Qt resources under ":/res/<name>" ("res_data_fdb", "SQL_001");
// the resource type of the original platform is accepted and ignored.

#include <QString>

class TAnyDB_Firedac_Firebird;
class TFdConnection;
class TSys;

class TxRes
{
public:
    // Writes the resource to a new file, creating missing folders, through a
    // temporary name in the same folder. False on any error; an existing file
    // is never overwritten.
    static bool SaveToFile(const QString& AResName, const QString& AResType,
                           const QString& AOutFilePath);
    // The resource's text, every line ended by CR LF; empty when missing.
    static QString ReadStringsFromRes(const QString& AResName, const QString& AResType);
    // ":/res/<name>" found ignoring case, or empty.
    static QString ResourcePath(const QString& AResName);
};

bool DBHelper_ExecSql(TFdConnection& AConnection, const QString& ASql);
bool DBHelper_TableExists(TFdConnection& AConnection, const QString& ATableName);
bool DBHelper_FieldExists(TFdConnection& AConnection, const QString& ATableName,
                          const QString& AFieldName);

// Runs the statements of a script held in a resource.
class TResSQL_FireDAC
{
public:
    TResSQL_FireDAC(TFdConnection* AConnection, const QString& ASQLTexts, const QString& ASeparator)
        : FConnection(AConnection), FSQLTexts(ASQLTexts), FSeparator(ASeparator)
    {
    }
    // Pieces with the prefix "1:" are skipped, "2:" create a table only when
    // it is missing, no prefix (or "0:") run whole; failures are ignored.
    bool DoAlterStruct();
    bool DoInitData();

private:
    QStringList Pieces() const;
    TFdConnection* FConnection;
    QString FSQLTexts;
    QString FSeparator;
};

class TDatabaseUpdate
{
public:
    static bool IsNewestStruct(TAnyDB_Firedac_Firebird& ADB);
    static bool AlterStructure_All(TAnyDB_Firedac_Firebird& ADB);
    // The TITLE column of T_001_SUM.
    static bool AlterStructure_001(TAnyDB_Firedac_Firebird& ADB);
    // T_SYS_USER, each user's page inputs, and the CREATOR of T_001_SUM.
    static bool AlterStructure_002(TAnyDB_Firedac_Firebird& ADB);
    // The trigger that posts the event kSumChangedEvent whenever a record
    // of T_001_SUM is added, changed or deleted.
    static bool AlterStructure_003(TAnyDB_Firedac_Firebird& ADB);
    static constexpr const char* kSumChangedEvent = "T_001_SUM_CHANGED";
    // The change stamps of T_001_SUM (CHANGETX: the transaction that last
    // wrote a record, VALUETX: the one that last set its value or kind) and
    // T_001_SUM_GONE, the log of deleted records, by which a history list
    // reads only what changed since it was read.
    static bool AlterStructure_004(TAnyDB_Firedac_Firebird& ADB);
    // The sequence kSumKeyGenerator that gives new records of T_001_SUM
    // their keys, set past the largest key stored (older versions took
    // MAX + 1). Keys already stored stay.
    static bool AlterStructure_005(TAnyDB_Firedac_Firebird& ADB);
    static constexpr const char* kSumKeyGenerator = "GEN_T_001_SUM_SUMID";
    // After the database is opened: stamps from a transaction the database
    // has not reached yet (a backup restored renumbers transactions) are
    // renewed, so that lists read those records once more instead of
    // missing changes; log entries older than kGoneKeepDays go.
    static void TidyChangeLog(TAnyDB_Firedac_Firebird& ADB);
    static constexpr int kGoneKeepDays = 1;
};

enum class TDatabaseStartResult
{
    dsOK,
    dsNoFile,
    dsConnectFailed,
    // A database without this program's tables; the user has been told.
    dsForeignDatabase,
    // Another copy of the program restored or backed up the file, and the
    // wait for it was given up; nothing was opened.
    dsWaitGivenUp
};

// A database on a Firebird server: "host" or "host/port", and the database's
// path or alias on that server.
struct TDatabaseServer
{
    QString Host;
    int Port = 3050;
    QString Database;
    QString User;
    QString Password;

    // "host[/port]"; false (and nothing changed) for an empty host, a port
    // that is no number from 1 to 65535, or blanks inside.
    bool SetAddress(const QString& AAddress);
    QString Address() const;
    // "host[/port]:database", as messages name it.
    QString Name() const;
};

class TDatabaseStartup
{
public:
    // The database steps of start-up: write the template when the file is
    // missing, open it (the connection message box when AShowError), upgrade
    // the structure and reopen after an upgrade, load the system record and
    // give the table its row 1 on first start. AReopened tells whether the
    // connection was reopened after an upgrade.
    // The same steps on a database server. An empty database (no table of
    // its own) gets this program's tables from the schema script the
    // template is made from, so both are the same schema; a database with
    // other tables is refused as a foreign data.fdb is.
    static TDatabaseStartResult RunOnServer(TAnyDB_Firedac_Firebird& ADB,
                                            const TDatabaseServer& AServer, TSys& ASys,
                                            bool AShowError);
    // Runs the schema script and the upgrade scripts the template holds (the
    // change trigger, the change stamps, the key sequence) on an empty
    // database, in one transaction; false (and nothing made) when a
    // statement fails.
    static bool CreateSchema(TFdConnection& AConnection);
    static TDatabaseStartResult Run(TAnyDB_Firedac_Firebird& ADB, const QString& AFdbFilePath,
                                    TSys& ASys, bool AShowError, bool* AReopened = nullptr);
};
