// What a screen reader finds of the input pages' drop-down menus while they
// are open.

#include "gui_test_base.h"
#include "sum/ui/grid_input_frames.h"
#include "sum/ui/memo_input_frame.h"

#include <QAccessible>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// Each data row names an input page, a menu on it and the button that opens that menu. The test
// builds the page in a shown window, drops the menu down, and compares what Qt's accessibility
// interface reports with the live QMenu, first the menu itself, then its children, then its chain
// of parents.
class TestA11y : public TGuiTestBase
{
    Q_OBJECT

private slots:
    void dropDownMenus_namedAndInTheTree_data();
    void dropDownMenus_namedAndInTheTree();
};

void TestA11y::dropDownMenus_namedAndInTheTree_data()
{
    // QFETCH looks columns up by these names, so they must match the variables in the test.
    QTest::addColumn<QString>("page"); // "memo" or "grid"
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("button");
    QTest::newRow("memo, 更多") << "memo"
                                << "PopupMenu_More"
                                << "btnMore";
    QTest::newRow("memo, 保存记录") << "memo"
                                    << "PopupMenuSaveResult"
                                    << "btnSaveResult";
    QTest::newRow("grid, 保存记录") << "grid"
                                    << "PopupMenuSaveResult"
                                    << "btnSaveResult";
}

void TestA11y::dropDownMenus_namedAndInTheTree()
{
    QFETCH(QString, page);
    QFETCH(QString, menu);
    QFETCH(QString, button);
    QWidget host;
    host.resize(700, 500);
    auto* layout = new QVBoxLayout(&host);
    // The host owns the frame, so a check that fails and returns early still frees it.
    TSumInputFrame* frame = nullptr;
    if (page == "memo")
        frame = new TMemoInputFrame(&host);
    else
        frame = new TListInputFrame(&host);
    layout->addWidget(frame);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* popup = frame->findChild<QMenu*>(menu);
    auto* opener = frame->findChild<QToolButton*>(button);
    QVERIFY(popup && opener);

    // The way the pages' buttons open their menus.
    TSumInputFrame::DropDown(popup, opener);
    // Polls, since the popup may become active only after events are processed.
    QTRY_COMPARE(QApplication::activePopupWidget(), popup);

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(popup);
    QVERIFY(iface && iface->isValid());
    QCOMPARE(iface->role(), QAccessible::PopupMenu);
    QVERIFY(!iface->state().invisible);
    QCOMPARE(iface->text(QAccessible::Name), opener->text());
    // Its items are its children, by their captions.
    QCOMPARE(iface->childCount(), popup->actions().size());
    // One index serves both lists because separators count as children too, with an empty name.
    for (int i = 0; i < iface->childCount(); ++i)
        QCOMPARE(iface->child(i)->text(QAccessible::Name), popup->actions().at(i)->isSeparator()
                                                               ? QString()
                                                               : popup->actions().at(i)->text());
    // And going up from it reaches the application.
    QAccessibleInterface* up = iface->parent();
    // The limit of 20 steps ends even a circular chain; a broken chain leaves null, and stopping
    // short of the application fails the comparison with qApp.
    for (int i = 0; i < 20 && up && up->role() != QAccessible::Application; ++i)
        up = up->parent();
    QVERIFY(up);
    QCOMPARE(up->object(), qApp);
    popup->hide();
}

QTEST_MAIN(TestA11y)
#include "tst_a11y.moc"
