#pragma once
// The home page (module 801): the vendor's home page for this kitlet, loaded
// 50 ms after the page first shows. Only that page stays inside; other links
// open in the default browser, and links naming an action of the vendor's
// Windows client ("#ActionName=") are ignored. Offline, the page shows a start
// page of our own with links to the kitlet's pages, and tries the online page
// again each time the page is shown anew.
//
// Its timer is its child and every callback it hands out (the browser's,
// the sub-window's signal) checks that the page is still there; the
// destructor cuts them first, since Qt keeps a receiver's connections until
// the page has already lost its children.

#include "widgets/base_child_form.h"

class QFrame;
class QTimer;
class QUrl;
class TClientWebView;

class TFormHome : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormHome(QWidget* AParent = nullptr);
    ~TFormHome() override;

    QFrame* pnlToolbar;
    QWidget* wbHost;
    TClientWebView* wbMain;
    QTimer* TimerDelayNav;
    QString FHomeUrl;

    void Sub_Navigate_Home();
    static QString HomeUrl();

    // What a link on the home page does.
    enum class TNavigation
    {
        Follow,
        Ignore,
        OpenPage,
        DefaultBrowser
    };
    static TNavigation NavigationOf(const QString& AUrl, const QString& AHomeUrl);
    // The module a link of the offline page opens, 0 when it is no such link.
    static int ModuleOfOfflineLink(const QUrl& AUrl);

protected:
    void FormFirstActivate() override;
    bool event(QEvent* AEvent) override;

private:
    bool BeforeNavigate(const QUrl& AUrl);
    void PageActivated();
    static QString OfflineHtml();
    QMetaObject::Connection FSubWindowActivation;
};
