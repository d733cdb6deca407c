#pragma once
// What the benchmarks with widgets share: a timer's milliseconds, the median
// of several runs, and the program's look (宋体 mapped to an installed CJK
// font, "." as the decimal separator whatever the machine's locale).

#include "util/number_text.h"
#include "widgets/font_substitute.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <algorithm>
#include <vector>

inline double Ms(const QElapsedTimer& T)
{
    return double(T.nsecsElapsed()) / 1e6;
}

inline double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

// The median time of ARuns calls of AStep(run).
template <typename F> double MedianMs(int ARuns, F AStep)
{
    std::vector<double> ms;
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer t;
        t.start();
        AStep(i);
        ms.push_back(Ms(t));
    }
    return Median(std::move(ms));
}

inline void InstallBenchLook()
{
    TxFontSubstitute::InstallSongTi();
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
    TxNumberFormat::SetDecimalSeparator('.');
}
