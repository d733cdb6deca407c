#include "data/db_file.h"

#include "data/any_db_firedac.h"
#include "data/data_file_lock.h"
#include "data/fd_components.h"
#include "data/sys_record.h"
#include "util/msg_seam.h"
#include "util/startup_trace.h"
#include "util/text_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <unistd.h>

// ---------------------------------------------------------------------- TxRes

QString TxRes::ResourcePath(const QString& AResName)
{
    const QDir dir(QStringLiteral(":/res"));
    for (const QString& entry : dir.entryList(QDir::Files))
        if (IsSameTrimText(entry, AResName))
            return dir.filePath(entry);
    return QString();
}

bool TxRes::SaveToFile(const QString& AResName, const QString&, const QString& AOutFilePath)
{
    const QString path = ResourcePath(AResName);
    if (path.isEmpty() || AOutFilePath.isEmpty())
        return false;
    QFile res(path);
    if (!res.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = res.readAll();
    if (!QFileInfo(AOutFilePath).absoluteDir().mkpath(QStringLiteral(".")))
        return false;
    if (QFileInfo::exists(AOutFilePath))
        return false;
    // Written under a temporary name and renamed: a crash midway leaves no
    // half-written data.fdb that every later start would stumble over.
    const QString part = AOutFilePath + QStringLiteral(".part");
    QFile out(part);
    // Unbuffered, so that a write the disk cuts short is seen as one.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    const bool written = out.write(data) == data.size() && ::fsync(out.handle()) == 0;
    out.close();
    // The rename never replaces a file that appeared meanwhile.
    if (!written || out.error() != QFileDevice::NoError || !QFile::rename(part, AOutFilePath)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

QString TxRes::ReadStringsFromRes(const QString& AResName, const QString&)
{
    const QString path = ResourcePath(AResName);
    if (path.isEmpty())
        return QString();
    QFile res(path);
    if (!res.open(QIODevice::ReadOnly))
        return QString();
    QString result;
    for (const QString& line : TxStr::SplitLines(TxStr::FromBytesWithBom(res.readAll())))
        result += line + QStringLiteral("\r\n");
    return result;
}

// ------------------------------------------------------------------- helpers

bool DBHelper_ExecSql(TFdConnection& AConnection, const QString& ASql)
{
    TFdQuery query(&AConnection);
    query.SetSQL(ASql);
    return query.ExecSQL() >= 0;
}

bool DBHelper_TableExists(TFdConnection& AConnection, const QString& ATableName)
{
    if (!AConnection.Connected())
        return false;
    for (const QString& t : AConnection.Database().tables(QSql::Tables))
        if (IsSameTrimText(t, ATableName))
            return true;
    return false;
}

bool DBHelper_FieldExists(TFdConnection& AConnection, const QString& ATableName,
                          const QString& AFieldName)
{
    if (!DBHelper_TableExists(AConnection, ATableName))
        return false;
    const QSqlRecord rec = AConnection.Database().record(ATableName.toUpper());
    for (int i = 0; i < rec.count(); ++i)
        if (IsSameTrimText(rec.fieldName(i), AFieldName))
            return true;
    return false;
}

// ----------------------------------------------------------- TResSQL_FireDAC

QStringList TResSQL_FireDAC::Pieces() const
{
    const QString text = TxStr::DeleteComment(FSQLTexts, QStringLiteral("//"));
    if (FSeparator.isEmpty())
        return TxStr::SplitLines(text);
    return text.split(FSeparator);
}

bool TResSQL_FireDAC::DoAlterStruct()
{
    if (!FConnection)
        return false;
    for (const QString& raw : Pieces()) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        bool isNumber = false;
        int prefix = TextBefore(piece, QStringLiteral(":")).trimmed().toInt(&isNumber);
        if (!isNumber)
            prefix = 0;
        const QString rest = TextAfter(piece, QStringLiteral(":"));
        switch (prefix) {
        case 0:
            DBHelper_ExecSql(*FConnection, piece);
            break;
        case 2: {
            const qsizetype at = PosIgnoreCase(QStringLiteral("TABLE"), rest) - 1;
            const qsizetype open = at < 0 ? -1 : rest.indexOf(QLatin1Char('('), at);
            const QString table = open < 0 ? QString() : rest.mid(at + 5, open - at - 5).trimmed();
            if (!table.isEmpty() && !DBHelper_TableExists(*FConnection, table))
                DBHelper_ExecSql(*FConnection, rest);
            break;
        }
        default:
            break; // 1 and unknown prefixes: skipped
        }
    }
    // Each statement ran in its own committed transaction.
    return true;
}

bool TResSQL_FireDAC::DoInitData()
{
    if (!FConnection)
        return false;
    for (const QString& raw : Pieces())
        if (!raw.trimmed().isEmpty())
            DBHelper_ExecSql(*FConnection, raw.trimmed());
    return true;
}

// ----------------------------------------------------------- TDatabaseUpdate

namespace {

bool HasTitle(TAnyDB_Firedac_Firebird& ADB)
{
    return ADB.Connection() && DBHelper_FieldExists(*ADB.Connection(), QStringLiteral("t_001_Sum"),
                                                    QStringLiteral("Title"));
}

bool HasUserInputs(TAnyDB_Firedac_Firebird& ADB)
{
    return ADB.Connection() &&
           DBHelper_TableExists(*ADB.Connection(), QStringLiteral("T_SYS_USER")) &&
           DBHelper_FieldExists(*ADB.Connection(), QStringLiteral("t_001_Sum"),
                                QStringLiteral("Creator"));
}

bool HasChangeEvent(TAnyDB_Firedac_Firebird& ADB)
{
    return ADB.Connection() &&
           !ADB.DoSelect_StringList(QStringLiteral("select rdb$trigger_name from rdb$triggers "
                                                   "where rdb$trigger_name = 'T_001_SUM_CHANGED'"))
                .isEmpty();
}

bool HasChangeLog(TAnyDB_Firedac_Firebird& ADB)
{
    return ADB.Connection() &&
           DBHelper_TableExists(*ADB.Connection(), QStringLiteral("T_001_SUM_GONE")) &&
           DBHelper_FieldExists(*ADB.Connection(), QStringLiteral("t_001_Sum"),
                                QStringLiteral("ValueTx")) &&
           !ADB.DoSelect_StringList(QStringLiteral("select rdb$trigger_name from rdb$triggers "
                                                   "where rdb$trigger_name = 'T_001_SUM_GONE_LOG'"))
                .isEmpty();
}

bool HasKeyGenerator(TAnyDB_Firedac_Firebird& ADB)
{
    return ADB.Connection() &&
           !ADB.DoSelect_StringList(QStringLiteral("select rdb$generator_name from rdb$generators "
                                                   "where rdb$generator_name = '%1'")
                                        .arg(QLatin1String(TDatabaseUpdate::kSumKeyGenerator)))
                .isEmpty();
}

bool RunAlterScript(TAnyDB_Firedac_Firebird& ADB, const QString& AResName)
{
    const QString script = TxRes::ReadStringsFromRes(AResName, QStringLiteral("RES"));
    if (script.trimmed().isEmpty())
        return false;
    return TResSQL_FireDAC(ADB.Connection(), script, QStringLiteral("---")).DoAlterStruct();
}

} // namespace

bool TDatabaseUpdate::IsNewestStruct(TAnyDB_Firedac_Firebird& ADB)
{
    return HasTitle(ADB) && HasUserInputs(ADB) && HasChangeEvent(ADB) && HasChangeLog(ADB) &&
           HasKeyGenerator(ADB);
}

bool TDatabaseUpdate::AlterStructure_All(TAnyDB_Firedac_Firebird& ADB)
{
    if (IsNewestStruct(ADB))
        return false;
    AlterStructure_001(ADB);
    AlterStructure_002(ADB);
    AlterStructure_003(ADB);
    AlterStructure_004(ADB);
    AlterStructure_005(ADB);
    return true;
}

bool TDatabaseUpdate::AlterStructure_001(TAnyDB_Firedac_Firebird& ADB)
{
    if (!ADB.Connection() || HasTitle(ADB))
        return false;
    return RunAlterScript(ADB, QStringLiteral("SQL_001"));
}

bool TDatabaseUpdate::AlterStructure_002(TAnyDB_Firedac_Firebird& ADB)
{
    if (!ADB.Connection() || HasUserInputs(ADB))
        return false;
    return RunAlterScript(ADB, QStringLiteral("SQL_002"));
}

bool TDatabaseUpdate::AlterStructure_003(TAnyDB_Firedac_Firebird& ADB)
{
    if (!ADB.Connection() || HasChangeEvent(ADB))
        return false;
    return RunAlterScript(ADB, QStringLiteral("SQL_003"));
}

bool TDatabaseUpdate::AlterStructure_004(TAnyDB_Firedac_Firebird& ADB)
{
    if (!ADB.Connection() || HasChangeLog(ADB))
        return false;
    return RunAlterScript(ADB, QStringLiteral("SQL_004"));
}

bool TDatabaseUpdate::AlterStructure_005(TAnyDB_Firedac_Firebird& ADB)
{
    if (!ADB.Connection() || HasKeyGenerator(ADB))
        return false;
    RunAlterScript(ADB, QStringLiteral("SQL_005"));
    // A new sequence starts at 0. Should this fail (or another program save
    // meanwhile), the first save whose key is taken moves it on the same way.
    return HasKeyGenerator(ADB) &&
           ADB.MoveGeneratorPastMax(QLatin1String(kSumKeyGenerator), QStringLiteral("T_001_SUM"),
                                    QStringLiteral("SUMID"));
}

void TDatabaseUpdate::TidyChangeLog(TAnyDB_Firedac_Firebird& ADB)
{
    // The stamp trigger renews a stamp from the future on any update.
    // Failures are harmless (another program tidying at the same moment,
    // a database the upgrade could not alter). After a restore the first
    // statement renews every record, which may take longer than a change
    // may wait.
    const TLockWaitUnlimited unlimited(ADB);
    ADB.DoExecNonQuery(QStringLiteral(
        "update T_001_SUM set CHANGETX = null where CHANGETX > CURRENT_TRANSACTION"));
    ADB.DoExecNonQuery(
        QStringLiteral("delete from T_001_SUM_GONE where CHANGETX > CURRENT_TRANSACTION "
                       "or GONEAT < dateadd(-%1 day to CURRENT_TIMESTAMP)")
            .arg(kGoneKeepDays));
}

// ---------------------------------------------------------- TDatabaseStartup

namespace {

bool HasOwnTables(TFdConnection& AConnection)
{
    return DBHelper_TableExists(AConnection, QStringLiteral("T_001_SUM")) &&
           DBHelper_TableExists(AConnection, QStringLiteral("T_SYS"));
}

// The steps after the first open: upgrade (and reopen after it), the
// system record and its row 1.
TDatabaseStartResult FinishStart(TAnyDB_Firedac_Firebird& ADB, TSys& ASys, bool AShowError,
                                 bool* AReopened)
{
    if (TDatabaseUpdate::AlterStructure_All(ADB)) {
        ADB.CloseConnection();
        if (!ADB.OpenConnection(AShowError))
            return TDatabaseStartResult::dsConnectFailed;
        if (AReopened)
            *AReopened = true;
    }
    TDatabaseUpdate::TidyChangeLog(ADB);
    ASys.LoadFromDB(ADB);
    if (ASys.ID == 0) {
        ASys.DB_InsertDefaultRecord_ID_1(ADB);
        ASys.LoadFromDB(ADB);
    }
    return TDatabaseStartResult::dsOK;
}

} // namespace

bool TDatabaseServer::SetAddress(const QString& AAddress)
{
    const QString text = AAddress.trimmed();
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const QString host = slash < 0 ? text : text.left(slash).trimmed();
    int port = 3050;
    if (slash >= 0) {
        bool ok = false;
        port = text.mid(slash + 1).trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return false;
    }
    if (host.isEmpty() || host.contains(QLatin1Char(' ')) || host.contains(QLatin1Char(':')))
        return false;
    Host = host;
    Port = port;
    return true;
}

QString TDatabaseServer::Address() const
{
    return Port == 3050 ? Host : Host + QLatin1Char('/') + QString::number(Port);
}

QString TDatabaseServer::Name() const
{
    return Address() + QLatin1Char(':') + Database;
}

bool TDatabaseStartup::CreateSchema(TFdConnection& AConnection)
{
    QString script = TxRes::ReadStringsFromRes(QStringLiteral("data_schema.sql"), QString());
    if (script.isEmpty())
        return false;
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    script.remove(comment);
    // Its first statement writes the database's one row of RDB$DATABASE: a
    // second client that makes the schema at the same time waits there for
    // this one's transaction to end, and then fails, where a clash of the
    // new objects themselves would only show when both commit.
    QStringList statements{QStringLiteral("COMMENT ON DATABASE IS NULL")};
    for (const QString& piece : script.split(QLatin1Char(';')))
        if (!piece.trimmed().isEmpty() &&
            piece.trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) != 0)
            statements << piece.trimmed();
    // Trigger bodies hold semicolons: the upgrade scripts run piece by
    // piece, as the upgrade runs them.
    for (const char* name : {"SQL_003", "SQL_004", "SQL_005"}) {
        const QString upgrade = TxRes::ReadStringsFromRes(QLatin1String(name), QString());
        if (upgrade.trimmed().isEmpty())
            return false;
        for (const QString& piece : upgrade.split(QStringLiteral("---")))
            if (!piece.trimmed().isEmpty())
                statements << piece.trimmed();
    }
    // One transaction: a first start that breaks off leaves the database
    // empty, not half made, and a client that makes the schema at the same
    // time waits for this one to end.
    QSqlDatabase db = AConnection.Database();
    if (!AConnection.Connected() || !db.transaction())
        return false;
    for (const QString& statement : statements) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            AConnection.NoteFailure(q.lastError());
            db.rollback();
            return false;
        }
    }
    if (db.commit())
        return true;
    // The engine checks the new objects at the commit; a transaction whose
    // commit failed is still open, and would keep its locks.
    AConnection.NoteFailure(db.lastError());
    db.rollback();
    return false;
}

TDatabaseStartResult TDatabaseStartup::RunOnServer(TAnyDB_Firedac_Firebird& ADB,
                                                   const TDatabaseServer& AServer, TSys& ASys,
                                                   bool AShowError)
{
    ADB.SetConnectionParams_Remote(AServer.Host, AServer.Port, QStringLiteral("UTF8"),
                                   AServer.Password, AServer.User, AServer.Database);
    if (!ADB.OpenConnection(AShowError))
        return TDatabaseStartResult::dsConnectFailed;
    if (!HasOwnTables(*ADB.Connection())) {
        const bool empty =
            ADB.DoSelect_StringList(QStringLiteral("select rdb$relation_name from rdb$relations "
                                                   "where coalesce(rdb$system_flag, 0) = 0"))
                .isEmpty();
        // Another program's tables are never touched. When another client
        // makes the schema at this moment, this one's attempt waits for it
        // and then fails: what counts is whether the tables are there.
        if (empty && !CreateSchema(*ADB.Connection()) && ADB.Connection()->IsLost()) {
            ADB.CloseConnection();
            return TDatabaseStartResult::dsConnectFailed;
        }
        if (!empty || !HasOwnTables(*ADB.Connection())) {
            ADB.CloseConnection();
            TMsgSeam::MsgBox(
                QStringLiteral("%1#13#10#13#10这个数据库不是本软件的数据库（没有数据表T_001_SUM和"
                               "T_SYS），软件无法使用它。#13#10请在“数据库连接设置”中选择另一个"
                               "数据库，或者改用本机数据库。")
                    .arg(AServer.Name()),
                QStringLiteral("数据库不正确"), 16);
            return TDatabaseStartResult::dsForeignDatabase;
        }
    }
    return FinishStart(ADB, ASys, AShowError, nullptr);
}

TDatabaseStartResult TDatabaseStartup::Run(TAnyDB_Firedac_Firebird& ADB,
                                           const QString& AFdbFilePath, TSys& ASys, bool AShowError,
                                           bool* AReopened)
{
    if (AReopened)
        *AReopened = false;
    // Not while another copy restores the file: it would be replaced under
    // this copy, whose saves would then go into a deleted file.
    const TDataFileOpenLock hold(AFdbFilePath);
    if (!hold.Held())
        return TDatabaseStartResult::dsWaitGivenUp;
    if (!QFileInfo::exists(AFdbFilePath))
        TxRes::SaveToFile(QStringLiteral("res_data_fdb"), QStringLiteral("RES"), AFdbFilePath);
    if (!QFileInfo::exists(AFdbFilePath))
        return TDatabaseStartResult::dsNoFile;
    ADB.SetConnectionParams_Local_UTF8(AFdbFilePath);
    if (!ADB.OpenConnection(AShowError))
        return TDatabaseStartResult::dsConnectFailed;
    // The engine's first attach loads its plugins and searches for a Unicode
    // library; most of the start-up goes here.
    TxStartupTrace::Mark("database engine attached");
    // Another program's database: no upgrade script runs on it and nothing
    // is saved into it. The upgrade never creates these tables, so checking
    // before it answers the same as after it.
    if (!HasOwnTables(*ADB.Connection())) {
        ADB.CloseConnection();
        TMsgSeam::MsgBox(
            QStringLiteral(
                "%1#13#10#13#10这个文件不是本软件的数据库（没有数据表T_001_SUM和T_SYS），"
                "软件无法使用它。#13#10请把它移走或改名，再启动软件，"
                "软件会新建一个空的数据库。")
                .arg(QDir::toNativeSeparators(AFdbFilePath)),
            QStringLiteral("数据库文件不正确"), 16);
        return TDatabaseStartResult::dsForeignDatabase;
    }
    return FinishStart(ADB, ASys, AShowError, AReopened);
}
