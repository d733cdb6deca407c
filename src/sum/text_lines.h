#pragma once
// Walks the lines of a text as the number rule splits them: at CR LF, a lone
// CR or a lone LF; a final break starts no extra line; a NUL ends the text.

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
        while (p < end && *p != u'\0') {
            const char16_t* lineEnd = line_scanner::FindLineEnd(p, end);
            AVisit(QStringView(p, lineEnd));
            p = lineEnd;
            if (p < end && *p != u'\0')
                p += (*p == u'\r' && p + 1 < end && p[1] == u'\n') ? 2 : 1;
        }
    }
};
