// Partitioned tables: the PARTITION BY clause of CREATE TABLE, the partitions of LOCAL
// indexes, and DROP [SUB]PARTITION. The rows stay in the table's one SQLite table; the
// partition of a row follows from its key, so a trigger refuses keys that map to no
// partition (and keys that an UPDATE would move, as without ROW MOVEMENT) and dropping a
// partition deletes the rows whose key maps to it.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace sample::ddl {

namespace {

using qzdb::OraType;

// Counts below 1 fail with ORA-02017 and counts above 1048575 (2^20 - 1) with ORA-14015. Both
// tests look at the 64-bit value before the cast, so narrowing to int cannot turn a huge count
// into a small one that passes.
int positiveCount(Cursor& c)
{
    const qint64 n = c.integer().toLongLong();
    if (n < 1)
        c.fail(2017, QStringLiteral("integer value required"));
    if (n > 1048575)
        c.fail(14015, QStringLiteral("too many partition descriptions"));
    return static_cast<int>(n);
}

// TABLESPACE, the INMEMORY clause and the physical attributes a partition may carry.
void parsePartitionAttributes(Cursor& c, QString& tablespace, std::optional<InMemory>& inMemory,
                              TablePhysical& physical)
{
    // The attributes may come in any order, and a repeated one overwrites the earlier value. The
    // loop leaves at the first word it does not know without consuming it, so the caller still
    // finds the comma, the parenthesis or UPDATE that follows.
    for (;;) {
        if (c.accept("TABLESPACE")) {
            tablespace = c.name();
        } else if (c.at("NO") && c.at("INMEMORY", 1)) {
            // NO INMEMORY leaves a default-built value in the optional and not an empty optional.
            // Empty means the clause was not given, and storePartitionInMemory then writes no row
            // at all.
            c.take();
            c.take();
            inMemory = InMemory{};
        } else if (c.accept("INMEMORY")) {
            inMemory = ParseInMemory(c);
        } else if (c.accept("PCTFREE")) {
            physical.pctFree = c.integer().toLongLong();
        } else if (c.accept("PCTUSED")) {
            physical.pctUsed = c.integer().toLongLong();
        } else if (c.accept("INITRANS")) {
            physical.iniTrans = c.integer().toLongLong();
        } else if (c.accept("MAXTRANS")) {
            physical.maxTrans = c.integer().toLongLong();
        } else if (c.at("LOGGING") || c.at("NOLOGGING")) {
            physical.logging = c.take().is("LOGGING");
        } else if (c.accept("NOCOMPRESS")) {
        } else if (c.accept("STORAGE")) {
            ParseStorageClause(c, physical);
        } else {
            return;
        }
    }
}

// An absent STORE IN gives an empty list. Callers test for that before they pick a tablespace with
// `i % size()`, which would otherwise divide by zero.
QStringList storeIn(Cursor& c)
{
    if (!c.at("STORE"))
        return {};
    c.take();
    c.expect("IN");
    return c.nameList();
}

// Serves both PARTITION BY and SUBPARTITION BY. The word stored here goes unchanged into
// SYS$PARTTAB and is compared as text throughout, so its spelling matters. REFERENCE and SYSTEM
// are recognised so that they are reported as not implemented and not as the syntax error
// ORA-14151.
void parseKind(Cursor& c, QString& kind)
{
    if (c.accept("RANGE"))
        kind = QStringLiteral("RANGE");
    else if (c.accept("LIST"))
        kind = QStringLiteral("LIST");
    else if (c.accept("HASH"))
        kind = QStringLiteral("HASH");
    else if (c.at("REFERENCE") || c.at("SYSTEM"))
        throw Unimplemented(c.peek().text + QStringLiteral(" partitioning"), c.pos());
    else
        c.fail(14151, QStringLiteral("invalid table partitioning method"));
}

// Declared ahead because parsePartition ends with it. SplitTablePartition calls it directly, since
// the partitions after INTO take attributes and subpartitions but no bound.
void parsePartitionTail(Cursor& c, const Partitioning& p, PartitionDef& part);

// Expects the word PARTITION to be consumed already. `p.type` decides which bound must follow and
// `p.subType` whether subpartitions may, so both have to be set before the first call. Bounds are
// kept as raw text here; their type and order are checked later, when evaluate turns them into
// literals.
PartitionDef parsePartition(Cursor& c, const Partitioning& p)
{
    PartitionDef part;
    part.pos = c.pos();
    // The name is optional. The words and signs tested here start something else, for example
    // UPDATE INDEXES after an added hash partition, so the name stays empty and addPart generates
    // one.
    if (!c.atEnd() && !c.at("VALUES") && !c.at("TABLESPACE") && !c.at("(") && !c.at(",") && !c.at(")") &&
        !c.at("UPDATE"))
        part.name = c.name();
    if (p.type == QLatin1String("RANGE")) {
        c.expect("VALUES");
        c.expect("LESS");
        c.expect("THAN");
        c.expect("(");
        do {
            // MAXVALUE is kept as an empty string among the values: `(100)` gives "100" and
            // `(MAXVALUE)` gives "". The code that builds range bounds recognises MAXVALUE by that
            // empty first value.
            if (c.accept("MAXVALUE"))
                part.values << QString();
            else
                part.values << c.rawUntil({QStringLiteral(","), QStringLiteral(")")});
        } while (c.accept(","));
        c.expect(")");
    } else if (p.type == QLatin1String("LIST")) {
        c.expect("VALUES");
        c.expect("(");
        if (c.accept("DEFAULT")) {
            // For DEFAULT the value list stays empty, so the flag has to be tested before the
            // values are read.
            part.isDefault = true;
        } else {
            do
                part.values << c.rawUntil({QStringLiteral(","), QStringLiteral(")")});
            while (c.accept(","));
        }
        c.expect(")");
    }
    parsePartitionTail(c, p, part);
    return part;
}

// What follows a partition's name and bound: its attributes and subpartitions.
void parsePartitionTail(Cursor& c, const Partitioning& p, PartitionDef& part)
{
    parsePartitionAttributes(c, part.tablespace, part.inMemory, part.physical);
    // A partition gives either a count of subpartitions or a list of them, not both. Either form
    // is refused with ORA-14020 when the table has no subpartitioning.
    if (c.accept("SUBPARTITIONS")) {
        if (p.subType.isEmpty())
            c.fail(14020,
                   QStringLiteral("this physical attribute may not be specified for a table partition"));
        part.subCount = positiveCount(c);
        part.subTablespaces = storeIn(c);
    } else if (c.at("(")) {
        if (p.subType.isEmpty())
            c.fail(14020,
                   QStringLiteral("this physical attribute may not be specified for a table partition"));
        c.take();
        do {
            c.expect("SUBPARTITION");
            SubpartitionDef sub;
            sub.pos = c.pos();
            if (!c.at("TABLESPACE") && !c.at(",") && !c.at(")"))
                sub.name = c.name();
            parsePartitionAttributes(c, sub.tablespace, sub.inMemory, sub.physical);
            // The order of the list becomes the subpartitions' POSITION, counted from 1 within
            // their partition.
            part.subs.push_back(sub);
        } while (c.accept(","));
        c.expect(")");
    }
}

// A constant of a partition bound in the key's type: the SQLite literal the key compares
// with, and the text Oracle shows as HIGH_VALUE.
struct BoundValue
{
    // A NULL constant is the bare word NULL in this field, and callers compare with exactly that
    // text to choose IS NULL or to refuse the bound.
    QString literal;
    // This text is stored in SYS$PART.HIGH_VALUE. SplitTablePartition takes it apart and evaluates
    // the pieces again, so it has to stay an expression that evaluate accepts.
    QString shown;
};

// Runs the expression as a SELECT from DUAL through the session's translation and SQLite, then
// converts the result to the key's type. For example, the constant '10' for a numeric key becomes
// 10, and 10 for a character key becomes a string literal. `pos` serves the error messages.
BoundValue evaluate(SampleSession& session, const QString& expression, const SqlType& key, int pos)
{
    // CLOB, NCLOB and LONG are taken out of the character types by name, so a key of these types
    // ends in the same refusal as any other type that is not a date, number or string.
    const bool character = key.isCharacter() && key.type != OraType::Clob && key.type != OraType::NClob &&
                           key.type != OraType::Long;
    if (key.type != OraType::Date && !key.isNumeric() && !character)
        throw Unimplemented(QStringLiteral("partition key of type ") + key.name(), pos);
    // The constant as the engine stores it: dates as canonical text, numbers as numbers.
    OraType type = OraType::Varchar2;
    QString value;
    bool isNull = true;
    try {
        const auto translation =
            session.translate(QStringLiteral("SELECT %1 FROM DUAL").arg(expression.trimmed()));
        // More than one column means the text held more than one expression. The message is left
        // empty because the handler below catches 14019 and throws it again with its text,
        // together with 904 and 942, which a column or table name in the bound leads to.
        if (translation->columns.size() != 1)
            throw OraError(14019, QString(), pos);
        type = translation->columns.front().type;
        Sql read(session.connection(), translation->sql);
        // No row and an SQL NULL are treated alike: `isNull` keeps its initial true.
        if (read.step() && !read.isNull(0)) {
            value = read.text(0);
            isNull = false;
        }
    } catch (const EDatabaseError& e) {
        // Oracle takes only constants here.
        if (e.errorCode() == 904 || e.errorCode() == 942 || e.errorCode() == 14019)
            throw OraError(
                14019,
                QStringLiteral("partition bound element must be one of: string, datetime or interval "
                               "literal, number, or MAXVALUE"),
                pos);
        // Errors other than the three codes above are passed on unchanged, so a failing conversion
        // keeps its own number.
        throw;
    }
    // NULL returns before the type checks, so it is accepted for a key of any supported type. That
    // suits list partitions; CreatePartitions and SplitTablePartition refuse it as a range bound
    // with ORA-14019.
    if (isNull)
        return {QStringLiteral("NULL"), QStringLiteral("NULL")};
    const bool isDate = type == OraType::Date || type == OraType::Timestamp || type == OraType::TimestampTz ||
                        type == OraType::TimestampLtz;
    const bool isNumber = type == OraType::Number || type == OraType::Float ||
                          type == OraType::BinaryDouble || type == OraType::BinaryFloat;
    // Builds the ORA-00932 error for the caller to throw, so the three mismatches below share one
    // text.
    auto inconsistent = [&](const char* expected, const char* got) {
        return OraError(932,
                        QStringLiteral("inconsistent datatypes: expected %1 got %2")
                            .arg(QLatin1String(expected), QLatin1String(got)),
                        pos);
    };
    // Integers and doubles both go through OraNumberText. Bounds are later compared as text when
    // duplicates are looked for, so numbers need one way of being written.
    auto numberText = [](const QString& text) {
        const QVariant n = ParseOraNumber(text);
        return n.typeId() == QMetaType::Double ? OraNumberText(n.toDouble()) : OraNumberText(n.toLongLong());
    };
    if (key.type == OraType::Date) {
        if (isNumber)
            throw inconsistent("DATE", "NUMBER");
        // The first 19 characters are 'YYYY-MM-DD HH:MM:SS' (14 digits and 5 separators), which
        // cuts a timestamp's fraction and zone. A constant that is not a date is read as text in
        // the session's date format.
        const QString canonical = isDate ? value.left(19)
                                         : CanonicalDate(ParseDateTime(value, session.context().nlsDateFormat,
                                                                       session.context().statementTime));
        return {SqlLiteral(canonical),
                QStringLiteral("TO_DATE(' %1', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')")
                    .arg(canonical)};
    }
    if (key.isNumeric()) {
        if (isDate)
            throw inconsistent("NUMBER", "DATE");
        // A character constant arrives here too, since only dates are refused for a numeric key;
        // it is parsed as a number and written without quotes.
        const QString text = numberText(value);
        return {text, text};
    }
    if (isDate)
        throw inconsistent("CHAR", "DATE");
    // A number given for a character key is turned into its text first, so 5 is compared with the
    // key as a string and not as a number.
    if (isNumber)
        value = numberText(value);
    return {SqlLiteral(value), SqlLiteral(value)};
}

// The object number makes generated names differ from each other. addPart still checks the result,
// because a user may have chosen the same name for another partition.
QString tablePartitionName(qint64 id)
{
    return QStringLiteral("SYS_P%1").arg(id);
}

QString subpartitionName(qint64 id)
{
    return QStringLiteral("SYS_SUBP%1").arg(id);
}

// The name of a partition or subpartition object (generated ones are known only once made).
QString partitionName(sqlite3* db, qint64 id)
{
    // Subpartitions refer to their partition by name, so callers need the final name after
    // addPart. An unknown id gives an empty string.
    Sql named(db, QStringLiteral("SELECT SUBNAME FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
    named.bind(1, id);
    return named.step() ? named.text(0) : QString();
}

// A partition or subpartition object with its catalog row.
qint64 addPart(SampleSession& session, const QString& owner, const QString& baseName, qint64 baseId,
               QString name, const QString& type, int ns, const QString& parent, int position,
               const QString& highValue, const QString& tablespace, bool sub)
{
    sqlite3* db = session.connection();
    // This one number ties together the SYS$OBJ row (name and type), the SYS$PART row (place
    // within the table or index) and the rows that callers add for bound, INMEMORY and physical
    // attributes.
    const qint64 id = session.database().nextObjectId(db);
    // Numbers of dropped objects come back: a new partition starts without an INMEMORY clause.
    for (const char* table : {"SYS$PARTIM", "SYS$PARTPHYS"}) {
        // Needed because removePartitionObjects and DropPartitionObjects leave these two tables
        // alone. Without it a reused number would inherit the old partition's settings.
        Sql forget(db, QStringLiteral("DELETE FROM \"%1\" WHERE OBJ_ID = ?").arg(QLatin1String(table)));
        forget.bind(1, id).run();
    }
    // The name must be settled before the duplicate check below, so that generated names are
    // checked as well.
    if (name.isEmpty())
        name = sub ? subpartitionName(id) : tablePartitionName(id);
    {
        // The check leaves out the object type, so partitions and subpartitions of one table share
        // a single set of names. Tables use namespace 1 and indexes 4, and an index has its own
        // base name, so a local index partition can carry the name of its table partition.
        Sql taken(
            db,
            QStringLiteral(
                "SELECT 1 FROM \"SYS$OBJ\" WHERE OWNER = ? AND NAME = ? AND NAMESPACE = ? AND SUBNAME = ?"));
        taken.bind(1, owner).bind(2, baseName).bind(3, static_cast<qint64>(ns)).bind(4, name);
        if (taken.step())
            throw OraError(sub ? 14159 : 14013, sub ? QStringLiteral("duplicate subpartition name")
                                                    : QStringLiteral("duplicate partition name"));
    }
    const QString now = Now(session);
    Sql obj(
        db,
        QStringLiteral(
            "INSERT INTO \"SYS$OBJ\"(OBJ_ID, OWNER, NAME, SUBNAME, TYPE, NAMESPACE, CREATED, LAST_DDL_TIME) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    obj.bind(1, id)
        .bind(2, owner)
        .bind(3, baseName)
        .bind(4, name)
        .bind(5, type)
        .bind(6, static_cast<qint64>(ns));
    obj.bind(7, now).bind(8, now).run();
    // `baseId` is the table or index the part belongs to. `parent` is empty for a partition and
    // the partition's name for a subpartition, whose position counts from 1 within that partition.
    // Nothing here makes room at a position; callers pass one that is free.
    Sql part(db, QStringLiteral("INSERT INTO \"SYS$PART\"(OBJ_ID, BASE_OBJ_ID, PARENT_NAME, POSITION, "
                                "HIGH_VALUE, TABLESPACE_NAME) "
                                "VALUES(?, ?, ?, ?, ?, ?)"));
    part.bind(1, id)
        .bind(2, baseId)
        .bind(3, parent)
        .bind(4, static_cast<qint64>(position))
        .bind(5, highValue);
    part.bind(6, tablespace).run();
    return id;
}

// The physical attributes given to a partition (its tablespace is kept with the partition).
void writePartitionPhysical(sqlite3* db, qint64 id, const TablePhysical& p)
{
    // The pairs point at optionals so that a value not given differs from zero: PCTFREE 0 is
    // stored, while an absent PCTFREE adds nothing to the list.
    const std::pair<const char*, const std::optional<qint64>*> numbers[] = {
        {"PCT_FREE", &p.pctFree},
        {"PCT_USED", &p.pctUsed},
        {"INI_TRANS", &p.iniTrans},
        {"MAX_TRANS", &p.maxTrans},
        {"INITIAL_EXTENT", &p.initialExtent},
        {"NEXT_EXTENT", &p.nextExtent},
        {"MIN_EXTENT", &p.minExtents},
        {"MAX_EXTENT", &p.maxExtents},
        {"PCT_INCREASE", &p.pctIncrease},
        {"FREELISTS", &p.freelists},
        {"FREELIST_GROUPS", &p.freelistGroups}};
    PhysicalValues values;
    for (const auto& [column, value] : numbers)
        if (*value)
            values.emplace_back(QLatin1String(column), **value);
    if (!p.bufferPool.isEmpty())
        values.emplace_back(QStringLiteral("BUFFER_POOL"), p.bufferPool);
    // LOGGING has three states: YES, NO and not given, the last of which leaves no value to store.
    if (p.logging)
        values.emplace_back(QStringLiteral("LOGGING"),
                            *p.logging ? QStringLiteral("YES") : QStringLiteral("NO"));
    StorePhysicalValues(db, QStringLiteral("SYS$PARTPHYS"), id, values);
}

// A partition's own INMEMORY clause; the word came with 12.1.0.2.
void storePartitionInMemory(SampleSession& session, qint64 id, const std::optional<InMemory>& inMemory)
{
    // Without the clause there is neither a row nor a version check, so statements that do not use
    // INMEMORY work for older server versions too.
    if (!inMemory)
        return;
    if (!ServerAtLeast(session, "12.1.0.2"))
        throw OraError(922, QStringLiteral("missing or invalid option"));
    // This is a plain INSERT that replaces nothing. A caller that changes an existing partition
    // deletes its SYS$PARTIM row first.
    Sql row(
        session.connection(),
        QStringLiteral("INSERT INTO \"SYS$PARTIM\"(OBJ_ID, INMEMORY, INMEMORY_PRIORITY, INMEMORY_DISTRIBUTE, "
                       "INMEMORY_COMPRESSION, INMEMORY_DUPLICATE) VALUES(?, ?, ?, ?, ?, ?)"));
    row.bind(1, id).bind(2, inMemory->enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
    const QString values[] = {inMemory->priority, inMemory->distribute, inMemory->compression,
                              inMemory->duplicate};
    // The four settings go to parameters 3 to 6 in the order of the array. For a disabled clause
    // they are NULL, so only DISABLED is recorded.
    for (int i = 0; i < 4; ++i)
        inMemory->enabled ? row.bind(3 + i, values[i]) : row.bindNull(3 + i);
    row.run();
}

struct KeyColumn
{
    QString name;
    SqlType type;
};

// Finds the type of each key column by exact name. The result follows the order of `keys`, not
// that of the table, and becomes the key's POSITION in the catalog. A name not found throws
// ORA-00904, so a non-empty `keys` gives a non-empty result and callers may use front().
std::vector<KeyColumn> keyColumns(const QStringList& keys,
                                  const std::vector<std::pair<QString, SqlType>>& columns, int pos)
{
    std::vector<KeyColumn> out;
    for (const QString& key : keys) {
        bool found = false;
        for (const auto& [name, type] : columns)
            if (name == key) {
                out.push_back({name, type});
                found = true;
            }
        if (!found)
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(key), pos);
    }
    return out;
}

// A bound condition with its key placeholder ?K replaced by `key`, never inside a string
// literal (a list value may well contain "?K").
QString withKey(const QString& bound, const QString& key)
{
    QString out;
    bool quoted = false;
    // A doubled quote inside a literal flips `quoted` twice and so leaves it unchanged. For
    // example, `?K IN ('a?Kb', 'c')` with key `NEW."X"` gives `NEW."X" IN ('a?Kb', 'c')`: the
    // second ?K is text and stays.
    for (int i = 0; i < bound.size(); ++i) {
        if (bound[i] == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && bound[i] == QLatin1Char('?') && i + 1 < bound.size() &&
            bound[i + 1] == QLatin1Char('K')) {
            out += key;
            ++i;
        } else {
            out += bound[i];
        }
    }
    return out;
}

// The position of the partition a key maps to, as SQL over `key` (NULL: none).
QString partitionExpression(sqlite3* db, qint64 tableId, const QString& key)
{
    // The order by POSITION is essential. A range bound holds just its upper limit, and CASE takes
    // the first condition that is true: with bounds 100 and 200, key 150 fails `< 100`, meets `<
    // 200` and gets position 2. In the reverse order key 50 would land there too.
    Sql find(db,
             QStringLiteral(
                 "SELECT P.POSITION, B.BOUND FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID "
                 "AND O.TYPE = 'TABLE PARTITION' LEFT JOIN \"SYS$PARTBOUND\" B ON B.OBJ_ID = P.OBJ_ID "
                 "WHERE P.BASE_OBJ_ID = ? ORDER BY P.POSITION"));
    find.bind(1, tableId);
    QString cases;
    QString otherwise = QStringLiteral("NULL");
    while (find.step()) {
        // A NULL bound marks the MAXVALUE or DEFAULT partition, which takes whatever the other
        // conditions leave and so becomes the ELSE. Without one the ELSE is NULL, meaning no
        // partition.
        if (find.isNull(1))
            otherwise = QString::number(find.integer(0));
        else
            cases += QStringLiteral(" WHEN %1 THEN %2")
                         .arg(withKey(find.text(1), key), QString::number(find.integer(0)));
    }
    // CASE needs at least one WHEN. A table whose one partition is the catch-all therefore gives
    // the bare position, such as 1.
    if (cases.isEmpty())
        return otherwise;
    // A NULL key makes `<` and IN yield NULL, which CASE does not count as true, so it falls to
    // the ELSE unless a list partition tests IS NULL. Passing both strings to one arg() call
    // matters: a %2 inside a bound's literal is then not taken for a placeholder.
    return QStringLiteral("(CASE%1 ELSE %2 END)").arg(cases, otherwise);
}

// Returns the first partitioning column, which for RANGE and LIST is the whole key, as
// CreatePartitions refuses more columns for them. An empty result means that no key is recorded.
QString partitionKey(sqlite3* db, qint64 tableId)
{
    Sql find(
        db, QStringLiteral(
                "SELECT COLUMN_NAME FROM \"SYS$PARTKEY\" WHERE OBJ_ID = ? AND KIND = 'P' ORDER BY POSITION"));
    find.bind(1, tableId);
    return find.step() ? find.text(0) : QString();
}

// An empty result is how the rest of the code recognises a table that is not partitioned.
QString partitioningType(sqlite3* db, qint64 tableId)
{
    Sql find(db, QStringLiteral("SELECT PARTITIONING_TYPE FROM \"SYS$PARTTAB\" WHERE OBJ_ID = ?"));
    find.bind(1, tableId);
    return find.step() ? find.text(0) : QString();
}

// The triggers that keep every row in a partition: a key that maps to none is refused
// (ORA-14400), as is an update that would move a row to another partition (ORA-14402,
// Oracle's answer while ROW MOVEMENT is disabled).
void rebuildRoutingTriggers(sqlite3* db, qint64 tableId)
{
    const QString table = SqliteQuote(QStringLiteral("O%1").arg(tableId));
    const QString insertName = SqliteQuote(QStringLiteral("P%1I").arg(tableId));
    const QString updateName = SqliteQuote(QStringLiteral("P%1U").arg(tableId));
    ExecSqlite(
        db,
        QStringLiteral("DROP TRIGGER IF EXISTS %1; DROP TRIGGER IF EXISTS %2").arg(insertName, updateName));
    // Bounds and positions are written into the trigger text as constants. Any change to them in
    // the catalog has to be finished before this runs, and each such change needs this call, or
    // rows would be tested against the old partitions.
    const QString type = partitioningType(db, tableId);
    const QString key = partitionKey(db, tableId);
    // HASH tables have no bounds and accept any key, so they get no triggers; dropping the old
    // ones above is all that happens for them.
    if (key.isEmpty() || (type != QLatin1String("RANGE") && type != QLatin1String("LIST")))
        return;
    const QString column = SqliteQuote(key);
    // The same expression is built twice, over the new and the old value of the key, so that the
    // update trigger can compare the two positions.
    const QString fresh = partitionExpression(db, tableId, QStringLiteral("NEW.") + column);
    const QString old = partitionExpression(db, tableId, QStringLiteral("OLD.") + column);
    const QString noPartition = QStringLiteral(
        "SELECT RAISE(ABORT, 'ORA-14400: inserted partition key does not map to any partition')");
    ExecSqlite(db, QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN %3 IS NULL BEGIN %4; END")
                       .arg(insertName, table, fresh, noPartition));
    // The trigger fires when the key column is among those set. With bounds 100 and 200, changing
    // 50 to 60 keeps position 1 and passes, while 50 to 150 compares 2 with 1 and is refused. If
    // the old key maps to no partition the comparison is NULL and raises nothing.
    ExecSqlite(db, QStringLiteral(
                       "CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 BEGIN "
                       "SELECT CASE WHEN %4 IS NULL THEN RAISE(ABORT, "
                       "'ORA-14400: inserted partition key does not map to any partition') "
                       "WHEN %4 <> %5 THEN RAISE(ABORT, "
                       "'ORA-14402: updating partition key column would cause a partition change') END; END")
                       .arg(updateName, column, table, fresh, old));
}

// Removes a table partition with its subpartitions and the matching partitions of local
// indexes; the later partitions move up one place.
void removePartitionObjects(sqlite3* db, qint64 tableId, const QString& partition, qint64 position)
{
    // The ids are collected before anything is deleted, because the query finds its rows by
    // joining SYS$PART with SYS$OBJ and the loop below deletes from both.
    std::vector<qint64> doomed;
    Sql parts(db, QStringLiteral(
                      "SELECT P.OBJ_ID FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID "
                      "WHERE (P.BASE_OBJ_ID = ? OR P.BASE_OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$IND\" WHERE "
                      "TABLE_OBJ_ID = ?)) "
                      "AND ((O.TYPE IN ('TABLE PARTITION', 'INDEX PARTITION') AND O.SUBNAME = ?) "
                      "OR (O.TYPE IN ('TABLE SUBPARTITION', 'INDEX SUBPARTITION') AND P.PARENT_NAME = ?))"));
    // Index partitions are found by the table partition's name, which works because they are
    // created and renamed with the same one. Subpartitions are found through PARENT_NAME.
    parts.bind(1, tableId).bind(2, tableId).bind(3, partition).bind(4, partition);
    while (parts.step())
        doomed.push_back(parts.integer(0));
    parts.reset();
    for (qint64 id : doomed) {
        for (const char* sql :
             {"DELETE FROM \"SYS$OBJ\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$PARTBOUND\" WHERE OBJ_ID = ?",
              "DELETE FROM \"SYS$PART\" WHERE OBJ_ID = ?"}) {
            Sql del(db, QString::fromLatin1(sql));
            del.bind(1, id).run();
        }
    }
    // Dropping position 2 of 1 to 4 turns 3 into 2 and 4 into 3, in the table and its local
    // indexes alike. PARENT_NAME IS NULL leaves subpartitions out, as they are numbered within
    // their own partition.
    Sql renumber(
        db, QStringLiteral(
                "UPDATE \"SYS$PART\" SET POSITION = POSITION - 1 WHERE PARENT_NAME IS NULL AND POSITION > ? "
                "AND (BASE_OBJ_ID = ? OR BASE_OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = "
                "?))"));
    renumber.bind(1, position).bind(2, tableId).bind(3, tableId).run();
}

// Deletes the rows of the partition at a position, as a segment and not row by row: the count
// of deleted index keys stays. Whether there were any.
bool emptyPartition(sqlite3* db, qint64 tableId, qint64 position, int pos)
{
    // Needs the partition's bound still in the catalog and its position unchanged, because the
    // rows are found by computing the position from the key.
    const QString key = partitionKey(db, tableId);
    if (key.isEmpty())
        throw Unimplemented(QStringLiteral("a partitioned table without its partitioning key"), pos);
    const QString sqliteTable = SqliteQuote(QStringLiteral("O%1").arg(tableId));
    // The condition reads, for example, `(CASE WHEN "K" < 100 THEN 1 WHEN "K" < 200 THEN 2 ELSE
    // NULL END) = 2`. Keys are tested against all partitions in order, so this is the same rule
    // that the routing triggers apply.
    const QString where = QStringLiteral("%1 = %2").arg(partitionExpression(db, tableId, SqliteQuote(key)),
                                                        QString::number(position));
    // Counted before the delete, since callers use the answer to decide whether global indexes
    // lose entries. COUNT(*) yields exactly one row, so the result of step() needs no test.
    Sql rows(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(sqliteTable, where));
    rows.step();
    const bool hadRows = rows.integer(0) > 0;
    rows.reset();
    // A DDL's deletes are not counted (the session's row watch leaves them alone).
    ExecSqlite(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(sqliteTable, where));
    return hadRows;
}

} // namespace

// Gives code outside this unnamed namespace access to the helper of nearly the same name.
void WritePartitionPhysical(sqlite3* db, qint64 partitionId, const TablePhysical& p)
{
    writePartitionPhysical(db, partitionId, p);
}

// Parses without touching the catalog: column names are not checked and bounds stay text until
// CreatePartitions. The kinds of partitioning are read before the partition list because
// parsePartition depends on them.
Partitioning ParsePartitioning(Cursor& c)
{
    Partitioning p;
    p.pos = c.pos();
    parseKind(c, p.type);
    p.keys = c.nameList();
    if (c.at("INTERVAL"))
        throw Unimplemented(QStringLiteral("interval partitioning"), c.pos());
    if (c.accept("SUBPARTITION")) {
        c.expect("BY");
        // Only RANGE and LIST tables may have subpartitions, and the next check admits HASH as
        // their kind, so the possible composites are RANGE-HASH and LIST-HASH.
        if (p.type != QLatin1String("RANGE") && p.type != QLatin1String("LIST"))
            c.fail(14151, QStringLiteral("invalid table partitioning method"));
        parseKind(c, p.subType);
        if (p.subType != QLatin1String("HASH"))
            throw Unimplemented(p.subType + QStringLiteral(" subpartitioning"), c.pos());
        p.subKeys = c.nameList();
        // This is the default for partitions that neither name their subpartitions nor give a
        // count. Left out, CreatePartitions makes one subpartition for each.
        if (c.accept("SUBPARTITIONS")) {
            p.subCount = positiveCount(c);
            p.subTablespaces = storeIn(c);
        }
    }
    // The short form for HASH: unnamed partitions with the tablespaces dealt out in turn.
    // PARTITIONS 4 STORE IN (A, B) places them in A, B, A and B. No partition list follows, so the
    // function returns here.
    if (p.type == QLatin1String("HASH") && c.accept("PARTITIONS")) {
        const int count = positiveCount(c);
        const QStringList tablespaces = storeIn(c);
        for (int i = 0; i < count; ++i) {
            PartitionDef part;
            part.pos = p.pos;
            if (!tablespaces.isEmpty())
                part.tablespace = tablespaces[i % tablespaces.size()];
            p.parts.push_back(part);
        }
        return p;
    }
    c.expect("(");
    do {
        c.expect("PARTITION");
        p.parts.push_back(parsePartition(c, p));
    } while (c.accept(","));
    c.expect(")");
    return p;
}

// Writes the table's partitioning and key rows, then handles each partition in order: check and
// evaluate its bound, create its object, then its subpartitions. An error in a later partition is
// thrown after rows for earlier ones have been written, so undoing them is up to the caller.
void CreatePartitions(SampleSession& session, const QString& owner, const QString& tableName, qint64 tableId,
                      const Partitioning& p, const std::vector<std::pair<QString, SqlType>>& columns,
                      const QString& tablespace)
{
    sqlite3* db = session.connection();
    // Both key lists are resolved before the first INSERT, so an unknown column stops the
    // statement with nothing written.
    const std::vector<KeyColumn> keys = keyColumns(p.keys, columns, p.pos);
    const std::vector<KeyColumn> subKeys = keyColumns(p.subKeys, columns, p.pos);
    // The single-column rule for RANGE and LIST is what lets the code below use `keys.front()` as
    // the type of each bound, and partitionKey return one name.
    if (keys.size() > 1 && p.type != QLatin1String("HASH"))
        throw Unimplemented(QStringLiteral("a partitioning key of several columns"), p.pos);
    for (const KeyColumn& k : keys)
        if (k.type.type == OraType::Clob || k.type.type == OraType::Blob || k.type.type == OraType::NClob ||
            k.type.type == OraType::Long || k.type.type == OraType::LongRaw)
            throw OraError(14135, QStringLiteral("a LOB column cannot serve as a partitioning column"),
                           p.pos);

    Sql tab(db, QStringLiteral("INSERT INTO \"SYS$PARTTAB\"(OBJ_ID, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, "
                               "PARTITIONING_KEY_COUNT, "
                               "SUBPARTITIONING_KEY_COUNT, DEF_SUBPARTITION_COUNT, DEF_TABLESPACE_NAME) "
                               "VALUES(?, ?, ?, ?, ?, ?, ?)"));
    tab.bind(1, tableId).bind(2, p.type).bind(3, p.subType.isEmpty() ? QStringLiteral("NONE") : p.subType);
    tab.bind(4, static_cast<qint64>(keys.size())).bind(5, static_cast<qint64>(subKeys.size()));
    // The default count is 0 without subpartitioning and at least 1 with it. addSubpartitions
    // treats 0 as a table whose partitions have no subpartitions.
    tab.bind(6, static_cast<qint64>(p.subType.isEmpty() ? 0 : std::max(1, p.subCount)))
        .bind(7, tablespace)
        .run();
    // Kind P marks partitioning columns and S subpartitioning columns, each numbered from 1.
    // partitionKey reads the P rows.
    auto addKeys = [&](const std::vector<KeyColumn>& list, const char* kind) {
        for (size_t i = 0; i < list.size(); ++i) {
            Sql key(
                db,
                QStringLiteral(
                    "INSERT INTO \"SYS$PARTKEY\"(OBJ_ID, KIND, POSITION, COLUMN_NAME) VALUES(?, ?, ?, ?)"));
            key.bind(1, tableId)
                .bind(2, QString::fromLatin1(kind))
                .bind(3, static_cast<qint64>(i) + 1)
                .bind(4, list[i].name)
                .run();
        }
    };
    addKeys(keys, "P");
    addKeys(subKeys, "S");

    QString previous;               // the last range bound's literal
    bool sawCatchAll = false;       // MAXVALUE or DEFAULT
    QHash<QString, QString> listed; // list value -> its partition
    int position = 0;
    for (const PartitionDef& part : p.parts) {
        ++position;
        QString highValue;
        QString bound;
        // Bounds are stored with ?K in place of the key. withKey later puts in the column, its NEW
        // or OLD form, or a literal that is to be tested against the bound.
        const QString column = QStringLiteral("?K");
        if (p.type == QLatin1String("RANGE")) {
            // A range key has one column, so a bound with a second value has nothing to compare it
            // with.
            if (part.values.size() > 1)
                throw OraError(14017, QStringLiteral("partition bound list contains too many elements"),
                               part.pos);
            // Nothing can lie above MAXVALUE, so any partition after it is refused, even one that
            // repeats MAXVALUE.
            if (sawCatchAll)
                throw OraError(
                    14037, QStringLiteral("partition bound of partition \"%1\" is too high").arg(part.name),
                    part.pos);
            // An empty value is how parsePartition records MAXVALUE. No condition is built for it,
            // because the partition takes the keys that all earlier bounds reject.
            if (part.values.front().isEmpty()) {
                highValue = QStringLiteral("MAXVALUE");
                sawCatchAll = true;
            } else {
                const BoundValue v = evaluate(session, part.values.front(), keys.front().type, part.pos);
                if (v.literal == QLatin1String("NULL"))
                    throw OraError(
                        14019,
                        QStringLiteral("partition bound element must be one of: string, datetime or "
                                       "interval literal, number, or MAXVALUE"),
                        part.pos);
                if (!previous.isEmpty()) {
                    // SQLite compares the two literals, so the order is the one the keys will be
                    // compared in: numbers by value, strings as text. After a bound of 100, both
                    // 90 and 100 give 0 and are refused, as bounds must strictly rise.
                    Sql higher(db, QStringLiteral("SELECT %1 > %2").arg(v.literal, previous));
                    higher.step();
                    if (higher.integer(0) == 0)
                        throw OraError(14037,
                                       QStringLiteral("partition bound of partition \"%1\" is too high")
                                           .arg(part.name.isEmpty() ? QStringLiteral("SYS_P") : part.name),
                                       part.pos);
                }
                previous = v.literal;
                highValue = v.shown;
                // Only the upper limit is stored. The lower one follows from the partitions before
                // it, which partitionExpression tests first.
                bound = QStringLiteral("%1 < %2").arg(column, v.literal);
            }
        } else if (p.type == QLatin1String("LIST")) {
            // DEFAULT has to come last, so a partition that follows it is refused before its
            // values are looked at.
            if (sawCatchAll)
                throw OraError(14318, QStringLiteral("DEFAULT partition must be last partition specified"),
                               part.pos);
            if (part.isDefault) {
                highValue = QStringLiteral("DEFAULT");
                sawCatchAll = true;
            } else {
                // The values 1, NULL and 3 become `?K IN (1, 3) OR ?K IS NULL`. NULL needs its own
                // test because IN never yields true for a NULL key. HIGH_VALUE keeps the order in
                // which the values were written.
                QStringList literals, shown, conditions;
                QSet<QString> own;
                for (const QString& value : part.values) {
                    const BoundValue v = evaluate(session, value, keys.front().type, part.pos);
                    // Two checks tell two errors apart: a value repeated within this partition
                    // gives ORA-14313, one taken by an earlier partition ORA-14312. Both compare
                    // evaluated literals, so differences in how the constants were written do not
                    // hide a repeat.
                    if (own.contains(v.literal))
                        throw OraError(14313,
                                       QStringLiteral("Value %1 specified twice in partition %2")
                                           .arg(v.shown, part.name),
                                       part.pos);
                    if (listed.contains(v.literal))
                        throw OraError(14312,
                                       QStringLiteral("Value %1 already exists in partition %2")
                                           .arg(v.shown, listed.value(v.literal)),
                                       part.pos);
                    own.insert(v.literal);
                    shown << v.shown;
                    if (v.literal == QLatin1String("NULL"))
                        conditions << QStringLiteral("%1 IS NULL").arg(column);
                    else
                        literals << v.literal;
                }
                // The values join `listed` after the whole partition has been read; adding them in
                // the loop would report a repeat within the partition as a clash with another one.
                for (const QString& literal : own)
                    listed.insert(literal, part.name);
                if (!literals.isEmpty())
                    conditions.prepend(
                        QStringLiteral("%1 IN (%2)").arg(column, literals.join(QStringLiteral(", "))));
                highValue = shown.join(QStringLiteral(", "));
                bound = conditions.join(QStringLiteral(" OR "));
            }
        }
        const QString partTablespace = part.tablespace.isEmpty() ? tablespace : part.tablespace;
        const qint64 partId =
            addPart(session, owner, tableName, tableId, part.name, QStringLiteral("TABLE PARTITION"), 1,
                    QString(), position, highValue, partTablespace, false);
        storePartitionInMemory(session, partId, part.inMemory);
        writePartitionPhysical(db, partId, part.physical);
        // Hash partitions have no bound and therefore no SYS$PARTBOUND row.
        if (p.type != QLatin1String("HASH")) {
            Sql b(db, QStringLiteral("INSERT INTO \"SYS$PARTBOUND\"(OBJ_ID, BOUND) VALUES(?, ?)"));
            b.bind(1, partId).bind(2, bound).run();
        }
        if (p.subType.isEmpty())
            continue;
        // The name is read back because addPart may have generated it, and the subpartitions store
        // it as their parent.
        const QString partName = partitionName(db, partId);
        // Named subpartitions, else the partition's count, else the table's.
        std::vector<SubpartitionDef> subs = part.subs;
        QStringList subTablespaces = part.subTablespaces.isEmpty() ? p.subTablespaces : part.subTablespaces;
        // The count comes from the partition if it gives one, otherwise from the table, and is at
        // least 1. With SUBPARTITIONS 4 for the table and 2 for this partition, two unnamed
        // subpartitions are made and take the STORE IN tablespaces in turn.
        if (subs.empty()) {
            const int count = part.subCount > 0 ? part.subCount : std::max(1, p.subCount);
            for (int i = 0; i < count; ++i) {
                SubpartitionDef sub;
                if (!subTablespaces.isEmpty())
                    sub.tablespace = subTablespaces[i % subTablespaces.size()];
                subs.push_back(sub);
            }
        }
        int subPosition = 0;
        // Subpartitions count from 1 again in each partition. One without a tablespace of its own
        // takes the partition's.
        for (const SubpartitionDef& sub : subs)
            storePartitionInMemory(session,
                                   addPart(session, owner, tableName, tableId, sub.name,
                                           QStringLiteral("TABLE SUBPARTITION"), 1, partName, ++subPosition,
                                           QString(),
                                           sub.tablespace.isEmpty() ? partTablespace : sub.tablespace, true),
                                   sub.inMemory);
    }
    // Runs once after the loop, when the bounds of all partitions are in the catalog.
    rebuildRoutingTriggers(db, tableId);
}

// Rests on CreatePartitions writing one SYS$PARTTAB row for each partitioned table.
bool IsPartitioned(sqlite3* db, qint64 tableId)
{
    return !partitioningType(db, tableId).isEmpty();
}

void CreateLocalIndexPartitions(SampleSession& session, const QString& owner, const QString& indexName,
                                qint64 indexId, qint64 tableId, const QString& tablespace)
{
    sqlite3* db = session.connection();
    struct Row
    {
        QString name, parent, highValue, tablespace, type;
        qint64 position;
    };
    // The table's partitions are read completely first, because addPart inserts into the very
    // tables this query reads.
    std::vector<Row> rows;
    // 'TABLE PARTITION' sorts before 'TABLE SUBPARTITION', so the partitions of the index are
    // created before the subpartitions that name them as parent.
    Sql find(db, QStringLiteral(
                     "SELECT O.SUBNAME, P.PARENT_NAME, P.HIGH_VALUE, P.TABLESPACE_NAME, O.TYPE, P.POSITION "
                     "FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID WHERE P.BASE_OBJ_ID = ? "
                     "ORDER BY O.TYPE, P.PARENT_NAME, P.POSITION"));
    find.bind(1, tableId);
    while (find.step())
        rows.push_back(
            {find.text(0), find.text(1), find.text(2), find.text(3), find.text(4), find.integer(5)});
    find.reset();
    for (const Row& r : rows) {
        const bool sub = r.type == QLatin1String("TABLE SUBPARTITION");
        // Each index part copies the name, parent, position and HIGH_VALUE of its table part. The
        // equal name is the link by which later DDL finds the index side. A tablespace given for
        // the index wins; otherwise each part takes that of its table part.
        addPart(session, owner, indexName, indexId, r.name,
                sub ? QStringLiteral("INDEX SUBPARTITION") : QStringLiteral("INDEX PARTITION"), 4, r.parent,
                static_cast<int>(r.position), r.highValue, tablespace.isEmpty() ? r.tablespace : tablespace,
                sub);
    }
    // A partition made of subpartitions has no status of its own.
    Sql composite(
        db,
        QStringLiteral(
            "UPDATE \"SYS$PART\" SET STATUS = 'N/A' WHERE BASE_OBJ_ID = ?1 AND PARENT_NAME IS NULL "
            "AND OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE TYPE = 'INDEX PARTITION' AND SUBNAME IN "
            "(SELECT PARENT_NAME FROM \"SYS$PART\" WHERE BASE_OBJ_ID = ?1 AND PARENT_NAME IS NOT NULL))"));
    // ?1 appears twice in the statement, so one bind fills both places. 'N/A' also keeps
    // setLocalIndexStatus away from these rows.
    composite.bind(1, indexId).run();
}

// SYS$OBJ repeats the table's or index's name in the row of each of its partitions, so a rename
// has to reach them too. The check for duplicate names in addPart also looks them up by that name.
void RenamePartitionObjects(sqlite3* db, qint64 baseId, const QString& newName)
{
    Sql rename(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ? WHERE OBJ_ID IN (SELECT OBJ_ID FROM "
                                  "\"SYS$PART\" WHERE BASE_OBJ_ID = ?)"));
    rename.bind(1, newName).bind(2, baseId).run();
}

// The order of the statements matters: SYS$OBJ and SYS$PARTBOUND find their rows through SYS$PART,
// so SYS$PART has to be emptied after them. `baseId` covers the partitions of that one object;
// local indexes have ids of their own and need their own call.
void DropPartitionObjects(sqlite3* db, qint64 baseId)
{
    for (const char* sql :
         {"DELETE FROM \"SYS$OBJ\" WHERE OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$PART\" WHERE BASE_OBJ_ID = ?)",
          "DELETE FROM \"SYS$PARTBOUND\" WHERE OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$PART\" WHERE BASE_OBJ_ID "
          "= ?)",
          "DELETE FROM \"SYS$PART\" WHERE BASE_OBJ_ID = ?", "DELETE FROM \"SYS$PARTKEY\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$PARTTAB\" WHERE OBJ_ID = ?"}) {
        Sql del(db, QString::fromLatin1(sql));
        del.bind(1, baseId).run();
    }
}

// Checks everything before it changes anything: the table is partitioned, the name exists, the
// method allows a drop and another partition remains. Then the rows go first, the catalog entries
// second and the triggers are rebuilt last.
void DropTablePartition(SampleSession& session, const Object& table, const QString& partition, bool sub,
                        bool updateIndexes, int pos)
{
    sqlite3* db = session.connection();
    const QString type = partitioningType(db, table.id);
    if (type.isEmpty())
        throw OraError(14501, QStringLiteral("object is not partitioned"), pos);
    const QString kind = sub ? QStringLiteral("TABLE SUBPARTITION") : QStringLiteral("TABLE PARTITION");
    Sql find(db,
             QStringLiteral(
                 "SELECT P.OBJ_ID, P.POSITION FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID "
                 "WHERE P.BASE_OBJ_ID = ? AND O.TYPE = ? AND O.SUBNAME = ?"));
    find.bind(1, table.id).bind(2, kind).bind(3, partition);
    // The name is checked before the method, so an unknown name in a hash table reports a missing
    // partition and not ORA-14255.
    if (!find.step()) {
        if (sub)
            throw OraError(14251, QStringLiteral("Specified subpartition does not exist"), pos);
        throw OraError(2149, QStringLiteral("Specified partition does not exist"), pos);
    }
    const qint64 position = find.integer(1);
    find.reset();
    // Hash partitions and subpartitions are coalesced, never dropped.
    if (sub || type == QLatin1String("HASH"))
        throw OraError(
            14255,
            QStringLiteral(
                "table is not partitioned by Range, List, Composite Range or Composite List method"),
            pos);
    {
        // Counts partitions and leaves subpartitions out, so a single partition with several
        // subpartitions still counts as the only one.
        Sql count(db, QStringLiteral(
                          "SELECT COUNT(*) FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID "
                          "WHERE P.BASE_OBJ_ID = ? AND O.TYPE = 'TABLE PARTITION'"));
        count.bind(1, table.id);
        count.step();
        if (count.integer(0) == 1)
            throw OraError(14083, QStringLiteral("cannot drop the only partition of a partitioned table"),
                           pos);
    }
    // Must come before the catalog entries are removed. With bounds 100, 200 and 300, once the
    // second bound is gone key 150 would map to the third partition, and its rows would stay in
    // the table.
    const bool hadRows = emptyPartition(db, table.id, position, pos);

    removePartitionObjects(db, table.id, partition, position);
    // The old triggers still contain the removed bound and the old positions, so keys would go on
    // being judged by them.
    rebuildRoutingTriggers(db, table.id);

    // Global indexes lose the dropped keys: unusable unless maintained or nothing was there.
    if (hadRows && !updateIndexes) {
        // An index is local if SYS$PART holds rows with the index as their base, so NOT IN selects
        // the global ones. Local indexes lost their matching partition along with the table's and
        // need no change of status.
        Sql unusable(db, QStringLiteral("UPDATE \"SYS$IND\" SET STATUS = 'UNUSABLE' WHERE TABLE_OBJ_ID = ? "
                                        "AND OBJ_ID NOT IN (SELECT BASE_OBJ_ID FROM \"SYS$PART\")"));
        unusable.bind(1, table.id).run();
    }
    Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
    touch.bind(1, Now(session)).bind(2, table.id).run();
}

} // namespace sample::ddl

namespace sample::ddl {

namespace {

// What most operations need to know of a partition: its object number for the catalog rows and its
// position for finding its rows by key.
struct PartitionRow
{
    qint64 id = 0;
    qint64 position = 0;
};

// A partition of a table by name: ORA-14501 for a table not partitioned, ORA-02149 for a
// name it does not have.
PartitionRow findTablePartition(sqlite3* db, qint64 tableId, const QString& name, int pos)
{
    if (partitioningType(db, tableId).isEmpty())
        throw OraError(14501, QStringLiteral("object is not partitioned"), pos);
    Sql find(db,
             QStringLiteral(
                 "SELECT P.OBJ_ID, P.POSITION FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID "
                 "WHERE P.BASE_OBJ_ID = ? AND O.TYPE = 'TABLE PARTITION' AND O.SUBNAME = ?"));
    find.bind(1, tableId).bind(2, name);
    if (!find.step())
        throw OraError(2149, QStringLiteral("Specified partition does not exist"), pos);
    // The position holds until a partition is added, removed or shifted, so callers have to use it
    // before they change the catalog.
    return {find.integer(0), find.integer(1)};
}

// Global (not partitioned) indexes of a table lose their entries for rows a partition
// operation removes or moves: UNUSABLE unless the statement maintains them.
void globalIndexesUnusable(sqlite3* db, qint64 tableId)
{
    // Local indexes are recognised by having partitions of their own in SYS$PART and are left out
    // here; their parts have a status each.
    Sql unusable(db, QStringLiteral("UPDATE \"SYS$IND\" SET STATUS = 'UNUSABLE' WHERE TABLE_OBJ_ID = ? "
                                    "AND OBJ_ID NOT IN (SELECT BASE_OBJ_ID FROM \"SYS$PART\")"));
    unusable.bind(1, tableId).run();
}

bool partitionedTableHasRows(sqlite3* db, qint64 tableId)
{
    // EXISTS stops at the first row, which is cheaper than a count on a large table, and it yields
    // a row even when the table is empty.
    Sql any(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"O%1\")").arg(tableId));
    any.step();
    return any.integer(0) != 0;
}

// Takes any object number: RenameTablePartition uses it for the partition as well as for the
// table.
void touch(SampleSession& session, sqlite3* db, qint64 id)
{
    Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
    touch.bind(1, Now(session)).bind(2, id).run();
}

// The key column's type of a partitioned table.
SqlType keyType(sqlite3* db, const Object& table, int pos)
{
    // Column types come from the stored table definition, as SYS$PARTKEY holds only names.
    const auto def = LoadTableDef(db, table.id, table.owner, table.name);
    std::vector<std::pair<QString, SqlType>> columns;
    for (const ColumnDef& column : def->columns)
        columns.emplace_back(column.name, column.type);
    // front() is safe to use here because keyColumns throws ORA-00904 when the key is missing from
    // the table, or when no key is recorded and the name is empty.
    return keyColumns({partitionKey(db, table.id)}, columns, pos).front().type;
}

// How a partitioned table is partitioned: its kinds (no partitions in `p`), the default count
// of subpartitions and the default tablespace of new partitions.
struct PartitionSettings
{
    // An empty `type` in here means the table is not partitioned; AddTablePartition tests that
    // before it parses anything. The value can be handed to the parsers, which need only the two
    // kinds.
    Partitioning p;
    int subCount = 0;
    QString defaultTablespace;
};

PartitionSettings partitionSettings(sqlite3* db, qint64 tableId)
{
    PartitionSettings settings;
    settings.p.type = partitioningType(db, tableId);
    Sql tab(db, QStringLiteral("SELECT SUBPARTITIONING_TYPE, DEF_SUBPARTITION_COUNT, DEF_TABLESPACE_NAME "
                               "FROM \"SYS$PARTTAB\" WHERE OBJ_ID = ?"));
    tab.bind(1, tableId);
    if (tab.step()) {
        // The catalog stores NONE for a table without subpartitions, while Partitioning uses an
        // empty `subType`. It is translated back so that the parsers refuse subpartition clauses
        // for such tables.
        if (tab.text(0) != QLatin1String("NONE"))
            settings.p.subType = tab.text(0);
        settings.subCount = static_cast<int>(tab.integer(1));
        settings.defaultTablespace = tab.text(2);
    }
    return settings;
}

// The subpartitions of a new partition of a composite table: those it names, else its own
// count, else the table's (`defaultCount`, 0 for a table without subpartitions). Their names.
std::vector<QString> addSubpartitions(SampleSession& session, const Object& table, const QString& partName,
                                      const PartitionDef& part, int defaultCount, const QString& tablespace)
{
    std::vector<SubpartitionDef> subs = part.subs;
    // resize() adds entries without a name, for which addPart generates one. With a default of 4
    // and a partition that says 2, two are made; with a default of 0 none are added.
    if (defaultCount > 0 && subs.empty())
        subs.resize(static_cast<size_t>(part.subCount > 0 ? part.subCount : defaultCount));
    std::vector<QString> names;
    int subPosition = 0;
    for (const SubpartitionDef& sub : subs) {
        const qint64 subId = addPart(session, table.owner, table.name, table.id, sub.name,
                                     QStringLiteral("TABLE SUBPARTITION"), 1, partName, ++subPosition,
                                     QString(), sub.tablespace.isEmpty() ? tablespace : sub.tablespace, true);
        storePartitionInMemory(session, subId, sub.inMemory);
        // Names are read back, since generated ones are not known beforehand.
        // addLocalIndexPartitions uses them to give the index subpartitions the same names in the
        // same order.
        names.push_back(partitionName(session.connection(), subId));
    }
    return names;
}

// The local indexes of a table: id, owner, name.
std::vector<std::tuple<qint64, QString, QString>> localIndexes(sqlite3* db, qint64 tableId)
{
    // The join returns an index once for each of its parts; DISTINCT reduces that to one row. An
    // index without parts does not join, which is what leaves global indexes out.
    Sql locals(
        db, QStringLiteral("SELECT DISTINCT I.OBJ_ID, O.OWNER, O.NAME FROM \"SYS$IND\" I JOIN \"SYS$OBJ\" O "
                           "ON O.OBJ_ID = I.OBJ_ID JOIN \"SYS$PART\" P ON P.BASE_OBJ_ID = I.OBJ_ID "
                           "WHERE I.TABLE_OBJ_ID = ?"));
    locals.bind(1, tableId);
    std::vector<std::tuple<qint64, QString, QString>> indexes;
    while (locals.step())
        indexes.emplace_back(locals.integer(0), locals.text(1), locals.text(2));
    return indexes;
}

// Local indexes gain the partition (and subpartitions) matching a new table partition.
void addLocalIndexPartitions(SampleSession& session, qint64 tableId, const QString& partName, int position,
                             const QString& highValue, const QString& tablespace,
                             const std::vector<QString>& subNames)
{
    sqlite3* db = session.connection();
    // localIndexes returns a finished list, so its query is no longer reading SYS$PART when
    // addPart inserts there. The position must already be free in each index; a split shifts the
    // later partitions first.
    for (const auto& [indexId, owner, name] : localIndexes(db, tableId)) {
        const qint64 indexPart =
            addPart(session, owner, name, indexId, partName, QStringLiteral("INDEX PARTITION"), 4, QString(),
                    position, highValue, tablespace, false);
        int n = 0;
        for (const QString& subName : subNames)
            addPart(session, owner, name, indexId, subName, QStringLiteral("INDEX SUBPARTITION"), 4, partName,
                    ++n, QString(), tablespace, true);
        if (!subNames.empty()) {
            // Marks only the partition row just made. Its subpartitions carry the usable or
            // unusable status instead.
            Sql composite(db, QStringLiteral("UPDATE \"SYS$PART\" SET STATUS = 'N/A' WHERE OBJ_ID = ?"));
            composite.bind(1, indexPart).run();
        }
    }
}

} // namespace

// Parses the whole clause first, then checks the new bound against the existing partitions, then
// writes. A range or list partition goes after the last one, so positions do not have to shift and
// rows do not move: a key it accepts was refused until now.
void AddTablePartition(SampleSession& session, const Object& table, Cursor& c, int pos)
{
    sqlite3* db = session.connection();
    const PartitionSettings settings = partitionSettings(db, table.id);
    const Partitioning& p = settings.p;
    if (p.type.isEmpty())
        throw OraError(14501, QStringLiteral("object is not partitioned"), pos);
    // A new hash partition takes a share of the rows, so global indexes need maintaining.
    const bool hash = p.type == QLatin1String("HASH");
    const int subCount = settings.subCount;
    const QString& defaultTablespace = settings.defaultTablespace;
    // `p` holds only the kinds of partitioning, read from the catalog, which is all the parser
    // needs to know which bound to expect.
    const PartitionDef part = parsePartition(c, p);
    const bool updateIndexes = AcceptUpdateIndexes(c);
    c.expectEnd();
    const SqlType key = keyType(db, table, pos);

    // The partitions there: the last range bound, the list values, a catch-all.
    Sql parts(
        db,
        QStringLiteral(
            "SELECT O.SUBNAME, P.POSITION, B.BOUND FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
            "P.OBJ_ID AND O.TYPE = 'TABLE PARTITION' LEFT JOIN \"SYS$PARTBOUND\" B ON B.OBJ_ID = P.OBJ_ID "
            "WHERE P.BASE_OBJ_ID = ? ORDER BY P.POSITION"));
    parts.bind(1, table.id);
    int position = 0;
    bool catchAll = false;
    QString lastBound;
    std::vector<std::pair<QString, QString>> existing; // name, bound
    // After the loop the variables describe the last partition. That is enough for the catch-all,
    // which cannot have another partition after it. Hash partitions have no bound and so set
    // `catchAll` too, which is why the hash case is handled first.
    while (parts.step()) {
        position = static_cast<int>(parts.integer(1));
        catchAll = parts.isNull(2);
        lastBound = parts.text(2);
        existing.emplace_back(parts.text(0), parts.text(2));
    }
    parts.reset();
    const QString column = QStringLiteral("?K");
    QString highValue, bound;
    if (hash) {
        // Hash partitions have no bounds.
    } else if (p.type == QLatin1String("RANGE")) {
        if (part.values.size() > 1)
            throw OraError(14017, QStringLiteral("partition bound list contains too many elements"),
                           part.pos);
        // Nothing can be added above MAXVALUE. Otherwise a new MAXVALUE partition is fine, and its
        // bound stays empty to be stored as NULL.
        if (catchAll || part.values.front().isEmpty()) {
            if (catchAll)
                throw OraError(
                    14074,
                    QStringLiteral("partition bound must collate higher than that of the last partition"),
                    part.pos);
            highValue = QStringLiteral("MAXVALUE");
        } else {
            const BoundValue v = evaluate(session, part.values.front(), key, part.pos);
            // The last bound is "?K < literal".
            const QString previous = lastBound.mid(column.size() + 3);
            // An equal bound is refused as well, since the new partition would then be empty for
            // good. After a last bound of 100, 200 gives 1 and passes, while 100 gives 0.
            Sql higher(db, QStringLiteral("SELECT %1 > %2").arg(v.literal, previous));
            higher.step();
            if (higher.integer(0) == 0)
                throw OraError(
                    14074,
                    QStringLiteral("partition bound must collate higher than that of the last partition"),
                    part.pos);
            highValue = v.shown;
            bound = QStringLiteral("%1 < %2").arg(column, v.literal);
        }
    } else {
        if (catchAll)
            throw OraError(14323, QStringLiteral("cannot add partition when DEFAULT partition exists"),
                           part.pos);
        if (part.isDefault) {
            highValue = QStringLiteral("DEFAULT");
        } else {
            QStringList literals, shown, conditions;
            for (const QString& value : part.values) {
                const BoundValue v = evaluate(session, value, key, part.pos);
                // A value another partition holds already.
                for (const auto& [name, other] : existing) {
                    // The stored condition is run with the new value in place of the key. `?K IN
                    // ('A', 'B')` and the value 'B' become `SELECT 'B' IN ('A', 'B')`, which gives
                    // 1, so the value is taken. A NULL value is caught by the IS NULL part in the
                    // same way.
                    Sql holds(db, QStringLiteral("SELECT %1").arg(withKey(other, v.literal)));
                    holds.step();
                    if (holds.integer(0) != 0)
                        throw OraError(
                            14312,
                            QStringLiteral("Value %1 already exists in partition %2").arg(v.shown, name),
                            part.pos);
                }
                shown << v.shown;
                if (v.literal == QLatin1String("NULL"))
                    conditions << QStringLiteral("%1 IS NULL").arg(column);
                else
                    literals << v.literal;
            }
            // Same form as in CreatePartitions: the IN list first, then IS NULL if NULL is among
            // the values.
            if (!literals.isEmpty())
                conditions.prepend(
                    QStringLiteral("%1 IN (%2)").arg(column, literals.join(QStringLiteral(", "))));
            highValue = shown.join(QStringLiteral(", "));
            bound = conditions.join(QStringLiteral(" OR "));
        }
    }
    QString tablespace = part.tablespace;
    // The tablespace is the partition's own, else the table's default, else the owner's default
    // and at last USERS. The first two are checked for existence before the partition is created.
    if (tablespace.isEmpty())
        tablespace = defaultTablespace;
    if (tablespace.isEmpty()) {
        Sql user(db, QStringLiteral("SELECT DEFAULT_TABLESPACE FROM \"SYS$USERX\" WHERE NAME = ?"));
        user.bind(1, table.owner);
        tablespace = user.step() && !user.isNull(0) ? user.text(0) : QStringLiteral("USERS");
    } else {
        CheckTablespace(db, tablespace);
    }
    // `position` still holds the last partition's number, so the new one follows it directly.
    ++position;
    const qint64 partId =
        addPart(session, table.owner, table.name, table.id, part.name, QStringLiteral("TABLE PARTITION"), 1,
                QString(), position, highValue, tablespace, false);
    storePartitionInMemory(session, partId, part.inMemory);
    if (!hash) {
        Sql b(db, QStringLiteral("INSERT INTO \"SYS$PARTBOUND\"(OBJ_ID, BOUND) VALUES(?, ?)"));
        b.bind(1, partId);
        // A catch-all must be stored as NULL and not as an empty string, because
        // partitionExpression recognises it by IS NULL.
        bound.isEmpty() ? b.bindNull(2) : b.bind(2, bound);
        b.run();
    }
    if (hash && !updateIndexes && partitionedTableHasRows(db, table.id))
        globalIndexesUnusable(db, table.id);
    writePartitionPhysical(db, partId, part.physical);
    // Fetched after addPart because the name may be generated; the subpartitions and the index
    // partitions below depend on it.
    const QString partName = partitionName(db, partId);
    const std::vector<QString> subNames = addSubpartitions(
        session, table, partName, part, p.subType.isEmpty() ? 0 : std::max(1, subCount), tablespace);
    // Comes after the subpartitions, whose names it copies to each local index.
    addLocalIndexPartitions(session, table.id, partName, position, highValue, tablespace, subNames);
    // Lets keys of the new range or list through. Until the triggers are rebuilt they still refuse
    // them with ORA-14400.
    rebuildRoutingTriggers(db, table.id);
    touch(session, db, table.id);
}

// Accepts UPDATE INDEXES and UPDATE GLOBAL INDEXES alike. Once UPDATE is consumed, INDEXES is
// required. Returns false and consumes nothing if the clause is absent.
bool AcceptUpdateIndexes(Cursor& c)
{
    if (!c.accept("UPDATE"))
        return false;
    c.accept("GLOBAL");
    c.expect("INDEXES");
    return true;
}

// Only the catalog changes. The rows already sit in one SQLite table, so joining the other
// partitions moves nothing, and a hash table has no routing triggers to rebuild.
void CoalesceTablePartition(SampleSession& session, const Object& table, bool updateIndexes, int pos)
{
    sqlite3* db = session.connection();
    const QString type = partitioningType(db, table.id);
    if (type.isEmpty())
        throw OraError(14501, QStringLiteral("object is not partitioned"), pos);
    if (type != QLatin1String("HASH"))
        throw OraError(14259, QStringLiteral("table is not partitioned by Hash method"), pos);
    // The last partition goes; its rows join the others.
    Sql last(db,
             QStringLiteral("SELECT O.SUBNAME, P.POSITION, (SELECT COUNT(*) FROM \"SYS$PART\" Q JOIN "
                            "\"SYS$OBJ\" R ON R.OBJ_ID = Q.OBJ_ID WHERE Q.BASE_OBJ_ID = P.BASE_OBJ_ID AND "
                            "R.TYPE = 'TABLE PARTITION') FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON "
                            "O.OBJ_ID = P.OBJ_ID WHERE P.BASE_OBJ_ID = ? AND O.TYPE = 'TABLE PARTITION' "
                            "ORDER BY P.POSITION DESC LIMIT 1"));
    last.bind(1, table.id);
    last.step();
    const QString partition = last.text(0);
    const qint64 position = last.integer(1);
    const qint64 count = last.integer(2);
    last.reset();
    if (count == 1)
        throw OraError(14083, QStringLiteral("cannot drop the only partition of a partitioned table"), pos);
    // As the last partition goes, there is no later position to move up.
    removePartitionObjects(db, table.id, partition, position);
    if (!updateIndexes && partitionedTableHasRows(db, table.id))
        globalIndexesUnusable(db, table.id);
    touch(session, db, table.id);
}

void TruncateTablePartition(SampleSession& session, const Object& table, const QString& partition,
                            bool updateIndexes, int pos)
{
    sqlite3* db = session.connection();
    const PartitionRow part = findTablePartition(db, table.id, partition, pos);
    // Hash partitions have no bounds, so it cannot be told from a key which rows belong to the
    // named one.
    if (partitioningType(db, table.id) == QLatin1String("HASH"))
        throw Unimplemented(QStringLiteral("TRUNCATE PARTITION of a hash-partitioned table"), pos);
    // The partition and its bound stay, so positions and triggers remain valid and only the rows
    // go.
    const bool hadRows = emptyPartition(db, table.id, part.position, pos);
    if (hadRows && !updateIndexes)
        globalIndexesUnusable(db, table.id);
    touch(session, db, table.id);
}

// Changes the catalog only: the new tablespace, physical attributes and INMEMORY clause are
// recorded, and indexes are marked. The rows stay where they are.
void MoveTablePartition(SampleSession& session, const Object& table, const QString& partition, bool sub,
                        const TablePhysical& physical, bool updateIndexes, int pos)
{
    const QString& tablespace = physical.tablespace;
    sqlite3* db = session.connection();
    qint64 id = 0;
    if (sub) {
        if (partitioningType(db, table.id).isEmpty())
            throw OraError(14501, QStringLiteral("object is not partitioned"), pos);
        Sql find(db, QStringLiteral("SELECT P.OBJ_ID FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
                                    "P.OBJ_ID WHERE P.BASE_OBJ_ID = ? AND O.TYPE = 'TABLE SUBPARTITION' AND "
                                    "O.SUBNAME = ?"));
        find.bind(1, table.id).bind(2, partition);
        if (!find.step())
            throw OraError(14251, QStringLiteral("Specified subpartition does not exist"), pos);
        id = find.integer(0);
    } else {
        id = findTablePartition(db, table.id, partition, pos).id;
    }
    if (!tablespace.isEmpty()) {
        CheckTablespace(db, tablespace);
        // A partition's subpartitions move with it.
        Sql move(db, QStringLiteral("UPDATE \"SYS$PART\" SET TABLESPACE_NAME = ? WHERE OBJ_ID = ? OR "
                                    "(? AND BASE_OBJ_ID = ? AND PARENT_NAME = ?)"));
        move.bind(1, tablespace)
            .bind(2, id)
            .bind(3, qint64(sub ? 0 : 1))
            .bind(4, table.id)
            .bind(5, partition)
            .run();
    }
    writePartitionPhysical(db, id, physical);
    if (physical.inMemory) {
        // The old row has to go first, because storePartitionInMemory only inserts. Without an
        // INMEMORY clause in the statement the existing setting stays.
        Sql forget(db, QStringLiteral("DELETE FROM \"SYS$PARTIM\" WHERE OBJ_ID = ?"));
        forget.bind(1, id).run();
        storePartitionInMemory(session, id, physical.inMemory);
    }
    // The moved rows get new ROWIDs: the matching local index (sub)partition and the global
    // indexes go UNUSABLE.
    Sql local(
        db, QStringLiteral("UPDATE \"SYS$PART\" SET STATUS = 'UNUSABLE' WHERE BASE_OBJ_ID IN (SELECT OBJ_ID "
                           "FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = ?) AND OBJ_ID IN "
                           "(SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE TYPE = ? AND SUBNAME = ?)"));
    local.bind(1, table.id)
        .bind(2, sub ? QStringLiteral("INDEX SUBPARTITION") : QStringLiteral("INDEX PARTITION"))
        .bind(3, partition)
        .run();
    if (!updateIndexes)
        globalIndexesUnusable(db, table.id);
    touch(session, db, table.id);
}

namespace {

// Shared text for ORA-14255 in the functions below.
const char* const notRangeOrList =
    "table is not partitioned by Range, List, Composite Range or Composite List method";

struct NamedPart
{
    qint64 id = 0;
    qint64 position = 0;
    // Empty for a partition. TruncateTableSubpartition uses it to look up the partition whose rows
    // it needs.
    QString parent; // a subpartition's partition
};

// A partition or subpartition of a table by name (ORA-14501, ORA-02149, ORA-14251).
NamedPart findPart(sqlite3* db, qint64 tableId, const QString& name, bool sub, int pos)
{
    if (partitioningType(db, tableId).isEmpty())
        throw OraError(14501, QStringLiteral("object is not partitioned"), pos);
    // The object type is part of the search, so asking for a partition by a subpartition's name
    // fails as not found, and the other way round.
    Sql find(db, QStringLiteral(
                     "SELECT P.OBJ_ID, P.POSITION, P.PARENT_NAME FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O "
                     "ON O.OBJ_ID = P.OBJ_ID WHERE P.BASE_OBJ_ID = ? AND O.TYPE = ? AND O.SUBNAME = ?"));
    find.bind(1, tableId)
        .bind(2, sub ? QStringLiteral("TABLE SUBPARTITION") : QStringLiteral("TABLE PARTITION"))
        .bind(3, name);
    if (!find.step()) {
        if (sub)
            throw OraError(14251, QStringLiteral("Specified subpartition does not exist"), pos);
        throw OraError(2149, QStringLiteral("Specified partition does not exist"), pos);
    }
    return {find.integer(0), find.integer(1), find.text(2)};
}

// Whether the partition at a position holds rows.
bool partitionHasRows(sqlite3* db, qint64 tableId, qint64 position)
{
    const QString key = partitionKey(db, tableId);
    // Uses the same expression as the triggers, so the answer holds for the bounds in the catalog
    // at the time of the call. SplitTablePartition relies on that and asks once before and again
    // after it replaces the bounds.
    Sql rows(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"O%1\" WHERE %2 = %3)")
                     .arg(QString::number(tableId), partitionExpression(db, tableId, SqliteQuote(key)),
                          QString::number(position)));
    rows.step();
    return rows.integer(0) != 0;
}

// The subpartitions of a table's partition: id and name, in order.
std::vector<std::pair<qint64, QString>> subpartitionsOf(sqlite3* db, qint64 baseId, const QString& partition)
{
    // The order by POSITION lets callers take back() as the last subpartition, and the size plus
    // one as the next free position. `baseId` may be a table or an index.
    Sql find(db,
             QStringLiteral("SELECT P.OBJ_ID, O.SUBNAME FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
                            "P.OBJ_ID WHERE P.BASE_OBJ_ID = ? AND P.PARENT_NAME = ? ORDER BY P.POSITION"));
    find.bind(1, baseId).bind(2, partition);
    std::vector<std::pair<qint64, QString>> out;
    while (find.step())
        out.emplace_back(find.integer(0), find.text(1));
    return out;
}

// The constants of a list partition's HIGH_VALUE as shown ('A', 'B', TO_DATE(...)), split at
// the commas outside quotes and parentheses.
QStringList shownValues(const QString& highValue)
{
    // For example, `'a,b', TO_DATE(' 2024-01-01 00:00:00', 'X'), NULL` gives three pieces: the
    // comma in 'a,b' is inside quotes and the one in TO_DATE inside parentheses. A doubled quote
    // flips `quoted` twice and so changes nothing.
    QStringList out;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (const QChar ch : highValue) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('('))
            ++depth;
        else if (!quoted && ch == QLatin1Char(')'))
            --depth;
        if (!quoted && depth == 0 && ch == QLatin1Char(',')) {
            out << current.trimmed();
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last value has no comma after it, so it is added here. Empty input gives an empty list.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

// A list partition's HIGH_VALUE and routing condition from its values.
std::pair<QString, QString> listBound(const std::vector<BoundValue>& values)
{
    // The values 'A', NULL and 'B' give the HIGH_VALUE `'A', NULL, 'B'` and the condition `?K IN
    // ('A', 'B') OR ?K IS NULL`. NULL is tested on its own because IN does not match it.
    QStringList literals, shown, conditions;
    for (const BoundValue& v : values) {
        shown << v.shown;
        if (v.literal == QLatin1String("NULL"))
            conditions << QStringLiteral("?K IS NULL");
        else
            literals << v.literal;
    }
    if (!literals.isEmpty())
        conditions.prepend(QStringLiteral("?K IN (%1)").arg(literals.join(QStringLiteral(", "))));
    // HIGH_VALUE comes first and the condition second; callers unpack the pair in that order.
    return {shown.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" OR "))};
}

// Moves the table's partitions and those of its local indexes at or after a position.
void shiftPartitions(sqlite3* db, qint64 tableId, qint64 from, qint64 delta)
{
    // Opens or closes a gap of `delta` places, in the table and its local indexes together, so
    // that their positions stay equal. Subpartitions have a parent and keep their numbers.
    Sql shift(db,
              QStringLiteral("UPDATE \"SYS$PART\" SET POSITION = POSITION + ? WHERE PARENT_NAME IS NULL AND "
                             "POSITION >= ? AND (BASE_OBJ_ID = ? OR BASE_OBJ_ID IN (SELECT OBJ_ID FROM "
                             "\"SYS$IND\" WHERE TABLE_OBJ_ID = ?))"));
    shift.bind(1, delta).bind(2, from).bind(3, tableId).bind(4, tableId).run();
}

// Sets the status of the local index (sub)partitions of a name.
void setLocalIndexStatus(sqlite3* db, qint64 tableId, const QString& name, bool sub, const QString& status)
{
    // Index partitions made of subpartitions have status 'N/A' and are skipped. Callers therefore
    // call this again for each subpartition when a whole partition is meant.
    Sql update(db,
               QStringLiteral("UPDATE \"SYS$PART\" SET STATUS = ? WHERE STATUS <> 'N/A' AND BASE_OBJ_ID IN "
                              "(SELECT OBJ_ID FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = ?) AND OBJ_ID IN "
                              "(SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE TYPE = ? AND SUBNAME = ?)"));
    update.bind(1, status)
        .bind(2, tableId)
        .bind(3, sub ? QStringLiteral("INDEX SUBPARTITION") : QStringLiteral("INDEX PARTITION"))
        .bind(4, name)
        .run();
}

} // namespace

// Renames the table's part and the matching parts of its local indexes, and for a partition also
// the parent name in its subpartitions. Positions and bounds do not change, so the triggers stay
// valid.
void RenameTablePartition(SampleSession& session, const Object& table, const QString& from, const QString& to,
                          bool sub, int pos)
{
    sqlite3* db = session.connection();
    const NamedPart part = findPart(db, table.id, from, sub, pos);
    {
        // The type is left out of the search on purpose: partitions and subpartitions share one
        // set of names, as in addPart.
        Sql taken(db, QStringLiteral("SELECT 1 FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID "
                                     "WHERE P.BASE_OBJ_ID = ? AND O.SUBNAME = ?"));
        taken.bind(1, table.id).bind(2, to);
        if (taken.step())
            throw OraError(sub ? 14159 : 14013,
                           sub ? QStringLiteral("duplicate subpartition name")
                               : QStringLiteral("duplicate partition name"),
                           pos);
    }
    // The table's (sub)partition, and the local index (sub)partitions that carry its name: the
    // index side is matched by name, so both keep the same one.
    Sql rename(
        db, QStringLiteral("UPDATE \"SYS$OBJ\" SET SUBNAME = ?1 WHERE TYPE = ?2 AND SUBNAME = ?3 AND OBJ_ID "
                           "IN (SELECT OBJ_ID FROM \"SYS$PART\" WHERE BASE_OBJ_ID = ?4 OR BASE_OBJ_ID IN "
                           "(SELECT OBJ_ID FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = ?4))"));
    // The table type and its index counterpart are updated separately, so a rename of a partition
    // cannot touch a subpartition.
    const QStringList types =
        sub ? QStringList{QStringLiteral("TABLE SUBPARTITION"), QStringLiteral("INDEX SUBPARTITION")}
            : QStringList{QStringLiteral("TABLE PARTITION"), QStringLiteral("INDEX PARTITION")};
    for (const QString& type : types) {
        rename.bind(1, to).bind(2, type).bind(3, from).bind(4, table.id).run();
        // The prepared statement is used for both types and has to be reset before it can be bound
        // again.
        rename.reset();
    }
    // Subpartitions know their partition only by name. If PARENT_NAME kept the old name they would
    // no longer be found by subpartitionsOf or removed with the partition.
    if (!sub) {
        Sql parent(db,
                   QStringLiteral("UPDATE \"SYS$PART\" SET PARENT_NAME = ?1 WHERE PARENT_NAME = ?2 AND "
                                  "(BASE_OBJ_ID = ?3 OR BASE_OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$IND\" WHERE "
                                  "TABLE_OBJ_ID = ?3))"));
        parent.bind(1, to).bind(2, from).bind(3, table.id).run();
    }
    touch(session, db, part.id);
    touch(session, db, table.id);
}

// Handles three forms: ADD SUBPARTITION and COALESCE SUBPARTITION, which each return when done,
// and otherwise a run of attributes and local index clauses that is applied once the statement has
// been read to its end.
void ModifyTablePartition(SampleSession& session, const Object& table, const QString& partition, bool sub,
                          Cursor& c, int pos)
{
    sqlite3* db = session.connection();
    const NamedPart part = findPart(db, table.id, partition, sub, pos);
    if (!sub && c.at("ADD") && c.at("SUBPARTITION", 1)) {
        c.take();
        c.take();
        Sql tab(db, QStringLiteral("SELECT SUBPARTITIONING_TYPE FROM \"SYS$PARTTAB\" WHERE OBJ_ID = ?"));
        tab.bind(1, table.id);
        // Only a composite table can gain a subpartition; NONE is what CreatePartitions records
        // for the others.
        if (!tab.step() || tab.text(0) == QLatin1String("NONE"))
            throw OraError(14253, QStringLiteral("table is not partitioned by Composite Range method"), pos);
        tab.reset();
        SubpartitionDef added;
        // The name is optional, and the words tested here start an attribute or the UPDATE INDEXES
        // clause instead.
        if (!c.atEnd() && !c.at("TABLESPACE") && !c.at("UPDATE") && !c.at("INMEMORY") && !c.at("NO"))
            added.name = c.name();
        parsePartitionAttributes(c, added.tablespace, added.inMemory, added.physical);
        const bool updateIndexes = AcceptUpdateIndexes(c);
        c.expectEnd();
        if (!added.tablespace.isEmpty())
            CheckTablespace(db, added.tablespace);
        // Read before the new object is added, so that its size plus one is the new subpartition's
        // position.
        const auto existing = subpartitionsOf(db, table.id, partition);
        Sql where(db, QStringLiteral("SELECT TABLESPACE_NAME FROM \"SYS$PART\" WHERE OBJ_ID = ?"));
        where.bind(1, part.id);
        where.step();
        // Without a tablespace of its own, the subpartition takes the one recorded for its
        // partition.
        const QString tablespace = added.tablespace.isEmpty() ? where.text(0) : added.tablespace;
        where.reset();
        const int position = static_cast<int>(existing.size()) + 1;
        const qint64 subId = addPart(session, table.owner, table.name, table.id, added.name,
                                     QStringLiteral("TABLE SUBPARTITION"), 1, partition, position, QString(),
                                     tablespace, true);
        storePartitionInMemory(session, subId, added.inMemory);
        writePartitionPhysical(db, subId, added.physical);
        // Read back because it may be generated; the index subpartitions must get the same name.
        const QString subName = partitionName(db, subId);
        for (const auto& [indexId, owner, name] : localIndexes(db, table.id))
            addPart(session, owner, name, indexId, subName, QStringLiteral("INDEX SUBPARTITION"), 4,
                    partition, position, QString(), tablespace, true);
        // The new hash subpartition takes a share of the partition's rows.
        if (!updateIndexes && partitionHasRows(db, table.id, part.position))
            globalIndexesUnusable(db, table.id);
        touch(session, db, table.id);
        return;
    }
    if (!sub && c.at("COALESCE") && c.at("SUBPARTITION", 1)) {
        c.take();
        c.take();
        const bool updateIndexes = AcceptUpdateIndexes(c);
        c.expectEnd();
        const auto existing = subpartitionsOf(db, table.id, partition);
        // No subpartitions at all means the table is not composite, whereas exactly one means it
        // is the last and has to stay.
        if (existing.empty())
            throw OraError(14253, QStringLiteral("table is not partitioned by Composite Range method"), pos);
        if (existing.size() == 1)
            throw OraError(14629, QStringLiteral("cannot drop the only subpartition of a partition"), pos);
        // The last subpartition goes; its rows join the others of the partition.
        const QString last = existing.back().second;
        // Finds the subpartition in the table and in each local index by its shared name. That
        // name is unique within the table, so the partition does not have to be part of the
        // condition.
        Sql doomed(db, QStringLiteral(
                           "SELECT P.OBJ_ID FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID "
                           "WHERE O.TYPE IN ('TABLE SUBPARTITION', 'INDEX SUBPARTITION') AND "
                           "O.SUBNAME = ?1 AND (P.BASE_OBJ_ID = ?2 OR P.BASE_OBJ_ID IN (SELECT OBJ_ID "
                           "FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = ?2))"));
        doomed.bind(1, last).bind(2, table.id);
        // Collected first, since the deletes below remove rows from the tables the query joins.
        // The remaining subpartitions keep their numbers, as the removed one was the last.
        std::vector<qint64> ids;
        while (doomed.step())
            ids.push_back(doomed.integer(0));
        doomed.reset();
        for (qint64 id : ids)
            for (const char* sql :
                 {"DELETE FROM \"SYS$OBJ\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$PART\" WHERE OBJ_ID = ?",
                  "DELETE FROM \"SYS$PARTIM\" WHERE OBJ_ID = ?",
                  "DELETE FROM \"SYS$PARTPHYS\" WHERE OBJ_ID = ?"}) {
                Sql del(db, QString::fromLatin1(sql));
                del.bind(1, id).run();
            }
        if (!updateIndexes && partitionHasRows(db, table.id, part.position))
            globalIndexesUnusable(db, table.id);
        touch(session, db, table.id);
        return;
    }
    TablePhysical physical;
    std::optional<InMemory> inMemory;
    // Empty when no index clause was given. If several are given, the last one counts, and it is
    // applied after the loop.
    std::optional<QString> localIndexStatus;
    while (!c.atEnd()) {
        if (c.at("TABLESPACE"))
            throw OraError(
                14020, QStringLiteral("this physical attribute may not be specified for a table partition"),
                c.pos());
        if (c.at("UNUSABLE") && c.at("LOCAL", 1)) {
            c.take();
            c.take();
            c.expect("INDEXES");
            localIndexStatus = QStringLiteral("UNUSABLE");
            continue;
        }
        if (c.at("REBUILD") && c.at("UNUSABLE", 1)) {
            c.take();
            c.take();
            c.expect("LOCAL");
            c.expect("INDEXES");
            localIndexStatus = QStringLiteral("USABLE");
            continue;
        }
        QString ignored;
        // parsePartitionAttributes returns without moving when it does not know the next word.
        // Comparing positions detects this; without the test the loop would never end.
        const int before = c.pos();
        parsePartitionAttributes(c, ignored, inMemory, physical);
        if (c.pos() == before)
            throw Unimplemented(QStringLiteral("ALTER TABLE MODIFY PARTITION clause ") + c.peek().raw(),
                                c.pos());
    }
    // Replaces the earlier INMEMORY setting, which has to be deleted because
    // storePartitionInMemory only inserts.
    if (inMemory) {
        Sql forget(db, QStringLiteral("DELETE FROM \"SYS$PARTIM\" WHERE OBJ_ID = ?"));
        forget.bind(1, part.id).run();
        storePartitionInMemory(session, part.id, inMemory);
    }
    writePartitionPhysical(db, part.id, physical);
    if (localIndexStatus) {
        // A partition made of subpartitions: the status is its subpartitions'.
        setLocalIndexStatus(db, table.id, partition, sub, *localIndexStatus);
        if (!sub)
            for (const auto& [id, name] : subpartitionsOf(db, table.id, partition))
                setLocalIndexStatus(db, table.id, name, true, *localIndexStatus);
    }
    touch(session, db, table.id);
}

// Works in three stages: parse the clause, work out bound and HIGH_VALUE for both results, then
// replace the old partition by the two new ones in the catalog. No row is moved, because the new
// bounds alone decide which partition a key maps to.
void SplitTablePartition(SampleSession& session, const Object& table, const QString& partition, Cursor& c,
                         int pos)
{
    sqlite3* db = session.connection();
    const NamedPart part = findPart(db, table.id, partition, false, pos);
    const PartitionSettings settings = partitionSettings(db, table.id);
    const Partitioning& p = settings.p;
    if (p.type == QLatin1String("HASH"))
        throw OraError(14255, QString::fromLatin1(notRangeOrList), pos);
    const int subCount = settings.subCount;
    const bool range = p.type == QLatin1String("RANGE");
    // AT (bound) for range, VALUES (list) for list partitions.
    const int boundPos = c.pos();
    // Holds the one value of AT for a range partition, or the values that the first result of a
    // list partition takes.
    QStringList given;
    if (c.accept("AT")) {
        if (!range)
            throw OraError(14310,
                           QStringLiteral("VALUES LESS THAN or AT clause cannot be used with List "
                                          "partitioned tables"),
                           boundPos);
    } else if (c.accept("VALUES")) {
        if (range)
            throw OraError(14311, QStringLiteral("Expecting VALUES LESS THAN or AT clause"), boundPos);
    } else {
        c.fail(14311, QStringLiteral("Expecting VALUES LESS THAN or AT clause"));
    }
    c.expect("(");
    do
        given << c.rawUntil({QStringLiteral(","), QStringLiteral(")")});
    while (c.accept(","));
    c.expect(")");
    if (range && given.size() > 1)
        throw OraError(14017, QStringLiteral("partition bound list contains too many elements"), boundPos);
    // Without INTO both definitions stay empty, so both results get generated names and the old
    // partition's tablespace.
    PartitionDef first, second;
    if (c.accept("INTO")) {
        c.expect("(");
        for (PartitionDef* into : {&first, &second}) {
            if (into == &second)
                c.expect(",");
            c.expect("PARTITION");
            into->pos = c.pos();
            if (!c.at(",") && !c.at(")") && !c.at("TABLESPACE") && !c.at("VALUES"))
                into->name = c.name();
            if (c.at("VALUES"))
                throw OraError(14041,
                               QStringLiteral("partition bound may not be specified for resulting "
                                              "partitions"),
                               c.pos());
            parsePartitionTail(c, p, *into);
        }
        c.expect(")");
    }
    const bool updateIndexes = AcceptUpdateIndexes(c);
    c.expectEnd();
    // Both tablespaces are checked before the old partition is removed.
    for (const PartitionDef* into : {&first, &second})
        if (!into->tablespace.isEmpty())
            CheckTablespace(db, into->tablespace);

    // The partition being split: its bound, HIGH_VALUE and tablespace.
    Sql read(db,
             QStringLiteral("SELECT B.BOUND, P.HIGH_VALUE, P.TABLESPACE_NAME FROM \"SYS$PART\" P LEFT JOIN "
                            "\"SYS$PARTBOUND\" B ON B.OBJ_ID = P.OBJ_ID WHERE P.OBJ_ID = ?"));
    read.bind(1, part.id);
    read.step();
    // A NULL bound means MAXVALUE or DEFAULT is being split, which accepts any value that no other
    // partition holds.
    const bool catchAll = read.isNull(0);
    const QString oldBound = read.text(0);
    const QString oldHighValue = read.text(1);
    const QString tablespace = read.text(2);
    read.reset();
    const SqlType key = keyType(db, table, pos);
    // The second result starts with the old bound. For range that is already final: splitting `<
    // 200` at 150 gives `< 150` and `< 200`. When DEFAULT is split it stays the catch-all; for
    // other lists both values are replaced below.
    QString firstBound, firstHigh, secondBound = oldBound, secondHigh = oldHighValue;
    if (range) {
        const BoundValue v = evaluate(session, given.front(), key, boundPos);
        if (v.literal == QLatin1String("NULL"))
            throw OraError(14019,
                           QStringLiteral("partition bound element must be one of: string, datetime or "
                                          "interval literal, number, or MAXVALUE"),
                           boundPos);
        // Strictly inside the partition: above the one before, below its own bound.
        bool inside = catchAll || [&] {
            // Runs the old condition on the new value: with an old bound of 200, 150 gives 1 and
            // passes, while 200 gives 0 and is refused.
            Sql below(db, QStringLiteral("SELECT %1").arg(withKey(oldBound, v.literal)));
            below.step();
            return below.integer(0) != 0;
        }();
        // The first partition has no lower limit to respect. For others the value must exceed the
        // bound before it: between 100 and 200 a split at 100 is refused, since the lower part
        // could hold no key.
        if (inside && part.position > 1) {
            Sql previous(
                db, QStringLiteral("SELECT B.BOUND FROM \"SYS$PART\" P JOIN \"SYS$PARTBOUND\" B ON "
                                   "B.OBJ_ID = P.OBJ_ID JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID AND "
                                   "O.TYPE = 'TABLE PARTITION' WHERE P.BASE_OBJ_ID = ? AND P.POSITION = ?"));
            previous.bind(1, table.id).bind(2, part.position - 1);
            if (previous.step()) {
                // The previous bound is "?K < literal".
                Sql higher(db, QStringLiteral("SELECT %1 > %2")
                                   .arg(v.literal, previous.text(0).mid(QStringLiteral("?K < ").size())));
                higher.step();
                inside = higher.integer(0) != 0;
            }
        }
        if (!inside)
            throw OraError(14080, QStringLiteral("partition cannot be split along the specified high bound"),
                           boundPos);
        firstBound = QStringLiteral("?K < %1").arg(v.literal);
        firstHigh = v.shown;
    } else {
        std::vector<BoundValue> moved;
        // Literals are kept next to the full values, for finding repeats here and for leaving out
        // the moved values further down.
        QSet<QString> movedLiterals;
        for (const QString& value : given) {
            const BoundValue v = evaluate(session, value, key, boundPos);
            if (movedLiterals.contains(v.literal))
                throw OraError(
                    14313,
                    QStringLiteral("Value %1 specified twice in partition %2").arg(v.shown, first.name),
                    boundPos);
            // Tests whether a stored bound accepts the current value, by running the condition
            // with the value in place of the key.
            const auto holds = [&](const QString& bound) {
                Sql test(db, QStringLiteral("SELECT %1").arg(withKey(bound, v.literal)));
                test.step();
                return test.integer(0) != 0;
            };
            if (catchAll) {
                // Values for a new partition out of DEFAULT: no other partition may hold them.
                Sql others(
                    db, QStringLiteral("SELECT O.SUBNAME, B.BOUND FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON "
                                       "O.OBJ_ID = P.OBJ_ID AND O.TYPE = 'TABLE PARTITION' JOIN "
                                       "\"SYS$PARTBOUND\" B ON B.OBJ_ID = P.OBJ_ID WHERE P.BASE_OBJ_ID = ? "
                                       "AND B.BOUND IS NOT NULL"));
                others.bind(1, table.id);
                while (others.step())
                    if (holds(others.text(1)))
                        throw OraError(14312,
                                       QStringLiteral("Value %1 already exists in partition %2")
                                           .arg(v.shown, others.text(0)),
                                       boundPos);
            } else if (!holds(oldBound)) {
                throw OraError(
                    14313, QStringLiteral("Value %1 does not exist in partition %2").arg(v.shown, partition),
                    boundPos);
            }
            moved.push_back(v);
            movedLiterals.insert(v.literal);
        }
        std::tie(firstHigh, firstBound) = listBound(moved);
        // A listed partition keeps what was not moved: 'A', 'B', 'C' split with VALUES ('B') gives
        // 'B' to the first result and 'A', 'C' to the second. DEFAULT has no list to reduce.
        if (!catchAll) {
            std::vector<BoundValue> kept;
            for (const QString& shown : shownValues(oldHighValue)) {
                // The HIGH_VALUE pieces are evaluated again so that they are compared with the
                // moved values in the same literal form.
                const BoundValue v = evaluate(session, shown, key, boundPos);
                if (!movedLiterals.contains(v.literal))
                    kept.push_back(v);
            }
            // Moving all the values would leave the second result without one. The first has at
            // least one value, because the clause requires it.
            if (kept.empty())
                throw OraError(14314,
                               QStringLiteral("resulting List partition(s) must contain atleast 1 value"),
                               boundPos);
            std::tie(secondHigh, secondBound) = listBound(kept);
        }
    }

    // The partition goes with its subpartitions and local index partitions; the two new ones
    // take its place.
    const bool hadRows = partitionHasRows(db, table.id, part.position);
    // Removing the old partition before the new ones are added frees its name, so one of the
    // results may keep it; addPart would otherwise report a duplicate. `hadRows` is read
    // beforehand because it depends on the old bound.
    removePartitionObjects(db, table.id, partition, part.position);
    // The removal has already closed the gap, so two places are opened. Splitting position 2 of 1
    // to 4: the removal leaves 1, 2, 3, the shift makes them 1, 4, 5, and the new partitions take
    // 2 and 3.
    shiftPartitions(db, table.id, part.position, 2);
    std::vector<QString> names;
    // The order is needed for routing. The lower range must be tested before the upper one, which
    // has no lower limit of its own, and the listed values come before DEFAULT.
    const std::pair<const PartitionDef*, std::pair<QString, QString>> made[] = {
        {&first, {firstHigh, firstBound}}, {&second, {secondHigh, secondBound}}};
    int position = static_cast<int>(part.position);
    for (const auto& [def, bound] : made) {
        const QString partTablespace = def->tablespace.isEmpty() ? tablespace : def->tablespace;
        const qint64 id =
            addPart(session, table.owner, table.name, table.id, def->name, QStringLiteral("TABLE PARTITION"),
                    1, QString(), position, bound.first, partTablespace, false);
        storePartitionInMemory(session, id, def->inMemory);
        writePartitionPhysical(db, id, def->physical);
        Sql b(db, QStringLiteral("INSERT INTO \"SYS$PARTBOUND\"(OBJ_ID, BOUND) VALUES(?, ?)"));
        b.bind(1, id);
        // An empty condition belongs to a catch-all and is stored as NULL, the mark
        // partitionExpression looks for.
        bound.second.isEmpty() ? b.bindNull(2) : b.bind(2, bound.second);
        b.run();
        const QString name = partitionName(db, id);
        const std::vector<QString> subNames = addSubpartitions(
            session, table, name, *def, p.subType.isEmpty() ? 0 : std::max(1, subCount), partTablespace);
        addLocalIndexPartitions(session, table.id, name, position, bound.first, partTablespace, subNames);
        // Kept for the index status below, where generated names are needed as well.
        names.push_back(name);
        ++position;
    }
    // Runs when both new bounds are stored and the later partitions have their final positions.
    rebuildRoutingTriggers(db, table.id);
    // Without UPDATE INDEXES, the new local index partitions that hold rows and the global
    // indexes are left UNUSABLE.
    if (!updateIndexes) {
        for (size_t i = 0; i < names.size(); ++i) {
            // Asked again with the new bounds: `i` is 0 for the first result and 1 for the second,
            // matching the positions given above. A result without rows keeps its index partitions
            // usable.
            if (!partitionHasRows(db, table.id, part.position + static_cast<qint64>(i)))
                continue;
            setLocalIndexStatus(db, table.id, names[i], false, QStringLiteral("UNUSABLE"));
            // Index partitions with subpartitions are 'N/A' and were skipped by the call above, so
            // the status goes to each subpartition.
            for (const auto& [id, sub] : subpartitionsOf(db, table.id, names[i]))
                setLocalIndexStatus(db, table.id, sub, true, QStringLiteral("UNUSABLE"));
        }
        if (hadRows)
            globalIndexesUnusable(db, table.id);
    }
    touch(session, db, table.id);
}

// Empties the subpartition through its partition. The rows are known by partition only, so this
// works when the partition is empty or has just this one subpartition.
void TruncateTableSubpartition(SampleSession& session, const Object& table, const QString& subpartition,
                               bool updateIndexes, int pos)
{
    sqlite3* db = session.connection();
    const NamedPart sub = findPart(db, table.id, subpartition, true, pos);
    const NamedPart parent = findPart(db, table.id, sub.parent, false, pos);
    // With no rows in the whole partition the subpartition is empty too, however many there are.
    // Only the table's DDL time changes and the indexes keep their status.
    if (!partitionHasRows(db, table.id, parent.position))
        return touch(session, db, table.id);
    // Rows are kept per partition; a hash subpartition's share of them is not told apart, so
    // only a partition's one subpartition can be emptied.
    if (subpartitionsOf(db, table.id, sub.parent).size() > 1)
        throw Unimplemented(QStringLiteral("TRUNCATE SUBPARTITION of a partition with several subpartitions "
                                           "holding rows"),
                            pos);
    emptyPartition(db, table.id, parent.position, pos);
    // No test for deleted rows is needed here, as the partition was found to hold some above.
    if (!updateIndexes)
        globalIndexesUnusable(db, table.id);
    touch(session, db, table.id);
}

} // namespace sample::ddl
