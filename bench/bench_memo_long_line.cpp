// One very long pasted line in the memo page: the time from Ctrl+V until the
// footer shows the total (and until the window is painted with it), then the
// CPU time the process spends during the following 5 s of an idle event loop,
// which must be near 0 (the editor must not go on laying out the line). Also
// the same for a page that opens with such a text, as after a restart.
//
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen bench_memo_long_line [MB ...]
// (the line sizes, 10 and 50 when none are given)

#include "bench_common.h"
#include "figure.h"
#include "proc_status.h"
#include "sum/ui/memo_editor.h"
#include "sum/ui/memo_input_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr int kIdleMs = 5000;

// One line of digits after "0.", AMegabytes × 10^6 characters in all.
QString MakeLongLine(int AMegabytes)
{
    const qsizetype size = qsizetype(AMegabytes) * 1000000;
    QString text;
    text.reserve(size);
    text += QLatin1String("0.");
    while (text.size() < size)
        text += QChar(u'0' + char16_t(text.size() * 7 % 10));
    return text;
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// CPU seconds the process uses while the event loop runs idle for kIdleMs.
double IdleCpuSeconds()
{
    const double before = CpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(kIdleMs, &loop, &QEventLoop::quit);
    loop.exec();
    return CpuSeconds() - before;
}

struct TPage
{
    std::unique_ptr<QWidget> Host;
    TMemoInputFrame* Frame = nullptr;
    bool Displayed = false;

    bool Open()
    {
        Host = std::make_unique<QWidget>();
        Host->resize(800, 600);
        auto* layout = new QVBoxLayout(Host.get());
        Frame = new TMemoInputFrame(Host.get());
        layout->addWidget(Frame);
        QObject::connect(Frame, &TSumInputFrame::SumDisplayed, [this]() { Displayed = true; });
        Host->show();
        return QTest::qWaitForWindowExposed(Host.get());
    }
    void WaitDisplayed()
    {
        while (!Displayed)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Displayed = false;
    }
    QString Footer() const
    {
        const QString sum = Frame->EditSumValue->text();
        return Frame->lblSumHeader->text() + (sum.size() > 20 ? sum.left(20) + "…" : sum);
    }
};

void Report(const char* AWhat, int AMegabytes, double AFooterMs, double APaintedMs,
            const QString& AFooter)
{
    std::printf("%s %d MB line: footer %.0f ms, painted %.0f ms [footer <= 1000] (%s)\n", AWhat,
                AMegabytes, AFooterMs, APaintedMs, qPrintable(AFooter));
    PrintFigure(qPrintable(QStringLiteral("memo: %1 %2 MB line, footer")
                               .arg(QString::fromUtf8(AWhat))
                               .arg(AMegabytes)),
                AFooterMs, "ms", 1000);
    std::fflush(stdout);
    const double idle = IdleCpuSeconds();
    std::printf("  then %d s idle: %.2f s CPU (%.0f%% of one core) [near 0]; %.0f MiB resident\n",
                kIdleMs / 1000, idle, idle * 100e3 / kIdleMs, StatusMiB("VmRSS:"));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InstallBenchLook();
    std::printf("memo page with one long line, offscreen (targets in brackets)\n");

    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << std::atoi(argv[i]);
    if (sizes.isEmpty())
        sizes = {10, 50};
    for (const int mb : sizes) {
        // Pasted with Ctrl+V into an empty page.
        {
            TPage page;
            if (!page.Open())
                return 1;
            QGuiApplication::clipboard()->setText(MakeLongLine(mb));
            page.Frame->editor->setFocus();
            QElapsedTimer t;
            t.start();
            QTest::keyClick(page.Frame->editor, Qt::Key_V, Qt::ControlModifier);
            std::printf("  (the paste itself %.0f ms)\n", Ms(t));
            page.WaitDisplayed();
            const double footer = Ms(t);
            page.Host->repaint();
            const double painted = Ms(t);
            QGuiApplication::clipboard()->clear();
            Report("paste", mb, footer, painted, page.Footer());
        }
        // A page that opens with the text, as after a restart.
        {
            TPage page;
            if (!page.Open())
                return 1;
            const QString text = MakeLongLine(mb);
            QElapsedTimer t;
            t.start();
            page.Frame->SetInputValuesText(text);
            std::printf("  (setting the text %.0f ms)\n", Ms(t));
            page.WaitDisplayed();
            const double footer = Ms(t);
            page.Host->repaint();
            const double painted = Ms(t);
            Report("reopen with", mb, footer, painted, page.Footer());
        }
    }
    return 0;
}
