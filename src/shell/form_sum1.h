#pragma once
// "数字求和": the memo page. Its input frame fills layoutRight.

#include "shell/base_child_form.h"

class QFrame;

class TFormSum1 : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormSum1(QWidget* AParent = nullptr);

    QFrame* layoutRight;
};
