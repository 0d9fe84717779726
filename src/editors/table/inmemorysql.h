#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The SQL of the In-Memory settings frame, built from a snapshot of its controls: the
// object-level clause and the statements or CREATE clauses for the column settings. Kept
// apart from the frame so every combination can be checked as text.

enum class TObjectType { NONE, TABLE, COLUMN, TABLESPACE, MVIEW, PARTITION, SUBPARTITION };

// One row of the frame's column grid.
struct TImColumnSetting
{
    QString sUse; // "1" when the column is in the store
    QString sName;
    QString sComp;         // a compression text, "NO INMEMORY", "DEFAULT" or "未指定"
    bool bChanged = false; // differs from the saved row
};

struct TImSourceState
{
    TObjectType ObjType = TObjectType::NONE;
    bool bNewObj = false;
    bool bForce = false;
    bool bDropCreate = false;
    QString sSchema;
    QString sObjName;

    bool bTblUse = false;
    bool bColUse = false;
    bool bColUseChanged = false;
    bool bChanged = false; // any In-Memory control differs from its saved state

    QString sComp;
    QString sPri;
    QString sDis;
    QString sDup;
    bool bTableChoicesChanged = false; // one of the four object-level choices changed

    QList<TImColumnSetting> Columns;
    bool bGridChanged = false;
};

// The ALTER line (for an existing object) and the object-level clauses, one line each; empty
// when nothing is to be written.
QStringList GetInMemoryClause(const TImSourceState& state);
// Appends the frame's SQL: CREATE clauses for a new object, statements separated by "/" lines
// for an existing one, the clause lines of a partition.
void BuildInMemorySource(const TImSourceState& state, QStringList& lines);
