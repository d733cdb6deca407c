#pragma once
// The program-wide handle on the main window and its left panel.

#include <QPointer>
#include <QWidget>

class QMdiArea;
class QSplitter;

class TMainFormInstance
{
public:
    QPointer<QWidget> Form;
    QPointer<QWidget> LayoutLeft;
    QPointer<QWidget> pnlBack;
    QPointer<QSplitter> SplitterLeft;
    // The page host of the main window.
    QPointer<QMdiArea> MdiArea;

    bool GetLeftPanelVisible() const;
    // Shows or hides the left panel together with its splitter handle.
    void SetLeftPanelVisible(bool AValue);
};
