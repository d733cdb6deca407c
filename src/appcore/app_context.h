#pragma once
// The application context (App) and the owner of the program-wide objects
// (VarMan).
//
// The program folder holds the program; the data folder holds what it
// stores (data.fdb, Options.ini, the window slots). A portable program, run
// from a folder the user unpacked or built and can write, keeps its data
// beside itself. An installed one, run from the package's folder or from
// any folder the user cannot write, keeps it in the user's data folder,
// $XDG_DATA_HOME/motong/001_Sum/, so it never writes its own folder and two
// users of one computer keep two histories. Tests and tools point both
// folders elsewhere with TApp::SetExeDirOverride or the environment variable
// KITLET_EXE_DIR (a portable folder), so that nothing is ever written beside
// the real build output; TApp::SetDataDirOverride moves the data folder alone.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class TApp
{
public:
    TApp();

    QString fdbFilePath;
    QString PCName;
    // The page form most recently shown as a page.
    QPointer<QObject> LastModuleForm;

    // The program folder with a trailing "/".
    static QString GetExeDirWithSlant();
    // The data folder with a trailing "/"; the program folder when portable.
    static QString GetDataDirWithSlant();
    // Whether the program runs installed (see above).
    static bool IsInstalled();
    // Makes the data folder if it is missing; false when it cannot be made.
    static bool EnsureDataDir();
    static QString GetOptionsIniFilePath();

    // The rule: AExeDir is installed when it is AInstalledDir (both as
    // given, and with links resolved), or when AExeDirWritable is false and
    // no data.fdb lies beside the program (ADataFileBeside); then the data
    // lie in AUserDataDir, else in AExeDir. Each answer ends in "/".
    static bool IsInstalledDir(const QString& AExeDir, const QString& AInstalledDir,
                               bool AExeDirWritable, bool ADataFileBeside = false);
    static QString ChooseDataDir(const QString& AExeDir, const QString& AInstalledDir,
                                 bool AExeDirWritable, const QString& AUserDataDir,
                                 bool ADataFileBeside = false);
    // For a portable program: the folder or data.fdb that cannot be written
    // (a write-protected stick, a read-only mount), else empty.
    static QString PortableDataProblem();
    // Where the package installs the program, fixed when it is built.
    static QString InstalledDir();
    // $XDG_DATA_HOME/motong/001_Sum/ (~/.local/share/motong/001_Sum/).
    static QString UserDataDir();
    // The name of the icon the package installs in the icon theme.
    static QString InstalledIconName() { return QStringLiteral("motong-sum"); }
    // What starts the program: the package's launcher when the program runs
    // from the package's folder and the launcher is there, else the program.
    static QString LauncherPath();
    // Developer mode is always off in this build.
    static bool GetIsDevMode() { return false; }

    // Both folders become ADir, as for a portable program; an empty text
    // removes the override.
    static void SetExeDirOverride(const QString& ADir);
    // The data folder alone becomes ADir, as for an installed program (tests
    // of what an installed program shows); an empty text removes it.
    static void SetDataDirOverride(const QString& ADir);
};

// Owns the program-wide objects and frees them in the reverse order of their
// registration, clearing each global reference as it goes.
class TVarMan
{
public:
    TVarMan() = default;
    TVarMan(const TVarMan&) = delete;
    TVarMan& operator=(const TVarMan&) = delete;
    ~TVarMan() { Clear(); }

    template <class T> T* AddObject(T* AObject, T** P)
    {
        *P = nullptr;
        if (AObject != nullptr) {
            *P = AObject;
            FList.push_back([P]() {
                if (*P != nullptr) {
                    T* obj = *P;
                    *P = nullptr;
                    delete obj;
                }
            });
        }
        return AObject;
    }
    void Clear();
    int Count() const { return int(FList.size()); }

private:
    std::vector<std::function<void()>> FList;
};
