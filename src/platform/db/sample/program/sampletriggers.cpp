#include "platform/db/sample/program/sampletriggers.h"

#include "platform/db/sample/program/sampleplsqltext.h"
#include "platform/db/sample/program/sampleprogramunits.h"

#include "platform/db/sample/plsql/plsqlcompiler.h"
#include "platform/db/sample/plsql/plsqltriggers.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"

#include <QMap>
#include <QRegularExpression>

namespace sample {

namespace {

using ddl::Cursor;
using ddl::Sql;

// What the header of CREATE TRIGGER says. Offsets are into the statement text.
struct TriggerDecl
{
    bool orReplace = false;
    int sourceStart = 0; // the word TRIGGER
    QString schema, name;
    int namePos = 0; // 1-based, as errors give it
    QString timing;  // BEFORE, AFTER, INSTEAD OF, or empty for a compound trigger
    QStringList events;
    QStringList updateColumns;
    int updateColumnsPos = 0;
    QString baseType = QStringLiteral("TABLE"); // TABLE (or VIEW once resolved), SCHEMA, DATABASE
    QString tableSchema, tableName;
    int tablePos = 0;
    QString newName = QStringLiteral("NEW"), oldName = QStringLiteral("OLD"), parentName;
    bool forEachRow = false;
    bool enabled = true;
    QString when;
    int whenPos = 0;
    int headerEnd = 0;
    int bodyStart = 0;
    bool call = false;
    bool compound = false;
};

// Words that start a trigger's action.
bool atBody(const Cursor& c)
{
    return c.at("DECLARE") || c.at("BEGIN") || c.at("CALL") || (c.at("COMPOUND") && c.at("TRIGGER", 1));
}

const QStringList& systemEvents()
{
    static const QStringList events = {
        QStringLiteral("CREATE"),   QStringLiteral("ALTER"),    QStringLiteral("DROP"),
        QStringLiteral("DDL"),      QStringLiteral("LOGON"),    QStringLiteral("LOGOFF"),
        QStringLiteral("STARTUP"),  QStringLiteral("SHUTDOWN"), QStringLiteral("SERVERERROR"),
        QStringLiteral("TRUNCATE"), QStringLiteral("RENAME"),   QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),   QStringLiteral("ANALYZE"),  QStringLiteral("COMMENT"),
        QStringLiteral("AUDIT"),    QStringLiteral("NOAUDIT"),  QStringLiteral("SUSPEND")};
    return events;
}

[[noreturn]] void invalidTriggerClause(const Cursor& c)
{
    c.fail(4079, QStringLiteral("invalid trigger clause"));
}

TriggerDecl parseTrigger(const QString& sql)
{
    TriggerDecl d;
    Cursor c(LexablePlsql(sql));
    c.expect("CREATE");
    if (c.accept("OR")) {
        c.expect("REPLACE");
        d.orReplace = true;
    }
    if (!c.accept("EDITIONABLE"))
        c.accept("NONEDITIONABLE");
    d.sourceStart = c.peek().pos;
    c.expect("TRIGGER");
    d.namePos = c.pos();
    std::tie(d.schema, d.name) = c.qualified(904);

    if (c.accept("BEFORE")) {
        d.timing = QStringLiteral("BEFORE");
    } else if (c.accept("AFTER")) {
        d.timing = QStringLiteral("AFTER");
    } else if (c.at("INSTEAD") && c.at("OF", 1)) {
        c.take();
        c.take();
        d.timing = QStringLiteral("INSTEAD OF");
    } else if (c.accept("FOR")) {
        d.compound = true;
    } else {
        invalidTriggerClause(c);
    }
    do {
        if (c.accept("INSERT")) {
            d.events << QStringLiteral("INSERT");
        } else if (c.accept("DELETE")) {
            d.events << QStringLiteral("DELETE");
        } else if (c.accept("UPDATE")) {
            d.events << QStringLiteral("UPDATE");
            if (c.accept("OF")) {
                d.updateColumnsPos = c.pos();
                do
                    d.updateColumns << c.name();
                while (c.accept(","));
            }
        } else if (c.peek().kind == TokenKind::Ident && systemEvents().contains(c.peek().text)) {
            d.events << c.take().text;
        } else {
            invalidTriggerClause(c);
        }
    } while (c.accept("OR"));
    if (!c.accept("ON"))
        c.fail(969, QStringLiteral("missing ON keyword"));
    d.tablePos = c.pos();
    if (c.accept("DATABASE")) {
        d.baseType = QStringLiteral("DATABASE");
    } else if (c.at("NESTED")) {
        throw Unimplemented(QStringLiteral("triggers on nested table columns"), c.pos());
    } else {
        std::tie(d.tableSchema, d.tableName) = c.qualified(903);
        if (d.tableName == QLatin1String("SCHEMA")) {
            d.baseType = QStringLiteral("SCHEMA");
            d.tableName.clear();
        }
    }

    while (!c.atEnd() && !atBody(c)) {
        if (c.accept("REFERENCING")) {
            bool any = false;
            while (c.at("NEW") || c.at("OLD") || c.at("PARENT")) {
                const QString which = c.take().text;
                c.accept("AS");
                const QString alias = c.name();
                (which == QLatin1String("NEW")   ? d.newName
                 : which == QLatin1String("OLD") ? d.oldName
                                                 : d.parentName) = alias;
                any = true;
            }
            if (!any)
                invalidTriggerClause(c);
        } else if (c.accept("FOR")) {
            c.expect("EACH");
            c.expect("ROW");
            d.forEachRow = true;
        } else if (c.at("FOLLOWS") || c.at("PRECEDES")) {
            c.take();
            do
                c.qualified(904);
            while (c.accept(","));
        } else if (c.accept("ENABLE")) {
            d.enabled = true;
        } else if (c.accept("DISABLE")) {
            d.enabled = false;
        } else if (c.at("WHEN")) {
            d.headerEnd = c.peek().pos;
            c.take();
            d.whenPos = c.pos();
            d.when = c.parenthesized();
        } else {
            invalidTriggerClause(c);
        }
    }
    if (c.atEnd())
        invalidTriggerClause(c);
    d.bodyStart = c.peek().pos;
    if (d.headerEnd == 0)
        d.headerEnd = d.bodyStart;
    d.call = c.at("CALL");
    if (d.compound != (c.at("COMPOUND") && c.at("TRIGGER", 1)))
        invalidTriggerClause(c);
    return d;
}

QString triggerType(const TriggerDecl& d)
{
    if (d.compound)
        return QStringLiteral("COMPOUND");
    if (d.timing == QLatin1String("INSTEAD OF"))
        return d.timing;
    if (d.baseType == QLatin1String("SCHEMA") || d.baseType == QLatin1String("DATABASE"))
        return d.timing + QStringLiteral(" EVENT");
    return d.timing + (d.forEachRow ? QStringLiteral(" EACH ROW") : QStringLiteral(" STATEMENT"));
}

// DML events in Oracle's order, whatever order the header gives them.
QString triggeringEvent(const TriggerDecl& d)
{
    QStringList out;
    for (const char* dml : {"INSERT", "UPDATE", "DELETE"})
        if (d.events.contains(QLatin1String(dml)))
            out << QLatin1String(dml);
    for (const QString& e : d.events)
        if (!out.contains(e))
            out << e;
    return out.join(QStringLiteral(" OR "));
}

// A :NEW/:OLD/:PARENT field the body names, where it stands and whether it is assigned.
struct FieldUse
{
    QString record; // NEW, OLD or PARENT
    QString column;
    int offset = 0; // in the statement text, at the colon
    bool assigned = false;
};

std::vector<FieldUse> fieldUses(const TriggerDecl& d, const QString& sql)
{
    std::vector<FieldUse> out;
    QMap<QString, QString> records{{d.newName, QStringLiteral("NEW")}, {d.oldName, QStringLiteral("OLD")}};
    if (!d.parentName.isEmpty())
        records.insert(d.parentName, QStringLiteral("PARENT"));
    static const QRegularExpression field(QStringLiteral(
        R"(:\s*("[^"]+"|[A-Za-z][A-Za-z0-9_$#]*)\s*\.\s*("[^"]+"|[A-Za-z][A-Za-z0-9_$#]*)(\s*:=)?)"));
    const QString body = sql.mid(d.bodyStart);
    auto folded = [](const QString& name) {
        return name.startsWith(QLatin1Char('"')) ? name.mid(1, name.size() - 2) : name.toUpper();
    };
    for (auto it = field.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        const auto record = records.constFind(folded(m.captured(1)));
        if (record == records.constEnd())
            continue;
        out.push_back({record.value(), folded(m.captured(2)),
                       d.bodyStart + static_cast<int>(m.capturedStart()), m.capturedLength(3) > 0});
    }
    // The WHEN condition reads the rows without colons.
    static const QRegularExpression whenField(
        QStringLiteral(R"(\b("[^"]+"|[A-Za-z][A-Za-z0-9_$#]*)\s*\.\s*("[^"]+"|[A-Za-z][A-Za-z0-9_$#]*))"));
    for (auto it = whenField.globalMatch(d.when); it.hasNext();) {
        const auto m = it.next();
        const auto record = records.constFind(folded(m.captured(1)));
        if (record != records.constEnd())
            out.push_back({record.value(), folded(m.captured(2)), -1, false});
    }
    return out;
}

// Line and column of an offset, counted as Oracle does for triggers: line 1 is the line where
// the action (DECLARE, BEGIN ...) starts.
std::pair<int, int> bodyLineColumn(const QString& sql, int bodyStart, int offset)
{
    const int lineStart = static_cast<int>(sql.lastIndexOf(QLatin1Char('\n'), bodyStart - 1)) + 1;
    int line = 1;
    int column = 1;
    for (int i = lineStart; i < offset; ++i) {
        if (sql[i] == QLatin1Char('\n')) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// Checks the trigger against the schema and writes its rows. `keepStatus`: a recompile keeps
// the ENABLED/DISABLED state ALTER TRIGGER may have changed since.
void storeTrigger(SampleSession& session, sqlite3* db, const TriggerDecl& d, const QString& owner,
                  const QString& sql, bool keepStatus)
{
    std::optional<ddl::Object> base;
    QString baseType = d.baseType;
    const QString tableOwner = d.tableSchema.isEmpty() ? owner : d.tableSchema;
    if (baseType == QLatin1String("TABLE")) {
        base =
            ddl::FindObject(db, tableOwner, d.tableName, {QStringLiteral("TABLE"), QStringLiteral("VIEW")});
        if (!base || d.tableName.startsWith(QLatin1String("BIN$")))
            throw OraError(942, QStringLiteral("table or view does not exist"), d.tablePos);
        baseType = base->type;
        if (baseType == QLatin1String("VIEW") && d.timing != QLatin1String("INSTEAD OF"))
            throw OraError(25001, QStringLiteral("cannot create this trigger type on views"), d.namePos);
        if (baseType == QLatin1String("TABLE") && d.timing == QLatin1String("INSTEAD OF"))
            throw OraError(25002, QStringLiteral("cannot create INSTEAD OF triggers on tables"), d.namePos);
    }
    const bool rowLevel = d.forEachRow || d.timing == QLatin1String("INSTEAD OF") || d.compound;
    if (!d.when.isEmpty() && !rowLevel)
        throw OraError(4077, QStringLiteral("WHEN clause cannot be used with table level triggers"),
                       d.whenPos);

    const QStringList columns = base ? ddl::ColumnNames(db, base->id) : QStringList();
    for (const QString& column : d.updateColumns)
        if (!columns.contains(column))
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(column), d.updateColumnsPos);

    // Column usage per column; fields of columns the table lacks are compile errors.
    struct Usage
    {
        bool listed = false, newIn = false, newOut = false, oldIn = false, parentIn = false;
    };
    QMap<QString, Usage> usage;
    for (const QString& column : d.updateColumns)
        usage[column].listed = true;
    std::vector<CompileError> errors;
    for (const FieldUse& f : fieldUses(d, sql)) {
        if (!rowLevel)
            throw OraError(4082, QStringLiteral("NEW or OLD references not allowed in table level triggers"),
                           d.namePos);
        if (base && !columns.contains(f.column)) {
            if (f.offset >= 0) {
                const auto [line, column] = bodyLineColumn(sql, d.bodyStart, f.offset);
                errors.push_back(
                    {line, column,
                     QStringLiteral("PLS-00049: bad bind variable '%1.%2'").arg(f.record, f.column), 49});
            }
            continue;
        }
        Usage& u = usage[f.column];
        if (f.record == QLatin1String("NEW"))
            (f.assigned ? u.newOut : u.newIn) = true;
        else if (f.record == QLatin1String("OLD"))
            u.oldIn = true;
        else
            u.parentIn = true;
    }

    // The action compiles as a block with the rows as records; its lines count from the line
    // where it starts.
    if (!d.call && !d.compound) {
        const int lineStart = static_cast<int>(sql.lastIndexOf(QLatin1Char('\n'), d.bodyStart - 1)) + 1;
        QString action = QString(d.bodyStart - lineStart, QLatin1Char(' ')) + sql.mid(d.bodyStart);
        QStringList records;
        if (rowLevel) {
            records = {d.newName, d.oldName};
            if (!d.parentName.isEmpty())
                records << d.parentName;
            action = plsql::WithoutRecordColons(action, records);
        }
        const std::vector<CompileError> found =
            plsql::CompileTriggerAction(session, db, owner, action, records,
                                        [&](qint64 id) { RecompileReferencedUnit(session, db, id); });
        errors.insert(errors.end(), found.begin(), found.end());
    }

    const QString status = errors.empty() ? QStringLiteral("VALID") : QStringLiteral("INVALID");
    qint64 id = 0;
    QString enabled = d.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED");
    if (auto existing = ddl::FindObject(db, owner, d.name, {QStringLiteral("TRIGGER")})) {
        if (!d.orReplace)
            throw OraError(4081, QStringLiteral("trigger '%1' already exists").arg(d.name), d.namePos);
        id = existing->id;
        if (keepStatus) {
            Sql current(db, QStringLiteral("SELECT STATUS FROM \"SYS$TRIGGER\" WHERE OBJ_ID = ?"));
            current.bind(1, id);
            if (current.step())
                enabled = current.text(0);
        }
        Sql touch(db,
                  QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ?, STATUS = ? WHERE OBJ_ID = ?"));
        touch.bind(1, ddl::Now(session)).bind(2, status).bind(3, id).run();
    } else {
        id = ddl::AddObject(session, owner, d.name, QStringLiteral("TRIGGER"), 3, status);
    }
    for (const char* table : {"SYS$SOURCE", "SYS$TRIGGERCOL", "SYS$DEP"}) {
        Sql clear(db, QStringLiteral("DELETE FROM \"%1\" WHERE OBJ_ID = ?").arg(QLatin1String(table)));
        clear.bind(1, id).run();
    }
    WriteCompileErrors(session, db, id, errors);

    QString source = sql.mid(d.sourceStart);
    while (!source.isEmpty() && source.back().isSpace())
        source.chop(1);
    WriteSource(db, id, source);

    const int nameStart = d.namePos - 1;
    QString description = sql.mid(nameStart, d.headerEnd - nameStart);
    while (!description.isEmpty() && description.back().isSpace())
        description.chop(1);
    QString body = sql.mid(d.bodyStart);
    while (!body.isEmpty() && body.back().isSpace())
        body.chop(1);
    QString referencing = QStringLiteral("REFERENCING NEW AS %1 OLD AS %2").arg(d.newName, d.oldName);
    if (!d.parentName.isEmpty())
        referencing += QStringLiteral(" PARENT AS ") + d.parentName;
    Sql row(db,
            QStringLiteral("INSERT OR REPLACE INTO \"SYS$TRIGGER\"(OBJ_ID, BASE_OBJ_ID, TRIGGER_TYPE, "
                           "TRIGGERING_EVENT, BASE_OBJECT_TYPE, COLUMN_NAME, REFERENCING_NAMES, WHEN_CLAUSE, "
                           "STATUS, DESCRIPTION, ACTION_TYPE, TRIGGER_BODY) "
                           "VALUES(?, ?, ?, ?, ?, NULL, ?, ?, ?, ?, ?, ?)"));
    row.bind(1, id);
    base ? row.bind(2, base->id) : row.bindNull(2);
    row.bind(3, triggerType(d)).bind(4, triggeringEvent(d)).bind(5, baseType).bind(6, referencing);
    row.bind(7, d.when.isEmpty() ? QString() : d.when).bind(8, enabled);
    row.bind(9, description + QLatin1Char('\n'));
    row.bind(10, d.call ? QStringLiteral("CALL") : QStringLiteral("PL/SQL"))
        .bind(11, body + QLatin1Char('\n'));
    row.run();

    Sql col(db,
            QStringLiteral("INSERT INTO \"SYS$TRIGGERCOL\"(OBJ_ID, COLUMN_NAME, COLUMN_LIST, COLUMN_USAGE) "
                           "VALUES(?, ?, ?, ?)"));
    for (auto it = usage.constBegin(); it != usage.constEnd(); ++it) {
        const Usage& u = it.value();
        QStringList parts;
        if (u.newIn || u.newOut)
            parts << QStringLiteral("NEW") + (u.newIn ? QStringLiteral(" IN") : QString()) +
                         (u.newOut ? QStringLiteral(" OUT") : QString());
        if (u.oldIn)
            parts << QStringLiteral("OLD IN");
        if (u.parentIn)
            parts << QStringLiteral("PARENT IN");
        col.bind(1, id).bind(2, it.key()).bind(3, u.listed ? QStringLiteral("YES") : QStringLiteral("NO"));
        col.bind(4, parts.isEmpty() ? QStringLiteral("NONE") : parts.join(QLatin1Char(' '))).run();
        col.reset();
    }

    // The table, and what the action names: a change of either makes the trigger invalid.
    Sql dep(db, QStringLiteral(
                    "INSERT INTO \"SYS$DEP\"(OBJ_ID, REF_OWNER, REF_NAME, REF_TYPE) VALUES(?, ?, ?, ?)"));
    std::vector<NamedObject> uses;
    if (base)
        uses.push_back({base->owner, base->name, base->type});
    if (!d.call && !d.compound)
        for (const NamedObject& o : NamedObjects(db, owner, sql.mid(d.bodyStart), d.name))
            if (!base || o.owner != base->owner || o.name != base->name)
                uses.push_back(o);
    for (const NamedObject& o : uses) {
        dep.bind(1, id).bind(2, o.owner).bind(3, o.name).bind(4, o.type).run();
        dep.reset();
    }
}

// Triggers on system and DDL events would never fire here: they are refused rather than
// kept and ignored.
void refuseEventTrigger(const TriggerDecl& d)
{
    QStringList events;
    for (const QString& e : d.events)
        if (systemEvents().contains(e))
            events << e;
    if (events.isEmpty() && d.baseType == QLatin1String("TABLE"))
        return;
    if (events.isEmpty())
        events = d.events;
    throw Unimplemented(QStringLiteral("triggers on the %1 %2 ON %3")
                            .arg(events.size() == 1 ? QStringLiteral("event") : QStringLiteral("events"),
                                 events.join(QStringLiteral(" OR ")),
                                 d.baseType == QLatin1String("TABLE") ? d.tableName : d.baseType),
                        d.namePos);
}

} // namespace

void CreateTrigger(SampleSession& session, const QString& sql)
{
    const TriggerDecl d = parseTrigger(sql);
    const QString owner = ddl::CreationSchema(session, d.schema, QStringLiteral("TRIGGER"), d.namePos);
    // On another schema's table, view or schema only with CREATE ANY TRIGGER; on the database
    // with ADMINISTER DATABASE TRIGGER besides.
    if (d.baseType == QLatin1String("DATABASE"))
        ddl::RequireSystemPrivilege(session, {QStringLiteral("ADMINISTER DATABASE TRIGGER")}, d.tablePos);
    else if ((d.tableSchema.isEmpty() ? owner : d.tableSchema) != session.context().userName)
        ddl::RequireSystemPrivilege(session, {QStringLiteral("CREATE ANY TRIGGER")}, d.tablePos);
    ddl::CheckNameLength(session, d.name, d.namePos);
    refuseEventTrigger(d);
    ddl::InDdl(session, [&](sqlite3* db) { storeTrigger(session, db, d, owner, sql, false); });
}

void RecompileTrigger(SampleSession& session, sqlite3* db, qint64 objectId, const QString& owner)
{
    const QString sql = QStringLiteral("CREATE OR REPLACE ") + StoredSource(db, objectId);
    storeTrigger(session, db, parseTrigger(sql), owner, sql, true);
}

void AlterTrigger(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(904);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    enum class Action { Enable, Disable, Rename } action;
    QString newName;
    if (c.accept("ENABLE")) {
        action = Action::Enable;
    } else if (c.accept("DISABLE")) {
        action = Action::Disable;
    } else if (c.accept("RENAME")) {
        c.expect("TO");
        newName = c.name();
        action = Action::Rename;
    } else {
        throw Unimplemented(QStringLiteral("ALTER TRIGGER ") + c.peek().raw(), c.pos());
    }
    c.expectEnd();
    ddl::InDdl(session, [&](sqlite3* db) {
        const auto trigger = ddl::FindObject(db, owner, name, {QStringLiteral("TRIGGER")});
        if (!trigger)
            throw OraError(4080, QStringLiteral("trigger '%1' does not exist").arg(name), pos);
        ddl::CheckSchemaRights(session, owner, pos, QStringLiteral("ALTER ANY TRIGGER"));
        if (action == Action::Rename) {
            if (ddl::FindObject(db, owner, newName, {QStringLiteral("TRIGGER")}))
                throw OraError(4081, QStringLiteral("trigger '%1' already exists").arg(newName), pos);
            Sql rename(db,
                       QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ?, LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
            rename.bind(1, newName).bind(2, ddl::Now(session)).bind(3, trigger->id).run();
            return;
        }
        Sql status(db, QStringLiteral("UPDATE \"SYS$TRIGGER\" SET STATUS = ? WHERE OBJ_ID = ?"));
        status.bind(1, action == Action::Enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
        status.bind(2, trigger->id).run();
        Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        touch.bind(1, ddl::Now(session)).bind(2, trigger->id).run();
    });
}

void SetTableTriggersStatus(sqlite3* db, qint64 tableId, bool enabled)
{
    Sql status(db, QStringLiteral("UPDATE \"SYS$TRIGGER\" SET STATUS = ? WHERE BASE_OBJ_ID = ?"));
    status.bind(1, enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED")).bind(2, tableId).run();
}

} // namespace sample
