/*
 * Turns SQL text with named placeholders into Qt SQL calls on a named QIBASE connection and keeps
 * the results in memory. SetSQL parses the placeholders, callers fill in the values, and Open,
 * ForEachRow and ExecSQL all pass through Run, which reopens a lost connection, prepares, binds
 * and executes. Data changes normally branch off to RunChange, which puts the wait for locks under
 * the connection's watchdog. The connection carries the shared state: failed statements mark it
 * lost, and the next statement or transaction start acts on that mark. Post closes the circle by
 * building an INSERT from an appended row and running it through a second query.
 */
#include "data/fd_components.h"

#include "data/firebird_env.h"
#include "data/keep_term_signals.h"
#include "data/lock_wait.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Qt's connection registry is process-wide and addresses connections by name, so each object takes
// its own number. Relaxed ordering is enough because only uniqueness matters.
QAtomicInt gConnectionCounter;

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Looks only at the leading run of letters, so "Update T set ..." yields "Update" and matches. The
// answer decides both whether Run hands a command to RunChange and whether a row count is read.
bool IsDataChange(const QString& ASql)
{
    const QString sql = ASql.trimmed();
    qsizetype n = 0;
    while (n < sql.size() && sql.at(n).isLetter())
        ++n;
    const QString head = sql.left(n);
    for (const char* word : {"insert", "update", "delete", "merge"})
        if (head.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Prefers the engine's own message; Qt's combined text is the fallback for errors that did not
// come from the database.
QString ErrorText(const QSqlError& AError)
{
    const QString db = AError.databaseText().trimmed();
    return db.isEmpty() ? AError.text().trimmed() : db;
}

} // namespace

QList<TFdParam> ParseSqlParams(const QString& ASql)
{
    // Mirrors how Qt turns named placeholders into positional ones for QIBASE,
    // so that every name found here is one Qt binds.
    QList<TFdParam> params;
    // Null outside quotes, otherwise the character that ends the quoted stretch. A doubled quote
    // needs no special case: in 'it''s :x' the second quote closes and the third reopens, so :x
    // stays hidden.
    QChar closingQuote;
    const qsizetype n = ASql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = ASql.at(i);
        if (!closingQuote.isNull()) {
            if (ch == closingQuote)
                closingQuote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            closingQuote = ch;
            continue;
        }
        if (ch == QLatin1Char('[')) {
            closingQuote = QLatin1Char(']');
            continue;
        }
        // A colon starts a placeholder only when a name character follows and no colon precedes
        // it, so "a::b" gives no parameter.
        if (ch != QLatin1Char(':') || i + 1 >= n || !IsNameChar(ASql.at(i + 1)) ||
            (i > 0 && ASql.at(i - 1) == QLatin1Char(':')))
            continue;
        qsizetype end = i + 1;
        while (end < n && IsNameChar(ASql.at(end)))
            ++end;
        const QString name = ASql.mid(i + 1, end - i - 1);
        auto it = std::find_if(params.begin(), params.end(), [&](const TFdParam& p) {
            return p.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // For "a = :Id or b = :ID" this leaves one parameter named Id with the spellings Id and
        // ID, which Prepare binds separately.
        if (it == params.end())
            params.append(TFdParam{name, {name}, QVariant()});
        else if (!it->Spellings.contains(name))
            it->Spellings.append(name);
        // The loop's own increment then lands on the first character after the name.
        i = end - 1;
    }
    return params;
}

QString VariantToText(const QVariant& AValue)
{
    if (AValue.isNull())
        return QString();
    if (AValue.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(AValue.toByteArray());
    return AValue.toString();
}

// ALength counts code points while the index counts UTF-16 units. With "a", a surrogate pair and
// "b" cut to 2, the pair is passed in one step, the count reaches 2 at index 3, and the first
// three units are returned. A negative length never matches the count, so the text comes back
// whole.
QString CutToCodePoints(const QString& AText, int ALength)
{
    int count = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        if (count == ALength)
            return AText.left(i);
        if (AText.at(i).isHighSurrogate() && i + 1 < AText.size() &&
            AText.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return AText;
}

// ---------------------------------------------------------------- connection

TFdConnection::TFdConnection()
    : FConnectionName(QStringLiteral("kitlet_fd_%1").arg(gConnectionCounter.fetchAndAddRelaxed(1)))
{
}

TFdConnection::~TFdConnection()
{
    // Its thread ends before the attachment it watches.
    FLockWaitWatchdog.reset();
    if (QSqlDatabase::contains(FConnectionName)) {
        {
            // This handle must be gone before removeDatabase, which expects no copies of the
            // connection to remain in use; hence the inner scope. The false argument keeps the
            // lookup from opening the database.
            QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(FConnectionName);
    }
}

QSqlDatabase TFdConnection::Database() const
{
    return QSqlDatabase::database(FConnectionName, false);
}

bool TFdConnection::Open()
{
    FLastErrorText.clear();
    FColumnLengths.clear();
    // The client library reads its configuration when it is first loaded.
    TFirebirdEnv::Prepare();
    if (!QSqlDatabase::contains(FConnectionName))
        QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FConnectionName);
    QSqlDatabase db = Database();
    if (!db.isValid()) {
        FLastErrorText = QStringLiteral("The QIBASE driver of Qt SQL is not available");
        return false;
    }
    // An open connection is kept as it is, so parameters changed since then take effect only after
    // Close.
    if (db.isOpen())
        return true;
    const bool onServer = !Param(QStringLiteral("Server")).isEmpty();
    // The refusal text doubles as the verdict: empty means the connection may be tried. Servers
    // and local files have separate rules, because a failed configuration folder rules out every
    // server but a local file only when the shared lock folder is unusable too.
    FLastErrorText = onServer ? TFirebirdEnv::ServerRefusal() : TFirebirdEnv::LocalFileRefusal();
    if (!FLastErrorText.isEmpty())
        return false;
    if (!onServer && !TFirebirdEnv::MayOpenLocalFile(Param(QStringLiteral("Database")))) {
        FLastErrorText = QStringLiteral("The database file belongs to another user of this "
                                        "computer, whose programs keep its locks where this "
                                        "user cannot see them");
        return false;
    }
    db.setHostName(Param(QStringLiteral("Server")));
    bool portOk = false;
    const int port = Param(QStringLiteral("Port")).toInt(&portOk);
    // A missing, non-numeric or non-positive port becomes -1, Qt's value for the driver's default
    // port.
    db.setPort(portOk && port > 0 ? port : -1);
    db.setDatabaseName(Param(QStringLiteral("Database")));
    db.setUserName(Param(QStringLiteral("User_Name")));
    db.setPassword(Param(QStringLiteral("Password")));
    const QString charset = Param(QStringLiteral("CharacterSet"));
    db.setConnectOptions(charset.isEmpty() ? QString()
                                           : QStringLiteral("ISC_DPB_LC_CTYPE=") + charset);
    bool opened = false;
    {
        const TKeepTermSignals keep;
        opened = db.open();
        // Must follow a successful open, since it compares the threads now running with those
        // recorded by Prepare. Only its first call counts, and outside address sanitizer builds it
        // does nothing.
        if (opened)
            TFirebirdEnv::NoteClientThreads();
    }
    if (opened)
        return true;
    FLastErrorText = ErrorText(db.lastError());
    if (onServer)
        FLastErrorText = TFirebirdEnv::ExplainLoginError(FLastErrorText);
    return false;
}

// Only sets the mark; reopening is left to the next Run or StartTransaction, so the failed
// statement is not silently repeated. An empty Server means the embedded engine, which is never
// marked lost here.
void TFdConnection::NoteFailure(const QSqlError& AError)
{
    // The engine's SQLCODE -902 is its class of fatal errors: the
    // connection lost or refused, the server shut down.
    if (!Param(QStringLiteral("Server")).isEmpty() &&
        AError.nativeErrorCode() == QLatin1String("-902"))
        FLost = true;
}

bool TFdConnection::ReopenIfLost()
{
    if (!FLost)
        return Connected();
    // Without this, Open would return at once if Qt still regards the dead connection as open.
    // When the reopening fails the mark stays, so the next statement tries again.
    Close();
    FLost = !Open();
    return !FLost;
}

void TFdConnection::Close()
{
    FColumnLengths.clear();
    if (QSqlDatabase::contains(FConnectionName))
        Database().close();
}

bool TFdConnection::Connected() const
{
    return QSqlDatabase::contains(FConnectionName) && Database().isOpen();
}

TLockWaitWatchdog& TFdConnection::LockWaitWatchdog()
{
    if (!FLockWaitWatchdog)
        FLockWaitWatchdog = std::make_unique<TLockWaitWatchdog>();
    return *FLockWaitWatchdog;
}

int TFdConnection::TextColumnLength(const QString& ATableName, const QString& AColumnName)
{
    // Firebird stores unquoted identifiers in upper case, so both the lookup and the cache key use
    // that form.
    const QString table = ATableName.trimmed().toUpper();
    if (table.isEmpty() || !Connected())
        return 0;
    auto it = FColumnLengths.find(table);
    if (it == FColumnLengths.end()) {
        QMap<QString, int> lengths;
        QSqlQuery q(Database());
        q.setForwardOnly(true);
        // 14 CHAR, 37 VARCHAR.
        if (q.prepare(QStringLiteral(
                "select trim(rf.rdb$field_name), f.rdb$field_type, f.rdb$character_length "
                "from rdb$relation_fields rf join rdb$fields f "
                "on f.rdb$field_name = rf.rdb$field_source "
                "where rf.rdb$relation_name = :T"))) {
            q.bindValue(QStringLiteral(":T"), table);
            if (q.exec())
                while (q.next()) {
                    const int type = q.value(1).toInt();
                    if (type == 14 || type == 37)
                        lengths.insert(VariantToText(q.value(0)).trimmed().toUpper(),
                                       q.value(2).toInt());
                }
        }
        // A table without text columns is stored too, as an empty map, so it is not queried again
        // until Open or Close clears the cache.
        it = FColumnLengths.insert(table, lengths);
    }
    return it->value(AColumnName.trimmed().toUpper(), 0);
}

// --------------------------------------------------------------- transaction

bool TFdTransaction::StartTransaction()
{
    // Transactions do not nest: a second start returns false and leaves the first one running.
    if (!Connection || FActive || (Connection->IsLost() && !Connection->ReopenIfLost()))
        return false;
    FActive = Connection->Database().transaction();
    return FActive;
}

bool TFdTransaction::Commit()
{
    if (!Connection || !FActive)
        return false;
    FActive = false;
    const bool ok = Connection->Database().commit();
    if (!ok)
        Connection->NoteFailure(Connection->Database().lastError());
    return ok;
}

bool TFdTransaction::Rollback()
{
    if (!Connection || !FActive)
        return false;
    FActive = false;
    return Connection->Database().rollback();
}

// --------------------------------------------------------------------- query

void TFdQuery::SetSQL(const QString& ASql)
{
    // Drops the old rows, and the new parameter list starts with null values. Pointers obtained
    // from FindParam before this call are no longer valid.
    Close();
    FSql = ASql;
    FParams = ParseSqlParams(ASql);
}

TFdParam* TFdQuery::FindParam(const QString& AName)
{
    for (TFdParam& p : FParams)
        if (p.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Discards the result but keeps the SQL text and parameter values, so the same statement can be
// run again.
void TFdQuery::Close()
{
    FActive = false;
    FInserting = false;
    FFieldNames.clear();
    FFieldTypes.clear();
    FRows.clear();
    FRow = 0;
}

bool TFdQuery::Open(QString* AError)
{
    int rows = 0;
    return Run(true, rows, AError);
}

// Field names and types are filled in before the first row is handed over, but RecordCount stays
// 0. Stopping early through ARow counts as success.
bool TFdQuery::ForEachRow(const std::function<bool(const QSqlQuery&)>& ARow, QString* AError)
{
    int rows = 0;
    return Run(true, rows, AError, &ARow);
}

int TFdQuery::ExecSQL(QString* AError)
{
    int rows = -1;
    if (!Run(false, rows, AError))
        return -1;
    // Statements without a row count (DDL) report -1 on success.
    return qMax(rows, 0);
}

bool TFdQuery::Run(bool AIsSelect, int& ARows, QString* AError,
                   const std::function<bool(const QSqlQuery&)>* ARow)
{
    // Earlier rows go first, so a failed run never leaves the previous result readable.
    Close();
    ARows = -1;
    auto fail = [&](const QString& AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    // Inside an active transaction a lost connection is not reopened: the earlier changes went
    // with the old attachment, and the rest must not run on a new one as if they were still there.
    if (Connection && Connection->IsLost() && !(Transaction && Transaction->Active()) &&
        !Connection->ReopenIfLost())
        return fail(Connection->LastErrorText());
    if (!Connection || !Connection->Connected())
        return fail(QStringLiteral("The database connection is not open"));
    if (!AIsSelect && LockWaitLimited && IsDataChange(FSql))
        return RunChange(ARows, AError);
    QSqlQuery q(Connection->Database());
    q.setForwardOnly(true);
    const auto failed = [&] {
        Connection->NoteFailure(q.lastError());
        return fail(ErrorText(q.lastError()));
    };
    if (!Prepare(q))
        return failed();
    if (!q.exec())
        return failed();
    if (AIsSelect) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            FFieldNames << rec.fieldName(i);
            FFieldTypes << rec.field(i).metaType();
        }
        while (ARow != nullptr && q.next())
            if (!(*ARow)(q))
                break;
        while (ARow == nullptr && q.next()) {
            QList<QVariant> row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row << q.value(i);
            FRows << row;
        }
        // next() returns false both at the end and on a fetch error; only lastError tells them
        // apart. Closing drops the rows read so far, so a partial result is not taken for a
        // complete one.
        if (q.lastError().isValid()) {
            Close();
            return failed();
        }
        FActive = true;
        ARows = int(FRows.size());
    } else if (IsDataChange(FSql)) {
        // Commands that change data get here only with LockWaitLimited off; the others returned
        // through RunChange.
        ARows = q.numRowsAffected();
    } else {
        ARows = 0; // DDL and other statements have no row count
    }
    return true;
}

bool TFdQuery::Prepare(QSqlQuery& AQuery) const
{
    if (!AQuery.prepare(FSql))
        return false;
    // Qt matches placeholder names by exact case, so each spelling is bound with the same value. A
    // parameter never assigned is bound as null.
    for (const TFdParam& p : FParams)
        for (const QString& spelling : p.Spellings)
            AQuery.bindValue(QLatin1Char(':') + spelling, p.Value);
    return true;
}

bool TFdQuery::RunChange(int& ARows, QString* AError)
{
    QSqlDatabase db = Connection->Database();
    // A transaction of its own where the caller has none, begun before the
    // statement is prepared (a statement prepared outside one gets the
    // driver's own, which exec commits at once): the commit then runs
    // after the watch has ended, and no cancel can meet it.
    const bool own = !(Transaction && Transaction->Active()) && db.transaction();
    const int limit = TLockWait::LimitMs();
    bool givenUp = false;
    bool ok = false;
    QSqlError error;
    {
        // The scope destroys the query before the commit or rollback below, which is why its error
        // is copied out first.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (Prepare(q)) {
            TLockWaitWatchdog& watchdog = Connection->LockWaitWatchdog();
            // Armed after preparing, so the limit covers execution alone. Disarm follows directly
            // and tells whether the watchdog ended the wait, which later selects the error text.
            const bool watched = watchdog.Arm(db, limit);
            ok = q.exec();
            givenUp = watched && watchdog.Disarm();
            if (ok)
                ARows = q.numRowsAffected();
        }
        error = q.lastError();
    }
    // Within the caller's transaction neither commit nor rollback happens here; after a failure
    // the caller decides what becomes of its earlier changes.
    if (own) {
        if (ok && !db.commit()) {
            ok = false;
            error = db.lastError();
        }
        // A transaction whose commit failed is still open and keeps its locks.
        if (!ok)
            db.rollback();
    }
    if (ok)
        return true;
    ARows = -1;
    Connection->NoteFailure(error);
    if (AError)
        *AError = givenUp ? TLockWait::GivenUpText(limit) + QStringLiteral(" - ") + ErrorText(error)
                          : ErrorText(error);
    return false;
}

int TFdQuery::FindField(const QString& AName) const
{
    for (int i = 0; i < FFieldNames.size(); ++i)
        if (FFieldNames.at(i).compare(AName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TFdQuery::FieldValue(int AIndex) const
{
    // Covers the -1 that FindField gives for an unknown name as well as a position past the last
    // row, so FieldByName answers null in both cases.
    if (AIndex < 0 || FRow < 0 || FRow >= FRows.size() || AIndex >= FRows.at(FRow).size())
        return QVariant();
    return FRows.at(FRow).at(AIndex);
}

QString TFdQuery::FieldAsString(int AIndex) const
{
    return VariantToText(FieldValue(AIndex));
}

// Builds the row from the field types of the last result, so the query must have been run first.
// Each cell starts as a null of its column's type.
void TFdQuery::Append()
{
    QList<QVariant> row;
    for (const QMetaType& t : FFieldTypes)
        row << QVariant(t);
    FRows << row;
    FRow = FRows.size() - 1;
    FInserting = true;
}

// Changes the row in memory only; an unknown name is ignored. Post sends the values on for an
// appended row, while edits to fetched rows stay here.
void TFdQuery::SetFieldValue(const QString& AName, const QVariant& AValue)
{
    const int i = FindField(AName);
    if (i >= 0 && FRow < FRows.size())
        FRows[FRow][i] = AValue;
}

bool TFdQuery::Post(QString* AError)
{
    if (!FInserting || FRow >= FRows.size() || UpdateTableName.isEmpty()) {
        if (AError)
            *AError = QStringLiteral("No appended row to post");
        return false;
    }
    // Texts longer than their VARCHAR column are cut, as for statements the
    // layer composes, so the row keeps what the table gets.
    QList<QVariant>& row = FRows[FRow];
    for (int i = 0; i < FFieldNames.size(); ++i)
        if (row.at(i).typeId() == QMetaType::QString && Connection) {
            const int len = Connection->TextColumnLength(UpdateTableName, FFieldNames.at(i));
            if (len > 0)
                row[i] = CutToCodePoints(row.at(i).toString(), len);
        }
    QStringList columns, values;
    // Placeholders carry the field index, not a running number: with fields 0 and 2 set, the
    // values are :P0 and :P2. The binding loop below then finds no P1 and skips that field. A
    // column left out gets the table's default instead of an explicit null.
    for (int i = 0; i < FFieldNames.size(); ++i)
        if (!row.at(i).isNull()) {
            columns << FFieldNames.at(i);
            values << QStringLiteral(":P%1").arg(i);
        }
    // A separate object keeps this query's rows intact, while sharing the connection and
    // transaction puts the insert in the caller's transaction if one is active.
    TFdQuery insert(Connection, Transaction);
    insert.SetSQL(
        QStringLiteral("Insert Into %1(%2) Values(%3)")
            .arg(UpdateTableName, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
    for (int i = 0; i < FFieldNames.size(); ++i)
        if (TFdParam* p = insert.FindParam(QStringLiteral("P%1").arg(i)))
            p->Value = row.at(i);
    // Zero inserted rows count as failure too. FInserting stays set, so the same row can be posted
    // again.
    if (insert.ExecSQL(AError) <= 0)
        return false;
    FInserting = false;
    return true;
}
