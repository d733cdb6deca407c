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

    // Installs the style and the program font on the application.
    static void Install();
};
