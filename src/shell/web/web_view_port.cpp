/*
 * Makes browser views, either through an installed creator or from the separately loaded web
 * engine module. Create asks Creator() first, and only without one does it call LoadModule, so an
 * installed creator keeps the module from being loaded.
 */
#include "shell/web/web_view_port.h"

#include "util/startup_trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

TWebViewFactory::TCreator& Creator()
{
    static TWebViewFactory::TCreator creator;
    return creator;
}

TCreateWebViewFunc LoadModule()
{
    // Loaded once per run; a module that failed to load is not tried again.
    static const TCreateWebViewFunc func = []() -> TCreateWebViewFunc {
        // Destroying a QLibrary does not unload the library, so the resolved function stays valid
        // after this object is gone.
        QLibrary lib(TWebViewFactory::ModulePath());
        if (!lib.load()) {
            qWarning("web views unavailable: %s", qPrintable(lib.errorString()));
            return nullptr;
        }
        TxStartupTrace::Mark("web engine module loaded");
        // A module without the symbol gives null, which Create treats like a failed load.
        return reinterpret_cast<TCreateWebViewFunc>(lib.resolve(CreateWebViewSymbol));
    }();
    return func;
}

} // namespace

QString TWebViewFactory::ModulePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral(KITLET_WEBENGINE_MODULE));
}

TWebViewFactory::TCreator TWebViewFactory::SetCreator(TCreator ACreator)
{
    TCreator previous = std::move(Creator());
    Creator() = std::move(ACreator);
    return previous;
}

TWebViewPort* TWebViewFactory::Create(QWidget* AParent)
{
    if (Creator())
        return Creator()(AParent);
    const TCreateWebViewFunc create = LoadModule();
    return create ? create(AParent) : nullptr;
}
