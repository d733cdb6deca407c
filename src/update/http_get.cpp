/*
 * Performs small HTTP GET requests, either blocking in a local event loop or asynchronously with a
 * callback, and fetches the popular kitlets text with them. Both ways build the request with
 * MakeRequest, cap the answer with LimitBody and judge it with Outcome, so limits and status rules
 * are the same. Redirects are not followed, and only status 200 delivers a body.
 */
#include "update/http_get.h"

#include "appcore/copyright.h"
#include "util/url_text.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// Keeps an answer with an unexpected status apart from a failure that has an error text.
enum class TGetResult
{
    Ok,
    OtherStatus,
    Error
};

// These answers are a few lines of text; a server that sends more is not
// read to the end.
constexpr qint64 kMaxBodyBytes = 1 << 20;
const char* const kTooLarge = "kitletTooLarge";

// ATotal stops an answer whose announced length is too big early on; it is −1 when the length is
// unknown, and then the received count decides. Exactly 1048576 bytes still pass.
void LimitBody(QNetworkReply* AReply)
{
    QObject::connect(AReply, &QNetworkReply::downloadProgress, AReply,
                     [AReply](qint64 AReceived, qint64 ATotal) {
                         if (AReceived > kMaxBodyBytes || ATotal > kMaxBodyBytes) {
                             // The mark must be set before abort, which can finish the reply at
                             // once and so lead straight to Outcome.
                             AReply->setProperty(kTooLarge, true);
                             AReply->abort();
                         }
                     });
}

// The size mark is tested before error(), because the abort also leaves a network error whose text
// would hide the real reason. A 302 ends as OtherStatus, as redirects are not followed, while Qt
// reports a 404 as a network error, so it ends as Error.
TGetResult Outcome(QNetworkReply* AReply, QByteArray& ABody, QString& AError)
{
    if (AReply->property(kTooLarge).toBool()) {
        AError = QStringLiteral("服务器的回应超过%1 MB的上限").arg(kMaxBodyBytes >> 20);
        return TGetResult::Error;
    }
    const int status = AReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (AReply->error() != QNetworkReply::NoError) {
        AError = AReply->errorString();
        return TGetResult::Error;
    }
    if (status != 200)
        return TGetResult::OtherStatus;
    ABody = AReply->readAll();
    return TGetResult::Ok;
}

TGetResult DoGet(const QString& AUrl, QByteArray& ABody, QString& AError, int ATimeOut)
{
    // A manager per request: no cookies, credentials or connections are kept.
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.get(TxIdHttp::MakeRequest(AUrl, ATimeOut));
    LimitBody(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and the loop would never
    // quit. User input is held back while waiting, but timers and other events still run, so other
    // code of the program can be entered during this call.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const TGetResult result = Outcome(reply, ABody, AError);
    delete reply;
    return result;
}

// Answers the text outcome as HttpGet_GetResponseText does; AText is left
// alone on a status other than 200 without a network error.
bool TextOutcome(TGetResult AResult, const QByteArray& ABody, const QString& AError, QString& AText)
{
    switch (AResult) {
    case TGetResult::Ok:
        AText = QString::fromUtf8(ABody);
        return true;
    case TGetResult::Error:
        AText = AError;
        return false;
    case TGetResult::OtherStatus:
        return false;
    }
    // Reached by none of the three enumerators, which all return above.
    return false;
}

} // namespace

QNetworkRequest TxIdHttp::MakeRequest(const QString& AUrl, int ATimeOutMillSeconds)
{
    // The braces matter: with parentheses this line would declare a function.
    QNetworkRequest request{QUrl(AUrl)};
    for (const auto& h : RequestHeaders())
        request.setRawHeader(h.first, h.second);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Qt aborts when no byte moves for this long: the inactivity time-out.
    request.setTransferTimeout(qMax(1, ATimeOutMillSeconds));
    return request;
}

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
    return TextOutcome(DoGet(AUrl, body, error, ATimeOutMillSeconds), body, error, AText);
}

// ADone gets true with the text, or false with the error; on another status the text is empty. It
// is not called if AContext is destroyed first.
void TxIdHttp::HttpGet_GetResponseText_Async(const QString& AUrl, int ATimeOutMillSeconds,
                                             QObject* AContext, TTextDone ADone)
{
    // The manager belongs to the context, so the context's end aborts the
    // request and drops the answer.
    auto* manager = new QNetworkAccessManager(AContext);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager->get(MakeRequest(AUrl, ATimeOutMillSeconds));
    LimitBody(reply);
    QObject::connect(
        reply, &QNetworkReply::finished, manager, [manager, reply, done = std::move(ADone)]() {
            QByteArray body;
            QString error;
            QString text;
            const bool ok = TextOutcome(Outcome(reply, body, error), body, error, text);
            // Deletion is deferred because this code runs inside a signal of the reply, which is a
            // child of the manager and goes with it.
            manager->deleteLater();
            if (done)
                done(ok, text);
        });
}

// On a status other than 200 without a network error it returns false and leaves both ABody and
// AError as they were passed.
bool TxIdHttp::HttpGet_GetResponseBytes(const QString& AUrl, QByteArray& ABody, QString& AError,
                                        int ATimeOutMillSeconds)
{
    return DoGet(AUrl, ABody, AError, ATimeOutMillSeconds) == TGetResult::Ok;
}

QString TMyHttpUtils::PopularKitletsUrl()
{
    return TxUrl::AddRand(TxUrl::CatUrl(TCopyright().ClientRootUrl,
                                        QStringLiteral("/Kitlets/GetPopularKitletsString")));
}

bool TMyHttpUtils::DoHttp_GetPopularKitletsString(QString& AText)
{
    AText.clear();
    // A failed request writes its error message into the text it is given; the local variable
    // keeps that message out of AText, which stays empty on failure.
    QString body;
    if (!TxIdHttp::HttpGet_GetResponseText(PopularKitletsUrl(), body, PopularKitletsTimeOut))
        return false;
    AText = body;
    return true;
}
