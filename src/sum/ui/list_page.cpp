#include "sum/ui/form_sum2.h"

#include "sum/ui/frame_input_grids.h"
#include "widgets/frame_factory.h"

TFormSum2::TFormSum2(QWidget* AParent) : TFormSumGridBase(2, AParent)
{
    setObjectName(QStringLiteral("FormSum2"));
    frmInput2 =
        TFrameFactory::CreateAndShow<TFrameInputControl_2_Grid>(layoutRight, TAlign::alClient);
    FGridFrame = frmInput2;
    UnifyStyles_001_Left_Right_Master_Details();
}
