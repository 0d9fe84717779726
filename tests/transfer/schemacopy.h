#pragma once

// A schema and its copy under another owner compared as text: the objects of the kinds the
// export dumps carry (with their columns, keys, indexes, sequences, code, views, comments,
// storage, partitions, clusters, synonyms, database links, materialized views, libraries and
// Java sources) and every row of every table, the owner's name put as OWNER.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

namespace schemacopy {

// The rows of a query, columns joined with "|".
using RowsOf = std::function<QStringList(const QString& sql)>;

// Materialized view logs, the recycle bin and index-organized overflow segments are not among
// the kinds compared; a materialized view's container table is compared as its view.
inline const char* const kObjectQueries[] = {
    "SELECT OBJECT_TYPE, CASE WHEN OBJECT_NAME LIKE 'SYS_C%' THEN 'SYS_C' ELSE OBJECT_NAME END, STATUS FROM "
    "ALL_OBJECTS WHERE OWNER = :O AND OBJECT_TYPE IN ('TABLE', "
    "'VIEW', 'SEQUENCE', 'INDEX', 'PACKAGE', 'PACKAGE BODY', 'PROCEDURE', 'FUNCTION', 'TRIGGER', 'TYPE', "
    "'TYPE BODY', 'CLUSTER', 'SYNONYM', 'MATERIALIZED VIEW', 'LIBRARY', 'JAVA SOURCE', "
    "'JAVA CLASS') AND OBJECT_NAME NOT LIKE 'BIN$%' AND OBJECT_NAME NOT LIKE 'MLOG$%' AND OBJECT_NAME NOT "
    "LIKE 'SYS_IOT%' AND NOT (OBJECT_TYPE IN ('TABLE', 'INDEX') AND OBJECT_NAME IN (SELECT MVIEW_NAME FROM "
    "ALL_MVIEWS WHERE OWNER = :O)) "
    "AND OBJECT_NAME NOT IN (SELECT INDEX_NAME FROM ALL_INDEXES WHERE OWNER = :O AND INDEX_TYPE IN "
    "('LOB', 'IOT - TOP')) ORDER BY 1, 2",
    // Where tables, clusters and indexes are stored, and which cluster holds a table by which
    // columns.
    "SELECT TABLE_NAME, TABLESPACE_NAME, CLUSTER_NAME, PARTITIONED, IOT_TYPE, TEMPORARY FROM ALL_TABLES "
    "WHERE OWNER = :O AND TABLE_NAME NOT LIKE 'BIN$%' AND TABLE_NAME NOT LIKE 'MLOG$%' AND IOT_NAME IS NULL "
    "ORDER BY 1",
    "SELECT CLUSTER_NAME, CLUSTER_TYPE, KEY_SIZE, HASHKEYS, FUNCTION, TABLESPACE_NAME FROM ALL_CLUSTERS "
    "WHERE OWNER = :O ORDER BY 1",
    "SELECT CLUSTER_NAME, TABLE_NAME, CLU_COLUMN_NAME, TAB_COLUMN_NAME FROM DBA_CLU_COLUMNS WHERE OWNER = :O "
    "ORDER BY 1, 2, 3",
    "SELECT TABLE_NAME, CASE WHEN INDEX_NAME LIKE 'SYS_C%' THEN 'SYS_C' ELSE INDEX_NAME END, INDEX_TYPE, "
    "TABLESPACE_NAME, PARTITIONED FROM ALL_INDEXES WHERE OWNER = :O AND INDEX_TYPE NOT IN ('LOB', 'IOT - "
    "TOP') AND TABLE_NAME NOT LIKE 'BIN$%' AND TABLE_NAME NOT LIKE 'MLOG$%' ORDER BY 1, 2",
    "SELECT TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, DEF_SUBPARTITION_COUNT, "
    "DEF_TABLESPACE_NAME FROM ALL_PART_TABLES WHERE OWNER = :O ORDER BY 1",
    "SELECT TABLE_NAME, PARTITION_NAME, PARTITION_POSITION, HIGH_VALUE, TABLESPACE_NAME, SUBPARTITION_COUNT "
    "FROM ALL_TAB_PARTITIONS WHERE TABLE_OWNER = :O AND TABLE_NAME NOT LIKE 'BIN$%' ORDER BY 1, 3",
    "SELECT NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION FROM ALL_PART_KEY_COLUMNS WHERE OWNER = :O "
    "ORDER BY 1, 2, 4",
    "SELECT NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION FROM ALL_SUBPART_KEY_COLUMNS WHERE OWNER = :O "
    "ORDER BY 1, 2, 4",
    "SELECT INDEX_NAME, TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, LOCALITY, "
    "ALIGNMENT, DEF_TABLESPACE_NAME FROM ALL_PART_INDEXES WHERE OWNER = :O ORDER BY 1",
    "SELECT SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK FROM ALL_SYNONYMS WHERE OWNER = :O ORDER BY 1",
    "SELECT DB_LINK, USERNAME, HOST FROM DBA_DB_LINKS WHERE OWNER = :O ORDER BY 1",
    "SELECT MVIEW_NAME, QUERY, UPDATABLE, REFRESH_MODE, REFRESH_METHOD, REWRITE_ENABLED FROM ALL_MVIEWS "
    "WHERE OWNER = :O ORDER BY 1",
    "SELECT LIBRARY_NAME, FILE_SPEC, DYNAMIC, STATUS FROM ALL_LIBRARIES WHERE OWNER = :O ORDER BY 1",
    "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, "
    "DATA_DEFAULT, CHAR_USED FROM ALL_TAB_COLUMNS WHERE OWNER = :O AND TABLE_NAME IN (SELECT TABLE_NAME FROM "
    "ALL_TABLES WHERE OWNER = :O AND IOT_NAME IS NULL AND TABLE_NAME NOT LIKE 'BIN$%' AND TABLE_NAME NOT "
    "LIKE "
    "'MLOG$%') AND TABLE_NAME NOT IN (SELECT MVIEW_NAME FROM ALL_MVIEWS WHERE OWNER = :O) ORDER BY 1, 2",
    "SELECT TABLE_NAME, CASE WHEN CONSTRAINT_NAME LIKE 'SYS_C%' THEN 'SYS_C' ELSE CONSTRAINT_NAME END, "
    "CONSTRAINT_TYPE, SEARCH_CONDITION, DELETE_RULE, STATUS FROM ALL_CONSTRAINTS WHERE OWNER = :O AND "
    "TABLE_NAME "
    "NOT LIKE 'BIN$%' AND TABLE_NAME NOT LIKE 'MLOG$%' AND TABLE_NAME NOT IN (SELECT MVIEW_NAME FROM "
    "ALL_MVIEWS "
    "WHERE OWNER = :O) ORDER BY 1, 2, 3, 4",
    "SELECT C.TABLE_NAME, CASE WHEN C.INDEX_NAME LIKE 'SYS_C%' THEN 'SYS_C' ELSE C.INDEX_NAME END, "
    "C.COLUMN_NAME, C.COLUMN_POSITION, I.UNIQUENESS, I.INDEX_TYPE FROM "
    "ALL_IND_COLUMNS C, ALL_INDEXES I WHERE C.INDEX_OWNER = :O AND I.OWNER = C.INDEX_OWNER AND I.INDEX_NAME "
    "= "
    "C.INDEX_NAME AND I.INDEX_TYPE NOT IN ('LOB', 'CLUSTER', 'IOT - TOP') AND C.TABLE_NAME NOT LIKE 'BIN$%' "
    "AND C.TABLE_NAME NOT LIKE 'MLOG$%' AND C.TABLE_NAME NOT IN (SELECT MVIEW_NAME FROM ALL_MVIEWS WHERE "
    "OWNER = :O) "
    "ORDER BY 1, 2, 4",
    "SELECT SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, "
    "LAST_NUMBER "
    "FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = :O ORDER BY 1",
    "SELECT NAME, TYPE, LINE, TEXT FROM ALL_SOURCE WHERE OWNER = :O ORDER BY 1, 2, 3",
    "SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE OWNER = :O ORDER BY 1",
    "SELECT TABLE_NAME, TABLE_TYPE, COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :O AND COMMENTS IS NOT "
    "NULL AND TABLE_NAME NOT LIKE 'BIN$%' ORDER BY 1",
    "SELECT TABLE_NAME, PRIVILEGE, GRANTEE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = :O ORDER BY 1, 2, 3",
    "SELECT TABLE_NAME, COLUMN_NAME, COMMENTS FROM ALL_COL_COMMENTS WHERE OWNER = :O AND COMMENTS IS NOT "
    "NULL "
    "AND TABLE_NAME NOT LIKE 'BIN$%' ORDER BY 1, 2",
};

// The rows of every query above for the owner, each query's ended by "--"; the owner's name
// where it stands as a name of its own (not within TEASHOP_READER) put as OWNER.
inline QStringList Objects(const RowsOf& rows, const QString& owner)
{
    const QRegularExpression name(
        QStringLiteral("(?<![A-Za-z0-9_$#])%1(?![A-Za-z0-9_$#])").arg(QRegularExpression::escape(owner)));
    QStringList all;
    for (const char* sql : kObjectQueries) {
        QString text = QString::fromLatin1(sql);
        text.replace(QStringLiteral(":O"), QLatin1Char('\'') + owner + QLatin1Char('\''));
        for (QString row : rows(text))
            all << row.replace(name, QStringLiteral("OWNER"));
        all << QStringLiteral("--");
    }
    return all;
}

// Every row of every table of the owner that the dumps carry, sorted, each table's headed by
// its name and row count.
inline QStringList TableRows(const RowsOf& rows, const QString& owner)
{
    QStringList all;
    const QStringList tables =
        rows(QStringLiteral(
                 "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = '%1' AND IOT_NAME IS NULL AND TABLE_NAME "
                 "NOT LIKE 'BIN$%' AND TABLE_NAME NOT LIKE 'MLOG$%' AND TEMPORARY = 'N' AND TABLE_NAME NOT "
                 "IN (SELECT MVIEW_NAME FROM ALL_MVIEWS WHERE OWNER = '%1') ORDER BY 1")
                 .arg(owner));
    for (const QString& table : tables) {
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        QStringList found = rows(QStringLiteral("SELECT * FROM \"%1\".\"%2\"").arg(owner, quoted));
        found.sort();
        all << table + QStringLiteral(": ") + QString::number(found.size()) << found;
    }
    return all;
}

} // namespace schemacopy
