/*
 * Chooses the shell object for the current kitlet by class name and fills the main window's left
 * panel for the one kitlet that has a command tree. CreateShell can find only what RegisterAll has
 * put into TClassRegistry, so registration has to come first; otherwise the result is a plain
 * TShell_None.
 */
#include "shell/shell.h"

#include "appcore/global_objects.h"
#include "shell/about/form_about.h"
#include "shell/frames/frame_general_menu_tree.h"
#include "shell/left_tree_commands.h"
#include "shell/web/form_home.h"
#include "widgets/class_registry.h"
#include "widgets/frame_factory.h"
#include "widgets/main_form_instance.h"

void TShell_001_Sum::Sub_CreateLeftFrame()
{
    TShell::Sub_CreateLeftFrame();
    if (MainFormInstance == nullptr || !MainFormInstance->LayoutLeft)
        return;
    LeftFrame = TFrameFactory::CreateAndShow<TFrameGeneralMenuTree>(MainFormInstance->LayoutLeft,
                                                                    TAlign::alClient);
    if (LeftFrame == nullptr)
        return;
    LeftFrame->FAutoClearSelectionAfterMenuClick = true;
    LeftFrame->FMenu1 = TLeftTreeCommands::Instance()->PopupMenu_LeftTree;
    LeftFrame->BuildTree();
}

TShell* TShellFactory::CreateShell(const QString& AAppIDAppName)
{
    const QMetaObject* cls =
        TClassRegistry::FindClass(QStringLiteral("TShell_%1").arg(AAppIDAppName));
    // A registered class of another kind is passed over, and so is one that newInstance cannot
    // construct; the caller gets a shell in either case.
    if (cls && cls->inherits(&TShell::staticMetaObject)) {
        if (auto* shell = qobject_cast<TShell*>(cls->newInstance(Q_ARG(QObject*, nullptr))))
            return shell;
    }
    return new TShell_None();
}

void TShellClasses::RegisterAll()
{
    // A new kitlet's shell class has to be added here, or CreateShell will not find its name.
    TClassRegistry::RegisterClass(&TShell_None::staticMetaObject);
    TClassRegistry::RegisterClass(&TShell_001_Sum::staticMetaObject);
    TClassRegistry::RegisterClass(&TFormHome::staticMetaObject);
    TClassRegistry::RegisterClass(&TFormAbout::staticMetaObject);
}
