/*
 * Builds the SQL text of dictionary queries that list Oracle objects, either from ALL_OBJECTS or
 * from the view that belongs to one object type. Each public query function takes a ListQuery,
 * picks views and columns by its version numbers and dbaMode, and splices in ownerCondition and
 * name as they stand. Those two fields must therefore already be valid SQL, and QuotedPattern()
 * turns a raw pattern into such a name. Nothing is executed here and no state is kept, so equal
 * input gives equal text. Spacing and line ends are part of the result.
 */
#include "objectlistqueries.h"

#include <QStringList>

namespace dbtest {

namespace {

// Separates the lines of a query that has several. It is part of the text, so a plain line feed
// would give a different string.
const QString crlf = QStringLiteral("\r\n");

// Gives the select-list item for the object's name, with its trailing comma and space, so the
// caller can append the next column directly. The alias includes its dot, as in "A.", or is empty
// for a query without aliases.
QString objectName(const ListQuery& q, const QString& alias)
{
    // Below 8.0 the plain name is used, and SUBOBJECT_NAME does not appear in the text at all.
    if (q.dbVer < 80000)
        return alias + QStringLiteral("OBJECT_NAME, ");
    // A partition P1 of SALES is listed as SALES.P1. DECODE yields NULL when there is no
    // subobject, and Oracle's || treats NULL as empty, so other objects keep their bare name
    // without a trailing dot.
    return QStringLiteral("%1OBJECT_NAME || DECODE(%1SUBOBJECT_NAME , NULL, NULL, '.' || %1SUBOBJECT_NAME) "
                          "OBJECT_NAME, ")
        .arg(alias);
}

// Gives the expression for the last change, which is the later of LAST_DDL_TIME and the TIMESTAMP
// column. The alias follows the same rule as in objectName().
QString updated(const QString& a)
{
    // TIMESTAMP is text and can be all zeros, which TO_DATE would reject. DECODE replaces that
    // value with LAST_DDL_TIME written in the same format, so GREATEST then compares two equal
    // dates. One arg() call fills all the %1 places.
    return QStringLiteral(
               "GREATEST(%1LAST_DDL_TIME, TO_DATE(DECODE(%1TIMESTAMP, '0000-00-00:00:00:00', "
               "TO_CHAR(%1LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), %1TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss'))")
        .arg(a);
}

} // namespace

// Turns a raw pattern into an SQL string literal. O'B% becomes 'O''B%', and an empty pattern
// becomes ''. The wildcards % and _ are left alone, so they still work in LIKE.
QString QuotedPattern(const QString& pattern)
{
    QString s = pattern;
    // Quotes are doubled before the outer pair is added, otherwise the delimiters would be doubled
    // too.
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Lists objects of all types in one result by joining four selects with UNION ALL: ALL_OBJECTS,
// database links, refresh groups and constraints. Each select must give nine columns in the same
// order: type, name, owner, type, status, created, changed, comment and table name. A column added
// to one has to be added to all four, with a filler where it has no meaning.
QString GenericAllTypes(const ListQuery& q)
{
    const QString& oc = q.ownerCondition;
    QStringList lines;
    // The left join keeps objects that have no row in ALL_TAB_COMMENTS, such as procedures. The
    // last condition then drops tables without such a row, since for them B.OWNER is NULL.
    lines << QStringLiteral("SELECT A.OBJECT_TYPE, ") + objectName(q, QStringLiteral("A.")) +
                 QStringLiteral("A.OWNER, A.OBJECT_TYPE, DECODE(A.STATUS, 'INVALID', '*', ' ') STATUS, ") +
                 QStringLiteral("A.CREATED, ") + updated(QStringLiteral("A.")) + QStringLiteral(" ") +
                 QStringLiteral(" , COALESCE(B.COMMENTS, '') ") + QStringLiteral(" , '' ") +
                 QStringLiteral("FROM ALL_OBJECTS A LEFT JOIN ALL_TAB_COMMENTS B ON A.OWNER = B.OWNER AND "
                                "A.OBJECT_NAME = B.TABLE_NAME ") +
                 QStringLiteral("WHERE A.OWNER ") + oc + QStringLiteral(" AND A.OBJECT_NAME LIKE ") + q.name +
                 QStringLiteral(" ") +
                 QStringLiteral("AND (A.OBJECT_TYPE NOT LIKE 'TABLE' OR B.OWNER IS NOT NULL)");
    // Recycle bin views exist from Oracle 10 on, so an older server must not see this filter. It
    // removes dropped objects by id and by name, and removes partitions and subpartitions through
    // the name of their dropped table. Inside the subselects A and B are new aliases that hide the
    // outer ones.
    if (q.dbVer >= 100000) {
        // DBA_RECYCLEBIN covers all owners, so its partition subselects repeat the owner
        // condition. USER_RECYCLEBIN has no OWNER column, so the other branch goes without it.
        if (q.dbaMode)
            lines
                << QStringLiteral(
                       "AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) AND A.OBJECT_NAME "
                       "NOT IN (SELECT OBJECT_NAME FROM DBA_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE "
                       "PARTITION' AND A.OBJECT_TYPE <> 'TABLE SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE "
                       "PARTITION' AND A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_PARTITIONS A, "
                       "DBA_RECYCLEBIN B WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER ") +
                       oc + QStringLiteral(")) OR ") +
                       QStringLiteral("(A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND A.OBJECT_NAME NOT IN ") +
                       QStringLiteral(
                           "(SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, DBA_RECYCLEBIN B ") +
                       QStringLiteral("WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER ") + oc +
                       QStringLiteral("))") + QStringLiteral(")");
        else
            lines << QStringLiteral(
                "AND (A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND A.OBJECT_NAME NOT IN "
                "(SELECT OBJECT_NAME FROM USER_RECYCLEBIN)) AND ((A.OBJECT_TYPE <> 'TABLE PARTITION' AND "
                "A.OBJECT_TYPE <> 'TABLE SUBPARTITION') OR (A.OBJECT_TYPE = 'TABLE PARTITION' AND "
                "A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_PARTITIONS A, USER_RECYCLEBIN B "
                "WHERE  A.TABLE_NAME = B.OBJECT_NAME )) OR (A.OBJECT_TYPE = 'TABLE SUBPARTITION' AND "
                "A.OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, USER_RECYCLEBIN B "
                "WHERE  A.TABLE_NAME = B.OBJECT_NAME )))");
    }
    lines << QStringLiteral("UNION ALL");
    // LIKE is followed directly by the name here and in many places below. That is valid SQL
    // because the name starts with a quote, as in LIKE'%', so name must not be a bare word.
    lines << QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', CREATED, CREATED "
                            " , ''  , '' FROM ") +
                 (q.dbaMode ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS")) +
                 QStringLiteral(" WHERE OWNER ") + oc + QStringLiteral(" AND DB_LINK LIKE") + q.name;
    lines << QStringLiteral("UNION ALL");
    // A refresh group has no creation date, so NEXT_DATE fills both date columns.
    lines << QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, "
                            "NEXT_DATE  , ''  , '' FROM ALL_REFRESH WHERE ROWNER ") +
                 oc + QStringLiteral(" AND RNAME LIKE") + q.name;
    lines << QStringLiteral("UNION ALL");
    // ALL_TABLES has the DROPPED column from Oracle 10 on. The newer form joins it to leave out
    // constraints of tables in the recycle bin, while the older one reads ALL_CONSTRAINTS alone.
    if (q.dbVer < 100000)
        lines << QStringLiteral("SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', '  ', NULL, "
                                "NULL, '  ', TABLE_NAME FROM ALL_CONSTRAINTS WHERE OWNER ") +
                     oc + QStringLiteral(" AND CONSTRAINT_NAME LIKE") + q.name;
    else
        lines << QStringLiteral(
                     "SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', '  ', NULL, NULL, '  ', "
                     "C.TABLE_NAME FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER ") +
                     oc + QStringLiteral(" AND C.CONSTRAINT_NAME LIKE") + q.name + QStringLiteral(" ") +
                     QStringLiteral(
                         "AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'");
    return lines.join(crlf);
}

// Lists the objects of one type together with their comment. The inner join means that an object
// without a row in ALL_TAB_COMMENTS is not listed, unlike in GenericAllTypes().
QString GenericTableOrView(const ListQuery& q, const QString& type)
{
    QStringList lines;
    lines << QStringLiteral("SELECT B.OBJECT_TYPE, ") + objectName(q, QStringLiteral("B.")) +
                 QStringLiteral("B.OWNER, B.OBJECT_TYPE, DECODE(B.STATUS, 'INVALID', '*', ' ') STATUS, ") +
                 QStringLiteral("B.CREATED, ") + updated(QStringLiteral("B.")) +
                 QStringLiteral(", C.COMMENTS ") +
                 QStringLiteral("FROM ALL_OBJECTS B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND "
                                "B.OBJECT_NAME = C.TABLE_NAME ") +
                 QStringLiteral("AND B.OWNER ") + q.ownerCondition +
                 QStringLiteral(" AND B.OBJECT_TYPE LIKE ") + QuotedPattern(type) +
                 QStringLiteral(" AND B.OBJECT_NAME LIKE") + q.name;
    // Here the recycle bin is matched by object id alone, with no test on the name.
    if (q.dbVer >= 100000)
        lines << (q.dbaMode
                      ? QStringLiteral("AND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                      : QStringLiteral("AND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)"));
    return lines.join(crlf);
}

// Lists indexes or triggers from ALL_OBJECTS without an alias, so the helpers get an empty prefix.
// The select list is spread over two lines, and the recycle bin filter adds a further one from
// version 10 on.
QString GenericIndexOrTrigger(const ListQuery& q, const QString& type)
{
    QStringList lines;
    lines << QStringLiteral("SELECT OBJECT_TYPE, ") + objectName(q, QString());
    // Indexes get an extra '0' column before STATUS, which shifts each later column by one. A
    // reader of the result must know which type was asked for.
    lines << (type == QLatin1String("INDEX")
                  ? QStringLiteral("OWNER, OBJECT_TYPE, '0', DECODE(STATUS, 'INVALID', '*', ' ') STATUS, ")
                  : QStringLiteral("OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, "));
    lines << QStringLiteral("CREATED, ") + updated(QString()) +
                 QStringLiteral(", ' ' FROM ALL_OBJECTS WHERE OWNER ") + q.ownerCondition +
                 QStringLiteral(" AND OBJECT_TYPE LIKE ") + QuotedPattern(type) +
                 QStringLiteral(" AND OBJECT_NAME LIKE") + q.name;
    // Dropped objects are excluded by id and also by name, in the bin that dbaMode selects.
    if (q.dbVer >= 100000)
        lines << (q.dbaMode
                      ? QStringLiteral("AND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) AND "
                                       "OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM DBA_RECYCLEBIN))")
                      : QStringLiteral("AND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND "
                                       "OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM USER_RECYCLEBIN))"));
    return lines.join(crlf);
}

// Builds a single line with neither a comment column nor a recycle bin filter, whatever the
// version.
QString GenericOther(const ListQuery& q, const QString& type)
{
    return QStringLiteral("SELECT OBJECT_TYPE, ") + objectName(q, QString()) +
           QStringLiteral("OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, ") +
           QStringLiteral("CREATED, ") + updated(QString()) + QStringLiteral(" ") +
           QStringLiteral("FROM ALL_OBJECTS ") + QStringLiteral("WHERE OWNER ") + q.ownerCondition +
           QStringLiteral(" AND OBJECT_TYPE LIKE ") + QuotedPattern(type) +
           QStringLiteral(" AND OBJECT_NAME LIKE") + q.name;
}

// Chooses the query by exact, case-sensitive comparison of type. An unknown type is not rejected
// but gets the CONSTRAINT query at the end. The fragmentation flag matters for INDEX alone, and
// there from version 9 on.
QString TypeSpecific(const ListQuery& q, const QString& type, bool fragmentation)
{
    const QString& oc = q.ownerCondition;
    const QString& n = q.name;
    if (type == QLatin1String("TABLE")) {
        QString text =
            QStringLiteral(
                "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, "
                "B.NUM_ROWS, B.AVG_ROW_LEN, B.BACKED_UP, %1, C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS "
                "C WHERE B.OWNER = C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER ")
                .arg(q.dbVerEx < 12010002 ? QStringLiteral("'' AS INMEMORY") : QStringLiteral("B.INMEMORY")) +
            oc + QStringLiteral(" AND B.TABLE_NAME LIKE") + n;
        if (q.dbVer >= 100000)
            text += crlf + QStringLiteral("AND B.DROPPED <> 'YES'");
        return text;
    }
    if (type == QLatin1String("INDEX")) {
        // Before version 9 the query has no usage columns and no join, and so fewer columns than
        // the later form.
        if (q.dbVer < 90000)
            return QStringLiteral("SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', TABLE_NAME, '0', TABLE_OWNER, "
                                  "TABLE_TYPE, TABLESPACE_NAME, STATUS FROM ALL_INDEXES WHERE OWNER ") +
                   oc + QStringLiteral(" AND INDEX_NAME LIKE") + n;
        // Index usage is read from USER_OBJECT_USAGE from 12.1 on and from V$OBJECT_USAGE before
        // that.
        const QString usage =
            q.dbVer >= 120100 ? QStringLiteral("USER_OBJECT_USAGE") : QStringLiteral("V$OBJECT_USAGE");
        // The two forms select the same columns and differ only in blanks, around '0' and before
        // NVL. Merging them would change one of the texts.
        const QString head =
            fragmentation
                ? QStringLiteral(
                      "SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0' , A.TABLE_OWNER, "
                      "A.TABLE_TYPE, A.TABLESPACE_NAME, NVL(B.MONITORING, '(NULL)'), ")
                : QStringLiteral(
                      "SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0', A.TABLE_OWNER, "
                      "A.TABLE_TYPE, A.TABLESPACE_NAME,  NVL(B.MONITORING, '(NULL)'), ");
        // The outer join keeps indexes that are not monitored, and NVL shows '(NULL)' in their
        // usage columns.
        return head +
               QStringLiteral("NVL(B.START_MONITORING, '(NULL)'), NVL(B.END_MONITORING, '(NULL)'), "
                              "NVL(B.USED, '(NULL)'), A.STATUS FROM ALL_INDEXES A LEFT OUTER JOIN ") +
               usage +
               QStringLiteral(
                   " B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME WHERE A.OWNER ") +
               oc + QStringLiteral(" AND A.INDEX_NAME LIKE") + n;
    }
    if (type == QLatin1String("TRIGGER"))
        return QStringLiteral(
                   "SELECT 'TRIGGER', TRIGGER_NAME, OWNER, 'TRIGGER', TRIGGER_TYPE, TRIGGERING_EVENT, "
                   "TABLE_NAME, TABLE_OWNER, STATUS FROM ALL_TRIGGERS WHERE OWNER ") +
               oc + QStringLiteral(" AND TRIGGER_NAME LIKE") + n;
    if (type == QLatin1String("SEQUENCE"))
        return QStringLiteral("SELECT 'SEQUENCE', SEQUENCE_NAME, SEQUENCE_OWNER, 'SEQUENCE', LAST_NUMBER, "
                              "MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE FROM "
                              "ALL_SEQUENCES WHERE SEQUENCE_OWNER ") +
               oc + QStringLiteral(" AND SEQUENCE_NAME LIKE") + n;
    if (type == QLatin1String("CLUSTER"))
        return QStringLiteral("SELECT 'CLUSTER', CLUSTER_NAME, OWNER, 'CLUSTER', CLUSTER_TYPE, "
                              "TABLESPACE_NAME, PCT_FREE, PCT_USED FROM ALL_CLUSTERS WHERE OWNER ") +
               oc + QStringLiteral(" AND CLUSTER_NAME LIKE") + n;
    if (type == QLatin1String("SYNONYM"))
        return QStringLiteral("SELECT 'SYNONYM', SYNONYM_NAME, OWNER, 'SYNONYM', TABLE_NAME, TABLE_OWNER, "
                              "DB_LINK FROM %1 WHERE OWNER ")
                   .arg(q.dbaMode ? QStringLiteral("DBA_SYNONYMS") : QStringLiteral("ALL_SYNONYMS")) +
               oc + QStringLiteral(" AND SYNONYM_NAME LIKE") + n;
    // INMEMORY is not read from ALL_MVIEWS but from the table of the same name, joined from the
    // left so that a view without such a table stays listed. Older servers get an empty column in
    // the same place.
    if (type == QLatin1String("MATERIALIZED VIEW")) {
        if (q.dbVerEx < 12010002)
            return QStringLiteral("SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER, 'MATERIALIZED VIEW', "
                                  "UPDATABLE, REFRESH_MODE, REFRESH_METHOD, '' AS INMEMORY, "
                                  "LAST_REFRESH_DATE FROM ALL_MVIEWS WHERE OWNER ") +
                   oc + QStringLiteral(" AND MVIEW_NAME LIKE") + n;
        return QStringLiteral(
                   "SELECT 'MATERIALIZED VIEW', A.MVIEW_NAME, A.OWNER, 'MATERIALIZED VIEW', A.UPDATABLE, "
                   "A.REFRESH_MODE, A.REFRESH_METHOD, B.INMEMORY, A.LAST_REFRESH_DATE FROM ALL_MVIEWS A LEFT "
                   "JOIN ALL_TABLES B ON A.OWNER = B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME WHERE A.OWNER ") +
               oc + QStringLiteral(" AND A.MVIEW_NAME LIKE") + n;
    }
    // Without DBA mode this reads the USER_ view, where links and synonyms fall back to an ALL_
    // view. The name pattern applies to the master table, not to the log table.
    if (type == QLatin1String("MATERIALIZED VIEW LOG"))
        return QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED VIEW LOG', "
                              "LOG_TABLE FROM %1 WHERE LOG_OWNER ")
                   .arg(q.dbaMode ? QStringLiteral("DBA_MVIEW_LOGS") : QStringLiteral("USER_MVIEW_LOGS")) +
               oc + QStringLiteral(" AND MASTER LIKE") + n;
    if (type == QLatin1String("REFRESH GROUP"))
        return QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', NEXT_DATE, INTERVAL "
                              "FROM ALL_REFRESH WHERE ROWNER ") +
               oc + QStringLiteral(" AND RNAME LIKE") + n;
    if (type == QLatin1String("DATABASE LINK"))
        return QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', USERNAME, HOST, "
                              "CREATED FROM %1 WHERE OWNER ")
                   .arg(q.dbaMode ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS")) +
               oc + QStringLiteral(" AND DB_LINK LIKE") + n;
    // CONSTRAINT
    if (q.dbVer < 100000)
        return QStringLiteral("SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', CONSTRAINT_TYPE, "
                              "TABLE_NAME, STATUS FROM ALL_CONSTRAINTS WHERE OWNER ") +
               oc + QStringLiteral(" AND CONSTRAINT_NAME LIKE") + n;
    // As in GenericAllTypes(), the join to ALL_TABLES drops constraints whose table is in the
    // recycle bin.
    return QStringLiteral("SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', C.CONSTRAINT_TYPE, "
                          "C.TABLE_NAME, C.STATUS FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER ") +
           oc + QStringLiteral(" AND C.CONSTRAINT_NAME LIKE") + n + QStringLiteral(" ") +
           QStringLiteral("AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'");
}

} // namespace dbtest
