#pragma once
// The kitlet configuration: which kitlet this executable is and how its
// window is set up, read from the INI text embedded as :/res/KitletConfigs_ini.
//
// TIniFile reads the INI as the shell expects it (repeated keys kept in order,
// first occurrence wins for single values, keys compared ignoring case);
// TKitletConfigList turns every kitlet section into a TKitletConfig, with
// [Default] as the fallback for each value except the tabs.

#include "options/ini_file.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TKitletConfig
{
public:
    QString SectionName;
    int AppID = 0;
    QString AppName;
    QString ChsName;
    QString Version;
    QString DefaultSize;
    QString MinSize;
    bool UseFdb = false;
    QString StartForm;
    QStringList FTabStrings;
    QString TabColor;
    QString StatusBarWidths;

    void ReadFromIniSection(const TIniFile& AIni, const QString& ASectionName);
    QString GetAppID_00N() const;
    QString GetAppID_AppName() const;
    QString GetSoftwareNameWithDot() const;
    QString GetSoftwareNameNoDot() const;
    double GetVersionAsFloat() const;
    bool Is_001_Sum() const { return AppID == 1; }
    bool Is_002_MoneyChs() const { return AppID == 2; }
    bool Is_003_DateChs() const { return AppID == 3; }
    bool Is_004_Arith() const { return AppID == 4; }
};

class TKitletConfigList
{
public:
    // Appends one configuration per kitlet section of the embedded INI.
    void LoadFromRes();
    // Same, from INI text; used by LoadFromRes and by tests.
    void LoadFromText(const QString& AText);
    TKitletConfig* Find_ByAppID(int AAppID) const;
    int Count() const { return int(FItems.size()); }
    TKitletConfig* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }

private:
    std::vector<std::unique_ptr<TKitletConfig>> FItems;
};

class TKitletUtils
{
public:
    static int GetAppID_ByComplier();
    static QString MakeAppID00N(int AAppID);
    static QString MakeAppIDName(int AAppID, const QString& AAppName);
    // A name part without the blanks and control characters around it:
    // the one trim rule for kitlet names, wherever they come from.
    static QString TrimName(const QString& AName);
    // Splits "001_Sum_求和计算器"; false unless it names a kitlet.
    static bool ParseSectionName(const QString& ASectionName, int& AAppID, QString& AAppName,
                                 QString& AChsName);
};

// Reads an embedded resource as text, honouring its byte-order mark.
QString ReadResourceText(const QString& AResName);
