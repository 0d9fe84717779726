// Column rows and constraint nodes as the table editor's grid and panel hold them, for the
// tests of its statement builders.
#pragma once

#include "editors/table/tableloader.h"
#include "editors/table/tablemodel.h"

#include <QList>
#include <QString>
#include <QStringList>

inline TTableColumnRow Col(const QString& name, const QString& type, const QString& size = QString(),
                           bool notNull = false, const QString& def = QString(),
                           const QString& comment = QString(), int pos = 0)
{
    TTableColumnRow row;
    row.cells = {name, type, size, notNull ? QStringLiteral("1") : QString(), def, comment};
    row.loadedPos = pos;
    return row;
}

// The cells of the rows, as the loader's snapshot of them.
inline QList<QStringList> Loaded(const QList<TTableColumnRow>& rows)
{
    QList<QStringList> loaded;
    for (const TTableColumnRow& row : rows)
        loaded << row.cells;
    return loaded;
}

inline TTableConstNode ConstraintNode(const QString& name, const QString& type, const QString& def,
                                      const QString& status = QStringLiteral("ENABLED"))
{
    return TTableConstNode{name, TableImage::Constraint, {type, def, status}};
}

// The storage of a CLOB column DOC with every clause set.
inline TTableLobStorage DocLobStorage()
{
    TTableLobStorage lob;
    lob.column = QStringLiteral("DOC");
    lob.segment = QStringLiteral("SYS_LOB0001");
    lob.tablespace = QStringLiteral("USERS");
    lob.inRow = QStringLiteral("YES");
    lob.chunk = QStringLiteral("8192");
    lob.cache = QStringLiteral("CACHEREADS");
    lob.logging = QStringLiteral("NO");
    lob.initial = QStringLiteral("64");
    lob.maxExtents = QStringLiteral("2147483645");
    lob.index = QStringLiteral("SYS_IL0001");
    return lob;
}
