#pragma once
// The program's history on a test Firebird server (test_firebird_server.h):
// a new database there with this program's tables, and a session opened on
// it as the start-up opens a shared database.

#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/sys_record.h"
#include "test_firebird_server.h"

#include <QProcess>
#include <QStandardPaths>

struct TServerSession
{
    TDmDB Dm;
    TAnyDB_Firedac_Firebird DB;
    TSys Sys;
    TDatabaseStartResult Start(const TTestFirebirdServer& AServer, const QString& APath)
    {
        return StartAt(AServer.Server(), AServer.Password(), APath);
    }
    // Through AAddress ("host/port"), such as a relay in front of the server.
    TDatabaseStartResult StartAt(const QString& AAddress, const QString& APassword,
                                 const QString& APath)
    {
        DB.BindConnection(&Dm.FDConnection1, &Dm.FDTransaction1);
        TDatabaseServer s;
        s.SetAddress(AAddress);
        s.Database = APath;
        s.User = QStringLiteral("SYSDBA");
        s.Password = APassword;
        return TDatabaseStartup::RunOnServer(DB, s, Sys, false);
    }
};

// A new database AName on the server with the program's tables; its path,
// empty when it could not be made.
inline QString NewProgramDatabase(TTestFirebirdServer& AServer, const QString& AName)
{
    const QString path = AServer.DatabasePath(AName);
    QString out;
    if (!AServer.CreateDatabase(path, out))
        return QString();
    TServerSession s;
    return s.Start(AServer, path) == TDatabaseStartResult::dsOK ? path : QString();
}

// The titles of the saved sums, in key order.
inline QStringList SumTitles(TAnyDB& ADB)
{
    return ADB.DoSelect_StringList(QStringLiteral("select TITLE from T_001_SUM order by SUMID"));
}

// gbak's restore ("-c") of a backup into a new local file, run by the
// engine's own tool; empty when it succeeded, else what it said.
inline QString GbakCreate(const QString& AFbk, const QString& ADatabase)
{
    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (gbak.isEmpty())
        return QStringLiteral("no gbak (firebird3.0-utils)");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(gbak, {QStringLiteral("-c"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), AFbk,
                   ADatabase});
    if (!p.waitForFinished(60000))
        return QStringLiteral("gbak did not finish");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}
