/*
 * Copies this process's environment and removes from the copy the names Withheld matches,
 * case-sensitively; the process's own environment stays as it is.
 */
#include "util/child_environment.h"

#include <QStringList>

QProcessEnvironment TxChildEnvironment::Get()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList names = env.keys();
    for (const QString& name : names)
        if (Withheld(name))
            env.remove(name);
    return env;
}

bool TxChildEnvironment::Withheld(const QString& AName)
{
    return AName == QLatin1String("KITLET_DB_PASSWORD") || AName.startsWith(QLatin1String("ISC_"));
}
