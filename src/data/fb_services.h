#pragma once
// Backups and restores made by a Firebird server's backup service, with the
// backup file on this computer.
//
//   backup:  server database → server's gbak → "stdout" → service queries → local .fbk
//   restore: local .fbk → answers to the service's "stdin" requests → server's gbak → database
//
// A client cannot copy the database file of a server, and the server cannot
// write into the client's folders, so the backup stream travels through the
// service connection itself. With an empty host the same calls go to the
// embedded engine of this process, which restores a .fbk into a local file.

#include <QString>
#include <functional>

// Where the service manager is: an empty Host is the embedded engine on this
// computer (then only the user name is given, no password).
struct TFbServiceLogin
{
    QString Host;
    int Port = 3050;
    QString User;
    QString Password;
};

class TFbServices
{
public:
    // The server's version text (such as "LI-V3.0.11.33637 Firebird 3.0");
    // empty when it cannot be asked, and *AError then holds the engine's
    // reason.
    static QString ServerVersion(const TFbServiceLogin& ALogin, QString* AError);

    // Backs up ADatabase (a path or alias on that server) into the local
    // file AFbkPath. The file is written under a temporary name in its folder
    // and takes its name only once the service reports the backup finished
    // without error, so a failed or cancelled backup leaves no file behind.
    // AProgress, when given, receives the bytes received so far after every
    // answer of the service and cancels the backup by returning false.
    // False with *AError (the engine's message) on any failure.
    static bool BackupToFile(const TFbServiceLogin& ALogin, const QString& ADatabase,
                             const QString& AFbkPath, QString* AError,
                             const std::function<bool(qint64)>& AProgress = {});

    // Restores the local file AFbkPath into ADatabase on that server.
    // AReplace replaces an existing database; otherwise the restore only
    // creates one and fails when ADatabase exists. A local database file
    // that a failed restore created is removed; a database on a server may
    // remain partly restored after a failure (the service cannot be asked
    // to delete it), and one being replaced is gone once the restore began.
    // False with *AError (the engine's message) on any failure.
    static bool RestoreFromFile(const TFbServiceLogin& ALogin, const QString& AFbkPath,
                                const QString& ADatabase, bool AReplace, QString* AError);
};
