// Physical clauses of a table: storage, INMEMORY, compression and its tablespace.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/ddl/sampleownerddl.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesequenceplacement.h"
#include "platform/db/sample/sampletranslator.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <sqlite3.h>

namespace sample::ddl {

using qzdb::OraType;

namespace {

// Starts at the opening parenthesis, so the word STORAGE must already be consumed, and takes
// options in whatever order they come until the closing one. A repeated option overwrites the
// earlier value, and an empty list passes and changes nothing.
void parseStorage(Cursor& c, TablePhysical& p)
{
    c.expect("(");
    while (!c.accept(")")) {
        if (c.accept("INITIAL")) {
            p.initialExtent = ParseSize(c);
        } else if (c.accept("NEXT")) {
            p.nextExtent = ParseSize(c);
        } else if (c.accept("MINEXTENTS")) {
            p.minExtents = c.integer().toLongLong();
        } else if (c.accept("MAXEXTENTS")) {
            // UNLIMITED becomes the number 2147483645, so the field holds a plain count in both
            // cases.
            p.maxExtents = c.accept("UNLIMITED") ? 2147483645 : c.integer().toLongLong();
        } else if (c.accept("PCTINCREASE")) {
            p.pctIncrease = c.integer().toLongLong();
        } else if (c.accept("FREELISTS")) {
            p.freelists = c.integer().toLongLong();
        } else if (c.at("FREELIST") && c.at("GROUPS", 1)) {
            // Both words are tested before either is taken; a lone FREELIST ends in the option
            // error below.
            c.take();
            c.take();
            p.freelistGroups = c.integer().toLongLong();
        } else if (c.accept("BUFFER_POOL")) {
            if (!c.at("DEFAULT") && !c.at("KEEP") && !c.at("RECYCLE"))
                c.fail(2143, QStringLiteral("invalid STORAGE option"));
            // The test above only looks at the word, so this take both stores and consumes it.
            p.bufferPool = c.take().text;
        } else if (c.accept("OPTIMAL")) {
            p.optimal = c.accept("NULL") ? 0 : ParseSize(c);
        } else if (c.accept("MAXSIZE")) {
            // The size is read for its syntax and then dropped; no field of p receives it.
            if (!c.accept("UNLIMITED"))
                ParseSize(c);
        } else if (c.atEnd()) {
            // The statement ends inside the list: a missing right parenthesis, as Oracle says.
            c.expect(")");
        } else {
            // No branch has consumed a token here, so the loop could not move past an unknown
            // word; the error is what ends it.
            c.fail(2143, QStringLiteral("invalid STORAGE option"));
        }
    }
}

// INMEMORY and its options; defaults as Oracle fills them in.
InMemory parseInMemory(Cursor& c)
{
    // These values stand for options the clause leaves out. compressionGiven is not set with them:
    // it tells a FOR QUERY LOW written in the statement from the same text filled in here, a
    // difference ParsePhysicalClause needs for column lists.
    InMemory m;
    m.enabled = true;
    m.priority = QStringLiteral("NONE");
    m.distribute = QStringLiteral("AUTO");
    m.compression = QStringLiteral("FOR QUERY LOW");
    m.duplicate = QStringLiteral("NO DUPLICATE");
    // Options may come in any order and repeat, the last one winning. The first token that starts
    // no option stays in place for the caller, such as the parenthesis of a column list.
    for (;;) {
        if (c.accept("MEMCOMPRESS")) {
            m.compressionGiven = true;
            c.expect("FOR");
            if (c.accept("DML")) {
                m.compression = QStringLiteral("FOR DML");
            } else if (c.at("QUERY") || c.at("CAPACITY")) {
                const QString kind = c.take().text;
                // The level is optional: FOR CAPACITY is stored as "FOR CAPACITY LOW", while FOR
                // QUERY HIGH keeps its HIGH.
                QString level = QStringLiteral("LOW");
                if (c.at("LOW") || c.at("HIGH"))
                    level = c.take().text;
                m.compression = QStringLiteral("FOR %1 %2").arg(kind, level);
            } else {
                c.fail(922, QStringLiteral("missing or invalid option"));
            }
        } else if (c.at("NO") && c.at("MEMCOMPRESS", 1)) {
            // NO belongs to this clause only before MEMCOMPRESS or DUPLICATE. Looking one token
            // ahead leaves any other NO to whoever parses next.
            c.take();
            c.take();
            m.compression = QStringLiteral("NO MEMCOMPRESS");
            m.compressionGiven = true;
        } else if (c.accept("PRIORITY")) {
            static const QStringList priorities = {QStringLiteral("NONE"), QStringLiteral("LOW"),
                                                   QStringLiteral("MEDIUM"), QStringLiteral("HIGH"),
                                                   QStringLiteral("CRITICAL")};
            if (!priorities.contains(c.peek().text))
                c.fail(922, QStringLiteral("missing or invalid option"));
            m.priority = c.take().text;
        } else if (c.accept("DISTRIBUTE")) {
            if (c.accept("AUTO")) {
                m.distribute = QStringLiteral("AUTO");
            } else {
                // After BY come ROWID RANGE, PARTITION or SUBPARTITION; the last two are stored by
                // appending the word itself, as in "BY SUBPARTITION".
                c.expect("BY");
                if (c.accept("ROWID")) {
                    c.expect("RANGE");
                    m.distribute = QStringLiteral("BY ROWID RANGE");
                } else if (c.at("PARTITION") || c.at("SUBPARTITION")) {
                    m.distribute = QStringLiteral("BY ") + c.take().text;
                } else {
                    c.fail(922, QStringLiteral("missing or invalid option"));
                }
            }
        } else if (c.accept("DUPLICATE")) {
            // DUPLICATE and DUPLICATE ALL are separate settings, so the optional ALL is kept in
            // the stored text.
            m.duplicate = c.accept("ALL") ? QStringLiteral("DUPLICATE ALL") : QStringLiteral("DUPLICATE");
        } else if (c.at("NO") && c.at("DUPLICATE", 1)) {
            c.take();
            c.take();
            m.duplicate = QStringLiteral("NO DUPLICATE");
        } else {
            break;
        }
    }
    return m;
}

} // namespace

// Gives other files the parser that is private to this one. Call it with INMEMORY already
// consumed, since it starts at the options.
InMemory ParseInMemory(Cursor& c)
{
    return parseInMemory(c);
}

// The entry for callers outside this file. Fields whose options are not in the list keep what p
// held before.
void ParseStorageClause(Cursor& c, TablePhysical& p)
{
    parseStorage(c, p);
}

// Reads one clause at the cursor into p and returns true, so a series of clauses takes repeated
// calls. False means that the token starts no clause known here and that nothing was consumed,
// which lets the caller try its own clauses. A clause that starts well and goes on wrongly raises
// an error instead.
bool ParsePhysicalClause(SampleSession& session, Cursor& c, TablePhysical& p)
{
    if (c.accept("TABLESPACE")) {
        p.tablespace = c.name();
    } else if (c.accept("PCTFREE")) {
        p.pctFree = c.integer().toLongLong();
    } else if (c.accept("PCTUSED")) {
        p.pctUsed = c.integer().toLongLong();
    } else if (c.accept("INITRANS")) {
        p.iniTrans = c.integer().toLongLong();
    } else if (c.accept("MAXTRANS")) {
        p.maxTrans = c.integer().toLongLong();
    } else if (c.accept("LOGGING")) {
        // The flag has three states: unset means the statement said nothing about it, and
        // WriteTablePhysical then leaves the column alone.
        p.logging = true;
    } else if (c.accept("NOLOGGING")) {
        p.logging = false;
    } else if (c.accept("CACHE")) {
        p.cache = true;
    } else if (c.accept("NOCACHE")) {
        p.cache = false;
    } else if (c.accept("COMPRESS")) {
        if (c.accept("FOR")) {
            // OPERATIONS is optional, so FOR OLTP and FOR ALL OPERATIONS both pass. The kind is
            // not kept: each accepted form of COMPRESS ends as the same true.
            if (!c.accept("OLTP") && !c.accept("ALL") && !c.accept("DIRECT_LOAD"))
                c.fail(922, QStringLiteral("missing or invalid option"));
            c.accept("OPERATIONS");
        } else if (c.accept("BASIC")) {
        }
        p.compression = true;
    } else if (c.accept("NOCOMPRESS")) {
        p.compression = false;
    } else if ((c.at("ENABLE") || c.at("DISABLE")) && c.at("ROW", 1) && c.at("MOVEMENT", 2)) {
        // The first take returns ENABLE or DISABLE and so decides the flag; the other two drop ROW
        // and MOVEMENT. ENABLE or DISABLE before other words is left unconsumed for the caller.
        p.rowMovement = c.take().is("ENABLE");
        c.take();
        c.take();
    } else if (c.at("INMEMORY") || (c.at("NO") && c.at("INMEMORY", 1))) {
        // In-Memory came with 12.1.0.2; an older server does not know the word.
        if (!ServerAtLeast(session, "12.1.0.2"))
            c.fail(922, QStringLiteral("missing or invalid option"));
        // After NO this object stays as constructed, and that has to mean enabled is false, since
        // the code below reads it as NO INMEMORY.
        InMemory m;
        if (c.accept("NO")) {
            c.take();
        } else {
            c.take();
            m = parseInMemory(c);
        }
        // With a column list the clause sets those columns only, not the table.
        if (c.at("(")) {
            // INMEMORY (A) gives DEFAULT, INMEMORY MEMCOMPRESS FOR DML (A) gives FOR DML, and NO
            // INMEMORY (A) gives NO INMEMORY. Other options, such as PRIORITY, are not kept for
            // columns.
            const QString compression = !m.enabled           ? QStringLiteral("NO INMEMORY")
                                        : m.compressionGiven ? m.compression
                                                             : QStringLiteral("DEFAULT");
            // Columns are appended, not assigned, because one statement may carry several lists
            // with different compression.
            for (const QString& column : c.nameList())
                p.inMemoryColumns.push_back({column, compression});
        } else {
            p.inMemory = m;
        }
    } else if (c.accept("PARALLEL")) {
        // The degree is optional and is read only to step over it; PARALLEL stores nothing in p.
        if (c.peek().kind == TokenKind::Number)
            c.integer();
    } else if (c.accept("MONITORING") || c.accept("NOMONITORING") || c.accept("NOPARALLEL") ||
               c.accept("COMPUTE") || c.accept("STATISTICS") || c.accept("ONLINE")) {
    } else if (c.accept("STORAGE")) {
        parseStorage(c, p);
    } else if (c.at("SEGMENT") && c.at("CREATION", 1)) {
        c.take();
        c.take();
        // Either word must follow, but the choice is not recorded.
        if (!c.accept("IMMEDIATE"))
            c.expect("DEFERRED");
    } else {
        return false;
    }
    return true;
}

// Writes what the statement set, one UPDATE for each value, and skips what it left out, so those
// columns keep their content. It opens no transaction: when an unknown column raises an error, the
// updates made before it are the caller's to undo.
void WriteTablePhysical(sqlite3* db, qint64 tableId, const TablePhysical& p)
{
    // Both rows must exist before the updates below, because an UPDATE that finds no row changes
    // nothing and reports no error.
    Sql row(db, QStringLiteral("INSERT OR IGNORE INTO \"SYS$TAB\"(OBJ_ID) VALUES(?)"));
    row.bind(1, tableId).run();
    Sql extra(db, QStringLiteral("INSERT OR IGNORE INTO \"SYS$TABX\"(OBJ_ID) VALUES(?)"));
    extra.bind(1, tableId).run();
    // Names go into the SQL text because SQLite cannot bind identifiers; they come only from
    // literals in this function. Values are bound, as text for strings and as integers for the
    // rest.
    auto set = [&](const char* table, const char* column, const QVariant& value) {
        Sql update(db, QStringLiteral("UPDATE \"%1\" SET %2 = ? WHERE OBJ_ID = ?")
                           .arg(QLatin1String(table), QLatin1String(column)));
        value.isNull()                         ? update.bindNull(1)
        : value.typeId() == QMetaType::QString ? update.bind(1, value.toString())
                                               : update.bind(1, value.toLongLong());
        update.bind(2, tableId).run();
    };
    if (!p.tablespace.isEmpty())
        set("SYS$TAB", "TABLESPACE_NAME", p.tablespace);
    // Pointers to the optionals let one loop test and write them all. Zero counts as given:
    // PCTFREE 0 is written, a missing PCTFREE is not.
    const std::pair<const char*, const std::optional<qint64>*> numbers[] = {
        {"PCT_FREE", &p.pctFree},
        {"PCT_USED", &p.pctUsed},
        {"INI_TRANS", &p.iniTrans},
        {"MAX_TRANS", &p.maxTrans},
        {"INITIAL_EXTENT", &p.initialExtent},
        {"NEXT_EXTENT", &p.nextExtent},
        {"MIN_EXTENTS", &p.minExtents},
        {"MAX_EXTENTS", &p.maxExtents}};
    for (const auto& [column, value] : numbers)
        if (*value)
            set("SYS$TAB", column, **value);
    const std::pair<const char*, const std::optional<qint64>*> extras[] = {
        {"PCT_INCREASE", &p.pctIncrease},
        {"FREELISTS", &p.freelists},
        {"FREELIST_GROUPS", &p.freelistGroups}};
    for (const auto& [column, value] : extras)
        if (*value)
            set("SYS$TABX", column, **value);
    // The outer test asks whether the flag was given, the dereference what it says; NOLOGGING
    // passes the outer test too.
    if (p.logging)
        set("SYS$TAB", "LOGGING", *p.logging ? QStringLiteral("YES") : QStringLiteral("NO"));
    // This column takes Y or N, unlike LOGGING with YES or NO, so readers of the catalog must
    // compare with the right pair.
    if (p.cache)
        set("SYS$TAB", "CACHE", *p.cache ? QStringLiteral("Y") : QStringLiteral("N"));
    if (!p.bufferPool.isEmpty())
        set("SYS$TABX", "BUFFER_POOL", p.bufferPool);
    if (p.compression)
        set("SYS$TABX", "COMPRESSION",
            *p.compression ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
    if (p.rowMovement)
        set("SYS$TABX", "ROW_MOVEMENT",
            *p.rowMovement ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
    if (p.inMemory) {
        // NO INMEMORY arrives as a present value with enabled false. Its four options are
        // overwritten with a null QString so that earlier ones do not survive.
        const InMemory& m = *p.inMemory;
        set("SYS$TABX", "INMEMORY", m.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
        set("SYS$TABX", "INMEMORY_PRIORITY", m.enabled ? m.priority : QString());
        set("SYS$TABX", "INMEMORY_DISTRIBUTE", m.enabled ? m.distribute : QString());
        set("SYS$TABX", "INMEMORY_COMPRESSION", m.enabled ? m.compression : QString());
        set("SYS$TABX", "INMEMORY_DUPLICATE", m.enabled ? m.duplicate : QString());
    }
    for (const InMemoryColumn& column : p.inMemoryColumns) {
        // The table's columns must already be in SYS$COL when this runs. An unknown name stops the
        // loop after earlier columns of the list were written.
        Sql find(db, QStringLiteral("SELECT 1 FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
        find.bind(1, tableId).bind(2, column.name);
        if (!find.step())
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(column.name));
        find.reset();
        Sql write(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$IMCOL\"(OBJ_ID, COLUMN_NAME, COMPRESSION) "
                                     "VALUES(?, ?, ?)"));
        write.bind(1, tableId).bind(2, column.name).bind(3, column.compression).run();
    }
}

// Falls back to USERS both when the owner has no row and when the row holds NULL; the column is
// read only after a row was found.
QString UserDefaultTablespace(sqlite3* db, const QString& owner)
{
    Sql find(db, QStringLiteral("SELECT DEFAULT_TABLESPACE FROM \"SYS$USERX\" WHERE NAME = ?"));
    find.bind(1, owner);
    if (find.step() && !find.isNull(0))
        return find.text(0);
    return QStringLiteral("USERS");
}

// With rows for SYSTEM and USERS only, the name DATA raises ORA-00959; with no rows at all, the
// same name passes.
void CheckTablespace(sqlite3* db, const QString& name)
{
    Sql find(db, QStringLiteral("SELECT STATUS, CONTENTS FROM \"SYS$TS\" WHERE NAME = ?"));
    find.bind(1, name);
    const bool known = find.step();
    // A catalog without tablespace rows (the bare engine) takes any name.
    Sql any(db, QStringLiteral("SELECT COUNT(*) FROM \"SYS$TS\""));
    any.step();
    if (!known && any.integer(0) > 0)
        throw OraError(959, QStringLiteral("tablespace '%1' does not exist").arg(name));
}

} // namespace sample::ddl
