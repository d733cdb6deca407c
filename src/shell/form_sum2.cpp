/*
 * Fills the page edge to edge with one named frame, layoutRight, and applies the shared page style
 * after the frame is in place.
 */
#include "shell/form_sum2.h"

#include <QFrame>
#include <QVBoxLayout>

TFormSum2::TFormSum2(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormSum2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layoutRight = new QFrame(this);
    layoutRight->setObjectName(QStringLiteral("layoutRight"));
    layout->addWidget(layoutRight, 1);
    UnifyStyles_001_Left_Right_Master_Details();
}
