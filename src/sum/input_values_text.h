#pragma once
// The stored form of a page's content and its one-line description for the
// history list.

#include <QString>

class TxInputValuesText
{
public:
    // The memo's lines, each without "?" and trimmed, empty ones dropped,
    // joined with the full-width comma "，".
    static QString GetMemoDesc(const QString& AMemoText);
};
