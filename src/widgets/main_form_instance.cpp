#include "widgets/main_form_instance.h"

#include <QSplitter>

bool TMainFormInstance::GetLeftPanelVisible() const
{
    return LayoutLeft && !LayoutLeft->isHidden();
}

void TMainFormInstance::SetLeftPanelVisible(bool AValue)
{
    if (!LayoutLeft)
        return;
    LayoutLeft->setVisible(AValue);
    if (SplitterLeft && SplitterLeft->count() > 1) {
        // The handle between the panel and the pages follows the panel.
        if (QSplitterHandle* h = SplitterLeft->handle(1))
            h->setVisible(AValue);
    }
}
