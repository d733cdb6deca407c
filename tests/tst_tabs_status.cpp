// The tab bar and its modules, the left tree's items, the program-wide object
// owner, the shell factory and the status bar.

#include "appcore/app_context.h"
#include "appcore/kitlet_config.h"
#include "desktop/web_browser_version.h"
#include "gui_test_base.h"
#include "shell/about/dlg_about.h"
#include "shell/about/form_about.h"
#include "shell/frames/frame_general_menu_tree.h"
#include "shell/frames/frame_status_bar.h"
#include "shell/frames/frame_tabs.h"
#include "shell/right_timer.h"
#include "shell/shell.h"
#include "util/clock.h"
#include "util/msg_seam.h"
#include "widgets/base_dlg_ok_cancel.h"
#include "widgets/class_registry.h"
#include "widgets/frame_factory.h"
#include "widgets/hint_panel.h"
#include "widgets/link_labels.h"
#include "widgets/procedure.h"

#include <QAccessible>
#include <QClipboard>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

// Drives the shell's widgets directly and compares what they show: tool button geometry, tab lines
// and the tabs built from them, tree node text, status panels and the clock. Slots with a matching
// _data slot run once per row, the rest build one scenario by hand. The widgets live on the stack
// of the slot that uses them, so the slots share little beyond the class registration done in
// initTestCase. Checks on geometry or painting first show the widget, and where needed wait for
// exposure, because layout is settled only then.
class TestTabsStatus : public TGuiTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() override
    {
        // Qt Test calls this once, before the first test slot. The base set-up runs first, then
        // the classes are registered, so later slots can look them up by name.
        TGuiTestBase::initTestCase();
        TShellClasses::RegisterAll();
    }

    // Qt Test pairs the two by name: it runs toolBar_buttonMargins once for each row of
    // toolBar_buttonMargins_data. Renaming only one of a pair leaves the QFETCH calls without
    // data.
    void toolBar_buttonMargins_data();
    void toolBar_buttonMargins();
    void tabLines_data();
    void tabLines();
    void tabs_hiddenModuleAddedLater();
    void tabs_carryTheirOwnModule();
    void tabs_selectedTabJoinsThePage();
    void menuTree_nodeTextFollowsItsItem();
    void tabs_sizeForDpi_data();
    void tabs_sizeForDpi();
    void tabColor_data();
    void tabColor();
    void varMan_freesInReverseOrder();
    void shellFactory_picksRegisteredClass();
    void statusBar_panels_data();
    void statusBar_panels();
    void statusBar_middleTakesTheRest();
    void statusBar_clockAndLink();
    void statusBar_readerHearsWhatItShows();
};

// ---- tabs ----------------------------------------------------------------------------

void TestTabsStatus::toolBar_buttonMargins_data()
{
    // Two left-aligned buttons, a stretch, two right-aligned buttons; each
    // with a caption or only an icon. The gaps: bar's left edge to the first,
    // first to second, third to fourth, fourth to the bar's right edge.
    QTest::addColumn<QString>("captions"); // "c" caption, "i" icon only, per button
    // The rows fit these margins: a captioned button has 2 on both sides, an icon-only button has
    // 0 left and 4 right in the left group, and 2 left and 0 right in the right group. In "iccc"
    // the first gap is 0 and the second is 4 + 2 = 6. In "ccic" the third gap is 0 + 2 = 2.
    QTest::addColumn<QList<int>>("gaps");
    QTest::newRow("all captions") << "cccc" << QList<int>{2, 4, 4, 2};
    QTest::newRow("first left icon only") << "iccc" << QList<int>{0, 6, 4, 2};
    QTest::newRow("second left icon only") << "cicc" << QList<int>{2, 2, 4, 2};
    QTest::newRow("both left icons only") << "iicc" << QList<int>{0, 4, 4, 2};
    QTest::newRow("last right icon only") << "ccci" << QList<int>{2, 4, 4, 0};
    QTest::newRow("first right icon only") << "ccic" << QList<int>{2, 4, 2, 2};
    QTest::newRow("all icons only") << "iiii" << QList<int>{0, 4, 2, 0};
}

void TestTabsStatus::toolBar_buttonMargins()
{
    QFETCH(QString, captions);
    QFETCH(QList<int>, gaps);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    // Both styles must give the same horizontal gaps. Only the vertical position and the height
    // differ between them.
    for (bool master : {true, false}) {
        QWidget form;
        auto* panel = new QFrame(&form);
        // A fixed width leaves the stretch room to push the last two buttons to the right edge, so
        // the fourth gap is measured against a known 400.
        panel->setFixedWidth(400);
        auto* layout = new QHBoxLayout(panel);
        QList<QToolButton*> buttons;
        for (int i = 0; i < 4; ++i) {
            if (i == 2)
                layout->addStretch(1);
            auto* b = new QToolButton(panel);
            if (captions.at(i) == 'c')
                b->setText(QStringLiteral("按钮%1").arg(i));
            else
                b->setIcon(QIcon(pixmap));
            layout->addWidget(b);
            buttons << b;
        }
        // Styled twice, as a bar that changes style: the margins do not pile up.
        TLayoutUtils::SetToolBarAsDetail(panel);
        if (master)
            TLayoutUtils::SetToolBarAsMaster(panel);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Forces the pending layout to run now, so the positions read next are final.
        layout->activate();
        // QRect::right() is x + width - 1, so the extra - 1 turns each difference into the count
        // of free pixels between neighbours.
        const QList<int> got{buttons[0]->x(), buttons[1]->x() - buttons[0]->geometry().right() - 1,
                             buttons[3]->x() - buttons[2]->geometry().right() - 1,
                             panel->width() - buttons[3]->geometry().right() - 1};
        QCOMPARE(got, gaps);
        for (QToolButton* b : buttons) {
            QCOMPARE(b->y(), master ? 3 : 1);
            QCOMPARE(b->height(), master ? 28 : 25);
        }
        // A hidden button takes its margins with it.
        buttons[1]->hide();
        // Hiding a left button only marks the layout as dirty, so it is run again before
        // measuring. The stretch takes up the freed width and the right-hand pair must keep its
        // gap.
        layout->activate();
        QCOMPARE(buttons[3]->x() - buttons[2]->geometry().right() - 1, gaps[2]);
    }
}

void TestTabsStatus::tabLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("formClass");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("leftPanel");

    // The class part is a short name without its leading T, and the registered class behind it may
    // be called something else: FormSum1 gives TMemoPage. The trailing comma adds no further item.
    QTest::newRow("shipped") << "1,数字求和,FormSum1,LeftPanelVisible=1," << true << 1
                             << "TMemoPage" << true << true;
    // Blanks around the ID are dropped and a leading T is accepted as well. Without options a tab
    // is visible and has no left panel.
    QTest::newRow("class with T") << " 2 ,单列求和,TFormSum2" << true << 2 << "TListPage" << true
                                  << false;
    QTest::newRow("registered fourth")
        << "4,关于我们,FormAbout" << true << 4 << "TFormAbout" << true << false;
    QTest::newRow("hidden") << "5,金额,FormSum3,Visible=0" << true << 5 << "TMoneyPage" << false
                            << false;
    // Visible=yes and LeftPanelVisible=2 are not understood values, so the defaults stay: visible
    // true, left panel false. The line as a whole remains valid.
    QTest::newRow("other value keeps default") << "6,x,FormSum3,Visible=yes,LeftPanelVisible=2"
                                               << true << 6 << "TMoneyPage" << true << false;
    // From here on the lines are rejected. The columns after "valid" are only fillers, since
    // tabLines returns before it compares them.
    QTest::newRow("class name too short") << "7,短,Form" << false << 0 << "" << true << false;
    QTest::newRow("unknown class") << "8,未知,FormNobody" << false << 0 << "" << true << false;
    QTest::newRow("zero id") << "0,零,FormSum1" << false << 0 << "" << true << false;
    QTest::newRow("id not a number") << "x,零,FormSum1" << false << 0 << "" << true << false;
    QTest::newRow("empty caption") << "9,,FormSum1" << false << 0 << "" << true << false;
    QTest::newRow("two items") << "9,九" << false << 0 << "" << true << false;
}

void TestTabsStatus::tabLines()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(int, id);
    QFETCH(QString, formClass);
    QFETCH(bool, visible);
    QFETCH(bool, leftPanel);
    auto m = TTabModuleList::ParseTabLine(line);
    QCOMPARE(bool(m), valid);
    // A rejected line yields no module, so nothing may be read through m after this point.
    if (!m)
        return;
    QCOMPARE(m->ModuleID, id);
    QCOMPARE(QString(m->ChildFormClass->className()), formClass);
    QCOMPARE(m->Visible, visible);
    // With these lines, closing by double click is allowed exactly when the tab is visible from
    // the start.
    QCOMPARE(m->AllowCloseDblClick, visible);
    QCOMPARE(m->LeftPanelVisible, leftPanel);
}

void TestTabsStatus::tabs_hiddenModuleAddedLater()
{
    QWidget host;
    TFrameTabs tabs(&host,
                    {"1,数字求和,FormSum1,LeftPanelVisible=1,", "5,隐藏页,FormSum3,Visible=0",
                     "3,金额求和,FormSum3", "", "about"},
                    QString());
    // Five modules: the home tab that is added by itself, IDs 1, 5 and 3, and the one made by
    // "about". The empty line adds none. Module 5 is hidden, so only four tabs exist.
    QCOMPARE(tabs.FModuleList.Count(), 5);
    QCOMPARE(tabs.GetTabCount(), 4);
    QStringList captions;
    for (int i = 0; i < tabs.GetTabCount(); ++i)
        captions << tabs.TabControl1->tabText(i);
    QCOMPARE(captions, (QStringList{"首页", "数字求和", "金额求和", "关于"}));
    // The module is in the list but has no tab yet, and this asks about tabs.
    QVERIFY(!tabs.IsExistModuleID(5));
    // The home tab (801) is the first with a greater ID; index 0 means "append".
    QCOMPARE(tabs.GetTabIndex_ByInsertedModuleID(4), 0);
    // The result is the index of the first tab whose ID is greater than the given one. For 801
    // that is the about tab at index 3; for 809 there is no greater ID, hence -1.
    QCOMPARE(tabs.GetTabIndex_ByInsertedModuleID(801), 3);
    QCOMPARE(tabs.GetTabIndex_ByInsertedModuleID(809), -1);
    // Activating a hidden module first creates its tab. The tab order is 801, 1, 3, about, so the
    // first greater ID sits at index 0, which means append, and the new tab lands at index 4.
    tabs.SetActiveTabModuleID(5);
    QCOMPARE(tabs.GetTabIndex_ByModuleID(5), 4);
    QCOMPARE(tabs.GetActiveTabModuleID(), 5);
    // -1 reports that no tab was added: module 5 has one by now, and 42 is not in the module list.
    QCOMPARE(tabs.AddOneTab(5), -1);
    QCOMPARE(tabs.AddOneTab(42), -1);

    TFrameTabs none(&host, {}, QString());
    QCOMPARE(none.FModuleList.Count(), 0); // no home tab without Tabs lines
    QCOMPARE(none.GetActiveTabModuleID(), 0);
}

void TestTabsStatus::tabs_carryTheirOwnModule()
{
    QWidget host;
    // Two lines with one ID: each tab still stands for its own line.
    TFrameTabs tabs(&host, {"1,甲,FormSum1", "1,乙,FormSum2,LeftPanelVisible=1"}, QString());
    QCOMPARE(tabs.GetTabCount(), 3);
    // Index 0 is the home tab, so the second line is tab 2. A search by ID 1 could not tell the
    // two lines apart, which is why the module is fetched by tab index.
    const TTabModule* second = tabs.ModuleOfTab(2);
    QVERIFY(second);
    QCOMPARE(second->TabCaption, QString("乙"));
    QCOMPARE(QString(second->ChildFormClass->className()), QString("TListPage"));
    QVERIFY(second->LeftPanelVisible);
    QCOMPARE(tabs.ModuleOfTab(1)->TabCaption, QString("甲"));
    QCOMPARE(tabs.ModuleOfTab(0)->ModuleID, 801);
    // An index past the last tab gives null, so callers can test the result.
    QCOMPARE(tabs.ModuleOfTab(3), nullptr);
}

void TestTabsStatus::tabs_selectedTabJoinsThePage()
{
    QWidget host;
    host.resize(500, 28);
    TFrameTabs tabs(&host, {"1,数字求和,FormSum1,", "2,单列求和,FormSum2,"}, "");
    tabs.resize(500, 28);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTabBar* bar = tabs.TabControl1;
    // Selects the first line's tab, leaving the home tab at index 0 as the unselected one to
    // compare with.
    bar->setCurrentIndex(1);
    const QImage image = bar->grab().toImage();
    // The bottom pixel row of the bar, where the base line is drawn. Two rows higher lies inside a
    // tab, above that line.
    const int base = bar->height() - 1;
    const QColor page = bar->palette().color(QPalette::Window);
    // The base line runs under the other tabs and beside them, not under the
    // selected one, whose inside has the page's colour down to the page.
    QCOMPARE(image.pixelColor(bar->tabRect(1).center().x(), base), page);
    QCOMPARE(image.pixelColor(bar->tabRect(1).center().x(), base - 2), page);
    QVERIFY(image.pixelColor(bar->tabRect(0).center().x(), base) != page);
    QVERIFY(image.pixelColor(bar->tabRect(0).center().x(), base - 2) != page);
    // The 500 pixel bar is wider than its three tabs, so this point near the right end lies beside
    // them and must still show the base line.
    QVERIFY(image.pixelColor(bar->width() - 3, base) != page);
    // All tabs alike: same top and height (so one baseline), wide enough for
    // their bold text, the whole tab inside the bar.
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        QCOMPARE(r.top(), bar->tabRect(0).top());
        QCOMPARE(r.height(), bar->tabRect(0).height());
        QVERIFY(r.bottom() <= base);
        // TabSize is a lower limit: a longer caption may widen a tab, but no tab gets narrower
        // than this.
        QVERIFY(r.width() >= tabs.TabSize().width());
        QFont bold = bar->font();
        bold.setBold(true);
        QVERIFY(r.width() > QFontMetrics(bold).horizontalAdvance(bar->tabText(i)));
    }
    QVERIFY(bar->tabRect(0).height() >= tabs.TabSize().height());
}

void TestTabsStatus::menuTree_nodeTextFollowsItsItem()
{
    QMenu menu;
    QMenu* group = menu.addMenu(QStringLiteral("帮助说明"));
    QAction* readme = group->addAction(QStringLiteral("使用说明 "));
    // Declared after the menu, so it is destroyed first and its FMenu1 never points to a dead
    // menu.
    TFrameGeneralMenuTree frame;
    // BuildTree reads the menu through this pointer, so it has to be set before the call.
    frame.FMenu1 = &menu;
    frame.BuildTree();
    QTreeWidgetItem* node = frame.FindNodeOf(readme);
    QVERIFY(node);
    QCOMPARE(node->text(0), QString("使用说明")); // building trims
    // Showing the item's caption later copies it as it is.
    readme->setText(QStringLiteral(" 说明（新） "));
    // Unlike BuildTree, this keeps the outer blanks, so the node text equals the action's text
    // character for character.
    frame.DisplayNodeTextByMenuItem(readme);
    QCOMPARE(node->text(0), QString(" 说明（新） "));
}

void TestTabsStatus::tabs_sizeForDpi_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QSize>("size");
    QTest::newRow("96") << 96.0 << QSize(80, 24);
    // The size changes in steps: 119 still gets the size for 96, and 120 is the first value with a
    // larger one. The widths keep the 80:24 ratio, rounded: 28 * 80 / 24 = 93.3 gives 93, and 34 *
    // 80 / 24 = 113.3 gives 113.
    QTest::newRow("119") << 119.0 << QSize(80, 24);
    QTest::newRow("120") << 120.0 << QSize(93, 28);
    QTest::newRow("144") << 144.0 << QSize(113, 34);
}

void TestTabsStatus::tabs_sizeForDpi()
{
    QFETCH(double, dpi);
    QFETCH(QSize, size);
    QCOMPARE(TFrameTabs::TabSizeForDpi(dpi), size);
}

void TestTabsStatus::tabColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    const QColor orange(255, 175, 96);
    QTest::newRow("empty") << "" << orange;
    // The digits are read as blue, green, red from the left, the reverse of the usual web order.
    // FF0000 is therefore blue, and 0000FF in the next row is red, with or without the $.
    QTest::newRow("bgr hex") << "$00FF0000" << QColor(0, 0, 255);
    QTest::newRow("hex without $") << "0000FF" << QColor(255, 0, 0);
    QTest::newRow("name") << "clSilver" << QColor(192, 192, 192);
    QTest::newRow("name any case") << "CLRED" << QColor(255, 0, 0);
    // Zero counts as "no colour given" and falls back to orange, so black cannot be chosen this
    // way.
    QTest::newRow("zero") << "$00000000" << orange;
    QTest::newRow("unknown name") << "clNoSuch" << orange;
    QTest::newRow("not a colour") << "橙色" << orange;
}

void TestTabsStatus::tabColor()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QCOMPARE(TxTabColor::ColorOfTabColor(text), color);
}

// ---- VarMan --------------------------------------------------------------------------

struct TNoted
{
    // Keeps a reference to the list, not a copy, so the list must outlive the object: the
    // destructor still appends the name to it.
    TNoted(QStringList& ALog, const QString& AName) : Log(ALog), Name(AName) {}
    ~TNoted() { Log << Name; }
    QStringList& Log;
    QString Name;
};

void TestTabsStatus::varMan_freesInReverseOrder()
{
    QStringList log;
    TNoted* a = nullptr;
    // A deliberately bad, non-null address that is never dereferenced. It shows that AddObject
    // overwrites the variable even when it is handed a null object.
    TNoted* b = reinterpret_cast<TNoted*>(0x1); // must be reset
    TNoted* c = nullptr;
    {
        // The inner scope makes the manager's destructor run before the checks below, while log
        // and the three pointers are still alive.
        TVarMan man;
        man.AddObject(new TNoted(log, "a"), &a);
        QCOMPARE(man.AddObject<TNoted>(nullptr, &b), nullptr);
        QCOMPARE(b, nullptr);
        man.AddObject(new TNoted(log, "c"), &c);
        // The null object is not stored, so two objects remain out of three calls.
        QCOMPARE(man.Count(), 2);
        QVERIFY(a && c);
    }
    // The last object added is freed first, so a later object may still use an earlier one while
    // it is being destroyed.
    QCOMPARE(log, (QStringList{"c", "a"}));
    // The manager remembers the address of each variable and sets it to null when it frees the
    // object. The variables must therefore live longer than the manager.
    QCOMPARE(a, nullptr);
    QCOMPARE(c, nullptr);
}

void TestTabsStatus::shellFactory_picksRegisteredClass()
{
    std::unique_ptr<TShell> sum(TShellFactory::CreateShell("001_Sum"));
    QCOMPARE(QString(sum->metaObject()->className()), QString("TShell_001_Sum"));
    // No class is registered for this name, so the factory returns the fallback shell rather than
    // null, and its Sub_Login succeeds. The caller owns the returned shell in both cases.
    std::unique_ptr<TShell> other(TShellFactory::CreateShell("002_SayMoney"));
    QCOMPARE(QString(other->metaObject()->className()), QString("TShell_None"));
    QVERIFY(other->Sub_Login());
}

// ---- status bar ----------------------------------------------------------------------

void TestTabsStatus::statusBar_panels_data()
{
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QList<int>>("extra");
    QTest::newRow("empty: three panels") << "" << QList<int>{};
    QTest::newRow("none") << " NONE " << QList<int>{};
    // Only positive numbers become panels, after blanks are trimmed: 80 and 120 stay, 0 and x are
    // dropped without stopping the rest.
    QTest::newRow("blanks, zero and text skipped") << " 80, 0, x ,120" << QList<int>{80, 120};
    QTest::newRow("question marks removed") << "1?00,abc,0,60" << QList<int>{100, 60};
    // The whole text stays one item, which is not a number, so no panel is added.
    QTest::newRow("full-width comma does not split") << "80，90" << QList<int>{};
}

void TestTabsStatus::statusBar_panels()
{
    QFETCH(QString, widths);
    QFETCH(QList<int>, extra);
    TFrameStatusBar bar;
    bar.resize(1000, bar.height());
    bar.show();
    bar.AddStatusPanels(widths);
    const QList<QFrame*> panels = bar.Panels();
    // Website, middle and clock panels exist whatever the text says. The extra ones go between the
    // middle and the clock, in the order of the text, so they start at index 2.
    QCOMPARE(panels.size(), 3 + extra.size());
    QCOMPARE(panels.first(), bar.FWebsitePanel);
    QCOMPARE(panels.at(1), bar.FMiddlePanel);
    QCOMPARE(panels.last(), bar.FDateTimePanel);
    for (int i = 0; i < extra.size(); ++i)
        QCOMPARE(panels.at(2 + i)->width(), extra.at(i));
    // Side by side, the clock panel ending at the bar's right edge.
    int left = 0;
    for (QFrame* p : panels) {
        // Each panel must begin exactly where the previous one ended, which rules out both gaps
        // and overlaps.
        QCOMPARE(p->x(), left);
        left += p->width();
    }
    QCOMPARE(left, bar.StatusBar1->width());
}

void TestTabsStatus::statusBar_middleTakesTheRest()
{
    TFrameStatusBar bar;
    bar.AddStatusPanels("80");
    bar.resize(1000, bar.height());
    bar.show();
    // The new width reaches the inner bar through the event loop, so the check is retried until it
    // holds. The panel widths below are read only after that.
    QTRY_COMPARE(bar.StatusBar1->width(), 1000);
    const int web = bar.FWebsitePanel->width();
    const int clock = bar.FDateTimePanel->width();
    const int middle = bar.FMiddlePanel->width();
    QCOMPARE(web + middle + 80 + clock, 1000);
    bar.resize(700, bar.height());
    QTRY_COMPARE(bar.StatusBar1->width(), 700);
    QCOMPARE(bar.FWebsitePanel->width(), web);
    QCOMPARE(bar.FDateTimePanel->width(), clock);
    // The other panels keep their widths, so the middle one alone absorbs the change from 1000 to
    // 700.
    QCOMPARE(bar.FMiddlePanel->width(), middle - 300);
    QCOMPARE(bar.FDateTimePanel->x() + clock, 700);
    bar.Display_Middle("状态");
    QCOMPARE(bar.MiddleStatusText(), QString("状态"));
}

void TestTabsStatus::statusBar_clockAndLink()
{
    // Seconds are cut off, not rounded: 09:05:59 still shows 09:05. This date is a Sunday and the
    // next a Monday, so the two checks cover the turn of the week.
    QCOMPARE(TFrameStatusBar::ClockText(QDateTime(QDate(2019, 3, 17), QTime(9, 5, 59))),
             QString("2019-03-17 09:05 星期天"));
    QCOMPARE(TFrameStatusBar::ClockText(QDateTime(QDate(2019, 3, 18), QTime(23, 0))),
             QString("2019-03-18 23:00 星期一"));
    // Created before the bar, so the bar sees the fixed time from its first reading on, and
    // destroyed after it.
    const TClockOverride clock([]() { return QDateTime(QDate(2019, 3, 16), QTime(12, 30)); });
    TFrameStatusBar bar;
    bar.show();
    QCOMPARE(bar.TimerClock->interval(), 300);
    // The limit is a little longer than one 300 ms tick, so the text has to be there by the first
    // tick at the latest.
    QTRY_COMPARE_WITH_TIMEOUT(bar.lblDateTime->text(), QString("2019-03-16 12:30 星期六"), 400);
    QCOMPARE(bar.lblMoreSoftware->text(), QString("更多软件，请访问墨桐网站："));
    QTest::mouseClick(bar.lblWebsite, Qt::LeftButton);
    QCOMPARE(F->OpenedUrls, QStringList{bar.lblWebsite->text()});
}

void TestTabsStatus::statusBar_readerHearsWhatItShows()
{
    QDateTime now(QDate(2019, 3, 16), QTime(12, 30));
    // The lambda holds now by reference, so assigning to now later moves the clock for the running
    // bar.
    const TClockOverride clock([&now]() { return now; });
    TFrameStatusBar bar;
    bar.resize(800, bar.height());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    // The clock: its name is the time it shows, "日期时间" says what that is.
    // The name follows the text, so Qt tells readers when it changes.
    QAccessibleInterface* time = QAccessible::queryAccessibleInterface(bar.lblDateTime);
    QCOMPARE(bar.lblDateTime->text(), QString("2019-03-16 12:30 星期六"));
    QCOMPARE(time->text(QAccessible::Name), bar.lblDateTime->text());
    QCOMPARE(time->text(QAccessible::Description), QString("日期时间"));
    now = QDateTime(QDate(2019, 3, 16), QTime(12, 31));
    // Nothing tells the bar that the time has moved; its timer notices. One second leaves room for
    // three ticks of 300 ms.
    QTRY_COMPARE_WITH_TIMEOUT(bar.lblDateTime->text(), QString("2019-03-16 12:31 星期六"), 1000);
    QCOMPARE(time->text(QAccessible::Name), bar.lblDateTime->text());

    // The middle panel: its message.
    QLabel* middle = bar.findChild<QLabel*>("lblMiddle");
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(middle);
    QCOMPARE(status->text(QAccessible::Description), QString("状态"));
    // Two messages in a row show that the accessible name follows the latest text and does not
    // stay at the first one.
    for (const QString& message : {QString("正在保存"), QString("已保存")}) {
        bar.Display_Middle(message);
        QCOMPARE(status->text(QAccessible::Name), message);
    }
}

// Supplies main() with a QApplication, which the widgets need, and runs the private slots in the
// order of their declaration. The moc include after it is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_MAIN(TestTabsStatus)
#include "tst_tabs_status.moc"
