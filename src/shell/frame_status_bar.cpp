/*
 * Wraps a status bar without a size grip in a frame whose height is fixed once, at construction.
 * AddStatusPanels keeps the width string just as given.
 */
#include "shell/frame_status_bar.h"

#include <QStatusBar>
#include <QVBoxLayout>

TFrameStatusBar::TFrameStatusBar(QWidget* AParent) : QFrame(AParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    // Two pixels taller than the bar itself.
    setFixedHeight(StatusBar1->sizeHint().height() + 2);
}

void TFrameStatusBar::AddStatusPanels(const QString& AWidths)
{
    FStatusBarWidths = AWidths;
}
