#pragma once
// Fills T_001_SUM with ARows records inside the engine: one statement numbers
// the rows 1 to 1,000,000 from five tables of digits and keeps the first
// ones. Kinds cycle 1, 2, 3.

#include "data/any_db_firedac.h"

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
