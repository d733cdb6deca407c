#pragma once
// "恢复数据库": the backup copies of all configured drives, newest first, with
// day, time, kind, size and the number of saved sums each holds. "恢复"
// puts the chosen copy in place of data.fdb, or a server's backup (.fbk) in
// place of the shared database after asking for the server administrator's
// login; "恢复到本机文件…" restores a server's backup into a new local file
// to look at. One message box says what happened.

#include "backup/database_restore.h"
#include "widgets/base_dlg_ok_cancel.h"

#include <QFutureWatcher>
#include <functional>

class QTableWidget;
class TAnyDB_Firedac_Firebird;

class TDlgDatabaseRestore : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    // ADB: the database object whose file is replaced (the program's when null).
    explicit TDlgDatabaseRestore(QWidget* AParent = nullptr,
                                 TAnyDB_Firedac_Firebird* ADB = nullptr);

    QTableWidget* lstBackups;
    QPushButton* btnRestoreToFile;
    const QList<TBackupFileInfo>& Backups() const { return FBackups; }

    // Asks for the new file a backup is restored into (ASuggested first);
    // empty when the user cancels. Tests replace it; null restores the
    // standard save-file dialog.
    using TSaveFileAsker = std::function<QString(QWidget* AParent, const QString& ASuggested)>;
    static void SetSaveFileAsker(TSaveFileAsker AAsker);

protected:
    void btnOKClick() override;

private:
    void FillList();
    void ShowCount(int AIndex);
    void UpdateButtons();
    void btnRestoreToFileClick();
    const TBackupFileInfo* Chosen() const;
    TAnyDB_Firedac_Firebird* FDB;
    QList<TBackupFileInfo> FBackups;
    // The record counts of the copies come in from a worker, one by one
    // (each may take the engine's tool seconds); the list shows "统计中…"
    // until then. Rows of FBackups whose records are counted, in the order
    // of the counts.
    QList<int> FCountedRows;
    QFutureWatcher<int> FCounting;
};

class TDlgDatabaseRestore_UI
{
public:
    static bool Show(QWidget* AOwner);
};
