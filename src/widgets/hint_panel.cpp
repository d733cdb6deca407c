/*
 * Shows short messages in a coloured panel laid over a control or form. The static calls pass
 * through three helpers (centred, at a position, covering a form) that obtain a panel and let
 * Present fill and show it. The first two reuse a panel that FindHintPanel finds by object name,
 * while the third makes a new one each time. A panel with an interval removes itself when its
 * timer fires; one with interval 0, as the waiting calls use, stays until it is closed or its host
 * goes.
 */
#include "widgets/hint_panel.h"

#include "widgets/font_substitute.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QTreeView>

namespace {

const QColor SkyBlue(166, 202, 240);

bool IsForm(const QWidget* W)
{
    return W->isWindow();
}

// Where a panel for this control lives.
QWidget* HostOf(QWidget* ABaseControl)
{
    if (IsForm(ABaseControl))
        return ABaseControl;
    return ABaseControl->parentWidget();
}

// Content and timer are set before the panel is shown, so a new panel never appears empty. The
// final repaint draws it at once, without waiting for the event loop, which matters when the
// caller goes straight on to long work.
void Present(THintPanel* P, const QString& AText, int AIconFlag, int AInterval)
{
    P->SetSkyBlue();
    P->SetText(AText);
    P->SetIconIndex(AIconFlag);
    P->SetTimerInterval(AInterval);
    P->show();
    P->raise();
    P->repaint();
}

// WW and HH are wishes, cut to leave 40 pixels of width and 20 of height free. They count only for
// a new panel: a reused one keeps its place and size and gets just new text, icon and interval.
THintPanel* ShowCenter(QWidget* ABaseControl, int WW, int HH, const QString& AText, int AIcon,
                       int AInterval)
{
    if (ABaseControl == nullptr)
        return nullptr;
    THintPanel* p = TxHintPanel::FindHintPanel(ABaseControl);
    if (p == nullptr) {
        int W = 0;
        int H = 0;
        int left = 0;
        int top = 0;
        QWidget* host = HostOf(ABaseControl);
        if (host == nullptr)
            return nullptr;
        if (!IsForm(ABaseControl)) {
            W = ABaseControl->width();
            H = ABaseControl->height();
            // A multi-column list is measured by its columns.
            if (auto* tv = qobject_cast<QTreeView*>(ABaseControl); tv && !tv->header()->isHidden())
                W = qMin(W, tv->header()->length());
            WW = WW >= W - 40 ? W - 40 : WW;
            HH = HH >= H - 20 ? H - 20 : HH;
            // The panel is a sibling of the control, hence the control's own x and y are added.
            // With W = 300 and WW = 280, the width becomes 260 and left is 20 + x - 5.
            left = (W - WW) / 2 + ABaseControl->x() - 5;
            top = (H - HH) / 2 + ABaseControl->y();
        } else {
            W = ABaseControl->width();
            H = ABaseControl->height();
            // Keep clear of the OK/Cancel bar of a dialog; the bar's own
            // visibility counts, also before the dialog is shown.
            if (auto* bar = ABaseControl->findChild<QWidget*>(QStringLiteral("pnlOKCancel"));
                bar && bar->isVisibleTo(ABaseControl))
                H -= bar->height();
            WW = WW >= W - 40 ? W - 40 : WW;
            HH = HH >= H - 20 ? H - 20 : HH;
            // Here the form itself is the host, so no offset is added. A form 200 high with a 40
            // pixel bar leaves H = 160; HH = 60 then gives top = 50 - 10 = 40.
            left = (W - WW) / 2 - 5;
            top = (H - HH) / 2 - 10;
        }
        p = new THintPanel(host);
        p->setGeometry(left, top, WW, HH);
    }
    Present(p, AText, AIcon, AInterval);
    return p;
}

THintPanel* ShowAt(QWidget* ABaseControl, int ALeft, int ATop, const QString& AText, int AIcon,
                   int AInterval)
{
    if (ABaseControl == nullptr)
        return nullptr;
    THintPanel* p = TxHintPanel::FindHintPanel(ABaseControl);
    if (p == nullptr) {
        // ALeft and ATop count from the parent's corner, or from the control's own when it has no
        // parent. A new panel keeps the constructor's 185 by 41 size.
        QWidget* host = ABaseControl->parentWidget() ? ABaseControl->parentWidget() : ABaseControl;
        p = new THintPanel(host);
    }
    p->move(ALeft, ATop);
    Present(p, AText, AIcon, AInterval);
    p->repaint();
    return p;
}

THintPanel* ShowFullForm(QWidget* AForm, const QString& AText, int AIcon, int AInterval)
{
    if (AForm == nullptr)
        return nullptr;
    auto* p = new THintPanel(AForm);
    // The form's size is read once, so the panel does not follow a later resize.
    p->setGeometry(AForm->rect());
    Present(p, AText, AIcon, AInterval);
    return p;
}

} // namespace

THintPanel::THintPanel(QWidget* AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("HintPanel"));
    // An explicit hide keeps the panel from appearing together with its parent before Present has
    // filled it.
    hide();
    resize(185, 41);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    FImage = new QLabel(this);
    FImage->setObjectName(QStringLiteral("FImage"));
    // Nearly no room is taken until SetIconIndex loads a picture and widens the label.
    FImage->setFixedWidth(1);
    FImage->setAlignment(Qt::AlignCenter);
    FImage->setAttribute(Qt::WA_TranslucentBackground);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("FLabel"));
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setWordWrap(true);
    QFont f(TxFontSubstitute::SongTi());
    f.setPointSize(9);
    f.setBold(true);
    FLabel->setFont(f);
    layout->addWidget(FImage);
    layout->addWidget(FLabel, 1);
    FTimer = new QTimer(this);
    // A coarse timer may fire up to 5 % early; the hint stays its full time.
    FTimer->setTimerType(Qt::PreciseTimer);
    connect(FTimer, &QTimer::timeout, this, [this]() {
        FTimer->stop();
        hide();
        // No longer found for reuse while its deletion is pending.
        setObjectName(QStringLiteral("HintPanel_Closed"));
        // The timer is a child of the panel and is still emitting here, so deletion waits for the
        // event loop.
        deleteLater();
    });
    SetSkyBlue();
}

QString THintPanel::Text() const
{
    return FLabel->text();
}

void THintPanel::SetText(const QString& AText)
{
    FLabel->setText(AText);
    FLabel->repaint();
}

// Stopping first also cancels the countdown of a reused panel, so a waiting message with interval
// 0 is not removed by the previous hint's timer.
void THintPanel::SetTimerInterval(int AMillSeconds)
{
    FInterval = AMillSeconds;
    FTimer->stop();
    if (AMillSeconds != 0) {
        FTimer->setInterval(AMillSeconds);
        FTimer->start(); // a reused panel gets the full time again
    }
}

bool THintPanel::IsTimerActive() const
{
    return FTimer->isActive();
}

void THintPanel::SetIconIndex(int AIconIndex)
{
    FIconIndex = AIconIndex;
    const QString res = TxHintPanel::BitmapResourceOf(AIconIndex);
    const QPixmap pix = res.isEmpty() ? QPixmap() : QPixmap(res);
    if (pix.isNull()) {
        // Only the picture goes: a reused panel keeps the picture's room and
        // the text where they were.
        FImage->clear();
        return;
    }
    FImage->setPixmap(pix);
    FImage->setContentsMargins(20, 3, 10, 3);
    // The 30 is the left and right margin together (20 + 10): a picture 32 wide gives a label of
    // 62 and is not clipped.
    FImage->setFixedWidth(pix.width() + 30);
    FLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QFont THintPanel::LabelFont() const
{
    return FLabel->font();
}

void THintPanel::SetSkyBlue()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SkyBlue);
    setPalette(pal);
    // A child widget paints its Window colour only with this flag set; otherwise the parent would
    // show through.
    setAutoFillBackground(true);
}

// Controls with the same parent share one host and therefore one panel. Only direct children are
// searched, so a panel inside a nested container is not taken by mistake.
THintPanel* TxHintPanel::FindHintPanel(QWidget* ABaseControl)
{
    if (ABaseControl == nullptr)
        return nullptr;
    QWidget* host = HostOf(ABaseControl);
    if (host == nullptr)
        return nullptr;
    return host->findChild<THintPanel*>(QStringLiteral("HintPanel"), Qt::FindDirectChildrenOnly);
}

QString TxHintPanel::BitmapResourceOf(int AIconFlag)
{
    switch (AIconFlag) {
    case 16:
        return QStringLiteral(":/res/HintPanel_Stop_BMP");
    case 48:
        return QStringLiteral(":/res/HintPanel_Warning_BMP");
    case 64:
        return QStringLiteral(":/res/HintPanel_Information_BMP");
    case 900:
        return QStringLiteral(":/res/HintPanel_Waiting_BMP");
    // An unknown flag gives an empty path, which SetIconIndex treats as no picture.
    default:
        return QString();
    }
}

THintPanel* TxHintPanel::ShowHintPanel_Center(QWidget* ABaseControl, int WW, int HH,
                                              const QString& AText, int AIconFlag, int AMillSeconds)
{
    return ShowCenter(ABaseControl, WW, HH, AText, AIconFlag, AMillSeconds);
}

THintPanel* TxHintPanel::ShowHintPanel_At(QWidget* ABaseControl, int ALeft, int ATop,
                                          const QString& AText, int AIconFlag)
{
    return ShowAt(ABaseControl, ALeft, ATop, AText, AIconFlag, 1500);
}

THintPanel* TxHintPanel::ShowHintPanel_FullForm(QWidget* AForm, const QString& AText, int AIconFlag)
{
    return ShowFullForm(AForm, AText, AIconFlag, 1500);
}

THintPanel* TxHintPanel::ShowWaitingPanel_Center(QWidget* ABaseControl, int WW, int HH,
                                                 const QString& AText)
{
    return ShowCenter(ABaseControl, WW, HH, AText, 900, 0);
}

THintPanel* TxHintPanel::ShowWaitingPanel_At(QWidget* ABaseControl, int ALeft, int ATop,
                                             const QString& AText)
{
    return ShowAt(ABaseControl, ALeft, ATop, AText, 900, 0);
}

THintPanel* TxHintPanel::ShowWaitingPanel_FullForm(QWidget* AForm, const QString& AText)
{
    return ShowFullForm(AForm, AText, 900, 0);
}

bool TxHintPanel::CloseHintPanel(QWidget* ABaseControl)
{
    THintPanel* p = FindHintPanel(ABaseControl);
    if (p == nullptr)
        return false;
    QWidget* host = p->parentWidget();
    // Deletes at once, unlike the timer's path, so pointers returned by the show calls are invalid
    // afterwards. The host is read first because the panel can't be asked for it any more.
    delete p;
    if (host)
        host->update();
    return true;
}
