/*
 * Shows the home page inside a child form and decides where each of its links leads. The first
 * activation starts TimerDelayNav, whose timeout calls Sub_Navigate_Home; that stores the address
 * in FHomeUrl and passes it to wbMain. Navigations come back through BeforeNavigate, which sorts
 * them with NavigationOf against FHomeUrl and answers true only for those the view may follow
 * itself. OfflineHtml and ModuleOfOfflineLink share one link format: the first writes module
 * numbers into links, the second reads them back.
 */
#include "shell/web/form_home.h"

#include "appcore/global_objects.h"
#include "shell/frames/frame_tabs.h"
#include "shell/web/client_web_view.h"

#include <QEvent>
#include <QFrame>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// The path an offline link has once resolved. OfflineHtml writes only its last part, so the two
// match only while the offline page's base address lies in /res/web/.
const QString OfflineLinkPath = QStringLiteral("/res/web/open-page");

} // namespace

TFormHome::TFormHome(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormHome"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pnlToolbar = new QFrame(this);
    pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
    pnlToolbar->setFixedHeight(39);
    v->addWidget(pnlToolbar);
    wbHost = new QWidget(this);
    wbHost->setObjectName(QStringLiteral("wbMain"));
    wbHost->setAccessibleName(QStringLiteral("首页"));
    new QVBoxLayout(wbHost);
    wbHost->layout()->setContentsMargins(0, 0, 0, 0);
    v->addWidget(wbHost, 1);
    UnifyStyles_002_WebHome();

    wbMain = new TClientWebView(wbHost, &TFormHome::OfflineHtml);
    const QPointer<TFormHome> self(this);
    wbMain->OnBeforeNavigate = [self](const QUrl& AUrl) {
        return self && self->BeforeNavigate(AUrl);
    };
    // The answer of BeforeNavigate is unused here because no window opens: an address it would
    // follow has no effect, the others are handled as usual.
    wbMain->OnNewWindow = [self](const QUrl& AUrl) {
        if (self)
            self->BeforeNavigate(AUrl);
    };

    TimerDelayNav = new QTimer(this);
    TimerDelayNav->setObjectName(QStringLiteral("TimerDelayNav"));
    TimerDelayNav->setSingleShot(true);
    TimerDelayNav->setInterval(50);
    connect(TimerDelayNav, &QTimer::timeout, this, [this]() {
        TimerDelayNav->stop();
        Sub_Navigate_Home();
    });
}

TFormHome::~TFormHome()
{
    // Qt disconnects this page only after it has torn down its children, and
    // the sub-window's state may change meanwhile (focus leaves the dying
    // browser, the area activates a window): cut what would reach the page.
    disconnect(FSubWindowActivation);
    TimerDelayNav->stop();
    wbMain->OnBeforeNavigate = nullptr;
    wbMain->OnNewWindow = nullptr;
}

QString TFormHome::HomeUrl()
{
    return TClientWebView::KitletPageUrl(QStringLiteral("/Kitlets/Home"));
}

void TFormHome::Sub_Navigate_Home()
{
    // Stored before the load starts, because a redirect during the load already comes to
    // BeforeNavigate, which compares against it.
    FHomeUrl = HomeUrl();
    wbMain->LoadOnline(QUrl(FHomeUrl));
}

void TFormHome::FormFirstActivate()
{
    TimerDelayNav->start();
}

bool TFormHome::event(QEvent* AEvent)
{
    // A page inside the main window is activated through its sub-window,
    // which says so by its state; watch it once the page has one.
    if (AEvent->type() == QEvent::Show && !FSubWindowActivation) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            // The stored connection tests as true from now on, so later Show events do not connect
            // a second time.
            FSubWindowActivation =
                connect(sub, &QMdiSubWindow::windowStateChanged, this,
                        [this](Qt::WindowStates AOld, Qt::WindowStates ANew) {
                            // Only the step from inactive to active counts: maximized to maximized
                            // and active calls PageActivated, active to active and maximized does
                            // not.
                            if (ANew.testFlag(Qt::WindowActive) && !AOld.testFlag(Qt::WindowActive))
                                PageActivated();
                        });
        }
    }
    if (AEvent->type() == QEvent::WindowActivate && !IsMdiChild())
        PageActivated();
    return TBaseChildForm::event(AEvent);
}

// While TimerDelayNav runs, its timeout is about to load the same page, so an activation in that
// time starts no load of its own.
void TFormHome::PageActivated()
{
    // The first activation loads through TimerDelayNav; later ones retry the
    // online page when the offline one stands in for it.
    if (!IsFirstActive && wbMain->IsOfflineShown() && !TimerDelayNav->isActive())
        Sub_Navigate_Home();
}

// Takes only a "qrc" address with the path in OfflineLinkPath and a positive number: "module=805"
// gives 805, while "module=abc", "module=0" or no module at all give 0.
int TFormHome::ModuleOfOfflineLink(const QUrl& AUrl)
{
    if (AUrl.scheme() != QLatin1String("qrc") || AUrl.path() != OfflineLinkPath)
        return 0;
    bool ok = false;
    const int id = QUrlQuery(AUrl).queryItemValue(QStringLiteral("module")).toInt(&ok);
    return ok && id > 0 ? id : 0;
}

// The order of the tests matters. The home address must match as a whole, apart from case and
// outer blanks, so the same address with "#ActionName=Save" appended fails the first test and is
// ignored further down, and with "#top" appended it goes to the default browser.
TFormHome::TNavigation TFormHome::NavigationOf(const QString& AUrl, const QString& AHomeUrl)
{
    const QString url = AUrl.trimmed();
    if (url.compare(AHomeUrl.trimmed(), Qt::CaseInsensitive) == 0 ||
        url.startsWith(QLatin1String("res:"), Qt::CaseInsensitive))
        return TNavigation::Follow;
    if (ModuleOfOfflineLink(QUrl(url)) > 0)
        return TNavigation::OpenPage;
    if (url.contains(QLatin1String("#ActionName="), Qt::CaseInsensitive))
        return TNavigation::Ignore;
    return TNavigation::DefaultBrowser;
}

bool TFormHome::BeforeNavigate(const QUrl& AUrl)
{
    // The comparison is on text, so FHomeUrl must be in the same fully encoded form for the home
    // page to be followed.
    switch (NavigationOf(AUrl.toString(QUrl::FullyEncoded), FHomeUrl)) {
    case TNavigation::Follow:
        return true;
    case TNavigation::Ignore:
        return false;
    case TNavigation::OpenPage: {
        // Read now and captured by value, since AUrl is a reference that may be gone when the
        // timer fires. FrameTabs and the module are checked only then, and the call is dropped if
        // this page is destroyed first.
        const int module = ModuleOfOfflineLink(AUrl);
        // Not from inside the browser's event handling: the page switch
        // shows and activates other windows.
        QTimer::singleShot(0, this, [module]() {
            if (FrameTabs && FrameTabs->IsExistModuleID(module))
                FrameTabs->SetActiveTabModuleID(module);
        });
        return false;
    }
    case TNavigation::DefaultBrowser:
        wbMain->OpenInDefaultBrowser(AUrl);
        return false;
    }
    // No present value gets here; one added to TNavigation without a case of its own would be
    // refused.
    return false;
}

// Builds the list from the tabs as they are at the moment of the call; without FrameTabs the list
// is empty.
QString TFormHome::OfflineHtml()
{
    QString links;
    if (FrameTabs) {
        for (int i = 0; i < FrameTabs->FModuleList.Count(); ++i) {
            const TTabModule* m = FrameTabs->FModuleList.Items(i);
            // 801 is the home page itself, which needs no link to itself.
            if (m->ModuleID == 801 || m->ModuleID == 809 || !m->Visible)
                continue;
            // Module 805 gets the relative link "open-page?module=805". The caption is escaped, so
            // "<" or "&" in it shows as text, and it is filled in last, so a "%1" in it is not
            // taken for a placeholder.
            links += QStringLiteral("<li><a href=\"%1?module=%2\">%3</a></li>\n")
                         .arg(OfflineLinkPath.mid(QStringLiteral("/res/web/").size()))
                         .arg(m->ModuleID)
                         .arg(m->TabCaption.toHtmlEscaped());
        }
    }
    return TClientWebView::OfflinePage(QStringLiteral(":/res/web/home_offline.html"))
        .replace(QLatin1String("%LINKS%"), links);
}
