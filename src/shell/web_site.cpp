#include "shell/web_site.h"

#include "shell/global_objects.h"
#include "shell/procedure.h"
#include "shell/shell_hooks.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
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

namespace {

// Tells the user that no browser took the address; otherwise the click would
// seem to do nothing.
void TellCannotOpen(const QString& AUrl)
{
    QGuiApplication::clipboard()->setText(AUrl);
    TProcedure::MsgBox(QApplication::activeWindow(),
                       QStringLiteral("没有找到可以打开网址的浏览器。#13#10#13#10"
                                      "网址已复制到剪贴板，请粘贴到浏览器中打开：#13#10%1")
                           .arg(AUrl),
                       QStringLiteral("打开网址"), 64);
}

// The desktop's opener. xdg-open starts even when it finds no browser and
// says so only by its exit status, which arrives later; a browser that it
// runs in the foreground keeps it running, which is success.
bool OpenWithDesktop(const QString& AUrl)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(QUrl(AUrl));
    auto* p = new QProcess(qApp);
    QObject::connect(p, &QProcess::finished, p, [p, AUrl](int ACode, QProcess::ExitStatus AStatus) {
        p->deleteLater();
        if (AStatus != QProcess::NormalExit || ACode != 0)
            TellCannotOpen(AUrl);
    });
    QObject::connect(p, &QProcess::errorOccurred, p, [p, AUrl](QProcess::ProcessError AError) {
        if (AError == QProcess::FailedToStart) {
            p->deleteLater();
            TellCannotOpen(AUrl);
        }
    });
    p->start(xdgOpen, {AUrl});
    return true;
}

} // namespace

void TWebSite::OpenUrl(const QString& AUrl)
{
    if (!(Opener() ? Opener()(AUrl) : OpenWithDesktop(AUrl)))
        TellCannotOpen(AUrl);
}
