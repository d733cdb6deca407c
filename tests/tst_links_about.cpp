// The vendor web site's addresses, the desktop opener, link labels, the about
// box and page, and the browser-emulation setting.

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

// Drives the real widgets with synthetic mouse, key and hover events and checks what they would
// have done to the desktop. Opened addresses and folders are read back from the fixture F, message
// boxes from TMsgBoxSeam, and a reply is lined up there before the step that shows a box. The
// tests compare whole lists, so each one counts on starting with nothing recorded. Tests with a
// table run once per row and fetch the row's columns first; settings that reach beyond a test,
// such as the web site or the data folder, are put back before the next.
class TestLinksAbout : public TGuiTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() override
    {
        // This override replaces the base slot, so the base set-up runs only because it is called
        // here.
        TGuiTestBase::initTestCase();
        TShellClasses::RegisterAll();
    }

    // Qt Test does not run a slot ending in _data as a test. It calls it to fill the table for the
    // slot with the same name, which then runs once per row.
    void webSite_oneSlash_data();
    void webSite_oneSlash();
    void webSite_throughTxWin();
    void xwin_opensOnlyExistingFolders();
    void noSkinLabel_keepsFontColor();
    void linkLabel_underlineOnHover_data();
    void linkLabel_underlineOnHover();
    void linkLabel_clickThenUrl_data();
    void linkLabel_clickThenUrl();
    void linkLabel_keyboard_data();
    void linkLabel_keyboard();
    void aboutBox_layout();
    void aboutBox_escClosesWithoutCancel();
    void aboutBox_dataFolderLineWhenInstalled();
    void aboutPages_links_data();
    void aboutPages_links();
    void webBrowserVersion_checksNameOnly_data();
    void webBrowserVersion_checksNameOnly();
};

// ---- vendor web site, link labels, about pages ---------------------------------------

namespace {

// Sets the vendor web site for one test; InitShellTestApp's value comes back after.
struct TWebsiteOverride
{
    explicit TWebsiteOverride(const QByteArray& AUrl) { qputenv("KITLET_WEBSITE", AUrl); }
    // A failed check returns from the test slot at once, so the value is put back by a destructor,
    // which runs on that path too. It restores a fixed value, not the one found before, so
    // overrides must not be nested.
    ~TWebsiteOverride() { qputenv("KITLET_WEBSITE", "https://www.motong.example"); }
};

// The number of pixels whose colour is near AColor.
int PixelsNear(const QImage& AImage, const QColor& AColor)
{
    // The distance is the sum of the three channel differences, and below 60 counts as near.
    // Against (0,128,0), the pixel (20,140,10) is 20+12+10 = 42 away and counts; pure red is
    // 255+128 = 383 away and does not. The margin lets in pixels slightly blended at the edge of a
    // stroke.
    int n = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            if (qAbs(c.red() - AColor.red()) + qAbs(c.green() - AColor.green()) +
                    qAbs(c.blue() - AColor.blue()) <
                60)
                ++n;
        }
    return n;
}

void SendEnter(QWidget* AWidget)
{
    // Sent straight to the widget, so the result does not depend on where the pointer is.
    // sendEvent returns after the widget has handled the event, so the caller can check the font
    // right away.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), AWidget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(AWidget, &enter);
}

const TKitletConfig* SumConfig()
{
    // Static, so that what Find_ByAppID points to does not go away with a local list while a
    // dialog still uses it. The resource is read on the first call only, as long as it yields
    // entries.
    static TKitletConfigList list;
    if (list.Count() == 0)
        list.LoadFromRes();
    return list.Find_ByAppID(1);
}

} // namespace

void TestLinksAbout::webSite_oneSlash_data()
{
    // The address is bytes because qputenv takes bytes. Each QFETCH has to name the same type as
    // its column.
    QTest::addColumn<QByteArray>("website");
    QTest::addColumn<QString>("shortUrl"); // empty: the kitlet's page of 001_Sum
    QTest::addColumn<QString>("opened");
    // This row and the next expect the same address: here the slash must be added, there it must
    // not be doubled.
    QTest::newRow("kitlet page, site without slash")
        << QByteArray("https://a.example") << ""
        << "https://a.example/Home/Kitlets?AppIDName=001_Sum";
    QTest::newRow("kitlet page, site with slash")
        << QByteArray("https://a.example/") << ""
        << "https://a.example/Home/Kitlets?AppIDName=001_Sum";
    QTest::newRow("short url") << QByteArray("https://a.example") << "Home/Contact"
                               << "https://a.example/Home/Contact";
    // Plain joining would give two slashes before Home; one is expected.
    QTest::newRow("short url with slash on both sides")
        << QByteArray("https://a.example/") << "/Home/ProductList"
        << "https://a.example/Home/ProductList";
}

void TestLinksAbout::webSite_oneSlash()
{
    QFETCH(QByteArray, website);
    QFETCH(QString, shortUrl);
    QFETCH(QString, opened);
    // Needs a name: an unnamed temporary would be destroyed at the end of this line, before the
    // address is built.
    TWebsiteOverride site(website);
    if (shortUrl.isEmpty())
        TWebSite::OpenWebSite_Kitlets("001_Sum");
    else
        TWebSite::OpenWebSite_ShortUrl(shortUrl);
    // Comparing the whole list also shows that nothing else was opened.
    QCOMPARE(F->OpenedUrls, QStringList{opened});
}

void TestLinksAbout::webSite_throughTxWin()
{
    // TWebSite hands the address to TxWin; when the desktop refuses it the
    // user is told and finds it on the clipboard.
    TWebSite::OpenUrl("https://a.example/x");
    QCOMPARE(F->OpenedUrls, QStringList{"https://a.example/x"});
    QVERIFY(TMsgBoxSeam::Shown().isEmpty());
    // From here on the fixture plays a desktop that refuses the address.
    F->BrowserInstalled = false;
    TMsgBoxSeam::SetNextAnswer(1);
    TWebSite::OpenUrl("https://a.example/y");
    QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
    // Only the end of the message is checked: it has to close with the address.
    QVERIFY(TMsgBoxSeam::Shown().first().Text.endsWith("https://a.example/y"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("https://a.example/y"));
}

void TestLinksAbout::xwin_opensOnlyExistingFolders()
{
    QVERIFY(TxWin::Shell_OpenFolder(F->Dir.path()));
    QVERIFY(!TxWin::Shell_OpenFolder(F->Path("missing")));
    QVERIFY(!TxWin::Shell_OpenFolder(QString()));
    // A path that exists but is a file, unlike the missing and the empty path above.
    WriteText(F->Path("file.txt"), "x");
    QVERIFY(!TxWin::Shell_OpenFolder(F->Path("file.txt")));
    // One entry after four calls: the three refused paths never got as far as the desktop.
    QCOMPARE(F->OpenedFolders, QStringList{F->Dir.path()});
    QVERIFY(F->OpenedUrls.isEmpty());
}

void TestLinksAbout::noSkinLabel_keepsFontColor()
{
    QWidget host;
    // This sheet would paint a plain QLabel red. The test shows that the label's own colour wins
    // over a parent's style sheet.
    host.setStyleSheet("QLabel { color: red; background: white; }");
    auto* label = new TNoSkinLabel("墨墨墨墨", &host);
    // Large bold glyphs give strokes wide enough to hold pixels of the full colour; thin ones are
    // mostly blended with the background.
    QFont f = label->font();
    f.setPixelSize(40);
    f.setBold(true);
    label->setFont(f);
    label->adjustSize();
    host.resize(label->size());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(label->FontColor(), QColor(0, 128, 0));
    QImage image = label->grab().toImage();
    // Blending with the white background cannot pass for red: halfway between green and white is
    // about (128,192,128), which is 447 away from red, far above the limit of 60.
    QVERIFY(PixelsNear(image, QColor(0, 128, 0)) > 20);
    QCOMPARE(PixelsNear(image, Qt::red), 0);
    label->SetFontColor(Qt::blue);
    // The first image is a copy of the old look, so the label has to be grabbed again.
    image = label->grab().toImage();
    QVERIFY(PixelsNear(image, Qt::blue) > 20);
    QCOMPARE(PixelsNear(image, QColor(0, 128, 0)), 0);
    QCOMPARE(PixelsNear(image, Qt::red), 0);
}

void TestLinksAbout::linkLabel_underlineOnHover_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled underlines") << true;
    QTest::newRow("disabled stays plain") << false;
}

void TestLinksAbout::linkLabel_underlineOnHover()
{
    QFETCH(bool, enabled);
    TArkLinkLabel label("https://a.example");
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(label.FontColor(), QColor(0, 0, 255));
    QCOMPARE(label.font().pointSize(), 9);
    label.setEnabled(enabled);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // Qt keeps clicks and keys from a disabled widget but not enter events, so staying plain is up
    // to the label.
    SendEnter(&label);
    QCOMPARE(label.font().underline(), enabled);
    // Both rows end without an underline: the enabled label has to take its own away again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QVERIFY(!label.font().underline());
}

void TestLinksAbout::linkLabel_clickThenUrl_data()
{
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<QStringList>("events");
    // The address is set in this row too; with UrlAutoOpen off it must not be opened.
    QTest::newRow("click handler only") << false << QStringList{"clicked"};
    QTest::newRow("handler first, then the address")
        << true << QStringList{"clicked", "https://a.example/k"};
}

void TestLinksAbout::linkLabel_clickThenUrl()
{
    QFETCH(bool, autoOpen);
    QFETCH(QStringList, events);
    TArkLinkLabel label("链接");
    label.Url = "https://a.example/k";
    label.UrlAutoOpen = autoOpen;
    QStringList seen;
    QObject::connect(&label, &TArkLinkLabel::clicked, [&seen]() { seen << "clicked"; });
    // Replaces the fixture's seam so that the signal and the address land in one list, which shows
    // their order; two separate lists could not. The lambda refers to a local list and must not be
    // called after this test.
    TxWin::SetShellSeam([&seen](TxWin::TShellTarget, const QString& AUrl) {
        seen << AUrl;
        return true;
    });
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // The right button goes first, while the list is still empty, so that any reaction to it
    // shows.
    QTest::mouseClick(&label, Qt::RightButton);
    QVERIFY(seen.isEmpty());
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(seen, events);
}

void TestLinksAbout::linkLabel_keyboard_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("key");
    // Three places by three keys make nine rows, named like "status bar, Space". The first pair
    // spells out its type, and the braced pairs after it take theirs from it.
    for (const char* where : {"label", "status bar", "about box"})
        for (const auto& [name, key] : {std::pair{"Return", Qt::Key_Return},
                                        {"keypad Enter", Qt::Key_Enter},
                                        {"Space", Qt::Key_Space}})
            QTest::addRow("%s, %s", where, name) << QString(where) << int(key);
}

void TestLinksAbout::linkLabel_keyboard()
{
    QFETCH(QString, where);
    QFETCH(int, key);
    // Owns the window in all three branches; link only points into it.
    std::unique_ptr<QWidget> window;
    TArkLinkLabel* link = nullptr;
    QString url;
    if (where == "label") {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // The edit comes before the link in the tab order, so the focus has a place to start from
        // and Tab has to carry it to the link.
        layout->addWidget(new QLineEdit(window.get()));
        link = new TArkLinkLabel("链接", window.get());
        link->Url = url = "https://a.example/k";
        link->UrlAutoOpen = true;
        layout->addWidget(link);
    } else if (where == "status bar") {
        auto* bar = new TFrameStatusBar();
        bar->resize(800, bar->height());
        window.reset(bar);
        link = bar->lblWebsite;
        // The status bar shows the very address it opens, so the expected address is read from the
        // label.
        url = link->text();
    } else {
        auto* dlg = new TDlgAbout(nullptr, SumConfig());
        // The unique_ptr owns the dialog; if it also deleted itself on closing, it would be freed
        // twice.
        dlg->setAttribute(Qt::WA_DeleteOnClose, false);
        window.reset(dlg);
        link = dlg->lblWebsite;
        url = TCopyright().CompanyWebsite;
    }
    int clicks = 0;
    QObject::connect(link, &TArkLinkLabel::clicked, [&clicks]() { ++clicks; });
    window->show();
    // Key events and focus need an active window; being visible is not enough.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    // Tab from wherever the window put the focus reaches the link.
    for (int i = 0; i < 10 && !link->hasFocus(); ++i) {
        // A window may start with no focus widget; the first Tab then goes to the window itself.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), Qt::Key_Tab);
    }
    QVERIFY(link->hasFocus());
    // A real keypad Enter carries the keypad modifier, so the simulated one does too.
    QTest::keyClick(link, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // One key press has to count as exactly one click and open one address.
    QCOMPARE(clicks, 1);
    QCOMPARE(F->OpenedUrls, QStringList{url});
    // The key was the link's: no default button closed the about box.
    QVERIFY(window->isVisible());
}

void TestLinksAbout::aboutBox_layout()
{
    TDlgAbout dlg(nullptr, SumConfig());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), QString("关于软件"));
    QCOMPARE(dlg.size(), QSize(496, 248));
    // The box is 248 high, which leaves 48 pixels from the top of the button panel to the lower
    // edge.
    QCOMPARE(dlg.pnlOKCancel->y(), 200);
    QVERIFY(dlg.btnOK->isVisible());
    QCOMPARE(dlg.btnOK->text(), QString("确定"));
    // The Cancel button exists but stays hidden. Esc has to close the box all the same, which
    // aboutBox_escClosesWithoutCancel checks.
    QVERIFY(!dlg.btnCancel->isVisible());

    // The version twice: after the name and after "软件版本：".
    QCOMPARE(dlg.lblSoftwareNameAndVersion->text(), QString("墨桐·求和计算器 V1.0.5"));
    QCOMPARE(dlg.lblVersion->text(), QString("软件版本：1.0.5"));
    QCOMPARE(dlg.lblSoftwareNameAndVersion->FontColor(), QColor(255, 0, 0));
    QVERIFY(dlg.lblSoftwareNameAndVersion->font().bold());
    QCOMPARE(dlg.lblSoftwareNameAndVersion->font().pixelSize(), 14);

    // The contact details are taken from TCopyright, so changing them there needs no change here.
    // The captions are spelled out.
    const TCopyright vendor;
    struct TPlace
    {
        QWidget* Label;
        QPoint At;
        QColor Color;
        QString Text;
    };
    const QColor green(0, 128, 0), blue(0, 0, 255);
    // From y 60 the lines follow each other every 24 pixels down to 180, and values stand at x 84,
    // 60 to the right of their captions. The folder value is the exception, one pixel higher at
    // 179.
    const QList<TPlace> places{
        {dlg.lblSoftwareNameAndVersion, {20, 28}, Qt::red, dlg.lblSoftwareNameAndVersion->text()},
        {dlg.lblVersion, {24, 60}, green, "软件版本：1.0.5"},
        {dlg.lblAddress, {24, 84}, green, "联系地址：" + vendor.CompanyAddress},
        {dlg.lblTel, {24, 108}, green, "联系电话：" + vendor.CompanyTel},
        {dlg.lblQQCaption, {24, 132}, green, "联系QQ号："},
        {dlg.lblQQ, {84, 132}, green, vendor.CompanyQQ},
        {dlg.lblWebsiteCaption, {24, 156}, green, "官方网站："},
        {dlg.lblWebsite, {84, 156}, blue, vendor.CompanyWebsite},
        {dlg.lblFolderCaption, {24, 180}, green, "软件目录："},
        {dlg.lblWorkDir, {84, 179}, blue, F->Dir.path() + "/"},
    };
    for (const TPlace& p : places) {
        // The cast gives null for another class, so every label listed above has to be a
        // TNoSkinLabel.
        auto* label = qobject_cast<TNoSkinLabel*>(p.Label);
        QVERIFY2(label->isVisible(), qPrintable(label->objectName()));
        QCOMPARE(label->pos(), p.At);
        QCOMPARE(label->FontColor(), p.Color);
        QCOMPARE(label->text(), p.Text);
        // What a screen reader says: the label's text.
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), p.Text);
    }
    // The number is green like plain text, so the hand cursor is what marks it as a link.
    QCOMPARE(dlg.lblQQ->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!dlg.lblBackupDir0->isVisible());
    QVERIFY(!dlg.lblBackupDir->isVisible());
    // A portable program keeps its data in its own folder: one line.
    QVERIFY(!dlg.lblDataDir0->isVisible());
    QVERIFY(!dlg.lblDataDir->isVisible());
    QCOMPARE(dlg.imgQrcode->geometry(), QRect(339, 40, 129, 129));
    // The geometry would be right even with no picture loaded, hence this check.
    QVERIFY(!dlg.imgQrcode->pixmap().isNull());
    QVERIFY(QAccessible::queryAccessibleInterface(dlg.imgQrcode)
                ->text(QAccessible::Name)
                .contains(vendor.CompanyQQ));
}

void TestLinksAbout::aboutBox_dataFolderLineWhenInstalled()
{
    const QString data = F->Path("home/.local/share/motong/001_Sum");
    QVERIFY(QDir().mkpath(data));
    // Set before the box is built, so that the box starts out with a data folder apart from the
    // program folder.
    TApp::SetDataDirOverride(data);
    TDlgAbout dlg(nullptr, SumConfig());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.lblWorkDir->text(), F->Dir.path() + "/");
    QVERIFY(dlg.lblDataDir0->isVisible());
    QCOMPARE(dlg.lblDataDir0->text(), QString("数据目录："));
    // The additional line sits 20 pixels below the program folder's: the caption at 200 instead of
    // 180, the value at 199 instead of 179.
    QCOMPARE(dlg.lblDataDir0->pos(), QPoint(24, 200));
    QVERIFY(dlg.lblDataDir->isVisible());
    QCOMPARE(dlg.lblDataDir->text(), data + "/");
    QCOMPARE(dlg.lblDataDir->pos(), QPoint(84, 199));
    QCOMPARE(QAccessible::queryAccessibleInterface(dlg.lblDataDir)->text(QAccessible::Name),
             data + "/");
    QTest::mouseClick(dlg.lblDataDir, Qt::LeftButton);
    QCOMPARE(F->OpenedFolders, QStringList{data + "/"});
    // An empty override ends the installed state, so later tests see a portable program again.
    TApp::SetDataDirOverride(QString());
}

void TestLinksAbout::aboutBox_escClosesWithoutCancel()
{
    // Through the class operation, as the menu opens it: modal, Esc closes.
    F->Watchdog.Expecting = true;
    // Turns null when the dialog is destroyed, which is how the last check sees that the box was
    // freed.
    QPointer<TDlgAbout> shown;
    // Starts as true so that a box that never appeared fails the test: shown would be null in that
    // case as well, but this would still be true.
    bool cancelVisible = true;
    QObject timers; // ends the timers with the test
    // Show returns only when the box is closed, so the steps are queued beforehand and run from
    // the box's own event loop.
    QTimer::singleShot(0, &timers, [&]() {
        shown = qobject_cast<TDlgAbout*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        // Read before the key is sent, as the dialog may be gone afterwards.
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
    QVERIFY(shown.isNull()); // shown, closed and freed
}

void TestLinksAbout::aboutPages_links_data()
{
    QTest::addColumn<bool>("box"); // the about box, else the "关于" page
    QTest::addColumn<QString>("qqMessage");
    QTest::addColumn<QString>("websiteLabel");
    // The box and the page differ in the closing mark of the message and in the spelling of the
    // label's object name, so both are columns.
    QTest::newRow("about box") << true << "QQ号已经复制到剪贴板"
                               << "lblWebsite";
    QTest::newRow("about page") << false << "QQ号已经复制到剪贴板！"
                                << "lblWebSite";
}

void TestLinksAbout::aboutPages_links()
{
    QFETCH(bool, box);
    QFETCH(QString, qqMessage);
    QFETCH(QString, websiteLabel);
    std::unique_ptr<QWidget> page;
    if (box)
        page = std::make_unique<TDlgAbout>(nullptr, SumConfig());
    else
        page = std::make_unique<TFormAbout>();
    page->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!box)
        page->resize(700, 400); // as a page would be
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const TCopyright vendor;

    // The two classes are handled as plain widgets here, so the labels are found by object name.
    auto* qq = page->findChild<TArkLinkLabel*>("lblQQ");
    QVERIFY(qq);
    SendEnter(qq);
    QVERIFY(qq->font().underline());
    // A known text first, so that a click that copies nothing is noticed.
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
        // The row's flag decided which class was built above, so the static cast is sound in
        // either branch.
        auto* dlg = static_cast<TDlgAbout*>(page.get());
        QTest::mouseClick(dlg->lblWorkDir, Qt::LeftButton);
        QCOMPARE(F->OpenedFolders, QStringList{F->Dir.path() + "/"});
        QVERIFY(dlg->isVisible()); // the links leave the box open
    } else {
        auto* form = static_cast<TFormAbout*>(page.get());
        QCOMPARE(form->lblPlanning->text(),
                 QString("1、本模块正在规划设计中，如有建议，请联系墨桐"));
        QCOMPARE(form->lblPlanning->pos(), QPoint(56, 44));
        QCOMPARE(form->lblQQCaption->text(), QString("墨桐客服QQ号："));
        QCOMPARE(qq->pos(), QPoint(160, 124));
        QCOMPARE(form->lblWebsiteCaption->text(), QString("墨桐官方网址："));
        QCOMPARE(website->pos(), QPoint(160, 152));
        QCOMPARE(form->lblWeChatCaption->text(), QString("墨桐官方微信："));
        QCOMPARE(form->imgWeChat->pos(), QPoint(152, 172));
        QVERIFY(!form->imgWeChat->pixmap().isNull());
        QVERIFY(!form->imgWeChat->accessibleName().isEmpty());
    }
}

void TestLinksAbout::webBrowserVersion_checksNameOnly_data()
{
    QTest::addColumn<int>("version"); // 0: ClearWebBrowserVersion
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("told");
    QTest::newRow("11, file name") << 11 << "Kitlets_001_Sum" << false;
    // In the source each backslash is doubled; the name passed has single ones. Versions 11, 10
    // and 8 have to refuse such a path with a message.
    QTest::newRow("11, Windows path") << 11 << "C:\\Kitlets\\Kitlets_001_Sum.exe" << true;
    QTest::newRow("10, Windows path") << 10 << "a\\b.exe" << true;
    QTest::newRow("8, Windows path") << 8 << "a\\b.exe" << true;
    QTest::newRow("7, file name") << 7 << "b.exe" << false;
    // Clearing takes a path without complaint: no box is expected here.
    QTest::newRow("clear, Windows path") << 0 << "a\\b.exe" << false;
}

void TestLinksAbout::webBrowserVersion_checksNameOnly()
{
    QFETCH(int, version);
    QFETCH(QString, name);
    QFETCH(bool, told);
    if (told)
        TMsgBoxSeam::SetNextAnswer(1);
    // Starts as true, so the check below can pass only when the called function really answered
    // false.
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
    // Row value 0 lands here, as would any number without a case of its own.
    default:
        result = TxWebBrowserVersion::ClearWebBrowserVersion(name);
        break;
    }
    QVERIFY(!result); // nothing is ever written
    QCOMPARE(TMsgBoxSeam::Shown().size(), told ? 1 : 0);
    if (told) {
        const TMsgBoxSeam::TShown& shown = TMsgBoxSeam::Shown().first();
        QCOMPARE(shown.Text, QString("参数错误，只传入exe文件名，不要传入路径！"));
        QCOMPARE(shown.Caption, QString("SetWebBrowserVersion"));
        QCOMPARE(shown.Icon, QMessageBox::Critical);
    }
}

// Expands to main() with a QApplication. The .moc file has to be included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLinksAbout)
#include "tst_links_about.moc"
