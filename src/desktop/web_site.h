#pragma once
// Pages of the vendor web site opened in the default browser (through
// TxWin). When the desktop cannot open an address (no browser installed),
// the user is told and finds the address on the clipboard. Tests see the
// address through TxWin's seam instead of starting a browser.

#include <QString>

class TWebSite
{
public:
    // The vendor web site + AShortUrl ("Home/Contact"), one slash between.
    static void OpenWebSite_ShortUrl(const QString& AShortUrl);
    static QString ShortUrl(const QString& AShortUrl);
    // The kitlet's page: the web site + "Home/Kitlets?AppIDName=" + the name.
    static void OpenWebSite_Kitlets(const QString& AAppIDName);
    static void OpenWebSite_CurrentKitletIntroduce();
    static QString KitletsUrl(const QString& AAppIDName);

    static void OpenUrl(const QString& AUrl);
};
