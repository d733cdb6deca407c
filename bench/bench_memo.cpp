// The memo page with big texts, as a user meets them: a paste of a million
// lines until the footer shows the sum, a keystroke at the end of 100,000
// lines, aligning, grouping and sorting a million lines, and the memory the
// program holds after the paste. Also the longest time the GUI thread did not
// turn round during each command (what a user sees as a frozen window).
//
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen bench_memo

#include "bench_common.h"
#include "figure.h"
#include "proc_status.h"
#include "sum/ui/dlg_memo_sort.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/memo_input_frame.h"
#include "util/number_text.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdio>
#include <random>

namespace {

QString MakeLines(int ACount)
{
    std::mt19937 rng(1);
    QString text;
    text.reserve(qsizetype(ACount) * 10);
    for (int i = 0; i < ACount; ++i) {
        const unsigned cents = 1000000 + rng() % 9000000;
        text += QString::number(cents / 100) + QLatin1Char('.') +
                QString::number(cents % 100 + 100).right(2) + QLatin1String("\r\n");
    }
    return text;
}

// Measures the longest gap between turns of the GUI thread's event loop.
class TStallMeter
{
public:
    TStallMeter()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this]() { Tick(); });
        FTimer.setInterval(0);
    }
    void Start()
    {
        FMax = 0;
        FLast.start();
        FTimer.start();
    }
    double StopMs()
    {
        Tick();
        FTimer.stop();
        return FMax / 1e6;
    }

private:
    void Tick()
    {
        FMax = std::max(FMax, FLast.nsecsElapsed());
        FLast.restart();
    }
    QTimer FTimer;
    QElapsedTimer FLast;
    qint64 FMax = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InstallBenchLook();

    QWidget host;
    host.resize(800, 600);
    auto* layout = new QVBoxLayout(&host);
    auto* frame = new TMemoInputFrame(&host);
    layout->addWidget(frame);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 1;
    TMemoEditor* memo = frame->editor;
    bool displayed = false;
    QObject::connect(frame, &TSumInputFrame::SumDisplayed, [&]() { displayed = true; });
    auto waitDisplayed = [&]() {
        while (!displayed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        displayed = false;
    };

    std::printf("memo page, offscreen (targets in brackets)\n");
    const double rssBefore = StatusMiB("VmRSS:");

    // 1. Paste a million lines with Ctrl+V until the footer shows the sum.
    {
        const QString text = MakeLines(1000000);
        const double utf16MiB = double(text.size()) * 2 / 1048576.0;
        QGuiApplication::clipboard()->setText(text);
        memo->setFocus();
        TStallMeter stall;
        QElapsedTimer t;
        t.start();
        stall.Start();
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        const double pasteMs = Ms(t);
        waitDisplayed();
        const double ms = Ms(t);
        frame->TimerDelayCalc->stop();
        QElapsedTimer c;
        c.start();
        frame->TimerDelayCalcTimer();
        std::printf("  (the paste itself %.0f ms, one recalculation of it %.0f ms)\n", pasteMs,
                    Ms(c));
        displayed = false;
        stall.StopMs();
        std::printf("paste 1,000,000 lines until the footer shows %s %s: %.0f ms [<= 1000]\n",
                    qPrintable(frame->lblSumHeader->text()),
                    qPrintable(frame->EditSumValue->text()), ms);
        PrintFigure("memo: paste 1,000,000 lines", ms, "ms", 1000);
        QGuiApplication::clipboard()->clear();
        QCoreApplication::processEvents();
        const double rss = StatusMiB("VmRSS:");
        std::printf("memory after the paste: %.0f MiB resident (%.0f before), text %.1f MiB "
                    "UTF-16 -> %.1f x; peak %.0f MiB\n",
                    rss, rssBefore, utf16MiB, rss / utf16MiB, StatusMiB("VmHWM:"));
        // What the paste added to the process, in units of the text's
        // UTF-16 size (the process held 40-odd MiB before any text).
        PrintFigure("memo: memory a 1,000,000-line paste adds", (rss - rssBefore) / utf16MiB,
                    "x UTF-16", 3, 1);
    }

    // 2. Align, group by 5, sort: time and the longest stall of the GUI thread.
    auto timeCommand = [&](const char* AName, const std::function<void()>& ACommand) {
        TStallMeter stall;
        QElapsedTimer t;
        t.start();
        stall.Start();
        ACommand();
        waitDisplayed();
        const double ms = Ms(t);
        std::printf("%s on 1,000,000 lines: %.0f ms [<= 2000], longest GUI stall %.0f ms\n", AName,
                    ms, stall.StopMs());
        PrintFigure(
            qPrintable(QStringLiteral("memo: %1 on 1,000,000 lines").arg(QString::fromUtf8(AName))),
            ms, "ms", 2000);
    };
    // Each command changes the text left by the one before.
    timeCommand("右对齐 (align right)", [&]() { frame->popFormatLines_AlignRightClick(); });
    timeCommand("分组（5行一组）(group by 5)", [&]() { frame->popFormatLines_GroupByClick(5); });
    timeCommand("排序 (sort dialog open + confirm)", [&]() {
        // The dialog sorts before it shows; confirm it once it is up.
        QTimer confirm;
        QObject::connect(&confirm, &QTimer::timeout, [&]() {
            if (auto* dlg = qobject_cast<TDlgMemoSort*>(QApplication::activeModalWidget()))
                dlg->btnOK->click();
        });
        confirm.start(10);
        frame->popSort_DescClick();
    });
    timeCommand("左对齐 (align left)", [&]() { frame->popFormatLines_AlignLeftClick(); });

    // 3. Typing at the end of 100,000 lines.
    {
        memo->setText(MakeLines(100000));
        waitDisplayed();
        double worstKey = 0;
        double worstCalc = 0;
        std::vector<double> keys;
        for (int i = 0; i < 20; ++i) {
            memo->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
            QElapsedTimer t;
            t.start();
            QTest::keyClick(memo, Qt::Key_1);
            worstKey = std::max(worstKey, Ms(t));
            keys.push_back(Ms(t));
            QCoreApplication::processEvents(); // paint, as between real keystrokes
            frame->TimerDelayCalc->stop();
            t.restart();
            frame->TimerDelayCalcTimer();
            worstCalc = std::max(worstCalc, Ms(t));
            displayed = false;
        }
        std::sort(keys.begin(), keys.end());
        std::printf("keystroke at the end of 100,000 lines: key %.1f ms (median %.1f), "
                    "recalculation %.1f ms (worst of 20) [<= 16 each]\n",
                    worstKey, keys[keys.size() / 2], worstCalc);
        PrintFigure("memo: keystroke at the end of 100,000 lines", worstKey, "ms", 16, 1);
        PrintFigure("memo: recalculation after it", worstCalc, "ms", 16, 1);
    }
    return 0;
}
