/*
 * Streams one HTTP body into a file while a local event loop keeps the program responsive. Chunks
 * are written as they arrive, and each reason to stop early sets its own flag and aborts the
 * reply, which ends the loop. The outcome is worked out once, after the loop, from those flags,
 * the reply and the file. FReply is set only while a transfer lasts and serves both IsRunning and
 * Cancel, so one object handles one transfer at a time.
 */
#include "update/update_download.h"

#include "update/http_get.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

TDownload::TDownload(QObject* AParent) : QObject(AParent), FManager(new QNetworkAccessManager(this))
{
    // A redirect then arrives as an ordinary reply with a 3xx status, which the status check turns
    // into a failure.
    FManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

TDownload::~TDownload()
{
    Cancel();
}

void TDownload::Cancel()
{
    if (FReply) {
        // Download reads this flag after its loop has ended, to tell a cancel from a network
        // error.
        FCancelled = true;
        FReply->abort();
    }
}

bool TDownload::Download(const QString& ARemoteUrl, const QString& ALocalFilePath)
{
    FErrorText.clear();
    FCancelled = false;
    FTooLarge = false;
    const QString folder = QFileInfo(ALocalFilePath).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        FErrorText = QStringLiteral("不能创建本地存储目录");
        return false;
    }
    QFile file(ALocalFilePath);
    // Opened before the request is sent, so a path that cannot be written costs no transfer.
    // Truncating discards an older file even if the transfer fails later.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FErrorText = QStringLiteral("不能写入文件%1").arg(ALocalFilePath);
        return false;
    }

    QNetworkRequest request{QUrl(ARemoteUrl)};
    for (const auto& h : TxIdHttp::RequestHeaders())
        request.setRawHeader(h.first, h.second);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(kTimeOutMillSeconds);
    FReply = FManager->get(request);

    bool writeFailed = false;
    QEventLoop loop;
    // The loop is the context object because the lambda refers to local variables: the connection
    // ends with the loop, before they do. Data is read even when it is then dropped, which keeps
    // the body of an error page out of the file.
    connect(FReply, &QNetworkReply::readyRead, &loop, [&]() {
        const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray data = FReply->readAll();
        if (status != 200 || writeFailed || FTooLarge)
            return;
        // Tested before writing, so the file does not grow past the limit; a body of exactly
        // MaxBytes is accepted.
        if (file.size() + data.size() > MaxBytes) {
            FTooLarge = true;
            FReply->abort();
        } else if (file.write(data) != data.size()) {
            writeFailed = true;
            FReply->abort();
        }
    });
    connect(FReply, &QNetworkReply::downloadProgress, this,
            [this](qint64 AReceived, qint64 ATotal) {
                // A server that announces its size is stopped at the first report: 300 MB against
                // a limit of 256 MB needs no full transfer. The flag prevents a second abort.
                if (ATotal > MaxBytes && !FTooLarge) {
                    FTooLarge = true;
                    FReply->abort();
                    return;
                }
                // Qt reports an unknown total as -1, which would become a huge number when
                // unsigned.
                emit OnDownloading(quint64(qMax<qint64>(0, AReceived)),
                                   quint64(qMax<qint64>(0, ATotal)));
            });
    connect(FReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished sends no further signal, and the loop would wait forever.
    if (!FReply->isFinished())
        loop.exec();

    const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (FReply->error() == QNetworkReply::NoError && status == 200 && !writeFailed) {
        // Picks up what arrived after the last readyRead, under the same size limit.
        const QByteArray rest = FReply->readAll();
        if (file.size() + rest.size() > MaxBytes)
            FTooLarge = true;
        else
            file.write(rest);
    }
    file.close();

    bool ok = false;
    // The order matters: an abort also leaves an error in the reply, so the program's own reasons
    // are tested before the network's text.
    if (FTooLarge)
        FErrorText = QStringLiteral("文件超过%1 MB的大小上限，已停止下载").arg(MaxBytes >> 20);
    else if (FCancelled)
        FErrorText = QStringLiteral("下载已取消");
    else if (writeFailed || file.error() != QFile::NoError)
        FErrorText = QStringLiteral("不能写入文件%1").arg(ALocalFilePath);
    else if (FReply->error() != QNetworkReply::NoError)
        FErrorText = FReply->errorString();
    else if (status != 200)
        FErrorText = QStringLiteral("服务器返回状态%1").arg(status);
    else
        ok = true;
    FReply->deleteLater();
    // From here IsRunning is false, and the dialog's close box closes it again instead of
    // cancelling.
    FReply = nullptr;
    if (!ok)
        QFile::remove(ALocalFilePath);
    return ok;
}
