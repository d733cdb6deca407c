#pragma once
// The left command tree: built from one or two menus, with an empty row
// between top-level groups, nodes that never collapse, and a click that runs
// the node's command (see TMenuTreeClicker).

#include <QDateTime>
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

    // The date range a menu item names by the end of its object name (any
    // case): "_Today", "_Yesterday", "_10Days", "_30Days", "_ThisMonth",
    // "_PreMonth", "_AllDays"; "_OtherDays" starts from this year and asks
    // in the date-range dialog, true only on OK (on cancel SS and EE hold
    // this year). Any other name, or a sender that is no menu item: false,
    // SS and EE untouched.
    static bool Get_SS_EE(QAction* AMenuItem, QDateTime& SS, QDateTime& EE);
    static bool Get_SS_EE(QObject* ASender, QDateTime& SS, QDateTime& EE);

private:
    TMenuTreeClicker* FClicker;
};
