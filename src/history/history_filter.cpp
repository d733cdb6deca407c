#include "history/history_filter.h"

#include "data/any_db.h"
#include "util/text_utils.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// A grid record stores its cells as key=value lines ("RowCount=3",
// "2@Name=…"); a keyword made only of such characters could match a key
// rather than a cell, so grid records are searched in that case only in
// their description (the list's 数据内容).
bool CouldMatchGridKeys(const QString& AKeyword)
{
    for (const QChar c : AKeyword)
        if (!(c.isDigit() && c.unicode() < 128) && !(c.unicode() < 128 && c.isLetter()) &&
            c != QLatin1Char('@') && c != QLatin1Char('='))
            return false;
    return true;
}

} // namespace

QStringList TSumHistoryFilter::SplitKeywords(const QString& AText)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QStringList out;
    // Keywords compare as the engine compares them: cut to their length in
    // the statement, ignoring case.
    QSet<QString> seen;
    for (const QString& piece : AText.split(blanks, Qt::SkipEmptyParts)) {
        if (out.size() >= kMaxKeywords)
            break;
        const QString keyword = LeftWholeChars(piece, kMaxKeywordLength);
        const QString folded = keyword.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out << keyword;
    }
    return out;
}

void TSumHistoryFilter::SetRange(const QDateTime& AStart, const QDateTime& AEnd,
                                 const QString& AName)
{
    HasRange = true;
    S_DateTime = AStart;
    E_DateTime = AEnd;
    RangeName = AName;
}

void TSumHistoryFilter::ClearRange()
{
    HasRange = false;
    S_DateTime = E_DateTime = QDateTime();
    RangeName.clear();
}

QString TSumHistoryFilter::RangeText() const
{
    if (!HasRange)
        return QString();
    if (!RangeName.isEmpty())
        return RangeName;
    const QString to = QStringLiteral(" 至 ");
    if (S_DateTime.time() == QTime(0, 0) && E_DateTime.time() == QTime(0, 0) &&
        S_DateTime < E_DateTime)
        return S_DateTime.toString(QStringLiteral("yyyy-MM-dd")) + to +
               E_DateTime.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString f = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return S_DateTime.toString(f) + to + E_DateTime.toString(f);
}

void TSumHistoryFilter::AddWhere(TAnyDB& ADB) const
{
    if (IsEmpty())
        return;
    QStringList conditions;
    if (HasRange) {
        conditions << QStringLiteral(
            "CreationDateTime>=:RangeStart and CreationDateTime<:RangeEnd");
        ADB.AddWhereParam(QStringLiteral("RangeStart"), S_DateTime);
        ADB.AddWhereParam(QStringLiteral("RangeEnd"), E_DateTime);
    }
    // The parameter is typed by the cast, not by the column, so that a
    // keyword longer than a column is no error but simply no match there.
    for (int i = 0; i < Keywords.size(); ++i) {
        const QString& key = Keywords.at(i);
        auto param = [&](const char* AUse) {
            const QString name = QStringLiteral("Key%1%2").arg(i).arg(QLatin1String(AUse));
            ADB.AddWhereParam(name, key);
            return QStringLiteral("cast(:%1 as varchar(%2) character set utf8)")
                .arg(name)
                .arg(kMaxKeywordLength);
        };
        QString c = QStringLiteral("(Title containing %1 or Remark containing %2")
                        .arg(param("T"), param("R"));
        if (WithCreator)
            c += QStringLiteral(" or Creator containing %1").arg(param("C"));
        c += QStringLiteral(" or (coalesce(Kind, 0) in (0, 1) and InputValuesText containing %1)")
                 .arg(param("M"));
        c += QStringLiteral(
                 " or (coalesce(Kind, 0) not in (0, 1) and (InputValuesDesc containing %1")
                 .arg(param("D"));
        if (!CouldMatchGridKeys(key))
            c += QStringLiteral(" or InputValuesText containing %1").arg(param("G"));
        c += QStringLiteral(")))");
        conditions << c;
    }
    ADB.SqlNewLine(QStringLiteral("where ") + conditions.join(QStringLiteral("\r\n  and ")));
}
