#pragma once
// The program-wide objects. All but the kitlet configuration list are owned by
// VarMan, which frees them in the reverse order of their creation: App,
// VendorInfo, Options, Sys, MainFormInstance, Shell, DmDB, DmMain, MainMenu
// and the program's database object (TAnyDB::Global()). The main window
// creates them during its construction (CreateGlobalObjects, in the shell)
// and frees them as the last step of its destruction.

#include "appcore/app_context.h"
#include "appcore/copyright.h"
#include "appcore/kitlet_config.h"
#include "options/options.h"

class TDmDB;
class TDmMain;
class TMainMenu;
class TFrameStatusBar;
class TFrameTabs;
class TMainFormInstance;
class TShell;
class TSys;

extern TKitletConfigList* KitletConfigList;
extern TKitletConfig* CurrentKitletConfig;
extern TVarMan* VarMan;
extern TApp* App;
extern TCopyright* VendorInfo;
extern TOptions* Options;
extern TSys* Sys;
extern TMainFormInstance* MainFormInstance;
extern TShell* Shell;
extern TDmDB* DmDB;
extern TDmMain* DmMain;
extern TMainMenu* MainMenu;
// Frames of the main window published for other parts of the program.
extern TFrameTabs* FrameTabs;
extern TFrameStatusBar* FrameStatusBar;

// The vendor's constants: VendorInfo once it exists, the built-in ones before
// (and in tests that make no program-wide objects).
TCopyright Vendor();
