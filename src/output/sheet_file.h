#pragma once
// A table written to a spreadsheet file, row by row: a CSV file (UTF-8 with
// a byte-order mark, so that spreadsheet programs on Chinese desktops read
// it; fields quoted as RFC 4180 says) or an Excel workbook (.xlsx) where
// numbers are numbers, money shows two decimals and times are the sheet's
// dates. Rows go to disk as they come, so a table of any length costs only
// a buffer.
//
// The file is written under a temporary name and takes its name only on
// Commit; a writer destroyed without Commit leaves nothing behind.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct TSheetCell
{
    enum class TType
    {
        Text,
        Number,
        Money, // a number shown with two decimals
        Time
    };
    TType Type = TType::Text;
    // What a CSV file holds, whatever the type: numbers with "." decimals.
    QString Text;
    double Number = 0.0;
    // A time as the wall clock showed it (no time zone is looked up).
    QDate Day;
    QTime Clock;

    static TSheetCell Plain(const QString& AText) { return {TType::Text, AText, 0.0, {}, {}}; }
    static TSheetCell Value(TType AType, const QString& AText, double ANumber)
    {
        return {AType, AText, ANumber, {}, {}};
    }
    // "yyyy-MM-dd HH:mm:ss" in a CSV file; empty for an invalid time.
    static TSheetCell Moment(const QDate& ADay, const QTime& AClock);
    static TSheetCell Moment(const QDateTime& AWhen) { return Moment(AWhen.date(), AWhen.time()); }
};

class TSheetFile
{
public:
    enum class TFormat
    {
        Csv,
        Xlsx
    };
    // The format a file name asks for: .csv, else .xlsx.
    static TFormat FormatOf(const QString& APath);
    // APath, with ".xlsx" added unless it ends in .csv or .xlsx.
    static QString WithSuffix(const QString& APath);
    // The save dialog's choice of the two: "Excel 工作簿 (*.xlsx);;CSV …".
    static QString FileFilter();
    // One CSV field, quoted when it holds a comma, a quote or a line break.
    static QString CsvField(const QString& AText);

    // Nullptr with AError when the file cannot be made. AWidths: column
    // widths in characters for a workbook (missing ones keep the default).
    static std::unique_ptr<TSheetFile> Create(TFormat AFormat, const QString& APath,
                                              const QString& ASheetName,
                                              const QStringList& AColumns,
                                              const QList<double>& AWidths, QString* AError);
    virtual ~TSheetFile() = default;

    // AMarked rows show in red in a workbook (a bad line of a page).
    virtual void AddRow(const QList<TSheetCell>& ACells, bool AMarked = false) = 0;
    // Completes the file under its name; false with AError otherwise
    // (nothing is left under the name then).
    virtual bool Commit(QString* AError) = 0;

protected:
    TSheetFile() = default;
};
