/*
 * Builds page addresses on the vendor's base address and sends them through OpenUrl, where a
 * failure to open is turned into a message and a clipboard copy.
 */
#include "desktop/web_site.h"

#include "appcore/global_objects.h"
#include "desktop/xwin.h"
#include "util/msg_seam.h"
#include "util/url_text.h"

namespace {

// Tells the user that no browser took the address; otherwise the click would
// seem to do nothing.
void TellCannotOpen(const QString& AUrl)
{
    TxWin::ClipboardSetText_Safely(AUrl);
    TMsgSeam::MsgBox(QStringLiteral("没有找到可以打开网址的浏览器。#13#10#13#10"
                                    "网址已复制到剪贴板，请粘贴到浏览器中打开：#13#10%1")
                         .arg(AUrl),
                     QStringLiteral("打开网址"), 64);
}

} // namespace

QString TWebSite::KitletsUrl(const QString& AAppIDName)
{
    // The argument goes into the second literal alone, before the two are joined, so a percent
    // sign in the base address is left as it is.
    return Vendor().GetCompanyWebsiteWithSlash() +
           QStringLiteral("Home/Kitlets?AppIDName=%1").arg(AAppIDName);
}

QString TWebSite::ShortUrl(const QString& AShortUrl)
{
    return TxUrl::CatUrl(Vendor().GetCompanyWebsiteWithSlash(), AShortUrl);
}

void TWebSite::OpenWebSite_ShortUrl(const QString& AShortUrl)
{
    OpenUrl(ShortUrl(AShortUrl));
}

void TWebSite::OpenWebSite_Kitlets(const QString& AAppIDName)
{
    OpenUrl(KitletsUrl(AAppIDName));
}

void TWebSite::OpenWebSite_CurrentKitletIntroduce()
{
    if (CurrentKitletConfig)
        OpenWebSite_Kitlets(CurrentKitletConfig->GetAppID_AppName());
}

void TWebSite::OpenUrl(const QString& AUrl)
{
    // False means the failure is known now. The callback serves an opener that started and failed
    // later, after this function has returned, so it holds its own copy of the address.
    if (!TxWin::Shell_OpenUrl_WithDefaultBrowser(AUrl, [AUrl]() { TellCannotOpen(AUrl); }))
        TellCannotOpen(AUrl);
}
