/*
 * Hosts the money grid frame, loads its stored content on first activation and stores it again on
 * destruction, both under page number 3.
 */
#include "sum/ui/form_sum3.h"

#include "shell/frame_factory.h"
#include "sum/ui/frame_input_grids.h"
#include "sum/ui/page_input_store.h"
#include "sum/ui/string_grid.h"

#include <QKeyEvent>

TFormSum3::TFormSum3(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormSum3"));
    layoutRight = CreateLayoutRight();
    frmInput3 =
        TFrameFactory::CreateAndShow<TFrameInputControl_3_Money>(layoutRight, TAlign::alClient);
    UnifyStyles_001_Left_Right_Master_Details();
}

TFormSum3::~TFormSum3()
{
    TxPageInputStore::Store(3, frmInput3->GetInputValuesText());
}

void TFormSum3::FormFirstActivate()
{
    frmInput3->Grid1->setFocus();
    // The stored content goes in before the calculation is triggered, so that it is there to be
    // summed.
    frmInput3->SetInputValuesText(TxPageInputStore::Stored(3));
    frmInput3->TimerDelayCalcTimer();
}

void TFormSum3::keyPressEvent(QKeyEvent* AEvent)
{
    TBaseChildForm::keyPressEvent(AEvent);
    // Enter is handled here only while the form is an MDI child.
    if (IsMdiChild() && (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)) {
        frmInput3->DoPressKey_Enter();
        AEvent->accept();
    }
}
