/*
 * Builds the left tree's command menu in code and handles its clicks. Group and Item attach names
 * and image indexes to the actions, and the icon list is attached to the menu as a property, where
 * the tree builder finds both.
 */
#include "shell/left_tree_commands.h"

#include "appcore/shell_hooks.h"
#include "desktop/web_site.h"
#include "shell/frames/menu_tree.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>

namespace {

// Returns the submenu's action rather than the submenu, so that Item can reach the menu through
// it. The submenu is a child of AParent and is deleted with it.
QAction* Group(QMenu* AParent, const char* AName, const QString& ACaption, int AImageIndex)
{
    auto* sub = new QMenu(ACaption, AParent);
    QAction* a = AParent->addMenu(sub);
    a->setObjectName(QLatin1String(AName));
    a->setProperty("ImageIndex", AImageIndex);
    return a;
}

// AGroup must come from Group: an action without a submenu has no menu to add to.
QAction* Item(QAction* AGroup, const char* AName, const QString& ACaption, int AImageIndex)
{
    QAction* a = AGroup->menu()->addAction(ACaption);
    a->setObjectName(QLatin1String(AName));
    a->setProperty("ImageIndex", AImageIndex);
    return a;
}

QList<QIcon> MakeImages()
{
    QStyle* st = QApplication::style();
    QList<QIcon> images;
    // Nine entries keep the highest index used below, 8, in range; slots 1, 7 and 8 then get their
    // own icons.
    for (int i = 0; i < 9; ++i)
        images.append(st->standardIcon(QStyle::SP_FileIcon));
    images[1] = st->standardIcon(QStyle::SP_DirIcon);
    images[7] = st->standardIcon(QStyle::SP_FileDialogContentsView);
    images[8] = st->standardIcon(QStyle::SP_MessageBoxQuestion);
    return images;
}

} // namespace

TLeftTreeCommands::TLeftTreeCommands(QObject* AParent) : QObject(AParent)
{
    setObjectName(QStringLiteral("LeftTreeCommands"));
    // Has no parent, since a QMenu takes a QWidget and AParent is a plain QObject; the destructor
    // deletes it.
    PopupMenu_LeftTree = new QMenu();
    PopupMenu_LeftTree->setObjectName(QStringLiteral("PopupMenu_LeftTree"));
    ImageList_LeftTree = MakeImages();
    TMenuTree::SetImageList(PopupMenu_LeftTree, ImageList_LeftTree);

    groupHistory = Group(PopupMenu_LeftTree, "groupHistory", QStringLiteral("历史记录"), 1);
    menuHistory = Item(groupHistory, "menuHistory", QStringLiteral("历史记录"), 7);
    popHelpFolder = Group(PopupMenu_LeftTree, "popHelpFolder", QStringLiteral("帮助说明"), 1);
    popFillDemo = Item(popHelpFolder, "popFillDemo", QStringLiteral("填写演示数据"), 7);
    // The tree builder skips hidden actions, so showing this one later needs a rebuild of the
    // tree.
    popFillDemo->setVisible(false);
    popReadme = Item(popHelpFolder, "popReadme", QStringLiteral("使用说明 "), 8);
    groupOtherSoftware =
        Group(PopupMenu_LeftTree, "groupOtherSoftware", QStringLiteral("其它墨桐软件"), 1);
    groupOtherSoftware->setVisible(false);

    connect(menuHistory, &QAction::triggered, this, &TLeftTreeCommands::menuHistoryClick);
    connect(popReadme, &QAction::triggered, this, &TLeftTreeCommands::popReadmeClick);
}

TLeftTreeCommands::~TLeftTreeCommands()
{
    delete PopupMenu_LeftTree;
}

TLeftTreeCommands* TLeftTreeCommands::Instance()
{
    static TLeftTreeCommands* instance = nullptr;
    if (instance == nullptr) {
        // The application must exist by now, as it is the parent here and supplies the style for
        // the icons.
        instance = new TLeftTreeCommands(qApp);
    }
    return instance;
}

void TLeftTreeCommands::menuHistoryClick()
{
    // Without a hook the click does nothing.
    if (TShellHooks::Get().ShowSumHistory)
        TShellHooks::Get().ShowSumHistory(QApplication::activeWindow());
}

void TLeftTreeCommands::popReadmeClick()
{
    TWebSite::OpenWebSite_CurrentKitletIntroduce();
}
