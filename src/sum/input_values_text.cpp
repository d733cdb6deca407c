#include "sum/input_values_text.h"

#include "sum/grid_cells.h"
#include "util/text_utils.h"

#include <QHash>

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

// The key=value lines of a text: first occurrence of a key wins, keys
// compared ignoring case (only A-Z fold, as everywhere).
class TKeyValues
{
public:
    explicit TKeyValues(const QString& AText)
    {
        for (const QString& line : TxStr::SplitLines(AText)) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString key = Fold(eq < 0 ? line : line.left(eq));
            if (!FValues.contains(key))
                FValues.insert(key, eq < 0 ? QString() : line.mid(eq + 1));
        }
    }
    QString Value(const QString& AKey) const { return FValues.value(Fold(AKey)); }

private:
    static QString Fold(QString S)
    {
        for (QChar& c : S)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 'a' + 'A');
        return S;
    }
    QHash<QString, QString> FValues;
};

int RowCountOf(const TKeyValues& AValues)
{
    bool ok = false;
    const int n = TrimControl(AValues.Value(QStringLiteral("RowCount"))).toInt(&ok);
    return ok ? n : 0;
}

template <size_t N>
void ReadRows(TGridCells& ACells, const TKeyValues& AValues, int ALastRow,
              const char* const (&AFields)[N])
{
    for (int r = 1; r <= ALastRow && r < ACells.RowCount(); ++r)
        for (size_t f = 0; f < N; ++f)
            ACells.SetCell(
                int(f) + 1, r,
                AValues.Value(QStringLiteral("%1@%2").arg(r).arg(QLatin1String(AFields[f]))));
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
    const TKeyValues values(AText);
    const int rowCount = RowCountOf(values);
    if (ACells.RowCount() < rowCount)
        ACells.SetRowCount(rowCount);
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
    const TKeyValues values(AText);
    const int rowCount = RowCountOf(values);
    if (ACells.RowCount() < rowCount)
        ACells.SetRowCount(rowCount);
    ReadRows(ACells, values, rowCount - 1, kMoneyFields);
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
