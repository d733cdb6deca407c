/*
 * Turns INI text into a list of kitlet configurations and formats the names and numbers shown for
 * them. Text comes from a resource or straight from the caller, and each section whose name parses
 * as number, name and Chinese name becomes one entry, filled first from [Default] and then from
 * its own section. Entries are appended, so loading twice keeps both sets, and lookup by number
 * returns the first match.
 */
#include "appcore/kitlet_config.h"

#include "appcore/copyright.h"
#include "util/number_text.h"
#include "util/text_utils.h"

#include <QFile>

QString ReadResourceText(const QString& AResName)
{
    QFile f(AResName);
    // A resource that cannot be opened yields an empty string, so callers cannot tell it from an
    // empty one.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return TxStr::FromBytesWithBom(f.readAll());
}

void TKitletConfig::ReadFromIniSection(const TIniFile& AIni, const QString& ASectionName)
{
    // The current value is passed as the fallback, so a key absent from this section keeps what an
    // earlier call read.
    Version = AIni.ReadString(ASectionName, QStringLiteral("Version"), Version);
    DefaultSize = AIni.ReadString(ASectionName, QStringLiteral("DefaultSize"), DefaultSize);
    MinSize = AIni.ReadString(ASectionName, QStringLiteral("MinSize"), MinSize);
    UseFdb = AIni.ReadBool(ASectionName, QStringLiteral("UseFdb"), UseFdb);
    StartForm = AIni.ReadString(ASectionName, QStringLiteral("StartForm"), StartForm);

    // Cleared on every call, so [Default] never supplies tabs to a kitlet.
    FTabStrings.clear();
    const QString tabsKey = QStringLiteral("Tabs=");
    // Walks the raw lines because the key may repeat: each "Tabs=" line adds one tab, in section
    // order.
    for (const QString& line : AIni.ReadSectionValues(ASectionName))
        if (IsLeftText(line, tabsKey))
            FTabStrings << line.mid(tabsKey.size());

    TabColor = AIni.ReadString(ASectionName, QStringLiteral("TabColor"), TabColor);
    StatusBarWidths =
        AIni.ReadString(ASectionName, QStringLiteral("StatusBarWidths"), StatusBarWidths);
}

QString TKitletConfig::GetAppID_00N() const
{
    return TKitletUtils::MakeAppID00N(AppID);
}

QString TKitletConfig::GetAppID_AppName() const
{
    return TKitletUtils::MakeAppIDName(AppID, AppName);
}

QString TKitletConfig::GetSoftwareNameWithDot() const
{
    return QStringLiteral("%1·%2").arg(TCopyright::BrandWord(), ChsName);
}

QString TKitletConfig::GetSoftwareNameNoDot() const
{
    return TCopyright::BrandWord() + ChsName;
}

double TKitletConfig::GetVersionAsFloat() const
{
    return TxVersionString::VersionStrToFloat(Version);
}

void TKitletConfigList::LoadFromRes()
{
    LoadFromText(ReadResourceText(QStringLiteral(":/res/KitletConfigs_ini")));
}

void TKitletConfigList::LoadFromText(const QString& AText)
{
    TIniFile ini{QString()};
    ini.SetText(AText);
    for (const QString& name : ini.SectionNames()) {
        auto config = std::make_unique<TKitletConfig>();
        // [Default] has no underscores, so it is skipped here and never becomes a kitlet.
        if (!TKitletUtils::ParseSectionName(name, config->AppID, config->AppName, config->ChsName))
            continue;
        config->SectionName = name;
        config->ReadFromIniSection(ini, QStringLiteral("Default"));
        config->ReadFromIniSection(ini, name);
        // The list holds pointers, so a TKitletConfig* handed out earlier stays valid when the
        // vector grows.
        FItems.push_back(std::move(config));
    }
}

TKitletConfig* TKitletConfigList::Find_ByAppID(int AAppID) const
{
    for (const auto& item : FItems)
        if (item->AppID == AAppID)
            return item.get();
    return nullptr;
}

int TKitletUtils::GetAppID_ByComplier()
{
    return 1;
}

QString TKitletUtils::MakeAppID00N(int AAppID)
{
    // Pads to three digits: 1 becomes "001".
    return IntToStr_ZeroLeft(AAppID, 3);
}

QString TKitletUtils::MakeAppIDName(int AAppID, const QString& AAppName)
{
    return MakeAppID00N(AAppID) + QLatin1Char('_') + AAppName;
}

QString TKitletUtils::TrimName(const QString& AName)
{
    const auto blank = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype b = 0;
    qsizetype e = AName.size();
    while (b < e && blank(AName.at(b)))
        ++b;
    while (e > b && blank(AName.at(e - 1)))
        --e;
    return AName.mid(b, e - b);
}

bool TKitletUtils::ParseSectionName(const QString& ASectionName, int& AAppID, QString& AAppName,
                                    QString& AChsName)
{
    const QStringList parts = ASectionName.split(QLatin1Char('_'));
    // Parts after the third are ignored.
    if (parts.size() < 3)
        return false;
    const QString id = TrimName(parts.at(0));
    const QString name = TrimName(parts.at(1));
    const QString chs = TrimName(parts.at(2));
    bool ok = false;
    const int appId = id.toInt(&ok);
    // Outputs are assigned only after this check, so a rejected name leaves them untouched;
    // "001_Sum_求和计算器" gives 1, while "000_Sum_求和计算器" fails.
    if (id.isEmpty() || name.isEmpty() || chs.isEmpty() || !ok || appId <= 0)
        return false;
    AAppID = appId;
    AAppName = name;
    AChsName = chs;
    return true;
}
