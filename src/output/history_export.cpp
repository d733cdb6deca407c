#include "output/history_export.h"

#include "history/history_rows.h"
#include "output/page_sheet.h"
#include "sum/sum_format.h"

namespace {

constexpr int kMoneyKind = 3;
// Rows read in one query while exporting: a list read in order needs no
// window-sized blocks.
constexpr int kReadAhead = 16384;

QList<TSheetCell> Cells(const TSumHistoryRow& ARow, bool AWithCreator)
{
    QList<TSheetCell> c{TSheetCell::Moment(ARow.CreationDateTime),
                        TSheetCell::Plain(ARow.Title),
                        TSheetCell::Plain(THistoryExport::KindText(ARow.Kind)),
                        TSheetCell::Plain(ARow.InputValuesDesc),
                        TSheetCell::Value(ARow.Kind == kMoneyKind ? TSheetCell::TType::Money
                                                                  : TSheetCell::TType::Number,
                                          THistoryExport::SumText(ARow.Kind, ARow.SumValue),
                                          ARow.SumValue),
                        TSheetCell::Plain(ARow.Remark)};
    if (AWithCreator)
        c << TSheetCell::Plain(ARow.Creator);
    return c;
}

} // namespace

QStringList THistoryExport::Columns(bool AWithCreator)
{
    QStringList c{QStringLiteral("时间"),     QStringLiteral("名称标题"), QStringLiteral("类型"),
                  QStringLiteral("数据内容"), QStringLiteral("合计结果"), QStringLiteral("备注")};
    if (AWithCreator)
        c << QStringLiteral("创建人");
    return c;
}

QString THistoryExport::KindText(int AKind)
{
    // Kind 0: records of the oldest versions, all memo sums.
    return AKind >= 0 && AKind <= kMoneyKind ? TPageSheet::KindText(AKind) : QString();
}

QString THistoryExport::SumText(int AKind, double AValue)
{
    return AKind == kMoneyKind ? TxSumFormat::FormatMoney(AValue, QLatin1Char('.'))
                               : TxSumFormat::FormatG(AValue, QLatin1Char('.'));
}

bool THistoryExport::Write(TSheetFile::TFormat AFormat, const QString& APath,
                           TSumHistoryRows& ARows, TAnyDB& ADB, bool AWithCreator, QString* AError,
                           const std::function<bool(int, int)>& AProgress)
{
    QString error;
    const auto fail = [&](const QString& AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    const auto file =
        TSheetFile::Create(AFormat, APath, QStringLiteral("求和历史记录"), Columns(AWithCreator),
                           {20, 24, 10, 40, 16, 30, 24}, &error);
    if (!file)
        return fail(error);
    for (int i = 0; i < ARows.Count(); ++i) {
        if (AProgress && i % 1000 == 0 && !AProgress(i, ARows.Count()))
            return fail(QStringLiteral("已停止"));
        const TSumHistoryRow* row = i % kReadAhead == 0 && !ARows.ReadAhead(ADB, i, kReadAhead)
                                        ? nullptr
                                        : ARows.Row(ADB, i);
        if (row == nullptr)
            return fail(QStringLiteral("无法读取第 %1 条记录").arg(i + 1));
        file->AddRow(Cells(*row, AWithCreator));
    }
    if (!file->Commit(&error))
        return fail(error);
    return true;
}
