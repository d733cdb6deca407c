/*
 * Turns INI text into a list of kitlets, fetched from the server either with a wait or through a
 * callback. Both ways end in ReadFromText, which parses each section name and adds the entry
 * unless it repeats an earlier one. The vector owns the entries and keeps their order, while the
 * hash holds plain pointers to them for the repeat check, so AddOne has to fill both.
 */
#include "update/popular_kitlets.h"

#include "appcore/kitlet_config.h"
#include "options/ini_file.h"
#include "update/http_get.h"
#include "util/text_utils.h"

QString TPopularKitlet::GetAppIDName() const
{
    return TKitletUtils::MakeAppIDName(AppID, AppName);
}

TPopularKitlet* TPopularKitletList::AddOne(int AAppID, const QString& AAppName,
                                           const QString& AChsName)
{
    auto item = std::make_unique<TPopularKitlet>();
    item->AppID = AAppID;
    item->AppName = TKitletUtils::TrimName(AAppName);
    item->ChsName = TKitletUtils::TrimName(AChsName);
    // The index takes the raw pointer before the move below empties item. Each entry has its own
    // heap block, so the pointer stays valid when the vector grows.
    const QString key = KeyOf(AAppID, item->AppName);
    if (!FIndex.contains(key)) // the first one stays the one found
        FIndex.insert(key, item.get());
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TPopularKitlet* TPopularKitletList::AddOne_NoRepeat(int AAppID, const QString& AAppName,
                                                    const QString& AChsName)
{
    if (Find_ByAppID(AAppID, AAppName) != nullptr)
        return nullptr;
    return AddOne(AAppID, AAppName, AChsName);
}

TPopularKitlet* TPopularKitletList::Find_ByAppID(int AAppID, const QString& AAppName) const
{
    return FIndex.value(KeyOf(AAppID, AAppName), nullptr);
}

QString TPopularKitletList::KeyOf(int AAppID, const QString& AAppName)
{
    // AppID 1 with " Sum " gives "1/sum", the same key as "SUM" under that AppID.
    return QString::number(AAppID) + QLatin1Char('/') +
           TKitletUtils::TrimName(AAppName).toCaseFolded();
}

void TPopularKitletList::ReadFromText(const QString& AText)
{
    TIniFile ini{QString()};
    ini.SetText(AText);
    // The list uses the section-name form of the kitlet configuration.
    for (const QString& name : ini.SectionNames()) {
        int appId = 0;
        QString appName, chsName;
        if (TKitletUtils::ParseSectionName(name, appId, appName, chsName))
            AddOne_NoRepeat(appId, appName, chsName);
    }
}

bool TPopularKitletList::ReadFromWeb()
{
    QString text;
    // The result can be ignored because text is empty on any failure; a body of blanks also counts
    // as nothing received.
    TMyHttpUtils::DoHttp_GetPopularKitletsString(text);
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    ReadFromText(text);
    return true;
}

void TPopularKitletList::ReadFromWebAsync(QObject* AContext,
                                          std::function<void(const TPopularKitletList&)> ADone)
{
    TxIdHttp::HttpGet_GetResponseText_Async(
        TMyHttpUtils::PopularKitletsUrl(), TMyHttpUtils::PopularKitletsTimeOut, AContext,
        [done = std::move(ADone)](bool AOk, const QString& AText) {
            TPopularKitletList list;
            // On failure AText may hold an error message, which must not be parsed. The list lives
            // only for this call and cannot be copied, so done must take what it needs before it
            // returns.
            if (AOk)
                list.ReadFromText(AText.trimmed());
            if (done)
                done(list);
        });
}
