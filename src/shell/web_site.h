#pragma once
// Pages of the vendor web site opened in the default browser. When the
// desktop cannot open an address (no browser installed), the user is told
// and finds the address on the clipboard. Tests replace the opener to see
// the address instead of starting a browser.

#include <QString>

#include <functional>

class TWebSite
{
public:
    // Answers whether the address was handed to a browser.
    using TOpener = std::function<bool(const QString& AUrl)>;

    static void OpenWebSite_Kitlets(const QString& AAppIDName);
    static void OpenWebSite_CurrentKitletIntroduce();
    static QString KitletsUrl(const QString& AAppIDName);

    // Installs AOpener and returns the one it replaces (empty = the desktop's).
    static TOpener SetOpener(TOpener AOpener);
    static void OpenUrl(const QString& AUrl);
};
