#pragma once
// "恢复数据库": the backup copies of all configured drives, newest first, with
// day, time, kind, size and the number of saved sums each holds. "恢复"
// puts the chosen copy in place of data.fdb; one message box says what
// happened.

#include "backup/database_restore.h"
#include "widgets/base_dlg_ok_cancel.h"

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
    const QList<TBackupFileInfo>& Backups() const { return FBackups; }

protected:
    void btnOKClick() override;

private:
    void FillList();
    TAnyDB_Firedac_Firebird* FDB;
    QList<TBackupFileInfo> FBackups;
};

class TDlgDatabaseRestore_UI
{
public:
    static bool Show(QWidget* AOwner);
};
