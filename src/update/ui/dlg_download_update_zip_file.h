#pragma once
// "下载升级包": the modal dialog that fetches the update archive with a
// progress bar. The download starts on the first 200 ms tick after the dialog
// shows; the dialog closes with OK half a second after the archive is
// complete, or with Cancel after telling the user it failed. A click on the
// close box during the transfer cancels it (the partial file is deleted).

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TDownload;

class TDlgDownloadUpdateZipFile : public QDialog
{
    Q_OBJECT
public:
    explicit TDlgDownloadUpdateZipFile(QWidget* AParent = nullptr);

    // Trimmed texts; makes the folder of the local path and deletes an old
    // file there. True when both are given and no old file is left.
    bool Init(const QString& ARemoteZipUrl, const QString& ALocalZipPath);

    // Creates, shows modally and frees the dialog; true when it closed with OK.
    static bool ShowDownloadDialog(const QString& ARemoteUrl, const QString& ALocalPath);

    QLabel* lblDownloading;
    QProgressBar* ProgressBar1;
    QLabel* lblPercent; // computed, never shown
    QPushButton* btnOK;
    QPushButton* btnCancel;
    TDownload* Download1;
    QTimer* tmrStart;

    const QString& RemoteUrl() const { return FRemoteURL; }

public slots:
    void reject() override;

private:
    void StartTimer();
    void Download1Downloading(quint64 AProgress, quint64 AProgressMax);

    QString FRemoteURL;
    QString FLocalFilePath;
    bool FCloseAsked = false;
};
