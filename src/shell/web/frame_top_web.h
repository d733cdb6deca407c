#pragma once
// The web banner across the top of the main window. Two seconds after the
// window built it, it loads the vendor's banner page once, sending the
// kitlet, its version and the machine's hardware code. The page may offer an
// update (a link ending in "UpdateNow") and link elsewhere; such links never
// open inside the 65-pixel strip. Its timer is its child, and the browser's
// callbacks check that the banner is still there.

#include <QFrame>
#include <QString>

class QTimer;
class QUrl;
class TClientWebView;

class TFrameTopWeb : public QFrame
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameTopWeb(QWidget* AParent = nullptr);
    ~TFrameTopWeb() override;

    QWidget* wbHost;
    QTimer* tmrFirstLoad;
    QFrame* sepBottom;
    TClientWebView* wbTop;

    void Sub_Navigate_Top();
    // The banner's address, with a fresh "rand" each time.
    static QString TopUrl();

    enum class TNavigation
    {
        Follow,
        UpdateNow,
        DefaultBrowser
    };
    static TNavigation NavigationOf(const QString& AUrl, const QString& AClientRootUrl);

private:
    bool BeforeNavigate(const QUrl& AUrl);
    static QString OfflineHtml();
};
