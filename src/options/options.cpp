/*
 * Moves the option values between their section objects and the INI file. TOptions creates the
 * sections, and LoadFromIni and SaveToIni each open a TIniFile and pass it through AccessAll to
 * every section's AccessSection with the direction. The sections name their keys and leave the
 * transfer to the Access helpers, which either always write a key or delete it at its default. The
 * helpers drop the result of each write, so SaveToIni asks the TIniFile at the end whether one
 * failed. A file refused as too large at loading blocks later saves.
 */
#include "options/options.h"

#include "util/clock.h"
#include "util/date_text.h"
#include "util/msg_seam.h"
#include "util/text_utils.h"

#include <QDir>

// ---- key access helpers -------------------------------------------------

void TzIniOptionSection::AccessBool(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                                    bool& AValue, const QString& AKey)
{
    // The current value serves as the default, so a missing or unreadable key leaves the field as
    // it was.
    if (AOp == TReadOrWrite::rwRead)
        AValue = AIni.ReadBool(ASection, AKey, AValue);
    else
        AIni.WriteBool(ASection, AKey, AValue);
}

void TzIniOptionSection::AccessInteger(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                                       int& AValue, const QString& AKey)
{
    if (AOp == TReadOrWrite::rwRead)
        AValue = AIni.ReadInteger(ASection, AKey, AValue);
    else
        AIni.WriteInteger(ASection, AKey, AValue);
}

void TzIniOptionSection::AccessDateTime(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                                        QDateTime& AValue, const QString& AKey)
{
    // Dates are stored as day numbers with a fraction for the time. The current value makes the
    // same conversion to serve as the default. At 15 significant digits, a five-digit day number
    // keeps ten decimals, which is finer than a millisecond.
    if (AOp == TReadOrWrite::rwRead)
        AValue = TxDateTime::FromDayNumber(
            AIni.ReadFloat(ASection, AKey, TxDateTime::ToDayNumber(AValue)));
    else
        AIni.WriteFloat(ASection, AKey, TxDateTime::ToDayNumber(AValue));
}

void TzIniOptionSection::AccessWect(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                                    TWect& AValue, const QString& AName)
{
    // A rectangle takes four separate keys, so a file that lacks one of them changes only the
    // other three fields.
    AccessInteger(AIni, AOp, ASection, AValue.Left, AName + QStringLiteral("_Left"));
    AccessInteger(AIni, AOp, ASection, AValue.Top, AName + QStringLiteral("_Top"));
    AccessInteger(AIni, AOp, ASection, AValue.Width, AName + QStringLiteral("_Width"));
    AccessInteger(AIni, AOp, ASection, AValue.Height, AName + QStringLiteral("_Height"));
}

void TzIniOptionSection::AccessBoolDef(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                                       bool& AValue, const QString& AKey, bool ADefault)
{
    // Reading starts from ADefault, not from the current value: since a default is stored as a
    // missing key, a missing key must bring the default back even if the field held something
    // else.
    if (AOp == TReadOrWrite::rwRead)
        AValue = AIni.ReadBool(ASection, AKey, ADefault);
    else if (AValue == ADefault)
        AIni.DeleteKey(ASection, AKey);
    else
        AIni.WriteBool(ASection, AKey, AValue);
}

void TzIniOptionSection::AccessIntegerDef(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                                          int& AValue, const QString& AKey, int ADefault)
{
    // ADefault must be the same for both directions. A later change of it also changes the setting
    // of users who had chosen the old default, because their file holds no key for it.
    if (AOp == TReadOrWrite::rwRead)
        AValue = AIni.ReadInteger(ASection, AKey, ADefault);
    else if (AValue == ADefault)
        AIni.DeleteKey(ASection, AKey);
    else
        AIni.WriteInteger(ASection, AKey, AValue);
}

void TzIniOptionSection::AccessStringDef(TIniFile& AIni, TReadOrWrite AOp, const QString& ASection,
                                         QString& AValue, const QString& AKey,
                                         const QString& ADefault)
{
    if (AOp == TReadOrWrite::rwRead)
        AValue = AIni.ReadString(ASection, AKey, ADefault);
    else if (AValue == ADefault) // exact, with case
        AIni.DeleteKey(ASection, AKey);
    else
        AIni.WriteString(ASection, AKey, AValue);
}

void TzIniOptions::AccessAll(TIniFile& AIni, TReadOrWrite AOperation)
{
    // Sections run in the order the constructor created them.
    for (const auto& section : FList)
        section->AccessSection(AIni, AOperation);
}

// ---- sections -----------------------------------------------------------

TOptions_Main::TOptions_Main()
    : InstallDateTime(TxDateTime::ZeroDateTime()), TerminatedDateTime(TxDateTime::ZeroDateTime())
{
}

void TOptions_Main::AccessSection(TIniFile& AIni, TReadOrWrite AOperation)
{
    const QString section = QStringLiteral("Main");
    // The helpers below fall back to the current value, so these fields are cleared first; a file
    // without the keys then gives zero dates and no module. The zero install date is also what
    // marks a first run further down.
    if (AOperation == TReadOrWrite::rwRead) {
        LastModuleID = 0;
        TerminatedDateTime = TxDateTime::ZeroDateTime();
        InstallDateTime = TxDateTime::ZeroDateTime();
    }
    AccessDateTime(AIni, AOperation, section, InstallDateTime, QStringLiteral("InstallDateTime"));
    AccessDateTime(AIni, AOperation, section, TerminatedDateTime,
                   QStringLiteral("TerminatedDateTime"));
    AccessInteger(AIni, AOperation, section, LaunchCount, QStringLiteral("LaunchCount"));
    AccessInteger(AIni, AOperation, section, LastModuleID, QStringLiteral("LastModuleID"));
    // The first run records its start; it reaches the file at the next save.
    if (AOperation == TReadOrWrite::rwRead && TxDateTime::ToDayNumber(InstallDateTime) == 0)
        InstallDateTime = TClock::Now();
}

void TOptions_MainFormPosition::AccessSection(TIniFile& AIni, TReadOrWrite AOperation)
{
    const QString section = QStringLiteral("FormPosition");
    // The kitlet's name is part of each key, so kitlets can share this section without overwriting
    // each other's window: "Sum" gives "Sum_IsMaximized" and "Sum_NormalWect_Left".
    AccessBool(AIni, AOperation, section, IsMaximized, FAppName + QStringLiteral("_IsMaximized"));
    AccessWect(AIni, AOperation, section, NormalWect, FAppName + QStringLiteral("_NormalWect"));
}

void TOptions_MainFormPosition::SaveMainFormSize(const QRect& ABounds, bool AMaximized)
{
    IsMaximized = AMaximized;
    // The bounds of a maximised window would replace the size it should return to.
    if (AMaximized)
        return;
    NormalWect = TWect{ABounds.left(), ABounds.top(), ABounds.width(), ABounds.height()};
}

bool TOptions_MainFormPosition::RestoreMainFormPosition(const QSize& AWorkArea, QRect& ABounds,
                                                        bool& AMaximize) const
{
    const TWect& w = NormalWect;
    // The rectangle must lie wholly inside the work area and measure at least 400 by 400. In an
    // area 1920 wide, Left 1600 with Width 400 ends at 2000 and is refused. The zero size of a
    // window never recorded fails the minimum.
    const bool fits = w.Left >= 0 && w.Top >= 0 && w.Left + w.Width <= AWorkArea.width() &&
                      w.Top + w.Height <= AWorkArea.height() && w.Width >= 400 && w.Height >= 400;
    if (fits)
        ABounds = QRect(w.Left, w.Top, w.Width, w.Height);
    // Set even when the bounds are refused, so a window can still open maximised; ABounds is then
    // left untouched.
    AMaximize = IsMaximized;
    return fits;
}

void TOptions_DatabaseBackup::AccessSection(TIniFile& AIni, TReadOrWrite AOperation)
{
    const QString section = QStringLiteral("DatabaseBackup");
    // The defaults given in this method repeat the initial values in the class. Both must change
    // together, or an object that was never read would differ from one read from an empty file.
    AccessBoolDef(AIni, AOperation, section, TimerBackupUsed, QStringLiteral("TimerBackupUsed"),
                  false);
    AccessStringDef(AIni, AOperation, section, TimerBackupDisk1, QStringLiteral("TimerBackupDisk1"),
                    QString());
    AccessStringDef(AIni, AOperation, section, TimerBackupDisk2, QStringLiteral("TimerBackupDisk2"),
                    QString());
    AccessBoolDef(AIni, AOperation, section, ExitingBackupUsed, QStringLiteral("ExitingBackupUsed"),
                  false);
    AccessStringDef(AIni, AOperation, section, ExitingBackupDisk1,
                    QStringLiteral("ExitingBackupDisk1"), QString());
    AccessStringDef(AIni, AOperation, section, ExitingBackupDisk2,
                    QStringLiteral("ExitingBackupDisk2"), QString());
    // At 60 the key is removed from the file, at 90 it is written as "ExitBackupTimeLimit=90".
    AccessIntegerDef(AIni, AOperation, section, ExitBackupTimeLimit,
                     QStringLiteral("ExitBackupTimeLimit"), 60);
    AccessIntegerDef(AIni, AOperation, section, ServerBackupSizeFactor,
                     QStringLiteral("ServerBackupSizeFactor"), 4);
}

void TOptions_Database::AccessSection(TIniFile& AIni, TReadOrWrite AOperation)
{
    // Keys at their defaults are not written: a user who never chose a
    // server keeps an Options.ini without this section.
    const QString section = QStringLiteral("Database");
    // Clearing the server deletes its key, so a return to the embedded database leaves no trace of
    // the old choice.
    AccessStringDef(AIni, AOperation, section, Server, QStringLiteral("Server"), QString());
    AccessStringDef(AIni, AOperation, section, Database, QStringLiteral("Database"), QString());
    AccessStringDef(AIni, AOperation, section, User, QStringLiteral("User"), QString());
    if (AOperation == TReadOrWrite::rwRead) {
        Server = Server.trimmed();
        Database = Database.trimmed();
        User = User.trimmed();
    }
}

void TOptions_Drives::AccessSection(TIniFile& AIni, TReadOrWrite AOperation)
{
    // Writing from Map would lose the user's spelling and the lines that were not accepted.
    if (AOperation != TReadOrWrite::rwRead)
        return;
    // Without this, a second read would keep letters whose lines are gone, and their old folders
    // would win over new ones.
    Map.clear();
    for (const QString& line : AIni.ReadSectionValues(QStringLiteral("Drives"))) {
        // Each line comes as "key=value" with a key that is not empty and holds no "=", so the
        // first "=" is found and is the right place to split.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // "d", "D" and "D:" all become "D". TIniFile sees "D" and "D:" as different keys, so
        // repeats are caught only here: after "D=/a", a line "d:=/b" is ignored.
        QString letter = line.left(eq).trimmed().toUpper();
        if (letter.endsWith(QLatin1Char(':')))
            letter.chop(1);
        const QString folder = line.mid(eq + 1).trimmed();
        // The first line of a letter wins, as for every other key.
        if (letter.size() == 1 && letter.at(0).isLetter() && !folder.isEmpty() &&
            !Map.contains(letter))
            Map.insert(letter, folder);
    }
}

void TOptions_001_Sum::AccessSection(TIniFile& AIni, TReadOrWrite AOperation)
{
    // In another kitlet these values stay at zero, and writing them would overwrite what the
    // running kitlet for this section had stored.
    if (!FIsRunning)
        return;
    const QString section = QStringLiteral("Sum");
    AccessInteger(AIni, AOperation, section, LastMemoSumID, QStringLiteral("LastMemoSumID"));
    AccessInteger(AIni, AOperation, section, LastGridSumID, QStringLiteral("LastGridSumID"));
    AccessInteger(AIni, AOperation, section, LastMoneySumID, QStringLiteral("LastMoneySumID"));
}

// ---- the store ----------------------------------------------------------

TOptions::TOptions(const QString& AIniFilePath, const QString& AAppName, int AAppID)
    : FIniFilePath(AIniFilePath)
{
    // FList owns the sections; these members are plain pointers, valid as long as this object and
    // not to be deleted. They stay valid while FList grows, since it holds pointers and the
    // sections themselves don't move.
    Main = CreateByClass_AsPointer<TOptions_Main>();
    MainFormPosition = CreateByClass_AsPointer<TOptions_MainFormPosition>(AAppName);
    DatabaseBackup = CreateByClass_AsPointer<TOptions_DatabaseBackup>();
    Database = CreateByClass_AsPointer<TOptions_Database>();
    Drives = CreateByClass_AsPointer<TOptions_Drives>();
    // Only application 1 reads and writes the Sum section.
    Sum = CreateByClass_AsPointer<TOptions_001_Sum>(AAppID == 1);
    SayMoney = CreateByClass_AsPointer<TOptions_002_SayMoney>();
    PrimarySchoolMath = CreateByClass_AsPointer<TOptions_004_PrimarySchoolMath>();
}

void TOptions::LoadFromIni()
{
    TIniFile ini(FIniFilePath);
    FIniTooLarge = ini.IsTooLarge();
    // The shift turns the limit in bytes into megabytes: 1048576 >> 20 is 1.
    if (FIniTooLarge)
        TMsgSeam::MsgBox(QStringLiteral("设置文件过大（超过%1 MB），无法读取，本次使用默认设置，"
                                        "该文件保持不变：#13#10%2")
                             .arg(QString::number(TIniFile::kMaxFileBytes >> 20),
                                  CutForMessage(QDir::toNativeSeparators(FIniFilePath))),
                         QStringLiteral("读取设置失败"), 48);
    // Runs for a refused file too. It then reads as empty, which gives every section its defaults
    // and still records the install time.
    AccessAll(ini, TReadOrWrite::rwRead);
}

bool TOptions::SaveToIni()
{
    // This relies on LoadFromIni having run before, as the flag is set only there.
    if (FIniTooLarge)
        return true;
    // The file is read again rather than kept from loading, so lines edited by hand or by another
    // program in the meantime are preserved, apart from the keys written here.
    TIniFile ini(FIniFilePath);
    AccessAll(ini, TReadOrWrite::rwWrite);
    // Covers all the writes above, because the flag stays set after the first failure. A file that
    // has grown past the limit since loading also ends up here as a failure.
    return !ini.HasWriteError();
}
