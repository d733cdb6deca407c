/*
 * Shows the saved sums in a table and lets the user edit, delete, filter, export and chart them.
 * The model answers the view from FRows, while the frame owns the filter and passes it in with
 * each load. Commands that edit or delete first call RefreshForCommand to make sure of their
 * record, then change the database, then update the model. Changes reported by the listener lead
 * to RefreshAllRecords_HoldOld, which finds the selected record again by its key. InstallHook
 * makes the window reachable from the shell.
 */
#include "history/ui/form_sum_history.h"

#include "appcore/shell_hooks.h"
#include "data/any_db.h"
#include "data/dataset_translator.h"
#include "history/sum_row_texts.h"
#include "history/ui/change_refused.h"
#include "history/ui/dlg_history_chart.h"
#include "history/ui/dlg_sum_review.h"
#include "history/ui/import_local_ui.h"
#include "output/history_export.h"
#include "util/clock.h"
#include "widgets/dlg_select_date_time_range.h"
#include "widgets/frame_factory.h"
#include "widgets/procedure.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <cmath>

namespace {

TAnyDB* Db()
{
    return TAnyDB::Global();
}

Qt::Alignment AlignmentOf(TFieldAlignment A)
{
    switch (A) {
    case TFieldAlignment::taCenter:
        return Qt::AlignHCenter;
    case TFieldAlignment::taRightJustify:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

// ---- model -----------------------------------------------------------------------

TSumHistoryModel::TSumHistoryModel(QObject* AParent) : QAbstractTableModel(AParent)
{
    // The query's fields, then the field description decides which are shown.
    QList<TTranslatorField> fields;
    // The flag marks numbers and dates, whose column titles are centred below. The Calc_ names are
    // no database columns; data() computes those that are shown.
    const std::initializer_list<std::pair<const char*, bool>> all{
        {"SUMID", true},
        {"KIND", true},
        {"TITLE", false},
        {"INPUTVALUESTEXT", false},
        {"INPUTVALUESDESC", false},
        {"NUMBERCOUNT", true},
        {"SUMQTY", true},
        {"SUMVALUE", true},
        {"CREATIONDATETIME", true},
        {"REMARK", false},
        {"CREATOR", false},
        {"Calc_KindString", false},
        {"Calc_InputValuesText", false},
        {"Calc_CreationDateTime", false},
        {"Calc_NumberCount_SumQty", false},
        {"Calc_SumValue", false}};
    for (const auto& [name, numeric] : all) {
        TTranslatorField f;
        f.FieldName = QLatin1String(name);
        f.DisplayLabel = f.FieldName;
        f.IsNumericOrDateTime = numeric;
        fields << f;
    }
    TDataSetTranslator translator;
    translator.DataSet = &fields;
    // The shared state is read once, here. The Creator column therefore stays as it is for the
    // life of the model.
    translator.LangStrings1 = FieldDescription(Db() && Db()->IsShared());
    // Works on the list through the pointer set above, so the loop below sees the translated
    // captions, widths and visibility.
    translator.TranslateDataSet();
    for (const TTranslatorField& f : fields) {
        if (!f.Visible)
            continue;
        TColumn c;
        c.Field = f.FieldName;
        c.Caption = f.DisplayLabel;
        c.Width = f.DisplayWidth;
        c.Alignment = AlignmentOf(f.Alignment);
        // Titles of numeric fields and of columns up to 14 wide are centred, the others follow
        // their cells. Calc_SumValue, not flagged numeric and 15 wide, so keeps its title at the
        // right.
        c.TitleAlignment =
            f.IsNumericOrDateTime || f.DisplayWidth <= 14 ? Qt::AlignHCenter : c.Alignment;
        FColumns << c;
    }
}

QStringList TSumHistoryModel::FieldDescription(bool AShared)
{
    // Each entry holds field, caption, display width and alignment. data() has no branch for the
    // fields in the entries that begin with "//"; showing one of them needs a branch there as
    // well, or its cells stay blank.
    QStringList description{QString(),
                            QStringLiteral("//SumID,编号,5,center"),
                            QStringLiteral("Calc_CreationDateTime,时间,26,left"),
                            QString(),
                            QStringLiteral("//Calc_KindString,类型,10,left"),
                            QStringLiteral("Title,名称标题,20,left"),
                            QStringLiteral("InputValuesDesc,数据内容,40,left"),
                            QString(),
                            QStringLiteral("//Calc_NumberCount_SumQty,数据数量,8,center"),
                            QStringLiteral("//NumberCount,数据数量,8,center"),
                            QStringLiteral("Calc_SumValue,合计结果,15,right"),
                            QString(),
                            QStringLiteral("Remark,备注,30,left")};
    // Who saved a record matters where several people save into one history.
    if (AShared)
        description << QStringLiteral("Creator,创建人,20,left");
    return description;
}

bool TSumHistoryModel::Reload(const TSumHistoryFilter& AFilter)
{
    // The reset encloses the load because the view must not use old indexes while the rows are
    // replaced. It is ended after a failed load too, and its modelReset signal also renews the
    // total shown by the frame.
    beginResetModel();
    const bool ok = Db() && FRows.Load(*Db(), AFilter);
    endResetModel();
    return ok;
}

bool TSumHistoryModel::Refresh(const TSumHistoryFilter& AFilter, bool* AReset)
{
    // Without a database there is nothing to compare with. Reload then resets the model and
    // answers false, and the caller is told of the reset.
    if (Db() == nullptr) {
        if (AReset)
            *AReset = true;
        return Reload(AFilter);
    }
    bool reset = false;
    std::vector<int> changed;
    // The first callback starts the reset at the moment FRows is about to replace its rows. When
    // it is not called, the rows stayed in place and the changed keys are enough, which spares the
    // view its selection and scroll position.
    const bool ok = FRows.Refresh(
        *Db(), AFilter,
        [this, &reset] {
            beginResetModel();
            reset = true;
        },
        &changed);
    // endResetModel may only follow a beginResetModel, so it depends on whether the callback ran.
    if (reset) {
        endResetModel();
    } else {
        for (const int key : changed)
            RowChanged(key);
    }
    if (AReset)
        *AReset = reset;
    return ok;
}

void TSumHistoryModel::RowChanged(int AKey)
{
    // The kept values are dropped before the signal, because the view answers dataChanged by
    // asking data() again and has to get the new ones. A key that is not in the list sends no
    // signal.
    FRows.Forget(AKey);
    const int row = FRows.IndexOf(AKey);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TSumHistoryModel::RowRemoved(int AKey, const TSumHistoryShare& AShare)
{
    // The position is looked up while the row is still there; beginRemoveRows needs it before the
    // removal.
    const int row = FRows.IndexOf(AKey);
    if (row < 0 || Db() == nullptr)
        return;
    beginRemoveRows({}, row, row);
    FRows.Remove(*Db(), AKey, AShare);
    // Sends rowsRemoved, on which the frame shows the total again. By then FRows.Remove has been
    // given the share of the deleted record.
    endRemoveRows();
}

int TSumHistoryModel::rowCount(const QModelIndex& AParent) const
{
    // A valid parent asks for the children of a cell, and a table has none.
    return AParent.isValid() ? 0 : FRows.Count();
}

int TSumHistoryModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : int(FColumns.size());
}

QVariant TSumHistoryModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.column() >= FColumns.size())
        return {};
    const TColumn& c = FColumns.at(AIndex.column());
    // Answered before a row is fetched, since the alignment depends on the column alone.
    if (ARole == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.Alignment | Qt::AlignVCenter);
    if (ARole != Qt::DisplayRole || Db() == nullptr)
        return {};
    // The row comes by way of the database object, so it may be unavailable; the cell is then
    // blank.
    const TSumHistoryRow* r = FRows.Row(*Db(), AIndex.row());
    if (r == nullptr)
        return {};
    if (c.Field == QLatin1String("Calc_CreationDateTime"))
        return TSumRowTexts::Calc_CreationDateTime(r->CreationDateTime);
    // Query fields carry upper-case names such as TITLE, hence the comparison without regard to
    // case. The Calc_ names are compared exactly as listed.
    if (c.Field.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0)
        return r->Title;
    if (c.Field.compare(QLatin1String("InputValuesDesc"), Qt::CaseInsensitive) == 0)
        return r->InputValuesDesc;
    if (c.Field == QLatin1String("Calc_SumValue"))
        return TSumRowTexts::Calc_SumValue(r->Kind, r->SumValue);
    if (c.Field.compare(QLatin1String("Remark"), Qt::CaseInsensitive) == 0)
        return r->Remark;
    if (c.Field.compare(QLatin1String("Creator"), Qt::CaseInsensitive) == 0)
        return r->Creator;
    return {};
}

QVariant TSumHistoryModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation == Qt::Vertical) {
        if (ARole == Qt::DisplayRole)
            return ASection + 1; // the row number
        return {};
    }
    if (ASection < 0 || ASection >= FColumns.size())
        return {};
    if (ARole == Qt::DisplayRole)
        return FColumns.at(ASection).Caption;
    if (ARole == Qt::TextAlignmentRole)
        return QVariant::fromValue(FColumns.at(ASection).TitleAlignment | Qt::AlignVCenter);
    return {};
}

// ---- list frame -------------------------------------------------------------------

TFrameSumHistoryGrid::TFrameSumHistoryGrid(QWidget* AParent) : TBaseFrameDataGrid(AParent)
{
    btnInputTitle = AddToolButton("btnInputTitle", QStringLiteral("修改标题"), 97);
    btnModify = AddToolButton("btnModify", QStringLiteral("修改数据"), 81);
    btnInputRemark = AddToolButton("btnInputRemark", QStringLiteral("修改备注"), 97);
    btnDelete = AddToolButton("btnDelete", QStringLiteral("删除"), 56);
    btnSearch = AddToolButton("btnSearch", QStringLiteral("查找"), 56);
    btnDateRange = AddToolButton("btnDateRange", QStringLiteral("时间范围"), 81);
    btnExport = AddToolButton("btnExport", QStringLiteral("导出"), 56);
    btnChart = AddToolButton("btnChart", QStringLiteral("图表"), 56);
    lblDateRange = AddToolLabel("lblDateRange", QStringLiteral("时间范围"));
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAccessibleName(QStringLiteral("合计"));
    lblTotal->setContentsMargins(8, 3, 8, 3);
    lblTotal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout()->addWidget(lblTotal);

    ActionModify = new QAction(QStringLiteral("修改当前记录"), this);
    ActionInputTitle = new QAction(QStringLiteral("修改标题"), this);
    ActionInputRemark = new QAction(QStringLiteral("备注当前记录"), this);
    ActionDelete = new QAction(QStringLiteral("删除当前记录"), this);
    PopupMenuRight = new QMenu(this);
    PopupMenuRight->setObjectName(QStringLiteral("PopupMenuRight"));
    PopupMenuRight->setAccessibleName(QStringLiteral("历史记录"));
    PopupMenuRight->addAction(ActionModify);
    PopupMenuRight->addAction(ActionInputRemark);
    PopupMenuRight->addSeparator();
    PopupMenuRight->addAction(ActionDelete);
    PopupMenuRight->addSeparator();
    PopupMenuRight->addAction(QStringLiteral("刷新"), this,
                              &TFrameSumHistoryGrid::RefreshAllRecords_Manual);

    // The same condition adds the Creator column in the model, so the column appears just where
    // the filter asks for creators. It is set before the first load uses the filter.
    FFilter.WithCreator = Db() && Db()->IsShared();
    Model = new TSumHistoryModel(this);
    // One width for each visible column, in the order of the model's columns.
    QList<int> widths;
    for (const auto& c : Model->Columns())
        widths << c.Width;
    SetModel(Model, widths);
    historyTable->setAccessibleName(QStringLiteral("求和历史记录"));

    // The buttons trigger the actions instead of calling the methods, so a button and its menu
    // entry take the same path.
    connect(btnInputTitle, &QToolButton::clicked, ActionInputTitle, &QAction::trigger);
    connect(btnModify, &QToolButton::clicked, ActionModify, &QAction::trigger);
    connect(btnInputRemark, &QToolButton::clicked, ActionInputRemark, &QAction::trigger);
    connect(btnDelete, &QToolButton::clicked, ActionDelete, &QAction::trigger);
    connect(ActionModify, &QAction::triggered, this, &TFrameSumHistoryGrid::Sub_ModifyData);
    connect(ActionInputTitle, &QAction::triggered, this, &TFrameSumHistoryGrid::Sub_ModifyTitle);
    connect(ActionInputRemark, &QAction::triggered, this, &TFrameSumHistoryGrid::Sub_ModifyRemark);
    connect(ActionDelete, &QAction::triggered, this, &TFrameSumHistoryGrid::Sub_Delete);
    connect(btnSearch, &QToolButton::clicked, BaseAction_BaseControl_Search, &QAction::trigger);
    connect(btnDateRange, &QToolButton::clicked, this, &TFrameSumHistoryGrid::Sub_SelectDateRange);
    connect(btnExport, &QToolButton::clicked, this, &TFrameSumHistoryGrid::Sub_Export);
    connect(btnChart, &QToolButton::clicked, this, &TFrameSumHistoryGrid::Sub_Chart);
    // Resets and removals renew the total by themselves. A corrected value causes neither, which
    // is why RefreshAllRecords_HoldOld also calls DisplayFilterAndTotal itself.
    connect(Model, &QAbstractItemModel::modelReset, this,
            &TFrameSumHistoryGrid::DisplayFilterAndTotal);
    connect(Model, &QAbstractItemModel::rowsRemoved, this,
            &TFrameSumHistoryGrid::DisplayFilterAndTotal);
    ChangeListener = new TSumChangeListener(nullptr, this);
    connect(ChangeListener, &TSumChangeListener::Changed, this,
            &TFrameSumHistoryGrid::RefreshAllRecords_HoldOld);
}

bool TFrameSumHistoryGrid::LoadRecords_All()
{
    // Listening starts before the read, so that a change made while the rows are being read can
    // still be reported.
    ChangeListener->Listen();
    const bool ok = Model->Reload(FFilter);
    GoToLastRow();
    return ok;
}

void TFrameSumHistoryGrid::RefreshAllRecords_HoldOld()
{
    // Remembered by key, not by row: a reset drops the current index, and the record may come back
    // at another position.
    const int key = CurrentSumID();
    ChangeListener->Listen();
    bool reset = false;
    Model->Refresh(FFilter, &reset);
    // A total may change without rows coming or going (a corrected value).
    DisplayFilterAndTotal();
    // Without a reset the view still has its selection and scroll position, and moving to a row
    // would disturb them.
    if (!reset)
        return;
    if (key > 0 && Model->Rows().IndexOf(key) >= 0)
        SelectKey(key);
    else
        GoToLastRow();
}

// Answers the key a command may work on, or 0 for none. Say record 42 is selected and another copy
// of the program has deleted it: the refresh moves the selection to the last row, perhaps 57, and
// since 57 is not 42 the answer is 0, so the command does not touch a record the user never chose.
// With nothing selected beforehand, the row selected by the refresh is accepted.
int TFrameSumHistoryGrid::RefreshForCommand()
{
    const int before = CurrentSumID();
    // The list follows other programs' changes as their events come; only
    // a record gone or changed out of the filter before its event arrived
    // makes the command read the list again.
    if (before > 0 && Db() != nullptr && ChangeListener->Listen() &&
        Model->Rows().StillShows(*Db(), before))
        return before;
    RefreshAllRecords_HoldOld();
    const int now = CurrentSumID();
    // Gone since (another copy deleted it, or the filter no longer shows
    // it): the command finds no record, and the list shows what is there.
    return before > 0 && now != before ? 0 : now;
}

void TFrameSumHistoryGrid::SelectKey(int AKey)
{
    // A key that is not in the list leaves the selection as it is.
    const int row = Model->Rows().IndexOf(AKey);
    if (row < 0)
        return;
    const QModelIndex index = Model->index(row, 0);
    historyTable->setCurrentIndex(index);
    historyTable->scrollTo(index);
}

int TFrameSumHistoryGrid::GetCurrentKeyID() const
{
    const QModelIndex current = historyTable->currentIndex();
    // 0 stands for no current row; callers test for a key above 0.
    return current.isValid() ? Model->Rows().KeyAt(current.row()) : 0;
}

void TFrameSumHistoryGrid::Sub_ModifyData()
{
    const int key = RefreshForCommand();
    // Checked after the refresh, which may have emptied the list.
    if (Check_IsNoRecords())
        return;
    if (key < 1)
        return;
    // A correction can change the sum and thereby the total, so the list is refreshed instead of
    // repainting one row.
    if (TDlgSumReview_UI::Show(this, key))
        RefreshAllRecords_HoldOld();
}

void TFrameSumHistoryGrid::ModifyText(const QString& AField, const QString& ACaption,
                                      const QString& APrompt)
{
    const int key = RefreshForCommand();
    if (Check_IsNoRecords() || key < 1)
        return;
    // RefreshForCommand has just confirmed the selection, so the current row is the record of that
    // key.
    const TSumHistoryRow* row =
        Db() ? Model->Rows().Row(*Db(), historyTable->currentIndex().row()) : nullptr;
    // A field other than Title is taken as the remark. Without a row the input starts empty.
    const QString current =
        row == nullptr ? QString() : (AField == QLatin1String("Title") ? row->Title : row->Remark);
    bool ok = false;
    const QString text =
        QInputDialog::getText(window(), ACaption, APrompt, QLineEdit::Normal, current, &ok);
    // Cancel changes nothing, while OK with an empty text stores the empty text.
    if (ok)
        ApplyText(key, AField, text);
}

bool TFrameSumHistoryGrid::SetCurrentText(const QString& AField, const QString& AText)
{
    // Takes the same path as the menu commands but without asking, for callers that already have
    // the text.
    const int key = RefreshForCommand();
    return key > 0 && ApplyText(key, AField, AText);
}

bool TFrameSumHistoryGrid::ApplyText(int AKey, const QString& AField, const QString& AText)
{
    if (Db() == nullptr)
        return false;
    // Announced before the statement and withdrawn when it fails, so that the listener can tell
    // this change from one made by another program.
    ChangeListener->ExpectOwnChange();
    if (!TSumHistoryEdit::UpdateText(*Db(), AKey, AField, AText)) {
        ChangeListener->OwnChangeFailed();
        TellChangeRefused(window());
        return false;
    }
    // A title or remark has no part in the total, so renewing the one row is enough.
    Model->RowChanged(AKey);
    return true;
}

void TFrameSumHistoryGrid::Sub_ModifyTitle()
{
    ModifyText(QStringLiteral("Title"), QStringLiteral("标题"), QStringLiteral("请输入标题："));
}

void TFrameSumHistoryGrid::Sub_ModifyRemark()
{
    ModifyText(QStringLiteral("Remark"), QStringLiteral("备注"), QStringLiteral("请输入备注："));
}

void TFrameSumHistoryGrid::Sub_Delete()
{
    const int key = RefreshForCommand();
    if (Check_IsNoRecords())
        return;
    // Kept for choosing the next selection once the record has gone.
    const int row = historyTable->currentIndex().row();
    if (Db() == nullptr || key < 1)
        return;
    // Read beside the total it is taken off: while the question waits,
    // another copy of the program may change the record.
    const TSumHistoryShare share = Model->Rows().ReadShare(*Db(), key);
    if (TProcedure::MsgBox(window(), QStringLiteral("真的要删除当前记录吗？"),
                           QStringLiteral("删除"), 36) != 6)
        return;
    ChangeListener->ExpectOwnChange();
    if (!TSumHistoryEdit::Delete(*Db(), key)) {
        ChangeListener->OwnChangeFailed();
        TellChangeRefused(window());
        return;
    }
    // The share read before the question is handed over, so that the total loses what this record
    // had added to it.
    Model->RowRemoved(key, share);
    // The neighbouring row takes the selection.
    if (Model->rowCount() > 0) {
        // With five rows, deleting row 4, the last, leaves four and selects min(4, 3) = 3.
        // Deleting row 1 selects row 1 again, where the following record has moved up.
        const QModelIndex next = Model->index(qMin(row, Model->rowCount() - 1), 0);
        historyTable->setCurrentIndex(next);
        historyTable->scrollTo(next);
    }
}

void TFrameSumHistoryGrid::SearchRecords(const QString& AKeywords)
{
    FFilter.SetKeywords(AKeywords);
    RefreshAllRecords_HoldOld();
}

void TFrameSumHistoryGrid::SearchCancel()
{
    // Only the keywords go; a chosen date range stays in force.
    FFilter.Keywords.clear();
    RefreshAllRecords_HoldOld();
}

void TFrameSumHistoryGrid::Sub_SelectDateRange()
{
    QDateTime start = FFilter.S_DateTime;
    QDateTime end = FFilter.E_DateTime;
    // Without a range the dialog proposes today, from midnight to the next midnight.
    if (!FFilter.HasRange) {
        start = QDateTime(TClock::Now().date(), QTime(0, 0));
        end = start.addDays(1);
    }
    QString name;
    // Dates only: the range ends with the last day shown, and whole days are
    // all the answer keeps.
    if (!TxDateTime::SelectDateRange(start, end, &name, window(), true))
        return;
    // The name of the choice decides here, not the dates that come with it.
    if (name == QStringLiteral("全部"))
        FFilter.ClearRange(); // also keeps records without a creation time
    else
        FFilter.SetRange(start, end, name);
    RefreshAllRecords_HoldOld();
}

void TFrameSumHistoryGrid::Sub_Export()
{
    if (Check_IsNoRecords() || Db() == nullptr)
        return;
    const QString proposed =
        QDir::home().filePath(QStringLiteral("求和历史记录_%1.xlsx")
                                  .arg(TClock::Now().toString(QStringLiteral("yyyyMMdd"))));
    QString path = TProcedure::AskSaveFileName(window(), QStringLiteral("导出"), proposed,
                                               TSheetFile::FileFilter());
    if (path.isEmpty())
        return;
    // Done before FormatOf, which takes the file format from the finished path.
    path = TSheetFile::WithSuffix(path);
    QProgressDialog progress(QStringLiteral("正在导出……"), QStringLiteral("停止"), 0,
                             Model->rowCount(), window());
    progress.setWindowTitle(QStringLiteral("导出"));
    // For a modal progress dialog, setValue processes waiting events. That keeps the stop button
    // working, but it also lets change events in while the rows are being written.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000); // shown only when it takes longer
    QString error;
    // The rows must not be read again under the export.
    const QSignalBlocker quiet(ChangeListener);
    // Writes the rows of the list, so the export follows the present filter. The callback answers
    // false once the user has pressed stop.
    const bool ok = THistoryExport::Write(TSheetFile::FormatOf(path), path, Model->Rows(), *Db(),
                                          FFilter.WithCreator, &error, [&progress](int ADone, int) {
                                              progress.setValue(ADone);
                                              return !progress.wasCanceled();
                                          });
    // Asked before reset, which clears the cancelled state.
    const bool stopped = progress.wasCanceled();
    progress.reset();
    // Success and failure are each reported; a stop by the user ends without a message.
    if (ok)
        TProcedure::MsgBox(window(),
                           QStringLiteral("已导出 %1 条记录到：#13#10%2")
                               .arg(Model->rowCount())
                               .arg(QDir::toNativeSeparators(path)),
                           QStringLiteral("导出"), 64);
    else if (!stopped)
        TProcedure::MsgBox(window(), QStringLiteral("导出失败：%1").arg(error),
                           QStringLiteral("导出"), 16);
}

void TFrameSumHistoryGrid::Sub_Chart()
{
    if (Check_IsNoRecords() || Db() == nullptr)
        return;
    TDlgHistoryChart dialog(window());
    // Uses the filter held by the rows, so the chart covers the same records as the list.
    if (!dialog.Load(*Db(), Model->Rows().Filter())) {
        TProcedure::MsgBox(window(),
                           QStringLiteral("无法读取记录：%1").arg(Db()->LastExceptionMessage),
                           QStringLiteral("图表"), 16);
        return;
    }
    dialog.exec();
}

void TFrameSumHistoryGrid::DisplayFilterAndTotal()
{
    const QString range = FFilter.RangeText();
    // The label is emptied when no range is set, since the range text is then empty.
    lblDateRange->setText(range.isEmpty() ? QString() : QStringLiteral("时间范围：") + range);
    lblTotal->setText(Model->Rows().Total().Text());
}

// ---- window -----------------------------------------------------------------------

TFormSumHistory::TFormSumHistory(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormSumHistory"));
    setWindowTitle(QStringLiteral("求和历史记录"));
    UnifyStyles_001_Left_Right_Master_Details();
    frmGrid = TFrameFactory::CreateAndShow<TFrameSumHistoryGrid>(this, TAlign::alClient);
    // A double click takes the same way as the button, through its action.
    frmGrid->FDoubleClickButton = frmGrid->btnModify;
    // Loaded during construction, so the window already has its rows when it is first shown.
    frmGrid->LoadRecords_All();
    resize(885, 468);
}

void TFormSumHistory::Init_AsDialog()
{
    frmGrid->ToolBar_ShowCloseButton();
    // Qt::Window makes this a window of its own although it has a parent. It belongs before show,
    // because changing the flags hides a visible widget.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Centred across and a little above the middle. With a work area of 1920 by 1040 at 0,0 and a
    // window of 885 by 468, x is 1035 * 0.5, rounded to 518, and y is 572 * 0.4, rounded to 229.
    move(work.left() + int(std::lround((work.width() - width()) * 0.5)),
         work.top() + int(std::lround((work.height() - height()) * 0.4)));
}

// The first activation is left out, as the constructor has just loaded the rows. Listen stands
// last in the condition, so it is called only for a later activation and not for each event.
bool TFormSumHistory::event(QEvent* AEvent)
{
    // Back from a dialog opened here: the rows may have changed. Where the
    // database tells of changes, the list has followed them already.
    if (AEvent->type() == QEvent::WindowActivate && !IsFirstActive &&
        !frmGrid->ChangeListener->Listen())
        frmGrid->RefreshAllRecords_HoldOld();
    return TBaseChildForm::event(AEvent);
}

bool TFormSumHistory_UI::Show_AsDialog(QWidget* AOwner)
{
    // The pointer turns null by itself when the form is deleted.
    QPointer<TFormSumHistory> form = new TFormSumHistory(AOwner);
    form->Init_AsDialog();
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Destruction of the form ends the loop, not hiding it, so the form has to be deleted on
    // closing for this method to return.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    // If the form was already destroyed during show, the quit signal has passed and a loop started
    // now would not end.
    if (form)
        loop.exec();
    // The answer is the same however the window was closed and tells the caller nothing.
    return false;
}

void TFormSumHistory_UI::InstallHook()
{
    // The hooks let the shell open these windows without knowing their classes. They have to be
    // installed before the shell calls them.
    TShellHooks::Get().ShowSumHistory = [](QWidget* AOwner) { Show_AsDialog(AOwner); };
    TShellHooks::Get().ImportLocalRecords = [](QWidget* AOwner) {
        TImportLocalRecords_UI::Run(AOwner);
    };
}
