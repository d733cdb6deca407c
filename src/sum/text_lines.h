#pragma once
// Walks the lines of a text as the number rule splits them: at CR LF, a lone
// CR or a lone LF; a final break starts no extra line. A NUL is an ordinary
// character.

#include "sum/line_scanner.h"

#include <QString>
#include <QStringView>

class TxTextLines
{
public:
    // Calls AVisit(QStringView line) for every line, in order.
    template <typename Visit> static void ForEach(const QString& AText, Visit AVisit)
    {
        const auto* p = reinterpret_cast<const char16_t*>(AText.constData());
        const auto* end = p + AText.size();
        while (p < end) {
            const char16_t* lineEnd = line_scanner::FindLineEnd(p, end);
            AVisit(QStringView(p, lineEnd));
            p = lineEnd;
            if (p < end)
                p += (*p == u'\r' && p + 1 < end && p[1] == u'\n') ? 2 : 1;
        }
    }
    // ALine without the characters the number rule trims from its ends
    // (U+0001 to U+0020); a NUL stays.
    static QStringView Trim(QStringView ALine)
    {
        qsizetype b = 0;
        qsizetype e = ALine.size();
        while (b < e && line_scanner::IsTrimmable(ALine.at(b).unicode()))
            ++b;
        while (e > b && line_scanner::IsTrimmable(ALine.at(e - 1).unicode()))
            --e;
        return ALine.sliced(b, e - b);
    }
};
