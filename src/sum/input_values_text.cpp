/*
 * Writes the cells of a grid as key=value lines, reads them back, and builds short one-line
 * descriptions. Both writers share one template, driven by a table of field names. Reading passes
 * over the text twice: first for the row count, so that the grid can grow, then for the cell
 * values, which are collected by row and field and set cell by cell. The two kinds of grid differ
 * in how they treat rows beyond the stored count.
 */
#include "sum/input_values_text.h"

#include "sum/grid_cells.h"
#include "sum/text_lines.h"
#include "util/text_utils.h"

#include <QStringView>
#include <vector>

namespace {

const QLatin1String kCrLf("\r\n");
const QChar kComma(0xFF0C); // "，"
constexpr int kDescMax = 200;

// The position in a table is the column less one, and the spelling is part of the stored form: a
// renamed field would no longer match the keys of texts already stored.
const char* const kGridFields[] = {"Name", "Value"};
const char* const kMoneyFields[] = {"GoodsName", "Qty", "Price", "Money"};

template <size_t N> QString GetText(const TGridCells& ACells, const char* const (&AFields)[N])
{
    QString text = QStringLiteral("RowCount=%1").arg(ACells.RowCount()) + kCrLf;
    for (int r = 1; r < ACells.RowCount(); ++r) {
        for (size_t f = 0; f < N; ++f) {
            const QString& cell = ACells.DataCell(int(f) + 1, r);
            // Only a cell without any character is left out; one holding a blank is written, so
            // its text is kept.
            if (cell.isEmpty())
                continue;
            text += QString::number(r);
            text += QLatin1Char('@');
            text += QLatin1String(AFields[f]);
            text += QLatin1Char('=');
            text += cell;
            text += kCrLf;
        }
    }
    return text;
}

bool SameIgnoringCase(QStringView A, QLatin1String B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A.at(i).unicode();
        char16_t b = char16_t(B.at(i).unicode());
        if (a >= 'a' && a <= 'z')
            a = char16_t(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = char16_t(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// The RowCount of a grid text: the value of its first RowCount line. A
// missing or unreadable one, and one above the grid's limit, read as 0 (no
// row count), so a text cannot make the grid take gigabytes.
int ReadRowCount(const QString& AText)
{
    bool found = false;
    int rowCount = 0;
    TxTextLines::ForEach(AText, [&](QStringView ALine) {
        if (found)
            return;
        const qsizetype eq = ALine.indexOf(QLatin1Char('='));
        if (!SameIgnoringCase(eq < 0 ? ALine : ALine.first(eq), QLatin1String("RowCount")))
            return;
        // Set before the value is parsed: a bad first RowCount gives 0 even when a good one
        // follows.
        found = true;
        bool ok = false;
        const int n = eq < 0 ? 0 : TrimControl(ALine.sliced(eq + 1)).toInt(&ok);
        // A negative number passes as it is; both callers only ever grow the grid, and
        // SetMoneyText then reads no row.
        rowCount = ok && n <= TGridCells::kMaxRowCount ? n : 0;
    });
    return rowCount;
}

// For each data row below ARowLimit and each field, the value of the first
// line with that key. A key counts only as the grid writes it
// ("<row>@<field>", the row without leading zeros; the field ignoring case),
// so any other line matches no cell; a row at or beyond the limit is ignored.
class TGridValues
{
public:
    template <size_t N>
    TGridValues(const QString& AText, const char* const (&AFields)[N], int ARowLimit)
        : FFieldCount(int(N))
    {
        TxTextLines::ForEach(AText, [&](QStringView ALine) {
            const qsizetype eq = ALine.indexOf(QLatin1Char('='));
            const QStringView key = eq < 0 ? ALine : ALine.first(eq);
            const qsizetype at = key.indexOf(QLatin1Char('@'));
            if (at <= 0 || key.at(0) == QLatin1Char('0'))
                return;
            int row = 0;
            for (qsizetype i = 0; i < at; ++i) {
                const char16_t c = key.at(i).unicode();
                if (c < '0' || c > '9')
                    return;
                row = row * 10 + (c - '0');
                // Tested after every digit, so row is below the limit before each multiplication
                // and a long run of digits cannot overflow it.
                if (row >= ARowLimit)
                    return;
            }
            for (int f = 0; f < FFieldCount; ++f) {
                if (!SameIgnoringCase(key.sliced(at + 1), QLatin1String(AFields[f])))
                    continue;
                // With two fields, row 3 and field 1 give slot 7. The slots of row 0 stay unused,
                // and the vectors grow only as far as the keys found need.
                const size_t slot = size_t(row) * size_t(FFieldCount) + size_t(f);
                if (slot >= FValues.size()) {
                    FValues.resize(slot + 1);
                    FSet.resize(slot + 1, false);
                }
                // A separate flag, since a first value may be empty: after "2@Qty=" a later
                // "2@Qty=5" is ignored.
                if (!FSet[slot]) {
                    FSet[slot] = true;
                    FValues[slot] = eq < 0 ? QString() : ALine.sliced(eq + 1).toString();
                }
                return;
            }
        });
    }
    QString Value(int ARow, int AField) const
    {
        const size_t slot = size_t(ARow) * size_t(FFieldCount) + size_t(AField);
        return slot < FValues.size() ? FValues[slot] : QString();
    }

private:
    int FFieldCount;
    std::vector<QString> FValues;
    std::vector<bool> FSet;
};

template <size_t N>
void ReadRows(TGridCells& ACells, const QString& AText, int ALastRow,
              const char* const (&AFields)[N])
{
    const int last = qMin(ALastRow, ACells.RowCount() - 1);
    if (last < 1)
        return;
    const TGridValues values(AText, AFields, last + 1);
    // Every cell up to last is set, so one without a key loses its old text.
    for (int r = 1; r <= last; ++r)
        for (size_t f = 0; f < N; ++f)
            ACells.SetCell(int(f) + 1, r, values.Value(r, int(f)));
}

QString JoinCut(const QStringList& APieces)
{
    return APieces.join(kComma).left(kDescMax);
}

} // namespace

QString TxInputValuesText::GetMemoDesc(const QString& AMemoText)
{
    QString result;
    for (QString line : TxStr::SplitLines(AMemoText)) {
        // Removed before trimming, so that blanks behind a leading "?" go too, and a line of
        // question marks alone counts as empty.
        line.remove(QLatin1Char('?'));
        line = TrimControl(line);
        if (line.isEmpty())
            continue;
        if (!result.isEmpty())
            result += kComma;
        result += line;
    }
    return result;
}

QString TxInputValuesText::GetGridText(const TGridCells& ACells)
{
    return GetText(ACells, kGridFields);
}

void TxInputValuesText::SetGridText(TGridCells& ACells, const QString& AText)
{
    if (TrimControl(AText).isEmpty())
        return;
    const int rowCount = ReadRowCount(AText);
    if (ACells.RowCount() < rowCount)
        ACells.SetRowCount(rowCount);
    // Runs over the whole grid, not just the stored count: with 10 rows and RowCount=5, rows 5 to
    // 9 are set too, to empty if they have no keys.
    ReadRows(ACells, AText, ACells.RowCount() - 1, kGridFields);
}

QString TxInputValuesText::GetGridDesc(const TGridCells& ACells)
{
    QStringList pieces;
    for (int r = 1; r < ACells.RowCount(); ++r) {
        const QString name = ACells.GetTrimmedCell(1, r);
        const QString value = ACells.GetTrimmedCell(2, r);
        if (!name.isEmpty() || !value.isEmpty())
            pieces << name + value;
    }
    return JoinCut(pieces);
}

QString TxInputValuesText::GetMoneyText(const TGridCells& ACells)
{
    return GetText(ACells, kMoneyFields);
}

void TxInputValuesText::SetMoneyText(TGridCells& ACells, const QString& AText)
{
    ACells.ClearAllCells();
    const int rowCount = ReadRowCount(AText);
    if (ACells.RowCount() < rowCount)
        ACells.SetRowCount(rowCount);
    // Stops at the stored count; later rows stay empty from the clearing above. Without a readable
    // RowCount the last row is -1 and no cell is read.
    ReadRows(ACells, AText, rowCount - 1, kMoneyFields);
}

QString TxInputValuesText::GetMoneyDesc(const TGridCells& ACells)
{
    QStringList pieces;
    for (int r = 1; r < ACells.RowCount(); ++r) {
        const QString name = ACells.GetTrimmedCell(1, r);
        const QString qty = ACells.GetTrimmedCell(2, r);
        // The star stands only between two texts: "A" and "2" give "A*2", while "A" alone gives
        // "A".
        if (!name.isEmpty() && !qty.isEmpty())
            pieces << name + QLatin1Char('*') + qty;
        else if (!name.isEmpty() || !qty.isEmpty())
            pieces << name + qty;
    }
    return JoinCut(pieces);
}
