/*
 * Turns the columns of a saved sum into the texts people read, choosing the form by the record's
 * kind. The functions keep no state, so a row can be formatted at any time and in any order.
 */
#include "history/sum_row_texts.h"

#include "sum/sum_format.h"
#include "util/date_text.h"
#include "util/text_utils.h"

QString TSumRowTexts::Calc_CreationDateTime(const QDateTime& ACreation, const QDateTime& ANow)
{
    // A row without a creation time (written by another tool) shows the zero
    // date, as a record that never had one.
    return TxDateTime::ToChsReadable_SuffixToday123(
        QStringLiteral("yyyy-mm-dd hh:nn"),
        ACreation.isValid() ? ACreation : TxDateTime::ZeroDateTime(), ANow);
}

QString TSumRowTexts::Calc_InputValuesText(int AKind, const QString& AInputValuesText)
{
    // Only memo text is free text with line breaks to fold. The lines "12", an empty one and "30"
    // become "12，30".
    if (AKind != 0 && AKind != 1)
        return AInputValuesText;
    QStringList parts;
    for (const QString& line : TxStr::SplitLines(AInputValuesText)) {
        const QString t = TrimControl(line);
        if (!t.isEmpty())
            parts << t;
    }
    return parts.join(QChar(0xFF0C));
}

QString TSumRowTexts::Calc_NumberCount_SumQty(int AKind, int ANumberCount, double ASumQty)
{
    switch (AKind) {
    case 0:
    case 1:
    case 2:
        return QString::number(ANumberCount);
    case 3:
        return TxSumFormat::FormatG(ASumQty);
    // An unknown kind gives an empty text rather than a number in a form that may not suit it.
    default:
        return QString();
    }
}

QString TSumRowTexts::Calc_SumValue(int AKind, double ASumValue)
{
    switch (AKind) {
    case 0:
    case 1:
    case 2:
        return TxSumFormat::FormatG(ASumValue);
    case 3:
        return QStringLiteral("￥") + TxSumFormat::FormatMoney(ASumValue);
    default:
        return QString();
    }
}
