// ALTER SEQUENCE: every setting but the start. The values a cache held are given up, so the
// catalog's LAST_NUMBER becomes the next value NEXTVAL hands out, as on the server.

#include "platform/db/sample/ddl/sampleddlsupport.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"

#include <sqlite3.h>

#include <optional>

namespace sample::ddl {

namespace {

const QString kNoLimitMax = QStringLiteral("9999999999999999999999999999");
const QString kNoLimitMin = QStringLiteral("-99999999999999999999999999");

struct SequenceChange
{
    std::optional<QString> increment;
    std::optional<QString> minValue; // empty: NOMINVALUE
    std::optional<QString> maxValue; // empty: NOMAXVALUE
    std::optional<bool> cycle;
    std::optional<bool> order;
    std::optional<qint64> cache;
};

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
            change.cache = c.integer().toLongLong();
            if (*change.cache < 2)
                c.fail(4010, QStringLiteral("the number of values to CACHE must be greater than 1"));
        } else if (c.accept("NOCACHE")) {
            change.cache = 0;
        } else if (c.accept("ORDER")) {
            change.order = true;
        } else if (c.accept("NOORDER")) {
            change.order = false;
        } else {
            c.fail(933, QStringLiteral("SQL command not properly ended"));
        }
    }
    if (!any)
        c.fail(2286, QStringLiteral("no options specified for ALTER SEQUENCE"));
    return change;
}

} // namespace

void AlterSequence(SampleSession& session, Cursor& c)
{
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
        const QString increment = change.increment.value_or(QString::number(read.integer(2)));
        const long double step = increment.toDouble();
        if (step == 0)
            throw OraError(4002, QStringLiteral("INCREMENT must be a non-zero integer"));
        QString minValue = change.minValue.value_or(read.text(0));
        QString maxValue = change.maxValue.value_or(read.text(1));
        if (minValue.isEmpty())
            minValue = step > 0 ? QStringLiteral("1") : kNoLimitMin;
        if (maxValue.isEmpty())
            maxValue = step > 0 ? kNoLimitMax : QStringLiteral("-1");
        if (minValue.toDouble() >= maxValue.toDouble())
            throw OraError(4004, QStringLiteral("MINVALUE must be less than MAXVALUE"));
        const QString cycle =
            change.cycle ? (*change.cycle ? QStringLiteral("Y") : QStringLiteral("N")) : read.text(3);
        const QString order =
            change.order ? (*change.order ? QStringLiteral("Y") : QStringLiteral("N")) : read.text(4);
        const qint64 cache = change.cache.value_or(read.integer(5));
        const std::optional<qint64> next = session.database().forgetSequence(sequence->id);
        const QString lastNumber = next ? QString::number(*next) : read.text(6);

        Sql set(db, QStringLiteral(
                        "UPDATE \"SYS$SEQ\" SET MIN_VALUE = ?, MAX_VALUE = ?, INCREMENT_BY = ?, "
                        "CYCLE_FLAG = ?, ORDER_FLAG = ?, CACHE_SIZE = ?, LAST_NUMBER = ? WHERE OBJ_ID = ?"));
        set.bind(1, minValue).bind(2, maxValue).bind(3, increment.toLongLong()).bind(4, cycle).bind(5, order);
        set.bind(6, cache).bind(7, lastNumber).bind(8, sequence->id).run();
        Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        touch.bind(1, Now(session)).bind(2, sequence->id).run();
    });
}

} // namespace sample::ddl
