#pragma once
// The "关于" page (module 809); its labels are added by the about module.

#include "shell/base_child_form.h"

class TFormAbout : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormAbout(QWidget* AParent = nullptr);
};
