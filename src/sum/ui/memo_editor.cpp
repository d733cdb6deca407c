#include "sum/ui/memo_editor.h"

#include "widgets/font_substitute.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

constexpr int kNumberMargin = 0;
constexpr int kMarkMargin = 1;
constexpr int kErrorMarker = 1;

long RgbOf(const QColor& C)
{
    // Scintilla colours are 0xBBGGRR.
    return long(C.red()) | (long(C.green()) << 8) | (long(C.blue()) << 16);
}

} // namespace

TMemoEditor::TMemoEditor(QWidget* AParent) : QsciScintilla(AParent)
{
    setUtf8(true);
    setWrapMode(QsciScintilla::WrapNone);
    // Lines typed here end as the program's texts do, with CR LF.
    setEolMode(QsciScintilla::EolWindows);
    setFrameShape(QFrame::NoFrame);
    SendScintilla(SCI_SETHSCROLLBAR, 0L);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lines are aligned by display width (a Chinese character two columns),
    // which holds only in a fixed-pitch font; the margin keeps the page's.
    setFont(TxFontSubstitute::AlignedTextFont(QApplication::font(this)));
    setMarginsFont(QApplication::font(this));
    // Input methods compose inside the text, as in any other edit.
    SendScintilla(SCI_SETIMEINTERACTION, long(SC_IME_INLINE));

    setMarginType(kNumberMargin, QsciScintilla::NumberMargin);
    setMarginWidth(kNumberMargin, 0);
    setMarginType(kMarkMargin, QsciScintilla::SymbolMargin);
    setMarginWidth(kMarkMargin, 0);
    setMarginMarkerMask(kNumberMargin, 0);
    setMarginMarkerMask(kMarkMargin, 1 << kErrorMarker);
    setMarginsForegroundColor(QColor(128, 128, 128));
    setMarginsBackgroundColor(QColor(240, 240, 240));
    markerDefine(QsciScintilla::SmallRectangle, kErrorMarker);
    setMarkerBackgroundColor(QColor(220, 0, 0), kErrorMarker);
    setMarkerForegroundColor(QColor(220, 0, 0), kErrorMarker);

    SetTextColor(Qt::black);
    connect(this, &QsciScintilla::linesChanged, this, [this]() {
        if (FLineNumbers)
            UpdateNumberMarginWidth();
    });
}

void TMemoEditor::SetTextColor(const QColor& AColor)
{
    // Plain text is drawn in style 0 on top of the default style; changing the
    // two colours recolours the whole text without touching it.
    SendScintilla(SCI_STYLESETFORE, long(STYLE_DEFAULT), RgbOf(AColor));
    SendScintilla(SCI_STYLESETFORE, 0UL, RgbOf(AColor));
}

QColor TMemoEditor::TextColor() const
{
    const long c = SendScintilla(SCI_STYLEGETFORE, 0UL);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void TMemoEditor::SetLineNumbersVisible(bool AVisible)
{
    FLineNumbers = AVisible;
    FNumberDigits = 0;
    if (AVisible) {
        UpdateNumberMarginWidth();
        setMarginWidth(kMarkMargin, 8);
    } else {
        setMarginWidth(kNumberMargin, 0);
        setMarginWidth(kMarkMargin, 0);
    }
}

void TMemoEditor::UpdateNumberMarginWidth()
{
    int digits = 1;
    for (int n = lines(); n >= 10; n /= 10)
        ++digits;
    if (digits == FNumberDigits)
        return;
    FNumberDigits = digits;
    setMarginWidth(kNumberMargin, QString(digits + 1, QLatin1Char('9')));
}

void TMemoEditor::SetMarkedLines(const std::vector<int>& ALines)
{
    markerDeleteAll(kErrorMarker);
    for (int line : ALines)
        markerAdd(line, kErrorMarker);
}

bool TMemoEditor::IsLineMarked(int ALine) const
{
    return (markersAtLine(ALine) & (1u << kErrorMarker)) != 0;
}

int TMemoEditor::NextMarkedLine(int AAfterLine) const
{
    const unsigned long mask = 1u << kErrorMarker;
    long line = SendScintilla(SCI_MARKERNEXT, AAfterLine + 1L, mask);
    if (line < 0)
        line = SendScintilla(SCI_MARKERNEXT, 0L, mask);
    return int(line);
}

void TMemoEditor::GoToLine(int ALine)
{
    if (ALine < 0)
        return;
    setCursorPosition(ALine, 0);
    ensureLineVisible(ALine);
    ensureCursorVisible();
}

bool TMemoEditor::IsEmptyText() const
{
    return SendScintilla(SCI_GETLENGTH) == 0;
}

int TMemoEditor::CaretLine() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return line;
}

void TMemoEditor::contextMenuEvent(QContextMenuEvent* AEvent)
{
    // The edit commands in the interface's language.
    QMenu menu(this);
    menu.setAccessibleName(QStringLiteral("编辑"));
    const bool hasSelection = hasSelectedText();
    menu.addAction(QStringLiteral("撤销(&U)"), this, &QsciScintilla::undo)
        ->setEnabled(!isReadOnly() && isUndoAvailable());
    menu.addAction(QStringLiteral("重做(&R)"), this, &QsciScintilla::redo)
        ->setEnabled(!isReadOnly() && isRedoAvailable());
    menu.addSeparator();
    menu.addAction(QStringLiteral("剪切(&T)"), this, &QsciScintilla::cut)
        ->setEnabled(!isReadOnly() && hasSelection);
    menu.addAction(QStringLiteral("复制(&C)"), this, &QsciScintilla::copy)
        ->setEnabled(hasSelection);
    menu.addAction(QStringLiteral("粘贴(&P)"), this, &QsciScintilla::paste)
        ->setEnabled(!isReadOnly());
    menu.addAction(QStringLiteral("删除(&D)"), this, &QsciScintilla::removeSelectedText)
        ->setEnabled(!isReadOnly() && hasSelection);
    menu.addSeparator();
    menu.addAction(QStringLiteral("全选(&A)"), this, [this]() { selectAll(); })
        ->setEnabled(!IsEmptyText());
    menu.exec(AEvent->globalPos());
}
