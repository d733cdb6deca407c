/*
 * Turns an INI text into a list of kitlet configurations. The resource is decoded to a string,
 * TMemIni splits it into sections and key lines, and the list walks those sections, keeping the
 * ones whose name parses as a kitlet. Each configuration is filled in two passes, first from
 * [Default] and then from its own section, so the later pass overrides the earlier one. Parsing
 * never fails: a missing section or key just yields the caller's default.
 */
#include "app/kitlet_config.h"

#include "app/copyright.h"
#include "util/number_text.h"
#include "util/text_utils.h"

#include <QFile>
#include <QStringDecoder>

namespace {

bool SameKey(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

QString ReadResourceText(const QString& AResName)
{
    // A resource that cannot be opened gives an empty text, which later parses to no sections and
    // so adds no configurations.
    QFile f(AResName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    // The encoding comes from a byte-order mark; data without one is decoded as UTF-8.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    // A mark left at the start would hide the first section header, since trimming does not remove
    // it and the line would no longer begin with "[".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

void TMemIni::SetText(const QString& AText)
{
    FSections.clear();
    // Points into FSections, whose elements may move when it grows, so it is taken anew after each
    // section append. Appending key lines changes only the section's own list.
    TSection* current = nullptr;
    for (const QString& raw : TxStr::SplitLines(AText)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            FSections.append(TSection{line.mid(1, line.size() - 2), {}});
            current = &FSections.last();
            continue;
        }
        if (current == nullptr)
            continue; // lines before the first section are ignored
        // Only the first "=" separates, so "a=b=c" gives key "a" and value "b=c". A line without
        // "=" becomes a key with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            current->Lines.append(TKeyLine{line, QString()});
        else
            current->Lines.append(TKeyLine{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

// The pointer refers to an element of FSections and is good only until the next SetText.
const TMemIni::TSection* TMemIni::FindSection(const QString& AName) const
{
    for (const TSection& s : FSections)
        if (SameKey(s.Name, AName))
            return &s;
    return nullptr;
}

const TMemIni::TKeyLine* TMemIni::FindKey(const QString& ASection, const QString& AKey) const
{
    const TSection* section = FindSection(ASection);
    if (section == nullptr)
        return nullptr;
    for (const TKeyLine& l : section->Lines)
        if (SameKey(l.Key, AKey))
            return &l;
    return nullptr;
}

QString TMemIni::ReadString(const QString& ASection, const QString& AKey,
                            const QString& ADefault) const
{
    const TKeyLine* l = FindKey(ASection, AKey);
    // A key that is present with nothing after "=" returns the empty text, not the default.
    return l ? l->Value : ADefault;
}

bool TMemIni::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const
{
    const TKeyLine* l = FindKey(ASection, AKey);
    if (l == nullptr)
        return ADefault;
    bool ok = false;
    const int v = l->Value.toInt(&ok);
    // Only whole numbers count: "0" is false, "1" or "-1" is true, while "true" or an empty value
    // falls back to the default.
    return ok ? v != 0 : ADefault;
}

QStringList TMemIni::ReadSectionValues(const QString& ASection) const
{
    QStringList result;
    if (const TSection* section = FindSection(ASection))
        for (const TKeyLine& l : section->Lines)
            result << l.Key + QLatin1Char('=') + l.Value;
    return result;
}

// Each field's present value is passed as the default, so a key absent from this section leaves
// what an earlier call set.
void TKitletConfig::ReadFromIniSection(const TMemIni& AIni, const QString& ASectionName)
{
    Version = AIni.ReadString(ASectionName, QStringLiteral("Version"), Version);
    DefaultSize = AIni.ReadString(ASectionName, QStringLiteral("DefaultSize"), DefaultSize);
    MinSize = AIni.ReadString(ASectionName, QStringLiteral("MinSize"), MinSize);
    UseFdb = AIni.ReadBool(ASectionName, QStringLiteral("UseFdb"), UseFdb);
    StartForm = AIni.ReadString(ASectionName, QStringLiteral("StartForm"), StartForm);

    // Cleared on every call, so [Default] never supplies tabs to a kitlet.
    FTabStrings.clear();
    // Tabs may repeat within a section, and a single-value read would return just the first, so
    // all lines are scanned and the text after the prefix is kept in file order.
    const QString tabsKey = QStringLiteral("Tabs=");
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
    TMemIni ini;
    ini.SetText(AText);
    for (const TMemIni::TSection& section : ini.Sections()) {
        auto config = std::make_unique<TKitletConfig>();
        // [Default] has no underscores and is skipped here, as is any other section that names no
        // kitlet.
        if (!TKitletUtils::ParseSectionName(section.Name, config->AppID, config->AppName,
                                            config->ChsName))
            continue;
        config->SectionName = section.Name;
        // The order matters: reading [Default] second would overwrite the kitlet's own values.
        config->ReadFromIniSection(ini, QStringLiteral("Default"));
        config->ReadFromIniSection(ini, section.Name);
        FItems.push_back(std::move(config));
    }
}

// The list keeps ownership. If two sections share an ID, the first one loaded is returned; null
// means no match.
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
    return IntToStr_ZeroLeft(AAppID, 3);
}

QString TKitletUtils::MakeAppIDName(int AAppID, const QString& AAppName)
{
    return MakeAppID00N(AAppID) + QLatin1Char('_') + AAppName;
}

bool TKitletUtils::ParseSectionName(const QString& ASectionName, int& AAppID, QString& AAppName,
                                    QString& AChsName)
{
    // "001_Sum_求和计算器" gives 1, "Sum" and "求和计算器". Parts after the third are ignored, so the last
    // name cannot itself contain an underscore.
    const QStringList parts = ASectionName.split(QLatin1Char('_'));
    if (parts.size() < 3)
        return false;
    const QString id = parts.at(0).trimmed();
    const QString name = parts.at(1).trimmed();
    const QString chs = parts.at(2).trimmed();
    bool ok = false;
    const int appId = id.toInt(&ok);
    if (id.isEmpty() || name.isEmpty() || chs.isEmpty() || !ok || appId <= 0)
        return false;
    // The outputs are written only after every check has passed, so a rejected name leaves the
    // caller's variables untouched.
    AAppID = appId;
    AAppName = name;
    AChsName = chs;
    return true;
}
