#pragma once
// "金额求和": the money grid page. Its input frame fills layoutRight.

#include "sum/ui/grid_page.h"

class TMoneyInputFrame;

class TMoneyPage : public TGridPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMoneyPage(QWidget* AParent = nullptr);

    TMoneyInputFrame* frmInput3;
};
