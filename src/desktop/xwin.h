#pragma once
// Handing addresses and folders to the desktop: the default browser opens a
// web address, the file manager a folder. Every call goes through one seam,
// so tests see what would be opened instead of starting programs.
//
// No helper here shows a message; callers that want to tell the user (see
// TWebSite) do it themselves. Every program started here gets the
// environment of TxChildEnvironment: no database password, no ISC_* login.

#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class TxWin
{
public:
    enum class TShellTarget
    {
        Url,
        Folder,
        // A folder shown selected in its parent: the target is the folder.
        SelectInFolder,
        // A program started on its own: the target is the program and its
        // arguments, joined by blanks.
        Program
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

    // Steps up from ADir to the first folder that exists and opens it; false
    // when none does.
    static bool Shell_OpenFolder_OrParent(const QString& ADir);
    // Shows ADirPath selected in its parent folder, through the file
    // manager's D-Bus interface where the desktop has one, else by opening
    // the parent.
    static bool Shell_SelectDir(const QString& ADirPath);
    // Shell_SelectDir when the folder exists, else opens the folder part of
    // the path.
    static bool Shell_SelectDir_OrOpenParentDir(const QString& ADirPath);

    // Starts AProgram (a name looked up in PATH, or a path) on its own, in
    // AWorkDir; false when it cannot be started.
    static bool StartProgram(const QString& AProgram, const QStringList& AArguments = {},
                             const QString& AWorkDir = QString());
    // The desktop's own tools, each tried among the usual programs in order;
    // when none is installed the user is told so.
    enum class TTool
    {
        Calculator,
        TextEditor,
        Terminal
    };
    static QStringList ToolCandidates(TTool ATool);
    static bool StartDesktopTool(TTool ATool);

    // Folders, each ending with "/".
    static QString GetDesktopDir();
    static QString GetTempDir();
    static QString GetComputerName();

    // Waits AMilliSeconds while the windows keep painting.
    static void
    Delayms_WithProcessMessages(int AMilliSeconds,
                                QEventLoop::ProcessEventsFlags AFlags = QEventLoop::AllEvents);
    // Puts a non-empty text on the clipboard; an empty one leaves it as it is.
    static void ClipboardSetText_Safely(const QString& AText);

    // Installs ASeam in place of the desktop and returns the one it replaces
    // (empty = the desktop).
    static TShellSeam SetShellSeam(TShellSeam ASeam);
};

class TxWnd
{
public:
    // Raises AWindow to the top of the ordinary windows, or takes it out of
    // the always-on-top band (AIsTop false); position and size unchanged.
    static void SetWindowTopZ(QWidget* AWindow, bool AIsTop);
};

// Desktop shortcuts: on this desktop a desktop entry ("<name>.desktop").
class TxLinkFile
{
public:
    // The entry's file in the desktop folder; ".desktop" is added unless the
    // name ends with it. Where the desktop has gio, the entry is marked
    // trusted too, so that it starts without asking.
    static bool CreateLinkAtDesktop(const QString& ASrcFilePath, const QString& ADestLinkFileName,
                                    const QString& AIcon = DefaultLinkIcon());
    static bool CreateLink(const QString& ASrcFilePath, const QString& ADestLinkFilePath,
                           const QString& AName, const QString& AIcon = DefaultLinkIcon());
    // The entry's text: the program with its folder as working folder.
    static QString DesktopEntryText(const QString& ASrcFilePath, const QString& AName,
                                    const QString& AIcon = DefaultLinkIcon());
    static QString DefaultLinkIcon() { return QStringLiteral("accessories-calculator"); }
};
