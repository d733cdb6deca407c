#pragma once
// The multi-line number editor of the memo page and the sort dialog: plain
// text on the Scintilla component (no lexer, no wrap, UTF-8), which keeps a
// million-line paste fast and small. The whole text takes one colour; an
// optional left margin shows line numbers and marks chosen lines.

#include <Qsci/qsciscintilla.h>
#include <vector>

class TMemoEditor : public QsciScintilla
{
    Q_OBJECT
public:
    explicit TMemoEditor(QWidget* AParent = nullptr);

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

protected:
    void contextMenuEvent(QContextMenuEvent* AEvent) override;

private:
    void UpdateNumberMarginWidth();
    bool FLineNumbers = false;
    int FNumberDigits = 0;
};
