#pragma once
// Line formatting of the memo page: left and right alignment by display width
// and grouping into blocks. Each result ends every line, the last included,
// with CR LF; the input is split into lines and trimmed as the number rule
// splits and trims them (CR LF, lone CR, lone LF; a final break adds no line;
// U+0001 to U+0020 trimmed, a NUL kept, so that no tool makes a bad line
// good). Each operation is one linear pass over the text.

#include <QString>

class TMyUtils
{
public:
    // Every line trimmed; a non-empty one written as two blanks and the text.
    static QString GetText_AlignLeft(const QString& AText);
    // Every "?" removed and every line trimmed, then non-empty lines padded on
    // the left with blanks to the largest display width + 2 (GBK widths: a
    // Chinese character 2, ASCII 1).
    static QString GetText_AlignRight(const QString& AText);
    // Exactly empty lines removed; with N > 1 blank-only lines dropped too and
    // two empty lines after every line at a position that is a multiple of N.
    static QString GetText_GroupN(const QString& AText, int N);
};
