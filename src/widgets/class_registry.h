#pragma once
// Form and shell classes registered by name, so that configuration texts
// ("FormSum1", "StartForm=...", "TShell_001_Sum") can name them.
//
// A class is registered with its meta-object; it must be a QObject with a
// Q_INVOKABLE constructor taking a QWidget* (forms) or a QObject* (shells).
// Registration is explicit (TShellClasses::RegisterAll) because the shell is a
// static library: self-registering objects would be dropped by the linker.

#include <QMetaObject>
#include <QString>

class TClassRegistry
{
public:
    static void RegisterClass(const QMetaObject* AClass);
    // Also under AStoredName: the name configuration texts use for it.
    static void RegisterClass(const QMetaObject* AClass, const QString& AStoredName);
    // Exact class name, compared without regard to case; nullptr if unknown.
    static const QMetaObject* FindClass(const QString& AName);
    // The name itself, else "T" followed by the name.
    static const QMetaObject* FindClassOrT(const QString& AName);
};

class TShellClasses
{
public:
    // Registers the shell's own form and shell classes; may be called again.
    // The pages of the sum subsystem register themselves through
    // TSumPageClasses, which the entry calls.
    static void RegisterAll();
};
