#pragma once

// The statements of the materialized view editor: pure text from the definition and from
// the clauses the storage and In-Memory frames wrote, one clause a line, each statement
// followed by a line "/".

#include "editors/schema/mviewmodel.h"

#include <QStringList>

// What the texts depend on beyond the definition.
struct TqzMViewTextFormat
{
    int DBVerEx = 0;
    QString DateFormat = QStringLiteral("yyyy/MM/dd"); // the display format of dates
    QString TimeOracle = QStringLiteral("hh24:mi:ss"); // Oracle's form of the time format
};

// A refresh method, mode or FOR UPDATE cannot be altered, nor can the query.
bool MViewNeedsCreate(const TqzMViewDef& loaded, const TqzMViewDef& edited);

// "START WITH" and the start: an expression with SYSDATE as typed, a date alone or a date
// with time through TO_DATE in the display format; a trailing blank.
QString MViewStartText(const QString& start, const TqzMViewTextFormat& format);

// CREATE MATERIALIZED VIEW: the head with `qualifiedName`, the In-Memory and storage
// clauses as given, the refresh line, the schedule, FOR UPDATE, query computation, AS and
// the query.
QStringList MViewCreateLines(const TqzMViewDef& def, const QString& qualifiedName,
                             const QStringList& inMemory, const QStringList& storage,
                             const TqzMViewTextFormat& format);

// How a change of the compression of the container table is moved.
enum class TMViewCompressMove { None, Compress, NoCompress };

// ALTER MATERIALIZED VIEW with the storage clauses given, the restated refresh mode, the
// schedule of an ON DEMAND view (NEXT NULL for an emptied next date) and query computation;
// a NOCOMPRESS move goes before it and a COMPRESS move after it. Nothing without a clause.
QStringList MViewAlterLines(const TqzMViewDef& def, const QStringList& storageAlter, TMViewCompressMove move,
                            const QString& schema, const QString& name, const TqzMViewTextFormat& format);

QStringList MViewDropLines(const QString& schema, const QString& name);

// The block that refreshes the view on the server, the way it is stored to be refreshed.
QString MViewRefreshBlock(const QString& schema, const QString& name);
