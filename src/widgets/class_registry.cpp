/*
 * Maps lower-cased class names to meta-objects in one table for the whole process; registering a
 * name again replaces its entry.
 */
#include "widgets/class_registry.h"

#include <QHash>

namespace {

QHash<QString, const QMetaObject*>& Classes()
{
    // Created at first use, so registration does not depend on the order of static initialisation.
    static QHash<QString, const QMetaObject*> classes;
    return classes;
}

} // namespace

void TClassRegistry::RegisterClass(const QMetaObject* AClass)
{
    Classes().insert(QString::fromLatin1(AClass->className()).toLower(), AClass);
}

void TClassRegistry::RegisterClass(const QMetaObject* AClass, const QString& AStoredName)
{
    RegisterClass(AClass);
    Classes().insert(AStoredName.toLower(), AClass);
}

const QMetaObject* TClassRegistry::FindClass(const QString& AName)
{
    return Classes().value(AName.toLower(), nullptr);
}

const QMetaObject* TClassRegistry::FindClassOrT(const QString& AName)
{
    const QMetaObject* c = FindClass(AName);
    // "Sum1" is looked up as "sum1", then as "tsum1".
    return c ? c : FindClass(QLatin1Char('T') + AName);
}
