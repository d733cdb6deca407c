#pragma once
// What the benchmarks with widgets share: a timer's milliseconds, and the
// program's look (宋体 mapped to an installed CJK font, "." as the decimal
// separator whatever the machine's locale).

#include "util/number_text.h"
#include "widgets/font_substitute.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>

inline double Ms(const QElapsedTimer& T)
{
    return double(T.nsecsElapsed()) / 1e6;
}

inline void InstallBenchLook()
{
    TxFontSubstitute::InstallSongTi();
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
    TxNumberFormat::SetDecimalSeparator('.');
}
