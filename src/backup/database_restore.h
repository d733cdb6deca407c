#pragma once
// Putting a backup copy back in place of data.fdb.
//
//   ListBackups: every .bak and .fbk under the backup roots of all configured
//                drives, newest first, with the rows of sums each .bak holds
//   Restore:     check the copy -> "恢复前备份" of the current file ->
//                close -> current file aside -> copy in -> reopen -> drop aside
//                (a .fbk is first restored into a temporary file, the copy)
//   RestoreServer: a .fbk over the shared database, as the server's
//                administrator: login -> check the file -> "恢复前备份" .fbk ->
//                close -> the server's restore service replaces it -> reopen
//   RestoreToFile: a .fbk into a new local file, to look at
//
// All or nothing for data.fdb: a failure at any step puts the previous file
// back and reopens it, so the program is never left without a working
// data.fdb. The server refuses to replace a database that others use; a
// restore that fails after the server began it leaves the "恢复前备份".

#include "backup/database_backup.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

class TAnyDB_Firedac_Firebird;

struct TBackupFileInfo
{
    QString Path;
    QDate Day;
    QTime Time;
    QString Kind;
    qint64 Size = 0;
    int Records = -1; // rows of T_001_SUM; -1: no database of this program
    // A server's backup (.fbk): its rows are not counted, that would take a
    // whole restore.
    bool IsServerBackup = false;
};

enum class TRestoreResult
{
    rrOK,
    rrNotOurDatabase,
    rrInUse,
    rrBackupBeforeFailed,
    rrReplaceFailed,
    rrReopenFailed,
    // A copy of data.fdb cannot replace a database on a server.
    rrNotForServer,
    // The server refused the administrator's login.
    rrLoginFailed,
    // The server refused the restore; its database is as it was.
    rrServerRefused,
    // The restore failed after the server began it, or the program cannot
    // open the database afterwards.
    rrServerFailed,
    // The connection to the server went while it restored (or the user
    // cancelled then): whether the restore finished is not known.
    rrServerUnknown,
    // The user cancelled before anything was changed.
    rrCancelled
};

class TDatabaseRestore
{
public:
    // ACountRecords: count the rows of each .bak now (see CountRecords);
    // otherwise Records stays -1, for a caller that counts off its thread.
    static QList<TBackupFileInfo> ListBackups(bool ACountRecords = true);
    // Rows of T_001_SUM in a database file that has T_001_SUM and T_SYS, else -1.
    static int CountRecords(const QString& APath);
    // The engine's command-line tool the count runs in; empty when missing.
    static QString IsqlProgram();
    // How long counting one file may take.
    static constexpr int kCountTimeoutMs = 10000;
    // Whether a path names a server's backup (.fbk).
    static bool IsServerBackupPath(const QString& APath);
    // Replaces the environment's data.fdb by ABakPath (a .bak, or a .fbk);
    // ADB is the program's open database object, open again afterwards.
    // ABeforeRestore receives the path of the copy of the replaced file,
    // AReason the engine's reason of a failure where there is one. A
    // database on a server is refused (rrNotForServer): see RestoreServer.
    static TRestoreResult Restore(const QString& ABakPath, TAnyDB_Firedac_Firebird& ADB,
                                  QString* ABeforeRestore = nullptr, QString* AReason = nullptr);
    // Replaces the shared database ADB is connected to by the server backup
    // AFbkPath, logged in to the server's service as AAdminUser. The
    // program's connection is closed for the restore and opened again.
    static TRestoreResult RestoreServer(const QString& AFbkPath, const QString& AAdminUser,
                                        const QString& AAdminPassword, TAnyDB_Firedac_Firebird& ADB,
                                        QString* ABeforeRestore = nullptr,
                                        QString* AReason = nullptr);
    // Restores the server backup AFbkPath into the new local file ADest with
    // the embedded engine; an existing file is never replaced.
    static bool RestoreToFile(const QString& AFbkPath, const QString& ADest, QString* AError,
                              TFbServiceControl* AControl = nullptr);
    // The one message for the user, and its icon flag. AReason, the engine's
    // or server's words, is added where it explains the failure.
    static QString MessageOf(TRestoreResult AResult, const QString& ABakPath,
                             const QString& ABeforeRestore, int* AFlag,
                             const QString& AReason = QString());
};
