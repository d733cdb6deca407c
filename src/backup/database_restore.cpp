#include "backup/database_restore.h"

#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "util/clock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

bool IsOurDatabase(TAnyDB_Firedac_Firebird& ADB)
{
    return ADB.Connection() &&
           DBHelper_TableExists(*ADB.Connection(), QStringLiteral("T_001_SUM")) &&
           DBHelper_TableExists(*ADB.Connection(), QStringLiteral("T_SYS"));
}

bool Reopen(TAnyDB_Firedac_Firebird& ADB)
{
    if (!ADB.OpenConnection(false))
        return false;
    if (TDatabaseUpdate::AlterStructure_All(ADB)) {
        ADB.CloseConnection();
        return ADB.OpenConnection(false);
    }
    return true;
}

} // namespace

int TDatabaseRestore::CountRecords(const QString& APath)
{
    if (!QFileInfo(APath).isFile())
        return -1;
    TDmDB dm;
    TAnyDB_Firedac_Firebird db;
    db.BindConnection(&dm.FDConnection1, &dm.FDTransaction1);
    db.SetConnectionParams_Local_UTF8(APath);
    if (!db.OpenConnection(false))
        return -1;
    const int count = IsOurDatabase(db) ? db.GetRecordCount_ByTableName("T_001_SUM", -1) : -1;
    db.CloseConnection();
    return count;
}

QList<TBackupFileInfo> TDatabaseRestore::ListBackups()
{
    static const QRegularExpression name(
        QStringLiteral("^(\\d\\d)时(\\d\\d)分(\\d\\d)秒 (.+)\\.bak$"));
    const TBackupEnv env = TDatabaseBackupUtils::Env();
    QList<TBackupFileInfo> list;
    QSet<QString> roots;
    for (const QString& disk : TDatabaseBackupUtils::AllBackupDrives(env)) {
        const QString root = TDatabaseBackupUtils::GetCurrentAppBackupRootDir(disk);
        if (!QDir::isAbsolutePath(root) || roots.contains(root))
            continue;
        roots.insert(root);
        for (const QFileInfo& day : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDate date = TExpiredBakMan::DateOfName(day.fileName());
            if (!date.isValid())
                continue;
            for (const QFileInfo& f :
                 QDir(day.filePath()).entryInfoList({QStringLiteral("*.bak")}, QDir::Files)) {
                const QRegularExpressionMatch m = name.match(f.fileName());
                if (!m.hasMatch())
                    continue;
                TBackupFileInfo info;
                info.Path = f.filePath();
                info.Day = date;
                info.Time =
                    QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
                info.Kind = m.captured(4);
                info.Size = f.size();
                list << info;
            }
        }
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const TBackupFileInfo& A, const TBackupFileInfo& B) {
                         return QDateTime(A.Day, A.Time) > QDateTime(B.Day, B.Time);
                     });
    for (TBackupFileInfo& info : list)
        info.Records = CountRecords(info.Path);
    return list;
}

TRestoreResult TDatabaseRestore::Restore(const QString& ABakPath, TAnyDB_Firedac_Firebird& ADB,
                                         QString* ABeforeRestore)
{
    const TBackupEnv env = TDatabaseBackupUtils::Env();
    const QString fdb = env.FdbFilePath;
    if (CountRecords(ABakPath) < 0)
        return TRestoreResult::rrNotOurDatabase;
    // No backup of this file starts or runs until the swap is over.
    const TBackupFileLock lock(fdb);
    if (!lock.Held())
        return TRestoreResult::rrReplaceFailed;
    // Another running copy of the program would keep writing to the old file.
    if (ADB.IsConnected() &&
        ADB.DoSelect_ScalarInt(QStringLiteral(
            "select count(*) from mon$attachments where mon$attachment_id <> current_connection "
            "and coalesce(mon$system_flag, 0) = 0")) > 0)
        return TRestoreResult::rrInUse;

    QString before;
    if (!TDatabaseBackupUtils::BackupToDisk(QStringLiteral("D:"),
                                            TDatabaseBackupUtils::BackupKindBeforeRestore(),
                                            TClock::Now(), &before))
        return TRestoreResult::rrBackupBeforeFailed;
    if (ABeforeRestore)
        *ABeforeRestore = before;

    ADB.CloseConnection();
    const QString aside = fdb + QStringLiteral(".before-restore");
    QFile::remove(aside);
    if (!QFile::rename(fdb, aside)) {
        Reopen(ADB);
        return TRestoreResult::rrReplaceFailed;
    }
    const auto putBack = [&]() {
        QFile::remove(fdb);
        QFile::rename(aside, fdb);
        Reopen(ADB);
    };
    if (!TDatabaseBackupUtils::CopyDatabaseFile(ABakPath, fdb, nullptr)) {
        putBack();
        return TRestoreResult::rrReplaceFailed;
    }
    if (!Reopen(ADB) || !IsOurDatabase(ADB)) {
        ADB.CloseConnection();
        putBack();
        return TRestoreResult::rrReopenFailed;
    }
    QFile::remove(aside);
    return TRestoreResult::rrOK;
}

QString TDatabaseRestore::MessageOf(TRestoreResult AResult, const QString& ABakPath,
                                    const QString& ABeforeRestore, int* AFlag)
{
    *AFlag = 16;
    const QString unchanged = QStringLiteral("#13#10#13#10数据库未做任何改动。");
    switch (AResult) {
    case TRestoreResult::rrOK:
        *AFlag = 64;
        return QStringLiteral(
                   "数据库已恢复为备份：#13#10%1#13#10#13#10恢复前的数据已另存为：#13#10%2")
            .arg(ABakPath, ABeforeRestore);
    case TRestoreResult::rrNotOurDatabase:
        return QStringLiteral("所选文件不是本软件的数据库备份，无法恢复：#13#10%1").arg(ABakPath) +
               unchanged;
    case TRestoreResult::rrInUse:
        return QStringLiteral("另一个正在运行的本软件也在使用数据库，请先关闭它，再恢复数据库。") +
               unchanged;
    case TRestoreResult::rrBackupBeforeFailed:
        return QStringLiteral(
                   "无法先备份当前的数据库（D盘备份目录无法写入），为安全起见没有恢复。") +
               unchanged;
    case TRestoreResult::rrReplaceFailed:
    case TRestoreResult::rrReopenFailed:
        return QStringLiteral("恢复数据库失败：#13#10%1").arg(ABakPath) +
               QStringLiteral("#13#10#13#10原来的数据库已放回原处，数据未做任何改动。");
    }
    return QString();
}
