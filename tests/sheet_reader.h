#pragma once
// Reading back the spreadsheet files the program writes: a CSV file as
// RFC 4180 says, and one member of an .xlsx (zip) archive.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <zip.h>

namespace sheet_reader {

// RFC 4180: fields split at commas outside quotes, "" inside quotes is ".
inline QList<QStringList> ParseCsv(const QString& AText)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (quoted) {
            if (c == '"' && i + 1 < AText.size() && AText.at(i + 1) == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << field, field.clear();
        } else if (c == '\r' && i + 1 < AText.size() && AText.at(i + 1) == '\n') {
            row << field, field.clear();
            rows << row, row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

// One member of a zip archive, empty when missing.
inline QByteArray ZipMember(const QString& AZip, const char* AName)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(AZip).constData(), ZIP_RDONLY, &error);
    if (z == nullptr)
        return {};
    QByteArray data;
    if (zip_file_t* f = zip_fopen(z, AName, 0)) {
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            data.append(buffer, qsizetype(n));
        zip_fclose(f);
    }
    zip_close(z);
    return data;
}

// The rows of a CSV file as the program writes it; empty when the file
// cannot be read or does not start with the UTF-8 byte-order mark.
inline QList<QStringList> ReadCsvFile(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {};
    return ParseCsv(QString::fromUtf8(bytes.mid(3)));
}

} // namespace sheet_reader
