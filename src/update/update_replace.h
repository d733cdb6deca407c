#pragma once
// The replacement step, run by the copy of the program that the master
// started as "_TempUpdate/_Main.exe MasterExeName=<name>".
//
// Files of the update folder map to master files by name: "_Main.exe"
// replaces the master executable whatever it is called; "_name_" replaces
// "name"; anything else is not copied. Old files are renamed aside to
// "<file>_bak", the new ones copied in; a failure deletes what was copied and
// renames the backups back. A backup that cannot be renamed back is the only
// copy of an old file: it is kept and named to the user, never deleted.

#include <QList>
#include <QString>
#include <QStringList>

class QTimer;

class TxFile
{
public:
    // Creates the destination's folders, overwrites it, keeps the source's
    // permissions (the executable bit of a program).
    static bool CopyFile(const QString& ASrcPath, const QString& ADestPath);
    // True when no file is left at APath; false for an empty path.
    static bool DeleteFile(const QString& APath);
    // Version texts of a program file: this program's are fixed by the
    // build; other files carry none on this platform.
    static QString GetExeVersionInfo_BuildVersion(const QString& AFilePath);
    static QString GetExeVersionInfo_ProductVersion(const QString& AFilePath);
};

struct TUpFile
{
    QString MasterFilePath;
    QString UpdateFilePath;
};

class TUpFileList
{
public:
    // ADirs end with "/".
    static TUpFileList Build(const QString& AMasterDir, const QString& AMasterExeName,
                             const QString& AUpdateDir);

    QList<TUpFile> Items;

    // Deletes "<master>_bak" and "<master>.bak" except those in AKeep;
    // answers the first "_bak" still there (empty when none is left).
    QString Delete_BakFiles(const QStringList& AKeep = {}) const;
    void Delete_UpFiles() const;
};

// What the replacement window does, without the window. Messages go through
// the message seam.
class TReplaceMaster
{
public:
    TReplaceMaster(const QString& AMasterDir, const QString& AMasterExeName,
                   const QString& AUpdateDir);

    // Every update file exists; else "升级失败！升级包不完整。缺少文件%s".
    bool DoUpdate_01_CheckFiles();
    // Renames aside, copies, restores on failure; true when all were replaced.
    bool DoUpdate_04_ReplaceFiles();
    // Starts the master with no argument, as the user would; false when it
    // is missing or does not start.
    bool RunMaster() const;

    const TUpFileList& FileList() const { return FFileList; }
    QString MasterExePath() const { return FMasterDir + FMasterExeName; }
    // Backups that could not be renamed back after a failure.
    const QStringList& KeptBackups() const { return FKeptBackups; }

private:
    void ShowInUse(const QString& AFilePath);

    QString FMasterDir;
    QString FMasterExeName;
    QString FUpdateDir;
    TUpFileList FFileList;
    QStringList FKeptBackups;
};
