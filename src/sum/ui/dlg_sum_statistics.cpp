/*
 * Shows the figures of a page in a column of read-only fields and copies them to the clipboard as
 * text. The constructor makes one row for each label of TSumStatistics, SetFigures fills the rows
 * by index, and CopyText reads the fields back. Labels, fields and texts are matched by position
 * alone, so their order must stay the same in all three.
 */
#include "sum/ui/dlg_sum_statistics.h"

#include "desktop/xwin.h"
#include "util/number_text.h"
#include "widgets/procedure.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kIconInformation = 64;
constexpr int kHintMs = 1500;

} // namespace

TDlgSumStatistics::TDlgSumStatistics(QWidget* AOwner) : TBaseDlgOKCancel(AOwner)
{
    setObjectName(QStringLiteral("DlgSumStatistics"));
    setWindowTitle(QStringLiteral("详情"));
    auto* grid = new QGridLayout(ClientArea());
    grid->setContentsMargins(30, 16, 30, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QStringList labels = TSumStatistics::Labels();
    for (int i = 0; i < labels.size(); ++i) {
        auto* label = new QLabel(labels.at(i) + QStringLiteral("："), ClientArea());
        auto* edit = new QLineEdit(ClientArea());
        edit->setObjectName(QStringLiteral("EditFigure%1").arg(i + 1));
        edit->setAccessibleName(labels.at(i));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, palette().color(QPalette::Window));
        edit->setPalette(pal);
        label->setBuddy(edit);
        grid->addWidget(label, i, 0, Qt::AlignRight);
        grid->addWidget(edit, i, 1);
        Labels << label;
        Edits << edit;
    }
    // The row after the last one takes the spare height: with six labels in rows 0 to 5 that is
    // row 6.
    grid->setRowStretch(int(labels.size()), 1);

    // The figures are only read: one button closes, "复制" sits at the left.
    btnCancel->hide();
    btnCopy = new QPushButton(QStringLiteral("复制"), pnlOKCancel);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setFixedSize(82, 28);
    // A push button in a dialog is auto-default unless told otherwise; with the focus on it, Enter
    // would then copy instead of pressing the dialog's default button.
    btnCopy->setAutoDefault(false);
    // The cast is valid only while the layout of pnlOKCancel is a QHBoxLayout.
    auto* bar = static_cast<QHBoxLayout*>(pnlOKCancel->layout());
    bar->setContentsMargins(30, 10, 30, 10);
    bar->insertWidget(0, btnCopy);
    connect(btnCopy, &QPushButton::clicked, this, &TDlgSumStatistics::btnCopyClick);

    btnOK->setFocus();
    SetClientSize(340, 280);
}

void TDlgSumStatistics::SetFigures(const TSumFigures& AFigures, bool AMoney)
{
    const QStringList texts =
        TSumStatistics::Texts(AFigures, AMoney, TxNumberFormat::DecimalSeparator());
    // Stops at the shorter list, so a difference in length leaves fields unfilled rather than
    // reading past an end.
    for (int i = 0; i < Edits.size() && i < texts.size(); ++i) {
        Edits.at(i)->setText(texts.at(i));
        // Shows a figure too long for the field from its leading digits instead of its end.
        Edits.at(i)->setCursorPosition(0);
    }
}

QString TDlgSumStatistics::CopyText() const
{
    // Taken from the fields, not from the figures, so the copy has the same rounding and format as
    // the display, including "-" where there are no values.
    QStringList texts;
    for (const QLineEdit* edit : Edits)
        texts << edit->text();
    return TSumStatistics::CopyText(TSumStatistics::Labels(), texts);
}

void TDlgSumStatistics::btnCopyClick()
{
    TxWin::ClipboardSetText_Safely(CopyText());
    TProcedure::ShowHintText(ClientArea(), QStringLiteral("成功复制到剪贴板！"), kIconInformation,
                             kHintMs);
}

void TDlgSumStatistics::UI_Show(QWidget* AOwner, const TSumFigures& AFigures, bool AMoney)
{
    TDlgSumStatistics dlg(AOwner);
    dlg.SetFigures(AFigures, AMoney);
    dlg.exec();
}
