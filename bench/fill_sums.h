#pragma once
// The benchmarks' database: a fresh data.fdb in a temporary folder, and
// T_001_SUM filled inside the engine.

#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/sys_record.h"

#include <QTemporaryDir>

struct TBenchDatabase
{
    QTemporaryDir Dir;
    TDmDB Dm;
    TAnyDB_Firedac_Firebird Db;
    TSys Sys;

    // Writes data.fdb from the template and opens it.
    bool Open()
    {
        Db.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
        return TDatabaseStartup::Run(Db, Dir.filePath(QStringLiteral("data.fdb")), Sys, false) ==
               TDatabaseStartResult::dsOK;
    }
};

// One statement numbers the rows 1 to 1,000,000 from five tables of digits
// and keeps the first ARows. Kinds cycle 1, 2, 3.
inline bool FillSums(TAnyDB_Firedac_Firebird& ADB, int ARows)
{
    ADB.SetSqlText(
        QStringLiteral(
            "insert into t_001_Sum (SumID, Kind, Title, InputValuesText, InputValuesDesc,\n"
            "  NumberCount, SumQty, SumValue, CreationDateTime, Remark)\n"
            "with d (n) as (select 0 from rdb$database union all select 1 from rdb$database\n"
            "  union all select 2 from rdb$database union all select 3 from rdb$database\n"
            "  union all select 4 from rdb$database union all select 5 from rdb$database\n"
            "  union all select 6 from rdb$database union all select 7 from rdb$database\n"
            "  union all select 8 from rdb$database union all select 9 from rdb$database),\n"
            "k (i) as (select 1 + a.n + 10 * b.n + 100 * c.n + 1000 * e.n + 10000 * f.n + 100000 * "
            "g.n\n"
            "  from d a, d b, d c, d e, d f, d g)\n"
            "select i, mod(i, 3) + 1, '记录 ' || i, '1' || ascii_char(13) || ascii_char(10) || "
            "'2',\n"
            "  '1，2', 2, 0, i * 1.5, current_timestamp, '' from k where i <= %1")
            .arg(ARows));
    return ADB.ExecuteSql(true) >= 0;
}
