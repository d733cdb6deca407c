// The real main window on the offscreen platform, started in a temporary
// folder that stands in for the executable's folder: start-up with the
// database, the first tab, the tabs, the left tree, closing and the options
// it leaves behind, and the replacement-step process mode.

#include "app/startup_code.h"
#include "appcore/global_objects.h"
#include "appcore/shell_hooks.h"
#include "backup/database_backup.h"
#include "data/any_db.h"
#include "gui_test_base.h"
#include "shell/frames/frame_status_bar.h"
#include "shell/frames/frame_tabs.h"
#include "shell/main_form.h"
#include "shell/startup_database.h"
#include "shell/window_slot.h"
#include "sum/ui/list_page.h"
#include "sum/ui/memo_page.h"
#include "sum/ui/money_page.h"
#include "widgets/main_form_instance.h"

#include <QClipboard>
#include <QDirIterator>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSplitter>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Read from the tab bar itself in its visible order, so a comparison checks the captions, their
// number and their sequence at once.
QStringList TabCaptions(const TFrameTabs* ATabs)
{
    QStringList list;
    for (int i = 0; i < ATabs->GetTabCount(); ++i)
        list << ATabs->TabControl1->tabText(i);
    return list;
}

// The page host wraps each page in a sub-window; the page is the widget inside, and its
// parentWidget() leads back to the wrapper. Null when no sub-window is active.
QWidget* ActivePage(const TMainForm& AForm)
{
    QMdiSubWindow* sub = AForm.MdiArea->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

// The page of a tab agrees with the tab: shown, with its left panel and as
// the module to reopen next time.
void VerifyTabAndPageAgree(const TMainForm& AForm)
{
    // A failed check returns only from this helper. The calling test is marked as failed but runs
    // on to its next line.
    const TTabModule* m = AForm.frmTabs->ModuleOfTab(AForm.frmTabs->TabControl1->currentIndex());
    QVERIFY(m != nullptr);
    QWidget* page = ActivePage(AForm);
    QVERIFY(page != nullptr);
    // Compares along the class chain, so a page derived from the module's class is accepted too.
    QVERIFY2(
        page->metaObject()->inherits(m->ChildFormClass),
        qPrintable(QString("tab %1 shows %2").arg(m->TabCaption, page->metaObject()->className())));
    QCOMPARE(MainFormInstance->GetLeftPanelVisible(), m->LeftPanelVisible);
    // The module to reopen is noted with each change of tab and not only at the end, so it can be
    // checked while the window is open.
    QCOMPARE(Options->Main->LastModuleID, m->ModuleID);
}

// Walks the tree depth first, parents before their children, and passes over the first ASkip
// matches. Two nodes read 历史记录: 0 finds the group, 1 the command below it. The counter goes down
// only on a match; null when there are too few.
QTreeWidgetItem* NodeByText(QTreeWidget* ATree, const QString& AText, int ASkip = 0)
{
    for (QTreeWidgetItemIterator it(ATree); *it; ++it)
        if ((*it)->text(0) == AText && ASkip-- == 0)
            return *it;
    return nullptr;
}

} // namespace

// The tests build the real main form in a fresh folder and write Options.ini before that, because
// it is read at the start. Options and VarMan live no longer than the form, so values in memory
// are checked inside the block that holds it and files after the block. Three tests run the built
// executable as a process of its own.
class TestShellMain : public TGuiTestBase
{
    Q_OBJECT

private:
    // Shows the window and waits for its first activation.

private slots:

    void firstStart_inEmptyFolder();
    void installed_firstStartMakesTheUserDataFolder();
    void firstTab_byLaunchCount_data();
    void firstTab_byLaunchCount();
    void missingTemplate_endsStartup();
    void unopenableDatabase_endsStartup();
    void portableFolderTurnedReadOnly_saysSoAndEndsStartup();
    void closeDuringABackup_waitsForItThenBacksUp();
    void windowSize_fromConfigurationAndOptions();
    void secondCopy_stepsAside_data();
    void secondCopy_stepsAside();
    void fitOnWorkArea_data();
    void fitOnWorkArea();
    void kitletSizes_data();
    void kitletSizes();
    void tabs_doubleClickClosesExceptHome();
    void tabs_reuseTheirPages();
    void tabs_ctrlTabMovesTabAndPageTogether_data();
    void tabs_ctrlTabMovesTabAndPageTogether();
    void tabs_doubleClickClosesTheClickedTabsPage();
    void leftTree_contentAndNeverCollapses();
    void leftTree_fivePixelClickRule();
    void leftTree_historyNodeRunsItsCommand();
    void leftTree_readmeWithoutBrowser_data();
    void leftTree_readmeWithoutBrowser();
    void leftTree_noRowStaysSelected_data();
    void leftTree_noRowStaysSelected();
    void startForm_whenThereAreNoTabs_data();
    void startForm_whenThereAreNoTabs();
    void releaseFolderVersionCheck_data();
    void releaseFolderVersionCheck();
    void closing_backsUpThenRecordsWindow();
    void versionCheck_2000msAfterFirstActivation();
    void replacementStep_withoutMasterEndsAtOnce();
    void terminateSignal_endsRunInOrder();
    void startupTrace_onlyWhenAsked_data();
    void startupTrace_onlyWhenAsked();
    void replacementStep_arguments_data();
    void replacementStep_arguments();
};

void TestShellMain::firstStart_inEmptyFolder()
{
    QVERIFY(!QFile::exists(F->Path("data.fdb")));
    {
        TMainForm form;
        QVERIFY(form.IsStartupSuccess);
        // The database file is made in the constructor already; opening it waits for the first
        // activation.
        QVERIFY(QFile::exists(F->Path("data.fdb")));
        QCOMPARE(form.windowTitle(),
                 QString("墨桐·求和计算器 V1.0.5  墨桐网址：https://www.motong.example "));
        QVERIFY(Sys != nullptr && TAnyDB::Global() != nullptr);
        QVERIFY(ShowAndActivate(form));

        QCOMPARE(TabCaptions(form.frmTabs),
                 (QStringList{"首页", "数字求和", "单列求和", "金额求和"}));
        QCOMPARE(form.frmTabs->GetActiveTabModuleID(), 1); // LaunchCount 0
        QVERIFY(qobject_cast<TMemoPage*>(ActivePage(form)));
        QVERIFY(ActivePage(form)->findChild<QFrame*>("layoutRight"));
        // The parent is the page's sub-window. Maximised, it fills the page host, so the user sees
        // one page and no inner windows.
        QVERIFY(ActivePage(form)->parentWidget()->isMaximized());
        QVERIFY(MainFormInstance->GetLeftPanelVisible());
        QVERIFY(form.layoutTabs->isVisible());
        QCOMPARE(form.layoutTopWeb->height(), 65);
        QVERIFY(form.frmStatusBar->isVisible());
        auto* tree = form.findChild<QWidget*>("layoutLeft")->findChild<QTreeWidget*>("tvMenu");
        QCOMPARE(tree->isVisible(), true);
        // What a screen reader names them.
        QCOMPARE(tree->accessibleName(), QString("功能"));
        QCOMPARE(form.frmTabs->TabControl1->accessibleName(), QString("页面"));
        // Nothing detached: the empty tool bar takes no room, the tree and
        // the page start right under the tabs.
        QVERIFY(!form.pnlBack->isVisible());
        // Tabs, tree and page host have different parents, so their edges are first brought into
        // the form's coordinates and compared there.
        const int tabsBottom =
            form.layoutTabs->mapTo(&form, QPoint(0, form.layoutTabs->height())).y();
        QCOMPARE(tree->mapTo(&form, QPoint(0, 0)).y(), tabsBottom);
        QCOMPARE(form.MdiArea->mapTo(&form, QPoint(0, 0)).y(), tabsBottom);
        QCOMPARE(form.MdiArea->background().color(), form.palette().color(QPalette::Window));
        QVERIFY(!QFile::exists(F->Path("Options.ini"))); // written only at the end
        form.close();
    }
    // The end of the block destroys the form, and the globals must be null again, or the next test
    // would begin with this run's state.
    QCOMPARE(VarMan, nullptr);
    QCOMPARE(Options, nullptr);
    const QString ini = ReadText(F->Path("Options.ini"));
    // The leading line break ties the match to a whole key, so a longer key that ends in the same
    // word cannot satisfy it. The count was 0 at the start and is 1 at the end.
    QVERIFY2(ini.contains("\r\nLaunchCount=1\r\n"), qPrintable(ini));
    QVERIFY(ini.contains("\r\nLastModuleID=1\r\n"));
    QRegularExpression install("InstallDateTime=(\\d+\\.?\\d*)\\r\\n");
    QRegularExpression terminated("TerminatedDateTime=(\\d+\\.?\\d*)\\r\\n");
    const auto i = install.match(ini);
    const auto t = terminated.match(ini);
    QVERIFY(i.hasMatch() && t.hasMatch());
    // The stored times count in days, so 60.0 / 86400 is one minute. The difference cannot be
    // negative, since the end is noted after the first start.
    const double days = t.captured(1).toDouble() - i.captured(1).toDouble();
    QVERIFY2(days >= 0 && days < 60.0 / 86400, qPrintable(ini)); // within a minute
    QVERIFY(ini.contains("Sum_NormalWect_Width="));
    QVERIFY(!ini.contains("Backup"));
}

void TestShellMain::installed_firstStartMakesTheUserDataFolder()
{
    // The program folder as the package leaves it, and a user without data.
    const QString program = F->Path("usr/lib/motong-sum");
    const QString data = F->Path("home/.local/share/motong/001_Sum");
    // Only the program folder is made here. The data folder is left missing, so the program has to
    // create it along with its parents.
    QVERIFY(QDir().mkpath(program));
    TApp::SetExeDirOverride(program);
    TApp::SetDataDirOverride(data);
    {
        TMainForm form;
        QVERIFY(form.IsStartupSuccess);
        QVERIFY(QFile::exists(data + "/data.fdb"));
        QVERIFY(ShowAndActivate(form));
        form.close();
    }
    QVERIFY(ReadText(data + "/Options.ini").contains("\r\nLaunchCount=1\r\n"));
    // Hidden entries are listed as well, so a lock or temporary file left beside the program would
    // fail the test.
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestShellMain::firstTab_byLaunchCount_data()
{
    QTest::addColumn<int>("launchCount");
    QTest::addColumn<int>("lastModuleID");
    QTest::addColumn<int>("expected");

    // The rows give the rule: counts 0 to 2 open module 1 whatever came last, 10, 20 and 30 open
    // the home page 801, and the other counts return to the last module. The count is the one
    // saved before this run.
    QTest::newRow("first run") << 0 << 0 << 1;
    QTest::newRow("second run ignores last") << 1 << 3 << 1;
    QTest::newRow("third run") << 2 << 3 << 1;
    QTest::newRow("10 shows home") << 10 << 3 << 801;
    QTest::newRow("20 shows home") << 20 << 2 << 801;
    QTest::newRow("30 shows home") << 30 << 1 << 801;
    QTest::newRow("11 last module") << 11 << 3 << 3;
    QTest::newRow("5 last module") << 5 << 2 << 2;
    // No tab has module 4, so the last module cannot be reopened and the home page takes its
    // place.
    QTest::newRow("11 last module gone") << 11 << 4 << 801;
    QTest::newRow("3 last was home") << 3 << 801 << 801;
}

void TestShellMain::firstTab_byLaunchCount()
{
    QFETCH(int, launchCount);
    QFETCH(int, lastModuleID);
    QFETCH(int, expected);
    WriteText(F->Path("Options.ini"),
              QStringLiteral("[Main]\r\nLaunchCount=%1\r\nLastModuleID=%2\r\n")
                  .arg(launchCount)
                  .arg(lastModuleID)
                  .toUtf8());
    {
        TMainForm form;
        QVERIFY(form.IsStartupSuccess);
        QVERIFY(ShowAndActivate(form));
        QCOMPARE(form.frmTabs->GetActiveTabModuleID(), expected);
        QCOMPARE(Options->Main->LastModuleID, expected);
        // The home page is the one that hides the left panel, so the panel tells indirectly which
        // kind of page came up.
        QCOMPARE(MainFormInstance->GetLeftPanelVisible(), expected != 801);
        QVERIFY(ActivePage(form) != nullptr);
    }
    // The form is only destroyed here and not closed, so the count has to be saved on that path
    // too: a saved 10 becomes 11.
    QVERIFY(ReadText(F->Path("Options.ini"))
                .contains(QStringLiteral("LaunchCount=%1\r\n").arg(launchCount + 1)));
}

void TestShellMain::missingTemplate_endsStartup()
{
    // The folder lies under a file, so data.fdb can be neither found nor written.
    WriteText(F->Path("blocker"), "x");
    // A path that runs through an ordinary file fails for every user. Permission bits would not
    // do, since root may write regardless of them.
    TApp::SetExeDirOverride(F->Path("blocker/bin"));
    // The box opens inside the constructor, so its answer has to be queued before the form is
    // built.
    TMsgBoxSeam::SetNextAnswer(1);
    {
        TMainForm form;
        QVERIFY(!form.IsStartupSuccess);
        QVERIFY(!form.isVisible());
        QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
        QCOMPARE(TMsgBoxSeam::Shown().first().Text, QString("软件目录下没有data.fdb文件"));
        QCOMPARE(TMsgBoxSeam::Shown().first().Caption, QString(" ")); // a blank title bar
        QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Critical);
        form.close();
    }
    QCOMPARE(VarMan, nullptr);
    // A start that ended this early leaves no options behind.
    QVERIFY(!QFile::exists(F->Path("blocker/bin/Options.ini")));
}

void TestShellMain::unopenableDatabase_endsStartup()
{
    // The file exists and can be written but is no database, so the checks made in the constructor
    // pass and the failure comes from the engine.
    WriteText(F->Path("data.fdb"), QByteArray(4096, 'z'));
    WriteText(F->Path("Options.ini"), "[Main]\r\nLaunchCount=4\r\n");
    QStringList calls;
    // The list is declared outside the block, so the hook can still write to it while the form is
    // being destroyed.
    TShellHooks::Get().TryBackup_OnExit = [&calls]() { calls << "backup"; };
    {
        TMainForm form;
        QVERIFY(form.IsStartupSuccess); // the window may show; the engine loads then
        // The engine is loaded after the window shows, so this answer is needed only from here on.
        // The constructor ran without a box.
        TMsgBoxSeam::SetNextAnswer(1);
        form.show();
        QTRY_VERIFY(!form.FIsFirstActive);
        QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
        QCOMPARE(TMsgBoxSeam::Shown().first().Caption, QString("数据库连接失败"));
        QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Critical);
        // The window goes again, no page was created, and the run counts as not started.
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(!form.IsStartupSuccess);
        QVERIFY(form.MdiArea->subWindowList().isEmpty());
    }
    QVERIFY(calls.isEmpty()); // no backup of a database that never opened
    // A run that did not start changes nothing.
    QCOMPARE(ReadText(F->Path("Options.ini")), QString("[Main]\r\nLaunchCount=4\r\n"));
    // A database that cannot be read is left as it is; the program must not put a new one in its
    // place.
    QCOMPARE(QFileInfo(F->Path("data.fdb")).size(), 4096);
}

namespace {

// AFolder shown read-only at AMountPoint, as a write-protected stick shows
// its files: even root cannot write there.
struct TReadOnlyMount
{
    QString MountPoint;
    // Empty when both mount steps worked. The test skips itself with this text otherwise, for
    // example where the user may not mount.
    QString Error;
    TReadOnlyMount(const QString& AFolder, const QString& AMountPoint) : MountPoint(AMountPoint)
    {
        // Two steps are needed because a bind mount takes over the write mode of its source; the
        // remount then makes only this view read-only. The source folder stays writable.
        for (const QStringList& args : {QStringList{"--bind", AFolder, AMountPoint},
                                        QStringList{"-o", "remount,bind,ro", AMountPoint}}) {
            QProcess mount;
            mount.setProcessChannelMode(QProcess::MergedChannels);
            mount.start("mount", args);
            // waitForFinished() also returns false when the command could not be started, so a
            // system without mount ends up here too.
            if (!mount.waitForFinished(10000) || mount.exitCode() != 0) {
                Error = "cannot mount read-only here: " + QString::fromLocal8Bit(mount.readAll());
                return;
            }
        }
    }
    // Called whatever the constructor reached, because the first step may have worked when the
    // second failed. With nothing mounted, umount just reports an error. The folder has to be
    // unmounted before the temporary folder can be removed.
    ~TReadOnlyMount() { QProcess::execute("umount", {MountPoint}); }
};

} // namespace

void TestShellMain::portableFolderTurnedReadOnly_saysSoAndEndsStartup()
{
    const QString stick = F->Path("stick");
    QVERIFY(QDir().mkpath(stick));
    WriteText(stick + "/data.fdb", QByteArray(4096, 'z'));
    const QString mounted = F->Path("stick-ro");
    QVERIFY(QDir().mkpath(mounted));
    // Declared before the form, so the folder stays mounted until the form is gone.
    const TReadOnlyMount mount(stick, mounted);
    if (!mount.Error.isEmpty())
        QSKIP(qPrintable(mount.Error));
    TApp::SetExeDirOverride(mounted);
    TMsgBoxSeam::SetNextAnswer(1);
    {
        TMainForm form;
        // The file holds the same bytes as in the test of the unopenable database, but that one
        // got past the constructor. Here the missing right to write already ends the start, before
        // the engine is tried.
        QVERIFY(!form.IsStartupSuccess);
        QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
        QCOMPARE(TMsgBoxSeam::Shown().first().Caption, QString("数据库不能写入"));
        QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Critical);
        const QString text = TMsgBoxSeam::Shown().first().Text;
        QVERIFY2(text.startsWith("软件文件夹中的数据库不能写入：\r\n" + mounted), qPrintable(text));
        QVERIFY(text.contains("软件不会改用别的数据库"));
        form.close();
    }
    QCOMPARE(VarMan, nullptr);
    // The database is the only file there, so the run left nothing of its own behind.
    QCOMPARE(QDir(mounted).entryList(QDir::Files), QStringList{"data.fdb"});
}

void TestShellMain::closeDuringABackup_waitsForItThenBacksUp()
{
    QStringList calls;
    TShellHooks::Get().TryBackup_OnExit = [&calls]() { calls << "backup"; };
    // Connects the real wait from the backup code, because this test is about the close being put
    // off, while the backup itself is only recorded.
    TShellHooks::Get().WhenBackupsIdle = [](std::function<void()> AThen) {
        return TDatabaseBackupUtils::WhenIdle(std::move(AThen));
    };
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    {
        // A backup copies; its progress window lets the close through.
        const TBackupBusy copying;
        form.close();
        // close() has returned and the window is still there: the close was put off and not
        // carried out. The list is empty too, since a closing backup must not run beside the one
        // in progress.
        QVERIFY(form.isVisible());
        QVERIFY(calls.isEmpty());
    }
    // The busy marker went with the block. The test does not call close() again, so the close that
    // was put off has to go on by itself.
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(calls, QStringList{"backup"});
}

void TestShellMain::windowSize_fromConfigurationAndOptions()
{
    // The sizes are the framed window's, not its client area's.
    {
        TMainForm form;
        QVERIFY(form.IsStartupSuccess);
        QCOMPARE(form.minimumSize(), QSize(600, 500)); // MinSize=600x500
        QVERIFY(ShowAndActivate(form));
        // Guards the checks that follow: on a platform without frames both rectangles are equal,
        // and a mix-up of frame and client area would go unnoticed.
        QVERIFY(form.frameGeometry() != form.geometry()); // the platform draws a frame
        const QSize work = form.screen()->availableGeometry().size();
        QCOMPARE(form.frameGeometry(), QRect(TMainForm::CenteredPosition(work, QSize(800, 600)),
                                             QSize(800, 600))); // DefaultSize=800x600
    }
    // The first block saved its own position on leaving. It is removed so that the second start
    // sees only the numbers written here.
    QFile::remove(F->Path("Options.ini"));
    WriteText(F->Path("Options.ini"), "[FormPosition]\r\nSum_IsMaximized=0\r\n"
                                      "Sum_NormalWect_Left=10\r\nSum_NormalWect_Top=20\r\n"
                                      "Sum_NormalWect_Width=640\r\nSum_NormalWect_Height=520\r\n");
    {
        TMainForm form;
        QVERIFY(ShowAndActivate(form));
        QCOMPARE(form.frameGeometry(), QRect(10, 20, 640, 520));
        form.close();
    }
    // What is saved is the frame too, so the next start finds the same window.
    QVERIFY(ReadText(F->Path("Options.ini"))
                .contains("Sum_NormalWect_Left=10\r\nSum_NormalWect_Top=20\r\n"
                          "Sum_NormalWect_Width=640\r\nSum_NormalWect_Height=520"));
    // The two cases fix the rounding: (1366 - 801) / 2 is 282.5 and gives 282, (1367 - 800) / 2 is
    // 283.5 and gives 284, so a half goes to the even number. The top is 51 with 127 or 128 pixels
    // to spare, which puts the window above the middle.
    QCOMPARE(TMainForm::CenteredPosition(QSize(1366, 728), QSize(801, 601)), QPoint(282, 51));
    QCOMPARE(TMainForm::CenteredPosition(QSize(1367, 728), QSize(800, 600)), QPoint(284, 51));
}

void TestShellMain::secondCopy_stepsAside_data()
{
    QTest::addColumn<int>("others");    // windows of other copies already open
    QTest::addColumn<bool>("oneEnded"); // the first of them has ended since
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("alone") << 0 << false << QPoint(0, 0);
    QTest::newRow("one other copy") << 1 << false << QPoint(30, 30);
    QTest::newRow("two other copies") << 2 << false << QPoint(60, 60);
    // Ending the first copy frees number 0 while number 1 stays taken. The new window gets the
    // free number and opens at the saved place without an offset.
    QTest::newRow("the first copy ended") << 2 << true << QPoint(0, 0);
}

void TestShellMain::secondCopy_stepsAside()
{
    QFETCH(int, others);
    QFETCH(bool, oneEnded);
    QFETCH(QPoint, offset);
    WriteText(F->Path("Options.ini"), "[FormPosition]\r\nSum_IsMaximized=0\r\n"
                                      "Sum_NormalWect_Left=100\r\nSum_NormalWect_Top=50\r\n"
                                      "Sum_NormalWect_Width=640\r\nSum_NormalWect_Height=520\r\n");
    // A slot is held as long as its object lives. Pointers allow the first one to be destroyed
    // while the second stays.
    std::vector<std::unique_ptr<TxWindowSlot>> copies;
    for (int i = 0; i < others; ++i) {
        copies.push_back(std::make_unique<TxWindowSlot>(F->Dir.path()));
        // Numbers are given out from 0 upwards for one folder. The form takes the next free one
        // and moves by 30 pixels for each number, so two other copies put it at 160, 110.
        QCOMPARE(copies.back()->Take(), i);
    }
    if (oneEnded)
        copies.front().reset();
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    QCOMPARE(form.frameGeometry(), QRect(QPoint(100, 50) + offset, QSize(640, 520)));
}

void TestShellMain::fitOnWorkArea_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("work");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("fitted");
    const QSize min(500, 500);
    QTest::newRow("fits") << QRect(100, 50, 800, 600) << QSize(1366, 728) << min
                          << QRect(100, 50, 800, 600);
    // 800 by 600 at 150 % on a 1280 by 800 screen: centring put the top at -27.
    QTest::newRow("taller than the work area")
        << QRect(27, -27, 800, 600) << QSize(853, 533) << min << QRect(27, 0, 800, 533);
    QTest::newRow("wider and taller")
        << QRect(-50, -40, 1000, 700) << QSize(853, 533) << min << QRect(0, 0, 853, 533);
    // The size fits, so only the position changes: 1366 - 800 = 566 from the left and 728 - 600 =
    // 128 from the top.
    QTest::newRow("sticks out at the right and bottom")
        << QRect(700, 400, 800, 600) << QSize(1366, 728) << min << QRect(566, 128, 800, 600);
    // The minimum wins over the work area. The height of 600 would be cut to 480, but it stops at
    // 500 and the window reaches 20 pixels below. The left edge stays, since 10 + 800 is within
    // 853.
    QTest::newRow("minimum larger than the work area")
        << QRect(10, -20, 800, 600) << QSize(853, 480) << QSize(600, 500) << QRect(10, 0, 800, 500);
}

void TestShellMain::fitOnWorkArea()
{
    QFETCH(QRect, frame);
    QFETCH(QSize, work);
    QFETCH(QSize, minimum);
    QFETCH(QRect, fitted);
    QCOMPARE(TMainForm::FitOnWorkArea(frame, work, minimum), fitted);
}

void TestShellMain::kitletSizes_data()
{
    QTest::addColumn<QString>("minSize");
    QTest::addColumn<QString>("defaultSize");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("bounds");
    const QRect tiled(5, 5, 1356, 718); // a 1366 by 728 work area less 10
    const QRect kept(100, 50, 800, 600);
    QTest::newRow("shipped") << "600x500"
                             << "800x600" << QSize(600, 500) << kept;
    // The minimum is dropped as a whole although its height would do, and a default QSize comes
    // back, meaning no minimum. The default size is read all the same, with a capital X between
    // its numbers.
    QTest::newRow("min 400 ignored") << "400x600"
                                     << "800X600" << QSize() << kept;
    QTest::newRow("blanks and X") << ""
                                  << " 800 X 600 " << QSize() << kept;
    QTest::newRow("star") << ""
                          << "800*600" << QSize() << kept;
    QTest::newRow("Tiled") << ""
                           << "Tiled" << QSize() << tiled;
    QTest::newRow("tile lower case") << ""
                                     << "tile" << QSize() << tiled;
    QTest::newRow("empty") << ""
                           << "" << QSize() << tiled;
    // A size this small is not used; the window is tiled, the same as for an empty text.
    QTest::newRow("300 by 300") << ""
                                << "300x300" << QSize() << tiled;
    // The two texts are judged separately: the minimum is taken although the default size cannot
    // be split into two numbers.
    QTest::newRow("no separator") << "700x700"
                                  << "800600" << QSize(700, 700) << tiled;
}

void TestShellMain::kitletSizes()
{
    QFETCH(QString, minSize);
    QFETCH(QString, defaultSize);
    QFETCH(QSize, minimum);
    QFETCH(QRect, bounds);
    // Starts with a value that no row expects, so a function that left the output untouched would
    // fail on the rows without a minimum.
    QSize gotMinimum(1, 1);
    QRect gotBounds;
    // The window's present rectangle is 812 by 591, unlike any expected size. The rows that keep
    // its place must therefore take the position from it and the 800 by 600 from the text.
    TMainForm::KitletSizes(minSize, defaultSize, QSize(1366, 728), QRect(100, 50, 812, 591),
                           gotMinimum, gotBounds);
    QCOMPARE(gotMinimum, minimum);
    QCOMPARE(gotBounds, bounds);
}

void TestShellMain::tabs_doubleClickClosesExceptHome()
{
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    QTabBar* bar = form.frmTabs->TabControl1;

    // The home tab is made active by one click first, so the double click below has nothing left
    // to change.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QCOMPARE(form.frmTabs->GetActiveTabModuleID(), 801);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QCOMPARE(bar->count(), 4);
    QCOMPARE(form.frmTabs->GetActiveTabModuleID(), 801);

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    // A QPointer turns null when the page is deleted. Qt removes sub-windows later through the
    // event loop, so the test waits for that below.
    QPointer<QWidget> page2 = ActivePage(form);
    QVERIFY(qobject_cast<TListPage*>(page2));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QCOMPARE(TabCaptions(form.frmTabs), (QStringList{"首页", "数字求和", "金额求和"}));
    QCOMPARE(form.frmTabs->GetActiveTabModuleID(), 1); // the tab to its left
    QTRY_VERIFY(page2.isNull());
    QTRY_VERIFY(qobject_cast<TMemoPage*>(ActivePage(form)));

    // The tab comes back through SetActiveTabModuleID, in module order.
    form.frmTabs->SetActiveTabModuleID(2);
    // The tab comes back behind 金额求和 and not in its former third place.
    QCOMPARE(TabCaptions(form.frmTabs), (QStringList{"首页", "数字求和", "金额求和", "单列求和"}));
    // The earlier page was deleted, so this is a new one of the same class.
    QVERIFY(qobject_cast<TListPage*>(ActivePage(form)));
}

void TestShellMain::tabs_reuseTheirPages()
{
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    TFrameTabs* tabs = form.frmTabs;
    tabs->SetActiveTabModuleID(2);
    QWidget* sum2 = ActivePage(form);
    tabs->SetActiveTabModuleID(3);
    tabs->SetActiveTabModuleID(801);
    QVERIFY(!MainFormInstance->GetLeftPanelVisible());
    tabs->SetActiveTabModuleID(2);
    // The same pointer as before, so going to other tabs and back keeps the page and whatever was
    // typed in it.
    QCOMPARE(ActivePage(form), sum2);
    QCOMPARE(App->LastModuleForm.data(), sum2);
    // One page for each of the four modules visited, module 1 from the start included. Returning
    // to module 2 added none.
    QCOMPARE(form.MdiArea->subWindowList().size(), 4);
    QCOMPARE(Options->Main->LastModuleID, 2);
}

void TestShellMain::tabs_ctrlTabMovesTabAndPageTogether_data()
{
    // keys: ">" is Ctrl+Tab, "<" is Ctrl+Shift+Tab, "W" is Ctrl+W (must not
    // close a page behind the tab bar's back).
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("expected");
    // The tabs stand in the order 801, 1, 2, 3, so the step after 3 goes to 801 and the step
    // before 801 goes to 3.
    QTest::newRow("next") << 1 << ">" << 2;
    QTest::newRow("next twice") << 1 << ">>" << 3;
    QTest::newRow("next wraps to home") << 3 << ">" << 801;
    QTest::newRow("home to first page") << 801 << ">" << 1;
    QTest::newRow("previous") << 2 << "<" << 1;
    QTest::newRow("previous wraps") << 801 << "<" << 3;
    QTest::newRow("there and back") << 1 << ">><" << 2;
    // Four steps over four tabs: 1, 2, 3, 801 and 1 again.
    QTest::newRow("full round") << 1 << ">>>>" << 1;
    // Ctrl+W leaves module 2 where it is, so the following step lands on 3.
    QTest::newRow("ctrl+w closes nothing") << 2 << "W>" << 3;
}

void TestShellMain::tabs_ctrlTabMovesTabAndPageTogether()
{
    QFETCH(int, start);
    QFETCH(QString, keys);
    QFETCH(int, expected);
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    // Every page exists, so the page host has something to cycle through.
    for (int id : {1, 2, 3, 801})
        form.frmTabs->SetActiveTabModuleID(id);
    form.frmTabs->SetActiveTabModuleID(start);
    // The focus sits in the page, where the user types.
    auto* edit = new QLineEdit(ActivePage(form));
    // The field is a child of the page and goes with it. It is there because a widget with the
    // focus gets the keys first and could keep them from the window.
    edit->show();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    // The keys are sent to the window and not to a widget, so they take the way of real key
    // presses through shortcuts and the focus. Qt reports Tab with Shift as Key_Backtab, hence the
    // different key for going back.
    for (const QChar k : keys) {
        if (k == '>')
            QTest::keyClick(form.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
        else if (k == '<')
            QTest::keyClick(form.windowHandle(), Qt::Key_Backtab,
                            Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(form.windowHandle(), Qt::Key_W, Qt::ControlModifier);
        QTest::qWait(20);
        // Compared after each key, because a tab and page that drifted apart on the way could
        // agree again at the end.
        VerifyTabAndPageAgree(form);
    }
    QCOMPARE(form.frmTabs->GetActiveTabModuleID(), expected);
    QCOMPARE(form.frmTabs->GetTabCount(), 4);
    // As many pages as tabs, so no page was closed while its tab stayed.
    QCOMPARE(form.MdiArea->subWindowList().size(), 4);
}

void TestShellMain::tabs_doubleClickClosesTheClickedTabsPage()
{
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    QTabBar* bar = form.frmTabs->TabControl1;
    form.frmTabs->SetActiveTabModuleID(3);
    QPointer<QWidget> page3 = ActivePage(form);
    form.frmTabs->SetActiveTabModuleID(2);
    QPointer<QWidget> page2 = ActivePage(form);
    QVERIFY(qobject_cast<TListPage*>(page2) && qobject_cast<TMoneyPage*>(page3));
    // Whatever the page host shows, the double click closes the page of the
    // tab under the pointer.
    form.MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(page3->parentWidget()));
    // Tab and page now disagree on purpose: the tab bar is on module 2 while the page host shows
    // module 3. Closing whatever page is active would remove the wrong one.
    QCOMPARE(ActivePage(form), page3.data());

    // Index 2 is the tab of module 2, after the home page and 数字求和.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QTRY_VERIFY(page2.isNull());
    QVERIFY(!page3.isNull());
    QCOMPARE(TabCaptions(form.frmTabs), (QStringList{"首页", "数字求和", "金额求和"}));
    VerifyTabAndPageAgree(form);
    QCOMPARE(form.frmTabs->GetActiveTabModuleID(), 1);
    // Three pages had been opened, module 1 at the start and then 3 and 2. The home page never
    // was, so closing one leaves two.
    QTRY_COMPARE(form.MdiArea->subWindowList().size(), 2); // 数字求和 and 金额求和
}

void TestShellMain::leftTree_contentAndNeverCollapses()
{
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    auto* tree = form.layoutLeft->findChild<QTreeWidget*>("tvMenu");
    QVERIFY(tree);
    // Child rows are written with two leading blanks, so one flat list checks the texts, their
    // order and their level. The empty entry is the spacer between the groups.
    QStringList rows;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        rows << QString((*it)->parent() ? "  " : "") + (*it)->text(0);
    QCOMPARE(rows, (QStringList{"历史记录", "  历史记录", "", "帮助说明", "  使用说明"}));
    QTreeWidgetItem* group = tree->topLevelItem(0);
    // The group has to be open again as soon as setExpanded() returns; there is no wait in
    // between.
    group->setExpanded(false);
    QVERIFY(group->isExpanded());
    QVERIFY(!tree->rootIsDecorated());
    QCOMPARE(tree->indentation(), 19);
}

void TestShellMain::leftTree_fivePixelClickRule()
{
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    auto* tree = form.layoutLeft->findChild<QTreeWidget*>("tvMenu");
    QTreeWidgetItem* readme = NodeByText(tree, "使用说明");
    QVERIFY(readme);
    const QRect r = tree->visualItemRect(readme);
    // The point is 12 pixels into the row, on the text, since a click beside the text does
    // nothing.
    const QPoint down(r.left() + 12, r.center().y());
    QWidget* vp = tree->viewport();

    // Press and release are sent apart so that their positions can differ. A move of 5 pixels
    // along either axis no longer counts as a click.
    QTest::mousePress(vp, Qt::LeftButton, {}, down);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, down + QPoint(5, 0));
    QTest::mousePress(vp, Qt::LeftButton, {}, down);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, down + QPoint(0, -5));
    // A command may run only after the release has been handled, so the test gives it time before
    // it claims that nothing was opened.
    QTest::qWait(100);
    QVERIFY(F->OpenedUrls.isEmpty());

    // Four pixels on both axes still count. The straight distance is about 5.7, so the limit
    // applies to each axis separately.
    QTest::mousePress(vp, Qt::LeftButton, {}, down);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, down + QPoint(4, 4));
    QTRY_COMPARE(F->OpenedUrls,
                 QStringList{"https://www.motong.example/Home/Kitlets?AppIDName=001_Sum"});
    QVERIFY(tree->selectedItems().isEmpty()); // cleared after the click

    // The spacer row and the empty space right of a text do nothing.
    QTreeWidgetItem* spacer = tree->topLevelItem(1);
    const QRect sr = tree->visualItemRect(spacer);
    QTest::mouseClick(vp, Qt::LeftButton, {}, sr.center());
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(r.right() - 2, r.center().y()));
    QTest::qWait(100);
    // The one address is from the valid click above; the two clicks since then added none.
    QCOMPARE(F->OpenedUrls.size(), 1);
}

void TestShellMain::leftTree_historyNodeRunsItsCommand()
{
    int shown = 0;
    // Declared ahead of the hook, which holds a reference to it. It gets its value once the form
    // exists, before the click that runs the hook.
    QTreeWidget* tree = nullptr;
    bool selectedWhileShown = false;
    TShellHooks::Get().ShowSumHistory = [&](QWidget*) {
        ++shown;
        // The history window is modal: no selection bar behind it.
        selectedWhileShown = !tree->selectedItems().isEmpty();
    };
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    tree = form.layoutLeft->findChild<QTreeWidget*>("tvMenu");
    QTreeWidgetItem* group = NodeByText(tree, "历史记录", 0);
    QTreeWidgetItem* history = NodeByText(tree, "历史记录", 1);
    QVERIFY(group && history && history->parent() == group);
    // The point lies on the text of the group title, so what is tested is the missing command and
    // not a click beside the text.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(group).topLeft() + QPoint(12, 4));
    QTest::qWait(100);
    QCOMPARE(shown, 0); // a group title has no command
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(history).topLeft() + QPoint(12, 4));
    QTRY_COMPARE(shown, 1);
    QVERIFY(!selectedWhileShown);
}

void TestShellMain::leftTree_readmeWithoutBrowser_data()
{
    // "seam": the opener answers at once; otherwise the desktop's opener runs
    // an xdg-open (here a script) that ends with that exit status.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("told");
    QTest::newRow("no browser") << "seam" << 1 << true;
    QTest::newRow("xdg-open finds no browser") << "xdg-open" << 3 << true;
    QTest::newRow("xdg-open opens it") << "xdg-open" << 0 << false;
}

void TestShellMain::leftTree_readmeWithoutBrowser()
{
    QFETCH(QString, opener);
    QFETCH(int, exitCode);
    QFETCH(bool, told);
    const QString url = "https://www.motong.example/Home/Kitlets?AppIDName=001_Sum";
    const QByteArray path = qgetenv("PATH");
    // The search path belongs to the whole process. The guard puts it back on each way out,
    // including the early return and failed checks, or later tests would find the script.
    auto restorePath = qScopeGuard([path]() { qputenv("PATH", path); });
    if (opener == "seam") {
        F->BrowserInstalled = false;
    } else {
        QVERIFY(QDir().mkpath(F->Path("bin")));
        // The script stands in for the desktop's opener: it writes the address it was given to
        // asked.txt and ends with the status of this row.
        WriteText(F->Path("bin/xdg-open"),
                  QStringLiteral("#!/bin/sh\necho \"$1\" > \"%1\"\nexit %2\n")
                      .arg(F->Path("asked.txt"))
                      .arg(exitCode)
                      .toUtf8());
        // The shell has to read the script as well as run it, so both rights are set for the
        // owner.
        QFile::setPermissions(F->Path("bin/xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
        // The test's folder goes to the front, so its xdg-open is found ahead of an installed one,
        // while the rest of the path still serves the shell.
        qputenv("PATH", QFile::encodeName(F->Path("bin")) + ":" + path);
        // Takes out the replacement that records addresses, so the real way through xdg-open is
        // used.
        TxWin::SetShellSeam(nullptr);
    }
    // A known text in the clipboard shows later whether it was replaced by the address or left
    // alone.
    QGuiApplication::clipboard()->setText("before");
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    auto* tree = form.layoutLeft->findChild<QTreeWidget*>("tvMenu");
    if (told)
        TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(NodeByText(tree, "使用说明")).topLeft() + QPoint(24, 4));
    if (opener == "seam")
        QTRY_COMPARE(F->OpenedUrls, QStringList{url});
    else
        QTRY_COMPARE(ReadText(F->Path("asked.txt")).trimmed(), url);
    // A successful opening must leave no trace. The wait matters, since a failure would be
    // reported only after the script has ended.
    if (!told) {
        QTest::qWait(300); // the exit status has arrived
        QVERIFY(TMsgBoxSeam::Shown().isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        return;
    }
    QTRY_COMPARE(TMsgBoxSeam::Shown().size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), url);
    const TMsgBoxSeam::TShown& shown = TMsgBoxSeam::Shown().first();
    QCOMPARE(shown.Text, "没有找到可以打开网址的浏览器。\r\n\r\n"
                         "网址已复制到剪贴板，请粘贴到浏览器中打开：\r\n" +
                             url);
    QCOMPARE(shown.Caption, QString("打开网址"));
    QCOMPARE(shown.Icon, QMessageBox::Information);
}

void TestShellMain::leftTree_noRowStaysSelected_data()
{
    // Where the pointer goes, as a node's text (empty: the spacer row, "-":
    // below the last row) and an offset from that row's left edge.
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("dx");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("spacer row") << "" << 40 << false << Qt::LeftButton;
    QTest::newRow("spacer row, left edge") << "" << 3 << false << Qt::LeftButton;
    QTest::newRow("spacer row, double") << "" << 40 << true << Qt::LeftButton;
    QTest::newRow("blank space below") << "-" << 40 << false << Qt::LeftButton;
    QTest::newRow("right of a text") << "帮助说明" << 120 << false << Qt::LeftButton;
    QTest::newRow("right of a text, double") << "帮助说明" << 120 << true << Qt::LeftButton;
    QTest::newRow("group title") << "帮助说明" << 12 << false << Qt::LeftButton;
    QTest::newRow("group title, double") << "帮助说明" << 12 << true << Qt::LeftButton;
    QTest::newRow("command node") << "使用说明" << 24 << false << Qt::LeftButton;
    QTest::newRow("command node, double") << "使用说明" << 24 << true << Qt::LeftButton;
    QTest::newRow("spacer row, right button") << "" << 40 << false << Qt::RightButton;
    QTest::newRow("command node, right button") << "使用说明" << 24 << false << Qt::RightButton;
}

void TestShellMain::leftTree_noRowStaysSelected()
{
    QFETCH(QString, node);
    QFETCH(int, dx);
    QFETCH(bool, doubleClick);
    QFETCH(Qt::MouseButton, button);
    TMainForm form;
    QVERIFY(ShowAndActivate(form));
    auto* tree = form.layoutLeft->findChild<QTreeWidget*>("tvMenu");
    QVERIFY(tree);
    QRect row;
    // Three row heights below the last node. The two checks make sure that the point is still
    // inside the view and on no node, so the row tests blank space and not a place outside the
    // tree.
    if (node == "-") {
        const QRect last = tree->visualItemRect(NodeByText(tree, "使用说明"));
        row = last.translated(0, 3 * last.height());
        QVERIFY(row.bottom() < tree->viewport()->height());
        QCOMPARE(tree->itemAt(row.center()), nullptr);
    } else {
        QTreeWidgetItem* item = node.isEmpty() ? tree->topLevelItem(1) : NodeByText(tree, node);
        // For the spacer both texts are empty, so this also confirms that the second top-level
        // item is the spacer.
        QVERIFY(item && item->text(0) == node);
        row = tree->visualItemRect(item);
    }
    const QPoint at(row.left() + dx, row.center().y());
    QWidget* vp = tree->viewport();
    QTest::mouseClick(vp, button, {}, at);
    // The double click follows a single one, so more than one press and release reaches the node.
    // The number of opened addresses below must still be one.
    if (doubleClick)
        QTest::mouseDClick(vp, button, {}, at);
    QTest::qWait(50);
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    QVERIFY2(selected.isEmpty(), selected.isEmpty() ? ""
                                                    : qPrintable("\"" + selected.first()->text(0) +
                                                                 "\" stays selected"));
    // The selection model is asked as well, since it is what the view paints from.
    QVERIFY(!tree->selectionModel()->hasSelection());
    // A command hit with the left button still runs: once, also for a double click.
    const bool runs = node == "使用说明" && button == Qt::LeftButton;
    QCOMPARE(F->OpenedUrls.size(), runs ? 1 : 0);
}

void TestShellMain::startForm_whenThereAreNoTabs_data()
{
    QTest::addColumn<QString>("startForm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("formClass");
    QTest::newRow("empty") << "  "
                           << "StartForm=空，请配置"
                           << "";
    // The blanks around the name are gone in the message, so the name is trimmed before it is
    // looked up and reported.
    QTest::newRow("unknown") << " FormNobody "
                             << "StartForm=FormNobody，找不到匹配的窗口类"
                             << "";
    // The name is not the page's class with its T left off, so the lookup has to know this name as
    // well as the class names.
    QTest::newRow("name without T") << "FormSum2"
                                    << ""
                                    << "TListPage";
    QTest::newRow("full class name") << "TMoneyPage"
                                     << ""
                                     << "TMoneyPage";
}

void TestShellMain::startForm_whenThereAreNoTabs()
{
    QFETCH(QString, startForm);
    QFETCH(QString, message);
    QFETCH(QString, formClass);
    TMainForm form;
    QVERIFY(form.IsStartupSuccess);
    {
        // With signals on, taking away tabs would switch modules and open pages, and the start
        // form would no longer be what decides the first page.
        const QSignalBlocker quiet(form.frmTabs->TabControl1); // a kitlet without tabs
        while (form.frmTabs->GetTabCount() > 0)
            form.frmTabs->TabControl1->removeTab(0);
    }
    // The configuration exists once the form is built, and the start form is opened on the first
    // activation. The name has to be changed between the two.
    CurrentKitletConfig->StartForm = startForm;
    if (!message.isEmpty())
        TMsgBoxSeam::SetNextAnswer(1);
    QVERIFY(ShowAndActivate(form));
    if (message.isEmpty()) {
        QVERIFY(TMsgBoxSeam::Shown().isEmpty());
        QVERIFY(ActivePage(form));
        QCOMPARE(QString(ActivePage(form)->metaObject()->className()), formClass);
    } else {
        QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
        QCOMPARE(TMsgBoxSeam::Shown().first().Text, message);
        QCOMPARE(TMsgBoxSeam::Shown().first().Caption, QString("001_Sum_求和计算器"));
        QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Critical);
        QCOMPARE(ActivePage(form), nullptr);
    }
}

void TestShellMain::releaseFolderVersionCheck_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("warns");
    // The file name carries another version, but the folder is not Version/Bin, so nothing is
    // compared.
    QTest::newRow("not a release folder") << "/home/u/build/Kitlets_001_Sum_1.0.4.exe"
                                          << "1.0.5" << false;
    QTest::newRow("matching") << "/x/Version/Bin/Kitlets_001_Sum_1.0.5.exe"
                              << "1.0.5" << false;
    // Backslashes, other case and underscores between the numbers are all accepted: 1_0_5 counts
    // as 1.0.5.
    QTest::newRow("matching with _") << "C:\\x\\version\\bin\\kitlets_001_sum_1_0_5.exe"
                                     << "1.0.5" << false;
    QTest::newRow("file differs") << "/x/Version/Bin/Kitlets_001_Sum_1.0.4.exe"
                                  << "1.0.5" << true;
    QTest::newRow("test build") << "/x/Version/Bin/Kitlets_Test.exe"
                                << "1.0.5" << false;
    // The name does not begin with this program's prefix, so its version number belongs to
    // something else and is not judged.
    QTest::newRow("other prefix") << "/x/Version/Bin/Kitlets_002_Money_1.0.4.exe"
                                  << "1.0.5" << false;
}

void TestShellMain::releaseFolderVersionCheck()
{
    QFETCH(QString, path);
    QFETCH(QString, version);
    QFETCH(bool, warns);
    const QString text =
        TMainForm::ReleaseVersionMismatch(path, "001_Sum", version, "1.0.5", "1.0.5");
    QCOMPARE(!text.isEmpty(), warns);
    // The versions are compared without their dots, 104 against 105, and the message shows both
    // forms. The line breaks appear as the literal characters #13#10.
    if (warns)
        QCOMPARE(text, QString("版本号不一致，请修正。#13#10#13#10"
                               "文件名 ：104  --- Kitlets_001_Sum_1.0.4.exe#13#10"
                               "版本号 ：105  --- 1.0.5#13#10"
                               "Build  ：105  --- 1.0.5#13#10"
                               "Product：105  --- 1.0.5"));
}

void TestShellMain::closing_backsUpThenRecordsWindow()
{
    QStringList calls;
    // Both hooks write to one list, so it shows their order as well as their number.
    TShellHooks::Get().TryBackup_OnExit = [&calls]() { calls << "backup"; };
    TShellHooks::Get().TryDeleteExpiredBakFiles = [&calls]() { calls << "expire"; };
    {
        TMainForm form;
        QVERIFY(ShowAndActivate(form));
        form.move(12, 34);
        // resize() sets the client area while the saved size is the frame's. What the frame adds
        // is measured first and taken off, so the framed window becomes 700 by 520.
        const QSize frame = form.frameGeometry().size() - form.size();
        form.resize(QSize(700, 520) - frame); // a frame of 700 by 520
        // The noted rectangle follows the window through events, so the test waits for it before
        // closing; otherwise the old size could be saved.
        QTRY_COMPARE(Options->MainFormPosition->NormalWect.Width, 700);
        QVERIFY(form.close());
        QCOMPARE(calls, (QStringList{"backup", "expire"}));
        QCOMPARE(Options->MainFormPosition->NormalWect, (TWect{12, 34, 700, 520}));
    }
    const QString ini = ReadText(F->Path("Options.ini"));
    QVERIFY(ini.contains("Sum_NormalWect_Left=12\r\nSum_NormalWect_Top=34\r\n"
                         "Sum_NormalWect_Width=700\r\nSum_NormalWect_Height=520"));
    // Still two after the form is destroyed, so the destructor does not repeat what the close has
    // done.
    QCOMPARE(calls.size(), 2);
}

void TestShellMain::versionCheck_2000msAfterFirstActivation()
{
    QElapsedTimer clock;
    qint64 at = -1;
    TShellHooks::Get().UpdateAuto = [&]() { at = clock.elapsed(); };
    TMainForm form;
    QVERIFY(form.IsStartupSuccess);
    // Started after construction and just before the window shows, because the delay counts from
    // the first activation and the time to build the form must not be included.
    clock.start();
    QVERIFY(ShowAndActivate(form));
    QVERIFY(form.TimerCheckNewVersion->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(at >= 0, 5000);
    // Qt's ordinary timers may be off by five percent, which is 100 of the 2000 milliseconds, so a
    // little early is accepted.
    QVERIFY2(at >= 1900, qPrintable(QString::number(at)));
    QVERIFY(!form.TimerCheckNewVersion->isActive()); // it fires once
}

void TestShellMain::replacementStep_withoutMasterEndsAtOnce()
{
    // Folder and file name together are what make the executable act as the replacement step, so a
    // copy under that name is enough to start this mode.
    const QString dir = F->Path("_TempUpdate");
    QVERIFY(QDir().mkpath(dir));
    const QString exe = dir + "/_Main";
    QVERIFY(QFile::copy(KITLET_MAIN_EXE, exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // An inherited value would send the process to another folder, and the checks on the copy's
    // own folder would prove nothing.
    env.remove("KITLET_EXE_DIR");
    p.setProcessEnvironment(env);
    // No argument names the master program, so there is nothing to replace and the process has to
    // end by itself.
    p.start(exe, {});
    QVERIFY(p.waitForStarted(10000));
    const bool ended = p.waitForFinished(30000);
    // A process that hangs is killed before the check that reports it, since a failed check leaves
    // the function at once.
    if (!ended)
        p.kill();
    QVERIFY(ended);
    QCOMPARE(p.exitCode(), 0);
    // Neither file was made, so the step ended before the ordinary start with its database and
    // options.
    QVERIFY(!QFile::exists(dir + "/data.fdb"));
    QVERIFY(!QFile::exists(dir + "/Options.ini"));
}

void TestShellMain::terminateSignal_endsRunInOrder()
{
    // Drive D: of the close backup lies in the test's folder.
    WriteText(F->Path("Options.ini"), "[Drives]\r\nD=" + F->Path("disk_d").toUtf8() + "\r\n");
    QVERIFY(QDir().mkpath(F->Path("disk_d"))); // the drive is there
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Lets the built executable work in the test's folder, so it neither reads nor writes beside
    // itself.
    env.insert("KITLET_EXE_DIR", F->Dir.path());
    env.insert("KITLET_STARTUP_TRACE", "1");
    p.setProcessEnvironment(env);
    p.start(KITLET_MAIN_EXE, {});
    QVERIFY(p.waitForStarted(10000));
    // Started once the window shows with its page (the start-up trace says so).
    QByteArray trace;
    // Output arrives in pieces, so it is collected over the calls and searched as a whole. If the
    // line does not come within 30 seconds, what was collected becomes the failure message.
    QVERIFY2(QTest::qWaitFor(
                 [&p, &trace]() {
                     trace += p.readAllStandardError();
                     return trace.contains("main window painted with its page");
                 },
                 30000),
             trace.constData());
    QVERIFY(QFile::exists(F->Path("data.fdb")));
    QCOMPARE(p.state(), QProcess::Running);
    // On Unix this sends SIGTERM, as a session does when it ends. The program has to catch it and
    // close in the usual way.
    p.terminate();
    const bool ended = p.waitForFinished(20000);
    if (!ended)
        p.kill();
    QVERIFY(ended);
    // A process ended by the signal itself would count as a crash. A normal exit with code 0 shows
    // that the program left through its own end.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(ReadText(F->Path("Options.ini")).contains("\r\nLaunchCount=1\r\n"));
    // The map stays as the user wrote it, and the close left its backup there.
    QVERIFY(ReadText(F->Path("Options.ini")).startsWith("[Drives]\r\nD="));
    // The backup is searched for in all folders below, so the test does not depend on how they are
    // divided.
    QDirIterator it(F->Path("disk_d/我的数据库备份/墨桐(求和计算器)数据库备份"),
                    {"*退出时备份.bak"}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(it.hasNext());
}

void TestShellMain::startupTrace_onlyWhenAsked_data()
{
    QTest::addColumn<bool>("asked");
    QTest::newRow("KITLET_STARTUP_TRACE set") << true;
    QTest::newRow("not set") << false;
}

void TestShellMain::startupTrace_onlyWhenAsked()
{
    QFETCH(bool, asked);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KITLET_EXE_DIR", F->Dir.path());
    // Removed first, because the environment is copied from the process that runs the tests and
    // may hold the variable already.
    env.remove("KITLET_STARTUP_TRACE");
    WriteText(F->Path("Options.ini"), "[Drives]\r\nD=" + F->Path("disk_d").toUtf8() + "\r\n");
    QVERIFY(QDir().mkpath(F->Path("disk_d"))); // the drive is there
    if (asked)
        env.insert("KITLET_STARTUP_TRACE", "1");
    p.setProcessEnvironment(env);
    p.start(KITLET_MAIN_EXE, {});
    QVERIFY(p.waitForStarted(10000));
    QByteArray err;
    const auto painted = [&]() {
        err += p.readAllStandardError();
        return err.contains("painted with its page");
    };
    if (asked) {
        QVERIFY2(QTest::qWaitFor(painted, 30000), err.constData());
    } else {
        // Without a trace nothing tells when the start is complete. The database file is the first
        // sign, and the two seconds after it leave time for lines that must not come.
        QVERIFY(QTest::qWaitFor([this]() { return QFile::exists(F->Path("data.fdb")); }, 30000));
        QTest::qWait(2000);
    }
    p.terminate();
    QVERIFY(p.waitForFinished(20000));
    // The rest is read after the process has ended, so lines written during the close are judged
    // too.
    err += p.readAllStandardError();
    // Other messages on the error output, such as warnings from Qt, are left out by the word that
    // trace lines carry.
    const QStringList lines = QString::fromUtf8(err).split('\n').filter("startup-trace");
    if (!asked) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
        return;
    }
    // Every step once, in start-up order, at growing times since the process
    // started; the window is painted before the database engine loads.
    const QStringList steps{"main entered",
                            "application object",
                            "style and fonts",
                            "kitlet configuration",
                            "frames",
                            "main window shown",
                            "left tree",
                            "main window first painted",
                            "database engine attached",
                            "database opened",
                            "first page",
                            "main window painted with its page"};
    // Three parts are captured: the time since the process started, the time since the line
    // before, and the name of the step.
    QRegularExpression line("^startup-trace +([0-9.]+) ms +\\+([0-9.]+) ms  (.+)$");
    double previous = 0;
    int next = 0;
    for (const QString& l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        const double at = m.captured(1).toDouble();
        QVERIFY2(at >= previous && at < 60000, qPrintable(l));
        // The second figure is the time since the step before (rounded to 0.1 ms).
        QVERIFY2(qAbs(m.captured(2).toDouble() - (at - previous)) < 0.15, qPrintable(l));
        previous = at;
        // Moves on only when the line begins with the step expected next. Further lines in between
        // are allowed, but a missing or misplaced step stops the count, and the comparison after
        // the loop fails.
        if (next < steps.size() && m.captured(3).startsWith(steps.at(next)))
            ++next;
    }
    QCOMPARE(next, steps.size());
}

void TestShellMain::replacementStep_arguments_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isMainExe");
    QTest::newRow("linux") << "/opt/kitlet/_TempUpdate/_Main" << true;
    // Backslashes, other case and the .EXE ending make no difference, so one rule serves both ways
    // of writing a path.
    QTest::newRow("windows style, other case") << "C:\\Kitlet\\_tempupdate\\_main.EXE" << true;
    QTest::newRow("master") << "/opt/kitlet/Kitlets_001_Sum" << false;
    // The file name alone is not enough; it has to lie in the _TempUpdate folder.
    QTest::newRow("not in the folder") << "/opt/kitlet/_Main" << false;
}

void TestShellMain::replacementStep_arguments()
{
    QFETCH(QString, path);
    QFETCH(bool, isMainExe);
    QCOMPARE(TxFlashUpdateForCommon::Is_MainExe(path), isMainExe);
    QCOMPARE(TxFlashUpdateForMain::GetMasterFileName({"MasterExeName=Kitlets_001_Sum"}),
             QString("Kitlets_001_Sum"));
    QCOMPARE(TxFlashUpdateForMain::GetMasterFileName({}), QString());
    // Only the first argument is looked at. The right text in second place gives an empty name,
    // the same as no argument.
    QCOMPARE(TxFlashUpdateForMain::GetMasterFileName({"other", "MasterExeName=x"}), QString());
    // Only a plain file name: nothing outside the program's folder.
    for (const char* outside : {"MasterExeName=../x", "MasterExeName=/usr/bin/x",
                                "MasterExeName=a\\..\\x", "MasterExeName=.."})
        QCOMPARE(TxFlashUpdateForMain::GetMasterFileName({outside}), QString());
}

QTEST_MAIN(TestShellMain)
#include "tst_shell_main.moc"
