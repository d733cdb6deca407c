#pragma once
// What the two grid pages do with their frame: restore the stored content
// at the first activation, Enter to open or close the cell editor, store the
// content at close.

#include "widgets/base_child_form.h"

class QFrame;
class TGridInputFrame;

class TGridPage : public TBaseChildForm
{
    Q_OBJECT
public:
    ~TGridPage() override;

    QFrame* layoutRight;

protected:
    TGridPage(int AKind, QWidget* AParent);
    // The page's frame, created by the page inside layoutRight.
    TGridInputFrame* FGridFrame = nullptr;

    void FormFirstActivate() override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    int FKind;
};
