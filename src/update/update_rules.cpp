/*
 * Interprets the vendor's version file for the running program and builds the addresses and
 * password an update uses. The server version and the action are read independently from the same
 * response text, and no state is kept between calls. Numbers from either part go through one
 * parser that ignores the user's locale. An unreadable version gives false, and a text without a
 * fitting rule gives an empty action.
 */
#include "update/update_rules.h"

#include "options/ini_file.h"
#include "util/number_text.h"
#include "util/text_utils.h"
#include "util/url_text.h"

namespace {

// The version file is the vendor's, written with "." whatever the user's
// locale; a "," stands for the point only in a lone number without one.
bool VendorNumber(const QString& AText, double& AValue)
{
    QString s = AText.trimmed();
    // "1,05" becomes "1.05", while a text that already has a point keeps its commas.
    if (!s.contains(QLatin1Char('.')) && s.count(QLatin1Char(',')) == 1)
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    TParsedNumber n;
    const auto* begin = reinterpret_cast<const char16_t*>(s.utf16());
    // begin points into s, so s must not change between taking the pointer and parsing.
    if (s.isEmpty() || !TxNumberConv::Parse(begin, begin + s.size(), u'.', n))
        return false;
    AValue = n.Value;
    return true;
}

// 0 can stand for "unreadable" because the callers accept only numbers above 0 as versions.
double VendorNumberOr0(const QString& AText)
{
    double value = 0;
    return VendorNumber(AText, value) ? value : 0;
}

// "[1.0,1.05)": the brackets say whether each end belongs to the range.
bool IsInVendorRange(const QString& ARange, double AVersion)
{
    QString s = ARange;
    s.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    s.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    // The comma separates the ends, so they must use points: "[1,0,1,05]" falls into four parts
    // and never applies.
    const QStringList ends = s.split(QLatin1Char(','));
    double low = 0;
    double high = 0;
    if (ends.size() != 2 || !VendorNumber(ends.at(0), low) || !VendorNumber(ends.at(1), high) ||
        ends.at(0).contains(QLatin1Char(',')))
        return false;
    // The brackets are read from the untouched ARange. "[1.0,1.05)" passes true for the low end
    // and false for the high end.
    return TxMath::IsInMinMax(AVersion, low, high, ARange.startsWith(QLatin1Char('[')),
                              ARange.endsWith(QLatin1Char(']')));
}

} // namespace

QString TUpdateSettings::ZipPassword()
{
    const QString env = qEnvironmentVariable("KITLET_UPDATE_ZIP_PASSWORD");
    return env.isEmpty() ? QStringLiteral("MoTongKitletZ") : env;
}

QString TUpdateSettings::RemoteTxtUrl(const QString& AFilesRootUrl, const QString& AKitletId)
{
    // arg() fills both places: "001_Sum" gives "/update/Kitlets/001_Sum/001_Sum.txt".
    return TxUrl::CatUrl(AFilesRootUrl, QStringLiteral("/update/Kitlets/%1/%1.txt").arg(AKitletId));
}

QString TUpdateSettings::RemoteZipUrl(const QString& AFilesRootUrl, const QString& AKitletId)
{
    return TxUrl::CatUrl(AFilesRootUrl, QStringLiteral("/update/Kitlets/%1/%1.zip").arg(AKitletId));
}

bool TMyIniUtils::GetServerVersion(const QString& AResponseText, QString& AVersionString,
                                   double& AVersionFloat)
{
    // The braces matter: with round brackets this line would declare a function.
    TIniFile ini{QString()};
    ini.SetText(AResponseText);
    const QString s = QStringLiteral("Version");
    const QString v1 = ini.ReadString(s, QStringLiteral("Version1"), QString()).trimmed();
    const QString v2 = ini.ReadString(s, QStringLiteral("Version2"), QString()).trimmed();
    const double f1 = VendorNumberOr0(v1);
    const double f2 = VendorNumberOr0(v2);
    // "1.05" and "1.050" are the same number but differ as texts, so that file is refused. The
    // outputs are written only after this test.
    if (v1 != v2 || v1.isEmpty() || f1 != f2 || f1 <= 0 || f2 <= 0)
        return false;
    AVersionString = v1;
    AVersionFloat = f1;
    return true;
}

QString TMyIniUtils::GetRuleStringsText(const QString& AResponseText)
{
    TIniFile ini{QString()};
    ini.SetText(AResponseText);
    QString text;
    for (const QString& line : ini.ReadSectionValues(QStringLiteral("Rules")))
        text += line + QLatin1String("\r\n");
    return text;
}

QString TMyIniUtils::GetActionName(const QString& AResponseText, double ACurrentVersion)
{
    QStringList lines;
    for (QString line : TxStr::SplitLines(GetRuleStringsText(AResponseText))) {
        line = line.remove(QLatin1Char('?')).trimmed();
        if (line.startsWith(QLatin1Char('@')))
            line.remove(0, 1);
        // Trimmed again because a space behind the removed "@" now leads the line.
        line = line.remove(QLatin1Char('?')).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    for (const QString& line : lines) {
        // Only the first "=" divides the line, so an action may contain further ones.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString left = line.left(eq).trimmed();
        const QString right = line.mid(eq + 1).trimmed();
        if (left.isEmpty() || right.isEmpty())
            continue;
        const bool range = left.contains(QLatin1Char('[')) || left.contains(QLatin1Char('(')) ||
                           left.contains(QLatin1Char(']')) || left.contains(QLatin1Char(')'));
        const double single = range ? 0 : VendorNumberOr0(left);
        // A single version must equal the current one exactly as a double. A left side without
        // brackets that yields no positive number is tried as a range too, with both ends
        // excluded.
        const bool applies =
            single <= 0 ? IsInVendorRange(left, ACurrentVersion) : ACurrentVersion == single;
        // The order in the file decides: with "[1.0,1.05)=a" above "1.02=b", version 1.02 gets a.
        if (applies)
            return right;
    }
    return QString();
}
