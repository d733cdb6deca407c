/*
 * Names the page, then applies the web home style.
 */
#include "shell/form_home.h"

TFormHome::TFormHome(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormHome"));
    UnifyStyles_002_WebHome();
}
