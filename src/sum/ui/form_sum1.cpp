/*
 * Hosts the memo input frame and carries its text across program runs. The constructor fills the
 * memo from Sys, and the destructor writes the text back to Sys and the database if it differs.
 */
#include "sum/ui/form_sum1.h"

#include "data/any_db_firedac.h"
#include "data/sys_record.h"
#include "shell/frame_factory.h"
#include "shell/startup_database.h"
#include "sum/ui/frame_input_memo.h"
#include "sum/ui/memo_editor.h"

#include <QFrame>

namespace {

// Checks the whole parent chain, since one hidden or disabled ancestor is enough to refuse the
// focus.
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
    if (Sys)
        frmInput1->Memo1->setText(Sys->Sum1_InputValuesText);
}

TFormSum1::~TFormSum1()
{
    if (Sys == nullptr || AnyDB == nullptr)
        return;
    const QString text = frmInput1->GetInputValuesText();
    // Spares the database a write when the text is unchanged.
    if (text == Sys->Sum1_InputValuesText)
        return;
    Sys->Sum1_InputValuesText = text;
    Sys->SaveToDB_001_Sum_InputValuesText(*AnyDB, 1);
}

void TFormSum1::FormFirstActivate()
{
    if (CanFocus(frmInput1->Memo1))
        frmInput1->Memo1->setFocus();
    frmInput1->TimerDelayCalcTimer();
}
