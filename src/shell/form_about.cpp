/*
 * Names a child page and adds no content itself.
 */
#include "shell/form_about.h"

TFormAbout::TFormAbout(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormAbout"));
}
