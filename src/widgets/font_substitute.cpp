#include "widgets/font_substitute.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

QString TxFontSubstitute::InstallSongTi()
{
    const QStringList families = QFontDatabase::families();
    for (const char* candidate :
         {"Noto Sans CJK SC", "Noto Serif CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
          "WenQuanYi Zen Hei", "AR PL UMing CN", "Droid Sans Fallback"}) {
        const QString name = QString::fromLatin1(candidate);
        if (families.contains(name)) {
            QFont::insertSubstitution(TxFontSubstitute::SongTi(), name);
            QFont::insertSubstitution(QStringLiteral("SimSun"), name);
            return name;
        }
    }
    return QString();
}
