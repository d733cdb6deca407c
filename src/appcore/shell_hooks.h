#pragma once
// Entry points of modules that plug into the shell: the history window, the
// update check, the database backups, the update work-folder clean-up, and
// the main window's page host.
// Each module sets its hook when it initialises; an unset hook does nothing,
// so the shell runs on its own. Tests set them to observe the calls.

#include <QDateTime>
#include <QString>
#include <functional>

class QMetaObject;
class QTimer;
class QWidget;
struct TDatabaseServer;

struct TShellHooks
{
    // "历史记录" in the left tree.
    std::function<void(QWidget* AOwner)> ShowSumHistory;
    // 2000 ms after the first activation.
    std::function<void()> UpdateAuto;
    // The update check the user asked for (the menu, the banner's
    // "UpdateNow" links).
    std::function<void()> UpdateManual;
    // The menu's "数据库备份设置" and "恢复数据库".
    std::function<void(QWidget* AOwner)> ShowDatabaseBackupSetting;
    std::function<void(QWidget* AOwner)> ShowDatabaseRestore;
    // "数据库连接设置": the dialog, and the main window's switch to the
    // database it chose (an empty Host: the local file); false when the
    // previous database was kept.
    std::function<void(QWidget* AOwner)> ShowDatabaseConnection;
    std::function<bool(const TDatabaseServer& ATarget)> SwitchDatabase;
    // "导入本机记录": this computer's records into the shared database.
    std::function<void(QWidget* AOwner)> ImportLocalRecords;
    // Closing after a successful start, when the kitlet uses the database.
    std::function<void()> TryBackup_OnExit;
    std::function<void()> TryDeleteExpiredBakFiles;
    // While a backup or a restore runs (its progress window lets timers and
    // signals through), AThen is queued until it ends and the answer is
    // true; otherwise nothing is queued.
    std::function<bool(std::function<void()> AThen)> WhenBackupsIdle;
    // The hourly timer at 8, 12, 16 and 20 o'clock.
    std::function<void(const QDateTime& AMoment)> TryBackup_OnTimer;
    // The update work-folder clean-up; it stops the timer when done.
    std::function<void(QTimer* ATimer)> DeleteUpdateDir_WithTimer;
    // The replacement step of an update: shows its window as the main window
    // and runs the event loop; answers the exit code.
    std::function<int(const QString& AMasterFileName)> RunReplaceMaster;

    // The main window's page host behind TProcedure::ShowMdiChildForm and
    // FindMdiChildForm.
    std::function<QWidget*(const QMetaObject* AFormClass)> ShowMdiChildForm;
    std::function<QWidget*(const QMetaObject* AFormClass)> FindMdiChildForm;

    static TShellHooks& Get();
};
