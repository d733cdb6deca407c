#include "backup/ui/backup_shell_link.h"

#include "appcore/global_objects.h"
#include "appcore/shell_hooks.h"
#include "backup/database_backup.h"
#include "backup/ui/dlg_database_backup_setting.h"
#include "backup/ui/dlg_database_connection.h"
#include "backup/ui/dlg_database_restore.h"
#include "data/any_db_firedac.h"
#include "desktop/xwin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <memory>

namespace {

// One copy's progress window, shown only once the copy has taken a second.
struct TCopyProgress
{
    QElapsedTimer Started;
    QPointer<QProgressDialog> Dialog;
    ~TCopyProgress() { delete Dialog.data(); }

    void Step(qint64 ADone, qint64 ATotal)
    {
        if (!Started.isValid())
            Started.start();
        // A server's backup streams in without a known size (ATotal < 0).
        const bool unknownSize = ATotal < 0;
        if (!Dialog && Started.elapsed() > 1000 && (unknownSize || ADone < ATotal)) {
            Dialog = new QProgressDialog(QStringLiteral("正在备份数据库，请稍候……"), QString(), 0,
                                         1000, QApplication::activeWindow());
            Dialog->setObjectName(QStringLiteral("dlgBackupProgress"));
            Dialog->setWindowTitle(QStringLiteral("数据库备份"));
            Dialog->setMinimumDuration(0);
            Dialog->setWindowModality(Qt::ApplicationModal);
            Dialog->show();
        }
        if (Dialog) {
            Dialog->setRange(0, unknownSize ? 0 : 1000); // 0 to 0: a busy bar
            if (!unknownSize)
                Dialog->setValue(ATotal > 0 ? int(ADone * 1000 / ATotal) : 1000);
            // Painted, while clicks and keys wait for the copy.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
};

TBackupEnv ProgramEnv()
{
    TBackupEnv env;
    if (App)
        env.FdbFilePath = App->fdbFilePath;
    if (CurrentKitletConfig)
        env.ChsName = CurrentKitletConfig->ChsName;
    if (Options) {
        env.Settings = *Options->DatabaseBackup;
        env.Drives = Options->Drives->Map;
    }
    env.HomeDir = QDir::homePath();
    env.BaseDir = TApp::GetDataDirWithSlant();
    if (auto* db = TAnyDB_Firedac_Firebird::ProgramDB())
        env.Connection = db->Connection();
    auto progress = std::make_shared<TCopyProgress>();
    env.Progress = [progress](qint64 ADone, qint64 ATotal) { progress->Step(ADone, ATotal); };
    return env;
}

} // namespace

void TBackupShellLink::Install()
{
    TDatabaseBackupUtils::SetEnvProvider(ProgramEnv);
    // Folders open the way the rest of the program opens them.
    TDatabaseBackupUtils::SetFolderOpener(
        [](const QString& APath) { return TxWin::Shell_OpenFolder(APath); });
    TShellHooks& hooks = TShellHooks::Get();
    hooks.TryBackup_OnExit = [] { TDatabaseBackupUtils::TryBackup_OnExit(); };
    hooks.ShowDatabaseBackupSetting = [](QWidget* AOwner) {
        TDlgDatabaseBackupSetting_UI::Show(AOwner);
    };
    hooks.ShowDatabaseRestore = [](QWidget* AOwner) { TDlgDatabaseRestore_UI::Show(AOwner); };
    hooks.ShowDatabaseConnection = [](QWidget* AOwner) { TDlgDatabaseConnection_UI::Show(AOwner); };
    hooks.WhenBackupsIdle = [](std::function<void()> AThen) {
        return TDatabaseBackupUtils::WhenIdle(std::move(AThen));
    };
    hooks.TryDeleteExpiredBakFiles = [] { TDatabaseBackupUtils::TryDeleteExpiredBakFiles(); };
    hooks.TryBackup_OnTimer = [](const QDateTime& AMoment) {
        TDatabaseBackupUtils::TryBackup_OnTimer(AMoment);
    };
}
