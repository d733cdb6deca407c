#pragma once
// The benchmarks' database: a fresh data.fdb in a temporary folder, and
// T_001_SUM filled inside the engine.

#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/sys_record.h"

#include <QFileInfo>
#include <QTemporaryDir>

// One program start on a data file: written from the template when missing,
// opened as start-up opens it.
struct TBenchSession
{
    TDmDB Dm;
    TAnyDB_Firedac_Firebird Db;
    TSys Sys;

    bool Open(const QString& APath)
    {
        Db.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
        return TDatabaseStartup::Run(Db, APath, Sys, false) == TDatabaseStartResult::dsOK;
    }
};

struct TBenchFolder
{
    QTemporaryDir Dir;
};

// A session on a data.fdb of its own folder. The folder is the first base,
// so it is removed only after the session has closed the file.
struct TBenchDatabase : TBenchFolder, TBenchSession
{
    bool Open() { return TBenchSession::Open(Dir.filePath(QStringLiteral("data.fdb"))); }
};

// Adds rows with long input texts until the file at APath has AMegabytes;
// answers the rows added, -1 when an insert fails.
inline int GrowToSize(TAnyDB_Firedac_Firebird& ADB, const QString& APath, qint64 AMegabytes)
{
    const QString text = QString(20000, QLatin1Char('7'));
    int id = 0;
    while (QFileInfo(APath).size() < AMegabytes * 1024 * 1024) {
        ADB.BeginTrans();
        for (int i = 0; i < 200; ++i) {
            ADB.ClearSqlTextAndParams();
            ADB.AddInParam("SumID", ++id);
            ADB.AddInParam("Kind", 1);
            ADB.AddInParam_Memo("InputValuesText", text);
            if (!ADB.DoInsert("T_001_SUM"))
                return -1;
        }
        ADB.CommitTrans();
    }
    return id;
}

// One statement numbers the rows 1 to 1,000,000 from five tables of digits
// and keeps the first ARows. Kinds cycle 1, 2, 3.
inline bool FillSums(TAnyDB_Firedac_Firebird& ADB, int ARows)
{
    // One statement for all rows takes longer than a change may wait.
    const TLockWaitUnlimited unlimited(ADB);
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
