/*
 * Builds the footer area common to the input pages, shows a count and sum or the bad lines there,
 * and stores a page's input as a history record. The footers are fixed as the last items of
 * layoutClient, and a page's editor goes above them through AddToClient. Work that differs by page
 * is picked by FKind and an unchecked static_cast to the page class, so FKind has to match the
 * real type of the object. Saving first closes an open cell editor, then inserts a new record or
 * offers to overwrite the one in FPreSum, while the saved figures come from FSumResult.
 */
#include "sum/ui/sum_input_frame.h"

#include "data/any_db.h"
#include "history/sum_record.h"
#include "sum/dropped_files.h"
#include "sum/sum_statistics.h"
#include "sum/ui/dlg_input_sum_title.h"
#include "sum/ui/dlg_sum_statistics.h"
#include "sum/ui/grid_input_frames.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/memo_input_frame.h"
#include "sum/ui/page_input_store.h"
#include "sum/ui/string_grid.h"
#include "util/clock.h"
#include "util/text_utils.h"
#include "widgets/font_substitute.h"
#include "widgets/frame_factory.h"
#include "widgets/procedure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both footers use this height, so changing from one to the other does not resize the editor above
// them.
constexpr int kFooterHeight = 34;

QFont BoldSongTi()
{
    QFont f(TxFontSubstitute::SongTi(), 9);
    f.setBold(true);
    return f;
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

// FPreSum and FKind are set in the initializer list because LoadLastSum needs both. The methods
// that cast to a page class must not be called from here: the derived part of the object does not
// exist until this constructor has returned.
TSumInputFrame::TSumInputFrame(int AKind, QWidget* AParent)
    : QFrame(AParent), FPreSum(std::make_unique<TSumRecord>()), FKind(AKind)
{
    setFrameShape(QFrame::NoFrame);
    LoadLastSum();
    FSumResult.Clear();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    layoutClient = TLayoutUtils::NewPanel(this, "layoutClient");
    // The stretch of 1 gives layoutClient the height that a tool bar, inserted later by
    // CreateToolbar, leaves over.
    outer->addWidget(layoutClient, 1);
    auto* client = new QVBoxLayout(layoutClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);

    // The separator, the summary and the error footer are added in this order and stay the last
    // three items of the layout; AddToClient counts on that.
    sepFooter = TLayoutUtils::NewPanel(layoutClient, "sepFooter");
    sepFooter->setFrameShape(QFrame::HLine);
    sepFooter->hide();
    client->addWidget(sepFooter);

    // Summary footer: count, sum, save button; right padding 20.
    pnlFooterSummary = TLayoutUtils::NewPanel(layoutClient, "pnlFooterSummary");
    pnlFooterSummary->setFixedHeight(kFooterHeight);
    auto* summary = new QHBoxLayout(pnlFooterSummary);
    summary->setContentsMargins(2, 3, 20, 3);
    summary->setSpacing(4);
    summary->addStretch(1);
    // The count in this text is a starting value that DisplaySumResult replaces.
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
    summary->addWidget(btnStat);
    btnCopySum = NewFooterButton(pnlFooterSummary, "btnCopySum", QStringLiteral("复制"));
    btnCopySum->hide();
    summary->addWidget(btnCopySum);
    client->addWidget(pnlFooterSummary);

    // Error footer: the bad line numbers in bold red.
    pnlFooterError = TLayoutUtils::NewPanel(layoutClient, "pnlFooterError");
    pnlFooterError->setFixedHeight(kFooterHeight);
    auto* error = new QHBoxLayout(pnlFooterError);
    error->setContentsMargins(2, 3, 20, 3);
    lblError = new QLabel(pnlFooterError);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setFont(BoldSongTi());
    lblError->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    {
        QPalette pal = lblError->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        lblError->setPalette(pal);
    }
    error->addWidget(lblError, 1);
    // A hidden widget takes no room in a box layout, so the summary footer alone is laid out until
    // an error is displayed.
    pnlFooterError->hide();
    client->addWidget(pnlFooterError);

    // One menu is kept for the life of the frame; btnSaveResultClick rewrites its first entry with
    // the record's title each time before opening it.
    PopupMenuSaveResult = new QMenu(this);
    PopupMenuSaveResult->setObjectName(QStringLiteral("PopupMenuSaveResult"));
    PopupMenuSaveResult->setAccessibleName(btnSaveResult->text());
    popSaveResultToPre = PopupMenuSaveResult->addAction(QStringLiteral("保存记录 - "));
    popSaveResultToPre->setObjectName(QStringLiteral("popSaveResultToPre"));
    popSaveResultToNew = PopupMenuSaveResult->addAction(QStringLiteral("保存为新记录"));
    popSaveResultToNew->setObjectName(QStringLiteral("popSaveResultToNew"));

    EditSumValue->clear();

    connect(btnSaveResult, &QToolButton::clicked, this, &TSumInputFrame::btnSaveResultClick);
    connect(btnStat, &QToolButton::clicked, this, &TSumInputFrame::btnStatClick);
    connect(popSaveResultToPre, &QAction::triggered, this,
            &TSumInputFrame::popSaveResultToPreClick);
    connect(popSaveResultToNew, &QAction::triggered, this,
            &TSumInputFrame::popSaveResultToNewClick);
}

// Defined here because the header only forward-declares TSumRecord, and unique_ptr needs the
// complete type to delete it.
TSumInputFrame::~TSumInputFrame() = default;

// ---- saving --------------------------------------------------------------------

void TSumInputFrame::LoadLastSum()
{
    FPreSum->Clear();
    // A record without input text is dropped as well; otherwise it would match an empty stored
    // input and be offered for overwriting.
    if (!FPreSum->Load_LastRecord(FKind) || FPreSum->InputValuesText.isEmpty()) {
        FPreSum->Clear();
        return;
    }
    // The comparison is exact, without trimming: a single differing character means the page did
    // not reopen with this record's input, so saving starts a new record.
    if (FPreSum->InputValuesText != TxPageInputStore::Stored(FKind))
        FPreSum->Clear();
}

// Looks at the input itself and not at NumberCount, so a memo with text but no valid number can
// still be saved. An unknown kind counts as not empty.
bool TSumInputFrame::IsInputEmpty()
{
    bool empty = false;
    QString message;
    switch (FKind) {
    case kMemo:
        // Trimming first makes a memo of nothing but blanks and line breaks count as empty.
        empty = TrimControl(static_cast<TMemoInputFrame*>(this)->editor->text()).isEmpty();
        message = QStringLiteral("内容为空，不能保存！");
        break;
    case kGrid:
    case kMoney:
        empty = static_cast<TGridInputFrame*>(this)->grid->IsGridEmpty();
        message = QStringLiteral("表格内容为空，无需保存！");
        break;
    default:
        break;
    }
    if (empty)
        TProcedure::MsgBox(window(), message, QStringLiteral("保存"), 16);
    return empty;
}

// EndEditing has to come before DoSum, so that the recalculation runs with the typed text already
// kept. A memo page, or a grid with no open editor, is left as it is.
void TSumInputFrame::PrepareSave()
{
    if (FKind != kGrid && FKind != kMoney)
        return;
    auto* grid = static_cast<TGridInputFrame*>(this);
    if (grid->grid->IsEditing()) {
        grid->grid->EndEditing();
        grid->DoSum();
    }
}

// Decides between a new record and the overwrite menu. PrepareSave runs first so that the
// emptiness check sees a value still being typed. A SumID of 0 in FPreSum means there is no
// earlier record, and the title dialog opens at once.
void TSumInputFrame::btnSaveResultClick()
{
    PrepareSave();
    if (IsInputEmpty())
        return;
    if (FPreSum->SumID == 0) {
        Sub_SaveToNew();
        return;
    }
    // The previous record may have been deleted or changed in the history.
    TSumRecord stored;
    // Overwriting is offered only if the record still exists and its input is the one this frame
    // knows. If its input was changed elsewhere, the save becomes a new record and that change is
    // kept. Differences in surrounding blanks do not count here.
    if (!stored.Load_ByID(FPreSum->SumID) || stored.SumID != FPreSum->SumID ||
        TrimControl(stored.InputValuesText) != TrimControl(FPreSum->InputValuesText)) {
        Sub_SaveToNew();
        return;
    }
    // Title and remark as they are stored now: the history may have changed them.
    *FPreSum = stored;
    popSaveResultToPre->setText(
        QStringLiteral("保存记录 - %1")
            .arg(FPreSum->Title.isEmpty() ? QStringLiteral("[]") : FPreSum->Title));
    // The menu opens without waiting for a choice; the save itself happens later, in the slots
    // connected to its two actions.
    DropDown(PopupMenuSaveResult, btnSaveResult);
}

// Must be called right after the failed database call, since the reason is taken from the last
// exception message of the global database.
void TSumInputFrame::TellSaveFailed()
{
    const TAnyDB* db = TAnyDB::Global();
    const QString detail = db ? db->LastExceptionMessage.trimmed() : QString();
    // The cases are tried in order: a conflict with another user's change, then a shared database,
    // where the connection is suspected, and otherwise the local disk. Without a global database
    // the detail is empty and the IsShared test is skipped.
    const QString check = TAnyDB::IsBusyRecordError(detail)
                              ? QStringLiteral("这条记录刚刚被另一位用户修改，另一位用户的修改"
                                               "保留了下来。请在【历史记录】中查看以后再保存。")
                          : db && db->IsShared()
                              ? QStringLiteral("请检查与数据库服务器的连接，然后再保存一次。")
                              : QStringLiteral("请检查磁盘剩余空间，然后再保存一次。");
    TProcedure::MsgBox(window(),
                       QStringLiteral("保存到数据库失败，记录没有保存。#13#10#13#10") + check +
                           (detail.isEmpty() ? QString() : QStringLiteral("#13#10#13#10") + detail),
                       QStringLiteral("保存失败"), 16);
}

void TSumInputFrame::Sub_SaveToPre()
{
    // The row as it is stored now keeps its title, remark and creation time
    // (the history may have changed them since); the page keeps offering it
    // unchanged until the new input is really stored.
    TSumRecord next;
    // Loaded again because the record can disappear while the menu is open; in that case the input
    // is saved as a new record instead.
    if (!next.Load_ByID(FPreSum->SumID) || next.SumID != FPreSum->SumID) {
        Sub_SaveToNew();
        return;
    }
    next.InputValuesText = InputValuesText();
    next.InputValuesDesc = InputValuesDesc();
    next.NumberCount = NumberCount();
    next.SumQty = SumQty();
    next.SumValue = SumValue();
    // FPreSum is replaced only after the update has succeeded. After a failure it still holds the
    // old input, which the next click compares with the stored record.
    if (!next.DB_Update_All()) {
        TellSaveFailed();
        return;
    }
    *FPreSum = next;
    TProcedure::ShowHintText(
        layoutClient, QStringLiteral("成功保存到数据库，可以在【历史记录】中查看"), 64, 1500);
}

// Title and remark live outside the loop, so a repeated dialog starts with what was typed before.
// Cancelling the dialog is the way out without saving, and FPreSum then stays unchanged.
void TSumInputFrame::Sub_SaveToNew()
{
    QString title;
    QString remark;
    TSumRecord sum;
    // A failed insert is told, and the dialog asks again with what was typed.
    do {
        if (!TDlgInputSumTitle_UI::Show(window(), EditSumValue->text(), remark, title))
            return;
        // The record is built anew on each pass, so its creation time is that of the attempt that
        // succeeds.
        sum = MakeNewSum(title, remark);
    } while (!InsertOrTell(sum));
    // Reads the inserted row back by its new SumID, which makes it the record that the next save
    // may overwrite.
    FPreSum->Load_ByID(sum.SumID);
    TProcedure::ShowHintText(
        layoutClient, QStringLiteral("成功保存到数据库，可以在【历史记录】中查看"), 64, 1500);
}

bool TSumInputFrame::InsertOrTell(TSumRecord& ASum)
{
    if (ASum.DB_Insert())
        return true;
    TellSaveFailed();
    return false;
}

// Input text, description and figures are taken together from the page's present state, so
// FSumResult must be up to date; PrepareSave sees to that for a grid being edited.
TSumRecord TSumInputFrame::MakeNewSum(const QString& ATitle, const QString& ARemark) const
{
    TSumRecord sum;
    sum.SumID = 0;
    sum.Kind = FKind;
    sum.Title = ATitle;
    sum.InputValuesText = InputValuesText();
    sum.InputValuesDesc = InputValuesDesc();
    sum.NumberCount = NumberCount();
    sum.SumQty = SumQty();
    sum.SumValue = SumValue();
    sum.CreationDateTime = TClock::Now();
    sum.Remark = ARemark;
    return sum;
}

// ---- details and dropped files --------------------------------------------------

void TSumInputFrame::btnStatClick()
{
    // Closes an open cell editor first, because the grid cases below read the cells directly.
    PrepareSave();
    TSumStatistics statistics;
    switch (FKind) {
    case kMemo:
        static_cast<const TMemoInputFrame*>(this)->AddValuesTo(statistics);
        break;
    case kGrid:
        TxGridSum::AddGridValues(static_cast<TGridInputFrame*>(this)->grid->Cells(), statistics);
        break;
    case kMoney:
        TxGridSum::AddMoneyValues(static_cast<TGridInputFrame*>(this)->grid->Cells(), statistics);
        break;
    default:
        break;
    }
    TDlgSumStatistics::UI_Show(window(), statistics.Compute(), FKind == kMoney);
}

bool TSumInputFrame::ReadDroppedFiles(const QStringList& APaths, QStringList& ATexts)
{
    QString error;
    if (TxDroppedFiles::ReadTexts(APaths, ATexts, error))
        return true;
    TProcedure::MsgBox(window(), error, QStringLiteral("拖入文件"), 48);
    return false;
}

// With a button at left 900, 80 wide, and a screen ending at 1000, 900 + 80 + 50 = 1030 exceeds
// 1000, so a menu 150 wide starts at 980 − 150 = 830. If the screen ends at exactly 1030, the menu
// keeps the button's left edge.
QPoint TSumInputFrame::DropDownPos(const QRect& AButtonOnScreen, int AScreenRight, int AMenuWidth)
{
    if (AScreenRight < AButtonOnScreen.left() + AButtonOnScreen.width() + 50)
        return QPoint(AButtonOnScreen.left() + AButtonOnScreen.width() - AMenuWidth,
                      AButtonOnScreen.top() + AButtonOnScreen.height());
    return QPoint(AButtonOnScreen.left(), AButtonOnScreen.top() + AButtonOnScreen.height());
}

void TSumInputFrame::DropDown(QMenu* AMenu, QWidget* AButton)
{
    const QRect onScreen(AButton->mapToGlobal(QPoint(0, 0)), AButton->size());
    const QScreen* screen = AButton->screen();
    // QRect::right() is one less than left plus width, hence the + 1. Without a screen the limit
    // is put far to the right, which always selects the left-aligned placement.
    const int screenRight = screen ? screen->geometry().right() + 1 : onScreen.right() + 1000;
    AMenu->popup(DropDownPos(onScreen, screenRight, AMenu->sizeHint().width()));
}

QFrame* TSumInputFrame::CreateToolbar()
{
    QFrame* bar = TLayoutUtils::NewPanel(this, "pnlToolbar");
    auto* box = new QHBoxLayout(bar);
    box->setContentsMargins(2, 3, 2, 3);
    box->setSpacing(4);
    // Index 0 puts the bar above layoutClient; a second bar would land above the first. The cast
    // relies on the QVBoxLayout set by the constructor.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);
    return bar;
}

QToolButton* TSumInputFrame::AddToolButton(QFrame* AToolbar, const char* AName,
                                           const QString& ACaption)
{
    auto* b = new QToolButton(AToolbar);
    b->setObjectName(QLatin1String(AName));
    b->setText(ACaption);
    b->setAutoRaise(true);
    AToolbar->layout()->addWidget(b);
    return b;
}

// With only the three footer items present the widget gets index 0, the next one index 1, so
// widgets appear from top to bottom in the order they are added.
void TSumInputFrame::AddToClient(QWidget* AWidget, int AStretch)
{
    auto* client = static_cast<QVBoxLayout*>(layoutClient->layout());
    // Above sepFooter and the two footers.
    client->insertWidget(client->count() - 3, AWidget, AStretch);
}

// The two grid kinds part ways here: each has its own class for turning cells into text, although
// IsInputEmpty and PrepareSave treat both as TGridInputFrame.
QString TSumInputFrame::InputValuesText() const
{
    switch (FKind) {
    case kMemo:
        return static_cast<const TMemoInputFrame*>(this)->GetInputValuesText();
    case kGrid:
        return static_cast<const TListInputFrame*>(this)->GetInputValuesText();
    case kMoney:
        return static_cast<const TMoneyInputFrame*>(this)->GetInputValuesText();
    default:
        return QString();
    }
}

void TSumInputFrame::SetInputValuesText(const QString& AValue)
{
    switch (FKind) {
    case kMemo:
        static_cast<TMemoInputFrame*>(this)->SetInputValuesText(AValue);
        break;
    case kGrid:
        static_cast<TListInputFrame*>(this)->SetInputValuesText(AValue);
        break;
    case kMoney:
        static_cast<TMoneyInputFrame*>(this)->SetInputValuesText(AValue);
        break;
    default:
        break;
    }
}

QString TSumInputFrame::InputValuesDesc() const
{
    switch (FKind) {
    case kMemo:
        return static_cast<const TMemoInputFrame*>(this)->GetInputValuesDesc();
    case kGrid:
        return static_cast<const TListInputFrame*>(this)->GetInputValuesDesc();
    case kMoney:
        return static_cast<const TMoneyInputFrame*>(this)->GetInputValuesDesc();
    default:
        return QString();
    }
}

// Only updates the footer. FSumResult is not touched, so the caller has to keep it in step, or the
// saved figures will differ from the displayed ones.
void TSumInputFrame::DisplaySumResult(int ANumberCount, double ASumValue)
{
    SetErrorPanelVisible(false);
    lblSumHeader->setText(TxSumFormat::SumHeader(ANumberCount));
    EditSumValue->setText(FKind == kMoney ? TxSumFormat::FormatMoney(ASumValue)
                                          : TxSumFormat::FormatG(ASumValue));
    // Moves the view back to the start, so a number too long for the fixed width shows its leading
    // digits.
    EditSumValue->setCursorPosition(0);
}

// The summary keeps its last text while hidden, so EditSumValue still holds the earlier sum during
// an error.
void TSumInputFrame::DisplaySumError(const QString& AErrorLines)
{
    SetErrorPanelVisible(true);
    lblError->setText(TxSumFormat::ErrorFooter(TxSumFormat::ShownErrorLines(AErrorLines)));
}

void TSumInputFrame::SetErrorPanelVisible(bool AValue)
{
    pnlFooterError->setVisible(AValue);
    pnlFooterSummary->setVisible(!AValue);
}

// Uses isHidden and not isVisible, which would also be false whenever the page or its window is
// not on screen.
bool TSumInputFrame::GetErrorPanelVisible() const
{
    return !pnlFooterError->isHidden();
}
