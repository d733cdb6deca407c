// Message boxes and hint panels on the offscreen platform: flags, texts,
// window decorations, the message seam, and where hint panels show and for how
// long.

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

// Exercises the message box and hint panel code on real widgets. Most box tests queue an answer in
// TMsgBoxSeam, call TProcedure::MsgBox or ShowErrorBox, and then read the recorded box back from
// Shown(). With no answer queued the call opens a real modal box, which a timer set beforehand
// must answer. The hint tests build a form with child controls, show a panel for a control and
// check the panel's parent, place, text and timer. Checks that use first() or the list's size need
// the recorded list to be empty when a test or data row begins.
class TestMsgBoxes : public TGuiTestBase
{
    Q_OBJECT

private slots:
    // Runs once before the first test; the base's set-up comes first and the class registration
    // after it.
    void initTestCase() override
    {
        TGuiTestBase::initTestCase();
        TShellClasses::RegisterAll();
    }

    // Qt Test calls a slot named x_data first, then runs x once for each row it added.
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
};

// ---- message boxes -------------------------------------------------------------------

void TestMsgBoxes::msgBox_flags_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");

    // The flag is a sum: 16, 32, 48 or 64 picks the icon, and 4 more asks for Yes and No instead
    // of OK. So 36 is 32 + 4, a question with Yes/No, and 68 is 64 + 4, information with Yes/No.
    QTest::newRow("16 error") << 16 << int(QMessageBox::Critical) << int(QMessageBox::Ok);
    QTest::newRow("48 warning") << 48 << int(QMessageBox::Warning) << int(QMessageBox::Ok);
    QTest::newRow("64 information") << 64 << int(QMessageBox::Information) << int(QMessageBox::Ok);
    QTest::newRow("36 question yes/no")
        << 36 << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("68 information yes/no")
        << 68 << int(QMessageBox::Information) << int(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("0 plain") << 0 << int(QMessageBox::NoIcon) << int(QMessageBox::Ok);
}

void TestMsgBoxes::msgBox_flags()
{
    QFETCH(int, flag);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    // The answer 6 comes back even in the rows whose box has just an OK button: the queued number
    // is returned as it is, without a check against the buttons.
    TMsgBoxSeam::SetNextAnswer(6);
    QCOMPARE(TProcedure::MsgBox(nullptr, "text", "caption", flag), 6);
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    const auto& shown = TMsgBoxSeam::Shown().first();
    QCOMPARE(int(shown.Icon), icon);
    QCOMPARE(int(shown.Buttons), buttons);
    QCOMPARE(shown.Flag, flag);
    // The call must use up its answer, since one left over would answer a later box.
    QCOMPARE(TMsgBoxSeam::PendingAnswers(), 0);
}

void TestMsgBoxes::msgBox_lineBreaksAndEmptyCaption()
{
    // One answer for each of the two boxes below. Both are used up by the time of the third call,
    // which therefore opens a real box.
    TMsgBoxSeam::SetNextAnswer(1);
    TMsgBoxSeam::SetNextAnswer(1);
    // The characters #13#10 written out in the text become a real line break. In the second call a
    // real \r\n passes through unchanged, and a lone #13 without #10 stays as typed.
    TProcedure::MsgBox(nullptr, "第一行#13#10第二行", "", 64);
    TProcedure::MsgBox(nullptr, "甲\r\n乙#13", "标题", 64);
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Text, QString("第一行\r\n第二行"));
    // The title the box shows: a blank, since an empty one would make the
    // platform show the program's name.
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Caption, QString(" "));
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Text, QString("甲\r\n乙#13"));
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Caption, QString("标题"));

    // A real box shows the same title as the recorded one.
    F->Watchdog.Expecting = true;
    // Starts with a value that is neither empty nor a blank, so the final comparison fails if the
    // timer never finds a box.
    QString seenTitle = "none";
    // MsgBox blocks in the box's own event loop, so the timer has to be armed before the call.
    // Clicking OK ends that loop, and the captured local is still alive because this function has
    // not returned yet.
    QTimer::singleShot(100, [&seenTitle]() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // The window handle holds the title given to the platform window, which can differ
            // from the widget's property. The property is read when there is no handle.
            seenTitle = box->windowHandle() ? box->windowHandle()->title() : box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        }
    });
    TProcedure::MsgBox(nullptr, "无标题", "", 64);
    QCOMPARE(seenTitle, QString(" "));
}

void TestMsgBoxes::windows_offerOnlyClose_data()
{
    QTest::addColumn<int>("flag"); // a message box's flag; -1 the OK/Cancel dialog
    QTest::newRow("OK/Cancel dialog") << -1;
    QTest::newRow("error box") << 16;
    QTest::newRow("question box") << 36;
    QTest::newRow("information box") << 64;
}

void TestMsgBoxes::windows_offerOnlyClose()
{
    QFETCH(int, flag);
    Qt::WindowFlags flags;
    if (flag < 0) {
        // The dialog lives in this block alone, so its flags are copied out for the shared checks
        // below.
        TBaseDlgOKCancel dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        flags = dlg.windowFlags();
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize()); // a fixed border
    } else {
        TMsgBoxSeam::SetNextAnswer(1);
        TProcedure::MsgBox(nullptr, "文本", "标题", flag);
        // The seam records the window flags too, so these rows need no real box on the screen.
        flags = TMsgBoxSeam::Shown().first().WindowFlags;
    }
    // The window type is a value spread over several low bits, not a single flag, so it is masked
    // out and compared whole.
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

void TestMsgBoxes::msgBox_realBoxAnswersYes()
{
    // A real box, answered by clicking its Yes button.
    F->Watchdog.Expecting = true;
    QString seenText;
    // Armed before the blocking call. The text has to be read before the click, because the click
    // closes the box.
    QTimer::singleShot(100, [&seenText]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seenText = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    const int answer = TProcedure::MsgBox(nullptr, "删除吗？#13#10无法恢复", "确认", 36);
    QCOMPARE(answer, 6);
    // The real box holds a plain \n where the text recorded by the seam holds \r\n.
    QCOMPARE(seenText, QString("删除吗？\n无法恢复"));

    // A single-shot timer fires once, so the second box needs its own.
    QTimer::singleShot(100, []() {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(TProcedure::MsgBox(nullptr, "再问一次", "确认", 36), 7); // Esc answers No
}

void TestMsgBoxes::msgSeam_routesToMsgBox()
{
    TMsgBoxSeam::SetNextAnswer(6);
    // TMsgSeam::MsgBox takes text, caption and flag but no parent. It ends in the same box code,
    // so the queued answer 6 comes back through it.
    QCOMPARE(TMsgSeam::MsgBox("来自数据层", "数据库连接失败", 16), 6);
    QCOMPARE(TMsgBoxSeam::Shown().first().Caption, QString("数据库连接失败"));
    QCOMPARE(TMsgBoxSeam::Shown().first().Icon, QMessageBox::Critical);
}

void TestMsgBoxes::errorBox_texts()
{
    TMsgBoxSeam::SetNextAnswer(1);
    TMsgBoxSeam::SetNextAnswer(1);
    // Without a third argument the text gets a fixed first line and the caption is the standard
    // one. With it, the given words replace that line and a blank line follows them.
    ShowErrorBox(nullptr, "磁盘已满");
    ShowErrorBox(nullptr, "磁盘已满", "保存失败");
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Text, QString("出现错误提示，内容如下：\r\n磁盘已满"));
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Caption, QString("错误提示"));
    QCOMPARE(TMsgBoxSeam::Shown().at(0).Icon, QMessageBox::Critical);
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Text, QString("保存失败\r\n\r\n磁盘已满"));
}

// ---- hint panels ---------------------------------------------------------------------

void TestMsgBoxes::hint_clampsToControl_data()
{
    QTest::addColumn<QRect>("control");
    QTest::addColumn<QRect>("panel");

    // 400 by 70 asked; at most control width - 40 and height - 20.
    QTest::newRow("300 wide, 90 high") << QRect(10, 20, 300, 90) << QRect(25, 30, 260, 70);
    // The height is cut to 80 - 20 = 60 and the width to 300 - 40 = 260. Left is 10 + (300 - 260)
    // / 2 - 5 = 25 and top is 20 + (80 - 60) / 2 = 30.
    QTest::newRow("300 wide, 80 high") << QRect(10, 20, 300, 80) << QRect(25, 30, 260, 60);
    QTest::newRow("wide and high") << QRect(0, 0, 600, 300) << QRect(95, 115, 400, 70);
    // Odd differences are halved downwards: 3 + 101 / 2 - 5 = 48 with 50 as the half, and 7 + 31 /
    // 2 = 22 with 15.
    QTest::newRow("odd sizes") << QRect(3, 7, 501, 101) << QRect(48, 22, 400, 70);
}

void TestMsgBoxes::hint_clampsToControl()
{
    QFETCH(QRect, control);
    QFETCH(QRect, panel);
    QWidget form;
    form.resize(800, 600);
    auto* c = new QWidget(&form);
    c->setGeometry(control);
    form.show();
    TProcedure::ShowHintText(c, "成功复制到剪贴板", 64, 1500);
    THintPanel* p = TxHintPanel::FindHintPanel(c);
    QVERIFY(p);
    // The panel is a child of the control's parent, not of the control, so the expected rectangles
    // are in the form's coordinates.
    QCOMPARE(p->parentWidget(), &form);
    QCOMPARE(p->geometry(), panel);
    QVERIFY(p->isVisible());
    QCOMPARE(p->palette().color(QPalette::Window), QColor(166, 202, 240));
    QVERIFY(p->LabelFont().bold());
}

void TestMsgBoxes::hint_reusesPanelOfSameParent()
{
    QWidget form;
    form.resize(800, 600);
    auto* memo = new QWidget(&form);
    memo->setGeometry(0, 0, 300, 200);
    auto* other = new QWidget(&form);
    // Differs from memo in place and size, so a panel that was placed anew would show up in the
    // geometry check.
    other->setGeometry(400, 300, 380, 280);
    form.show();
    TProcedure::ShowHintText(memo, "第一条", 64, 1500);
    THintPanel* first = TxHintPanel::FindHintPanel(memo);
    const QRect where = first->geometry();
    QTest::qWait(1000);
    TProcedure::ShowHintText(other, "第二条", 48, 1500);
    // Same parent, same panel: new text and icon, place unchanged, full time again.
    QCOMPARE(TxHintPanel::FindHintPanel(other), first);
    QCOMPARE(form.findChildren<THintPanel*>().size(), 1);
    QCOMPARE(first->Text(), QString("第二条"));
    QCOMPARE(first->IconIndex(), 48);
    QCOMPARE(first->geometry(), where);
    // The panel is deleted when its time is up; a QPointer turns null then, where a plain pointer
    // would dangle.
    QPointer<THintPanel> guard(first);
    QTest::qWait(800); // 1800 ms after the first hint, 800 after the second
    QVERIFY(guard);
    QVERIFY(guard->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 2000);
}

void TestMsgBoxes::hint_closesItselfAfterInterval()
{
    QWidget form;
    form.resize(400, 300);
    auto* c = new QWidget(&form);
    c->setGeometry(0, 0, 400, 300);
    form.show();
    QElapsedTimer t;
    // Started before the hint is shown, so the measured time includes the whole interval.
    t.start();
    TProcedure::ShowHintText(c, "粘贴成功！", 64, 1500);
    QPointer<THintPanel> p(TxHintPanel::FindHintPanel(c));
    QVERIFY(p);
    QTRY_VERIFY_WITH_TIMEOUT(p.isNull(), 3000);
    // The bound leaves 50 ms for a timer that fires slightly early.
    QVERIFY2(t.elapsed() >= 1450, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(TxHintPanel::FindHintPanel(c), nullptr);
}

void TestMsgBoxes::hint_iconAndAlignment()
{
    QWidget form;
    form.resize(800, 600);
    auto* a = new QWidget(&form);
    a->setGeometry(0, 0, 400, 200);
    // Gives b a parent other than a's, so the second hint gets a panel of its own. Being declared
    // after form, holder is destroyed first and leaves form's child list; otherwise form would
    // delete a stack object.
    QWidget holder(&form);
    auto* b = new QWidget(&holder);
    b->setGeometry(0, 0, 400, 200);
    form.show();
    THintPanel* withIcon = TxHintPanel::ShowHintPanel_Center(a, 400, 70, "有图标", 64, 1500);
    QVERIFY(!withIcon->FImage->pixmap().isNull());
    QCOMPARE(withIcon->FImage->pixmap().size(), QSize(32, 32));
    QVERIFY(withIcon->FLabel->alignment() & Qt::AlignLeft);
    THintPanel* plain = TxHintPanel::ShowHintPanel_Center(b, 400, 70, "无图标", 0, 1500);
    QVERIFY(plain != withIcon);
    QVERIFY(plain->FImage->pixmap().isNull());
    // Compared whole, unlike the left alignment above, because a new panel without an icon centres
    // its text both ways.
    QCOMPARE(plain->FLabel->alignment(), Qt::AlignCenter);
    for (int kind : {16, 48, 64, 900})
        QVERIFY2(!QPixmap(TxHintPanel::BitmapResourceOf(kind)).isNull(),
                 qPrintable(QString::number(kind)));
}

void TestMsgBoxes::hint_waitingPanelStaysUntilClosed()
{
    QWidget form;
    form.resize(800, 600);
    auto* a = new QWidget(&form);
    a->setGeometry(0, 0, 400, 200);
    auto* sibling = new QWidget(&form);
    sibling->setGeometry(0, 300, 400, 200);
    form.show();
    QPointer<THintPanel> p(TxHintPanel::ShowWaitingPanel_Center(a, 300, 70, "请稍候……"));
    QCOMPARE(p->IconIndex(), 900);
    QVERIFY(!p->IsTimerActive());
    // Longer than the 1500 ms after which the timed hints close.
    QTest::qWait(1700);
    QVERIFY(p);
    QVERIFY(TProcedure::CloseHintText(sibling)); // any control of the same parent
    // The panel is gone as soon as the call returns, without a turn of the event loop. A second
    // call finds nothing to close and answers false.
    QVERIFY(p.isNull());
    QVERIFY(!TProcedure::CloseHintText(sibling));
}

void TestMsgBoxes::hint_overFormKeepsClearOfButtonBar_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("barHidden");
    QTest::addColumn<QRect>("panel");
    // W 420, H 232 - 48: width clamped to 380; left (420-380)/2-5, top (184-70)/2-10.
    QTest::newRow("shown") << true << false << QRect(15, 47, 380, 70);
    // Before the dialog is shown, the bar's isVisible() is false although nothing hid it. This row
    // expects room for the bar all the same, unlike the row where it is explicitly hidden.
    QTest::newRow("not shown yet") << false << false << QRect(15, 47, 380, 70);
    // Without the bar H stays 232: top (232-70)/2-10.
    QTest::newRow("bar hidden") << true << true << QRect(15, 71, 380, 70);
}

void TestMsgBoxes::hint_overFormKeepsClearOfButtonBar()
{
    QFETCH(bool, shown);
    QFETCH(bool, barHidden);
    QFETCH(QRect, panel);
    TBaseDlgOKCancel dlg;
    dlg.SetClientSize(420, 232);
    if (barHidden)
        dlg.pnlOKCancel->hide();
    if (shown)
        dlg.show();
    // Given a form itself, the panel becomes that form's child. The top is 10 higher than plain
    // centring, an offset that panels over a control do not have.
    THintPanel* p = TxHintPanel::ShowHintPanel_Center(&dlg, 400, 70, "提示", 0, 1500);
    QCOMPARE(p->parentWidget(), &dlg);
    QCOMPARE(p->geometry(), panel);
}

void TestMsgBoxes::hint_reusedWithoutIcon_dropsOnlyThePicture()
{
    QWidget form;
    form.resize(800, 600);
    auto* a = new QWidget(&form);
    a->setGeometry(0, 0, 400, 200);
    auto* b = new QWidget(&form);
    b->setGeometry(0, 300, 400, 200);
    form.show();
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

void TestMsgBoxes::hint_atPositionAndFullForm()
{
    QWidget form;
    form.resize(600, 400);
    auto* c = new QWidget(&form);
    c->setGeometry(10, 10, 300, 200);
    form.show();
    THintPanel* at = TxHintPanel::ShowHintPanel_At(c, 40, 50, "这里", 48);
    // The position counts from the form's corner; the control's own offset of 10, 10 is not added.
    QCOMPARE(at->pos(), QPoint(40, 50));
    QCOMPARE(at->parentWidget(), &form);
    QVERIFY(at->IsTimerActive());
    // The call gives no interval, so this is the default.
    QCOMPARE(at->TimerInterval(), 1500);
    // Reused and moved.
    QCOMPARE(TxHintPanel::ShowHintPanel_At(c, 70, 80, "那里", 16), at);
    QCOMPARE(at->pos(), QPoint(70, 80));
    QCOMPARE(at->Text(), QString("那里"));

    THintPanel* full = TxHintPanel::ShowWaitingPanel_FullForm(&form, "正在处理……");
    // The form already carries the panel from above, yet the full-form call does not reuse it.
    QVERIFY(full != at);
    QCOMPARE(full->geometry(), QRect(0, 0, 600, 400));
    QCOMPARE(full->IconIndex(), 900);
    QVERIFY(!full->IsTimerActive());
    THintPanel* again = TxHintPanel::ShowHintPanel_FullForm(&form, "完成", 64);
    QVERIFY(again != full); // always a new one
}

// Supplies main with the application object that widgets need. The moc include must follow, since
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMsgBoxes)
#include "tst_msg_boxes.moc"
