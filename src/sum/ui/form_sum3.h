#pragma once
// "金额求和": the money grid page. Its input frame fills layoutRight.

#include "shell/base_child_form.h"

class QFrame;

class TFormSum3 : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormSum3(QWidget* AParent = nullptr);

    QFrame* layoutRight;
};
