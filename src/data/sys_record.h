#pragma once
// The single row of T_SYS: the last input of each of the three pages.

#include "data/my_entity_info.h"

class TAnyDB;

class TEntity_Sys : public TMyEntityInfo
{
    Q_GADGET
    KITLET_ENTITY_META
    Q_PROPERTY(int ID MEMBER ID)
    Q_PROPERTY(QString Sum1_InputValuesText MEMBER Sum1_InputValuesText)
    Q_PROPERTY(QString Sum2_InputValuesText MEMBER Sum2_InputValuesText)
    Q_PROPERTY(QString Sum3_InputValuesText MEMBER Sum3_InputValuesText)
public:
    int ID = 0;
    QString Sum1_InputValuesText;
    QString Sum2_InputValuesText;
    QString Sum3_InputValuesText;
};

class TSys : public TEntity_Sys
{
public:
    static constexpr const char* TableName = "t_Sys";

    bool LoadFromDB(TAnyDB& ADB);
    // Inserts the row with ID 1 and commits; true when the row was written.
    bool DB_InsertDefaultRecord_ID_1(TAnyDB& ADB);
    // Writes the remembered input of page ANo (1 to 3) to row 1 and commits;
    // false for another page number or when the statement failed.
    bool SaveToDB_001_Sum_InputValuesText(TAnyDB& ADB, int ANo);
};
