/*
 * Writes the In-Memory SQL for one snapshot of settings as a list of text lines.
 * BuildInMemorySource first gets the object-level clause from GetInMemoryClause, then picks one of
 * three paths: column settings, column settings just switched off, or the object clause alone. For
 * an existing table or materialized view the clause already starts with its ALTER line, so it can
 * be repeated in front of each column statement. The snapshot is only read, and results are
 * appended to the caller's list.
 */
#include "inmemorysql.h"

#include "common/qzsub.h"

namespace {

const QString kNotSpecified = QStringLiteral("未指定");

bool isPartition(TObjectType type)
{
    return type == TObjectType::PARTITION || type == TObjectType::SUBPARTITION;
}

QString alterLine(const TImSourceState& s)
{
    switch (s.ObjType) {
    case TObjectType::TABLE:
        return QStringLiteral("ALTER TABLE ") + QuoteIdentifier(s.sSchema) + QLatin1Char('.') +
               QuoteIdentifier(s.sObjName);
    case TObjectType::MVIEW:
        return QStringLiteral("ALTER MATERIALIZED VIEW ") + QuoteIdentifier(s.sSchema) + QLatin1Char('.') +
               QuoteIdentifier(s.sObjName);
    case TObjectType::TABLESPACE:
        return QStringLiteral("ALTER TABLESPACE ") + QuoteIdentifier(s.sObjName);
    default:
        return QString();
    }
}

// The line of one column row, empty when the row writes none.
QString columnLine(const TImColumnSetting& row)
{
    const QString name = QLatin1Char('(') + QuoteIdentifier(row.sName) + QLatin1Char(')');
    if (row.sUse.isEmpty())
        return QStringLiteral("NO INMEMORY") + name;
    // The object-level clause already covers such a column, so the caller skips the empty line.
    if (row.sComp == QLatin1String("DEFAULT"))
        return QString();
    if (row.sComp == QLatin1String("NO MEMCOMPRESS"))
        return QStringLiteral("INMEMORY NO MEMCOMPRESS") + name;
    return QStringLiteral("INMEMORY MEMCOMPRESS ") + row.sComp + name;
}

// When this is false the column rows are ignored and only object-level SQL is written. Without
// force, an existing object needs a changed grid.
bool columnMode(const TImSourceState& s)
{
    if (!s.bTblUse || !s.bColUse)
        return false;
    if (s.bForce)
        return s.ObjType == TObjectType::TABLE || (s.ObjType == TObjectType::MVIEW && !s.bDropCreate);
    return s.bNewObj || s.bGridChanged;
}

} // namespace

QStringList GetInMemoryClause(const TImSourceState& s)
{
    // A forced write of an object outside the store gives nothing, whereas an unforced change to
    // that state gives NO INMEMORY.
    if ((!s.bChanged && !s.bForce) || (s.bForce && !s.bTblUse))
        return {};
    QStringList lines;
    // A partition gets an empty first line in place of ALTER.
    if (!s.bNewObj)
        lines << (isPartition(s.ObjType) ? QString() : alterLine(s));
    const bool tablespace = s.ObjType == TObjectType::TABLESPACE;
    if (!s.bTblUse) {
        lines << (tablespace ? QStringLiteral("DEFAULT NO INMEMORY") : QStringLiteral("NO INMEMORY"));
        return lines;
    }
    lines << (tablespace ? QStringLiteral("DEFAULT INMEMORY") : QStringLiteral("INMEMORY"));
    if (s.sComp != kNotSpecified)
        lines << (s.sComp == QLatin1String("NO MEMCOMPRESS") ? s.sComp
                                                             : QStringLiteral("MEMCOMPRESS ") + s.sComp);
    if (s.sPri != kNotSpecified)
        lines << QStringLiteral("PRIORITY ") + s.sPri;
    if (s.sDis != kNotSpecified)
        lines << QStringLiteral("DISTRIBUTE ") + s.sDis;
    if (s.sDup != kNotSpecified)
        lines << s.sDup;
    return lines;
}

void BuildInMemorySource(const TImSourceState& s, QStringList& lines)
{
    const QStringList clause = GetInMemoryClause(s);
    const QString slash = QStringLiteral("/");
    if (columnMode(s)) {
        if (s.bNewObj)
            lines << clause;
        bool added = false;
        for (const TImColumnSetting& row : s.Columns) {
            if (row.sComp == kNotSpecified || !(s.bForce || s.bNewObj || row.bChanged))
                continue;
            const QString line = columnLine(row);
            if (line.isEmpty())
                continue;
            if (s.bNewObj) {
                lines << line;
            } else {
                // Each column of an existing object becomes a complete statement: ALTER and object
                // clause, column line, slash.
                lines << clause << line << slash;
            }
            // Reached only after a line was written, so rows set to DEFAULT do not count.
            added = true;
        }
        if (!s.bNewObj && s.bTblUse && s.bTableChoicesChanged && !added)
            lines << clause;
        return;
    }
    if (s.bTblUse && !s.bColUse && s.bColUseChanged) {
        if (s.ObjType == TObjectType::TABLE || s.ObjType == TObjectType::MVIEW)
            lines << alterLine(s);
        // NO INMEMORY comes first, so the object leaves the store before the clause puts it back
        // with table-level choices.
        lines << QStringLiteral("NO INMEMORY") << slash << clause;
        return;
    }
    if (!clause.isEmpty()) {
        lines << clause;
        // New objects and partitions get no slash, since their lines are clauses inside a larger
        // statement.
        if (!s.bNewObj && !isPartition(s.ObjType))
            lines << slash;
    }
}
