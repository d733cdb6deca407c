/*
 * Builds a fixed-layout dialog for the backup options and moves values between its controls and a
 * shared options object. The constructor creates the controls first, connects them, and only then
 * loads them through AccessControls, which needs all four drive boxes and both check boxes to
 * exist. Edits stay in the controls until OK, when the same method runs the other way and the
 * options are written to disk. Folder buttons and the restore button act at once, without waiting
 * for OK.
 */
#include "backup/ui/dlg_database_backup_setting.h"

#include "appcore/global_objects.h"
#include "backup/database_backup.h"
#include "backup/ui/dlg_database_restore.h"
#include "widgets/procedure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// Only the WindowText colour of this one label is changed. No layout manages these labels, so
// adjustSize gives them the room their text needs; callers then only have to move them.
QLabel* ColouredLabel(QWidget* AParent, const QString& AText, const QColor& AColour,
                      const char* AName)
{
    auto* l = new QLabel(AText, AParent);
    l->setObjectName(QLatin1String(AName));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, AColour);
    l->setPalette(pal);
    l->adjustSize();
    return l;
}

const QColor Green(0x00, 0x80, 0x00);

QToolButton* FolderButton(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(b->style()->standardIcon(QStyle::SP_DirIcon));
    b->setIconSize(QSize(16, 16));
    // Without a caption the button shows just its icon, so the action is named by a tooltip and,
    // for screen readers, an accessible name.
    if (ACaption.isEmpty()) {
        b->setAccessibleName(QStringLiteral("查看目录"));
        b->setToolTip(QStringLiteral("查看目录"));
    } else {
        b->setText(ACaption);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return b;
}

// The check box lies on the group's top edge and reads as its title.
QCheckBox* TitleCheckBox(QWidget* AParent, const QString& AText, const char* AName, int ALeft,
                         int ATop)
{
    auto* c = new QCheckBox(AText, AParent);
    c->setObjectName(QLatin1String(AName));
    c->adjustSize();
    // Centres the box vertically on ATop + 6. With ATop 110 and a height of 20 its top lands at
    // 110 - 10 + 6 = 106 and its middle at 116, 4 pixels below the top edge of a group placed at
    // 112. The sum holds for other font heights too, which is why adjustSize has to run first.
    c->move(ALeft, ATop - c->height() / 2 + 6);
    // The box is a sibling of the group, not its child. It therefore has to lie above the group in
    // stacking order, and it stays visible when the group's children are hidden.
    c->raise();
    return c;
}

void SetComboText(QComboBox* ACombo, const QString& AValue)
{
    // A stored "d:" selects the entry "D:". A value that is not in the list, such as "Z:", falls
    // through and is shown as free text.
    const int at = ACombo->findText(AValue, Qt::MatchFixedString); // ignores case
    if (at >= 0 && !AValue.isEmpty()) {
        ACombo->setCurrentIndex(at);
        return;
    }
    // Filling a combo makes its first entry current, so the selection is dropped first. The text
    // must be set afterwards, because clearing the index also clears the edit field. An empty
    // value ends as an empty field.
    ACombo->setCurrentIndex(-1);
    ACombo->setEditText(AValue);
}

} // namespace

// The options object is borrowed, not owned, and has to outlive the dialog.
TDlgDatabaseBackupSetting::TDlgDatabaseBackupSetting(QWidget* AParent, TOptions* AOptions)
    : TBaseDlgOKCancel(AParent), FOptions(AOptions ? AOptions : Options)
{
    setObjectName(QStringLiteral("DlgDatabaseBackupSetting"));
    setWindowTitle(QStringLiteral("数据库备份设置"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    QWidget* client = ClientArea();

    grpForceBackup = new QGroupBox(QStringLiteral("1、强制备份"), client);
    grpForceBackup->setObjectName(QStringLiteral("grpForceBackup"));
    grpForceBackup->setGeometry(20, 20, 501, 73);
    ColouredLabel(grpForceBackup,
                  QStringLiteral("软件关闭时，系统会强制在D盘创建一个备份！此功能无法关闭！"),
                  Green, "lblForceBackup")
        ->move(20, 34);
    btnOpenDisk0 = FolderButton(grpForceBackup, "btnOpenDisk0", QStringLiteral("查看目录"));
    btnOpenDisk0->setGeometry(400, 30, 73, 22);

    // The title holds just the number and some blanks; the check box created further down is laid
    // over the rest of that line. Group 3 is made the same way.
    grpTimerBackup = new QGroupBox(QStringLiteral("2、 "), client);
    grpTimerBackup->setObjectName(QStringLiteral("grpTimerBackup"));
    grpTimerBackup->setGeometry(20, 112, 501, 101);
    cboTimerBackupDisk1 = AddDiskRow(grpTimerBackup, 20, QStringLiteral("本地磁盘盘符"),
                                     "cboTimerBackupDisk1", "btnOpenTimerDisk1", btnOpenTimerDisk1);
    cboTimerBackupDisk2 = AddDiskRow(grpTimerBackup, 44, QStringLiteral("移动硬盘盘符"),
                                     "cboTimerBackupDisk2", "btnOpenTimerDisk2", btnOpenTimerDisk2);
    lblRightHours = ColouredLabel(grpTimerBackup, QString(), Green, "lblRightHours");
    lblRightHours->setGeometry(100, 72, 380, 16);

    grpExitingBackup = new QGroupBox(QStringLiteral("3、   "), client);
    grpExitingBackup->setObjectName(QStringLiteral("grpExitingBackup"));
    grpExitingBackup->setGeometry(20, 240, 501, 101);
    cboExitingBackupDisk1 =
        AddDiskRow(grpExitingBackup, 20, QStringLiteral("本地磁盘盘符"), "cboExitingBackupDisk1",
                   "btnOpenExitingDisk1", btnOpenExitingDisk1);
    cboExitingBackupDisk2 =
        AddDiskRow(grpExitingBackup, 44, QStringLiteral("移动硬盘盘符"), "cboExitingBackupDisk2",
                   "btnOpenExitingDisk2", btnOpenExitingDisk2);
    ColouredLabel(grpExitingBackup, QStringLiteral("软件关闭时，自动备份数据到上述盘符"), Green,
                  "lblExitingBackupHint")
        ->move(100, 72);

    cbxTimerBackupUsed =
        TitleCheckBox(client, QStringLiteral("定时备份"), "cbxTimerBackupUsed", 48, 110);
    cbxExitingBackupUsed =
        TitleCheckBox(client, QStringLiteral("退出备份"), "cbxExitingBackupUsed", 48, 238);

    ColouredLabel(client,
                  QStringLiteral("电脑硬盘坏掉时，所有数据都会丢失！！   "
                                 "强烈建议您准备一个移动硬盘用于数据备份。"),
                  Qt::red, "lblWarning")
        ->move(24, 356);

    btnRestore = new QPushButton(QStringLiteral("恢复数据库"), pnlOKCancel);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnRestore->setFixedSize(96, 28);
    // Keeps Enter, pressed elsewhere in the dialog, from triggering a restore.
    btnRestore->setAutoDefault(false);
    if (auto* bar = qobject_cast<QHBoxLayout*>(pnlOKCancel->layout())) {
        // The spacing becomes item 0 and the button item 1, which puts it 20 pixels in from the
        // left, ahead of whatever the bar already holds.
        bar->insertSpacing(0, 20);
        bar->insertWidget(1, btnRestore);
    }

    SetClientSize(554, 426);

    connect(cbxTimerBackupUsed, &QCheckBox::clicked, this,
            &TDlgDatabaseBackupSetting::cbxTimerBackupUsedClick);
    connect(cbxExitingBackupUsed, &QCheckBox::clicked, this,
            &TDlgDatabaseBackupSetting::cbxExitingBackupUsedClick);
    connect(btnOpenDisk0, &QToolButton::clicked, this,
            [] { TDatabaseBackupUtils::OpenFolder_ByDisk(QStringLiteral("D:")); });
    const QList<std::pair<QToolButton*, QComboBox*>> rows{
        {btnOpenTimerDisk1, cboTimerBackupDisk1},
        {btnOpenTimerDisk2, cboTimerBackupDisk2},
        {btnOpenExitingDisk1, cboExitingBackupDisk1},
        {btnOpenExitingDisk2, cboExitingBackupDisk2}};
    // The combo's text is read at the click, so the button opens the drive now shown, even if it
    // has not been saved. The capture is written combo = combo because C++17 lambdas cannot
    // capture a structured binding by name.
    for (const auto& [button, combo] : rows)
        connect(button, &QToolButton::clicked, this,
                [combo = combo] { TDatabaseBackupUtils::OpenFolder_ByDisk(combo->currentText()); });
    connect(btnRestore, &QPushButton::clicked, this,
            [this] { TDlgDatabaseRestore_UI::Show(this); });

    AccessControls(TReadOrWriteForAccessControl::rwDisplayToControl);
    DisplayRightHours();
}

QComboBox* TDlgDatabaseBackupSetting::AddDiskRow(QGroupBox* AGroup, int ATop,
                                                 const QString& ACaption, const char* AComboName,
                                                 const char* AButtonName, QToolButton*& AButton)
{
    auto* label = new QLabel(ACaption, AGroup);
    // Cutting the first three letters turns "cboTimerBackupDisk1" into "lblTimerBackupDisk1".
    label->setObjectName(QStringLiteral("lbl%1").arg(QLatin1String(AComboName).mid(3)));
    label->adjustSize();
    // Right-aligns the caption 8 pixels before the combo at 196: a label 84 wide starts at 104 and
    // ends at 188. The width is only right after adjustSize.
    label->move(196 - label->width() - 8, ATop + 3);
    auto* combo = new QComboBox(AGroup);
    combo->setObjectName(QLatin1String(AComboName));
    combo->setEditable(true);
    combo->setCompleter(nullptr); // no completion of typed text
    // Text typed and confirmed with Enter is accepted but not added to the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(30);
    for (char c = 'C'; c <= 'N'; ++c)
        combo->addItem(QStringLiteral("%1:").arg(QLatin1Char(c)));
    combo->setGeometry(196, ATop, 135, 21);
    combo->setAccessibleName(ACaption);
    label->setBuddy(combo);
    AButton = FolderButton(AGroup, AButtonName, QString());
    AButton->setGeometry(335, ATop, 23, 22);
    return combo;
}

void TDlgDatabaseBackupSetting::AccessControls(TReadOrWriteForAccessControl AOperation)
{
    TOptions_DatabaseBackup& o = *FOptions->DatabaseBackup;
    // One table serves both directions, so a combo cannot be loaded from one field and saved to
    // another. A new drive box needs just one more pair here.
    const QList<std::pair<QComboBox*, QString*>> combos{
        {cboTimerBackupDisk1, &o.TimerBackupDisk1},
        {cboTimerBackupDisk2, &o.TimerBackupDisk2},
        {cboExitingBackupDisk1, &o.ExitingBackupDisk1},
        {cboExitingBackupDisk2, &o.ExitingBackupDisk2}};
    if (AOperation == TReadOrWriteForAccessControl::rwDisplayToControl) {
        cbxTimerBackupUsed->setChecked(o.TimerBackupUsed);
        cbxExitingBackupUsed->setChecked(o.ExitingBackupUsed);
        for (const auto& [combo, value] : combos)
            SetComboText(combo, *value);
        // setChecked does not emit clicked, so the handlers are called directly to bring the
        // visibility of both groups in line with the loaded state.
        cbxExitingBackupUsedClick();
        cbxTimerBackupUsedClick();
        return;
    }
    o.TimerBackupUsed = cbxTimerBackupUsed->isChecked();
    o.ExitingBackupUsed = cbxExitingBackupUsed->isChecked();
    // The text is stored as it stands, also for a group that is switched off, so its drives are
    // kept for later.
    for (const auto& [combo, value] : combos)
        *value = combo->currentText();
}

// Hours 9 and 14, for example, would be listed as "9点、14点".
void TDlgDatabaseBackupSetting::DisplayRightHours()
{
    QStringList hours;
    for (int h : TDatabaseBackupUtils::BackupHours())
        hours << QStringLiteral("%1点").arg(h);
    lblRightHours->setText(QStringLiteral("定时备份时间为：") + hours.join(QStringLiteral("、")));
    lblRightHours->adjustSize();
}

void TDlgDatabaseBackupSetting::cbxTimerBackupUsedClick()
{
    const bool on = cbxTimerBackupUsed->isChecked();
    // Only direct children are switched: a deeper search would also reach the inner widgets of the
    // combos, such as their edit fields. The group's frame and number stay visible.
    for (QWidget* w : grpTimerBackup->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setVisible(on);
}

// Hiding leaves the combo texts untouched, so clearing and setting the check box again brings back
// the same drives.
void TDlgDatabaseBackupSetting::cbxExitingBackupUsedClick()
{
    const bool on = cbxExitingBackupUsed->isChecked();
    for (QWidget* w : grpExitingBackup->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setVisible(on);
}

void TDlgDatabaseBackupSetting::btnOKClick()
{
    TBaseDlgOKCancel::btnOKClick();
    // Runs after the base class has handled OK and still reads the controls, so the dialog must
    // not be destroyed by then; in Show it is a local that lives until exec has returned.
    AccessControls(TReadOrWriteForAccessControl::rwSaveToMemory);
    // A failed write does not roll back the options in memory: the new settings apply to the
    // running program, and the message names the file.
    if (!FOptions->SaveToIni())
        TProcedure::MsgBox(
            this,
            QStringLiteral("设置已生效，但无法写入设置文件：#13#10%1").arg(FOptions->IniFilePath()),
            QStringLiteral("保存设置失败"), 48);
}

// True says nothing about the file on disk, since a failed write only shows a message.
bool TDlgDatabaseBackupSetting_UI::Show(QWidget* AOwner)
{
    TDlgDatabaseBackupSetting dlg(AOwner);
    return dlg.exec() == QDialog::Accepted;
}
