#include "output/sheet_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <xlsxwriter.h>

namespace {

class TCsvFile final : public TSheetFile
{
public:
    explicit TCsvFile(const QString& APath) : FFile(APath) {}

    bool Open(const QStringList& AColumns, QString* AError)
    {
        if (!FFile.open(QIODevice::WriteOnly)) {
            *AError = FFile.errorString();
            return false;
        }
        FOut = QByteArray("\xEF\xBB\xBF");
        Line(AColumns);
        return true;
    }

    void AddRow(const QList<TSheetCell>& ACells, bool) override
    {
        QStringList texts;
        texts.reserve(ACells.size());
        for (const TSheetCell& c : ACells)
            texts << c.Text;
        Line(texts);
        if (FOut.size() > (1 << 20)) {
            FFile.write(FOut);
            FOut.clear();
        }
    }

    bool Commit(QString* AError) override
    {
        FFile.write(FOut);
        FOut.clear();
        if (!FFile.commit()) {
            *AError = FFile.errorString();
            return false;
        }
        return true;
    }

private:
    void Line(const QStringList& AFields)
    {
        for (qsizetype i = 0; i < AFields.size(); ++i) {
            if (i > 0)
                FOut += ',';
            FOut += TSheetFile::CsvField(AFields.at(i)).toUtf8();
        }
        FOut += "\r\n";
    }

    QSaveFile FFile; // cancels itself unless committed
    QByteArray FOut;
};

lxw_datetime SheetTime(const QDate& d, const QTime& t)
{
    return lxw_datetime{d.year(), d.month(),  d.day(),
                        t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

class TXlsxFile final : public TSheetFile
{
public:
    // The library writes the file itself: it goes under a temporary name first.
    explicit TXlsxFile(const QString& APath) : FPath(APath), FTemp(APath + QStringLiteral(".part"))
    {
    }
    ~TXlsxFile() override
    {
        if (FBook != nullptr) {
            workbook_close(FBook);
            QFile::remove(FTemp);
        }
    }

    bool Open(const QString& ASheetName, const QStringList& AColumns, const QList<double>& AWidths,
              QString* AError)
    {
        QFile::remove(FTemp);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go to disk as they are written
        FBook = workbook_new_opt(QFile::encodeName(FTemp).constData(), &options);
        if (FBook == nullptr) {
            *AError = QStringLiteral("无法建立文件 %1").arg(QDir::toNativeSeparators(FPath));
            return false;
        }
        FSheet = workbook_add_worksheet(FBook, ASheetName.toUtf8().constData());
        lxw_format* bold = workbook_add_format(FBook);
        format_set_bold(bold);
        FTime = workbook_add_format(FBook);
        format_set_num_format(FTime, "yyyy-mm-dd hh:mm:ss");
        FMoney = workbook_add_format(FBook);
        format_set_num_format(FMoney, "0.00");
        FRed = workbook_add_format(FBook);
        format_set_font_color(FRed, LXW_COLOR_RED);
        FRedMoney = workbook_add_format(FBook);
        format_set_num_format(FRedMoney, "0.00");
        format_set_font_color(FRedMoney, LXW_COLOR_RED);
        for (qsizetype c = 0; c < AColumns.size(); ++c) {
            if (c < AWidths.size())
                worksheet_set_column(FSheet, lxw_col_t(c), lxw_col_t(c), AWidths.at(c), nullptr);
            worksheet_write_string(FSheet, 0, lxw_col_t(c), AColumns.at(c).toUtf8().constData(),
                                   bold);
        }
        return true;
    }

    void AddRow(const QList<TSheetCell>& ACells, bool AMarked) override
    {
        const lxw_row_t r = ++FRow;
        for (qsizetype i = 0; i < ACells.size(); ++i) {
            const TSheetCell& cell = ACells.at(i);
            const lxw_col_t c = lxw_col_t(i);
            switch (cell.Type) {
            case TSheetCell::TType::Text:
                if (!cell.Text.isEmpty())
                    worksheet_write_string(FSheet, r, c, cell.Text.toUtf8().constData(),
                                           AMarked ? FRed : nullptr);
                break;
            case TSheetCell::TType::Number:
                worksheet_write_number(FSheet, r, c, cell.Number, AMarked ? FRed : nullptr);
                break;
            case TSheetCell::TType::Money:
                worksheet_write_number(FSheet, r, c, cell.Number, AMarked ? FRedMoney : FMoney);
                break;
            case TSheetCell::TType::Time:
                if (cell.Day.isValid() && cell.Clock.isValid()) {
                    lxw_datetime when = SheetTime(cell.Day, cell.Clock);
                    worksheet_write_datetime(FSheet, r, c, &when, FTime);
                }
                break;
            }
        }
    }

    bool Commit(QString* AError) override
    {
        const lxw_error closed = workbook_close(FBook);
        FBook = nullptr;
        if (closed != LXW_NO_ERROR) {
            *AError = QString::fromUtf8(lxw_strerror(closed));
            QFile::remove(FTemp);
            return false;
        }
        QFile::remove(FPath);
        if (!QFile::rename(FTemp, FPath)) {
            *AError = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(FPath));
            QFile::remove(FTemp);
            return false;
        }
        return true;
    }

private:
    QString FPath;
    QString FTemp;
    lxw_workbook* FBook = nullptr;
    lxw_worksheet* FSheet = nullptr;
    lxw_format* FTime = nullptr;
    lxw_format* FMoney = nullptr;
    lxw_format* FRed = nullptr;
    lxw_format* FRedMoney = nullptr;
    lxw_row_t FRow = 0;
};

} // namespace

TSheetCell TSheetCell::Moment(const QDate& ADay, const QTime& AClock)
{
    if (!ADay.isValid() || !AClock.isValid())
        return {TType::Time, QString(), 0.0, {}, {}};
    return {TType::Time,
            QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", ADay.year(), ADay.month(),
                              ADay.day(), AClock.hour(), AClock.minute(), AClock.second()),
            0.0, ADay, AClock};
}

TSheetFile::TFormat TSheetFile::FormatOf(const QString& APath)
{
    return APath.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? TFormat::Csv
                                                                      : TFormat::Xlsx;
}

QString TSheetFile::WithSuffix(const QString& APath)
{
    if (APath.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ||
        APath.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return APath;
    return APath + QStringLiteral(".xlsx");
}

QString TSheetFile::FileFilter()
{
    return QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件，逗号分隔 (*.csv)");
}

QString TSheetFile::CsvField(const QString& AText)
{
    if (!AText.contains(QLatin1Char(',')) && !AText.contains(QLatin1Char('"')) &&
        !AText.contains(QLatin1Char('\r')) && !AText.contains(QLatin1Char('\n')))
        return AText;
    QString quoted = AText;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::unique_ptr<TSheetFile> TSheetFile::Create(TFormat AFormat, const QString& APath,
                                               const QString& ASheetName,
                                               const QStringList& AColumns,
                                               const QList<double>& AWidths, QString* AError)
{
    QString error;
    if (AFormat == TFormat::Csv) {
        auto csv = std::make_unique<TCsvFile>(APath);
        if (csv->Open(AColumns, &error))
            return csv;
    } else {
        auto xlsx = std::make_unique<TXlsxFile>(APath);
        if (xlsx->Open(ASheetName, AColumns, AWidths, &error))
            return xlsx;
    }
    if (AError)
        *AError = error;
    return nullptr;
}
