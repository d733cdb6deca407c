// The kitlet configuration (the embedded KitletConfigs_ini) from any INI
// text: the input's bytes after a first byte that picks the decimal
// separator, as UTF-8.
//
// Checked: every kitlet read has a positive id and names that split back into
// its section name; it is found by its id; a configuration written out as a
// section of its own and read again is the same configuration.

#include "appcore/kitlet_config.h"
#include "fuzz_check.h"
#include "util/number_text.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>

namespace {

// Configurations per input that are written out and read again.
constexpr int kRoundTrips = 16;

QString WriteOut(const TKitletConfig& AConfig)
{
    const QLatin1String crlf("\r\n");
    QString text = QLatin1Char('[') + AConfig.SectionName + QLatin1Char(']') + crlf;
    text += QStringLiteral("Version=") + AConfig.Version + crlf;
    text += QStringLiteral("DefaultSize=") + AConfig.DefaultSize + crlf;
    text += QStringLiteral("MinSize=") + AConfig.MinSize + crlf;
    text +=
        QStringLiteral("UseFdb=") + (AConfig.UseFdb ? QLatin1Char('1') : QLatin1Char('0')) + crlf;
    text += QStringLiteral("StartForm=") + AConfig.StartForm + crlf;
    for (const QString& tab : AConfig.FTabStrings)
        text += QStringLiteral("Tabs=") + tab + crlf;
    text += QStringLiteral("TabColor=") + AConfig.TabColor + crlf;
    text += QStringLiteral("StatusBarWidths=") + AConfig.StatusBarWidths + crlf;
    return text;
}

bool SameConfig(const TKitletConfig& A, const TKitletConfig& B)
{
    return A.SectionName == B.SectionName && A.AppID == B.AppID && A.AppName == B.AppName &&
           A.ChsName == B.ChsName && A.Version == B.Version && A.DefaultSize == B.DefaultSize &&
           A.MinSize == B.MinSize && A.UseFdb == B.UseFdb && A.StartForm == B.StartForm &&
           A.FTabStrings == B.FTabStrings && A.TabColor == B.TabColor &&
           A.StatusBarWidths == B.StatusBarWidths;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 1)
        return 0;
    const QString text = QString::fromUtf8(FuzzPickSeparator(AData, ASize));
    TKitletConfigList list;
    list.LoadFromText(text);
    for (int i = 0; i < list.Count(); ++i) {
        const TKitletConfig& config = *list.Items(i);
        FUZZ_CHECK(config.AppID > 0);
        FUZZ_CHECK(!config.AppName.isEmpty() && !config.ChsName.isEmpty());
        int id = 0;
        QString name;
        QString chs;
        FUZZ_CHECK(TKitletUtils::ParseSectionName(config.SectionName, id, name, chs));
        FUZZ_CHECK(id == config.AppID && name == config.AppName && chs == config.ChsName);
        const TKitletConfig* found = list.Find_ByAppID(config.AppID);
        FUZZ_CHECK(found != nullptr && found->AppID == config.AppID);

        bool ok = false;
        FUZZ_CHECK(config.GetAppID_00N().toInt(&ok) == config.AppID && ok);
        FUZZ_CHECK(config.GetAppID_AppName() ==
                   config.GetAppID_00N() + QLatin1Char('_') + config.AppName);
        const double version = config.GetVersionAsFloat();
        FUZZ_CHECK(std::isfinite(version) && version >= 0);
        int width = 0;
        int height = 0;
        TxMathString::GetWidthHeight(config.DefaultSize, width, height);
        TxMathString::GetWidthHeight(config.MinSize, width, height);

        if (i < kRoundTrips) {
            TKitletConfigList again;
            again.LoadFromText(WriteOut(config));
            FUZZ_CHECK(again.Count() == 1);
            FUZZ_CHECK(SameConfig(*again.Items(0), config));
        }
    }
    return 0;
}
