// Entry of 墨桐·求和计算器. Until the main window is built this shows a plain
// window with the program's caption, so that run.sh has something real to
// start and photograph.

#include "app/copyright.h"
#include "app/kitlet_config.h"
#include "util/number_text.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The interface is designed for 宋体; map it to the installed CJK font.
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"));
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));

    TKitletConfigList configs;
    configs.LoadFromRes();
    const TKitletConfig* config = configs.Find_ByAppID(TKitletUtils::GetAppID_ByComplier());
    if (config == nullptr)
        return 1;
    const TCopyright vendor;

    QWidget window;
    window.setObjectName(QStringLiteral("MainForm"));
    window.setWindowTitle(QStringLiteral("%1 V%2  墨桐网址：%3 ")
                              .arg(config->GetSoftwareNameWithDot(), config->Version,
                                   vendor.GetCompanyWebsiteNoSlash()));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(config->GetSoftwareNameWithDot() + QStringLiteral("\n\n") +
                             config->FTabStrings.join(QLatin1Char('\n')));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    int w = 0;
    int h = 0;
    if (TxMathString::GetWidthHeight(config->DefaultSize, w, h) && w > 400 && h > 400)
        window.resize(w, h);
    window.show();
    return app.exec();
}
