// Materialized views, their logs and refresh groups. A materialized view is its container
// table (namespace 1, the rows queries read) plus the MATERIALIZED VIEW object with the
// query and refresh settings. A schedule (START WITH / NEXT) lives in an implicit refresh
// group of the same name, as on Oracle, so ALL_REFRESH_CHILDREN shows it. A log is the table
// MLOG$_<master> that SQLite triggers on the master fill; a refresh is always complete and
// empties the logs of the tables the query names.

#include "platform/db/sample/ddl/sampleddlsupport.h"

#include "platform/db/sample/program/sampleplsqltext.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/sampletranslator.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace sample::ddl {

namespace {

const int mviewNamespace = 19;

struct RefreshClause
{
    QString method; // COMPLETE, FAST, FORCE, NEVER; empty: unchanged
    QString mode;   // DEMAND, COMMIT, STATEMENT, NEVER; empty: unchanged
    std::optional<QString> startWith, next;
};

QStringList scheduleStops()
{
    return {QStringLiteral("NEXT"),   QStringLiteral("WITH"),    QStringLiteral("FOR"),
            QStringLiteral("ENABLE"), QStringLiteral("DISABLE"), QStringLiteral("AS"),
            QStringLiteral("USING"),  QStringLiteral("START"),   QStringLiteral("ON")};
}

// REFRESH [FAST|COMPLETE|FORCE] [ON DEMAND|COMMIT|STATEMENT] [START WITH d] [NEXT d]
// [WITH PRIMARY KEY|ROWID], after the word REFRESH.
void parseRefresh(SampleSession& session, Cursor& c, RefreshClause& r)
{
    for (;;) {
        if (c.at("FAST") || c.at("COMPLETE") || c.at("FORCE")) {
            r.method = c.take().text;
        } else if (c.at("ON") && (c.at("DEMAND", 1) || c.at("COMMIT", 1) || c.at("STATEMENT", 1))) {
            c.take();
            if (c.at("STATEMENT") && !ServerAtLeast(session, "12.2"))
                c.fail(905, QStringLiteral("missing keyword"));
            r.mode = c.take().text;
        } else if (c.at("START") && c.at("WITH", 1)) {
            c.take();
            c.take();
            r.startWith = c.rawUntil(scheduleStops());
        } else if (c.accept("NEXT")) {
            r.next = c.rawUntil(scheduleStops());
        } else if (c.at("WITH") && (c.at("PRIMARY", 1) || c.at("ROWID", 1))) {
            c.take();
            if (c.accept("PRIMARY"))
                c.expect("KEY");
            else
                c.take();
        } else {
            return;
        }
    }
}

// {ENABLE|DISABLE} QUERY REWRITE and {ENABLE|DISABLE} ON QUERY COMPUTATION (12.2).
bool parseSwitch(SampleSession& session, Cursor& c, std::optional<bool>& rewrite,
                 std::optional<bool>& computation)
{
    if (!c.at("ENABLE") && !c.at("DISABLE"))
        return false;
    if (c.at("QUERY", 1) && c.at("REWRITE", 2)) {
        rewrite = c.take().is("ENABLE");
        c.take();
        c.take();
        return true;
    }
    if (c.at("ON", 1) && c.at("QUERY", 2)) {
        if (!ServerAtLeast(session, "12.2"))
            c.fail(922, QStringLiteral("missing or invalid option"));
        computation = c.take().is("ENABLE");
        c.take();
        c.take();
        c.expect("COMPUTATION");
        return true;
    }
    return false;
}

// The value of a date expression (START WITH), as the catalog keeps dates; NULL for NULL.
QString evaluateDate(SampleSession& session, sqlite3* db, const QString& expression)
{
    if (expression.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QString();
    const auto translation = Translate(QStringLiteral("SELECT %1 FROM DUAL").arg(expression),
                                       session.database(), session.context());
    Sql value(db, translation->sql);
    return value.step() && !value.isNull(0) ? value.text(0) : QString();
}

qint64 nextRefreshGroup(sqlite3* db)
{
    Sql next(db, QStringLiteral("SELECT coalesce(max(REFGROUP), 0) + 1 FROM \"SYS$REFRESH\""));
    next.step();
    return next.integer(0);
}

void deleteRefreshGroup(sqlite3* db, qint64 group)
{
    for (const char* sql : {"DELETE FROM \"SYS$REFRESHCHILD\" WHERE REFGROUP = ?",
                            "DELETE FROM \"SYS$REFRESHOPT\" WHERE REFGROUP = ?",
                            "DELETE FROM \"SYS$REFRESH\" WHERE REFGROUP = ?"}) {
        Sql del(db, QString::fromLatin1(sql));
        del.bind(1, group).run();
    }
}

std::optional<qint64> groupOf(sqlite3* db, const QString& owner, const QString& name)
{
    Sql find(db, QStringLiteral("SELECT REFGROUP FROM \"SYS$REFRESH\" WHERE ROWNER = ? AND RNAME = ?"));
    find.bind(1, owner).bind(2, name);
    if (find.step())
        return find.integer(0);
    return std::nullopt;
}

// The implicit refresh group that holds a materialized view's own schedule.
void setSchedule(SampleSession& session, sqlite3* db, const Object& mview, const RefreshClause& r)
{
    if (!r.startWith && !r.next)
        return;
    Sql find(db, QStringLiteral("SELECT R.REFGROUP FROM \"SYS$REFRESHCHILD\" C JOIN \"SYS$REFRESH\" R "
                                "ON R.REFGROUP = C.REFGROUP WHERE C.OWNER = ? AND C.NAME = ? AND "
                                "R.IMPLICIT_DESTROY = 'Y' AND R.RNAME = C.NAME AND R.ROWNER = C.OWNER"));
    find.bind(1, mview.owner).bind(2, mview.name);
    std::optional<qint64> group;
    if (find.step())
        group = find.integer(0);
    find.reset();
    if (!group) {
        group = nextRefreshGroup(db);
        Sql add(db, QStringLiteral("INSERT INTO \"SYS$REFRESH\"(REFGROUP, ROWNER, RNAME, IMPLICIT_DESTROY) "
                                   "VALUES(?, ?, ?, 'Y')"));
        add.bind(1, *group).bind(2, mview.owner).bind(3, mview.name).run();
        Sql child(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$REFRESHCHILD\"(REFGROUP, OWNER, NAME) "
                                     "VALUES(?, ?, ?)"));
        child.bind(1, *group).bind(2, mview.owner).bind(3, mview.name).run();
    }
    if (r.startWith) {
        Sql set(db, QStringLiteral("UPDATE \"SYS$REFRESH\" SET NEXT_DATE = ? WHERE REFGROUP = ?"));
        set.bind(1, evaluateDate(session, db, *r.startWith)).bind(2, *group).run();
    }
    if (r.next) {
        const QString next = r.next->trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0
                                 ? QString()
                                 : r.next->trimmed();
        Sql set(db, QStringLiteral("UPDATE \"SYS$REFRESH\" SET INTERVAL = ? WHERE REFGROUP = ?"));
        set.bind(1, next).bind(2, *group).run();
    }
}

std::optional<Object> findMView(sqlite3* db, const QString& owner, const QString& name)
{
    return FindObject(db, owner, name, {QStringLiteral("MATERIALIZED VIEW")});
}

EDatabaseError mviewMissing(const QString& owner, const QString& name, int pos)
{
    return OraError(12003, QStringLiteral("materialized view \"%1\".\"%2\" does not exist").arg(owner, name),
                    pos);
}

qint64 containerOf(sqlite3* db, qint64 mviewId)
{
    Sql find(db, QStringLiteral("SELECT CONTAINER_OBJ_ID FROM \"SYS$MVIEWX\" WHERE OBJ_ID = ?"));
    find.bind(1, mviewId);
    return find.step() ? find.integer(0) : 0;
}

// The tables of the schema a query names (its masters), by identifier.
QStringList masterTables(sqlite3* db, const QString& owner, const QString& query)
{
    QStringList out;
    std::vector<Token> tokens;
    try {
        tokens = Tokenize(query);
    } catch (const EDatabaseError&) {
        return out;
    }
    for (const Token& t : tokens)
        if (t.kind == TokenKind::Ident && !out.contains(t.text) &&
            FindObject(db, owner, t.text, {QStringLiteral("TABLE")}))
            out << t.text;
    return out;
}

QString logTableName(const QString& master)
{
    return QStringLiteral("MLOG$_") + master.left(20);
}

// A complete refresh: the container gets the query's rows again; the masters' logs are emptied.
void refreshMView(SampleSession& session, sqlite3* db, const Object& mview)
{
    Sql query(db, QStringLiteral("SELECT QUERY FROM \"SYS$MVIEW\" WHERE OBJ_ID = ?"));
    query.bind(1, mview.id);
    query.step();
    const QString text = query.text(0);
    query.reset();
    SessionContext context = session.context();
    session.database().takeOwnerRights(context, mview.owner);
    const auto translation = Translate(text, session.database(), context);
    const QString container = SqliteQuote(QStringLiteral("O%1").arg(containerOf(db, mview.id)));
    ExecSqlite(db, QStringLiteral("DELETE FROM %1").arg(container));
    ExecSqlite(db, QStringLiteral("INSERT INTO %1 SELECT * FROM (%2)").arg(container, translation->sql));
    Sql touch(db, QStringLiteral("UPDATE \"SYS$MVIEW\" SET LAST_REFRESH_DATE = ? WHERE OBJ_ID = ?"));
    touch.bind(1, Now(session)).bind(2, mview.id).run();
    for (const QString& master : masterTables(db, mview.owner, text))
        if (const auto log = FindObject(db, mview.owner, logTableName(master), {QStringLiteral("TABLE")}))
            ExecSqlite(db,
                       QStringLiteral("DELETE FROM %1").arg(SqliteQuote(QStringLiteral("O%1").arg(log->id))));
}

// The owner's rights read the query, as a refresh does: what the owner may not read is no
// materialized view of its (which would show the rows to whomever the owner lets read it).
// A query the creator cannot read either fails as the creator's own.
void checkOwnerReads(SampleSession& session, const QString& owner, const QString& query, int queryPos)
{
    const SessionContext& creator = session.context();
    if (owner == creator.userName && !creator.sysdba)
        return;
    SessionContext reader = creator;
    session.database().takeOwnerRights(reader, owner);
    try {
        Translate(query, session.database(), reader);
        return;
    } catch (const EDatabaseError& e) {
        if (e.errorCode() != 942 && e.errorCode() != 1031)
            return;
    }
    try {
        Translate(query, session.database(), creator);
    } catch (const EDatabaseError&) {
        return;
    }
    throw OraError(1031, QStringLiteral("insufficient privileges"), queryPos);
}

} // namespace

void CreateMaterializedView(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    CheckNameLength(session, name, pos);
    TablePhysical physical;
    RefreshClause refresh;
    bool deferred = false, updatable = false;
    std::optional<bool> rewrite, computation;
    while (!c.atEnd() && !c.at("AS")) {
        if (c.accept("BUILD")) {
            if (c.accept("DEFERRED"))
                deferred = true;
            else
                c.expect("IMMEDIATE");
        } else if (c.accept("NEVER")) {
            c.expect("REFRESH");
            refresh.method = refresh.mode = QStringLiteral("NEVER");
        } else if (c.accept("REFRESH")) {
            parseRefresh(session, c, refresh);
        } else if (c.at("FOR") && c.at("UPDATE", 1)) {
            c.take();
            c.take();
            updatable = true;
        } else if (parseSwitch(session, c, rewrite, computation)) {
        } else if (c.at("USING") && c.at("INDEX", 1)) {
            c.take();
            c.take();
        } else if (!ParsePhysicalClause(session, c, physical)) {
            throw Unimplemented(QStringLiteral("CREATE MATERIALIZED VIEW clause ") + c.peek().raw(), c.pos());
        }
    }
    c.expect("AS");
    const int queryPos = c.pos();
    const QString query = c.sql().mid(c.peek().pos).trimmed();
    const QString owner = CreationSchema(session, schema, QStringLiteral("MATERIALIZED VIEW"), pos);
    checkOwnerReads(session, owner, query, queryPos);
    if (refresh.method.isEmpty())
        refresh.method = QStringLiteral("FORCE");
    if (refresh.mode.isEmpty())
        refresh.mode = QStringLiteral("DEMAND");
    {
        sqlite3* db = session.connection();
        if (findMView(db, owner, name) || FindInNamespace(db, owner, name, 1))
            throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
    }
    CreateTableFromQuery(
        session, owner, name, physical, {}, {}, query, queryPos, !deferred,
        [&](sqlite3* db, qint64 containerId) {
            const qint64 id =
                AddObject(session, owner, name, QStringLiteral("MATERIALIZED VIEW"), mviewNamespace);
            Sql row(db, QStringLiteral("INSERT INTO \"SYS$MVIEW\"(OBJ_ID, QUERY, UPDATABLE, REFRESH_MODE, "
                                       "REFRESH_METHOD, LAST_REFRESH_DATE, REWRITE_ENABLED) "
                                       "VALUES(?, ?, ?, ?, ?, ?, ?)"));
            row.bind(1, id).bind(2, query).bind(3, updatable ? QStringLiteral("Y") : QStringLiteral("N"));
            row.bind(4, refresh.mode).bind(5, refresh.method);
            row.bind(6, deferred ? QString() : Now(session))
                .bind(7, rewrite ? QStringLiteral("Y") : QStringLiteral("N"));
            row.run();
            Sql extra(db, QStringLiteral("INSERT INTO \"SYS$MVIEWX\"(OBJ_ID, CONTAINER_OBJ_ID, BUILD_MODE, "
                                         "ON_QUERY_COMPUTATION) VALUES(?, ?, ?, ?)"));
            extra.bind(1, id)
                .bind(2, containerId)
                .bind(3, deferred ? QStringLiteral("DEFERRED") : QStringLiteral("IMMEDIATE"));
            extra.bind(4, computation.value_or(false) ? QStringLiteral("Y") : QStringLiteral("N")).run();
            Sql dep(db, QStringLiteral("INSERT INTO \"SYS$DEP\"(OBJ_ID, REF_OWNER, REF_NAME, REF_TYPE) "
                                       "VALUES(?, ?, ?, 'TABLE')"));
            for (const QString& master : masterTables(db, owner, query)) {
                if (master == name)
                    continue;
                dep.bind(1, id).bind(2, owner).bind(3, master).run();
                dep.reset();
            }
            setSchedule(session, db, {id, owner, name, QStringLiteral("MATERIALIZED VIEW"), QString()},
                        refresh);
        });
}

void AlterMaterializedView(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    TablePhysical physical;
    RefreshClause refresh;
    std::optional<bool> rewrite, computation;
    c.accept("MOVE");
    while (!c.atEnd()) {
        if (c.accept("REFRESH")) {
            parseRefresh(session, c, refresh);
        } else if (parseSwitch(session, c, rewrite, computation)) {
        } else if (!ParsePhysicalClause(session, c, physical)) {
            c.fail(2243, QStringLiteral("invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"));
        }
    }
    InDdl(session, [&](sqlite3* db) {
        const auto mview = findMView(db, owner, name);
        if (!mview)
            throw mviewMissing(owner, name, pos);
        CheckSchemaRights(session, owner, pos, QStringLiteral("ALTER ANY MATERIALIZED VIEW"));
        if (!physical.tablespace.isEmpty())
            CheckTablespace(db, physical.tablespace);
        WriteTablePhysical(db, containerOf(db, mview->id), physical);
        auto set = [&](const char* table, const char* column, const QString& value) {
            Sql update(db, QStringLiteral("UPDATE \"%1\" SET %2 = ? WHERE OBJ_ID = ?")
                               .arg(QLatin1String(table), QLatin1String(column)));
            update.bind(1, value).bind(2, mview->id).run();
        };
        if (!refresh.method.isEmpty())
            set("SYS$MVIEW", "REFRESH_METHOD", refresh.method);
        if (!refresh.mode.isEmpty())
            set("SYS$MVIEW", "REFRESH_MODE", refresh.mode);
        if (rewrite)
            set("SYS$MVIEW", "REWRITE_ENABLED", *rewrite ? QStringLiteral("Y") : QStringLiteral("N"));
        if (computation)
            set("SYS$MVIEWX", "ON_QUERY_COMPUTATION",
                *computation ? QStringLiteral("Y") : QStringLiteral("N"));
        setSchedule(session, db, *mview, refresh);
        Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        touch.bind(1, Now(session)).bind(2, mview->id).run();
    });
}

void DropMaterializedView(SampleSession& session, sqlite3* db, const Object& mview)
{
    if (const qint64 container = containerOf(db, mview.id))
        PurgeTable(session, db, container);
    Sql implicit(db, QStringLiteral("SELECT R.REFGROUP FROM \"SYS$REFRESHCHILD\" C JOIN \"SYS$REFRESH\" R ON "
                                    "R.REFGROUP = C.REFGROUP WHERE C.OWNER = ? AND C.NAME = ? AND "
                                    "R.IMPLICIT_DESTROY = 'Y'"));
    implicit.bind(1, mview.owner).bind(2, mview.name);
    std::vector<qint64> groups;
    while (implicit.step())
        groups.push_back(implicit.integer(0));
    implicit.reset();
    Sql child(db, QStringLiteral("DELETE FROM \"SYS$REFRESHCHILD\" WHERE OWNER = ? AND NAME = ?"));
    child.bind(1, mview.owner).bind(2, mview.name).run();
    // An implicit group goes with its last member.
    for (qint64 group : groups) {
        Sql left(db, QStringLiteral("SELECT 1 FROM \"SYS$REFRESHCHILD\" WHERE REFGROUP = ?"));
        left.bind(1, group);
        if (!left.step())
            deleteRefreshGroup(db, group);
    }
    for (const char* sql :
         {"DELETE FROM \"SYS$MVIEWX\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$DEP\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$MVIEW\" WHERE OBJ_ID = ?"}) {
        Sql del(db, QString::fromLatin1(sql));
        del.bind(1, mview.id).run();
    }
}

void CompileMaterializedView(SampleSession& session, sqlite3* db, const Object& mview)
{
    Sql query(db, QStringLiteral("SELECT QUERY FROM \"SYS$MVIEW\" WHERE OBJ_ID = ?"));
    query.bind(1, mview.id);
    query.step();
    const QString text = query.text(0);
    query.reset();
    SetCompiledStatus(session, db, mview.id, CompileQuery(session, mview.owner, text));
}

// --- logs --------------------------------------------------------------------------------

namespace {

struct LogOptions
{
    bool primaryKey = false, rowid = false, sequence = false, objectId = false, commitScn = false;
    QStringList columns;
    bool newValues = false;
};

void parseLogOptions(Cursor& c, LogOptions& o, TablePhysical& physical, SampleSession& session)
{
    bool with = false;
    while (!c.atEnd()) {
        if (c.accept("WITH")) {
            with = true;
            do {
                if (c.accept("PRIMARY")) {
                    c.expect("KEY");
                    o.primaryKey = true;
                } else if (c.accept("ROWID")) {
                    o.rowid = true;
                } else if (c.accept("SEQUENCE")) {
                    o.sequence = true;
                } else if (c.at("OBJECT") && c.at("ID", 1)) {
                    c.take();
                    c.take();
                    o.objectId = true;
                } else if (c.at("COMMIT") && c.at("SCN", 1)) {
                    c.take();
                    c.take();
                    o.commitScn = true;
                } else if (!c.at("(")) {
                    c.fail(905, QStringLiteral("missing keyword"));
                }
            } while (c.accept(","));
            if (c.at("("))
                o.columns = c.nameList();
        } else if ((c.at("INCLUDING") || c.at("EXCLUDING")) && c.at("NEW", 1) && c.at("VALUES", 2)) {
            o.newValues = c.take().is("INCLUDING");
            c.take();
            c.take();
        } else if (!ParsePhysicalClause(session, c, physical)) {
            throw Unimplemented(QStringLiteral("MATERIALIZED VIEW LOG clause ") + c.peek().raw(), c.pos());
        }
    }
    // Without a WITH clause a log records the primary key.
    if (!with)
        o.primaryKey = true;
}

QStringList primaryKeyColumns(sqlite3* db, qint64 tableId)
{
    Sql find(db, QStringLiteral("SELECT COLUMNS FROM \"SYS$CON\" WHERE OBJ_ID = ? AND TYPE = 'P'"));
    find.bind(1, tableId);
    return find.step() ? find.text(0).split(QLatin1Char(',')) : QStringList();
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("YES") : QStringLiteral("NO");
}

// Column of the log table: its catalog row and SQLite declaration.
QString addLogColumn(sqlite3* db, qint64 logId, int position, const QString& name, const QString& type,
                     int length)
{
    ColumnDeclaration col;
    col.name = name;
    col.typeName = type;
    col.length = length;
    const ColumnTypeInfo info = ResolveColumnType(col);
    InsertColumn(db, logId, position, name, info.type, info.hasPrecision, info.hasScale, false, QString());
    return SqliteQuote(name) + QLatin1Char(' ') + info.sqliteType;
}

// The SQLite triggers that record the master's changes in its log.
void createLogTriggers(sqlite3* db, qint64 masterId, qint64 logId, const QStringList& keys, bool rowid,
                       bool newValues)
{
    const QString master = SqliteQuote(QStringLiteral("O%1").arg(masterId));
    const QString log = SqliteQuote(QStringLiteral("O%1").arg(logId));
    QStringList columns;
    for (const QString& k : keys)
        columns << SqliteQuote(k);
    columns << QStringLiteral("\"SNAPTIME$$\"") << QStringLiteral("\"DMLTYPE$$\"")
            << QStringLiteral("\"OLD_NEW$$\"") << QStringLiteral("\"CHANGE_VECTOR$$\"");
    if (rowid)
        columns << QStringLiteral("\"M_ROW$$\"");
    auto values = [&](const char* row, const char* dml, const char* oldNew) {
        QStringList out;
        for (const QString& k : keys)
            out << QLatin1String(row) + QLatin1Char('.') + SqliteQuote(k);
        out << QStringLiteral("'4000-01-01 00:00:00'") << QStringLiteral("'%1'").arg(QLatin1String(dml))
            << QStringLiteral("'%1'").arg(QLatin1String(oldNew)) << QStringLiteral("X'FE'");
        if (rowid)
            out << QStringLiteral("ora_rowid(%1, %2.rowid)").arg(masterId).arg(QLatin1String(row));
        return QStringLiteral("INSERT INTO %1(%2) VALUES(%3);")
            .arg(log, columns.join(QStringLiteral(", ")), out.join(QStringLiteral(", ")));
    };
    const QString prefix = QStringLiteral("L$%1_").arg(logId);
    ExecSqlite(db, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
                       .arg(SqliteQuote(prefix + QLatin1Char('I')), master, values("NEW", "I", "N")));
    ExecSqlite(db, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 BEGIN %3 %4 END")
                       .arg(SqliteQuote(prefix + QLatin1Char('U')), master,
                            values("OLD", "U", newValues ? "O" : "U"),
                            newValues ? values("NEW", "U", "N") : QString()));
    ExecSqlite(db, QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
                       .arg(SqliteQuote(prefix + QLatin1Char('D')), master, values("OLD", "D", "O")));
}

} // namespace

void CreateMaterializedViewLog(SampleSession& session, Cursor& c)
{
    c.expect("ON");
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    LogOptions options;
    TablePhysical physical;
    parseLogOptions(c, options, physical, session);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    InDdl(session, [&](sqlite3* db) {
        const auto master = FindObject(db, owner, name, {QStringLiteral("TABLE")});
        if (!master)
            throw OraError(942, QStringLiteral("table or view does not exist"), pos);
        CheckSchemaRights(session, owner, pos, QStringLiteral("CREATE ANY TABLE"));
        Sql exists(db, QStringLiteral("SELECT 1 FROM \"SYS$MLOG\" WHERE LOG_OWNER = ? AND MASTER = ?"));
        exists.bind(1, owner).bind(2, name);
        if (exists.step())
            throw OraError(
                12000, QStringLiteral("a materialized view log already exists on table '%1'").arg(name), pos);
        exists.reset();
        QStringList keys;
        if (options.primaryKey) {
            keys = primaryKeyColumns(db, master->id);
            if (keys.isEmpty())
                throw OraError(
                    12014, QStringLiteral("table '%1' does not contain a primary key constraint").arg(name),
                    pos);
        }
        for (const QString& column : options.columns) {
            Sql known(db, QStringLiteral("SELECT 1 FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
            known.bind(1, master->id).bind(2, column);
            if (!known.step())
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(column), pos);
            if (!keys.contains(column))
                keys << column;
        }
        const QString logName = logTableName(name);
        const qint64 logId = AddObject(session, owner, logName, QStringLiteral("TABLE"), 1);
        // Key and filter columns as the master declares them.
        Sql copy(db, QStringLiteral(
                         "INSERT INTO \"SYS$COL\"(OBJ_ID, COL_ID, NAME, DATA_TYPE, TYPE_CODE, DATA_LENGTH, "
                         "DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED, NULLABLE) "
                         "SELECT ?, ?, NAME, DATA_TYPE, TYPE_CODE, DATA_LENGTH, DATA_PRECISION, "
                         "DATA_SCALE, CHAR_LENGTH, CHAR_USED, 'Y' FROM \"SYS$COL\" "
                         "WHERE OBJ_ID = ? AND NAME = ?"));
        QStringList declarations;
        int position = 0;
        for (const QString& key : keys) {
            copy.bind(1, logId)
                .bind(2, static_cast<qint64>(++position))
                .bind(3, master->id)
                .bind(4, key)
                .run();
            copy.reset();
            declarations << SqliteQuote(key);
        }
        if (options.rowid)
            declarations << addLogColumn(db, logId, ++position, QStringLiteral("M_ROW$$"),
                                         QStringLiteral("VARCHAR2"), 255);
        if (options.sequence)
            declarations << addLogColumn(db, logId, ++position, QStringLiteral("SEQUENCE$$"),
                                         QStringLiteral("NUMBER"), -1);
        const std::pair<const char*, std::pair<const char*, int>> always[] = {
            {"SNAPTIME$$", {"DATE", -1}},
            {"DMLTYPE$$", {"VARCHAR2", 1}},
            {"OLD_NEW$$", {"VARCHAR2", 1}},
            {"CHANGE_VECTOR$$", {"RAW", 255}}};
        for (const auto& [column, type] : always)
            declarations << addLogColumn(db, logId, ++position, QLatin1String(column),
                                         QLatin1String(type.first), type.second);
        ExecSqlite(db, QStringLiteral("CREATE TABLE %1(%2)")
                           .arg(SqliteQuote(QStringLiteral("O%1").arg(logId)),
                                declarations.join(QStringLiteral(", "))));
        TablePhysical logPhysical = physical;
        if (logPhysical.tablespace.isEmpty()) {
            Sql tablespace(db, QStringLiteral("SELECT TABLESPACE_NAME FROM \"SYS$TAB\" WHERE OBJ_ID = ?"));
            tablespace.bind(1, master->id);
            if (tablespace.step())
                logPhysical.tablespace = tablespace.text(0);
        } else {
            CheckTablespace(db, logPhysical.tablespace);
        }
        WriteTablePhysical(db, logId, logPhysical);
        createLogTriggers(db, master->id, logId, keys, options.rowid, options.newValues);
        Sql row(db, QStringLiteral(
                        "INSERT INTO \"SYS$MLOG\"(LOG_OWNER, MASTER, LOG_TABLE, ROWIDS, PRIMARY_KEY, "
                        "FILTER_COLUMNS, SEQUENCE, INCLUDE_NEW_VALUES) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
        row.bind(1, owner).bind(2, name).bind(3, logName).bind(4, yesNo(options.rowid));
        row.bind(5, yesNo(options.primaryKey)).bind(6, yesNo(!options.columns.isEmpty()));
        row.bind(7, yesNo(options.sequence)).bind(8, yesNo(options.newValues)).run();
        Sql extra(db, QStringLiteral(
                          "INSERT OR REPLACE INTO \"SYS$MLOGX\"(LOG_OWNER, MASTER, LOG_OBJ_ID, OBJECT_ID, "
                          "COMMIT_SCN_BASED) VALUES(?, ?, ?, ?, ?)"));
        extra.bind(1, owner).bind(2, name).bind(3, logId).bind(4, yesNo(options.objectId));
        extra.bind(5, yesNo(options.commitScn)).run();
    });
}

void AlterMaterializedViewLog(SampleSession& session, Cursor& c)
{
    c.expect("ON");
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    TablePhysical physical;
    while (!c.atEnd())
        if (!ParsePhysicalClause(session, c, physical))
            throw Unimplemented(QStringLiteral("ALTER MATERIALIZED VIEW LOG clause ") + c.peek().raw(),
                                c.pos());
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    InDdl(session, [&](sqlite3* db) {
        Sql find(db, QStringLiteral("SELECT LOG_TABLE FROM \"SYS$MLOG\" WHERE LOG_OWNER = ? AND MASTER = ?"));
        find.bind(1, owner).bind(2, name);
        if (!find.step())
            throw OraError(
                12002,
                QStringLiteral("there is no materialized view log on table \"%1\".\"%2\"").arg(owner, name),
                pos);
        const QString logName = find.text(0);
        find.reset();
        CheckSchemaRights(session, owner, pos, QStringLiteral("ALTER ANY TABLE"));
        if (const auto log = FindObject(db, owner, logName, {QStringLiteral("TABLE")})) {
            if (!physical.tablespace.isEmpty())
                CheckTablespace(db, physical.tablespace);
            WriteTablePhysical(db, log->id, physical);
        }
    });
}

bool DropMaterializedViewLog(SampleSession& session, sqlite3* db, const QString& owner, const QString& master)
{
    Sql find(db, QStringLiteral("SELECT LOG_TABLE FROM \"SYS$MLOG\" WHERE LOG_OWNER = ? AND MASTER = ?"));
    find.bind(1, owner).bind(2, master);
    if (!find.step())
        return false;
    const QString logName = find.text(0);
    find.reset();
    if (const auto log = FindObject(db, owner, logName, {QStringLiteral("TABLE")})) {
        for (const char* kind : {"I", "U", "D"})
            ExecSqlite(
                db, QStringLiteral("DROP TRIGGER IF EXISTS %1")
                        .arg(SqliteQuote(QStringLiteral("L$%1_%2").arg(log->id).arg(QLatin1String(kind)))));
        PurgeTable(session, db, log->id);
    }
    for (const char* sql : {"DELETE FROM \"SYS$MLOG\" WHERE LOG_OWNER = ? AND MASTER = ?",
                            "DELETE FROM \"SYS$MLOGX\" WHERE LOG_OWNER = ? AND MASTER = ?"}) {
        Sql del(db, QString::fromLatin1(sql));
        del.bind(1, owner).bind(2, master).run();
    }
    return true;
}

// --- DBMS_MVIEW and DBMS_REFRESH ----------------------------------------------------------

namespace {

// One call of the block: the package, the procedure and its arguments as SQL text.
struct PackageCall
{
    QString package, procedure;
    QStringList arguments;
};

EDatabaseError packageError(int code, const QString& message, const QString& package, int line)
{
    return EDatabaseError(
        code, QStringLiteral("ORA-%1: %2\nORA-06512: at \"SYS.%3\", line %4\nORA-06512: at line 1")
                  .arg(code, 5, 10, QLatin1Char('0'))
                  .arg(message, package)
                  .arg(line));
}

// The package calls of a block, in order: BEGIN, one or more calls, each perhaps followed by
// COMMIT, END.
QList<PackageCall> parseCalls(const QString& sql)
{
    Cursor c(LexablePlsql(sql));
    c.expect("BEGIN");
    QList<PackageCall> calls;
    do {
        if (c.accept("COMMIT")) {
            c.expect("/");
            continue;
        }
        if (c.at("SYS") && c.at(".", 1)) {
            c.take();
            c.take();
        }
        PackageCall call;
        call.package = c.name();
        c.expect(".");
        call.procedure = c.name();
        if (c.accept("(")) {
            if (!c.at(")")) {
                do {
                    if (c.peek().kind == TokenKind::Ident && c.at("=", 1) && c.at(">", 2)) {
                        c.take();
                        c.take();
                        c.take();
                    }
                    call.arguments << c.rawUntil({QStringLiteral(","), QStringLiteral(")")});
                } while (c.accept(","));
            }
            c.expect(")");
        }
        c.expect("/");
        calls << call;
    } while (!c.at("END"));
    c.expect("END");
    c.accept("/");
    c.expectEnd();
    return calls;
}

// A string argument's text ('A.B' → A.B); NULL gives an empty text.
QString stringArgument(const QString& argument)
{
    const QString t = argument.trimmed();
    if (t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')) && t.size() >= 2)
        return t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return QString();
}

bool booleanArgument(const QString& argument)
{
    return argument.trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// The [owner.]name entries of a comma list (each part possibly double-quoted).
std::vector<std::pair<QString, QString>> nameList(SampleSession& session, const QString& list)
{
    std::vector<std::pair<QString, QString>> out;
    if (list.trimmed().isEmpty())
        return out;
    Cursor c(list);
    do {
        const auto [schema, name] = c.qualified(903);
        out.emplace_back(schema.isEmpty() ? session.context().userName : schema, name);
    } while (c.accept(","));
    c.expectEnd();
    return out;
}

void refreshGroupMembers(SampleSession& session, sqlite3* db, qint64 group)
{
    Sql members(db, QStringLiteral("SELECT OWNER, NAME FROM \"SYS$REFRESHCHILD\" WHERE REFGROUP = ?"));
    members.bind(1, group);
    std::vector<std::pair<QString, QString>> names;
    while (members.step())
        names.emplace_back(members.text(0), members.text(1));
    members.reset();
    for (const auto& [owner, name] : names)
        if (const auto mview = findMView(db, owner, name))
            refreshMView(session, db, *mview);
}

} // namespace

bool IsRefreshBlock(const QString& sql)
{
    static const QRegularExpression block(
        QStringLiteral(R"(^\s*BEGIN\s+(?:SYS\s*\.\s*)?DBMS_(?:REFRESH|MVIEW)\s*\.)"),
        QRegularExpression::CaseInsensitiveOption);
    return block.match(sql).hasMatch();
}

namespace {

void RunPackageCall(SampleSession& session, const PackageCall& call)
{
    const SessionContext& ctx = session.context();
    if (call.package == QLatin1String("DBMS_MVIEW") &&
        (call.procedure == QLatin1String("REFRESH") ||
         call.procedure == QLatin1String("REFRESH_ALL_MVIEWS"))) {
        const auto names = nameList(session, stringArgument(call.arguments.value(0)));
        return InDdl(session, [&](sqlite3* db) {
            for (const auto& [owner, name] : names) {
                const auto mview = findMView(db, owner, name);
                if (!mview)
                    throw packageError(
                        23401,
                        QStringLiteral("materialized view \"%1\".\"%2\" does not exist").arg(owner, name),
                        QStringLiteral("DBMS_SNAPSHOT_KKXRCA"), 2809);
                if (owner != ctx.userName &&
                    !HasSystemPrivilege(session, QStringLiteral("ALTER ANY MATERIALIZED VIEW")))
                    throw packageError(1031, QStringLiteral("insufficient privileges"),
                                       QStringLiteral("DBMS_SNAPSHOT_KKXRCA"), 2809);
                refreshMView(session, db, *mview);
            }
        });
    }
    if (call.package != QLatin1String("DBMS_REFRESH"))
        throw Unimplemented(call.package + QLatin1Char('.') + call.procedure);
    const auto group = nameList(session, stringArgument(call.arguments.value(0)));
    if (group.size() != 1)
        throw packageError(23404, QStringLiteral("refresh group does not exist"),
                           QStringLiteral("DBMS_REFRESH"), 23);
    const auto& [owner, name] = group.front();
    if (call.procedure == QLatin1String("DESTROY"))
        return DestroyRefreshGroup(session, QStringLiteral("\"%1\".\"%2\"").arg(owner, name));
    if (owner != ctx.userName && !ctx.isDba)
        throw packageError(1031, QStringLiteral("insufficient privileges"), QStringLiteral("DBMS_REFRESH"),
                           23);
    if (call.procedure == QLatin1String("REFRESH")) {
        return InDdl(session, [&](sqlite3* db) {
            const auto id = groupOf(db, owner, name);
            if (!id)
                throw packageError(
                    23404, QStringLiteral("refresh group \"%1\".\"%2\" does not exist").arg(owner, name),
                    QStringLiteral("DBMS_REFRESH"), 23);
            refreshGroupMembers(session, db, *id);
        });
    }
    if (call.procedure != QLatin1String("MAKE"))
        throw Unimplemented(QStringLiteral("DBMS_REFRESH.") + call.procedure);
    // MAKE(name, list, next_date, interval, implicit_destroy, lax, job, rollback_seg,
    //      push_deferred_rpc, refresh_after_errors)
    if (call.arguments.size() < 4)
        throw OraError(
            6550, QStringLiteral("line 1, column 7:\nPLS-00306: wrong number or types of arguments in call "
                                 "to 'MAKE'\nORA-06550: line 1, column 7:\nPL/SQL: Statement ignored"));
    const auto members = nameList(session, stringArgument(call.arguments.value(1)));
    const QString nextDate = call.arguments.value(2).trimmed();
    const QString interval = stringArgument(call.arguments.value(3));
    const bool implicitDestroy = booleanArgument(call.arguments.value(4));
    const bool lax = booleanArgument(call.arguments.value(5));
    const QString rollbackSegment = stringArgument(call.arguments.value(7));
    const bool push = call.arguments.size() > 8 ? booleanArgument(call.arguments.value(8)) : true;
    const bool afterErrors = booleanArgument(call.arguments.value(9));
    InDdl(session, [&](sqlite3* db) {
        if (groupOf(db, owner, name))
            throw packageError(23403,
                               QStringLiteral("refresh group \"%1\".\"%2\" already exists").arg(owner, name),
                               QStringLiteral("DBMS_REFRESH"), 23);
        const qint64 id = nextRefreshGroup(db);
        Sql add(db,
                QStringLiteral("INSERT INTO \"SYS$REFRESH\"(REFGROUP, ROWNER, RNAME, NEXT_DATE, INTERVAL, "
                               "IMPLICIT_DESTROY) VALUES(?, ?, ?, ?, ?, ?)"));
        add.bind(1, id).bind(2, owner).bind(3, name).bind(
            4, nextDate.isEmpty() ? QString() : evaluateDate(session, db, nextDate));
        add.bind(5, interval.isEmpty() ? QString() : interval)
            .bind(6, implicitDestroy ? QStringLiteral("Y") : QStringLiteral("N"))
            .run();
        Sql options(db, QStringLiteral("INSERT INTO \"SYS$REFRESHOPT\"(REFGROUP, PUSH_DEFERRED_RPC, "
                                       "REFRESH_AFTER_ERRORS, ROLLBACK_SEG) VALUES(?, ?, ?, ?)"));
        options.bind(1, id).bind(2, push ? QStringLiteral("Y") : QStringLiteral("N"));
        options.bind(3, afterErrors ? QStringLiteral("Y") : QStringLiteral("N"));
        options.bind(4, rollbackSegment.isEmpty() ? QString() : rollbackSegment).run();
        for (const auto& [memberOwner, memberName] : members) {
            if (!findMView(db, memberOwner, memberName))
                throw packageError(23401,
                                   QStringLiteral("materialized view \"%1\".\"%2\" does not exist")
                                       .arg(memberOwner, memberName),
                                   QStringLiteral("DBMS_REFRESH"), 23);
            Sql other(
                db, QStringLiteral("SELECT REFGROUP FROM \"SYS$REFRESHCHILD\" WHERE OWNER = ? AND NAME = ?"));
            other.bind(1, memberOwner).bind(2, memberName);
            if (other.step()) {
                if (!lax)
                    throw packageError(
                        23410,
                        QStringLiteral("materialized view \"%1\".\"%2\" is already in a refresh group")
                            .arg(memberOwner, memberName),
                        QStringLiteral("DBMS_REFRESH"), 23);
                // Lax: the member leaves its group; an implicit group left empty goes.
                const qint64 old = other.integer(0);
                other.reset();
                Sql leave(db,
                          QStringLiteral("DELETE FROM \"SYS$REFRESHCHILD\" WHERE OWNER = ? AND NAME = ?"));
                leave.bind(1, memberOwner).bind(2, memberName).run();
                Sql implicit(db, QStringLiteral("SELECT 1 FROM \"SYS$REFRESH\" R WHERE R.REFGROUP = ? AND "
                                                "R.IMPLICIT_DESTROY = 'Y' AND NOT EXISTS (SELECT 1 FROM "
                                                "\"SYS$REFRESHCHILD\" C WHERE C.REFGROUP = R.REFGROUP)"));
                implicit.bind(1, old);
                if (implicit.step())
                    deleteRefreshGroup(db, old);
            }
            Sql child(db, QStringLiteral(
                              "INSERT INTO \"SYS$REFRESHCHILD\"(REFGROUP, OWNER, NAME) VALUES(?, ?, ?)"));
            child.bind(1, id).bind(2, memberOwner).bind(3, memberName).run();
        }
    });
}

} // namespace

// A block of several calls runs them one after the other (each is a change of its own here,
// where Oracle would undo the whole block on an error).
void RunRefreshBlock(SampleSession& session, const QString& sql)
{
    for (const PackageCall& call : parseCalls(sql))
        RunPackageCall(session, call);
}

} // namespace sample::ddl
