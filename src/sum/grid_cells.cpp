/*
 * Holds an input grid as a flat list of cell texts, fills in dependent quantity, price and money
 * cells, sums columns and lays the grid out as text. The header row and the numbering column are
 * not among the stored cells; Cell supplies them when asked. Edits pass through SetCell, which
 * keeps each cell on one line. The summing functions read cells through TCellNumber, which parses
 * a text once, and add into TExactSum, so rounding happens only when the result is formed.
 */
#include "sum/grid_cells.h"

#include "sum/exact_sum.h"
#include "sum/line_scanner.h"
#include "util/number_text.h"
#include "util/text_utils.h"

#include <algorithm>

namespace {

const QLatin1String kCrLf("\r\n");

// Measures by AnsiWidth, not by the number of characters; a text that is already wider is returned
// uncut.
QString PadRight(const QString& S, int AWidth)
{
    const int w = AnsiWidth(S);
    return w < AWidth ? S + QString(AWidth - w, QLatin1Char(' ')) : S;
}

// A cell's trimmed text read as a number once: tested, then added exactly.
class TCellNumber
{
public:
    // False when the trimmed text is not empty and not a number.
    bool Read(const QString& AText)
    {
        // FBegin and FEnd point into AText's own characters, so that string must stay alive and
        // unchanged until AddTo has run.
        const QStringView t = TrimControl(QStringView(AText));
        FBegin = reinterpret_cast<const char16_t*>(t.data());
        FEnd = FBegin + t.size();
        // An empty text succeeds without parsing and leaves FNumber from the previous read, so
        // callers must ask IsEmpty before AddTo.
        return IsEmpty() || TxNumberConv::Parse(FBegin, FEnd, Separator(), FNumber);
    }
    bool IsEmpty() const { return FBegin == FEnd; }
    void AddTo(TExactSum& ASum) const
    {
        line_scanner::AddToSum(ASum, FNumber, FBegin, FEnd, Separator());
    }
    void AddTo(TSumStatistics& AStatistics) const
    {
        AStatistics.AddNumber(FNumber, FBegin, FEnd, Separator());
    }

private:
    char16_t Separator() const { return FSeparator; }
    // Looked up once: the user's separator comes from the system locale.
    char16_t FSeparator = TxNumberFormat::DecimalSeparator().unicode();
    const char16_t* FBegin = nullptr;
    const char16_t* FEnd = nullptr;
    TParsedNumber FNumber;
};

} // namespace

TGridCells::TGridCells(const QStringList& AHeader, int ARowCount) : FHeader(AHeader)
{
    SetRowCount(ARowCount);
}

// The count includes the header row, so at least one data row remains. Three rows of four columns
// store 2 × 3 = 6 cells. Cells lie row by row, so resizing adds or drops rows at the end and keeps
// the others.
void TGridCells::SetRowCount(int ARowCount)
{
    FRowCount = qBound(2, ARowCount, kMaxRowCount);
    FCells.resize(size_t(FRowCount - 1) * size_t(ColCount() - 1));
}

void TGridCells::DeleteRow(int ARow)
{
    if (ARow < 1 || ARow >= RowCount())
        return;
    // A row's cells are adjacent, so one erase removes them and moves the later rows up; their
    // numbers follow from the new position.
    const auto first = FCells.begin() + qsizetype(Slot(1, ARow));
    FCells.erase(first, first + (ColCount() - 1));
    // Deleting the only data row leaves a blank one in its place.
    if (--FRowCount < 2)
        SetRowCount(2);
}

// Row 0 is tested before column 0, so the corner shows the first header text. Positions outside
// the grid give an empty text.
QString TGridCells::Cell(int ACol, int ARow) const
{
    if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount())
        return QString();
    if (ARow == 0)
        return FHeader.at(ACol);
    if (ACol == 0)
        return QString::number(ARow);
    return DataCell(ACol, ARow);
}

// The header row, the numbering column and positions outside the grid are silently ignored.
void TGridCells::SetCell(int ACol, int ARow, const QString& AText)
{
    if (ACol < 1 || ACol >= ColCount() || ARow < 1 || ARow >= RowCount())
        return;
    FCells[Slot(ACol, ARow)] = CellText(AText);
}

QString TGridCells::CellText(const QString& AText)
{
    // A line break or NUL would end the cell's stored line (and a paste can
    // bring either), so they become blanks as in a spreadsheet's cell.
    const auto bad = [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0;
    };
    // Ordinary text is returned as it is, sharing its data; only a text with such characters is
    // copied and changed. CR LF becomes two blanks.
    if (std::none_of(AText.cbegin(), AText.cend(), bad))
        return AText;
    QString text = AText;
    std::replace_if(text.begin(), text.end(), bad, QLatin1Char(' '));
    return text;
}

QString TGridCells::GetTrimmedCell(int ACol, int ARow) const
{
    return TrimControl(Cell(ACol, ARow));
}

bool TGridCells::IsGridEmpty() const
{
    return GetLastUsedRow() == 0;
}

void TGridCells::ClearAllCells()
{
    for (QString& cell : FCells)
        cell.clear();
}

// Searches from the end and turns the index into a row: with three data columns, index 4 gives 4 /
// 3 + 1 = row 2. Blanks count as used, because the text is not trimmed. 0 means that no cell is
// filled.
int TGridCells::GetLastUsedRow() const
{
    const size_t cols = size_t(ColCount() - 1);
    for (size_t i = FCells.size(); i > 0; --i)
        if (!FCells[i - 1].isEmpty())
            return int((i - 1) / cols) + 1;
    return 0;
}

// Starts below the header, so a long heading does not widen the column.
int TGridCells::GetColMaxAnsiWidth(int ACol) const
{
    int width = 0;
    for (int r = 1; r < RowCount(); ++r)
        width = qMax(width, AnsiWidth(Cell(ACol, r)));
    return width;
}

bool TxCellNumber::Test(QStringView AText)
{
    TParsedNumber n;
    return !AText.isEmpty() && TxNumberConv::Parse(AText, n);
}

// An unfilled cell is not a bad one: for an empty text both Test and IsBadCell answer false.
bool TxCellNumber::IsBadCell(const QString& AText)
{
    return !AText.isEmpty() && !TrimControl(AText).isEmpty() && !Test(AText);
}

// Brings the other two cells of the row in line after an edit of ACol. The edited cell itself is
// not written here, and the product reads it from the grid, so the caller must store AText first.
// False means that the column takes no part in the rule.
bool TxMoneyRule::Apply(TGridCells& ACells, int ACol, int ARow, const QString& AText)
{
    const bool empty = TrimControl(AText).isEmpty();
    auto product = [&]() {
        const double q = StrToFloat_Def(ACells.DataCell(kColQty, ARow), 0);
        const double p = StrToFloat_Def(ACells.DataCell(kColPrice, ARow), 0);
        ACells.SetCell(kColMoney, ARow, FloatText(q * p));
    };
    switch (ACol) {
    case kColQty:
        if (empty) {
            ACells.SetCell(kColPrice, ARow, QString());
            ACells.SetCell(kColMoney, ARow, QString());
            return true;
        }
        // A missing price counts as 0, and a missing quantity below as 1: typing only the price
        // 2.5 gives quantity 1 and money 2.5.
        if (ACells.DataCell(kColPrice, ARow).isEmpty())
            ACells.SetCell(kColPrice, ARow, QStringLiteral("0"));
        product();
        return true;
    case kColPrice:
        if (empty) {
            ACells.SetCell(kColQty, ARow, QString());
            ACells.SetCell(kColMoney, ARow, QString());
            return true;
        }
        if (ACells.DataCell(kColQty, ARow).isEmpty())
            ACells.SetCell(kColQty, ARow, QStringLiteral("1"));
        product();
        return true;
    case kColMoney:
        // An amount typed directly need not match quantity times price, so both are cleared.
        ACells.SetCell(kColQty, ARow, QString());
        ACells.SetCell(kColPrice, ARow, QString());
        return true;
    default:
        return false;
    }
}

QString TxMoneyRule::FloatText(double AValue)
{
    // Fifteen digits hide binary rounding: 0.1 × 3 shows as 0.3.
    QString text = QString::number(AValue, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // Drops the plus sign and leading zeros of the exponent: 1e+20 becomes 1E20, 1e-07 becomes
    // 1E-7.
    if (e >= 0)
        text = text.left(e) + QLatin1Char('E') + QString::number(text.mid(e + 1).toInt());
    const QChar sep = TxNumberFormat::DecimalSeparator();
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    return text;
}

// A row that is no number is listed in ErrorRows and the others are still summed, so SumValue is
// filled even when IsSuccess is false. Blank cells are neither counted nor errors.
TMySumResult TxGridSum::SumGrid(const TGridCells& ACells)
{
    TMySumResult result;
    TExactSum sum;
    QStringList errors;
    TCellNumber value;
    for (int r = 1; r < ACells.RowCount(); ++r) {
        if (!value.Read(ACells.DataCell(2, r)))
            errors << QString::number(r);
        else if (!value.IsEmpty()) {
            ++result.NumberCount;
            value.AddTo(sum);
        }
    }
    result.IsSuccess = errors.isEmpty();
    result.ErrorRows = errors.join(QChar(0x3001));
    result.SumValue = sum.ToDouble();
    return result;
}

TMySumResult TxGridSum::SumMoney(const TGridCells& ACells)
{
    TMySumResult result;
    TExactSum qty;
    TExactSum money;
    QStringList errors;
    TCellNumber q, p, m;
    for (int r = 1; r < ACells.RowCount(); ++r) {
        // One bad cell rejects the whole row, even when its amount is readable. The price is only
        // checked, never summed.
        const bool ok = q.Read(ACells.DataCell(2, r)) && p.Read(ACells.DataCell(3, r)) &&
                        m.Read(ACells.DataCell(4, r));
        if (!ok) {
            errors << QString::number(r);
            continue;
        }
        // Without an amount the row's quantity is left out too.
        if (m.IsEmpty())
            continue;
        ++result.NumberCount;
        if (!q.IsEmpty())
            q.AddTo(qty);
        m.AddTo(money);
    }
    result.IsSuccess = errors.isEmpty();
    result.ErrorRows = errors.join(QChar(0x3001));
    result.SumQty = qty.ToDouble();
    result.SumValue = money.ToDouble();
    return result;
}

// Picks the same cells as SumGrid, but passes over bad ones without reporting them.
void TxGridSum::AddGridValues(const TGridCells& ACells, TSumStatistics& AStatistics)
{
    TCellNumber value;
    for (int r = 1; r < ACells.RowCount(); ++r)
        if (value.Read(ACells.DataCell(2, r)) && !value.IsEmpty())
            value.AddTo(AStatistics);
}

// Picks the rows SumMoney counts and adds only their amounts.
void TxGridSum::AddMoneyValues(const TGridCells& ACells, TSumStatistics& AStatistics)
{
    TCellNumber q, p, m;
    for (int r = 1; r < ACells.RowCount(); ++r)
        if (q.Read(ACells.DataCell(2, r)) && p.Read(ACells.DataCell(3, r)) &&
            m.Read(ACells.DataCell(4, r)) && !m.IsEmpty())
            m.AddTo(AStatistics);
}

QString TxGridCopyText::Build(const TGridCells& ACells, const QString& ASumText)
{
    // Field widths: the name column at least 15 (when below 16), number
    // columns at least 10.
    std::vector<int> widths{5};
    const int nameWidth = ACells.GetColMaxAnsiWidth(1);
    widths.push_back(nameWidth < 16 ? 15 : nameWidth);
    for (int c = 2; c < ACells.ColCount(); ++c) {
        const int w = ACells.GetColMaxAnsiWidth(c);
        widths.push_back(w <= 10 ? 10 : w);
    }
    // Uses the field's index to find its width, so a line may have no more fields than the grid
    // has columns.
    auto line = [&widths](const QStringList& AFields) {
        QString s;
        for (int i = 0; i < AFields.size(); ++i) {
            if (i > 0)
                s += QLatin1String("   ");
            // Name and numbering to the left, numbers to the right.
            s += i < 2 ? PadRight(AFields.at(i), widths[size_t(i)])
                       : PadLeft_ByAnsiWidth(AFields.at(i), widths[size_t(i)], QLatin1Char(' '));
        }
        return s + kCrLf;
    };
    QStringList header{QStringLiteral("序号")};
    for (int c = 1; c < ACells.ColCount(); ++c)
        header << ACells.Cell(c, 0);
    QString text = line(header);
    for (int r = 1; r < ACells.RowCount(); ++r) {
        QStringList fields{QStringLiteral("[%1]").arg(r)};
        for (int c = 1; c < ACells.ColCount(); ++c)
            fields << ACells.DataCell(c, r);
        text += line(fields);
    }
    QStringList total{QStringLiteral("合计")};
    // Blank fields push the sum into the last column: five columns give the label, three blanks
    // and the sum.
    for (int c = 1; c < ACells.ColCount() - 1; ++c)
        total << QString();
    total << ASumText;
    return text + line(total);
}

// All four bounds are inclusive. Reading through Cell lets the range take in headings and row
// numbers, and the last row ends with a line break too.
QString TxGridCopyText::Tsv(const TGridCells& ACells, int ALeft, int ATop, int ARight, int ABottom)
{
    QString text;
    for (int r = ATop; r <= ABottom; ++r) {
        for (int c = ALeft; c <= ARight; ++c) {
            if (c > ALeft)
                text += QLatin1Char('\t');
            text += ACells.Cell(c, r);
        }
        text += kCrLf;
    }
    return text;
}
