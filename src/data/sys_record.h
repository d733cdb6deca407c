#pragma once
// The last input of each of the three pages. Each user (login name and
// computer) has a row of their own in T_SYS_USER, so users of one database
// never overwrite each other's pages; row 1 of T_SYS holds what older
// versions kept for everybody, and a user without a row of their own starts
// from it.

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
    static constexpr const char* UserTableName = "T_SYS_USER";

    // The user whose inputs these are: the login name and the computer's
    // name of this process unless set otherwise.
    QString UserName;
    QString PCName;
    TSys();

    // Row 1 of T_SYS, then the user's own row over it when there is one.
    bool LoadFromDB(TAnyDB& ADB);
    // Inserts the row with ID 1 and commits; true when the row was written.
    bool DB_InsertDefaultRecord_ID_1(TAnyDB& ADB);
    // Writes the remembered input of page ANo (1 to 3) to the user's row
    // (made on the first save with all three inputs) and commits; false for
    // another page number or when the statement failed.
    bool SaveToDB_001_Sum_InputValuesText(TAnyDB& ADB, int ANo);

private:
    bool FHasUserRow = false;
};
