#pragma once
// The interface is drawn for the "宋体" family. It is mapped to an installed
// CJK font so that Chinese texts render on systems without it.

#include <QFont>
#include <QString>

class TxFontSubstitute
{
public:
    // The family the interface is drawn for.
    static QString SongTi() { return QStringLiteral("宋体"); }

    // Answers the family used for "宋体" (empty when no CJK font was found).
    static QString InstallSongTi();
    // The font for texts aligned by display width (the memo): fixed pitch,
    // a Chinese character exactly two columns, at the program font's size.
    // The system's fixed font when no such CJK family is installed.
    static QFont AlignedTextFont(const QFont& AProgramFont);
};
