#include "shell/web_site.h"

#include "shell/global_objects.h"
#include "shell/shell_hooks.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

TWebSite::TOpener& Opener()
{
    static TWebSite::TOpener opener;
    return opener;
}

} // namespace

TShellHooks& TShellHooks::Get()
{
    static TShellHooks hooks;
    return hooks;
}

QString TWebSite::KitletsUrl(const QString& AAppIDName)
{
    const QString root = VendorInfo ? VendorInfo->GetCompanyWebsiteWithSlash()
                                    : TCopyright().GetCompanyWebsiteWithSlash();
    return root + QStringLiteral("Home/Kitlets?AppIDName=%1").arg(AAppIDName);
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

TWebSite::TOpener TWebSite::SetOpener(TOpener AOpener)
{
    TOpener previous = std::move(Opener());
    Opener() = std::move(AOpener);
    return previous;
}

void TWebSite::OpenUrl(const QString& AUrl)
{
    if (Opener())
        Opener()(AUrl);
    else
        QDesktopServices::openUrl(QUrl(AUrl));
}
