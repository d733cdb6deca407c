#pragma once
// The status bar at the bottom of the main window: the vendor link on the
// left, a middle panel that takes the width left over, extra panels whose
// widths the kitlet configuration gives ("StatusBarWidths"), and a clock
// with the date, time and Chinese weekday on the right. The middle panel
// and the clock are read out by what they show ("状态" and "日期时间" are
// their descriptions).

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QTimer;
class TArkLinkLabel;

class TFrameStatusBar : public QFrame
{
    Q_OBJECT
public:
    explicit TFrameStatusBar(QWidget* AParent = nullptr);

    QFrame* StatusBar1;
    QFrame* pnlWebsite;
    QLabel* lblMoreSoftware;
    TArkLinkLabel* lblWebsite;
    QFrame* pnlDateTime;
    QLabel* lblDateTime;
    QTimer* TimerClock;

    // Extra panels from a width list: pieces split at ",", "?" removed and
    // trimmed; each piece that reads as a number above 0 adds a panel.
    void AddStatusPanels(const QString& AText);
    // One panel of AWidth pixels just before the clock.
    QFrame* AddStatusPanel(int AWidth);
    void Display_Middle(const QString& AText);
    QString MiddleStatusText() const;
    int MainPanelIndex() const { return FMainPanelIndex; }
    void SetMainPanelIndex(int AIndex);
    void Display_CurrentDateTime();

    // The panels from left to right and their widths (for the layout and tests).
    const QList<QFrame*>& Panels() const { return FPanels; }
    QFrame* FWebsitePanel;
    QFrame* FMiddlePanel;
    QFrame* FDateTimePanel;

    // "yyyy-mm-dd hh:nn 星期X" of a moment.
    static QString ClockText(const QDateTime& AMoment);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LayoutPanels();
    QList<QFrame*> FPanels;
    QLabel* FMiddleLabel;
    int FMainPanelIndex = 1;
};
