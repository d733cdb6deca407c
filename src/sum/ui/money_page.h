#pragma once
// "金额求和": the money grid page. Its input frame fills layoutRight.

#include "sum/ui/form_sum_grid.h"

class TFrameInputControl_3_Money;

class TFormSum3 : public TFormSumGridBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormSum3(QWidget* AParent = nullptr);

    TFrameInputControl_3_Money* frmInput3;
};
