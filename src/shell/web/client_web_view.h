#pragma once
// A view of one of the vendor's client pages (the banner, the home page) that
// never shows a browser error page: when a page cannot be fetched, the
// server answers with an HTTP error or nothing arrives within the time-out,
// the view shows the page's offline content of our own instead.
//
// The browser is made on the first load, not before; without the web engine
// module the offline content shows in a plain label. The browser goes with
// this object, never after it: its callbacks come here.

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QLabel;
class QTimer;
class QWidget;
class TWebViewPort;

class TClientWebView : public QObject
{
    Q_OBJECT
public:
    // The view fills AHost (which has a layout). AOfflineHtml gives the
    // offline page; its links go through OnBeforeNavigate as well.
    TClientWebView(QWidget* AHost, std::function<QString()> AOfflineHtml);
    ~TClientWebView() override;

    std::function<bool(const QUrl& AUrl)> OnBeforeNavigate;
    std::function<void(const QUrl& AUrl)> OnNewWindow;

    void LoadOnline(const QUrl& AUrl);
    // Hands AUrl to the default browser once the view's own event handling
    // is over (a message box or a slow browser start must not run inside it).
    // Only addresses MayLeaveProgram allows leave; others are dropped silently.
    void OpenInDefaultBrowser(const QUrl& AUrl);
    // http, https and mailto: what a web page may hand to the desktop.
    static bool MayLeaveProgram(const QUrl& AUrl);
    void ShowOffline();
    bool IsOfflineShown() const { return FOfflineShown; }

    // How long a client page may take before the offline page replaces it.
    int LoadTimeoutMs = 15000;
    // Base address of the offline pages, whose links are "qrc:" addresses.
    static QUrl OfflineBaseUrl();
    // A client page's address: APath under the client root with the
    // kitlet ("AppIDName") and its version ("ver1", "ver2").
    static QString KitletPageUrl(const QString& APath);
    // The offline page of that resource with the program's name in it.
    static QString OfflinePage(const QString& AResource);

private:
    bool IsCreated() const { return FPort != nullptr || FFallback != nullptr; }
    void EnsureCreated();
    void LoadFinished(const QUrl& AUrl, bool AOk);

    QWidget* FHost;
    std::function<QString()> FOfflineHtml;
    TWebViewPort* FPort = nullptr;
    // The port's widget, which owns the port.
    QPointer<QWidget> FPortWidget;
    QLabel* FFallback = nullptr;
    QTimer* FTimeout;
    bool FOfflineShown = false;
};
