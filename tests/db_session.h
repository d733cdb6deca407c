#pragma once
// One program start on a database file: connection components, AnyDB and
// the system record, opened as start-up opens them.

#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/sys_record.h"

struct TSession
{
    TDmDB Dm;
    TAnyDB_Firedac_Firebird DB;
    TSys Sys;
    TDatabaseStartResult Start(const QString& APath)
    {
        DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
        return TDatabaseStartup::Run(DB, APath, Sys, false);
    }
};
