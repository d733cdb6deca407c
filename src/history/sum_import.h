#pragma once
// Moving in: the records of a local data.fdb copied into the shared
// database, once. A record counts as there already when the shared
// database holds one of the same kind created at the same moment (to the
// millisecond); neither a later retitle nor a correction changes that, so
// running the import again adds nothing twice. Records without a creation
// time compare by title, data and sum instead.

#include <QString>
#include <functional>

class TAnyDB;

struct TSumImportResult
{
    bool Ok = false;
    QString Error;   // why the import stopped, when not Ok
    int Read = 0;    // records in the local file
    int Added = 0;   // copied now
    int Present = 0; // there already
    bool Cancelled = false;
};

class TSumImport
{
public:
    // Copies the records of the database file AFdbPath into ATarget, each
    // committed at once, so that a stop halfway keeps what was copied and
    // the next run goes on from there. Imported records keep their creator;
    // those of older versions, which name nobody, get the user importing
    // them. AProgress (done, total) may answer false to stop.
    static TSumImportResult FromLocalFile(TAnyDB& ATarget, const QString& AFdbPath,
                                          const std::function<bool(int, int)>& AProgress = {});
};
