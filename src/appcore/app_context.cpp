#include "appcore/app_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

namespace {

QString& ExeDirOverride()
{
    static QString dir;
    return dir;
}

QString WithSlash(const QString& ADir)
{
    return ADir.endsWith(QLatin1Char('/')) ? ADir : ADir + QLatin1Char('/');
}

} // namespace

TApp::TApp()
    : fdbFilePath(GetExeDirWithSlant() + QStringLiteral("data.fdb")),
      PCName(QSysInfo::machineHostName())
{
}

QString TApp::GetExeDirWithSlant()
{
    if (!ExeDirOverride().isEmpty())
        return WithSlash(ExeDirOverride());
    const QString env = qEnvironmentVariable("KITLET_EXE_DIR");
    if (!env.isEmpty())
        return WithSlash(QDir(env).absolutePath());
    return WithSlash(QCoreApplication::applicationDirPath());
}

QString TApp::GetOptionsIniFilePath()
{
    return GetExeDirWithSlant() + QStringLiteral("Options.ini");
}

void TApp::SetExeDirOverride(const QString& ADir)
{
    ExeDirOverride() = ADir.isEmpty() ? QString() : QDir(ADir).absolutePath();
}

void TVarMan::Clear()
{
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
        (*it)();
    FList.clear();
}
