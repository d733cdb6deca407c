/*
 * Creates the money input frame and hands it to TGridPage through FGridFrame, with 3 as the page's
 * number.
 */
#include "sum/ui/money_page.h"

#include "sum/ui/grid_input_frames.h"
#include "widgets/frame_factory.h"

TMoneyPage::TMoneyPage(QWidget* AParent) : TGridPage(3, AParent)
{
    setObjectName(QStringLiteral("MoneyPage"));
    frmInput3 = TFrameFactory::CreateAndShow<TMoneyInputFrame>(layoutRight, TAlign::alClient);
    FGridFrame = frmInput3;
    UnifyStyles_001_Left_Right_Master_Details();
}
