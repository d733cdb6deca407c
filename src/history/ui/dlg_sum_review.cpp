/*
 * Lets the user correct a saved record in the input page of its kind and writes the result back to
 * the same row. Init_ loads the record into FSum and creates one of three frames; frmSum points to
 * that same frame through the common base, and stays null for an unknown kind. OK recalculates and
 * checks the input, then Sub_Save copies it from the frame into FSum and updates the row. KeepOpen
 * holds the dialog open until that has succeeded.
 */
#include "history/ui/dlg_sum_review.h"

#include "history/sum_record.h"
#include "history/ui/change_refused.h"
#include "sum/ui/grid_input_frames.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/memo_input_frame.h"
#include "sum/ui/page_output.h"
#include "sum/ui/string_grid.h"
#include "widgets/frame_factory.h"
#include "widgets/procedure.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

void HideButtons(QWidget* AFrame, std::initializer_list<const char*> ANames)
{
    // A name for which the frame has no button is passed over.
    for (const char* name : ANames)
        if (auto* b = AFrame->findChild<QToolButton*>(QLatin1String(name)))
            b->hide();
}

} // namespace

TDlgSumReview::TDlgSumReview(QWidget* AOwner)
    : TBaseDlgOKCancel(AOwner), FSum(std::make_unique<TSumRecord>())
{
    setObjectName(QStringLiteral("DlgSumReview"));
    setWindowTitle(QStringLiteral("历史记录 - 修改"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    SetClientSize(664, 520);
}

// Defined here because the header only declares TSumRecord, and the unique_ptr needs the complete
// type to delete it.
TDlgSumReview::~TDlgSumReview() = default;

bool TDlgSumReview::Init_(int ASumID)
{
    if (!FSum->Load_ByID(ASumID))
        return false;
    switch (FSum->Kind) {
    case 0:
    case 1:
        frmSum1 = TFrameFactory::CreateAndShow<TMemoInputFrame>(ClientArea(), TAlign::alClient);
        frmSum = frmSum1;
        HideButtons(frmSum1, {"btnClear", "btnPaste", "btnInputDemo", "btnCopy", "btnSaveResult"});
        frmSum1->editor->setText(FSum->InputValuesText);
        frmSum1->editor->setFocus();
        // Called directly so that the result shows at once instead of after a pause in typing.
        frmSum1->TimerDelayCalcTimer();
        break;
    case 2:
        frmSum2 = TFrameFactory::CreateAndShow<TListInputFrame>(ClientArea(), TAlign::alClient);
        frmSum = frmSum2;
        HideButtons(frmSum2, {"btnClear", "btnPaste", "btnInputDemo", "btnCopy", "btnSaveResult"});
        frmSum2->SetInputValuesText(FSum->InputValuesText);
        frmSum2->grid->setFocus();
        frmSum2->TimerDelayCalcTimer();
        break;
    case 3:
        frmSum3 = TFrameFactory::CreateAndShow<TMoneyInputFrame>(ClientArea(), TAlign::alClient);
        frmSum = frmSum3;
        HideButtons(frmSum3, {"btnClear", "btnPaste", "btnCopy", "btnSaveResult"});
        frmSum3->SetInputValuesText(FSum->InputValuesText);
        frmSum3->grid->setFocus();
        frmSum3->TimerDelayCalcTimer();
        break;
    default:
        break;
    }
    if (frmSum != nullptr)
        if (TPageOutput* out = TPageOutput::Of(frmSum))
            out->SetRecord(FSum->Title, FSum->CreationDateTime);
    return true;
}

void TDlgSumReview::btnOKClick()
{
    TBaseDlgOKCancel::btnOKClick();
    // Set up front so that each early return below leaves the dialog open; only a successful save
    // clears it.
    KeepOpen = true;
    if (frmSum == nullptr)
        return;
    // Ends an open cell editor first, so that the text typed there counts in the recalculation
    // below.
    if (frmSum3)
        frmSum3->grid->EndEditing();
    if (frmSum2)
        frmSum2->grid->EndEditing();
    // The result of what is on screen now, not of the last pause.
    if (frmSum1)
        frmSum1->TimerDelayCalcTimer();
    else if (auto* grid = qobject_cast<TGridInputFrame*>(frmSum))
        grid->TimerDelayCalcTimer();
    if (frmSum->IsInputEmpty())
        return;
    // Looked at only after the recalculation, so the panel speaks of the present input.
    if (frmSum->GetErrorPanelVisible()) {
        TProcedure::MsgBox(this, QStringLiteral("数字错误，请检查修正，再保存"), QString(), 16);
        return;
    }
    if (Sub_Save())
        KeepOpen = false;
}

bool TDlgSumReview::Sub_Save()
{
    const int kind = FSum->Kind;
    if (kind != 1 && kind != 2 && kind != 3)
        return false;
    // A memo is stored only with a successful result; the two grids are not asked for one here.
    if (kind == 1 && !frmSum->SumResult().IsSuccess)
        return false;
    // Only the input and its result are replaced. The other members keep what Init_ loaded, and
    // the update writes them along with these.
    FSum->InputValuesText = frmSum->InputValuesText();
    FSum->InputValuesDesc = frmSum->InputValuesDesc();
    FSum->NumberCount = frmSum->NumberCount();
    FSum->SumValue = frmSum->SumValue();
    // Only the money page supplies a quantity; for the other kinds the loaded SumQty stays.
    if (kind == 3)
        FSum->SumQty = frmSum->SumQty();
    if (FSum->DB_Update_All())
        return true;
    // The dialog stays open with the corrected input.
    TellChangeRefused(this);
    return false;
}

bool TDlgSumReview_UI::Show(QWidget* AOwner, int ASumID)
{
    // Stored records have keys from 1 up; 0 means no record.
    if (ASumID <= 0)
        return false;
    TDlgSumReview dlg(AOwner);
    if (!dlg.Init_(ASumID))
        return false;
    return dlg.exec() == QDialog::Accepted;
}
