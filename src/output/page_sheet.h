#pragma once
// What an input page holds, as a table for a file or a printout: the memo's
// lines (行号, 内容, 数值, 说明) or a grid's used rows (序号, 名称, 数值 or
// 数量/单价/金额, 说明), bad lines and rows marked "无效数字", and the
// page's result. Computed from the text or cells alone, by the pages' own
// rules, so a file says what the footer says.
//
// Rows are made when asked for: a memo of a million lines costs one scan
// and a line index, not a million rows.

#include "output/sheet_file.h"
#include "sum/number_lines.h"
#include "sum/sum_format.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TGridCells;

class TPageSheet
{
public:
    struct TRow
    {
        // For a file: numbers as numbers, with "." decimals in their text.
        QList<TSheetCell> Cells;
        // As the page shows them: numbers as typed.
        QStringList Shown;
        bool Bad = false;
    };

    static constexpr int kMemo = 1;
    static constexpr int kGrid = 2;
    static constexpr int kMoney = 3;

    static TPageSheet FromMemo(const QString& AText);
    static TPageSheet FromGrid(int AKind, const TGridCells& ACells);

    int Kind() const { return FKind; }
    // "数字求和", "单列求和", "金额求和".
    static QString KindText(int AKind);
    QString KindText() const { return KindText(FKind); }
    const QStringList& Columns() const { return FColumns; }
    // Columns that hold numbers (shown right-aligned).
    bool IsNumberColumn(int AColumn) const;
    int RowCount() const;
    TRow Row(int AIndex) const;

    const TMySumResult& Result() const { return FResult; }
    // The page's footer: "共 N 个有效数据，合计：" or the error line numbers.
    QString SummaryText() const;
    // The sum in the page's format (money with two decimals); empty when
    // there are bad lines.
    QString TotalText() const;
    // The summary as a last row of a file: the header under 名称/内容, the
    // sums under their columns.
    TRow SummaryRow() const;

    // The rows, an empty row and the summary row.
    bool Write(TSheetFile::TFormat AFormat, const QString& APath, QString* AError) const;

private:
    TPageSheet() = default;
    TRow MemoRow(int ALine) const;
    TRow GridRow(int ARow) const;
    // A number cell: the value and its text with "." decimals; a text cell
    // when it is no number.
    TSheetCell NumberCell(const QString& AText, TSheetCell::TType AType) const;

    int FKind = kMemo;
    QStringList FColumns;
    TMySumResult FResult;
    // Memo: the scan, and per line the accepted number's index (-1 none,
    // -2 a bad line).
    std::shared_ptr<TMemoStat> FMemo;
    std::vector<int> FLineItems;
    // Grids: a copy of the cells (implicitly shared texts) and the bad rows.
    std::shared_ptr<TGridCells> FCells;
    std::vector<bool> FBadRows;
    int FUsedRows = 0;
};
