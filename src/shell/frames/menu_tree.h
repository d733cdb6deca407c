#pragma once
// Builds a tree of commands from a menu: one node per visible, non-separator
// item (caption trimmed), nested as the menu is, each node carrying its
// QAction. Icons come from the menu's image list (dynamic property
// "ImageList", a QList<QIcon>) by each action's "ImageIndex" property; when
// the tree already has another list the menu's icons are appended to it and
// the indexes shifted.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class TMenuTree
{
public:
    TMenuTree(QTreeWidget* ATreeView, QTreeWidgetItem* ARootNode);

    QMenu* FMenu = nullptr;
    QTreeWidget* FTreeView;
    QTreeWidgetItem* FRootNode;
    int FBaseImageIndex = 0;

    void BuildTreeByMenu(QMenu* AMenu);
    QTreeWidgetItem* AddItem(QTreeWidgetItem* AParentNode, QAction* AItem);

    static QList<QIcon> ImageListOf(const QObject* AObject);
    static void SetImageList(QObject* AObject, const QList<QIcon>& AImages);
};

class TxMenuTree
{
public:
    static void BuildTree(QMenu* AMenu, QTreeWidget* ATreeView);
    static void BuildTree(QMenu* AParentMenuItem, QTreeWidget* ATreeView, bool AIncludeRoot);
    static void BuildTree_BelongNode(QMenu* AParentMenuItem, QTreeWidget* ATreeView,
                                     QTreeWidgetItem* ARootNode, bool AFullExpand);
    static QTreeWidgetItem* AddOneMenuItem(QTreeWidgetItem* AParentNode, QAction* AMenuItem);
    static QTreeWidgetItem* AddOneMenuItem(QTreeWidget* ATreeView, QAction* AMenuItem);

    // The action a node carries, or nullptr (spacer rows, group titles of a
    // menu without actions).
    static QAction* ActionOfNode(const QTreeWidgetItem* ANode);
    // Keeps every node expanded.
    static void InstallNeverCollapse(QTreeWidget* ATreeView);
    // The node under APos, counting only hits on its icon or text.
    static QTreeWidgetItem* NodeAtTextOrIcon(QTreeWidget* ATreeView, const QPoint& APos);
};

// Performs a node's command on a left click: the release must be less than 5
// pixels (in each direction) from the press and on the node's icon or text.
// It takes the tree's own mouse handling, which would select whatever row is
// under the pointer, spacer rows and blank space included; only a hit on a
// node selects it, and with AAutoClearSelection no click leaves a selection.
class TMenuTreeClicker : public QObject
{
    Q_OBJECT
public:
    TMenuTreeClicker(QTreeWidget* ATreeView, bool AAutoClearSelection);

    QTreeWidget* FTreeView;
    bool FAutoClearSelectionAfterMenuClick;
    QPoint FPointWhenMouseDown{-9999, -9999};

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ClickAt(const QPoint& APos);
};
