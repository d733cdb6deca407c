#pragma once
// The database steps of start-up, kept in one place: ensuring "data.fdb"
// beside the executable, opening it, bringing its structure up to date and
// loading the system record.
//
// The data-layer objects (Sys, DmDB and the program's database object,
// TAnyDB::Global()) are created and registered with VarMan here, each in its
// place of the global creation order.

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

    // Writes the template when the file is missing; false when there is still
    // no file (the user has been told). Quick: the engine is not loaded.
    static bool EnsureDatabaseFile(const QString& AFdbPath);
    // Writes the template when the file is missing, opens, upgrades and loads
    // the system record; false when the database cannot be used (the user has
    // been told why).
    static bool OpenDatabase(const QString& AFdbPath);
};
