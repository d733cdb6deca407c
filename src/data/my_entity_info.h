#pragma once
// The base of the program's entity classes: the mapping of entity_info.h plus
// loading one record through the data layer.

#include "data/entity_info.h"

class TAnyDB;

class TMyEntityInfo : public TArkBaseEntityInfo
{
    Q_GADGET
public:
    const QMetaObject* GetMetaObject() const override { return &staticMetaObject; }

    bool LoadSingleRecord_ByID(TAnyDB& ADB, const QString& ASql, const QString& AKeyFieldName,
                               int AKeyID);
    bool LoadSingleRecord_ByNo(TAnyDB& ADB, const QString& ASql, const QString& AKeyFieldName,
                               const QString& AKeyNo);
};
