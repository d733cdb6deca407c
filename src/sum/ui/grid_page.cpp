#include "sum/ui/form_sum_grid.h"

#include "sum/ui/frame_input_grids.h"
#include "sum/ui/page_input_store.h"
#include "sum/ui/string_grid.h"

#include <QKeyEvent>

TFormSumGridBase::TFormSumGridBase(int AKind, QWidget* AParent)
    : TBaseChildForm(AParent), FKind(AKind)
{
    layoutRight = CreateLayoutRight();
}

TFormSumGridBase::~TFormSumGridBase()
{
    if (FGridFrame)
        TxPageInputStore::Store(FKind, FGridFrame->__GetInputValuesText());
}

void TFormSumGridBase::FormFirstActivate()
{
    if (IsShownPage())
        FGridFrame->Grid1->setFocus();
    FGridFrame->__SetInputValuesText(TxPageInputStore::Stored(FKind));
    FGridFrame->TimerDelayCalcTimer();
}

void TFormSumGridBase::keyPressEvent(QKeyEvent* AEvent)
{
    TBaseChildForm::keyPressEvent(AEvent);
    if (IsMdiChild() && (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)) {
        FGridFrame->DoPressKey_Enter();
        AEvent->accept();
    }
}
