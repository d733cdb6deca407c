/*
 * Draws the totals of the filtered records as two sets of bars. Load reads the totals into FChart
 * once; ShowPeriod then groups them by the chosen period and builds a whole new chart, so another
 * period needs no new read. A bar's index in either set is also its index in FBuckets, and Hovered
 * relies on that: buckets, period and chart have to change together.
 */
#include "history/ui/dlg_history_chart.h"

#include "sum/sum_format.h"
#include "widgets/procedure.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

TDlgHistoryChart::TDlgHistoryChart(QWidget* AOwner) : TBaseDlgOKCancel(AOwner)
{
    setObjectName(QStringLiteral("DlgHistoryChart"));
    setWindowTitle(QStringLiteral("图表"));
    auto* layout = new QVBoxLayout(ClientArea());
    auto* bar = new QHBoxLayout;
    auto* periodLabel = new QLabel(QStringLiteral("统计周期："), ClientArea());
    bar->addWidget(periodLabel);
    cbPeriod = new QComboBox(ClientArea());
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    cbPeriod->setAccessibleName(QStringLiteral("统计周期"));
    cbPeriod->addItems({QStringLiteral("按日"), QStringLiteral("按周"), QStringLiteral("按月")});
    periodLabel->setBuddy(cbPeriod);
    bar->addWidget(cbPeriod);
    lblHover = new QLabel(ClientArea());
    lblHover->setObjectName(QStringLiteral("lblHover"));
    lblHover->setAccessibleName(QStringLiteral("当前柱的合计"));
    lblHover->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addWidget(lblHover, 1);
    btnSavePicture = new QPushButton(QStringLiteral("保存图片"), ClientArea());
    btnSavePicture->setObjectName(QStringLiteral("btnSavePicture"));
    bar->addWidget(btnSavePicture);
    layout->addLayout(bar);
    ChartView = new QChartView(ClientArea());
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setAccessibleName(QStringLiteral("历史记录图表"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(ChartView, 1);
    btnOK->setText(QStringLiteral("关闭"));
    btnCancel->hide();
    SetClientSize(760, 480);

    // Connected only after the combo box is filled. Adding the first item changes the current
    // index, which would otherwise call ShowPeriod before there are data to draw.
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, &TDlgHistoryChart::ShowPeriod);
    connect(btnSavePicture, &QPushButton::clicked, this, &TDlgHistoryChart::SavePicture);
}

bool TDlgHistoryChart::Load(TAnyDB& ADB, const TSumHistoryFilter& AFilter)
{
    // A failed read returns before drawing, so the view keeps the chart it had.
    if (!FChart.Load(ADB, AFilter))
        return false;
    ShowPeriod();
    return true;
}

void TDlgHistoryChart::ShowPeriod()
{
    static constexpr THistoryChart::TPeriod kPeriods[] = {
        THistoryChart::TPeriod::Day, THistoryChart::TPeriod::Week, THistoryChart::TPeriod::Month};
    // The array follows the order of the items in cbPeriod. The clamp turns index -1, no
    // selection, into Day.
    FPeriod = kPeriods[std::clamp(cbPeriod->currentIndex(), 0, 2)];
    FBuckets = FChart.Buckets(FPeriod);

    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("求和历史记录合计"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    OtherSet = new QBarSet(QStringLiteral("数字求和、单列求和"));
    MoneySet = new QBarSet(QStringLiteral("金额求和"));
    QStringList categories;
    // Starting both at zero keeps the base line of the bars inside the axis: totals of 120 and 300
    // give 0 to 300, totals of -50 and 20 give -50 to 20.
    double low = 0, high = 0;
    for (const THistoryChart::TBucket& b : FBuckets) {
        categories << THistoryChart::PeriodText(b.Start, FPeriod);
        *OtherSet << b.Other;
        *MoneySet << b.Money;
        low = std::min({low, b.Other, b.Money});
        high = std::max({high, b.Other, b.Money});
    }
    auto* series = new QBarSeries;
    series->append(OtherSet);
    series->append(MoneySet);
    // The chart takes over the series, and with it both sets. Each axis has to be added to the
    // chart before the series can be attached to it.
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    // Without buckets, or with totals that are all zero, low and high are both 0; the range then
    // becomes 0 to 1, since an axis needs some extent.
    axisY->setRange(low, high > low ? high : low + 1);
    // Widens the range to round tick values, so it has to follow setRange.
    axisY->applyNiceNumbers();
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    // The signal carries only the index of the bar; the last argument tells Hovered which set it
    // belongs to. These connections end when the sets are deleted with their chart.
    connect(OtherSet, &QBarSet::hovered, this,
            [this](bool AStatus, int AIndex) { Hovered(AStatus, AIndex, false); });
    connect(MoneySet, &QBarSet::hovered, this,
            [this](bool AStatus, int AIndex) { Hovered(AStatus, AIndex, true); });
    // setChart gives up ownership of the previous chart, so it is deleted here, and only once the
    // view no longer uses it.
    QChart* old = ChartView->chart();
    ChartView->setChart(chart);
    delete old;
    lblHover->setText(FBuckets.empty() ? QStringLiteral("没有带创建时间的记录") : QString());
}

void TDlgHistoryChart::Hovered(bool AStatus, int AIndex, bool AMoney)
{
    // Leaving a bar arrives with AStatus false and clears the text. The index check protects the
    // access to FBuckets below.
    if (!AStatus || AIndex < 0 || AIndex >= int(FBuckets.size())) {
        lblHover->clear();
        return;
    }
    const THistoryChart::TBucket& b = FBuckets[size_t(AIndex)];
    lblHover->setText(
        QStringLiteral("%1 %2：%3 条记录，合计 %4")
            .arg(THistoryChart::PeriodText(b.Start, FPeriod),
                 AMoney ? QStringLiteral("金额求和") : QStringLiteral("数字求和、单列求和"))
            .arg(AMoney ? b.MoneyCount : b.OtherCount)
            .arg(AMoney ? TxSumFormat::FormatMoney(b.Money) : TxSumFormat::FormatG(b.Other)));
}

void TDlgHistoryChart::SavePicture()
{
    QString path = TProcedure::AskSaveFileName(
        this, QStringLiteral("保存图片"), QDir::home().filePath(QStringLiteral("求和历史图表.png")),
        QStringLiteral("PNG 图片 (*.png)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // Saves the view as it is drawn on screen, so the size of the dialog sets the size of the
    // picture.
    if (ChartView->grab().save(path, "PNG"))
        TProcedure::MsgBox(this,
                           QStringLiteral("已保存到：#13#10%1").arg(QDir::toNativeSeparators(path)),
                           QStringLiteral("保存图片"), 64);
    else
        TProcedure::MsgBox(this,
                           QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)),
                           QStringLiteral("保存图片"), 16);
}
