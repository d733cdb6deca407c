/*
 * Builds a bar of sunken panels and places them by hand, since StatusBar1 has no layout of its
 * own. FPanels is the shared state: its order is the order on screen, and FMainPanelIndex is a
 * position in it. LayoutPanels reads both and runs again when the bar is resized, a panel is added
 * or the main index changes. Apart from that, a timer keeps the clock text current.
 */
#include "shell/frames/frame_status_bar.h"

#include "appcore/copyright.h"
#include "appcore/global_objects.h"
#include "util/clock.h"
#include "util/date_text.h"
#include "util/text_utils.h"
#include "widgets/font_substitute.h"
#include "widgets/link_labels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by the bar, its panels and their contents; the frame itself is 2 higher, for the layout's
// top margin.
constexpr int kBarHeight = 22;

QFrame* NewPanel(QWidget* AParent, int AWidth)
{
    auto* p = new QFrame(AParent);
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Sunken);
    p->resize(AWidth, kBarHeight);
    return p;
}

} // namespace

TFrameStatusBar::TFrameStatusBar(QWidget* AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("FrameStatusBar"));
    QFont f(TxFontSubstitute::SongTi());
    f.setPixelSize(12);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    StatusBar1 = new QFrame(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(kBarHeight);
    // Until FPanels is filled further down, a resize finds nothing to place.
    StatusBar1->installEventFilter(this); // its resize lays the panels out
    layout->addWidget(StatusBar1);
    setFixedHeight(kBarHeight + 2);

    // The link panel: its width is the content's + 6.
    FWebsitePanel = NewPanel(StatusBar1, 250);
    pnlWebsite = new QFrame(FWebsitePanel);
    pnlWebsite->setObjectName(QStringLiteral("pnlWebsite"));
    auto* web = new QHBoxLayout(pnlWebsite);
    web->setContentsMargins(5, 0, 0, 0);
    web->setSpacing(0);
    lblMoreSoftware = new QLabel(QStringLiteral("更多软件，请访问墨桐网站："), pnlWebsite);
    // A link label, so that the keyboard reaches it too; in the bar's font.
    lblWebsite = new TArkLinkLabel(Vendor().GetCompanyWebsiteNoSlash(), pnlWebsite);
    lblWebsite->setObjectName(QStringLiteral("lblWebsite"));
    lblWebsite->setFont(f);
    lblWebsite->Url = lblWebsite->text();
    lblWebsite->UrlAutoOpen = true;
    web->addWidget(lblMoreSoftware);
    web->addWidget(lblWebsite);
    pnlWebsite->adjustSize();
    pnlWebsite->setGeometry(0, 0, pnlWebsite->sizeHint().width(), kBarHeight);
    FWebsitePanel->resize(pnlWebsite->width() + 6, kBarHeight);

    FMiddlePanel = NewPanel(StatusBar1, 500);
    FMiddleLabel = new QLabel(FMiddlePanel);
    FMiddleLabel->setObjectName(QStringLiteral("lblMiddle"));
    // A label's accessible name is its text while no name is set, and
    // changes with it: the reader says what the panel shows.
    FMiddleLabel->setAccessibleDescription(QStringLiteral("状态"));
    FMiddleLabel->setGeometry(4, 0, 500, kBarHeight);

    FDateTimePanel = NewPanel(StatusBar1, 200);
    pnlDateTime = new QFrame(FDateTimePanel);
    pnlDateTime->setObjectName(QStringLiteral("pnlDateTime"));
    auto* clock = new QHBoxLayout(pnlDateTime);
    clock->setContentsMargins(5, 0, 0, 0);
    lblDateTime = new QLabel(QStringLiteral("2019-01-01 12:30 星期一 "), pnlDateTime);
    lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    lblDateTime->setCursor(Qt::PointingHandCursor);
    lblDateTime->setAccessibleDescription(QStringLiteral("日期时间"));
    clock->addWidget(lblDateTime);
    // The width is fixed once from the sample, so the panel does not jump as the time changes. A
    // size hint of 150 gives 170 here and 176 for the panel around it.
    pnlDateTime->setGeometry(0, 0, pnlDateTime->sizeHint().width() + 20, kBarHeight);
    FDateTimePanel->resize(pnlDateTime->width() + 6, kBarHeight);
    // Sized by the sample above; the real time from the start, never the sample.
    Display_CurrentDateTime();

    // Left to right. The default main index 1 is the middle panel, and AddStatusPanel looks up the
    // clock's place in this list.
    FPanels = {FWebsitePanel, FMiddlePanel, FDateTimePanel};

    TimerClock = new QTimer(this);
    TimerClock->setObjectName(QStringLiteral("TimerClock"));
    // The clock shows minutes, so with this interval a new minute appears about 0.3 seconds late
    // at worst while the event loop is free.
    TimerClock->setInterval(300);
    connect(TimerClock, &QTimer::timeout, this, &TFrameStatusBar::Display_CurrentDateTime);
    TimerClock->start();
    LayoutPanels();
}

// Adds to the panels already there and replaces none. "100,?50,abc,0" adds two, 100 and 50 wide:
// "abc" is no number and 0 is not above 0. An empty text or "none" in any case adds nothing.
void TFrameStatusBar::AddStatusPanels(const QString& AText)
{
    const QString text = TrimControl(AText);
    if (text.isEmpty() || text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return;
    for (QString piece : text.split(QLatin1Char(','))) {
        piece.remove(QLatin1Char('?'));
        piece = TrimControl(piece);
        if (piece.isEmpty())
            continue;
        bool ok = false;
        // A number too large for an int also fails here and is skipped.
        const int width = piece.toInt(&ok);
        if (ok && width > 0)
            AddStatusPanel(width);
    }
}

QFrame* TFrameStatusBar::AddStatusPanel(int AWidth)
{
    QFrame* panel = NewPanel(StatusBar1, AWidth);
    // A child created after its parent is on screen stays hidden until it is shown.
    panel->show();
    // The new panel takes the clock's position and moves the clock one on. A main index below that
    // position still means the same panel, while one equal to it now means the new panel.
    FPanels.insert(FPanels.indexOf(FDateTimePanel), panel);
    LayoutPanels();
    return panel;
}

void TFrameStatusBar::Display_Middle(const QString& AText)
{
    FMiddleLabel->setText(AText);
}

QString TFrameStatusBar::MiddleStatusText() const
{
    return FMiddleLabel->text();
}

void TFrameStatusBar::SetMainPanelIndex(int AIndex)
{
    // The index is not checked against the list; with one outside it, LayoutPanels stretches no
    // panel and the panels keep their widths.
    if (AIndex == FMainPanelIndex)
        return;
    FMainPanelIndex = AIndex;
    LayoutPanels();
}

QString TFrameStatusBar::ClockText(const QDateTime& AMoment)
{
    return TxDateTime::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), AMoment) +
           QLatin1Char(' ') + TxDateTime::ToChineseWeek(AMoment.date());
}

void TFrameStatusBar::Display_CurrentDateTime()
{
    lblDateTime->setText(ClockText(TClock::Now()));
}

// Widths come first, because each position is the sum of the widths before it. With a bar of 1000,
// a link panel of 256 and a clock of 206, the middle gets 538 and the panels start at 0, 256 and
// 794. If the others need more than the bar has, the main panel shrinks to 0 and the last ones run
// past the right edge.
void TFrameStatusBar::LayoutPanels()
{
    // The main panel takes what the others leave.
    int others = 0;
    for (int i = 0; i < FPanels.size(); ++i)
        if (i != FMainPanelIndex)
            others += FPanels.at(i)->width();
    if (FMainPanelIndex >= 0 && FMainPanelIndex < FPanels.size())
        FPanels.at(FMainPanelIndex)->resize(qMax(StatusBar1->width() - others, 0), kBarHeight);
    int left = 0;
    for (QFrame* panel : FPanels) {
        panel->move(left, 0);
        left += panel->width();
    }
}

bool TFrameStatusBar::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The bar already has its new width when this event arrives. Laying out resizes its children
    // and not the bar, so the filter does not set itself off again.
    if (AWatched == StatusBar1 && AEvent->type() == QEvent::Resize)
        LayoutPanels();
    return QFrame::eventFilter(AWatched, AEvent);
}
