#include "update/ui/update_ui.h"

#include "appcore/global_objects.h"
#include "appcore/shell_hooks.h"
#include "desktop/xwin.h"
#include "options/ini_file.h"
#include "update/ui/dlg_download_update_zip_file.h"
#include "update/ui/dlg_replace_master.h"
#include "util/number_text.h"
#include "widgets/main_form_instance.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

// Whether the desktop entry ADesktopId (as xdg-mime names it) is a package
// installer: archive managers open Debian packages too, as archives.
bool IsPackageInstallerEntry(const QString& ADesktopId)
{
    const QString file =
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, ADesktopId.trimmed());
    if (file.isEmpty())
        return false;
    const TIniFile entry(file);
    const QStringList categories =
        entry.ReadString(QStringLiteral("Desktop Entry"), QStringLiteral("Categories"), QString())
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return categories.contains(QStringLiteral("PackageManager"));
}

TUpdateEnvironment::THandOver HandOverPackage(const QString& APackagePath)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"),
                 QStringLiteral("application/vnd.debian.binary-package")});
    const bool answered = query.waitForFinished(3000) &&
                          query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0;
    if (answered && IsPackageInstallerEntry(QString::fromUtf8(query.readAllStandardOutput())) &&
        TxWin::Shell_OpenUrl_WithDefaultBrowser(QUrl::fromLocalFile(APackagePath).toString()))
        return TUpdateEnvironment::THandOver::SoftwareCentre;
    if (!QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty() &&
        !QStandardPaths::findExecutable(QStringLiteral("apt-get")).isEmpty() &&
        TxWin::StartProgram(QStringLiteral("pkexec"),
                            {QStringLiteral("apt-get"), QStringLiteral("install"),
                             QStringLiteral("-y"), APackagePath}))
        return TUpdateEnvironment::THandOver::PackageTool;
    return TUpdateEnvironment::THandOver::None;
}

} // namespace

TUpdateParamRecord TUpdate_UI::GetUpdateParams()
{
    TUpdateParamRecord r;
    const QString root = Vendor().FilesRootUrl;
    const QString id =
        CurrentKitletConfig ? CurrentKitletConfig->GetAppID_AppName() : QStringLiteral("001_Sum");
    r.RemoteTxtUrl = TUpdateSettings::RemoteTxtUrl(root, id);
    r.RemoteZipUrl = TUpdateSettings::RemoteZipUrl(root, id);
    r.CurrentVersion =
        CurrentKitletConfig ? TxVersionString::VersionStrToFloat(CurrentKitletConfig->Version) : 0;
    r.ZipPassword = TUpdateSettings::ZipPassword();
    r.KitletId = id;
    return r;
}

TUpdateEnvironment TUpdate_UI::GetEnvironment()
{
    TUpdateEnvironment e = TUpdateEnvironment::Default();
    e.ShowDownloadDialog = &TDlgDownloadUpdateZipFile::ShowDownloadDialog;
    e.CloseMainWindow = []() {
        if (MainFormInstance && MainFormInstance->Form)
            MainFormInstance->Form->close();
    };
    e.InstallPackage = HandOverPackage;
    return e;
}

bool TUpdate_UI::Update_Auto()
{
    return TxFlashUpdateForMaster2019::Update_Auto(GetUpdateParams(), GetEnvironment());
}

bool TUpdate_UI::Update_Manual()
{
    return TxFlashUpdateForMaster2019::Update_Manual(GetUpdateParams(), GetEnvironment());
}

void TUpdate_UI::RegisterHooks()
{
    TShellHooks& hooks = TShellHooks::Get();
    hooks.UpdateAuto = []() { Update_Auto(); };
    hooks.UpdateManual = []() { Update_Manual(); };
    hooks.DeleteUpdateDir_WithTimer = [](QTimer* ATimer) {
        // An installed program has no work folder and never writes its own.
        if (TApp::IsInstalled()) {
            if (ATimer)
                ATimer->stop();
            return;
        }
        TxFlashUpdateForMaster2019::DeleteUpdateDir_WithTimer(ATimer, TApp::GetExeDirWithSlant());
    };
    hooks.RunReplaceMaster = [](const QString& AMasterFileName) {
        return TDlgReplaceMaster::Show_DlgReplaceMaste(AMasterFileName);
    };
}
