#pragma once
// "单列求和": the single-column grid page. Its input frame fills layoutRight; the page
// reopens with the content it held when the program last closed.

#include "shell/base_child_form.h"

class QFrame;
class TFrameInputControl_2_Grid;

class TFormSum2 : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormSum2(QWidget* AParent = nullptr);
    ~TFormSum2() override;

    QFrame* layoutRight;
    TFrameInputControl_2_Grid* frmInput2;

protected:
    void FormFirstActivate() override;
    // Enter opens or closes the cell editor.
    void keyPressEvent(QKeyEvent* AEvent) override;
};
