/*
 * Waits for the old program to end, then replaces its files and starts it again, all driven by one
 * timer. Show_DlgReplaceMaste builds the dialog and runs the application's event loop; the timer
 * ticks count up the waiting time, and the tick that passes the limit does the whole job in one
 * call. TReplaceMaster does the file work, and its steps must run in the order check, replace,
 * start. OnEnd then quits the event loop that Show_DlgReplaceMaste is waiting in.
 */
#include "update/ui/dlg_replace_master.h"

#include "widgets/font_substitute.h"
#include "widgets/procedure.h"
#include "widgets/program_style.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace {

QString ParentDir(const QString& AUpdateDir)
{
    // For "/opt/x/_TempUpdate/" this gives "/opt/x/": absolutePath has no slash at its end, so one
    // is added.
    QDir d(AUpdateDir);
    d.cdUp();
    return d.absolutePath() + QLatin1Char('/');
}

} // namespace

TDlgReplaceMaster::TDlgReplaceMaster(const QString& AUpdateDir, const QString& AMasterExeName,
                                     QWidget* AParent)
    : QDialog(AParent), FReplace(ParentDir(AUpdateDir), AMasterExeName, AUpdateDir)
{
    setObjectName(QStringLiteral("DlgReplaceMaster"));
    setWindowTitle(QStringLiteral("软件升级，请稍候..."));
    setWindowFlags(TProcedure::DialogWindowFlags());
    setFixedSize(423, 150);
    QFont f(TxFontSubstitute::SongTi());
    f.setPixelSize(12);
    setFont(f);

    lblNow = new QLabel(this);
    lblNow->setObjectName(QStringLiteral("lblNow"));
    lblNow->setAccessibleName(QStringLiteral("升级状态"));
    QFont bold = font();
    bold.setBold(true);
    lblNow->setFont(bold);
    lblNow->move(40, 60);
    lblNow->resize(360, 20);

    btnCancel = new QPushButton(QStringLiteral("取消升级"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->hide();
    // The call is virtual and lands in this class's empty reject, so a click would not interrupt
    // the replacement.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With a free area of 1920 by 1080 the offsets are 0.5 * 1497 = 748.5, rounded to 749, and
        // 0.4 * 930 = 372.
        move(area.left() + int(std::lround(0.5 * (area.width() - width()))),
             area.top() + int(std::lround(0.4 * (area.height() - height()))));
    }

    TimerReplace = new QTimer(this);
    TimerReplace->setObjectName(QStringLiteral("TimerReplace"));
    TimerReplace->setInterval(100);
    connect(TimerReplace, &QTimer::timeout, this, &TDlgReplaceMaster::TimerReplaceTimer);
    TimerReplace->start();
    lblNow->setText(QStringLiteral("正在升级，请不要关闭软件..."));

    OnEnd = []() { QCoreApplication::quit(); };
}

int TDlgReplaceMaster::Show_DlgReplaceMaste(const QString& AMasterExeName)
{
    TProcedure::InstallMsgSeam();
    // This step runs before the program's own start-up: Qt's texts in Chinese too.
    TxProgramStyle::InstallTranslations();
    TDlgReplaceMaster dlg(QCoreApplication::applicationDirPath() + QLatin1Char('/'),
                          AMasterExeName);
    // Closing the window does not stop the work that is under way.
    dlg.show();
    return QApplication::exec();
}

void TDlgReplaceMaster::DisplayHint(const QString& AHint, int AWaitTickCount)
{
    lblNow->setText(AHint);
    // Painted at once, so the hint is on the screen before the next step starts. The loop below
    // keeps handling timers and paint events but holds back mouse and keyboard input.
    lblNow->repaint();
    QEventLoop wait;
    QTimer::singleShot(AWaitTickCount, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void TDlgReplaceMaster::TimerReplaceTimer()
{
    if (!isVisible())
        return;
    // Ticks while the window is hidden are not counted. The 40th visible tick reaches 4000 and
    // still waits; the 41st makes 4100 and goes on.
    FTimerTickCount += TimerReplace->interval();
    if (FTimerTickCount <= 4000)
        return;
    // Must come before the first DisplayHint, whose event loop would otherwise deliver further
    // ticks and start the replacement again inside itself.
    TimerReplace->stop();

    DisplayHint(QStringLiteral("正在检测升级包是否完整..."), 200);
    bool replaced = false;
    // No file is replaced unless the check has passed.
    if (FReplace.DoUpdate_01_CheckFiles()) {
        DisplayHint(QStringLiteral("正在替换文件..."), 200);
        replaced = FReplace.DoUpdate_04_ReplaceFiles();
    }
    if (replaced) {
        setWindowTitle(QStringLiteral("升级成功！"));
        DisplayHint(QStringLiteral("恭喜，升级成功！"), 200);
        TProcedure::MsgBox(this, QStringLiteral("恭喜，升级成功！按确定后打开新软件。"), QString(),
                           64);
    }
    // After a failure the old files are in place again: the user gets the
    // old program back instead of nothing.
    FReplace.RunMaster();
    // Comes last, after the master has been started, because the default OnEnd ends this process's
    // event loop.
    if (OnEnd)
        OnEnd();
}
