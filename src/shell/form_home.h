#pragma once
// The home page (module 801). Its web content is added by the banner module.

#include "shell/base_child_form.h"

class TFormHome : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormHome(QWidget* AParent = nullptr);
};
