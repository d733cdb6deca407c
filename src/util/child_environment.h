#pragma once
// The environment of every program this one starts (a browser, a file
// manager, a terminal, the engine's tools). The database password travels in
// KITLET_DB_PASSWORD, and the Firebird client reads a login from ISC_USER and
// ISC_PASSWORD: none of them is any business of the programs started, which
// would pass them on to everything they start in turn.

#include <QProcessEnvironment>
#include <QString>

class TxChildEnvironment
{
public:
    // This process's environment without the variables Withheld names.
    static QProcessEnvironment Get();
    // KITLET_DB_PASSWORD and every ISC_* variable.
    static bool Withheld(const QString& AName);
};
