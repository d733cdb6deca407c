#pragma once
// Downloads one address into one file and reports progress. The transfer
// runs asynchronously; Download() waits for it in a local event loop, so the
// window that shows the progress keeps painting and its close box can
// Cancel(). Nothing is served from a cache: no disk cache is set and the
// request asks the network every time. Only status 200 counts; redirects are
// not followed. A failed or cancelled transfer deletes its partial file, and
// so does a body larger than MaxBytes.

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;

class TDownload : public QObject
{
    Q_OBJECT
public:
    explicit TDownload(QObject* AParent = nullptr);
    ~TDownload() override;

    // True when the whole body arrived in ALocalFilePath; else false with the
    // reason in ErrorText().
    bool Download(const QString& ARemoteUrl, const QString& ALocalFilePath);
    void Cancel();
    bool IsRunning() const { return FReply != nullptr; }
    const QString& ErrorText() const { return FErrorText; }
    // Whether the last transfer stopped at MaxBytes.
    bool TooLarge() const { return FTooLarge; }

    // Inactivity time-out of a transfer.
    static constexpr int kTimeOutMillSeconds = 30000;
    // A release is a few MB; a body above this is not written to disk.
    static constexpr qint64 kMaxBytes = qint64(256) << 20;
    qint64 MaxBytes = kMaxBytes;

signals:
    // AProgressMax is 0 while the size is unknown.
    void OnDownloading(quint64 AProgress, quint64 AProgressMax);

private:
    QNetworkAccessManager* FManager;
    QPointer<QNetworkReply> FReply;
    QString FErrorText;
    bool FCancelled = false;
    bool FTooLarge = false;
};
