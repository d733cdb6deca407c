/*
 * Builds the program-wide objects and registers them with VarMan, which fills the pointer handed
 * over with each one. Later steps lean on earlier ones: CreateAnyDB binds to the connection inside
 * DmDB, so CreateDmDB has to come first. FreeGlobalObjects deletes the configuration list and
 * VarMan and clears the global pointers it names.
 */
#include "shell/program_objects.h"

#include "appcore/global_objects.h"
#include "shell/menus/main_menu.h"
#include "shell/shell.h"
#include "shell/startup_database.h"
#include "widgets/main_form_instance.h"

TDmMain::TDmMain(QObject* AParent) : QObject(AParent)
{
    setObjectName(QStringLiteral("DmMain"));
}

void CreateGlobalObjects()
{
    VarMan = new TVarMan();
    // Without a current kitlet the options get an empty name and ID 0, and the shell factory falls
    // back to TShell_None.
    const QString appName = CurrentKitletConfig ? CurrentKitletConfig->AppName : QString();
    const int appID = CurrentKitletConfig ? CurrentKitletConfig->AppID : 0;
    VarMan->AddObject(new TApp(), &App);
    VarMan->AddObject(new TCopyright(), &VendorInfo);
    VarMan->AddObject(new TOptions(TApp::GetOptionsIniFilePath(), appName, appID), &Options);
    TStartupDatabase::CreateSys(*VarMan);
    VarMan->AddObject(new TMainFormInstance(), &MainFormInstance);
    VarMan->AddObject(TShellFactory::CreateShell(CurrentKitletConfig
                                                     ? CurrentKitletConfig->GetAppID_AppName()
                                                     : QString()),
                      &Shell);
    TStartupDatabase::CreateDmDB(*VarMan);
    VarMan->AddObject(new TDmMain(), &DmMain);
    VarMan->AddObject(new TMainMenu(), &MainMenu);
    TStartupDatabase::CreateAnyDB(*VarMan);
}

void FreeGlobalObjects()
{
    delete KitletConfigList;
    KitletConfigList = nullptr;
    CurrentKitletConfig = nullptr;
    FrameTabs = nullptr;
    FrameStatusBar = nullptr;
    delete VarMan;
    VarMan = nullptr;
}
