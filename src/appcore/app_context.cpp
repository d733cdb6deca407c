/*
 * Decides where the program's folder and its data folder lie, and frees the registered
 * program-wide objects. The folder questions build on each other: the program folder is settled
 * first, the data folder is chosen from it, and the program counts as installed when the two
 * differ. Apart from the two overrides nothing is cached, so each call looks at the environment
 * and the disk again.
 */
#include "appcore/app_context.h"

#include "util/current_user.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {

// A function-local static is built on first use, so the override can be set or read at any point
// of start-up.
QString& ExeDirOverride()
{
    static QString dir;
    return dir;
}

QString& DataDirOverride()
{
    static QString dir;
    return dir;
}

QString WithSlash(const QString& ADir)
{
    return ADir.endsWith(QLatin1Char('/')) ? ADir : ADir + QLatin1Char('/');
}

// The folder as given and with links resolved (empty when it does not exist).
QStringList FolderNames(const QString& ADir)
{
    // Cleaning drops a trailing "/", so the program folder, which carries one, can equal an
    // installed folder written without it.
    QString plain = QDir::cleanPath(ADir);
    const QString canonical = QFileInfo(plain).canonicalFilePath();
    return canonical.isEmpty() || canonical == plain ? QStringList{plain}
                                                     : QStringList{plain, canonical};
}

bool IsOverridden()
{
    return !ExeDirOverride().isEmpty() || !qEnvironmentVariableIsEmpty("KITLET_EXE_DIR");
}

} // namespace

// The database path is fixed at construction; an override set afterwards does not change it in an
// existing object.
TApp::TApp()
    : fdbFilePath(GetDataDirWithSlant() + QStringLiteral("data.fdb")),
      PCName(TxCurrentUser::ComputerName())
{
}

QString TApp::GetExeDirWithSlant()
{
    // The override set in code wins over the environment variable, which wins over the
    // executable's real folder.
    if (!ExeDirOverride().isEmpty())
        return WithSlash(ExeDirOverride());
    const QString env = qEnvironmentVariable("KITLET_EXE_DIR");
    if (!env.isEmpty())
        return WithSlash(QDir(env).absolutePath());
    return WithSlash(QCoreApplication::applicationDirPath());
}

QString TApp::GetDataDirWithSlant()
{
    if (!DataDirOverride().isEmpty())
        return WithSlash(DataDirOverride());
    // A redirected program folder counts as portable, so the installed rule and the write test are
    // skipped.
    if (IsOverridden())
        return GetExeDirWithSlant();
    const QString exeDir = GetExeDirWithSlant();
    // access() asks the kernel, so a read-only mount counts as well as the
    // folder's rights.
    const bool writable = ::access(QFile::encodeName(exeDir).constData(), W_OK) == 0;
    return ChooseDataDir(exeDir, InstalledDir(), writable, UserDataDir(),
                         QFileInfo::exists(exeDir + QStringLiteral("data.fdb")));
}

QString TApp::PortableDataProblem()
{
    if (IsInstalled())
        return QString();
    const QString dir = GetDataDirWithSlant();
    const QString fdb = dir + QStringLiteral("data.fdb");
    // The engine writes the file; replacing Options.ini and making backups
    // beside it write the folder.
    for (const QString& path : {dir, fdb})
        if (QFileInfo::exists(path) && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
            return path;
    return QString();
}

bool TApp::IsInstalled()
{
    // Both texts end in "/", so they can be compared directly. A data folder override pointing
    // elsewhere therefore makes the program count as installed.
    return GetDataDirWithSlant() != GetExeDirWithSlant();
}

bool TApp::EnsureDataDir()
{
    return QDir().mkpath(GetDataDirWithSlant());
}

QString TApp::GetOptionsIniFilePath()
{
    return GetDataDirWithSlant() + QStringLiteral("Options.ini");
}

bool TApp::IsInstalledDir(const QString& AExeDir, const QString& AInstalledDir,
                          bool AExeDirWritable, bool ADataFileBeside)
{
    if (!AInstalledDir.isEmpty()) {
        // One shared name is enough, so a program started through a linked folder still matches
        // the package's folder.
        const QStringList installed = FolderNames(AInstalledDir);
        for (const QString& name : FolderNames(AExeDir))
            if (installed.contains(name))
                return true;
    }
    // A portable folder that turned read-only (a write-protected stick)
    // stays portable: its records are in its data.fdb, not in an empty one
    // of the user's folder.
    return !AExeDirWritable && !ADataFileBeside;
}

QString TApp::ChooseDataDir(const QString& AExeDir, const QString& AInstalledDir,
                            bool AExeDirWritable, const QString& AUserDataDir, bool ADataFileBeside)
{
    return WithSlash(IsInstalledDir(AExeDir, AInstalledDir, AExeDirWritable, ADataFileBeside)
                         ? AUserDataDir
                         : AExeDir);
}

QString TApp::InstalledDir()
{
#ifdef KITLET_INSTALLED_DIR
    return QStringLiteral(KITLET_INSTALLED_DIR);
#else
    return QString();
#endif
}

QString TApp::UserDataDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Used when Qt can name no location for user data.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return WithSlash(base) + QStringLiteral("motong/001_Sum/");
}

QString TApp::LauncherPath()
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString installed = InstalledDir();
    // Passing true for writable switches off the unwritable-folder rule, leaving only the match
    // with the package's folder: a copy in some other read-only folder has no launcher of its own.
    if (installed.isEmpty() || !IsInstalledDir(QFileInfo(program).absolutePath(), installed, true))
        return program;
    // <prefix>/lib/motong-sum -> <prefix>/bin/motong-sum
    const QString launcher = QDir::cleanPath(installed + QStringLiteral("/../../bin/motong-sum"));
    return QFileInfo(launcher).isExecutable() ? launcher : program;
}

void TApp::SetExeDirOverride(const QString& ADir)
{
    // An empty text is kept empty because QDir would turn it into the current folder, and the
    // override could then not be removed.
    ExeDirOverride() = ADir.isEmpty() ? QString() : QDir(ADir).absolutePath();
}

void TApp::SetDataDirOverride(const QString& ADir)
{
    DataDirOverride() = ADir.isEmpty() ? QString() : QDir(ADir).absolutePath();
}

void TVarMan::Clear()
{
    // Last registered goes first, so an object may still use those registered before it while it
    // is destroyed. Destructors run here must not register new objects, as growing FList would
    // invalidate the iterators.
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        (*it)();
    // Emptying the list lets the destructor call Clear again without effect.
    FList.clear();
}
