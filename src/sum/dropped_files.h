#pragma once
// Files dropped on the input pages: .txt and .csv files, read and decoded as
// kitlet-sum reads its input (UTF-8, or the encoding a UTF-8, UTF-16 or
// UTF-32 byte-order mark names), and CSV split into rows and fields.
//
// A file is refused, with a message for the user, when it cannot be read, is
// larger than kMaxBytes, is not a .txt or .csv file, or is not text: NUL
// bytes in its first block without a UTF-16 or UTF-32 mark, or bytes that are
// no valid characters of its encoding. Several files are read in order; one
// refused file refuses them all, so a drop changes all or nothing.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class TxDroppedFiles
{
public:
    // Far above any list of numbers a user types or pastes, and what the
    // memo takes in about a second.
    static constexpr qint64 kMaxBytes = qint64(64) << 20;
    // Where a binary file shows its NUL bytes.
    static constexpr qint64 kFirstBlockBytes = 64 << 10;

    // The local files among AUrls, in order; empty unless every URL is a
    // local file (a drag of web links or text is no file drop).
    static QStringList LocalFiles(const QList<QUrl>& AUrls);
    static bool IsCsv(const QString& APath);

    // The text of APath; false with AError, a message naming the file, when
    // it is refused.
    static bool ReadText(const QString& APath, QString& AText, QString& AError);
    // The texts of all files, in order; false with AError at the first file
    // refused (ATexts is then left as it was).
    static bool ReadTexts(const QStringList& APaths, QStringList& ATexts, QString& AError);

    // The rows of a CSV text as RFC 4180 writes them: fields split at commas,
    // rows at CR LF, a lone CR or LF; a field in double quotes may hold
    // commas, line breaks and "" for a quote. A final break adds no row.
    static QList<QStringList> CsvRows(const QString& AText);
};
