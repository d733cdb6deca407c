// The shell's building blocks on the offscreen platform: message boxes, hint
// panels, the OK/Cancel dialog base, the minute timer, the frame factory,
// tool-bar layout, tab modules, the program-wide object owner, the status
// bar, the links to the vendor web site and the about pages.

#include "util/clock.h"
#include "appcore/app_context.h"
#include "appcore/kitlet_config.h"
#include "widgets/base_dlg_ok_cancel.h"
#include "widgets/class_registry.h"
#include "shell/about/dlg_about.h"
#include "shell/about/form_about.h"
#include "widgets/frame_factory.h"
#include "shell/frames/frame_general_menu_tree.h"
#include "shell/frames/frame_status_bar.h"
#include "shell/frames/frame_tabs.h"
#include "widgets/hint_panel.h"
#include "widgets/link_labels.h"
#include "widgets/procedure.h"
#include "shell/right_timer.h"
#include "shell/shell.h"
#include "desktop/web_browser_version.h"
#include "gui_test_base.h"
#include "util/msg_seam.h"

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

// Drives the shell's widgets the way a user would and checks what they show, where they sit and
// what they open. A slot with a twin ending in _data runs once for each row of that table. For
// message boxes a test first queues an answer in TMsgBoxSeam and then reads the recorded box; with
// no answer queued a real modal box opens, and a timer started beforehand has to click it. Opened
// addresses and folders are read back from the fixture F, and TClockOverride stands in for the
// current time.
class TestShellWidgets : public TGuiTestBase
{
    Q_OBJECT

private:

private slots:
    void initTestCase() override;

    void msgBox_flags_data();
    void msgBox_flags();
    void msgBox_lineBreaksAndEmptyCaption();
    void msgBox_realBoxAnswersYes();
    void msgSeam_routesToMsgBox();
    void errorBox_texts();
    void windows_offerOnlyClose_data();
    void windows_offerOnlyClose();

    void hint_clampsToControl_data();
    void hint_clampsToControl();
    void hint_reusesPanelOfSameParent();
    void hint_closesItselfAfterInterval();
    void hint_iconAndAlignment();
    void hint_waitingPanelStaysUntilClosed();
    void hint_overFormKeepsClearOfButtonBar_data();
    void hint_overFormKeepsClearOfButtonBar();
    void hint_reusedWithoutIcon_dropsOnlyThePicture();
    void hint_atPositionAndFullForm();

    void dialog_placement_data();
    void dialog_placement();
    void dialog_escCancelsFromEdit();
    void dialog_firstActivationPutsCaretAtEnd();
    void dialog_okClosesWithOk();

    void rightTimer_firesOncePerHour();
    void frameFactory_uniqueNamesAndPlacement();
    void toolBar_tagDigits_data();
    void toolBar_tagDigits();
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

    void webSite_oneSlash_data();
    void webSite_oneSlash();
    void webSite_throughTxWin();
    void xwin_opensOnlyExistingFolders();
    void noSkinLabel_keepsFontColor();
    void linkLabel_underlineOnHover_data();
    void linkLabel_underlineOnHover();
    void linkLabel_clickThenUrl_data();
    void linkLabel_clickThenUrl();
    void aboutBox_layout();
    void aboutBox_escClosesWithoutCancel();
    void aboutPages_links_data();
    void aboutPages_links();
    void webBrowserVersion_checksNameOnly_data();
    void webBrowserVersion_checksNameOnly();
};

void TestShellWidgets::initTestCase()
{
    // The slot overrides the one in the base class, so the base's set-up runs only because it is
    // called here by hand. It goes first, and the registration below builds on it.
    TGuiTestBase::initTestCase();
    TShellClasses::RegisterAll();
}

// ---- message boxes ------------------------------------------------------------

void TestShellWidgets::msgBox_flags_data()
{
    // The flag is a sum of an icon part and a button part: 68 is 64 with 4 added, so it keeps the
    // information icon of 64 while the 4 turns the single OK into Yes and No. 36 carries the same
    // 4.
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");

    QTest::newRow("16 error") << 16 << int(QMessageBox::Critical) << int(QMessageBox::Ok);
    QTest::newRow("48 warning") << 48 << int(QMessageBox::Warning) << int(QMessageBox::Ok);
    QTest::newRow("64 information") << 64 << int(QMessageBox::Information) << int(QMessageBox::Ok);
    QTest::newRow("36 question yes/no")
        << 36 << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("68 information yes/no")
        << 68 << int(QMessageBox::Information) << int(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("0 plain") << 0 << int(QMessageBox::NoIcon) << int(QMessageBox::Ok);
}

void TestShellWidgets::msgBox_flags()
{
    QFETCH(int, flag);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    // The queued answer comes back unchanged, even for flags whose box has only an OK button. The
    // 6 therefore proves that the answer passed through, not that a button was mapped to a number.
    TMsgBoxSeam::SetNextAnswer(6);
    QCOMPARE(TProcedure::MsgBox(nullptr, "text", "caption", flag), 6);
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    const auto& shown = TMsgBoxSeam::Shown().first();
    QCOMPARE(int(shown.Icon), icon);
    QCOMPARE(int(shown.Buttons), buttons);
    QCOMPARE(shown.Flag, flag);
    // Zero pending answers means the one call used up exactly the one queued answer, so nothing is
    // left over to answer a later box by mistake.
    QCOMPARE(TMsgBoxSeam::PendingAnswers(), 0);
}

void TestShellWidgets::msgBox_lineBreaksAndEmptyCaption()
{
    // One answer per call: the two recorded boxes below each take one from the queue. The third
    // call further down finds it empty and so opens a real box.
    TMsgBoxSeam::SetNextAnswer(1);
    TMsgBoxSeam::SetNextAnswer(1);
    TProcedure::MsgBox(nullptr, "第一行#13#10第二行", "", 64);
    TProcedure::MsgBox(nullptr, "甲\r\n乙#13", "标题", 64);
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Text, QString("第一行\r\n第二行"));
    // The title the box shows: a blank, since an empty one would make the
    // platform show the program's name.
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Caption, QString(" "));
    // Only the full sequence #13#10, spelled out as characters, becomes a line break. A lone #13
    // stays in the text as typed, and a line break that is already real is left alone.
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Text, QString("甲\r\n乙#13"));
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Caption, QString("标题"));

    // A real box shows the same title as the recorded one.
    F->Watchdog.Expecting = true;
    // Starts with a word that no box would have as its title, so a box that never appears fails
    // the comparison at the end.
    QString seenTitle = "none";
    // The timer has to be started before the call, because MsgBox does not return until the box is
    // closed. The lambda then runs inside the box's own event loop.
    QTimer::singleShot(100, [&seenTitle]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // The native window's title is preferred, since that is what the platform was really
            // given; the widget's property is read only when there is no window handle.
            seenTitle = box->windowHandle() ? box->windowHandle()->title() : box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        }
    });
    TProcedure::MsgBox(nullptr, "无标题", "", 64);
    QCOMPARE(seenTitle, QString(" "));
}

void TestShellWidgets::windows_offerOnlyClose_data()
{
    QTest::addColumn<int>("flag"); // a message box's flag; -1 the OK/Cancel dialog
    QTest::newRow("OK/Cancel dialog") << -1;
    QTest::newRow("error box") << 16;
    QTest::newRow("question box") << 36;
    QTest::newRow("information box") << 64;
}

void TestShellWidgets::windows_offerOnlyClose()
{
    // A negative flag picks the OK/Cancel dialog, which is really shown and asked for its flags.
    // Otherwise the flags come from the recorded message box, and both paths meet in the same
    // checks below.
    QFETCH(int, flag);
    Qt::WindowFlags flags;
    if (flag < 0) {
        TBaseDlgOKCancel dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        flags = dlg.windowFlags();
        // Equal minimum and maximum sizes leave no room for resizing, which is how the border
        // counts as fixed here.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize()); // a fixed border
    } else {
        TMsgBoxSeam::SetNextAnswer(1);
        TProcedure::MsgBox(nullptr, "文本", "标题", flag);
        flags = TMsgBoxSeam::Shown().first().WindowFlags;
    }
    // The window type is a value spread over several bits that other types share, so it is cut out
    // with the mask and compared whole. Testing a single flag could also succeed for another type.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    // Without CustomizeWindowHint the platform adds buttons of its own choice.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowFullscreenButtonHint));
}

void TestShellWidgets::msgBox_realBoxAnswersYes()
{
    // A real box, answered by clicking its Yes button.
    F->Watchdog.Expecting = true;
    QString seenText;
    // Runs inside the modal loop of the box that is opened below. Without a box it returns early
    // and leaves seenText empty, so the text comparison fails.
    QTimer::singleShot(100, [&seenText]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seenText = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    const int answer = TProcedure::MsgBox(nullptr, "删除吗？#13#10无法恢复", "确认", 36);
    QCOMPARE(answer, 6);
    // The real box holds plain \n where the recorded text of other tests holds \r\n, so the two
    // forms can't be compared with each other directly.
    QCOMPARE(seenText, QString("删除吗？\n无法恢复"));

    // A fresh timer is needed for the second box, since the first was a single shot and is spent.
    QTimer::singleShot(100, []() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(TProcedure::MsgBox(nullptr, "再问一次", "确认", 36), 7); // Esc answers No
}

void TestShellWidgets::msgSeam_routesToMsgBox()
{
    // The call below goes to TMsgSeam, which takes no parent widget, yet the answer is queued in
    // TMsgBoxSeam. Getting 6 back shows that the one is wired to the other.
    TMsgBoxSeam::SetNextAnswer(6);
    QCOMPARE(TMsgSeam::MsgBox("来自数据层", "数据库连接失败", 16), 6);
    QCOMPARE(TMsgBoxSeam::Shown().first().Caption, QString("数据库连接失败"));
    QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Critical);
}

void TestShellWidgets::errorBox_texts()
{
    // Without a heading the box supplies its own first line, followed by one line break. A heading
    // passed as third argument replaces that line and is set off by an empty line, so the two
    // expected texts differ in more than the heading.
    TMsgBoxSeam::SetNextAnswer(1);
    TMsgBoxSeam::SetNextAnswer(1);
    ShowErrorBox(nullptr, "磁盘已满");
    ShowErrorBox(nullptr, "磁盘已满", "保存失败");
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Text, QString("出现错误提示，内容如下：\r\n磁盘已满"));
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Caption, QString("错误提示"));
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Icon, QMessageBox::Critical);
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Text, QString("保存失败\r\n\r\n磁盘已满"));
}

// ---- hint panels -------------------------------------------------------------

void TestShellWidgets::hint_clampsToControl_data()
{
    // Both rectangles are in the form's coordinates. First row: width min(400, 300-40) = 260 and
    // height min(70, 90-20) = 70; left 10 + (300-260)/2 - 5 = 25 and top 20 + (90-70)/2 = 30. So
    // the panel sits 5 pixels left of the middle, but is exactly centred in height.
    QTest::addColumn<QRect>("control");
    QTest::addColumn<QRect>("panel");

    // 400 by 70 asked; at most control width - 40 and height - 20.
    QTest::newRow("300 wide, 90 high") << QRect(10, 20, 300, 90) << QRect(25, 30, 260, 70);
    QTest::newRow("300 wide, 80 high") << QRect(10, 20, 300, 80) << QRect(25, 30, 260, 60);
    QTest::newRow("wide and high") << QRect(0, 0, 600, 300) << QRect(95, 115, 400, 70);
    // Odd remainders are cut, not rounded up: left 3 + (501-400)/2 - 5 = 3 + 50 - 5 = 48, top 7 +
    // (101-70)/2 = 7 + 15 = 22.
    QTest::newRow("odd sizes") << QRect(3, 7, 501, 101) << QRect(48, 22, 400, 70);
}

void TestShellWidgets::hint_clampsToControl()
{
    QFETCH(QRect, control);
    QFETCH(QRect, panel);
    QWidget form;
    form.resize(800, 600);
    auto* c = new QWidget(&form);
    c->setGeometry(control);
    form.show();
    TProcedure::ShowHintText(c, "成功复制到剪贴板", 64, 1500);
    // The panel is looked up through the control, but it is a child of the control's parent. That
    // is why its geometry can be compared in the form's coordinates and why two controls on one
    // form find the same panel.
    THintPanel* p = TxHintPanel::FindHintPanel(c);
    QVERIFY(p);
    QCOMPARE(p->parentWidget(), &form);
    QCOMPARE(p->geometry(), panel);
    QVERIFY(p->isVisible());
    QCOMPARE(p->palette().color(QPalette::Window), QColor(166, 202, 240));
    QVERIFY(p->LabelFont().bold());
}

void TestShellWidgets::hint_reusesPanelOfSameParent()
{
    QWidget form;
    form.resize(800, 600);
    auto* memo = new QWidget(&form);
    // This control alone decides where the panel goes. The second one lies elsewhere and has
    // another size, so a panel placed anew for it would show in the geometry check.
    memo->setGeometry(0, 0, 300, 200);
    auto* other = new QWidget(&form);
    other->setGeometry(400, 300, 380, 280);
    form.show();
    TProcedure::ShowHintText(memo, "第一条", 64, 1500);
    THintPanel* first = TxHintPanel::FindHintPanel(memo);
    const QRect where = first->geometry();
    // Uses up 1000 of the first hint's 1500 ms. If the second hint did not restart the time, the
    // panel would be gone 500 ms later, well before the check that follows the next wait.
    QTest::qWait(1000);
    TProcedure::ShowHintText(other, "第二条", 48, 1500);
    // Same parent, same panel: new text and icon, place unchanged, full time again.
    QCOMPARE(TxHintPanel::FindHintPanel(other), first);
    QCOMPARE(form.findChildren<THintPanel*>().size(), 1);
    QCOMPARE(first->Text(), QString("第二条"));
    QCOMPARE(first->IconIndex(), 48);
    QCOMPARE(first->geometry(), where);
    // A QPointer turns null when its object is deleted, so the last check asks for the panel to be
    // destroyed and not merely hidden.
    QPointer<THintPanel> guard(first);
    QTest::qWait(800); // 1800 ms after the first hint, 800 after the second
    QVERIFY(guard);
    QVERIFY(guard->isVisible());
    // About 700 ms of the restarted interval are left at this point; the 2000 ms are the longest
    // the test waits, not the expected time.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 2000);
}

void TestShellWidgets::hint_closesItselfAfterInterval()
{
    QWidget form;
    form.resize(400, 300);
    auto* c = new QWidget(&form);
    c->setGeometry(0, 0, 400, 300);
    form.show();
    // Started before the hint is shown, so the measured time includes the whole interval and can't
    // come out too short because of the order of the calls.
    QElapsedTimer t;
    t.start();
    TProcedure::ShowHintText(c, "粘贴成功！", 64, 1500);
    QPointer<THintPanel> p(TxHintPanel::FindHintPanel(c));
    QVERIFY(p);
    QTRY_VERIFY_WITH_TIMEOUT(p.isNull(), 3000);
    // The limit lies 50 ms under the interval of 1500, as a timer need not fire to the
    // millisecond.
    QVERIFY2(t.elapsed() >= 1450, qPrintable(QString::number(t.elapsed())));
    // Once the panel is gone the lookup has to give null again, not the address of the deleted
    // panel.
    QCOMPARE(TxHintPanel::FindHintPanel(c), nullptr);
}

void TestShellWidgets::hint_iconAndAlignment()
{
    QWidget form;
    form.resize(800, 600);
    auto* a = new QWidget(&form);
    a->setGeometry(0, 0, 400, 200);
    // Gives b a parent other than a's, so b gets a panel of its own instead of reusing a's. The
    // holder lives on the stack and must be declared after the form: it is then destroyed first
    // and leaves the form's list of children, which the form would otherwise delete itself.
    QWidget holder(&form);
    auto* b = new QWidget(&holder);
    b->setGeometry(0, 0, 400, 200);
    form.show();
    THintPanel* withIcon = TxHintPanel::ShowHintPanel_Center(a, 400, 70, "有图标", 64, 1500);
    QVERIFY(!withIcon->FImage->pixmap().isNull());
    QCOMPARE(withIcon->FImage->pixmap().size(), QSize(32, 32));
    QVERIFY(withIcon->FLabel->alignment() & Qt::AlignLeft);
    // Kind 0 has no bitmap. A panel created this way centres its text, while one created with an
    // icon aligns it to the left, beside the picture.
    THintPanel* plain = TxHintPanel::ShowHintPanel_Center(b, 400, 70, "无图标", 0, 1500);
    QVERIFY(plain != withIcon);
    QVERIFY(plain->FImage->pixmap().isNull());
    QCOMPARE(plain->FLabel->alignment(), Qt::AlignCenter);
    // A QPixmap made from a path that can't be loaded is null, so this catches a kind whose bitmap
    // is absent from the program's resources.
    for (int kind : {16, 48, 64, 900})
        QVERIFY2(!QPixmap(TxHintPanel::BitmapResourceOf(kind)).isNull(), qPrintable(QString::number(kind)));
}

void TestShellWidgets::hint_waitingPanelStaysUntilClosed()
{
    QWidget form;
    form.resize(800, 600);
    auto* a = new QWidget(&form);
    a->setGeometry(0, 0, 400, 200);
    auto* sibling = new QWidget(&form);
    sibling->setGeometry(0, 300, 400, 200);
    form.show();
    // The waiting panel carries kind 900 and no running timer, so it stays until some code closes
    // it.
    QPointer<THintPanel> p(TxHintPanel::ShowWaitingPanel_Center(a, 300, 70, "请稍候……"));
    QCOMPARE(p->IconIndex(), 900);
    QVERIFY(!p->IsTimerActive());
    // Longer than the 1500 ms that the timed hints of these tests last, so a timer started by
    // mistake would have removed the panel by now.
    QTest::qWait(1700);
    QVERIFY(p);
    QVERIFY(TProcedure::CloseHintText(sibling)); // any control of the same parent
    QVERIFY(p.isNull());
    // The first call has already deleted the panel, with no event loop in between. The second
    // finds nothing to close and says so with false.
    QVERIFY(!TProcedure::CloseHintText(sibling));
}

void TestShellWidgets::hint_overFormKeepsClearOfButtonBar_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("barHidden");
    QTest::addColumn<QRect>("panel");
    // W 420, H 232 - 48: width clamped to 380; left (420-380)/2-5, top (184-70)/2-10.
    QTest::newRow("shown") << true << false << QRect(15, 47, 380, 70);
    // A child's isVisible() is false as long as its window is not shown. Judging the button bar by
    // it would give the top of the row below, 71, instead of 47, so this row keeps the two cases
    // apart.
    QTest::newRow("not shown yet") << false << false << QRect(15, 47, 380, 70);
    // Without the bar H stays 232: top (232-70)/2-10.
    QTest::newRow("bar hidden") << true << true << QRect(15, 71, 380, 70);
}

void TestShellWidgets::hint_overFormKeepsClearOfButtonBar()
{
    QFETCH(bool, shown);
    QFETCH(bool, barHidden);
    QFETCH(QRect, panel);
    // Here the hint is asked for over the dialog itself, which thereby becomes the panel's parent.
    // Compared with a hint over a control, the top lies a further 10 pixels above the middle.
    TBaseDlgOKCancel dlg;
    dlg.SetClientSize(420, 232);
    if (barHidden)
        dlg.pnlOKCancel->hide();
    if (shown)
        dlg.show();
    THintPanel* p = TxHintPanel::ShowHintPanel_Center(&dlg, 400, 70, "提示", 0, 1500);
    QCOMPARE(p->parentWidget(), &dlg);
    QCOMPARE(p->geometry(), panel);
}

void TestShellWidgets::hint_reusedWithoutIcon_dropsOnlyThePicture()
{
    QWidget form;
    form.resize(800, 600);
    auto* a = new QWidget(&form);
    a->setGeometry(0, 0, 400, 200);
    auto* b = new QWidget(&form);
    b->setGeometry(0, 300, 400, 200);
    form.show();
    // The first call creates the panel with an icon, and that call settles the layout. A panel
    // created without an icon would centre its text, but this one keeps its left alignment when it
    // is reused.
    THintPanel* p = TxHintPanel::ShowHintPanel_Center(a, 400, 70, "有图标", 64, 1500);
    const int pictureWidth = p->FImage->width();
    QCOMPARE(pictureWidth, 32 + 20 + 10); // the bitmap and its left and right margins
    // The same panel with a kind that has no bitmap: the picture goes, its
    // room and the text's alignment stay.
    QCOMPARE(TxHintPanel::ShowHintPanel_Center(b, 400, 70, "无图标", 0, 1500), p);
    QVERIFY(p->FImage->pixmap().isNull());
    QCOMPARE(p->FImage->width(), pictureWidth);
    QVERIFY(p->FLabel->alignment() & Qt::AlignLeft);
}

void TestShellWidgets::hint_atPositionAndFullForm()
{
    QWidget form;
    form.resize(600, 400);
    auto* c = new QWidget(&form);
    c->setGeometry(10, 10, 300, 200);
    form.show();
    // No interval is passed, so the 1500 ms checked below are the default. Position 40, 50 counts
    // from the form's corner, not from the control's, which itself sits at 10, 10.
    THintPanel* at = TxHintPanel::ShowHintPanel_At(c, 40, 50, "这里", 48);
    QCOMPARE(at->pos(), QPoint(40, 50));
    QCOMPARE(at->parentWidget(), &form);
    QVERIFY(at->IsTimerActive());
    QCOMPARE(at->TimerInterval(), 1500);
    // Reused and moved.
    QCOMPARE(TxHintPanel::ShowHintPanel_At(c, 70, 80, "那里", 16), at);
    QCOMPARE(at->pos(), QPoint(70, 80));
    QCOMPARE(at->Text(), QString("那里"));

    THintPanel* full = TxHintPanel::ShowWaitingPanel_FullForm(&form, "正在处理……");
    // The form already has a panel from the calls above as its child, but the full-form variant
    // does not take that one over. Code that shows such a panel twice therefore ends up with two.
    QVERIFY(full != at);
    QCOMPARE(full->geometry(), QRect(0, 0, 600, 400));
    QCOMPARE(full->IconIndex(), 900);
    QVERIFY(!full->IsTimerActive());
    THintPanel* again = TxHintPanel::ShowHintPanel_FullForm(&form, "完成", 64);
    QVERIFY(again != full); // always a new one
}

// ---- OK/Cancel dialog ----------------------------------------------------------

void TestShellWidgets::dialog_placement_data()
{
    QTest::addColumn<QSize>("work");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QPoint>("pos");
    // The left edge halves the free width: (1366-560)/2 = 403. The top takes two fifths of the
    // free height and not half: (728-455) * 2/5 = 109.2, cut to 109. In the last row (728-300) *
    // 2/5 = 171.2 gives 171.
    QTest::newRow("560x455 on 1366x728") << QSize(1366, 728) << QSize(560, 455) << QPoint(403, 109);
    // The free height is 728-800 = -72, which would push the title bar off the screen, so the top
    // stops at 0. The row below does the same for the left edge.
    QTest::newRow("taller than the work area")
        << QSize(1366, 728) << QSize(560, 800) << QPoint(403, 0);
    QTest::newRow("wider than the work area") << QSize(500, 728) << QSize(560, 300) << QPoint(0, 171);
}

void TestShellWidgets::dialog_placement()
{
    QFETCH(QSize, work);
    QFETCH(QSize, dialog);
    QFETCH(QPoint, pos);
    TBaseDlgOKCancel dlg;
    // The size has to be settled before placing, since the position is worked out from the
    // dialog's size at that moment.
    dlg.setFixedSize(dialog);
    // The work area is passed in as a size, so the result does not depend on the screen the test
    // runs on.
    dlg.PlaceOnWorkArea(work);
    QCOMPARE(dlg.pos(), pos);
    QCOMPARE(dlg.btnOK->text(), QString("确定"));
    QCOMPARE(dlg.btnCancel->text(), QString("取消"));
    QCOMPARE(dlg.pnlOKCancel->height(), 48);
}

void TestShellWidgets::dialog_escCancelsFromEdit()
{
    F->Watchdog.Expecting = true;
    TBaseDlgOKCancel dlg;
    auto* edit = new QLineEdit("标题", dlg.ClientArea());
    edit->setFocus();
    // The key goes to the edit and not to the dialog, so the test covers the way of an Esc from
    // the focused child up to its dialog.
    QTimer::singleShot(100, [edit]() { QTest::keyClick(edit, Qt::Key_Escape); });
    // Should Esc do nothing, the dialog ends with 99, which is not Rejected, and the test fails
    // instead of waiting. The dialog is the timer's context, so the timer dies with it.
    QTimer::singleShot(3000, &dlg, [&dlg]() { dlg.done(99); }); // never hang
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));

    dlg.btnCancel->hide(); // the about box has only OK; Esc still cancels
    QTimer::singleShot(100, [edit]() { QTest::keyClick(edit, Qt::Key_Escape); });
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
}

void TestShellWidgets::dialog_firstActivationPutsCaretAtEnd()
{
    // The dialog keeps IsFirstActive until it first becomes active and then moves the caret of the
    // focused edit, once only. Focus is therefore set before the activation.
    TBaseDlgOKCancel dlg;
    auto* edit = new QLineEdit(dlg.ClientArea());
    edit->setText("一二三四");
    edit->setCursorPosition(0);
    edit->selectAll();
    dlg.show();
    edit->setFocus();
    dlg.activateWindow();
    QTRY_VERIFY(!dlg.IsFirstActive);
    // Position 4 is behind the last of the four characters. That the selection is gone matters as
    // well: with the text still selected, the first key typed would replace all of it.
    QCOMPARE(edit->cursorPosition(), 4);
    QVERIFY(!edit->hasSelectedText());
    // Later activations leave the caret where the user put it.
    edit->setCursorPosition(1);
    // A second window has to take the activation away, otherwise activating the dialog again would
    // change nothing and the later case would not be tested.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!dlg.isActiveWindow());
    dlg.activateWindow();
    QTRY_VERIFY(dlg.isActiveWindow());
    QCOMPARE(edit->cursorPosition(), 1);
}

// A dialog that counts its OK clicks and can refuse them, so a test can tell a click that was
// turned down from one that never arrived.
class TDlgCounting : public TBaseDlgOKCancel
{
public:
    int Calls = 0;
    // Copied to KeepOpen at each click, so a test may change it between two clicks while the
    // dialog is running.
    bool Refuse = false;

protected:
    void btnOKClick() override
    {
        TBaseDlgOKCancel::btnOKClick();
        ++Calls;
        // Set after the base's handler has returned, and written on each click: true holds the
        // dialog open after this click, and a later false lifts that again.
        KeepOpen = Refuse;
    }
};

void TestShellWidgets::dialog_okClosesWithOk()
{
    F->Watchdog.Expecting = true;
    TDlgCounting dlg;
    dlg.Refuse = true;
    // Both clicks happen in one timer call. Had the first one closed the dialog, the second would
    // not reach the handler as an OK click of an open dialog, and the count of 2 below would not
    // come about.
    QTimer::singleShot(100, [&dlg]() {
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton); // refused: stays open
        dlg.Refuse = false;
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    });
    QTimer::singleShot(3000, &dlg, [&dlg]() { dlg.done(99); });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(dlg.Calls, 2);
}

// ---- timers, frames, layout ---------------------------------------------------------

void TestShellWidgets::rightTimer_firesOncePerHour()
{
    TRightTimer timer;
    // The clock reads this variable through a reference, so assigning to it moves the time without
    // waiting. It is declared before the override and so outlives it.
    QDateTime now(QDate(2026, 3, 4), QTime(9, 59, 59, 900));
    const TClockOverride clock([&now]() { return now; });
    QList<QDateTime> fired;
    connect(&timer, &TRightTimer::OnRightTimer, [&fired](const QDateTime& T) { fired << T; });
    timer.Poll();
    QVERIFY(fired.isEmpty());
    now = QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0, 200));
    timer.Poll();
    // The signal carries the full hour, 10:00:00.000, and not the moment of the poll, which was
    // 200 ms later.
    QCOMPARE(fired, QList<QDateTime>{QDateTime(QDate(2026, 3, 4), QTime(10, 0))});
    // These polls fall in the same minute as the one that fired, and the one after them at half
    // past. None of them may repeat the signal, so the timer has to remember the hour it has
    // already reported.
    for (int s : {1, 30, 59}) {
        now = QDateTime(QDate(2026, 3, 4), QTime(10, 0, s));
        timer.Poll();
    }
    now = QDateTime(QDate(2026, 3, 4), QTime(10, 30));
    timer.Poll();
    QCOMPARE(fired.size(), 1);
    now = QDateTime(QDate(2026, 3, 4), QTime(11, 0, 0, 100));
    timer.Poll();
    QCOMPARE(fired.size(), 2);
    QCOMPARE(fired.last().time(), QTime(11, 0));

    // The real timer polls on its own every 300 ms.
    now = QDateTime(QDate(2026, 3, 4), QTime(12, 0, 0));
    timer.SetEnabled(true);
    // With a poll every 300 ms, one second leaves room for about three polls, of which just one
    // has to fire.
    QTRY_COMPARE_WITH_TIMEOUT(fired.size(), 3, 1000);
}

void TestShellWidgets::frameFactory_uniqueNamesAndPlacement()
{
    QWidget form;
    auto* host = new QWidget(&form);
    auto* a = TFrameFactory::CreateAndShow<QFrame>(host, TAlign::alTop);
    // Created between the two top frames on purpose: b has to be inserted before it later, so the
    // order in the layout can't be the plain order of creation.
    auto* client = TFrameFactory::CreateAndShow<QFrame>(host, TAlign::alClient);
    auto* b = TFrameFactory::CreateAndShow<QFrame>(host, TAlign::alTop);
    auto* bottom = TFrameFactory::CreateAndHide<QFrame>(host, TAlign::alBottom);
    QVERIFY(a && b && client && bottom);
    QVERIFY(a->objectName() != b->objectName());
    // The name is built from a fixed prefix, the class name and two numbers. The numbers keep two
    // frames of one class on one host apart.
    QVERIFY(QRegularExpression("^frm_QFrame_\\d+_\\d{1,7}$").match(a->objectName()).hasMatch());
    QCOMPARE(a->parentWidget(), host);
    auto* box = qobject_cast<QBoxLayout*>(host->layout());
    QVERIFY(box);
    // Top frames stack in creation order above the filling one, bottom last.
    QCOMPARE(box->indexOf(a), 0);
    QCOMPARE(box->indexOf(b), 1);
    QCOMPARE(box->indexOf(client), 2);
    QCOMPARE(box->indexOf(bottom), 3);
    // The hidden frame is in the layout all the same, at index 3, so showing it later needs no new
    // placing.
    QVERIFY(bottom->isHidden());
    QCOMPARE(TFrameFactory::CreateAndShow<QFrame>(nullptr, TAlign::alTop), nullptr);
    // The four numbers are height, width, top and left, in that order: 30, 120, 5, 7 becomes a
    // rectangle at x 7, y 5, 120 wide and 30 high. Mixing them up compiles without a warning.
    auto* placed = TFrameFactory::CreateAndShow<QFrame>(&form, 30, 120, 5, 7);
    QCOMPARE(placed->geometry(), QRect(7, 5, 120, 30));
}

void TestShellWidgets::toolBar_tagDigits_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("inMaster");
    QTest::addColumn<bool>("inDetail");
    // The tag is read digit by digit, not as a number: a 1 stands for the master bar and a 2 for
    // the detail bar, so 12 shows in both and 3 in neither. A tag of 0 sets no limit.
    QTest::newRow("no tag") << 0 << true << true;
    QTest::newRow("1") << 1 << true << false;
    QTest::newRow("2") << 2 << false << true;
    QTest::newRow("12") << 12 << true << true;
    QTest::newRow("3") << 3 << false << false;
}

void TestShellWidgets::toolBar_tagDigits()
{
    QFETCH(int, tag);
    QFETCH(bool, inMaster);
    QFETCH(bool, inDetail);
    for (bool master : {true, false}) {
        QWidget form;
        auto* panel = new QFrame(&form);
        auto* layout = new QHBoxLayout(panel);
        auto* b = new QToolButton(panel);
        b->setText("保存");
        b->setProperty("Tag", tag);
        layout->addWidget(b);
        if (master)
            TLayoutUtils::SetToolBarAsMaster(panel);
        else
            TLayoutUtils::SetToolBarAsDetail(panel);
        QCOMPARE(panel->height() > 0 ? panel->maximumHeight() : 0, master ? 34 : 27);
        // The form is never shown here, so isVisible() would be false for each button. isHidden()
        // tells only whether the button itself was hidden.
        QCOMPARE(!b->isHidden(), master ? inMaster : inDetail);
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        // The width follows from the caption: its advance in the form's font plus 8 pixels. The
        // text is set before styling, because the width is computed from it.
        QCOMPARE(b->width(), form.fontMetrics().horizontalAdvance("保存") + 8);
    }
}

// ---- tabs -----------------------------------------------------------------------

void TestShellWidgets::toolBar_buttonMargins_data()
{
    // Two left-aligned buttons, a stretch, two right-aligned buttons; each
    // with a caption or only an icon. The gaps: bar's left edge to the first,
    // first to second, third to fourth, fourth to the bar's right edge.
    QTest::addColumn<QString>("captions"); // "c" caption, "i" icon only, per button
    QTest::addColumn<QList<int>>("gaps");
    // The gaps are sums of neighbouring margins. A caption button has 2 on both sides, a
    // left-aligned icon 0 on the left and 4 on the right, a right-aligned icon 2 on the left and 0
    // on the right. So the next row gives 0 at the edge and then 4+2 = 6, and the last row gives
    // 0, 4+0 = 4, 0+2 = 2 and 0.
    QTest::newRow("all captions") << "cccc" << QList<int>{2, 4, 4, 2};
    QTest::newRow("first left icon only") << "iccc" << QList<int>{0, 6, 4, 2};
    QTest::newRow("second left icon only") << "cicc" << QList<int>{2, 2, 4, 2};
    QTest::newRow("both left icons only") << "iicc" << QList<int>{0, 4, 4, 2};
    QTest::newRow("last right icon only") << "ccci" << QList<int>{2, 4, 4, 0};
    QTest::newRow("first right icon only") << "ccic" << QList<int>{2, 4, 2, 2};
    QTest::newRow("all icons only") << "iiii" << QList<int>{0, 4, 2, 0};
}

void TestShellWidgets::toolBar_buttonMargins()
{
    QFETCH(QString, captions);
    QFETCH(QList<int>, gaps);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    for (bool master : {true, false}) {
        QWidget form;
        auto* panel = new QFrame(&form);
        panel->setFixedWidth(400);
        auto* layout = new QHBoxLayout(panel);
        QList<QToolButton*> buttons;
        for (int i = 0; i < 4; ++i) {
            // The stretch goes in before the third button and is what makes the last two
            // right-aligned; the icon margins depend on that side.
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
        // For the master case both styles are applied one after the other, and the expected gaps
        // are the same as for one style alone.
        if (master)
            TLayoutUtils::SetToolBarAsMaster(panel);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Positions are read right away, so the layout has to be carried out now and not at the
        // next pass of the event loop.
        layout->activate();
        // QRect::right() is x + width - 1, the last pixel inside, hence the further 1 taken off in
        // each difference.
        const QList<int> got{buttons[0]->x(), buttons[1]->x() - buttons[0]->geometry().right() - 1,
                             buttons[3]->x() - buttons[2]->geometry().right() - 1,
                             panel->width() - buttons[3]->geometry().right() - 1};
        QCOMPARE(got, gaps);
        for (QToolButton* b : buttons) {
            // The button is centred in a bar of fixed height: 3 + 28 + 3 = 34 for the master bar
            // and 1 + 25 + 1 = 27 for the detail bar.
            QCOMPARE(b->y(), master ? 3 : 1);
            QCOMPARE(b->height(), master ? 28 : 25);
        }
        // A hidden button takes its margins with it.
        buttons[1]->hide();
        layout->activate();
        // The stretch takes up the room that the second button leaves, so the pair on the right
        // must keep its gap.
        QCOMPARE(buttons[3]->x() - buttons[2]->geometry().right() - 1, gaps[2]);
    }
}

void TestShellWidgets::tabLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("formClass");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("leftPanel");

    // A line is ID, caption and class name, then options in any number. The class is written
    // without its leading T, which the parser adds; the next row shows that a name with the T is
    // taken too, and that blanks around the ID do not matter.
    QTest::newRow("shipped") << "1,数字求和,FormSum1,LeftPanelVisible=1," << true << 1
                             << "TFormSum1" << true << true;
    QTest::newRow("class with T") << " 2 ,单列求和,TFormSum2" << true << 2 << "TFormSum2" << true
                                  << false;
    QTest::newRow("registered fourth") << "4,关于我们,FormAbout" << true << 4 << "TFormAbout"
                                       << true << false;
    QTest::newRow("hidden") << "5,金额,FormSum3,Visible=0" << true << 5 << "TFormSum3" << false
                            << false;
    // For these options only 0 and 1 count. Any other value leaves the default, which is visible
    // for the tab and hidden for the left panel, and does not make the line invalid.
    QTest::newRow("other value keeps default") << "6,x,FormSum3,Visible=yes,LeftPanelVisible=2"
                                               << true << 6 << "TFormSum3" << true << false;
    // From here on the rows are rejected as a whole. Their last four columns are fillers, since
    // the test stops as soon as the parser returns nothing.
    QTest::newRow("class name too short") << "7,短,Form" << false << 0 << "" << true << false;
    QTest::newRow("unknown class") << "8,未知,FormNobody" << false << 0 << "" << true << false;
    QTest::newRow("zero id") << "0,零,FormSum1" << false << 0 << "" << true << false;
    QTest::newRow("id not a number") << "x,零,FormSum1" << false << 0 << "" << true << false;
    QTest::newRow("empty caption") << "9,,FormSum1" << false << 0 << "" << true << false;
    QTest::newRow("two items") << "9,九" << false << 0 << "" << true << false;
}

void TestShellWidgets::tabLines()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(int, id);
    QFETCH(QString, formClass);
    QFETCH(bool, visible);
    QFETCH(bool, leftPanel);
    auto m = TTabModuleList::ParseTabLine(line);
    QCOMPARE(bool(m), valid);
    if (!m)
        return;
    QCOMPARE(m->ModuleID, id);
    QCOMPARE(QString(m->ChildFormClass->className()), formClass);
    QCOMPARE(m->Visible, visible);
    // Double-click closing has no option of its own in these lines: it follows the Visible
    // setting, so a tab hidden at the start can't be closed that way once it is added.
    QCOMPARE(m->AllowCloseDblClick, visible);
    QCOMPARE(m->LeftPanelVisible, leftPanel);
}

void TestShellWidgets::tabs_hiddenModuleAddedLater()
{
    QWidget host;
    TFrameTabs tabs(&host,
                    {"1,数字求和,FormSum1,LeftPanelVisible=1,", "5,隐藏页,FormSum3,Visible=0",
                     "3,金额求和,FormSum3", "", "about"},
                    QString());
    // Five modules from five lines, but not one for one: the empty line adds nothing, while a home
    // module is put in front unasked. Only four of them have a tab, as the one with ID 5 is
    // hidden.
    QCOMPARE(tabs.FModuleList.Count(), 5);
    QCOMPARE(tabs.GetTabCount(), 4);
    QStringList captions;
    for (int i = 0; i < tabs.GetTabCount(); ++i)
        captions << tabs.TabControl1->tabText(i);
    QCOMPARE(captions, (QStringList{"首页", "数字求和", "金额求和", "关于"}));
    QVERIFY(!tabs.IsExistModuleID(5));
    // The home tab (801) is the first with a greater ID; index 0 means "append".
    QCOMPARE(tabs.GetTabIndex_ByInsertedModuleID(4), 0);
    // The search is for the first tab with a strictly greater ID. For 801 the home tab itself does
    // not count, and the tab at index 3 is the first above it. For 809 no tab is greater, which
    // gives -1.
    QCOMPARE(tabs.GetTabIndex_ByInsertedModuleID(801), 3);
    QCOMPARE(tabs.GetTabIndex_ByInsertedModuleID(809), -1);
    // Activating a module without a tab adds the tab first. By the rule above ID 5 also meets the
    // home tab at index 0, so the new tab is appended, at index 4.
    tabs.SetAcitveTabModuleID(5);
    QCOMPARE(tabs.GetTabIndex_ByModuleID(5), 4);
    QCOMPARE(tabs.GetAcitveTabModuleID(), 5);
    // -1 means that no tab was added: module 5 already has one, and 42 on the next line is not in
    // the list at all.
    QCOMPARE(tabs.AddOneTab(5), -1);
    QCOMPARE(tabs.AddOneTab(42), -1);

    TFrameTabs none(&host, {}, QString());
    QCOMPARE(none.FModuleList.Count(), 0); // no home tab without Tabs lines
    QCOMPARE(none.GetAcitveTabModuleID(), 0);
}

void TestShellWidgets::tabs_carryTheirOwnModule()
{
    QWidget host;
    // Two lines with one ID: each tab still stands for its own line.
    TFrameTabs tabs(&host, {"1,甲,FormSum1", "1,乙,FormSum2,LeftPanelVisible=1"}, QString());
    QCOMPARE(tabs.GetTabCount(), 3);
    // The home tab takes index 0, so the two lines stand at 1 and 2. A lookup by ID would find the
    // first line for both tabs, so the module has to be tied to the tab itself.
    const TTabModule* second = tabs.ModuleOfTab(2);
    QVERIFY(second);
    QCOMPARE(second->TabCaption, QString("乙"));
    QCOMPARE(QString(second->ChildFormClass->className()), QString("TFormSum2"));
    QVERIFY(second->LeftPanelVisible);
    QCOMPARE(tabs.ModuleOfTab(1)->TabCaption, QString("甲"));
    QCOMPARE(tabs.ModuleOfTab(0)->ModuleID, 801);
    // Index 3 is one past the last tab. The answer is null, so a caller has to check before using
    // it.
    QCOMPARE(tabs.ModuleOfTab(3), nullptr);
}

void TestShellWidgets::tabs_selectedTabJoinsThePage()
{
    QWidget host;
    host.resize(500, 28);
    TFrameTabs tabs(&host, {"1,数字求和,FormSum1,", "2,单列求和,FormSum2,"}, "");
    tabs.resize(500, 28);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTabBar* bar = tabs.TabControl1;
    // The home tab is at 0, so this selects the first line's tab, with an unselected tab on each
    // side. It must come before the grab, which paints the state of that moment.
    bar->setCurrentIndex(1);
    const QImage image = bar->grab().toImage();
    // The lowest row of pixels in the bar, where the base line is drawn. The checks read this row
    // and another two pixels higher, inside the tabs.
    const int base = bar->height() - 1;
    const QColor page = bar->palette().color(QPalette::Window);
    // The base line runs under the other tabs and beside them, not under the
    // selected one, whose inside has the page's colour down to the page.
    QCOMPARE(image.pixelColor(bar->tabRect(1).center().x(), base), page);
    QCOMPARE(image.pixelColor(bar->tabRect(1).center().x(), base - 2), page);
    QVERIFY(image.pixelColor(bar->tabRect(0).center().x(), base) != page);
    QVERIFY(image.pixelColor(bar->tabRect(0).center().x(), base - 2) != page);
    // Three pixels from the right end there is no tab, only the bar, so this sample shows that the
    // line runs on beside the tabs.
    QVERIFY(image.pixelColor(bar->width() - 3, base) != page);
    // All tabs alike: same top and height (so one baseline), wide enough for
    // their bold text, the whole tab inside the bar.
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        QCOMPARE(r.top(), bar->tabRect(0).top());
        QCOMPARE(r.height(), bar->tabRect(0).height());
        QVERIFY(r.bottom() <= base);
        QVERIFY(r.width() >= tabs.TabSize().width());
        // The width is measured with the bold font, which is wider than the normal one; otherwise
        // a text that fits while plain could be cut off when it is bold.
        QFont bold = bar->font();
        bold.setBold(true);
        QVERIFY(r.width() > QFontMetrics(bold).horizontalAdvance(bar->tabText(i)));
    }
    QVERIFY(bar->tabRect(0).height() >= tabs.TabSize().height());
}

void TestShellWidgets::menuTree_nodeTextFollowsItsItem()
{
    QMenu menu;
    QMenu* group = menu.addMenu(QStringLiteral("帮助说明"));
    QAction* readme = group->addAction(QStringLiteral("使用说明 "));
    TFrameGeneralMenuTree frame;
    // The menu has to be set before BuildTree, which makes its nodes from it.
    frame.FMenu1 = &menu;
    frame.BuildTree();
    // Nodes are found by the action they stand for, not by their text, so the lookup would still
    // work after the caption changes below.
    QTreeWidgetItem* node = frame.FindNodeOf(readme);
    QVERIFY(node);
    QCOMPARE(node->text(0), QString("使用说明")); // building trims
    // Showing the item's caption later copies it as it is.
    readme->setText(QStringLiteral(" 说明（新） "));
    frame.DisplayNodeTextByMenuItem(readme);
    QCOMPARE(node->text(0), QString(" 说明（新） "));
}

void TestShellWidgets::tabs_sizeForDpi_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QSize>("size");
    // The basic size is kept up to 119 and changes from 120 on. The width then follows the height
    // in the ratio 80 to 24: 28 * 80/24 = 93.3 gives 93, and 34 * 80/24 = 113.3 gives 113.
    QTest::newRow("96") << 96.0 << QSize(80, 24);
    QTest::newRow("119") << 119.0 << QSize(80, 24);
    QTest::newRow("120") << 120.0 << QSize(93, 28);
    QTest::newRow("144") << 144.0 << QSize(113, 34);
}

void TestShellWidgets::tabs_sizeForDpi()
{
    QFETCH(double, dpi);
    QFETCH(QSize, size);
    QCOMPARE(TFrameTabs::TabSizeForDpi(dpi), size);
}

void TestShellWidgets::tabColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    const QColor orange(255, 175, 96);
    QTest::newRow("empty") << "" << orange;
    // The hex digits are in the order blue, green, red, so the FF in the third byte from the right
    // is blue. Read as RGB, this row and the next would swap their colours.
    QTest::newRow("bgr hex") << "$00FF0000" << QColor(0, 0, 255);
    QTest::newRow("hex without $") << "0000FF" << QColor(255, 0, 0);
    QTest::newRow("name") << "clSilver" << QColor(192, 192, 192);
    QTest::newRow("name any case") << "CLRED" << QColor(255, 0, 0);
    // Zero counts as no colour given and falls back to the default orange, so black can't be
    // chosen by writing 0.
    QTest::newRow("zero") << "$00000000" << orange;
    QTest::newRow("unknown name") << "clNoSuch" << orange;
    QTest::newRow("not a colour") << "橙色" << orange;
}

void TestShellWidgets::tabColor()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QCOMPARE(TxTabColor::ColorOfTabColor(text), color);
}

// ---- VarMan ----------------------------------------------------------------------------

struct TNoted
{
    // Keeps a reference to the log, not a copy, so that the destructor can still write to the
    // caller's list. The list has to outlive the object.
    TNoted(QStringList& ALog, const QString& AName) : Log(ALog), Name(AName) {}
    ~TNoted() { Log << Name; }
    QStringList& Log;
    QString Name;
};

void TestShellWidgets::varMan_freesInReverseOrder()
{
    // Declared outside the inner block, because the entries are written when the owner is
    // destroyed at the end of that block.
    QStringList log;
    TNoted* a = nullptr;
    // An address that is not null and never followed. It shows that AddObject writes to the
    // variable even when there is no object to own.
    TNoted* b = reinterpret_cast<TNoted*>(0x1); // must be reset
    TNoted* c = nullptr;
    {
        TVarMan man;
        // The owner also takes the address of the caller's variable, so it can set it to null when
        // it frees the object. The variable must therefore live longer than the owner.
        man.AddObject(new TNoted(log, "a"), &a);
        QCOMPARE(man.AddObject<TNoted>(nullptr, &b), nullptr);
        QCOMPARE(b, nullptr);
        man.AddObject(new TNoted(log, "c"), &c);
        // The null object in between was not counted, so there are two to free, last added first.
        QCOMPARE(man.Count(), 2);
        QVERIFY(a && c);
    }
    QCOMPARE(log, (QStringList{"c", "a"}));
    QCOMPARE(a, nullptr);
    QCOMPARE(c, nullptr);
}

void TestShellWidgets::shellFactory_picksRegisteredClass()
{
    // The caller owns the shell that the factory returns, hence the unique_ptr.
    std::unique_ptr<TShell> sum(TShellFactory::CreateShell("001_Sum"));
    QCOMPARE(QString(sum->metaObject()->className()), QString("TShell_001_Sum"));
    std::unique_ptr<TShell> other(TShellFactory::CreateShell("002_SayMoney"));
    // An ID without a class of its own does not give null but a TShell_None, whose login step
    // succeeds, so callers need no special case for it.
    QCOMPARE(QString(other->metaObject()->className()), QString("TShell_None"));
    QVERIFY(other->Sub_Login());
}

// The macro needs only the class declaration, so the definitions of further slots may follow it.
QTEST_MAIN(TestShellWidgets)
// ---- status bar -------------------------------------------------------------------

void TestShellWidgets::statusBar_panels_data()
{
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QList<int>>("extra");
    QTest::newRow("empty: three panels") << "" << QList<int>{};
    QTest::newRow("none") << " NONE " << QList<int>{};
    // The items are split at ASCII commas and trimmed; zero and anything that is not a number are
    // passed over without an error. That leaves 80 and 120 of four items.
    QTest::newRow("blanks, zero and text skipped") << " 80, 0, x ,120" << QList<int>{80, 120};
    QTest::newRow("question marks removed") << "1?00,abc,0,60" << QList<int>{100, 60};
    // With the full-width comma the whole string is one item, and as that is not a number, no
    // panel is added.
    QTest::newRow("full-width comma does not split") << "80，90" << QList<int>{};
}

void TestShellWidgets::statusBar_panels()
{
    QFETCH(QString, widths);
    QFETCH(QList<int>, extra);
    TFrameStatusBar bar;
    bar.resize(1000, bar.height());
    bar.show();
    bar.AddStatusPanels(widths);
    const QList<QFrame*> panels = bar.Panels();
    // The website, middle and clock panels are there in any case. Extra ones go between the middle
    // and the clock, so the clock stays last.
    QCOMPARE(panels.size(), 3 + extra.size());
    QCOMPARE(panels.first(), bar.FWebsitePanel);
    QCOMPARE(panels.at(1), bar.FMiddlePanel);
    QCOMPARE(panels.last(), bar.FDateTimePanel);
    for (int i = 0; i < extra.size(); ++i)
        QCOMPARE(panels.at(2 + i)->width(), extra.at(i));
    // Side by side, the clock panel ending at the bar's right edge.
    int left = 0;
    for (QFrame* p : panels) {
        QCOMPARE(p->x(), left);
        left += p->width();
    }
    QCOMPARE(left, bar.StatusBar1->width());
}

void TestShellWidgets::statusBar_middleTakesTheRest()
{
    TFrameStatusBar bar;
    bar.AddStatusPanels("80");
    bar.resize(1000, bar.height());
    bar.show();
    // The inner bar gets its new width only when the layout has run, so the test waits for it
    // before it reads the panel widths.
    QTRY_COMPARE(bar.StatusBar1->width(), 1000);
    const int web = bar.FWebsitePanel->width();
    const int clock = bar.FDateTimePanel->width();
    const int middle = bar.FMiddlePanel->width();
    QCOMPARE(web + middle + 80 + clock, 1000);
    bar.resize(700, bar.height());
    QTRY_COMPARE(bar.StatusBar1->width(), 700);
    QCOMPARE(bar.FWebsitePanel->width(), web);
    QCOMPARE(bar.FDateTimePanel->width(), clock);
    // The bar shrinks from 1000 to 700, and the whole 300 comes off the middle panel; the others
    // keep their width.
    QCOMPARE(bar.FMiddlePanel->width(), middle - 300);
    QCOMPARE(bar.FDateTimePanel->x() + clock, 700);
    bar.Display_Middle("状态");
    QCOMPARE(bar.MiddleStatusText(), QString("状态"));
}

void TestShellWidgets::statusBar_clockAndLink()
{
    // Seconds are cut, not rounded: 09:05:59 still shows 09:05. The weekday comes from the date.
    QCOMPARE(TFrameStatusBar::ClockText(QDateTime(QDate(2019, 3, 17), QTime(9, 5, 59))),
             QString("2019-03-17 09:05 星期天"));
    QCOMPARE(TFrameStatusBar::ClockText(QDateTime(QDate(2019, 3, 18), QTime(23, 0))),
             QString("2019-03-18 23:00 星期一"));
    // Must be in place before the bar exists, as the bar reads the time on its own from then on.
    const TClockOverride clock([]() { return QDateTime(QDate(2019, 3, 16), QTime(12, 30)); });
    TFrameStatusBar bar;
    bar.show();
    QCOMPARE(bar.TimerClock->interval(), 300);
    // The limit of 400 ms is one tick of 300 plus some slack, so the text has to be there after
    // the first tick at the latest.
    QTRY_COMPARE_WITH_TIMEOUT(bar.lblDateTime->text(), QString("2019-03-16 12:30 星期六"), 400);
    QCOMPARE(bar.Label1->text(), QString("更多软件，请访问墨桐网站："));
    QTest::mouseClick(bar.lblWebsite, Qt::LeftButton);
    QCOMPARE(F->OpenedUrls, QStringList{bar.lblWebsite->text()});
}

// ---- vendor web site, link labels, about pages ------------------------------------

namespace {

// Sets the vendor web site for one test; InitShellTestApp's value comes back after.
struct TWebsiteOverride
{
    // TWebSite reads its address from this environment variable, so the object must be a named
    // local that lives through the calls under test. A temporary would put the old value back at
    // once.
    explicit TWebsiteOverride(const QByteArray& AUrl) { qputenv("KITLET_WEBSITE", AUrl); }
    // Puts back a fixed value, not the one it found, so this text has to stay equal to the one set
    // at start-up or later tests would see another site.
    ~TWebsiteOverride() { qputenv("KITLET_WEBSITE", "https://www.motong.example"); }
};

// The number of pixels whose colour is near AColor.
int PixelsNear(const QImage& AImage, const QColor& AColor)
{
    int n = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            // The three channel distances are added and have to stay below 60, which lets smoothed
            // edges of letters count. Against green (0,128,0), the colour (20,140,20) is 20+12+20
            // = 52 away and counts; (30,140,30) is 72 away and does not.
            if (qAbs(c.red() - AColor.red()) + qAbs(c.green() - AColor.green()) +
                    qAbs(c.blue() - AColor.blue()) <
                60)
                ++n;
        }
    return n;
}

void SendEnter(QWidget* AWidget)
{
    // The event is sent straight to the widget, so no real pointer has to be over it, and the
    // handler has finished when sendEvent returns.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), AWidget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(AWidget, &enter);
}

const TKitletConfig* SumConfig()
{
    // Static, so the returned pointer stays valid until the program ends. The resources are read
    // at the first call only, as long as the list is not empty.
    static TKitletConfigList list;
    if (list.Count() == 0)
        list.LoadFromRes();
    return list.Find_ByAppID(1);
}

} // namespace

void TestShellWidgets::webSite_oneSlash_data()
{
    QTest::addColumn<QByteArray>("website");
    QTest::addColumn<QString>("shortUrl"); // empty: the kitlet's page of 001_Sum
    QTest::addColumn<QString>("opened");
    QTest::newRow("kitlet page, site without slash")
        << QByteArray("https://a.example") << ""
        << "https://a.example/Home/Kitlets?AppIDName=001_Sum";
    QTest::newRow("kitlet page, site with slash")
        << QByteArray("https://a.example/") << ""
        << "https://a.example/Home/Kitlets?AppIDName=001_Sum";
    QTest::newRow("short url") << QByteArray("https://a.example") << "Home/Contact"
                               << "https://a.example/Home/Contact";
    // Site and short address each bring a slash here, and neither brings one for the first row's
    // kind; either way exactly one must stand between them.
    QTest::newRow("short url with slash on both sides")
        << QByteArray("https://a.example/") << "/Home/ProductList"
        << "https://a.example/Home/ProductList";
}

void TestShellWidgets::webSite_oneSlash()
{
    QFETCH(QByteArray, website);
    QFETCH(QString, shortUrl);
    QFETCH(QString, opened);
    // Set before the address is built and kept until the end of the test, since the object's
    // destructor resets the site.
    TWebsiteOverride site(website);
    if (shortUrl.isEmpty())
        TWebSite::OpenWebSite_Kitlets("001_Sum");
    else
        TWebSite::OpenWebSite_ShortUrl(shortUrl);
    QCOMPARE(F->OpenedUrls, QStringList{opened});
}

void TestShellWidgets::webSite_throughTxWin()
{
    // TWebSite hands the address to TxWin; when the desktop refuses it the
    // user is told and finds it on the clipboard.
    TWebSite::OpenUrl("https://a.example/x");
    QCOMPARE(F->OpenedUrls, QStringList{"https://a.example/x"});
    QVERIFY(TMsgBoxSeam::Shown().isEmpty());
    // Makes the fixture refuse to open addresses. The call then ends in a message box, so an
    // answer has to be queued or a real box would block the test.
    F->BrowserInstalled = false;
    TMsgBoxSeam::SetNextAnswer(1);
    TWebSite::OpenUrl("https://a.example/y");
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QVERIFY(TMsgBoxSeam::Shown().first().Text.endsWith("https://a.example/y"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("https://a.example/y"));
}

void TestShellWidgets::xwin_opensOnlyExistingFolders()
{
    QVERIFY(TxWin::Shell_OpenFolder(F->Dir.path()));
    QVERIFY(!TxWin::Shell_OpenFolder(F->Path("missing")));
    QVERIFY(!TxWin::Shell_OpenFolder(QString()));
    WriteText(F->Path("file.txt"), "x");
    QVERIFY(!TxWin::Shell_OpenFolder(F->Path("file.txt")));
    // Four calls, one entry: the missing folder, the empty path and the plain file were turned
    // down before the desktop was asked.
    QCOMPARE(F->OpenedFolders, QStringList{F->Dir.path()});
    QVERIFY(F->OpenedUrls.isEmpty());
}

void TestShellWidgets::noSkinLabel_keepsFontColor()
{
    QWidget host;
    // The style sheet gives all labels red text. The label under test has to keep its own colour
    // against it, which is why each check below also counts red pixels and expects none.
    host.setStyleSheet("QLabel { color: red; background: white; }");
    auto* label = new TNoSkinLabel("墨墨墨墨", &host);
    QFont f = label->font();
    // Large bold letters have strokes wide enough to contain pixels of the pure colour; small text
    // would be mostly blended edges, and the count of more than 20 would mean little.
    f.setPixelSize(40);
    f.setBold(true);
    label->setFont(f);
    label->adjustSize();
    host.resize(label->size());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(label->FontColor(), QColor(0, 128, 0));
    QImage image = label->grab().toImage();
    QVERIFY(PixelsNear(image, QColor(0, 128, 0)) > 20);
    QCOMPARE(PixelsNear(image, Qt::red), 0);
    label->SetFontColor(Qt::blue);
    // A new picture is needed, as the earlier one is a copy and does not follow the changed
    // colour.
    image = label->grab().toImage();
    QVERIFY(PixelsNear(image, Qt::blue) > 20);
    QCOMPARE(PixelsNear(image, QColor(0, 128, 0)), 0);
    QCOMPARE(PixelsNear(image, Qt::red), 0);
}

void TestShellWidgets::linkLabel_underlineOnHover_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled underlines") << true;
    QTest::newRow("disabled stays plain") << false;
}

void TestShellWidgets::linkLabel_underlineOnHover()
{
    QFETCH(bool, enabled);
    TArkLinkLabel label("https://a.example");
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(label.FontColor(), QColor(0, 0, 255));
    QCOMPARE(label.font().pointSize(), 9);
    label.setEnabled(enabled);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    SendEnter(&label);
    QCOMPARE(label.font().underline(), enabled);
    QEvent leave(QEvent::Leave);
    // Leaving must end without an underline in both rows: for the enabled label it is taken away
    // again, and for the disabled one it never came.
    QApplication::sendEvent(&label, &leave);
    QVERIFY(!label.font().underline());
}

void TestShellWidgets::linkLabel_clickThenUrl_data()
{
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("click handler only") << false << QStringList{"clicked"};
    QTest::newRow("handler first, then the address")
        << true << QStringList{"clicked", "https://a.example/k"};
}

void TestShellWidgets::linkLabel_clickThenUrl()
{
    QFETCH(bool, autoOpen);
    QFETCH(QStringList, events);
    TArkLinkLabel label("链接");
    label.Url = "https://a.example/k";
    label.UrlAutoOpen = autoOpen;
    QStringList seen;
    QObject::connect(&label, &TArkLinkLabel::clicked, [&seen]() { seen << "clicked"; });
    // Takes the place of the desktop's opener and writes to the same list as the click handler, so
    // that the list shows which of the two came first. Returning true reports the address as
    // opened.
    TxWin::SetShellSeam([&seen](TxWin::TShellTarget, const QString& AUrl) {
        seen << AUrl;
        return true;
    });
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // The right button must cause neither a click signal nor an opened address, even in the row
    // with automatic opening.
    QTest::mouseClick(&label, Qt::RightButton);
    QVERIFY(seen.isEmpty());
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(seen, events);
}

void TestShellWidgets::aboutBox_layout()
{
    TDlgAbout dlg(nullptr, SumConfig());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QString("关于软件"));
    QCOMPARE(dlg.size(), QSize(496, 248));
    // The button bar starts at 200 and fills the rest of the box: 200 + 48 = 248, the height
    // checked above. Text placed below 200 would lie behind it.
    QCOMPARE(dlg.pnlOKCancel->y(), 200);
    QVERIFY(dlg.btnOK->isVisible());
    QCOMPARE(dlg.btnOK->text(), QString("确定"));
    QVERIFY(!dlg.btnCancel->isVisible());

    // The version twice: after the name and after "软件版本：".
    QCOMPARE(dlg.lblSoftwareNameAndVersion->text(), QString("墨桐·求和计算器 V1.0.5"));
    QCOMPARE(dlg.lblVersion->text(), QString("软件版本：1.0.5"));
    QCOMPARE(dlg.lblSoftwareNameAndVersion->FontColor(), QColor(255, 0, 0));
    QVERIFY(dlg.lblSoftwareNameAndVersion->font().bold());
    QCOMPARE(dlg.lblSoftwareNameAndVersion->font().pixelSize(), 14);

    // A default-made object already holds the vendor's data, so the expected texts follow it and
    // need no change here when that data changes.
    const TCopyright vendor;
    struct TPlace
    {
        QWidget* Label;
        QPoint At;
        QColor Color;
        QString Text;
    };
    const QColor green(0, 128, 0), blue(0, 0, 255);
    const QList<TPlace> places{
        {dlg.lblSoftwareNameAndVersion, {20, 28}, Qt::red, dlg.lblSoftwareNameAndVersion->text()},
        {dlg.lblVersion, {24, 60}, green, "软件版本：1.0.5"},
        {dlg.lblAddress, {24, 84}, green, "联系地址：" + vendor.CompanyAddress},
        {dlg.lblTel, {24, 108}, green, "联系电话：" + vendor.CompanyTel},
        {dlg.Label1, {24, 132}, green, "联系QQ号："},
        {dlg.lblQQ, {84, 132}, green, vendor.CompanyQQ},
        {dlg.Label2, {24, 156}, green, "官方网站："},
        {dlg.lblWebsite, {84, 156}, blue, vendor.CompanyWebsite},
        {dlg.Label3, {24, 180}, green, "软件目录："},
        {dlg.lblWorkDir, {84, 179}, blue, F->Dir.path() + "/"},
    };
    for (const TPlace& p : places) {
        // The link labels pass this cast too, since they are built on the same label class; that
        // lets one loop check colour and text for both kinds.
        auto* label = qobject_cast<TNoSkinLabel*>(p.Label);
        QVERIFY2(label->isVisible(), qPrintable(label->objectName()));
        QCOMPARE(label->pos(), p.At);
        QCOMPARE(label->FontColor(), p.Color);
        QCOMPARE(label->text(), p.Text);
        // What a screen reader says: the label's text.
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), p.Text);
    }
    QCOMPARE(dlg.lblQQ->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!dlg.lblBackupDir0->isVisible());
    QVERIFY(!dlg.lblBackupDir->isVisible());
    QCOMPARE(dlg.imgQrcode->geometry(), QRect(339, 40, 129, 129));
    QVERIFY(!dlg.imgQrcode->pixmap().isNull());
    // The picture has no text of its own, so its accessible name has to carry the number that the
    // code stands for.
    QVERIFY(QAccessible::queryAccessibleInterface(dlg.imgQrcode)
                ->text(QAccessible::Name)
                .contains(vendor.CompanyQQ));
}

void TestShellWidgets::aboutBox_escClosesWithoutCancel()
{
    // Through the class operation, as the menu opens it: modal, Esc closes.
    F->Watchdog.Expecting = true;
    QPointer<TDlgAbout> shown;
    // Starts as true, the failing value. If the timer never sees the box, nothing sets it to false
    // and the test fails.
    bool cancelVisible = true;
    QObject timers; // ends the timers with the test
    // Fires as soon as an event loop runs, which here is the modal loop that Show starts.
    QTimer::singleShot(0, &timers, [&]() {
        shown = qobject_cast<TDlgAbout*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        cancelVisible = shown->btnCancel->isVisible();
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    // Should Esc fail, the box is closed here and the test fails below.
    bool escFailed = false;
    QTimer::singleShot(5000, &timers, [&]() {
        if (auto* still = qobject_cast<TDlgAbout*>(QApplication::activeModalWidget())) {
            escFailed = true;
            still->reject();
        }
    });
    TDlgAbout_UI::Show(nullptr);
    F->Watchdog.Expecting = false;
    QVERIFY(!escFailed);
    QVERIFY(!cancelVisible);
    // A null pointer alone would also fit a box that was never seen; cancelVisible, which then
    // stays true, rules that out.
    QVERIFY(shown.isNull()); // shown, closed and freed
}

void TestShellWidgets::aboutPages_links_data()
{
    QTest::addColumn<bool>("box"); // the about box, else the "关于" page
    QTest::addColumn<QString>("qqMessage");
    QTest::addColumn<QString>("websiteLabel");
    // The two pages differ in small things that matter here: the message on the page ends with an
    // exclamation mark, and the label's name has a capital S. findChild compares names exactly.
    QTest::newRow("about box") << true << "QQ号已经复制到剪贴板"
                               << "lblWebsite";
    QTest::newRow("about page") << false << "QQ号已经复制到剪贴板！"
                                << "lblWebSite";
}

void TestShellWidgets::aboutPages_links()
{
    QFETCH(bool, box);
    QFETCH(QString, qqMessage);
    QFETCH(QString, websiteLabel);
    std::unique_ptr<QWidget> page;
    if (box)
        page = std::make_unique<TDlgAbout>(nullptr, SumConfig());
    else
        page = std::make_unique<TFormAbout>();
    // The unique_ptr owns the page. If closing deleted it as well, it would be freed twice.
    page->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!box)
        page->resize(700, 400); // as a page would be
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const TCopyright vendor;

    auto* qq = page->findChild<TArkLinkLabel*>("lblQQ");
    QVERIFY(qq);
    SendEnter(qq);
    QVERIFY(qq->font().underline());
    // A known other text goes on the clipboard first, so finding the number there afterwards
    // proves that the click put it there.
    QGuiApplication::clipboard()->setText("before");
    TMsgBoxSeam::SetNextAnswer(1);
    QTest::mouseClick(qq, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), vendor.CompanyQQ);
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    QCOMPARE(TMsgBoxSeam::Shown().first().Text, qqMessage);
    QCOMPARE(TMsgBoxSeam::Shown().first().Caption, QString(" ")); // empty, shown as a blank
    QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Information);

    auto* website = page->findChild<TArkLinkLabel*>(websiteLabel);
    QVERIFY(website);
    QCOMPARE(website->text(), vendor.CompanyWebsite);
    QTest::mouseClick(website, Qt::LeftButton);
    QCOMPARE(F->OpenedUrls, QStringList{vendor.CompanyWebsite});

    if (box) {
        auto* dlg = static_cast<TDlgAbout*>(page.get());
        QTest::mouseClick(dlg->lblWorkDir, Qt::LeftButton);
        QCOMPARE(F->OpenedFolders, QStringList{F->Dir.path() + "/"});
        // The box is modal in normal use, so a link must not end it; the user comes back to it
        // after the browser or folder has opened.
        QVERIFY(dlg->isVisible()); // the links leave the box open
    } else {
        auto* form = static_cast<TFormAbout*>(page.get());
        QCOMPARE(form->Label1->text(), QString("1、本模块正在规划设计中，如有建议，请联系墨桐"));
        QCOMPARE(form->Label1->pos(), QPoint(56, 44));
        QCOMPARE(form->Label3->text(), QString("墨桐客服QQ号："));
        QCOMPARE(qq->pos(), QPoint(160, 124));
        QCOMPARE(form->Label4->text(), QString("墨桐官方网址："));
        QCOMPARE(website->pos(), QPoint(160, 152));
        QCOMPARE(form->Label5->text(), QString("墨桐官方微信："));
        QCOMPARE(form->imgWeChat->pos(), QPoint(152, 172));
        QVERIFY(!form->imgWeChat->pixmap().isNull());
        QVERIFY(!form->imgWeChat->accessibleName().isEmpty());
    }
}

void TestShellWidgets::webBrowserVersion_checksNameOnly_data()
{
    // The column told says whether a box complains about the name. That happens only when a
    // version is to be set and the name contains a path; clearing accepts the same name silently.
    QTest::addColumn<int>("version"); // 0: ClearWebBrowserVersion
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("told");
    QTest::newRow("11, file name") << 11 << "Kitlets_001_Sum" << false;
    QTest::newRow("11, Windows path") << 11 << "C:\\Kitlets\\Kitlets_001_Sum.exe" << true;
    QTest::newRow("10, Windows path") << 10 << "a\\b.exe" << true;
    QTest::newRow("8, Windows path") << 8 << "a\\b.exe" << true;
    QTest::newRow("7, file name") << 7 << "b.exe" << false;
    QTest::newRow("clear, Windows path") << 0 << "a\\b.exe" << false;
}

void TestShellWidgets::webBrowserVersion_checksNameOnly()
{
    QFETCH(int, version);
    QFETCH(QString, name);
    QFETCH(bool, told);
    // An answer is queued only where a box is expected. In the other rows an unneeded one would
    // stay in the queue.
    if (told)
        TMsgBoxSeam::SetNextAnswer(1);
    // Starts as true, the opposite of what is expected, so the false below has to come from the
    // call.
    bool result = true;
    switch (version) {
    case 11:
        result = TxWebBrowserVersion::SetWebBrowserVersion_11(name);
        break;
    case 10:
        result = TxWebBrowserVersion::SetWebBrowserVersion_10(name);
        break;
    case 8:
        result = TxWebBrowserVersion::SetWebBrowserVersion_8(name);
        break;
    case 7:
        result = TxWebBrowserVersion::SetWebBrowserVersion_7(name);
        break;
    default:
        result = TxWebBrowserVersion::ClearWebBrowserVersion(name);
        break;
    }
    QVERIFY(!result); // nothing is ever written
    // The box alone tells the two kinds of row apart, since the result is false whether the name
    // was accepted or not.
    QCOMPARE(TMsgBoxSeam::Shown().size(), told ? 1 : 0);
    if (told) {
        const TMsgBoxSeam::TShown& shown = TMsgBoxSeam::Shown().first();
        QCOMPARE(shown.Text, QString("参数错误，只传入exe文件名，不要传入路径！"));
        QCOMPARE(shown.Caption, QString("SetWebBrowserVersion"));
        QCOMPARE(shown.Icon, QMessageBox::Critical);
    }
}

#include "tst_shell_widgets.moc"
