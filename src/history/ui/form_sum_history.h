#pragma once
// "求和历史记录": every saved sum, newest at the bottom and current. The
// title and remark are changed through a one-line input box, the data in a
// review dialog that hosts the input page of the record's kind; a record can
// be deleted. The list reads its rows as they are shown, so a table of
// 100,000 records opens at once.
//
// Finding: "查找" opens the keyword bar (all keywords, ignoring case, in the
// title, the data or the remark), "时间范围" keeps the records created in a
// range chosen in the date-range dialog. Both narrow the key query itself;
// the line under the list counts and sums the records shown.

#include "history/history_rows.h"
#include "history/sum_change_listener.h"
#include "history/ui/frame_data_grid.h"
#include "widgets/base_child_form.h"

#include <QAbstractTableModel>
#include <functional>

class QAction;
class QLabel;

// The five shown columns: 时间, 名称标题, 数据内容, 合计结果, 备注.
class TSumHistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TSumHistoryModel(QObject* AParent = nullptr);

    bool Reload(const TSumHistoryFilter& AFilter = {});
    // Reads what changed since (everything, where the rows cannot tell);
    // rows added or gone reset the model, others are repainted. AReset
    // tells which happened.
    bool Refresh(const TSumHistoryFilter& AFilter, bool* AReset = nullptr);
    // One record changed or was deleted from the list (AShare read before).
    void RowChanged(int AKey);
    void RowRemoved(int AKey, const TSumHistoryShare& AShare);
    TSumHistoryRows& Rows() { return FRows; }
    // The field description the columns are built from.
    // AShared: the database is shared, and the list shows who created a record.
    static QStringList FieldDescription(bool AShared = false);

    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;

    struct TColumn
    {
        QString Field;
        QString Caption;
        int Width = 0;
        Qt::Alignment Alignment;
        Qt::Alignment TitleAlignment;
    };
    const QList<TColumn>& Columns() const { return FColumns; }

private:
    QList<TColumn> FColumns;
    mutable TSumHistoryRows FRows;
};

class TFrameSumHistoryGrid : public TBaseFrameDataGrid
{
    Q_OBJECT
public:
    explicit TFrameSumHistoryGrid(QWidget* AParent = nullptr);

    QToolButton* btnInputTitle;
    QToolButton* btnModify;
    QToolButton* btnInputRemark;
    QToolButton* btnDelete;
    QAction* ActionInputTitle;
    QAction* ActionInputRemark;
    QAction* ActionDelete;
    QToolButton* btnSearch;
    QToolButton* btnDateRange;
    QToolButton* btnExport;
    QToolButton* btnChart;
    QLabel* lblDateRange; // the range in force, by name or by its days
    QLabel* lblTotal;     // "共 N 条记录，合计：S" of the records shown
    TSumHistoryModel* Model;
    // What the list shows; applied by the next load (RefreshAllRecords_HoldOld
    // keeps the current record when it stays).
    TSumHistoryFilter FFilter;
    // Refreshes the list (keeping the current record) when any program
    // has changed the saved records.
    TSumChangeListener* ChangeListener;

    bool LoadRecords_All() override;
    void RefreshAllRecords_HoldOld() override;
    int GetCurrentKeyID() const override;
    int CurrentSumID() const { return GetCurrentKeyID(); }

    void Sub_ModifyData();
    void Sub_ModifyTitle();
    void Sub_ModifyRemark();
    // The current record's title or remark (AField "Title" or "Remark") set
    // to AText, as "修改标题" and "修改备注" do once answered; false when
    // there is no record or the change failed (the user is told).
    bool SetCurrentText(const QString& AField, const QString& AText);
    void Sub_Delete();
    // Asks for a range ("全部" removes it) and applies it.
    void Sub_SelectDateRange();
    // "导出": the records shown to an .xlsx or .csv file the user names.
    void Sub_Export();
    // "图表": the totals of the records shown per day, week or month.
    void Sub_Chart();

protected:
    void SearchRecords(const QString& AKeywords) override;
    void SearchCancel() override;

private:
    void DisplayFilterAndTotal();
    void ModifyText(const QString& AField, const QString& ACaption, const QString& APrompt);
    bool ApplyText(int AKey, const QString& AField, const QString& AText);
    void SelectKey(int AKey);
    // Refreshes keeping the current record and answers its key, 0 when it
    // is gone since: commands then act on no record.
    int RefreshForCommand();
};

class TFormSumHistory : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormSumHistory(QWidget* AParent = nullptr);

    TFrameSumHistoryGrid* frmGrid;
    void Init_AsDialog();

protected:
    bool event(QEvent* AEvent) override;
};

class TFormSumHistory_UI
{
public:
    // Shows the window modally until it is closed; false.
    static bool Show_AsDialog(QWidget* AOwner);
    // Makes "历史记录" in the left tree open the window.
    static void InstallHook();
};
