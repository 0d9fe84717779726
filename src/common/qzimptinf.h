#pragma once

#include <QString>

#include <memory>

// The In-Memory settings of one object, partition or subpartition, carried between the
// storage frame and the In-Memory dialog.
struct GTIMPTInf
{
    bool bUsed = false;
    QString sComp;
    QString sPri;
    QString sDis;
    QString sDup;
    QString sSQL;
};

// What the storage frame keeps per partition row: the settings and whether the user changed
// them.
struct GTIMPTObjInf
{
    bool bChanged = false;
    GTIMPTInf tIMPTInf;
};

// A heap copy of the record for a grid cell to own.
inline std::unique_ptr<GTIMPTObjInf> NewIMPTObjInf(const GTIMPTObjInf& value)
{
    return std::make_unique<GTIMPTObjInf>(value);
}
