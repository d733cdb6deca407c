/*
 * Swaps the master's files for those of the update folder and puts the old ones back when a step
 * fails. The constructor reads the file list from disk once, and each later step works on that
 * list. The check for missing files belongs before the replacement, because the replacement
 * deletes the update files at its end, whether it succeeded or not. Failures reach the user as
 * message boxes and the caller as false.
 */
#include "update/update_replace.h"

#include "util/msg_seam.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Added to the full path, so a backup lies beside its original and renaming it back stays within
// one folder.
const QString kBak = QStringLiteral("_bak");

QString FileName(const QString& APath)
{
    return QFileInfo(APath).fileName();
}

} // namespace

bool TxFile::CopyFile(const QString& ASrcPath, const QString& ADestPath)
{
    // A folder or a missing source is refused here, before the destination is touched.
    if (!QFileInfo(ASrcPath).isFile())
        return false;
    if (!QDir().mkpath(QFileInfo(ADestPath).absolutePath()))
        return false;
    // QFile::copy does not overwrite, so an existing destination has to go first.
    if (QFileInfo::exists(ADestPath) && !QFile::remove(ADestPath))
        return false;
    if (!QFile::copy(ASrcPath, ADestPath))
        return false;
    // Failing to set the permissions counts as a failed copy, although the contents have already
    // arrived.
    return QFile::setPermissions(ADestPath, QFile::permissions(ASrcPath));
}

QString TxFile::GetExeVersionInfo_BuildVersion(const QString& AFilePath)
{
    // Both paths are resolved through symbolic links, so a link to the running executable still
    // counts as this program.
    const bool self = QFileInfo(AFilePath).canonicalFilePath() ==
                      QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return self && !AFilePath.isEmpty() ? QStringLiteral(KITLET_VERSION_TEXT) : QString();
}

QString TxFile::GetExeVersionInfo_ProductVersion(const QString& AFilePath)
{
    return GetExeVersionInfo_BuildVersion(AFilePath);
}

bool TxFile::DeleteFile(const QString& APath)
{
    if (APath.isEmpty())
        return false;
    // exists() follows links and is false for a link whose target is gone; the separate
    // isSymLink() test lets such a link be removed too.
    if (QFileInfo(APath).isSymLink() || QFileInfo::exists(APath))
        QFile::remove(APath);
    // The answer comes from looking again, not from the result of remove, so a path that was
    // absent from the start counts as deleted.
    return !QFileInfo::exists(APath);
}

TUpFileList TUpFileList::Build(const QString& AMasterDir, const QString& AMasterExeName,
                               const QString& AUpdateDir)
{
    TUpFileList list;
    // Listed without looking whether it exists, so DoUpdate_01_CheckFiles can report it as
    // missing.
    list.Items << TUpFile{AMasterDir + AMasterExeName, AUpdateDir + QStringLiteral("_Main.exe")};
    const QStringList names =
        QDir(AUpdateDir)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                       QDir::NoSort);
    // "_help.txt_" has 10 characters, and mid(1, 8) gives "help.txt". The length test keeps out
    // "__", whose empty inner name would point at the master folder itself. "_Main.exe" has no
    // closing "_" and so is not listed a second time.
    for (const QString& name : names)
        if (name.size() > 2 && name.startsWith(QLatin1Char('_')) && name.endsWith(QLatin1Char('_')))
            list.Items << TUpFile{AMasterDir + name.mid(1, name.size() - 2), AUpdateDir + name};
    return list;
}

QString TUpFileList::Delete_BakFiles(const QStringList& AKeep) const
{
    for (const TUpFile& f : Items) {
        if (!AKeep.contains(f.MasterFilePath + kBak))
            TxFile::DeleteFile(f.MasterFilePath + kBak);
        TxFile::DeleteFile(f.MasterFilePath + QStringLiteral(".bak"));
    }
    // A second pass, so that one stubborn backup does not stop the others from being deleted. Only
    // "_bak" files are reported; a ".bak" that stays has no effect on the answer.
    for (const TUpFile& f : Items)
        if (QFileInfo::exists(f.MasterFilePath + kBak) && !AKeep.contains(f.MasterFilePath + kBak))
            return f.MasterFilePath + kBak;
    return QString();
}

void TUpFileList::Delete_UpFiles() const
{
    for (const TUpFile& f : Items)
        TxFile::DeleteFile(f.UpdateFilePath);
}

// The folders are joined to file names as they stand, so both must end with "/". Files that enter
// the update folder after this point are not part of the update.
TReplaceMaster::TReplaceMaster(const QString& AMasterDir, const QString& AMasterExeName,
                               const QString& AUpdateDir)
    : FMasterDir(AMasterDir), FMasterExeName(AMasterExeName), FUpdateDir(AUpdateDir),
      FFileList(TUpFileList::Build(AMasterDir, AMasterExeName, AUpdateDir))
{
}

bool TReplaceMaster::DoUpdate_01_CheckFiles()
{
    for (const TUpFile& f : FFileList.Items) {
        if (!QFileInfo::exists(f.UpdateFilePath)) {
            TMsgSeam::MsgBox(QStringLiteral("升级失败！升级包不完整。缺少文件%1")
                                 .arg(FileName(f.UpdateFilePath)),
                             QString(), 16);
            return false;
        }
    }
    return true;
}

// Serves three cases: a backup left from an earlier run, an old file that cannot be renamed, and a
// new file that cannot be copied.
void TReplaceMaster::ShowInUse(const QString& AFilePath)
{
    TMsgSeam::MsgBox(
        QStringLiteral("升级失败！旧文件%1正在使用中，无法升级替换。").arg(FileName(AFilePath)),
        QStringLiteral("升级失败"), 16);
}

bool TReplaceMaster::DoUpdate_04_ReplaceFiles()
{
    FKeptBackups.clear();
    // QFile::rename does not overwrite, so an old "_bak" would block the renaming below. Nothing
    // has changed yet, so this exit needs no restoring, and it leaves the update files in place.
    const QString leftOver = FFileList.Delete_BakFiles();
    if (!leftOver.isEmpty()) {
        ShowInUse(leftOver);
        return false;
    }

    QStringList renamed; // master paths now at "<path>_bak"
    QStringList copied;
    bool ok = true;
    for (const TUpFile& f : FFileList.Items) {
        // The update may bring a file the master does not have yet; there is nothing to set aside
        // then.
        if (!QFileInfo::exists(f.MasterFilePath))
            continue;
        if (!QFile::rename(f.MasterFilePath, f.MasterFilePath + kBak)) {
            ShowInUse(f.MasterFilePath);
            ok = false;
            break;
        }
        renamed << f.MasterFilePath;
    }
    // Copying starts only when every old file has been moved aside, so a locked file is found
    // before the first new one is written.
    if (ok) {
        for (const TUpFile& f : FFileList.Items) {
            if (!TxFile::CopyFile(f.UpdateFilePath, f.MasterFilePath)) {
                ShowInUse(f.MasterFilePath);
                ok = false;
                break;
            }
            copied << f.MasterFilePath;
        }
    }
    if (!ok) {
        // Example: A and B were renamed, A was copied and B failed. A's new file is deleted here,
        // then the loop below brings both backups back to their names.
        for (const QString& path : copied)
            TxFile::DeleteFile(path);
        for (const QString& path : renamed) {
            // A half-copied new file may still sit at the old name.
            if (QFileInfo::exists(path) && !TxFile::DeleteFile(path)) {
                // The old name is still taken, so renaming back cannot work; the backup is
                // recorded instead.
                FKeptBackups << path + kBak;
                continue;
            }
            if (!QFile::rename(path + kBak, path))
                FKeptBackups << path + kBak;
        }
        if (!FKeptBackups.isEmpty()) {
            QStringList names;
            for (const QString& kept : FKeptBackups)
                names << FileName(kept);
            TMsgSeam::MsgBox(QStringLiteral("升级失败！以下旧文件无法恢复原名，已保留备份：%1"
                                            "#13#10请将备份文件改回原名（去掉末尾的“_bak”）。")
                                 .arg(names.join(QStringLiteral("、"))),
                             QStringLiteral("升级失败"), 16);
        }
    }
    // After a success FKeptBackups is empty and all backups go. After a failure the recorded ones
    // are passed as exceptions, since deleting them would lose the old files.
    FFileList.Delete_BakFiles(FKeptBackups);
    FFileList.Delete_UpFiles();
    return ok;
}

bool TReplaceMaster::RunMaster() const
{
    const QString exe = MasterExePath();
    if (!QFileInfo(exe).isFile())
        return false;
    // Started detached, so the master lives on when this process ends.
    return QProcess::startDetached(exe, {}, FMasterDir);
}
