#include "backup/database_restore.h"

#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/fb_services.h"
#include "data/firebird_env.h"
#include "util/child_environment.h"
#include "util/clock.h"
#include "util/msg_seam.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <memory>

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

bool Reopen(TAnyDB_Firedac_Firebird& ADB, bool AShowError = false)
{
    if (!ADB.OpenConnection(AShowError))
        return false;
    if (TDatabaseUpdate::AlterStructure_All(ADB)) {
        ADB.CloseConnection();
        if (!ADB.OpenConnection(AShowError))
            return false;
    }
    TDatabaseUpdate::TidyChangeLog(ADB);
    return true;
}

// The restored database is of no use when the program's user may not read
// it (a restore makes the administrator its owner); the engine's words.
QString ReadError(TAnyDB_Firedac_Firebird& ADB)
{
    ADB.LastExceptionMessage.clear();
    ADB.DoSelect_ScalarInt(QStringLiteral("select count(*) from T_001_SUM"));
    return ADB.LastExceptionMessage;
}

// A server's backup restored into a file of ADir that is checked to be a
// database of this program. Before a database is replaced, this proves the
// backup whole: the server drops the old database before it reads the file.
// Runs on a worker, with the window of the environment.
TServiceJobEnd RestoreScratch(const QString& AFbkPath, const QTemporaryDir& ADir, QString& APath,
                              QString& AReason)
{
    if (!ADir.isValid()) {
        AReason = ADir.errorString();
        return TServiceJobEnd::Failed;
    }
    APath = ADir.filePath(QStringLiteral("restored.fdb"));
    const QString path = APath;
    return TDatabaseBackupUtils::RunServiceJob(
        TDatabaseBackupUtils::Env(), QStringLiteral("正在检查备份文件，请稍候……"),
        [AFbkPath, path](TFbServiceControl& AControl, QString& AError) {
            return TDatabaseRestore::RestoreToFile(AFbkPath, path, &AError, &AControl) &&
                   TDatabaseRestore::CountRecords(path) >= 0;
        },
        &AReason);
}

TRestoreResult RestoreCopy(const QString& ABakPath, TAnyDB_Firedac_Firebird& ADB,
                           QString* ABeforeRestore, QString* AReason)
{
    const TBackupEnv env = TDatabaseBackupUtils::Env();
    const QString fdb = env.FdbFilePath;
    // The engine's tool may take seconds: off this thread, as the list's counts.
    const TServiceJobEnd checked = TDatabaseBackupUtils::RunServiceJob(
        env, QStringLiteral("正在检查备份文件，请稍候……"),
        [ABakPath](TFbServiceControl&, QString&) {
            return TDatabaseRestore::CountRecords(ABakPath) >= 0;
        },
        nullptr);
    if (checked == TServiceJobEnd::Cancelled)
        return TRestoreResult::rrCancelled;
    if (checked != TServiceJobEnd::Done)
        return TRestoreResult::rrNotOurDatabase;
    // No backup of this file starts or runs, and no copy of the program
    // opens it, until the swap is over.
    const TDataFileLock lock(fdb, TDataFileLock::TPurpose::Restore);
    if (!lock.Held()) {
        if (AReason)
            *AReason = lock.Refusal();
        return TRestoreResult::rrReplaceFailed;
    }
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
    // The embedded engine checks no password, so none is handed on.
    QProcessEnvironment env = TxChildEnvironment::Get();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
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

QList<TBackupFileInfo> TDatabaseRestore::ListBackups(bool ACountRecords)
{
    static const QRegularExpression name(
        QStringLiteral("^(\\d\\d)时(\\d\\d)分(\\d\\d)秒 (.+)\\.(bak|fbk)$"));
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
                 QDir(day.filePath())
                     .entryInfoList({QStringLiteral("*.bak"), QStringLiteral("*.fbk")},
                                    QDir::Files)) {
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
                info.IsServerBackup = m.captured(5) == QLatin1String("fbk");
                list << info;
            }
        }
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const TBackupFileInfo& A, const TBackupFileInfo& B) {
                         return QDateTime(A.Day, A.Time) > QDateTime(B.Day, B.Time);
                     });
    for (TBackupFileInfo& info : list)
        if (ACountRecords && !info.IsServerBackup)
            info.Records = CountRecords(info.Path);
    return list;
}

bool TDatabaseRestore::IsServerBackupPath(const QString& APath)
{
    return APath.endsWith(QLatin1String(".fbk"), Qt::CaseInsensitive);
}

TRestoreResult TDatabaseRestore::Restore(const QString& ABakPath, TAnyDB_Firedac_Firebird& ADB,
                                         QString* ABeforeRestore, QString* AReason)
{
    // A copy of the local file cannot go onto a server, and replacing the
    // local file is no business of a program that runs on the server.
    if (ADB.IsShared())
        return TRestoreResult::rrNotForServer;
    const TBackupBusy busy;
    if (!IsServerBackupPath(ABakPath))
        return RestoreCopy(ABakPath, ADB, ABeforeRestore, AReason);
    // A server's backup becomes a database file first; that file is the
    // copy put in place.
    const QTemporaryDir scratch;
    QString restored;
    QString reason;
    const TServiceJobEnd end = RestoreScratch(ABakPath, scratch, restored, reason);
    if (AReason)
        *AReason = reason;
    if (end == TServiceJobEnd::Cancelled)
        return TRestoreResult::rrCancelled;
    return end == TServiceJobEnd::Done ? RestoreCopy(restored, ADB, ABeforeRestore, AReason)
                                       : TRestoreResult::rrNotOurDatabase;
}

TRestoreResult TDatabaseRestore::RestoreServer(const QString& AFbkPath, const QString& AAdminUser,
                                               const QString& AAdminPassword,
                                               TAnyDB_Firedac_Firebird& ADB,
                                               QString* ABeforeRestore, QString* AReason)
{
    QString reason;
    const auto answer = [&reason, AReason](TRestoreResult AResult) {
        if (AReason)
            *AReason = reason;
        return AResult;
    };
    if (!ADB.IsShared())
        return answer(TRestoreResult::rrReplaceFailed);
    const TBackupBusy busy;
    TFbServiceLogin admin = TDatabaseBackupUtils::ServerLogin(*ADB.Connection());
    admin.User = AAdminUser;
    admin.Password = AAdminPassword;
    const QString database = ADB.Connection()->Param(QStringLiteral("Database"));
    const TBackupEnv env = TDatabaseBackupUtils::Env();
    const TServiceJobEnd login = TDatabaseBackupUtils::RunServiceJob(
        env, QStringLiteral("正在登录数据库服务器，请稍候……"),
        [admin](TFbServiceControl& AControl, QString& AError) {
            return !TFbServices::ServerVersion(admin, &AError, &AControl).isEmpty();
        },
        &reason);
    if (login == TServiceJobEnd::Cancelled)
        return answer(TRestoreResult::rrCancelled);
    if (login != TServiceJobEnd::Done)
        return answer(TRestoreResult::rrLoginFailed);
    {
        const QTemporaryDir scratch;
        QString restored;
        const TServiceJobEnd checked = RestoreScratch(AFbkPath, scratch, restored, reason);
        if (checked == TServiceJobEnd::Cancelled)
            return answer(TRestoreResult::rrCancelled);
        if (checked != TServiceJobEnd::Done)
            return answer(TRestoreResult::rrNotOurDatabase);
    }
    // The database as it is now, beside the other backups of D:, made as the
    // administrator, who may back up what the program's user may not.
    const QString before = TDatabaseBackupUtils::MakeDestFilePath(
        TDatabaseBackupUtils::GetCurrentAppBackupRootDir(QStringLiteral("D:")),
        TDatabaseBackupUtils::BackupKindBeforeRestore(), TClock::Now(), QStringLiteral("fbk"));
    if (!TDatabaseBackupUtils::DriveIsThere(QStringLiteral("D:")) ||
        !TDatabaseBackupUtils::BackupServerDatabase(env, admin, database, before, &reason))
        return answer(reason == TDatabaseBackupUtils::CancelledReason()
                          ? TRestoreResult::rrCancelled
                          : TRestoreResult::rrBackupBeforeFailed);
    if (ABeforeRestore)
        *ABeforeRestore = before;
    // The server replaces only a database nobody is attached to, this
    // program included; it refuses while others are.
    ADB.CloseConnection();
    auto unknown = std::make_shared<std::atomic<bool>>(false);
    const TServiceJobEnd end = TDatabaseBackupUtils::RunServiceJob(
        env, QStringLiteral("正在恢复数据库，请稍候……"),
        [admin, AFbkPath, database, unknown](TFbServiceControl& AControl, QString& AError) {
            bool lost = false;
            const bool ok = TFbServices::RestoreFromFile(admin, AFbkPath, database, true, &AError,
                                                         &AControl, &lost);
            *unknown = lost;
            return ok;
        },
        &reason);
    const bool restored = end == TServiceJobEnd::Done;
    // A restore that failed midway leaves a database the server keeps shut:
    // one that opens and reads as ours was never touched.
    const bool reopened = Reopen(ADB, true) && IsOurDatabase(ADB);
    const QString readError = reopened ? ReadError(ADB) : QString();
    if (restored && reopened && readError.isEmpty())
        return TRestoreResult::rrOK;
    // Cut off after the service began: it may have finished or not.
    if (!restored &&
        (*unknown || end == TServiceJobEnd::Cancelled || end == TServiceJobEnd::TimedOut))
        return answer(TRestoreResult::rrServerUnknown);
    if (!restored && reopened)
        return answer(TRestoreResult::rrServerRefused);
    if (restored)
        reason = reopened ? readError : ADB.Connection()->LastErrorText();
    return answer(TRestoreResult::rrServerFailed);
}

bool TDatabaseRestore::RestoreToFile(const QString& AFbkPath, const QString& ADest, QString* AError,
                                     TFbServiceControl* AControl)
{
    if (QFileInfo::exists(ADest) || QFileInfo(ADest).isSymLink()) {
        if (AError)
            *AError = QStringLiteral("%1 exists").arg(ADest);
        return false;
    }
    // The embedded engine trusts this process; the file's owner is SYSDBA, as
    // the program's own local database.
    TFbServiceLogin embedded;
    embedded.User = QStringLiteral("SYSDBA");
    return TFbServices::RestoreFromFile(embedded, AFbkPath, ADest, false, AError, AControl);
}

QString TDatabaseRestore::MessageOf(TRestoreResult AResult, const QString& ABakPath,
                                    const QString& ABeforeRestore, int* AFlag,
                                    const QString& AReason)
{
    *AFlag = 16;
    const QString unchanged = QStringLiteral("#13#10#13#10数据库未做任何改动。");
    const QString reason = AReason.trimmed();
    const QString because = reason.isEmpty() ? QString() : QStringLiteral("#13#10#13#10") + reason;
    switch (AResult) {
    case TRestoreResult::rrOK:
        *AFlag = 64;
        return QStringLiteral(
                   "数据库已恢复为备份：#13#10%1#13#10#13#10恢复前的数据已另存为：#13#10%2")
            .arg(ABakPath, ABeforeRestore);
    case TRestoreResult::rrNotOurDatabase:
        return QStringLiteral("所选文件不是本软件的数据库备份，无法恢复：#13#10%1").arg(ABakPath) +
               because + unchanged;
    case TRestoreResult::rrInUse:
        return QStringLiteral("另一个正在运行的本软件也在使用数据库，请先关闭它，再恢复数据库。") +
               unchanged;
    case TRestoreResult::rrBackupBeforeFailed:
        if (!reason.isEmpty())
            return QStringLiteral("无法先备份当前的数据库，为安全起见没有恢复：#13#10%1")
                       .arg(reason) +
                   unchanged;
        return QStringLiteral(
                   "无法先备份当前的数据库（D盘备份目录无法写入），为安全起见没有恢复。") +
               unchanged;
    case TRestoreResult::rrReplaceFailed:
    case TRestoreResult::rrReopenFailed:
        return QStringLiteral("恢复数据库失败：#13#10%1").arg(ABakPath) +
               QStringLiteral("#13#10#13#10原来的数据库已放回原处，数据未做任何改动。");
    case TRestoreResult::rrNotForServer:
        return QStringLiteral("现在使用的是数据库服务器上的共享数据库，本机数据库文件的备份"
                              "（.bak）不能恢复到服务器上。#13#10#13#10这个备份属于本机数据库"
                              "data.fdb：要恢复它，请先在“数据库连接设置”中改用本机数据库，"
                              "再恢复。") +
               unchanged;
    case TRestoreResult::rrLoginFailed:
        return QStringLiteral("无法以管理员身份登录数据库服务器：") + because + unchanged;
    case TRestoreResult::rrServerRefused:
        return QStringLiteral("数据库服务器拒绝了恢复：") + because +
               QStringLiteral("#13#10#13#10如果其他电脑上的本软件还在使用这个数据库，"
                              "请先关闭它们，再恢复。") +
               unchanged;
    case TRestoreResult::rrCancelled:
        return QStringLiteral("恢复已取消。") + unchanged;
    case TRestoreResult::rrServerUnknown:
        *AFlag = TMsgSeam::mbWarning;
        return QStringLiteral("无法确定恢复是否完成：恢复进行中，与数据库服务器的连接中断了。") +
               because +
               QStringLiteral("#13#10#13#10请在历史记录中查看数据是否已是所选备份的内容。"
                              "如果数据库无法打开或内容不对，可以再恢复一次所选的备份；"
                              "恢复前的数据已另存为：#13#10%1")
                   .arg(ABeforeRestore);
    case TRestoreResult::rrServerFailed:
        return QStringLiteral("恢复数据库没有完成：") + because +
               QStringLiteral("#13#10#13#10服务器上的数据库可能已经不能使用。"
                              "恢复前的数据已另存为：#13#10%1#13#10需要时可以用它再恢复一次。")
                   .arg(ABeforeRestore);
    }
    return QString();
}
