#include "widgets/frame_factory.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPointer>
#include <QRandomGenerator>
#include <QToolButton>
#include <atomic>
#include <cstdlib>

QString TFrameFactory::MakeFrameName(const char* AClassName)
{
    // Unique within the run; the random part keeps names of two runs apart.
    static std::atomic<int> made{0};
    const int rnd = int(QRandomGenerator::global()->bounded(10000000));
    return QStringLiteral("frm_%1_%2_%3").arg(QString::fromLatin1(AClassName)).arg(++made).arg(rnd);
}

void TFrameFactory::Place(QWidget* AFrame, QWidget* AParent, TAlign AAlign)
{
    if (AAlign == TAlign::alNone)
        return;
    auto* box = qobject_cast<QBoxLayout*>(AParent->layout());
    if (box == nullptr && AParent->layout() == nullptr) {
        const bool horizontal = AAlign == TAlign::alLeft || AAlign == TAlign::alRight;
        box =
            new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, AParent);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    if (box == nullptr)
        return;
    AFrame->setProperty("Align", int(AAlign));
    if (AAlign == TAlign::alBottom || AAlign == TAlign::alRight) {
        box->addWidget(AFrame, 0);
        return;
    }
    // Top (left) frames go below (beside) the earlier ones, before any
    // filling or bottom frame; a filling frame takes the same place.
    int at = 0;
    while (at < box->count()) {
        QWidget* w = box->itemAt(at)->widget();
        const int align = w ? w->property("Align").toInt() : 0;
        if (box->stretch(at) > 0 || align == int(TAlign::alClient) ||
            align == int(TAlign::alBottom) || align == int(TAlign::alRight))
            break;
        ++at;
    }
    box->insertWidget(at, AFrame, AAlign == TAlign::alClient ? 1 : 0);
}

// ---- layout helpers ------------------------------------------------------

namespace {

void NoBevels(QWidget* W)
{
    if (auto* f = qobject_cast<QFrame*>(W))
        f->setFrameShape(QFrame::NoFrame);
}

// The margin on one side of a tool button: a fixed gap that disappears with
// its button, so a hidden button leaves no hole.
class TxButtonMargin : public QLayoutItem
{
public:
    TxButtonMargin(QWidget* AButton, int AWidth) : FButton(AButton), FWidth(AWidth) {}
    QSize sizeHint() const override { return QSize(isEmpty() ? 0 : FWidth, 0); }
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return sizeHint(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return FButton.isNull() || FButton->isHidden(); }
    void setGeometry(const QRect& ARect) override { FRect = ARect; }
    QRect geometry() const override { return FRect; }

private:
    QPointer<QWidget> FButton;
    int FWidth;
    QRect FRect;
};

bool IsStretch(QBoxLayout* ABox, int AIndex)
{
    QLayoutItem* item = ABox->itemAt(AIndex);
    return ABox->stretch(AIndex) > 0 ||
           (item->spacerItem() && item->expandingDirections().testFlag(Qt::Horizontal));
}

// Puts each tool button of a row between its two margins: 2 on both sides;
// without a caption a left-aligned button gets 0 on its left and 4 on its
// right, a right-aligned one 0 on its right. Buttons after the row's stretch
// (or with the Align property alRight) are right-aligned. Neighbouring
// margins add up, as the gaps between aligned buttons do.
void LayOutButtonMargins(QBoxLayout* ABox)
{
    for (int i = ABox->count() - 1; i >= 0; --i)
        if (dynamic_cast<TxButtonMargin*>(ABox->itemAt(i)))
            delete ABox->takeAt(i); // laid out before, in another style
    ABox->setSpacing(0);
    bool right = false;
    for (int i = 0; i < ABox->count(); ++i) {
        if (IsStretch(ABox, i)) {
            right = true;
            continue;
        }
        auto* b = qobject_cast<QToolButton*>(ABox->itemAt(i)->widget());
        if (b == nullptr)
            continue;
        const QVariant align = b->property("Align");
        const bool atRight = align.isValid() ? align.toInt() == int(TAlign::alRight) : right;
        const bool caption = !b->text().isEmpty();
        const int before = atRight ? 2 : (caption ? 2 : 0);
        const int after = atRight ? (caption ? 2 : 0) : (caption ? 2 : 4);
        ABox->insertItem(i, new TxButtonMargin(b, before));
        ABox->insertItem(i + 2, new TxButtonMargin(b, after));
        i += 2;
    }
}

} // namespace

void TLayoutUtils::SetFormStyle_Left_Right(QWidget* AChildForm)
{
    if (AChildForm == nullptr)
        return;
    for (const char* name : {"layoutRoot", "layoutLeft", "layoutRight"})
        if (auto* w = AChildForm->findChild<QWidget*>(QLatin1String(name)))
            NoBevels(w);
    if (auto* w = AChildForm->findChild<QWidget*>(QStringLiteral("pnlToolbar")))
        SetToolBarAsMaster(w);
    for (const char* name : {"pnlBack", "pnlSpace"}) {
        if (auto* w = AChildForm->findChild<QWidget*>(QLatin1String(name))) {
            w->setFixedHeight(34);
            NoBevels(w);
        }
    }
}

void TLayoutUtils::SetFormStyle_WebHome(QWidget* AForm)
{
    if (AForm == nullptr)
        return;
    if (auto* w = AForm->findChild<QWidget*>(QStringLiteral("pnlToolbar"))) {
        NoBevels(w);
        SetToolBarAsMaster(w);
    }
    if (auto* w = AForm->findChild<QWidget*>(QStringLiteral("pnlHelp"))) {
        NoBevels(w);
        w->setFixedWidth(300);
        SetToolBarAsMaster(w);
    }
}

QFrame* TLayoutUtils::NewPanel(QWidget* AParent, const char* AName)
{
    auto* p = new QFrame(AParent);
    p->setObjectName(QLatin1String(AName));
    p->setFrameShape(QFrame::NoFrame);
    return p;
}

void TLayoutUtils::SetToolBarAsMaster(QWidget* APanel)
{
    SetToolBar(APanel, 34, 3, QLatin1Char('1'));
}

void TLayoutUtils::SetToolBarAsDetail(QWidget* APanel)
{
    SetToolBar(APanel, 27, 1, QLatin1Char('2'));
}

int TLayoutUtils::ToolButtonWidth(const QToolButton* AButton)
{
    int w = 0;
    if (!AButton->icon().isNull())
        w += AButton->iconSize().width() + 6;
    if (!AButton->text().isEmpty()) {
        const QWidget* form = AButton->window();
        w += (form ? form->fontMetrics() : AButton->fontMetrics())
                 .horizontalAdvance(AButton->text()) +
             8;
    }
    return w;
}

void TLayoutUtils::SetToolBar(QWidget* APanel, int AHeight, int ATopBottom, QChar ADigit)
{
    if (APanel == nullptr)
        return;
    APanel->setFixedHeight(AHeight);
    NoBevels(APanel);
    if (auto* box = qobject_cast<QBoxLayout*>(APanel->layout())) {
        // Left and right margins belong to the buttons (below).
        box->setContentsMargins(0, ATopBottom, 0, ATopBottom);
        box->setSpacing(4);
    }
    QList<QBoxLayout*> rows;
    for (QToolButton* b : APanel->findChildren<QToolButton*>()) {
        QWidget* parent = b->parentWidget();
        auto* box = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
        if (box && box->indexOf(b) >= 0 && !rows.contains(box) &&
            (box->direction() == QBoxLayout::LeftToRight ||
             box->direction() == QBoxLayout::RightToLeft))
            rows << box;
    }
    for (QToolButton* b : APanel->findChildren<QToolButton*>()) {
        bool ok = false;
        const int tag = b->property("Tag").toInt(&ok);
        if (!b->isHidden() && ok && tag > 0 && !QString::number(tag).contains(ADigit))
            b->setVisible(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoRaise(true);
        // As tall as the bar less its top and bottom margins.
        b->setSizePolicy(b->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        const int w = ToolButtonWidth(b);
        if (w > 0)
            b->setFixedWidth(w);
    }
    for (QBoxLayout* box : rows)
        LayOutButtonMargins(box);
}
