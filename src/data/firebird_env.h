#pragma once
// Where the Firebird client library finds its configuration.
//
// With the engine's default server mode the first process that opens a
// database file locks it for itself, so a second instance of the program
// could not open data.fdb. The data layer therefore points the client library
// (through the FIREBIRD environment variable) at a root folder of its own whose
// firebird.conf selects SuperClassic, and which links the system's plugins,
// intl, lib and firebird.msg. This must happen before the client library
// initialises, that is before the first QIBASE connection is created. When
// the engine's shared lock folder belongs to another user, FIREBIRD_LOCK
// points at a lock folder in that root instead. When the folder cannot be
// prepared, no connection to a server is made.

#include <QString>

class TFirebirdEnv
{
public:
    // Prepares the root folder once per process and sets FIREBIRD, unless
    // FIREBIRD is already set (an administrator's choice wins). Returns the
    // root in use, empty when the folder could not be prepared (no system
    // Firebird installation found, a cache folder that cannot be written).
    static QString Prepare();
    // The root that could not be prepared, empty when it was (or when the
    // administrator's FIREBIRD is used).
    static QString FailedRoot();
    // Empty when a connection to a database server may be made; else why
    // not, for the user: without its own configuration the client would
    // connect without required wire encryption.
    static QString ServerRefusal();
    // Empty when a database file on this computer may be opened; else why
    // not, for the user: without its own configuration the engine keeps its
    // locks in its shared folder, which then must be open to this user.
    static QString LocalFileRefusal();
    // Whether a database file on this computer may be opened. A process
    // whose user cannot use the engine's shared lock folder (another user
    // made it) keeps its locks apart, and then opens only its user's files.
    static bool MayOpenLocalFile(const QString& APath);
    // The login methods offered to a server ("Srp256, Srp"): the client's
    // default would offer the legacy one too, which hands a server the
    // password's hash before wire encryption is agreed on.
    static const char* ClientLogins();
    // AEngineText, the engine's reason for a failed connection to a server,
    // with the program's explanation put first when the server accepts none
    // of those login methods.
    static QString ExplainLoginError(const QString& AEngineText);
    // The system's Firebird folder (plugins, intl, firebird.msg), or empty.
    static QString SystemRoot();
    // Call after a connection has opened. In builds with AddressSanitizer
    // the leak check at exit then waits for the threads the client library
    // started for its first connection (see the source).
    static void NoteClientThreads();
};
