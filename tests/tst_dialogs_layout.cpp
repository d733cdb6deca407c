// The OK/Cancel dialog base, Qt's own texts in Chinese, the minute timer, the
// frame factory and the tool bars' layout.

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

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QEnterEvent>
#include <QInputDialog>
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

// Drives dialogs, the hour timer, the frame factory and the tool bar layout as a user or the clock
// would, and checks what becomes visible. Modal dialogs block in exec, so the clicks, keys and
// closing calls are queued on timers or through OnNextModal before the dialog opens, with a later
// timer that ends a dialog left open. The hour timer runs on a replaced clock, so its tests set
// the time instead of waiting for it.
class TestDialogsLayout : public TGuiTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() override
    {
        TGuiTestBase::initTestCase();
        TShellClasses::RegisterAll();
    }

    void dialog_placement_data();
    void dialog_placement();
    void dialog_escCancelsFromEdit();
    void dialog_firstActivationPutsCaretAtEnd();
    void dialog_okClosesWithOk();
    void dialogs_buttonsSpeakChinese_data();
    void dialogs_buttonsSpeakChinese();
    void tabBar_scrollButtonsSpeakChinese();
    void rightTimer_firesOncePerHour();
    void frameFactory_uniqueNamesAndPlacement();
    void toolBar_tagDigits_data();
    void toolBar_tagDigits();
};

// ---- OK/Cancel dialog ----------------------------------------------------------------

void TestDialogsLayout::dialog_placement_data()
{
    QTest::addColumn<QSize>("work");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<QPoint>("pos");
    // The free width is halved, and two fifths of the free height go above the dialog: (1366 -
    // 560) / 2 = 403 and (728 - 455) * 2 / 5 = 109. Where the dialog is larger than the work area
    // the coordinate is 0 instead of negative, so that its title stays reachable.
    QTest::newRow("560x455 on 1366x728") << QSize(1366, 728) << QSize(560, 455) << QPoint(403, 109);
    QTest::newRow("taller than the work area")
        << QSize(1366, 728) << QSize(560, 800) << QPoint(403, 0);
    QTest::newRow("wider than the work area")
        << QSize(500, 728) << QSize(560, 300) << QPoint(0, 171);
}

void TestDialogsLayout::dialog_placement()
{
    QFETCH(QSize, work);
    QFETCH(QSize, dialog);
    QFETCH(QPoint, pos);
    TBaseDlgOKCancel dlg;
    dlg.setFixedSize(dialog);
    dlg.PlaceOnWorkArea(work);
    QCOMPARE(dlg.pos(), pos);
    QCOMPARE(dlg.btnOK->text(), QString("确定"));
    QCOMPARE(dlg.btnCancel->text(), QString("取消"));
    QCOMPARE(dlg.pnlOKCancel->height(), 48);
}

void TestDialogsLayout::dialog_escCancelsFromEdit()
{
    F->Watchdog.Expecting = true;
    TBaseDlgOKCancel dlg;
    auto* edit = new QLineEdit("标题", dlg.ClientArea());
    edit->setFocus();
    // The key is sent from inside exec, once its event loop runs. It goes to the edit and not to
    // the dialog, since the edit has the focus and must let Esc through.
    QTimer::singleShot(100, [edit]() { QTest::keyClick(edit, Qt::Key_Escape); });
    // The code 99 differs from both Accepted and Rejected, so a dialog ended by this timer fails
    // the comparison. With dlg as context the timer dies with the dialog, and it covers the second
    // exec below as well.
    QTimer::singleShot(3000, &dlg, [&dlg]() { dlg.done(99); }); // never hang
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));

    dlg.btnCancel->hide(); // the about box has only OK; Esc still cancels
    QTimer::singleShot(100, [edit]() { QTest::keyClick(edit, Qt::Key_Escape); });
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
}

void TestDialogsLayout::dialog_firstActivationPutsCaretAtEnd()
{
    TBaseDlgOKCancel dlg;
    auto* edit = new QLineEdit(dlg.ClientArea());
    edit->setText("一二三四");
    edit->setCursorPosition(0);
    // The selection is there to be cleared: after the first activation the caret must stand behind
    // the fourth character with nothing selected.
    edit->selectAll();
    dlg.show();
    edit->setFocus();
    dlg.activateWindow();
    // IsFirstActive turning false is the sign that the first activation was handled; the caret is
    // not examined before that.
    QTRY_VERIFY(!dlg.IsFirstActive);
    QCOMPARE(edit->cursorPosition(), 4);
    QVERIFY(!edit->hasSelectedText());
    // Later activations leave the caret where the user put it.
    edit->setCursorPosition(1);
    QWidget other;
    other.show();
    other.activateWindow();
    // The dialog must really lose the activation first, or the next activateWindow would change
    // nothing and the check would prove nothing.
    QTRY_VERIFY(!dlg.isActiveWindow());
    dlg.activateWindow();
    QTRY_VERIFY(dlg.isActiveWindow());
    QCOMPARE(edit->cursorPosition(), 1);
}

// Counts the clicks that reach the virtual OK handler, and hands Refuse to KeepOpen after the base
// handler has run. With Refuse true the dialog is expected to stay in exec.
class TDlgCounting : public TBaseDlgOKCancel
{
public:
    int Calls = 0;
    bool Refuse = false;

protected:
    void btnOKClick() override
    {
        TBaseDlgOKCancel::btnOKClick();
        ++Calls;
        KeepOpen = Refuse;
    }
};

void TestDialogsLayout::dialog_okClosesWithOk()
{
    F->Watchdog.Expecting = true;
    TDlgCounting dlg;
    dlg.Refuse = true;
    // Both clicks happen in one callback. The first finds Refuse true and leaves the dialog open
    // with Calls at 1; the second finds it false, ends exec with Accepted and brings Calls to 2.
    QTimer::singleShot(100, [&dlg]() {
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton); // refused: stays open
        dlg.Refuse = false;
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    });
    QTimer::singleShot(3000, &dlg, [&dlg]() { dlg.done(99); });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(dlg.Calls, 2);
}

// ---- Qt's own texts ------------------------------------------------------------------

namespace {

// An empty text counts as ASCII too, so a button without any text fails the checks that use this.
bool IsAsciiOnly(const QString& AText)
{
    for (QChar c : AText)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

} // namespace

void TestDialogsLayout::dialogs_buttonsSpeakChinese_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("OK/Cancel dialog") << "base";
    QTest::newRow("text input, as the history asks for a title") << "input";
    QTest::newRow("Yes/No message box") << "yesno";
    QTest::newRow("OK/Cancel message box") << "okcancel";
}

void TestDialogsLayout::dialogs_buttonsSpeakChinese()
{
    QFETCH(QString, dialog);
    F->Watchdog.Expecting = true;
    QStringList texts;
    // Set up before any dialog opens, because each call below blocks until this callback closes
    // the modal. The texts are copied out first, as the buttons may be gone once the dialog has
    // returned. Hidden buttons are left out.
    OnNextModal([&texts](QWidget* AModal) {
        for (QAbstractButton* b : AModal->findChildren<QAbstractButton*>())
            if (b->isVisible())
                texts << b->text();
        AModal->close();
    });
    // As context of the timer this object ends with the function, so the timer can't close a modal
    // dialog of a later row.
    QObject timers; // never hang: whatever is still open then is closed
    QTimer::singleShot(5000, &timers, []() {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    if (dialog == "base") {
        TBaseDlgOKCancel dlg;
        dlg.exec();
    } else if (dialog == "input") {
        bool ok = false;
        QInputDialog::getText(nullptr, "标题", "请输入标题：", QLineEdit::Normal, "旧标题", &ok);
    } else {
        // The two rows differ only in the added number: 4 asks for Yes and No, 1 for OK and
        // Cancel.
        TProcedure::MsgBox(nullptr, "确定删除吗？", "提示", dialog == "yesno" ? 32 + 4 : 32 + 1);
    }
    // Without this check an unseen dialog would pass, since the loop below would have nothing to
    // compare.
    QVERIFY(!texts.isEmpty());
    for (const QString& text : texts)
        QVERIFY2(!IsAsciiOnly(text), qPrintable(text));
}

void TestDialogsLayout::tabBar_scrollButtonsSpeakChinese()
{
    TFrameTabs tabs(nullptr, QStringList(), QString());
    const QList<QToolButton*> scroll = tabs.TabControl1->findChildren<QToolButton*>();
    QCOMPARE(scroll.size(), 2);
    for (QToolButton* b : scroll) {
        // The scroll buttons show an arrow and no text, so the name that a screen reader would
        // speak is what can be checked.
        const QString name = QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
        QVERIFY(!name.isEmpty());
        QVERIFY2(!IsAsciiOnly(name), qPrintable(name));
    }
}

// ---- timers, frames, layout ----------------------------------------------------------

void TestDialogsLayout::rightTimer_firesOncePerHour()
{
    TRightTimer timer;
    QDateTime now(QDate(2026, 3, 4), QTime(9, 59, 59, 900));
    // The clock reads now by reference, so each assignment to now below moves the time that the
    // timer sees.
    const TClockOverride clock([&now]() { return now; });
    QList<QDateTime> fired;
    connect(&timer, &TRightTimer::OnRightTimer, [&fired](const QDateTime& T) { fired << T; });
    timer.Poll();
    QVERIFY(fired.isEmpty());
    now = QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0, 200));
    timer.Poll();
    // The signal carries the full hour 10:00:00.000, not the 10:00:00.200 at which the poll
    // noticed it.
    QCOMPARE(fired, QList<QDateTime>{QDateTime(QDate(2026, 3, 4), QTime(10, 0))});
    // Further polls in the same hour, even within its first minute, must not fire again.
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
    // The clock stands still at 12:00:00 meanwhile, so several polls within the second must still
    // add just one entry.
    timer.SetEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(fired.size(), 3, 1000);
}

void TestDialogsLayout::frameFactory_uniqueNamesAndPlacement()
{
    QWidget form;
    auto* host = new QWidget(&form);
    auto* a = TFrameFactory::CreateAndShow<QFrame>(host, TAlign::alTop);
    // Created between the two top frames on purpose: it must still end up below both, so the
    // alignment and not only the creation order decides the place.
    auto* client = TFrameFactory::CreateAndShow<QFrame>(host, TAlign::alClient);
    auto* b = TFrameFactory::CreateAndShow<QFrame>(host, TAlign::alTop);
    // A hidden frame takes its place in the layout too, so showing it later needs no new
    // arrangement.
    auto* bottom = TFrameFactory::CreateAndHide<QFrame>(host, TAlign::alBottom);
    QVERIFY(a && b && client && bottom);
    QVERIFY(a->objectName() != b->objectName());
    QVERIFY(QRegularExpression("^frm_QFrame_\\d+_\\d{1,7}$").match(a->objectName()).hasMatch());
    QCOMPARE(a->parentWidget(), host);
    // The host had no layout of its own; the factory made this box while placing the frames.
    auto* box = qobject_cast<QBoxLayout*>(host->layout());
    QVERIFY(box);
    // Top frames stack in creation order above the filling one, bottom last.
    QCOMPARE(box->indexOf(a), 0);
    QCOMPARE(box->indexOf(b), 1);
    QCOMPARE(box->indexOf(client), 2);
    QCOMPARE(box->indexOf(bottom), 3);
    QVERIFY(bottom->isHidden());
    // No parent means no frame: the result is null.
    QCOMPARE(TFrameFactory::CreateAndShow<QFrame>(nullptr, TAlign::alTop), nullptr);
    // The numbers are height, width, top and left, in the opposite order of QRect: 30, 120, 5, 7
    // gives x 7, y 5, width 120, height 30.
    auto* placed = TFrameFactory::CreateAndShow<QFrame>(&form, 30, 120, 5, 7);
    QCOMPARE(placed->geometry(), QRect(7, 5, 120, 30));
}

void TestDialogsLayout::toolBar_tagDigits_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("inMaster");
    QTest::addColumn<bool>("inDetail");
    // The decimal digits of the tag name the bars in which the button shows: 1 is the master bar,
    // 2 the detail bar, and 12 holds both digits. Tag 0 shows in both, while 3 names neither.
    QTest::newRow("no tag") << 0 << true << true;
    QTest::newRow("1") << 1 << true << false;
    QTest::newRow("2") << 2 << false << true;
    QTest::newRow("12") << 12 << true << true;
    QTest::newRow("3") << 3 << false << false;
}

void TestDialogsLayout::toolBar_tagDigits()
{
    QFETCH(int, tag);
    QFETCH(bool, inMaster);
    QFETCH(bool, inDetail);
    for (bool master : {true, false}) {
        // A new form for each kind of bar, because the layout call hides buttons and sets sizes on
        // the panel it is given.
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
        // The form is never shown, so isVisible would be false for every button; isHidden tells
        // only whether the button itself was hidden.
        QCOMPARE(!b->isHidden(), master ? inMaster : inDetail);
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        // The width follows the text in the form's font plus 8 pixels, so no fixed number would
        // hold on another machine.
        QCOMPARE(b->width(), form.fontMetrics().horizontalAdvance("保存") + 8);
    }
}

QTEST_MAIN(TestDialogsLayout)
#include "tst_dialogs_layout.moc"
