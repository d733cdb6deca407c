#pragma once
// Handing addresses and folders to the desktop: the default browser opens a
// web address, the file manager a folder. Every call goes through one seam,
// so tests see what would be opened instead of starting programs.
//
// No helper here shows a message; callers that want to tell the user (see
// TWebSite) do it themselves.

#include <QString>
#include <functional>

class TxWin
{
public:
    enum class TShellTarget
    {
        Url,
        Folder
    };
    // Answers whether the desktop took the target.
    using TShellSeam = std::function<bool(TShellTarget AKind, const QString& ATarget)>;

    // True when the address was handed to the desktop's opener (xdg-open,
    // else Qt's). xdg-open reports "no browser" only later, by its exit
    // status: AOnLateFailure then runs on the GUI thread.
    static bool Shell_OpenUrl_WithDefaultBrowser(const QString& AUrl,
                                                 std::function<void()> AOnLateFailure = nullptr);
    // Opens an existing folder in the file manager; false (and nothing
    // opened) when it is no folder.
    static bool Shell_OpenFolder(const QString& ADir);

    // Installs ASeam in place of the desktop and returns the one it replaces
    // (empty = the desktop).
    static TShellSeam SetShellSeam(TShellSeam ASeam);
};
