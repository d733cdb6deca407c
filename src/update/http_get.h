#pragma once
// One HTTP GET with the fixed request headers every vendor request carries.
//
// The request runs asynchronously and is waited for in a local event loop, so
// windows keep painting while it lasts. The time-out is an inactivity
// time-out: a server that trickles data keeps the request alive. Redirects
// are not followed (a 3xx answer is a failure), and the body is read as UTF-8
// whatever character set the server declares. A body above 1 MB is an error.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QNetworkRequest;
class QObject;

class TxIdHttp
{
public:
    // True only for status 200; AText then holds the body. On an error
    // reported by the network layer (no connection, time-out, 4xx/5xx)
    // AText receives its message; on any other status AText is left alone.
    static bool HttpGet_GetResponseText(const QString& AUrl, QString& AText,
                                        int ATimeOutMillSeconds);
    // The same for a binary body (the archive's signature file).
    static bool HttpGet_GetResponseBytes(const QString& AUrl, QByteArray& ABody, QString& AError,
                                         int ATimeOutMillSeconds);

    // The same GET without waiting: ADone runs later on AContext's thread
    // with the outcome of HttpGet_GetResponseText. Nothing runs when
    // AContext is destroyed first (the request is then aborted).
    using TTextDone = std::function<void(bool AOk, const QString& AText)>;
    static void HttpGet_GetResponseText_Async(const QString& AUrl, int ATimeOutMillSeconds,
                                              QObject* AContext, TTextDone ADone);

    // The request headers, name and value, in the order they are set.
    static const QList<QPair<QByteArray, QByteArray>>& RequestHeaders();
    // A GET request with those headers, no redirects, no cache, no cookies.
    static QNetworkRequest MakeRequest(const QString& AUrl, int ATimeOutMillSeconds);
};

class TMyHttpUtils
{
public:
    // The body of <client root>/Kitlets/GetPopularKitletsString; empty on any failure.
    static bool DoHttp_GetPopularKitletsString(QString& AText);
    // That address, with a fresh "rand" value.
    static QString PopularKitletsUrl();
    static constexpr int PopularKitletsTimeOut = 5000;
};
