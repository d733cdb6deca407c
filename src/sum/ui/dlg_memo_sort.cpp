#include "sum/ui/dlg_sum1_sort.h"

#include "sum/number_lines.h"
#include "sum/ui/busy_run.h"
#include "sum/ui/memo_editor.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

int GLastSortType = 0;

} // namespace

TDlgSum1Sort::TDlgSum1Sort(QWidget* AOwner) : TBaseDlgOKCancel(AOwner)
{
    setObjectName(QStringLiteral("DlgSum1Sort"));
    setWindowTitle(QStringLiteral("排序"));

    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    Panel1 = new QFrame(ClientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFixedHeight(41);
    auto* radios = new QHBoxLayout(Panel1);
    radios->setContentsMargins(12, 0, 12, 0);
    radios->setSpacing(24);
    rbSortAsc = new QRadioButton(QStringLiteral("排序（从小到大）"), Panel1);
    rbSortAsc->setObjectName(QStringLiteral("rbSortAsc"));
    rbSortAsc->setChecked(true);
    rbSortDesc = new QRadioButton(QStringLiteral("排序（从大到小）"), Panel1);
    rbSortDesc->setObjectName(QStringLiteral("rbSortDesc"));
    radios->addWidget(rbSortAsc);
    radios->addWidget(rbSortDesc);
    radios->addStretch(1);
    client->addWidget(Panel1);

    Memo1 = new TMemoEditor(ClientArea());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("排序结果"));
    Memo1->setReadOnly(true);
    Memo1->clear();
    client->addWidget(Memo1, 1);
    Memo1->setFocus();

    SetClientSize(420, 438);

    connect(rbSortAsc, &QRadioButton::clicked, this, &TDlgSum1Sort::DisplaySortedText);
    connect(rbSortDesc, &QRadioButton::clicked, this, &TDlgSum1Sort::DisplaySortedText);
}

bool TDlgSum1Sort::Init(const QString& AOldText, int ASortType)
{
    FOldText = AOldText;
    if (ASortType == 1)
        rbSortDesc->setChecked(true);
    else
        rbSortAsc->setChecked(true);
    DisplaySortedText();
    return true;
}

void TDlgSum1Sort::DisplaySortedText()
{
    const QString text = FOldText;
    const bool ascending = !rbSortDesc->isChecked();
    Memo1->setText(TxBusyRun::Run(
        text.size(), [text, ascending]() { return GetSortedNumbersText(text, ascending); }));
}

QString TDlgSum1Sort::GetResultValue_SortedText() const
{
    return Memo1->text();
}

void TDlgSum1Sort::btnOKClick()
{
    TBaseDlgOKCancel::btnOKClick();
    GLastSortType = rbSortDesc->isChecked() ? 1 : 0;
}

bool TDlgSum1Sort::UI_Show(QWidget* AOwner, const QString& AOldText, int ASortType,
                           QString& ANewText)
{
    TDlgSum1Sort dlg(AOwner);
    dlg.Init(AOldText, ASortType);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    ANewText = dlg.GetResultValue_SortedText();
    return true;
}

bool TDlgSum1Sort::UI_Show_Asc(QWidget* AOwner, const QString& AOldText, QString& ANewText)
{
    return UI_Show(AOwner, AOldText, 0, ANewText);
}

bool TDlgSum1Sort::UI_Show_Desc(QWidget* AOwner, const QString& AOldText, QString& ANewText)
{
    return UI_Show(AOwner, AOldText, 1, ANewText);
}

bool TDlgSum1Sort::UI_Show_Last(QWidget* AOwner, const QString& AOldText, QString& ANewText)
{
    return UI_Show(AOwner, AOldText, GLastSortType, ANewText);
}

int TDlgSum1Sort::LastSortType()
{
    return GLastSortType;
}

void TDlgSum1Sort::ResetLastSortType()
{
    GLastSortType = 0;
}
