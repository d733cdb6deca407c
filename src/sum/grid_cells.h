#pragma once
// The cells of an input grid as texts: row 0 is the header, column 0 the
// numbering (1, 2, 3, … for the data rows, always), data rows 1 to
// RowCount − 1. The grid pages keep their content here, so that sums, the
// stored texts and the copy text are computed without widgets.
//
// A cell holds no line break and no NUL: CR, LF and NUL become blanks as text
// enters it, so every cell survives the stored key=value lines.

#include "sum/sum_format.h"
#include "sum/sum_statistics.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class TGridCells
{
public:
    // The most rows a grid has, the header row included: far above real use,
    // yet a stored text cannot make the program take gigabytes.
    static constexpr int kMaxRowCount = 1000000;

    TGridCells(const QStringList& AHeader, int ARowCount);

    int ColCount() const { return int(FHeader.size()); }
    int RowCount() const { return FRowCount; }
    // At least one data row stays, and no more than kMaxRowCount rows.
    void SetRowCount(int ARowCount);
    void DeleteRow(int ARow);

    QString Cell(int ACol, int ARow) const;
    const QString& DataCell(int ACol, int ARow) const { return FCells[Slot(ACol, ARow)]; }
    // CR, LF and NUL in AText become blanks.
    void SetCell(int ACol, int ARow, const QString& AText);
    // AText with CR, LF and NUL replaced by blanks.
    static QString CellText(const QString& AText);
    QString GetTrimmedCell(int ACol, int ARow) const;

    // No non-fixed cell holds any text (blanks count as text).
    bool IsGridEmpty() const;
    void ClearAllCells();
    // The lowest data row with text in any non-fixed cell; 0 when none.
    int GetLastUsedRow() const;
    // The largest display width (GBK bytes) of a column's data cells.
    int GetColMaxAnsiWidth(int ACol) const;

private:
    size_t Slot(int ACol, int ARow) const
    {
        return size_t(ARow - 1) * size_t(ColCount() - 1) + size_t(ACol - 1);
    }
    QStringList FHeader;
    int FRowCount = 1;
    // The data cells row by row, one block for all: no allocation per row.
    std::vector<QString> FCells;
};

// The number test of a cell: its text (blanks around allowed) is one number.
class TxCellNumber
{
public:
    static bool Test(QStringView AText);
    // Painted yellow: something besides blanks, and not a number as it stands.
    static bool IsBadCell(const QString& AText);
};

// The money page's column rule, applied when a cell of row ARow has been
// given AText: a quantity or price fills the amount as their product (the
// other factor defaulting to 0 or 1), an emptied one empties the row's
// numbers, a typed amount empties quantity and price.
class TxMoneyRule
{
public:
    static constexpr int kColName = 1;
    static constexpr int kColQty = 2;
    static constexpr int kColPrice = 3;
    static constexpr int kColMoney = 4;
    // False for a column the rule does not touch.
    static bool Apply(TGridCells& ACells, int ACol, int ARow, const QString& AText);
    // The general float form: 15 significant digits, the user's separator,
    // an exponent as "E20" or "E-5".
    static QString FloatText(double AValue);
};

class TxGridSum
{
public:
    // Single-column grid (name, value): count and exact sum of the values;
    // rows with a bad value are error rows.
    static TMySumResult SumGrid(const TGridCells& ACells);
    // Money grid (name, quantity, price, amount): rows with an amount count;
    // a row with any bad number is an error row. SumQty and SumValue are
    // exact sums of the quantity and amount texts.
    static TMySumResult SumMoney(const TGridCells& ACells);
    // The values those sums add, for "详情": the values of the rows SumGrid
    // counts, the amounts of the rows SumMoney counts.
    static void AddGridValues(const TGridCells& ACells, TSumStatistics& AStatistics);
    static void AddMoneyValues(const TGridCells& ACells, TSumStatistics& AStatistics);
};

class TxGridCopyText
{
public:
    // "%-5s   %-AAs   %BBs" lines: header, every data row, the total line.
    static QString Build(const TGridCells& ACells, const QString& ASumText);
    // Selected cells as tab-separated text, rows ended by CR LF.
    static QString Tsv(const TGridCells& ACells, int ALeft, int ATop, int ARight, int ABottom);
};
