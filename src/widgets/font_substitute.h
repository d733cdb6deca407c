#pragma once
// The interface is drawn for the "宋体" family. It is mapped to an installed
// CJK font so that Chinese texts render on systems without it.

#include <QString>

class TxFontSubstitute
{
public:
    // The family the interface is drawn for.
    static QString SongTi() { return QStringLiteral("宋体"); }

    // Answers the family used for "宋体" (empty when no CJK font was found).
    static QString InstallSongTi();
};
