#pragma once
// The left command tree: built from one or two menus, with an empty row
// between top-level groups, nodes that never collapse, and a click that runs
// the node's command (see TMenuTreeClicker).

#include <QFrame>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TMenuTreeClicker;

class TFrameGeneralMenuTree : public QFrame
{
    Q_OBJECT
public:
    explicit TFrameGeneralMenuTree(QWidget* AParent = nullptr);

    QTreeWidget* tvMenu;
    QMenu* FMenu1 = nullptr;
    QMenu* FMenu2 = nullptr;
    bool FAutoClearSelectionAfterMenuClick = false;

    void BuildTree();
    void RebuildTree();
    QAction* GetSelectedMenuItem() const;
    void SetSelectedMenuItem(QAction* AMenuItem);
    void DoAction_BySelecedNode();
    void DisplayNodeTextByMenuItem(QAction* AMenuItem);
    void AttachSubMenuItems(QTreeWidgetItem* AParentNode, QMenu* AMenu);
    QTreeWidgetItem* FindNodeOf(QAction* AMenuItem) const;

private:
    TMenuTreeClicker* FClicker;
};
