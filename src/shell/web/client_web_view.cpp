/*
 * Shows the vendor's client pages inside a host widget and falls back to a built-in page when they
 * cannot be loaded. LoadOnline starts the load and a timeout; LoadFinished or the timeout then
 * decides whether ShowOffline takes over. EnsureCreated makes the view on first use, either a
 * browser from TWebViewFactory or a rich-text label when there is none. FOfflineShown tells which
 * page is wanted, so that late reports about the other are ignored.
 */
#include "shell/web/client_web_view.h"

#include "appcore/copyright.h"
#include "appcore/global_objects.h"
#include "appcore/kitlet_config.h"
#include "desktop/web_site.h"
#include "shell/web/web_view_port.h"
#include "util/url_text.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QTimer>

TClientWebView::TClientWebView(QWidget* AHost, std::function<QString()> AOfflineHtml)
    : QObject(AHost), FHost(AHost), FOfflineHtml(std::move(AOfflineHtml)),
      FTimeout(new QTimer(this))
{
    FTimeout->setSingleShot(true);
    // No answer in time counts as a failed load. A report that arrives after this is ignored, as
    // FOfflineShown is set by then.
    connect(FTimeout, &QTimer::timeout, this, [this]() {
        if (FPort)
            FPort->Stop();
        ShowOffline();
    });
}

TClientWebView::~TClientWebView()
{
    // A sibling in the host, the browser would be freed after this object
    // and could still report a load or a navigation to it.
    if (FPortWidget) {
        FPort->OnBeforeNavigate = nullptr;
        FPort->OnNewWindow = nullptr;
        FPort->OnLoadFinished = nullptr;
        delete FPortWidget;
    }
}

QUrl TClientWebView::OfflineBaseUrl()
{
    return QUrl(QStringLiteral("qrc:/res/web/"));
}

// Adds the kitlet's name and its version in two forms as query values; without a current kitlet
// the plain address is returned.
QString TClientWebView::KitletPageUrl(const QString& APath)
{
    const TCopyright vendor = Vendor();
    QString url = TxUrl::CatUrl(vendor.ClientRootUrl, APath);
    if (CurrentKitletConfig) {
        url = TxUrl::AddValue(url, QStringLiteral("AppIDName"),
                              CurrentKitletConfig->GetAppID_AppName());
        url = TxUrl::AddValue(url, QStringLiteral("ver1"), CurrentKitletConfig->Version);
        url =
            TxUrl::AddValue(url, QStringLiteral("ver2"), CurrentKitletConfig->GetVersionAsFloat());
    }
    return url;
}

// Fills %NAME% in a page from the resources; one that cannot be opened gives an empty page. The
// name is escaped because it goes into markup.
QString TClientWebView::OfflinePage(const QString& AResource)
{
    QFile f(AResource);
    QString html = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    const QString name = CurrentKitletConfig ? CurrentKitletConfig->GetSoftwareNameWithDot()
                                             : TCopyright::BrandWord();
    return html.replace(QLatin1String("%NAME%"), name.toHtmlEscaped());
}

void TClientWebView::EnsureCreated()
{
    if (IsCreated())
        return;
    FPort = TWebViewFactory::Create(FHost);
    QWidget* w = nullptr;
    if (FPort) {
        const QPointer<TClientWebView> self(this);
        // Nothing is followed for a view that is gone.
        FPort->OnBeforeNavigate = [self](const QUrl& AUrl) {
            // Without a handler each navigation is allowed; once the view is gone, none is.
            return self && (self->OnBeforeNavigate ? self->OnBeforeNavigate(AUrl) : true);
        };
        FPort->OnNewWindow = [self](const QUrl& AUrl) {
            if (self && self->OnNewWindow)
                self->OnNewWindow(AUrl);
        };
        FPort->OnLoadFinished = [self](const QUrl& AUrl, bool AOk) {
            if (self)
                self->LoadFinished(AUrl, AOk);
        };
        w = FPort->Widget();
        FPortWidget = w;
    } else {
        FFallback = new QLabel(FHost);
        FFallback->setTextFormat(Qt::RichText);
        FFallback->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        FFallback->setWordWrap(true);
        connect(FFallback, &QLabel::linkActivated, this, [this](const QString& ALink) {
            // A label has no base address, so relative links are resolved here: "a.html" becomes
            // "qrc:/res/web/a.html". The handler's answer is not needed, as the label does not
            // navigate by itself.
            const QUrl url = OfflineBaseUrl().resolved(QUrl(ALink));
            if (OnBeforeNavigate)
                OnBeforeNavigate(url);
        });
        w = FFallback;
    }
    w->setObjectName(FHost->objectName() + QStringLiteral("_View"));
    w->setAccessibleName(FHost->accessibleName());
    // The host must already have a layout.
    FHost->layout()->addWidget(w);
    w->show();
}

void TClientWebView::LoadOnline(const QUrl& AUrl)
{
    EnsureCreated();
    if (FPort == nullptr) {
        ShowOffline();
        return;
    }
    // Cleared before the load starts, or LoadFinished would ignore its result and the timeout
    // would run out on a good page.
    FOfflineShown = false;
    FTimeout->start(LoadTimeoutMs);
    FPort->Load(AUrl);
}

// Lets only web and mail addresses out to the desktop; file: and qrc: are refused. QUrl keeps the
// scheme in lower case, so "HTTP:" passes as well.
bool TClientWebView::MayLeaveProgram(const QUrl& AUrl)
{
    const QString scheme = AUrl.scheme();
    return AUrl.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                              scheme == QLatin1String("mailto"));
}

void TClientWebView::OpenInDefaultBrowser(const QUrl& AUrl)
{
    if (!MayLeaveProgram(AUrl))
        return;
    const QString url = AUrl.toString(QUrl::FullyEncoded);
    // Runs from the event loop, after a navigation callback that led here has returned. It is
    // dropped if this view is destroyed first.
    QTimer::singleShot(0, this, [url]() { TWebSite::OpenUrl(url); });
}

void TClientWebView::ShowOffline()
{
    EnsureCreated();
    FTimeout->stop();
    // Set before SetHtml, so that the report of the offline page's own load is ignored.
    FOfflineShown = true;
    const QString html = FOfflineHtml ? FOfflineHtml() : QString();
    if (FPort)
        FPort->SetHtml(html, OfflineBaseUrl());
    else
        FFallback->setText(html);
}

void TClientWebView::LoadFinished(const QUrl& AUrl, bool AOk)
{
    // The offline page's own load says nothing about the client pages.
    if (FOfflineShown || AUrl.scheme() == QLatin1String("data"))
        return;
    FTimeout->stop();
    if (!AOk)
        ShowOffline();
}
