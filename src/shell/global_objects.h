#pragma once
// The program-wide objects. All but the kitlet configuration list are owned by
// VarMan, which frees them in the reverse order of CreateGlobalObjects:
// App, VendorInfo, Options, Sys, MainFormInstance, Shell, DmDB, DmMain,
// DmMainMenu, AnyDB. The main window creates them during its construction and
// frees them as the last step of its destruction.

#include "app/app_context.h"
#include "app/copyright.h"
#include "app/kitlet_config.h"
#include "options/options.h"
#include "shell/startup_database.h"

#include <QObject>

class TDmMainMenu;
class QWidget;
class TMainFormInstance;
class TShell;
class TFrameTabs;
class TFrameStatusBar;

// Shared image lists and other non-visual helpers of the main window.
class TDmMain : public QObject
{
    Q_OBJECT
public:
    explicit TDmMain(QObject* AParent = nullptr);
};

extern TKitletConfigList* KitletConfigList;
extern TKitletConfig* CurrentKitletConfig;
extern TVarMan* VarMan;
extern TApp* App;
extern TCopyright* VendorInfo;
extern TOptions* Options;
extern TMainFormInstance* MainFormInstance;
extern TShell* Shell;
extern TDmMain* DmMain;
extern TDmMainMenu* DmMainMenu;
// Frames of the main window published for other parts of the program.
extern TFrameTabs* FrameTabs;
extern TFrameStatusBar* FrameStatusBar;

void CreateGlobalObjects();
void FreeGlobalObjects();
