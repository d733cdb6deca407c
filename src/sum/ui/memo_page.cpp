/*
 * Builds the memo page around one input frame and keeps its text between runs: the constructor
 * fills the editor from slot 1 of the page store, and the destructor writes it back.
 */
#include "sum/ui/memo_page.h"

#include "sum/ui/memo_editor.h"
#include "sum/ui/memo_input_frame.h"
#include "sum/ui/page_input_store.h"
#include "widgets/frame_factory.h"

#include <QFrame>

namespace {

// One hidden or disabled ancestor is enough to refuse the focus.
bool CanFocus(const QWidget* W)
{
    for (const QWidget* p = W; p != nullptr; p = p->parentWidget())
        if (!p->isVisible() || !p->isEnabled())
            return false;
    return true;
}

} // namespace

TMemoPage::TMemoPage(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("MemoPage"));
    layoutRight = CreateLayoutRight();
    frmInput1 = TFrameFactory::CreateAndShow<TMemoInputFrame>(layoutRight, TAlign::alClient);
    UnifyStyles_001_Left_Right_Master_Details();
    frmInput1->editor->setText(TxPageInputStore::Stored(1));
}

TMemoPage::~TMemoPage()
{
    TxPageInputStore::Store(1, frmInput1->GetInputValuesText());
}

void TMemoPage::FormFirstActivate()
{
    if (IsShownPage() && CanFocus(frmInput1->editor))
        frmInput1->editor->setFocus();
    // Calls the timer's handler directly, so the loaded text does not wait for the delay.
    frmInput1->TimerDelayCalcTimer();
}
