#include "shell/startup_database.h"

#include "appcore/global_objects.h"
#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/sys_record.h"
#include "widgets/procedure.h"

#include <QFileInfo>

namespace {

// VarMan's slot of the program's database object; everyone else reaches it
// through TAnyDB::Global(), which its destructor clears.
TAnyDB_Firedac_Firebird* ProgramDB = nullptr;

} // namespace

void TStartupDatabase::CreateSys(TVarMan& AVarMan)
{
    AVarMan.AddObject(new TSys(), &Sys);
}

void TStartupDatabase::CreateDmDB(TVarMan& AVarMan)
{
    AVarMan.AddObject(new TDmDB(), &DmDB);
}

void TStartupDatabase::CreateAnyDB(TVarMan& AVarMan)
{
    AVarMan.AddObject(new TAnyDB_Firedac_Firebird(), &ProgramDB);
    if (DmDB)
        ProgramDB->BindConnection(&DmDB->FDConnection1, &DmDB->FDTransaction1);
    TAnyDB::SetGlobal(ProgramDB);
}

bool TStartupDatabase::EnsureDatabaseFile(const QString& AFdbPath)
{
    if (!QFileInfo::exists(AFdbPath))
        TxRes::SaveToFile(QStringLiteral("res_data_fdb"), QStringLiteral("RES"), AFdbPath);
    if (QFileInfo::exists(AFdbPath))
        return true;
    TProcedure::MsgBox(nullptr, QStringLiteral("软件目录下没有data.fdb文件"), QString(), 16);
    return false;
}

bool TStartupDatabase::OpenDatabase(const QString& AFdbPath)
{
    TAnyDB_Firedac_Firebird* db = TAnyDB_Firedac_Firebird::ProgramDB();
    if (db == nullptr || Sys == nullptr)
        return false;
    // A failed reopen after an upgrade is reported, not used half-open.
    switch (TDatabaseStartup::Run(*db, AFdbPath, *Sys, true)) {
    case TDatabaseStartResult::dsOK:
        return true;
    case TDatabaseStartResult::dsNoFile:
        TProcedure::MsgBox(nullptr, QStringLiteral("软件目录下没有data.fdb文件"), QString(), 16);
        return false;
    case TDatabaseStartResult::dsConnectFailed:
    case TDatabaseStartResult::dsForeignDatabase:
        break;
    }
    return false;
}
