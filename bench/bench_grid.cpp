// The grid pages with 100,000 rows: a paste of 100,000 values into the
// single-column grid and of 100,000 quantity/price rows into the money grid
// until the footer shows the sum, one edited cell until the footer is
// updated, and writing and reading the stored text.
//
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen bench_grid

#include "bench_common.h"
#include "figure.h"
#include "sum/ui/grid_input_frames.h"
#include "sum/ui/string_grid.h"
#include "util/number_text.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdio>

namespace {

// T must offer the members used below under the same names: grid, the footer widgets, the delay
// timer with its handler, and the pair that gets and sets the stored text. The frames need no
// common base class for this.
template <class T>
void Run(const char* AName, const QString& APaste, int APasteCol, int AEditCol,
         double APasteTargetMs)
{
    QWidget host;
    host.resize(800, 600);
    auto* layout = new QVBoxLayout(&host);
    // The host owns the frame as its parent, so the frame goes when the host leaves scope and
    // needs no delete.
    auto* frame = new T(&host);
    layout->addWidget(frame);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return;
    // Events left from the first show are handled here, so they do not count towards the paste.
    QCoreApplication::processEvents();
    TStringGrid* grid = frame->grid;
    grid->setFocus();

    QApplication::clipboard()->setText(APaste);
    grid->SetCurrentCell(APasteCol, 1);
    QElapsedTimer t;
    t.start();
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents(); // the paint after the paste
    const double pasteMs = Ms(t);
    std::printf("%s: paste 100,000 rows until the footer shows %s%s: %.0f ms\n", AName,
                qPrintable(frame->lblSumHeader->text()), qPrintable(frame->EditSumValue->text()),
                pasteMs);
    PrintFigure(qPrintable(QString::fromUtf8(AName) + QStringLiteral(": paste 100,000 rows")),
                pasteMs, "ms", APasteTargetMs);

    // One cell edited in the middle, until the footer is updated.
    double worst = 0;
    // Each pass edits another row, 50000 to 50009.
    for (int i = 0; i < 10; ++i) {
        grid->SetCurrentCell(AEditCol, 50000 + i);
        grid->edit(grid->currentIndex());
        QLineEdit* editor = grid->Editor();
        editor->setText(QStringLiteral("7"));
        // Opening the editor and setting its text stay outside the measurement; the clock starts
        // at the commit.
        t.restart();
        grid->EndEditing();
        const double commit = Ms(t);
        // The handler is called directly, so the timer's waiting time is left out. Stopping the
        // timer first keeps its pending timeout from adding a second calculation.
        frame->TimerDelayCalc->stop();
        frame->TimerDelayCalcTimer();
        const double calc = Ms(t) - commit;
        QCoreApplication::processEvents();
        // A line is printed at each new maximum, so the last one printed splits the worst edit.
        // The paint is the remainder: a worst of 7.5 ms with 1.0 for the commit and 4.0 for the
        // calculation leaves 2.5.
        if (Ms(t) > worst) {
            worst = Ms(t);
            std::printf("  (edit, calculation, paint: %.1f + %.1f + %.1f ms)\n", commit, calc,
                        worst - commit - calc);
        }
    }
    std::printf("%s: one edited cell until the footer is updated: %.1f ms (worst of 10) [<= 16]\n",
                AName, worst);
    PrintFigure(qPrintable(QString::fromUtf8(AName) + QStringLiteral(": one edited cell")), worst,
                "ms", 16, 1);

    t.restart();
    const QString stored = frame->GetInputValuesText();
    const double getMs = Ms(t);
    t.restart();
    frame->SetInputValuesText(stored);
    const double setMs = Ms(t);
    // A QString holds two bytes per UTF-16 unit, hence the doubled size.
    std::printf("%s: GetInputValuesText %.0f ms, SetInputValuesText %.0f ms (%lld rows, %.1f MB) "
                "[<= 200 each]\n",
                AName, getMs, setMs, static_cast<long long>(grid->RowCount()),
                double(stored.size()) * 2 / 1e6);
    PrintFigure(qPrintable(QString::fromUtf8(AName) + QStringLiteral(": GetInputValuesText")),
                getMs, "ms", 200);
    PrintFigure(qPrintable(QString::fromUtf8(AName) + QStringLiteral(": SetInputValuesText")),
                setMs, "ms", 200);
}

} // namespace

int main(int argc, char* argv[])
{
    // The look comes before the frames are built and also sets "." as the decimal separator, which
    // the generated values use.
    QApplication app(argc, argv);
    InstallBenchLook();

    QString values;
    QString bill;
    for (int i = 0; i < 100000; ++i) {
        // Adding 10 keeps the decimals at two digits: row 12345 gives 4345 and 25, so "4345.25".
        values += QStringLiteral("%1.%2\n").arg(i % 9000 + 1000).arg(i % 90 + 10);
        // Row 12345 becomes 商品12345, quantity 7 and price 346.25, separated by tabs.
        bill += QStringLiteral("商品%1\t%2\t%3.%4\n")
                    .arg(i)
                    .arg(i % 9 + 1)
                    .arg(i % 500 + 1)
                    .arg(i % 90 + 10);
    }
    std::printf("grid pages, offscreen (targets in brackets)\n");
    std::printf("[paste targets: single-column <= 1000 ms, money <= 2000 ms]\n");
    Run<TListInputFrame>("单列求和", values, 2, 2, 1000);
    Run<TMoneyInputFrame>("金额求和", bill, 1, 2, 2000);
    return 0;
}
