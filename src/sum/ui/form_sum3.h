#pragma once
// "金额求和": the money grid page. Its input frame fills layoutRight; the page
// reopens with the content it held when the program last closed.

#include "shell/base_child_form.h"

class QFrame;
class TFrameInputControl_3_Money;

class TFormSum3 : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormSum3(QWidget* AParent = nullptr);
    ~TFormSum3() override;

    QFrame* layoutRight;
    TFrameInputControl_3_Money* frmInput3;

protected:
    void FormFirstActivate() override;
    // Enter opens or closes the cell editor.
    void keyPressEvent(QKeyEvent* AEvent) override;
};
