// What the pages hand on, at sizes people reach: a PDF of a money grid of
// 10,000 rows, and a memo of 1,000,000 lines written to .csv and .xlsx.
// Each figure is printed next to its target.

#include "bench_common.h"
#include "figure.h"
#include "output/page_sheet.h"
#include "output/receipt.h"
#include "sum/grid_cells.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The size is read back from the file at APath, so the document must be completely written before
// the call; QFileInfo gives 0 for a file that does not exist.
void Report(const char* AWhat, double AMs, double ATarget, const QString& APath)
{
    std::printf("%s: %.0f ms, %lld bytes\n", AWhat, AMs,
                static_cast<long long>(QFileInfo(APath).size()));
    PrintFigure(AWhat, AMs, "ms", ATarget);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallBenchLook();
    QTemporaryDir dir;

    constexpr int kGridRows = 10000;
    // Column indexes count from 0 in this header list, so the fill loop below writes columns 1 to
    // 3 (name, quantity, price). Its rows run from 1 to kGridRows, which the extra 3 leaves room
    // for.
    TGridCells cells({QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("数量"),
                      QStringLiteral("单价"), QStringLiteral("金额")},
                     kGridRows + 3);
    // Row 10, for example, gets quantity 10 % 7 + 1 = 4 and price "10.25". Quantities stay within
    // 1 to 7, so no row has a zero quantity.
    for (int r = 1; r <= kGridRows; ++r) {
        cells.SetCell(1, r, QStringLiteral("商品%1").arg(r));
        cells.SetCell(2, r, QString::number(r % 7 + 1));
        cells.SetCell(3, r, QStringLiteral("%1.25").arg(r % 100));
        // Runs after the quantity and price of the row are set, so the rule finds both in place.
        TxMoneyRule::Apply(cells, 3, r, cells.DataCell(3, r));
    }
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    QElapsedTimer t;
    // Filling the grid is left out of the time; building the sheet, making the receipt and writing
    // the PDF are all in it.
    t.start();
    const TReceipt receipt(TPageSheet::FromGrid(TPageSheet::kMoney, cells),
                           QStringLiteral("金额求和"), QDateTime::currentDateTime());
    QString error;
    if (!receipt.WritePdf(pdf, &error)) {
        std::printf("PDF failed: %s\n", qPrintable(error));
        return 1;
    }
    Report("PDF of a money grid of 10,000 rows", Ms(t), 5000, pdf);

    QString memo;
    constexpr int kLines = 1000000;
    // The longest line is "99999.25" plus its line break, 9 characters, so the text never has to
    // be reallocated while it grows.
    memo.reserve(kLines * 9);
    for (int i = 0; i < kLines; ++i)
        memo += QString::number(i % 100000) + QStringLiteral(".25\n");
    for (const auto& [format, suffix] : {std::pair{TSheetFile::TFormat::Csv, "csv"},
                                         std::pair{TSheetFile::TFormat::Xlsx, "xlsx"}}) {
        const QString path = dir.filePath(QStringLiteral("memo.") + QLatin1String(suffix));
        t.restart();
        // FromMemo runs inside the timed span and again for each format, so both times include
        // turning the memo text into a sheet.
        if (!TPageSheet::FromMemo(memo).Write(format, path, &error)) {
            std::printf("export failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("export of a memo of 1,000,000 lines to .%s: %.0f ms, %lld bytes\n", suffix,
                    Ms(t), static_cast<long long>(QFileInfo(path).size()));
    }
    return 0;
}
