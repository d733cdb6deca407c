#pragma once
// Text helpers shared by the parts of TAnyDB (any_db*.cpp); not for callers.

#include "util/text_utils.h"

#include <QString>
#include <QStringList>

namespace any_db_detail {

inline bool ContainsWhere(const QString& AText)
{
    return HasSubText(QStringLiteral(" where "), AText, false) ||
           HasSubText(QStringLiteral("\r\nwhere "), AText, false);
}

inline QStringList SplitTrimmed(QString AText, const QString& ASeparators)
{
    for (const QChar c : ASeparators)
        AText.replace(c, QLatin1Char('|'));
    QStringList items;
    for (const QString& item : AText.split(QLatin1Char('|'))) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            items << t;
    }
    return items;
}

} // namespace any_db_detail
