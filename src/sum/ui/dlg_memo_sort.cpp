/*
 * Previews the numbers of a text in sorted order and hands the sorted text back if the user
 * confirms. UI_Show creates the dialog, Init stores the source text and selects a direction, and
 * DisplaySortedText fills the editor, again after each click on a radio button. The editor's
 * content is itself the result. The direction is remembered on OK for UI_Show_Last.
 */
#include "sum/ui/dlg_memo_sort.h"

#include "sum/number_lines.h"
#include "sum/ui/busy_run.h"
#include "sum/ui/memo_editor.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Shared by all instances of the dialog. Only btnOKClick and ResetLastSortType change it, so a
// cancelled dialog leaves it as it was.
int GLastSortType = 0;

} // namespace

TDlgMemoSort::TDlgMemoSort(QWidget* AOwner) : TBaseDlgOKCancel(AOwner)
{
    setObjectName(QStringLiteral("DlgMemoSort"));
    setWindowTitle(QStringLiteral("排序"));

    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    pnlSortOrder = new QFrame(ClientArea());
    pnlSortOrder->setObjectName(QStringLiteral("pnlSortOrder"));
    pnlSortOrder->setFrameShape(QFrame::NoFrame);
    pnlSortOrder->setFixedHeight(41);
    auto* radios = new QHBoxLayout(pnlSortOrder);
    radios->setContentsMargins(12, 0, 12, 0);
    radios->setSpacing(24);
    rbSortAsc = new QRadioButton(QStringLiteral("排序（从小到大）"), pnlSortOrder);
    rbSortAsc->setObjectName(QStringLiteral("rbSortAsc"));
    rbSortAsc->setChecked(true);
    rbSortDesc = new QRadioButton(QStringLiteral("排序（从大到小）"), pnlSortOrder);
    rbSortDesc->setObjectName(QStringLiteral("rbSortDesc"));
    radios->addWidget(rbSortAsc);
    radios->addWidget(rbSortDesc);
    radios->addStretch(1);
    client->addWidget(pnlSortOrder);

    editor = new TMemoEditor(ClientArea());
    editor->setObjectName(QStringLiteral("editor"));
    editor->setAccessibleName(QStringLiteral("排序结果"));
    editor->setReadOnly(true);
    editor->clear();
    client->addWidget(editor, 1);
    editor->setFocus();

    SetClientSize(420, 438);

    // The signal is clicked, not toggled: setChecked in Init does not emit it, and a change of
    // direction, which toggles both buttons, sorts only once.
    connect(rbSortAsc, &QRadioButton::clicked, this, &TDlgMemoSort::DisplaySortedText);
    connect(rbSortDesc, &QRadioButton::clicked, this, &TDlgMemoSort::DisplaySortedText);
}

bool TDlgMemoSort::Init(const QString& AOldText, int ASortType)
{
    FOldText = AOldText;
    // Any value other than 1 means ascending.
    if (ASortType == 1)
        rbSortDesc->setChecked(true);
    else
        rbSortAsc->setChecked(true);
    DisplaySortedText();
    return true;
}

void TDlgMemoSort::DisplaySortedText()
{
    // The job gets its own copies of the text and the direction, because from
    // TxBusyRun::kThreshold characters on it runs on a worker thread, where widgets must not be
    // touched. A text of 200000 characters goes to the worker, one of 199999 is sorted directly.
    // Sorting starts from FOldText each time, never from the text already shown.
    const QString text = FOldText;
    const bool ascending = !rbSortDesc->isChecked();
    editor->setText(TxBusyRun::Run(
        text.size(), [text, ascending]() { return GetSortedNumbersText(text, ascending); }));
}

QString TDlgMemoSort::GetResultValue_SortedText() const
{
    return editor->text();
}

void TDlgMemoSort::btnOKClick()
{
    TBaseDlgOKCancel::btnOKClick();
    GLastSortType = rbSortDesc->isChecked() ? 1 : 0;
}

bool TDlgMemoSort::UI_Show(QWidget* AOwner, const QString& AOldText, int ASortType,
                           QString& ANewText)
{
    TDlgMemoSort dlg(AOwner);
    dlg.Init(AOldText, ASortType);
    // On cancel ANewText keeps the caller's value.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    ANewText = dlg.GetResultValue_SortedText();
    return true;
}

bool TDlgMemoSort::UI_Show_Asc(QWidget* AOwner, const QString& AOldText, QString& ANewText)
{
    return UI_Show(AOwner, AOldText, 0, ANewText);
}

bool TDlgMemoSort::UI_Show_Desc(QWidget* AOwner, const QString& AOldText, QString& ANewText)
{
    return UI_Show(AOwner, AOldText, 1, ANewText);
}

bool TDlgMemoSort::UI_Show_Last(QWidget* AOwner, const QString& AOldText, QString& ANewText)
{
    return UI_Show(AOwner, AOldText, GLastSortType, ANewText);
}

int TDlgMemoSort::LastSortType()
{
    return GLastSortType;
}

void TDlgMemoSort::ResetLastSortType()
{
    GLastSortType = 0;
}
