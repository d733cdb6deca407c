/*
 * Carries a grid page's content from one opening to the next through a store keyed by FKind, and
 * passes Enter to the frame.
 */
#include "sum/ui/grid_page.h"

#include "sum/ui/grid_input_frames.h"
#include "sum/ui/page_input_store.h"
#include "sum/ui/string_grid.h"

#include <QKeyEvent>

TGridPage::TGridPage(int AKind, QWidget* AParent) : TBaseChildForm(AParent), FKind(AKind)
{
    layoutRight = CreateLayoutRight();
}

TGridPage::~TGridPage()
{
    if (FGridFrame)
        TxPageInputStore::Store(FKind, FGridFrame->InputValuesText());
}

void TGridPage::FormFirstActivate()
{
    if (IsShownPage())
        FGridFrame->grid->setFocus();
    FGridFrame->SetInputValuesText(TxPageInputStore::Stored(FKind));
    // Shows the restored sum at once and cancels the timer that SetInputValuesText has just
    // started.
    FGridFrame->TimerDelayCalcTimer();
}

void TGridPage::keyPressEvent(QKeyEvent* AEvent)
{
    TBaseChildForm::keyPressEvent(AEvent);
    if (IsMdiChild() && (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)) {
        FGridFrame->DoPressKey_Enter();
        AEvent->accept();
    }
}
