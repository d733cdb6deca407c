#pragma once
// Creating and freeing the program-wide objects (appcore/global_objects.h) in
// their fixed order; the main window does both.

#include <QObject>

// Shared image lists and other non-visual helpers of the main window.
class TDmMain : public QObject
{
    Q_OBJECT
public:
    explicit TDmMain(QObject* AParent = nullptr);
};

void CreateGlobalObjects();
void FreeGlobalObjects();
