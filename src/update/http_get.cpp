#include "update/http_get.h"

#include "app/copyright.h"
#include "update/update_url.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

enum class TGetResult
{
    Ok,
    OtherStatus,
    Error
};

TGetResult DoGet(const QString& AUrl, QByteArray& ABody, QString& AError, int ATimeOut)
{
    // A manager per request: no cookies, credentials or connections are kept.
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request{QUrl(AUrl)};
    for (const auto& h : TxIdHttp::RequestHeaders())
        request.setRawHeader(h.first, h.second);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Qt aborts when no byte moves for this long: the inactivity time-out.
    request.setTransferTimeout(qMax(1, ATimeOut));

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    TGetResult result = TGetResult::OtherStatus;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        AError = reply->errorString();
        result = TGetResult::Error;
    } else if (status == 200) {
        ABody = reply->readAll();
        result = TGetResult::Ok;
    }
    delete reply;
    return result;
}

} // namespace

const QList<QPair<QByteArray, QByteArray>>& TxIdHttp::RequestHeaders()
{
    static const QList<QPair<QByteArray, QByteArray>> headers{
        {"Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                   "application/x-shockwave-flash, */*"},
        {"Accept-Language", "zh-cn"},
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"User-Agent", "Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, "
                       "like Gecko) Chrome/32.0.1667.0 Safari/537.36"},
    };
    return headers;
}

bool TxIdHttp::HttpGet_GetResponseText(const QString& AUrl, QString& AText, int ATimeOutMillSeconds)
{
    QByteArray body;
    QString error;
    switch (DoGet(AUrl, body, error, ATimeOutMillSeconds)) {
    case TGetResult::Ok:
        AText = QString::fromUtf8(body);
        return true;
    case TGetResult::Error:
        AText = error;
        return false;
    case TGetResult::OtherStatus:
        return false;
    }
    return false;
}

bool TxIdHttp::HttpGet_GetResponseBytes(const QString& AUrl, QByteArray& ABody, QString& AError,
                                        int ATimeOutMillSeconds)
{
    return DoGet(AUrl, ABody, AError, ATimeOutMillSeconds) == TGetResult::Ok;
}

bool TMyHttpUtils::DoHttp_GetPopularKitletsString(QString& AText)
{
    AText.clear();
    const QString url = TxUrl::AddRand(TxUrl::CatUrl(
        TCopyright().ClientRootUrl, QStringLiteral("/Kitlets/GetPopularKitletsString")));
    QString body;
    if (!TxIdHttp::HttpGet_GetResponseText(url, body, 5000))
        return false;
    AText = body;
    return true;
}
