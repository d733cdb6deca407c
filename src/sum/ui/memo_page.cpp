#include "sum/ui/form_sum1.h"

#include "sum/ui/frame_input_memo.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/page_input_store.h"
#include "widgets/frame_factory.h"

#include <QFrame>

namespace {

bool CanFocus(const QWidget* W)
{
    for (const QWidget* p = W; p != nullptr; p = p->parentWidget())
        if (!p->isVisible() || !p->isEnabled())
            return false;
    return true;
}

} // namespace

TFormSum1::TFormSum1(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormSum1"));
    layoutRight = CreateLayoutRight();
    frmInput1 =
        TFrameFactory::CreateAndShow<TFrameInputControl_1_Memo>(layoutRight, TAlign::alClient);
    UnifyStyles_001_Left_Right_Master_Details();
    frmInput1->Memo1->setText(TxPageInputStore::Stored(1));
}

TFormSum1::~TFormSum1()
{
    TxPageInputStore::Store(1, frmInput1->GetInputValuesText());
}

void TFormSum1::FormFirstActivate()
{
    if (IsShownPage() && CanFocus(frmInput1->Memo1))
        frmInput1->Memo1->setFocus();
    frmInput1->TimerDelayCalcTimer();
}
