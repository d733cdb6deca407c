// The main menu of the real main window and the desktop helpers behind it,
// on the offscreen platform. What the helpers would open or start is caught
// by the fixture's seam; the popular kitlets come from a client server the
// test runs on 127.0.0.1.

#include "appcore/global_objects.h"
#include "backup/database_backup.h"
#include "backup/ui/backup_shell_link.h"
#include "desktop/xwin.h"
#include "gui_test_base.h"
#include "shell/about/dlg_about.h"
#include "shell/main_form.h"
#include "shell/menus/main_menu.h"
#include "test_http_server.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QtTest>

namespace {

// What a menu shows: the visible items' captions, "-" for a separator, with
// separators at either end or next to another one dropped as the menu does.
QStringList Shown(const QMenu* AMenu)
{
    // Separator, A, separator, separator, B, separator comes out as A, "-", B: the first is
    // dropped because the list is still empty, the fourth because "-" is already last, and the
    // final one is removed after the loop.
    QStringList items;
    for (const QAction* a : AMenu->actions()) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            if (!items.isEmpty() && items.last() != "-")
                items << "-";
        } else {
            items << a->text();
        }
    }
    if (!items.isEmpty() && items.last() == "-")
        items.removeLast();
    return items;
}

// Opens the menu as a click on its title does and closes it again.
void OpenAndClose(QMenu* AMenu)
{
    // popup returns at once, unlike exec, so the test goes on while the menu is open. Items that
    // are made on opening exist after this.
    AMenu->popup(QPoint(10, 10));
    QTRY_VERIFY(AMenu->isVisible());
    AMenu->hide();
}

// Opens the menu and clicks the item AFind picks once it is open (opening
// may make some items anew). Answers the item's caption.
QString ClickItem(QMenu* AMenu, const std::function<QAction*()>& AFind)
{
    AMenu->popup(QPoint(10, 10));
    // The QTRY macros leave the function with a bare return on failure, which a function answering
    // a string cannot do. So the wait is spelled out, and an empty answer makes the caller's
    // comparison fail.
    if (!QTest::qWaitFor([AMenu]() { return AMenu->isVisible(); }))
        return QString();
    QAction* item = AFind();
    if (item == nullptr)
        return QString();
    // Taken before the click, after which the item need not exist any more.
    const QString text = item->text();
    // A click on the item's rectangle goes through the menu's own handling, which calling
    // trigger() would skip.
    QTest::mouseClick(AMenu, Qt::LeftButton, {}, AMenu->actionGeometry(item).center());
    return text;
}

// Looks at the menu's direct items, not into submenus. Callers use the answer without a check, so
// AName has to exist.
QAction* Item(const QMenu* AMenu, const QString& AName)
{
    for (QAction* a : AMenu->actions())
        if (a->objectName() == AName)
            return a;
    return nullptr;
}

// The items made between a template and its end marker.
QStringList Generated(const QMenu* AMenu, const QAction* AFrom, const QAction* ATo)
{
    const QList<QAction*> actions = AMenu->actions();
    QStringList texts;
    // Both markers are left out: with the template at 4 and the end marker at 7, items 5 and 6 are
    // listed. Hidden items are included, unlike in Shown.
    for (qsizetype i = actions.indexOf(AFrom) + 1; i < actions.indexOf(ATo); ++i)
        texts << actions.at(i)->text();
    return texts;
}

} // namespace

// The menu tests each build their own TMainForm and then reach its menu through the global
// MainMenu, finding items by object name. The xwin and tools tests call the TxWin helpers directly
// and need no form. Whatever would be opened, selected or started is read from the fixture F.
class TestMainMenu : public TGuiTestBase
{
    Q_OBJECT
    QTemporaryDir Home;

private slots:
    void initTestCase() override;
    void init() override;
    void cleanup() override;

    void menu_captionsOrderAndIcons();
    void menu_noDatabaseMenuWithoutDatabase();
    void backupFolders_data();
    void backupFolders();
    void backupFolders_rebuiltNotDuplicated();
    void backupFolder_opensNearestExistingFolder();
    void popularKitlets_fetchedOnceInTheBackground_data();
    void popularKitlets_fetchedOnceInTheBackground();
    void desktopShortcut();
    void contactQQ_copiesAndTells();
    void dataHelp_textsThenProgramFolder_data();
    void dataHelp_textsThenProgramFolder();
    void siteUpdateAndAboutItems();
    void tools_firstInstalledCandidateOrMessage_data();
    void tools_firstInstalledCandidateOrMessage();
    void xwin_openFolderOrParent_data();
    void xwin_openFolderOrParent();
    void xwin_selectDirOrOpenParent();
    void xwin_clipboardEmptyTextLeavesIt();
};

void TestMainMenu::initTestCase()
{
    TGuiTestBase::initTestCase();
    // A failure in initTestCase keeps the tests from running, so none of them can work in a home
    // folder that was not created.
    QVERIFY(Home.isValid());
    // The desktop folder and drive D: live in the home folder.
    qputenv("HOME", Home.path().toUtf8());
    // Qt looks up the user's desktop folder in a settings file below this directory. Pointing it
    // into the temporary home keeps the tester's own settings out, so the desktop is the Desktop
    // folder of that home.
    qputenv("XDG_CONFIG_HOME", (Home.path() + "/.config").toUtf8());
}

void TestMainMenu::init()
{
    TGuiTestBase::init();
    TBackupShellLink::Install();
}

void TestMainMenu::cleanup()
{
    // The server behind this address lives only as long as its test. Removing it in cleanup works
    // after a failed test too, where the rest of the slot is skipped.
    qunsetenv("KITLET_CLIENT_ROOT_URL");
    TGuiTestBase::cleanup();
}

void TestMainMenu::menu_captionsOrderAndIcons()
{
    // The form has to stand before MainMenu is used.
    TMainForm form;
    QMenuBar* bar = form.menuBar();
    QStringList titles;
    for (const QAction* a : bar->actions())
        if (a->isVisible())
            titles << a->text();
    QCOMPARE(titles, (QStringList{"系统", "工具箱", "数据库备份", "墨桐其它软件", "关于"}));

    QCOMPARE(Shown(MainMenu->menuSystem),
             (QStringList{"软件升级", "-", "创建桌面快捷方式", "打开墨桐文件夹"}));
    QCOMPARE(Shown(MainMenu->menuToolbox), (QStringList{"计算器", "记事本", "命令行"}));
    // The backup folder items are made when the menu opens, so it has to be opened before its
    // items are listed.
    OpenAndClose(MainMenu->menuDatabaseFolder);
    // The folder depends on the temporary home, so the expected caption asks the same helper for
    // it.
    const QString dRoot = TDatabaseBackupUtils::GetCurrentAppBackupRootDir("D:");
    QCOMPARE(
        Shown(MainMenu->menuDatabaseFolder),
        (QStringList{"重装电脑怎么办？", "换新电脑怎么办？", "-", "打开备份文件夹 " + dRoot, "-",
                     "恢复数据库", "-", "数据库备份设置", "数据库连接设置", "导入本机记录"}));
    // Read without opening the menu, as opening it asks the client server for kitlets. These are
    // the items before any answer.
    QCOMPARE(Shown(MainMenu->menuPopularSoftwareFolder),
             (QStringList{"墨桐·金额大写", "墨桐·口算练习", "墨桐·记账本", "墨桐·便签", "-",
                          "墨桐·工具箱", "-", "更多墨桐软件..."}));
    QCOMPARE(Shown(MainMenu->menuAboutFolder),
             (QStringList{"官方网站 https://www.motong.example （默认浏览器）",
                          "官方网站 https://www.motong.example （IE浏览器）", "-", "软件升级", "-",
                          "联系墨桐 - 网站：https://www.motong.example", "联系墨桐 - QQ号：10000",
                          "-", "关于软件"}));

    // Icons where the menu has them, once a menu has opened (also the
    // backup folder items'); no keyboard shortcuts anywhere.
    OpenAndClose(MainMenu->menuSystem);
    // Each of these must have an icon. That the other items have none is not checked.
    const QStringList withIcons{"menuUpdateSoftware1",   "menuUpdateSoftware2", "menuWindowsCalc",
                                "menuWindowsNotepad",    "menuWindowsCmd",      "menuBackupSetting",
                                "menuDatabaseConnection"};
    // findChildren searches all levels, so submenus are covered as well.
    for (QMenu* m : bar->findChildren<QMenu*>()) {
        // This property makes Qt hide doubled and outer separators, which Shown imitates.
        QVERIFY(m->separatorsCollapsible());
        for (const QAction* a : m->actions()) {
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
            // Folder items made on opening are recognised by the start of their caption, as the
            // rest is a path that varies.
            if (withIcons.contains(a->objectName()) || a->text().startsWith("打开备份文件夹"))
                QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
        }
    }
}

void TestMainMenu::menu_noDatabaseMenuWithoutDatabase()
{
    TMainForm form;
    // Shows that the menu is there while the database is in use, so that its absence below means
    // something.
    QVERIFY(MainMenu->menuDatabaseFolder);
    // The constructor is what reads this flag, so it is off just around the second menu. It is put
    // back before the checks, because a failing one leaves the slot at once.
    CurrentKitletConfig->UseFdb = false;
    TMainMenu menu;
    CurrentKitletConfig->UseFdb = true;
    QVERIFY(menu.menuDatabaseFolder.isNull());
    // The pointer being null is not enough: the menu must not hang in the bar under its name
    // either.
    QVERIFY(menu.MenuBar->findChild<QMenu*>("menuDatabaseFolder") == nullptr);
    QVERIFY(!menu.menuAboutFolder.isNull());
}

void TestMainMenu::backupFolders_data()
{
    // The first pair of disks counts only when timerUsed is set, the second only when exitUsed is.
    // The expected drives contain D: in all four rows, even with both switched off.
    QTest::addColumn<bool>("timerUsed");
    QTest::addColumn<QString>("timer1");
    QTest::addColumn<QString>("timer2");
    QTest::addColumn<bool>("exitUsed");
    QTest::addColumn<QString>("exit1");
    QTest::addColumn<QString>("exit2");
    QTest::addColumn<QStringList>("drives");
    // d: is taken as D:, which is listed once. F: and G: are ignored because backup on exit is
    // off.
    QTest::newRow("timer E: and d:, exit off") << true << "E:"
                                               << "d:" << false << "F:"
                                               << "G:" << QStringList{"D:", "E:"};
    // F?: becomes F: and the blank second disk adds nothing. E: is left out because the timer
    // backup is off.
    QTest::newRow("question mark removed") << false << "E:"
                                           << "" << true << "F?:"
                                           << " " << QStringList{"D:", "F:"};
    QTest::newRow("both off") << false << "E:"
                              << "F:" << false << "G:"
                              << "" << QStringList{"D:"};
    QTest::newRow("sorted, each once") << true << "g:"
                                       << "E:" << true << "e:"
                                       << "??" << QStringList{"D:", "E:", "g:"};
}

void TestMainMenu::backupFolders()
{
    QFETCH(bool, timerUsed);
    QFETCH(QString, timer1);
    QFETCH(QString, timer2);
    QFETCH(bool, exitUsed);
    QFETCH(QString, exit1);
    QFETCH(QString, exit2);
    QFETCH(QStringList, drives);
    TMainForm form;
    // A reference, so the assignments change the live options that the menu reads; a copy would
    // leave them as they were.
    auto& b = *Options->DatabaseBackup;
    b.TimerBackupUsed = timerUsed;
    b.TimerBackupDisk1 = timer1;
    b.TimerBackupDisk2 = timer2;
    b.ExitingBackupUsed = exitUsed;
    b.ExitingBackupDisk1 = exit1;
    b.ExitingBackupDisk2 = exit2;
    QCOMPARE(TMainMenu::BackupDrives(), drives);

    OpenAndClose(MainMenu->menuDatabaseFolder);
    QStringList expected;
    for (const QString& d : drives)
        expected << "打开备份文件夹 " + TDatabaseBackupUtils::GetCurrentAppBackupRootDir(d);
    // Compares whole captions, so the folder for each drive and the order of the drives are
    // checked together.
    QCOMPARE(Generated(MainMenu->menuDatabaseFolder, MainMenu->menuOpenBackupFolder_Mod,
                       MainMenu->menuOpenBackupFolder_End),
             expected);
}

void TestMainMenu::backupFolders_rebuiltNotDuplicated()
{
    TMainForm form;
    QMenu* m = MainMenu->menuDatabaseFolder;
    OpenAndClose(m);
    const QStringList first =
        Generated(m, MainMenu->menuOpenBackupFolder_Mod, MainMenu->menuOpenBackupFolder_End);
    // One item, for D:. If opening again added items without removing the old ones, the comparison
    // below would see two.
    QCOMPARE(first.size(), 1);
    OpenAndClose(m);
    QCOMPARE(Generated(m, MainMenu->menuOpenBackupFolder_Mod, MainMenu->menuOpenBackupFolder_End),
             first);
    // A change made in the settings shows at the next opening.
    Options->DatabaseBackup->TimerBackupUsed = true;
    Options->DatabaseBackup->TimerBackupDisk1 = "E:";
    OpenAndClose(m);
    QCOMPARE(
        Generated(m, MainMenu->menuOpenBackupFolder_Mod, MainMenu->menuOpenBackupFolder_End).size(),
        2);
}

void TestMainMenu::backupFolder_opensNearestExistingFolder()
{
    TMainForm form;
    QMenu* m = MainMenu->menuDatabaseFolder;
    const QString root = TDatabaseBackupUtils::GetCurrentAppBackupRootDir("D:");
    // The backup folder must not exist yet, or the search for a nearer one would not be tested.
    QVERIFY(!QFileInfo::exists(root));
    const QString caption = ClickItem(m, [m]() {
        const QList<QAction*> actions = m->actions();
        // The first item after the template. value() answers null when the index is out of range;
        // ClickItem then returns an empty caption, so the check fails without a crash.
        return actions.value(actions.indexOf(MainMenu->menuOpenBackupFolder_Mod.data()) + 1);
    });
    QCOMPARE(caption, "打开备份文件夹 " + root);
    // Neither the backup folder nor its parent exist yet: the home folder opens.
    QTRY_COMPARE(F->OpenedFolders, QStringList{QDir::cleanPath(Home.path())});

    QVERIFY(QDir().mkpath(root));
    // Called directly with the caption, which is where the action gets the folder from.
    MainMenu->Action_OpenBackupFolderExecute(caption);
    QCOMPARE(F->OpenedFolders.last(), QDir::cleanPath(root));
    // A drive that does not exist: nothing opens.
    MainMenu->Action_OpenBackupFolderExecute("打开备份文件夹 Q:/我的数据库备份/x");
    // Still the two from before: the home folder and the backup folder.
    QCOMPARE(F->OpenedFolders.size(), 2);
}

void TestMainMenu::popularKitlets_fetchedOnceInTheBackground_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("items");
    // Each section name holds a number, a name and a caption. The one numbered 0 is not offered,
    // and the line A=1 inside a section makes no item, which leaves two of the three sections.
    QTest::newRow("two kitlets") << QByteArray(
                                        "[1_Sum_求和计算器]\nA=1\n[0_X_无]\n[7_Money_金额大写]\n")
                                 << QStringList{"墨桐·求和计算器", "墨桐·金额大写"};
    // With nothing in the answer, no items may stand between the markers.
    QTest::newRow("empty answer") << QByteArray() << QStringList();
}

void TestMainMenu::popularKitlets_fetchedOnceInTheBackground()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, items);
    // Declared before the form and so destroyed after it; the server is there for as long as the
    // form can ask.
    TTestHttpServer server;
    QVERIFY(server.Listen());
    server.Handler = [answer](const TTestHttpRequest&, QTcpSocket* ASocket) {
        TTestHttpServer::Answer(ASocket, 200, answer, "text/plain; charset=utf-8");
        return true;
    };
    // Has to be set before the menu opens, so that the request goes to the test's own server.
    qputenv("KITLET_CLIENT_ROOT_URL", server.RootUrl().toUtf8());
    TMainForm form;
    QMenu* m = MainMenu->menuPopularSoftwareFolder;
    // QTRY_COMPARE evaluates its expression again and again until it matches, so the items have to
    // be read afresh on each call.
    const auto generated = [m]() {
        return Generated(m, MainMenu->menuPopularKitlet_Mod, MainMenu->menuPopularKitlet_End);
    };
    // Building the form alone must not ask the server; the first opening does.
    QVERIFY(server.Requests.isEmpty());
    // The menu is kept open here instead of using OpenAndClose, because the answer has to change
    // it while it is showing.
    m->popup(QPoint(10, 10));
    QTRY_VERIFY(m->isVisible());
    QTRY_COMPARE(server.RequestsFor("/Kitlets/GetPopularKitletsString").size(), 1);
    // The items arrive while the menu is open.
    QTRY_COMPARE(generated(), items);
    m->hide();
    OpenAndClose(m);
    // That a second request does not come cannot be waited for, so it gets 200 ms to show up
    // before the count is taken. For the empty answer this also gives wrongly made items time to
    // appear.
    QTest::qWait(200);
    QCOMPARE(server.Requests.size(), 1);
    QCOMPARE(generated(), items);

    if (!items.isEmpty()) {
        // The item's object name has the number padded to three digits: 1 and Sum become 001_Sum,
        // which is also the name in the opened address.
        QCOMPARE(ClickItem(m, [m]() { return Item(m, "menuPopularKitlet__001_Sum"); }),
                 QString("墨桐·求和计算器"));
        QTRY_COMPARE(F->OpenedUrls,
                     QStringList{"https://www.motong.example/Home/Kitlets?AppIDName=001_Sum"});
    }
}

void TestMainMenu::desktopShortcut()
{
    TMainForm form;
    TMsgBoxSeam::SetNextAnswer(1);
    Item(MainMenu->menuSystem, "menuCreateDesktopShortcut")->trigger();
    const QString file = Home.path() + "/Desktop/墨桐求和计算器.desktop";
    QVERIFY(QFileInfo(file).isExecutable());
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // The placeholders stand for the program, its folder and the icon. Passing all three to one
    // arg() call fills them in a single pass, so a path that itself contains %1 is not filled
    // again.
    const QString entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n"
                          "Name=墨桐求和计算器\nExec=\"%1\"\nPath=%2\n"
                          "Icon=%3\nTerminal=false\n";
    QCOMPARE(ReadText(file),
             entry.arg(exe.absoluteFilePath(), exe.absolutePath(), "accessories-calculator"));
    // Marked trusted where the desktop has gio.
    const QStringList trusted{"gio set " + file + " metadata::trusted true"};
    // Whether gio is installed depends on the machine, so the test looks for it and expects one
    // start or none.
    const bool gio = !QStandardPaths::findExecutable("gio").isEmpty();
    QCOMPARE(F->StartedPrograms, gio ? trusted : QStringList());
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QCOMPARE(TMsgBoxSeam::Shown().first().Text,
             QString("成功创建了桌面快捷方式【墨桐求和计算器】"));
    QCOMPARE(TMsgBoxSeam::Shown().first().Caption, QString("创建成功"));
    QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Information);

    // A name that already ends so gets no second extension; reserved
    // characters of the program's path are escaped.
    QVERIFY(TxLinkFile::CreateLinkAtDesktop("/opt/a b/$x\"y%/prog", "试用.DESKTOP"));
    const QString text = ReadText(Home.path() + "/Desktop/试用.DESKTOP");
    // In the file the dollar sign and the quote each have two backslashes before them: one for the
    // quoted argument, doubled because the entry's strings have an escape rule of their own. The
    // percent sign is doubled, as a single one would begin a field code. The blank needs nothing
    // inside the quotes.
    QVERIFY2(text.contains("Exec=\"/opt/a b/\\\\$x\\\\\"y%%/prog\"\n"), qPrintable(text));
    // The extension is recognised in capitals too and left out of the shown name.
    QVERIFY(text.contains("Name=试用\n"));

    // Installed, the entry shows the program's own icon.
    TApp::SetDataDirOverride(Home.path() + "/.local/share/motong/001_Sum");
    TMsgBoxSeam::SetNextAnswer(1);
    // The second run writes over the same file. Compared with the first entry only the icon
    // changes.
    Item(MainMenu->menuSystem, "menuCreateDesktopShortcut")->trigger();
    QCOMPARE(ReadText(file), entry.arg(exe.absoluteFilePath(), exe.absolutePath(), "motong-sum"));
    TApp::SetDataDirOverride(QString());
}

void TestMainMenu::contactQQ_copiesAndTells()
{
    TMainForm form;
    QGuiApplication::clipboard()->setText("before");
    TMsgBoxSeam::SetNextAnswer(1);
    Item(MainMenu->menuAboutFolder, "menuContactQQ")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("10000"));
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    // This message contains the number itself and has a caption, unlike the one the about box and
    // page show.
    QCOMPARE(TMsgBoxSeam::Shown().first().Text, QString("QQ号 10000 已经复制到剪贴板！"));
    QCOMPARE(TMsgBoxSeam::Shown().first().Caption, QString("复制成功"));
    QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Information);
}

void TestMainMenu::dataHelp_textsThenProgramFolder_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("lines");
    // The empty last entry puts one more line break at the end of this message than the next row's
    // text has.
    QTest::newRow("reinstall")
        << "menuDataHelp001"
        << QStringList{"重装电脑系统时，请只装C盘，其它盘不要去动。",
                       "",
                       "墨桐软件是绿色软件，墨桐软件默认安装在D盘，重装C盘系统盘，对墨桐没有影响。",
                       "",
                       "如果你把墨桐软件装在了C盘，请先将墨桐软件移到D盘或者E盘，再重装电脑系统。",
                       "",
                       "墨桐默认安装位置为 D:\\墨桐软件\\",
                       "",
                       "点击【确定】之后，系统自动打开墨桐软件文件夹。",
                       ""};
    QTest::newRow("new computer")
        << "menuDataHelp002"
        << QStringList{"墨桐软件为绿色软件，换电脑时，请将整个墨桐文件夹复制到新电脑上。", "",
                       "点击【确定】之后，系统自动打开墨桐软件文件夹。"};
}

void TestMainMenu::dataHelp_textsThenProgramFolder()
{
    QFETCH(QString, item);
    QFETCH(QStringList, lines);
    TMainForm form;
    TMsgBoxSeam::SetNextAnswer(1);
    Item(MainMenu->menuDatabaseFolder, item)->trigger();
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    // Every line ends with a break, the last one included: the entries a, an empty one and b give
    // a, an empty line, b and a closing break.
    QCOMPARE(TMsgBoxSeam::Shown().first().Text, lines.join('\n') + '\n');
    QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Information);
    // Then the program folder, selected in its parent.
    QCOMPARE(F->SelectedFolders, QStringList{QDir::cleanPath(F->Dir.path())});
}

void TestMainMenu::siteUpdateAndAboutItems()
{
    int updates = 0;
    // Takes the place of the real update, so the two items are just counted. The lambda refers to
    // a local counter and must not be called after this test.
    TShellHooks::Get().UpdateManual = [&updates]() { ++updates; };
    TMainForm form;
    Item(MainMenu->menuSystem, "menuUpdateSoftware1")->trigger();
    Item(MainMenu->menuAboutFolder, "menuUpdateSoftware2")->trigger();
    QCOMPARE(updates, 2);

    // The order of these five calls is the order of the addresses compared below.
    Item(MainMenu->menuAboutFolder, "menuOpenDefaultWebBrowser")->trigger();
    Item(MainMenu->menuAboutFolder, "menuContactWebsite")->trigger();
    Item(MainMenu->menuPopularSoftwareFolder, "menuOtherSoftware_More")->trigger();
    Item(MainMenu->menuPopularSoftwareFolder, "menuOtherSoftware5")->trigger();
    // Without the web engine the program's own browser window is the default one.
    Item(MainMenu->menuAboutFolder, "menuOpenIE")->trigger();
    QCOMPARE(
        F->OpenedUrls,
        (QStringList{"https://www.motong.example", "https://www.motong.example/Home/Contact",
                     "https://www.motong.example/Home/ProductList",
                     "https://www.motong.example/Home/Toolbox", "https://www.motong.example"}));

    bool aboutShown = false;
    F->Watchdog.Expecting = true;
    // Prepared before the item is triggered, because the trigger returns only once the about box
    // is closed. The handler notes whether the modal window is the about box before Esc closes it.
    OnNextModal([&aboutShown](QWidget* AModal) {
        aboutShown = qobject_cast<TDlgAbout*>(AModal) != nullptr;
        QTest::keyClick(AModal, Qt::Key_Escape);
    });
    Item(MainMenu->menuAboutFolder, "menuAbout")->trigger();
    F->Watchdog.Expecting = false;
    QVERIFY(aboutShown);
}

void TestMainMenu::tools_firstInstalledCandidateOrMessage_data()
{
    // The tool travels through the table as an int and is turned back into a TTool at the call.
    QTest::addColumn<int>("tool");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("started");
    using T = TxWin::TTool;
    // The candidates are gnome-calculator, kcalc and galculator, in that order. The first two are
    // not installed here, so the third is taken; xcalc is there but is not a candidate.
    QTest::newRow("calculator, third choice")
        << int(T::Calculator) << QStringList{"galculator", "xcalc"} << "galculator";
    // Both are installed, and the earlier candidate is the one started.
    QTest::newRow("editor, first choice")
        << int(T::TextEditor) << QStringList{"gnome-text-editor", "gedit"} << "gnome-text-editor";
    QTest::newRow("terminal, last choice") << int(T::Terminal) << QStringList{"xterm"} << "xterm";
    // The only installed program is an editor, which must not be taken for a calculator.
    QTest::newRow("no calculator") << int(T::Calculator) << QStringList{"gedit"} << "";
}

void TestMainMenu::tools_firstInstalledCandidateOrMessage()
{
    QFETCH(int, tool);
    QFETCH(QStringList, installed);
    QFETCH(QString, started);
    QTemporaryDir bin;
    for (const QString& name : installed) {
        WriteText(bin.filePath(name), "#!/bin/sh\n");
        QFile::setPermissions(bin.filePath(name), QFile::ReadOwner | QFile::ExeOwner);
    }
    // The search path is replaced as a whole so that programs installed on the machine are not
    // found. It is put back right after the call, before any check can leave the slot.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    if (started.isEmpty())
        TMsgBoxSeam::SetNextAnswer(1);
    const bool ok = TxWin::StartDesktopTool(TxWin::TTool(tool));
    qputenv("PATH", path);
    QCOMPARE(ok, !started.isEmpty());
    if (ok) {
        // The full path shows that the program was found in the temporary folder.
        QCOMPARE(F->StartedPrograms, QStringList{bin.filePath(started)});
        QVERIFY(TMsgBoxSeam::Shown().isEmpty());
    } else {
        QVERIFY(F->StartedPrograms.isEmpty());
        QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
        // Only the row without a calculator gets here, so the text can be fixed. It names the
        // candidates in the order they are tried.
        QCOMPARE(TMsgBoxSeam::Shown().first().Text,
                 QString("没有找到可以使用的计算器程序。\r\n\r\n"
                         "请先安装其中一个：gnome-calculator、kcalc、galculator"));
        QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Warning);
    }
}

void TestMainMenu::xwin_openFolderOrParent_data()
{
    // Paths are relative to a temporary folder except those starting with Q:. An empty second
    // column means that nothing opens and the call answers false.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("opened");
    QTest::newRow("existing") << "a/b"
                              << "a/b";
    QTest::newRow("last two missing") << "a/b/c/d"
                                      << "a/b";
    // file.txt exists but is not a folder, so the search has to go one step further up to a/b.
    QTest::newRow("missing below a file") << "a/b/file.txt/x"
                                          << "a/b";
    // Nothing on this path exists, and the search must not end in some unrelated folder.
    QTest::newRow("no such drive") << "Q:/x/y"
                                   << "";
}

void TestMainMenu::xwin_openFolderOrParent()
{
    QFETCH(QString, path);
    QFETCH(QString, opened);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("a/b"));
    WriteText(dir.filePath("a/b/file.txt"), "x");
    const QString full = path.startsWith("Q:") ? path : dir.filePath(path);
    QCOMPARE(TxWin::Shell_OpenFolder_OrParent(full), !opened.isEmpty());
    QCOMPARE(F->OpenedFolders,
             opened.isEmpty() ? QStringList() : QStringList{QDir::cleanPath(dir.filePath(opened))});
}

void TestMainMenu::xwin_selectDirOrOpenParent()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("a/b"));
    QVERIFY(TxWin::Shell_SelectDir_OrOpenParentDir(dir.filePath("a/b")));
    QCOMPARE(F->SelectedFolders, QStringList{dir.filePath("a/b")});
    // The folder is missing, so its parent is opened instead of being shown with a selection.
    QVERIFY(TxWin::Shell_SelectDir_OrOpenParentDir(dir.filePath("a/missing")));
    QCOMPARE(F->OpenedFolders, QStringList{dir.filePath("a")});
    // Neither x/missing nor x exists. Only one step up is tried here, unlike
    // Shell_OpenFolder_OrParent: the temporary folder above x exists and still is not opened.
    QVERIFY(!TxWin::Shell_SelectDir_OrOpenParentDir(dir.filePath("x/missing")));
    QCOMPARE(F->OpenedFolders.size(), 1);
}

void TestMainMenu::xwin_clipboardEmptyTextLeavesIt()
{
    QGuiApplication::clipboard()->setText("kept");
    // An empty text must not wipe what the user had copied. The second call below shows that a
    // real text does replace it.
    TxWin::ClipboardSetText_Safely(QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
    TxWin::ClipboardSetText_Safely("新");
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("新"));
}

QTEST_MAIN(TestMainMenu)
#include "tst_main_menu.moc"
