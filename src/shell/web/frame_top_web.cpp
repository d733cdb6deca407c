/*
 * Builds the banner strip, loads its page once from a timer and decides where its links go. When
 * tmrFirstLoad fires, Sub_Navigate_Top passes the address made by TopUrl to wbTop. Navigations
 * return through BeforeNavigate, which lets the view follow only what NavigationOf finds to belong
 * to the vendor's client root. Requests for a new window skip that sorting.
 */
#include "shell/web/frame_top_web.h"

#include "appcore/copyright.h"
#include "appcore/global_objects.h"
#include "appcore/shell_hooks.h"
#include "shell/web/client_web_view.h"
#include "util/hard_code_utils.h"
#include "util/url_text.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TFrameTopWeb::TFrameTopWeb(QWidget* AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("FrameTopWeb"));
    resize(717, 58);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    wbHost = new QWidget(this);
    wbHost->setObjectName(QStringLiteral("wbTop"));
    wbHost->setAccessibleName(QStringLiteral("网站横幅"));
    // TClientWebView needs a host that has a layout, so this comes before wbTop is made.
    new QVBoxLayout(wbHost);
    wbHost->layout()->setContentsMargins(0, 0, 0, 0);
    v->addWidget(wbHost, 1);

    sepBottom = new QFrame(this);
    sepBottom->setObjectName(QStringLiteral("sepBottom"));
    sepBottom->setFrameShape(QFrame::HLine);
    sepBottom->setFrameShadow(QFrame::Sunken);
    sepBottom->setLineWidth(1);
    sepBottom->setFixedHeight(2);
    v->addWidget(sepBottom);

    wbTop = new TClientWebView(wbHost, &TFrameTopWeb::OfflineHtml);
    const QPointer<TFrameTopWeb> self(this);
    wbTop->OnBeforeNavigate = [self](const QUrl& AUrl) {
        return self && self->BeforeNavigate(AUrl);
    };
    // Even an address under the client root goes to the default browser when the page asks for a
    // new window.
    wbTop->OnNewWindow = [self](const QUrl& AUrl) {
        if (self)
            self->wbTop->OpenInDefaultBrowser(AUrl);
    };

    // The banner loads once, after the window has come up; the browser is
    // made only then.
    tmrFirstLoad = new QTimer(this);
    tmrFirstLoad->setObjectName(QStringLiteral("tmrFirstLoad"));
    tmrFirstLoad->setSingleShot(true);
    tmrFirstLoad->setInterval(2000);
    connect(tmrFirstLoad, &QTimer::timeout, this, [this]() {
        tmrFirstLoad->stop();
        Sub_Navigate_Top();
    });
    // The delay counts from construction, not from the first show, and the timeout needs a running
    // event loop.
    tmrFirstLoad->start();
}

TFrameTopWeb::~TFrameTopWeb()
{
    // The browser goes only after this frame lost its own parts.
    tmrFirstLoad->stop();
    wbTop->OnBeforeNavigate = nullptr;
    wbTop->OnNewWindow = nullptr;
}

QString TFrameTopWeb::TopUrl()
{
    const QString url =
        TxUrl::AddValue(TClientWebView::KitletPageUrl(QStringLiteral("/Kitlets/Top")),
                        QStringLiteral("hd"), THardCodeUtils::GetHardwareCode_Kit(), true);
    // As the address differs on each call, it cannot be recognised later by equality as the home
    // page's is; NavigationOf looks for the client root instead.
    return TxUrl::AddRand(url);
}

void TFrameTopWeb::Sub_Navigate_Top()
{
    wbTop->LoadOnline(QUrl(TopUrl()));
}

// "UpdateNow" is tested first, since such a link may itself lie under the client root and would
// then be followed as a page. It must end the address: "UpdateNow?x=1" does not count.
TFrameTopWeb::TNavigation TFrameTopWeb::NavigationOf(const QString& AUrl,
                                                     const QString& AClientRootUrl)
{
    if (AUrl.endsWith(QLatin1String("UpdateNow"), Qt::CaseInsensitive))
        return TNavigation::UpdateNow;
    if (!AUrl.contains(AClientRootUrl, Qt::CaseInsensitive))
        return TNavigation::DefaultBrowser;
    return TNavigation::Follow;
}

bool TFrameTopWeb::BeforeNavigate(const QUrl& AUrl)
{
    const QString url = AUrl.toString(QUrl::FullyEncoded);
    const QString root = Vendor().ClientRootUrl;
    switch (NavigationOf(url, root)) {
    case TNavigation::Follow:
        return true;
    case TNavigation::UpdateNow:
        // After the navigation is refused: the check may show a modal window.
        QTimer::singleShot(0, this, []() {
            // The hook is looked up when the timer fires; with none installed the link does
            // nothing. The frame is the timer's context, so the call is dropped if the banner is
            // destroyed first.
            if (TShellHooks::Get().UpdateManual)
                TShellHooks::Get().UpdateManual();
        });
        return false;
    case TNavigation::DefaultBrowser:
        wbTop->OpenInDefaultBrowser(AUrl);
        // Refusing keeps the banner on its own page while the address opens elsewhere.
        return false;
    }
    return false;
}

QString TFrameTopWeb::OfflineHtml()
{
    return TClientWebView::OfflinePage(QStringLiteral(":/res/web/top_offline.html"));
}
