#include "appcore/global_objects.h"

TKitletConfigList* KitletConfigList = nullptr;
TKitletConfig* CurrentKitletConfig = nullptr;
TVarMan* VarMan = nullptr;
TApp* App = nullptr;
TCopyright* VendorInfo = nullptr;
TOptions* Options = nullptr;
TSys* Sys = nullptr;
TMainFormInstance* MainFormInstance = nullptr;
TShell* Shell = nullptr;
TDmDB* DmDB = nullptr;
TDmMain* DmMain = nullptr;
TMainMenu* MainMenu = nullptr;
TFrameTabs* FrameTabs = nullptr;
TFrameStatusBar* FrameStatusBar = nullptr;

TCopyright Vendor()
{
    // Built anew each time: the built-in constants read the vendor's
    // environment variables, which tests change between cases.
    return VendorInfo ? *VendorInfo : TCopyright();
}
