/*
 * Copies the sums of the local database file into the shared database, after a confirmation and
 * with a progress dialog that can stop the run. It continues only if the global database is a
 * shared one, hands the work to TSumImport::FromLocalFile with a progress callback, and turns the
 * result into one of three closing messages.
 */
#include "history/ui/import_local_ui.h"

#include "appcore/app_context.h"
#include "appcore/global_objects.h"
#include "data/any_db.h"
#include "history/sum_import.h"
#include "widgets/procedure.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressDialog>

void TImportLocalRecords_UI::Run(QWidget* AOwner)
{
    const QString caption = QStringLiteral("导入本机记录");
    TAnyDB* db = TAnyDB::Global();
    if (db == nullptr || App == nullptr)
        return;
    if (!db->IsShared()) {
        TProcedure::MsgBox(AOwner,
                           QStringLiteral("软件现在使用的就是本机数据库，无需导入。#13#10"
                                          "请先在“数据库连接设置”中选择共享数据库服务器。"),
                           caption, 64);
        return;
    }
    const QString file = QDir::toNativeSeparators(App->fdbFilePath);
    if (TProcedure::MsgBox(AOwner,
                           QStringLiteral("把本机数据库 %1 中的求和记录导入共享数据库吗？#13#10"
                                          "已经导入过的记录不会重复导入。")
                               .arg(file),
                           caption, 36) != 6)
        return;
    // With a range of 0 to 0 the bar only shows activity; the first callback brings the real
    // total.
    QProgressDialog progress(QStringLiteral("正在导入本机记录……"), QStringLiteral("停止"), 0, 0,
                             AOwner);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    const TSumImportResult r =
        TSumImport::FromLocalFile(*db, App->fdbFilePath, [&progress](int ADone, int ATotal) {
            progress.setMaximum(ATotal);
            progress.setValue(ADone);
            // Lets a click on "停止" arrive while the import is running; the callback then returns
            // false to ask for a stop.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    // Closing a QProgressDialog counts as cancelling it, so the messages below go by r and not by
    // wasCanceled().
    progress.close();
    const QString counts =
        QStringLiteral("本机共有 %1 条记录，新导入 %2 条，%3 条共享数据库中已经有了。")
            .arg(r.Read)
            .arg(r.Added)
            .arg(r.Present);
    // Ok is tested first, so Cancelled matters only for an unfinished run. The counts appear only
    // on success.
    if (r.Ok)
        TProcedure::MsgBox(AOwner, QStringLiteral("导入完成。#13#10") + counts, caption, 64);
    else if (r.Cancelled)
        TProcedure::MsgBox(AOwner,
                           QStringLiteral("导入已停止。#13#10已经导入的记录保留在共享数据库中，"
                                          "再次导入时会接着导入其余的记录。"),
                           caption, 48);
    else
        TProcedure::MsgBox(AOwner,
                           QStringLiteral("导入没有完成：%1#13#10#13#10已经导入的记录保留在"
                                          "共享数据库中，再次导入时会接着导入其余的记录。")
                               .arg(r.Error.trimmed()),
                           caption, 16);
}
