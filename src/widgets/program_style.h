#pragma once
// The look of the whole program: Qt's Fusion style, the same on every
// desktop, with plain text on dialog and message-box buttons (the desktop's
// generic icons, such as an arrow on "确定", do not suit the interface), and
// the 宋体 substitute as the program font at 9 points.

#include <QProxyStyle>

class TxProgramStyle : public QProxyStyle
{
public:
    TxProgramStyle();
    int styleHint(StyleHint AHint, const QStyleOption* AOption = nullptr,
                  const QWidget* AWidget = nullptr,
                  QStyleHintReturn* AReturnData = nullptr) const override;

    // Installs the style, the program font and Qt's own Chinese texts on the
    // application.
    static void Install();
    // Qt's standard dialogs and widgets ("OK", "Cancel", a tab bar's scroll
    // buttons) in Chinese, whatever the user's locale: the program speaks one
    // language. Once per run; false when Qt's translations are not installed
    // (Debian's qt6-translations-l10n), and Qt's texts stay English.
    static bool InstallTranslations();
};
