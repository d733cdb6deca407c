// The options store on any Options.ini: the input's bytes (after a first
// byte that picks the decimal separator) are the file, read as the program
// reads it at start-up (UTF-8, else GB18030; BOM; CR LF, CR or LF).
//
// Checked: reading a file and reading the same text from memory see the same
// sections and key lines; a single read returns the first line of its key;
// options loaded, saved and loaded again are the options loaded (dates to
// the millisecond), and saving them again leaves the file byte for byte as
// the first save wrote it.

#include "fuzz_check.h"
#include "options/ini_file.h"
#include "options/options.h"
#include "util/number_text.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

namespace {

// Lines per section whose single read is compared; enough for every path.
constexpr int kCheckedKeys = 64;

const QString& IniPath()
{
    // One folder per process; TMPDIR (scripts/fuzz.sh sets a RAM disk) keeps
    // the many small writes of a save off the real disk.
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/Options.ini");
    return path;
}

QByteArray ReadAll(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& APath, const QByteArray& AData)
{
    QFile f(APath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(AData) == AData.size();
}

void CheckReads(const TIniFile& AIni)
{
    for (const QString& section : AIni.SectionNames()) {
        QStringList seen;
        const QStringList values = AIni.ReadSectionValues(section);
        for (int i = 0; i < values.size() && i < kCheckedKeys; ++i) {
            const QString& line = values.at(i);
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            FUZZ_CHECK(eq > 0);
            const QString key = line.left(eq);
            if (seen.contains(key, Qt::CaseInsensitive))
                continue;
            seen << key;
            FUZZ_CHECK(AIni.ReadString(section, key, QStringLiteral("\x01")) == line.mid(eq + 1));
        }
    }
}

bool SameOptions(const TOptions& A, const TOptions& B)
{
    return A.Main->InstallDateTime == B.Main->InstallDateTime &&
           A.Main->TerminatedDateTime == B.Main->TerminatedDateTime &&
           A.Main->LaunchCount == B.Main->LaunchCount &&
           A.Main->LastModuleID == B.Main->LastModuleID &&
           A.MainFormPosition->IsMaximized == B.MainFormPosition->IsMaximized &&
           A.MainFormPosition->NormalWect == B.MainFormPosition->NormalWect &&
           A.DatabaseBackup->TimerBackupUsed == B.DatabaseBackup->TimerBackupUsed &&
           A.DatabaseBackup->TimerBackupDisk1 == B.DatabaseBackup->TimerBackupDisk1 &&
           A.DatabaseBackup->TimerBackupDisk2 == B.DatabaseBackup->TimerBackupDisk2 &&
           A.DatabaseBackup->ExitingBackupUsed == B.DatabaseBackup->ExitingBackupUsed &&
           A.DatabaseBackup->ExitingBackupDisk1 == B.DatabaseBackup->ExitingBackupDisk1 &&
           A.DatabaseBackup->ExitingBackupDisk2 == B.DatabaseBackup->ExitingBackupDisk2 &&
           A.Database->Server == B.Database->Server &&
           A.Database->Database == B.Database->Database && A.Database->User == B.Database->User &&
           A.Drives->Map == B.Drives->Map && A.Sum->LastMemoSumID == B.Sum->LastMemoSumID &&
           A.Sum->LastGridSumID == B.Sum->LastGridSumID &&
           A.Sum->LastMoneySumID == B.Sum->LastMoneySumID;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 1)
        return 0;
    const QByteArray bytes = FuzzPickSeparator(AData, ASize);
    const QString& path = IniPath();
    FUZZ_CHECK(WriteAll(path, bytes));

    const TIniFile fromFile(path);
    CheckReads(fromFile);
    // Valid UTF-8 reads the same from the file and from memory.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        TIniFile fromText{QString()};
        fromText.SetText(text);
        FUZZ_CHECK(fromText.SectionNames() == fromFile.SectionNames());
        for (const QString& section : fromFile.SectionNames())
            FUZZ_CHECK(fromText.ReadSectionValues(section) == fromFile.ReadSectionValues(section));
    }

    TOptions loaded(path, QStringLiteral("Sum"), 1);
    loaded.LoadFromIni();
    FUZZ_CHECK(loaded.SaveToIni());
    const QByteArray firstSave = ReadAll(path);

    TOptions reloaded(path, QStringLiteral("Sum"), 1);
    reloaded.LoadFromIni();
    FUZZ_CHECK(SameOptions(loaded, reloaded));
    FUZZ_CHECK(reloaded.SaveToIni());
    FUZZ_CHECK(ReadAll(path) == firstSave);
    return 0;
}
