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

// One backup's or restore's progress window, shown only once it has taken
// a second. A job of the server's services runs on a worker and can be
// cancelled (取消); a copy of the local file runs here and cannot.
struct TCopyProgress
{
    QElapsedTimer Started;
    QPointer<QProgressDialog> Dialog;
    ~TCopyProgress() { delete Dialog.data(); }

    // False once the user chose 取消.
    bool Step(qint64 ADone, qint64 ATotal, const QString& AWhat = QString())
    {
        if (!Started.isValid())
            Started.start();
        // A server's backup streams in without a known size (ATotal < 0).
        const bool unknownSize = ATotal < 0;
        const bool cancellable = !AWhat.isEmpty();
        if (!Dialog && Started.elapsed() > 1000 && (unknownSize || ADone < ATotal)) {
            const QString text = cancellable ? AWhat : QStringLiteral("正在备份数据库，请稍候……");
            Dialog = new QProgressDialog(text, cancellable ? QStringLiteral("取消") : QString(), 0,
                                         1000, QApplication::activeWindow());
            Dialog->setObjectName(QStringLiteral("dlgBackupProgress"));
            Dialog->setWindowTitle(QStringLiteral("数据库备份"));
            Dialog->setAccessibleName(text);
            Dialog->setMinimumDuration(0);
            Dialog->setWindowModality(Qt::ApplicationModal);
            Dialog->setAutoReset(false);
            Dialog->setAutoClose(false);
            Dialog->show();
        }
        if (!Dialog)
            return true;
        if (cancellable && Dialog->labelText() != AWhat)
            Dialog->setLabelText(AWhat);
        Dialog->setRange(0, unknownSize ? 0 : 1000); // 0 to 0: a busy bar
        if (!unknownSize)
            Dialog->setValue(ATotal > 0 ? int(ADone * 1000 / ATotal) : 1000);
        // Painted; a job on its worker also takes the clicks of its window
        // (which is modal: the others wait), a copy here takes none.
        TxWin::Delayms_WithProcessMessages(1, cancellable ? QEventLoop::AllEvents
                                                          : QEventLoop::ExcludeUserInputEvents);
        return !Dialog->wasCanceled();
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
    TBackupShellLink::AddProgressWindow(env);
    return env;
}

} // namespace

void TBackupShellLink::AddProgressWindow(TBackupEnv& AEnv)
{
    auto progress = std::make_shared<TCopyProgress>();
    AEnv.Progress = [progress](qint64 ADone, qint64 ATotal) { progress->Step(ADone, ATotal); };
    AEnv.ServiceWait = [progress](const QString& AWhat, qint64 ADone, qint64 ATotal) {
        return progress->Step(ADone, ATotal, AWhat);
    };
}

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
