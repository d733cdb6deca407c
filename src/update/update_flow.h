#pragma once
// The master's side of an update: the automatic and the manual check, the
// download, the signature check, unpacking, and handing over to the
// replacement step; and the clean-up of the work folder on the next start.
//
// The windows (download dialog) and the end of the program are reached
// through TUpdateEnvironment, which the update UI fills in; tests fill it
// with their own functions. Every message box goes through the message seam.

#include "update/update_rules.h"

#include <QString>
#include <QStringList>
#include <functional>

class QTimer;

struct TUpdateEnvironment
{
    // The executable's folder with a trailing "/" and the executable's file
    // name; the work folder "_TempUpdate" lies in that folder.
    QString ExeDir;
    QString MasterExeName;
    // The minisign public key update archives must be signed with; without
    // one no update is downloaded.
    QString PublicKey;
    // Shows the download dialog; true when the archive arrived.
    std::function<bool(const QString& ARemoteUrl, const QString& ALocalPath)> ShowDownloadDialog;
    // Closes the main window (its closing work runs).
    std::function<void()> CloseMainWindow;
    std::function<bool(const QString& AProgram, const QStringList& AArguments,
                       const QString& AWorkingDir)>
        StartProgram;
    // Asks the application to end.
    std::function<void()> Terminate;

    // An installed program takes the release's Debian package instead: it
    // is downloaded into PackageDir (ending in "/"), checked like the
    // archive, and handed to InstallPackage; the program folder is never
    // written and no replacement step runs. PackageArch is the architecture
    // as dpkg names it.
    bool Installed = false;
    QString PackageDir;
    QString PackageArch;
    enum class THandOver
    {
        SoftwareCentre, // the desktop's opener shows it in the software centre
        PackageTool,    // the system's package tool installs it, asking for a password
        None            // nothing on this computer can install it
    };
    std::function<THandOver(const QString& APackagePath)> InstallPackage;

    // The running program's: its folder, name and built-in key, a detached
    // start, quitting the event loop, and whether it runs installed (with
    // the Downloads folder for packages and the architecture it was built for).
    static TUpdateEnvironment Default();
};

class TxFlashUpdateForMaster2019
{
public:
    // True only when the replacement step was started and the program ends,
    // or, installed, when the package went to an installer.
    static bool Update_Auto(const TUpdateParamRecord& R, const TUpdateEnvironment& E);
    static bool Update_Manual(const TUpdateParamRecord& R, const TUpdateEnvironment& E);
    // What follows the user's yes: the archive for a portable program, the
    // package named in the version file AVersionText for an installed one.
    static bool InstallRelease(const TUpdateParamRecord& R, const TUpdateEnvironment& E,
                               const QString& AServerVersion, const QString& AVersionText);
    static bool DownloadPackage_AndHandOver(const TUpdateParamRecord& R,
                                            const TUpdateEnvironment& E,
                                            const QString& AServerVersion,
                                            const QString& APackageName);
    // AServerVersion is the version file's: the archive's signed comment
    // must name it, and it must be newer than R.CurrentVersion.
    static bool DownloadZip_UnZip_WinExec(const TUpdateParamRecord& R, const TUpdateEnvironment& E,
                                          const QString& AServerVersion);
    static bool UnZipAndRunMain(const QString& AZipPath, const QString& APassword,
                                const TUpdateEnvironment& E);
    static bool RunMainExe(const TUpdateEnvironment& E);
    static bool DeleteUpdateDir(const QString& AExeDir);
    // One clean-up attempt per tick, at most 11 ticks 500 ms apart; the timer
    // stops at the first tick that finds no work folder.
    static bool DeleteUpdateDir_WithTimer(QTimer* ATimer, const QString& AExeDir);

    static QString UpdateDir(const QString& AExeDir);
    // The signature file's address for an archive address.
    static QString SignatureUrl(const QString& AZipUrl);
    // The address of the file AName in the archive's folder.
    static QString PackageUrl(const QString& AZipUrl, const QString& AName);
    // The one command that installs the package at APackagePath.
    static QString InstallCommand(const QString& APackagePath);

    // Whether the verified trusted comment ATrustedComment names the kitlet
    // of R and AServerVersion, and that version is newer than the running one.
    static bool IsWantedRelease(const QByteArray& ATrustedComment, const TUpdateParamRecord& R,
                                const QString& AServerVersion);

    // The texts the user reads.
    static QString NewVersionCaption(const QString& AVersion);
    static QString NewVersionText(const QString& AVersion);
};
