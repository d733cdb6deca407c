#pragma once
// The entry sequence. A process started as "_TempUpdate/_Main.exe" is the
// replacement step of an update: with a "MasterExeName=" argument it runs the
// replacement window, without one it ends at once; no window of the ordinary
// program is created in that mode. Any other process runs the main window.

#include <QString>
#include <QStringList>

class TStartupCode
{
public:
    // Answers the process exit code.
    static int Sub_Run();
};

class TxFlashUpdateForCommon
{
public:
    // The executable's full path ends with "/_TempUpdate/_Main.exe" (any case;
    // also without ".exe", the program's name on this platform).
    static bool Is_MainExe(const QString& AExePath);
};

class TxFlashUpdateForMain
{
public:
    // The text after "MasterExeName=" in the first argument, else empty.
    static QString GetMasterFileName(const QStringList& AArguments);
};
