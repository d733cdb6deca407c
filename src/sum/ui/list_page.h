#pragma once
// "单列求和": the single-column grid page. Its input frame fills layoutRight.

#include "sum/ui/form_sum_grid.h"

class TFrameInputControl_2_Grid;

class TFormSum2 : public TFormSumGridBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormSum2(QWidget* AParent = nullptr);

    TFrameInputControl_2_Grid* frmInput2;
};
