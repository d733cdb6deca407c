#pragma once
// The popular kitlets the main menu offers, as the client API server lists
// them:
//
//   GET /Kitlets/GetPopularKitletsString -> INI text -> section names
//   "1_Sum_求和计算器" -> TPopularKitlet (AppID 1, "Sum", "求和计算器")
//
// Only the section names count; a name that does not split into a positive
// AppID, an AppName and a Chinese name is skipped, and an AppID with an
// AppName already listed (ignoring case) is listed once. Any failure gives
// an empty list.

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QObject;

class TPopularKitlet
{
public:
    int AppID = 0;
    QString AppName;
    QString ChsName;

    // "001_Sum".
    QString GetAppIDName() const;
};

class TPopularKitletList
{
public:
    int Count() const { return int(FItems.size()); }
    const TPopularKitlet* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }

    // AAppName and AChsName are kept trimmed.
    TPopularKitlet* AddOne(int AAppID, const QString& AAppName, const QString& AChsName);
    // nullptr when Find_ByAppID finds the AppID and AppName already.
    TPopularKitlet* AddOne_NoRepeat(int AAppID, const QString& AAppName, const QString& AChsName);
    // The entry with that AppID whose AppName equals AAppName trimmed,
    // ignoring case; nullptr when there is none.
    TPopularKitlet* Find_ByAppID(int AAppID, const QString& AAppName) const;

    // Adds the kitlets named by the section names of the INI text.
    void ReadFromText(const QString& AText);
    // Asks the client API server and waits (up to 5000 ms without data)
    // while windows keep painting. False when nothing was received.
    bool ReadFromWeb();
    // Asks without waiting: ADone receives the list later, empty on any
    // failure; it is not called when AContext is destroyed first.
    static void ReadFromWebAsync(QObject* AContext,
                                 std::function<void(const TPopularKitletList&)> ADone);

private:
    static QString KeyOf(int AAppID, const QString& AAppName);

    std::vector<std::unique_ptr<TPopularKitlet>> FItems;
    // AppID and case-folded AppName to the first entry with them: a long
    // list is checked for repeats in linear time.
    QHash<QString, TPopularKitlet*> FIndex;
};
