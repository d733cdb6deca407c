/*
 * Connects the update flow to the running program by collecting what it needs and passing it on.
 * Each check builds its parameters and environment afresh, so it works with the kitlet and main
 * window that exist at that moment. RegisterHooks stores small functions in the shared TShellHooks
 * object, through which the shell reaches the checks, the clean-up and the replacement window; it
 * has to run before those hooks are used.
 */
#include "update/ui/update_ui.h"

#include "appcore/global_objects.h"
#include "appcore/shell_hooks.h"
#include "desktop/xwin.h"
#include "update/ui/dlg_download_update_zip_file.h"
#include "update/ui/dlg_replace_master.h"
#include "util/number_text.h"
#include "widgets/main_form_instance.h"

#include <QTimer>
#include <QWidget>

TUpdateParamRecord TUpdate_UI::GetUpdateParams()
{
    TUpdateParamRecord r;
    const QString root = Vendor().FilesRootUrl;
    // The same id goes into both addresses and into KitletId, which the signed comment of the
    // archive must match later.
    const QString id =
        CurrentKitletConfig ? CurrentKitletConfig->GetAppID_AppName() : QStringLiteral("001_Sum");
    r.RemoteTxtUrl = TUpdateSettings::RemoteTxtUrl(root, id);
    r.RemoteZipUrl = TUpdateSettings::RemoteZipUrl(root, id);
    // Without a current kitlet the version is 0, so any positive server version counts as newer.
    r.CurrentVersion =
        CurrentKitletConfig ? TxVersionString::VersionStrToFloat(CurrentKitletConfig->Version) : 0;
    r.ZipPassword = TUpdateSettings::ZipPassword();
    r.KitletId = id;
    return r;
}

TUpdateEnvironment TUpdate_UI::GetEnvironment()
{
    TUpdateEnvironment e = TUpdateEnvironment::Default();
    // Every program the update starts (the replacement step, pkexec) goes
    // through the desktop's launcher.
    e.StartProgram = [](const QString& AProgram, const QStringList& AArguments,
                        const QString& AWorkingDir) {
        return TxWin::StartProgram(AProgram, AArguments, AWorkingDir);
    };
    e.ShowDownloadDialog = &TDlgDownloadUpdateZipFile::ShowDownloadDialog;
    e.CloseMainWindow = []() {
        // The form may be gone or not yet created when the update gets here; then there is nothing
        // to close.
        if (MainFormInstance && MainFormInstance->Form)
            MainFormInstance->Form->close();
    };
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
    // The result is dropped: the caller of the hook does not learn whether an update was started.
    hooks.UpdateAuto = []() { Update_Auto(); };
    hooks.UpdateManual = []() { Update_Manual(); };
    hooks.DeleteUpdateDir_WithTimer = [](QTimer* ATimer) {
        // An installed program has no work folder and never writes its own.
        if (TApp::IsInstalled()) {
            // Without the stop the timer would keep firing for a folder that is not there.
            if (ATimer)
                ATimer->stop();
            return;
        }
        TxFlashUpdateForMaster2019::DeleteUpdateDir_WithTimer(ATimer, TApp::GetExeDirWithSlant());
    };
    hooks.RunReplaceMaster = [](const QString& AMasterFileName) {
        // Returns when the event loop of the replacement step ends, with that loop's exit code.
        return TDlgReplaceMaster::Show_DlgReplaceMaste(AMasterFileName);
    };
}
