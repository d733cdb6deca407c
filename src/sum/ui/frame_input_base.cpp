/*
 * Builds the frame shared by the memo, grid and money pages: an optional toolbar on top, the
 * page's input widget in the middle and one of two footers below. DisplaySumResult and
 * DisplaySumError fill a footer and bring it to the front through SetErrorPanelVisible, which
 * shows one and hides the other. Calls for the input text are passed to the concrete page class
 * according to FKind, which is set once at construction.
 */
#include "sum/ui/frame_input_base.h"

#include "sum/ui/frame_input_grids.h"
#include "sum/ui/frame_input_memo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both footers have this height, so swapping them does not resize the input area.
constexpr int kFooterHeight = 34;
// Longer lists of error line numbers are cut in messages.
constexpr qsizetype kShownErrorLinesMax = 600;

QFont BoldSongTi()
{
    QFont f(QStringLiteral("宋体"), 9);
    f.setBold(true);
    return f;
}

QFrame* NewPanel(QWidget* AParent, const char* AName)
{
    auto* p = new QFrame(AParent);
    p->setObjectName(QLatin1String(AName));
    p->setFrameShape(QFrame::NoFrame);
    return p;
}

QToolButton* NewFooterButton(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setText(ACaption);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// AKind must name the class actually being built, because the dispatching methods cast this by it.
// Bevel1, the summary footer and the error footer are the last three items of the layout in
// layoutClient, and AddToClient relies on that.
TFrameInputControl_0_Base::TFrameInputControl_0_Base(int AKind, QWidget* AParent)
    : QFrame(AParent), FKind(AKind)
{
    setFrameShape(QFrame::NoFrame);
    FSumResult.Clear();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    layoutClient = NewPanel(this, "layoutClient");
    outer->addWidget(layoutClient, 1);
    auto* client = new QVBoxLayout(layoutClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);

    Bevel1 = NewPanel(layoutClient, "Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    // Hidden, it takes no space but still counts as an item of the layout, so the position worked
    // out in AddToClient holds.
    Bevel1->hide();
    client->addWidget(Bevel1);

    // Summary footer: count, sum, save button; right padding 20.
    pnlFooterSummary = NewPanel(layoutClient, "pnlFooterSummary");
    pnlFooterSummary->setFixedHeight(kFooterHeight);
    auto* summary = new QHBoxLayout(pnlFooterSummary);
    summary->setContentsMargins(2, 3, 20, 3);
    summary->setSpacing(4);
    // The leading stretch pushes the label, the sum and the buttons to the right edge.
    summary->addStretch(1);
    lblSumHeader = new QLabel(QStringLiteral("共 8 个有效数据，合计："), pnlFooterSummary);
    lblSumHeader->setObjectName(QStringLiteral("lblSumHeader"));
    lblSumHeader->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    summary->addWidget(lblSumHeader);
    EditSumValue = new QLineEdit(pnlFooterSummary);
    EditSumValue->setObjectName(QStringLiteral("EditSumValue"));
    EditSumValue->setAccessibleName(QStringLiteral("合计"));
    EditSumValue->setReadOnly(true);
    EditSumValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditSumValue->setFont(BoldSongTi());
    EditSumValue->setFixedWidth(180);
    {
        // The parent's colour: the field reads as part of the footer.
        QPalette pal = EditSumValue->palette();
        pal.setColor(QPalette::Base, pnlFooterSummary->palette().color(QPalette::Window));
        pal.setColor(QPalette::Text, Qt::black);
        EditSumValue->setPalette(pal);
    }
    summary->addWidget(EditSumValue);
    btnSaveResult = NewFooterButton(pnlFooterSummary, "btnSaveResult", QStringLiteral("保存记录"));
    summary->addWidget(btnSaveResult);
    btnStat = NewFooterButton(pnlFooterSummary, "btnStat", QStringLiteral("详情"));
    btnStat->hide();
    summary->addWidget(btnStat);
    btnCopySum = NewFooterButton(pnlFooterSummary, "btnCopySum", QStringLiteral("复制"));
    btnCopySum->hide();
    summary->addWidget(btnCopySum);
    client->addWidget(pnlFooterSummary);

    // Error footer: the bad line numbers in bold red.
    pnlFooterError = NewPanel(layoutClient, "pnlFooterError");
    pnlFooterError->setFixedHeight(kFooterHeight);
    auto* error = new QHBoxLayout(pnlFooterError);
    error->setContentsMargins(2, 3, 20, 3);
    lblError = new QLabel(pnlFooterError);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setFont(BoldSongTi());
    lblError->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    {
        QPalette pal = lblError->palette();
        // A label draws its text in the WindowText colour, while the line edit above uses Text.
        pal.setColor(QPalette::WindowText, Qt::red);
        lblError->setPalette(pal);
    }
    error->addWidget(lblError, 1);
    // The frame starts with the summary footer showing; from here on SetErrorPanelVisible keeps
    // exactly one of the two unhidden.
    pnlFooterError->hide();
    client->addWidget(pnlFooterError);

    PopupMenuSaveResult = new QMenu(this);
    PopupMenuSaveResult->setObjectName(QStringLiteral("PopupMenuSaveResult"));
    popSaveResultToPre = PopupMenuSaveResult->addAction(QStringLiteral("保存记录 - "));
    popSaveResultToPre->setObjectName(QStringLiteral("popSaveResultToPre"));
    popSaveResultToNew = PopupMenuSaveResult->addAction(QStringLiteral("保存为新记录"));
    popSaveResultToNew->setObjectName(QStringLiteral("popSaveResultToNew"));

    EditSumValue->clear();
}

QFrame* TFrameInputControl_0_Base::CreateToolbar()
{
    QFrame* bar = NewPanel(this, "pnlToolbar");
    auto* box = new QHBoxLayout(bar);
    box->setContentsMargins(2, 3, 2, 3);
    box->setSpacing(4);
    // Index 0 of the outer layout lies above layoutClient. A second toolbar would land above the
    // first.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);
    return bar;
}

QToolButton* TFrameInputControl_0_Base::AddToolButton(QFrame* AToolbar, const char* AName,
                                                      const QString& ACaption)
{
    auto* b = new QToolButton(AToolbar);
    b->setObjectName(QLatin1String(AName));
    b->setText(ACaption);
    b->setAutoRaise(true);
    // The toolbar must already have a layout, as one from CreateToolbar does. Buttons line up from
    // left to right in the order they are added.
    AToolbar->layout()->addWidget(b);
    return b;
}

// Widgets stack from top to bottom in call order. With only the three fixed items the first widget
// goes to index 3 - 3 = 0, the second to 4 - 3 = 1. Another item added to the end of this layout
// would require a different offset.
void TFrameInputControl_0_Base::AddToClient(QWidget* AWidget, int AStretch)
{
    auto* client = static_cast<QVBoxLayout*>(layoutClient->layout());
    // Above Bevel1 and the two footers.
    client->insertWidget(client->count() - 3, AWidget, AStretch);
}

// Chooses the page class by FKind instead of a virtual call. The cast is valid only on a fully
// built object of that class, so this must not be called from the base constructor. An unknown
// kind gives an empty string.
QString TFrameInputControl_0_Base::__GetInputValuesText() const
{
    switch (FKind) {
    case kMemo:
        return static_cast<const TFrameInputControl_1_Memo*>(this)->GetInputValuesText();
    case kGrid:
        return static_cast<const TFrameInputControl_2_Grid*>(this)->GetInputValuesText();
    case kMoney:
        return static_cast<const TFrameInputControl_3_Money*>(this)->GetInputValuesText();
    default:
        return QString();
    }
}

// Dispatches as __GetInputValuesText does; with an unknown kind the value is dropped without
// notice.
void TFrameInputControl_0_Base::__SetInputValuesText(const QString& AValue)
{
    switch (FKind) {
    case kMemo:
        static_cast<TFrameInputControl_1_Memo*>(this)->SetInputValuesText(AValue);
        break;
    case kGrid:
        static_cast<TFrameInputControl_2_Grid*>(this)->SetInputValuesText(AValue);
        break;
    case kMoney:
        static_cast<TFrameInputControl_3_Money*>(this)->SetInputValuesText(AValue);
        break;
    default:
        break;
    }
}

// Same dispatch by FKind, with an empty description for an unknown kind.
QString TFrameInputControl_0_Base::__GetInputValuesDesc() const
{
    switch (FKind) {
    case kMemo:
        return static_cast<const TFrameInputControl_1_Memo*>(this)->GetInputValuesDesc();
    case kGrid:
        return static_cast<const TFrameInputControl_2_Grid*>(this)->GetInputValuesDesc();
    case kMoney:
        return static_cast<const TFrameInputControl_3_Money*>(this)->GetInputValuesDesc();
    default:
        return QString();
    }
}

void TFrameInputControl_0_Base::DisplaySumResult(int ANumberCount, double ASumValue)
{
    // Brings the summary footer back in case the previous calculation ended in an error.
    SetErrorPanelVisible(false);
    lblSumHeader->setText(TxSumFormat::SumHeader(ANumberCount));
    EditSumValue->setText(FKind == kMoney ? TxSumFormat::FormatMoney(ASumValue)
                                          : TxSumFormat::FormatG(ASumValue));
    // The field has a fixed width, so a long sum is shown from its leading digits.
    EditSumValue->setCursorPosition(0);
}

// AErrorLines is a list of line numbers joined by "、", the separator at which ShownErrorLines
// cuts. The last sum stays in the hidden summary footer until the next DisplaySumResult.
void TFrameInputControl_0_Base::DisplaySumError(const QString& AErrorLines)
{
    SetErrorPanelVisible(true);
    lblError->setText(TxSumFormat::ErrorFooter(ShownErrorLines(AErrorLines)));
}

void TFrameInputControl_0_Base::SetErrorPanelVisible(bool AValue)
{
    pnlFooterError->setVisible(AValue);
    pnlFooterSummary->setVisible(!AValue);
}

bool TFrameInputControl_0_Base::GetErrorPanelVisible() const
{
    // Asks for the panel's own hidden flag. isVisible would also be false while the page or a
    // parent is not on screen, and an existing error would go unreported.
    return !pnlFooterError->isHidden();
}

// Shortens a long list at a separator, so that no line number is cut in half and read as a
// different one. With separators at 596 and 601 in a list of 700 characters, the search backwards
// from 600 finds 596; the first 596 characters are kept and "、…" is added.
QString TFrameInputControl_0_Base::ShownErrorLines(const QString& AErrorLines)
{
    // A list of exactly 600 characters is still shown whole.
    if (AErrorLines.size() <= kShownErrorLinesMax)
        return AErrorLines;
    // The search includes index 600 itself: a separator there means that the first 600 characters
    // end with a complete number. If none is found, or only one at index 0, the list is cut at 600
    // regardless.
    const qsizetype cut = AErrorLines.lastIndexOf(QChar(0x3001), kShownErrorLinesMax); // "、"
    return AErrorLines.left(cut > 0 ? cut : kShownErrorLinesMax) + QStringLiteral("、…");
}
