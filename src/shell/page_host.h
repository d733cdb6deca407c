#pragma once
// The main window's page host: page forms shown maximised, one per class,
// inside its MDI area. Reached from the rest of the program through
// TProcedure::ShowMdiChildForm and FindMdiChildForm, which the main window
// points here with Install.

class QMetaObject;
class QWidget;

class TPageHost
{
public:
    // Shows the page form of that class, creating it when none exists;
    // nullptr without a main window.
    static QWidget* ShowForm(const QMetaObject* AFormClass);
    // The page form of that class (or one derived from it), the first
    // created; nullptr when there is none.
    static QWidget* FindForm(const QMetaObject* AFormClass);
    static void Install();
};
