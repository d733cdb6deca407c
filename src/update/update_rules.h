#pragma once
// The online update, seen from the running program:
//
//   version file (INI text) --rules--> action --> download dialog
//     --> update.zip + update.zip.minisig --signature check--> unpack into
//     _TempUpdate --> start _TempUpdate/_Main.exe MasterExeName=<name>, end
//   _Main.exe: wait, rename old files aside, copy new ones, restore on
//     failure, start the master again; the master removes _TempUpdate.
//
// An installed program (a Debian package) reads the same version file and
// rules, then has the system's package tool upgrade it from the vendor's
// signed APT repository (see TUpdateEnvironment); sections the program does
// not know, such as an old [Debian], are ignored.
//
// This header holds the parameters of one check and the reading of the
// version file: [Version] Version1/Version2 and the [Rules] lines.

#include <QString>

struct TUpdateParamRecord
{
    QString RemoteTxtUrl;
    QString RemoteZipUrl;
    double CurrentVersion = 0;
    // Never logged or shown; see TUpdateSettings::ZipPassword.
    QString ZipPassword;
    // The kitlet id ("001_Sum") an archive's signed comment must name.
    QString KitletId;
};

class TUpdateSettings
{
public:
    // The password the update archives are packed with: the environment
    // variable KITLET_UPDATE_ZIP_PASSWORD, else the built-in one.
    static QString ZipPassword();
    // The version file and archive addresses of a kitlet id ("001_Sum") on
    // the file server root.
    static QString RemoteTxtUrl(const QString& AFilesRootUrl, const QString& AKitletId);
    static QString RemoteZipUrl(const QString& AFilesRootUrl, const QString& AKitletId);
};

class TMyIniUtils
{
public:
    // Both versions present, equal as texts and as numbers, and above 0.
    static bool GetServerVersion(const QString& AResponseText, QString& AVersionString,
                                 double& AVersionFloat);
    // The key lines of [Rules], each followed by CR LF.
    static QString GetRuleStringsText(const QString& AResponseText);
    // The action of the first rule that applies to ACurrentVersion, else empty.
    static QString GetActionName(const QString& AResponseText, double ACurrentVersion);
};
