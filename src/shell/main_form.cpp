/*
 * Carries the main window from construction through its first activation to its teardown. The
 * constructor builds the layout, picks the kitlet configuration and creates the global objects and
 * frames, but leaves the database closed. The first show or activation queues Sub_DoFirstActivate,
 * which opens the database, logs in and brings up the first page. IsStartupSuccess ties the phases
 * together: while it is false no size is saved, no closing backup runs and no options are written
 * at the end. Pages are freed before the database is switched or the global objects go.
 */
#include "shell/main_form.h"

#include "appcore/global_objects.h"
#include "appcore/shell_hooks.h"
#include "shell/frames/frame_status_bar.h"
#include "shell/frames/frame_tabs.h"
#include "shell/menus/main_menu.h"
#include "shell/page_host.h"
#include "shell/program_objects.h"
#include "shell/right_timer.h"
#include "shell/shell.h"
#include "shell/startup_database.h"
#include "shell/web/frame_top_web.h"
#include "shell/window_slot.h"
#include "util/clock.h"
#include "util/number_text.h"
#include "util/startup_trace.h"
#include "widgets/class_registry.h"
#include "widgets/font_substitute.h"
#include "widgets/frame_factory.h"
#include "widgets/main_form_instance.h"
#include "widgets/procedure.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#ifndef KITLET_VERSION_TEXT
// Stands in when the build defines no version; the release folder check uses it as both the build
// and the product version.
#define KITLET_VERSION_TEXT "0.0.0"
#endif

namespace {

int RoundHalfEven(double AValue)
{
    // 2.5 becomes 2 and 3.5 becomes 4.
    return int(std::nearbyint(AValue)); // the default rounding mode: halves to even
}

QString FirstDigits(QString S)
{
    S.remove(QLatin1Char('.'));
    S.remove(QLatin1Char('_'));
    return S.left(3);
}

} // namespace

TMainForm::TMainForm(QWidget* AParent) : QMainWindow(AParent)
{
    setObjectName(QStringLiteral("MainForm"));
    FIsFirstActive = true;
    // Set to true just on the constructor's last line, so the early returns below leave a window
    // that never runs its first activation.
    IsStartupSuccess = false;
    setFont(QFont(TxFontSubstitute::SongTi(), 9));
    TShellClasses::RegisterAll();
    // Creates the panels and the page area that the rest of the constructor and the frames are put
    // into, so it precedes them.
    BuildLayout();
    TxStartupTrace::Mark("main window layout");
    resize(812, 591);
    setMinimumSize(500, 500);
    // (The random generator of Qt seeds itself.)
    PlaceOnWorkArea();

    KitletConfigList = new TKitletConfigList();
    KitletConfigList->LoadFromRes();
    CurrentKitletConfig = KitletConfigList->Find_ByAppID(TKitletUtils::GetAppID_ByComplier());
    TxStartupTrace::Mark("kitlet configuration");
    if (CurrentKitletConfig == nullptr)
        return; // the embedded configuration is part of the program; not expected

    // An installed program's first start makes its data folder; should that
    // fail, opening the database says so.
    TApp::EnsureDataDir();
    // Needs CurrentKitletConfig, and creates the Options, App and MainFormInstance objects used
    // from here on.
    CreateGlobalObjects();
    Options->LoadFromIni();
    TxStartupTrace::Mark("program-wide objects and options");

    MainFormInstance->Form = this;
    MainFormInstance->LayoutLeft = layoutLeft;
    MainFormInstance->pnlBack = pnlBack;
    MainFormInstance->SplitterLeft = SplitterLeft;
    MainFormInstance->MdiArea = MdiArea;
    TPageHost::Install();
    TLayoutUtils::SetToolBarAsMaster(pnlBack);

    // The menu bar takes space only once the main-menu module has filled it.
    if (MainMenu->MenuBar && !MainMenu->MenuBar->actions().isEmpty()) {
        setMenuBar(MainMenu->MenuBar);
        MainMenu->MenuBar = nullptr; // the window owns it now
    }

    // The database is opened once the window is on the screen (see
    // Sub_DoFirstActivate): loading its engine takes most of the start-up.
    // With a shared database chosen no local file is made unless the user
    // turns to it.
    TDatabaseServer shared;
    // Without UseFdb nothing is checked, and with a chosen server the local checks are skipped.
    // Otherwise both the portable data check and the database file must succeed, or the start ends
    // here.
    if (CurrentKitletConfig->UseFdb && !TStartupDatabase::ChosenServer(shared) &&
        (!TStartupDatabase::CheckPortableData() ||
         !TStartupDatabase::EnsureDatabaseFile(App->fdbFilePath)))
        return;
    // The hook captures this window, so FormDestroy clears it before anything else.
    TShellHooks::Get().SwitchDatabase = [this](const TDatabaseServer& ATarget) {
        return SwitchDatabase(ATarget);
    };

    CreateFrames();
    TxStartupTrace::Mark("frames");
    setWindowTitle(QStringLiteral("%1 V%2  墨桐网址：%3 ")
                       .arg(CurrentKitletConfig->GetSoftwareNameWithDot(),
                            CurrentKitletConfig->Version, VendorInfo->GetCompanyWebsiteNoSlash()));
    // (No browser emulation setting exists on this platform.)
    ApplyKitletSizes();
    TxStartupTrace::Mark("window sized");
    IsStartupSuccess = true;
}

TMainForm::~TMainForm()
{
    // Taken off first, so that no key event passes through eventFilter while FormDestroy frees the
    // pages and the frames' data.
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TMainForm::BuildLayout()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("layoutClient"));
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    layoutTopWeb = TLayoutUtils::NewPanel(central, "layoutTopWeb");
    layoutTopWeb->setFixedHeight(65);
    layoutTopWeb->setProperty("Align", int(TAlign::alTop));
    layoutTopWeb->setAutoFillBackground(true);
    QPalette pal = layoutTopWeb->palette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFB));
    layoutTopWeb->setPalette(pal);
    new QVBoxLayout(layoutTopWeb);
    layoutTopWeb->layout()->setContentsMargins(0, 0, 0, 0);

    layoutTabs = TLayoutUtils::NewPanel(central, "layoutTabs");
    layoutTabs->setFixedHeight(28);
    layoutTabs->setProperty("Align", int(TAlign::alTop));
    new QVBoxLayout(layoutTabs);
    layoutTabs->layout()->setContentsMargins(0, 0, 0, 0);

    SplitterLeft = new QSplitter(Qt::Horizontal, central);
    SplitterLeft->setObjectName(QStringLiteral("SplitterLeft"));
    SplitterLeft->setHandleWidth(4);
    SplitterLeft->setChildrenCollapsible(false);
    SplitterLeft->setOpaqueResize(true);
    SplitterLeft->setProperty("Align", int(TAlign::alClient));

    layoutLeft = TLayoutUtils::NewPanel(SplitterLeft, "layoutLeft");
    layoutLeft->setMinimumWidth(130);
    auto* left = new QVBoxLayout(layoutLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    pnlBack = TLayoutUtils::NewPanel(layoutLeft, "pnlBack");
    pnlBack->setFixedHeight(41);
    pnlBack->setProperty("Align", int(TAlign::alTop));
    new QHBoxLayout(pnlBack);
    left->addWidget(pnlBack);
    // An empty tool bar would be a blank band between the tabs and the tree;
    // it shows once something is put into it.
    pnlBack->hide();
    // Lets eventFilter see children come and go, which decides whether the panel shows.
    pnlBack->installEventFilter(this);

    MdiArea = new QMdiArea(SplitterLeft);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setViewMode(QMdiArea::SubWindowView);
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page area has the pages' colour, also while no page is shown yet.
    MdiArea->setBackground(MdiArea->palette().window());
    // The page host cycles its pages on Ctrl+Tab by itself, behind the tab
    // bar's back; the key is taken before it (see eventFilter) and moves the
    // tab instead. An application filter runs ahead of the host's own.
    qApp->installEventFilter(this);
    SplitterLeft->addWidget(layoutLeft);
    SplitterLeft->addWidget(MdiArea);
    SplitterLeft->setStretchFactor(0, 0);
    SplitterLeft->setStretchFactor(1, 1);
    // 145 and 667 add up to 812, the width the constructor gives the window. The stretch factors
    // above give later growth to the page area.
    SplitterLeft->setSizes({145, 667});
    layoutLeft->hide();
    // Handle 1 is the one between the two widgets. It is hidden with the left panel so that no
    // grip remains at the edge.
    SplitterLeft->handle(1)->hide();

    v->addWidget(layoutTopWeb);
    v->addWidget(layoutTabs);
    v->addWidget(SplitterLeft, 1);
    setCentralWidget(central);

    RightTimer1 = new TRightTimer(this);
    RightTimer1->setObjectName(QStringLiteral("RightTimer1"));
    RightTimer1->SetIntervalMinutes(60);
    RightTimer1->SetEnabled(true);
    connect(RightTimer1, &TRightTimer::OnRightTimer, this, &TMainForm::RightTimer1RightTimer);

    tmrDeleteUpdateTempFiles = new QTimer(this);
    tmrDeleteUpdateTempFiles->setObjectName(QStringLiteral("tmrDeleteUpdateTempFiles"));
    tmrDeleteUpdateTempFiles->setInterval(500);
    connect(tmrDeleteUpdateTempFiles, &QTimer::timeout, this,
            &TMainForm::tmrDeleteUpdateTempFilesTimer);
    // Runs from now on every half second, until the slot finds no hook or the hook stops the timer
    // it is handed.
    tmrDeleteUpdateTempFiles->start();

    // Just connected here; Sub_DoFirstActivate starts it.
    TimerCheckNewVersion = new QTimer(this);
    TimerCheckNewVersion->setObjectName(QStringLiteral("TimerCheckNewVersion"));
    connect(TimerCheckNewVersion, &QTimer::timeout, this, &TMainForm::TimerCheckNewVersionTimer);
}

void TMainForm::CreateFrames()
{
    frmTopWeb = TFrameFactory::CreateAndShow<TFrameTopWeb>(layoutTopWeb, TAlign::alClient);
    frmTabs = TFrameFactory::CreateAndShow<TFrameTabs>(layoutTabs, TAlign::alClient);
    FrameTabs = frmTabs;
    // A row without tabs would be an empty 28 pixel band.
    layoutTabs->setVisible(frmTabs && frmTabs->GetTabCount() > 0);

    frmStatusBar = TFrameFactory::CreateAndShow<TFrameStatusBar>(centralWidget(), TAlign::alBottom);
    FrameStatusBar = frmStatusBar;
    if (frmStatusBar) {
        // "none" in any letter case hides the bar; other text, empty included, goes to
        // AddStatusPanels.
        const QString widths = CurrentKitletConfig->StatusBarWidths;
        if (widths.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            frmStatusBar->hide();
        else
            frmStatusBar->AddStatusPanels(widths);
    }
}

QSize TMainForm::WorkArea() const
{
    // Just the size is taken, not the area's origin, so positions in this class are reckoned from
    // 0, 0. Without a screen, 1024 by 768 is assumed.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().size() : QSize(1024, 768);
}

QPoint TMainForm::CenteredPosition(const QSize& AWorkArea, const QSize& AWindow)
{
    // Centred across, but above the middle: on a 1920 by 1040 area an 812 by 591 window goes to x
    // = 554 and y = 180 (0.4 * 449 = 179.6). A window larger than the area gets negative values,
    // which FitOnWorkArea later raises to 0.
    return QPoint(RoundHalfEven(0.5 * (AWorkArea.width() - AWindow.width())),
                  RoundHalfEven(0.4 * (AWorkArea.height() - AWindow.height())));
}

void TMainForm::PlaceOnWorkArea()
{
    const QSize area = parentWidget() ? parentWidget()->size() : WorkArea();
    move(CenteredPosition(area, size()));
}

// Turns the configured texts into a minimum size and bounds. Width and height must both exceed
// 400, so 400 by 600 is refused. A refused or empty minimum leaves AMinimum invalid, which tells
// the caller to keep its own. An accepted default size keeps the current top left corner.
void TMainForm::KitletSizes(const QString& AMinSize, const QString& ADefaultSize,
                            const QSize& AWorkArea, const QRect& ACurrent, QSize& AMinimum,
                            QRect& ABounds)
{
    int w = 0;
    int h = 0;
    AMinimum = QSize();
    if (!AMinSize.isEmpty()) {
        TxMathString::GetWidthHeight(AMinSize, w, h);
        if (w > 400 && h > 400)
            AMinimum = QSize(w, h);
    }
    const QString def = ADefaultSize.trimmed();
    if (!def.isEmpty() && def.compare(QLatin1String("Tile"), Qt::CaseInsensitive) != 0 &&
        def.compare(QLatin1String("Tiled"), Qt::CaseInsensitive) != 0) {
        // Cleared so that numbers read from AMinSize are not taken for the default size.
        w = h = 0;
        TxMathString::GetWidthHeight(def, w, h);
        if (w > 400 && h > 400) {
            ABounds = QRect(ACurrent.topLeft(), QSize(w, h));
            return;
        }
    }
    // Reached for an empty, tiled or refused default: the work area less 5 pixels on each side, so
    // 1920 by 1040 gives 1910 by 1030.
    ABounds = QRect(5, 5, AWorkArea.width() - 10, AWorkArea.height() - 10);
}

// Later steps override earlier ones: configured minimum, configured size, centring, saved bounds,
// then the fit to the work area. The fit comes after the saved bounds because these may stem from
// a larger screen.
void TMainForm::ApplyKitletSizes()
{
    const QSize work = WorkArea();
    QSize minimum;
    QRect bounds;
    KitletSizes(CurrentKitletConfig->MinSize, CurrentKitletConfig->DefaultSize, work,
                QRect(pos(), size()), minimum, bounds);
    if (minimum.isValid())
        setMinimumSize(minimum);
    resize(bounds.size());
    move(bounds.topLeft());

    // Replaces the position just set, so of the configured bounds the size is what lasts.
    PlaceOnWorkArea();
    if (Options->MainFormPosition->HasSavedSize()) {
        QRect saved;
        bool maximize = false;
        if (Options->MainFormPosition->RestoreMainFormPosition(work, saved, maximize)) {
            move(saved.topLeft());
            resize(saved.size());
        }
        // Tested apart from the restored bounds, so a window can be maximized even when no usable
        // bounds came back.
        if (maximize)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    const QRect fitted = FitOnWorkArea(QRect(pos(), size()), work, minimumSize());
    resize(fitted.size());
    move(fitted.topLeft());
    // The configured and saved sizes are the framed window's.
    FWantedFrameSize = size();
    if (!(windowState() & Qt::WindowMaximized))
        StepAsideFromOtherCopies(work);
}

QRect TMainForm::FitOnWorkArea(const QRect& AFrame, const QSize& AWorkArea, const QSize& AMinimum)
{
    // The minimum is applied last and wins over the work area: a 900 pixel minimum on an 800 pixel
    // area stays 900 wide, and the position is then held at 0 so the top left corner remains
    // reachable. On a 1920 area, an 812 wide window at 1300 moves to 1108.
    const QSize size = AFrame.size().boundedTo(AWorkArea).expandedTo(AMinimum);
    return QRect(QPoint(qMax(0, qMin(AFrame.left(), AWorkArea.width() - size.width())),
                        qMax(0, qMin(AFrame.top(), AWorkArea.height() - size.height()))),
                 size);
}

void TMainForm::StepAsideFromOtherCopies(const QSize& AWorkArea)
{
    // Kept in a member, so the slot object lives on after this call. A null offset from it leaves
    // the window where it is.
    FWindowSlot = std::make_unique<TxWindowSlot>(TApp::GetDataDirWithSlant());
    const QPoint offset = TxWindowSlot::Offset(FWindowSlot->Take());
    if (offset.isNull())
        return;
    // Still inside the work area where it fits.
    const int x = qMax(0, qMin(pos().x() + offset.x(), AWorkArea.width() - width()));
    const int y = qMax(0, qMin(pos().y() + offset.y(), AWorkArea.height() - height()));
    move(x, y);
}

QRect TMainForm::FrameBounds() const
{
    // Position and size both include the frame, matching how ApplyKitletSizes reads the saved size
    // back.
    return QRect(pos(), frameGeometry().size());
}

// Shrinks the client area so that the framed window has the size asked for: 812 by 591 with a
// frame adding 10 and 38 needs a client of 802 by 553. While the window is maximized or has no
// frame the wish stays pending for a later event.
void TMainForm::FitFrameToWantedSize()
{
    if (!FWantedFrameSize.isValid() || isMaximized() || isFullScreen())
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.isNull())
        return; // not framed (yet)
    const QSize client = FWantedFrameSize - frame;
    // Cleared before resizing, because the resize event comes back through event() and would start
    // another fit.
    FWantedFrameSize = QSize();
    if (client != size())
        resize(client);
}

bool TMainForm::event(QEvent* AEvent)
{
    const QEvent::Type type = AEvent->type();
    if (type == QEvent::Paint && TxStartupTrace::Enabled()) {
        const bool result = QMainWindow::event(AEvent);
        // Counts the marks made: 1 after the first paint, 2 once a page was there too. One paint
        // can make both marks when the page already exists.
        static int painted = 0;
        if (painted == 0) {
            painted = 1;
            TxStartupTrace::Mark("main window first painted");
        }
        if (painted == 1 && !MdiArea->subWindowList().isEmpty()) {
            painted = 2;
            TxStartupTrace::Mark("main window painted with its page");
        }
        return result;
    }
    // The frame appears some time after showing, announced by a move.
    if ((type == QEvent::Move || type == QEvent::Resize) && FWantedFrameSize.isValid()) {
        const bool result = QMainWindow::event(AEvent);
        // After the deadline a move or resize is taken as the user's own and no longer corrected.
        if (isVisible() && !FFitFrameUntil.hasExpired())
            FitFrameToWantedSize();
        return result;
    }
    // Only showing and activation matter here; other events (a deferred
    // delete among them) go straight to the base, after which this object may
    // be gone.
    if (AEvent->type() != QEvent::WindowActivate && AEvent->type() != QEvent::Show)
        return QMainWindow::event(AEvent);
    const bool result = QMainWindow::event(AEvent);
    if (type == QEvent::Show && FWantedFrameSize.isValid()) {
        // The deadline stands at forever until the first show sets it to three seconds; later
        // shows do not renew it.
        if (FFitFrameUntil.isForever())
            FFitFrameUntil.setRemainingTime(3000);
        FitFrameToWantedSize();
    }
    // A display without a window manager never activates the window, so the
    // first show counts as the first activation too.
    if (FIsFirstActive && IsStartupSuccess &&
        (AEvent->type() == QEvent::WindowActivate || AEvent->type() == QEvent::Show)) {
        // Queued so that the show event finishes first. Show and activation may both queue this
        // before either runs, so the flag is tested again inside, and it is cleared before the
        // call because Sub_DoFirstActivate processes events itself. A window hidden meanwhile
        // keeps the flag for its next show.
        QTimer::singleShot(0, this, [this]() {
            if (FIsFirstActive && isVisible()) {
                FIsFirstActive = false;
                Sub_DoFirstActivate();
            }
        });
    }
    return result;
}

bool TMainForm::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == pnlBack &&
        (AEvent->type() == QEvent::ChildAdded || AEvent->type() == QEvent::ChildRemoved)) {
        // Queued because Qt reports an added child while it is still being constructed.
        QTimer::singleShot(0, this, [this]() {
            // Asks isHidden rather than isVisible: children of a hidden panel are never visible,
            // so the panel could not come back.
            bool used = false;
            for (const QWidget* w : pnlBack->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                used = used || !w->isHidden();
            pnlBack->setVisible(used);
        });
        return QMainWindow::eventFilter(AWatched, AEvent);
    }
    if (AEvent->type() != QEvent::KeyPress || frmTabs == nullptr)
        return QMainWindow::eventFilter(AWatched, AEvent);
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    // The receiver is looked at only for Ctrl+Tab: the browser sends other
    // keys to its windows while they are being destroyed.
    if (!tab || !(key->modifiers() & Qt::ControlModifier))
        return QMainWindow::eventFilter(AWatched, AEvent);
    // An application filter sees the events of other windows too; comparing the window leaves
    // Ctrl+Tab in dialogs to them.
    const auto* w = qobject_cast<QWidget*>(AWatched);
    if (w == nullptr || w->window() != this)
        return QMainWindow::eventFilter(AWatched, AEvent);
    // Shift+Tab usually arrives as Backtab, but Tab with the Shift modifier is accepted as well.
    const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    frmTabs->SelectNeighbourTab(back ? -1 : 1);
    // Swallows the key, so the page host does not also switch its page.
    return true;
}

void TMainForm::Sub_DoFirstActivate()
{
    // The tree and the preselected tab come before the database, so that the window looks complete
    // during the slow part.
    Shell->Sub_CreateLeftFrame();
    TxStartupTrace::Mark("left tree");
    if (frmTabs && frmTabs->GetTabCount() > 0)
        frmTabs->PreselectTab(FirstTabModuleID());
    if (!OpenDatabaseAndLogIn()) {
        // The run ends as if the window had never been shown: nothing is
        // backed up or recorded, and the program ends with status 1.
        IsStartupSuccess = false;
        close();
        return;
    }
    if (frmTabs && frmTabs->GetTabCount() > 0)
        ChooseFirstTab();
    else
        OpenStartForm();
    TxStartupTrace::Mark("first page");

    // Pending layout and paint work is handled with painting off, then shown in one repaint, which
    // avoids visible intermediate states.
    setUpdatesEnabled(false);
    QCoreApplication::processEvents();
    setUpdatesEnabled(true);
    repaint();

    CheckReleaseFolderVersion();
    TimerCheckNewVersion->start(2000);
}

// Returns false when the database does not open or the login fails. Without UseFdb it goes
// straight to the global variants, which are created before the login in both cases.
bool TMainForm::OpenDatabaseAndLogIn()
{
    if (CurrentKitletConfig->UseFdb) {
        // Painted now, so the window shows its tabs and tree while the engine loads.
        if (QWindow* w = windowHandle()) {
            // A repaint before the window is exposed would show nothing, so events are processed
            // in slices of up to 20 ms, for about one second at most. After that the start goes on
            // regardless.
            QElapsedTimer waited;
            waited.start();
            while (!w->isExposed() && waited.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        repaint();
        if (!TStartupDatabase::OpenDatabase(App->fdbFilePath))
            return false;
        TxStartupTrace::Mark("database opened");
    }
    Shell->Sub_CreateGlobalVariants();
    return Shell->Sub_Login();
}

// Needs frmTabs. Launch counts up to 2 take the module of tab index 1, or 0 if there is none.
// Counts 10, 20, 30 and so on give 801. Otherwise the last used module is taken if it still has a
// tab, else 801: a count of 12 returns to the last module.
int TMainForm::FirstTabModuleID() const
{
    const int launchCount = Options->Main->LaunchCount;
    if (launchCount <= 2) {
        const TTabModule* m = frmTabs->ModuleOfTab(1);
        return m ? m->ModuleID : 0;
    }
    if (launchCount >= 10 && launchCount % 10 == 0)
        return 801;
    const int last = Options->Main->LastModuleID;
    return frmTabs->IsExistModuleID(last) ? last : 801;
}

void TMainForm::ChooseFirstTab()
{
    if (Options->Main->LaunchCount <= 2)
        frmTabs->SetActiveTabModuleID_FirstBusinessTab();
    else
        frmTabs->SetActiveTabModuleID(FirstTabModuleID());
}

// Used when there are no tabs to choose from. An empty or unknown class name gives a message and
// leaves the page area as it is.
void TMainForm::OpenStartForm()
{
    const QString name = CurrentKitletConfig->StartForm.trimmed();
    const QString caption = CurrentKitletConfig->SectionName;
    if (name.isEmpty()) {
        TProcedure::MsgBox(this, QStringLiteral("StartForm=空，请配置"), caption, 16);
        return;
    }
    if (const QMetaObject* cls = TClassRegistry::FindClassOrT(name))
        TProcedure::ShowMdiChildForm(cls);
    else
        TProcedure::MsgBox(this, QStringLiteral("StartForm=%1，找不到匹配的窗口类").arg(name),
                           caption, 16);
}

// Returns an empty text when there is nothing to report. It checks just programs under
// /Version/Bin whose name starts with Kitlets_, the kitlet's ID name and an underscore; elsewhere
// the name need not carry a version.
QString TMainForm::ReleaseVersionMismatch(const QString& AExePath, const QString& AAppIDName,
                                          const QString& AVersion, const QString& ABuildVersion,
                                          const QString& AProductVersion)
{
    QString path = AExePath;
    // Brings both path styles to forward slashes, which the folder test below expects.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString fileName = QFileInfo(path).fileName();
    const QString prefix = QStringLiteral("Kitlets_%1_").arg(AAppIDName);
    if (!path.contains(QLatin1String("/Version/Bin"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String("/Kitlets_Test.exe"), Qt::CaseInsensitive) ||
        !fileName.startsWith(prefix, Qt::CaseInsensitive))
        return QString();
    QString rest = fileName.mid(prefix.size());
    const qsizetype dot = rest.lastIndexOf(QLatin1String(".exe"), -1, Qt::CaseInsensitive);
    if (dot >= 0)
        rest = rest.left(dot);
    const QString fileDigits = FirstDigits(rest);
    const QString v = FirstDigits(AVersion);
    const QString b = FirstDigits(ABuildVersion);
    const QString p = FirstDigits(AProductVersion);
    if (fileDigits == v && fileDigits == b && fileDigits == p)
        return QString();
    // The values go in through one arg call, so a percent sign with a digit in a file name is not
    // taken for another placeholder.
    return QStringLiteral("版本号不一致，请修正。#13#10#13#10"
                          "文件名 ：%1  --- %2#13#10"
                          "版本号 ：%3  --- %4#13#10"
                          "Build  ：%5  --- %6#13#10"
                          "Product：%7  --- %8")
        .arg(fileDigits, fileName, v, AVersion, b, ABuildVersion, p, AProductVersion);
}

void TMainForm::CheckReleaseFolderVersion()
{
    const QString text = ReleaseVersionMismatch(
        QCoreApplication::applicationFilePath(), CurrentKitletConfig->GetAppID_AppName(),
        CurrentKitletConfig->Version, QStringLiteral(KITLET_VERSION_TEXT),
        QStringLiteral(KITLET_VERSION_TEXT));
    if (!text.isEmpty())
        TProcedure::MsgBox(this, text, QStringLiteral("版本号不一致"), 48);
}

void TMainForm::RightTimer1RightTimer(const QDateTime& AMoment)
{
    // The configuration is tested because BuildLayout starts this timer before one is loaded.
    // Backups are tried when the reported moment falls in hour 8, 12, 16 or 20.
    const int hour = AMoment.time().hour();
    if (CurrentKitletConfig && CurrentKitletConfig->UseFdb &&
        (hour == 8 || hour == 12 || hour == 16 || hour == 20) &&
        TShellHooks::Get().TryBackup_OnTimer)
        TShellHooks::Get().TryBackup_OnTimer(AMoment);
}

void TMainForm::tmrDeleteUpdateTempFilesTimer()
{
    if (TShellHooks::Get().DeleteUpdateDir_WithTimer)
        TShellHooks::Get().DeleteUpdateDir_WithTimer(tmrDeleteUpdateTempFiles);
    else
        tmrDeleteUpdateTempFiles->stop(); // nothing here cleans up; stop polling
}

void TMainForm::TimerCheckNewVersionTimer()
{
    // Makes the repeating timer fire once; stopped before the hook so that a long-running check is
    // not started again inside itself.
    TimerCheckNewVersion->stop();
    if (TShellHooks::Get().UpdateAuto)
        TShellHooks::Get().UpdateAuto();
}

void TMainForm::resizeEvent(QResizeEvent* AEvent)
{
    QMainWindow::resizeEvent(AEvent);
    // The start-up flag keeps the sizes set during construction from overwriting the saved one.
    if (isVisible() && IsStartupSuccess && Options)
        Options->MainFormPosition->SaveMainFormSize(FrameBounds(), isMaximized());
}

void TMainForm::closeEvent(QCloseEvent* AEvent)
{
    // A close that comes while a backup copies (a log-out, the window's close
    // box) waits for it: the closing backup must not start inside it.
    const QPointer<TMainForm> self(this);
    // A true result means a backup is running and the callback will close the window later, so
    // this close is refused. The callback holds a guarded pointer, as the window may be gone by
    // then.
    if (IsStartupSuccess && TShellHooks::Get().WhenBackupsIdle &&
        TShellHooks::Get().WhenBackupsIdle([self] {
            if (self)
                self->close();
        })) {
        AEvent->ignore();
        return;
    }
    // After a failed start the window closes without a backup and without saving its size.
    if (IsStartupSuccess) {
        // The new backup is attempted before expired ones are deleted.
        if (CurrentKitletConfig->UseFdb) {
            if (TShellHooks::Get().TryBackup_OnExit)
                TShellHooks::Get().TryBackup_OnExit();
            if (TShellHooks::Get().TryDeleteExpiredBakFiles)
                TShellHooks::Get().TryDeleteExpiredBakFiles();
        }
        Options->MainFormPosition->SaveMainFormSize(FrameBounds(), isMaximized());
    }
    AEvent->accept();
}

void TMainForm::FreePages()
{
    setUpdatesEnabled(false);
    // Works on a copy of the list, since deleting pages changes the area's own. The newest page
    // goes first, and a page is deleted before the subwindow around it.
    const QList<QMdiSubWindow*> pages = MdiArea->subWindowList(QMdiArea::CreationOrder);
    for (qsizetype i = pages.size() - 1; i >= 0; --i) {
        QMdiSubWindow* sub = pages.at(i);
        delete sub->widget();
        delete sub;
    }
    setUpdatesEnabled(true);
}

bool TMainForm::SwitchDatabase(const TDatabaseServer& ATarget)
{
    if (TStartupDatabase::IsCurrent(ATarget, App->fdbFilePath))
        return true;
    // Read before the pages go, to return to the same module afterwards; 0 stands for none.
    const int module = frmTabs ? frmTabs->GetActiveTabModuleID() : 0;
    // Pages save their input while being freed, so this must happen while the old database is
    // still open.
    FreePages();
    const bool switched = TStartupDatabase::SwitchTo(ATarget, App->fdbFilePath);
    // A page is opened again whether or not the switch succeeded, so the window is not left empty;
    // the result still tells the caller which it was.
    if (frmTabs && frmTabs->GetTabCount() > 0 && module != 0)
        frmTabs->SetActiveTabModuleID(module);
    else if (frmTabs && frmTabs->GetTabCount() > 0)
        ChooseFirstTab();
    else
        OpenStartForm();
    return switched;
}

void TMainForm::FormDestroy()
{
    TShellHooks::Get().SwitchDatabase = nullptr;
    // Pages save their last input while they are freed, so this comes first,
    // while the database is still open.
    FreePages();
    // Changes of the tab control during teardown no longer reach the frame, which could otherwise
    // open a page again.
    if (frmTabs)
        frmTabs->TabControl1->disconnect(frmTabs);

    if (IsStartupSuccess) {
        Options->Main->TerminatedDateTime = TClock::Now();
        // Raised just at the end of a successful run, so FirstTabModuleID sees the number of
        // completed runs, not the current one.
        Options->Main->LaunchCount += 1;
        if (!Options->SaveToIni())
            TProcedure::MsgBox(this,
                               QStringLiteral("设置无法保存，下列文件不能写入：#13#10%1")
                                   .arg(QDir::toNativeSeparators(Options->IniFilePath())),
                               QStringLiteral("保存设置失败"), 48);
    }
    // Last, because the pages and the saving above still use the database, Options and the
    // configuration.
    FreeGlobalObjects();
}
