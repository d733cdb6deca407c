#pragma once
// The update as the program's windows see it: the checks called by the main
// window's timer, the menus and the banner, and the hooks that plug the
// update into the shell (the check timer, the work-folder clean-up and the
// replacement step's window).

#include "update/update_flow.h"

class TUpdate_UI
{
public:
    // The addresses of the running kitlet, its version and the zip password.
    static TUpdateParamRecord GetUpdateParams();
    // The running program's environment with the download dialog, the
    // main window's closing and the desktop's launcher for what it starts.
    static TUpdateEnvironment GetEnvironment();
    static bool Update_Auto();
    static bool Update_Manual();

    // Sets TShellHooks' UpdateAuto, DeleteUpdateDir_WithTimer and
    // RunReplaceMaster.
    static void RegisterHooks();
};
