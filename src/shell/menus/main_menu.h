#pragma once
// The main menu bar: update on request, a desktop shortcut, the program
// folder, the desktop's calculator, editor and terminal, the database backup
// folders and settings, the vendor's web pages, other kitlets and the about
// box. Two groups are made at run time between a hidden template item
// ("…_Mod") and a hidden end marker ("…_End"): the backup folders each time
// "数据库备份" opens, and the popular kitlets once per run, fetched in the
// background the first time "墨桐其它软件" opens.

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;
class TPopularKitletList;

class TMainMenu : public QObject
{
    Q_OBJECT
public:
    explicit TMainMenu(QObject* AParent = nullptr);
    ~TMainMenu() override;

    // Handed to the main window, which then owns it.
    QMenuBar* MenuBar = nullptr;

    QPointer<QMenu> menuSystem;                // 系统
    QPointer<QMenu> menuToolbox;               // 工具箱
    QPointer<QMenu> menuDatabaseFolder;        // 数据库备份
    QPointer<QMenu> menuPopularSoftwareFolder; // 墨桐其它软件
    QPointer<QMenu> menuAboutFolder;           // 关于
    QPointer<QAction> menuOpenBackupFolder_Mod;
    QPointer<QAction> menuOpenBackupFolder_End;
    QPointer<QAction> menuPopularKitlet_Mod;
    QPointer<QAction> menuPopularKitlet_End;

    bool IsFirstClickOtherSoftwareMenu = true;

    void BuildMenuItems_BackupDirs();
    // Starts the fetch; the items appear when the answer arrives.
    void BuildMenuItems_PopularKitlets();
    void InsertPopularKitlets(const TPopularKitletList& AList);

    // The drives whose backup folders the menu lists: "D:", then the timed
    // and the closing backups' drives while they are used; each once
    // (ignoring case), "?" removed, sorted ignoring case.
    static QStringList BackupDrives();

    void Action_OpenWorkFolderExecute();
    void Action_OpenBackupFolderExecute(const QString& ACaption);
    void menuCreateDesktopShortcutClick();
    void menuDataHelp001Click();
    void menuDataHelp002Click();
    void menuContactQQClick();
    void menuOpenIEClick();

    static QString DataHelpText1();
    static QString DataHelpText2();

    // Gives the items their icons; done when a menu first opens.
    void ApplyPendingIcons();

private:
    void Build();
    void SetIconLater(QAction* AItem, int AStandardPixmap);
    QList<QPair<QPointer<QAction>, int>> FPendingIcons;
    void DeleteBetween(QMenu* AMenu, QAction* AFrom, QAction* ATo);
    QAction* InsertFromTemplate(QMenu* AMenu, QAction* ATemplate, QAction* AEnd,
                                const QString& ACaption);
};
