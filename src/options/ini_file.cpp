/*
 * Loads an INI file or text into sections of lines, answers reads from that list and writes the
 * list back after a change. Load and SetText both split their input into lines and hand them to
 * Parse; Load also passes the original bytes, so Save can write untouched lines exactly as they
 * were. Reads go through FindLine, which takes the first match, and the typed writes all end in
 * WriteString. WriteString and DeleteKey edit the list and then call Save, so each changed key
 * rewrites the whole file. What Load learns about encoding, byte order mark and size decides how,
 * and whether, Save writes.
 */
#include "options/ini_file.h"

#include "util/number_text.h"
#include "util/safe_file.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

namespace {

bool Same(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(const QString& AFileName) : FFileName(AFileName)
{
    if (!FFileName.isEmpty())
        Load();
}

void TIniFile::Load()
{
    QFile f(FFileName);
    if (!f.open(QIODevice::ReadOnly))
        return; // a missing file reads as all defaults
    // Read in pieces, so a small file costs no buffer of the limit's size;
    // one byte past the limit tells a file that is too large, also one that
    // grew after its size was asked.
    QByteArray data;
    while (f.size() <= kMaxFileBytes && data.size() <= kMaxFileBytes) {
        // With exactly kMaxFileBytes read, this still asks for one byte: an empty answer means the
        // file fits, a byte pushes data over the limit and the file is refused.
        const QByteArray part = f.read(qMin<qint64>(64 * 1024, kMaxFileBytes + 1 - data.size()));
        if (part.isEmpty())
            break;
        data += part;
    }
    if (f.size() > kMaxFileBytes || data.size() > kMaxFileBytes) {
        FTooLarge = true;
        return;
    }
    FBom = data.startsWith("\xEF\xBB\xBF");
    if (FBom)
        data.remove(0, 3);
    // Only the error flag of this decoding is used. Stateless makes a character cut off at the end
    // of the data count as an error instead of waiting for more input.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString probe = utf8.decode(data);
    FGB18030 = utf8.hasError();
    // Line ends never occur inside a GB18030 character, so lines split as bytes.
    data.replace("\r\n", "\n");
    // This must follow the CR LF replacement: done first, it would turn each CR LF into two line
    // ends and add a blank line after every line.
    data.replace('\r', '\n');
    QList<QByteArray> bytes = data.split('\n');
    // Text that ends in a line end splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". Keeping it would add a blank line at each save. An empty file also ends up with no
    // lines here.
    if (!bytes.isEmpty() && bytes.last().isEmpty())
        bytes.removeLast();
    QStringList lines;
    lines.reserve(bytes.size());
    for (const QByteArray& b : bytes) {
        if (FGB18030) {
            // A new decoder for each line keeps a broken character from affecting the lines after
            // it.
            QStringDecoder gb("GB18030");
            lines << gb.decode(b);
        } else {
            // fromUtf8 would drop a U+FEFF that starts a later line; only the
            // file's own mark is not text.
            QStringDecoder line(QStringConverter::Utf8,
                                QStringConverter::Flag::Stateless |
                                    QStringConverter::Flag::ConvertInitialBom);
            lines << line.decode(b);
        }
    }
    // Both lists have the same length and order, because Parse pairs them by index.
    Parse(lines, &bytes);
}

void TIniFile::SetText(const QString& AText)
{
    QString text = AText;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Without bytes, Parse marks the lines as not from a file, so Save would encode their text.
    Parse(lines, nullptr);
}

void TIniFile::Parse(const QStringList& ALines, const QList<QByteArray>* ABytes)
{
    FPrefix.clear();
    FSections.clear();
    // Points into FSections, where an append may move the elements; it is therefore set anew after
    // each append.
    TSection* current = nullptr;
    for (qsizetype i = 0; i < ALines.size(); ++i) {
        const QString& raw = ALines.at(i);
        const bool fromFile = ABytes != nullptr;
        const QByteArray bytes = fromFile ? ABytes->at(i) : QByteArray();
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            FSections.append(TSection{t.mid(1, t.size() - 2).trimmed(), raw, {}, bytes, fromFile});
            current = &FSections.last();
            continue;
        }
        TLine line{raw, QString(), QString(), bytes, fromFile};
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // A key needs at least one character before the first "=", so "=x" stays a plain line with
        // an empty Key. Later "=" signs belong to the value: " Server = a=b " gives "Server" and
        // "a=b".
        if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
            line.Key = t.left(eq).trimmed();
            line.Value = t.mid(eq + 1).trimmed();
        }
        // Lines before the first header are kept for Save, but lookups search only FSections and
        // don't find keys there.
        if (current)
            current->Lines.append(line);
        else
            FPrefix.append(line);
    }
}

// Used for lines the program made or changed, so that they match the encoding of the untouched
// bytes around them.
QByteArray TIniFile::Encode(const QString& AText) const
{
    if (!FGB18030)
        return AText.toUtf8();
    QStringEncoder gb("GB18030");
    return gb.encode(AText);
}

bool TIniFile::Save()
{
    if (FTooLarge) {
        // Its content was never read, so writing would lose it.
        FWriteError = true;
        return false;
    }
    QByteArray out;
    if (FBom)
        out += "\xEF\xBB\xBF";
    const auto add = [&](const QString& ARaw, const QByteArray& ABytes, bool AFromFile) {
        // Unchanged lines skip decoding and encoding, so even bytes that decode badly survive.
        // Only the line end is normalised.
        out += AFromFile ? ABytes : Encode(ARaw);
        out += "\r\n";
    };
    for (const TLine& l : FPrefix)
        add(l.Raw, l.Bytes, l.FromFile);
    for (const TSection& s : FSections) {
        add(s.Header, s.HeaderBytes, s.HeaderFromFile);
        for (const TLine& l : s.Lines)
            add(l.Raw, l.Bytes, l.FromFile);
    }
    // A program folder that allows no new file may still hold a writable
    // Options.ini; then it is rewritten in place rather than not at all.
    const bool ok = TxSafeFile::WriteWhole(FFileName, out, true);
    // The flag is never cleared, so a later successful save does not hide an earlier failure.
    if (!ok)
        FWriteError = true;
    return ok;
}

TIniFile::TSection* TIniFile::FindSection(const QString& AName)
{
    for (TSection& s : FSections)
        if (Same(s.Name, AName))
            return &s;
    return nullptr;
}

const TIniFile::TLine* TIniFile::FindLine(const QString& ASection, const QString& AKey) const
{
    for (const TSection& s : FSections) {
        if (!Same(s.Name, ASection))
            continue;
        // A section without the key does not end the search, since a later section of the same
        // name may hold it.
        for (const TLine& l : s.Lines)
            if (!l.Key.isEmpty() && Same(l.Key, AKey))
                return &l;
    }
    return nullptr;
}

QStringList TIniFile::SectionNames() const
{
    QStringList names;
    for (const TSection& s : FSections)
        names << s.Name;
    return names;
}

QStringList TIniFile::ReadSectionValues(const QString& ASection) const
{
    QStringList result;
    for (const TSection& s : FSections)
        if (Same(s.Name, ASection))
            for (const TLine& l : s.Lines)
                if (!l.Key.isEmpty())
                    result << l.Key + QLatin1Char('=') + l.Value;
    return result;
}

QString TIniFile::ReadString(const QString& ASection, const QString& AKey,
                             const QString& ADefault) const
{
    const TLine* l = FindLine(ASection, AKey);
    return l ? l->Value : ADefault;
}

int TIniFile::ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const
{
    const TLine* l = FindLine(ASection, AKey);
    if (!l)
        return ADefault;
    bool ok = false;
    // The whole value must be a number: "12" is read, while "12px" gives the default.
    const int v = l->Value.toInt(&ok, 10);
    return ok ? v : ADefault;
}

bool TIniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const
{
    // The default travels as 1 or 0, so a word such as "true" is no integer and gives ADefault,
    // while "-1" reads as true.
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& ASection, const QString& AKey, double ADefault) const
{
    const TLine* l = FindLine(ASection, AKey);
    if (!l || l->Value.isEmpty())
        return ADefault;
    return StrToFloat_Def(l->Value, ADefault);
}

bool TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue)
{
    // The first occurrence takes the value, every later one goes, so a read
    // (which takes the first) finds it whichever section repeats.
    bool written = false;
    for (TSection& s : FSections) {
        if (!Same(s.Name, ASection))
            continue;
        for (qsizetype i = 0; i < s.Lines.size();) {
            const TLine& l = s.Lines.at(i);
            if (l.Key.isEmpty() || !Same(l.Key, AKey)) {
                ++i;
            } else if (!written) {
                // The key keeps the spelling it has in the file, whatever case the caller used.
                // FromFile is false so that Save encodes the new text instead of writing the old
                // bytes.
                s.Lines[i] = TLine{l.Key + QLatin1Char('=') + AValue, l.Key, AValue, {}, false};
                written = true;
                ++i;
            } else {
                // The index stays, because the next line has moved into this place.
                s.Lines.removeAt(i);
            }
        }
    }
    if (!written) {
        TSection* s = FindSection(ASection);
        if (!s) {
            FSections.append(
                TSection{ASection, QLatin1Char('[') + ASection + QLatin1Char(']'), {}, {}, false});
            s = &FSections.last();
        }
        // New keys go after the section's last key line, before trailing blanks.
        qsizetype at = s->Lines.size();
        // With the lines "a=1", "" and "", at goes from 3 to 1 and the new key lands directly
        // below "a=1".
        while (at > 0 && s->Lines.at(at - 1).Raw.trimmed().isEmpty())
            --at;
        s->Lines.insert(at, TLine{AKey + QLatin1Char('=') + AValue, AKey, AValue, {}, false});
    }
    return Save();
}

bool TIniFile::WriteInteger(const QString& ASection, const QString& AKey, int AValue)
{
    return WriteString(ASection, AKey, QString::number(AValue));
}

bool TIniFile::WriteBool(const QString& ASection, const QString& AKey, bool AValue)
{
    return WriteString(ASection, AKey, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::WriteFloat(const QString& ASection, const QString& AKey, double AValue)
{
    return WriteString(ASection, AKey, FloatToText(AValue));
}

QString TIniFile::FloatToText(double AValue)
{
    // Fifteen digits hide binary rounding: 0.1 + 0.2 is written as 0.3. QString::number uses a
    // point in every locale, so the separator is exchanged afterwards to suit ReadFloat.
    QString s = QString::number(AValue, 'g', 15);
    const QChar sep = TxNumberFormat::DecimalSeparator();
    if (sep != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), sep);
    return s;
}

bool TIniFile::DeleteKey(const QString& ASection, const QString& AKey)
{
    bool removed = false;
    for (TSection& s : FSections) {
        if (!Same(s.Name, ASection))
            continue;
        // Going backwards, a removal shifts only lines already checked.
        for (qsizetype i = s.Lines.size() - 1; i >= 0; --i) {
            if (!s.Lines.at(i).Key.isEmpty() && Same(s.Lines.at(i).Key, AKey)) {
                s.Lines.removeAt(i);
                removed = true;
            }
        }
    }
    // A key that was not there counts as deleted, and the file is left alone.
    return removed ? Save() : true;
}
