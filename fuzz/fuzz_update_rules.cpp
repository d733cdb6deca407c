// The update's version file (<kitlet>.txt from the file server: [Version]
// and [Rules]) from any text (UTF-8).
//
// Checked: the vendor writes the file with "." whatever the user's locale,
// so it reads the same with "." and with "," as the decimal separator; an
// accepted server version is a positive number, and a version file written
// from it reads back the same; the rule lines are key lines and read back
// from a [Rules] section of their own as they are; a rule naming a version
// (as a single version, and as a closed range) applies to that version; an
// action is trimmed text.

#include "fuzz_check.h"
#include "update/update_rules.h"
#include "util/number_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>

namespace {

const QLatin1String kCrLf("\r\n");

// Versions each input's rules are asked about: its own and a few of ours.
constexpr double kAskedVersions[] = {1.0, 1.05, 1.06};

struct TRead
{
    bool HasVersion = false;
    QString Version;
    double VersionFloat = 0;
    QString Rules;
    QStringList Actions;
};

TRead Read(const QString& AText, QChar ASeparator)
{
    TxNumberFormat::SetDecimalSeparator(ASeparator);
    TRead r;
    r.HasVersion = TMyIniUtils::GetServerVersion(AText, r.Version, r.VersionFloat);
    r.Rules = TMyIniUtils::GetRuleStringsText(AText);
    r.Actions << TMyIniUtils::GetActionName(AText, r.VersionFloat);
    for (double version : kAskedVersions)
        r.Actions << TMyIniUtils::GetActionName(AText, version);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    const TRead comma = Read(text, QLatin1Char(','));
    const TRead r = Read(text, QLatin1Char('.'));
    FUZZ_CHECK(comma.HasVersion == r.HasVersion && comma.Version == r.Version &&
               FuzzSameDouble(comma.VersionFloat, r.VersionFloat));
    FUZZ_CHECK(comma.Rules == r.Rules && comma.Actions == r.Actions);

    if (r.HasVersion) {
        FUZZ_CHECK(!r.Version.isEmpty() && std::isfinite(r.VersionFloat) && r.VersionFloat > 0);
        const QString file = QStringLiteral("[Version]\r\nVersion1=") + r.Version +
                             QStringLiteral("\r\nVersion2=") + r.Version + kCrLf;
        QString again;
        double againFloat = 0;
        FUZZ_CHECK(TMyIniUtils::GetServerVersion(file, again, againFloat));
        FUZZ_CHECK(again == r.Version && againFloat == r.VersionFloat);
    }

    FUZZ_CHECK(r.Rules.isEmpty() || r.Rules.endsWith(kCrLf));
    QStringList lines = r.Rules.split(kCrLf);
    lines.removeLast();
    for (const QString& line : lines)
        FUZZ_CHECK(line.indexOf(QLatin1Char('=')) > 0);
    FUZZ_CHECK(TMyIniUtils::GetRuleStringsText(QStringLiteral("[Rules]\r\n") + r.Rules) == r.Rules);
    for (const QString& action : r.Actions)
        FUZZ_CHECK(action == action.trimmed() && !action.contains(QLatin1Char('?')));

    if (r.VersionFloat > 0) {
        const QString v = FuzzPrinted17(r.VersionFloat, QLatin1Char('.'));
        FUZZ_CHECK(TMyIniUtils::GetActionName(QStringLiteral("[Rules]\r\n") + v +
                                                  QStringLiteral("=ask\r\n"),
                                              r.VersionFloat) == QLatin1String("ask"));
        FUZZ_CHECK(TMyIniUtils::GetActionName(QStringLiteral("[Rules]\r\n[") + v +
                                                  QLatin1Char(',') + v +
                                                  QStringLiteral("]=force\r\n"),
                                              r.VersionFloat) == QLatin1String("force"));
    }
    return 0;
}
