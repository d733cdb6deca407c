#pragma once
// "导入本机记录": asks, then copies the records of this computer's data.fdb
// into the shared database with a progress bar, and says what it did.

class QWidget;

class TImportLocalRecords_UI
{
public:
    static void Run(QWidget* AOwner);
};
