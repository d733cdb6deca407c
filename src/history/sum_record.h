#pragma once
// One saved sum: a row of T_001_SUM. TEntity_SumRecord declares the members
// (their order is the column order of INSERT and UPDATE); TSumRecord adds the
// operations that store and load a record through AnyDB.

#include "data/my_entity_info.h"

#include <QDateTime>
#include <QString>

class TAnyDB;

class TEntity_SumRecord : public TMyEntityInfo
{
    Q_GADGET
    KITLET_ENTITY_META
    Q_PROPERTY(int SumID MEMBER SumID)
    Q_PROPERTY(int Kind MEMBER Kind)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString InputValuesText MEMBER InputValuesText)
    Q_PROPERTY(QString InputValuesDesc MEMBER InputValuesDesc)
    Q_PROPERTY(int NumberCount MEMBER NumberCount)
    Q_PROPERTY(double SumQty MEMBER SumQty)
    Q_PROPERTY(double SumValue MEMBER SumValue)
    Q_PROPERTY(QDateTime CreationDateTime MEMBER CreationDateTime)
    Q_PROPERTY(QString Remark MEMBER Remark)
    Q_PROPERTY(QString Creator MEMBER Creator)
public:
    TEntity_SumRecord();

    int SumID = 0; // 0: not stored yet
    int Kind = 0;  // 1 memo, 2 single-column grid, 3 money grid
    QString Title;
    QString InputValuesText;
    QString InputValuesDesc;
    int NumberCount = 0;
    double SumQty = 0;
    double SumValue = 0;
    QDateTime CreationDateTime;
    QString Remark;
    // "login@computer" of who saved it; empty for records of older versions.
    QString Creator;
};

class TSumRecord : public TEntity_SumRecord
{
public:
    static constexpr const char* TableName = "t_001_Sum";

    // Empties the result; Kind, Title, CreationDateTime and Remark stay.
    void Clear();
    // New row with a key from the sequence GEN_T_001_SUM_SUMID (MAX(SUMID) + 1
    // in a database without it); SumID gets the key (0 on failure). An
    // empty Creator becomes the user who runs the program.
    bool DB_Insert(TAnyDB& ADB);
    // Every member but SumID and Creator into the row SumID; true unless the
    // statement failed.
    bool DB_Update_All(TAnyDB& ADB);
    bool Load_ByID(TAnyDB& ADB, int ASumID);
    // The row of that kind with the highest key.
    bool Load_LastRecord(TAnyDB& ADB, int AKind);

    // The same on the program-wide AnyDB (false when there is none).
    bool DB_Insert();
    bool DB_Update_All();
    bool Load_ByID(int ASumID);
    bool Load_LastRecord(int AKind);
};
