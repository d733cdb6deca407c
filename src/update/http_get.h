#pragma once
// One HTTP GET with the fixed request headers every vendor request carries.
//
// The request runs asynchronously and is waited for in a local event loop, so
// windows keep painting while it lasts. The time-out is an inactivity
// time-out: a server that trickles data keeps the request alive. Redirects
// are not followed (a 3xx answer is a failure), and the body is read as UTF-8
// whatever character set the server declares.

#include <QByteArray>
#include <QList>
#include <QString>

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

    // The request headers, name and value, in the order they are set.
    static const QList<QPair<QByteArray, QByteArray>>& RequestHeaders();
};

class TMyHttpUtils
{
public:
    // The body of <client root>/Kitlets/GetPopularKitletsString; empty on any failure.
    static bool DoHttp_GetPopularKitletsString(QString& AText);
};
