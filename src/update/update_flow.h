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

    // An installed program (the Debian package) is upgraded from the
    // vendor's APT repository, which its package configured in
    // AptSourceFile together with the vendor's archive key: on a yes, Pkexec
    // runs UpgradeScript, a root-owned script of the package that takes no
    // arguments, refreshes that one source and upgrades that one package.
    // The program downloads nothing itself and never writes its folder, so no
    // file of the user's passes to root. Without Pkexec the system's
    // software updater offers the upgrade, as it reads the same source.
    bool Installed = false;
    QString AptSourceFile;
    QString UpgradeScript;
    QString Pkexec;

    // The running program's: its folder, name and built-in key, quitting the
    // event loop, and whether it runs installed (with the package's source,
    // its upgrade script and pkexec). Programs are started by whoever fills
    // in StartProgram (the update UI: the desktop's launcher).
    static TUpdateEnvironment Default();
};

class TxFlashUpdateForMaster2019
{
public:
    // True only when the replacement step was started and the program ends,
    // or, installed, when the upgrade was started.
    static bool Update_Auto(const TUpdateParamRecord& R, const TUpdateEnvironment& E);
    static bool Update_Manual(const TUpdateParamRecord& R, const TUpdateEnvironment& E);
    // Whether this copy can take an update at all: a portable one needs the
    // built-in key, an installed one the vendor's source its package set up.
    static bool CanInstallUpdates(const TUpdateEnvironment& E);
    // What follows the user's yes: the archive for a portable program, the
    // vendor's repository for an installed one.
    static bool InstallRelease(const TUpdateParamRecord& R, const TUpdateEnvironment& E,
                               const QString& AServerVersion);
    static bool UpgradeFromRepository(const TUpdateEnvironment& E, const QString& AServerVersion);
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
    // The commands a user types where the program cannot start the upgrade.
    static QString UpgradeCommand();

    // Whether the verified trusted comment ATrustedComment names the kitlet
    // of R and AServerVersion, and that version is newer than the running one.
    static bool IsWantedRelease(const QByteArray& ATrustedComment, const TUpdateParamRecord& R,
                                const QString& AServerVersion);

    // The texts the user reads.
    static QString NewVersionCaption(const QString& AVersion);
    static QString NewVersionText(const QString& AVersion);
};
