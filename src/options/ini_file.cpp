#include "options/ini_file.h"

#include "util/number_text.h"

#include <QFile>
#include <QSaveFile>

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
    SetText(QString::fromUtf8(f.readAll()));
}

void TIniFile::SetText(const QString& AText)
{
    FPrefix.clear();
    FSections.clear();
    QString text = AText;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    TSection* current = nullptr;
    for (const QString& raw : lines) {
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            FSections.append(TSection{t.mid(1, t.size() - 2).trimmed(), raw, {}});
            current = &FSections.last();
            continue;
        }
        TLine line{raw, QString(), QString()};
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
            line.Key = t.left(eq).trimmed();
            line.Value = t.mid(eq + 1).trimmed();
        }
        if (current)
            current->Lines.append(line);
        else
            FPrefix.append(line);
    }
}

bool TIniFile::Save()
{
    QString out;
    for (const TLine& l : FPrefix)
        out += l.Raw + QLatin1String("\r\n");
    for (const TSection& s : FSections) {
        out += s.Header + QLatin1String("\r\n");
        for (const TLine& l : s.Lines)
            out += l.Raw + QLatin1String("\r\n");
    }
    QSaveFile f(FFileName);
    bool ok = f.open(QIODevice::WriteOnly);
    ok = ok && f.write(out.toUtf8()) >= 0;
    ok = ok && f.commit();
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

bool TIniFile::ValueExists(const QString& ASection, const QString& AKey) const
{
    return FindLine(ASection, AKey) != nullptr;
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
    const int v = l->Value.toInt(&ok, 10);
    return ok ? v : ADefault;
}

bool TIniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const
{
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
    TSection* s = FindSection(ASection);
    if (!s) {
        FSections.append(TSection{ASection, QLatin1Char('[') + ASection + QLatin1Char(']'), {}});
        s = &FSections.last();
    }
    const QString raw = AKey + QLatin1Char('=') + AValue;
    bool replaced = false;
    for (TLine& l : s->Lines) {
        if (!l.Key.isEmpty() && Same(l.Key, AKey)) {
            l = TLine{l.Key + QLatin1Char('=') + AValue, l.Key, AValue};
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        // New keys go after the section's last key line, before trailing blanks.
        qsizetype at = s->Lines.size();
        while (at > 0 && s->Lines.at(at - 1).Raw.trimmed().isEmpty())
            --at;
        s->Lines.insert(at, TLine{raw, AKey, AValue});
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
    QString s = QString::number(AValue, 'g', 15);
    const QChar sep = TxNumberFormat::DecimalSeparator();
    if (sep != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), sep);
    return s;
}

bool TIniFile::DeleteKey(const QString& ASection, const QString& AKey)
{
    TSection* s = FindSection(ASection);
    if (!s)
        return true;
    for (qsizetype i = 0; i < s->Lines.size(); ++i) {
        if (!s->Lines.at(i).Key.isEmpty() && Same(s->Lines.at(i).Key, AKey)) {
            s->Lines.removeAt(i);
            return Save();
        }
    }
    return true;
}
