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
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// Where the service manager is: an empty Host is the embedded engine on this
// computer (then only the user name is given, no password).
struct TFbServiceLogin
{
    QString Host;
    int Port = 3050;
    QString User;
    QString Password;
};

// Ends a running service call from another thread. Cancel() makes the call
// fail soon: between two answers of the service, and also while it waits
// for a server that stopped answering, whose connection is shut down under
// it (the client library offers no other way out of a blocked read).
class TFbServiceControl
{
public:
    void Cancel();
    bool Cancelled() const { return FCancelled; }
    // Bytes received (backup) or sent (restore) so far.
    std::atomic<qint64> Done{0};

    // The calls of this file mark the connections of their attachments:
    // every socket to APort that appears between Watch and Unwatch.
    void Watch(int APort);
    void Attached();
    void Unwatch();

private:
    struct TSocket
    {
        int Fd = -1;
        QByteArray Inode;
    };
    void CutLocked();
    static std::vector<TSocket> SocketsTo(int APort);
    // The sockets to the port that were not there at Watch.
    std::vector<TSocket> NewSocketsLocked() const;
    std::atomic<bool> FCancelled{false};
    std::mutex FMutex;
    int FPort = 0;
    bool FWatching = false;
    bool FAttached = false;
    std::vector<TSocket> FBefore;
    std::vector<TSocket> FSockets;
};

class TFbServices
{
public:
    // The server's version text (such as "LI-V3.0.11.33637 Firebird 3.0");
    // empty when it cannot be asked, and *AError then holds the engine's
    // reason.
    static QString ServerVersion(const TFbServiceLogin& ALogin, QString* AError,
                                 TFbServiceControl* AControl = nullptr);

    // Backs up ADatabase (a path or alias on that server) into the local
    // file AFbkPath. The file is written under a temporary name in its folder
    // and takes its name only once the service reports the backup finished
    // without error, so a failed or cancelled backup leaves no file behind.
    // The file is created exclusively under its temporary name and renamed,
    // so a link planted at either name is replaced, never followed.
    // AProgress, when given, receives the bytes received so far after every
    // answer of the service and cancels the backup by returning false.
    // ASizeFactor > 0 caps the file at that many times the size the server
    // reports for the database: a server that streams without end is
    // stopped there. False with *AError (the engine's message) on any
    // failure.
    static bool BackupToFile(const TFbServiceLogin& ALogin, const QString& ADatabase,
                             const QString& AFbkPath, QString* AError,
                             const std::function<bool(qint64)>& AProgress = {},
                             TFbServiceControl* AControl = nullptr, double ASizeFactor = 0);

    // Restores the local file AFbkPath into ADatabase on that server.
    // AReplace replaces an existing database; otherwise the restore only
    // creates one and fails when ADatabase exists. A local database file
    // that a failed restore created is removed; a database on a server may
    // remain partly restored after a failure (the service cannot be asked
    // to delete it), and one being replaced is gone once the restore began.
    // Shadow files named in the backup are not made. False with *AError
    // (the engine's message) on any failure; *AOutcomeUnknown tells a
    // failure after the service began whose end this program did not learn
    // (the connection was lost or cut): the restore may have finished.
    static bool RestoreFromFile(const TFbServiceLogin& ALogin, const QString& AFbkPath,
                                const QString& ADatabase, bool AReplace, QString* AError,
                                TFbServiceControl* AControl = nullptr,
                                bool* AOutcomeUnknown = nullptr);
};
