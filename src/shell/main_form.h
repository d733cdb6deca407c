#pragma once
// The main window. From the top: the banner panel, the tab bar, then the left
// panel (command tree) beside the page area, where page forms are shown
// maximised; the status bar at the bottom.
//
// Construction is the start-up of the program: the kitlet configuration, the
// program-wide objects, the options, data.fdb written when missing, the
// frames, the caption and the window's size. When any of it fails
// IsStartupSuccess stays false, the window is never shown and the program
// ends. The first activation builds the command tree, marks the first tab,
// opens the database (the window is on the screen by then, since loading the
// engine takes most of the start-up; when it fails the window closes and the
// run ends as if it had not shown) and selects the first tab; closing backs up the
// database and records the window; destruction closes the pages, counts the
// run, writes the options and frees the program-wide objects.

#include <QDateTime>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <memory>

class QFrame;
class QMdiArea;
class QSplitter;
class QTimer;
class TFrameStatusBar;
class TFrameTopWeb;
class TFrameTabs;
class TRightTimer;
class TxWindowSlot;
struct TDatabaseServer;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget* AParent = nullptr);
    ~TMainForm() override;

    bool IsStartupSuccess = false;
    bool FIsFirstActive = true;

    QFrame* layoutTopWeb;
    QFrame* layoutTabs;
    QFrame* layoutLeft;
    QFrame* pnlBack;
    QSplitter* SplitterLeft;
    QMdiArea* MdiArea;
    TFrameTopWeb* frmTopWeb = nullptr;
    TFrameTabs* frmTabs = nullptr;
    TFrameStatusBar* frmStatusBar = nullptr;

    TRightTimer* RightTimer1;
    QTimer* tmrDeleteUpdateTempFiles;
    QTimer* TimerCheckNewVersion;

    void Sub_DoFirstActivate();
    // Leaves the program's database for ATarget (an empty Host: the local
    // file): the pages store their inputs in the old one and are opened
    // again on the new one. False (the old database kept) when ATarget
    // cannot be used; the user has been told why.
    bool SwitchDatabase(const TDatabaseServer& ATarget);

    // Where a window of that size sits on a work area of that size:
    // horizontally centred, at 40 % of the free height (halves to even).
    static QPoint CenteredPosition(const QSize& AWorkArea, const QSize& AWindow);
    // The kitlet's sizes on a work area: the minimum size (empty when the
    // configuration gives none above 400 by 400) and the window's bounds
    // before centring (ACurrent when only the position changes).
    static void KitletSizes(const QString& AMinSize, const QString& ADefaultSize,
                            const QSize& AWorkArea, const QRect& ACurrent, QSize& AMinimum,
                            QRect& ABounds);
    // A frame moved and shrunk into a work area of that size, so that its
    // title bar stays in reach on a small screen or at a large scale; the
    // minimum size still wins, and then the top-left corner is kept inside.
    static QRect FitOnWorkArea(const QRect& AFrame, const QSize& AWorkArea, const QSize& AMinimum);
    // The warning text of the release-folder version check, or empty.
    static QString ReleaseVersionMismatch(const QString& AExePath, const QString& AAppIDName,
                                          const QString& AVersion, const QString& ABuildVersion,
                                          const QString& AProductVersion);

protected:
    bool event(QEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private slots:
    void RightTimer1RightTimer(const QDateTime& AMoment);
    void tmrDeleteUpdateTempFilesTimer();
    void TimerCheckNewVersionTimer();

private:
    void BuildLayout();
    void CreateFrames();
    void ApplyKitletSizes();
    void PlaceOnWorkArea();
    void ChooseFirstTab();
    // The module of the tab the first activation selects.
    int FirstTabModuleID() const;
    // Opens the database (the window painted first), then the kitlet's
    // global variants and log-in; false when the run cannot go on.
    bool OpenDatabaseAndLogIn();
    void OpenStartForm();
    void CheckReleaseFolderVersion();
    QSize WorkArea() const;
    void FormDestroy();
    // Frees every page, the last created first; pages store their inputs
    // while they are freed, so the database must still be open.
    void FreePages();
    // The window's bounds as the options keep them: frame position and size.
    QRect FrameBounds() const;
    // Sizes set before showing apply to the client area; once the window
    // manager has framed the window the client area is fitted so that the
    // frame has the wanted size. Stops after the first fit, or a while after
    // showing when no frame appears (no window manager).
    void FitFrameToWantedSize();
    QSize FWantedFrameSize;
    // Moves the window off another copy's window at the same place.
    void StepAsideFromOtherCopies(const QSize& AWorkArea);
    std::unique_ptr<TxWindowSlot> FWindowSlot;
    QDeadlineTimer FFitFrameUntil{QDeadlineTimer::Forever}; // until first shown
};
