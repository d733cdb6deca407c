/*
 * Shows the actions of one or two menus as a tree and finds its way between actions and nodes.
 * FMenu1, and FMenu2 if wanted, are set first; BuildTree then fills the widget, and later lookups
 * compare the action attached to each node. Callers hold on to a QAction rather than a node,
 * because a rebuild deletes the nodes. The Get_SS_EE pair uses none of this state and turns a menu
 * item's object name into a date range.
 */
#include "shell/frames/frame_general_menu_tree.h"

#include "shell/frames/menu_tree.h"
#include "util/clock.h"
#include "util/date_text.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrameGeneralMenuTree::TFrameGeneralMenuTree(QWidget* AParent) : QFrame(AParent)
{
    resize(241, 391);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tvMenu = new QTreeWidget(this);
    tvMenu->setObjectName(QStringLiteral("tvMenu"));
    tvMenu->setAccessibleName(QStringLiteral("功能"));
    tvMenu->setHeaderHidden(true);
    tvMenu->setColumnCount(1);
    tvMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvMenu->setMouseTracking(true); // hot tracking
    tvMenu->setStyleSheet(QStringLiteral("QTreeWidget::item:hover { color: #0000ff; }"));
    tvMenu->setRootIsDecorated(false);
    // The user cannot fold a group, so the tree stays as expandAll leaves it in BuildTree.
    tvMenu->setItemsExpandable(false);
    tvMenu->setIndentation(19);
    tvMenu->setExpandsOnDoubleClick(false);
    tvMenu->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(tvMenu);
    FClicker = new TMenuTreeClicker(tvMenu, false);
}

// Spacer rows go in from the back so that the positions still to be handled do not shift: groups
// A, B, C get a row before C, then one before B, and none before A.
void TFrameGeneralMenuTree::BuildTree()
{
    // Copied at each build, so a change to the flag reaches the clicker with the next BuildTree.
    FClicker->FAutoClearSelectionAfterMenuClick = FAutoClearSelectionAfterMenuClick;
    tvMenu->clear();
    TxMenuTree::BuildTree(FMenu1, tvMenu);
    if (FMenu2)
        TxMenuTree::BuildTree(FMenu2, tvMenu);
    // One empty row between adjacent top-level groups.
    for (int i = tvMenu->topLevelItemCount() - 1; i > 0; --i)
        tvMenu->insertTopLevelItem(i, new QTreeWidgetItem());
    tvMenu->expandAll();
    if (!tvMenu->property("NeverCollapse").toBool())
        TxMenuTree::InstallNeverCollapse(tvMenu);
}

void TFrameGeneralMenuTree::RebuildTree()
{
    // This deletes the nodes, so node pointers taken earlier are dead. Pending events then run
    // while the tree is empty, and the sleep holds up the calling thread for 100 ms.
    tvMenu->clear();
    QCoreApplication::processEvents();
    QThread::msleep(100);
    BuildTree();
}

QTreeWidgetItem* TFrameGeneralMenuTree::FindNodeOf(QAction* AMenuItem) const
{
    for (QTreeWidgetItemIterator it(tvMenu); *it; ++it)
        if (TxMenuTree::ActionOfNode(*it) == AMenuItem)
            return *it;
    return nullptr;
}

QAction* TFrameGeneralMenuTree::GetSelectedMenuItem() const
{
    const QList<QTreeWidgetItem*> sel = tvMenu->selectedItems();
    return sel.isEmpty() ? nullptr : TxMenuTree::ActionOfNode(sel.first());
}

void TFrameGeneralMenuTree::SetSelectedMenuItem(QAction* AMenuItem)
{
    // An action without a node leaves the present selection as it is.
    if (QTreeWidgetItem* node = FindNodeOf(AMenuItem)) {
        tvMenu->clearSelection();
        node->setSelected(true);
        tvMenu->setCurrentItem(node);
    }
}

void TFrameGeneralMenuTree::DoAction_BySelecedNode()
{
    if (QAction* a = GetSelectedMenuItem())
        a->trigger();
}

void TFrameGeneralMenuTree::DisplayNodeTextByMenuItem(QAction* AMenuItem)
{
    if (QTreeWidgetItem* node = FindNodeOf(AMenuItem))
        node->setText(0, AMenuItem->text()); // as the item says now, blanks included
}

void TFrameGeneralMenuTree::AttachSubMenuItems(QTreeWidgetItem* AParentNode, QMenu* AMenu)
{
    if (AParentNode == nullptr || AMenu == nullptr)
        return;
    const QList<QIcon> images = TMenuTree::ImageListOf(tvMenu);
    for (QAction* a : AMenu->actions()) {
        QTreeWidgetItem* node = TxMenuTree::AddOneMenuItem(AParentNode, a);
        if (node == nullptr)
            continue;
        // An action without this property reads as 0 and takes the first image; a negative index
        // gives no icon.
        const int idx = a->property("ImageIndex").toInt();
        if (idx >= 0 && idx < images.size())
            node->setIcon(0, images.at(idx));
    }
}

bool TFrameGeneralMenuTree::Get_SS_EE(QAction* AMenuItem, QDateTime& SS, QDateTime& EE)
{
    if (AMenuItem == nullptr)
        return false;
    using T = TDateRangeType;
    // No ending here is the tail of another, so the order of the rows does not matter.
    static const std::pair<const char*, T> kEndings[] = {
        {"_Today", T::dtToday},         {"_Yesterday", T::dtYesterday},
        {"_10Days", T::dtRecent10Days}, {"_30Days", T::dtRecent30Days},
        {"_ThisMonth", T::dtThisMonth}, {"_PreMonth", T::dtPreMonth},
        {"_AllDays", T::dtAllDays}};
    const QString name = AMenuItem->objectName();
    const QDateTime now = TClock::Now();
    for (const auto& [ending, type] : kEndings) {
        if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) {
            TxDateTime::MakeDateTimeRange(type, SS, EE, now);
            return true;
        }
    }
    // Kept out of the table because the user has to confirm the range, so the result comes from
    // the dialog.
    if (!name.endsWith(QLatin1String("_OtherDays"), Qt::CaseInsensitive))
        return false;
    TxDateTime::MakeDateTimeRange(T::dtThisYear, SS, EE, now);
    return TxDateTime::SelectDateRange(SS, EE, nullptr, QApplication::activeWindow());
}

bool TFrameGeneralMenuTree::Get_SS_EE(QObject* ASender, QDateTime& SS, QDateTime& EE)
{
    // The cast gives null for a sender that is no action, which the other overload answers with
    // false.
    return Get_SS_EE(qobject_cast<QAction*>(ASender), SS, EE);
}
