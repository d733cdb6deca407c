#pragma once
// "数字求和": the memo page. Its input frame fills layoutRight; the page
// reopens with the text it held when the program last closed.

#include "widgets/base_child_form.h"

class QFrame;
class TFrameInputControl_1_Memo;

class TFormSum1 : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormSum1(QWidget* AParent = nullptr);
    ~TFormSum1() override;

    QFrame* layoutRight;
    TFrameInputControl_1_Memo* frmInput1;

protected:
    void FormFirstActivate() override;
};
