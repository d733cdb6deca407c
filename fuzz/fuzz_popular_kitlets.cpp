// The popular-kitlets list from any response body of
// /Kitlets/GetPopularKitletsString (UTF-8), read as the main menu reads it.
//
// Checked: every entry has a positive id and a trimmed, non-empty AppName
// and Chinese name; looking an entry up by its id and AppName finds that
// entry (so none is listed twice); each entry written back as a section name
// ("001_Sum_求和计算器") reads back as the entry.

#include "appcore/kitlet_config.h"
#include "fuzz_check.h"
#include "update/popular_kitlets.h"
#include "util/text_utils.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace {

// Entries looked up again; a lookup walks the list.
constexpr int kLookups = 256;

bool IsTrimmedName(const QString& AName)
{
    return !AName.isEmpty() && TrimControl(AName) == AName;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    TPopularKitletList list;
    list.ReadFromText(text);
    for (int i = 0; i < list.Count(); ++i) {
        const TPopularKitlet& item = *list.Items(i);
        FUZZ_CHECK(item.AppID > 0);
        FUZZ_CHECK(IsTrimmedName(item.AppName) && IsTrimmedName(item.ChsName));
        if (i < kLookups)
            FUZZ_CHECK(list.Find_ByAppID(item.AppID, item.AppName) == &item);
        int id = 0;
        QString name;
        QString chs;
        FUZZ_CHECK(TKitletUtils::ParseSectionName(
            item.GetAppIDName() + QLatin1Char('_') + item.ChsName, id, name, chs));
        FUZZ_CHECK(id == item.AppID && name == item.AppName && chs == item.ChsName);
    }
    return 0;
}
