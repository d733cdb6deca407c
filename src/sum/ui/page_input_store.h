#pragma once
// Each page's last input lives in the system record (row 1 of T_SYS): read
// when the page opens, written when it closes with a changed content.

#include <QString>

class TxPageInputStore
{
public:
    // The stored input of page AKind (1 memo, 2 grid, 3 money); empty without
    // a database.
    static QString Stored(int AKind);
    // Writes AText for page AKind when it differs from the stored one.
    static void Store(int AKind, const QString& AText);
};
