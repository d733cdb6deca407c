// The web banner and the home page in the real main window, with the real
// browser engine, against a client server the test runs on 127.0.0.1: the
// addresses they ask for, where their links lead, the offline pages, and
// pages freed while their timers, loads and signals are still to come.

#include "appcore/global_objects.h"
#include "gui_test_base.h"
#include "shell/frames/frame_tabs.h"
#include "shell/main_form.h"
#include "shell/menus/main_menu.h"
#include "shell/web/client_web_view.h"
#include "shell/web/form_home.h"
#include "shell/web/frame_top_web.h"
#include "test_http_server.h"
#include "widgets/procedure.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

namespace {

// This is an upper limit and not a delay: the waits that use it return as soon as their condition
// holds. It is generous because the first page also has to wait for the browser engine to start.
const int PageWaitMs = 30000;

// The form is looked up anew on each call, because the tests free the home page and have a new one
// made. The result is null while there is none.
TFormHome* HomeForm()
{
    return qobject_cast<TFormHome*>(TProcedure::FindMdiChildForm(&TFormHome::staticMetaObject));
}

// The engine delivers the text later through a callback, so the function keeps the event loop
// running until it arrives, for at most ten seconds. When time runs out it returns an empty text,
// which WaitForText() treats as not yet there.
QString PlainText(QWebEngineView* AView)
{
    QString text;
    bool done = false;
    AView->page()->toPlainText([&](const QString& AText) {
        text = AText;
        done = true;
    });
    return QTest::qWaitFor([&done]() { return done; }, 10000) ? text : QString();
}

// Clicks the element with that id the way a user's click would start a
// navigation (the page's own script, not a load by the program).
void ClickElement(QWebEngineView* AView, const QString& AId)
{
    // The call returns before the script has run, so a test has to wait for the effect of the
    // click and cannot check it on the next line.
    AView->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(AId));
}

// Polling the visible text proves that the page was really shown, whereas a finished load could
// just as well be an error page.
bool WaitForText(QWebEngineView* AView, const QString& APart)
{
    return QTest::qWaitFor([&]() { return PlainText(AView).contains(APart); }, PageWaitMs);
}

// The title is the text the tests wait for, and the server passes the request path as title so
// that each page can be told apart. The ids are those that ClickElement() uses. Both values are
// filled in by one arg() call, so a percent sign inside one of them is not taken for a
// placeholder.
QByteArray Page(const QString& ARoot, const QString& ATitle)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'></head><body>"
                          "<p>%2</p>"
                          "<a id='update' href='%1/Kitlets/updatenow'>u</a>"
                          "<a id='other' href='https://other.example/page?a=1'>o</a>"
                          "<a id='inside' href='%1/Kitlets/Next'>i</a>"
                          "<a id='popup' target='_blank' href='https://popup.example/'>p</a>"
                          "<a id='action' href='%1/Kitlets/Act#ActionName=Sum2'>a</a>"

                          "</body></html>")
        .arg(ARoot, ATitle)
        .toUtf8();
}

} // namespace

// Each test runs the real main window against a small HTTP server of its own, whose address
// reaches the program through an environment variable. Mode decides how the server answers and is
// read at every request, so a test can change the server's behaviour while a window is open.
// Results are judged from three sides: the text the browser shows, the requests the server
// received, and F->OpenedUrls, the addresses handed to the desktop.
class TestWeb : public TGuiTestBase
{
    Q_OBJECT
    std::unique_ptr<TTestHttpServer> Server;
    // What the server does with the client pages.
    enum class TMode
    {
        Pages,
        Refused,
        Reset,
        Error,
        Silent,
        Held // answers only when the test releases the request
    } Mode = TMode::Pages;
    // The browser may drop a connection while its request is held, and the socket may be gone by
    // the time of the answer. A QPointer becomes null in that case.
    QList<QPointer<QTcpSocket>> HeldRequests;
    // Kept for ReleaseHeld(), which builds its pages outside the handler and so has no access to
    // the handler's own copy of the address.
    QString ClientRoot;
    // Answers the held requests with their pages, as a slow server would.
    void ReleaseHeld();

    void StartServer();
    QWebEngineView* BannerView(TMainForm& AForm);
    QWebEngineView* HomeView();
    QUrlQuery QueryOf(const QByteArray& APath) const;

private slots:
    void init() override;
    void cleanup() override;

    void navigationRules_banner_data();
    void navigationRules_banner();
    void navigationRules_home_data();
    void navigationRules_home();

    void leaving_onlyWebAndMailAddresses_data();
    void leaving_onlyWebAndMailAddresses();

    void banner_asksOnceWithKitletVersionAndHardwareCode();
    void banner_linksNeverLeaveTheStrip();
    void home_staysOnItsPage();
    void offline_pagesOfOurOwn_data();
    void offline_pagesOfOurOwn();
    void offline_homeLinksOpenPagesAndRetries();
    void menu_siteInTheProgramsOwnBrowser();
    void home_freedWhileItsCallbacksWait_data();
    void home_freedWhileItsCallbacksWait();
    void banner_freedWhileItsCallbacksWait_data();
    void banner_freedWhileItsCallbacksWait();
};

// Runs before every row. Mode goes back to Pages and the held list is emptied before the new
// server starts, so nothing carries over from a row that ended early.
void TestWeb::init()
{
    TGuiTestBase::init();
    TWebViewFactory::SetCreator(nullptr); // the real browser
    Mode = TMode::Pages;
    HeldRequests.clear();
    StartServer();
}

void TestWeb::cleanup()
{
    // The variable belongs to the whole process. Left set, it would point later tests at a server
    // that no longer exists.
    qunsetenv("KITLET_CLIENT_ROOT_URL");
    TGuiTestBase::cleanup();
    Server.reset();
}

void TestWeb::StartServer()
{
    Server = std::make_unique<TTestHttpServer>();
    // If this fails, the function returns before the address is published and Qt Test counts the
    // test as failed in init(), so its body does not run.
    QVERIFY(Server->Listen());
    // The root ends in "/api", and for that reason the paths compared in the handler and in the
    // tests begin with "/api/Kitlets".
    const QString root = Server->RootUrl() + QStringLiteral("/api");
    ClientRoot = root;
    qputenv("KITLET_CLIENT_ROOT_URL", root.toUtf8());
    Server->Handler = [this, root](const TTestHttpRequest& ARequest, QTcpSocket* ASocket) {
        switch (Mode) {
        case TMode::Held:
            // The request is valid only during this call, so its path is stored on the socket,
            // where ReleaseHeld() finds it again.
            ASocket->setProperty("path", ARequest.PathOnly());
            HeldRequests << ASocket;
            return true;
        case TMode::Refused:
        case TMode::Reset:
            // Dropping the connection without an answer makes the load fail at once, unlike
            // Silent, where only the program's own time-out ends it.
            ASocket->abort();
            return true;
        case TMode::Error:
            // The error comes with a complete HTML page, which the browser would normally show.
            // Its text lets the offline test prove that the program put its own page in its place.
            TTestHttpServer::Answer(ASocket, 500, Page(root, "server error"), "text/html");
            return true;
        case TMode::Silent:
            return true; // keeps the connection open and never answers
        case TMode::Pages:
            break;
        }
        const QByteArray path = ARequest.PathOnly();
        // Only these three paths have a page. The links for the update and the action lead to 404,
        // so following one of them by mistake would not look like success.
        if (path == "/api/Kitlets/Top" || path == "/api/Kitlets/Home" ||
            path == "/api/Kitlets/Next")
            TTestHttpServer::Answer(ASocket, 200, Page(root, QString::fromUtf8(path)),
                                    "text/html; charset=utf-8");
        else
            TTestHttpServer::Answer(ASocket, 404, "not found");
        return true;
    };
}

// Sockets that have gone are skipped, and with nothing held the call does nothing, so a test can
// make it whatever mode it used. The list is emptied so that no request is answered twice.
void TestWeb::ReleaseHeld()
{
    for (const QPointer<QTcpSocket>& socket : std::as_const(HeldRequests))
        if (socket)
            TTestHttpServer::Answer(
                socket, 200,
                Page(ClientRoot, QString::fromUtf8(socket->property("path").toByteArray())),
                "text/html; charset=utf-8");
    HeldRequests.clear();
}

// The banner makes its browser only some time after the window is shown, so the view is polled
// for. The result is null when none appears in time, and callers check that before they use it.
QWebEngineView* TestWeb::BannerView(TMainForm& AForm)
{
    QWebEngineView* view = nullptr;
    const bool made = QTest::qWaitFor(
        [&]() { return (view = AForm.frmTopWeb->findChild<QWebEngineView*>()) != nullptr; },
        PageWaitMs);
    return made ? view : nullptr;
}

QWebEngineView* TestWeb::HomeView()
{
    QWebEngineView* view = nullptr;
    const bool made = QTest::qWaitFor(
        [&]() {
            // The form is searched for in every round too, since at first neither the form nor the
            // browser inside it may exist.
            TFormHome* home = HomeForm();
            return home && (view = home->findChild<QWebEngineView*>()) != nullptr;
        },
        PageWaitMs);
    return made ? view : nullptr;
}

QUrlQuery TestWeb::QueryOf(const QByteArray& APath) const
{
    // The values stay percent-encoded, so a test sees what was sent. For the hardware code the
    // test asks for decoding explicitly.
    return QUrlQuery(QUrl(QString::fromUtf8(APath)).query(QUrl::FullyEncoded));
}

// The rules are tried without a window or a network, since NavigationOf() needs only the address
// and the client root. The enum goes through the table as an int.
void TestWeb::navigationRules_banner_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("expected");
    using N = TFrameTopWeb::TNavigation;
    const QString root = "https://client.motong.example/api";
    QTest::newRow("update, small letters") << root + "/x/updatenow" << int(N::UpdateNow);
    // The update address is recognised by its ending alone, in any letter case, and this comes
    // before the question of whose site it is.
    QTest::newRow("update on another site") << "https://a.example/UpdateNow" << int(N::UpdateNow);
    // With a query behind it the address no longer ends in UpdateNow, so it is an ordinary page
    // below the client root and is followed.
    QTest::newRow("update not at the end") << root + "/UpdateNow?x=1" << int(N::Follow);
    QTest::newRow("client page") << root + "/Kitlets/Next" << int(N::Follow);
    QTest::newRow("client root in capitals")
        << "HTTPS://CLIENT.MOTONG.EXAMPLE/API/x" << int(N::Follow);
    QTest::newRow("another site") << "https://other.example/" << int(N::DefaultBrowser);
    QTest::newRow("vendor web site") << "https://www.motong.example/" << int(N::DefaultBrowser);
}

void TestWeb::navigationRules_banner()
{
    QFETCH(QString, url);
    QFETCH(int, expected);
    QCOMPARE(int(TFrameTopWeb::NavigationOf(url, "https://client.motong.example/api")), expected);
}

void TestWeb::navigationRules_home_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("expected");
    using N = TFormHome::TNavigation;
    const QString home = "https://client.motong.example/api/Kitlets/Home?AppIDName=001_Sum";
    QTest::newRow("the home page") << home << int(N::Follow);
    // The home address is compared without regard to letter case and surrounding blanks.
    QTest::newRow("the home page, other case, blanks")
        << "  " + home.toUpper() + " " << int(N::Follow);
    QTest::newRow("res: address") << "RES://x.dll/page.htm" << int(N::Follow);
    // The action name in the fragment makes the link one to ignore, in any letter case. Without
    // this rule it would be sent to the default browser like other addresses that are not the home
    // page.
    QTest::newRow("action") << home + "&p=1#actionname=OpenSum" << int(N::Ignore);
    // This is where the home page and the banner differ: the banner follows pages below the client
    // root, the home page sends them to the default browser.
    QTest::newRow("other client page")
        << "https://client.motong.example/api/Kitlets/Next" << int(N::DefaultBrowser);
    QTest::newRow("offline page link") << "qrc:/res/web/open-page?module=2" << int(N::OpenPage);
    // Without a module number there is no page to open, so the link falls through to the general
    // rule.
    QTest::newRow("offline page link without module")
        << "qrc:/res/web/open-page" << int(N::DefaultBrowser);
}

void TestWeb::navigationRules_home()
{
    QFETCH(QString, url);
    QFETCH(int, expected);
    QCOMPARE(int(TFormHome::NavigationOf(
                 url, "https://client.motong.example/api/Kitlets/Home?AppIDName=001_Sum")),
             expected);
}

void TestWeb::leaving_onlyWebAndMailAddresses_data()
{
    // The two answers are independent. A mail address may leave the program but not load in a
    // frame, and inline data may load in a frame but not leave.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("leaves");  // handed to the desktop
    QTest::addColumn<bool>("inFrame"); // a frame may load it
    QTest::newRow("http") << "http://other.example/a" << true << true;
    QTest::newRow("https") << "https://other.example/a?b=1" << true << true;
    QTest::newRow("mail") << "mailto:a@b.example" << true << false;
    QTest::newRow("network share") << "smb://server/share" << false << false;
    QTest::newRow("local file") << "file:///etc/passwd" << false << false;
    QTest::newRow("an application's scheme") << "kitletapp:open?x=1" << false << false;
    QTest::newRow("script") << "javascript:alert(1)" << false << false;
    QTest::newRow("program resource") << "qrc:/res/web/open-page?module=2" << false << false;
    QTest::newRow("data") << "data:text/html,x" << false << true;
    QTest::newRow("blank page") << "about:blank" << false << true;
}

void TestWeb::leaving_onlyWebAndMailAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, leaves);
    QFETCH(bool, inFrame);
    QCOMPARE(IsFrameAddress(QUrl(url)), inFrame);
    QCOMPARE(TClientWebView::MayLeaveProgram(QUrl(url)), leaves);
    // The banner and the home page hand addresses to the desktop this way.
    QWidget host;
    host.setLayout(new QVBoxLayout);
    TClientWebView view(&host, []() { return QString(); });
    view.OpenInDefaultBrowser(QUrl(url));
    // Nothing signals that an address was refused. The short wait gives a delayed opening the
    // chance to show up before the list is compared.
    QTest::qWait(50);
    // An allowed address must arrive exactly once and unchanged, and a refused one must leave no
    // trace.
    QCOMPARE(F->OpenedUrls, leaves ? QStringList{url} : QStringList());
}

void TestWeb::banner_asksOnceWithKitletVersionAndHardwareCode()
{
    TMainForm form;
    form.show();
    // Nothing is asked for before the two seconds are up, and no browser is
    // made before then.
    QTest::qWait(1500);
    QVERIFY(form.frmTopWeb->findChild<QWebEngineView*>() == nullptr);
    QVERIFY(Server->RequestsFor("/api/Kitlets/Top").isEmpty());
    QWebEngineView* view = BannerView(form);
    QVERIFY(view);
    QVERIFY(WaitForText(view, "/api/Kitlets/Top"));

    const QList<TTestHttpRequest> requests = Server->RequestsFor("/api/Kitlets/Top");
    // A second request would mean that the banner loaded its page twice, for instance once at
    // start and once more on being shown.
    QCOMPARE(requests.size(), 1);
    const QByteArray path = requests.first().Path;
    const QUrlQuery q = QueryOf(path);
    QCOMPARE(q.queryItemValue("AppIDName"), QString("001_Sum"));
    // The version is sent twice, as text and as the number that VersionStrToFloat makes of it:
    // "1.0.5" becomes 1.05.
    QCOMPARE(q.queryItemValue("ver1"), QString("1.0.5"));
    QCOMPARE(q.queryItemValue("ver2"), QString("1.05"));
    QVERIFY(!q.queryItemValue("rand").isEmpty());
    // The hardware code travels encoded: its braces never appear as such.
    QVERIFY2(path.contains("hd=%7BKit%7D%7B"), path.constData());
    // The address is checked as raw bytes, because a parsed query could show the braces whether or
    // not they were encoded on the way.
    QVERIFY(!path.contains('{'));
    QCOMPARE(q.queryItemValue("hd", QUrl::FullyDecoded).left(6), QString("{Kit}{"));
    QVERIFY(!form.frmTopWeb->wbTop->IsOfflineShown());
}

void TestWeb::banner_linksNeverLeaveTheStrip()
{
    int updateChecks = 0;
    // The hook replaces the real update check with a counter. The counter is declared before the
    // form and so outlives it, since a click may reach the hook as long as the form exists.
    TShellHooks::Get().UpdateManual = [&updateChecks]() { ++updateChecks; };
    TMainForm form;
    form.show();
    QWebEngineView* view = BannerView(form);
    QVERIFY(view);
    QVERIFY(WaitForText(view, "/api/Kitlets/Top"));
    const QUrl bannerUrl = view->url();

    ClickElement(view, "update");
    QTRY_COMPARE_WITH_TIMEOUT(updateChecks, 1, PageWaitMs);
    // The update link is handled inside the program and must not reach the desktop as an address
    // as well.
    QCOMPARE(F->OpenedUrls, QStringList());

    ClickElement(view, "other");
    QTRY_COMPARE_WITH_TIMEOUT(F->OpenedUrls, QStringList{"https://other.example/page?a=1"},
                              PageWaitMs);

    // A link with target "_blank" asks the browser for a new window, a different route from an
    // ordinary click. It must end in the default browser in the same way.
    ClickElement(view, "popup");
    QTRY_COMPARE_WITH_TIMEOUT(F->OpenedUrls.size(), 2, PageWaitMs);
    QCOMPARE(F->OpenedUrls.last(), QString("https://popup.example/"));

    // None of them was loaded in the banner, which kept its page.
    QTest::qWait(300);
    // The address is compared after a further wait, so that a navigation that starts late would be
    // noticed too.
    QCOMPARE(view->url(), bannerUrl);
    QVERIFY(PlainText(view).contains("/api/Kitlets/Top"));
    QCOMPARE(updateChecks, 1);

    // A page of the client server itself opens in the banner.
    ClickElement(view, "inside");
    QVERIFY(WaitForText(view, "/api/Kitlets/Next"));
    // The count is still 2, so the client page opened in the banner only and not in the default
    // browser as well.
    QCOMPARE(F->OpenedUrls.size(), 2);
}

void TestWeb::home_staysOnItsPage()
{
    TMainForm form;
    form.show();
    // Module 801 is the home tab. Activating it creates the home page, which loads a little later.
    form.frmTabs->SetActiveTabModuleID(801);
    QWebEngineView* view = HomeView();
    QVERIFY(view);
    QVERIFY(WaitForText(view, "/api/Kitlets/Home"));
    const QList<TTestHttpRequest> requests = Server->RequestsFor("/api/Kitlets/Home");
    QCOMPARE(requests.size(), 1);
    const QUrlQuery q = QueryOf(requests.first().Path);
    QCOMPARE(q.queryItemValue("AppIDName"), QString("001_Sum"));
    QCOMPARE(q.queryItemValue("ver1"), QString("1.0.5"));
    QCOMPARE(q.queryItemValue("ver2"), QString("1.05"));
    // Only the banner sends the hardware code and the random value; the home page must not.
    QVERIFY(!q.hasQueryItem("hd"));
    QVERIFY(!q.hasQueryItem("rand"));
    const QUrl homeUrl = view->url();

    // An action of the vendor's Windows client: nothing happens.
    ClickElement(view, "action");
    // Another client page: the default browser, not the home tab.
    ClickElement(view, "inside");
    QTRY_COMPARE_WITH_TIMEOUT(F->OpenedUrls.size(), 1, PageWaitMs);
    // The action was clicked first, so if it had opened anything, its address would be the first
    // in the list instead of this one.
    QVERIFY2(F->OpenedUrls.first().endsWith("/api/Kitlets/Next"),
             qPrintable(F->OpenedUrls.first()));
    QTest::qWait(300);
    QCOMPARE(F->OpenedUrls.size(), 1);
    // The server's list shows that neither link was fetched behind the scenes, which the unchanged
    // address of the view alone would not prove.
    QVERIFY(Server->RequestsFor("/api/Kitlets/Act").isEmpty());
    QVERIFY(Server->RequestsFor("/api/Kitlets/Next").isEmpty());
    QCOMPARE(view->url(), homeUrl);
}

void TestWeb::offline_pagesOfOurOwn_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("nothing listening") << int(TMode::Refused);
    QTest::newRow("connection reset") << int(TMode::Reset);
    QTest::newRow("HTTP error") << int(TMode::Error);
    QTest::newRow("no answer") << int(TMode::Silent);
}

void TestWeb::offline_pagesOfOurOwn()
{
    QFETCH(int, mode);
    Mode = TMode(mode);
    if (Mode == TMode::Refused) {
        // Listening on port 0 makes the system choose a free port. The server is destroyed at the
        // end of this block, which leaves an address where nothing listens. The variable has to be
        // set before the form is created, and it replaces the one from init().
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        qputenv("KITLET_CLIENT_ROOT_URL",
                QByteArray("http://127.0.0.1:") + QByteArray::number(closed.serverPort()));
    }
    TMainForm form;
    // Without a short time-out the row with the silent server would wait for the program's normal
    // limit. It is set before the window is shown and so before the first load.
    form.frmTopWeb->wbTop->LoadTimeoutMs = 1500;
    form.show();
    form.frmTabs->SetActiveTabModuleID(801);
    TFormHome* home = HomeForm();
    QVERIFY(home);
    home->wbMain->LoadTimeoutMs = 1500;

    QWebEngineView* banner = BannerView(form);
    QVERIFY(banner);
    QVERIFY(WaitForText(banner, "墨桐·求和计算器"));
    QVERIFY(form.frmTopWeb->wbTop->IsOfflineShown());
    // In the HTTP error row the server does send a readable page, and it must not appear in place
    // of the program's own.
    QVERIFY(!PlainText(banner).contains("server error"));

    QWebEngineView* view = HomeView();
    QVERIFY(view);
    QVERIFY(WaitForText(view, "暂时无法连接墨桐网站"));
    const QString text = PlainText(view);
    QVERIFY2(text.contains("数字求和") && text.contains("单列求和") && text.contains("金额求和"),
             qPrintable(text));
    QVERIFY(home->wbMain->IsOfflineShown());
    // This makes sure that each row tests what it claims: the server must have been asked in all
    // modes but Refused, where the program was pointed at the closed port.
    QCOMPARE(Server->RequestsFor("/api/Kitlets/Home").isEmpty(), Mode == TMode::Refused);
    QCOMPARE(F->OpenedUrls, QStringList());
}

void TestWeb::offline_homeLinksOpenPagesAndRetries()
{
    Mode = TMode::Reset;
    TMainForm form;
    form.show();
    form.frmTabs->SetActiveTabModuleID(801);
    QWebEngineView* view = HomeView();
    QVERIFY(view);
    QVERIFY(WaitForText(view, "暂时无法连接墨桐网站"));

    // The start page's links open the kitlet's pages inside the program.
    view->page()->runJavaScript("document.querySelectorAll('a')[1].click();");
    // The second link of the offline page belongs to module 2. It is an address inside the
    // program, so the tab changes and the desktop is not involved.
    QTRY_COMPARE_WITH_TIMEOUT(form.frmTabs->GetActiveTabModuleID(), 2, PageWaitMs);
    QCOMPARE(F->OpenedUrls, QStringList());

    // Back on the home tab, the online page is tried again.
    Mode = TMode::Pages;
    form.frmTabs->SetActiveTabModuleID(801);
    // The same view is used as before, so the home page was kept and loaded the online page into
    // its existing browser.
    QVERIFY(WaitForText(view, "/api/Kitlets/Home"));
    TFormHome* home = HomeForm();
    QVERIFY(!home->wbMain->IsOfflineShown());
}

void TestWeb::menu_siteInTheProgramsOwnBrowser()
{
    qputenv("KITLET_WEBSITE", (Server->RootUrl() + "/api/Kitlets/Next").toUtf8());
    TMainForm form;
    // The variable is changed after the form exists. The window must still show the first address,
    // which proves that the form took it when it was created and not when the menu was clicked.
    qputenv("KITLET_WEBSITE", "https://www.motong.example");
    QAction* item = MainMenu->menuAboutFolder->findChild<QAction*>("menuOpenIE");
    QVERIFY(item);
    item->trigger();
    auto* window = form.findChild<QWidget*>("WebSiteWindow");
    // The site has to open in a top-level window of its own, not in a page inside the main window.
    QVERIFY(window && window->isWindow() && window->isVisible());
    auto* view = window->findChild<QWebEngineView*>();
    QVERIFY(view);
    QVERIFY(WaitForText(view, "/api/Kitlets/Next"));
    QCOMPARE(window->windowTitle(), Server->RootUrl() + "/api/Kitlets/Next");
    QCOMPARE(F->OpenedUrls, QStringList());
}

// What the home page is waiting for when it is freed (as the main window
// frees its pages when it closes or changes the database).
enum class TPending
{
    // Each value names something still outstanding at the moment of the delete. The switch in
    // home_freedWhileItsCallbacksWait() brings the page into that state first.
    FirstActivation, // the call that follows the first show
    FirstLoad,       // the time before the first load
    PageOnItsWay,    // a request the server answers late, and the load's time-out
    ActivatedAgain,  // its sub-window becomes active while the page is torn down
};

void TestWeb::home_freedWhileItsCallbacksWait_data()
{
    QTest::addColumn<int>("pending");
    QTest::newRow("first activation still to come") << int(TPending::FirstActivation);
    QTest::newRow("first load still to come") << int(TPending::FirstLoad);
    QTest::newRow("page on its way") << int(TPending::PageOnItsWay);
    QTest::newRow("sub-window activated while freed") << int(TPending::ActivatedAgain);
}

// Brings the home page into one pending state, deletes it and then waits until every callback
// would have fired. A callback that still used the freed page would crash or send another request.
// At the end the tab has to be able to make a new page.
void TestWeb::home_freedWhileItsCallbacksWait()
{
    QFETCH(int, pending);
    TMainForm form;
    form.show();
    form.frmTabs->SetActiveTabModuleID(801);
    // QPointers are needed here, because both objects are meant to disappear during the test and
    // have to be seen as null afterwards.
    QPointer<TFormHome> home = HomeForm();
    QVERIFY(home);
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(home->parentWidget());
    QVERIFY(sub);

    switch (TPending(pending)) {
    case TPending::FirstActivation:
        // No event loop has run since the tab was activated, so the delayed first activation is
        // still waiting. Any wait before this line would let it happen and spoil the case.
        QVERIFY(home->IsFirstActive);
        break;
    case TPending::FirstLoad:
        // Long enough to be caught armed; the wait below outlasts it.
        home->TimerDelayNav->setInterval(1000);
        QTRY_VERIFY(!home->IsFirstActive);
        // The activation is over and the timer is running, but it has not fired. This is the only
        // moment at which the case tests anything.
        QVERIFY(home->TimerDelayNav->isActive());
        break;
    case TPending::PageOnItsWay:
        Mode = TMode::Held;
        // The time-out of 300 ms falls within the wait after the delete, so both the time-out and
        // the late answer meet a page that is gone.
        home->wbMain->LoadTimeoutMs = 300;
        QTRY_COMPARE_WITH_TIMEOUT(HeldRequests.size(), 1, PageWaitMs);
        break;
    case TPending::ActivatedAgain: {
        // The offline page, then another page in front: the home page would
        // try the online page again when its sub-window becomes active.
        Mode = TMode::Reset;
        QWebEngineView* view = HomeView();
        QVERIFY(view);
        QVERIFY(WaitForText(view, "暂时无法连接墨桐网站"));
        form.frmTabs->SetActiveTabModuleID(2);
        QTRY_VERIFY(form.MdiArea->activeSubWindow() != sub);
        Mode = TMode::Pages;
        // destroyed is sent from the base destructor, when the parts belonging to TFormHome are
        // already gone. Activating the sub-window at this point would reach the retry of the
        // online page in a half-destroyed form. The pointer is checked because the sub-window may
        // have gone first.
        QObject::connect(home, &QObject::destroyed, &form, [&form, sub]() {
            if (sub)
                form.MdiArea->setActiveSubWindow(sub);
        });
        break;
    }
    }
    // Counted just before the delete, because the cases have made different numbers of requests by
    // then. Only the difference matters later.
    const qsizetype asked = Server->RequestsFor("/api/Kitlets/Home").size();

    delete home; // as the main window frees its pages
    ReleaseHeld();
    // Past the first activation, the first load's timer, the load's time-out
    // and the late answer.
    QTest::qWait(1500);

    // Nothing of the page is left, and it asked for nothing more.
    QTRY_VERIFY(sub.isNull());
    QVERIFY(HomeForm() == nullptr);
    QCOMPARE(Server->RequestsFor("/api/Kitlets/Home").size(), asked);
    QCOMPARE(F->OpenedUrls, QStringList());
    // The home tab makes a new page that loads.
    Mode = TMode::Pages;
    // The page was deleted directly and not through the tabs, so this also checks that the tabs do
    // not hold on to the old page.
    form.frmTabs->SetActiveTabModuleID(801);
    QWebEngineView* view = HomeView();
    QVERIFY(view);
    QVERIFY(WaitForText(view, "/api/Kitlets/Home"));
    QVERIFY(!HomeForm()->wbMain->IsOfflineShown());
}

// The two rows free the banner on either side of its first request: while the timer that starts it
// is running, and while the answer is outstanding.
void TestWeb::banner_freedWhileItsCallbacksWait_data()
{
    QTest::addColumn<bool>("loading");
    QTest::newRow("before its first load") << false;
    QTest::newRow("page on its way") << true;
}

void TestWeb::banner_freedWhileItsCallbacksWait()
{
    QFETCH(bool, loading);
    // The server holds every request from the start, so the banner's load cannot finish before the
    // form is destroyed.
    Mode = TMode::Held;
    // The form is on the heap so that the test can destroy it in the middle and keep running the
    // event loop afterwards.
    auto form = std::make_unique<TMainForm>();
    form->show();
    QPointer<TClientWebView> banner = form->frmTopWeb->wbTop;
    banner->LoadTimeoutMs = 300;
    if (loading)
        QTRY_COMPARE_WITH_TIMEOUT(HeldRequests.size(), 1, PageWaitMs);
    else
        QVERIFY(form->frmTopWeb->tmrFirstLoad->isActive());
    const qsizetype asked = Server->RequestsFor("/api/Kitlets/Top").size();

    // Destroying the whole main window takes the banner with it, as closing the program would. The
    // held request is answered only after that.
    form.reset();
    ReleaseHeld();
    // Past the banner's two seconds, the load's time-out and the late answer.
    QTest::qWait(2500);
    QVERIFY(banner.isNull());
    // An unchanged count shows that the first-load timer stopped with the form. In the first row
    // the count is 0, so a single request would already fail the test.
    QCOMPARE(Server->RequestsFor("/api/Kitlets/Top").size(), asked);
    QCOMPARE(F->OpenedUrls, QStringList());
}

// These tests show real windows, so they need a full application object and not just the core one.
// The moc file is included for the Q_OBJECT class defined above.
QTEST_MAIN(TestWeb)
#include "tst_web.moc"
