#pragma once
// The application context (App) and the owner of the program-wide objects
// (VarMan).
//
// Everything the program stores lies in "the executable's folder". Tests and
// tools point that folder elsewhere with TApp::SetExeDirOverride or the
// environment variable KITLET_EXE_DIR, so that nothing is ever written beside
// the real build output.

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

    // The executable's folder with a trailing "/".
    static QString GetExeDirWithSlant();
    static QString GetOptionsIniFilePath();
    // Developer mode is always off in this build.
    static bool GetIsDevMode() { return false; }

    // An empty text removes the override.
    static void SetExeDirOverride(const QString& ADir);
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
