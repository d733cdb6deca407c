#pragma once
// "数据库备份设置": the forced close backup on D:, the timed backup and the
// additional close backup with two drives each, the fixed backup hours, and
// buttons that open the backup folders. OK stores the settings in the
// options and writes Options.ini at once; Cancel stores nothing.
// "恢复数据库" opens the restore window.

#include "widgets/base_dlg_ok_cancel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TOptions;

enum class TReadOrWriteForAccessControl
{
    rwDisplayToControl,
    rwSaveToMemory
};

class TDlgDatabaseBackupSetting : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    // AOptions: the options it edits and saves (the program's when null).
    explicit TDlgDatabaseBackupSetting(QWidget* AParent = nullptr, TOptions* AOptions = nullptr);

    QGroupBox* grpForceBackup;
    QToolButton* btnOpenDisk0;
    QGroupBox* grpTimerBackup;
    QCheckBox* cbxTimerBackupUsed;
    QComboBox* cboTimerBackupDisk1;
    QComboBox* cboTimerBackupDisk2;
    QToolButton* btnOpenTimerDisk1;
    QToolButton* btnOpenTimerDisk2;
    QLabel* lblRightHours;
    QGroupBox* grpExitingBackup;
    QCheckBox* cbxExitingBackupUsed;
    QComboBox* cboExitingBackupDisk1;
    QComboBox* cboExitingBackupDisk2;
    QToolButton* btnOpenExitingDisk1;
    QToolButton* btnOpenExitingDisk2;
    QPushButton* btnRestore;

    void AccessControls(TReadOrWriteForAccessControl AOperation);
    void DisplayRightHours();

protected:
    void btnOKClick() override;

private:
    void cbxTimerBackupUsedClick();
    void cbxExitingBackupUsedClick();
    QComboBox* AddDiskRow(QGroupBox* AGroup, int ATop, const QString& ACaption,
                          const char* AComboName, const char* AButtonName, QToolButton*& AButton);
    TOptions* FOptions;
};

class TDlgDatabaseBackupSetting_UI
{
public:
    // True when the dialog was closed with OK.
    static bool Show(QWidget* AOwner);
};
