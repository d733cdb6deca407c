/*
 * Holds a statement as text lines plus named parameters, and turns the parameters into the WHERE,
 * INSERT and UPDATE texts that go with them. Composing calls append to the lines and the parameter
 * list, GetSqlText joins the lines, and a virtual operation runs the result. Both buffers persist
 * until a clear call, so whatever is added before then belongs to the same statement. The virtual
 * operations here only report failure or do nothing, which lets code run against the base class
 * without a database.
 */
#include "data/any_db.h"

#include "data/any_db_detail.h"

using any_db_detail::ContainsWhere;

namespace {

TAnyDB* gAnyDB = nullptr;

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// Works in one pass from left to right, so a "%s" inside an argument is copied and not filled
// again. "%s=:%s" with {"ID", "Old_ID"} gives "ID=:Old_ID". Placeholders beyond the last argument
// stay in the text, and surplus arguments are ignored.
QString FormatSql(const QString& AFormat, std::initializer_list<QString> AArgs)
{
    QString result;
    auto arg = AArgs.begin();
    for (qsizetype i = 0; i < AFormat.size(); ++i) {
        const QChar c = AFormat.at(i);
        if (c == QLatin1Char('%') && i + 1 < AFormat.size() &&
            (AFormat.at(i + 1) == QLatin1Char('s') || AFormat.at(i + 1) == QLatin1Char('d')) &&
            arg != AArgs.end()) {
            result += *arg++;
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

// ------------------------------------------------------------ parameter list

TAnyFieldParam* TAnyFieldParamList::Add()
{
    // The list owns the item. Growth of the vector moves only the unique_ptr, so the returned
    // pointer stays valid until that item is deleted or the list is cleared.
    FItems.push_back(std::make_unique<TAnyFieldParam>());
    return FItems.back().get();
}

void TAnyFieldParamList::Delete(int AIndex)
{
    if (AIndex >= 0 && AIndex < Count())
        FItems.erase(FItems.begin() + AIndex);
}

bool TAnyFieldParamList::DeleteParam(const QString& AParamName)
{
    for (int i = Count() - 1; i >= 0; --i)
        if (IsSameTrimText(Items(i)->ParamName, AParamName)) {
            Delete(i);
            return true;
        }
    return false;
}

// The direction is part of the match, so one name can serve as both a pdIn and a pdWhere item.
// Among duplicates the first wins, while DeleteParam takes the last.
TAnyFieldParam* TAnyFieldParamList::FindParam(const QString& AParamName,
                                              TAnyParamDirection ADirection) const
{
    for (const auto& item : FItems)
        if (item->ParamDirection == ADirection && IsSameTrimText(item->ParamName, AParamName))
            return item.get();
    return nullptr;
}

TAnyFieldParam* TAnyFieldParamList::FindInParam(const QString& AParamName) const
{
    return FindParam(AParamName, TAnyParamDirection::pdIn);
}

TAnyFieldParam* TAnyFieldParamList::FindWhereParam(const QString& AParamName) const
{
    return FindParam(AParamName, TAnyParamDirection::pdWhere);
}

QString TAnyFieldParamList::GetWhereSqlText() const
{
    QStringList items;
    for (const auto& item : FItems)
        if (item->ParamDirection == TAnyParamDirection::pdWhere)
            items << FormatSql(QStringLiteral("%s=:%s"), {item->FieldName, item->ParamName});
    if (items.isEmpty())
        return QString();
    // The leading blank separates the clause from text before it and is also what ContainsWhere
    // looks for.
    return QStringLiteral(" where ") + items.join(QStringLiteral(" and "));
}

QString TAnyFieldParamList::GetInsertSqlText(const QString& ATableName) const
{
    QStringList columns, values;
    for (const auto& item : FItems)
        if (item->ParamDirection == TAnyParamDirection::pdIn) {
            // Column and placeholder are added in the same step, which keeps both lists in the
            // same order: A and B give "(A,B) Values(:A,:B)".
            columns << item->FieldName;
            values << QLatin1Char(':') + item->ParamName;
        }
    if (columns.isEmpty())
        return QString();
    return FormatSql(QStringLiteral("Insert Into %s(%s) Values(%s)"),
                     {ATableName, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))});
}

QString TAnyFieldParamList::GetUpdateSqlText(const QString& ATableName) const
{
    QStringList items;
    for (const auto& item : FItems)
        if (item->ParamDirection == TAnyParamDirection::pdIn)
            items << FormatSql(QStringLiteral("%s=:%s"), {item->FieldName, item->ParamName});
    if (items.isEmpty())
        return QString();
    // Holds the SET part only, as in "Update T Set A=:A,B=:B "; the WHERE text comes from
    // GetWhereSqlText.
    return FormatSql(QStringLiteral("Update %s Set %s "),
                     {ATableName, items.join(QLatin1Char(','))});
}

// FPrevious takes the old setting before the body changes it, so guards can nest: the inner one
// restores false, the outer one the value from before both. ADB must outlive the guard.
TLockWaitUnlimited::TLockWaitUnlimited(TAnyDB& ADB) : FDB(ADB), FPrevious(ADB.LockWaitLimited)
{
    ADB.LockWaitLimited = false;
}

TLockWaitUnlimited::~TLockWaitUnlimited()
{
    FDB.LockWaitLimited = FPrevious;
}

// --------------------------------------------------------------------- TAnyDB

TAnyDB::TAnyDB() = default;

TAnyDB::~TAnyDB()
{
    // Only the registered object clears the pointer, so destroying a second TAnyDB leaves the
    // global one in place. SetGlobal takes no ownership.
    if (gAnyDB == this)
        gAnyDB = nullptr;
}

TAnyDB* TAnyDB::Global()
{
    return gAnyDB;
}

void TAnyDB::SetGlobal(TAnyDB* ADB)
{
    gAnyDB = ADB;
}

void TAnyDB::SetSqlText(const QString& AText)
{
    FSqlLines = TxStr::SplitLines(AText);
}

QString TAnyDB::GetSqlText() const
{
    QString text;
    for (const QString& line : FSqlLines)
        text += line + kCrLf;
    return text;
}

void TAnyDB::AddSqlText(const QString& AText)
{
    FSqlLines << AText;
}

void TAnyDB::AddSqlText(const QString& AFormat, std::initializer_list<QString> AArgs)
{
    FSqlLines << FormatSql(AFormat, AArgs);
}

void TAnyDB::SqlNewLine(const QString& AText)
{
    QString line = AText;
    // Lets callers write quotes as #39: "A=#39x#39" becomes "A='x'". AddSqlText leaves such text
    // unchanged.
    FSqlLines << line.replace(QStringLiteral("#39"), QStringLiteral("'"));
}

void TAnyDB::NewSqlLineWithBracket(const QString& AText)
{
    if (!AText.isEmpty())
        SqlNewLine(QLatin1Char('(') + AText + QLatin1Char(')'));
}

void TAnyDB::ClearSqlTextAndParams()
{
    FSqlLines.clear();
    FAnyFieldParamList.Clear();
}

void TAnyDB::ClearAll()
{
    // FMemberList survives ClearSqlTextAndParams and is emptied only here.
    ClearSqlTextAndParams();
    FMemberList.clear();
}

bool TAnyDB::ExistWhereSQL() const
{
    return ContainsWhere(GetSqlText());
}

bool TAnyDB::ExistDeleteSQL() const
{
    return IsLeftText(GetSqlText(), QStringLiteral("delete"));
}

bool TAnyDB::ExistInsertSQL() const
{
    return IsLeftText(GetSqlText(), QStringLiteral("insert"));
}

bool TAnyDB::ExistUpdateSQL() const
{
    return IsLeftText(GetSqlText(), QStringLiteral("update"));
}

int TAnyDB::InParamsCount() const
{
    int n = 0;
    for (int i = 0; i < FAnyFieldParamList.Count(); ++i)
        if (FAnyFieldParamList.Items(i)->ParamDirection == TAnyParamDirection::pdIn)
            ++n;
    return n;
}

// ------------------------------------------- virtual operations: no database

int TAnyDB::ExecuteSql(bool)
{
    // -1 marks a statement that did not run, as opposed to 0 for one that changed no rows.
    LastInsertRowCount = LastUpdateRowCount = LastDeleteRowCount = -1;
    LastExceptionMessage.clear();
    return -1;
}

QVariant TAnyDB::SelectScalar(bool)
{
    LastInsertRowCount = LastUpdateRowCount = LastDeleteRowCount = -1;
    LastExceptionMessage.clear();
    return QVariant(-1);
}

bool TAnyDB::SelectEachRow(const std::function<bool(const QSqlQuery&)>&, bool)
{
    return false;
}

std::unique_ptr<TFdQuery> TAnyDB::SelectDataSet(bool)
{
    LastInsertRowCount = LastUpdateRowCount = LastDeleteRowCount = -1;
    LastExceptionMessage.clear();
    return nullptr;
}

bool TAnyDB::GetIsConnected()
{
    return false;
}
bool TAnyDB::IsBusyRecordError(const QString& AError)
{
    // The last: a change that gave up waiting (data/lock_wait.h).
    return AError.contains(QLatin1String("update conflicts with concurrent update"),
                           Qt::CaseInsensitive) ||
           AError.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive) ||
           AError.contains(QLatin1String("lock time-out"), Qt::CaseInsensitive);
}
bool TAnyDB::IsShared() const
{
    return false;
}
bool TAnyDB::OpenConnection(bool)
{
    return false;
}
bool TAnyDB::CloseConnection()
{
    return false;
}
void TAnyDB::BeginTrans() {}
void TAnyDB::CommitTrans() {}
void TAnyDB::RollbackTrans() {}
int TAnyDB::GetNextKeyID(const QString&, const QString&)
{
    // 0 means no key; the Firebird implementation counts from 1.
    return 0;
}
int TAnyDB::GetNextKeyID(const QString&, const QString&, int, const QString&)
{
    return 0;
}
qint64 TAnyDB::NextGeneratorValue(const QString&)
{
    return 0;
}
bool TAnyDB::MoveGeneratorPastMax(const QString&, const QString&, const QString&)
{
    return false;
}
QString TAnyDB::GetNextKeyNo(const QString&, const QString&, const QString&, const QDateTime&)
{
    return QString();
}
QString TAnyDB::GetNextNo(const QString&, const QString&, const QDateTime&, const QString&)
{
    return QString();
}
bool TAnyDB::OpenDataSet(TFdQuery&)
{
    return false;
}
bool TAnyDB::OpenDataSet(QSqlQueryModel&)
{
    return false;
}
