#include "output/history_export.h"

#include "data/any_db.h"
#include "data/fd_components.h"
#include "history/history_rows.h"
#include "output/page_sheet.h"
#include "sum/sum_format.h"

#include <QSqlQuery>

namespace {

constexpr int kMoneyKind = 3;

// "2026-12-14 10:36:05.1230", as the engine casts a timestamp to text:
// read without a QDateTime, whose time zone lookup would cost more than
// the whole row.
TSheetCell EngineMoment(const QString& AText)
{
    if (AText.size() < 19)
        return TSheetCell::Moment(QDate(), QTime());
    const auto number = [&AText](int AFrom, int ALength) {
        return QStringView(AText).mid(AFrom, ALength).toInt();
    };
    int msec = 0;
    if (AText.size() >= 23 && AText.at(19) == QLatin1Char('.'))
        msec = number(20, 3);
    return TSheetCell::Moment(QDate(number(0, 4), number(5, 2), number(8, 2)),
                              QTime(number(11, 2), number(14, 2), number(17, 2), msec));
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
    // The list's records in its order, read once from first to last: the
    // rows go from the fetch into the file, none is kept.
    ADB.ClearSqlTextAndParams();
    ADB.SqlNewLine(QStringLiteral("select Kind, Title, InputValuesDesc, SumValue,"
                                  " cast(CreationDateTime as varchar(24)), Remark, Creator"));
    ADB.SqlNewLine(QStringLiteral("from t_001_Sum"));
    ARows.Filter().AddWhere(ADB);
    ADB.SqlNewLine(QStringLiteral("order by SumID"));
    int done = 0;
    bool stopped = false;
    const auto text = [](const QSqlQuery& AQuery, int AField) {
        return VariantToText(AQuery.value(AField));
    };
    const bool read = ADB.DoSelect_EachRow([&](const QSqlQuery& q) {
        if (AProgress && done % 1000 == 0 && !AProgress(done, ARows.Count())) {
            stopped = true;
            return false;
        }
        const int kind = q.value(0).toInt();
        const double sum = q.value(3).toDouble();
        QList<TSheetCell> cells{EngineMoment(text(q, 4)),
                                TSheetCell::Plain(text(q, 1)),
                                TSheetCell::Plain(KindText(kind)),
                                TSheetCell::Plain(text(q, 2)),
                                TSheetCell::Value(kind == kMoneyKind ? TSheetCell::TType::Money
                                                                     : TSheetCell::TType::Number,
                                                  SumText(kind, sum), sum),
                                TSheetCell::Plain(text(q, 5))};
        if (AWithCreator)
            cells << TSheetCell::Plain(text(q, 6));
        file->AddRow(cells);
        ++done;
        return true;
    });
    if (stopped)
        return fail(QStringLiteral("已停止"));
    if (!read)
        return fail(QStringLiteral("无法读取记录：%1").arg(ADB.LastExceptionMessage));
    if (!file->Commit(&error))
        return fail(error);
    return true;
}
