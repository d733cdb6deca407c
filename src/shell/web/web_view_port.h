#pragma once
// An embedded browser view for the banner and the home page. Qt WebEngine is
// large (loading it costs some 300 ms), so it lives in a module of its own
// that is loaded when the first view is made, after the main window shows.
// The module implements this interface; everything else the views do (which
// addresses to follow, what to show when a page fails) is decided here in the
// shell through the callbacks.
//
// The interface is header-only on purpose: the module is a separate shared
// object and must not need any symbol of the program.

#include <QUrl>
#include <functional>

class QWidget;

class TWebViewPort
{
public:
    virtual ~TWebViewPort() = default;

    // The view's widget, owned by the parent given at creation. Deleting the
    // widget deletes the port.
    virtual QWidget* Widget() = 0;
    virtual void Load(const QUrl& AUrl) = 0;
    // Shows AHtml as the page at ABaseUrl (links resolve against it).
    virtual void SetHtml(const QString& AHtml, const QUrl& ABaseUrl) = 0;
    virtual void Stop() = 0;
    virtual QUrl Url() const = 0;

    // Asked before the view follows a link, a form, a redirect or a script's
    // change of address in its top frame; answer false to stay. Loads the
    // program asks for (Load, SetHtml) and the page's own frames are not asked:
    // a frame loads inside its page, and only what IsFrameAddress allows.
    std::function<bool(const QUrl& AUrl)> OnBeforeNavigate;
    // The page asked for a new window showing AUrl; no window is opened.
    std::function<void(const QUrl& AUrl)> OnNewWindow;
    // A load ended: AOk is false when the page could not be fetched or the
    // server answered with an HTTP error status.
    std::function<void(const QUrl& AUrl, bool AOk)> OnLoadFinished;
};

// What a frame inside a page may load. The engine would hand any other
// scheme (smb:, an application's own) to the desktop.
inline bool IsFrameAddress(const QUrl& AUrl)
{
    const QString scheme = AUrl.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("data") || scheme == QLatin1String("about") ||
           scheme == QLatin1String("blob");
}

// The module's single entry point.
using TCreateWebViewFunc = TWebViewPort* (*)(QWidget* AParent);
inline constexpr const char* CreateWebViewSymbol = "kitlet_create_web_view";

class TWebViewFactory
{
public:
    // A new view inside AParent, or nullptr when the web engine module cannot
    // be loaded (not installed beside the program); callers then show their
    // own content.
    static TWebViewPort* Create(QWidget* AParent);
    // Tests stand in their own views.
    using TCreator = std::function<TWebViewPort*(QWidget* AParent)>;
    static TCreator SetCreator(TCreator ACreator);
    // Where the module is looked for.
    static QString ModulePath();
};
