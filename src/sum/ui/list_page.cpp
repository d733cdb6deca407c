/*
 * Builds the page around one list frame and hands it to the base class, which uses it without a
 * null check at first activation.
 */
#include "sum/ui/list_page.h"

#include "sum/ui/grid_input_frames.h"
#include "widgets/frame_factory.h"

TListPage::TListPage(QWidget* AParent) : TGridPage(2, AParent)
{
    setObjectName(QStringLiteral("ListPage"));
    frmInput2 = TFrameFactory::CreateAndShow<TListInputFrame>(layoutRight, TAlign::alClient);
    FGridFrame = frmInput2;
    UnifyStyles_001_Left_Right_Master_Details();
}
