#pragma once
// Count, exact sum and error line numbers of a text, without keeping its
// lines: what the command-line tool prints. Same rule and scanner as the memo
// page; runs directly on UTF-8 bytes (or UTF-16), in parallel chunks for large
// inputs, or piece by piece as a file is read.

#include "sum/exact_sum.h"

#include <QtGlobal>
#include <vector>

struct TLineTotals
{
    qint64 LineCount = 0;
    qint64 NumberCount = 0;
    TExactSum Sum;
    std::vector<qint64> ErrorLineIndexes; // from 0, in line order

    // Adds the totals of the text that follows this one: its lines are
    // numbered on from ours.
    void Append(TLineTotals&& ANext);
};

class TxLineTotals
{
public:
    // ASeparator must be an ASCII character for the UTF-8 form.
    static TLineTotals Scan(const char* ABegin, const char* AEnd, char ASeparator,
                            int AThreads = 1);
    static TLineTotals Scan(const char16_t* ABegin, const char16_t* AEnd, char16_t ASeparator,
                            int AThreads = 1);
    // Adds the lines of [ABegin, AEnd), the next piece of a text whose earlier
    // pieces ATotals holds. A piece other than the last must end with a line
    // break that is complete on its own: a LF, or a CR not followed by a LF.
    static void ScanMore(TLineTotals& ATotals, const char* ABegin, const char* AEnd,
                         char ASeparator);
    // Line numbers (index + 1) joined by "、".
    static QString JoinLineNumbers(const std::vector<qint64>& AIndexes);
};
