/*
 * Turns a drop into usable text in separate steps: URLs become local paths, each path is read and
 * decoded, and CSV text is split into rows and fields. ReadTexts runs ReadText over the list, and
 * ReadText relies on IsText to reject bytes that do not decode cleanly before it converts them.
 * CsvRows works on text already decoded and opens no file. No state is kept between calls; results
 * and messages travel through the reference parameters.
 */
#include "sum/dropped_files.h"

#include "util/text_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>
#include <utility>

namespace {

const QLatin1String kBreak("#13#10"); // a line break in a message box

// A high surrogate followed by a low one is skipped as a pair; a surrogate met in any other
// position is bad. D83D DE00 passes, D83D followed by "A" does not.
bool HasBadSurrogate(const QString& AText)
{
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c.isHighSurrogate() && i + 1 < AText.size() && AText.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Text as the command-line tool would read it, and nothing a decoder had to
// replace: a file with invalid characters is no text file.
bool IsText(const QByteArray& ABytes)
{
    const auto encoding = QStringConverter::encodingForData(ABytes);
    // UTF-16 and UTF-32 text holds zero bytes by nature ("A" is 41 00 in UTF-16LE), so the NUL
    // test applies only to UTF-8 and unmarked data.
    const bool wide = encoding && *encoding != QStringConverter::Utf8;
    if (!wide && ABytes.left(TxDroppedFiles::kFirstBlockBytes).contains(static_cast<char>(0)))
        return false;
    // Stateless makes a character cut off at the end of the data an error instead of a state kept
    // for a next block.
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8),
                           QStringConverter::Flag::Stateless);
    // decode() returns a proxy that does its work when converted to QString, so this assignment
    // must come before hasError() is asked.
    const QString text = decoder.decode(ABytes);
    return !decoder.hasError() && !HasBadSurrogate(text);
}

} // namespace

QStringList TxDroppedFiles::LocalFiles(const QList<QUrl>& AUrls)
{
    QStringList paths;
    for (const QUrl& url : AUrls) {
        if (!url.isLocalFile())
            return QStringList();
        paths << url.toLocalFile();
    }
    return paths;
}

bool TxDroppedFiles::IsCsv(const QString& APath)
{
    return QFileInfo(APath).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

// AText is written only after the last check, so a refusal leaves it untouched. An empty file
// passes and gives an empty text.
bool TxDroppedFiles::ReadText(const QString& APath, QString& AText, QString& AError)
{
    const QFileInfo info(APath);
    const QString shown = kBreak + QDir::toNativeSeparators(APath);
    if (info.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0 && !IsCsv(APath)) {
        AError = QStringLiteral("只能拖入文本文件（.txt 或 .csv）：") + shown;
        return false;
    }
    const QString tooLarge = QStringLiteral("文件太大（超过 64 MB），不能拖入：") + shown;
    // Only plain files: a folder cannot be read, a pipe might never end.
    if (!info.isFile()) {
        AError = QStringLiteral("无法读取文件：") + shown;
        return false;
    }
    if (info.size() > kMaxBytes) {
        AError = tooLarge;
        return false;
    }
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("无法读取文件：") + shown + kBreak + kBreak + file.errorString();
        return false;
    }
    // One byte more than allowed tells a file that grew meanwhile.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    // A failed read also just returns fewer bytes; only error() tells it from a short file.
    if (file.error() != QFileDevice::NoError) {
        AError = QStringLiteral("无法读取文件：") + shown + kBreak + kBreak + file.errorString();
        return false;
    }
    if (bytes.size() > kMaxBytes) {
        AError = tooLarge;
        return false;
    }
    if (!IsText(bytes)) {
        AError = QStringLiteral("不是文本文件，不能拖入：") + shown;
        return false;
    }
    AText = TxStr::FromBytesWithBom(bytes);
    return true;
}

bool TxDroppedFiles::ReadTexts(const QStringList& APaths, QStringList& ATexts, QString& AError)
{
    QStringList texts;
    for (const QString& path : APaths) {
        QString text;
        if (!ReadText(path, text, AError))
            return false;
        texts << text;
    }
    ATexts = texts;
    return true;
}

// One pass with a one-character look-ahead: a,"b""c" gives the fields a and b"c.
QList<QStringList> TxDroppedFiles::CsvRows(const QString& AText)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool rowStarted = false; // the current row has a character
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < n && AText.at(i + 1) == QLatin1Char('"'))
                field += AText.at(++i);
            else
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && AText.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // The last field of a row has no comma after it, so the break stores it. An empty line
            // becomes a row with one empty field.
            row << field;
            rows << row;
            row.clear();
            field.clear();
            rowStarted = false;
            continue;
        }
        rowStarted = true;
        if (c == QLatin1Char(','))
            row << std::exchange(field, QString());
        else if (c == QLatin1Char('"') && field.isEmpty())
            quoted = true;
        else
            field += c;
    }
    // Stores a last row that has no final break, also when its quote was never closed.
    if (rowStarted || quoted) {
        row << field;
        rows << row;
    }
    return rows;
}
