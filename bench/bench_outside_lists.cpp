// Long lists that come from outside and are checked for repeats on the GUI
// thread: the popular kitlets a server announces (section names of an INI
// text) and the keywords typed into the history filter. Both must grow
// linearly: each is timed at 3,200 and at 32,000 entries (best of three
// runs), and the time per entry may at most double between the two.

#include "figure.h"
#include "history/history_filter.h"
#include "update/popular_kitlets.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kSmall = 3200;
constexpr int kLarge = 32000;

// Milliseconds of the best of three runs; AKept receives what the last kept.
double BestMs(const std::function<int()>& AWork, int& AKept)
{
    double best = 1e12;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        AKept = AWork();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// AText(n) builds the input of n entries; AWork handles it and answers how
// many entries it kept.
void Measure(const char* AWhat, const std::function<QString(int)>& AText,
             const std::function<int(const QString&)>& AWork)
{
    const QString small = AText(kSmall);
    const QString large = AText(kLarge);
    int keptSmall = 0;
    int keptLarge = 0;
    const double msSmall = BestMs([&] { return AWork(small); }, keptSmall);
    const double msLarge = BestMs([&] { return AWork(large); }, keptLarge);
    const double ratio = (msLarge / kLarge) / std::max(msSmall / kSmall, 1e-9);
    std::printf("%-38s %5d: %7.1f ms (%5d kept)  %5d: %7.1f ms (%5d kept)  per entry x%.2f "
                "(target <= 2) %s\n",
                AWhat, kSmall, msSmall, keptSmall, kLarge, msLarge, keptLarge, ratio,
                ratio <= 2 ? "holds" : "MISSED");
    PrintFigure(
        qPrintable(QStringLiteral("%1, per entry large / small").arg(QString::fromUtf8(AWhat))),
        ratio, "x", 2, 2);
}

int ReadPopular(const QString& AText)
{
    TPopularKitletList list;
    list.ReadFromText(AText);
    return list.Count();
}

int SplitKeywords(const QString& AText)
{
    return int(TSumHistoryFilter::SplitKeywords(AText).size());
}

} // namespace

int main()
{
    Measure(
        "popular kitlets, distinct sections",
        [](int n) {
            QString s;
            for (int i = 0; i < n; ++i)
                s += QStringLiteral("[%1_App%1_计算器]\n").arg(i + 1);
            return s;
        },
        ReadPopular);
    Measure(
        "popular kitlets, each name twice",
        [](int n) {
            // The repeat differs in case: it is still the same kitlet.
            QString s;
            for (int i = 0; i < n; ++i)
                s += QStringLiteral("[7_%1%2_计算器]\n")
                         .arg(i % 2 ? QStringLiteral("APP") : QStringLiteral("app"))
                         .arg(i / 2);
            return s;
        },
        ReadPopular);
    Measure(
        "history keywords, distinct",
        [](int n) {
            QStringList words;
            for (int i = 0; i < n; ++i)
                words << QStringLiteral("词%1").arg(i);
            return words.join(QLatin1Char(' '));
        },
        SplitKeywords);
    Measure(
        "history keywords, one word repeated",
        [](int n) { return QStringLiteral("发票 ").repeated(n); }, SplitKeywords);
    return 0;
}
