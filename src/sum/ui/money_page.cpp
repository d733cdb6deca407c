#include "sum/ui/form_sum3.h"

#include "sum/ui/frame_input_grids.h"
#include "widgets/frame_factory.h"

TFormSum3::TFormSum3(QWidget* AParent) : TFormSumGridBase(3, AParent)
{
    setObjectName(QStringLiteral("FormSum3"));
    frmInput3 =
        TFrameFactory::CreateAndShow<TFrameInputControl_3_Money>(layoutRight, TAlign::alClient);
    FGridFrame = frmInput3;
    UnifyStyles_001_Left_Right_Master_Details();
}
