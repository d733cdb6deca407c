/*
 * Maps the interface's Chinese font names to an installed CJK font and picks a fixed-pitch font
 * for column-aligned text. Both methods scan a preference list against the installed families and
 * take the first match.
 */
#include "widgets/font_substitute.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

// Copies the program font, so its size and weight survive the change of family; the system
// fallback takes over only the point size.
QFont TxFontSubstitute::AlignedTextFont(const QFont& AProgramFont)
{
    const QStringList families = QFontDatabase::families();
    for (const char* candidate :
         {"Noto Sans Mono CJK SC", "Noto Sans Mono CJK TC", "Noto Sans Mono CJK JP",
          "Sarasa Mono SC", "WenQuanYi Zen Hei Mono", "WenQuanYi Micro Hei Mono"}) {
        const QString name = QString::fromLatin1(candidate);
        if (families.contains(name)) {
            QFont f = AProgramFont;
            f.setFamily(name);
            f.setFixedPitch(true);
            return f;
        }
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(AProgramFont.pointSizeF());
    return f;
}

QString TxFontSubstitute::InstallSongTi()
{
    const QStringList families = QFontDatabase::families();
    for (const char* candidate :
         {"Noto Sans CJK SC", "Noto Serif CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
          "WenQuanYi Zen Hei", "AR PL UMing CN", "Droid Sans Fallback"}) {
        const QString name = QString::fromLatin1(candidate);
        if (families.contains(name)) {
            // Text may ask for either spelling of the family, so both names get the same
            // substitute.
            QFont::insertSubstitution(TxFontSubstitute::SongTi(), name);
            QFont::insertSubstitution(QStringLiteral("SimSun"), name);
            return name;
        }
    }
    return QString();
}
