// The stored texts of the grid pages ("RowCount=…", "<row>@<field>=…"), as
// data.fdb and the history hand them back. The first byte picks the decimal
// separator, the rest is the stored text (UTF-8).
//
// Checked for the single-column and the money grid: a grid read from the
// text, written and read into a fresh grid, writes the same text again; the
// sums count each row with text once (a number or an error row, in row
// order); the copy texts have a line per row; the descriptions stay within
// 200 characters; the money rule's amount is a number of the grid again.

#include "fuzz_check.h"
#include "sum/grid_cells.h"
#include "sum/input_values_text.h"
#include "util/number_text.h"
#include "util/text_utils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>

namespace {

// The pages start with ten rows (the header included).
constexpr int kInitialRows = 10;
// Grids up to this size also get the copy texts and descriptions, which
// format every row; above it a stored text of a million rows would spend
// the time limit in the sanitizers' bookkeeping rather than in the parser.
constexpr int kFormattedRows = 5000;

const QStringList& GridHeader()
{
    static const QStringList header{QStringLiteral("序号"), QStringLiteral("名称"),
                                    QStringLiteral("数值")};
    return header;
}

const QStringList& MoneyHeader()
{
    static const QStringList header{QStringLiteral("序号"), QStringLiteral("名称"),
                                    QStringLiteral("数量"), QStringLiteral("单价"),
                                    QStringLiteral("金额")};
    return header;
}

int CountOf(const QString& AText, QLatin1String APiece)
{
    return int(AText.count(APiece));
}

// The "、"-joined error rows: ascending data rows, as many as AErrorCount says.
void CheckErrorRows(const TMySumResult& AResult, const TGridCells& ACells)
{
    FUZZ_CHECK(AResult.IsSuccess == AResult.ErrorRows.isEmpty());
    if (AResult.ErrorRows.isEmpty())
        return;
    int last = 0;
    for (const QString& piece : AResult.ErrorRows.split(QChar(0x3001))) {
        bool ok = false;
        const int row = piece.toInt(&ok);
        FUZZ_CHECK(ok && row > last && row < ACells.RowCount());
        last = row;
    }
}

void CheckCopyTexts(const TGridCells& ACells)
{
    const QString copy = TxGridCopyText::Build(ACells, QStringLiteral("12.50"));
    // Header, one line per data row, the total line; cells hold no line break.
    FUZZ_CHECK(CountOf(copy, QLatin1String("\r\n")) == ACells.RowCount() + 1);
    const QString tsv =
        TxGridCopyText::Tsv(ACells, 1, 1, ACells.ColCount() - 1, ACells.RowCount() - 1);
    FUZZ_CHECK(CountOf(tsv, QLatin1String("\r\n")) == ACells.RowCount() - 1);
}

void FuzzGrid(const QString& AText)
{
    TGridCells cells(GridHeader(), kInitialRows);
    TxInputValuesText::SetGridText(cells, AText);
    const QString stored = TxInputValuesText::GetGridText(cells);
    TGridCells again(GridHeader(), kInitialRows);
    TxInputValuesText::SetGridText(again, stored);
    FUZZ_CHECK(again.RowCount() == cells.RowCount());
    FUZZ_CHECK(TxInputValuesText::GetGridText(again) == stored);

    const TMySumResult sum = TxGridSum::SumGrid(cells);
    CheckErrorRows(sum, cells);
    int filled = 0;
    for (int r = 1; r < cells.RowCount(); ++r)
        if (!TrimControl(cells.DataCell(2, r)).isEmpty())
            ++filled;
    const int errors = sum.ErrorRows.isEmpty() ? 0 : int(sum.ErrorRows.count(QChar(0x3001))) + 1;
    FUZZ_CHECK(sum.NumberCount + errors == filled);

    if (cells.RowCount() <= kFormattedRows) {
        FUZZ_CHECK(TxInputValuesText::GetGridDesc(cells).size() <= 200);
        CheckCopyTexts(cells);
    }
}

void FuzzMoney(const QString& AText)
{
    TGridCells cells(MoneyHeader(), kInitialRows);
    TxInputValuesText::SetMoneyText(cells, AText);
    const QString stored = TxInputValuesText::GetMoneyText(cells);
    TGridCells again(MoneyHeader(), kInitialRows);
    TxInputValuesText::SetMoneyText(again, stored);
    FUZZ_CHECK(again.RowCount() == cells.RowCount());
    FUZZ_CHECK(TxInputValuesText::GetMoneyText(again) == stored);

    const TMySumResult sum = TxGridSum::SumMoney(cells);
    CheckErrorRows(sum, cells);
    if (cells.RowCount() <= kFormattedRows) {
        FUZZ_CHECK(TxInputValuesText::GetMoneyDesc(cells).size() <= 200);
        CheckCopyTexts(cells);
    }

    // Typing the first row's quantity again fills the amount with a number
    // that the grid reads back.
    const QString qty = cells.DataCell(TxMoneyRule::kColQty, 1);
    FUZZ_CHECK(TxMoneyRule::Apply(cells, TxMoneyRule::kColQty, 1, qty));
    if (!TrimControl(qty).isEmpty()) {
        const double q = StrToFloat_Def(cells.DataCell(TxMoneyRule::kColQty, 1), 0);
        const double p = StrToFloat_Def(cells.DataCell(TxMoneyRule::kColPrice, 1), 0);
        const QString money = cells.DataCell(TxMoneyRule::kColMoney, 1);
        // Near the top of the double range the 15-digit text may round past it.
        if (std::fabs(q * p) <= 1e300) {
            FUZZ_CHECK(TxCellNumber::Test(money));
            const double m = StrToFloat_Def(money, std::nan(""));
            // 15 significant digits; subnormal products are off by their last bit.
            FUZZ_CHECK(std::fabs(m - q * p) <= std::fabs(q * p) * 1e-14 + 1e-300);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 1)
        return 0;
    const QString text = QString::fromUtf8(FuzzPickSeparator(AData, ASize));
    FuzzGrid(text);
    FuzzMoney(text);
    return 0;
}
