/*
 * Defines the program-wide pointers and creates and frees the objects behind them.
 * CurrentKitletConfig must be chosen before CreateGlobalObjects, which passes its name and ID on;
 * without one the objects get an empty name and ID 0. FrameTabs and FrameStatusBar are borrowed
 * pointers that are just cleared here.
 */
#include "shell/global_objects.h"

#include "shell/dm_main_menu.h"
#include "shell/main_form_instance.h"
#include "shell/shell.h"

TKitletConfigList* KitletConfigList = nullptr;
TKitletConfig* CurrentKitletConfig = nullptr;
TVarMan* VarMan = nullptr;
TApp* App = nullptr;
TCopyright* VendorInfo = nullptr;
TOptions* Options = nullptr;
TMainFormInstance* MainFormInstance = nullptr;
TShell* Shell = nullptr;
TDmMain* DmMain = nullptr;
TDmMainMenu* DmMainMenu = nullptr;
TFrameTabs* FrameTabs = nullptr;
TFrameStatusBar* FrameStatusBar = nullptr;

TDmMain::TDmMain(QObject* AParent) : QObject(AParent)
{
    setObjectName(QStringLiteral("DmMain"));
}

void CreateGlobalObjects()
{
    // Comes first because the objects below are registered with it.
    VarMan = new TVarMan();
    const QString appName = CurrentKitletConfig ? CurrentKitletConfig->AppName : QString();
    const int appID = CurrentKitletConfig ? CurrentKitletConfig->AppID : 0;
    VarMan->AddObject(new TApp(), &App);
    VarMan->AddObject(new TCopyright(), &VendorInfo);
    VarMan->AddObject(new TOptions(TApp::GetOptionsIniFilePath(), appName, appID), &Options);
    TStartupDatabase::CreateSys(*VarMan);
    VarMan->AddObject(new TMainFormInstance(), &MainFormInstance);
    VarMan->AddObject(TShellFactory::CreateShell(
                          CurrentKitletConfig ? CurrentKitletConfig->GetAppID_AppName() : QString()),
                      &Shell);
    TStartupDatabase::CreateDmDB(*VarMan);
    VarMan->AddObject(new TDmMain(), &DmMain);
    VarMan->AddObject(new TDmMainMenu(), &DmMainMenu);
    TStartupDatabase::CreateAnyDB(*VarMan);
}

void FreeGlobalObjects()
{
    // CurrentKitletConfig was found in this list, so it is cleared together with it. Destructors
    // run by deleting VarMan therefore see null for the configuration and the frames. Deleting
    // null pointers does nothing, so this also works when CreateGlobalObjects never ran.
    delete KitletConfigList;
    KitletConfigList = nullptr;
    CurrentKitletConfig = nullptr;
    FrameTabs = nullptr;
    FrameStatusBar = nullptr;
    delete VarMan;
    VarMan = nullptr;
}
