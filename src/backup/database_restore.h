#pragma once
// Putting a backup copy back in place of data.fdb.
//
//   ListBackups: every .bak under the backup roots of all configured drives,
//                newest first, with the rows of sums each holds
//   Restore:     check the copy -> "恢复前备份" of the current file ->
//                close -> current file aside -> copy in -> reopen -> drop aside
//
// All or nothing: a failure at any step puts the previous file back and
// reopens it, so the program is never left without a working data.fdb.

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
};

enum class TRestoreResult
{
    rrOK,
    rrNotOurDatabase,
    rrInUse,
    rrBackupBeforeFailed,
    rrReplaceFailed,
    rrReopenFailed
};

class TDatabaseRestore
{
public:
    static QList<TBackupFileInfo> ListBackups();
    // Rows of T_001_SUM in a database file that has T_001_SUM and T_SYS, else -1.
    static int CountRecords(const QString& APath);
    // The engine's command-line tool the count runs in; empty when missing.
    static QString IsqlProgram();
    // How long counting one file may take.
    static constexpr int kCountTimeoutMs = 10000;
    // Replaces the environment's data.fdb by ABakPath; ADB is the program's
    // open database object, open again afterwards. ABeforeRestore receives
    // the path of the copy of the replaced file.
    static TRestoreResult Restore(const QString& ABakPath, TAnyDB_Firedac_Firebird& ADB,
                                  QString* ABeforeRestore = nullptr);
    // The one message for the user, and its icon flag.
    static QString MessageOf(TRestoreResult AResult, const QString& ABakPath,
                             const QString& ABeforeRestore, int* AFlag);
};
