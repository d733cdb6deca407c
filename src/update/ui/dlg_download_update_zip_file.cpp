/*
 * Runs one archive download inside a modal dialog and turns its outcome into OK or Cancel.
 * ShowDownloadDialog stores the address and path through Init, then exec shows the window and the
 * first timer tick that finds it visible enters StartTimer. That method stays on the stack for the
 * whole transfer, because TDownload waits in a local event loop that still delivers progress
 * signals and the close box. A close request therefore sets FCloseAsked and cancels the transfer;
 * StartTimer sees the flag once Download returns and ends the dialog.
 */
#include "update/ui/dlg_download_update_zip_file.h"

#include "update/update_download.h"
#include "util/url_text.h"
#include "widgets/font_substitute.h"
#include "widgets/procedure.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

TDlgDownloadUpdateZipFile::TDlgDownloadUpdateZipFile(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("DlgDownloadUpdateZipFile"));
    setWindowTitle(QStringLiteral("下载升级包"));
    setWindowFlags(TProcedure::DialogWindowFlags());
    setFixedSize(430, 142);
    QFont f(TxFontSubstitute::SongTi());
    f.setPixelSize(12);
    setFont(f);

    lblDownloading = new QLabel(QStringLiteral("正在下载更新，请稍侯..."), this);
    lblDownloading->setObjectName(QStringLiteral("lblDownloading"));
    lblDownloading->setAccessibleName(QStringLiteral("下载状态"));
    lblDownloading->move(36, 48);
    lblDownloading->adjustSize();

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("下载进度"));
    ProgressBar1->setGeometry(32, 68, 357, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // The paused look: a yellow bar.
    ProgressBar1->setStyleSheet(
        QStringLiteral("QProgressBar{border:1px solid #a0a0a0;background:#e6e6e6;}"
                       "QProgressBar::chunk{background:#d8c000;}"));

    lblPercent = new QLabel(this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    lblPercent->hide();

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->hide();
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->hide();
    // Calls the base class's reject directly, past the override that would turn a running transfer
    // into a cancel request.
    connect(btnCancel, &QPushButton::clicked, this, [this]() { QDialog::reject(); });

    Download1 = new TDownload(this);
    connect(Download1, &TDownload::OnDownloading, this,
            &TDlgDownloadUpdateZipFile::Download1Downloading);

    tmrStart = new QTimer(this);
    tmrStart->setObjectName(QStringLiteral("tmrStart"));
    tmrStart->setInterval(200);
    connect(tmrStart, &QTimer::timeout, this, &TDlgDownloadUpdateZipFile::StartTimer);
    // Starting here, before exec, is fine: StartTimer ignores ticks until the dialog is visible.
    tmrStart->start();

    // Centred across, at two fifths of the free height down.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With a free area of 1920 by 1080 the offsets are (1920 - 430) / 2 = 745 and 938 * 2 / 5
        // = 375.2, rounded to 375.
        const int left = (area.width() - width()) / 2;
        const int top = int(std::nearbyint((area.height() - height()) * 2.0 / 5.0));
        move(area.left() + left, area.top() + top);
    }
}

bool TDlgDownloadUpdateZipFile::Init(const QString& ARemoteZipUrl, const QString& ALocalZipPath)
{
    FRemoteURL = ARemoteZipUrl.trimmed();
    FLocalFilePath = ALocalZipPath.trimmed();
    if (FRemoteURL.isEmpty() || FLocalFilePath.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(FLocalFilePath).absolutePath());
    if (QFileInfo::exists(FLocalFilePath))
        QFile::remove(FLocalFilePath);
    return !QFileInfo::exists(FLocalFilePath);
}

bool TDlgDownloadUpdateZipFile::ShowDownloadDialog(const QString& ARemoteUrl,
                                                   const QString& ALocalPath)
{
    TDlgDownloadUpdateZipFile dlg(QApplication::activeWindow());
    dlg.Init(ARemoteUrl, ALocalPath);
    return dlg.exec() == QDialog::Accepted;
}

void TDlgDownloadUpdateZipFile::reject()
{
    // The close box during the transfer stops it; StartTimer then closes.
    if (Download1->IsRunning()) {
        // Download is still on the call stack here, so the dialog must stay open until it has
        // returned.
        FCloseAsked = true;
        Download1->Cancel();
        return;
    }
    QDialog::reject();
}

void TDlgDownloadUpdateZipFile::StartTimer()
{
    if (!isVisible())
        return;
    // Stopped before the download, whose event loop would otherwise deliver the next tick and
    // start a second transfer inside the first.
    tmrStart->stop();
    if (!FRemoteURL.isEmpty() && !FLocalFilePath.isEmpty())
        FRemoteURL = TxUrl::AddRand(FRemoteURL);
    const bool ok = Download1->Download(FRemoteURL, FLocalFilePath);
    // Tested before the result, so a user who closed the window gets no error box.
    if (FCloseAsked) {
        QFile::remove(FLocalFilePath);
        QDialog::reject();
        return;
    }
    if (ok) {
        ProgressBar1->setValue(ProgressBar1->maximum());
        ProgressBar1->repaint();
        repaint();
        // The full bar stays visible for half a second.
        QEventLoop wait;
        QTimer::singleShot(500, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        // The click on the hidden button runs accept, which ends exec with Accepted.
        btnOK->click();
        return;
    }
    if (!FLocalFilePath.isEmpty())
        QFile::remove(FLocalFilePath);
    // The size limit has its own text, because trying again would not help; other failures share
    // the general one.
    TProcedure::MsgBox(
        this,
        Download1->TooLarge()
            ? QStringLiteral("下载失败！") + Download1->ErrorText()
            : QStringLiteral("下载失败，请检查网络是否连接！或者服务器繁忙，请稍后再试！"),
        QString(), 16);
    btnCancel->click();
}

// An archive of 3221225472 bytes does not fit an int, so it is counted in units of 1024 and the
// maximum becomes 3145728. An unknown size arrives as 0 and gives the range 0 to 0, which
// QProgressBar treats as a busy indicator; the progress then has no maximum to be capped at.
void TDlgDownloadUpdateZipFile::Download1Downloading(quint64 AProgress, quint64 AProgressMax)
{
    // QProgressBar counts in int: scale large archives to kilobytes.
    const quint64 unit = AProgressMax > quint64(INT_MAX) ? 1024 : 1;
    ProgressBar1->setMaximum(int(AProgressMax / unit));
    ProgressBar1->setValue(
        int(qMin(AProgress, AProgressMax == 0 ? AProgress : AProgressMax) / unit));
    // The test also prevents a division by zero. 1536 of 4096 bytes gives 37%, as the fraction is
    // cut off.
    if (AProgressMax > 0)
        lblPercent->setText(QStringLiteral("%1%").arg(AProgress * 100 / AProgressMax));
}
