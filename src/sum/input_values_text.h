#pragma once
// The stored form of a page's content and its one-line description for the
// history list.
//
// Memo page: the text itself. Grid pages: key=value lines, "RowCount" first
// (the header row included), then for each data row the keys "<row>@<field>"
// of its non-empty cells, every line ended by CR LF. Reading takes the first
// line of a key, keys ignoring case; a missing key reads as empty. A RowCount
// above TGridCells::kMaxRowCount reads as an unreadable one, and keys of rows
// the grid does not get are ignored.

#include <QString>

class TGridCells;

class TxInputValuesText
{
public:
    // The memo's lines, each without "?" and trimmed, empty ones dropped,
    // joined with the full-width comma "，".
    static QString GetMemoDesc(const QString& AMemoText);

    // Single-column grid: fields "Name", "Value".
    static QString GetGridText(const TGridCells& ACells);
    // An empty text leaves the grid alone; a larger RowCount grows it; rows
    // without keys become empty.
    static void SetGridText(TGridCells& ACells, const QString& AText);
    // "名称数值" pieces joined by "，", cut to 200 characters.
    static QString GetGridDesc(const TGridCells& ACells);

    // Money grid: fields "GoodsName", "Qty", "Price", "Money".
    static QString GetMoneyText(const TGridCells& ACells);
    // Empties the grid first (an empty text clears it).
    static void SetMoneyText(TGridCells& ACells, const QString& AText);
    // "名称*数量" pieces joined by "，", cut to 200 characters.
    static QString GetMoneyDesc(const TGridCells& ACells);
};
