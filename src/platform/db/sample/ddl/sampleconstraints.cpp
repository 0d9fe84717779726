// Enforcement of the enabled CHECK, NOT NULL and foreign-key constraints: SQLite triggers
// kept in line with the catalog after every DDL. CHECK and NOT NULL look at the row itself;
// foreign keys leave their checks to the end of the statement (ora_key_check), as Oracle
// checks keys once the whole statement has run; ON DELETE CASCADE and SET NULL act per
// deleted parent row. Unique keys need no trigger: the session's row watch checks them.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/sampletranslator.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <map>
#include <optional>

namespace sample::ddl {

namespace {

// One enabled CHECK or foreign-key constraint of a table in use.
struct Constraint
{
    qint64 id = 0;
    QString owner;
    QString name;
    QString type; // C, R
    qint64 tableId = 0;
    QString tableOwner;
    QString tableName;
    QStringList columns;
    QString condition;
    QString deleteRule;
    qint64 parentId = 0;
    QStringList parentColumns;
    bool deferred = false; // INITIALLY DEFERRED: checked at COMMIT, not by triggers
};

QString sqlLiteral(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString table(qint64 id)
{
    return SqliteQuote(QStringLiteral("O%1").arg(id));
}

QString trigger(qint64 conId, const char* event)
{
    return SqliteQuote(QStringLiteral("K$%1$%2").arg(conId).arg(QLatin1String(event)));
}

// "A" = ?1 AND "B" = ?2, or with the values of a trigger row: "A" = OLD."X" ...
QString keyMatch(const QStringList& columns, const QStringList& values)
{
    QStringList terms;
    for (int i = 0; i < columns.size(); ++i)
        terms << SqliteQuote(columns[i]) + QStringLiteral(" = ") + values[i];
    return terms.join(QStringLiteral(" AND "));
}

QStringList parameters(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("?%1").arg(i);
    return out;
}

QStringList rowValues(const QString& row, const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out << row + QLatin1Char('.') + SqliteQuote(c);
    return out;
}

QString notNullColumn(const Constraint& k)
{
    if (k.columns.size() == 1 && k.condition == QStringLiteral("\"%1\" IS NOT NULL").arg(k.columns.first()))
        return k.columns.first();
    return QString();
}

// Whether SQLite holds a table (read from its schema in memory, not by a scan of
// sqlite_master).
bool sqliteTableExists(sqlite3* db, qint64 tableId)
{
    const QByteArray name = QByteArrayLiteral("O") + QByteArray::number(tableId);
    return sqlite3_table_column_metadata(db, "main", name.constData(), nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
}

// "IN (1, 2, 3)" of a set of ids; all ids when `ids` is empty.
QString idFilter(const QString& column, const std::optional<QSet<qint64>>& ids)
{
    if (!ids)
        return QString();
    QStringList list;
    for (qint64 id : *ids)
        list << QString::number(id);
    return QStringLiteral(" AND %1 IN (%2)").arg(column, list.join(QStringLiteral(", ")));
}

// The enforced constraints, all of them or those of the given ids.
std::vector<Constraint> enforcedConstraints(sqlite3* db,
                                            const std::optional<QSet<qint64>>& ids = std::nullopt)
{
    QSet<qint64> tables;
    if (!ids) {
        Sql present(db, QStringLiteral(
                            "SELECT NAME FROM sqlite_master WHERE TYPE = 'table' AND NAME GLOB 'O[0-9]*'"));
        while (present.step())
            tables.insert(present.text(0).mid(1).toLongLong());
    }
    const auto present = [&](qint64 id) {
        if (ids && !tables.contains(id) && sqliteTableExists(db, id))
            tables.insert(id);
        return tables.contains(id);
    };
    // Constraints of tables in the recycle bin, and keys referring to them, are not enforced.
    Sql find(db, QStringLiteral(
                     "SELECT C.CON_ID, C.OWNER, C.NAME, C.TYPE, C.OBJ_ID, O.OWNER, O.NAME, C.COLUMNS, "
                     "C.SEARCH_CONDITION, X.DELETE_RULE, R.OBJ_ID, R.COLUMNS, "
                     "(SELECT D.DEFERRED FROM \"SYS$CONDEFER\" D WHERE D.CON_ID = C.CON_ID) "
                     "FROM \"SYS$CON\" C JOIN \"SYS$OBJ\" O ON O.OBJ_ID = C.OBJ_ID AND O.TYPE = 'TABLE' "
                     "LEFT JOIN \"SYS$CONX\" X ON X.CON_ID = C.CON_ID "
                     "LEFT JOIN \"SYS$CON\" R ON R.CON_ID = X.R_CON_ID "
                     "WHERE C.STATUS = 'ENABLED' AND C.TYPE IN ('C', 'R') "
                     "AND C.OBJ_ID NOT IN (SELECT OBJ_ID FROM \"SYS$RECYCLEBIN\") "
                     "AND (C.TYPE = 'C' OR (R.OBJ_ID IS NOT NULL AND "
                     "R.OBJ_ID NOT IN (SELECT OBJ_ID FROM \"SYS$RECYCLEBIN\")))%1 "
                     "ORDER BY C.CON_ID")
                     .arg(idFilter(QStringLiteral("C.CON_ID"), ids)));
    std::vector<Constraint> out;
    while (find.step()) {
        Constraint k;
        k.id = find.integer(0);
        k.owner = find.text(1);
        k.name = find.text(2);
        k.type = find.text(3);
        k.tableId = find.integer(4);
        k.tableOwner = find.text(5);
        k.tableName = find.text(6);
        k.columns = find.text(7).split(QLatin1Char(','), Qt::SkipEmptyParts);
        k.condition = find.text(8);
        k.deleteRule = find.text(9);
        k.parentId = find.isNull(10) ? 0 : find.integer(10);
        k.parentColumns = find.text(11).split(QLatin1Char(','), Qt::SkipEmptyParts);
        k.deferred = find.text(12) == QLatin1String("DEFERRED");
        if (!present(k.tableId) || (k.type == QLatin1String("R") && !present(k.parentId)))
            continue;
        if (k.type == QLatin1String("R") && k.columns.size() != k.parentColumns.size())
            continue;
        out.push_back(std::move(k));
    }
    return out;
}

QString anyNotNull(const QStringList& values)
{
    QStringList terms;
    for (const QString& v : values)
        terms << v + QStringLiteral(" IS NOT NULL");
    return terms.join(QStringLiteral(" OR "));
}

// The triggers of one constraint, by name.
class TriggerSet
{
public:
    TriggerSet(SampleSession& session)
        : m_session(session)
    {
    }

    void add(const Constraint& k)
    {
        if (k.type == QLatin1String("R"))
            foreignKey(k);
        else if (!notNullColumn(k).isEmpty())
            notNull(k, notNullColumn(k));
        else
            check(k);
    }

    const std::map<QString, QString>& triggers() const { return m_triggers; }

private:
    void put(const QString& name, const QString& sql) { m_triggers[name] = sql; }

    QString qualifiedColumn(const Constraint& k, const QString& column) const
    {
        return QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(k.tableOwner, k.tableName, column);
    }

    void notNull(const Constraint& k, const QString& column)
    {
        const QString value = QStringLiteral("NEW.") + SqliteQuote(column);
        put(trigger(k.id, "I"),
            QStringLiteral(
                "CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3 IS NULL BEGIN SELECT RAISE(ABORT, %4); END")
                .arg(trigger(k.id, "I"), table(k.tableId), value,
                     sqlLiteral(QStringLiteral("ORA-01400: cannot insert NULL into (%1)")
                                    .arg(qualifiedColumn(k, column)))));
        put(trigger(k.id, "U"), QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 IS NULL "
                                               "BEGIN SELECT RAISE(ABORT, %5); END")
                                    .arg(trigger(k.id, "U"), SqliteQuote(column), table(k.tableId), value,
                                         sqlLiteral(QStringLiteral("ORA-01407: cannot update (%1) to NULL")
                                                        .arg(qualifiedColumn(k, column)))));
    }

    void check(const Constraint& k)
    {
        auto it = m_tables.find(k.tableId);
        if (it == m_tables.end())
            it = m_tables.insert(k.tableId,
                                 LoadTableDef(m_session.connection(), k.tableId, k.tableOwner, k.tableName));
        const QString condition = SplitDeepExpressions(TranslateRowCondition(
            k.condition, **it, QStringLiteral("NEW"), m_session.database(), m_session.context()));
        const QString raise =
            sqlLiteral(QStringLiteral("ORA-02290: check constraint (%1.%2) violated").arg(k.owner, k.name));
        for (const char* event : {"I", "U"}) {
            put(trigger(k.id, event),
                QStringLiteral(
                    "CREATE TRIGGER %1 AFTER %2 ON %3 WHEN NOT (%4) BEGIN SELECT RAISE(ABORT, %5); END")
                    .arg(trigger(k.id, event), QLatin1String(*event == 'I' ? "INSERT" : "UPDATE"),
                         table(k.tableId), condition, raise));
        }
    }

    void foreignKey(const Constraint& k)
    {
        const QString child = table(k.tableId);
        const QString parent = table(k.parentId);
        const QString name = QStringLiteral("%1.%2").arg(k.owner, k.name);
        const QStringList params = parameters(k.columns.size());

        // A new or changed child row needs its parent (a key with a NULL part needs none).
        const QString parentMissing = QStringLiteral("SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %2)")
                                          .arg(parent, keyMatch(k.parentColumns, params));
        const QString noParent =
            QStringLiteral("ORA-02291: integrity constraint (%1) violated - parent key not found").arg(name);
        QStringList notNull;
        for (const QString& v : rowValues(QStringLiteral("NEW"), k.columns))
            notNull << v + QStringLiteral(" IS NOT NULL");
        const QString childCheck =
            QStringLiteral("SELECT ora_key_check(%1, %2, %3)")
                .arg(sqlLiteral(parentMissing), sqlLiteral(noParent),
                     rowValues(QStringLiteral("NEW"), k.columns).join(QStringLiteral(", ")));
        QStringList childColumns;
        for (const QString& c : k.columns)
            childColumns << SqliteQuote(c);
        put(trigger(k.id, "I"),
            QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3 BEGIN %4; END")
                .arg(trigger(k.id, "I"), child, notNull.join(QStringLiteral(" AND ")), childCheck));
        put(trigger(k.id, "U"),
            QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 BEGIN %5; END")
                .arg(trigger(k.id, "U"), childColumns.join(QStringLiteral(", ")), child,
                     notNull.join(QStringLiteral(" AND ")), childCheck));

        // A parent key that goes away must leave no child behind (unless another parent row
        // took the key over in the same statement).
        const QString childLeft =
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 WHERE %4) LIMIT 1")
                .arg(child, keyMatch(k.columns, params), parent, keyMatch(k.parentColumns, params));
        const QString childFound =
            QStringLiteral("ORA-02292: integrity constraint (%1) violated - child record found").arg(name);
        const QString parentCheck =
            QStringLiteral("SELECT ora_key_check(%1, %2, %3)")
                .arg(sqlLiteral(childLeft), sqlLiteral(childFound),
                     rowValues(QStringLiteral("OLD"), k.parentColumns).join(QStringLiteral(", ")));
        QStringList parentColumns, changed;
        for (const QString& c : k.parentColumns) {
            parentColumns << SqliteQuote(c);
            changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(SqliteQuote(c));
        }
        put(trigger(k.id, "PU"),
            QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 BEGIN %5; END")
                .arg(trigger(k.id, "PU"), parentColumns.join(QStringLiteral(", ")), parent,
                     changed.join(QStringLiteral(" OR ")), parentCheck));
        const QString match = keyMatch(k.columns, rowValues(QStringLiteral("OLD"), k.parentColumns));
        QString action;
        if (k.deleteRule == QLatin1String("CASCADE")) {
            action = QStringLiteral("DELETE FROM %1 WHERE %2").arg(child, match);
        } else if (k.deleteRule == QLatin1String("SET NULL")) {
            QStringList sets;
            for (const QString& c : childColumns)
                sets << c + QStringLiteral(" = NULL");
            action = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                         .arg(child, sets.join(QStringLiteral(", ")), match);
        } else {
            action = parentCheck;
        }
        put(trigger(k.id, "PD"), QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3; END")
                                     .arg(trigger(k.id, "PD"), parent, action));
    }

    SampleSession& m_session;
    std::map<QString, QString> m_triggers;
    QHash<qint64, std::shared_ptr<TableDef>> m_tables;
};

} // namespace

namespace {

// What a DDL changed in the catalog, as the session's own connection writes it: tables ('T')
// and constraints ('C'), logged by temporary triggers on the catalog tables so that the
// constraint triggers of those alone are made again; '*' asks for all of them. An
// entry may come more than once (a key would take the outer statement's conflict rule).
const char* const changeLog = R"(
CREATE TEMP TABLE IF NOT EXISTS "K$CHANGED"(KIND TEXT NOT NULL, ID INTEGER NOT NULL);
)";

struct Logged
{
    const char* table;
    const char* entries; // ('T', ROW.OBJ_ID), ... with ROW for NEW or OLD
};

const Logged loggedTables[] = {
    {"SYS$OBJ", "('T', ROW.OBJ_ID)"},
    {"SYS$COL", "('T', ROW.OBJ_ID)"},
    {"SYS$CON", "('C', ROW.CON_ID), ('T', ROW.OBJ_ID)"},
    {"SYS$CONX", "('C', ROW.CON_ID), ('C', COALESCE(ROW.R_CON_ID, 0))"},
    {"SYS$CONDEFER", "('C', ROW.CON_ID)"},
    {"SYS$RECYCLEBIN", "('T', ROW.OBJ_ID)"},
};

QString changeTriggers()
{
    QString sql = QString::fromLatin1(changeLog);
    for (const Logged& t : loggedTables) {
        const QString entries = QString::fromLatin1(t.entries);
        const QString table = QString::fromLatin1(t.table);
        const auto add = [&](const char* event, const char* suffix, const char* row) {
            QString values = entries;
            values.replace(QStringLiteral("ROW."), QLatin1String(row) + QLatin1Char('.'));
            sql += QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS \"K$LOG$%1$%2\" AFTER %3 ON main.\"%1\" "
                                  "BEGIN INSERT INTO \"K$CHANGED\"(KIND, ID) VALUES %4; END;\n")
                       .arg(table, QLatin1String(suffix), QLatin1String(event), values);
        };
        add("INSERT", "I", "NEW");
        add("DELETE", "D", "OLD");
        add("UPDATE", "U", "OLD");
        add("UPDATE", "V", "NEW");
    }
    return sql;
}

// The ids a query gives, one column.
void collect(sqlite3* db, const QString& sql, QSet<qint64>& into)
{
    Sql find(db, sql);
    while (find.step())
        into.insert(find.integer(0));
}

QString idList(const QSet<qint64>& ids)
{
    QStringList list;
    for (qint64 id : ids)
        list << QString::number(id);
    return list.join(QStringLiteral(", "));
}

// Makes the triggers that are wanted, dropping first any of the given names.
void replaceTriggers(sqlite3* db, const QStringList& drop, const TriggerSet& wanted)
{
    for (const QString& name : drop)
        ExecSqlite(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
    for (const auto& [name, sql] : wanted.triggers())
        ExecSqlite(db, sql);
}

// All constraint triggers compared with the catalog.
void syncAll(SampleSession& session)
{
    sqlite3* db = session.connection();
    TriggerSet wanted(session);
    for (const Constraint& k : enforcedConstraints(db))
        if (!k.deferred)
            wanted.add(k);
    std::map<QString, QString> existing;
    {
        Sql find(db, QStringLiteral(
                         "SELECT NAME, SQL FROM sqlite_master WHERE TYPE = 'trigger' AND NAME GLOB 'K$*'"));
        while (find.step())
            existing[SqliteQuote(find.text(0))] = find.text(1);
    }
    for (const auto& [name, sql] : existing) {
        const auto it = wanted.triggers().find(name);
        if (it == wanted.triggers().end() || it->second != sql)
            ExecSqlite(db, QStringLiteral("DROP TRIGGER ") + name);
    }
    for (const auto& [name, sql] : wanted.triggers()) {
        const auto it = existing.find(name);
        if (it == existing.end() || it->second != sql)
            ExecSqlite(db, sql);
    }
}

} // namespace

void TrackConstraintChanges(sqlite3* db)
{
    if (sqlite3_table_column_metadata(db, "temp", "K$CHANGED", nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr) == SQLITE_OK)
        return;
    static const QString sql = changeTriggers();
    ExecSqlite(db, sql);
}

void NoteConstraintTableChange(sqlite3* db, qint64 tableId)
{
    Sql note(db, QStringLiteral("INSERT INTO temp.\"K$CHANGED\"(KIND, ID) VALUES('T', ?)"));
    note.bind(1, tableId).run();
}

void NoteAllConstraintsChanged(sqlite3* db)
{
    ExecSqlite(db, QStringLiteral("INSERT INTO temp.\"K$CHANGED\"(KIND, ID) VALUES('*', 0)"));
}

void SyncConstraintTriggers(SampleSession& session)
{
    sqlite3* db = session.connection();
    QSet<qint64> tables, constraints;
    bool all = false;
    {
        Sql log(db, QStringLiteral("SELECT KIND, ID FROM temp.\"K$CHANGED\""));
        while (log.step()) {
            const QString kind = log.text(0);
            if (kind == QLatin1String("*"))
                all = true;
            else if (kind == QLatin1String("T"))
                tables.insert(log.integer(1));
            else if (kind == QLatin1String("C"))
                constraints.insert(log.integer(1));
        }
    }
    ExecSqlite(db, QStringLiteral("DELETE FROM temp.\"K$CHANGED\""));
    if (all) {
        syncAll(session);
        return;
    }
    constraints.remove(0);
    if (tables.isEmpty() && constraints.isEmpty())
        return;
    // The constraints of the changed tables and the foreign keys that refer to them or to a
    // changed key.
    if (!tables.isEmpty()) {
        const QString t = idList(tables);
        collect(db, QStringLiteral("SELECT CON_ID FROM \"SYS$CON\" WHERE OBJ_ID IN (%1)").arg(t),
                constraints);
        collect(
            db,
            QStringLiteral("SELECT X.CON_ID FROM \"SYS$CON\" R JOIN \"SYS$CONX\" X ON X.R_CON_ID = R.CON_ID "
                           "WHERE R.OBJ_ID IN (%1)")
                .arg(t),
            constraints);
    }
    if (!constraints.isEmpty()) {
        const QString k = idList(constraints);
        collect(db, QStringLiteral("SELECT CON_ID FROM \"SYS$CONX\" WHERE R_CON_ID IN (%1)").arg(k),
                constraints);
    }
    if (constraints.isEmpty())
        return;
    QStringList drop;
    for (qint64 id : std::as_const(constraints))
        for (const char* event : {"I", "U", "PU", "PD"})
            drop << trigger(id, event);
    TriggerSet wanted(session);
    for (const Constraint& k : enforcedConstraints(db, constraints))
        if (!k.deferred)
            wanted.add(k);
    replaceTriggers(db, drop, wanted);
}

void SyncAllConstraintTriggers(SampleSession& session)
{
    syncAll(session);
}

bool CreateSqliteIndex(sqlite3* db, const QString& sqliteName, qint64 tableId, const QStringList& columns,
                       bool unique)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << SqliteQuote(c);
    if (unique) {
        Sql duplicate(
            db, QStringLiteral("SELECT 1 FROM %1 AS \"NEW\" WHERE %2 GROUP BY %3 HAVING COUNT(*) > 1 LIMIT 1")
                    .arg(table(tableId), anyNotNull(rowValues(QStringLiteral("\"NEW\""), columns)),
                         quoted.join(QStringLiteral(", "))));
        if (duplicate.step())
            return false;
    }
    ExecSqlite(db, QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                       .arg(SqliteQuote(sqliteName), table(tableId), quoted.join(QStringLiteral(", "))));
    return true;
}

void ValidateConstraint(SampleSession& session, qint64 conId)
{
    sqlite3* db = session.connection();
    for (const Constraint& k : enforcedConstraints(db)) {
        if (k.id != conId)
            continue;
        const QString name = QStringLiteral("%1.%2").arg(k.owner, k.name);
        if (k.type == QLatin1String("R")) {
            QStringList notNull;
            for (const QString& v : rowValues(QStringLiteral("C"), k.columns))
                notNull << v + QStringLiteral(" IS NOT NULL");
            Sql orphan(
                db,
                QStringLiteral("SELECT 1 FROM %1 AS C WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 WHERE %4) "
                               "LIMIT 1")
                    .arg(table(k.tableId), notNull.join(QStringLiteral(" AND ")), table(k.parentId),
                         keyMatch(k.parentColumns, rowValues(QStringLiteral("C"), k.columns))));
            if (orphan.step())
                throw OraError(2298,
                               QStringLiteral("cannot validate (%1) - parent keys not found").arg(name));
            continue;
        }
        const auto def = LoadTableDef(db, k.tableId, k.tableOwner, k.tableName);
        const QString column = notNullColumn(k);
        const QString condition =
            column.isEmpty()
                ? SplitDeepExpressions(TranslateRowCondition(k.condition, *def, QStringLiteral("NEW"),
                                                             session.database(), session.context()))
                : QStringLiteral("\"NEW\".%1 IS NOT NULL").arg(SqliteQuote(column));
        Sql broken(db, QStringLiteral("SELECT 1 FROM %1 AS \"NEW\" WHERE NOT (%2) LIMIT 1")
                           .arg(table(k.tableId), condition));
        if (broken.step())
            throw OraError(2293,
                           QStringLiteral("cannot validate (%1) - check constraint violated").arg(name));
    }
}

} // namespace sample::ddl

namespace sample {

void CheckDeferredConstraints(SampleSession& session)
{
    using namespace ddl;
    sqlite3* db = session.connection();
    {
        // Most commits find no deferred constraint at all: a kept statement tells so cheaply.
        sqlite3_stmt* any =
            session.statement(QStringLiteral("SELECT 1 FROM \"SYS$CONDEFER\" WHERE DEFERRED = 'DEFERRED'"));
        const int rc = sqlite3_step(any);
        sqlite3_reset(any);
        if (rc == SQLITE_DONE)
            return;
    }
    struct Deferred
    {
        qint64 id;
        QString name, type;
        qint64 tableId;
        QStringList columns;
    };
    std::vector<Deferred> deferred;
    {
        Sql find(db, QStringLiteral("SELECT C.CON_ID, C.OWNER || '.' || C.NAME, C.TYPE, C.OBJ_ID, C.COLUMNS "
                                    "FROM \"SYS$CONDEFER\" D JOIN \"SYS$CON\" C ON C.CON_ID = D.CON_ID "
                                    "WHERE D.DEFERRED = 'DEFERRED' AND C.STATUS = 'ENABLED' "
                                    "AND C.OBJ_ID NOT IN (SELECT OBJ_ID FROM \"SYS$RECYCLEBIN\")"));
        while (find.step())
            deferred.push_back({find.integer(0), find.text(1), find.text(2), find.integer(3),
                                find.text(4).split(QLatin1Char(','), Qt::SkipEmptyParts)});
    }
    for (const Deferred& k : deferred) {
        auto rolledBack = [&](int code, const QString& text) {
            return EDatabaseError(2091, QStringLiteral("ORA-02091: transaction rolled back\nORA-%1: %2")
                                            .arg(code, 5, 10, QLatin1Char('0'))
                                            .arg(text));
        };
        if (k.type == QLatin1String("P") || k.type == QLatin1String("U")) {
            QStringList quoted, present;
            for (const QString& column : k.columns) {
                quoted << SqliteQuote(column);
                present << SqliteQuote(column) + QStringLiteral(" IS NOT NULL");
            }
            Sql duplicate(db,
                          QStringLiteral("SELECT 1 FROM %1 WHERE %2 GROUP BY %3 HAVING COUNT(*) > 1 LIMIT 1")
                              .arg(table(k.tableId), present.join(QStringLiteral(" OR ")),
                                   quoted.join(QStringLiteral(", "))));
            if (duplicate.step())
                throw rolledBack(1, QStringLiteral("unique constraint (%1) violated").arg(k.name));
            continue;
        }
        try {
            ValidateConstraint(session, k.id);
        } catch (const EDatabaseError& e) {
            if (e.errorCode() == 2298)
                throw rolledBack(
                    2291,
                    QStringLiteral("integrity constraint (%1) violated - parent key not found").arg(k.name));
            if (e.errorCode() == 2293)
                throw rolledBack(2290, QStringLiteral("check constraint (%1) violated").arg(k.name));
            throw;
        }
    }
}

void EnsureConstraintTriggers(SampleSession& session)
{
    {
        ddl::Sql flag(session.connection(),
                      QStringLiteral("SELECT COUNT(*) FROM \"SYS$CONFIG\" WHERE NAME IN "
                                     "('CONSTRAINT_TRIGGERS', 'DEFERRED_UNIQUE_KEYS', 'ROW_WATCH')"));
        if (flag.step() && flag.integer(0) == 3)
            return;
    }
    try {
        ddl::InDdl(session, [](sqlite3* db) {
            // Unique SQLite indexes of an earlier build refuse a duplicate row by row; plain
            // ones leave the check to the end of the statement.
            std::vector<std::pair<QString, QString>> unique;
            {
                ddl::Sql find(db,
                              QStringLiteral("SELECT NAME, SQL FROM sqlite_master WHERE TYPE = 'index' "
                                             "AND NAME GLOB 'I[0-9]*' AND SQL LIKE 'CREATE UNIQUE INDEX %'"));
                while (find.step())
                    unique.emplace_back(find.text(0), find.text(1));
            }
            for (const auto& [name, sql] : unique) {
                ExecSqlite(db, QStringLiteral("DROP INDEX ") + SqliteQuote(name));
                ExecSqlite(db, QStringLiteral("CREATE INDEX") +
                                   sql.mid(QStringLiteral("CREATE UNIQUE INDEX").size()));
            }
            // The deleted-key counting triggers of an earlier build: the row watch counts now
            // (the unique-key triggers go with the constraint triggers made again below).
            QStringList counting;
            {
                ddl::Sql find(db, QStringLiteral("SELECT NAME FROM sqlite_master WHERE TYPE = 'trigger' "
                                                 "AND NAME GLOB 'D[0-9]*' AND SQL LIKE '%DEL_LF_ROWS%'"));
                while (find.step())
                    counting << find.text(0);
            }
            for (const QString& name : counting)
                ExecSqlite(db, QStringLiteral("DROP TRIGGER ") + SqliteQuote(name));
            ExecSqlite(db,
                       QStringLiteral("INSERT OR REPLACE INTO \"SYS$CONFIG\"(NAME, VALUE) "
                                      "VALUES('CONSTRAINT_TRIGGERS', '1'), ('DEFERRED_UNIQUE_KEYS', '1'), "
                                      "('ROW_WATCH', '1')"));
            ddl::NoteAllConstraintsChanged(db);
        });
    } catch (const EDatabaseError&) {
        // A file that cannot be written now (read-only, or another writer holds it) tries
        // again at the next logon.
    }
}

} // namespace sample
