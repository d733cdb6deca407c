#include "sum/ui/form_sum3.h"

TFormSum3::TFormSum3(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormSum3"));
    layoutRight = CreateLayoutRight();
}
