#pragma once
// A list frame over a read-only table: a tool bar with "刷新" (and
// "关闭返回" when the list is a window of its own), whole-row selection that
// stays visible without focus, row numbers, movable columns whose title
// click only toggles a sort marker, 18-pixel rows. Derived frames supply the
// model, the key column, a context menu and their own buttons. A keyword
// bar under the tool bar stays hidden until BaseAction_BaseControl_Search
// shows it; derived frames do the finding (SearchRecords, SearchCancel).

#include <QFrame>

class QAbstractItemModel;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class QHBoxLayout;

class TBaseFrameDataControl : public QFrame
{
    Q_OBJECT
public:
    explicit TBaseFrameDataControl(QWidget* AParent = nullptr);

    QFrame* pnlBasicToolBar;
    QToolButton* btnBaseRoot_Close;

    // The keyword bar: "关键词：", the keywords, "查找", "取消".
    QFrame* pnlSearch;
    QLabel* lblKeywords;
    QComboBox* cboKey;
    QPushButton* btnSearchOK;
    QPushButton* btnSearchCancel;
    // "查找": shows the bar with the caret in the keywords, or hides it
    // (which cancels the search).
    QAction* BaseAction_BaseControl_Search;

    void ToolBar_ShowCloseButton();
    void btnBaseRoot_CloseClick();

protected:
    // "查找" and "取消" of the keyword bar; the base finds nothing.
    virtual void SearchRecords(const QString& AKeywords) { Q_UNUSED(AKeywords); }
    virtual void SearchCancel() {}
    // Adds a label to the tool bar after the buttons already there.
    QLabel* AddToolLabel(const char* AName, const QString& AAccessibleName);
    // Adds a flat tool-bar button of that width after the ones already there.
    QToolButton* AddToolButton(const char* AName, const QString& ACaption, int AWidth);
    QHBoxLayout* FToolBarLayout;
};

class TBaseFrameDataGrid : public TBaseFrameDataControl
{
    Q_OBJECT
public:
    explicit TBaseFrameDataGrid(QWidget* AParent = nullptr);

    QTableView* historyTable;
    QToolButton* btnBaseGrid_Refresh;
    // Clicked on a double click on a row; else ActionModify runs.
    QToolButton* FDoubleClickButton = nullptr;
    QAction* FAction_DoubleClick = nullptr;
    bool FAllowRightMenu = true;
    QMenu* PopupMenuRight = nullptr;
    // Run on a double click when no button is set.
    QAction* ActionModify = nullptr;

    virtual bool LoadRecords_All() { return false; }
    // Reads the rows again and makes the last one current.
    virtual void RefreshAllRecords_Manual();
    // Reads the rows again and keeps the current record when it still exists.
    virtual void RefreshAllRecords_HoldOld();
    // True, with the hint "一条记录也没有！", when there is no current row.
    bool Check_IsNoRecords();
    virtual int GetCurrentKeyID() const { return 0; }
    int CurrentKeyID() const { return GetCurrentKeyID(); }
    // Gives the grid its model and the columns their captions, widths and
    // alignment (AWidths in characters).
    void SetModel(QAbstractItemModel* AModel, const QList<int>& AWidths);
    void GoToLastRow();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void Grid1DblClick();
};
