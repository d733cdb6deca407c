/*
 * Gives page forms their shared font, their styles, Esc handling and a hook for the first
 * activation. The event handler watches show and activation events and queues FormFirstActivate,
 * with IsFirstActive ensuring that it runs once. Whether a form counts as a page depends on its
 * parent being a QMdiSubWindow.
 */
#include "widgets/base_child_form.h"

#include "widgets/font_substitute.h"
#include "widgets/frame_factory.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QVBoxLayout>

TBaseChildForm::TBaseChildForm(QWidget* AParent) : QWidget(AParent)
{
    IsFirstActive = true;
    // Closing deletes the object, so a form must live on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(TxFontSubstitute::SongTi(), 9));
}

bool TBaseChildForm::IsMdiChild() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget()) != nullptr;
}

bool TBaseChildForm::IsShownPage() const
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub == nullptr)
        return true;
    // A subwindow outside an area has no active page to be compared with and counts as shown.
    return sub->mdiArea() == nullptr || sub->mdiArea()->activeSubWindow() == sub;
}

bool TBaseChildForm::event(QEvent* AEvent)
{
    // Only showing and activation matter here; other events (a deferred
    // delete among them) go straight to the base, after which this object may
    // be gone.
    if (AEvent->type() != QEvent::WindowActivate && AEvent->type() != QEvent::Show)
        return QWidget::event(AEvent);
    const bool result = QWidget::event(AEvent);
    // Pages inside the main window are "activated" when first shown; platforms
    // without a window manager never send activation events.
    if (IsFirstActive &&
        (AEvent->type() == QEvent::WindowActivate || AEvent->type() == QEvent::Show)) {
        // Queued so that the current event is finished before the hook runs; with this as context,
        // the call is dropped if the form is deleted first.
        QTimer::singleShot(0, this, [this]() {
            // Show and activation may both queue a call: the first clears the flag and the second
            // does nothing. If the form is hidden by then, the flag stays set for the next show.
            if (IsFirstActive && isVisible()) {
                IsFirstActive = false;
                FormFirstActivate();
            }
        });
    }
    return result;
}

void TBaseChildForm::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Escape && !IsMdiChild() && isWindow()) {
        close();
        AEvent->accept();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

QFrame* TBaseChildForm::CreateLayoutRight()
{
    // A widget holds one layout, so call this once, on a form without one.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("layoutRight"));
    layout->addWidget(panel, 1);
    UnifyStyles_001_Left_Right_Master_Details();
    return panel;
}

void TBaseChildForm::UnifyStyles_001_Left_Right_Master_Details()
{
    TLayoutUtils::SetFormStyle_Left_Right(this);
}

void TBaseChildForm::UnifyStyles_002_WebHome()
{
    TLayoutUtils::SetFormStyle_WebHome(this);
}

void TBaseChildForm::UnifyStyles_003_Toolbar()
{
    if (auto* w = findChild<QWidget*>(QStringLiteral("pnlToolbar")))
        TLayoutUtils::SetToolBarAsMaster(w);
}
