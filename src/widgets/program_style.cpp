#include "widgets/program_style.h"

#include "widgets/font_substitute.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPointer>
#include <QStyleFactory>
#include <QTranslator>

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
    // Before any widget exists: some take their texts from Qt when built.
    InstallTranslations();
    TxFontSubstitute::InstallSongTi();
    QApplication::setStyle(new TxProgramStyle());
    QApplication::setFont(QFont(TxFontSubstitute::SongTi(), 9));
}

bool TxProgramStyle::InstallTranslations()
{
    // Owned by the application, so a later application starts without it.
    static QPointer<QTranslator> installed;
    if (!installed.isNull())
        return true;
    auto* translator = new QTranslator(qApp);
    // By name, not by the user's locale: the interface is Chinese everywhere.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}
