/*
 * Four of the five operations hand their argument to one shared check, which shows a message box
 * when the name contains a backslash and answers false whatever it finds. Clearing does not look
 * at its argument and just answers false.
 */
#include "desktop/web_browser_version.h"

#include "util/msg_seam.h"

namespace {

// A caller that passes a path instead of a file name is told at once.
bool CheckNameOnly(const QString& AExeFileName)
{
    if (AExeFileName.contains(QLatin1Char('\\')))
        TMsgSeam::MsgBox(QStringLiteral("参数错误，只传入exe文件名，不要传入路径！"),
                         QStringLiteral("SetWebBrowserVersion"), 16);
    return false;
}

} // namespace

bool TxWebBrowserVersion::SetWebBrowserVersion_11(const QString& AExeFileName)
{
    return CheckNameOnly(AExeFileName);
}

bool TxWebBrowserVersion::SetWebBrowserVersion_10(const QString& AExeFileName)
{
    return CheckNameOnly(AExeFileName);
}

bool TxWebBrowserVersion::SetWebBrowserVersion_8(const QString& AExeFileName)
{
    return CheckNameOnly(AExeFileName);
}

bool TxWebBrowserVersion::SetWebBrowserVersion_7(const QString& AExeFileName)
{
    return CheckNameOnly(AExeFileName);
}

bool TxWebBrowserVersion::ClearWebBrowserVersion(const QString&)
{
    return false;
}
