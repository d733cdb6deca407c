/*
 * Builds the program's menu bar and carries out its commands. Build creates the fixed menus once,
 * from the constructor; slower or changing content waits for a menu to open: queued icons are
 * applied then, backup folder entries are made anew at each opening of their menu, and popular
 * kitlets are requested at the first opening of theirs. Such generated entries stand between two
 * hidden marker actions, the first also serving as their template. Each one carries its target in
 * its own caption or object name, which the click handler takes apart again. Work belonging to
 * other parts of the program goes through TShellHooks.
 */
#include "shell/menus/main_menu.h"

#include "appcore/global_objects.h"
#include "appcore/shell_hooks.h"
#include "backup/database_backup.h"
#include "desktop/web_site.h"
#include "desktop/xwin.h"
#include "shell/about/dlg_about.h"
#include "shell/web/web_view_port.h"
#include "update/popular_kitlets.h"
#include "widgets/main_form_instance.h"
#include "widgets/procedure.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Joins the two halves of InsertPopularKitlets: put before the kitlet's id to form the object
// name, then cut off again when the entry is clicked.
const QString PopularKitletPrefix = QStringLiteral("menuPopularKitlet__");
// Start of each backup folder entry's caption. Action_OpenBackupFolderExecute searches for the
// same text to find where the path begins, so both sides must go on using this constant.
const QString OpenBackupFolderCaption = QStringLiteral("打开备份文件夹");

// The kitlets of our own listed first in "墨桐其它软件" (captions and the
// paths of their pages on the vendor web site).
struct TFixedKitlet
{
    const char* Caption;
    const char* ShortUrl;
    // Puts a separator above this entry. With the table as it stands only the fifth entry has one,
    // so the separator name sepOtherSoftware1 occurs once in the menu.
    bool SeparatorBefore;
};
const TFixedKitlet FixedKitlets[] = {
    {"墨桐·金额大写", "Home/Kitlets?AppIDName=002_MoneyChs", false},
    {"墨桐·口算练习", "Home/Kitlets?AppIDName=003_ArithDrill", false},
    {"墨桐·记账本", "Home/Kitlets?AppIDName=004_Account", false},
    {"墨桐·便签", "Home/Kitlets?AppIDName=005_Notes", false},
    {"墨桐·工具箱", "Home/Toolbox", true},
};

QAction* AddItem(QMenu* AMenu, const QString& AName, const QString& ACaption)
{
    QAction* a = AMenu->addAction(ACaption);
    a->setObjectName(AName);
    return a;
}

// Adds an invisible action that only marks a position. Generated entries go between two such
// markers, so they keep their place among the fixed items however often they are rebuilt.
QAction* AddHidden(QMenu* AMenu, const QString& AName)
{
    QAction* a = AddItem(AMenu, AName, QString());
    a->setVisible(false);
    return a;
}

// The menu and its title action get separate object names, "menuSystem" and "menuSystem_Title" for
// example, so that a lookup by name can tell them apart.
QMenu* AddMenu(QMenuBar* ABar, const QString& AName, const QString& ACaption)
{
    QMenu* m = ABar->addMenu(ACaption);
    m->setObjectName(AName);
    m->menuAction()->setObjectName(AName + QStringLiteral("_Title"));
    // Separators next to each other or at either end are not drawn.
    m->setSeparatorsCollapsible(true);
    return m;
}

// Parent for dialogs opened from the menu, looked up at the moment of the click. It is null when
// no window of the program is active, and the dialog then has no owner.
QWidget* ActiveOwner()
{
    return QApplication::activeWindow();
}

// A window of the program's own browser showing the vendor web site.
class TWebSiteWindow : public QWidget
{
public:
    // Builds the window without showing it. The view may be missing, in which case the window
    // stays empty; the caller has to ask HasView before showing it.
    TWebSiteWindow(const QString& AUrl, QWidget* AOwner) : QWidget(AOwner, Qt::Window)
    {
        // The window frees itself when closed, so whoever opens it keeps no pointer to it.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("WebSiteWindow"));
        setWindowTitle(AUrl);
        resize(1024, 700);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        FView = TWebViewFactory::Create(this);
        if (FView) {
            FView->Widget()->setAccessibleName(QStringLiteral("官方网站"));
            v->addWidget(FView->Widget());
            // Pages asking for a window of their own open here.
            FView->OnNewWindow = [this](const QUrl& ANewUrl) {
                if (IsFrameAddress(ANewUrl))
                    FView->Load(ANewUrl);
            };
            // Mail addresses go to the mail program; other schemes nowhere.
            FView->OnBeforeNavigate = [](const QUrl& ANewUrl) {
                // FullyEncoded keeps the percent escapes in the address: a subject written as
                // "a%20b" is passed on in that form and not with a bare space.
                if (ANewUrl.scheme() == QLatin1String("mailto"))
                    TWebSite::OpenUrl(ANewUrl.toString(QUrl::FullyEncoded));
                return IsFrameAddress(ANewUrl);
            };
            // Loaded last, so that both callbacks are already in place for the first page.
            FView->Load(QUrl(AUrl));
        }
    }
    bool HasView() const { return FView != nullptr; }

private:
    TWebViewPort* FView = nullptr;
};

} // namespace

TMainMenu::TMainMenu(QObject* AParent) : QObject(AParent)
{
    setObjectName(QStringLiteral("MainMenu"));
    MenuBar = new QMenuBar();
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    Build();
}

TMainMenu::~TMainMenu()
{
    delete MenuBar; // unless the main window took it
}

// Only queues the icon. The pixmap is kept as an int and turned back into QStyle::StandardPixmap
// in ApplyPendingIcons.
void TMainMenu::SetIconLater(QAction* AItem, int AStandardPixmap)
{
    FPendingIcons.append({AItem, AStandardPixmap});
}

void TMainMenu::ApplyPendingIcons()
{
    // The style finds its icons in the desktop's icon theme, which takes
    // tens of milliseconds: not while the window is being built.
    for (const auto& [item, pixmap] : std::as_const(FPendingIcons))
        if (item)
            item->setIcon(QApplication::style()->standardIcon(QStyle::StandardPixmap(pixmap)));
    // Emptied after one pass, which makes later calls cheap: the first menu opened sets the icons
    // of all the menus, and the next openings find nothing to do.
    FPendingIcons.clear();
}

// Creates the menus from left to right. CurrentKitletConfig has to be set before this runs,
// because the choice whether to have a database menu is made here once and is not looked at again.
void TMainMenu::Build()
{
    const TCopyright vendor = Vendor();
    // Shared by the two update entries, in the system menu and the about menu. The hook is read at
    // the click, so it may be set after the menu is built; while it is unset the click does
    // nothing.
    auto hookUpdate = []() {
        if (TShellHooks::Get().UpdateManual)
            TShellHooks::Get().UpdateManual();
    };

    menuSystem = AddMenu(MenuBar, QStringLiteral("menuSystem"), QStringLiteral("系统"));
    QAction* a =
        AddItem(menuSystem, QStringLiteral("menuUpdateSoftware1"), QStringLiteral("软件升级"));
    SetIconLater(a, QStyle::SP_BrowserReload);
    connect(a, &QAction::triggered, this, hookUpdate);
    menuSystem->addSeparator()->setObjectName(QStringLiteral("sepSystem"));
    a = AddItem(menuSystem, QStringLiteral("menuCreateDesktopShortcut"),
                QStringLiteral("创建桌面快捷方式"));
    connect(a, &QAction::triggered, this, &TMainMenu::menuCreateDesktopShortcutClick);
    a = AddItem(menuSystem, QStringLiteral("menuLocateWorkFolder1"),
                QStringLiteral("打开墨桐文件夹"));
    connect(a, &QAction::triggered, this, &TMainMenu::Action_OpenWorkFolderExecute);

    menuToolbox = AddMenu(MenuBar, QStringLiteral("menuToolbox"), QStringLiteral("工具箱"));
    a = AddItem(menuToolbox, QStringLiteral("menuWindowsCalc"), QStringLiteral("计算器"));
    SetIconLater(a, QStyle::SP_ComputerIcon);
    connect(a, &QAction::triggered, this,
            []() { TxWin::StartDesktopTool(TxWin::TTool::Calculator); });
    a = AddItem(menuToolbox, QStringLiteral("menuWindowsNotepad"), QStringLiteral("记事本"));
    SetIconLater(a, QStyle::SP_FileIcon);
    connect(a, &QAction::triggered, this,
            []() { TxWin::StartDesktopTool(TxWin::TTool::TextEditor); });
    a = AddItem(menuToolbox, QStringLiteral("menuWindowsCmd"), QStringLiteral("命令行"));
    SetIconLater(a, QStyle::SP_DesktopIcon);
    connect(a, &QAction::triggered, this,
            []() { TxWin::StartDesktopTool(TxWin::TTool::Terminal); });
    menuToolbox->addSeparator()->setObjectName(QStringLiteral("sepToolbox"));

    // Without a configuration the database menu is built as well. When it is left out, its menu
    // and marker pointers stay null, which is why BuildMenuItems_BackupDirs and the loop at the
    // end of Build test them.
    if (CurrentKitletConfig == nullptr || CurrentKitletConfig->UseFdb) {
        menuDatabaseFolder =
            AddMenu(MenuBar, QStringLiteral("menuDatabaseFolder"), QStringLiteral("数据库备份"));
        // Connected here, before the ApplyPendingIcons connection at the end of Build. Slots run
        // in the order of connection, so the entries are rebuilt first when this menu opens.
        connect(menuDatabaseFolder, &QMenu::aboutToShow, this,
                &TMainMenu::BuildMenuItems_BackupDirs);
        a = AddItem(menuDatabaseFolder, QStringLiteral("menuDataHelp001"),
                    QStringLiteral("重装电脑怎么办？"));
        connect(a, &QAction::triggered, this, &TMainMenu::menuDataHelp001Click);
        a = AddItem(menuDatabaseFolder, QStringLiteral("menuDataHelp002"),
                    QStringLiteral("换新电脑怎么办？"));
        connect(a, &QAction::triggered, this, &TMainMenu::menuDataHelp002Click);
        menuDatabaseFolder->addSeparator()->setObjectName(QStringLiteral("sepDatabase1"));
        // The two markers for the backup folder entries. Only the first gets an icon, since it is
        // the template the generated entries take theirs from.
        menuOpenBackupFolder_Mod =
            AddHidden(menuDatabaseFolder, QStringLiteral("menuOpenBackupFolder_Mod"));
        SetIconLater(menuOpenBackupFolder_Mod, QStyle::SP_DirOpenIcon);
        menuOpenBackupFolder_End =
            AddHidden(menuDatabaseFolder, QStringLiteral("menuOpenBackupFolder_End"));
        // While no entries stand between the markers, this separator and the one before them are
        // neighbours and are drawn as one.
        menuDatabaseFolder->addSeparator()->setObjectName(QStringLiteral("sepDatabase2"));
        a = AddItem(menuDatabaseFolder, QStringLiteral("menuRestoreDatabase"),
                    QStringLiteral("恢复数据库"));
        connect(a, &QAction::triggered, this, []() {
            if (TShellHooks::Get().ShowDatabaseRestore)
                TShellHooks::Get().ShowDatabaseRestore(ActiveOwner());
        });
        menuDatabaseFolder->addSeparator()->setObjectName(QStringLiteral("sepDatabase3"));
        a = AddItem(menuDatabaseFolder, QStringLiteral("menuBackupSetting"),
                    QStringLiteral("数据库备份设置"));
        SetIconLater(a, QStyle::SP_FileDialogDetailedView);
        connect(a, &QAction::triggered, this, []() {
            if (TShellHooks::Get().ShowDatabaseBackupSetting)
                TShellHooks::Get().ShowDatabaseBackupSetting(ActiveOwner());
        });
        a = AddItem(menuDatabaseFolder, QStringLiteral("menuDatabaseConnection"),
                    QStringLiteral("数据库连接设置"));
        SetIconLater(a, QStyle::SP_DriveNetIcon);
        connect(a, &QAction::triggered, this, []() {
            if (TShellHooks::Get().ShowDatabaseConnection)
                TShellHooks::Get().ShowDatabaseConnection(ActiveOwner());
        });
        a = AddItem(menuDatabaseFolder, QStringLiteral("menuImportLocalRecords"),
                    QStringLiteral("导入本机记录"));
        connect(a, &QAction::triggered, this, []() {
            if (TShellHooks::Get().ImportLocalRecords)
                TShellHooks::Get().ImportLocalRecords(ActiveOwner());
        });
    }

    menuPopularSoftwareFolder = AddMenu(MenuBar, QStringLiteral("menuPopularSoftwareFolder"),
                                        QStringLiteral("墨桐其它软件"));
    // The flag is tested inside the lambda, so the connection stays for the whole run but only the
    // first opening starts the fetch.
    connect(menuPopularSoftwareFolder, &QMenu::aboutToShow, this, [this]() {
        if (IsFirstClickOtherSoftwareMenu)
            BuildMenuItems_PopularKitlets();
    });
    int n = 0;
    for (const TFixedKitlet& k : FixedKitlets) {
        if (k.SeparatorBefore)
            menuPopularSoftwareFolder->addSeparator()->setObjectName(
                QStringLiteral("sepOtherSoftware1"));
        // Numbers run from 1 in table order and skip separators: the five entries become
        // menuOtherSoftware1 to menuOtherSoftware5. Moving a table row therefore changes the
        // object names of the rows it passes.
        a = AddItem(menuPopularSoftwareFolder, QStringLiteral("menuOtherSoftware%1").arg(++n),
                    QString::fromUtf8(k.Caption));
        // A copy held by the lambda, because the click comes long after this loop has ended.
        const QString url = QString::fromUtf8(k.ShortUrl);
        connect(a, &QAction::triggered, this, [url]() { TWebSite::OpenWebSite_ShortUrl(url); });
    }
    menuPopularSoftwareFolder->addSeparator()->setObjectName(QStringLiteral("sepOtherSoftware2"));
    menuPopularKitlet_Mod =
        AddHidden(menuPopularSoftwareFolder, QStringLiteral("menuPopularKitlet_Mod"));
    menuPopularKitlet_End =
        AddHidden(menuPopularSoftwareFolder, QStringLiteral("menuPopularKitlet_End"));
    menuPopularSoftwareFolder->addSeparator()->setObjectName(
        QStringLiteral("menuOtherSoftware_MoreBreakLine"));
    a = AddItem(menuPopularSoftwareFolder, QStringLiteral("menuOtherSoftware_More"),
                QStringLiteral("更多墨桐软件..."));
    connect(a, &QAction::triggered, this,
            []() { TWebSite::OpenWebSite_ShortUrl(QStringLiteral("Home/ProductList")); });

    menuAboutFolder = AddMenu(MenuBar, QStringLiteral("menuAboutFolder"), QStringLiteral("关于"));
    a = AddItem(menuAboutFolder, QStringLiteral("menuOpenDefaultWebBrowser"),
                QStringLiteral("官方网站 %1 （默认浏览器）").arg(vendor.CompanyWebsite));
    connect(a, &QAction::triggered, this,
            []() { TxWin::Shell_OpenUrl_WithDefaultBrowser(Vendor().CompanyWebsite); });
    a = AddItem(menuAboutFolder, QStringLiteral("menuOpenIE"),
                QStringLiteral("官方网站 %1 （IE浏览器）").arg(vendor.CompanyWebsite));
    connect(a, &QAction::triggered, this, &TMainMenu::menuOpenIEClick);
    menuAboutFolder->addSeparator()->setObjectName(QStringLiteral("sepAbout1"));
    a = AddItem(menuAboutFolder, QStringLiteral("menuUpdateSoftware2"), QStringLiteral("软件升级"));
    SetIconLater(a, QStyle::SP_BrowserReload);
    connect(a, &QAction::triggered, this, hookUpdate);
    menuAboutFolder->addSeparator()->setObjectName(QStringLiteral("sepAbout2"));
    a = AddItem(menuAboutFolder, QStringLiteral("menuContactWebsite"),
                QStringLiteral("联系墨桐 - 网站：%1").arg(vendor.CompanyWebsite));
    connect(a, &QAction::triggered, this,
            []() { TWebSite::OpenWebSite_ShortUrl(QStringLiteral("Home/Contact")); });
    a = AddItem(menuAboutFolder, QStringLiteral("menuContactQQ"),
                QStringLiteral("联系墨桐 - QQ号：%1").arg(vendor.CompanyQQ));
    connect(a, &QAction::triggered, this, &TMainMenu::menuContactQQClick);
    menuAboutFolder->addSeparator()->setObjectName(QStringLiteral("sepAbout3"));
    menuAboutFolder->addSeparator()->setObjectName(QStringLiteral("sepAbout4"));
    a = AddItem(menuAboutFolder, QStringLiteral("menuAbout"), QStringLiteral("关于软件"));
    connect(a, &QAction::triggered, this, []() { TDlgAbout_UI::Show(ActiveOwner()); });

    // Any of the menus may be the first to open, so each one triggers the queued icons. The
    // database menu is null when the kitlet has no database.
    for (QMenu* m : {menuSystem.data(), menuToolbox.data(), menuDatabaseFolder.data(),
                     menuPopularSoftwareFolder.data(), menuAboutFolder.data()})
        if (m)
            connect(m, &QMenu::aboutToShow, this, &TMainMenu::ApplyPendingIcons);
    IsFirstClickOtherSoftwareMenu = true;
}

// Removes and frees the actions strictly between the two markers; the markers themselves stay for
// the next rebuild. With AFrom at index 3 and ATo at 6, the actions at 4 and 5 go.
void TMainMenu::DeleteBetween(QMenu* AMenu, QAction* AFrom, QAction* ATo)
{
    // A copy of the list, so the indexes stay right while actions are taken out of the menu.
    const QList<QAction*> actions = AMenu->actions();
    const qsizetype from = actions.indexOf(AFrom);
    const qsizetype to = actions.indexOf(ATo);
    // A marker that is not in the menu has index -1, and then nothing is deleted. The test on from
    // matters: without it a missing AFrom would start the loop at 0 and remove the fixed items
    // above ATo.
    for (qsizetype i = from + 1; from >= 0 && i < to; ++i) {
        AMenu->removeAction(actions.at(i));
        delete actions.at(i);
    }
}

// Takes only the icon from the template, not its hidden state, so the new action is visible. It
// goes directly before AEnd, so repeated calls keep the order in which they are made. AMenu owns
// the action until DeleteBetween frees it.
QAction* TMainMenu::InsertFromTemplate(QMenu* AMenu, QAction* ATemplate, QAction* AEnd,
                                       const QString& ACaption)
{
    auto* a = new QAction(ATemplate->icon(), ACaption, AMenu);
    AMenu->insertAction(AEnd, a);
    return a;
}

// Drives that get a backup folder entry: D: in every case, plus the disks of the timed and the
// exit backup while these are switched on. The result is sorted, without blanks or duplicates.
QStringList TMainMenu::BackupDrives()
{
    QStringList raw{QStringLiteral("D:")};
    if (Options) {
        const auto& b = *Options->DatabaseBackup;
        if (b.TimerBackupUsed)
            raw << b.TimerBackupDisk1 << b.TimerBackupDisk2;
        if (b.ExitingBackupUsed)
            raw << b.ExitingBackupDisk1 << b.ExitingBackupDisk2;
    }
    QStringList drives;
    for (QString d : raw) {
        // Question marks and outer spaces are dropped before comparing. From "D:", "?E:", "e:" and
        // "" the list becomes D: and E:; the first spelling met is kept.
        d = d.remove(QLatin1Char('?')).trimmed();
        if (d.isEmpty() || drives.contains(d, Qt::CaseInsensitive))
            continue;
        drives << d;
    }
    drives.sort(Qt::CaseInsensitive);
    return drives;
}

// Runs at each opening of the database menu, so a change of backup disks in the options shows up
// the next time without a restart.
void TMainMenu::BuildMenuItems_BackupDirs()
{
    if (!menuDatabaseFolder || !menuOpenBackupFolder_Mod || !menuOpenBackupFolder_End)
        return;
    // Needed here although opening the menu also applies the icons: that connection was made later
    // and runs only after this slot, too late for the first set of entries.
    ApplyPendingIcons(); // the template's icon is copied
    DeleteBetween(menuDatabaseFolder, menuOpenBackupFolder_Mod, menuOpenBackupFolder_End);
    for (const QString& drive : BackupDrives()) {
        const QString caption = QStringLiteral("%1 %2").arg(
            OpenBackupFolderCaption, TDatabaseBackupUtils::GetCurrentAppBackupRootDir(drive));
        QAction* a = InsertFromTemplate(menuDatabaseFolder, menuOpenBackupFolder_Mod,
                                        menuOpenBackupFolder_End, caption);
        // The path is read back from the caption, so the text must keep the form of caption,
        // space, folder.
        connect(a, &QAction::triggered, this,
                [this, a]() { Action_OpenBackupFolderExecute(a->text()); });
    }
}

void TMainMenu::BuildMenuItems_PopularKitlets()
{
    // Cleared first: a failed fetch is not tried again in this run.
    IsFirstClickOtherSoftwareMenu = false;
    if (menuPopularSoftwareFolder && menuPopularKitlet_Mod && menuPopularKitlet_End)
        DeleteBetween(menuPopularSoftwareFolder, menuPopularKitlet_Mod, menuPopularKitlet_End);
    TPopularKitletList::ReadFromWebAsync(
        this, [this](const TPopularKitletList& AList) { InsertPopularKitlets(AList); });
}

// Called with the fetched list, possibly well after the menu opened, so the pointers are tested
// again. Entries keep nothing of AList but the name and id copied into the action, and still work
// once the list is gone.
void TMainMenu::InsertPopularKitlets(const TPopularKitletList& AList)
{
    if (!menuPopularSoftwareFolder || !menuPopularKitlet_Mod || !menuPopularKitlet_End)
        return;
    ApplyPendingIcons();
    for (int i = 0; i < AList.Count(); ++i) {
        const TPopularKitlet& k = *AList.Items(i);
        QAction* a =
            InsertFromTemplate(menuPopularSoftwareFolder, menuPopularKitlet_Mod,
                               menuPopularKitlet_End, QStringLiteral("墨桐·%1").arg(k.ChsName));
        a->setObjectName(PopularKitletPrefix + k.GetAppIDName());
        connect(a, &QAction::triggered, this, [a]() {
            const QString name = a->objectName();
            // For an id of 002_MoneyChs the object name is menuPopularKitlet__002_MoneyChs; the 19
            // characters of the prefix are skipped and the id is passed on.
            const qsizetype at = name.indexOf(PopularKitletPrefix);
            if (at >= 0)
                TWebSite::OpenWebSite_Kitlets(name.mid(at + PopularKitletPrefix.size()));
        });
    }
}

void TMainMenu::Action_OpenWorkFolderExecute()
{
    QString dir = TApp::GetDataDirWithSlant();
    // Trailing slashes go so that the path ends in the folder's own name: "/a/data//" becomes
    // "/a/data". The size test leaves a bare "/" as it is.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    TxWin::Shell_SelectDir_OrOpenParentDir(dir);
}

// Opens the folder named after the fixed text in ACaption. A caption without that text, or with
// nothing but spaces behind it, is ignored.
void TMainMenu::Action_OpenBackupFolderExecute(const QString& ACaption)
{
    const qsizetype at = ACaption.indexOf(OpenBackupFolderCaption);
    if (at < 0)
        return;
    const QString dir = ACaption.mid(at + OpenBackupFolderCaption.size()).trimmed();
    if (!dir.isEmpty())
        TxWin::Shell_OpenFolder_OrParent(dir);
}

void TMainMenu::menuCreateDesktopShortcutClick()
{
    // Without a kitlet configuration the name is empty, both for the link and in the message.
    const QString name =
        CurrentKitletConfig ? CurrentKitletConfig->GetSoftwareNameNoDot() : QString();
    // An installed program has its own icon in the icon theme.
    TxLinkFile::CreateLinkAtDesktop(TApp::LauncherPath(), name,
                                    TApp::IsInstalled() ? TApp::InstalledIconName()
                                                        : TxLinkFile::DefaultLinkIcon());
    // Shown whatever the creation answered.
    TProcedure::MsgBox(MainFormInstance ? MainFormInstance->Form : nullptr,
                       QStringLiteral("成功创建了桌面快捷方式【%1】").arg(name),
                       QStringLiteral("创建成功"), 64);
}

QString TMainMenu::DataHelpText1()
{
    const QStringList lines{
        QStringLiteral("重装电脑系统时，请只装C盘，其它盘不要去动。"),
        QString(),
        QStringLiteral(
            "墨桐软件是绿色软件，墨桐软件默认安装在D盘，重装C盘系统盘，对墨桐没有影响。"),
        QString(),
        QStringLiteral("如果你把墨桐软件装在了C盘，请先将墨桐软件移到D盘或者E盘，再重装电脑系统。"),
        QString(),
        QStringLiteral("墨桐默认安装位置为 D:\\墨桐软件\\"),
        QString(),
        QStringLiteral("点击【确定】之后，系统自动打开墨桐软件文件夹。"),
        QString()};
    // The last line is empty, so the text ends in two line breaks; DataHelpText2 has no such line
    // and ends in one.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString TMainMenu::DataHelpText2()
{
    const QStringList lines{
        QStringLiteral("墨桐软件为绿色软件，换电脑时，请将整个墨桐文件夹复制到新电脑上。"),
        QString(), QStringLiteral("点击【确定】之后，系统自动打开墨桐软件文件夹。")};
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TMainMenu::menuDataHelp001Click()
{
    TProcedure::MsgBox(MainFormInstance ? MainFormInstance->Form : nullptr, DataHelpText1(),
                       QString(), 64);
    // The text announces that the folder opens after the confirmation, so the box comes first. Its
    // answer is not looked at: the folder opens however the box was closed.
    Action_OpenWorkFolderExecute();
}

void TMainMenu::menuDataHelp002Click()
{
    TProcedure::MsgBox(MainFormInstance ? MainFormInstance->Form : nullptr, DataHelpText2(),
                       QString(), 64);
    Action_OpenWorkFolderExecute();
}

void TMainMenu::menuContactQQClick()
{
    const QString qq = Vendor().CompanyQQ;
    TxWin::ClipboardSetText_Safely(qq);
    TProcedure::MsgBox(ActiveOwner(), QStringLiteral("QQ号 %1 已经复制到剪贴板！").arg(qq),
                       QStringLiteral("复制成功"), 64);
}

// Shows the vendor site in the program's own window and falls back to the default browser when no
// web view can be created.
void TMainMenu::menuOpenIEClick()
{
    const QString site = Vendor().CompanyWebsite;
    // Owned by the main window, so that it closes with the program.
    auto* w = new TWebSiteWindow(site, MainFormInstance ? MainFormInstance->Form : nullptr);
    if (!w->HasView()) {
        // WA_DeleteOnClose does not help here, as the window was never shown or closed, so it is
        // freed by hand.
        delete w;
        TxWin::Shell_OpenUrl_WithDefaultBrowser(site);
        return;
    }
    w->show();
}
