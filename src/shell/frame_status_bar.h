#pragma once
// The status bar frame at the bottom of the main window. The status module
// adds its panels (web link, status text, clock) through AddStatusPanels.

#include <QFrame>
#include <QString>

class QStatusBar;

class TFrameStatusBar : public QFrame
{
    Q_OBJECT
public:
    explicit TFrameStatusBar(QWidget* AParent = nullptr);

    QStatusBar* StatusBar1;
    QString FStatusBarWidths;

    void AddStatusPanels(const QString& AWidths);
};
