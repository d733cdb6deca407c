#include "update/update_rules.h"

#include "options/ini_file.h"
#include "util/number_text.h"
#include "util/text_utils.h"
#include "util/url_text.h"

QString TUpdateSettings::ZipPassword()
{
    const QString env = qEnvironmentVariable("KITLET_UPDATE_ZIP_PASSWORD");
    return env.isEmpty() ? QStringLiteral("MoTongKitletZ") : env;
}

QString TUpdateSettings::RemoteTxtUrl(const QString& AFilesRootUrl, const QString& AKitletId)
{
    return TxUrl::CatUrl(AFilesRootUrl, QStringLiteral("/update/Kitlets/%1/%1.txt").arg(AKitletId));
}

QString TUpdateSettings::RemoteZipUrl(const QString& AFilesRootUrl, const QString& AKitletId)
{
    return TxUrl::CatUrl(AFilesRootUrl, QStringLiteral("/update/Kitlets/%1/%1.zip").arg(AKitletId));
}

bool TMyIniUtils::GetServerVersion(const QString& AResponseText, QString& AVersionString,
                                   double& AVersionFloat)
{
    TIniFile ini{QString()};
    ini.SetText(AResponseText);
    const QString s = QStringLiteral("Version");
    const QString v1 = ini.ReadString(s, QStringLiteral("Version1"), QString()).trimmed();
    const QString v2 = ini.ReadString(s, QStringLiteral("Version2"), QString()).trimmed();
    const double f1 = ini.ReadFloat(s, QStringLiteral("Version1"), 0);
    const double f2 = ini.ReadFloat(s, QStringLiteral("Version2"), 0);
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
        line = line.remove(QLatin1Char('?')).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString left = line.left(eq).trimmed();
        const QString right = line.mid(eq + 1).trimmed();
        if (left.isEmpty() || right.isEmpty())
            continue;
        const double single = StrToFloat_Def(left, 0);
        const bool applies = single <= 0 ? TxMath::IsInRangeString(left, ACurrentVersion)
                                         : ACurrentVersion == single;
        if (applies)
            return right;
    }
    return QString();
}
