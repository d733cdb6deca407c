#pragma once
// A Windows-style INI file read and written key by key.
//
// Every write goes to the disk at once (the whole file is rewritten through a
// temporary file and a rename, so a crash never leaves half a file; in a
// folder that allows no new file, the file itself is rewritten in place),
// which is how the options store expects its file to behave. Sections and
// keys compare without regard to case; a key written or deleted is written or
// deleted wherever it occurs (a section may repeat), so reading it finds the
// value written. Lines the program does not touch (comments, other sections,
// other kitlets' keys) keep their bytes. The file is UTF-8 with CR LF line
// ends; a file that is no valid UTF-8 (such as one from the Windows version,
// in the GBK code page) is read as GB18030 and written back in it.
//
// QSettings is not used on purpose: it compares keys with case, escapes
// non-ASCII keys and quotes values, so the file would not look like the one
// the options store describes. The same reader serves INI texts held in
// memory, such as the embedded kitlet configuration, whose repeated keys it
// keeps in order (single-valued reads take the first occurrence).

#include <QList>
#include <QString>
#include <QStringList>

class TIniFile
{
public:
    // The largest file read. A settings file is a few hundred bytes; a larger
    // one is no settings file the program wrote, and reading it whole could
    // take gigabytes.
    static constexpr qint64 kMaxFileBytes = 1 << 20;

    // Reads AFileName; an empty name gives an INI held only in memory (see
    // SetText). A file larger than kMaxFileBytes is not read: it reads as
    // empty and is never written (each write fails).
    explicit TIniFile(const QString& AFileName);
    bool IsTooLarge() const { return FTooLarge; }

    // Replaces the content by AText, for INI texts that are no file (resources).
    void SetText(const QString& AText);
    // Section names in file order.
    QStringList SectionNames() const;
    // Every key line of the section as "key=value", in file order; a key may repeat.
    QStringList ReadSectionValues(const QString& ASection) const;

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const;
    // Decimal integer; anything else (also out of range) gives ADefault.
    int ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const;
    // An integer, non-zero meaning true; anything else gives ADefault.
    bool ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const;
    // A number with the user's decimal separator; anything else gives ADefault.
    double ReadFloat(const QString& ASection, const QString& AKey, double ADefault) const;

    // Each write answers whether the file was saved.
    bool WriteString(const QString& ASection, const QString& AKey, const QString& AValue);
    bool WriteInteger(const QString& ASection, const QString& AKey, int AValue);
    bool WriteBool(const QString& ASection, const QString& AKey, bool AValue);
    // Shortest general form, at most 15 significant digits.
    bool WriteFloat(const QString& ASection, const QString& AKey, double AValue);
    bool DeleteKey(const QString& ASection, const QString& AKey);
    // Whether any write since opening failed to reach the disk.
    bool HasWriteError() const { return FWriteError; }

    // The text a double is written as; shared with tests.
    static QString FloatToText(double AValue);

private:
    struct TLine
    {
        QString Raw;
        QString Key; // empty for lines that are not key lines
        QString Value;
        QByteArray Bytes;      // as read
        bool FromFile = false; // false once the program wrote the line
    };
    struct TSection
    {
        QString Name;
        QString Header; // the "[...]" line as read
        QList<TLine> Lines;
        QByteArray HeaderBytes;
        bool HeaderFromFile = false;
    };

    void Load();
    bool Save();
    TSection* FindSection(const QString& AName);
    const TLine* FindLine(const QString& ASection, const QString& AKey) const;

    QString FFileName;
    QList<TLine> FPrefix; // lines before the first section
    QList<TSection> FSections;
    bool FWriteError = false;
    bool FTooLarge = false;
    bool FGB18030 = false; // the file was not UTF-8
    bool FBom = false;

    QByteArray Encode(const QString& AText) const;
    void Parse(const QStringList& ALines, const QList<QByteArray>* ABytes);
};
