#pragma once
// The base of every modal dialog with "确定" and "取消": the button bar at the
// bottom, the placement a little above the middle of the work area, Esc as
// Cancel, and the caret put after the text of the active edit when the dialog
// is first activated.
//
// Descendants put their controls into ClientArea(), may hide btnCancel, and
// override btnOKClick (calling the base first) to do their work; setting
// KeepOpen there stops the dialog from closing.

#include <QDialog>

class QPushButton;
class QFrame;

class TBaseDlgOKCancel : public QDialog
{
    Q_OBJECT
public:
    explicit TBaseDlgOKCancel(QWidget* AParent = nullptr);

    QWidget* ClientArea() const { return FClientArea; }
    bool IsFirstActive = true;

    QFrame* pnlOKCancel;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Places the dialog on a work area of that size (only its size counts).
    void PlaceOnWorkArea(const QSize& AWorkArea);
    // Size the dialog, then place it again; for descendants with another size.
    void SetClientSize(int AWidth, int AHeight);

protected:
    virtual void FormActivate();
    virtual void btnOKClick();
    bool KeepOpen = false;

    bool event(QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    QWidget* FClientArea;
};
