#include "output/page_sheet.h"

#include "sum/grid_cells.h"
#include "util/number_text.h"

namespace {

constexpr int kNoNumber = -1;
constexpr int kBadLine = -2;

QString BadMark()
{
    return QStringLiteral("无效数字");
}

} // namespace

TPageSheet TPageSheet::FromMemo(const QString& AText)
{
    TPageSheet sheet;
    sheet.FKind = kMemo;
    sheet.FColumns = {QStringLiteral("行号"), QStringLiteral("内容"), QStringLiteral("数值"),
                      QStringLiteral("说明")};
    sheet.FMemo = std::make_shared<TMemoStat>();
    sheet.FMemo->Stat_ByMemoText(AText);
    const TNumberList& numbers = sheet.FMemo->NumberList();
    const TErrorList& errors = sheet.FMemo->ErrorList();
    sheet.FLineItems.assign(size_t(sheet.FMemo->OriginalLineCount()), kNoNumber);
    for (int i = 0; i < numbers.Count(); ++i)
        sheet.FLineItems[size_t(numbers.LineIndexAt(i))] = i;
    for (int i = 0; i < errors.Count(); ++i)
        sheet.FLineItems[size_t(errors.Items(i).FLineIndex)] = kBadLine;
    TMySumResult& r = sheet.FResult;
    r.NumberCount = numbers.Count();
    r.SumValue = numbers.GetSumValue();
    r.IsSuccess = errors.Count() == 0;
    r.ErrorRows = errors.GetLineIndexs();
    return sheet;
}

TPageSheet TPageSheet::FromGrid(int AKind, const TGridCells& ACells)
{
    TPageSheet sheet;
    sheet.FKind = AKind == kMoney ? kMoney : kGrid;
    sheet.FCells = std::make_shared<TGridCells>(ACells);
    sheet.FResult =
        sheet.FKind == kMoney ? TxGridSum::SumMoney(ACells) : TxGridSum::SumGrid(ACells);
    sheet.FColumns =
        sheet.FKind == kMoney
            ? QStringList{QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("数量"),
                          QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("说明")}
            : QStringList{QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("数值"),
                          QStringLiteral("说明")};
    sheet.FUsedRows = ACells.GetLastUsedRow();
    sheet.FBadRows.assign(size_t(sheet.FUsedRows) + 1, false);
    for (const QString& row : sheet.FResult.ErrorRows.split(QChar(0x3001), Qt::SkipEmptyParts)) {
        const int r = row.toInt();
        if (r >= 1 && r <= sheet.FUsedRows)
            sheet.FBadRows[size_t(r)] = true;
    }
    return sheet;
}

QString TPageSheet::KindText(int AKind)
{
    switch (AKind) {
    case kGrid:
        return QStringLiteral("单列求和");
    case kMoney:
        return QStringLiteral("金额求和");
    default:
        return QStringLiteral("数字求和");
    }
}

bool TPageSheet::IsNumberColumn(int AColumn) const
{
    if (FKind == kMoney)
        return AColumn == 0 || (AColumn >= 2 && AColumn <= 4);
    return AColumn == 0 || AColumn == 2;
}

int TPageSheet::RowCount() const
{
    return FKind == kMemo ? int(FLineItems.size()) : FUsedRows;
}

TPageSheet::TRow TPageSheet::Row(int AIndex) const
{
    return FKind == kMemo ? MemoRow(AIndex) : GridRow(AIndex + 1);
}

TSheetCell TPageSheet::NumberCell(const QString& AText, TSheetCell::TType AType) const
{
    const QString trimmed = AText.trimmed();
    TParsedNumber n;
    if (trimmed.isEmpty() || !TxNumberConv::Parse(trimmed, n))
        return TSheetCell::Plain(AText);
    QString text = trimmed;
    const QChar separator = TxNumberFormat::DecimalSeparator();
    if (separator != QLatin1Char('.'))
        text.replace(separator, QLatin1Char('.'));
    return TSheetCell::Value(AType, text, n.Value);
}

TPageSheet::TRow TPageSheet::MemoRow(int ALine) const
{
    TRow row;
    const QString number = QString::number(ALine + 1);
    const QString line = FMemo->OriginalLine(ALine);
    const int item = FLineItems[size_t(ALine)];
    QString value;
    TSheetCell valueCell;
    if (item >= 0) {
        value = FMemo->NumberList().NumberStringAt(item);
        valueCell = NumberCell(value, TSheetCell::TType::Number);
    }
    row.Bad = item == kBadLine;
    const QString mark = row.Bad ? BadMark() : QString();
    row.Cells = {TSheetCell::Value(TSheetCell::TType::Number, number, ALine + 1),
                 TSheetCell::Plain(line), valueCell, TSheetCell::Plain(mark)};
    row.Shown = {number, line, value, mark};
    return row;
}

TPageSheet::TRow TPageSheet::GridRow(int ARow) const
{
    TRow row;
    row.Bad = FBadRows[size_t(ARow)];
    const QString number = QString::number(ARow);
    row.Cells << TSheetCell::Value(TSheetCell::TType::Number, number, ARow);
    row.Shown << number;
    for (int c = 1; c < FCells->ColCount(); ++c) {
        const QString text = FCells->DataCell(c, ARow);
        row.Shown << text.trimmed();
        if (c == 1)
            row.Cells << TSheetCell::Plain(text.trimmed());
        else
            row.Cells << NumberCell(text, FKind == kMoney && c == TxMoneyRule::kColMoney
                                              ? TSheetCell::TType::Money
                                              : TSheetCell::TType::Number);
    }
    const QString mark = row.Bad ? BadMark() : QString();
    row.Cells << TSheetCell::Plain(mark);
    row.Shown << mark;
    return row;
}

QString TPageSheet::SummaryText() const
{
    return FResult.IsSuccess
               ? TxSumFormat::SumHeader(FResult.NumberCount) + TotalText()
               : TxSumFormat::ErrorFooter(TxSumFormat::ShownErrorLines(FResult.ErrorRows));
}

QString TPageSheet::TotalText() const
{
    if (!FResult.IsSuccess)
        return QString();
    return FKind == kMoney ? TxSumFormat::FormatMoney(FResult.SumValue)
                           : TxSumFormat::FormatG(FResult.SumValue);
}

TPageSheet::TRow TPageSheet::SummaryRow() const
{
    TRow row;
    row.Cells.resize(FColumns.size());
    row.Shown.resize(FColumns.size());
    if (!FResult.IsSuccess) {
        row.Bad = true;
        row.Shown[1] = SummaryText();
        row.Cells[1] = TSheetCell::Plain(row.Shown[1]);
        return row;
    }
    row.Shown[1] = TxSumFormat::SumHeader(FResult.NumberCount);
    row.Cells[1] = TSheetCell::Plain(row.Shown[1]);
    const QLatin1Char dot('.');
    if (FKind == kMoney) {
        row.Shown[2] = TxSumFormat::FormatG(FResult.SumQty);
        row.Cells[2] = TSheetCell::Value(TSheetCell::TType::Number,
                                         TxSumFormat::FormatG(FResult.SumQty, dot), FResult.SumQty);
        row.Shown[4] = TotalText();
        row.Cells[4] =
            TSheetCell::Value(TSheetCell::TType::Money,
                              TxSumFormat::FormatMoney(FResult.SumValue, dot), FResult.SumValue);
    } else {
        row.Shown[2] = TotalText();
        row.Cells[2] =
            TSheetCell::Value(TSheetCell::TType::Number,
                              TxSumFormat::FormatG(FResult.SumValue, dot), FResult.SumValue);
    }
    return row;
}

bool TPageSheet::Write(TSheetFile::TFormat AFormat, const QString& APath, QString* AError) const
{
    const QList<double> widths = FKind == kMemo    ? QList<double>{8, 40, 18, 10}
                                 : FKind == kMoney ? QList<double>{8, 24, 12, 12, 16, 10}
                                                   : QList<double>{8, 24, 18, 10};
    const auto file = TSheetFile::Create(AFormat, APath, KindText(), FColumns, widths, AError);
    if (!file)
        return false;
    for (int i = 0; i < RowCount(); ++i) {
        const TRow row = Row(i);
        file->AddRow(row.Cells, row.Bad);
    }
    file->AddRow({});
    const TRow summary = SummaryRow();
    file->AddRow(summary.Cells, summary.Bad);
    return file->Commit(AError);
}
