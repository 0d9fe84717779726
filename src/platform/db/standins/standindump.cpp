#include "platform/db/standins/standindump.h"

#include "platform/db/standins/standindictionary.h"
#include "platform/db/standins/standindumpvalues.h"
#include "platform/db/standins/standinparams.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qznlslang.h"
#include "platform/db/sample/ddl/sampleownerddl.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"
#include "sqltext/lexer/sqllexer.h"
#include "sqltext/lexer/sqlsecrets.h"

#include <QDateTime>
#include <QIODevice>
#include <QSet>
#include <QVarLengthArray>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Row = std::vector<QVariant>;
using namespace dumpformat;

constexpr qsizetype kFlushBytes = 1 << 20;

QString Text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// ---- the DDL of an owner's objects -------------------------------------------------------------

QString ColumnType(const Row& c)
{
    const QString type = Text(c[1]);
    const QString length = Text(c[2]);
    const QString precision = Text(c[3]);
    const QString scale = Text(c[4]);
    const QString charLength = Text(c[7]);
    const bool charUsed = Text(c[8]) == QLatin1String("C");
    if (type == QLatin1String("VARCHAR2") || type == QLatin1String("CHAR"))
        return type +
               (charUsed ? QStringLiteral("(%1 CHAR)").arg(charLength) : QStringLiteral("(%1)").arg(length));
    if (type == QLatin1String("NVARCHAR2") || type == QLatin1String("NCHAR"))
        return type + QStringLiteral("(%1)").arg(charLength.isEmpty() ? length : charLength);
    if (type == QLatin1String("RAW"))
        return type + QStringLiteral("(%1)").arg(length);
    if (type == QLatin1String("NUMBER")) {
        if (precision.isEmpty())
            return scale == QLatin1String("0") ? QStringLiteral("NUMBER(*,0)") : QStringLiteral("NUMBER");
        return scale.isEmpty() || scale == QLatin1String("0")
                   ? QStringLiteral("NUMBER(%1)").arg(precision)
                   : QStringLiteral("NUMBER(%1,%2)").arg(precision, scale);
    }
    if (type == QLatin1String("FLOAT"))
        return precision.isEmpty() ? type : QStringLiteral("FLOAT(%1)").arg(precision);
    return type;
}

QString ColumnList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << StandInQuoted(c);
    return quoted.join(QStringLiteral(", "));
}

// Whether a check condition is the column's NOT NULL.
QString NotNullColumn(const QString& condition)
{
    static const QString tail = QStringLiteral(" IS NOT NULL");
    const QString c = condition.trimmed();
    if (!c.endsWith(tail, Qt::CaseInsensitive))
        return {};
    QString column = c.left(c.size() - tail.size()).trimmed();
    if (column.startsWith(QLatin1Char('"')) && column.endsWith(QLatin1Char('"')) && column.size() >= 2)
        return column.mid(1, column.size() - 2);
    return column.toUpper();
}

struct DdlItem
{
    QString kind;
    QString sql;
};

struct TableDdl
{
    QString name;
    QString create;
    bool temporary = false;
    QList<DdlItem> after; // indexes, comments, grants
};

class OwnerDdl
{
public:
    OwnerDdl(TqzConnection& connection, const QString& owner)
        : m_c(connection)
        , m_owner(owner)
    {
    }

    // The tables (all, or those named) with their own DDL.
    QList<TableDdl> Tables(const QStringList& only, const TDumpExportOptions& o)
    {
        QSet<QString> skipped;
        for (const Row& r : StandInRows(
                 m_c, QStringLiteral("SELECT MVIEW_NAME FROM ALL_MVIEWS WHERE OWNER = :P1"), {m_owner}))
            skipped << Text(r[0]);
        const std::vector<Row> tables = StandInRows(
            m_c,
            QStringLiteral(
                "SELECT T.TABLE_NAME, T.TEMPORARY, T.DURATION, T.IOT_TYPE, T.TABLESPACE_NAME, T.CLUSTER_NAME "
                "FROM ALL_TABLES T, ALL_OBJECTS O "
                "WHERE T.OWNER = :P1 AND O.OWNER = T.OWNER AND O.OBJECT_NAME = T.TABLE_NAME "
                "AND O.OBJECT_TYPE = 'TABLE' AND T.IOT_NAME IS NULL ORDER BY O.OBJECT_ID"),
            {m_owner});
        QList<TableDdl> result;
        for (const Row& t : tables) {
            const QString name = Text(t[0]);
            // Materialized views, their logs and what the recycle bin holds are not tables of their own.
            if (skipped.contains(name) || name.startsWith(QLatin1String("MLOG$_")) ||
                name.startsWith(QLatin1String("BIN$")) || name.startsWith(QLatin1String("RUPD$_")))
                continue;
            if (!only.isEmpty() && !only.contains(name))
                continue;
            TableDdl table;
            table.name = name;
            table.temporary = Text(t[1]) == QLatin1String("Y");
            table.create = CreateTable(name, table.temporary, Text(t[2]), o.Constraints);
            if (Text(t[3]) == QLatin1String("IOT"))
                table.create += QStringLiteral(" ORGANIZATION INDEX");
            else if (!Text(t[5]).isEmpty())
                table.create += ClusterClause(name, Text(t[5]));
            else if (!Text(t[4]).isEmpty())
                table.create += TablespaceClause(Text(t[4]));
            else
                table.create += PartitionClause(name);
            if (o.Indexes)
                table.after += Indexes(name);
            table.after += Comments(name);
            if (o.Grants)
                table.after += Grants(name);
            result << table;
        }
        return result;
    }

    QList<DdlItem> ForeignKeys(const QStringList& tables)
    {
        QList<DdlItem> items;
        const std::vector<Row> keys = StandInRows(
            m_c,
            QStringLiteral(
                "SELECT C.CONSTRAINT_NAME, C.TABLE_NAME, C.R_OWNER, R.TABLE_NAME, C.DELETE_RULE, "
                "C.STATUS, C.R_CONSTRAINT_NAME FROM ALL_CONSTRAINTS C, ALL_CONSTRAINTS R "
                "WHERE C.OWNER = :P1 AND C.CONSTRAINT_TYPE = 'R' AND R.OWNER = C.R_OWNER "
                "AND R.CONSTRAINT_NAME = C.R_CONSTRAINT_NAME ORDER BY C.TABLE_NAME, C.CONSTRAINT_NAME"),
            {m_owner});
        for (const Row& k : keys) {
            const QString table = Text(k[1]);
            if (!tables.contains(table))
                continue;
            const QString rOwner = Text(k[2]);
            QString sql =
                QStringLiteral("ALTER TABLE %1 ADD%2 FOREIGN KEY (%3) REFERENCES %4%5 (%6)")
                    .arg(StandInQuoted(table), NameClause(Text(k[0])),
                         ColumnList(ConstraintColumns(m_owner, Text(k[0]))),
                         rOwner == m_owner ? QString() : StandInQuoted(rOwner) + QLatin1Char('.'),
                         StandInQuoted(Text(k[3])), ColumnList(ConstraintColumns(rOwner, Text(k[6]))));
            if (Text(k[4]) == QLatin1String("CASCADE"))
                sql += QStringLiteral(" ON DELETE CASCADE");
            else if (Text(k[4]) == QLatin1String("SET NULL"))
                sql += QStringLiteral(" ON DELETE SET NULL");
            if (Text(k[5]) == QLatin1String("DISABLED"))
                sql += QStringLiteral(" DISABLE");
            items << DdlItem{QStringLiteral("REF_CONSTRAINT"), sql};
        }
        return items;
    }

    // The sequences, with their grants when asked.
    QList<DdlItem> Sequences(bool grants)
    {
        QList<DdlItem> items;
        const std::vector<Row> rows = StandInRows(
            m_c,
            QStringLiteral("SELECT SEQUENCE_NAME, TO_CHAR(MIN_VALUE), TO_CHAR(MAX_VALUE), "
                           "TO_CHAR(INCREMENT_BY), CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, TO_CHAR(LAST_NUMBER) "
                           "FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = :P1 ORDER BY SEQUENCE_NAME"),
            {m_owner});
        for (const Row& s : rows) {
            const qlonglong cache = s[6].toLongLong();
            items << DdlItem{
                QStringLiteral("SEQUENCE"),
                QStringLiteral("CREATE SEQUENCE %1 MINVALUE %2 MAXVALUE %3 INCREMENT BY %4 "
                               "START WITH %5 %6 %7 %8")
                    .arg(StandInQuoted(Text(s[0])), Text(s[1]), Text(s[2]), Text(s[3]), Text(s[7]),
                         cache > 1 ? QStringLiteral("CACHE %1").arg(cache) : QStringLiteral("NOCACHE"),
                         Text(s[4]) == QLatin1String("Y") ? QStringLiteral("CYCLE")
                                                          : QStringLiteral("NOCYCLE"),
                         Text(s[5]) == QLatin1String("Y") ? QStringLiteral("ORDER")
                                                          : QStringLiteral("NOORDER"))};
            if (grants)
                items += Grants(Text(s[0]));
        }
        return items;
    }

    // Views (with their comments) and stored program units in the order they were made, each
    // with its grants when asked; object types first.
    QList<DdlItem> Code(bool typesOnly, bool grants)
    {
        QList<DdlItem> items;
        const std::vector<Row> objects = StandInRows(
            m_c,
            QStringLiteral(
                "SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :P1 AND OBJECT_TYPE "
                "IN ('VIEW', 'TYPE', 'TYPE BODY', 'PACKAGE', 'PACKAGE BODY', 'PROCEDURE', "
                "'FUNCTION', 'TRIGGER', 'JAVA SOURCE') ORDER BY OBJECT_ID"),
            {m_owner});
        for (const Row& o : objects) {
            const QString name = Text(o[0]);
            const QString type = Text(o[1]);
            if ((type == QLatin1String("TYPE")) != typesOnly)
                continue;
            if (type == QLatin1String("VIEW")) {
                const std::vector<Row> text = StandInRows(
                    m_c, QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :P1 AND VIEW_NAME = :P2"),
                    {m_owner, name});
                QString tail;
                for (const Row& k : StandInRows(
                         m_c,
                         QStringLiteral("SELECT CONSTRAINT_TYPE FROM ALL_CONSTRAINTS WHERE OWNER = :P1 "
                                        "AND TABLE_NAME = :P2 AND CONSTRAINT_TYPE IN ('O', 'V')"),
                         {m_owner, name}))
                    tail = Text(k[0]) == QLatin1String("O") ? QStringLiteral(" WITH READ ONLY")
                                                            : QStringLiteral(" WITH CHECK OPTION");
                if (text.empty())
                    continue;
                items << DdlItem{QStringLiteral("VIEW"),
                                 QStringLiteral("CREATE OR REPLACE FORCE VIEW %1 AS %2%3")
                                     .arg(StandInQuoted(name), Text(text[0][0]), tail)};
                items += Comments(name);
                if (grants)
                    items += Grants(name);
                continue;
            }
            const std::vector<Row> lines = StandInRows(
                m_c,
                QStringLiteral("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :P1 AND NAME = :P2 AND TYPE = :P3 "
                               "ORDER BY LINE"),
                {m_owner, name, type});
            QString source;
            for (const Row& l : lines)
                source += Text(l[0]);
            if (source.trimmed().isEmpty())
                continue;
            if (type == QLatin1String("JAVA SOURCE")) {
                items << DdlItem{QStringLiteral("JAVA_SOURCE"),
                                 QStringLiteral("CREATE OR REPLACE AND COMPILE JAVA SOURCE NAMED %1 AS\n%2")
                                     .arg(StandInQuoted(name), source)};
                if (grants)
                    items += Grants(name);
                continue;
            }
            items << DdlItem{typesOnly ? QStringLiteral("TYPE") : QStringLiteral("SOURCE"),
                             QStringLiteral("CREATE OR REPLACE ") + source};
            // A body's grants are those of its package or type.
            if (grants && !type.endsWith(QLatin1String(" BODY")))
                items += Grants(name);
        }
        return items;
    }

    // The clusters with their key columns and, for an index cluster, its index: before the
    // tables stored in them.
    QList<DdlItem> Clusters()
    {
        QList<DdlItem> items;
        const std::vector<Row> clusters = StandInRows(
            m_c,
            QStringLiteral("SELECT C.CLUSTER_NAME, C.CLUSTER_TYPE, C.KEY_SIZE, C.HASHKEYS, "
                           "C.TABLESPACE_NAME, H.HASH_EXPRESSION FROM ALL_CLUSTERS C LEFT JOIN "
                           "ALL_CLUSTER_HASH_EXPRESSIONS H ON H.OWNER = C.OWNER AND "
                           "H.CLUSTER_NAME = C.CLUSTER_NAME WHERE C.OWNER = :P1 ORDER BY C.CLUSTER_NAME"),
            {m_owner});
        for (const Row& k : clusters) {
            const QString name = Text(k[0]);
            QStringList columns;
            for (const Row& c : ColumnRows(name))
                columns << StandInQuoted(Text(c[0])) + QLatin1Char(' ') + ColumnType(c);
            QString sql = QStringLiteral("CREATE CLUSTER %1 (%2)")
                              .arg(StandInQuoted(name), columns.join(QStringLiteral(", ")));
            if (!Text(k[2]).isEmpty())
                sql += QStringLiteral(" SIZE ") + Text(k[2]);
            if (Text(k[1]) == QLatin1String("HASH")) {
                sql += QStringLiteral(" HASHKEYS ") + Text(k[3]);
                if (!Text(k[5]).trimmed().isEmpty())
                    sql += QStringLiteral(" HASH IS ") + Text(k[5]).trimmed();
            }
            if (!Text(k[4]).isEmpty())
                sql += TablespaceClause(Text(k[4]));
            items << DdlItem{QStringLiteral("CLUSTER"), sql};
            for (const Row& i : StandInRows(
                     m_c,
                     QStringLiteral("SELECT INDEX_NAME, TABLESPACE_NAME FROM ALL_INDEXES WHERE OWNER = :P1 "
                                    "AND TABLE_OWNER = :P1 AND TABLE_NAME = :P2 AND INDEX_TYPE = 'CLUSTER' "
                                    "ORDER BY INDEX_NAME"),
                     {m_owner, name}))
                items << DdlItem{QStringLiteral("CLUSTER"),
                                 QStringLiteral("CREATE INDEX %1 ON CLUSTER %2")
                                         .arg(StandInQuoted(Text(i[0])), StandInQuoted(name)) +
                                     (Text(i[1]).isEmpty() ? QString() : TablespaceClause(Text(i[1])))};
        }
        return items;
    }

    // The libraries, with their grants when asked.
    QList<DdlItem> Libraries(bool grants)
    {
        QList<DdlItem> items;
        for (const Row& l :
             StandInRows(m_c,
                         QStringLiteral("SELECT LIBRARY_NAME, FILE_SPEC FROM ALL_LIBRARIES WHERE "
                                        "OWNER = :P1 ORDER BY LIBRARY_NAME"),
                         {m_owner})) {
            items << DdlItem{QStringLiteral("LIBRARY"),
                             QStringLiteral("CREATE OR REPLACE LIBRARY %1 AS '%2'")
                                 .arg(StandInQuoted(Text(l[0])), Literal(Text(l[1])))};
            if (grants)
                items += Grants(Text(l[0]));
        }
        return items;
    }

    // The private synonyms. A target in the owner's own schema is written without it, so that
    // the copy's synonym names the copy's object.
    QList<DdlItem> Synonyms()
    {
        QList<DdlItem> items;
        for (const Row& r : StandInRows(
                 m_c,
                 QStringLiteral("SELECT SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK FROM ALL_SYNONYMS "
                                "WHERE OWNER = :P1 ORDER BY SYNONYM_NAME"),
                 {m_owner})) {
            const QString targetOwner = Text(r[1]);
            const QString link = Text(r[3]);
            QString target = StandInQuoted(Text(r[2]));
            if (!targetOwner.isEmpty() && (targetOwner != m_owner || !link.isEmpty()))
                target = StandInQuoted(targetOwner) + QLatin1Char('.') + target;
            if (!link.isEmpty())
                target += QLatin1Char('@') + StandInQuoted(link);
            items << DdlItem{
                QStringLiteral("SYNONYM"),
                QStringLiteral("CREATE SYNONYM %1 FOR %2").arg(StandInQuoted(Text(r[0])), target)};
        }
        return items;
    }

    // The materialized views, built anew from their queries, with their comments and grants:
    // after the tables and views they read.
    QList<DdlItem> MaterializedViews(bool grants)
    {
        QList<DdlItem> items;
        for (const Row& m :
             StandInRows(m_c,
                         QStringLiteral(
                             "SELECT M.MVIEW_NAME, M.QUERY, M.REFRESH_MODE, M.REFRESH_METHOD, M.UPDATABLE, "
                             "M.REWRITE_ENABLED, T.TABLESPACE_NAME FROM ALL_MVIEWS M LEFT JOIN ALL_TABLES T "
                             "ON T.OWNER = M.OWNER AND T.TABLE_NAME = M.CONTAINER_NAME WHERE M.OWNER = :P1 "
                             "ORDER BY M.MVIEW_NAME"),
                         {m_owner})) {
            const QString name = Text(m[0]);
            QString sql = QStringLiteral("CREATE MATERIALIZED VIEW ") + StandInQuoted(name);
            if (!Text(m[6]).isEmpty())
                sql += TablespaceClause(Text(m[6]));
            sql += QStringLiteral(" BUILD IMMEDIATE");
            const QString method = Text(m[3]);
            if (method == QLatin1String("NEVER"))
                sql += QStringLiteral(" NEVER REFRESH");
            else if (!method.isEmpty())
                sql += QStringLiteral(" REFRESH ") + method +
                       (Text(m[2]) == QLatin1String("COMMIT") ? QStringLiteral(" ON COMMIT")
                                                              : QStringLiteral(" ON DEMAND"));
            if (Text(m[4]) == QLatin1String("Y"))
                sql += QStringLiteral(" FOR UPDATE");
            if (Text(m[5]) == QLatin1String("Y"))
                sql += QStringLiteral(" ENABLE QUERY REWRITE");
            items << DdlItem{QStringLiteral("MATERIALIZED_VIEW"), sql + QStringLiteral(" AS ") + Text(m[1])};
            items += Comments(name, QStringLiteral("MATERIALIZED VIEW"));
            if (grants)
                items += Grants(name);
        }
        return items;
    }

private:
    static QString TablespaceClause(const QString& tablespace)
    {
        return QStringLiteral(" TABLESPACE ") + StandInQuoted(tablespace);
    }

    // The partitioning of a partitioned table, after its columns: its default tablespace, the
    // keys, the hash subpartitions of each partition, and each partition with its bound.
    QString PartitionClause(const QString& table)
    {
        const std::vector<Row> kinds = StandInRows(
            m_c,
            QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE, DEF_SUBPARTITION_COUNT, "
                           "DEF_TABLESPACE_NAME FROM ALL_PART_TABLES WHERE OWNER = :P1 AND TABLE_NAME = :P2"),
            {m_owner, table});
        if (kinds.empty())
            return {};
        const Row& kind = kinds.front();
        const auto keys = [&](const char* view) {
            QStringList columns;
            for (const Row& r :
                 StandInRows(m_c,
                             QStringLiteral("SELECT COLUMN_NAME FROM %1 WHERE OWNER = :P1 AND NAME = :P2 "
                                            "AND OBJECT_TYPE = 'TABLE' ORDER BY COLUMN_POSITION")
                                 .arg(QLatin1String(view)),
                             {m_owner, table}))
                columns << Text(r[0]);
            return ColumnList(columns);
        };
        const QString type = Text(kind[0]);
        QString sql = (Text(kind[3]).isEmpty() ? QString() : TablespaceClause(Text(kind[3]))) +
                      QStringLiteral(" PARTITION BY %1 (%2)").arg(type, keys("ALL_PART_KEY_COLUMNS"));
        const QString subType = Text(kind[1]);
        if (!subType.isEmpty() && subType != QLatin1String("NONE")) {
            sql += QStringLiteral(" SUBPARTITION BY %1 (%2)").arg(subType, keys("ALL_SUBPART_KEY_COLUMNS"));
            if (kind[2].toLongLong() > 0)
                sql += QStringLiteral(" SUBPARTITIONS ") + Text(kind[2]);
        }
        QStringList partitions;
        for (const Row& p : StandInRows(
                 m_c,
                 QStringLiteral("SELECT PARTITION_NAME, HIGH_VALUE, TABLESPACE_NAME FROM ALL_TAB_PARTITIONS "
                                "WHERE TABLE_OWNER = :P1 AND TABLE_NAME = :P2 ORDER BY PARTITION_POSITION"),
                 {m_owner, table})) {
            QString partition = QStringLiteral("PARTITION ") + StandInQuoted(Text(p[0]));
            if (type == QLatin1String("RANGE"))
                partition += QStringLiteral(" VALUES LESS THAN (%1)").arg(Text(p[1]));
            else if (type == QLatin1String("LIST"))
                partition += QStringLiteral(" VALUES (%1)").arg(Text(p[1]));
            if (!Text(p[2]).isEmpty())
                partition += TablespaceClause(Text(p[2]));
            partitions << partition;
        }
        return sql + QStringLiteral(" (\n  ") + partitions.join(QStringLiteral(",\n  ")) +
               QStringLiteral("\n)");
    }

    // CLUSTER with the table's columns in the order of the cluster's key.
    QString ClusterClause(const QString& table, const QString& cluster)
    {
        if (m_dbaPrivs < 0)
            m_dbaPrivs = StandInIsDba(m_c) ? 1 : 0;
        // No ALL_ view of cluster columns: a DBA reads DBA_CLU_COLUMNS, the owner USER_CLU_COLUMNS.
        const QString columns =
            m_dbaPrivs
                ? QStringLiteral("(SELECT * FROM DBA_CLU_COLUMNS WHERE OWNER = :P1)")
                : QStringLiteral("(SELECT USER AS OWNER, U.* FROM USER_CLU_COLUMNS U WHERE USER = :P1)");
        QStringList names;
        for (const Row& r :
             StandInRows(m_c,
                         QStringLiteral("SELECT C.TAB_COLUMN_NAME FROM %1 C, ALL_TAB_COLUMNS K WHERE "
                                        "C.TABLE_NAME = :P2 AND C.CLUSTER_NAME = :P3 AND K.OWNER = "
                                        "C.OWNER AND K.TABLE_NAME = C.CLUSTER_NAME AND K.COLUMN_NAME = "
                                        "C.CLU_COLUMN_NAME ORDER BY K.COLUMN_ID")
                             .arg(columns),
                         {m_owner, table, cluster}))
            names << Text(r[0]);
        return QStringLiteral(" CLUSTER %1 (%2)").arg(StandInQuoted(cluster), ColumnList(names));
    }

    std::vector<Row> ColumnRows(const QString& table)
    {
        return StandInRows(
            m_c,
            QStringLiteral(
                "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, "
                "DATA_DEFAULT, CHAR_LENGTH, CHAR_USED FROM ALL_TAB_COLUMNS WHERE OWNER = :P1 "
                "AND TABLE_NAME = :P2 ORDER BY COLUMN_ID"),
            {m_owner, table});
    }

    static QString NameClause(const QString& name)
    {
        return name.startsWith(QLatin1String("SYS_C")) ? QString()
                                                       : QStringLiteral(" CONSTRAINT ") + StandInQuoted(name);
    }

    QStringList ConstraintColumns(const QString& owner, const QString& constraint)
    {
        QStringList columns;
        for (const Row& r : StandInRows(
                 m_c,
                 QStringLiteral(
                     "SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :P1 AND CONSTRAINT_NAME = :P2 "
                     "ORDER BY POSITION"),
                 {owner, constraint}))
            columns << Text(r[0]);
        return columns;
    }

    QString CreateTable(const QString& table, bool temporary, const QString& duration, bool constraints)
    {
        const std::vector<Row> columns = ColumnRows(table);
        // NOT NULL checks go with their columns; the others follow the columns.
        QHash<QString, QString> notNullNames;
        QStringList clauses;
        {
            const std::vector<Row> rows = StandInRows(
                m_c,
                QStringLiteral("SELECT C.CONSTRAINT_NAME, C.CONSTRAINT_TYPE, C.SEARCH_CONDITION, C.STATUS, "
                               "I.TABLESPACE_NAME FROM ALL_CONSTRAINTS C LEFT JOIN ALL_INDEXES I ON "
                               "I.OWNER = C.OWNER AND I.INDEX_NAME = C.INDEX_NAME WHERE C.OWNER = :P1 AND "
                               "C.TABLE_NAME = :P2 AND C.CONSTRAINT_TYPE IN ('P', 'U', 'C') "
                               "ORDER BY C.CONSTRAINT_TYPE DESC, C.CONSTRAINT_NAME"),
                {m_owner, table});
            for (const Row& k : rows) {
                const QString name = Text(k[0]);
                const QString type = Text(k[1]);
                const QString disabled =
                    Text(k[3]) == QLatin1String("DISABLED") ? QStringLiteral(" DISABLE") : QString();
                if (type == QLatin1String("C")) {
                    // NOT NULL goes with its column, also without the other constraints.
                    const QString column = NotNullColumn(Text(k[2]));
                    if (!column.isEmpty() && disabled.isEmpty()) {
                        notNullNames.insert(column, name);
                        continue;
                    }
                    if (!constraints)
                        continue;
                    clauses << NameClause(name).trimmed() + QStringLiteral(" CHECK (") + Text(k[2]) +
                                   QLatin1Char(')') + disabled;
                } else if (constraints) {
                    clauses << NameClause(name).trimmed() +
                                   (type == QLatin1String("P") ? QStringLiteral(" PRIMARY KEY (")
                                                               : QStringLiteral(" UNIQUE (")) +
                                   ColumnList(ConstraintColumns(m_owner, name)) + QLatin1Char(')') +
                                   (Text(k[4]).isEmpty()
                                        ? QString()
                                        : QStringLiteral(" USING INDEX") + TablespaceClause(Text(k[4]))) +
                                   disabled;
                }
            }
        }
        QStringList lines;
        for (const Row& c : columns) {
            const QString name = Text(c[0]);
            QString line = StandInQuoted(name) + QLatin1Char(' ') + ColumnType(c);
            const QString defaultText = Text(c[6]).trimmed();
            if (!defaultText.isEmpty())
                line += QStringLiteral(" DEFAULT ") + defaultText;
            // A key's columns are NOT NULL by the key alone.
            if (Text(c[5]) == QLatin1String("N") && notNullNames.contains(name))
                line += NameClause(notNullNames.value(name)) + QStringLiteral(" NOT NULL");
            lines << line;
        }
        for (QString& clause : clauses)
            lines << clause.trimmed();
        QString sql =
            (temporary ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") : QStringLiteral("CREATE TABLE ")) +
            StandInQuoted(table) + QStringLiteral(" (\n  ") + lines.join(QStringLiteral(",\n  ")) +
            QStringLiteral("\n)");
        if (temporary)
            sql += duration == QLatin1String("SYS$SESSION") ? QStringLiteral(" ON COMMIT PRESERVE ROWS")
                                                            : QStringLiteral(" ON COMMIT DELETE ROWS");
        return sql;
    }

    QList<DdlItem> Indexes(const QString& table)
    {
        QSet<QString> keyIndexes;
        for (const Row& r :
             StandInRows(m_c,
                         QStringLiteral("SELECT INDEX_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :P1 AND "
                                        "TABLE_NAME = :P2 AND CONSTRAINT_TYPE IN ('P', 'U')"),
                         {m_owner, table}))
            keyIndexes << Text(r[0]);
        QList<DdlItem> items;
        // Invisible indexes came with 11.1, and their column with them.
        if (m_visibility < 0)
            m_visibility = sample::VersionAtLeast(m_c.serverVersion(), QStringLiteral("11.1")) ? 1 : 0;
        const std::vector<Row> indexes = StandInRows(
            m_c,
            QStringLiteral(
                "SELECT I.INDEX_NAME, I.INDEX_TYPE, I.UNIQUENESS, "
                "COALESCE(I.TABLESPACE_NAME, P.DEF_TABLESPACE_NAME), P.LOCALITY, %1 FROM ALL_INDEXES I "
                "LEFT JOIN ALL_PART_INDEXES P ON P.OWNER = I.OWNER AND P.INDEX_NAME = I.INDEX_NAME "
                "WHERE I.OWNER = :P1 AND I.TABLE_OWNER = :P1 AND I.TABLE_NAME = :P2 "
                "ORDER BY I.INDEX_NAME")
                .arg(m_visibility ? QStringLiteral("I.VISIBILITY") : QStringLiteral("'VISIBLE'")),
            {m_owner, table});
        for (const Row& i : indexes) {
            const QString name = Text(i[0]);
            const QString type = Text(i[1]);
            if (keyIndexes.contains(name) || type == QLatin1String("LOB") ||
                type.contains(QLatin1String("CLUSTER")) || type.contains(QLatin1String("DOMAIN")))
                continue;
            QHash<qlonglong, QString> expressions;
            for (const Row& e : StandInRows(
                     m_c,
                     QStringLiteral("SELECT COLUMN_POSITION, COLUMN_EXPRESSION FROM "
                                    "ALL_IND_EXPRESSIONS WHERE INDEX_OWNER = :P1 AND INDEX_NAME = :P2"),
                     {m_owner, name}))
                expressions.insert(e[0].toLongLong(), Text(e[1]));
            QStringList columns;
            for (const Row& c : StandInRows(
                     m_c,
                     QStringLiteral("SELECT COLUMN_NAME, COLUMN_POSITION, DESCEND FROM ALL_IND_COLUMNS "
                                    "WHERE INDEX_OWNER = :P1 AND INDEX_NAME = :P2 "
                                    "ORDER BY COLUMN_POSITION"),
                     {m_owner, name})) {
                const QString expression = expressions.value(c[1].toLongLong());
                columns << (expression.isEmpty() ? StandInQuoted(Text(c[0])) : expression) +
                               (Text(c[2]) == QLatin1String("DESC") ? QStringLiteral(" DESC") : QString());
            }
            QString kind = Text(i[2]) == QLatin1String("UNIQUE") ? QStringLiteral("UNIQUE ") : QString();
            if (type.startsWith(QLatin1String("BITMAP")))
                kind = QStringLiteral("BITMAP ");
            QString sql =
                QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(kind, StandInQuoted(name), StandInQuoted(table), columns.join(QStringLiteral(", ")));
            if (type.endsWith(QLatin1String("/REV")))
                sql += QStringLiteral(" REVERSE");
            if (!Text(i[3]).isEmpty())
                sql += TablespaceClause(Text(i[3]));
            if (Text(i[4]) == QLatin1String("LOCAL"))
                sql += QStringLiteral(" LOCAL");
            if (Text(i[5]) == QLatin1String("INVISIBLE"))
                sql += QStringLiteral(" INVISIBLE");
            items << DdlItem{QStringLiteral("INDEX"), sql};
        }
        return items;
    }

    // The comments of a table (or of what `kind` names) and of its columns.
    QList<DdlItem> Comments(const QString& table, const QString& kind = QStringLiteral("TABLE"))
    {
        QList<DdlItem> items;
        for (const Row& r :
             StandInRows(m_c,
                         QStringLiteral(
                             "SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :P1 AND TABLE_NAME = :P2"),
                         {m_owner, table}))
            if (!Text(r[0]).isEmpty())
                items << DdlItem{QStringLiteral("COMMENT"),
                                 QStringLiteral("COMMENT ON %1 %2 IS '%3'")
                                     .arg(kind, StandInQuoted(table), Literal(Text(r[0])))};
        for (const Row& r : StandInRows(
                 m_c,
                 QStringLiteral("SELECT COLUMN_NAME, COMMENTS FROM ALL_COL_COMMENTS WHERE OWNER = :P1 "
                                "AND TABLE_NAME = :P2 ORDER BY COLUMN_NAME"),
                 {m_owner, table}))
            if (!Text(r[1]).isEmpty())
                items << DdlItem{
                    QStringLiteral("COMMENT"),
                    QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'")
                        .arg(StandInQuoted(table), StandInQuoted(Text(r[0])), Literal(Text(r[1])))};
        return items;
    }

    // The owner's grants on the object. Another user's ALL_TAB_PRIVS leaves out the grants to
    // roles that user does not hold: a DBA reads DBA_TAB_PRIVS.
    QList<DdlItem> Grants(const QString& table)
    {
        if (m_dbaPrivs < 0)
            m_dbaPrivs = StandInIsDba(m_c) ? 1 : 0;
        QList<DdlItem> items;
        for (const Row& r : StandInRows(
                 m_c,
                 m_dbaPrivs ? QStringLiteral("SELECT PRIVILEGE, GRANTEE, GRANTABLE FROM DBA_TAB_PRIVS WHERE "
                                             "OWNER = :P1 AND TABLE_NAME = :P2 AND GRANTOR = :P1 "
                                             "ORDER BY GRANTEE, PRIVILEGE")
                            : QStringLiteral("SELECT PRIVILEGE, GRANTEE, GRANTABLE FROM ALL_TAB_PRIVS WHERE "
                                             "TABLE_SCHEMA = :P1 AND TABLE_NAME = :P2 AND GRANTOR = :P1 "
                                             "ORDER BY GRANTEE, PRIVILEGE"),
                 {m_owner, table}))
            items << DdlItem{QStringLiteral("GRANT"),
                             QStringLiteral("GRANT %1 ON %2 TO %3%4")
                                 .arg(Text(r[0]), StandInQuoted(table), StandInQuoted(Text(r[1])),
                                      Text(r[2]) == QLatin1String("YES")
                                          ? QStringLiteral(" WITH GRANT OPTION")
                                          : QString())};
        return items;
    }

    static QString Literal(const QString& text)
    {
        QString copy = text;
        return copy.replace(QLatin1Char('\''), QStringLiteral("''"));
    }

    TqzConnection& m_c;
    QString m_owner;
    int m_dbaPrivs = -1;   // whether DBA_TAB_PRIVS is read; -1 until asked
    int m_visibility = -1; // whether ALL_INDEXES has VISIBILITY; -1 until asked
};

// The database's own permanent tablespaces left out: each other one with its data files.
QStringList TablespaceStatements(TqzConnection& connection)
{
    QStringList statements;
    for (const Row& t :
         StandInRows(connection,
                     QStringLiteral("SELECT TABLESPACE_NAME, BIGFILE FROM DBA_TABLESPACES WHERE CONTENTS = "
                                    "'PERMANENT' AND TABLESPACE_NAME NOT IN ('SYSTEM', 'SYSAUX') "
                                    "ORDER BY TABLESPACE_NAME"))) {
        QStringList files;
        for (const Row& f :
             StandInRows(connection,
                         QStringLiteral("SELECT FILE_NAME, TO_CHAR(BYTES), AUTOEXTENSIBLE, TO_CHAR(MAXBYTES) "
                                        "FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = :P1 ORDER BY FILE_ID"),
                         {Text(t[0])})) {
            QString file = QStringLiteral("'%1' SIZE %2")
                               .arg(Text(f[0]).replace(QLatin1Char('\''), QStringLiteral("''")), Text(f[1]));
            if (Text(f[2]) == QLatin1String("YES"))
                file += QStringLiteral(" AUTOEXTEND ON MAXSIZE ") + Text(f[3]);
            files << file;
        }
        if (files.isEmpty())
            continue;
        statements << QStringLiteral("CREATE %1TABLESPACE %2 DATAFILE %3")
                          .arg(Text(t[1]) == QLatin1String("YES") ? QStringLiteral("BIGFILE ") : QString(),
                               StandInQuoted(Text(t[0])), files.join(QStringLiteral(", ")));
    }
    return statements;
}

// The database links of an owner (PUBLIC: the public ones) as the statements that make them
// again, each password in the stored form IDENTIFIED BY VALUES takes. A link whose password
// the database does not hold cannot be made again: it is reported as a warning and left out.
QStringList LinkStatements(TqzConnection& connection, const QString& owner, const QString& user,
                           TStandInLog& log, const QString& prefix, TDumpCounts& counts)
{
    const bool isPublic = owner == QLatin1String("PUBLIC");
    // Another user's private links are in DBA_DB_LINKS only.
    const QString view =
        isPublic || owner == user ? QStringLiteral("ALL_DB_LINKS") : QStringLiteral("DBA_DB_LINKS");
    QStringList statements;
    for (const Row& l : StandInRows(connection,
                                    QStringLiteral("SELECT DB_LINK, USERNAME, HOST FROM %1 WHERE OWNER = :P1 "
                                                   "ORDER BY DB_LINK")
                                        .arg(view),
                                    {owner})) {
        const QString name = Text(l[0]);
        const QString remote = Text(l[1]);
        QString sql = QStringLiteral("CREATE %1DATABASE LINK %2")
                          .arg(isPublic ? QStringLiteral("PUBLIC ") : QString(), StandInQuoted(name));
        if (remote == QLatin1String("CURRENT_USER")) {
            sql += QStringLiteral(" CONNECT TO CURRENT_USER");
        } else if (!remote.isEmpty()) {
            sample::SampleSession* session = sample::SampleSessionOf(connection.session());
            const QString password = session ? sample::StoredLinkPassword(*session, owner, name) : QString();
            if (!sample::ddl::IsLinkPasswordValues(password)) {
                ++counts.Warnings;
                log.Line(
                    QStringLiteral("%1-00000: database link %2.%3: the database holds no password of it; "
                                   "the link is not exported")
                        .arg(prefix, StandInQuoted(owner), StandInQuoted(name)));
                continue;
            }
            sql += QStringLiteral(" CONNECT TO %1 IDENTIFIED BY VALUES '%2'")
                       .arg(StandInQuoted(remote), password);
        }
        const QString host = Text(l[2]);
        if (!host.isEmpty())
            sql += QStringLiteral(" USING '%1'")
                       .arg(QString(host).replace(QLatin1Char('\''), QStringLiteral("''")));
        statements << sql;
    }
    return statements;
}

// ---- writing ----------------------------------------------------------------------------------

class DumpWriter
{
public:
    explicit DumpWriter(QIODevice& out)
        : m_out(out)
    {
        m_buffer.reserve(2 * kFlushBytes);
    }
    ~DumpWriter() { Flush(); }
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;

    QByteArray& Buffer() { return m_buffer; }
    void Line(const QString& text)
    {
        m_buffer += text.toUtf8();
        m_buffer += '\n';
        Spill();
    }
    void Ddl(const QString& kind, const QString& sql)
    {
        m_buffer += "DDL " + kind.toLatin1() + '\t';
        AppendEscaped(m_buffer, sql);
        m_buffer += '\n';
        Spill();
    }
    void Spill()
    {
        if (m_buffer.size() >= kFlushBytes)
            Flush();
    }
    void Flush()
    {
        if (m_buffer.isEmpty())
            return;
        if (m_out.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.truncate(0); // the room stays for the next block
    }
    bool Failed() const { return m_failed; }

private:
    QIODevice& m_out;
    QByteArray m_buffer;
    bool m_failed = false;
};

bool Excluded(const TDumpExportOptions& o, const QString& kind)
{
    return o.Exclude.contains(kind);
}

// The rows of a table; false when its columns cannot be carried (reported as a warning).
qint64 WriteRows(TqzConnection& connection, const QString& owner, const QString& table, DumpWriter& writer,
                 TStandInLog& log, const QString& prefix, TDumpCounts& counts, bool rows)
{
    std::unique_ptr<qzdb::Statement> statement = connection.session()->createStatement();
    statement->prepare(QStringLiteral("SELECT * FROM %1.%2").arg(StandInQuoted(owner), StandInQuoted(table)));
    statement->setFetchLobs(true);
    std::vector<qzdb::BindVariable> none;
    statement->execute(none);
    const std::vector<qzdb::ColumnInfo>& columns = statement->columns();
    std::vector<char> codes;
    QByteArray& out = writer.Buffer();
    out += "COLUMNS";
    for (const qzdb::ColumnInfo& c : columns) {
        const char code = KindCode(c.type);
        codes.push_back(code);
        out += '\t';
        out += code ? code : '?';
        AppendEscaped(out, c.name);
    }
    out += '\n';
    if (std::find(codes.begin(), codes.end(), 0) != codes.end()) {
        ++counts.Warnings;
        log.Line(QStringLiteral("%1-00000: table %2 has columns of a type the sample database cannot export; "
                                "its rows are not exported")
                     .arg(prefix, StandInQuoted(table)));
        return 0;
    }
    if (!rows)
        return 0;
    qint64 done = 0;
    std::vector<Row> batch;
    while (true) {
        batch.clear();
        if (statement->fetch(batch, kBatchRows) == 0)
            break;
        for (const Row& row : batch) {
            out += "ROW";
            for (size_t i = 0; i < row.size(); ++i) {
                out += '\t';
                AppendValue(out, codes[i], row[i]);
            }
            out += '\n';
        }
        done += static_cast<qint64>(batch.size());
        writer.Spill();
    }
    return done;
}

} // namespace

bool WriteDump(TqzConnection& connection, const TDumpExportOptions& options, QIODevice& out, TStandInLog& log,
               const QString& prefix, TDumpCounts& counts)
{
    DumpWriter writer(out);
    const QString user = StandInUser(connection);
    // As exp's header: the number of the dump's character set before "EXPORT:".
    const int charset = OracleCharsetId(QStringLiteral("AL32UTF8"));
    writer.Buffer() += '\x03';
    writer.Buffer() += static_cast<char>(charset >> 8);
    writer.Buffer() += static_cast<char>(charset & 0xFF);
    writer.Line(QStringLiteral("EXPORT:V19.00.00"));
    writer.Line(QStringLiteral("D") + user);
    writer.Line(QStringLiteral("R") + options.Mode);

    // The owners in order, each with the tables asked for (empty: all of them).
    QStringList owners = options.Owners;
    QHash<QString, QStringList> onlyTables;
    for (const auto& [owner, table] : options.Tables) {
        const QString o = owner.isEmpty() ? user : owner;
        if (!owners.contains(o))
            owners << o;
        onlyTables[o] << table;
    }
    const bool tableMode = !options.Tables.isEmpty();
    const std::vector<Row> known = StandInRows(connection, QStringLiteral("SELECT USERNAME FROM ALL_USERS"));
    QSet<QString> users;
    for (const Row& r : known)
        users << Text(r[0]);

    // A whole database: its tablespaces first, so that what is stored in them finds them.
    if (options.Mode == QLatin1String("ENTIRE") && !Excluded(options, QStringLiteral("TABLESPACE")))
        for (const QString& sql : TablespaceStatements(connection))
            writer.Ddl(QStringLiteral("TABLESPACE"), sql);
    // and its public database links, which belong to no owner.
    if (options.Mode == QLatin1String("ENTIRE") && !Excluded(options, QStringLiteral("DATABASE_LINK")))
        for (const QString& sql :
             LinkStatements(connection, QStringLiteral("PUBLIC"), user, log, prefix, counts))
            writer.Ddl(QStringLiteral("DATABASE_LINK"), sql);

    QList<QPair<QString, QList<DdlItem>>> deferred; // per owner: keys, views and code after all tables
    for (const QString& owner : owners) {
        if (!users.contains(owner)) {
            ++counts.Warnings;
            log.Line(QStringLiteral("%1-00011: %2 does not exist").arg(prefix, owner));
            continue;
        }
        writer.Line(QStringLiteral("CONNECT ") + owner);
        if (!tableMode && !options.DataPump)
            log.Line(QStringLiteral(". about to export %1's tables via Conventional Path ...").arg(owner));
        OwnerDdl ddl(connection, owner);
        if (!tableMode) {
            if (!Excluded(options, QStringLiteral("DATABASE_LINK")))
                for (const QString& sql : LinkStatements(connection, owner, user, log, prefix, counts))
                    writer.Ddl(QStringLiteral("DATABASE_LINK"), sql);
            if (!Excluded(options, QStringLiteral("SEQUENCE")))
                for (const DdlItem& item : ddl.Sequences(options.Grants))
                    if (!Excluded(options, item.kind))
                        writer.Ddl(item.kind, item.sql);
            if (!Excluded(options, QStringLiteral("TYPE")))
                for (const DdlItem& item : ddl.Code(true, options.Grants))
                    if (!Excluded(options, item.kind))
                        writer.Ddl(item.kind, item.sql);
            // What tables and code rest on: clusters, libraries.
            for (const DdlItem& item : ddl.Clusters() + (Excluded(options, QStringLiteral("LIBRARY"))
                                                             ? QList<DdlItem>()
                                                             : ddl.Libraries(options.Grants)))
                if (!Excluded(options, item.kind))
                    writer.Ddl(item.kind, item.sql);
        }
        const QStringList only = onlyTables.value(owner);
        const QList<TableDdl> tables = ddl.Tables(only, options);
        for (const QString& wanted : only)
            if (std::none_of(tables.begin(), tables.end(),
                             [&](const TableDdl& t) { return t.name == wanted; })) {
                ++counts.Warnings;
                log.Line(QStringLiteral("%1-00011: %2.%3 does not exist").arg(prefix, owner, wanted));
            }
        QStringList names;
        for (const TableDdl& table : tables) {
            names << table.name;
            writer.Line(QStringLiteral("TABLE \"") + table.name + QLatin1Char('"'));
            writer.Ddl(QStringLiteral("TABLE"), table.create);
            const qint64 rows = WriteRows(connection, owner, table.name, writer, log, prefix, counts,
                                          options.Rows && !table.temporary);
            writer.Line(QStringLiteral("ENDTABLE %1").arg(rows));
            for (const DdlItem& item : table.after)
                if (!Excluded(options, item.kind))
                    writer.Ddl(item.kind, item.sql);
            counts.Rows += rows;
            if (options.DataPump)
                log.Line(QStringLiteral(". . exported %1 %2 rows")
                             .arg((StandInQuoted(owner) + QLatin1Char('.') + StandInQuoted(table.name))
                                      .leftJustified(40),
                                  QString::number(rows).rightJustified(10)));
            else
                log.Line(QStringLiteral(". . exporting table %1 %2 rows exported")
                             .arg(table.name.leftJustified(30), QString::number(rows).rightJustified(10)));
        }
        QList<DdlItem> later;
        if (options.Constraints && !Excluded(options, QStringLiteral("CONSTRAINT")) &&
            !Excluded(options, QStringLiteral("REF_CONSTRAINT")))
            later += ddl.ForeignKeys(names);
        if (!tableMode)
            for (const DdlItem& item : ddl.Synonyms() + ddl.Code(false, options.Grants) +
                                           (Excluded(options, QStringLiteral("MATERIALIZED_VIEW"))
                                                ? QList<DdlItem>()
                                                : ddl.MaterializedViews(options.Grants)))
                if (!Excluded(options, item.kind) &&
                    !(item.kind == QLatin1String("SOURCE") && Excluded(options, QStringLiteral("PROCEDURE"))))
                    later << item;
        deferred << qMakePair(owner, later);
        if (writer.Failed())
            break;
    }
    for (const auto& [owner, items] : deferred) {
        if (items.isEmpty())
            continue;
        writer.Line(QStringLiteral("CONNECT ") + owner);
        for (const DdlItem& item : items)
            writer.Ddl(item.kind, item.sql);
    }
    writer.Line(QStringLiteral("EXIT"));
    writer.Flush();
    if (writer.Failed()) {
        ++counts.Errors;
        log.Line(QStringLiteral("%1-00002: error in writing to export file").arg(prefix));
        return false;
    }
    return true;
}
