#pragma once
// "图表": the totals of the records the history list shows, per day, week
// or month, as bars; money records (金额求和) and the others (数字求和,
// 单列求和) in two sets. Hovering a bar shows its period and total;
// "保存图片" saves the chart as PNG.

#include "history/history_chart.h"
#include "widgets/base_dlg_ok_cancel.h"

class QBarSet;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class TAnyDB;

class TDlgHistoryChart : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    explicit TDlgHistoryChart(QWidget* AOwner = nullptr);

    // Reads the totals of the records AFilter lets through; false when the
    // database could not be read.
    bool Load(TAnyDB& ADB, const TSumHistoryFilter& AFilter);
    // Draws the chart for the period chosen in cbPeriod.
    void ShowPeriod();
    void SavePicture();

    QComboBox* cbPeriod;
    QChartView* ChartView;
    QLabel* lblHover; // the hovered bar's period and total
    QPushButton* btnSavePicture;
    QBarSet* OtherSet = nullptr;
    QBarSet* MoneySet = nullptr;
    const std::vector<THistoryChart::TBucket>& Buckets() const { return FBuckets; }

private:
    void Hovered(bool AStatus, int AIndex, bool AMoney);

    THistoryChart FChart;
    std::vector<THistoryChart::TBucket> FBuckets;
    THistoryChart::TPeriod FPeriod = THistoryChart::TPeriod::Day;
};
