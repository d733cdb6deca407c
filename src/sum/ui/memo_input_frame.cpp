#include "sum/ui/frame_input_memo.h"

#include "sum/input_values_text.h"
#include "sum/line_totals.h"
#include "sum/memo_text_tools.h"
#include "sum/number_lines.h"
#include "sum/sum_statistics.h"
#include "sum/ui/busy_run.h"
#include "sum/ui/dlg_sum1_sort.h"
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
    qsizetype e = S.size();
    while (e > 0 && S.at(e - 1).unicode() <= 0x20)
        --e;
    return S.first(e);
}

} // namespace

TFrameInputControl_1_Memo::TFrameInputControl_1_Memo(QWidget* AParent)
    : TFrameInputControl_0_Base(kMemo, AParent)
{
    pnlToolbar = CreateToolbar();
    btnClear = AddToolButton(pnlToolbar, "btnClear", QStringLiteral("清空"));
    btnCopy = AddToolButton(pnlToolbar, "btnCopy", QStringLiteral("复制"));
    btnCopy->setCursor(Qt::PointingHandCursor);
    btnAlignAndGroup = AddToolButton(pnlToolbar, "btnAlignAndGroup", QStringLiteral("对齐"));
    btnInputDemo = AddToolButton(pnlToolbar, "btnInputDemo", QStringLiteral("填写演示数据"));
    btnMore = AddToolButton(pnlToolbar, "btnMore", QStringLiteral("更多"));
    TPageOutput::Attach(this, pnlToolbar);
    static_cast<QHBoxLayout*>(pnlToolbar->layout())->addStretch(1);

    Panel1 = new QFrame(layoutClient);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFixedHeight(22);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    lblRowCount = new QLabel(QStringLiteral("一行一个数据，自动累加求和"), Panel1);
    lblRowCount->setObjectName(QStringLiteral("lblRowCount"));
    row->addWidget(lblRowCount);
    btnLocateError = new QToolButton(Panel1);
    btnLocateError->setObjectName(QStringLiteral("btnLocateError"));
    btnLocateError->setText(QStringLiteral("定位错误"));
    btnLocateError->setAutoRaise(true);
    btnLocateError->setCursor(Qt::PointingHandCursor);
    btnLocateError->setToolTip(QStringLiteral("转到下一个无效数字所在的行"));
    btnLocateError->setStyleSheet(QStringLiteral(
        "QToolButton { color: #0000ff; text-decoration: underline; border: none; }"));
    btnLocateError->hide();
    row->addWidget(btnLocateError);
    row->addStretch(1);
    AddToClient(Panel1);

    Memo1 = new TMemoEditor(layoutClient);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("数字输入框"));
    Memo1->SetLineNumbersVisible(true);
    Memo1->SetAcceptFileDrops(true);
    AddToClient(Memo1, 1);

    TimerDelayCalc = new QTimer(this);
    TimerDelayCalc->setObjectName(QStringLiteral("TimerDelayCalc"));
    TimerDelayCalc->setInterval(20);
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

    connect(Memo1, &QsciScintilla::textChanged, this, &TFrameInputControl_1_Memo::Memo1Change);
    connect(Memo1, &TMemoEditor::FilesDropped, this, &TFrameInputControl_1_Memo::Memo1FilesDropped);
    connect(TimerDelayCalc, &QTimer::timeout, this,
            &TFrameInputControl_1_Memo::TimerDelayCalcTimer);
    connect(btnClear, &QToolButton::clicked, this, &TFrameInputControl_1_Memo::btnClearClick);
    connect(btnCopy, &QToolButton::clicked, this, &TFrameInputControl_1_Memo::btnCopyClick);
    connect(btnAlignAndGroup, &QToolButton::clicked, this,
            &TFrameInputControl_1_Memo::btnAlignAndGroupClick);
    connect(btnInputDemo, &QToolButton::clicked, this,
            &TFrameInputControl_1_Memo::btnInputDemoClick);
    connect(btnMore, &QToolButton::clicked, this, &TFrameInputControl_1_Memo::btnMoreClick);
    connect(btnLocateError, &QToolButton::clicked, this,
            &TFrameInputControl_1_Memo::btnLocateErrorClick);
    connect(popFormatLines_AlignLeft, &QAction::triggered, this,
            &TFrameInputControl_1_Memo::popFormatLines_AlignLeftClick);
    connect(popFormatLines_AlignRight, &QAction::triggered, this,
            &TFrameInputControl_1_Memo::popFormatLines_AlignRightClick);
    connect(popSort_Asc, &QAction::triggered, this, &TFrameInputControl_1_Memo::popSort_AscClick);
    connect(popSort_Desc, &QAction::triggered, this, &TFrameInputControl_1_Memo::popSort_DescClick);
    connect(Action_AlignLeft, &QAction::triggered, this,
            &TFrameInputControl_1_Memo::Action_AlignLeftExecute);
    connect(Action_AlignRight, &QAction::triggered, this,
            &TFrameInputControl_1_Memo::Action_AlignRightExecute);
}

// The parser goes before the base frame.
TFrameInputControl_1_Memo::~TFrameInputControl_1_Memo() = default;

// ---- the calculation ---------------------------------------------------------

bool TFrameInputControl_1_Memo::DoSum()
{
    FErrorLines.clear();
    const QChar separator = TxNumberFormat::DecimalSeparator();
    if (separator.unicode() < 0x80) {
        // The editor's own UTF-8 text, read in place: no copy of a big paste
        // and no list of its lines, by the same rule as the parser below.
        const QByteArrayView text = Memo1->TextBytes();
        TLineTotals totals =
            TxLineTotals::Scan(text.data(), text.data() + text.size(), char(separator.unicode()),
                               text.size() > kParallelScanBytes ? 2 : 1);
        FErrorLines.assign(totals.ErrorLineIndexes.begin(), totals.ErrorLineIndexes.end());
        FSumResult.ErrorRows = TxLineTotals::JoinLineNumbers(totals.ErrorLineIndexes);
        FSumResult.NumberCount = int(totals.NumberCount);
        FSumResult.SumValue = totals.Sum.ToDouble();
    } else {
        FStat->Stat_ByMemoText(Memo1->text());
        const TErrorList& errors = FStat->ErrorList();
        for (int i = 0; i < errors.Count(); ++i)
            FErrorLines.push_back(errors.Items(i).FLineIndex);
        FSumResult.ErrorRows = errors.GetLineIndexs();
        FSumResult.NumberCount = FStat->GetNumberCount();
        FSumResult.SumValue = FStat->GetSumValue();
    }
    FSumResult.IsSuccess = FErrorLines.empty();
    return FSumResult.IsSuccess;
}

void TFrameInputControl_1_Memo::AddValuesTo(TSumStatistics& AStatistics) const
{
    const QChar separator = TxNumberFormat::DecimalSeparator();
    if (separator.unicode() < 0x80) {
        const QByteArrayView text = Memo1->TextBytes();
        AStatistics.AddLines(text.data(), text.data() + text.size(), char(separator.unicode()));
    } else {
        const QString text = Memo1->text();
        const char16_t* b = reinterpret_cast<const char16_t*>(text.utf16());
        AStatistics.AddLines(b, b + text.size(), char16_t(separator.unicode()));
    }
}

void TFrameInputControl_1_Memo::Memo1Change()
{
    TimerDelayCalc->stop();
    TimerDelayCalc->start();
}

void TFrameInputControl_1_Memo::TimerDelayCalcTimer()
{
    TimerDelayCalc->stop();
    TProcedure::CloseHintText(Memo1);
    const bool ok = DoSum();

    Memo1->SetMarkedLines(FErrorLines);
    btnLocateError->setVisible(!ok);

    if (ok) {
        Memo1->SetTextColor(Qt::black);
        DisplaySumResult(FSumResult.NumberCount, FSumResult.SumValue);
    } else {
        Memo1->SetTextColor(Qt::red);
        DisplaySumError(FSumResult.ErrorRows);
        TProcedure::ShowHintText(Memo1,
                                 QStringLiteral("第%1行发现无效数字！")
                                     .arg(TxSumFormat::ShownErrorLines(FSumResult.ErrorRows)),
                                 kIconWarning, kHintMs);
    }
    emit SumDisplayed();
}

// ---- stored text -------------------------------------------------------------

QString TFrameInputControl_1_Memo::GetInputValuesText() const
{
    return Memo1->text();
}

void TFrameInputControl_1_Memo::SetInputValuesText(const QString& AValue)
{
    Memo1->setText(AValue);
}

QString TFrameInputControl_1_Memo::GetInputValuesDesc() const
{
    return TxInputValuesText::GetMemoDesc(Memo1->text());
}

// ---- commands ------------------------------------------------------------------

void TFrameInputControl_1_Memo::SetTextIfChanged(const QString& AText)
{
    if (AText != Memo1->text())
        Memo1->setText(AText);
}

void TFrameInputControl_1_Memo::btnClearClick()
{
    Memo1->clear();
    Memo1->setFocus();
    TProcedure::ShowHintText(Memo1, QStringLiteral("已经清空！"), kIconInformation, kHintMs);
}

void TFrameInputControl_1_Memo::btnCopyClick()
{
    if (Memo1->IsEmptyText())
        return;
    Memo1->selectAll();
    Memo1->copy();
    Memo1->setFocus();
    TProcedure::ShowHintText(Memo1, QStringLiteral("成功复制到剪贴板！"), kIconInformation,
                             kHintMs);
}

bool TFrameInputControl_1_Memo::Transform(const std::function<QString(const QString&)>& AJob,
                                          QString& AResult)
{
    const QString text = Memo1->text();
    QPointer<TFrameInputControl_1_Memo> self(this);
    AResult = TxBusyRun::Run(text.size(), [text, AJob]() { return AJob(text); });
    return !self.isNull();
}

void TFrameInputControl_1_Memo::btnAlignAndGroupClick()
{
    // Right-aligned unless it is so already; then back to the left.
    QString result;
    if (!Transform(
            [](const QString& AText) {
                QString right = TMyUtils::GetText_AlignRight(AText);
                if (TrimRight(right) != TrimRight(AText))
                    return right;
                return TMyUtils::GetText_AlignLeft(AText);
            },
            result))
        return;
    Memo1->setText(result);
    Memo1->setCursorPosition(0, 0);
}

void TFrameInputControl_1_Memo::popFormatLines_AlignLeftClick()
{
    QString result;
    if (Transform(&TMyUtils::GetText_AlignLeft, result))
        SetTextIfChanged(result);
}

void TFrameInputControl_1_Memo::popFormatLines_AlignRightClick()
{
    QString result;
    if (Transform(&TMyUtils::GetText_AlignRight, result))
        SetTextIfChanged(result);
}

void TFrameInputControl_1_Memo::Action_AlignLeftExecute()
{
    popFormatLines_AlignLeftClick();
}

void TFrameInputControl_1_Memo::Action_AlignRightExecute()
{
    popFormatLines_AlignRightClick();
}

void TFrameInputControl_1_Memo::popFormatLines_GroupByClick(int ATag)
{
    QString result;
    if (Transform([ATag](const QString& AText) { return TMyUtils::GetText_GroupN(AText, ATag); },
                  result))
        SetTextIfChanged(result);
}

void TFrameInputControl_1_Memo::SortLines(bool AAscending)
{
    QString sorted;
    const bool confirmed = AAscending ? TDlgSum1Sort::UI_Show_Asc(this, Memo1->text(), sorted)
                                      : TDlgSum1Sort::UI_Show_Desc(this, Memo1->text(), sorted);
    if (confirmed)
        Memo1->setText(sorted);
}

void TFrameInputControl_1_Memo::popSort_AscClick()
{
    SortLines(true);
}

void TFrameInputControl_1_Memo::popSort_DescClick()
{
    SortLines(false);
}

void TFrameInputControl_1_Memo::btnMoreClick()
{
    DropDown(PopupMenu_More, btnMore);
}

void TFrameInputControl_1_Memo::btnLocateErrorClick()
{
    const int line = Memo1->NextMarkedLine(Memo1->CaretLine());
    if (line < 0)
        return;
    Memo1->setFocus();
    Memo1->GoToLine(line);
}

void TFrameInputControl_1_Memo::Memo1FilesDropped(const QStringList& APaths)
{
    QStringList texts;
    if (!ReadDroppedFiles(APaths, texts))
        return;
    // Each file starts on a line of its own.
    QString lines;
    for (const QString& text : texts) {
        if (!lines.isEmpty() && !lines.endsWith(QLatin1Char('\n')) &&
            !lines.endsWith(QLatin1Char('\r')))
            lines += QLatin1String("\r\n");
        lines += text;
    }
    Memo1->setFocus();
    Memo1->InsertLinesAtCaret(lines);
}

void TFrameInputControl_1_Memo::btnInputDemoClick()
{
    Sub_InputDemoData();
}

void TFrameInputControl_1_Memo::Sub_InputDemoData()
{
    if (!TrimControl(Memo1->text()).isEmpty() &&
        TProcedure::MsgBox(window(), QStringLiteral("清空当前内容，填写示范数据？"),
                           QStringLiteral("提示"), kQuestionYesNo) != kAnswerYes)
        return;
    // The waits let the user watch the lines arrive; the page may be closed
    // meanwhile.
    QPointer<TFrameInputControl_1_Memo> self(this);
    Memo1->clear();
    Memo1->repaint();
    TimerDelayCalcTimer();
    TxBusyRun::PauseMs(200);
    if (!self)
        return;
    Memo1->setFocus();
    for (int v = 100; v <= 900; v += 100) {
        Memo1->append(QStringLiteral("%1\r\n").arg(v));
        Memo1->repaint();
        TxBusyRun::PauseMs(100);
        if (!self)
            return;
    }
}
