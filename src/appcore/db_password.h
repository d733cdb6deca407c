#pragma once
// The password of a shared database. It is never written to Options.ini or
// any log: it lives in the desktop's keyring (the Secret Service, through
// QtKeychain) under the key "user@host[/port]:database". Where no keyring
// runs it is kept for this session only. The environment variable
// KITLET_DB_PASSWORD overrides both, as it does for the embedded engine.

#include <QString>
#include <functional>

class TDbPassword
{
public:
    // The key of one login: "user@host[/port]:database".
    static QString Key(const QString& AUser, const QString& AServer, const QString& ADatabase);

    // The password for AKey: the environment's, the session's, then the
    // keyring's; empty when none is known. AFromEnvironment tells whether
    // KITLET_DB_PASSWORD gave it (the dialog then says the setting wins).
    static QString Read(const QString& AKey, bool* AFromEnvironment = nullptr);
    // Keeps APassword for this session and stores it in the keyring. False
    // when no keyring took it; AReason then says why (the session keeps it).
    static bool Store(const QString& AKey, const QString& APassword, QString* AReason = nullptr);
    // Forgets the session's and the keyring's password of AKey.
    static void Forget(const QString& AKey);
    // Whether a keyring answers; AReason says why not.
    static bool KeyringAvailable(QString* AReason = nullptr);

    // The keyring behind Read/Store/Forget. Tests replace it; the default
    // talks to the Secret Service and waits at most a few seconds for it.
    struct TKeyring
    {
        // AFound is false when there is no entry (AError empty) or no
        // keyring that answers (AError says why).
        std::function<QString(const QString& AKey, bool& AFound, QString& AError)> Read;
        std::function<bool(const QString& AKey, const QString& APassword, QString& AError)> Write;
        std::function<void(const QString& AKey)> Delete;
    };
    static TKeyring SetKeyring(TKeyring AKeyring);
    static void ClearSession();
};
