/*
 * Hosts the single-column grid frame, loads its stored content on first activation and stores it
 * again on destruction, both under page number 2.
 */
#include "sum/ui/form_sum2.h"

#include "shell/frame_factory.h"
#include "sum/ui/frame_input_grids.h"
#include "sum/ui/page_input_store.h"
#include "sum/ui/string_grid.h"

#include <QKeyEvent>

TFormSum2::TFormSum2(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormSum2"));
    layoutRight = CreateLayoutRight();
    frmInput2 =
        TFrameFactory::CreateAndShow<TFrameInputControl_2_Grid>(layoutRight, TAlign::alClient);
    UnifyStyles_001_Left_Right_Master_Details();
}

TFormSum2::~TFormSum2()
{
    TxPageInputStore::Store(2, frmInput2->GetInputValuesText());
}

void TFormSum2::FormFirstActivate()
{
    frmInput2->Grid1->setFocus();
    // The stored content goes in before the calculation is triggered, so that it is there to be
    // summed.
    frmInput2->SetInputValuesText(TxPageInputStore::Stored(2));
    frmInput2->TimerDelayCalcTimer();
}

void TFormSum2::keyPressEvent(QKeyEvent* AEvent)
{
    TBaseChildForm::keyPressEvent(AEvent);
    // Enter is handled here only while the form is an MDI child.
    if (IsMdiChild() && (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)) {
        frmInput2->DoPressKey_Enter();
        AEvent->accept();
    }
}
