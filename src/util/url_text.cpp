/*
 * Joins and extends addresses as plain text, without parsing them. The number and tick variants
 * turn their value into text and pass it to the string AddValue, so a name already present leaves
 * the address unchanged there too.
 */
#include "util/url_text.h"

#include "util/number_text.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QUrl>

QString TxUrl::CatUrl(const QString& S1, const QString& S2)
{
    const QString root = S1.endsWith(QLatin1Char('/')) ? S1 : S1 + QLatin1Char('/');
    return root + (S2.startsWith(QLatin1Char('/')) ? S2.mid(1) : S2);
}

QString TxUrl::AddValue(const QString& AUrl, const QString& AName, const QString& AValue,
                        bool ANeedEncode)
{
    // Only the value is percent-encoded, and only on request; AName goes in as given.
    const QString value =
        ANeedEncode ? QString::fromLatin1(QUrl::toPercentEncoding(AValue)) : AValue;
    if (AUrl.contains(AName + QLatin1Char('='), Qt::CaseInsensitive))
        return AUrl;
    // "a/b" gains "?x=1"; "a/b?x=1" gains "&y=2".
    const QChar sep = AUrl.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return AUrl + sep + AName + QLatin1Char('=') + value;
}

QString TxUrl::AddValue(const QString& AUrl, const QString& AName, double AValue)
{
    QString text = QString::number(AValue, 'g', QLocale::FloatingPointShortest);
    text.replace(QLatin1Char('.'), TxNumberFormat::DecimalSeparator());
    return AddValue(AUrl, AName, text, false);
}

QString TxUrl::AddRand(const QString& AUrl)
{
    QElapsedTimer t;
    t.start();
    // The cast keeps the low 32 bits, so the number starts over after 2^32 ms, about 49.7 days.
    const quint32 ticks = quint32(quint64(t.msecsSinceReference()));
    return AddValue(AUrl, QStringLiteral("rand"), QString::number(ticks), false);
}

QString TxUrl::TryAddLastSlash(const QString& AUrl, const QString& ASlash)
{
    return AUrl.endsWith(ASlash, Qt::CaseInsensitive) ? AUrl : AUrl + ASlash;
}
