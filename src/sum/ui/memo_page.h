#pragma once
// "数字求和": the memo page. Its input frame fills layoutRight; the page
// reopens with the text it held when the program last closed.

#include "widgets/base_child_form.h"

class QFrame;
class TMemoInputFrame;

class TMemoPage : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMemoPage(QWidget* AParent = nullptr);
    ~TMemoPage() override;

    QFrame* layoutRight;
    TMemoInputFrame* frmInput1;

protected:
    void FormFirstActivate() override;
};
