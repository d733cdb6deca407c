#pragma once
// The base of every page form shown inside the main window. A page frees
// itself when closed; shown as an ordinary window (not as a page) Esc closes
// it as a cancelled dialog.

#include <QWidget>

class QFrame;

class TBaseChildForm : public QWidget
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBaseChildForm(QWidget* AParent = nullptr);

    bool IsFirstActive = true;

    void UnifyStyles_001_Left_Right_Master_Details();
    void UnifyStyles_002_WebHome();
    void UnifyStyles_003_Toolbar();
    // Whether the form is hosted as a page of the main window.
    bool IsMdiChild() const;
    // Whether the form is the page shown (or an ordinary window). Focusing a
    // widget of another page would bring that page to the front behind the
    // tab bar's back.
    bool IsShownPage() const;

protected:
    // The right-hand panel that fills a page; its input frame goes inside.
    QFrame* CreateLayoutRight();
    // Runs once, at the first activation (or first show) of the page.
    virtual void FormFirstActivate() {}
    bool event(QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
};
