/*
 * Lists the backup copies in a table and restores the chosen one, either over the database in use
 * or into a new local file. A table row has the same index as its entry in FBackups, and the
 * selection, the buttons and the late record counts all rely on that. The list appears at once,
 * while counts for the local copies arrive through a future watcher and are written into their
 * rows. Restoring over the database closes the dialog only on success; restoring to a file leaves
 * it open.
 */
#include "backup/ui/dlg_database_restore.h"

#include "appcore/global_objects.h"
#include "backup/ui/dlg_server_admin_login.h"
#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/fd_components.h"
#include "widgets/procedure.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentMap>

namespace {

// One replaceable function for the whole process, returned by reference so that SetSaveFileAsker
// can assign to it. While it is empty, AskSaveFile uses the standard dialog.
TDlgDatabaseRestore::TSaveFileAsker& SaveFileAsker()
{
    static TDlgDatabaseRestore::TSaveFileAsker asker;
    return asker;
}

QString AskSaveFile(QWidget* AParent, const QString& ASuggested)
{
    if (SaveFileAsker())
        return SaveFileAsker()(AParent, ASuggested);
    // An existing file is refused after the choice, so the dialog need not
    // offer to replace it.
    return QFileDialog::getSaveFileName(AParent, QStringLiteral("恢复到本机文件"), ASuggested,
                                        QStringLiteral("Firebird数据库 (*.fdb);;所有文件 (*)"),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

// The shared database as messages name it: "host[/port]:database".
QString ServerName(const TFdConnection& AConnection)
{
    // Puts the parts into a TDatabaseServer so that Name() formats them, as it does for the
    // connection dialog's progress text.
    TDatabaseServer server;
    server.Host = AConnection.Param(QStringLiteral("Server"));
    server.Port = TDatabaseBackupUtils::ServerLogin(AConnection).Port;
    server.Database = AConnection.Param(QStringLiteral("Database"));
    return server.Name();
}

} // namespace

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
    btnRestoreToFile = new QPushButton(QStringLiteral("恢复到本机文件…"), pnlOKCancel);
    btnRestoreToFile->setObjectName(QStringLiteral("btnRestoreToFile"));
    btnRestoreToFile->setFixedHeight(28);
    btnRestoreToFile->setAutoDefault(false);
    // If the button panel had another kind of layout, the button would exist but not be placed by
    // it.
    if (auto* bar = qobject_cast<QHBoxLayout*>(pnlOKCancel->layout()))
        bar->insertWidget(1, btnRestoreToFile);
    connect(btnRestoreToFile, &QPushButton::clicked, this, [this] { btnRestoreToFileClick(); });
    connect(lstBackups, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    SetClientSize(720, 420);
    // Has to come last: selecting the first row fires itemSelectionChanged, and UpdateButtons then
    // uses both buttons.
    FillList();
}

void TDlgDatabaseRestore::SetSaveFileAsker(TSaveFileAsker AAsker)
{
    SaveFileAsker() = std::move(AAsker);
}

// Runs once, from the constructor. It appends to FCountedRows and connects the watcher, so a
// second call would have to clear the one and not repeat the other.
void TDlgDatabaseRestore::FillList()
{
    FBackups = TDatabaseRestore::ListBackups(false);
    lstBackups->setRowCount(int(FBackups.size()));
    const QLocale locale;
    QStringList toCount;
    for (int row = 0; row < FBackups.size(); ++row) {
        const TBackupFileInfo& b = FBackups.at(row);
        // Only local copies are counted, so a result's index is not its row. With server backups
        // in rows 0 and 2 and local copies in rows 1 and 3, FCountedRows is 1, 3, and result 1
        // belongs to row 3.
        if (!b.IsServerBackup) {
            FCountedRows << row;
            toCount << b.Path;
        }
        // The order must match the header labels, and the count must stay in column 4, where
        // ShowCount replaces it. Sizes use steps of 1024, so 1536 bytes show as 1.5 KB.
        const QStringList cells{
            b.Day.toString(QStringLiteral("yyyy年MM月dd日")),
            b.Time.toString(QStringLiteral("HH:mm:ss")),
            b.Kind,
            locale.formattedDataSize(b.Size, 1, QLocale::DataSizeTraditionalFormat),
            b.IsServerBackup ? QStringLiteral("未统计") : QStringLiteral("统计中…"),
            b.Path};
        for (int col = 0; col < cells.size(); ++col)
            lstBackups->setItem(row, col, new QTableWidgetItem(cells.at(col)));
    }
    lstBackups->resizeColumnsToContents();
    if (!FBackups.isEmpty())
        lstBackups->selectRow(0);
    // With an empty list no selection signal comes, and this call is what disables both buttons.
    UpdateButtons();
    // Counts still running when the dialog closes go on in the pool and are
    // dropped: the watcher goes with the dialog.
    connect(&FCounting, &QFutureWatcher<int>::resultReadyAt, this,
            [this](int AIndex) { ShowCount(AIndex); });
    // Set only after the signal is connected, so that no early result is missed. The mapped
    // function captures nothing of the dialog and can therefore go on running after the dialog is
    // gone.
    FCounting.setFuture(QtConcurrent::mapped(
        toCount, [](const QString& APath) { return TDatabaseRestore::CountRecords(APath); }));
}

// AIndex counts the local copies only and is turned into a table row through FCountedRows. A
// negative count means the copy could not be read; 0 is a real count and is shown as such.
void TDlgDatabaseRestore::ShowCount(int AIndex)
{
    if (AIndex < 0 || AIndex >= FCountedRows.size())
        return;
    const int row = FCountedRows.at(AIndex);
    const int records = FCounting.resultAt(AIndex);
    FBackups[row].Records = records;
    if (QTableWidgetItem* item = lstBackups->item(row, 4))
        item->setText(records < 0 ? QStringLiteral("无法读取") : QString::number(records));
}

// Null when no row is current. Using the row as an index works because the table is never sorted;
// turning sorting on would pair rows with the wrong copies. The pointer leads into FBackups, so
// callers take what they need from it before they open another dialog.
const TBackupFileInfo* TDlgDatabaseRestore::Chosen() const
{
    const int row = lstBackups->currentRow();
    return row >= 0 && row < FBackups.size() ? &FBackups.at(row) : nullptr;
}

void TDlgDatabaseRestore::UpdateButtons()
{
    const TBackupFileInfo* chosen = Chosen();
    btnOK->setEnabled(chosen != nullptr);
    // A copy of data.fdb is a database file already.
    btnRestoreToFile->setEnabled(chosen != nullptr && chosen->IsServerBackup);
}

void TDlgDatabaseRestore::btnOKClick()
{
    TBaseDlgOKCancel::btnOKClick();
    const TBackupFileInfo* chosen = Chosen();
    if (chosen == nullptr || FDB == nullptr) {
        KeepOpen = true;
        return;
    }
    // Copied out because the login dialog below runs an event loop, in which ShowCount may write
    // to FBackups.
    const QString path = chosen->Path;
    // The server path needs both a server's backup and a shared database in use. Other
    // combinations go to Restore, and its result is reported in the same way.
    const bool overServer = chosen->IsServerBackup && FDB->IsShared();
    QString user;
    QString password;
    // The login is asked for only when the server path applies. Cancelling it returns to the list
    // before anything has been restored.
    if (overServer &&
        !TDlgServerAdminLogin::Ask(this, ServerName(*FDB->Connection()), user, password)) {
        KeepOpen = true;
        return;
    }
    QString before;
    QString reason;
    const TRestoreResult result =
        overServer ? TDatabaseRestore::RestoreServer(path, user, password, *FDB, &before, &reason)
                   : TDatabaseRestore::Restore(path, *FDB, &before, &reason);
    // A starting value only: MessageOf gets its address and can choose another flag to suit the
    // result.
    int flag = 16;
    const QString text = TDatabaseRestore::MessageOf(result, path, before, &flag, reason);
    TProcedure::MsgBox(this, text, QStringLiteral("恢复数据库"), flag);
    // After a refusal the user may pick another copy.
    KeepOpen = result != TRestoreResult::rrOK;
}

// Works on a new file and does not touch FDB. KeepOpen is not involved, so the list stays open
// afterwards.
void TDlgDatabaseRestore::btnRestoreToFileClick()
{
    const TBackupFileInfo* chosen = Chosen();
    if (chosen == nullptr || !chosen->IsServerBackup)
        return;
    const QString fbk = chosen->Path;
    const QString home = TDatabaseBackupUtils::Env().HomeDir;
    // Suggests the backup's day followed by its file name without the last suffix: "sums.old.fbk"
    // gives "sums.old" after the day, then ".fdb". Both values go into one arg() call, so a "%1"
    // inside a file name is not replaced in turn.
    const QString suggested =
        QDir(home.isEmpty() ? QDir::homePath() : home)
            .filePath(QStringLiteral("%1 %2.fdb")
                          .arg(chosen->Day.toString(QStringLiteral("yyyy年MM月dd日")),
                               QFileInfo(fbk).completeBaseName()));
    const QString target = AskSaveFile(this, suggested);
    if (target.isEmpty())
        return;
    const QString caption = QStringLiteral("恢复到本机文件");
    // exists() follows links and is false for a link whose target is missing, so links are checked
    // for separately.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        TProcedure::MsgBox(this,
                           QStringLiteral("文件已经存在：#13#10%1#13#10#13#10"
                                          "恢复不会覆盖已有的文件，请另选一个文件名。")
                               .arg(target),
                           caption, 48);
        return;
    }
    QString error;
    // The job's function holds its own share, so the counter lives as long as either side needs
    // it. It starts at -1, meaning no count.
    auto records = std::make_shared<std::atomic<int>>(-1);
    const TServiceJobEnd end = TDatabaseBackupUtils::RunServiceJob(
        TDatabaseBackupUtils::Env(), QStringLiteral("正在恢复数据库，请稍候……"),
        [fbk, target, records](TFbServiceControl& AControl, QString& AError) {
            // Counting follows only a successful restore. A count that fails does not fail the
            // job; the message then shows "？" for the number.
            if (!TDatabaseRestore::RestoreToFile(fbk, target, &AError, &AControl))
                return false;
            *records = TDatabaseRestore::CountRecords(target);
            return true;
        },
        &error);
    const bool ok = end == TServiceJobEnd::Done;
    // The user's own cancel needs no message. Any other end except Done is reported below with the
    // error text.
    if (end == TServiceJobEnd::Cancelled)
        return;
    if (ok)
        TProcedure::MsgBox(
            this,
            QStringLiteral("备份已恢复为本机数据库文件：#13#10%1#13#10#13#10其中有%2条求和记录。")
                .arg(target, *records < 0 ? QStringLiteral("？") : QString::number(*records)),
            caption, 64);
    else
        TProcedure::MsgBox(this,
                           QStringLiteral("恢复到本机文件失败：#13#10%1#13#10#13#10%2")
                               .arg(target, error.trimmed()),
                           caption, 16);
}

// True after a successful restore over the database in use, since btnOKClick keeps the dialog open
// for other results. Restoring to a file does not affect the value.
bool TDlgDatabaseRestore_UI::Show(QWidget* AOwner)
{
    TDlgDatabaseRestore dlg(AOwner);
    return dlg.exec() == QDialog::Accepted;
}
