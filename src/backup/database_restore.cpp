#include "backup/database_restore.h"

#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/firebird_env.h"
#include "util/clock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace {

bool IsOurDatabase(TAnyDB_Firedac_Firebird& ADB)
{
    return ADB.Connection() &&
           DBHelper_TableExists(*ADB.Connection(), QStringLiteral("T_001_SUM")) &&
           DBHelper_TableExists(*ADB.Connection(), QStringLiteral("T_SYS"));
}

bool OthersAttached(TAnyDB_Firedac_Firebird& ADB)
{
    return ADB.IsConnected() &&
           ADB.DoSelect_ScalarInt(QStringLiteral(
               "select count(*) from mon$attachments where mon$attachment_id <> current_connection "
               "and coalesce(mon$system_flag, 0) = 0")) > 0;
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
    // A file from a backup folder is outside input: it is read by the
    // engine's own tool in a process of its own, without running the file's
    // database triggers, and given up when it takes too long.
    const QString isql = IsqlProgram();
    if (isql.isEmpty())
        return -1;
    TFirebirdEnv::Prepare();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), TAnyDB_Firedac_Firebird::DefaultPassword());
    p.setProcessEnvironment(env);
    p.start(isql, {QStringLiteral("-nodbtriggers"), QStringLiteral("-q"), QStringLiteral("-ch"),
                   QStringLiteral("UTF8"), APath});
    if (!p.waitForStarted(kCountTimeoutMs))
        return -1;
    p.write("set list on;\n"
            "select count(*) as KITLET_TABLES from rdb$relations"
            " where rdb$relation_name in ('T_001_SUM', 'T_SYS');\n"
            "select count(*) as KITLET_RECORDS from T_001_SUM;\n"
            "quit;\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(kCountTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tables(QStringLiteral("KITLET_TABLES\\s+(\\d+)"));
    static const QRegularExpression records(QStringLiteral("KITLET_RECORDS\\s+(\\d+)"));
    const QRegularExpressionMatch t = tables.match(out);
    const QRegularExpressionMatch r = records.match(out);
    if (!t.hasMatch() || t.captured(1).toInt() != 2 || !r.hasMatch())
        return -1;
    return r.captured(1).toInt();
}

QString TDatabaseRestore::IsqlProgram()
{
    // Debian names the engine's tool isql-fb ("isql" is another program).
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (!onPath.isEmpty())
        return onPath;
#ifdef KITLET_ISQL
    if (QFileInfo(QStringLiteral(KITLET_ISQL)).isExecutable())
        return QStringLiteral(KITLET_ISQL);
#endif
    return QString();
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
    if (OthersAttached(ADB))
        return TRestoreResult::rrInUse;

    QString before;
    if (!TDatabaseBackupUtils::BackupToDisk(QStringLiteral("D:"),
                                            TDatabaseBackupUtils::BackupKindBeforeRestore(),
                                            TClock::Now(), &before))
        return TRestoreResult::rrBackupBeforeFailed;
    if (ABeforeRestore)
        *ABeforeRestore = before;
    // Asked again right before the swap: a copy may have started during the
    // backup above.
    if (OthersAttached(ADB))
        return TRestoreResult::rrInUse;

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
