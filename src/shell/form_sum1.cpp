/*
 * Names the page and keeps the frame from CreateLayoutRight.
 */
#include "shell/form_sum1.h"

TFormSum1::TFormSum1(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormSum1"));
    layoutRight = CreateLayoutRight();
}
