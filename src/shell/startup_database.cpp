#include "shell/startup_database.h"

#include "app/app_context.h"
#include "data/any_db_firedac.h"
#include "data/db_file.h"
#include "data/sys_record.h"
#include "shell/procedure.h"

#include <QFileInfo>

TSys* Sys = nullptr;
TDmDB* DmDB = nullptr;
TAnyDB_Firedac_Firebird* AnyDB = nullptr;

namespace {

// AnyDB leaves the program-wide slot as it is freed.
class TProgramAnyDB : public TAnyDB_Firedac_Firebird
{
public:
    ~TProgramAnyDB() override
    {
        if (TAnyDB::Global() == this)
            TAnyDB::SetGlobal(nullptr);
    }
};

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
    auto* db = new TProgramAnyDB();
    AVarMan.AddObject<TAnyDB_Firedac_Firebird>(db, &AnyDB);
    if (DmDB)
        AnyDB->BindConnection(&DmDB->FDConnection1, &DmDB->FDTransaction1);
    TAnyDB::SetGlobal(AnyDB);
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
    if (AnyDB == nullptr || Sys == nullptr)
        return false;
    // A failed reopen after an upgrade is reported, not used half-open.
    switch (TDatabaseStartup::Run(*AnyDB, AFdbPath, *Sys, true)) {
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
