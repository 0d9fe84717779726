// CREATE SEQUENCE, the sequence behind an identity column, and ALTER SEQUENCE: every setting
// but the start. The values a cache held are given up, so the catalog's LAST_NUMBER becomes
// the next value NEXTVAL hands out, as on the server.

#include "platform/db/sample/ddl/sampleddlsupport.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"

#include <sqlite3.h>

#include <optional>

namespace sample::ddl {

using qzdb::OraType;

namespace {

// Kept as text because numbers this long do not fit a qint64. The first is the upper limit of an
// ascending sequence without a MAXVALUE, the second the lower limit of a descending one without a
// MINVALUE.
const QString kNoLimitMax = QStringLiteral("9999999999999999999999999999");
const QString kNoLimitMin = QStringLiteral("-99999999999999999999999999");

// What an ALTER SEQUENCE asked for. An unset field means the clause was absent, so AlterSequence
// keeps the stored value. For the two limits, a field that is set but empty is a different case:
// the limit is dropped and the default for the direction takes its place.
struct SequenceChange
{
    std::optional<QString> increment;
    std::optional<QString> minValue; // empty: NOMINVALUE
    std::optional<QString> maxValue; // empty: NOMAXVALUE
    std::optional<bool> cycle;
    std::optional<bool> order;
    std::optional<qint64> cache;
};

// Takes the clauses in whatever order they come until the text ends; a repeated clause overwrites
// the earlier one. Only what a clause can show by itself is checked here. Whether limits and
// increment fit together depends on the stored row too, so AlterSequence decides that.
SequenceChange ParseSequenceChange(Cursor& c)
{
    SequenceChange change;
    bool any = false;
    while (!c.atEnd()) {
        any = true;
        if (c.accept("INCREMENT")) {
            c.expect("BY");
            change.increment = c.integer();
        } else if (c.at("START") || c.at("RESTART")) {
            c.fail(2283, QStringLiteral("cannot alter starting sequence number"));
        } else if (c.accept("MAXVALUE")) {
            change.maxValue = c.integer();
        } else if (c.accept("MINVALUE")) {
            change.minValue = c.integer();
        } else if (c.accept("NOMAXVALUE")) {
            change.maxValue = QString();
        } else if (c.accept("NOMINVALUE")) {
            change.minValue = QString();
        } else if (c.accept("CYCLE")) {
            change.cycle = true;
        } else if (c.accept("NOCYCLE")) {
            change.cycle = false;
        } else if (c.accept("CACHE")) {
            // CACHE 1 is refused, CACHE 2 is the smallest size accepted. Text too long for a
            // qint64 converts to 0 and so fails the same test.
            change.cache = c.integer().toLongLong();
            if (*change.cache < 2)
                c.fail(4010, QStringLiteral("the number of values to CACHE must be greater than 1"));
        } else if (c.accept("NOCACHE")) {
            // Zero stands for no cache; it cannot be confused with a CACHE clause, whose size is
            // at least 2.
            change.cache = 0;
        } else if (c.accept("ORDER")) {
            change.order = true;
        } else if (c.accept("NOORDER")) {
            change.order = false;
        } else {
            c.fail(933, QStringLiteral("SQL command not properly ended"));
        }
    }
    // An ALTER needs at least one clause, whereas parseSequenceOptions accepts empty text and
    // fills in defaults.
    if (!any)
        c.fail(2286, QStringLiteral("no options specified for ALTER SEQUENCE"));
    return change;
}

} // namespace

// Merges the parsed change with the sequence's stored row, checks the result as a whole, then
// writes every setting back. Existence is tested before rights, so a missing sequence gives 2289
// whatever the user may do.
void AlterSequence(SampleSession& session, Cursor& c)
{
    // Read before qualified() moves the cursor on, so the errors below point at the name.
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    const SequenceChange change = ParseSequenceChange(c);
    InDdl(session, [&](sqlite3* db) {
        const auto sequence = FindObject(db, owner, name, {QStringLiteral("SEQUENCE")});
        if (!sequence)
            throw OraError(2289, QStringLiteral("sequence does not exist"), pos + 1);
        CheckSchemaRights(session, owner, pos, QStringLiteral("ALTER ANY SEQUENCE"));
        Sql read(db, QStringLiteral(
                         "SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, "
                         "LAST_NUMBER FROM \"SYS$SEQ\" WHERE OBJ_ID = ?"));
        read.bind(1, sequence->id);
        if (!read.step())
            throw OraError(2289, QStringLiteral("sequence does not exist"), pos + 1);
        // Result columns count from 0 in the order of the SELECT, so 2 is INCREMENT_BY; bound
        // parameters count from 1.
        const QString increment = change.increment.value_or(QString::number(read.integer(2)));
        // Used only for its sign and the zero test; the value written comes from the text.
        const long double step = increment.toDouble();
        if (step == 0)
            throw OraError(4002, QStringLiteral("INCREMENT must be a non-zero integer"));
        // An absent clause yields the stored limit, NOMINVALUE or NOMAXVALUE an empty string that
        // the next steps replace. Stored limits do not flip with the direction: INCREMENT BY -1
        // alone on a sequence stored with MIN_VALUE 1 keeps 1, while adding NOMINVALUE brings in
        // kNoLimitMin.
        QString minValue = change.minValue.value_or(read.text(0));
        QString maxValue = change.maxValue.value_or(read.text(1));
        if (minValue.isEmpty())
            minValue = step > 0 ? QStringLiteral("1") : kNoLimitMin;
        if (maxValue.isEmpty())
            maxValue = step > 0 ? kNoLimitMax : QStringLiteral("-1");
        // Compared as floating point since the limits can exceed a qint64. Equal limits are
        // refused too: MINVALUE 5 MAXVALUE 5 gives 4004.
        if (minValue.toDouble() >= maxValue.toDouble())
            throw OraError(4004, QStringLiteral("MINVALUE must be less than MAXVALUE"));
        const QString cycle =
            change.cycle ? (*change.cycle ? QStringLiteral("Y") : QStringLiteral("N")) : read.text(3);
        const QString order =
            change.order ? (*change.order ? QStringLiteral("Y") : QStringLiteral("N")) : read.text(4);
        const qint64 cache = change.cache.value_or(read.integer(5));
        // Dropping the cached values waits until the checks above have passed, so a refused ALTER
        // leaves them in place. If this returns 6 while the row says 21, LAST_NUMBER becomes 6; if
        // it returns nothing, the stored number stays.
        const std::optional<qint64> next = session.database().forgetSequence(sequence->id);
        const QString lastNumber = next ? QString::number(*next) : read.text(6);

        Sql set(db, QStringLiteral(
                        "UPDATE \"SYS$SEQ\" SET MIN_VALUE = ?, MAX_VALUE = ?, INCREMENT_BY = ?, "
                        "CYCLE_FLAG = ?, ORDER_FLAG = ?, CACHE_SIZE = ?, LAST_NUMBER = ? WHERE OBJ_ID = ?"));
        set.bind(1, minValue).bind(2, maxValue).bind(3, increment.toLongLong()).bind(4, cycle).bind(5, order);
        set.bind(6, cache).bind(7, lastNumber).bind(8, sequence->id).run();
        // The settings and the DDL time live in separate tables, joined by OBJ_ID, so both rows
        // need an update.
        Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        touch.bind(1, Now(session)).bind(2, sequence->id).run();
    });
}

namespace {

// A sequence's options as CREATE SEQUENCE (or an identity column) gives them, checked.
struct SequenceOptions
{
    QString increment = QStringLiteral("1");
    // Empty until parseSequenceOptions sets it, as are the two limits below.
    QString start;
    QString minValue;
    QString maxValue;
    bool cycle = false;
    bool order = false;
    qint64 cache = 20;
};

// Serves CREATE SEQUENCE and identity columns alike, and returns options with no field left empty.
// Empty text is valid and gives an ascending sequence from 1 by 1. With INCREMENT BY -1 alone, the
// maximum and the start both become -1 and the minimum kNoLimitMin.
SequenceOptions parseSequenceOptions(Cursor& c)
{
    SequenceOptions o;
    while (!c.atEnd()) {
        if (c.accept("INCREMENT")) {
            c.expect("BY");
            o.increment = c.integer();
        } else if (c.accept("START")) {
            c.expect("WITH");
            o.start = c.integer();
        } else if (c.accept("MAXVALUE")) {
            o.maxValue = c.integer();
        } else if (c.accept("MINVALUE")) {
            o.minValue = c.integer();
        } else if (c.accept("NOMAXVALUE")) {
            // Undoes a MAXVALUE given earlier in the same text, so the default is chosen after the
            // loop.
            o.maxValue.clear();
        } else if (c.accept("NOMINVALUE")) {
            o.minValue.clear();
        } else if (c.accept("CYCLE")) {
            o.cycle = true;
        } else if (c.accept("NOCYCLE")) {
            o.cycle = false;
        } else if (c.accept("CACHE")) {
            o.cache = c.integer().toLongLong();
            if (o.cache < 2)
                c.fail(4010, QStringLiteral("the number of values to CACHE must be greater than 1"));
        } else if (c.accept("NOCACHE")) {
            o.cache = 0;
        } else if (c.accept("ORDER")) {
            o.order = true;
        } else if (c.accept("NOORDER")) {
            o.order = false;
        } else {
            c.fail(933, QStringLiteral("SQL command not properly ended"));
        }
    }
    const long double step = o.increment.toDouble();
    if (step == 0)
        throw OraError(4002, QStringLiteral("INCREMENT must be a non-zero integer"));
    // Defaults wait until the loop is over, because INCREMENT may follow the other clauses and its
    // sign decides them.
    if (o.minValue.isEmpty())
        o.minValue = step > 0 ? QStringLiteral("1") : kNoLimitMin;
    if (o.maxValue.isEmpty())
        o.maxValue = step > 0 ? kNoLimitMax : QStringLiteral("-1");
    // Must come after the limits are filled in, as it copies one of them: MINVALUE 5 without START
    // WITH starts at 5.
    if (o.start.isEmpty())
        o.start = step > 0 ? o.minValue : o.maxValue;
    if (o.minValue.toDouble() >= o.maxValue.toDouble())
        throw OraError(4004, QStringLiteral("MINVALUE must be less than MAXVALUE"));
    // A start equal to either limit is allowed. START WITH 0 fails in an ascending sequence
    // without a MINVALUE, whose minimum is 1.
    if (o.start.toDouble() < o.minValue.toDouble())
        throw OraError(4006, QStringLiteral("START WITH cannot be less than MINVALUE"));
    if (o.start.toDouble() > o.maxValue.toDouble())
        throw OraError(4008, QStringLiteral("START WITH cannot be more than MAXVALUE"));
    return o;
}

// Expects options already completed by parseSequenceOptions. The object is added first because its
// id keys the settings row, and that id is returned for the caller to link to.
qint64 writeSequence(SampleSession& session, sqlite3* db, const QString& owner, const QString& name,
                     const SequenceOptions& o)
{
    const qint64 id = AddObject(session, owner, name, QStringLiteral("SEQUENCE"), 1);
    Sql seq(db,
            QStringLiteral(
                "INSERT INTO \"SYS$SEQ\"(OBJ_ID, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, "
                "CACHE_SIZE, LAST_NUMBER) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    seq.bind(1, id).bind(2, o.minValue).bind(3, o.maxValue).bind(4, o.increment.toLongLong());
    seq.bind(5, o.cycle ? QStringLiteral("Y") : QStringLiteral("N"))
        .bind(6, o.order ? QStringLiteral("Y") : QStringLiteral("N"));
    // The start goes into LAST_NUMBER, the column that holds the next value to hand out.
    seq.bind(7, o.cache).bind(8, o.start).run();
    return id;
}

} // namespace

// Writes nothing and reports problems only by throwing.
void CheckIdentityColumn(const ColumnDeclaration& col, const SqlType& type)
{
    if (type.type != OraType::Number && type.type != OraType::Float)
        throw OraError(30675, QStringLiteral("identity column must be a numeric type"), col.pos + 1);
    if (!col.defaultText.isEmpty())
        throw OraError(30674, QStringLiteral("identity column cannot have a default value"), col.pos + 1);
    Cursor options(col.identityOptions);
    // The result is dropped on purpose: the call is made for the errors it raises.
    // AddIdentitySequence parses the same text again when it needs the values.
    parseSequenceOptions(options);
}

// Creates the sequence, records which column it feeds, and returns what the caller needs to number
// rows: first value, step and a default expression that draws from the sequence.
IdentitySequence AddIdentitySequence(SampleSession& session, sqlite3* db, const QString& owner,
                                     qint64 tableId, const ColumnDeclaration& col, qint64 rowsBefore)
{
    // The identity's values come from a sequence named after the table's object id.
    const QString sequence = QStringLiteral("ISEQ$$_%1").arg(tableId);
    Cursor options(col.identityOptions);
    SequenceOptions o = parseSequenceOptions(options);
    IdentitySequence out;
    // Taken before o.start moves past the existing rows, so the caller still gets the first value.
    out.start = o.start.toLongLong();
    out.increment = o.increment.toLongLong();
    // Rows already there have taken the first values.
    if (rowsBefore > 0) {
        // With start 1, increment 1 and 3 rows, last is 3 and next is 4. The limit is tested
        // against last, so MAXVALUE 3 passes because the rows themselves fit, while MAXVALUE 2
        // throws 8004.
        const qint64 next = out.start + rowsBefore * out.increment;
        const qint64 last = next - out.increment;
        if ((out.increment > 0 && last > o.maxValue.toDouble()) ||
            (out.increment < 0 && last < o.minValue.toDouble()))
            throw OraError(8004,
                           QStringLiteral("sequence %1.NEXTVAL exceeds %2 and cannot be instantiated")
                               .arg(sequence, QLatin1String(out.increment > 0 ? "MAXVALUE" : "MINVALUE")));
        o.start = QString::number(next);
    }
    const qint64 sequenceId = writeSequence(session, db, owner, sequence, o);
    Sql row(db, QStringLiteral("INSERT INTO \"SYS$IDENTITY\"(OBJ_ID, NAME, GENERATION, SEQ_OBJ_ID) "
                               "VALUES(?, ?, ?, ?)"));
    row.bind(1, tableId).bind(2, col.name).bind(3, col.identity).bind(4, sequenceId).run();
    // Both names are quoted so they are taken exactly as stored; for owner HR and table id 57 this
    // reads "HR"."ISEQ$$_57".nextval.
    out.defaultText = QStringLiteral("\"%1\".\"%2\".nextval").arg(owner, sequence);
    return out;
}

// Name length, schema and options are all settled before InDdl is entered, so a bad statement
// fails without touching the catalog tables through writeSequence.
void CreateSequence(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    CheckNameLength(session, name, pos);
    const QString owner = CreationSchema(session, schema, QStringLiteral("SEQUENCE"), pos);
    const SequenceOptions options = parseSequenceOptions(c);
    InDdl(session, [&](sqlite3* db) { writeSequence(session, db, owner, name, options); });
}

} // namespace sample::ddl
