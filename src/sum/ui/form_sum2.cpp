#include "sum/ui/form_sum2.h"

TFormSum2::TFormSum2(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormSum2"));
    layoutRight = CreateLayoutRight();
}
