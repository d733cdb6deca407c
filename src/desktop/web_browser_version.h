#pragma once
// The embedded browser's document mode for this executable. The desktop
// browser engine used here has no such setting, so these operations write
// nothing; they keep the check of their argument, which must be a bare
// file name, and answer false as they always did.

#include <QString>

class TxWebBrowserVersion
{
public:
    static bool SetWebBrowserVersion_11(const QString& AExeFileName);
    static bool SetWebBrowserVersion_10(const QString& AExeFileName);
    static bool SetWebBrowserVersion_8(const QString& AExeFileName);
    static bool SetWebBrowserVersion_7(const QString& AExeFileName);
    static bool ClearWebBrowserVersion(const QString& AExeFileName);
};
