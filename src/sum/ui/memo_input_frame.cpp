/*
 * Holds the memo page, where a multi-line editor takes one number per line and the frame adds them
 * up. An edit only restarts a short timer; when it fires, the text is scanned, the total or the
 * faulty lines are shown, the editor is coloured and marked, and SumDisplayed is emitted. Commands
 * that rewrite the text (align, group, sort) take the whole text, compute a new one and put it
 * back through the editor, so the total follows by the same path. Work that waits, such as a
 * transform or the demo, checks afterwards that the frame still exists before touching a member.
 */
#include "sum/ui/memo_input_frame.h"

#include "sum/input_values_text.h"
#include "sum/line_totals.h"
#include "sum/memo_text_tools.h"
#include "sum/number_lines.h"
#include "sum/sum_statistics.h"
#include "sum/ui/busy_run.h"
#include "sum/ui/dlg_memo_sort.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/page_output.h"
#include "util/number_text.h"
#include "util/text_utils.h"
#include "widgets/procedure.h"

#include <QAction>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kHintMs = 1500;
constexpr int kIconWarning = 48;
constexpr int kIconInformation = 64;
constexpr int kQuestionYesNo = 36;
constexpr int kAnswerYes = 6;
// Texts from this size on are scanned by two threads.
constexpr long kParallelScanBytes = 4 << 20;

// Trailing line breaks and blanks removed.
QStringView TrimRight(QStringView S)
{
    // Every UTF-16 unit up to U+0020 counts as blank, so tabs and line breaks go as well as
    // spaces: "12 \r\n" has five units and keeps two. Text of blanks alone gives an empty view.
    // The result points into the caller's string and must not outlive it.
    qsizetype e = S.size();
    while (e > 0 && S.at(e - 1).unicode() <= 0x20)
        --e;
    return S.first(e);
}

} // namespace

TMemoInputFrame::TMemoInputFrame(QWidget* AParent) : TSumInputFrame(kMemo, AParent)
{
    // The widgets, timer, menu and actions made here have Qt parents, which delete them. The
    // signals are connected at the end, once every object they name exists.
    pnlToolbar = CreateToolbar();
    btnClear = AddToolButton(pnlToolbar, "btnClear", QStringLiteral("清空"));
    btnCopy = AddToolButton(pnlToolbar, "btnCopy", QStringLiteral("复制"));
    btnCopy->setCursor(Qt::PointingHandCursor);
    btnAlignAndGroup = AddToolButton(pnlToolbar, "btnAlignAndGroup", QStringLiteral("对齐"));
    btnInputDemo = AddToolButton(pnlToolbar, "btnInputDemo", QStringLiteral("填写演示数据"));
    btnMore = AddToolButton(pnlToolbar, "btnMore", QStringLiteral("更多"));
    TPageOutput::Attach(this, pnlToolbar);
    static_cast<QHBoxLayout*>(pnlToolbar->layout())->addStretch(1);

    pnlLineInfo = new QFrame(layoutClient);
    pnlLineInfo->setObjectName(QStringLiteral("pnlLineInfo"));
    pnlLineInfo->setFrameShape(QFrame::NoFrame);
    pnlLineInfo->setFixedHeight(22);
    auto* row = new QHBoxLayout(pnlLineInfo);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    lblRowCount = new QLabel(QStringLiteral("一行一个数据，自动累加求和"), pnlLineInfo);
    lblRowCount->setObjectName(QStringLiteral("lblRowCount"));
    row->addWidget(lblRowCount);
    btnLocateError = new QToolButton(pnlLineInfo);
    btnLocateError->setObjectName(QStringLiteral("btnLocateError"));
    btnLocateError->setText(QStringLiteral("定位错误"));
    btnLocateError->setAutoRaise(true);
    btnLocateError->setCursor(Qt::PointingHandCursor);
    btnLocateError->setToolTip(QStringLiteral("转到下一个无效数字所在的行"));
    btnLocateError->setStyleSheet(QStringLiteral(
        "QToolButton { color: #0000ff; text-decoration: underline; border: none; }"));
    // Stays hidden until a calculation finds faulty lines; TimerDelayCalcTimer switches it each
    // time.
    btnLocateError->hide();
    row->addWidget(btnLocateError);
    row->addStretch(1);
    AddToClient(pnlLineInfo);

    editor = new TMemoEditor(layoutClient);
    editor->setObjectName(QStringLiteral("editor"));
    editor->setAccessibleName(QStringLiteral("数字输入框"));
    editor->SetLineNumbersVisible(true);
    editor->SetAcceptFileDrops(true);
    AddToClient(editor, 1);

    TimerDelayCalc = new QTimer(this);
    TimerDelayCalc->setObjectName(QStringLiteral("TimerDelayCalc"));
    TimerDelayCalc->setInterval(20);
    // Single shot, so one burst of edits leads to one calculation and an idle page runs none.
    TimerDelayCalc->setSingleShot(true);

    PopupMenu_More = new QMenu(this);
    PopupMenu_More->setObjectName(QStringLiteral("PopupMenu_More"));
    // A screen reader names the open menu after the button that opened it.
    PopupMenu_More->setAccessibleName(btnMore->text());
    PopupMenu_More->addSeparator();
    for (const auto& [caption, tag] : {std::pair{"分组（2行一组）", 2},
                                       {"分组（3行一组）", 3},
                                       {"分组（4行一组）", 4},
                                       {"分组（5行一组）", 5},
                                       {"分组（10行一组）", 10},
                                       {"不分组", 0}}) {
        QAction* a = PopupMenu_More->addAction(QString::fromUtf8(caption));
        a->setData(tag);
        // A plain copy for the lambda below, since C++17 does not let a lambda capture a
        // structured binding. Each action thus keeps its own group size, with 0 for no grouping.
        const int n = tag;
        connect(a, &QAction::triggered, this, [this, n]() { popFormatLines_GroupByClick(n); });
    }
    PopupMenu_More->addSeparator();
    popFormatLines_AlignLeft = PopupMenu_More->addAction(QStringLiteral("左对齐"));
    popFormatLines_AlignRight = PopupMenu_More->addAction(QStringLiteral("右对齐"));
    PopupMenu_More->addSeparator();
    popSort_Asc = PopupMenu_More->addAction(QStringLiteral("排序（从小到大）"));
    popSort_Desc = PopupMenu_More->addAction(QStringLiteral("排序（从大到小）"));
    PopupMenu_More->addSeparator();
    popAutoAddDecimals = PopupMenu_More->addAction(QStringLiteral("自动添加两位小数(.00)"));
    popAutoAddDecimals->setVisible(false);

    Action_AlignLeft = new QAction(QStringLiteral("左对齐"), this);
    Action_AlignRight = new QAction(QStringLiteral("右对齐"), this);

    FStat = std::make_unique<TMemoStat>();

    connect(editor, &QsciScintilla::textChanged, this, &TMemoInputFrame::EditorChange);
    connect(editor, &TMemoEditor::FilesDropped, this, &TMemoInputFrame::EditorFilesDropped);
    connect(TimerDelayCalc, &QTimer::timeout, this, &TMemoInputFrame::TimerDelayCalcTimer);
    connect(btnClear, &QToolButton::clicked, this, &TMemoInputFrame::btnClearClick);
    connect(btnCopy, &QToolButton::clicked, this, &TMemoInputFrame::btnCopyClick);
    connect(btnAlignAndGroup, &QToolButton::clicked, this, &TMemoInputFrame::btnAlignAndGroupClick);
    connect(btnInputDemo, &QToolButton::clicked, this, &TMemoInputFrame::btnInputDemoClick);
    connect(btnMore, &QToolButton::clicked, this, &TMemoInputFrame::btnMoreClick);
    connect(btnLocateError, &QToolButton::clicked, this, &TMemoInputFrame::btnLocateErrorClick);
    connect(popFormatLines_AlignLeft, &QAction::triggered, this,
            &TMemoInputFrame::popFormatLines_AlignLeftClick);
    connect(popFormatLines_AlignRight, &QAction::triggered, this,
            &TMemoInputFrame::popFormatLines_AlignRightClick);
    connect(popSort_Asc, &QAction::triggered, this, &TMemoInputFrame::popSort_AscClick);
    connect(popSort_Desc, &QAction::triggered, this, &TMemoInputFrame::popSort_DescClick);
    connect(Action_AlignLeft, &QAction::triggered, this, &TMemoInputFrame::Action_AlignLeftExecute);
    connect(Action_AlignRight, &QAction::triggered, this,
            &TMemoInputFrame::Action_AlignRightExecute);
}

// The parser goes before the base frame.
TMemoInputFrame::~TMemoInputFrame() = default;

// ---- the calculation ---------------------------------------------------------

bool TMemoInputFrame::DoSum()
{
    // The list must start empty, because the second branch below appends to it and the success
    // test at the end reads it.
    FErrorLines.clear();
    const QChar separator = TxNumberFormat::DecimalSeparator();
    // An ASCII separator is one byte in UTF-8 and cannot occur inside a longer character, whose
    // bytes are all 0x80 or above. The bytes can therefore be scanned directly. Any other
    // separator does not fit a char and needs the UTF-16 parser.
    if (separator.unicode() < 0x80) {
        // The editor's own UTF-8 text, read in place: no copy of a big paste
        // and no list of its lines, by the same rule as the parser below.
        const QByteArrayView text = editor->TextBytes();
        // The scan must finish before the editor changes, as the view is valid only until then. A
        // second thread is used only above 4 << 20 = 4194304 bytes; a text of exactly that size
        // still gets one.
        TLineTotals totals =
            TxLineTotals::Scan(text.data(), text.data() + text.size(), char(separator.unicode()),
                               text.size() > kParallelScanBytes ? 2 : 1);
        FErrorLines.assign(totals.ErrorLineIndexes.begin(), totals.ErrorLineIndexes.end());
        FSumResult.ErrorRows = TxLineTotals::JoinLineNumbers(totals.ErrorLineIndexes);
        FSumResult.NumberCount = int(totals.NumberCount);
        FSumResult.SumValue = totals.Sum.ToDouble();
    } else {
        FStat->Stat_ByMemoText(editor->text());
        const TErrorList& errors = FStat->ErrorList();
        for (int i = 0; i < errors.Count(); ++i)
            FErrorLines.push_back(errors.Items(i).FLineIndex);
        FSumResult.ErrorRows = errors.GetLineIndexs();
        FSumResult.NumberCount = FStat->GetNumberCount();
        FSumResult.SumValue = FStat->GetSumValue();
    }
    // Success means no faulty line. The count and sum are filled in either way, but the caller
    // shows them only on success.
    FSumResult.IsSuccess = FErrorLines.empty();
    return FSumResult.IsSuccess;
}

void TMemoInputFrame::AddValuesTo(TSumStatistics& AStatistics) const
{
    // Reads the editor afresh rather than FSumResult, so an edit whose calculation is still
    // pending is included. The choice by separator must stay the same as in DoSum, or the
    // statistics and the total could read a line differently.
    const QChar separator = TxNumberFormat::DecimalSeparator();
    if (separator.unicode() < 0x80) {
        const QByteArrayView text = editor->TextBytes();
        AStatistics.AddLines(text.data(), text.data() + text.size(), char(separator.unicode()));
    } else {
        const QString text = editor->text();
        // The pointer refers to the local string, which lives until AddLines returns; the length
        // is in UTF-16 units, matching the pointer type.
        const char16_t* b = reinterpret_cast<const char16_t*>(text.utf16());
        AStatistics.AddLines(b, b + text.size(), char16_t(separator.unicode()));
    }
}

void TMemoInputFrame::EditorChange()
{
    // Starting over puts the calculation 20 ms after the last change, not the first: changes at 0,
    // 10 and 25 ms give one run at about 45 ms.
    TimerDelayCalc->stop();
    TimerDelayCalc->start();
}

void TMemoInputFrame::TimerDelayCalcTimer()
{
    // Needed when Sub_InputDemoData calls this directly: the timer started by its clear() would
    // otherwise run the same calculation again.
    TimerDelayCalc->stop();
    TProcedure::CloseHintText(editor);
    const bool ok = DoSum();

    // The list replaces the earlier marks, so an empty one after a good scan removes them all.
    // btnLocateErrorClick later moves along these marks.
    editor->SetMarkedLines(FErrorLines);
    btnLocateError->setVisible(!ok);

    if (ok) {
        editor->SetTextColor(Qt::black);
        DisplaySumResult(FSumResult.NumberCount, FSumResult.SumValue);
    } else {
        editor->SetTextColor(Qt::red);
        DisplaySumError(FSumResult.ErrorRows);
        TProcedure::ShowHintText(editor,
                                 QStringLiteral("第%1行发现无效数字！")
                                     .arg(TxSumFormat::ShownErrorLines(FSumResult.ErrorRows)),
                                 kIconWarning, kHintMs);
    }
    // Sent after both outcomes, once the display is up to date, so a receiver must not take it as
    // a sign of success.
    emit SumDisplayed();
}

// ---- stored text -------------------------------------------------------------

QString TMemoInputFrame::GetInputValuesText() const
{
    return editor->text();
}

void TMemoInputFrame::SetInputValuesText(const QString& AValue)
{
    editor->setText(AValue);
}

QString TMemoInputFrame::GetInputValuesDesc() const
{
    return TxInputValuesText::GetMemoDesc(editor->text());
}

// ---- commands ------------------------------------------------------------------

void TMemoInputFrame::SetTextIfChanged(const QString& AText)
{
    // An equal text is not set again, which leaves the caret and selection where they are and
    // starts no new calculation.
    if (AText != editor->text())
        editor->setText(AText);
}

void TMemoInputFrame::btnClearClick()
{
    editor->clear();
    editor->setFocus();
    TProcedure::ShowHintText(editor, QStringLiteral("已经清空！"), kIconInformation, kHintMs);
}

void TMemoInputFrame::btnCopyClick()
{
    // With nothing to copy, return before the clipboard is touched.
    if (editor->IsEmptyText())
        return;
    // The copy takes the selection, so everything is selected first, and it stays selected
    // afterwards. Lines shown cut are still copied whole.
    editor->selectAll();
    editor->copy();
    editor->setFocus();
    TProcedure::ShowHintText(editor, QStringLiteral("成功复制到剪贴板！"), kIconInformation,
                             kHintMs);
}

bool TMemoInputFrame::Transform(const std::function<QString(const QString&)>& AJob,
                                QString& AResult)
{
    // The job gets its own copies of the text and the function, so it does not depend on the
    // editor while it runs. The frame may be destroyed before Run returns, hence the guarded
    // pointer. On false the caller must return without using any member; AResult has to be the
    // caller's local variable, not a member, because it is written before that check.
    const QString text = editor->text();
    QPointer<TMemoInputFrame> self(this);
    AResult = TxBusyRun::Run(text.size(), [text, AJob]() { return AJob(text); });
    return !self.isNull();
}

void TMemoInputFrame::btnAlignAndGroupClick()
{
    // Right-aligned unless it is so already; then back to the left.
    QString result;
    if (!Transform(
            [](const QString& AText) {
                QString right = TMyUtils::GetText_AlignRight(AText);
                // Trailing breaks and blanks are left out of the comparison, so a difference only
                // at the end of the text does not count as a change. Without this, text already
                // right-aligned could look unaligned and the button would never switch back to the
                // left.
                if (TrimRight(right) != TrimRight(AText))
                    return right;
                return TMyUtils::GetText_AlignLeft(AText);
            },
            result))
        return;
    // Reached only while the frame is alive. The caret then goes to the start, unlike the menu
    // commands, which leave an unchanged text alone.
    editor->setText(result);
    editor->setCursorPosition(0, 0);
}

void TMemoInputFrame::popFormatLines_AlignLeftClick()
{
    QString result;
    if (Transform(&TMyUtils::GetText_AlignLeft, result))
        SetTextIfChanged(result);
}

void TMemoInputFrame::popFormatLines_AlignRightClick()
{
    QString result;
    if (Transform(&TMyUtils::GetText_AlignRight, result))
        SetTextIfChanged(result);
}

void TMemoInputFrame::Action_AlignLeftExecute()
{
    popFormatLines_AlignLeftClick();
}

void TMemoInputFrame::Action_AlignRightExecute()
{
    popFormatLines_AlignRightClick();
}

void TMemoInputFrame::popFormatLines_GroupByClick(int ATag)
{
    QString result;
    // ATag is captured by value, so the job owns its group size.
    if (Transform([ATag](const QString& AText) { return TMyUtils::GetText_GroupN(AText, ATag); },
                  result))
        SetTextIfChanged(result);
}

void TMemoInputFrame::SortLines(bool AAscending)
{
    QString sorted;
    const bool confirmed = AAscending ? TDlgMemoSort::UI_Show_Asc(this, editor->text(), sorted)
                                      : TDlgMemoSort::UI_Show_Desc(this, editor->text(), sorted);
    // When the dialog is not confirmed, sorted is ignored and the text stays as it was.
    if (confirmed)
        editor->setText(sorted);
}

void TMemoInputFrame::popSort_AscClick()
{
    SortLines(true);
}

void TMemoInputFrame::popSort_DescClick()
{
    SortLines(false);
}

void TMemoInputFrame::btnMoreClick()
{
    DropDown(PopupMenu_More, btnMore);
}

void TMemoInputFrame::btnLocateErrorClick()
{
    const int line = editor->NextMarkedLine(editor->CaretLine());
    if (line < 0)
        return;
    editor->setFocus();
    editor->GoToLine(line);
}

void TMemoInputFrame::EditorFilesDropped(const QStringList& APaths)
{
    QStringList texts;
    // When reading fails or is refused, the editor is left untouched.
    if (!ReadDroppedFiles(APaths, texts))
        return;
    // Each file starts on a line of its own.
    QString lines;
    for (const QString& text : texts) {
        // A break is added only where the text so far lacks one, so no blank line appears between
        // files: "1" and "2" become "1\r\n2", while "1\n" and "2" become "1\n2". Leading empty
        // files add nothing.
        if (!lines.isEmpty() && !lines.endsWith(QLatin1Char('\n')) &&
            !lines.endsWith(QLatin1Char('\r')))
            lines += QLatin1String("\r\n");
        lines += text;
    }
    editor->setFocus();
    // The joined text may lack a final break; the editor adds one if text follows the caret on its
    // line.
    editor->InsertLinesAtCaret(lines);
}

void TMemoInputFrame::btnInputDemoClick()
{
    Sub_InputDemoData();
}

void TMemoInputFrame::Sub_InputDemoData()
{
    // An editor holding only blanks is filled without asking; any other answer than yes keeps the
    // content.
    if (!TrimControl(editor->text()).isEmpty() &&
        TProcedure::MsgBox(window(), QStringLiteral("清空当前内容，填写示范数据？"),
                           QStringLiteral("提示"), kQuestionYesNo) != kAnswerYes)
        return;
    // The waits let the user watch the lines arrive; the page may be closed
    // meanwhile.
    QPointer<TMemoInputFrame> self(this);
    editor->clear();
    editor->repaint();
    // Called directly so the cleared state shows before the pause instead of waiting for the
    // timer.
    TimerDelayCalcTimer();
    TxBusyRun::PauseMs(200);
    // After each pause this test must come before any use of a member, since the frame may be
    // gone.
    if (!self)
        return;
    editor->setFocus();
    // Appends nine lines, 100 to 900, which add up to 4500. The 100 ms pause is longer than the
    // timer's 20 ms, leaving room for the running total to follow each line: 100, 300, 600 and so
    // on.
    for (int v = 100; v <= 900; v += 100) {
        editor->append(QStringLiteral("%1\r\n").arg(v));
        editor->repaint();
        TxBusyRun::PauseMs(100);
        if (!self)
            return;
    }
}
