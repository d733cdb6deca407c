#pragma once
// The display texts of a saved sum in the history list, computed from its
// columns. Kinds 0 and 1 (memo) are treated alike.

#include "util/clock.h"

#include <QDateTime>
#include <QString>

class TSumRowTexts
{
public:
    // "yyyy-mm-dd hh:nn" with the "(今天)"-style suffix.
    static QString Calc_CreationDateTime(const QDateTime& ACreation,
                                         const QDateTime& ANow = TClock::Now());
    // Memo: the trimmed non-empty lines joined by "，"; grids: the text as stored.
    static QString Calc_InputValuesText(int AKind, const QString& AInputValuesText);
    // "%d" of the count (memo, grid), "%g" of the quantity (money).
    static QString Calc_NumberCount_SumQty(int AKind, int ANumberCount, double ASumQty);
    // "%g" (memo, grid), "￥%.2f" (money).
    static QString Calc_SumValue(int AKind, double ASumValue);
};
