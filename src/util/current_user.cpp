/*
 * Finds the account by the process's real user id and joins its name with the host name.
 */
#include "util/current_user.h"

#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

QString TxCurrentUser::LoginName()
{
    if (const passwd* pw = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::getuid());
}

QString TxCurrentUser::ComputerName()
{
    return QSysInfo::machineHostName();
}

QString TxCurrentUser::Creator()
{
    return LoginName() + QLatin1Char('@') + ComputerName();
}
