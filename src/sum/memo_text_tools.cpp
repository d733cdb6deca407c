/*
 * Rebuilds a text line by line into a new string, ending each written line with CR LF whatever
 * break the input had. Left alignment and grouping write their output as TxTextLines::ForEach
 * hands them each line. Right alignment has to see all lines before it can pad the first, so it
 * stores them and writes in a second loop.
 */
#include "sum/memo_text_tools.h"

#include "sum/text_lines.h"
#include "util/text_utils.h"

#include <QStringView>
#include <vector>

namespace {

const QLatin1String kCrLf("\r\n");

} // namespace

QString TMyUtils::GetText_AlignLeft(const QString& AText)
{
    QString result;
    result.reserve(AText.size() + AText.size() / 4 + 16);
    TxTextLines::ForEach(AText, [&](QStringView ALine) {
        const QStringView t = TxTextLines::Trim(ALine);
        if (!t.isEmpty()) {
            result += QLatin1String("  ");
            result += t;
        }
        result += kCrLf;
    });
    return result;
}

QString TMyUtils::GetText_AlignRight(const QString& AText)
{
    // First pass: the cleaned lines and their widths; second: padding.
    QString cleaned;
    cleaned.reserve(AText.size());
    struct TLine
    {
        qsizetype Start;
        qsizetype Length;
        int Width;
    };
    std::vector<TLine> lines;
    int maxWidth = 0;
    QString buffer;
    TxTextLines::ForEach(AText, [&](QStringView ALine) {
        QStringView t;
        if (ALine.contains(QLatin1Char('?'))) {
            // t will view buffer, which therefore has to outlive this branch. Removing before
            // trimming also drops blanks behind a leading mark: "? 12" becomes "12".
            buffer = ALine.toString();
            buffer.remove(QLatin1Char('?'));
            t = TxTextLines::Trim(QStringView(buffer));
        } else {
            t = TxTextLines::Trim(ALine);
        }
        const int w = AnsiWidth(t.toString());
        maxWidth = qMax(maxWidth, w);
        // An offset is stored rather than a view, since appending may move the characters of
        // cleaned; it must be taken before the append.
        lines.push_back({cleaned.size(), t.size(), w});
        cleaned += t;
    });
    const int target = maxWidth + 2;
    QString result;
    result.reserve(cleaned.size() + qsizetype(lines.size()) * (2 + 2) + 16);
    for (const TLine& line : lines) {
        if (line.Length > 0) {
            // Widths 3 and 5 give a target of 7, hence pads of 4 and 2.
            result += QString(target - line.Width, QLatin1Char(' '));
            result += QStringView(cleaned).sliced(line.Start, line.Length);
        }
        result += kCrLf;
    }
    return result;
}

QString TMyUtils::GetText_GroupN(const QString& AText, int N)
{
    QString result;
    result.reserve(AText.size() + AText.size() / 8 + 16);
    qsizetype k = 0;
    TxTextLines::ForEach(AText, [&](QStringView ALine) {
        // Returns before k advances, so an empty line takes no position, unlike a blank-only one.
        if (ALine.isEmpty())
            return;
        if (N > 1) {
            // k is the line's position among the remaining lines, blank ones
            // included, so that a left-out line still takes its place.
            ++k;
            if (TxTextLines::Trim(ALine).isEmpty())
                return;
            result += ALine;
            result += kCrLf;
            // A blank-only line at a multiple of N has already returned, so no gap is written for
            // it.
            if (k % N == 0) {
                result += kCrLf;
                result += kCrLf;
            }
            return;
        }
        result += ALine;
        result += kCrLf;
    });
    return result;
}
