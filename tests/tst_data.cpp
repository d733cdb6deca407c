// The data layer on the real embedded Firebird engine: the template and its
// schema, the upgrade, keys, parameter binding, the safety check, NULL
// columns, connection failures, isql on the written file, the sum record,
// the system record, and two processes saving into one database.
//
// Run with "--insert-worker <database> <count> <kind> [<port> <password>]"
// the program is one of the saving processes of the several-instances test
// (on a local file, or on a server on 127.0.0.1 at that port); with
// "--password-is <p>" it exits 0 when the SYSDBA password setting is p.

#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/firebird_env.h"
#include "data/lock_wait.h"
#include "data/sys_record.h"
#include "db_session.h"
#include "history/sum_record.h"
#include "msg_recorder.h"
#include "server_session.h"
#include "test_firebird_server.h"
#include "util/current_user.h"
#include "util/date_text.h"
#include "util/msg_seam.h"

#include <QBuffer>
#include <QProcess>
#include <QSemaphore>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// AnyDB that remembers every statement it was asked to run.
class TRecordingDB : public TAnyDB_Firedac_Firebird
{
public:
    // Statement texts in the order they were handed to ExecuteSql, with their line ends. A test
    // clears the list before the step it wants to look at.
    QStringList Executed;
    int ExecuteSql(bool AClearAfter) override
    {
        // Copied before the base class runs it, because the buffer can be empty afterwards. A
        // statement that then fails is in the list as well.
        Executed << GetSqlText();
        return TAnyDB_Firedac_Firebird::ExecuteSql(AClearAfter);
    }
};

// A program start that records its statements and reports a failed start.
struct TDataSession : TSessionOf<TRecordingDB>
{
    TDataSession() { ShowError = true; }
};

// SumID stays at its default, since the insert hands out the key. AValue is stored as given and
// has nothing to do with the two input lines, so a test can choose sums that are easy to
// recognise.
TSumRecord MakeSum(int AKind, const QString& ATitle, double AValue)
{
    TSumRecord s;
    s.Kind = AKind;
    s.Title = ATitle;
    s.InputValuesText = "1\r\n2\r\n";
    s.InputValuesDesc = "1，2";
    s.NumberCount = 2;
    s.SumValue = AValue;
    // A fixed time in whole seconds, so that a value read back can be compared for equality.
    s.CreationDateTime = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    s.Remark = "备注";
    return s;
}

// Every column of every table of the program, as the engine describes it,
// then its sequences and triggers.
QStringList SchemaOf(TAnyDB_Firedac_Firebird& ADB)
{
    // Returns the three lists joined, each sorted by its query, so that two databases can be
    // compared entry by entry. An entry reads like T_001_SUM.TITLE, then the column's domain, then
    // 1 for NOT NULL or 0. The names are trimmed because the system tables pad them with blanks,
    // and coalesce is there because a flag may be NULL for objects of a user.
    return ADB.DoSelect_StringList(
               "select trim(r.rdb$relation_name) || '.' || trim(r.rdb$field_name) || ' ' || "
               "trim(r.rdb$field_source) || ' ' || coalesce(r.rdb$null_flag, 0) "
               "from rdb$relation_fields r join rdb$relations t on t.rdb$relation_name = "
               "r.rdb$relation_name where coalesce(t.rdb$system_flag, 0) = 0 "
               "order by r.rdb$relation_name, r.rdb$field_position") +
           ADB.DoSelect_StringList("select 'sequence ' || trim(rdb$generator_name) "
                                   "from rdb$generators where coalesce(rdb$system_flag, 0) = 0 "
                                   "order by 1") +
           ADB.DoSelect_StringList("select 'trigger ' || trim(rdb$trigger_name) "
                                   "from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 "
                                   "order by 1");
}

// Turns the running test server into the settings RunOnServer takes. Server() gives host and port
// in one text, which SetAddress takes apart again.
TDatabaseServer ServerOf(const TTestFirebirdServer& AServer, const QString& APath)
{
    TDatabaseServer s;
    s.SetAddress(AServer.Server());
    s.Database = APath;
    s.User = "SYSDBA";
    s.Password = AServer.Password();
    return s;
}

// Exits 2 without a connection, 3 when a save failed, 4 when a save had to
// try another key.
int RunInsertWorker(const QString& APath, int ACount, int AKind, int APort,
                    const QString& APassword)
{
    // The body of one saving process. It makes its own connection, saves ACount records one after
    // the other and tells the parent the outcome through the exit status alone; details go to
    // stderr, which the parent forwards.
    TDataSession session;
    TDatabaseStartResult started = TDatabaseStartResult::dsConnectFailed;
    // Port 0 means the local file. With a port the connection has to be bound by hand, because
    // RunOnServer is called directly here and not through the session's Start.
    if (APort > 0) {
        session.DB.BindConnection(&session.Dm.FDConnection1, &session.Dm.FDTransaction1);
        TDatabaseServer server;
        server.SetAddress(QString("127.0.0.1/%1").arg(APort));
        server.Database = APath;
        server.User = "SYSDBA";
        server.Password = APassword;
        started = TDatabaseStartup::RunOnServer(session.DB, server, session.Sys, false);
    } else {
        started = session.Start(APath, false);
    }
    if (started != TDatabaseStartResult::dsOK)
        return 2;
    for (int i = 0; i < ACount; ++i) {
        // The title carries kind and number, such as 进程1-0, so that no two saves of the two
        // processes share one. The parent counts distinct titles to see that no record was lost or
        // written twice.
        TSumRecord s = MakeSum(AKind, QString("进程%1-%2").arg(AKind).arg(i), i);
        if (!s.DB_Insert(session.DB)) {
            fprintf(stderr, "insert failed: %s\n", qPrintable(session.DB.LastExceptionMessage));
            return 3;
        }
    }
    // All saves worked at this point, but a retry means that two processes were given the same
    // key. The parent expects 0, so this counts as a failure too.
    if (session.DB.InsertKeyRetries > 0) {
        fprintf(stderr, "%d saves tried another key\n", session.DB.InsertKeyRetries);
        return 4;
    }
    return 0;
}

} // namespace

// Every test row starts from an empty folder and an empty message list, which init makes and
// cleanup drops, so no test depends on what another one left. Most tests open a session on
// data.fdb in that folder; sessions are locals of the tests, and an inner block ends one before
// the file is looked at or started again.
class TestData : public QObject
{
    Q_OBJECT

private slots:
    void attach_keepsTheProcessTerminationHandler();
    void init();
    void cleanup();
    void passwordComesFromTheEnvironment();

    void firstStartWritesTemplateWithSchema();
    void existingFileIsNeverOverwritten();
    void templateIsWrittenUnderATemporaryName();
    void emptyOrForeignFileEndsStartUntouched_data();
    void emptyOrForeignFileEndsStartUntouched();
    void databaseWithoutTitleIsUpgradedOnce();
    void databaseWithoutUserInputsIsUpgradedAndKeepsThePages();
    void changeLog_upgradedThenTidiedAtStart();
    void pageInputs_eachUserHasTheirOwn();
    void alterScriptPrefixes();
    void keysComeFromTheSequenceAndPassTakenKeys();
    void keySequence_upgradeSetsItPastTheStoredKeys_data();
    void keySequence_upgradeSetsItPastTheStoredKeys();
    void insertWithNewKeyPutsKeyLastAndTriesOnce();
    void bindingByType_data();
    void bindingByType();
    void unboundAndUnknownParameters();
    void refusedStatementKeepsBuffer_data();
    void refusedStatementKeepsBuffer();
    void nullColumnsReadAsEmptyValues();
    void unreadableValueShowsMessageAndKeepsMember();
    void openConnectionFailureNamesThePath_data();
    void openConnectionFailureNamesThePath();
    void errorsStayInLastExceptionMessage();
    void sumRecordOperations();
    void lastRecordOfKind();
    void systemRecordPages();
    void transactions();
    void scalarsAndLists();
    void postedRowTextsAreCutToTheColumn_data();
    void postedRowTextsAreCutToTheColumn();
    void isqlOpensTheWrittenFile();
    void twoProcessesSaveIntoOneDatabaseWithoutKeyCollisions_data();
    void twoProcessesSaveIntoOneDatabaseWithoutKeyCollisions();
    void server_connectionOnItsPortIsEncrypted();
    void server_withoutWireEncryptionIsRefused();
    void server_address_data();
    void server_address();
    void server_emptyDatabaseGetsTheTemplatesSchema();
    void server_foreignDatabaseIsRefusedUntouched();
    void server_lostConnectionFailsTheSaveAndTheNextReconnects();
    void server_busyRecordWaitsThenReports_data();
    void server_busyRecordWaitsThenReports();
    void save_keyAnOpenTransactionHoldsIsPassedBy_data();
    void save_keyAnOpenTransactionHoldsIsPassedBy();

private:
    // Valid between init and cleanup only, since the folder is gone outside of them. The file
    // itself does not exist until a test or a start makes it.
    QString DbPath() const { return FDir->filePath("data.fdb"); }
    // Removes the folder with everything in it when it is reset.
    std::unique_ptr<QTemporaryDir> FDir;
    // Catches the messages the program would show, in the order they came, so that tests can count
    // them and compare caption and text.
    std::unique_ptr<TMsgRecorder> FMsgs;
};

// Qt Test calls this before every test function and again for every data row. If the folder cannot
// be made, the failed check keeps the test from running.
void TestData::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FMsgs = std::make_unique<TMsgRecorder>(0);
}

// The sessions of the test have already ended here, so the database is closed before its folder is
// deleted.
void TestData::cleanup()
{
    FMsgs.reset();
    FDir.reset();
}

// The start finds no file, writes the template, connects to it and adds the system row. The checks
// then go from the file itself to its structure and its first contents.
void TestData::firstStartWritesTemplateWithSchema()
{
    QVERIFY(!QFile::exists(DbPath()));
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    QVERIFY(QFile::exists(DbPath()));
    QFile res(TxRes::ResourcePath("RES_DATA_FDB")); // names compare without case
    QVERIFY(res.open(QIODevice::ReadOnly));
    // Holds although the start has already added row 1 to T_SYS: the row has to fit into pages the
    // template brings along.
    QCOMPARE(QFileInfo(DbPath()).size(), res.size());
    // Files in Qt's resources are read-only, and a copy can take that over. The engine could not
    // save into such a file.
    QVERIFY(QFileInfo(DbPath()).isWritable());
    // The template already has the newest structure, so no upgrade and no second opening takes
    // place.
    QVERIFY(!s.Reopened);
    QVERIFY(FMsgs->Shown.isEmpty());

    // Tables, the order of T_001_SUM's columns, constraints, character set.
    TFdConnection& c = *s.DB.Connection();
    for (const char* t : {"T_001_SUM", "T_SYS", "T_SYS_USER", "T_PSM_EXAM", "T_PSM_STUDENT"})
        QVERIFY2(DBHelper_TableExists(c, t), t);
    QVERIFY(TDatabaseUpdate::IsNewestStruct(s.DB));
    // The order matters because TITLE stands third only in a file made from the template. In a
    // file that got the column from the upgrade it stands last.
    QCOMPARE(
        s.DB.DoSelect_StringList("select trim(rdb$field_name) from rdb$relation_fields "
                                 "where rdb$relation_name='T_001_SUM' order by rdb$field_position"),
        QStringList({"SUMID", "KIND", "TITLE", "INPUTVALUESTEXT", "INPUTVALUESDESC", "NUMBERCOUNT",
                     "SUMQTY", "SUMVALUE", "CREATIONDATETIME", "REMARK", "CREATOR", "CHANGETX",
                     "VALUETX"}));
    // The engine itself hands out names like INTEG_10 for constraints that were declared without
    // one. The numbers follow from the order in which the template's tables were created, so a
    // rebuilt template may change them.
    const QStringList constraints =
        s.DB.DoSelect_StringList("select trim(rdb$constraint_name) from rdb$relation_constraints "
                                 "where rdb$relation_name in ('T_001_SUM','T_SYS') order by 1");
    QCOMPARE(constraints, QStringList({"INTEG_10", "INTEG_11", "PK_T_001_SUM", "PK_T_SYS"}));
    QCOMPARE(s.DB.DoSelect_ScalarStr("select trim(rdb$character_set_name) from rdb$database"),
             QString("UTF8"));
    // The file is a real database of the template's making, not merely of its size.
    QCOMPARE(s.DB.DoSelect_ScalarInt("select mon$page_size from mon$database"), 16384);
    QVERIFY(s.DB.DoSelect_ScalarInt("select mon$ods_major from mon$database") >= 11);
    // A column does not hold its character set itself: the way goes from the column to its domain
    // and from there to the set. The database default checked above says nothing about a column
    // declared differently.
    QCOMPARE(
        s.DB.DoSelect_ScalarStr("select trim(c.rdb$character_set_name) from rdb$relation_fields r "
                                "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                                "join rdb$character_sets c "
                                "on c.rdb$character_set_id = f.rdb$character_set_id "
                                "where r.rdb$relation_name = 'T_001_SUM' "
                                "and r.rdb$field_name = 'TITLE'"),
        QString("UTF8"));
    QVERIFY(!QFile::exists(DbPath() + ".part"));
    // Two sequences: the keys of saved sums, and the numbers of the log of
    // deleted records.
    QCOMPARE(s.DB.DoSelect_StringList("select trim(rdb$generator_name) from rdb$generators "
                                      "where coalesce(rdb$system_flag,0)=0 order by 1"),
             (QStringList{"GEN_T_001_SUM_SUMID", "G_001_SUM_GONE"}));
    // The second argument comes back when the count fails, so 0 here means a table that was read
    // and is empty, not one that is missing.
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 0);
    // First start gives T_SYS its row 1 with three empty pages.
    QCOMPARE(s.Sys.ID, 1);
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_Sys", -1), 1);
    QVERIFY(s.Sys.Sum1_InputValuesText.isEmpty() && s.Sys.Sum3_InputValuesText.isEmpty());
}

// SaveToFile must refuse when the target exists, whatever is in it. Replacing it would cost a user
// all saved sums.
void TestData::existingFileIsNeverOverwritten()
{
    {
        // The inner block closes the file, so the text is on the disk before SaveToFile sees it.
        QFile f(DbPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    QVERIFY(!TxRes::SaveToFile("res_data_fdb", "RES", DbPath()));
    QFile f(DbPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("not a database"));
    // An unknown resource must fail before a file is made, since an empty database file would stop
    // the next start.
    QVERIFY(!TxRes::SaveToFile("no_such_resource", "RES", FDir->filePath("x.fdb")));
    QVERIFY(!QFile::exists(FDir->filePath("x.fdb")));
    // Missing folders are created.
    const QString deep = FDir->filePath("a/b/data.fdb");
    QVERIFY(TxRes::SaveToFile("res_data_fdb", "RES", deep));
    QVERIFY(QFile::exists(deep));
    // The script text comes back unchanged, including the four blanks and the line end. A missing
    // resource below gives an empty text and no error.
    QCOMPARE(TxRes::ReadStringsFromRes("sql_001", "RES"),
             QString("ALTER TABLE T_001_SUM    ADD TITLE \"_VARCHAR_50\"\r\n"));
    QCOMPARE(TxRes::ReadStringsFromRes("missing", "RES"), QString());
}

void TestData::templateIsWrittenUnderATemporaryName()
{
    // A crash while the template was written left its temporary file behind.
    {
        QFile stale(DbPath() + ".part");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("half");
    }
    // The half-written .part file must neither stop the new write nor leave bytes of its own in
    // the result. The name data.fdb appears only with the whole content, which is why a broken
    // write cannot be mistaken for a database.
    QVERIFY(TxRes::SaveToFile("res_data_fdb", "RES", DbPath()));
    QVERIFY(!QFile::exists(DbPath() + ".part"));
    QFile res(TxRes::ResourcePath("res_data_fdb"));
    QVERIFY(res.open(QIODevice::ReadOnly));
    QFile written(DbPath());
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The content is compared, not just the size, so that remains of the stale file would be
    // noticed.
    QVERIFY(written.readAll() == res.readAll());
    // Where no file can be made, nothing is left either.
    QVERIFY(!TxRes::SaveToFile("res_data_fdb", "RES", DbPath() + "/inside/a/file.fdb"));
}

void TestData::emptyOrForeignFileEndsStartUntouched_data()
{
    // Selects how the file is made: an empty one, or a working database with tables that are not
    // the program's.
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<QString>("caption");
    QTest::newRow("0-byte data.fdb") << false << "数据库连接失败";
    QTest::newRow("another program's database") << true << "数据库文件不正确";
}

void TestData::emptyOrForeignFileEndsStartUntouched()
{
    QFETCH(bool, foreign);
    QFETCH(QString, caption);
    // isql gets no database on the command line; the script creates one with a single table and
    // row. The commit comes before quit so that the row is surely stored.
    if (foreign) {
        QProcess isql;
        isql.start(KITLET_ISQL, {"-q", "-user", "SYSDBA"});
        QVERIFY(isql.waitForStarted());
        isql.write(QString("create database '%1' default character set UTF8;\n"
                           "create table KUNDEN (NAME varchar(20));\n"
                           "insert into KUNDEN values ('Anna');\ncommit;\nquit;\n")
                       .arg(DbPath())
                       .toUtf8());
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(60000));
        QCOMPARE(isql.exitCode(), 0);
    } else {
        // Opening for writing is enough to create the file with 0 bytes, and the end of the block
        // closes it.
        QFile f(DbPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Taken after the file is complete and before the start. An upgrade adding tables to a foreign
    // database would most likely show here, and surely in the table list further down.
    const qint64 size = QFileInfo(DbPath()).size();
    {
        // The session ends with this block, so the size is read, and the database opened again,
        // after its connection is gone.
        TDataSession s;
        QVERIFY(s.Start(DbPath()) != TDatabaseStartResult::dsOK);
        QCOMPARE(FMsgs->Shown.size(), 1);
        QCOMPARE(FMsgs->Shown.at(0).Caption, caption);
        QCOMPARE(FMsgs->Shown.at(0).Flag, 16);
        // The message has to name the path, so that the user can tell which file was refused.
        QVERIFY2(FMsgs->Shown.at(0).Text.contains(DbPath()), qPrintable(FMsgs->Shown.at(0).Text));
        QVERIFY(s.DB.Executed.isEmpty()); // no upgrade, no system row
        QVERIFY(!s.DB.IsConnected());
    }
    QCOMPARE(QFileInfo(DbPath()).size(), size);
    // An empty file of unchanged size is still empty, so there is nothing more to look at.
    if (!foreign)
        return;
    // Its own table is as it was, and no table of ours was added.
    TDmDB dm;
    TAnyDB_Firedac_Firebird db;
    db.BindConnection(&dm.FDConnection1, &dm.FDTransaction1);
    db.SetConnectionParams_Local_UTF8(DbPath());
    // Connects without the program's start, so neither the check for a foreign file nor the
    // upgrade runs, and the tables are seen as the refused start left them.
    QVERIFY(db.OpenConnection(false));
    QCOMPARE(db.DoSelect_StringList("select trim(rdb$relation_name) from rdb$relations "
                                    "where coalesce(rdb$system_flag, 0) = 0"),
             QStringList{"KUNDEN"});
    QCOMPARE(db.DoSelect_ScalarStr("select NAME from KUNDEN"), QString("Anna"));
}

// Three sessions on one file: the first takes the column away and saves two records, the second
// has to bring the column back and keep the records, the third has to find nothing left to do.
void TestData::databaseWithoutTitleIsUpgradedOnce()
{
    {
        TDataSession s;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        s.DB.SetSqlText("ALTER TABLE T_001_SUM DROP TITLE");
        // A statement that changes the structure touches no rows, so success is 0; a failure would
        // be -1.
        QCOMPARE(s.DB.ExecuteSql(true), 0);
        QVERIFY(!TDatabaseUpdate::IsNewestStruct(s.DB));
        for (int id : {1, 2}) {
            s.DB.AddInParam("SumID", id);
            s.DB.AddInParam("Kind", 1);
            // Gives the sums 1.5 and 3.0. The latter is looked up again after the upgrade.
            s.DB.AddInParam("SumValue", id * 1.5);
            QVERIFY(s.DB.DoInsert("t_001_Sum"));
        }
    }
    {
        TDataSession s;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        QVERIFY(s.Reopened);
        QVERIFY(TDatabaseUpdate::IsNewestStruct(s.DB));
        // Sorted by falling position and cut to one row, this gives the last column. ALTER TABLE
        // ADD puts a new column at the end, unlike its third place in the template.
        QCOMPARE(s.DB.DoSelect_ScalarStr("select trim(rdb$field_name) from rdb$relation_fields "
                                         "where rdb$relation_name='T_001_SUM' "
                                         "order by rdb$field_position desc rows 1"),
                 QString("TITLE"));
        QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 2);
        TSumRecord sum;
        // Set beforehand to show that loading overwrites the member even when the column is NULL,
        // as it is for records older than the column.
        sum.Title = "stale";
        QVERIFY(sum.Load_ByID(s.DB, 2));
        QCOMPARE(sum.Title, QString());
        QCOMPARE(sum.SumValue, 3.0);
    }
    {
        // The current structure: no statement of the script runs.
        TDataSession s;
        // The three calls below return false when they had nothing to change, so a start on a
        // current file does not open the connection a second time.
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        QVERIFY(!s.Reopened);
        QVERIFY(!TDatabaseUpdate::AlterStructure_All(s.DB));
        QVERIFY(!TDatabaseUpdate::AlterStructure_001(s.DB));
        QVERIFY(!TDatabaseUpdate::AlterStructure_002(s.DB));
    }
}

void TestData::changeLog_upgradedThenTidiedAtStart()
{
    // NULL becomes 0 here, because an empty QVariant converts to 0. The check of ValueTx below
    // relies on that.
    const auto scalar = [](TAnyDB& ADB, const QString& ASql) {
        return ADB.DoSelect_Scalar(ASql).toLongLong();
    };
    {
        // A file of the version before: no change stamps, no log.
        TDataSession s;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        // The order follows the dependencies: the triggers use the log table, the sequence and the
        // stamp columns, and the index uses ChangeTx. The engine refuses to drop something another
        // object still needs.
        for (const char* ddl :
             {"DROP TRIGGER T_001_SUM_GONE_LOG", "DROP TRIGGER T_001_SUM_STAMP",
              "DROP TABLE T_001_SUM_GONE", "DROP SEQUENCE G_001_SUM_GONE",
              "DROP INDEX IDX_T_001_SUM_CHANGETX", "ALTER TABLE T_001_SUM DROP CHANGETX",
              "ALTER TABLE T_001_SUM DROP VALUETX"})
            QVERIFY2(ExecDdl(s.DB, ddl), ddl);
        // Saved while no trigger exists, so these records carry no stamps. Their sums are 1.5, 3.0
        // and 4.5.
        for (int id : {1, 2, 3}) {
            s.DB.AddInParam("SumID", id);
            s.DB.AddInParam("SumValue", id * 1.5);
            QVERIFY(s.DB.DoInsert("t_001_Sum"));
        }
        QVERIFY(!TDatabaseUpdate::IsNewestStruct(s.DB));
    }
    {
        TDataSession s;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        QVERIFY(s.Reopened);
        QVERIFY(TDatabaseUpdate::IsNewestStruct(s.DB));
        QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 3);
        // Writes are stamped, deletes logged with the value.
        QVERIFY(s.DB.DoExecNonQuery("update t_001_Sum set Title='x' where SumID=1"));
        QVERIFY(s.DB.DoExecNonQuery("delete from t_001_Sum where SumID=2"));
        // The update touched the title alone: the record gets a change stamp, while the stamp for
        // its value stays NULL.
        QVERIFY(scalar(s.DB, "select ChangeTx from t_001_Sum where SumID=1") > 0);
        QCOMPARE(scalar(s.DB, "select ValueTx from t_001_Sum where SumID=1"), 0); // null
        // The log keeps the sum the record had when it was deleted, 2 * 1.5 = 3.0.
        QCOMPARE(
            s.DB.DoSelect_Scalar("select SumValue from t_001_Sum_Gone where SumID=2").toDouble(),
            3.0);
        // As a restore by the server's backup service leaves it: stamps of
        // transactions to come, and a log entry from the day before.
        QVERIFY(ExecDdl(s.DB, "ALTER TRIGGER T_001_SUM_STAMP INACTIVE"));
        // Works only while the trigger is off, since it would replace these numbers with the stamp
        // of the running transaction.
        QVERIFY(s.DB.DoExecNonQuery(
            "update t_001_Sum set ChangeTx=1000000000, ValueTx=1000000000 where SumID=3"));
        QVERIFY(ExecDdl(s.DB, "ALTER TRIGGER T_001_SUM_STAMP ACTIVE"));
        QVERIFY(s.DB.DoExecNonQuery("delete from t_001_Sum where SumID=1"));
        // Now the log has two entries: one for record 2, aged by 25 hours, and a fresh one for
        // record 1.
        QVERIFY(s.DB.DoExecNonQuery(
            "update t_001_Sum_Gone set GoneAt=dateadd(-25 hour to GoneAt) where SumID=2"));
    }
    // The third start finds the newest structure and still has to tidy up, so this work does not
    // depend on an upgrade.
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    // Transaction numbers grow, so a stamp from the past must be smaller than the number of the
    // transaction that asks. The 1000000000 set above would be far beyond it.
    const qint64 now = scalar(s.DB, "select current_transaction from rdb$database");
    QVERIFY(scalar(s.DB, "select ChangeTx from t_001_Sum where SumID=3") < now);
    QVERIFY(scalar(s.DB, "select ValueTx from t_001_Sum where SumID=3") < now);
    // The entry older than a day is gone and the fresh one is kept. Deleting both would hide a
    // recent delete from whoever reads the log.
    QCOMPARE(s.DB.DoSelect_StringList("select SumID from t_001_Sum_Gone"), QStringList{"1"});
}

void TestData::databaseWithoutUserInputsIsUpgradedAndKeepsThePages()
{
    // A file of the version before: the pages' inputs in row 1 of T_SYS only.
    {
        TDataSession s;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        // Takes away what the newer structure added: the table with each user's inputs, and the
        // column naming a record's creator.
        QVERIFY(ExecDdl(s.DB, "DROP TABLE T_SYS_USER"));
        QVERIFY(ExecDdl(s.DB, "ALTER TABLE T_001_SUM DROP CREATOR"));
        s.DB.AddInParam("SumID", 1);
        s.DB.AddInParam("Kind", 1);
        QVERIFY(s.DB.DoInsert("t_001_Sum"));
        // Puts an input into row 1 of T_SYS, the place the older structure has for it. It must
        // still be on the page after the upgrade.
        s.DB.AddInParam("Sum1_InputValuesText", "1\r\n2");
        QVERIFY(s.DB.DoUpdate("t_Sys", "ID", 1));
        s.DB.CommitTrans();
        QVERIFY(!TDatabaseUpdate::IsNewestStruct(s.DB));
    }
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    QVERIFY(s.Reopened);
    QVERIFY(TDatabaseUpdate::IsNewestStruct(s.DB));
    // The text reaches the page through row 1, because the new table is still empty, as the next
    // check shows.
    QCOMPARE(s.Sys.Sum1_InputValuesText, QString("1\r\n2"));
    QCOMPARE(s.DB.GetRecordCount_ByTableName("T_SYS_USER", -1), 0); // made on the first save
    // The record saved before names nobody; a new one its creator.
    TSumRecord old;
    QVERIFY(old.Load_ByID(s.DB, 1));
    QCOMPARE(old.Creator, QString());
    // MakeSum leaves Creator alone. The insert fills it in, as the record read back shows.
    TSumRecord added = MakeSum(1, "new", 1);
    QVERIFY(added.DB_Insert(s.DB));
    TSumRecord loaded;
    QVERIFY(loaded.Load_ByID(s.DB, added.SumID));
    QCOMPARE(loaded.Creator, TxCurrentUser::Creator());
}

// The inputs belong to a pair of user and computer. A page that such a pair has never saved shows
// what row 1 of T_SYS holds.
void TestData::pageInputs_eachUserHasTheirOwn()
{
    {
        TDataSession s;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        // What an older version left for everybody.
        s.DB.AddInParam("Sum3_InputValuesText", "RowCount=1\r\n1@旧=1\r\n");
        QVERIFY(s.DB.DoUpdate("t_Sys", "ID", 1));
        s.DB.CommitTrans();
    }
    // Anna saves her memo; Ben, on another computer, his grid.
    for (const auto& [user, pc, page, text] :
         {std::tuple{"anna", "kasse", 1, "anna's memo"},
          std::tuple{"ben", "buero", 2, "ben's grid"},
          std::tuple{"anna", "kasse", 1, "anna's second memo"}}) {
        // Each round is a program start of its own. User and computer are set before Start,
        // because that is when the inputs for them are read.
        TDataSession s;
        s.Sys.UserName = user;
        s.Sys.PCName = pc;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        QString& field = page == 1 ? s.Sys.Sum1_InputValuesText : s.Sys.Sum2_InputValuesText;
        field = QString::fromUtf8(text);
        // Saves the one page. Anna's second round has to change her row and not add another.
        QVERIFY(s.Sys.SaveToDB_001_Sum_InputValuesText(s.DB, page));
    }
    // Starts as the given user on the given computer and returns the three pages, so one
    // comparison shows both what is their own and what comes from the shared row.
    const auto load = [this](const char* AUser, const char* APc) {
        TDataSession s;
        s.Sys.UserName = AUser;
        s.Sys.PCName = APc;
        s.Start(DbPath());
        return QStringList{s.Sys.Sum1_InputValuesText, s.Sys.Sum2_InputValuesText,
                           s.Sys.Sum3_InputValuesText};
    };
    const QString old = "RowCount=1\r\n1@旧=1\r\n";
    // Anna already has a row of her own and still sees the old third page, which she never saved.
    // Her second memo has replaced the first, and nothing of Ben's shows.
    QCOMPARE(load("anna", "kasse"), (QStringList{"anna's second memo", "", old}));
    QCOMPARE(load("ben", "buero"), (QStringList{"", "ben's grid", old}));
    // Anna at another computer, and a new user, start from what was left for everybody.
    QCOMPARE(load("anna", "buero"), (QStringList{"", "", old}));
    QCOMPARE(load("carl", "kasse"), (QStringList{"", "", old}));
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    // Two rows for three saves, one for Anna at kasse and one for Ben at buero. Loading alone, as
    // for carl, makes none.
    QCOMPARE(s.DB.GetRecordCount_ByTableName("T_SYS_USER", -1), 2);
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_Sys", -1), 1);
}

// Runs a small script in which every statement but the comment line shows one rule. The table list
// afterwards tells which of them ran.
void TestData::alterScriptPrefixes()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    const QString script = "// a comment line\r\n"
                           "2:CREATE TABLE T_SYS (ID INTEGER)\r\n---\r\n"
                           "2:create table T_NEW1 (ID INTEGER)\r\n---\r\n"
                           "1:CREATE TABLE T_SKIPPED (ID INTEGER)\r\n---\r\n"
                           "7:CREATE TABLE T_UNKNOWN (ID INTEGER)\r\n---\r\n"
                           "CREATE TABLE T_NEW2 (ID INTEGER) // trailing comment\r\n---\r\n"
                           "THIS IS NO STATEMENT\r\n";
    // The separator is passed in, so statements may span lines. The result is true although the
    // last entry is no SQL at all, so one bad statement does not spoil the others.
    QVERIFY(TResSQL_FireDAC(s.DB.Connection(), script, "---").DoAlterStruct());
    TFdConnection& c = *s.DB.Connection();
    QVERIFY(DBHelper_TableExists(c, "t_new1"));
    QVERIFY(DBHelper_TableExists(c, "T_NEW2"));
    QVERIFY(!DBHelper_TableExists(c, "T_SKIPPED"));
    QVERIFY(!DBHelper_TableExists(c, "T_UNKNOWN"));
    // The script's first statement would have made a T_SYS with the column ID alone. This column
    // shows that the original table is still there.
    QVERIFY(DBHelper_FieldExists(c, "t_sys", "sum2_inputvaluestext"));
    QVERIFY(!DBHelper_FieldExists(c, "t_sys", "nothing"));
}

// Keys come from a sequence, which knows nothing of keys written by hand. The test puts such keys
// in its way and follows the sequence past them.
void TestData::keysComeFromTheSequenceAndPassTakenKeys()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    // GetNextKeyID looks at the stored keys, largest plus one, and takes nothing from the
    // sequence. The record below therefore still gets 1.
    QCOMPARE(s.DB.GetNextKeyID("t_001_Sum", "SumID"), 1);
    TSumRecord first = MakeSum(1, "一", 1);
    QVERIFY(first.DB_Insert(s.DB));
    QCOMPARE(first.SumID, 1);
    // Keys an older version took as MAX + 1 meanwhile.
    for (int id : {2, 7}) {
        s.DB.AddInParam("SumID", id);
        QVERIFY(s.DB.DoInsert("t_001_Sum"));
    }
    QCOMPARE(s.DB.GetNextKeyID("t_001_Sum", "SumID"), 8);
    QCOMPARE(s.DB.GetMaxKeyID("t_001_Sum", "SumID"), 7);
    // Over several tables, the largest; a table that cannot be read counts as empty.
    QCOMPARE(s.DB.GetNextKeyID("t_001_Sum,no_such_table", "SumID"), 8);
    QCOMPARE(s.DB.GetNextKeyID("t_Sys;t_001_Sum", "SumID"), 8);
    // Restricted to records with Kind 1. Only the record with key 1 has it, since 2 and 7 were
    // saved without a kind, so the answer is 2 and not 8.
    QCOMPARE(s.DB.GetNextKeyID("t_001_Sum", "SumID", 1, "Kind"), 2);
    // The sequence's 2 is taken: it moves past 7.
    s.DB.InsertKeyRetries = 0;
    TSumRecord next = MakeSum(1, "八", 8);
    QVERIFY(next.DB_Insert(s.DB));
    QCOMPARE(next.SumID, 8);
    // One retry was enough: after the collision on 2 the sequence jumps past the largest stored
    // key, instead of trying 3, 4 and so on.
    QCOMPARE(s.DB.InsertKeyRetries, 1);
    // A key deleted is never given again, the highest neither.
    QVERIFY(s.DB.DoDelete("t_001_Sum", "SumID", 8));
    TSumRecord again = MakeSum(2, "again", 0);
    QVERIFY(again.DB_Insert(s.DB));
    // With 8 deleted the largest stored key is 7, and counting from there would give 8 again. The
    // sequence already stands at 8 and gives 9.
    QCOMPARE(again.SumID, 9);
    QCOMPARE(s.DB.InsertKeyRetries, 1);
}

void TestData::keySequence_upgradeSetsItPastTheStoredKeys_data()
{
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QList<int>>("stored");
    // The key the first save after the upgrade must get: the largest stored key plus one, whatever
    // the order and the gaps. For 2, 40, 7 that is 41.
    QTest::addColumn<int>("next");
    QTest::newRow("no records, local file") << false << QList<int>{} << 1;
    QTest::newRow("keys 1 to 3, local file") << false << QList<int>{1, 2, 3} << 4;
    QTest::newRow("keys with gaps, local file") << false << QList<int>{2, 40, 7} << 41;
    QTest::newRow("keys with gaps, shared server") << true << QList<int>{2, 40, 7} << 41;
}

void TestData::keySequence_upgradeSetsItPastTheStoredKeys()
{
    QFETCH(bool, shared);
    QFETCH(QList<int>, stored);
    QFETCH(int, next);
    TTestFirebirdServer server;
    // On the server, StartWithDatabase puts the database's path there into this variable.
    QString path = DbPath();
    if (shared) {
        const QString why = server.StartWithDatabase("upgrade.fdb", path);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    // A start as the program makes it, on the file or on the server.
    const auto start = [&](TDataSession& ASession) {
        if (!shared)
            return ASession.Start(path);
        ASession.DB.BindConnection(&ASession.Dm.FDConnection1, &ASession.Dm.FDTransaction1);
        return TDatabaseStartup::RunOnServer(ASession.DB, ServerOf(server, path), ASession.Sys,
                                             false);
    };
    {
        // A database of the version before: keys MAX + 1, no sequence.
        TDataSession s;
        QCOMPARE(start(s), TDatabaseStartResult::dsOK);
        // Without the sequence the database looks like one of the older structure. The records are
        // then saved with keys given by hand, in the order of the row.
        QVERIFY(ExecDdl(s.DB, "DROP SEQUENCE GEN_T_001_SUM_SUMID"));
        for (int id : stored) {
            s.DB.AddInParam("SumID", id);
            s.DB.AddInParam("Title", QString::number(id));
            QVERIFY(s.DB.DoInsert("t_001_Sum"));
        }
        QVERIFY(!TDatabaseUpdate::IsNewestStruct(s.DB));
    }
    TDataSession s;
    QCOMPARE(start(s), TDatabaseStartResult::dsOK);
    QVERIFY(TDatabaseUpdate::IsNewestStruct(s.DB));
    // Returns false because the start has already done this step. Running it again could only
    // disturb a sequence in use.
    QVERIFY(!TDatabaseUpdate::AlterStructure_005(s.DB)); // once only
    TSumRecord sum = MakeSum(1, "new", 1);
    QVERIFY(sum.DB_Insert(s.DB));
    QCOMPARE(sum.SumID, next);
    // No retry, so the upgrade itself moved the sequence. A sequence starting at 1 would have come
    // to the same key after a collision, and only this counter shows the difference.
    QCOMPARE(s.DB.InsertKeyRetries, 0);
    // The stored records keep their keys.
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), stored.size() + 1);
    for (int id : stored)
        QCOMPARE(s.DB.DoSelect_ScalarStr("select Title from t_001_Sum", "SumID", id),
                 QString::number(id));
    // An older version still running saves MAX + 1, the key the sequence
    // gives next: the save here goes past it.
    s.DB.AddInParam("SumID", next + 1);
    QVERIFY(s.DB.DoInsert("t_001_Sum"));
    TSumRecord after = MakeSum(1, "after", 2);
    QVERIFY(after.DB_Insert(s.DB));
    // The sequence stands at next and gives next + 1, which has just been taken. With stored keys
    // up to 40, the three records get 41, 42 and 43.
    QCOMPARE(after.SumID, next + 2);
    QCOMPARE(s.DB.InsertKeyRetries, 1);
}

void TestData::insertWithNewKeyPutsKeyLastAndTriesOnce()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    s.DB.Executed.clear();
    // The caller's 999 must not be used: the insert replaces it with the new key and puts that
    // parameter last.
    s.DB.AddInParam("SumID", 999);
    s.DB.AddInParam("Kind", 3);
    // t_Sys has no SumID column: a table that cannot be read counts as empty.
    QCOMPARE(s.DB.DoInsert_ReturnNewNextID("t_001_Sum", "SumID", "t_Sys | "), 1);
    QCOMPARE(s.DB.Executed,
             QStringList({"Insert Into t_001_Sum(Kind,SumID) Values(:Kind,:SumID)\r\n"}));
    // The statement and its parameters are gone after the insert, so they cannot slip into the
    // next one.
    QCOMPARE(s.DB.GetSqlText(), QString());
    QCOMPARE(s.DB.Params().Count(), 0);
    QCOMPARE(s.DB.DoSelect_ScalarInt("select Kind from t_001_Sum", "SumID", 1), 3);
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", "SumID", 999), 0);

    // A failing insert (unknown column) gives 0 after exactly one attempt.
    s.DB.Executed.clear();
    s.DB.AddInParam("NoSuchColumn", 1);
    QCOMPARE(s.DB.DoInsert_ReturnNewNextID("t_001_Sum", "SumID", ""), 0);
    // A further attempt is for taken keys. An unknown column would fail with any key, so the
    // insert gives up at once.
    QCOMPARE(s.DB.Executed.size(), 1);
    QVERIFY(!s.DB.LastExceptionMessage.isEmpty());
    QCOMPARE(s.DB.GetSqlText(), QString());
}

void TestData::bindingByType_data()
{
    QTest::addColumn<QString>("column");
    // Picks the call that binds the value, since a memo and a stream have methods of their own.
    QTest::addColumn<int>("kind"); // 0 variant, 1 memo, 2 stream
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    const QDateTime when(QDate(2025, 12, 31), QTime(23, 59, 58));
    const QString chinese = "墨桐·求和计算器，合计：１２３";
    QTest::newRow("integer") << "N_INT" << 0 << QVariant(-42) << QVariant(-42);
    QTest::newRow("double") << "N_DOUBLE" << 0 << QVariant(1234.5) << QVariant(1234.5);
    QTest::newRow("date-time") << "T_STAMP" << 0 << QVariant(when) << QVariant(when);
    QTest::newRow("date") << "T_STAMP" << 0 << QVariant(when.date())
                          << QVariant(when.date().startOfDay());
    // A number for a column named …DateTime counts days from 1899-12-30.
    QTest::newRow("days for a DateTime column")
        << "CreationDateTime" << 0 << QVariant(2.5)
        << QVariant(QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    // Ten characters fill the column exactly, so nothing may be cut, although they take 30 bytes
    // in UTF-8.
    QTest::newRow("Chinese in VARCHAR")
        << "S_VARCHAR" << 0 << QVariant(chinese.left(10)) << QVariant(chinese.left(10));
    QTest::newRow("longer text is cut to the column")
        << "S_VARCHAR" << 0 << QVariant(chinese) << QVariant(chinese.left(10));
    // Nine characters and a pair make eleven QChars but ten characters, which fit. The cut must
    // count characters: cutting after ten QChars would leave half a pair.
    QTest::newRow("cut never splits a pair")
        << "S_VARCHAR" << 0
        << QVariant(QString("一二三四五六七八九") + QString::fromUtf8("\xF0\x9F\x98\x80") + "尾")
        << QVariant(QString("一二三四五六七八九") + QString::fromUtf8("\xF0\x9F\x98\x80"));
    QTest::newRow("Chinese in text blob")
        << "M_TEXT" << 0 << QVariant(chinese + "\r\n第二行") << QVariant(chinese + "\r\n第二行");
    QTest::newRow("memo into text blob") << "M_TEXT" << 1 << QVariant(chinese) << QVariant(chinese);
    // The invalid QVariant as expected value means that the column must be NULL, not an empty
    // text.
    QTest::newRow("empty memo is not bound") << "M_TEXT" << 1 << QVariant(QString()) << QVariant();
    // The length 6 keeps the leading NUL, at which the literal would otherwise end. The byte FF is
    // no valid UTF-8, so the value survives only if it is not treated as text.
    QTest::newRow("stream into binary blob")
        << "B_BIN" << 2 << QVariant(QByteArray("\x00\x01\xFFzip", 6))
        << QVariant(QByteArray("\x00\x01\xFFzip", 6));
    // The column is a SMALLINT, so true has to arrive as 1.
    QTest::newRow("boolean") << "F_BOOL" << 0 << QVariant(true) << QVariant(1);
}

void TestData::bindingByType()
{
    QFETCH(QString, column);
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    // The quoted names are domains the template brings along, which is why the table is made in a
    // started database. They need the quotes because they begin with an underscore.
    s.DB.SetSqlText("CREATE TABLE T_TYPES (ID INTEGER NOT NULL PRIMARY KEY, N_INT INTEGER, "
                    "N_DOUBLE DOUBLE PRECISION, T_STAMP TIMESTAMP, CreationDateTime TIMESTAMP, "
                    "S_VARCHAR \"_VARCHAR_10\", M_TEXT \"_TEXT_0256\", B_BIN \"_BIN_1024\", "
                    "F_BOOL SMALLINT)");
    QCOMPARE(s.DB.ExecuteSql(true), 0);
    // Declared out here, not in the branch that uses it, so that it is still open when the insert
    // runs. For the other kinds it is never read.
    QBuffer stream;
    stream.setData(value.toByteArray());
    QVERIFY(stream.open(QIODevice::ReadOnly));
    s.DB.AddInParam("ID", 1);
    if (kind == 0)
        s.DB.AddInParam(column, value);
    else if (kind == 1)
        s.DB.AddInParam_Memo(column, value.toString());
    else
        s.DB.AddInParam_Stream(column, &stream);
    QVERIFY2(s.DB.DoInsert("T_TYPES"), qPrintable(s.DB.LastExceptionMessage));

    // A column name cannot be a parameter, so it is put into the text; the key is bound.
    const auto ds = s.DB.DoSelect_DataSet(QString("select %1 from T_TYPES").arg(column), "ID", 1);
    QVERIFY(ds->Active());
    QCOMPARE(ds->RecordCount(), 1);
    const QVariant got = ds->FieldValue(0);
    // The order of the branches matters. A missing value comes first, and M_TEXT has to come
    // before the branch for texts, because its raw value is bytes that need decoding.
    if (!expected.isValid())
        QVERIFY(got.isNull());
    else if (column == "M_TEXT")
        QCOMPARE(ds->FieldAsString(0), expected.toString()); // text blobs are UTF-8
    else if (expected.typeId() == QMetaType::QDateTime)
        QCOMPARE(got.toDateTime(), expected.toDateTime());
    else if (expected.typeId() == QMetaType::QByteArray)
        QCOMPARE(got.toByteArray(), expected.toByteArray());
    else if (expected.typeId() == QMetaType::QString)
        QCOMPARE(got.toString(), expected.toString());
    else if (expected.typeId() == QMetaType::Double)
        QCOMPARE(got.toDouble(), expected.toDouble());
    else
        QCOMPARE(got.toInt(), expected.toInt());
}

// The statement is written out by hand with three parameters, and the values bound to it match it
// only in part: one is missing, one is spelled differently and one does not occur.
void TestData::unboundAndUnknownParameters()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    s.DB.SetSqlText("Insert Into t_001_Sum(SumID, Title, Remark) Values(:SumID, :Title, :remark)");
    s.DB.AddInParam("SumID", 5);
    s.DB.AddInParam("REMARK", "说明");    // matched ignoring case
    s.DB.AddInParam("NotInStatement", 1); // ignored
    QVERIFY2(s.DB.DoInsert(), qPrintable(s.DB.LastExceptionMessage));
    QCOMPARE(s.DB.LastInsertRowCount, 1);
    TSumRecord sum;
    // Set to something so that an emptied title can be told from one that loading left alone.
    sum.Title = "old";
    QVERIFY(sum.Load_ByID(s.DB, 5));
    QCOMPARE(sum.Title, QString()); // the unbound :Title went in as NULL
    QCOMPARE(sum.Remark, QString("说明"));
    QVERIFY(s.DB.IsExistRecord_ByFieldNameValue("t_001_Sum", "Remark", "说明"));
    QVERIFY(s.DB.DoSelect_ExistRecord("t_001_Sum", "SumID", 5));
    QVERIFY(!s.DB.DoSelect_ExistRecord("t_001_Sum", "SumID", 6));
}

void TestData::refusedStatementKeepsBuffer_data()
{
    QTest::addColumn<bool>("isUpdate");
    QTest::newRow("update without where") << true;
    QTest::newRow("delete without where") << false;
}

// An update or delete without a condition would hit every record, so it is stopped before it gets
// to the engine, with a message.
void TestData::refusedStatementKeepsBuffer()
{
    QFETCH(bool, isUpdate);
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    TSumRecord sum = MakeSum(1, "keep", 5);
    QVERIFY(sum.DB_Insert(s.DB));
    s.DB.Executed.clear();
    bool ok;
    if (isUpdate) {
        s.DB.AddInParam("Title", "changed");
        ok = s.DB.DoUpdate("t_001_Sum");
    } else {
        ok = s.DB.DoDelete("t_001_Sum");
    }
    QVERIFY(!ok);
    QCOMPARE(FMsgs->Shown.size(), 1);
    QCOMPARE(FMsgs->Shown.at(0).Text, isUpdate ? QString("Update语句中Where条件不能为空")
                                               : QString("Delete语句中Where条件不能为空"));
    QCOMPARE(FMsgs->Shown.at(0).Flag, 16);
    // Nothing ran, and the refused statement is still in the buffer.
    QCOMPARE(s.DB.GetSqlText(), isUpdate ? QString("Update t_001_Sum Set Title=:Title \r\n")
                                         : QString("delete from t_001_Sum \r\n"));
    QCOMPARE(s.DB.Params().Count(), isUpdate ? 1 : 0);
    // Needed because the refusal leaves text and parameters in place. The next statement would
    // otherwise be added to them.
    s.DB.ClearSqlTextAndParams();
    TSumRecord check;
    // The first record of a fresh database has key 1.
    QVERIFY(check.Load_ByID(s.DB, 1));
    QCOMPARE(check.Title, QString("keep"));
    // "where 1=1" passes: every row goes.
    QVERIFY(s.DB.DoDeleteAllRecords("t_001_Sum"));
    QCOMPARE(s.DB.LastDeleteRowCount, 1);
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 0);
}

void TestData::nullColumnsReadAsEmptyValues()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    // The key alone is given, so every other column without a default is NULL.
    s.DB.AddInParam("SumID", 3);
    QVERIFY(s.DB.DoInsert("t_001_Sum"));
    // The members are filled first, so a value that loading fails to reset would still be there to
    // see.
    TSumRecord sum = MakeSum(2, "before", 9);
    sum.SumQty = 4;
    QVERIFY(sum.Load_ByID(s.DB, 3));
    QCOMPARE(sum.SumID, 3);
    QCOMPARE(sum.Kind, 0);
    QCOMPARE(sum.Title, QString());
    QCOMPARE(sum.InputValuesText, QString());
    QCOMPARE(sum.NumberCount, 0);
    QCOMPARE(sum.SumQty, 0.0);
    // An empty date column reads as the program's zero time and not as an invalid QDateTime.
    QCOMPARE(sum.CreationDateTime, TxDateTime::ZeroDateTime());
    // A key that is not there leaves the object alone.
    sum.Title = "mine";
    QVERIFY(!sum.Load_ByID(s.DB, 4));
    QCOMPARE(sum.Title, QString("mine"));
}

void TestData::unreadableValueShowsMessageAndKeepsMember()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    // rdb$database has exactly one row, which makes it the usual table for selecting constants.
    // The column NumberCount gets a text here, where the record expects a whole number.
    const auto ds = s.DB.DoSelect_DataSet("select 7 as SumID, 'abc' as NumberCount, cast('甲' as "
                                          "varchar(5)) as Title from rdb$database");
    QVERIFY(ds->Active());
    TSumRecord sum;
    sum.NumberCount = 12;
    const QString names = sum.ReadFromDataset(*ds);
    // The names come in the order of the record's members, not of the select, where NumberCount
    // stands before Title. The unreadable field is listed too.
    QCOMPARE(names, QString("SumID,Title,NumberCount"));
    QCOMPARE(sum.NumberCount, 12);
    // One bad field does not stop the others from being read.
    QCOMPARE(sum.Title, QString("甲"));
    QCOMPARE(FMsgs->Shown.size(), 1);
    QCOMPARE(FMsgs->Shown.at(0).Caption, QString("读取DataSet记录时异常"));
    // The text has to lead the user to the record: its position among all rows, its key, and the
    // column with the value that could not be read.
    QVERIFY(FMsgs->Shown.at(0).Text.contains(
        "\r\n\r\n记录编号：1/1\r\n关键字段：SUMID=7\r\n问题字段：NUMBERCOUNT=abc"));
}

void TestData::openConnectionFailureNamesThePath_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing file") << "missing/none.fdb" << QByteArray();
    // Large enough to be taken for more than an empty file, but without the header of a database.
    QTest::newRow("foreign file") << "foreign.fdb" << QByteArray(40000, 'x');
}

// Opens each path twice: first silently, then with the message, whose layout is checked line by
// line.
void TestData::openConnectionFailureNamesThePath()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString path = FDir->filePath(fileName);
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    TDmDB dm;
    TAnyDB_Firedac_Firebird db;
    db.BindConnection(&dm.FDConnection1, &dm.FDTransaction1);
    db.SetConnectionParams_Local_UTF8(path);
    // With false the failure shows in the result alone. The caller decides whether the user hears
    // of it.
    QVERIFY(!db.OpenConnection(false));
    QVERIFY(FMsgs->Shown.isEmpty());
    QVERIFY(!db.OpenConnection(true));
    QCOMPARE(FMsgs->Shown.size(), 1);
    QCOMPARE(FMsgs->Shown.at(0).Caption, QString("数据库连接失败"));
    QCOMPARE(FMsgs->Shown.at(0).Flag, 16);
    const QStringList lines = FMsgs->Shown.at(0).Text.split("\r\n");
    QCOMPARE(lines.value(0), QString("数据库连接失败！"));
    QCOMPARE(lines.value(1), QString(49, '-'));
    QCOMPARE(lines.value(2), path);
    QVERIFY(!lines.value(4).isEmpty()); // the engine's own message
    // The message gives connection details, so the password must be kept out of it.
    QVERIFY(!FMsgs->Shown.at(0).Text.contains(TAnyDB_Firedac_Firebird::DefaultPassword()));
    QVERIFY(!db.IsConnected());
}

// Failures of statements show in return values and in LastExceptionMessage, without a message to
// the user. The text stays until a later failure replaces it, so it says something only after a
// call that failed.
void TestData::errorsStayInLastExceptionMessage()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    QCOMPARE(s.DB.ExecuteSql(true), -1); // an empty statement fails
    s.DB.SetSqlText("select * from no_such_table");
    const auto ds = s.DB.DoSelect_DataSet();
    QVERIFY(!ds->Active());
    const QString message = s.DB.LastExceptionMessage;
    QVERIFY(message.contains("NO_SUCH_TABLE", Qt::CaseInsensitive));
    // A failed select gives an empty value, which reads as 0. From the value alone it cannot be
    // told from a stored 0.
    QCOMPARE(s.DB.DoSelect_Scalar("select nothing from no_such_table").toInt(), 0);
    // A successful statement does not empty it.
    QCOMPARE(s.DB.DoSelect_ScalarInt("select count(*) from t_Sys"), 1);
    QVERIFY(!s.DB.LastExceptionMessage.isEmpty());
    QVERIFY(!s.DB.DoExecNonQuery("insert into no_such_table values (1)"));
    // The caller chooses the answer for a failed count, here -7. The count by a foreign key has no
    // such argument and gives 0.
    QCOMPARE(s.DB.GetRecordCount_ByTableName("no_such_table", -7), -7);
    QCOMPARE(s.DB.GetRecordCount_ByForeignID("no_such_table", "x", 1), 0);
    QVERIFY(FMsgs->Shown.isEmpty());
}

// Takes one record through insert, load, update and clear, and compares the statements word for
// word, so a member added to the record changes the texts expected here.
void TestData::sumRecordOperations()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    TSumRecord sum = MakeSum(3, QString(60, QChar(0x58A8)), 1234.5); // 60 × "墨"
    sum.SumQty = 7;
    s.DB.Executed.clear();
    QVERIFY(sum.DB_Insert(s.DB));
    QCOMPARE(sum.SumID, 1);
    // Members in declaration order, the new key last.
    QCOMPARE(s.DB.Executed.value(0),
             QString("Insert Into t_001_Sum(Kind,Title,InputValuesText,InputValuesDesc,"
                     "NumberCount,SumQty,SumValue,CreationDateTime,Remark,Creator,SumID) "
                     "Values(:Kind,:Title,:InputValuesText,:InputValuesDesc,:NumberCount,"
                     ":SumQty,:SumValue,:CreationDateTime,:Remark,:Creator,:SumID)\r\n"));
    TSumRecord loaded;
    QVERIFY(loaded.Load_ByID(s.DB, 1));
    // 60 characters went in and 50 are stored. A title that is too long is shortened instead of
    // failing the save.
    QCOMPARE(loaded.Title, QString(50, QChar(0x58A8))); // cut to the column
    QCOMPARE(loaded.InputValuesText, sum.InputValuesText);
    QCOMPARE(loaded.InputValuesDesc, sum.InputValuesDesc);
    QCOMPARE(loaded.SumQty, 7.0);
    QCOMPARE(loaded.SumValue, 1234.5);
    QCOMPARE(loaded.CreationDateTime, sum.CreationDateTime);
    QCOMPARE(loaded.Remark, QString("备注"));
    QCOMPARE(loaded.Creator, TxCurrentUser::Creator());

    // Another user's correction leaves the creator.
    loaded.Creator = "other@elsewhere";
    loaded.Title = "改过";
    loaded.SumValue = -1;
    s.DB.Executed.clear();
    QVERIFY(loaded.DB_Update_All(s.DB));
    QCOMPARE(
        s.DB.Executed.value(0),
        QString("Update t_001_Sum Set Kind=:Kind,Title=:Title,InputValuesText=:InputValuesText,"
                "InputValuesDesc=:InputValuesDesc,NumberCount=:NumberCount,SumQty=:SumQty,"
                "SumValue=:SumValue,CreationDateTime=:CreationDateTime,Remark=:Remark \r\n"
                " where SumID=:SumID\r\n"));
    QCOMPARE(s.DB.LastUpdateRowCount, 1);
    TSumRecord again;
    QVERIFY(again.Load_ByID(s.DB, 1));
    QCOMPARE(again.Title, QString("改过"));
    QCOMPARE(again.SumValue, -1.0);
    QCOMPARE(again.Creator, TxCurrentUser::Creator());

    // Updating a row that was deleted meanwhile reports success and changes nothing.
    QVERIFY(s.DB.DoDelete("t_001_Sum", "SumID", 1));
    // A missing row is no error for the engine, so a caller who needs to know has to look at
    // LastUpdateRowCount.
    QVERIFY(again.DB_Update_All(s.DB));
    QCOMPARE(s.DB.LastUpdateRowCount, 0);
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 0);

    // Clear empties the key and what belongs to the sum, and leaves title, kind and remark as they
    // were.
    again.Clear();
    QCOMPARE(again.SumID, 0);
    QCOMPARE(again.InputValuesText, QString());
    QCOMPARE(again.NumberCount, 0);
    QCOMPARE(again.SumValue, 0.0);
    QCOMPARE(again.Title, QString("改过"));
    QCOMPARE(again.Kind, 3);
    QCOMPARE(again.Remark, QString("备注"));

    // Through the program-wide AnyDB.
    TAnyDB::SetGlobal(&s.DB);
    TSumRecord viaGlobal = MakeSum(1, "global", 1);
    QVERIFY(viaGlobal.DB_Insert());
    QVERIFY(viaGlobal.Load_ByID(viaGlobal.SumID));
    TAnyDB::SetGlobal(nullptr);
    QVERIFY(!viaGlobal.Load_ByID(viaGlobal.SumID));
}

void TestData::lastRecordOfKind()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    // The four records get the keys 1 to 4 in this order, so the last one of kind 2 has key 2 and
    // the last one of kind 3 has key 4.
    for (int kind : {2, 2, 1, 3}) {
        TSumRecord sum = MakeSum(kind, QString("kind %1").arg(kind), kind);
        QVERIFY(sum.DB_Insert(s.DB));
    }
    TSumRecord last;
    QVERIFY(last.Load_LastRecord(s.DB, 2));
    QCOMPARE(last.SumID, 2);
    QCOMPARE(last.Kind, 2);
    QVERIFY(last.Load_LastRecord(s.DB, 3));
    QCOMPARE(last.SumID, 4);
    last.Title = "mine";
    // No record has this kind. The result is false and the object keeps what it held, as with a
    // key that does not exist.
    QVERIFY(!last.Load_LastRecord(s.DB, 9));
    QCOMPARE(last.Title, QString("mine"));
    QCOMPARE(s.DB.GetSqlText(), QString());
}

void TestData::systemRecordPages()
{
    {
        TDataSession s;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        s.Sys.Sum2_InputValuesText = "RowCount=1\r\n1@午餐=12.5\r\n";
        QVERIFY(s.Sys.SaveToDB_001_Sum_InputValuesText(s.DB, 2)); // the user's row made
        s.Sys.Sum2_InputValuesText += "2@水=2\r\n";
        QVERIFY(s.Sys.SaveToDB_001_Sum_InputValuesText(s.DB, 2)); // and changed
        QCOMPARE(s.DB.LastUpdateRowCount, 1);
        // There are three pages, so a save for a fourth is refused.
        QVERIFY(!s.Sys.SaveToDB_001_Sum_InputValuesText(s.DB, 4));
        QVERIFY(!s.Sys.DB_InsertDefaultRecord_ID_1(s.DB)); // row 1 exists already
    }
    // A second start, to see that the inputs come from the database and not from the object that
    // saved them.
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    QCOMPARE(s.Sys.ID, 1);
    QCOMPARE(s.Sys.Sum2_InputValuesText, QString("RowCount=1\r\n1@午餐=12.5\r\n2@水=2\r\n"));
    QCOMPARE(s.Sys.Sum1_InputValuesText, QString());
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_Sys", -1), 1);
    QCOMPARE(s.DB.GetRecordCount_ByTableName("T_SYS_USER", -1), 1);
}

// Goes through the ways a transaction can end: rolled back, committed, and still open when the
// connection closes.
void TestData::transactions()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    s.DB.BeginTrans();
    QVERIFY(s.DB.Transaction()->Active());
    TSumRecord a = MakeSum(1, "rolled back", 1);
    QVERIFY(a.DB_Insert(s.DB));
    s.DB.RollbackTrans();
    // The insert had reported success, and still nothing of it may be left after the rollback.
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 0);
    s.DB.BeginTrans();
    TSumRecord b = MakeSum(1, "committed", 1);
    QVERIFY(b.DB_Insert(s.DB));
    s.DB.EndTrans(true);
    QVERIFY(!s.DB.Transaction()->Active());
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 1);
    // Closing commits an open transaction.
    s.DB.BeginTrans();
    TSumRecord c = MakeSum(1, "closed", 1);
    QVERIFY(c.DB_Insert(s.DB));
    // The record must survive the closing, so the count after reopening is 2.
    QVERIFY(s.DB.CloseConnection());
    QVERIFY(s.DB.ReopenConnection());
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", -1), 2);
    const QDateTime now = s.DB.GetServerDateTime();
    // The engine runs on the same computer, so its clock and Qt's should agree; two minutes leave
    // room for a slow machine.
    QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 120);
}

void TestData::scalarsAndLists()
{
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    // The sums are 1.25, 2.5 and 2.5, together 6.25. A double holds all of them exactly, so
    // comparing for equality is sound.
    for (int kind : {1, 2, 2}) {
        TSumRecord sum = MakeSum(kind, QString("标题%1").arg(kind), kind * 1.25);
        QVERIFY(sum.DB_Insert(s.DB));
    }
    QCOMPARE(s.DB.DoSelect_ScalarFloat("select sum(SumValue) from t_001_Sum"), 6.25);
    QCOMPARE(s.DB.DoSelect_ScalarStr("select Title from t_001_Sum", "SumID", 1), QString("标题1"));
    // No record has key 99. The text for no row is "0" and not an empty one, so a caller cannot
    // tell it from a stored 0.
    QCOMPARE(s.DB.DoSelect_ScalarStr("select Title from t_001_Sum", "SumID", 99), QString("0"));
    QCOMPARE(s.DB.DoSelect_ScalarStr("select InputValuesText from t_001_Sum", "SumID", 1),
             QString("1\r\n2\r\n"));
    QCOMPARE(s.DB.DoSelect_ScalarDateTime("select CreationDateTime from t_001_Sum", "SumID", 2),
             QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    QCOMPARE(s.DB.DoSelect_IntegerList("select SumID from t_001_Sum order by SumID"),
             QList<int>({1, 2, 3}));
    TComboItems combo;
    // Two records share a title, so three rows give two entries.
    QCOMPARE(s.DB.DoSelect_FillComboBox_NoRepeat("select Title from t_001_Sum", combo, true), 2);
    QCOMPARE(
        s.DB.DoSelect_FillComboBox_ID_Text("select SumID, Title from t_001_Sum order by 1", combo),
        3);
    // The list keeps the key of each entry beside its text: the third entry belongs to the record
    // with key 3.
    QCOMPARE(combo.Objects.value(2), 3);
    QCOMPARE(combo.ItemIndex, 0);
    QVariant v1, v2;
    s.DB.SetSqlText("select Kind, Title from t_001_Sum");
    // Adds the condition to the statement already in the buffer, together with its value.
    s.DB.AddWhereParam("SumID", 3);
    QVERIFY(s.DB.DoSelect_ScalarVariant(v1, v2));
    QCOMPARE(v1.toInt(), 2);
    QCOMPARE(v2.toString(), QString("标题2"));
    QCOMPARE(s.DB.GetRecordCount_ByTableName("t_001_Sum", "Kind", 2), 2);
    // A caller's dataset, and a row appended to it with a new key.
    TFdQuery ds;
    // Opens the table's columns without any rows and starts a new row. Nothing reaches the
    // database before the row is posted.
    QVERIFY(s.DB.OpenDataSet_NoRecord_ThenAppend(ds, "t_001_Sum"));
    ds.SetFieldValue("Title", "追加");
    // The key is found at posting time. Three records exist, so the new one gets 4.
    QCOMPARE(s.DB.DoPost_ReturnNextID(ds, "t_001_Sum", "", "SumID"), 4);
    QVERIFY(s.DB.OpenDataSet_ByID(ds, "t_001_Sum", 4, "SumID"));
    QCOMPARE(ds.FieldAsString(ds.FindField("title")), QString("追加"));
    QCOMPARE(ds.FieldByName("NumberCount").toInt(), 0);
    // The history grid's model, filled from the composed statement.
    QSqlQueryModel model;
    s.DB.SetSqlText("select SumID, Title from t_001_Sum");
    s.DB.AddWhereParam("Kind", 2);
    QVERIFY(s.DB.OpenDataSet(model));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("标题2"));
    QCOMPARE(s.DB.GetSqlText(), QString());
    QCOMPARE(s.DB.GetNextNo("t_001_Sum", "Creation", QDateTime(QDate(2026, 1, 2), QTime())),
             QString("202601020001")); // the table has no such columns: number 1
}

void TestData::postedRowTextsAreCutToTheColumn_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    const QString ink(QChar(0x58A8)); // "墨"
    QTest::newRow("title longer than its 50 characters")
        << "Title" << ink.repeated(60) << ink.repeated(50);
    QTest::newRow("description longer than its 200 characters")
        << "InputValuesDesc" << QString("a").repeated(201) << QString("a").repeated(200);
    QTest::newRow("remark within its column") << "Remark"
                                              << "备注"
                                              << "备注";
    QTest::newRow("text blob is not cut")
        << "InputValuesText" << ink.repeated(300) << ink.repeated(300);
}

// Takes the way of a dataset whose row is posted, not of an insert with parameters. Both have to
// shorten texts to the width of the column.
void TestData::postedRowTextsAreCutToTheColumn()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    TDataSession s;
    QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    TFdQuery ds;
    QVERIFY(s.DB.OpenDataSet_NoRecord_ThenAppend(ds, "t_001_Sum"));
    ds.SetFieldValue(column, text);
    QCOMPARE(s.DB.DoPost_ReturnNextID(ds, "t_001_Sum", "", "SumID"), 1);
    // The column name goes into the text because it cannot be bound. The value read here comes
    // from the table, not from the dataset.
    QCOMPARE(s.DB.DoSelect_ScalarStr(QString("select %1 from t_001_Sum").arg(column), "SumID", 1),
             stored);
    // The dataset holds what the table holds.
    QCOMPARE(ds.FieldAsString(ds.FindField(column)), stored);
}

// A tool that shares no code with the program reads the file, so an error the program makes both
// in writing and in reading would show.
void TestData::isqlOpensTheWrittenFile()
{
    {
        TDataSession s;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        TSumRecord sum = MakeSum(1, "午餐合计", 42);
        QVERIFY(sum.DB_Insert(s.DB));
    }
    QProcess isql;
    // With the character set given, isql prints the title as UTF-8, which the check below can then
    // find.
    isql.start(KITLET_ISQL, {"-q", "-ch", "UTF8", "-user", "SYSDBA", DbPath()});
    QVERIFY(isql.waitForStarted());
    isql.write("show tables;\nselect Title from t_001_Sum;\nquit;\n");
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(60000));
    const QString out = QString::fromUtf8(isql.readAllStandardOutput());
    QCOMPARE(isql.exitCode(), 0);
    for (const char* t : {"T_001_SUM", "T_SYS", "T_PSM_EXAM", "T_PSM_STUDENT"})
        QVERIFY2(out.contains(t), qPrintable(out));
    QVERIFY2(out.contains("午餐合计"), qPrintable(out));
}

void TestData::twoProcessesSaveIntoOneDatabaseWithoutKeyCollisions_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("local file") << false;
    QTest::newRow("shared server") << true;
}

// Starts this program twice as a saving process, both on one database, and afterwards counts what
// arrived. The parent's own connection stays open throughout, as that of a third user would.
void TestData::twoProcessesSaveIntoOneDatabaseWithoutKeyCollisions()
{
    QFETCH(bool, shared);
    // The environment points the engine at the SuperClassic configuration.
    QVERIFY(!TFirebirdEnv::Prepare().isEmpty());
    TTestFirebirdServer server;
    TDataSession local;
    TServerSession remote;
    QString path = DbPath();
    QStringList where;
    if (shared) {
        const QString why = server.StartWithDatabase("together.fdb", path);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(remote.Start(server, path), TDatabaseStartResult::dsOK);
        where << QString::number(server.Port()) << server.Password();
    } else {
        QCOMPARE(local.Start(path), TDatabaseStartResult::dsOK);
    }
    // A connection of this process stays open while the others save; each
    // of them fails when a save of theirs had to try another key.
    TAnyDB_Firedac_Firebird& db = shared ? remote.DB : local.DB;
    const int count = 150;
    QProcess a, b;
    // The kind doubles as the process's mark, so that the records of each can be counted. Both are
    // started before either is waited for, otherwise they would not save side by side.
    for (auto [p, kind] : {std::pair<QProcess*, int>{&a, 1}, {&b, 2}}) {
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(
            QCoreApplication::applicationFilePath(),
            QStringList{"--insert-worker", path, QString::number(count), QString::number(kind)} +
                where);
    }
    for (QProcess* p : {&a, &b}) {
        // Five minutes each, since 150 saves per process can be slow on a busy machine.
        QVERIFY(p->waitForFinished(300000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    QCOMPARE(db.GetRecordCount_ByTableName("t_001_Sum", -1), 2 * count);
    QCOMPARE(db.GetRecordCount_ByTableName("t_001_Sum", "Kind", 1), count);
    QCOMPARE(db.DoSelect_ScalarInt("select count(distinct Title) from t_001_Sum"), 2 * count);
    // 300 records with the largest key 300 means that the keys run from 1 without a gap, so no
    // number of the sequence was lost or given twice.
    QCOMPARE(db.GetMaxKeyID("t_001_Sum", "SumID"), 2 * count);
}

void TestData::passwordComesFromTheEnvironment()
{
    // Asks a new process, since the setting is to be read from that process's own environment. A
    // null AEnv stands for a variable that is not set.
    const auto exitCodeWith = [](const QString& AEnv, const QString& AExpected) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed first, because the environment running the tests may have the variable itself.
        env.remove("KITLET_DB_PASSWORD");
        if (!AEnv.isNull())
            env.insert("KITLET_DB_PASSWORD", AEnv);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {"--password-is", AExpected});
        p.waitForFinished(30000);
        return p.exitCode();
    };
    QCOMPARE(exitCodeWith(QString(), "masterkey"), 0);
    QCOMPARE(exitCodeWith("s3cret", "s3cret"), 0);
    // The variable has to win over the built-in value, so the built-in one must no longer match:
    // status 3.
    QCOMPARE(exitCodeWith("s3cret", "masterkey"), 3);
}

// Engines like to install signal handlers of their own when they first attach. That can be seen
// only in a process that has not attached yet, so the check runs in a worker.
void TestData::attach_keepsTheProcessTerminationHandler()
{
    {
        // Makes the database file and lets go of it, so that the worker attaches to a finished
        // one.
        TSession s;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {"--signals-worker", DbPath()});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

// Run with "--signals-worker <file>": installs its own SIGTERM handler,
// attaches to the file (the engine's first attach in this process) and
// answers 0 when the handler is still the process's, 4 when the engine took it.
void TermHandlerOfWorker(int) {}

int RunSignalsWorker(const QString& APath)
{
    // The handler goes in before the first attach. In the other order it would simply replace
    // whatever the engine had installed, and the check would prove nothing.
    struct sigaction sa = {};
    sa.sa_handler = TermHandlerOfWorker;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    TSession session;
    if (session.Start(APath) != TDatabaseStartResult::dsOK)
        return 2;
    // Called without a new action, sigaction changes nothing and just reports the handler in
    // force.
    struct sigaction now = {};
    ::sigaction(SIGTERM, nullptr, &now);
    return now.sa_handler == TermHandlerOfWorker ? 0 : 4;
}

// Tries the neighbouring port first, then the right one, and asks the server itself how the
// connection was made.
void TestData::server_connectionOnItsPortIsEncrypted()
{
    TTestFirebirdServer server;
    QString path;
    const QString why = server.StartWithDatabase("shared.fdb", path);
    QVERIFY2(why.isEmpty(), qPrintable(why));

    TDmDB dm;
    TAnyDB_Firedac_Firebird db;
    db.BindConnection(&dm.FDConnection1, &dm.FDTransaction1);
    // The server's own port: a server on the default port would not do.
    db.SetConnectionParams_Remote("127.0.0.1", server.Port() + 1, "UTF8", server.Password(),
                                  "SYSDBA", path);
    // Fails only if the port is really used. A connection that fell back to some other server or
    // to the local engine would succeed here.
    QVERIFY(!db.OpenConnection(false));
    db.SetConnectionParams_Remote("127.0.0.1", server.Port(), "UTF8", server.Password(), "SYSDBA",
                                  path);
    QVERIFY2(db.OpenConnection(false), qPrintable(db.LastExceptionMessage));
    QCOMPARE(db.DoSelect_ScalarStr(
                 "select rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') from rdb$database"),
             QString("TRUE"));
    // An address of this form shows that the connection went over the network and not straight to
    // the file.
    QVERIFY(db.DoSelect_ScalarStr(
                  "select rdb$get_context('SYSTEM', 'CLIENT_ADDRESS') from rdb$database")
                .startsWith("127.0.0.1/"));
}

void TestData::server_withoutWireEncryptionIsRefused()
{
    // A server that does not encrypt gets no connection: sums and the
    // password never cross the network in clear.
    TTestFirebirdServer server;
    QString path; // made by isql, which is not held to the program's setting
    const QString why = server.StartWithDatabase("clear.fdb", path, "Disabled");
    QVERIFY2(why.isEmpty(), qPrintable(why));
    TDmDB dm;
    TAnyDB_Firedac_Firebird db;
    db.BindConnection(&dm.FDConnection1, &dm.FDTransaction1);
    db.SetConnectionParams_Remote("127.0.0.1", server.Port(), "UTF8", server.Password(), "SYSDBA",
                                  path);
    QVERIFY(!db.OpenConnection(false));
    // The reason counts as much as the failure: a wrong password or port would also give no
    // connection, so the text must speak of encryption.
    const QString error = dm.FDConnection1.LastErrorText();
    QVERIFY2(error.contains("encrypt", Qt::CaseInsensitive), qPrintable(error));
}

// The form is host or host/port. Blanks at the ends are dropped, ports run from 1 to 65535, and
// 3050 is left out when the address is written back.
void TestData::server_address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("address"); // as written back
    QTest::newRow("host") << "db.example" << true << "db.example" << 3050 << "db.example";
    QTest::newRow("host and port")
        << " 10.0.0.5/3051 " << true << "10.0.0.5" << 3051 << "10.0.0.5/3051";
    QTest::newRow("the default port") << "h/3050" << true << "h" << 3050 << "h";
    QTest::newRow("empty") << "" << false << "" << 3050 << "";
    QTest::newRow("port only") << "/3051" << false << "" << 3050 << "";
    QTest::newRow("port 0") << "h/0" << false << "" << 3050 << "";
    QTest::newRow("port too large") << "h/65536" << false << "" << 3050 << "";
    QTest::newRow("port no number") << "h/x" << false << "" << 3050 << "";
    QTest::newRow("a blank inside") << "my host" << false << "" << 3050 << "";
    QTest::newRow("a database path") << "h:/data/x.fdb" << false << "" << 3050 << "";
}

void TestData::server_address()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, address);
    // A fresh object, so the rows with a refused text show that Host stays empty and Port stays
    // 3050.
    TDatabaseServer s;
    QCOMPARE(s.SetAddress(text), valid);
    QCOMPARE(s.Host, host);
    QCOMPARE(s.Port, port);
    QCOMPARE(s.Address(), address);
}

void TestData::server_emptyDatabaseGetsTheTemplatesSchema()
{
    TTestFirebirdServer server;
    QString path;
    const QString why = server.StartWithDatabase("shared.fdb", path);
    QVERIFY2(why.isEmpty(), qPrintable(why));

    // The schema of a local file made from the template serves as the measure for the server's
    // database.
    QStringList local;
    {
        TSession s;
        QCOMPARE(s.Start(DbPath()), TDatabaseStartResult::dsOK);
        local = SchemaOf(s.DB);
    }
    // Guards the comparisons below, which two empty lists would pass as well.
    QVERIFY(local.size() > 20);
    for (int run = 0; run < 2; ++run) { // the second start finds the tables
        TDmDB dm;
        TAnyDB_Firedac_Firebird db;
        TSys sys;
        db.BindConnection(&dm.FDConnection1, &dm.FDTransaction1);
        QCOMPARE(TDatabaseStartup::RunOnServer(db, ServerOf(server, path), sys, false),
                 TDatabaseStartResult::dsOK);
        // The second round must find the same schema: a start that ran the statements again would
        // fail or add something.
        QCOMPARE(SchemaOf(db), local);
        QCOMPARE(sys.ID, 1);
        QCOMPARE(db.DoSelect_ScalarStr("select count(*) from T_SYS"), QString("1"));
    }
    QVERIFY(FMsgs->Shown.isEmpty());
}

// The counterpart of the foreign local file. On a server the program must also keep its tables out
// of a database that already belongs to something else.
void TestData::server_foreignDatabaseIsRefusedUntouched()
{
    TTestFirebirdServer server;
    QString path;
    const QString why = server.StartWithDatabase("other.fdb", path);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QString out;
    QVERIFY2(server.RunIsql(
                 "create table KUNDEN (NAME varchar(10));\ncommit;\n",
                 {"-user", "SYSDBA", "-password", server.Password(), server.Server() + ":" + path},
                 out),
             qPrintable(out));
    TDmDB dm;
    TAnyDB_Firedac_Firebird db;
    TSys sys;
    db.BindConnection(&dm.FDConnection1, &dm.FDTransaction1);
    const TDatabaseServer s = ServerOf(server, path);
    QCOMPARE(TDatabaseStartup::RunOnServer(db, s, sys, false),
             TDatabaseStartResult::dsForeignDatabase);
    QVERIFY(!db.IsConnected());
    QCOMPARE(FMsgs->Shown.size(), 1);
    QCOMPARE(FMsgs->Shown.at(0).Caption, QString("数据库不正确"));
    QVERIFY(FMsgs->Shown.at(0).Text.startsWith(server.Server() + ":" + path + "#13#10#13#10"));
    // Connects past the program's start, so that what is seen is what the refused start left
    // behind.
    db.SetConnectionParams_Remote("127.0.0.1", server.Port(), "UTF8", server.Password(), "SYSDBA",
                                  path);
    QVERIFY(db.OpenConnection(false));
    QCOMPARE(db.DoSelect_StringList("select trim(rdb$relation_name) from rdb$relations "
                                    "where coalesce(rdb$system_flag, 0) = 0"),
             QStringList{"KUNDEN"});
}

// The server goes away between two saves. The first save after that fails and marks the connection
// as lost, and the next one connects again by itself, without the caller opening anything.
void TestData::server_lostConnectionFailsTheSaveAndTheNextReconnects()
{
    TTestFirebirdServer server;
    QString path;
    const QString why = server.StartWithDatabase("shared.fdb", path);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    TServerSession s;
    QCOMPARE(s.Start(server, path), TDatabaseStartResult::dsOK);
    TDmDB& dm = s.Dm;
    TAnyDB_Firedac_Firebird& db = s.DB;
    TSumRecord first = MakeSum(1, "before", 1);
    QVERIFY(first.DB_Insert(db));

    server.Stop();
    TSumRecord lost = MakeSum(1, "while stopped", 2);
    // The save is not kept for later: its title is missing from the list at the end, and the
    // caller has to save again.
    QVERIFY(!lost.DB_Insert(db));
    QVERIFY(!db.LastExceptionMessage.isEmpty());
    QVERIFY(dm.FDConnection1.IsLost());

    const QString restarted = server.Restart();
    QVERIFY2(restarted.isEmpty(), qPrintable(restarted));
    // The server runs again, but the connection is still marked as lost. This save has to notice
    // that and renew it before it inserts.
    TSumRecord after = MakeSum(1, "after", 3);
    QVERIFY2(after.DB_Insert(db), qPrintable(db.LastExceptionMessage));
    QVERIFY(!dm.FDConnection1.IsLost());
    QCOMPARE(db.DoSelect_StringList("select Title from T_001_SUM order by SumID"),
             (QStringList{"before", "after"}));
}

void TestData::server_busyRecordWaitsThenReports_data()
{
    // The other transaction holds the record for 800 ms. The second row's 300 ms would end the
    // wait too early, so that row passes only if the limit is really lifted for the statement.
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<bool>("unlimited");
    QTest::newRow("within the limit") << 0 << false;
    QTest::newRow("a statement without the limit") << 300 << true;
}

// Two connections change the same record. Ours has to wait until the other transaction ends and
// must then be refused, because a commit has changed the record underneath it.
void TestData::server_busyRecordWaitsThenReports()
{
    QFETCH(int, limitMs);
    QFETCH(bool, unlimited);
    const TLockWaitOverride limit(limitMs);
    TTestFirebirdServer server;
    QString path;
    const QString why = server.StartWithDatabase("busy.fdb", path);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    TServerSession s;
    QCOMPARE(s.Start(server, path), TDatabaseStartResult::dsOK);
    TAnyDB_Firedac_Firebird& db = s.DB;
    TSumRecord sum = MakeSum(1, "original", 1);
    QVERIFY(sum.DB_Insert(db));

    // Another user's program holds the record in an open transaction.
    QSemaphore changed;
    // Set just before the commit: the engine lets our update go as soon as
    // the commit frees the record, which can be before CommitTrans returns.
    QAtomicInt committing = 0;
    // The thread makes its own connection, since a Qt database connection may be used only in the
    // thread that created it.
    std::thread other([&] {
        TDmDB otherDm;
        TAnyDB_Firedac_Firebird otherDb;
        otherDb.BindConnection(&otherDm.FDConnection1, &otherDm.FDTransaction1);
        otherDb.SetConnectionParams_Remote("127.0.0.1", server.Port(), "UTF8", server.Password(),
                                           "SYSDBA", path);
        otherDb.OpenConnection(false);
        otherDb.BeginTrans();
        otherDb.ClearSqlTextAndParams();
        otherDb.AddInParam("Title", "theirs");
        otherDb.DoUpdate("t_001_Sum", "SumID", sum.SumID);
        // Released after the update, so that the record is already locked when the test goes on to
        // its own update.
        changed.release();
        QThread::msleep(800);
        committing = 1;
        otherDb.CommitTrans();
        otherDb.CloseConnection();
    });
    changed.acquire();
    db.ClearSqlTextAndParams();
    db.AddInParam("Title", "mine");
    // An optional, so that the lifted limit covers just the one update: it starts before it and
    // ends right after it.
    std::optional<TLockWaitUnlimited> longChange;
    if (unlimited)
        longChange.emplace(db);
    const bool mine = db.DoUpdate("t_001_Sum", "SumID", sum.SumID);
    longChange.reset();
    QVERIFY(db.LockWaitLimited);
    // It waited for the other transaction to end, then was refused.
    const int committedMeanwhile = committing;
    // The flag was copied before this join. After it the flag is 1 in any case and would say
    // nothing about whether our update had waited.
    other.join();
    QCOMPARE(committedMeanwhile, 1);
    QVERIFY(!mine);
    QVERIFY2(TAnyDB::IsBusyRecordError(db.LastExceptionMessage),
             qPrintable(db.LastExceptionMessage));
    // The refused update has left no trace: the record holds what the other transaction committed.
    QCOMPARE(db.DoSelect_StringList("select Title from t_001_Sum"), QStringList{"theirs"});
}

void TestData::save_keyAnOpenTransactionHoldsIsPassedBy_data()
{
    QTest::addColumn<bool>("shared");
    // Whether the database has the key sequence. Both ways of finding a key must cope with one
    // that is taken but not yet visible.
    QTest::addColumn<bool>("sequence");
    QTest::newRow("local file") << false << true;
    QTest::newRow("shared server") << true << true;
    // A database the upgrade could not give the key sequence: MAX + 1.
    QTest::newRow("local file without the sequence") << false << false;
    QTest::newRow("shared server without the sequence") << true << false;
}

// Another connection holds a record with the next key in an open transaction. Our save cannot see
// that record, runs into its key, waits for the short limit and must then go on with a later key.
void TestData::save_keyAnOpenTransactionHoldsIsPassedBy()
{
    QFETCH(bool, shared);
    QFETCH(bool, sequence);
    TTestFirebirdServer server;
    TDataSession local;
    TServerSession remote;
    QString path = DbPath();
    if (shared) {
        const QString why = server.StartWithDatabase("held-key.fdb", path);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(remote.Start(server, path), TDatabaseStartResult::dsOK);
    } else {
        QCOMPARE(local.Start(path), TDatabaseStartResult::dsOK);
    }
    TAnyDB_Firedac_Firebird& db = shared ? remote.DB : local.DB;
    // Without the sequence the save falls back to the largest visible key plus one. The other
    // transaction's record is not visible, so both ways arrive at the held key first.
    if (!sequence)
        QVERIFY(ExecDdl(db, "DROP SEQUENCE GEN_T_001_SUM_SUMID"));
    TSumRecord first = MakeSum(1, "first", 1);
    QVERIFY(first.DB_Insert(db));

    // An older version of the program saves with the key MAX + 1 and keeps
    // its transaction open until the save here has ended.
    const int theirKey = first.SumID + 1;
    // held tells the test that the other insert is done, and release lets the other transaction
    // end. Together they fix the order, so nothing depends on timing.
    QSemaphore held, release;
    QAtomicInt theirsHeld = 0, releasedHere = 0;
    std::thread other([&] {
        TDmDB otherDm;
        TAnyDB_Firedac_Firebird otherDb;
        otherDb.BindConnection(&otherDm.FDConnection1, &otherDm.FDTransaction1);
        if (shared)
            otherDb.SetConnectionParams_Remote("127.0.0.1", server.Port(), "UTF8",
                                               server.Password(), "SYSDBA", path);
        else
            otherDb.SetConnectionParams_Local_UTF8(path);
        if (otherDb.OpenConnection(false)) {
            otherDb.BeginTrans();
            otherDb.AddInParam("SumID", theirKey);
            otherDb.AddInParam("Kind", 1);
            otherDb.AddInParam("Title", "theirs");
            theirsHeld = otherDb.DoInsert("t_001_Sum") ? 1 : 0;
        }
        // Outside the if on purpose: the test waits for it without a time limit and would hang if
        // the other connection failed to open.
        held.release();
        // The result is 1 only if our save ended within the 30 seconds. After a timeout the other
        // transaction would have committed on its own and the test would have proved nothing.
        releasedHere = release.tryAcquire(1, 30000) ? 1 : 0;
        otherDb.CommitTrans();
        otherDb.CloseConnection();
    });
    held.acquire();
    // Much shorter than the 30 seconds the other transaction may last, so that the save gives up
    // on the held key while it is still held.
    const TLockWaitOverride limit(300);
    TSumRecord mine = MakeSum(1, "mine", 2);
    const bool saved = mine.DB_Insert(db);
    release.release();
    // No check stands between the start of the thread and this line. A failed check returns from
    // the function, and destroying a thread that was not joined ends the whole program.
    other.join();
    QCOMPARE(int(theirsHeld), 1);
    QCOMPARE(int(releasedHere), 1); // saved while theirs was still open
    QVERIFY2(saved, qPrintable(db.LastExceptionMessage));
    QVERIFY(mine.SumID > theirKey);
    // Both records are there: theirs with the key it held, ours after it.
    QCOMPARE(db.DoSelect_StringList("select Title from t_001_Sum order by SumID"),
             (QStringList{"first", "theirs", "mine"}));
}

// The tests start this same program again as a worker. Those calls are recognised by their first
// argument and count, and are answered before Qt Test sees the command line; anything else runs
// the tests.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--signals-worker") == 0) {
        QCoreApplication app(argc, argv);
        return RunSignalsWorker(QString::fromLocal8Bit(argv[2]));
    }
    // Answers through the exit status, so the password itself is never printed.
    if (argc == 3 && std::strcmp(argv[1], "--password-is") == 0)
        return TAnyDB_Firedac_Firebird::DefaultPassword() == QString::fromLocal8Bit(argv[2]) ? 0
                                                                                             : 3;
    // Five arguments, the program's name included, mean a local file; port and password bring them
    // to seven and select the server.
    if ((argc == 5 || argc == 7) && std::strcmp(argv[1], "--insert-worker") == 0) {
        QCoreApplication app(argc, argv);
        const int rc = RunInsertWorker(QString::fromLocal8Bit(argv[2]), atoi(argv[3]),
                                       atoi(argv[4]), argc == 7 ? atoi(argv[5]) : 0,
                                       argc == 7 ? QString::fromLocal8Bit(argv[6]) : QString());
        // No exit handlers: the leak check at exit is slow.
        _exit(rc);
    }
    QCoreApplication app(argc, argv);
    TestData test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_data.moc"
