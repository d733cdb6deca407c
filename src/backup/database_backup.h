#pragma once
// Backups of the database file.
//
//   close of the main window ──> TryBackup_OnExit ──> BackupFile per drive
//   hourly timer at 8/12/16/20 ──> TryBackup_OnTimer ──┘      │
//                                                             v
//   <drive folder>/我的数据库备份/墨桐(<ChsName>)数据库备份/<yyyy年mm月dd日>/<hh时nn分ss秒
//   kind>.bak close ──> TryDeleteExpiredBakFiles ──> TExpiredBakMan thins out old day folders
//
// A drive is a Windows drive text ("D:", "e:"); the drive map of the options
// turns its letter into a folder, "D:" defaulting to the home folder. A letter
// without a folder is a drive that is not there: its copies fail. The copy of
// the open database is taken under Firebird's backup lock (the main file is
// frozen while the engine writes to a delta file), so several instances that
// write meanwhile never leave half-written pages in it; the .bak is a plain
// database file that the engine opens directly.
//
// A database on a server cannot be copied by its clients: its backups are
// made by the server's backup service and streamed into a .fbk file of the
// same name and folder (gbak's format, restored rather than opened).
//
// The engine keeps no state. What it needs of the running program (file path,
// settings, drive map, connection, clock) comes from an environment provider
// that the application installs and tests replace.

#include "data/data_file_lock.h"
#include "data/fb_services.h"
#include "options/options.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class TFdConnection;

struct TBackupEnv
{
    QString FdbFilePath;
    QString ChsName;
    TOptions_DatabaseBackup Settings;
    // Upper-case letter -> folder.
    QMap<QString, QString> Drives;
    // The folder "D:" stands for when the map names none.
    QString HomeDir;
    // A drive text without a colon is a folder name relative to this one.
    QString BaseDir;
    // The program's open connection; the copy is taken under its backup lock.
    // When it names a server, backups come from the server's backup service
    // with its login.
    TFdConnection* Connection = nullptr;
    // Called while a copy runs, bytes done and total. A server's backup does
    // not know its size before it ends: ATotal is -1 until the last call.
    std::function<void(qint64 ADone, qint64 ATotal)> Progress;
    // Called about every 100 ms while a job of the server's services runs
    // on its worker (a backup, a restore, a login): what runs, for the
    // window's text, and the bytes done of ATotal (-1: unknown). Answers
    // false when the user cancels. Without it, Progress sees the bytes.
    std::function<bool(const QString& AWhat, qint64 ADone, qint64 ATotal)> ServiceWait;
};

// How a job of the server's services ended.
enum class TServiceJobEnd
{
    Done,
    Failed,
    Cancelled,
    TimedOut
};

// Drive texts and where they lie.
class TxBackupDrives
{
public:
    // Each text once (ignoring case), empties skipped, then "?" removed,
    // trimmed and emptied entries dropped; order kept.
    static QStringList MakeList(const QStringList& ADrives);
    // The folder of a drive text: the map's folder of its letter (the home
    // folder for an unmapped "D:"), an absolute path as it is, a name without
    // a colon under BaseDir. An unmapped letter answers the text itself,
    // which is no absolute path and so no place to write to.
    static QString ResolveDrive(const TBackupEnv& AEnv, const QString& ADisk);
    // The folder with one "/" before the appended part (backslashes become "/").
    static QString CatDir(const QString& AFolder, const QString& AName);
};

class TDatabaseBackupUtils
{
public:
    static QString BackupKindTimer() { return QStringLiteral("定时备份"); }
    static QString BackupKindExit() { return QStringLiteral("退出时备份"); }
    static QString BackupKindBeforeRestore() { return QStringLiteral("恢复前备份"); }
    static const QList<int>& BackupHours();

    using TEnvProvider = std::function<TBackupEnv()>;
    static void SetEnvProvider(TEnvProvider AProvider);
    static TBackupEnv Env();
    // Opens a folder in the file manager; tests replace it.
    static void SetFolderOpener(std::function<bool(const QString&)> AOpener);

    // Whether the environment's database is on a server, and its login and
    // database name there (from the program's connection).
    static bool IsServerDatabase(const TBackupEnv& AEnv);
    static TFbServiceLogin ServerLogin(const TFdConnection& AConnection);
    // "bak" for copies of the local file, "fbk" for a server's backups.
    static QString BackupFileSuffix(const TBackupEnv& AEnv);

    static QString GetCurrentAppBackupRootDir(const QString& ADisk);
    static QString MakeDestFilePath(const QString& ARootDir, const QString& ABackupDesc,
                                    const QDateTime& ANow,
                                    const QString& ASuffix = QStringLiteral("bak"));
    static QString GetCurrentAppBackupFullPath(const QString& ADisk, const QString& ABackupDesc,
                                               const QDateTime& ANow);
    // Copies the data file to ADestFilePath, making its folder, while this
    // process holds the data file's backup lock; a database on a server is
    // backed up by its service instead. AError receives the server's reason
    // when its backup fails.
    static bool BackupFile(const QString& ADestFilePath, QString* AError = nullptr);
    // A backup of ABackupDesc kind on a drive; false (ADestFilePath still
    // named) when the drive's folder is not there or the copy fails.
    static bool BackupToDisk(const QString& ADisk, const QString& ABackupDesc,
                             const QDateTime& ANow, QString* ADestFilePath = nullptr,
                             QString* AError = nullptr);
    // Whether a drive's folder is there to make backup folders in.
    static bool DriveIsThere(const QString& ADisk);
    // The server's backup of ADatabase, as ALogin, streamed into
    // ADestFilePath (its folder made) on a worker, capped at the settings'
    // multiple of the database's size; no file is left when it fails, is
    // cancelled or runs out of time (ADeadline).
    static bool BackupServerDatabase(const TBackupEnv& AEnv, const TFbServiceLogin& ALogin,
                                     const QString& ADatabase, const QString& ADestFilePath,
                                     QString* AError,
                                     QDeadlineTimer ADeadline = QDeadlineTimer::Forever);
    // Runs AJob on a worker thread, with a control that ends its service
    // calls, while this thread goes on with its events (user input only
    // through the window ServiceWait shows). When the user cancels or
    // ADeadline passes, the job's connection is cut and the wait ends soon
    // after, should the job still hang. *AError: the job's reason.
    static TServiceJobEnd RunServiceJob(const TBackupEnv& AEnv, const QString& AWhat,
                                        std::function<bool(TFbServiceControl&, QString&)> AJob,
                                        QString* AError,
                                        QDeadlineTimer ADeadline = QDeadlineTimer::Forever);
    // The limit of a backup at close, and the end of the close's backups
    // while they run (forever otherwise).
    static int ExitBackupLimitSeconds(const TBackupEnv& AEnv);
    // The reason of a job the user cancelled.
    static QString CancelledReason() { return QStringLiteral("已取消。"); }
    static QDeadlineTimer ExitDeadline();
    // A timed backup asked for while another backup or a restore runs in
    // this program (their progress windows let timers fire) waits until it
    // has ended, then runs.
    static bool TryBackup_OnTimer(const QDateTime& ARightDateTime);
    static bool TryBackup_OnExit();
    // Whether a backup or a restore runs in this program now.
    static bool IsBusy();
    // Runs AThen once no backup or restore runs: at once (false) or, when
    // one runs now, from the event loop after it has ended (true).
    static bool WhenIdle(std::function<void()> AThen);
    static bool TryDeleteExpiredBakFiles();
    static bool OpenFolder_ByDisk(const QString& ADisk);

    // Every drive a backup may lie on: "D:", the timer drives, the exit drives.
    static QStringList AllBackupDrives(const TBackupEnv& AEnv);
    // Copies a database file, under AConnection's backup lock when it is
    // open, through a temporary name, so an existing ADest is replaced only
    // by a whole copy. The copy's header is cleared of the lock state.
    static bool CopyDatabaseFile(const QString& ASource, const QString& ADest,
                                 TFdConnection* AConnection,
                                 const std::function<void(qint64, qint64)>& AProgress = {});
    // Clears the backup-lock state of a database file copied while locked; a
    // file without a Firebird header page is left as it is. False when the
    // file cannot be opened or written.
    static bool ClearBackupLockState(const QString& AFilePath);
};

// Marks a backup or a restore as running in this program for the life of
// the object; nested ones count.
class TBackupBusy
{
public:
    TBackupBusy();
    ~TBackupBusy();
    TBackupBusy(const TBackupBusy&) = delete;
    TBackupBusy& operator=(const TBackupBusy&) = delete;
};

// Chooses the day folders of one backup root that have expired.
class TExpiredBakMan
{
public:
    QStringList FExpiredDirections;

    void ScanDir(const QString& ARootDir, int AKeepCount);
    void DeleteExpiredDirs();
    // The date of a day-folder name, invalid when it does not read as one.
    static QDate DateOfName(const QString& AName);
};
