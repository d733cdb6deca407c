#pragma once
// "单列求和": the single-column grid page. Its input frame fills layoutRight.

#include "shell/base_child_form.h"

class QFrame;

class TFormSum2 : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormSum2(QWidget* AParent = nullptr);

    QFrame* layoutRight;
};
