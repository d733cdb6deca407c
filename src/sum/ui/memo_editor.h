#pragma once
// The multi-line number editor of the memo page and the sort dialog: plain
// text on the Scintilla component (no lexer, no wrap, UTF-8), which keeps a
// million-line paste fast and small. The whole text takes one colour; an
// optional left margin shows line numbers and marks chosen lines.
//
// Very long lines. The component measures every character of a line it lays
// out (about a microsecond each) and walks the whole line whenever it draws
// it, so a pasted line of megabytes would freeze the window for minutes. A
// text holding a line longer than kShownLineBytes is therefore shown cut:
// such a line shows its beginning with a note under it, the component holds
// only what is shown (read-only), and the editor keeps the whole text, which
// text(), TextBytes(), copying and every calculation use. Replacing the whole
// text (select all, then type, delete or paste) and pasting anywhere work on
// the whole text at once; any other edit first puts the whole text into the
// component (once, slowly). There a line longer than kShownLineBytes draws
// only its beginning and the caret does not blink in it, so the window stays
// idle between edits.
//
// QsciScintilla's own text(), setText() and paste end the text at its first
// NUL; here they take the whole text, since a pasted text may hold one.

#include <QByteArray>
#include <QByteArrayView>
#include <QClipboard>
#include <QStringList>
#include <Qsci/qsciscintilla.h>
#include <vector>

class TMemoEditor : public QsciScintilla
{
    Q_OBJECT
public:
    // How much of a line is shown, in UTF-8 bytes (a Chinese character takes
    // three): far more than any number a user reads.
    static constexpr long kShownLineBytes = 10000;

    explicit TMemoEditor(QWidget* AParent = nullptr);

    using QsciScintilla::text;
    QString text() const;
    // The whole text as UTF-8, read in place: valid until the next change.
    QByteArrayView TextBytes() const;
    void setText(const QString& AText) override;
    void append(const QString& AText) override;
    void insert(const QString& AText) override;
    void insertAt(const QString& AText, int ALine, int AIndex) override;
    void replaceSelectedText(const QString& AText) override;
    void clear() override;
    void setReadOnly(bool AReadOnly) override;
    void copy() override;
    void cut() override;
    void paste() override;
    void removeSelectedText() override;
    // Whether lines are shown cut (the text holds a line longer than
    // kShownLineBytes and has not been edited in place since).
    bool IsShownCut() const { return FCut; }

    // The colour of the whole text.
    void SetTextColor(const QColor& AColor);
    QColor TextColor() const;

    // Line numbers in a grey margin as wide as the largest number needs,
    // beside a narrow margin for line marks.
    void SetLineNumbersVisible(bool AVisible);
    // Marks exactly these lines (indexes from 0) with a small red marker.
    void SetMarkedLines(const std::vector<int>& ALines);
    bool IsLineMarked(int ALine) const;
    // The first marked line after AAfterLine, wrapping around; -1 when none.
    int NextMarkedLine(int AAfterLine) const;
    // Puts the caret at the start of that line and scrolls it into view.
    void GoToLine(int ALine);

    bool IsEmptyText() const;
    // The caret's line (from 0).
    int CaretLine() const;

    // Inserts AText at the caret as whole lines (a selection is not
    // replaced): a line break goes before it when the caret is not at the
    // start of a line, and after it when text follows the caret on its line.
    // One undo step; a long line is shown cut as after a paste.
    void InsertLinesAtCaret(const QString& AText);

    // Whether a drag of local files is taken (and reported by FilesDropped)
    // instead of the component's own handling of dropped addresses.
    void SetAcceptFileDrops(bool AValue) { FAcceptFileDrops = AValue; }

signals:
    // Local files were dropped on the editor, in the order of the drag; sent
    // once the drop has ended.
    void FilesDropped(const QStringList& APaths);

protected:
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void inputMethodEvent(QInputMethodEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    struct TCutLine
    {
        long Line;
        long Shown;        // bytes shown
        long Hidden;       // bytes not shown
        long HiddenBefore; // bytes not shown in the cut lines above
    };

    void UpdateNumberMarginWidth();
    // Shows AWhole (UTF-8), cut when it holds a long line, the caret at
    // ACaret (a position in AWhole); no undo step.
    void ShowWhole(const QByteArray& AWhole, long ACaret);
    void SetComponentText(const QByteArray& ABytes);
    // The component refuses edits while the editor is read-only or shows
    // lines cut.
    void ApplyReadOnly();
    // Positions in the shown text and in the whole text. The shown end of a
    // cut line stands for the end of the whole line.
    long WholePosition(long AShown) const;
    long ShownPosition(long AWhole) const;
    // Puts the whole text into the component, the selection kept.
    void LoadWhole();
    // Before an edit while lines are shown cut: when the whole text is
    // selected it is simply emptied, else it is loaded.
    void OpenForEditing();
    // Pastes the clipboard's text at the selection; false for a column block,
    // which the component pastes itself.
    bool PasteFrom(QClipboard::Mode AMode);
    // Puts ABytes (UTF-8) in place of the selection, line breaks made the
    // editor's when the component converts pasted ones.
    void ReplaceSelectionWith(QByteArray ABytes);
    // The local files a drag carries when file drops are taken; else empty.
    QStringList DraggedFiles(const QDropEvent* AEvent) const;
    // Whether putting ABytes in place of [AStart, AEnd) makes a line longer
    // than kShownLineBytes.
    bool MakesLongLine(long AStart, long AEnd, const QByteArray& ABytes) const;
    // After text was inserted at [APos, APos + ALength) or deleted at APos:
    // the lines it touched draw at most kShownLineBytes.
    void LimitShownLines(long APos, long ALength);
    void LimitShownLine(long ALine);
    // The caret does not blink in a line that draws cut: each blink would
    // walk the whole line again.
    void UpdateCaretBlink();

    bool FLineNumbers = false;
    int FNumberDigits = 0;
    int FCaretPeriod = 0;
    bool FReadOnly = false; // as set by setReadOnly
    bool FCut = false;
    QByteArray FWhole; // while FCut
    std::vector<TCutLine> FCutLines;
    long FHiddenTotal = 0;
    bool FEditRefused = false;
    bool FAcceptFileDrops = false;
};
