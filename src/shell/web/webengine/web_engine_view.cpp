// The web views on Qt WebEngine. Built as a module of its own and loaded by
// TWebViewFactory when the first view is made.

#include "shell/web/web_view_port.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <unistd.h>

// QtGui's own, without a public header: the context the web engine shares.
void qt_gl_set_global_share_context(QOpenGLContext* AContext);

namespace {

// Chromium's settings must be in place before its first page is made.
void PrepareEngine()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    auto add = [&flags](const QByteArray& AFlag) {
        if (!flags.contains(AFlag))
            flags += (flags.isEmpty() ? "" : " ") + AFlag;
    };
    // Pages as small as the banner do not need the graphics card, and a
    // virtual or headless display has none.
    add("--disable-gpu");
    // Chromium refuses to start its sandbox for the superuser.
    if (geteuid() == 0)
        add("--no-sandbox");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The engine reports its graphics set-up at every start.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // The engine draws through a context shared with the application. Asking
    // for it before the application object (Qt::AA_ShareOpenGLContexts)
    // would set up OpenGL at every start, some 200 ms before the window
    // shows; made here it costs that only when the first web view is made.
    if (QOpenGLContext::globalShareContext() == nullptr) {
        auto* shared = new QOpenGLContext(qApp);
        shared->create();
        qt_gl_set_global_share_context(shared);
    }
}

// A page the engine makes for a request to open a new window: it reports the
// address of its first navigation and goes away without loading anything.
class TNewWindowCatcher : public QWebEnginePage
{
public:
    TNewWindowCatcher(QObject* AParent, std::function<void(const QUrl&)> AOnUrl)
        : QWebEnginePage(AParent), FOnUrl(std::move(AOnUrl))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& AUrl, NavigationType, bool) override
    {
        if (!FDone) {
            FDone = true;
            if (FOnUrl)
                FOnUrl(AUrl);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void(const QUrl&)> FOnUrl;
    bool FDone = false;
};

class TWebEngineView;

class TFilteringPage : public QWebEnginePage
{
public:
    TFilteringPage(TWebEngineView* AView);
    // The view is going: nothing is asked of it any more, and its page
    // follows no link.
    void DetachView() { FView = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& AUrl, NavigationType AType,
                                 bool AIsMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType) override;
    // Script messages would otherwise go to the program's standard error.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override
    {
    }

private:
    TWebEngineView* FView;
};

class TWebEngineView : public QWebEngineView, public TWebViewPort
{
public:
    explicit TWebEngineView(QWidget* AParent)
        : QWebEngineView(AParent), FPage(new TFilteringPage(this))
    {
        setPage(FPage);
        setAcceptDrops(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        connect(page(), &QWebEnginePage::loadingChanged, this,
                [this](const QWebEngineLoadingInfo& AInfo) { LoadingChanged(AInfo); });
    }

    // The page (a child) is freed after this view's callbacks and connections
    // would be, and may still report its load then.
    ~TWebEngineView() override
    {
        disconnect(FPage, nullptr, this, nullptr);
        FPage->DetachView();
    }

    QWidget* Widget() override { return this; }
    void Load(const QUrl& AUrl) override { load(AUrl); }
    void SetHtml(const QString& AHtml, const QUrl& ABaseUrl) override { setHtml(AHtml, ABaseUrl); }
    void Stop() override { stop(); }
    QUrl Url() const override { return url(); }

private:
    void LoadingChanged(const QWebEngineLoadingInfo& AInfo)
    {
        bool ok;
        switch (AInfo.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            // A server's error page arrives as a successful load.
            ok = !(AInfo.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
                   AInfo.errorCode() >= 400);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            ok = false;
            break;
        default:
            return; // started, or stopped by the program or a refused navigation
        }
        if (OnLoadFinished)
            OnLoadFinished(AInfo.url(), ok);
    }

    TFilteringPage* FPage;
};

TFilteringPage::TFilteringPage(TWebEngineView* AView) : QWebEnginePage(AView), FView(AView) {}

bool TFilteringPage::acceptNavigationRequest(const QUrl& AUrl, NavigationType AType,
                                             bool AIsMainFrame)
{
    if (!AIsMainFrame)
        return IsFrameAddress(AUrl);
    if (FView == nullptr)
        return false;
    if (AType == NavigationTypeTyped || AType == NavigationTypeReload)
        return true;
    return FView->OnBeforeNavigate ? FView->OnBeforeNavigate(AUrl) : true;
}

QWebEnginePage* TFilteringPage::createWindow(WebWindowType)
{
    // The request may be answered after the view is gone.
    return new TNewWindowCatcher(this, [page = QPointer<TFilteringPage>(this)](const QUrl& AUrl) {
        if (page && page->FView && page->FView->OnNewWindow)
            page->FView->OnNewWindow(AUrl);
    });
}

} // namespace

extern "C" Q_DECL_EXPORT TWebViewPort* kitlet_create_web_view(QWidget* AParent)
{
    PrepareEngine();
    return new TWebEngineView(AParent);
}
