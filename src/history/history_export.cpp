/*
 * Writes the records of a history list to a CSV or XLSX file, one line or sheet row each under a
 * heading. Write picks the writer; both walk the rows by index, read them in blocks through
 * TSumHistoryRows and share the headings and kind names defined here. Each builds its output under
 * another name and puts it at the target path only when complete, so a stopped or unreadable
 * export leaves an existing file there untouched. The progress callback can end either one by
 * returning false.
 */
#include "history/history_export.h"

#include "history/history_rows.h"
#include "sum/sum_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <xlsxwriter.h>

namespace {

constexpr int kMoneyKind = 3;
// Rows read in one query while exporting: a list read in order needs no
// window-sized blocks.
constexpr int kReadAhead = 16384;

// The order has to match Columns, which heads these fields; WriteXlsx places its cells by the same
// order itself.
QStringList Fields(const TSumHistoryRow& ARow, bool AWithCreator)
{
    QStringList f{ARow.CreationDateTime.isValid()
                      ? ARow.CreationDateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                      : QString(),
                  ARow.Title,
                  THistoryExport::KindText(ARow.Kind),
                  ARow.InputValuesDesc,
                  THistoryExport::SumText(ARow.Kind, ARow.SumValue),
                  ARow.Remark};
    if (AWithCreator)
        f << ARow.Creator;
    return f;
}

// QSaveFile collects the output in a temporary file, and only commit puts it in place of APath;
// each early return cancels it.
bool WriteCsv(const QString& APath, TSumHistoryRows& ARows, TAnyDB& ADB, bool AWithCreator,
              QString* AError, const std::function<bool(int, int)>& AProgress)
{
    QSaveFile file(APath);
    if (!file.open(QIODevice::WriteOnly)) {
        *AError = file.errorString();
        return false;
    }
    const auto line = [](const QStringList& AFields) {
        QStringList quoted;
        for (const QString& f : AFields)
            quoted << THistoryExport::CsvField(f);
        return (quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
    };
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding; without it the
    // Chinese headings may be misread.
    QByteArray out("\xEF\xBB\xBF");
    out += line(THistoryExport::Columns(AWithCreator));
    for (int i = 0; i < ARows.Count(); ++i) {
        // Asked at rows 0, 1000, 2000 and so on, before the row is read; an empty list never asks.
        if (AProgress && i % 1000 == 0 && !AProgress(i, ARows.Count())) {
            file.cancelWriting();
            *AError = QStringLiteral("已停止");
            return false;
        }
        // Due at rows 0, 16384, 32768 and so on, ahead of the Row calls for that stretch.
        if (i % kReadAhead == 0 && !ARows.ReadAhead(ADB, i, kReadAhead)) {
            file.cancelWriting();
            *AError = QStringLiteral("无法读取第 %1 条记录").arg(i + 1);
            return false;
        }
        const TSumHistoryRow* row = ARows.Row(ADB, i);
        // Row also gives null for a record deleted since the keys were read; the export then fails
        // instead of leaving the record out silently.
        if (row == nullptr) {
            file.cancelWriting();
            *AError = QStringLiteral("无法读取第 %1 条记录").arg(i + 1);
            return false;
        }
        out += line(Fields(*row, AWithCreator));
        // Handing over the text at each mebibyte keeps memory use flat however long the list is.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    // The results of the writes above need no check of their own: QSaveFile remembers a write
    // error and commit then fails.
    if (!file.commit()) {
        *AError = file.errorString();
        return false;
    }
    return true;
}

lxw_datetime SheetTime(const QDateTime& AMoment)
{
    const QDate d = AMoment.date();
    const QTime t = AMoment.time();
    // The seconds field is a double and takes the milliseconds as a fraction: 5 s and 250 ms
    // become 5.25.
    return lxw_datetime{d.year(), d.month(),  d.day(),
                        t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

bool WriteXlsx(const QString& APath, TSumHistoryRows& ARows, TAnyDB& ADB, bool AWithCreator,
               QString* AError, const std::function<bool(int, int)>& AProgress)
{
    // The library writes the file itself: it goes under a temporary name first.
    const QString temp = APath + QStringLiteral(".part");
    // A leftover of an interrupted export may still lie under this name.
    QFile::remove(temp);
    lxw_workbook_options options{};
    // In this mode a row is final once a later one is begun, so cells must be written in ascending
    // row order, as the loop below does.
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(temp).constData(), &options);
    if (book == nullptr) {
        *AError = QStringLiteral("无法建立文件 %1").arg(QDir::toNativeSeparators(APath));
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "求和历史记录");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "yyyy-mm-dd hh:mm:ss");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "0.00");
    const QStringList columns = THistoryExport::Columns(AWithCreator);
    // One width per column, the seventh for the creator; a column added to Columns needs its width
    // here, or the loop reads past the array.
    const double widths[] = {20, 24, 10, 40, 16, 30, 24};
    for (int c = 0; c < columns.size(); ++c) {
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), columns.at(c).toUtf8().constData(), bold);
    }
    const auto text = [&](lxw_row_t ARow, lxw_col_t ACol, const QString& AText) {
        if (!AText.isEmpty())
            worksheet_write_string(sheet, ARow, ACol, AText.toUtf8().constData(), nullptr);
    };
    bool stopped = false;
    for (int i = 0; i < ARows.Count() && !stopped; ++i) {
        if (AProgress && i % 1000 == 0 && !AProgress(i, ARows.Count())) {
            stopped = true;
            *AError = QStringLiteral("已停止");
            break;
        }
        // At the start of each stretch a failed ReadAhead counts as an unreadable row, so both
        // failures take the same way out.
        const TSumHistoryRow* row = i % kReadAhead == 0 && !ARows.ReadAhead(ADB, i, kReadAhead)
                                        ? nullptr
                                        : ARows.Row(ADB, i);
        if (row == nullptr) {
            stopped = true;
            *AError = QStringLiteral("无法读取第 %1 条记录").arg(i + 1);
            break;
        }
        // Sheet row 0 holds the headings, so record 0 goes to row 1.
        const lxw_row_t r = lxw_row_t(i + 1);
        if (row->CreationDateTime.isValid()) {
            lxw_datetime when = SheetTime(row->CreationDateTime);
            worksheet_write_datetime(sheet, r, 0, &when, time);
        }
        text(r, 1, row->Title);
        text(r, 2, THistoryExport::KindText(row->Kind));
        text(r, 3, row->InputValuesDesc);
        // Stored as a number, not as SumText's text, so that the sheet can calculate with it; the
        // format only sets how a money sum is displayed.
        worksheet_write_number(sheet, r, 4, row->SumValue,
                               row->Kind == kMoneyKind ? money : nullptr);
        text(r, 5, row->Remark);
        if (AWithCreator)
            text(r, 6, row->Creator);
    }
    // Called after a stop too, since closing is what frees the workbook; the file it leaves is
    // removed below.
    const lxw_error closed = workbook_close(book);
    if (stopped || closed != LXW_NO_ERROR) {
        // After a stop AError already holds the reason and must not be overwritten by the result
        // of closing.
        if (!stopped)
            *AError = QString::fromUtf8(lxw_strerror(closed));
        QFile::remove(temp);
        return false;
    }
    // QFile::rename does not replace an existing file, so the old one has to go first, and does so
    // only once the new one is complete.
    QFile::remove(APath);
    if (!QFile::rename(temp, APath)) {
        *AError = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(APath));
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace

// WriteXlsx relies on the creator being last: the six columns before it keep their numbers with or
// without it.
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
    switch (AKind) {
    case 0:
    case 1:
        return QStringLiteral("数字求和");
    case 2:
        return QStringLiteral("单列求和");
    case kMoneyKind:
        return QStringLiteral("金额求和");
    // An unknown kind gives an empty text, which leaves the CSV field and the sheet cell empty.
    default:
        return QString();
    }
}

QString THistoryExport::SumText(int AKind, double AValue)
{
    // The decimal point is passed explicitly instead of taking the formatter's default, because a
    // comma would separate fields in the CSV.
    return AKind == kMoneyKind ? TxSumFormat::FormatMoney(AValue, QLatin1Char('.'))
                               : TxSumFormat::FormatG(AValue, QLatin1Char('.'));
}

QString THistoryExport::CsvField(const QString& AText)
{
    // Only a comma, a quote or a line break makes quoting necessary; other texts go out as they
    // are.
    if (!AText.contains(QLatin1Char(',')) && !AText.contains(QLatin1Char('"')) &&
        !AText.contains(QLatin1Char('\r')) && !AText.contains(QLatin1Char('\n')))
        return AText;
    QString quoted = AText;
    // Quotes inside are doubled before the outer pair is added: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool THistoryExport::Write(TFormat AFormat, const QString& APath, TSumHistoryRows& ARows,
                           TAnyDB& ADB, bool AWithCreator, QString* AError,
                           const std::function<bool(int, int)>& AProgress)
{
    // The writers set their error without a check, so they get a local text; the caller may pass
    // null, and after success receives an empty text.
    QString error;
    const bool ok = AFormat == TFormat::Csv
                        ? WriteCsv(APath, ARows, ADB, AWithCreator, &error, AProgress)
                        : WriteXlsx(APath, ARows, ADB, AWithCreator, &error, AProgress);
    if (AError)
        *AError = error;
    return ok;
}
