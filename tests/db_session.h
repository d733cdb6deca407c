#pragma once
// One program start on a database file: connection components, the database
// object and the system record, opened as start-up opens them.

#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/sys_record.h"

template <class TDB = TAnyDB_Firedac_Firebird> struct TSessionOf
{
    TDmDB Dm;
    TDB DB;
    TSys Sys;
    // Whether a failed start tells the user (through the message seam).
    bool ShowError = false;
    bool Reopened = false;
    TDatabaseStartResult Start(const QString& APath) { return Start(APath, ShowError); }
    TDatabaseStartResult Start(const QString& APath, bool AShowError)
    {
        DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
        return TDatabaseStartup::Run(DB, APath, Sys, AShowError, &Reopened);
    }
};

using TSession = TSessionOf<>;

// A statement that changes no row (DDL); true when the engine ran it.
inline bool ExecDdl(TAnyDB& ADB, const QString& ASql)
{
    ADB.ClearSqlTextAndParams();
    ADB.AddSqlText(ASql);
    return ADB.ExecuteSql(true) >= 0;
}
