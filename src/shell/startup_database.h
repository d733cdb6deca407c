#pragma once
// The database steps of start-up, kept in one place: ensuring "data.fdb"
// beside the executable, opening it, bringing its structure up to date and
// loading the system record.
//
// The data-layer objects (Sys, DmDB and the program's database object,
// TAnyDB::Global()) are created and registered with VarMan here, each in its
// place of the global creation order.

#include "data/db_file.h"

#include <QString>

class TVarMan;

class TStartupDatabase
{
public:
    static void CreateSys(TVarMan& AVarMan);
    static void CreateDmDB(TVarMan& AVarMan);
    // Creates the database object, binds it to DmDB's connection and
    // transaction and makes it the program-wide one (TAnyDB::Global()).
    static void CreateAnyDB(TVarMan& AVarMan);

    // For a portable program whose folder or data.fdb cannot be written:
    // tells the user so and what to do, and answers false (start-up ends;
    // no other database is opened in its place).
    static bool CheckPortableData();
    // Writes the template when the file is missing; false when there is still
    // no file (the user has been told) or the user gave up waiting for
    // another copy that restores the file. Quick: the engine is not loaded.
    static bool EnsureDatabaseFile(const QString& AFdbPath);
    // Opens the shared database chosen in Options.ini, or else the local
    // file (writing the template when it is missing), upgrades it and loads
    // the system record; false when the database cannot be used (the user has
    // been told why). A server that cannot be reached is named with the
    // reason, and the user chooses the local database for this session, to
    // try again, or to end the program; nothing is written meanwhile.
    static bool OpenDatabase(const QString& AFdbPath);

    // The shared database chosen in Options.ini (its password from the
    // keyring or the environment); false when the local file is chosen.
    static bool ChosenServer(TDatabaseServer& AServer);

    // Closes the program's database and opens ATarget instead (an empty Host
    // is the local file AFdbPath). When ATarget cannot be used the previous
    // database is opened again, the user has been told why, and the answer
    // is false.
    static bool SwitchTo(const TDatabaseServer& ATarget, const QString& AFdbPath);
    // Whether the program's database is ATarget already (an empty Host: the
    // local file AFdbPath), logged in with the same user and password.
    static bool IsCurrent(const TDatabaseServer& ATarget, const QString& AFdbPath);
};
