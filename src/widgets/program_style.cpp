#include "widgets/program_style.h"

#include "widgets/font_substitute.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

TxProgramStyle::TxProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int TxProgramStyle::styleHint(StyleHint AHint, const QStyleOption* AOption, const QWidget* AWidget,
                              QStyleHintReturn* AReturnData) const
{
    if (AHint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(AHint, AOption, AWidget, AReturnData);
}

void TxProgramStyle::Install()
{
    TxFontSubstitute::InstallSongTi();
    QApplication::setStyle(new TxProgramStyle());
    QApplication::setFont(QFont(TxFontSubstitute::SongTi(), 9));
}
