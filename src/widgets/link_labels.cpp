#include "widgets/link_labels.h"

#include "desktop/web_site.h"
#include "desktop/xwin.h"
#include "widgets/font_substitute.h"
#include "widgets/procedure.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>

TNoSkinLabel::TNoSkinLabel(QWidget* AParent) : TNoSkinLabel(QString(), AParent) {}

TNoSkinLabel::TNoSkinLabel(const QString& AText, QWidget* AParent) : QLabel(AText, AParent)
{
    // A QLabel fills no background of its own: its parent shows through.
    SetFontColor(FFontColor);
}

void TNoSkinLabel::SetFontColor(const QColor& AColor)
{
    FFontColor = AColor;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, AColor);
    setPalette(pal);
    update();
}

void TNoSkinLabel::paintEvent(QPaintEvent* AEvent)
{
    // Pictures, rich text and the like keep the label's own painting.
    if (text().isEmpty() || textFormat() == Qt::RichText || !pixmap().isNull()) {
        QLabel::paintEvent(AEvent);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect();
    area.adjust(margin(), margin(), -margin(), -margin());
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::WindowText, FFontColor);
    int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    style()->drawItemText(&painter, area, flags, pal, isEnabled(), text(), QPalette::WindowText);
}

TArkLinkLabel::TArkLinkLabel(QWidget* AParent) : TArkLinkLabel(QString(), AParent) {}

TArkLinkLabel::TArkLinkLabel(const QString& AText, QWidget* AParent) : TNoSkinLabel(AText, AParent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(QFont(TxFontSubstitute::SongTi(), 9));
    SetFontColor(QColor(0, 0, 255));
    // Reachable without a mouse, like a button.
    setFocusPolicy(Qt::StrongFocus);
}

void TArkLinkLabel::SetUnderline(bool AOn)
{
    QFont f = font();
    f.setUnderline(AOn);
    setFont(f);
}

void TArkLinkLabel::enterEvent(QEnterEvent* AEvent)
{
    // Disabled widgets still learn that the pointer entered; they stay plain.
    if (isEnabled())
        SetUnderline(true);
    TNoSkinLabel::enterEvent(AEvent);
}

void TArkLinkLabel::leaveEvent(QEvent* AEvent)
{
    SetUnderline(false);
    TNoSkinLabel::leaveEvent(AEvent);
}

void TArkLinkLabel::mousePressEvent(QMouseEvent* AEvent)
{
    FPressed = AEvent->button() == Qt::LeftButton;
    TNoSkinLabel::mousePressEvent(AEvent);
}

void TArkLinkLabel::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // A click is a press and a release of the left button over the label.
    const bool click = FPressed && AEvent->button() == Qt::LeftButton &&
                       rect().contains(AEvent->position().toPoint());
    FPressed = false;
    TNoSkinLabel::mouseReleaseEvent(AEvent);
    if (click)
        Click();
}

void TArkLinkLabel::keyPressEvent(QKeyEvent* AEvent)
{
    const int key = AEvent->key();
    const bool plain = (AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        // Accepted, also when held down, so that no default button of the
        // dialog takes the key.
        AEvent->accept();
        if (!AEvent->isAutoRepeat())
            Click();
        return;
    }
    TNoSkinLabel::keyPressEvent(AEvent);
}

void TArkLinkLabel::paintEvent(QPaintEvent* AEvent)
{
    TNoSkinLabel::paintEvent(AEvent);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TArkLinkLabel::Click()
{
    const QPointer<TArkLinkLabel> self(this);
    emit clicked();
    // A handler may have closed the window that held the label.
    if (self && UrlAutoOpen && !Url.isEmpty())
        TWebSite::OpenUrl(Url);
}

void CopyToClipboardAndTell(QWidget* AOwner, const QString& AText, const QString& AMessage)
{
    TxWin::ClipboardSetText_Safely(AText);
    TProcedure::MsgBox(AOwner, AMessage, QString(), 64);
}
