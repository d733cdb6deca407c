#pragma once
// TFrameFactory creates every frame of the program inside a parent control,
// owned by the parent's form and named "frm_<class>_<ticks>_<random>" so that
// repeated frames of one class never clash by name.
//
// TLayoutUtils gives panels and tool bars their uniform look: a master tool
// bar is 34 pixels high, a detail tool bar 27; a tool button whose Tag
// property holds digits stays visible only when they include the style's
// digit ("1" master, "2" detail); button widths follow icon and caption; a
// button has 2 pixels on each side, and one without caption sits flush
// against the bar's edge it is aligned to.

#include <QString>
#include <QWidget>

class QFrame;

enum class TAlign
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient
};

class TFrameFactory
{
public:
    template <class T> static T* CreateAndShow(QWidget* AParentControl, TAlign AAlign)
    {
        T* f = Create<T>(AParentControl, AAlign);
        if (f)
            f->show();
        return f;
    }
    template <class T> static T* CreateAndShow(QWidget* AParentControl, int ATop, int ALeft)
    {
        T* f = Create<T>(AParentControl, TAlign::alNone);
        if (f) {
            f->move(ALeft, ATop);
            f->show();
        }
        return f;
    }
    template <class T>
    static T* CreateAndShow(QWidget* AParentControl, int AHeight, int AWidth, int ATop, int ALeft)
    {
        T* f = Create<T>(AParentControl, TAlign::alNone);
        if (f) {
            f->setGeometry(ALeft, ATop, AWidth, AHeight);
            f->show();
        }
        return f;
    }
    template <class T> static T* CreateAndHide(QWidget* AParentControl, TAlign AAlign)
    {
        T* f = Create<T>(AParentControl, AAlign);
        if (f)
            f->hide();
        return f;
    }

    static QString MakeFrameName(const char* AClassName);
    // Puts AFrame into AParent's layout as the alignment asks (top-aligned
    // frames go below the ones already there).
    static void Place(QWidget* AFrame, QWidget* AParent, TAlign AAlign);

private:
    template <class T> static T* Create(QWidget* AParentControl, TAlign AAlign)
    {
        if (AParentControl == nullptr || AParentControl->window() == nullptr)
            return nullptr;
        T* f = new T(AParentControl);
        f->setObjectName(MakeFrameName(T::staticMetaObject.className()));
        Place(f, AParentControl, AAlign);
        return f;
    }
};

class TLayoutUtils
{
public:
    static void SetFormStyle_Left_Right(QWidget* AChildForm);
    static void SetFormStyle_WebHome(QWidget* AForm);
    static void SetToolBarAsMaster(QWidget* APanel);
    static void SetToolBarAsDetail(QWidget* APanel);
    // A named panel without a frame, for laying out other controls.
    static QFrame* NewPanel(QWidget* AParent, const char* AName);
    // Width of a tool button: icon + 6, caption width + 8.
    static int ToolButtonWidth(const class QToolButton* AButton);

private:
    static void SetToolBar(QWidget* APanel, int AHeight, int ATopBottom, QChar ADigit);
};
