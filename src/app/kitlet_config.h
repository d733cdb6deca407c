#pragma once
// The kitlet configuration: which kitlet this executable is and how its
// window is set up, read from the INI text embedded as :/res/KitletConfigs_ini.
//
// TMemIni reads the INI as the shell expects it (repeated keys kept in order,
// first occurrence wins for single values, keys compared ignoring case);
// TKitletConfigList turns every kitlet section into a TKitletConfig, with
// [Default] as the fallback for each value except the tabs.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// An INI text held in memory.
class TMemIni
{
public:
    struct TKeyLine
    {
        QString Key;
        QString Value;
    };
    struct TSection
    {
        QString Name;
        QList<TKeyLine> Lines;
    };

    void SetText(const QString& AText);
    const QList<TSection>& Sections() const { return FSections; }
    const TSection* FindSection(const QString& AName) const;
    QString ReadString(const QString& ASection, const QString& AKey,
                       const QString& ADefault) const;
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;
    // Every key line of the section as "key=value", in file order.
    QStringList ReadSectionValues(const QString& ASection) const;

private:
    const TKeyLine* FindKey(const QString& ASection, const QString& AKey) const;
    QList<TSection> FSections;
};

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

    void ReadFromIniSection(const TMemIni& AIni, const QString& ASectionName);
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
    // Splits "001_Sum_求和计算器"; false unless it names a kitlet.
    static bool ParseSectionName(const QString& ASectionName, int& AAppID, QString& AAppName,
                                 QString& AChsName);
};

// Reads an embedded resource as text, honouring its byte-order mark.
QString ReadResourceText(const QString& AResName);
