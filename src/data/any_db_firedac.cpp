/*
 * Runs the composed statements of TAnyDB on a Firebird connection and transaction that are either
 * bound from outside or owned here. Each operation makes a query, gives it the buffer's text, lets
 * BindParams copy the matching parameter values into it, runs it and then usually clears the
 * buffer. Key and sequence lookups go through QueryFirstValue instead, which leaves the buffer
 * alone, so they can run while an insert is being composed. The derived Firebird class fills in
 * the connection parameters, which must be set before the connection is opened.
 */
#include "data/any_db_firedac.h"

#include "util/date_text.h"
#include "util/msg_seam.h"
#include "util/number_text.h"
#include "util/text_utils.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

// The deployer's setting (environment), else the engine's usual value; the
// embedded engine does not check it.
const QString gDefaultPassword =
    qEnvironmentVariable("KITLET_DB_PASSWORD", QStringLiteral("masterkey"));

// Turns each separator into "|" and splits there, so "|" itself separates as well. Blank entries
// are dropped: "A, B;;C" gives A, B and C.
QStringList SplitTables(QString ATableNames, const QString& ASeparators)
{
    for (const QChar c : ASeparators)
        ATableNames.replace(c, QLatin1Char('|'));
    QStringList tables;
    for (const QString& t : ATableNames.split(QLatin1Char('|')))
        if (!t.trimmed().isEmpty())
            tables << t.trimmed();
    return tables;
}

int ToIntOrZero(const QVariant& V)
{
    // Max() over an empty table is null, which counts as 0 so that the first key becomes 1. Text
    // that is not a whole number also gives 0, and values must fit an int.
    if (V.isNull())
        return 0;
    bool ok = false;
    const qlonglong n = VariantToText(V).trimmed().toLongLong(&ok);
    return ok ? int(n) : 0;
}

} // namespace

TAnyDB_Firedac::TAnyDB_Firedac()
{
    FDatabaseKind = TAnyDBKind::dbFireBird;
}

TAnyDB_Firedac::~TAnyDB_Firedac()
{
    // The components must still exist here: those bound from outside have to outlive this object,
    // while its own are destroyed only after this body. Closing also commits a transaction that is
    // still open.
    if (FConnection)
        CloseConnection();
}

// Stores the pointers without taking ownership and does not close a connection bound earlier. Null
// detaches this object; the other methods test for it where they use the connection directly.
void TAnyDB_Firedac::BindConnection(TFdConnection* AFdConnection, TFdTransaction* ATransaction)
{
    FConnection = AFdConnection;
    FTransaction = ATransaction;
    if (FConnection)
        FConnection->LoginPrompt = false;
}

void TAnyDB_Firedac::CreateFdConnectionAndTransaction()
{
    FOwnComponents = std::make_unique<TDmDB>();
    BindConnection(&FOwnComponents->FDConnection1, &FOwnComponents->FDTransaction1);
}

void TAnyDB_Firedac::DestroyConnectionAndTransaction()
{
    if (!FOwnComponents)
        return;
    // If another connection was bound in the meantime, it stays open and bound, and only the
    // unused own components go. Otherwise the pointers are cleared before the reset so that none
    // is left to freed components.
    if (FConnection == &FOwnComponents->FDConnection1) {
        CloseConnection();
        FConnection = nullptr;
        FTransaction = nullptr;
    }
    FOwnComponents.reset();
}

std::unique_ptr<TFdQuery> TAnyDB_Firedac::CreateFdQuery_Default() const
{
    return std::make_unique<TFdQuery>(FConnection, FTransaction);
}

// The query comes back unopened and without SQL; the caller owns it and sets both options' effects
// in motion by opening it.
std::unique_ptr<TFdQuery> TAnyDB_Firedac::CreateFdQuery_IgnoreBlobFields() const
{
    auto q = CreateFdQuery_Default();
    q->FetchBlobsWithRows = false;
    q->CountWholeResult = true;
    return q;
}

std::unique_ptr<TFdQuery> TAnyDB_Firedac::CreateFdQuery_TotalRecordCount() const
{
    auto q = CreateFdQuery_Default();
    q->CountWholeResult = true;
    return q;
}

QString TAnyDB_Firedac::TargetTableOfStatement(const QString& ASql) const
{
    // simplified() turns line breaks into single blanks, so a statement composed over several
    // lines splits into plain words. "Insert Into T(A,B) Values(:A,:B)" has "T(A,B)" as its third
    // word, which is cut at the bracket to "T". Statements other than INSERT and UPDATE give an
    // empty name.
    const QStringList words = ASql.simplified().split(QLatin1Char(' '));
    auto table = [](QString w) { return w.left(w.indexOf(QLatin1Char('('))).trimmed(); };
    if (words.size() >= 3 && IsSameTrimText(words.at(0), QStringLiteral("insert")) &&
        IsSameTrimText(words.at(1), QStringLiteral("into")))
        return words.at(2).contains(QLatin1Char('(')) ? table(words.at(2)) : words.at(2);
    if (words.size() >= 2 && IsSameTrimText(words.at(0), QStringLiteral("update")))
        return words.at(1);
    return QString();
}

// Copies the values of the parameter list into the query, converting them by type. The query's SQL
// must be set first, as both the target table and the parameters are found from it.
void TAnyDB_Firedac::BindParams(TFdQuery& AQuery)
{
    const QString target = TargetTableOfStatement(AQuery.SQL());
    for (int i = 0; i < FAnyFieldParamList.Count(); ++i) {
        const TAnyFieldParam* item = FAnyFieldParamList.Items(i);
        TFdParam* param = AQuery.FindParam(item->ParamName);
        // An item the text does not mention is skipped, so the list may hold more parameters than
        // the statement uses.
        if (!param)
            continue;
        switch (item->ParamValueType) {
        case TAnyParamValueType::vtVariant: {
            const QVariant& v = item->VariantValue;
            switch (v.typeId()) {
            case QMetaType::Int:
                param->Value = v.toInt();
                break;
            case QMetaType::Double:
                // For a field whose name ends in "DateTime" a double is a day number and is
                // converted to a date-time; for other fields it stays a number.
                if (IsRightText(item->FieldName, QStringLiteral("DateTime")))
                    param->Value = TxDateTime::FromDayNumber(v.toDouble());
                else
                    param->Value = v.toDouble();
                break;
            case QMetaType::QDate:
                // The column receives a date-time at the start of that day.
                param->Value = v.toDate().startOfDay();
                break;
            case QMetaType::QDateTime:
                param->Value = v.toDateTime();
                break;
            case QMetaType::QString: {
                QString text = v.toString();
                // Only values to be stored are cut to the column's length. A WHERE value stays
                // whole, since a shortened one could match a different record. With a length of
                // 10, a text of 12 code points loses its last 2; a length of 0 means no cut.
                const int len = item->ParamDirection == TAnyParamDirection::pdIn && FConnection
                                    ? FConnection->TextColumnLength(target, item->FieldName)
                                    : 0;
                if (len > 0)
                    text = CutToCodePoints(text, len);
                param->Value = text;
                break;
            }
            default:
                param->Value = v;
                break;
            }
            break;
        }
        case TAnyParamValueType::vtMemo:
            // With BlobTextIsWideString off, an empty memo leaves the query's parameter as it was
            // instead of writing an empty value.
            if (!BlobTextIsWideString && item->MemoValue.isEmpty())
                break;
            param->Value = item->MemoValue.toUtf8();
            break;
        case TAnyParamValueType::vtStream:
            if (item->StreamValue) {
                // Going back to the start sends the whole content wherever the caller left the
                // position, and again if the same statement runs twice. A sequential device cannot
                // seek and is read from where it stands.
                if (!item->StreamValue->isSequential())
                    item->StreamValue->seek(0);
                param->Value = item->StreamValue->readAll();
            }
            break;
        }
    }
}

int TAnyDB_Firedac::ExecuteSql(bool AClearAfter)
{
    // The check comes before a query is made, so a refused UPDATE or DELETE never reaches the
    // database and returns -1 like a failed one.
    if (!CheckSQL_UpdateDeleteExistWhere(true))
        return -1;
    TFdQuery query(FConnection, FTransaction);
    // The setting is taken at this moment, so a TLockWaitUnlimited guard has to be alive when the
    // statement runs, not just while it is composed.
    query.LockWaitLimited = LockWaitLimited;
    query.SetSQL(GetSqlText());
    BindParams(query);
    QString error;
    const int rows = query.ExecSQL(&error);
    // Success does not empty LastExceptionMessage here, so the negative result, not the message,
    // tells that this call failed.
    if (rows < 0)
        LastExceptionMessage = error;
    if (AClearAfter)
        ClearSqlTextAndParams();
    return rows;
}

QVariant TAnyDB_Firedac::SelectScalar(bool AClearAfter)
{
    // 0 is the answer both for no row and for a failed query; only the failure also sets
    // LastExceptionMessage.
    QVariant value(0);
    TFdQuery query(FConnection, FTransaction);
    query.SetSQL(GetSqlText());
    BindParams(query);
    QString error;
    if (query.Open(&error)) {
        if (!query.IsEmpty())
            value = query.FieldValue(0);
    } else {
        LastExceptionMessage = error;
    }
    if (AClearAfter)
        ClearSqlTextAndParams();
    return value;
}

std::unique_ptr<TFdQuery> TAnyDB_Firedac::SelectDataSet(bool AClearAfter)
{
    auto query = std::make_unique<TFdQuery>(FConnection, FTransaction);
    query->FetchBlobsWithRows = false;
    query->SetSQL(GetSqlText());
    BindParams(*query);
    QString error;
    if (!query->Open(&error))
        LastExceptionMessage = error;
    if (AClearAfter)
        ClearSqlTextAndParams();
    // The query is returned even when Open failed, so a non-null result does not prove success.
    return query;
}

bool TAnyDB_Firedac::SelectEachRow(const std::function<bool(const QSqlQuery&)>& ARow,
                                   bool AClearAfter)
{
    TFdQuery query(FConnection, FTransaction);
    query.SetSQL(GetSqlText());
    BindParams(query);
    QString error;
    // ARow runs while the buffer still holds this query. Lines it adds to this object would follow
    // the query's text and be wiped with it when AClearAfter is set.
    const bool ok = query.ForEachRow(ARow, &error);
    if (!ok)
        LastExceptionMessage = error;
    if (AClearAfter)
        ClearSqlTextAndParams();
    return ok;
}

bool TAnyDB_Firedac::OpenDataSet(TFdQuery& ADataSet)
{
    if (ADataSet.Active())
        ADataSet.Close();
    // The data set may have belonged to another connection, so it is closed first and then tied to
    // this one.
    ADataSet.Connection = FConnection;
    ADataSet.Transaction = FTransaction;
    // Has to come before GetSqlText, or the WHERE parameters would have no clause in the text that
    // is run.
    AppendWhereLineWhenMissing();
    ADataSet.SetSQL(GetSqlText());
    BindParams(ADataSet);
    const bool ok = ADataSet.Open();
    // The buffer is emptied after a failure too, so a caller that wants to try again must compose
    // the statement anew.
    ClearSqlTextAndParams();
    return ok;
}

bool TAnyDB_Firedac::OpenDataSet(QSqlQueryModel& AModel)
{
    bool ok = false;
    // A lost connection is reopened only when no transaction is active, because a transaction
    // cannot carry on over a new connection.
    if (FConnection && FConnection->IsLost() && !(FTransaction && FTransaction->Active()))
        FConnection->ReopenIfLost();
    if (GetIsConnected()) {
        AppendWhereLineWhenMissing();
        // This TFdQuery is never opened. It only supplies the SQL text and parameter values for
        // the plain QSqlQuery that the model needs.
        TFdQuery statement(FConnection, FTransaction);
        statement.SetSQL(GetSqlText());
        BindParams(statement);
        QSqlQuery q(FConnection->Database());
        if (q.prepare(statement.SQL())) {
            // Qt finds a placeholder by its exact name, so a value is bound under each spelling
            // recorded for its parameter.
            for (const TFdParam& p : statement.Params())
                for (const QString& spelling : p.Spellings)
                    q.bindValue(QLatin1Char(':') + spelling, p.Value);
            if (q.exec()) {
                AModel.setQuery(std::move(q));
                ok = !AModel.lastError().isValid();
            }
        }
        if (!ok)
            FConnection->NoteFailure(q.lastError().isValid() ? q.lastError() : AModel.lastError());
    }
    ClearSqlTextAndParams();
    return ok;
}

bool TAnyDB_Firedac::GetIsConnected()
{
    return FConnection && FConnection->Connected();
}

bool TAnyDB_Firedac::IsShared() const
{
    // The parameter is set only for a non-empty ServerIP, so a file opened directly is not shared,
    // while a server reached through the loopback address counts as shared.
    return FConnection && !FConnection->Param(QStringLiteral("Server")).isEmpty();
}

// An open connection is kept and returns true without a message. Otherwise the lines for the
// message box are gathered while the error text is at hand, and shown only if AShowError asks for
// it.
bool TAnyDB_Firedac::OpenConnection(bool AShowError)
{
    QStringList lines;
    if (!GetIsConnected()) {
        QString error;
        if (!FConnection)
            error = QStringLiteral("No connection is bound");
        else if (!FConnection->Open())
            error = FConnection->LastErrorText();
        if (!GetIsConnected()) {
            const QString separator(49, QLatin1Char('-'));
            const QString server =
                FConnection ? FConnection->Param(QStringLiteral("Server")) : QString();
            const QString database =
                FConnection ? FConnection->Param(QStringLiteral("Database")) : QString();
            lines << QStringLiteral("数据库连接失败！") << separator
                  << (server.isEmpty() ? database : server + QLatin1Char('@') + database)
                  << separator << error;
            // This engine error gets extra advice on the install folder and the system's language
            // setting.
            if (HasSubText(QStringLiteral("Cannot transliterate character between character sets"),
                           error, false))
                lines << separator << QStringLiteral("解决方法：") << QString()
                      << QStringLiteral("方法一、")
                      << QStringLiteral(
                             "重装软件，将软件安装到全英文的目录中，目录路径中不能有中文汉字")
                      << QString() << QString() << QStringLiteral("方法二：")
                      << QStringLiteral("第1步、打开【控制面板\\区域和语言\\管理\\非Unicode程序的语"
                                        "言】，点击【更改系统区域设置】，将【当前系统区域设置】改为"
                                        " 英文(美国) ，点击确定，然后重新启动计算机")
                      << QString()
                      << QStringLiteral("第2步、重新打开【控制面板\\区域和语言\\管理\\非Unicode程序"
                                        "的语言】，点击【更改系统区域设置】，将【当前系统区域设置】"
                                        "改为 中文(简体,中国)，点击确定，然后重新启动计算机")
                      << QString() << QStringLiteral("如果还不能解决，请联系软件客服人员");
        }
    }
    // Taken before the events are processed, as their handlers may change the connection; the
    // message and the result then agree.
    const bool open = GetIsConnected();
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    if (!open && AShowError)
        TMsgSeam::MsgBox(lines.join(QStringLiteral("\r\n")), QStringLiteral("数据库连接失败"), 16);
    return open;
}

bool TAnyDB_Firedac::CloseConnection()
{
    // The commit needs the connection, so it comes before Close. Forget follows the closing and
    // also runs when the connection was already gone.
    if (FTransaction && FTransaction->Active())
        CommitAndRollbackTrans();
    if (GetIsConnected())
        FConnection->Close();
    if (FTransaction)
        FTransaction->Forget();
    return true;
}

bool TAnyDB_Firedac::ReopenConnection()
{
    CloseConnection();
    return OpenConnection(false);
}

// Opens the connection directly, so unlike ReopenConnection it processes no events and prepares no
// error text.
bool TAnyDB_Firedac::ReOpenDatabase()
{
    CloseConnection();
    return FConnection && FConnection->Open();
}

void TAnyDB_Firedac::BeginTrans()
{
    if (!FTransaction)
        return;
    // Transactions do not nest: starting one while another is active commits the earlier work,
    // which a later RollbackTrans can no longer undo.
    if (FTransaction->Active())
        FTransaction->Commit();
    FTransaction->StartTransaction();
}

void TAnyDB_Firedac::CommitTrans()
{
    if (FTransaction && FTransaction->Active())
        FTransaction->Commit();
}

void TAnyDB_Firedac::RollbackTrans()
{
    if (FTransaction && FTransaction->Active())
        FTransaction->Rollback();
}

void TAnyDB_Firedac::CommitAndRollbackTrans()
{
    // Commits and does not roll back, so CloseConnection keeps the changes of an open transaction.
    CommitTrans();
}

void TAnyDB_Firedac::EndTrans(bool AIsCommit)
{
    if (AIsCommit)
        CommitTrans();
    else
        RollbackTrans();
}

// Runs ASql with at most one parameter and returns the first field of the first row. It touches
// neither the composed text nor its parameters.
QVariant TAnyDB_Firedac::QueryFirstValue(const QString& ASql, const QString& AParamName,
                                         const QVariant& AParamValue, bool* AOk)
{
    TFdQuery query(FConnection, FTransaction);
    query.SetSQL(ASql);
    if (!AParamName.isEmpty())
        if (TFdParam* p = query.FindParam(AParamName))
            p->Value = AParamValue;
    // A row is enough for success, even if its value is null: Max() over an empty table sets AOk
    // to true and yields null, while a failed query sets it to false.
    const bool ok = query.Open() && !query.IsEmpty();
    if (AOk)
        *AOk = ok;
    return ok ? query.FieldValue(0) : QVariant();
}

int TAnyDB_Firedac::GetMaxKeyID(const QString& ATableNames, const QString& AKeyFieldName)
{
    int maximum = 0;
    for (const QString& table : SplitTables(ATableNames, QStringLiteral(",;\\/-"))) {
        bool ok = false;
        const QVariant v = QueryFirstValue(
            FormatSql(QStringLiteral("Select Max(%s) from %s"), {AKeyFieldName, table}), QString(),
            QVariant(), &ok);
        // A table that cannot be read is passed over, so the result covers the remaining ones:
        // maxima of 7 and 12 give 12, and negative ones count as 0.
        if (ok)
            maximum = qMax(maximum, ToIntOrZero(v));
    }
    return maximum;
}

int TAnyDB_Firedac::GetNextKeyID(const QString& ATableNames, const QString& AKeyFieldName)
{
    // Nothing is reserved: until the row is saved, another caller can be given the same number.
    return GetMaxKeyID(ATableNames, AKeyFieldName) + 1;
}

int TAnyDB_Firedac::GetNextKeyID(const QString& ATableNames, const QString& AKeyFieldName,
                                 int AWhereValue, const QString& AWhereName)
{
    int maximum = 0;
    const QStringList tables = SplitTables(ATableNames, QStringLiteral(",;"));
    for (int i = 0; i < tables.size(); ++i) {
        const QString sql =
            i == 0
                ? FormatSql(QStringLiteral("Select Max(%s) from %s where %s=%d"),
                            {AKeyFieldName, tables.at(i), AWhereName, QString::number(AWhereValue)})
                : FormatSql(QStringLiteral("Select Max(%s) from %s"),
                            {AKeyFieldName, tables.at(i)});
        bool ok = false;
        const QVariant v = QueryFirstValue(sql, QString(), QVariant(), &ok);
        if (ok)
            maximum = qMax(maximum, ToIntOrZero(v));
    }
    return maximum + 1;
}

qint64 TAnyDB_Firedac::NextGeneratorValue(const QString& AGeneratorName)
{
    bool ok = false;
    const QVariant v = QueryFirstValue(
        FormatSql(QStringLiteral("select gen_id(%s, 1) from rdb$database"), {AGeneratorName}),
        QString(), QVariant(), &ok);
    // A negative value becomes 0, which callers read as no value from the sequence.
    return ok ? qMax<qint64>(0, v.toLongLong()) : 0;
}

bool TAnyDB_Firedac::MoveGeneratorPastMax(const QString& AGeneratorName, const QString& ATableName,
                                          const QString& AKeyFieldName)
{
    // One statement: the inner gen_id reads where the sequence stands, the
    // outer adds what is missing to MAX. Another program's key taken in
    // between only moves it a little further.
    bool ok = false;
    // With the sequence at 10 and MAX at 25 the step is 15 and it ends at 25; at 30 the difference
    // is -5, maxvalue makes it 0 and the sequence stays. An empty table counts as 0.
    QueryFirstValue(
        FormatSql(QStringLiteral("select gen_id(%s, maxvalue(0, (select coalesce(max(%s), 0) "
                                 "from %s) - gen_id(%s, 0))) from rdb$database"),
                  {AGeneratorName, AKeyFieldName, ATableName, AGeneratorName}),
        QString(), QVariant(), &ok);
    return ok;
}

int TAnyDB_Firedac::GetGenerateID(const QString& AGenerateName)
{
    // A failed query gives a null value and so 0. The result is an int, where NextGeneratorValue
    // keeps 64 bits.
    return ToIntOrZero(QueryFirstValue(
        FormatSql(QStringLiteral("select GEN_ID(%s,1) from RDB$DATABASE"), {AGenerateName})));
}

QString TAnyDB_Firedac::GetNextKeyNo(const QString& ATableName, const QString& AKeyFieldName,
                                     const QString& APre, const QDateTime& ADateTime)
{
    const QString prefix = APre + ADateTime.toString(QStringLiteral("yyyyMMdd"));
    // The prefix length goes into the text and the prefix itself is bound. max() compares text
    // here, and the padding to four digits makes that order agree with the numbers.
    const QString sql =
        FormatSql(QStringLiteral("select max(%s) from %s"), {AKeyFieldName, ATableName}) +
        QStringLiteral("\r\n") +
        FormatSql(QStringLiteral("where Left(%s,%d)=:ALeft"),
                  {AKeyFieldName, QString::number(prefix.size())});
    const QString maximum = VariantToText(QueryFirstValue(sql, QStringLiteral("ALeft"), prefix));
    bool ok = false;
    int n = maximum.mid(prefix.size()).toInt(&ok);
    // No earlier number, or one whose tail is not numeric, restarts the count at 0001; a maximum
    // ending in 0007 leads to 0008.
    if (!ok || !maximum.startsWith(prefix))
        n = 0;
    return prefix + IntToStr_ZeroLeft(n + 1, 4);
}

QString TAnyDB_Firedac::GetNextNo(const QString& ATableName, const QString& ADateFieldName,
                                  const QDateTime& ADateTime, const QString& AIDFieldName)
{
    const QString day = ADateTime.toString(QStringLiteral("yyyyMMdd"));
    const QString sql =
        FormatSql(QStringLiteral("select max(%s) from %s"), {AIDFieldName, ATableName}) +
        QStringLiteral("\r\n") + FormatSql(QStringLiteral("where %s=:ADate"), {ADateFieldName});
    // The day is bound as "yyyyMMdd" text, so the date column has to hold that form. The count
    // comes from the ID column: a maximum of 12 gives the day followed by 0013, and a day without
    // rows starts at 0001.
    return day + IntToStr_ZeroLeft(
                     ToIntOrZero(QueryFirstValue(sql, QStringLiteral("ADate"), day)) + 1, 4);
}

// ------------------------------------------------------------------ Firebird

QString TAnyDB_Firedac_Firebird::DefaultPassword()
{
    // The environment is read once at program start, so a later change to the variable has no
    // effect.
    return gDefaultPassword;
}

TAnyDB_Firedac_Firebird* TAnyDB_Firedac_Firebird::ProgramDB()
{
    // Gives nullptr both before a global object is set and when it is of another type.
    return dynamic_cast<TAnyDB_Firedac_Firebird*>(TAnyDB::Global());
}

void TAnyDB_Firedac_Firebird::SetConnectionParams(const TFirebirdConnectionParams& AFirebirdParams)
{
    if (!FConnection)
        return;
    if (FConnection->Connected()) {
        // Closes directly, without the commit that CloseConnection makes, so a caller with unsaved
        // work must end its transaction first.
        FConnection->Close();
        if (FTransaction)
            FTransaction->Forget();
    }
    // Removes the Server and Port of an earlier setup; otherwise switching from a server to a
    // local file would still address the server.
    FConnection->ClearParams();
    if (!AFirebirdParams.ServerIP.isEmpty()) {
        FConnection->SetParam(QStringLiteral("Server"), AFirebirdParams.ServerIP);
        FConnection->SetParam(QStringLiteral("Port"), QString::number(AFirebirdParams.ServerPort));
    }
    FConnection->SetParam(QStringLiteral("Database"), AFirebirdParams.AliasName);
    FConnection->SetParam(QStringLiteral("User_Name"), AFirebirdParams.UserName);
    FConnection->SetParam(QStringLiteral("Password"), AFirebirdParams.Password);
    FConnection->SetParam(QStringLiteral("CharacterSet"), AFirebirdParams.lc_ctype);
    FConnection->SetParam(QStringLiteral("DriverID"), QStringLiteral("FB"));
}

void TAnyDB_Firedac_Firebird::SetConnectionParams_Local(const QString& AfdbFilePath,
                                                        const QString& ACharSet)
{
    TFirebirdConnectionParams p;
    // ServerIP stays empty, which makes SetConnectionParams leave out Server and Port and the path
    // be opened as a file.
    p.AliasName = AfdbFilePath;
    p.UserName = QStringLiteral("SYSDBA");
    p.Password = DefaultPassword();
    p.lc_ctype = ACharSet;
    SetConnectionParams(p);
}

void TAnyDB_Firedac_Firebird::SetConnectionParams_Local_UTF8(const QString& AfdbFilePath)
{
    SetConnectionParams_Local(AfdbFilePath, QStringLiteral("UTF8"));
}

void TAnyDB_Firedac_Firebird::SetConnectionParams_Local_NONE(const QString& AfdbFilePath)
{
    SetConnectionParams_Local(AfdbFilePath, QStringLiteral("NONE"));
}

void TAnyDB_Firedac_Firebird::SetConnectionParams_127_0_0_1(const QString& AAliasName,
                                                            const QString& APassword)
{
    TFirebirdConnectionParams p;
    p.ServerIP = QStringLiteral("127.0.0.1");
    // ServerPort is not set here, so the default of TFirebirdConnectionParams applies.
    p.AliasName = AAliasName;
    p.UserName = QStringLiteral("SYSDBA");
    p.Password = APassword;
    p.lc_ctype = QStringLiteral("UTF8");
    SetConnectionParams(p);
}

void TAnyDB_Firedac_Firebird::SetConnectionParams_Remote(
    const QString& AServerIP, qint32 AServerPort, const QString& ACharSet, const QString& APassword,
    const QString& AUserName, const QString& AAliasName)
{
    TFirebirdConnectionParams p;
    p.ServerIP = AServerIP;
    p.ServerPort = AServerPort;
    p.AliasName = AAliasName;
    p.UserName = AUserName;
    p.Password = APassword;
    // The caller may write the character set in any case: "utf8" is passed on as "UTF8".
    p.lc_ctype = ACharSet.toUpper();
    SetConnectionParams(p);
}

QDateTime TAnyDB_Firedac_Firebird::GetServerDateTime()
{
    const QVariant v =
        QueryFirstValue(QStringLiteral("select current_timeStamp from rdb$database"));
    // A failed query or a value that is not a valid date-time ends in ZeroDateTime, so callers
    // must test for that and not for an invalid QDateTime.
    if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid())
        return v.toDateTime();
    return TxDateTime::ZeroDateTime();
}
