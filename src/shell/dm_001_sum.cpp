/*
 * Builds a two-level menu that serves as data for the command tree, together with the icons its
 * entries refer to by number. Group makes the top level, Item the commands below it, and each
 * entry carries its icon as an ImageIndex property that counts into the list from MakeImages, so
 * the numbers and that list must change together. Instance hands out the shared object, which owns
 * the menu.
 */
#include "shell/dm_001_sum.h"

#include "appcore/shell_hooks.h"
#include "desktop/web_site.h"
#include "shell/frames/menu_tree.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>

namespace {

// Returns the action that stands for the submenu, not the submenu; Item gets back to the submenu
// through menu(). The submenu is a child of AParent and is deleted with it.
QAction* Group(QMenu* AParent, const char* AName, const QString& ACaption, int AImageIndex)
{
    auto* sub = new QMenu(ACaption, AParent);
    QAction* a = AParent->addMenu(sub);
    a->setObjectName(QLatin1String(AName));
    a->setProperty("ImageIndex", AImageIndex);
    return a;
}

// AGroup must come from Group: a plain action has no menu to add to.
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
    // Fills positions 0 to 8 first so that each index in that range has an icon; the lines below
    // then replace 1 (groups), 7 and 8 (commands).
    for (int i = 0; i < 9; ++i)
        images.append(st->standardIcon(QStyle::SP_FileIcon));
    images[1] = st->standardIcon(QStyle::SP_DirIcon);
    images[7] = st->standardIcon(QStyle::SP_FileDialogContentsView);
    images[8] = st->standardIcon(QStyle::SP_MessageBoxQuestion);
    return images;
}

} // namespace

TDm001Sum::TDm001Sum(QObject* AParent) : QObject(AParent)
{
    setObjectName(QStringLiteral("Dm001Sum"));
    // A QMenu takes only a widget as parent and this object is none, so the destructor has to
    // delete the menu; its groups and items go with it.
    PopupMenu_LeftTree = new QMenu();
    PopupMenu_LeftTree->setObjectName(QStringLiteral("PopupMenu_LeftTree"));
    ImageList_LeftTree = MakeImages();
    TMenuTree::SetImageList(PopupMenu_LeftTree, ImageList_LeftTree);

    N12 = Group(PopupMenu_LeftTree, "N12", QStringLiteral("历史记录"), 1);
    menuHistory = Item(N12, "menuHistory", QStringLiteral("历史记录"), 7);
    popHelpFolder = Group(PopupMenu_LeftTree, "popHelpFolder", QStringLiteral("帮助说明"), 1);
    N2 = Item(popHelpFolder, "N2", QStringLiteral("填写演示数据"), 7);
    N2->setVisible(false);
    popReadme = Item(popHelpFolder, "popReadme", QStringLiteral("使用说明 "), 8);
    N5 = Group(PopupMenu_LeftTree, "N5", QStringLiteral("其它墨桐软件"), 1);
    N5->setVisible(false);

    connect(menuHistory, &QAction::triggered, this, &TDm001Sum::menuHistoryClick);
    connect(popReadme, &QAction::triggered, this, &TDm001Sum::popReadmeClick);
}

TDm001Sum::~TDm001Sum()
{
    delete PopupMenu_LeftTree;
}

TDm001Sum* TDm001Sum::Instance()
{
    static TDm001Sum* instance = nullptr;
    if (instance == nullptr) {
        // Being a child of qApp, the instance is deleted with the application. The application
        // object must exist before the first call, since the constructor makes a widget.
        instance = new TDm001Sum(qApp);
    }
    return instance;
}

void TDm001Sum::menuHistoryClick()
{
    // The hook may be unset, and the command then does nothing. The owner passed is null when no
    // window of the program is active.
    if (TShellHooks::Get().ShowSumHistory)
        TShellHooks::Get().ShowSumHistory(QApplication::activeWindow());
}

void TDm001Sum::popReadmeClick()
{
    TWebSite::OpenWebSite_CurrentKitletIntroduce();
}
