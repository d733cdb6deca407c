#include "sum/ui/memo_editor.h"

#include "sum/ui/file_drop.h"
#include "util/heap_return.h"
#include "widgets/font_substitute.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

namespace {

constexpr int kNumberMargin = 0;
constexpr int kMarkMargin = 1;
constexpr int kErrorMarker = 1;
// The style of the part of a long line that is not drawn, and of the note
// under a cut line.
constexpr unsigned long kUnshownStyle = 1;
constexpr unsigned long kNoteStyle = 2;

long RgbOf(const QColor& C)
{
    // Scintilla colours are 0xBBGGRR.
    return long(C.red()) | (long(C.green()) << 8) | (long(C.blue()) << 16);
}

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Where the line at AStart ends, and where the next one starts (CR LF, a lone
// CR or a lone LF, as the component splits lines).
void FindLineEnd(const QByteArrayView& AText, qsizetype AStart, qsizetype& AEnd, qsizetype& ANext)
{
    const char* b = AText.data();
    const qsizetype n = AText.size();
    AEnd = AStart;
    while (AEnd < n && !IsBreak(b[AEnd]))
        ++AEnd;
    ANext =
        AEnd == n ? n : AEnd + ((b[AEnd] == '\r' && AEnd + 1 < n && b[AEnd + 1] == '\n') ? 2 : 1);
}

// The lengths of AText's first and last lines and of the longest line
// between them (first and last are the same line when it holds no break).
struct TLineLengths
{
    qsizetype First = 0;
    qsizetype Last = 0;
    qsizetype Inner = 0;
    bool Breaks = false;
};

TLineLengths LineLengths(const QByteArrayView& AText)
{
    TLineLengths r;
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
    FindLineEnd(AText, 0, end, next);
    r.First = end;
    while (end < AText.size()) {
        r.Breaks = true;
        start = next;
        FindLineEnd(AText, start, end, next);
        if (end < AText.size())
            r.Inner = std::max(r.Inner, end - start);
    }
    r.Last = end - start;
    return r;
}

// ABytes with every line break (CR LF, a lone CR, a lone LF) made AEol; no
// copy when each is so already.
QByteArray WithLineEnds(const QByteArray& ABytes, QByteArrayView AEol)
{
    const char* b = ABytes.constData();
    const qsizetype n = ABytes.size();
    auto breakAt = [&](qsizetype i) -> QByteArrayView {
        if (b[i] == '\n')
            return "\n";
        return i + 1 < n && b[i + 1] == '\n' ? "\r\n" : "\r";
    };
    qsizetype i = 0;
    while (i < n && (!IsBreak(b[i]) || breakAt(i) == AEol))
        i += IsBreak(b[i]) ? AEol.size() : 1;
    if (i == n)
        return ABytes;
    QByteArray out;
    out.reserve(n + n / 8);
    out.append(b, i);
    while (i < n) {
        qsizetype j = i;
        while (j < n && !IsBreak(b[j]))
            ++j;
        out.append(b + i, j - i);
        if (j == n)
            break;
        i = j + breakAt(j).size();
        out.append(AEol);
    }
    return out;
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

    SendScintilla(SCI_STYLESETVISIBLE, kUnshownStyle, 0L);
    SendScintilla(SCI_STYLESETFORE, kNoteStyle, RgbOf(QColor(128, 128, 128)));
    SendScintilla(SCI_ANNOTATIONSETVISIBLE, static_cast<unsigned long>(ANNOTATION_STANDARD));
    FCaretPeriod = int(SendScintilla(SCI_GETCARETPERIOD));
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int APos, int AType, const char*, int ALength) {
                if (AType & SC_MOD_INSERTTEXT)
                    LimitShownLines(APos, ALength);
                else if (AType & SC_MOD_DELETETEXT)
                    LimitShownLines(APos, 0);
            });
    connect(this, &QsciScintillaBase::SCN_MODIFYATTEMPTRO, this, [this]() { FEditRefused = true; });
    // QsciScintilla's own handler asks for the caret's column after every
    // change and caret move, which counts each character before the caret:
    // seconds in a line of megabytes. Nothing here needs its signal.
    disconnect(this, SIGNAL(SCN_UPDATEUI(int)), this, SLOT(handleUpdateUI(int)));
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TMemoEditor::UpdateCaretBlink);
}

// ---- the text -------------------------------------------------------------------

QByteArrayView TMemoEditor::TextBytes() const
{
    if (FCut)
        return FWhole;
    const long length = SendScintilla(SCI_GETLENGTH);
    return QByteArrayView(reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER)),
                          length);
}

QString TMemoEditor::text() const
{
    return QString::fromUtf8(TextBytes());
}

void TMemoEditor::setText(const QString& AText)
{
    // As QsciScintilla::setText: the caret at the start, no undo step.
    ShowWhole(AText.toUtf8(), 0);
    TxHeap::ReturnFreed(AText.size());
}

void TMemoEditor::append(const QString& AText)
{
    LoadWhole();
    QsciScintilla::append(AText);
}

void TMemoEditor::insert(const QString& AText)
{
    LoadWhole();
    QsciScintilla::insert(AText);
}

void TMemoEditor::insertAt(const QString& AText, int ALine, int AIndex)
{
    LoadWhole();
    QsciScintilla::insertAt(AText, ALine, AIndex);
}

void TMemoEditor::replaceSelectedText(const QString& AText)
{
    LoadWhole();
    QsciScintilla::replaceSelectedText(AText);
}

void TMemoEditor::setReadOnly(bool AReadOnly)
{
    FReadOnly = AReadOnly;
    QsciScintilla::setReadOnly(AReadOnly);
    ApplyReadOnly();
}

void TMemoEditor::ApplyReadOnly()
{
    SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(FReadOnly || FCut));
}

void TMemoEditor::clear()
{
    ShowWhole(QByteArray(), 0);
}

void TMemoEditor::SetComponentText(const QByteArray& ABytes)
{
    SendScintilla(SCI_SETREADONLY, 0UL);
    SendScintilla(SCI_ANNOTATIONCLEARALL);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(ABytes.size()), ABytes.constData());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    ApplyReadOnly();
}

void TMemoEditor::ShowWhole(const QByteArray& AWhole, long ACaret)
{
    // The long lines, each cut at the start of a UTF-8 character.
    struct TRun
    {
        qsizetype Cut;
        qsizetype End;
    };
    std::vector<TRun> runs;
    FCutLines.clear();
    FHiddenTotal = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
    for (long line = 0;; start = next, ++line) {
        FindLineEnd(AWhole, start, end, next);
        if (end - start > kShownLineBytes) {
            qsizetype cut = start + kShownLineBytes;
            while (cut > start && (uchar(AWhole.at(cut)) & 0xC0) == 0x80)
                --cut;
            runs.push_back({cut, end});
            FCutLines.push_back({line, long(cut - start), long(end - cut), FHiddenTotal});
            FHiddenTotal += long(end - cut);
        }
        if (end == AWhole.size())
            break;
    }
    FCut = !runs.empty();
    FWhole = FCut ? AWhole : QByteArray();
    if (!FCut) {
        SetComponentText(AWhole);
        SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(ACaret));
        return;
    }
    QByteArray shown;
    shown.reserve(AWhole.size() - FHiddenTotal);
    qsizetype from = 0;
    for (const TRun& r : runs) {
        shown.append(AWhole.constData() + from, r.Cut - from);
        from = r.End;
    }
    shown.append(AWhole.constData() + from, AWhole.size() - from);
    SetComponentText(shown);
    for (const TCutLine& c : FCutLines) {
        const QByteArray note =
            QStringLiteral("（此行共 %1 字节，只显示开头部分；计算、复制和保存都用整行）")
                .arg(c.Shown + c.Hidden)
                .toUtf8();
        SendScintilla(SCI_ANNOTATIONSETTEXT, static_cast<unsigned long>(c.Line), note.constData());
        SendScintilla(SCI_ANNOTATIONSETSTYLE, static_cast<unsigned long>(c.Line), long(kNoteStyle));
    }
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(ShownPosition(ACaret)));
}

long TMemoEditor::WholePosition(long AShown) const
{
    if (!FCut)
        return AShown;
    const long line = SendScintilla(SCI_LINEFROMPOSITION, AShown);
    const long column = AShown - SendScintilla(SCI_POSITIONFROMLINE, line);
    const auto it = std::lower_bound(FCutLines.begin(), FCutLines.end(), line,
                                     [](const TCutLine& C, long L) { return C.Line < L; });
    if (it == FCutLines.end())
        return AShown + FHiddenTotal;
    return AShown + it->HiddenBefore + (it->Line == line && column >= it->Shown ? it->Hidden : 0);
}

long TMemoEditor::ShownPosition(long AWhole) const
{
    if (!FCut)
        return AWhole;
    // The line of AWhole in the whole text, and its column there.
    long line = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
    for (;; start = next, ++line) {
        FindLineEnd(FWhole, start, end, next);
        if (AWhole <= end || end == FWhole.size())
            break;
    }
    long column = long(std::min<qsizetype>(AWhole, end) - start);
    const auto it = std::lower_bound(FCutLines.begin(), FCutLines.end(), line,
                                     [](const TCutLine& C, long L) { return C.Line < L; });
    if (it != FCutLines.end() && it->Line == line)
        column = std::min(column, it->Shown);
    return SendScintilla(SCI_POSITIONFROMLINE, line) + column;
}

void TMemoEditor::LoadWhole()
{
    if (!FCut)
        return;
    const long anchor = WholePosition(SendScintilla(SCI_GETANCHOR));
    const long caret = WholePosition(SendScintilla(SCI_GETCURRENTPOS));
    const QByteArray whole = std::move(FWhole);
    FWhole.clear();
    FCut = false;
    FCutLines.clear();
    FHiddenTotal = 0;
    SetComponentText(whole);
    SendScintilla(SCI_SETSEL, anchor, caret);
}

void TMemoEditor::OpenForEditing()
{
    if (!FCut || FReadOnly)
        return;
    if (SendScintilla(SCI_GETSELECTIONSTART) == 0 &&
        SendScintilla(SCI_GETSELECTIONEND) == SendScintilla(SCI_GETLENGTH)) {
        ShowWhole(QByteArray(), 0); // all of it is replaced: nothing to load
        SendScintilla(SCI_SELECTALL);
        return;
    }
    LoadWhole();
}

// ---- clipboard -----------------------------------------------------------------

void TMemoEditor::copy()
{
    if (!FCut) {
        QsciScintilla::copy();
        return;
    }
    const long start = WholePosition(SendScintilla(SCI_GETSELECTIONSTART));
    const long end = WholePosition(SendScintilla(SCI_GETSELECTIONEND));
    if (start < end)
        QApplication::clipboard()->setText(QString::fromUtf8(FWhole.mid(start, end - start)));
}

void TMemoEditor::cut()
{
    if (!FCut) {
        QsciScintilla::cut();
        return;
    }
    copy();
    removeSelectedText();
}

void TMemoEditor::removeSelectedText()
{
    OpenForEditing();
    QsciScintilla::removeSelectedText();
}

void TMemoEditor::paste()
{
    if (!PasteFrom(QClipboard::Clipboard)) {
        LoadWhole();
        QsciScintilla::paste();
    }
}

bool TMemoEditor::MakesLongLine(long AStart, long AEnd, const QByteArray& ABytes) const
{
    const long before =
        AStart - SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, AStart));
    const long after =
        SendScintilla(SCI_GETLINEENDPOSITION, SendScintilla(SCI_LINEFROMPOSITION, AEnd)) - AEnd;
    if (before + ABytes.size() + after <= kShownLineBytes)
        return false;
    const TLineLengths lengths = LineLengths(ABytes);
    if (!lengths.Breaks)
        return before + lengths.First + after > kShownLineBytes;
    return before + lengths.First > kShownLineBytes || lengths.Last + after > kShownLineBytes ||
           lengths.Inner > kShownLineBytes;
}

bool TMemoEditor::PasteFrom(QClipboard::Mode AMode)
{
    const QMimeData* source = QApplication::clipboard()->mimeData(AMode);
    if (source == nullptr || !canInsertFromMimeData(source))
        return true;
    if (FReadOnly)
        return true;
    bool rectangular = false;
    QByteArray bytes = fromMimeData(source, rectangular);
    if (rectangular)
        return false;
    const qint64 size = bytes.size();
    ReplaceSelectionWith(std::move(bytes));
    // The clipboard's text, its UTF-8 copy and the editor's growth leave
    // free blocks behind.
    TxHeap::ReturnFreed(size * 3);
    return true;
}

void TMemoEditor::ReplaceSelectionWith(QByteArray ABytes)
{
    if (SendScintilla(SCI_GETPASTECONVERTENDINGS) != 0) {
        const long mode = SendScintilla(SCI_GETEOLMODE);
        ABytes = WithLineEnds(ABytes, mode == SC_EOL_CRLF ? "\r\n"
                                      : mode == SC_EOL_CR ? "\r"
                                                          : "\n");
    }
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    if (!FCut && !MakesLongLine(start, end, ABytes)) {
        // The component's own paste would stop at a NUL; this takes all.
        SendScintilla(SCI_BEGINUNDOACTION);
        SendScintilla(SCI_REPLACESEL, 0UL, "");
        SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(ABytes.size()), ABytes.constData());
        SendScintilla(SCI_ENDUNDOACTION);
    } else {
        // A line too long to lay out: the whole text is made here and shown
        // cut (a paste that cannot be undone).
        const QByteArrayView whole = TextBytes();
        const long from = WholePosition(start);
        const long to = WholePosition(end);
        QByteArray next;
        next.reserve(whole.size() - (to - from) + ABytes.size());
        next.append(whole.first(from)).append(ABytes).append(whole.sliced(to));
        ShowWhole(next, from + long(ABytes.size()));
    }
    ensureCursorVisible();
}

void TMemoEditor::InsertLinesAtCaret(const QString& AText)
{
    if (FReadOnly || AText.isEmpty())
        return;
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, caret);
    QString lines = AText;
    if (caret > SendScintilla(SCI_POSITIONFROMLINE, line))
        lines.prepend(QLatin1Char('\n'));
    // (The shown end of a cut line stands for its whole end.)
    const bool textFollows = caret < SendScintilla(SCI_GETLINEENDPOSITION, line);
    if (textFollows && !lines.endsWith(QLatin1Char('\n')) && !lines.endsWith(QLatin1Char('\r')))
        lines += QLatin1Char('\n');
    SendScintilla(SCI_SETEMPTYSELECTION, caret);
    ReplaceSelectionWith(lines.toUtf8());
}

// ---- user input ------------------------------------------------------------------

void TMemoEditor::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->matches(QKeySequence::Paste)) {
        paste();
        AEvent->accept();
        return;
    }
    if (FCut && (AEvent->matches(QKeySequence::Copy) || AEvent->matches(QKeySequence::Cut))) {
        if (AEvent->matches(QKeySequence::Copy))
            copy();
        else
            cut();
        AEvent->accept();
        return;
    }
    // A key that edits cut lines is refused by the component (which may
    // still have moved the selection); it is given again on the selection it
    // met, once the whole text is open for editing.
    const long anchor = SendScintilla(SCI_GETANCHOR);
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    FEditRefused = false;
    QsciScintilla::keyPressEvent(AEvent);
    if (FEditRefused && FCut && !FReadOnly) {
        SendScintilla(SCI_SETSEL, anchor, caret);
        OpenForEditing();
        QsciScintilla::keyPressEvent(AEvent);
    }
}

void TMemoEditor::inputMethodEvent(QInputMethodEvent* AEvent)
{
    if (!AEvent->commitString().isEmpty() || !AEvent->preeditString().isEmpty())
        OpenForEditing();
    QsciScintilla::inputMethodEvent(AEvent);
}

QStringList TMemoEditor::DraggedFiles(const QDropEvent* AEvent) const
{
    if (!FAcceptFileDrops || FReadOnly)
        return QStringList();
    return TxFileDrop::Files(AEvent);
}

void TMemoEditor::dragEnterEvent(QDragEnterEvent* AEvent)
{
    if (DraggedFiles(AEvent).isEmpty())
        QsciScintilla::dragEnterEvent(AEvent);
    else
        TxFileDrop::AcceptCopy(AEvent);
}

void TMemoEditor::dragMoveEvent(QDragMoveEvent* AEvent)
{
    // Files go in at the caret, so the drop point is not shown.
    if (DraggedFiles(AEvent).isEmpty())
        QsciScintilla::dragMoveEvent(AEvent);
    else
        TxFileDrop::AcceptCopy(AEvent);
}

void TMemoEditor::dropEvent(QDropEvent* AEvent)
{
    const QStringList files = DraggedFiles(AEvent);
    if (!files.isEmpty()) {
        if (!TxFileDrop::AcceptCopy(AEvent))
            return;
        // After the drop has ended: the file manager waits for its end, and
        // reading may tell the user something in a modal box.
        QMetaObject::invokeMethod(
            this, [this, files]() { emit FilesDropped(files); }, Qt::QueuedConnection);
        return;
    }
    if (!FReadOnly)
        LoadWhole();
    QsciScintilla::dropEvent(AEvent);
}

void TMemoEditor::mousePressEvent(QMouseEvent* AEvent)
{
    // The middle button pastes the selection where it is pressed.
    if (AEvent->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        const long pos = SendScintilla(SCI_POSITIONFROMPOINT, long(AEvent->position().x()),
                                       long(AEvent->position().y()));
        SendScintilla(SCI_SETEMPTYSELECTION, pos);
        if (!PasteFrom(QClipboard::Selection)) {
            LoadWhole();
            QsciScintilla::mousePressEvent(AEvent);
        }
        AEvent->accept();
        return;
    }
    QsciScintilla::mousePressEvent(AEvent);
}

// ---- long lines in the component ---------------------------------------------------

void TMemoEditor::LimitShownLines(long APos, long ALength)
{
    // The first and last lines touched keep old text; lines between them are
    // new text in the plain style, and can be long only in a long insertion.
    const long first = SendScintilla(SCI_LINEFROMPOSITION, APos);
    const long last = SendScintilla(SCI_LINEFROMPOSITION, APos + ALength);
    LimitShownLine(first);
    if (last != first)
        LimitShownLine(last);
    if (last - first < 2 || ALength <= kShownLineBytes)
        return;
    const long innerStart = SendScintilla(SCI_POSITIONFROMLINE, first + 1);
    const long innerEnd = SendScintilla(SCI_POSITIONFROMLINE, last);
    // Inserted text lies before the gap of the component's buffer, so this
    // pointer costs no copy.
    const auto* text = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, innerStart, innerEnd - innerStart));
    long lineStart = 0;
    for (long i = 0; i < innerEnd - innerStart; ++i) {
        if (!IsBreak(text[i]))
            continue;
        if (i - lineStart > kShownLineBytes)
            LimitShownLine(SendScintilla(SCI_LINEFROMPOSITION, innerStart + lineStart));
        lineStart = i + 1;
    }
}

void TMemoEditor::LimitShownLine(long ALine)
{
    const long start = SendScintilla(SCI_POSITIONFROMLINE, ALine);
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, ALine);
    long cut = end;
    if (end - start > kShownLineBytes) {
        cut = start + kShownLineBytes;
        while (cut > start && (SendScintilla(SCI_GETCHARAT, cut) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 character
    }
    // Also a line that got shorter is drawn whole again.
    SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(start));
    SendScintilla(SCI_SETSTYLING, static_cast<unsigned long>(cut - start), 0L);
    if (cut < end)
        SendScintilla(SCI_SETSTYLING, static_cast<unsigned long>(end - cut), long(kUnshownStyle));
}

void TMemoEditor::UpdateCaretBlink()
{
    const long line = SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS));
    const bool cut =
        SendScintilla(SCI_GETLINEENDPOSITION, line) - SendScintilla(SCI_POSITIONFROMLINE, line) >
        kShownLineBytes;
    const long period = cut ? 0 : FCaretPeriod;
    if (SendScintilla(SCI_GETCARETPERIOD) != period)
        SendScintilla(SCI_SETCARETPERIOD, static_cast<unsigned long>(period));
}

// ---- look and marks ------------------------------------------------------------------

void TMemoEditor::SetTextColor(const QColor& AColor)
{
    // A style change lays out every line again; the page sets the colour
    // after every calculation, mostly the same one.
    if (AColor == TextColor())
        return;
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
    return int(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS)));
}

void TMemoEditor::contextMenuEvent(QContextMenuEvent* AEvent)
{
    // The edit commands in the interface's language.
    QMenu menu(this);
    menu.setAccessibleName(QStringLiteral("编辑"));
    const bool hasSelection = hasSelectedText();
    // Cut lines are shown read-only, yet the text can be edited.
    const bool editable = !FReadOnly;
    menu.addAction(QStringLiteral("撤销(&U)"), this, &QsciScintilla::undo)
        ->setEnabled(editable && isUndoAvailable());
    menu.addAction(QStringLiteral("重做(&R)"), this, &QsciScintilla::redo)
        ->setEnabled(editable && isRedoAvailable());
    menu.addSeparator();
    menu.addAction(QStringLiteral("剪切(&T)"), this, &QsciScintilla::cut)
        ->setEnabled(editable && hasSelection);
    menu.addAction(QStringLiteral("复制(&C)"), this, &QsciScintilla::copy)
        ->setEnabled(hasSelection);
    menu.addAction(QStringLiteral("粘贴(&P)"), this, &QsciScintilla::paste)->setEnabled(editable);
    menu.addAction(QStringLiteral("删除(&D)"), this, &QsciScintilla::removeSelectedText)
        ->setEnabled(editable && hasSelection);
    menu.addSeparator();
    menu.addAction(QStringLiteral("全选(&A)"), this, [this]() { selectAll(); })
        ->setEnabled(!IsEmptyText());
    menu.exec(AEvent->globalPos());
}
