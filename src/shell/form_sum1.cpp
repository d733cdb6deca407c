#include "shell/form_sum1.h"

#include <QFrame>
#include <QVBoxLayout>

TFormSum1::TFormSum1(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormSum1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layoutRight = new QFrame(this);
    layoutRight->setObjectName(QStringLiteral("layoutRight"));
    layout->addWidget(layoutRight, 1);
    UnifyStyles_001_Left_Right_Master_Details();
}
