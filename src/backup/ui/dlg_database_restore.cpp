#include "backup/ui/dlg_database_restore.h"

#include "appcore/global_objects.h"
#include "data/any_db_firedac.h"
#include "widgets/procedure.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TDlgDatabaseRestore::TDlgDatabaseRestore(QWidget* AParent, TAnyDB_Firedac_Firebird* ADB)
    : TBaseDlgOKCancel(AParent), FDB(ADB ? ADB : TAnyDB_Firedac_Firebird::ProgramDB())
{
    setObjectName(QStringLiteral("DlgDatabaseRestore"));
    setWindowTitle(QStringLiteral("恢复数据库"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(12, 12, 12, 4);
    auto* hint = new QLabel(
        QStringLiteral("请选择要恢复的备份。恢复前，当前的数据库会先另存为“恢复前备份”。"),
        ClientArea());
    hint->setObjectName(QStringLiteral("lblRestoreHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    lstBackups = new QTableWidget(0, 6, ClientArea());
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    lstBackups->setAccessibleName(QStringLiteral("备份列表"));
    lstBackups->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("时间"),
                                           QStringLiteral("类型"), QStringLiteral("大小"),
                                           QStringLiteral("记录数"), QStringLiteral("位置")});
    lstBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    lstBackups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstBackups->verticalHeader()->hide();
    lstBackups->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(lstBackups, 1);
    btnOK->setText(QStringLiteral("恢复"));
    SetClientSize(720, 420);
    FillList();
}

void TDlgDatabaseRestore::FillList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FBackups = TDatabaseRestore::ListBackups();
    QApplication::restoreOverrideCursor();
    lstBackups->setRowCount(int(FBackups.size()));
    const QLocale locale;
    for (int row = 0; row < FBackups.size(); ++row) {
        const TBackupFileInfo& b = FBackups.at(row);
        const QStringList cells{
            b.Day.toString(QStringLiteral("yyyy年MM月dd日")),
            b.Time.toString(QStringLiteral("HH:mm:ss")),
            b.Kind,
            locale.formattedDataSize(b.Size, 1, QLocale::DataSizeTraditionalFormat),
            b.Records < 0 ? QStringLiteral("无法读取") : QString::number(b.Records),
            b.Path};
        for (int col = 0; col < cells.size(); ++col)
            lstBackups->setItem(row, col, new QTableWidgetItem(cells.at(col)));
    }
    lstBackups->resizeColumnsToContents();
    if (!FBackups.isEmpty())
        lstBackups->selectRow(0);
    btnOK->setEnabled(!FBackups.isEmpty());
}

void TDlgDatabaseRestore::btnOKClick()
{
    TBaseDlgOKCancel::btnOKClick();
    const int row = lstBackups->currentRow();
    if (row < 0 || row >= FBackups.size() || FDB == nullptr) {
        KeepOpen = true;
        return;
    }
    const QString path = FBackups.at(row).Path;
    QString before;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TRestoreResult result = TDatabaseRestore::Restore(path, *FDB, &before);
    QApplication::restoreOverrideCursor();
    int flag = 16;
    const QString text = TDatabaseRestore::MessageOf(result, path, before, &flag);
    TProcedure::MsgBox(this, text, QStringLiteral("恢复数据库"), flag);
    // After a refusal the user may pick another copy.
    KeepOpen = result != TRestoreResult::rrOK;
}

bool TDlgDatabaseRestore_UI::Show(QWidget* AOwner)
{
    TDlgDatabaseRestore dlg(AOwner);
    return dlg.exec() == QDialog::Accepted;
}
