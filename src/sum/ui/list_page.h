#pragma once
// "单列求和": the single-column grid page. Its input frame fills layoutRight.

#include "sum/ui/grid_page.h"

class TListInputFrame;

class TListPage : public TGridPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TListPage(QWidget* AParent = nullptr);

    TListInputFrame* frmInput2;
};
