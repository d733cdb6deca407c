/*
 * Mirrors a menu hierarchy as tree nodes and runs the matching QAction when a node is clicked. The
 * builder walks the actions recursively; NewNode stores the QAction pointer in the node's UserRole
 * data, and ActionOfNode reads it back on a click. Image lists travel as a dynamic property on the
 * menu and the tree, and BuildTreeByMenu settles them before it creates nodes, since a node's icon
 * is looked up at creation. The stored pointers own nothing, so the actions must outlive the nodes
 * that carry them.
 */
#include "shell/frames/menu_tree.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

Q_DECLARE_METATYPE(QAction*)

namespace {

QString CaptionOf(const QAction* A)
{
    return A->text().trimmed();
}

// A caption of exactly "-" counts as well as the flag. The text is compared untrimmed, so " - "
// would still become a node.
bool IsSeparator(const QAction* A)
{
    return A->isSeparator() || A->text() == QLatin1String("-");
}

// Returns -1 when the property is absent or not a number; the conversion flag is what tells that
// apart from a real index 0.
int ImageIndexOf(const QAction* A)
{
    bool ok = false;
    const int i = A->property("ImageIndex").toInt(&ok);
    return ok ? i : -1;
}

QTreeWidgetItem* NewNode(QTreeWidget* ATree, QTreeWidgetItem* AParent, QAction* AItem,
                         int ABaseImageIndex)
{
    // Constructing an item with a parent also appends it there; with no parent node it becomes a
    // top-level row.
    auto* node = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(ATree);
    node->setText(0, CaptionOf(AItem));
    node->setData(0, Qt::UserRole, QVariant::fromValue(AItem));
    const int idx = ImageIndexOf(AItem);
    const QList<QIcon> images = TMenuTree::ImageListOf(ATree);
    // An index outside the list leaves the node without an icon. With a base of 5 and an
    // ImageIndex of 2, image 7 is taken if the list has at least 8 entries.
    if (idx >= 0 && ABaseImageIndex + idx < images.size())
        node->setIcon(0, images.at(ABaseImageIndex + idx));
    return node;
}

bool SameImages(const QList<QIcon>& A, const QList<QIcon>& B)
{
    // Compares icon identity, not pixels: two icons loaded separately from one file have different
    // cache keys and make the lists differ.
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i)
        if (A.at(i).cacheKey() != B.at(i).cacheKey())
            return false;
    return true;
}

} // namespace

TMenuTree::TMenuTree(QTreeWidget* ATreeView, QTreeWidgetItem* ARootNode)
    : FTreeView(ATreeView), FRootNode(ARootNode)
{
}

QList<QIcon> TMenuTree::ImageListOf(const QObject* AObject)
{
    return AObject ? AObject->property("ImageList").value<QList<QIcon>>() : QList<QIcon>();
}

void TMenuTree::SetImageList(QObject* AObject, const QList<QIcon>& AImages)
{
    AObject->setProperty("ImageList", QVariant::fromValue(AImages));
}

void TMenuTree::BuildTreeByMenu(QMenu* AMenu)
{
    FMenu = AMenu;
    if (AMenu == nullptr)
        return;
    const QList<QIcon> treeImages = ImageListOf(FTreeView);
    const QList<QIcon> menuImages = ImageListOf(AMenu);
    // Validity is asked separately because a list that was never set and one set to empty both
    // read as an empty QList.
    const bool treeHas = FTreeView->property("ImageList").isValid();
    const bool menuHas = AMenu->property("ImageList").isValid();
    // When just the menu has a list, the tree adopts it and the base stays 0; the same holds when
    // both lists are equal. Two different lists are joined: 5 tree images and 9 menu images give
    // 14, with the base at 5, so existing nodes keep their indexes.
    if (!treeHas && menuHas) {
        SetImageList(FTreeView, menuImages);
    } else if (treeHas && menuHas && !SameImages(treeImages, menuImages)) {
        FBaseImageIndex = int(treeImages.size());
        SetImageList(FTreeView, treeImages + menuImages);
    }
    for (QAction* a : AMenu->actions())
        if (a->isVisible())
            AddItem(FRootNode, a);
}

// Returns the new node, or AParentNode itself for a separator, whose submenu would then hang
// directly on that parent. The visibility of AItem is left to the caller; the recursion filters
// just the children.
QTreeWidgetItem* TMenuTree::AddItem(QTreeWidgetItem* AParentNode, QAction* AItem)
{
    QTreeWidgetItem* node = AParentNode;
    if (AItem->text() != QLatin1String("-") && !AItem->isSeparator())
        node = NewNode(FTreeView, AParentNode, AItem, FBaseImageIndex);
    if (QMenu* sub = AItem->menu()) {
        for (QAction* child : sub->actions())
            if (child->isVisible())
                AddItem(node, child);
    }
    return node;
}

void TxMenuTree::BuildTree(QMenu* AMenu, QTreeWidget* ATreeView)
{
    {
        TMenuTree builder(ATreeView, nullptr);
        builder.BuildTreeByMenu(AMenu);
    }
    // Expanding comes after the nodes exist. The two checks below make a repeated call on one tree
    // harmless: the collapse handler is not connected twice, and a second clicker, which would run
    // a command twice, is not made.
    ATreeView->expandAll();
    if (!ATreeView->property("NeverCollapse").toBool())
        InstallNeverCollapse(ATreeView);
    if (ATreeView->viewport()->findChild<TMenuTreeClicker*>() == nullptr)
        new TMenuTreeClicker(ATreeView, false);
}

// Takes the tree's image list as it is, with a base of 0; the menu's own list is not merged in
// here. With AIncludeRoot the menu's title becomes the top node, otherwise its entries do.
void TxMenuTree::BuildTree(QMenu* AParentMenuItem, QTreeWidget* ATreeView, bool AIncludeRoot)
{
    if (AParentMenuItem == nullptr)
        return;
    if (AIncludeRoot) {
        TMenuTree builder(ATreeView, nullptr);
        builder.AddItem(nullptr, AParentMenuItem->menuAction());
    } else {
        TMenuTree builder(ATreeView, nullptr);
        for (QAction* a : AParentMenuItem->actions())
            if (a->isVisible())
                builder.AddItem(nullptr, a);
    }
    ATreeView->expandAll();
}

void TxMenuTree::BuildTree_BelongNode(QMenu* AParentMenuItem, QTreeWidget* ATreeView,
                                      QTreeWidgetItem* ARootNode, bool AFullExpand)
{
    if (AParentMenuItem == nullptr)
        return;
    TMenuTree builder(ATreeView, ARootNode);
    for (QAction* a : AParentMenuItem->actions())
        if (a->isVisible())
            builder.AddItem(ARootNode, a);
    // Expands the whole tree, not just the branch under ARootNode.
    if (AFullExpand)
        ATreeView->expandAll();
}

// Adds a single node and does not follow a submenu. The icon index counts from the start of the
// tree's list, and a parent that belongs to no tree yields a node without an icon.
QTreeWidgetItem* TxMenuTree::AddOneMenuItem(QTreeWidgetItem* AParentNode, QAction* AMenuItem)
{
    if (AParentNode == nullptr || IsSeparator(AMenuItem))
        return nullptr;
    return NewNode(AParentNode->treeWidget(), AParentNode, AMenuItem, 0);
}

QTreeWidgetItem* TxMenuTree::AddOneMenuItem(QTreeWidget* ATreeView, QAction* AMenuItem)
{
    if (IsSeparator(AMenuItem))
        return nullptr;
    return NewNode(ATreeView, nullptr, AMenuItem, 0);
}

QAction* TxMenuTree::ActionOfNode(const QTreeWidgetItem* ANode)
{
    return ANode ? ANode->data(0, Qt::UserRole).value<QAction*>() : nullptr;
}

void TxMenuTree::InstallNeverCollapse(QTreeWidget* ATreeView)
{
    // The property marks the tree so that BuildTree does not connect the handler again. Switching
    // off expansion stops the user from collapsing nodes; the handler reopens those collapsed by
    // code.
    ATreeView->setProperty("NeverCollapse", true);
    ATreeView->setItemsExpandable(false);
    QObject::connect(ATreeView, &QTreeWidget::itemCollapsed, ATreeView,
                     [](QTreeWidgetItem* AItem) { AItem->setExpanded(true); });
}

QTreeWidgetItem* TxMenuTree::NodeAtTextOrIcon(QTreeWidget* ATreeView, const QPoint& APos)
{
    QTreeWidgetItem* node = ATreeView->itemAt(APos);
    // A spacer row has neither text nor icon to hit.
    if (node == nullptr || (node->text(0).isEmpty() && node->icon(0).isNull()))
        return nullptr;
    const QRect r = ATreeView->visualItemRect(node);
    // The hit width is the text plus 8 pixels, plus the icon and 4 more. A 60 pixel caption with a
    // 16 pixel icon gives 88, so with the row starting at 20 the hits run from x = 20 to x = 108.
    // Without a set icon size, 20 pixels are reserved.
    int width = ATreeView->fontMetrics().horizontalAdvance(node->text(0)) + 8;
    if (!node->icon(0).isNull())
        width += ATreeView->iconSize().width() > 0 ? ATreeView->iconSize().width() + 4 : 20;
    if (APos.x() < r.left() || APos.x() > r.left() + width)
        return nullptr;
    return node;
}

TMenuTreeClicker::TMenuTreeClicker(QTreeWidget* ATreeView, bool AAutoClearSelection)
    : QObject(ATreeView->viewport()), FTreeView(ATreeView),
      FAutoClearSelectionAfterMenuClick(AAutoClearSelection)
{
    // Mouse events of an item view arrive at its viewport, so the filter sits there; the viewport
    // is also the parent and deletes the clicker.
    ATreeView->viewport()->installEventFilter(this);
}

bool TMenuTreeClicker::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        const QPoint at = e->position().toPoint();
        if (e->button() == Qt::LeftButton) {
            FPointWhenMouseDown = at;
        } else if (e->button() == Qt::RightButton) { // right click selects too
            if (QTreeWidgetItem* node = TxMenuTree::NodeAtTextOrIcon(FTreeView, at)) {
                FTreeView->clearSelection();
                FTreeView->setCurrentItem(node);
            }
        }
        return true; // the tree's own handling would select any row, spacers included
    }
    // The second press of a double click arrives as this event, so no press point is recorded and
    // the second release fails the distance test. A double click therefore runs the command once.
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseMove:
        // Dragging with a button down would select rows as well.
        return static_cast<QMouseEvent*>(AEvent)->buttons() != Qt::NoButton;
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(AEvent);
        // Copied before the reset to the far-off point, which makes a release without its own left
        // press fail the test. A press at x = 40 released at 44 counts as a click, at 45 it does
        // not.
        const QPoint down = FPointWhenMouseDown;
        FPointWhenMouseDown = QPoint(-9999, -9999);
        const QPoint up = e->position().toPoint();
        if (e->button() == Qt::LeftButton && qAbs(up.x() - down.x()) < 5 &&
            qAbs(up.y() - down.y()) < 5) {
            // Acted on after the release is done, so that a command opening a
            // modal window does not run inside this event.
            QTimer::singleShot(0, this, [this, up]() { ClickAt(up); });
        } else if (FAutoClearSelectionAfterMenuClick) {
            FTreeView->clearSelection();
        }
        return true;
    }
    default:
        return QObject::eventFilter(AWatched, AEvent);
    }
}

void TMenuTreeClicker::ClickAt(const QPoint& APos)
{
    // The hit test runs again because this call was queued and the tree may have changed since. A
    // miss gives a null node, which ActionOfNode turns into a null action.
    QTreeWidgetItem* node = TxMenuTree::NodeAtTextOrIcon(FTreeView, APos);
    QAction* action = TxMenuTree::ActionOfNode(node);
    if (action != nullptr) {
        if (!node->isSelected()) {
            FTreeView->clearSelection();
            FTreeView->setCurrentItem(node);
        }
        // Cleared before the command too, which may open a modal window and
        // would show the bar all the while.
        if (FAutoClearSelectionAfterMenuClick)
            FTreeView->clearSelection();
        // A disabled action still had its node selected above, but it is not run.
        if (action->isEnabled())
            action->trigger();
    }
    // Also after a miss: a click never leaves a row selected in a tree that
    // clears its selection.
    if (FAutoClearSelectionAfterMenuClick)
        FTreeView->clearSelection();
}
