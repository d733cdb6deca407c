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

const char* const kGridFields[] = {"Name", "Value"};
const char* const kMoneyFields[] = {"GoodsName", "Qty", "Price", "Money"};

template <size_t N> QString GetText(const TGridCells& ACells, const char* const (&AFields)[N])
{
    QString text = QStringLiteral("RowCount=%1").arg(ACells.RowCount()) + kCrLf;
    for (int r = 1; r < ACells.RowCount(); ++r) {
        for (size_t f = 0; f < N; ++f) {
            const QString& cell = ACells.DataCell(int(f) + 1, r);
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

// The key=value lines of a grid text, read once: RowCount and, for each row
// and field, the value of the first line with that key. A key counts only as
// the grid writes it ("<row>@<field>", the row without leading zeros; the
// field ignoring case), so any other line matches no cell.
class TGridValues
{
public:
    template <size_t N>
    TGridValues(const QString& AText, const char* const (&AFields)[N]) : FFieldCount(int(N))
    {
        TxTextLines::ForEach(AText, [&](QStringView ALine) {
            const qsizetype eq = ALine.indexOf(QLatin1Char('='));
            const QStringView key = eq < 0 ? ALine : ALine.first(eq);
            const QStringView value = eq < 0 ? QStringView() : ALine.sliced(eq + 1);
            if (SameIgnoringCase(key, QLatin1String("RowCount"))) {
                if (!FHasRowCount) {
                    FHasRowCount = true;
                    bool ok = false;
                    FRowCount = TrimControl(value.toString()).toInt(&ok);
                    if (!ok)
                        FRowCount = 0;
                }
                return;
            }
            const qsizetype at = key.indexOf(QLatin1Char('@'));
            if (at <= 0 || key.at(0) == QLatin1Char('0'))
                return;
            int row = 0;
            for (qsizetype i = 0; i < at; ++i) {
                const char16_t c = key.at(i).unicode();
                if (c < '0' || c > '9' || row > 100000000)
                    return;
                row = row * 10 + (c - '0');
            }
            for (int f = 0; f < FFieldCount; ++f) {
                if (!SameIgnoringCase(key.sliced(at + 1), QLatin1String(AFields[f])))
                    continue;
                const size_t slot = size_t(row) * size_t(FFieldCount) + size_t(f);
                if (slot >= FValues.size()) {
                    FValues.resize(slot + 1);
                    FSet.resize(slot + 1, false);
                }
                if (!FSet[slot]) {
                    FSet[slot] = true;
                    FValues[slot] = value.toString();
                }
                return;
            }
        });
    }
    int RowCount() const { return FRowCount; }
    QString Value(int ARow, int AField) const
    {
        const size_t slot = size_t(ARow) * size_t(FFieldCount) + size_t(AField);
        return slot < FValues.size() ? FValues[slot] : QString();
    }

private:
    int FFieldCount;
    bool FHasRowCount = false;
    int FRowCount = 0;
    std::vector<QString> FValues;
    std::vector<bool> FSet;
};

template <size_t N>
void ReadRows(TGridCells& ACells, const TGridValues& AValues, int ALastRow,
              const char* const (&)[N])
{
    for (int r = 1; r <= ALastRow && r < ACells.RowCount(); ++r)
        for (size_t f = 0; f < N; ++f)
            ACells.SetCell(int(f) + 1, r, AValues.Value(r, int(f)));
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
    const TGridValues values(AText, kGridFields);
    if (ACells.RowCount() < values.RowCount())
        ACells.SetRowCount(values.RowCount());
    ReadRows(ACells, values, ACells.RowCount() - 1, kGridFields);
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
    const TGridValues values(AText, kMoneyFields);
    if (ACells.RowCount() < values.RowCount())
        ACells.SetRowCount(values.RowCount());
    ReadRows(ACells, values, values.RowCount() - 1, kMoneyFields);
}

QString TxInputValuesText::GetMoneyDesc(const TGridCells& ACells)
{
    QStringList pieces;
    for (int r = 1; r < ACells.RowCount(); ++r) {
        const QString name = ACells.GetTrimmedCell(1, r);
        const QString qty = ACells.GetTrimmedCell(2, r);
        if (!name.isEmpty() && !qty.isEmpty())
            pieces << name + QLatin1Char('*') + qty;
        else if (!name.isEmpty() || !qty.isEmpty())
            pieces << name + qty;
    }
    return JoinCut(pieces);
}
