#pragma once
// The options store: the user's settings and the run counters, kept in
// "Options.ini" beside the executable.
//
// TOptions holds one object per INI section. Each section moves its values in
// both directions through one operation, AccessSection(ini, rwRead|rwWrite),
// so reading and writing cannot drift apart. The helpers below implement the
// two write rules: "always written" and "deleted when equal to the default".
// The file is read once at start-up and written in full at orderly ends.

#include "options/ini_file.h"
#include "util/number_text.h"

#include <QDateTime>
#include <QMap>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

enum class TReadOrWrite
{
    rwRead,
    rwWrite
};

class TzIniOptionSection
{
public:
    virtual ~TzIniOptionSection() = default;
    virtual void AccessSection(TIniFile& AIni, TReadOrWrite AOperation) = 0;

protected:
    // Default = current value; always written.
    static void AccessBool(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection, bool& AValue,
                           const QString& AKey);
    static void AccessInteger(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                              int& AValue, const QString& AKey);
    static void AccessDateTime(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                               QDateTime& AValue, const QString& AKey);
    static void AccessWect(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection, TWect& AValue,
                           const QString& AName);
    // Read with ADefault; the key is deleted when the value equals ADefault.
    static void AccessBoolDef(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                              bool& AValue, const QString& AKey, bool ADefault);
    static void AccessIntegerDef(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                                 int& AValue, const QString& AKey, int ADefault);
    static void AccessStringDef(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                                QString& AValue, const QString& AKey, const QString& ADefault);
};

class TzIniOptions
{
public:
    virtual ~TzIniOptions() = default;

    template <class T, class... A> T* CreateByClass_AsPointer(A&&... AArgs)
    {
        auto section = std::make_unique<T>(std::forward<A>(AArgs)...);
        T* p = section.get();
        FList.push_back(std::move(section));
        return p;
    }
    void AccessAll(TIniFile& AIni, TReadOrWrite AOperation);

protected:
    std::vector<std::unique_ptr<TzIniOptionSection>> FList;
};

class TOptions_Main : public TzIniOptionSection
{
public:
    QDateTime InstallDateTime;
    QDateTime TerminatedDateTime;
    int LaunchCount = 0;
    int LastModuleID = 0;

    TOptions_Main();
    void AccessSection(TIniFile& AIni, TReadOrWrite AOperation) override;
};

class TOptions_MainFormPosition : public TzIniOptionSection
{
public:
    explicit TOptions_MainFormPosition(const QString& AAppName) : FAppName(AAppName) {}

    bool IsMaximized = false;
    TWect NormalWect;

    void AccessSection(TIniFile& AIni, TReadOrWrite AOperation) override;
    // Records the window; the normal bounds keep their value while maximised.
    void SaveMainFormSize(const QRect& ABounds, bool AMaximized);
    // Whether start-up should restore at all: a recorded width and height.
    bool HasSavedSize() const { return NormalWect.Width > 0 && NormalWect.Height > 0; }
    // The bounds to apply inside a work area of that size, or false to keep
    // the window where it is; AMaximize tells whether to maximise it.
    bool RestoreMainFormPosition(const QSize& AWorkArea, QRect& ABounds, bool& AMaximize) const;

private:
    QString FAppName;
};

class TOptions_DatabaseBackup : public TzIniOptionSection
{
public:
    bool TimerBackupUsed = false;
    QString TimerBackupDisk1;
    QString TimerBackupDisk2;
    bool ExitingBackupUsed = false;
    QString ExitingBackupDisk1;
    QString ExitingBackupDisk2;
    // The close gives up its backups after this many seconds: a server that
    // stopped answering must not keep the program open.
    int ExitBackupTimeLimit = 60;
    // A server's backup stops at this many times the database's size.
    int ServerBackupSizeFactor = 4;

    void AccessSection(TIniFile& AIni, TReadOrWrite AOperation) override;
};

// Where the history lives: empty Server = the embedded data.fdb; else a
// Firebird server ("host" or "host/port"), the database's path or alias on
// it and the user to log in as. The password is never kept here.
class TOptions_Database : public TzIniOptionSection
{
public:
    QString Server;
    QString Database;
    QString User;

    void AccessSection(TIniFile& AIni, TReadOrWrite AOperation) override;
};

// The drive map: Windows drive letters of the backup settings resolve to
// folders here ("D=/home/anna", "E=/media/anna/USB"). The user edits the
// section by hand; the program only reads it, so its lines stay as written.
class TOptions_Drives : public TzIniOptionSection
{
public:
    // Upper-case letter -> folder, as read.
    QMap<QString, QString> Map;

    void AccessSection(TIniFile& AIni, TReadOrWrite AOperation) override;
};

class TOptions_001_Sum : public TzIniOptionSection
{
public:
    explicit TOptions_001_Sum(bool AIsRunning) : FIsRunning(AIsRunning) {}

    int LastMemoSumID = 0;
    int LastGridSumID = 0;
    int LastMoneySumID = 0;

    void AccessSection(TIniFile& AIni, TReadOrWrite AOperation) override;

private:
    bool FIsRunning;
};

// Sections of sibling kitlets; this kitlet never runs them, so they touch nothing.
class TOptions_002_SayMoney : public TzIniOptionSection
{
public:
    void AccessSection(TIniFile&, TReadOrWrite) override {}
};

class TOptions_004_PrimarySchoolMath : public TzIniOptionSection
{
public:
    void AccessSection(TIniFile&, TReadOrWrite) override {}
};

class TOptions : public TzIniOptions
{
public:
    // AAppName names the window keys ("Sum_IsMaximized"); AAppID selects the
    // running kitlet's own section.
    TOptions(const QString& AIniFilePath, const QString& AAppName, int AAppID);

    TOptions_Main* Main;
    TOptions_MainFormPosition* MainFormPosition;
    TOptions_DatabaseBackup* DatabaseBackup;
    TOptions_Database* Database;
    TOptions_Drives* Drives;
    TOptions_001_Sum* Sum;
    TOptions_002_SayMoney* SayMoney;
    TOptions_004_PrimarySchoolMath* PrimarySchoolMath;

    const QString& IniFilePath() const { return FIniFilePath; }
    // A file larger than TIniFile::kMaxFileBytes is not read: the options
    // keep their defaults and the user is told once (through TMsgSeam).
    void LoadFromIni();
    // False when the file could not be written. A file refused at loading is
    // left as it is, on purpose, and that is no failure.
    bool SaveToIni();
    // Whether LoadFromIni refused the file as too large.
    bool IsIniTooLarge() const { return FIniTooLarge; }

private:
    QString FIniFilePath;
    bool FIniTooLarge = false;
};
