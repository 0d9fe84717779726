#pragma once

// The statements of the rollback segment editor: pure text, each statement followed by a
// line "/".

#include <QString>
#include <QStringList>

// A size as the editor's boxes hold it: the number as typed and the unit box's text.
struct TqzRollbackSize
{
    QString Text;
    QString Unit;
    bool Changed = false; // written again by an alter
};

struct TqzRollbackValues
{
    QString Name;
    bool Public = false;
    bool Online = false;
    bool OnlineChanged = false;
    QString Tablespace;
    TqzRollbackSize Initial;
    TqzRollbackSize Next;
    TqzRollbackSize Optimal;
    QString MinExtents;
    bool MinExtentsChanged = false;
    QString MaxExtents;
    bool MaxExtentsChanged = false;
};

// ALTER ROLLBACK SEGMENT … ONLINE or OFFLINE.
QString RollbackStatusStatement(const QString& name, bool online);
// CREATE [PUBLIC] ROLLBACK SEGMENT with its tablespace and storage clause as asked, then
// ONLINE when the box is ticked.
QStringList RollbackCreateLines(const TqzRollbackValues& values, bool tablespace, bool storage);
// The changed storage, online before it and offline after it; an emptied optimal size is
// written as OPTIMAL NULL.
QStringList RollbackAlterLines(const TqzRollbackValues& values);
