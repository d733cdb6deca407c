#pragma once
// Building addresses for the vendor's servers: root + path with one slash at
// the seam, query pairs that are never replaced once present, and a "rand"
// pair so that no cache between us and the server answers with an old copy.

#include <QString>

class TxUrl
{
public:
    static QString CatUrl(const QString& S1, const QString& S2);
    // Unchanged when AUrl already holds "AName=" anywhere (ignoring case, a
    // plain substring test); else "?" or "&" + AName + "=" + the value.
    static QString AddValue(const QString& AUrl, const QString& AName, const QString& AValue,
                            bool ANeedEncode = false);
    // The value in its shortest form with the user's decimal separator.
    static QString AddValue(const QString& AUrl, const QString& AName, double AValue);
    // "rand" = the millisecond tick count since boot, unsigned 32 bits.
    static QString AddRand(const QString& AUrl);
    static QString TryAddLastSlash(const QString& AUrl, const QString& ASlash);
};
