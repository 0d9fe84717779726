#include "platform/db/sample/plsql/plsqltriggers.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/plsql/plsqlbindvalue.h"
#include "platform/db/sample/plsql/plsqltree.h"
#include "platform/db/sample/program/sampleprogramunits.h"
#include "platform/db/sample/samplecursor.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <set>

namespace sample::plsql {

// The triggers of the tables a session has written, parsed once per catalog state.
class TriggerCache
{
public:
    struct Trigger
    {
        QString name; // OWNER.NAME
        bool before = false, row = false, insteadOf = false;
        bool insert = false, update = false, remove = false;
        QStringList updateColumns; // UPDATE OF
        QString newName, oldName;
        std::shared_ptr<Unit> action, when;
        int lineOffset = 0; // ALL_SOURCE's lines above the action's first line
        QString unusable;   // why it cannot run (the error it raises when it should fire)
    };
    quint64 epoch = 0;
    QHash<qint64, std::shared_ptr<const std::vector<Trigger>>> tables;
};

namespace {

using Trigger = TriggerCache::Trigger;

} // namespace

namespace {

// How many lines of the trigger's stored source (from its TRIGGER line) stand above the first
// line of its action: the debugger counts lines as the stored source does.
int storedLineOffset(sqlite3* db, qint64 id, const QString& body)
{
    const QString core = body.trimmed();
    if (core.isEmpty())
        return 0;
    const QString stored = StoredSource(db, id);
    const qsizetype inStored = stored.lastIndexOf(core);
    const qsizetype inBody = body.indexOf(core);
    if (inStored < 0 || inBody < 0)
        return 0;
    return static_cast<int>(stored.left(inStored).count(QLatin1Char('\n')) -
                            body.left(inBody).count(QLatin1Char('\n')));
}

} // namespace

QString WithoutRecordColons(const QString& body, const QStringList& records)
{
    QString out = body;
    const int n = static_cast<int>(out.size());
    auto isWord = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
               c == QLatin1Char('#');
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = out[i];
        if (c == QLatin1Char('\'')) {
            for (++i;
                 i < n && !(out[i] == QLatin1Char('\'') && (i + 1 >= n || out[i + 1] != QLatin1Char('\'')));
                 ++i)
                if (out[i] == QLatin1Char('\''))
                    ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && out[i + 1] == QLatin1Char('-')) {
            while (i < n && out[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && out[i + 1] == QLatin1Char('*')) {
            const int end = static_cast<int>(out.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char(':') && i + 1 < n && out[i + 1] != QLatin1Char('=')) {
            int j = i + 1;
            while (j < n && out[j].isSpace())
                ++j;
            const int nameStart = j;
            QString name;
            if (j < n && out[j] == QLatin1Char('"')) {
                const int close = static_cast<int>(out.indexOf(QLatin1Char('"'), j + 1));
                if (close < 0)
                    continue;
                name = out.mid(j + 1, close - j - 1);
                j = close + 1;
            } else {
                while (j < n && isWord(out[j]))
                    ++j;
                name = out.mid(nameStart, j - nameStart).toUpper();
            }
            const int nameEnd = j;
            while (j < n && out[j].isSpace())
                ++j;
            if (!records.contains(name) || j >= n || out[j] != QLatin1Char('.'))
                continue;
            if (nameStart == i + 1) {
                // The name takes the colon's place: the record starts where :NEW does.
                for (int k = nameStart; k < nameEnd; ++k)
                    out[k - 1] = out[k];
                out[nameEnd - 1] = QLatin1Char(' ');
            } else {
                out[i] = QLatin1Char(' ');
            }
        }
    }
    return out;
}

namespace {

// "REFERENCING NEW AS N OLD AS O [PARENT AS P]"
void referencingNames(const QString& text, QString& newName, QString& oldName)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i + 2 < words.size(); ++i) {
        if (words[i + 1] != QLatin1String("AS"))
            continue;
        if (words[i] == QLatin1String("NEW"))
            newName = words[i + 2];
        else if (words[i] == QLatin1String("OLD"))
            oldName = words[i + 2];
    }
}

std::shared_ptr<const std::vector<Trigger>> triggersOf(SampleSession& session, const TableDef& table)
{
    auto& slot = session.commandState().triggers;
    if (!slot)
        slot = std::make_shared<TriggerCache>();
    TriggerCache& cache = *slot;
    const quint64 epoch = session.database().catalogEpoch();
    if (cache.epoch != epoch) {
        cache.tables.clear();
        cache.epoch = epoch;
    }
    if (auto it = cache.tables.constFind(table.objectId); it != cache.tables.constEnd())
        return *it;
    auto list = std::make_shared<std::vector<Trigger>>();
    sqlite3* db = session.connection();
    // Oracle leaves the order of triggers of one kind open; they fire here as they were created.
    ddl::Sql read(
        db, QStringLiteral("SELECT T.OBJ_ID, O.OWNER, O.NAME, O.STATUS, T.TRIGGER_TYPE, "
                           "T.TRIGGERING_EVENT, T.REFERENCING_NAMES, T.WHEN_CLAUSE, T.ACTION_TYPE, "
                           "T.TRIGGER_BODY FROM \"SYS$TRIGGER\" T JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
                           "T.OBJ_ID WHERE T.BASE_OBJ_ID = ? AND T.STATUS = 'ENABLED' ORDER BY T.OBJ_ID"));
    read.bind(1, table.objectId);
    while (read.step()) {
        Trigger t;
        const qint64 id = read.integer(0);
        t.name = read.text(1) + QLatin1Char('.') + read.text(2);
        const QString type = read.text(4);
        if (type.endsWith(QLatin1String("EVENT")))
            continue;
        const QStringList events = read.text(5).split(QStringLiteral(" OR "));
        t.insert = events.contains(QStringLiteral("INSERT"));
        t.update = events.contains(QStringLiteral("UPDATE"));
        t.remove = events.contains(QStringLiteral("DELETE"));
        t.insteadOf = type == QLatin1String("INSTEAD OF");
        t.before = type.startsWith(QLatin1String("BEFORE")) || t.insteadOf;
        t.row = type.endsWith(QLatin1String("EACH ROW")) || t.insteadOf;
        t.newName = QStringLiteral("NEW");
        t.oldName = QStringLiteral("OLD");
        referencingNames(read.text(6), t.newName, t.oldName);
        if (type == QLatin1String("COMPOUND")) {
            t.unusable = type;
        } else if (read.text(3) != QLatin1String("VALID")) {
            t.unusable = QStringLiteral("INVALID");
        } else {
            QString body = read.text(9);
            if (read.text(8) == QLatin1String("CALL"))
                body = QStringLiteral("BEGIN %1; END;").arg(body.trimmed().mid(4).trimmed());
            const QStringList records = {t.newName, t.oldName};
            try {
                t.action = ParseUnit(WithoutRecordColons(body, records), Unit::Kind::Block);
                t.action->owner = read.text(1); // it runs with its owner's rights
                t.lineOffset = storedLineOffset(db, id, body);
                const QString when = read.text(7);
                if (!when.isEmpty()) {
                    t.when = ParseUnit(QStringLiteral("BEGIN SYS$WHEN := (%1); END;").arg(when),
                                       Unit::Kind::Block);
                    t.when->owner = t.action->owner;
                }
            } catch (const EDatabaseError&) {
                t.unusable = QStringLiteral("INVALID");
            }
        }
        ddl::Sql columns(db, QStringLiteral("SELECT COLUMN_NAME FROM \"SYS$TRIGGERCOL\" WHERE OBJ_ID = ? AND "
                                            "COLUMN_LIST = 'YES'"));
        columns.bind(1, id);
        while (columns.step())
            t.updateColumns << columns.text(0);
        list->push_back(std::move(t));
    }
    cache.tables.insert(table.objectId, list);
    return list;
}

QVariant rawValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                          sqlite3_column_bytes(stmt, i));
    default:
        return QVariant();
    }
}

void bindRaw(sqlite3_stmt* stmt, int i, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(stmt, i);
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
        sqlite3_bind_int64(stmt, i, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, i, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(stmt, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QByteArray u = (dt.time().msec() != 0 ? CanonicalTimestamp(dt) : CanonicalDate(dt)).toUtf8();
        sqlite3_bind_text(stmt, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString text = v.toString();
        if (text.isEmpty()) {
            sqlite3_bind_null(stmt, i);
            break;
        }
        const QByteArray u = text.toUtf8();
        sqlite3_bind_text(stmt, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
    }
}

// What ora_store is told the source value is: 0 text, 1 number, 2 date, 4 raw.
int sourceKindOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return 1;
    case QMetaType::QDateTime:
        return 2;
    case QMetaType::QByteArray:
        return 4;
    default:
        return 0;
    }
}

// One statement on a table with triggers.
class TriggeredDml
{
public:
    TriggeredDml(SampleSession& session, const Translation& translation)
        : m_session(session)
        , m_translation(translation)
        , m_table(*translation.target)
    {
        for (const ColumnDef& c : m_table.columns) {
            qzdb::ColumnInfo info;
            info.name = c.name;
            info.type = c.type.type;
            info.typeName = c.type.name();
            info.byteSize = c.type.byteSize;
            info.charLength = c.type.charLength;
            info.charSemantics = c.type.charSemantics;
            info.precision = c.type.precision;
            info.scale = c.type.scale;
            m_columns.push_back(info);
            m_quoted << QLatin1Char('"') + QString(c.name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                            QLatin1Char('"');
        }
        m_sqliteName = QLatin1Char('"') + m_table.sqliteName + QLatin1Char('"');
        switch (translation.type) {
        case StatementType::Insert:
            m_inserting = true;
            break;
        case StatementType::Update:
        case StatementType::Merge: // its matched rows first, then the rows it inserts
            m_updating = true;
            break;
        default:
            m_deleting = true;
        }
        for (int index : translation.triggerColumns)
            m_setNames << m_table.columns[static_cast<size_t>(index)].name;
    }

    qint64 run(const std::vector<qzdb::BindVariable>& binds, int row, SampleSession::Result& result)
    {
        m_binds = &binds;
        m_row = row;
        m_result = &result;
        m_triggers = triggersOf(m_session, m_table);
        if (m_translation.insteadOf)
            return insteadOf();
        fireStatement(true);
        // From here to its AFTER statement triggers the statement runs on its table.
        std::optional<MutatingScope> mutating(std::in_place, m_session, m_translation);
        // The rows first, as the statement sees them before it changes any.
        const std::vector<std::vector<QVariant>> rows = readRows(m_translation.triggerRows);
        std::vector<std::vector<QVariant>> inserted;
        if (m_translation.type == StatementType::Merge) {
            std::set<qint64> matched;
            for (const std::vector<QVariant>& values : rows)
                if (!matched.insert(values[0].toLongLong()).second)
                    throw OraError(30926,
                                   QStringLiteral("unable to get a stable set of rows in the source tables"));
            if (!m_translation.mergeInsertRows.isEmpty())
                inserted = readRows(m_translation.mergeInsertRows);
        }
        qint64 count = 0;
        for (const std::vector<QVariant>& values : rows) {
            writeRow(values);
            ++count;
        }
        if (!inserted.empty()) {
            m_updating = false;
            m_inserting = true;
            m_writeColumns = &m_translation.mergeInsertColumns;
            for (const std::vector<QVariant>& values : inserted) {
                writeRow(values);
                ++count;
            }
        }
        mutating.reset();
        fireStatement(false);
        return count;
    }

private:
    std::vector<std::vector<QVariant>> readRows(const QString& sql)
    {
        std::vector<std::vector<QVariant>> rows;
        sqlite3_stmt* stmt = m_session.statement(sql);
        m_session.bindStatement(stmt, m_translation, *m_binds, m_row);
        int rc;
        const int n = sqlite3_column_count(stmt);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<QVariant> values(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                values[static_cast<size_t>(i)] = rawValue(stmt, i);
            rows.push_back(std::move(values));
        }
        finish(stmt, rc);
        return rows;
    }

    // Resets a statement stepped to `rc`; throws its error unless it ran to the end.
    void finish(sqlite3_stmt* stmt, int rc)
    {
        std::optional<EDatabaseError> failure;
        if (rc != SQLITE_DONE)
            failure = m_session.lastError(sqlite3_extended_errcode(m_session.connection()), m_translation);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (failure)
            throw *failure;
    }

    // A view's rows go to its INSTEAD OF triggers, one row at a time; the view is not written.
    qint64 insteadOf()
    {
        const size_t n = m_columns.size();
        const std::vector<std::vector<QVariant>> rows = readRows(m_translation.triggerRows);
        qint64 done = 0;
        for (const std::vector<QVariant>& values : rows) {
            TriggerAction action;
            action.columns = m_columns;
            action.oldValues.resize(n);
            action.newValues.resize(n);
            size_t given = 0;
            if (!m_inserting) {
                for (size_t i = 0; i < n && i < values.size(); ++i)
                    action.oldValues[i] = driverValue(values[i], i);
                given = n;
                if (m_updating)
                    action.newValues = action.oldValues;
            }
            if (!m_deleting)
                for (size_t i = 0; i < m_translation.triggerColumns.size() && given + i < values.size();
                     ++i) {
                    const auto c = static_cast<size_t>(m_translation.triggerColumns[i]);
                    action.newValues[c] = driverValue(values[given + i], c);
                }
            for (const Trigger& t : *m_triggers) {
                if (!t.insteadOf || !fires(t))
                    continue;
                action.newName = t.newName;
                action.oldName = t.oldName;
                TriggerAction copy = action;
                runAction(t, copy);
            }
            ++done;
        }
        return done;
    }

    bool fires(const Trigger& t) const
    {
        if (m_inserting)
            return t.insert;
        if (m_deleting)
            return t.remove;
        if (!t.update)
            return false;
        if (t.updateColumns.isEmpty())
            return true;
        for (const QString& c : t.updateColumns)
            if (m_setNames.contains(c))
                return true;
        return false;
    }

    void fireStatement(bool before)
    {
        for (const Trigger& t : *m_triggers) {
            if (t.row || t.before != before || !fires(t))
                continue;
            TriggerAction action;
            runAction(t, action);
        }
    }

    // A stored value as the layer gives it: dates of the canonical text as date-times.
    QVariant driverValue(const QVariant& raw, size_t column) const
    {
        if (raw.typeId() == QMetaType::QString && m_table.columns[column].type.isDatetime()) {
            const QByteArray u = raw.toString().toUtf8();
            if (auto dt = ReadCanonicalDateTime(u.constData(), static_cast<int>(u.size())))
                return *dt;
        }
        return raw;
    }

    std::vector<QVariant> storedRow(const QVariant& rowid)
    {
        sqlite3_stmt* stmt = m_session.statement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                                     .arg(m_quoted.join(QStringLiteral(", ")), m_sqliteName));
        bindRaw(stmt, 1, rowid);
        std::vector<QVariant> out(m_columns.size());
        if (sqlite3_step(stmt) == SQLITE_ROW)
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = rawValue(stmt, static_cast<int>(i));
        sqlite3_reset(stmt);
        return out;
    }

    void writeRow(const std::vector<QVariant>& values)
    {
        const size_t n = m_columns.size();
        QVariant rowid;
        std::vector<QVariant> oldRaw(n), newRaw(n);
        std::vector<bool> written(n, false);
        size_t first = 0;
        if (!m_inserting) {
            rowid = values[0];
            oldRaw = storedRow(rowid);
            first = 1;
        }
        if (!m_deleting) {
            if (m_updating)
                newRaw = oldRaw;
            for (size_t i = 0; i + first < values.size() && i < m_writeColumns->size(); ++i) {
                const auto c = static_cast<size_t>((*m_writeColumns)[i]);
                newRaw[c] = values[i + first];
                written[c] = true;
            }
        }
        TriggerAction action;
        action.columns = m_columns;
        action.oldValues.resize(n);
        action.newValues.resize(n);
        for (size_t i = 0; i < n; ++i) {
            action.oldValues[i] = driverValue(oldRaw[i], i);
            action.newValues[i] = driverValue(newRaw[i], i);
        }
        const std::vector<QVariant> given = action.newValues;
        fireRow(true, action);
        // What BEFORE ROW triggers changed is written as an assignment to the column is.
        std::vector<bool> changed(n, false);
        if (!m_deleting)
            for (size_t i = 0; i < n; ++i)
                changed[i] =
                    action.newValues[i] != given[i] || action.newValues[i].typeId() != given[i].typeId();
        QStringList parts;
        QStringList targets;
        int parameter = 0;
        std::vector<std::pair<int, QVariant>> bound;
        for (size_t i = 0; i < n && !m_deleting; ++i) {
            if (!written[i] && !changed[i])
                continue;
            targets << m_quoted[static_cast<qsizetype>(i)];
            const qzdb::OraType type = m_table.columns[i].type.type;
            if (!changed[i] && (type == qzdb::OraType::Clob || type == qzdb::OraType::NClob) &&
                newRaw[i].typeId() == QMetaType::QString && newRaw[i].toString().isEmpty()) {
                // An empty CLOB, not NULL (which an empty text bound is).
                parts << QStringLiteral("''");
                continue;
            }
            if (!changed[i]) {
                bound.emplace_back(++parameter, newRaw[i]);
                parts << QStringLiteral("?%1").arg(parameter);
                continue;
            }
            const ColumnDef& c = m_table.columns[i];
            const SqlType& t = c.type;
            const QString qualified = QStringLiteral("\"%1\".\"%2\".\"%3\"")
                                          .arg(m_table.owner, m_table.name, c.name)
                                          .replace(QLatin1Char('\''), QStringLiteral("''"));
            bound.emplace_back(++parameter, action.newValues[i]);
            bound.emplace_back(++parameter, QVariant(static_cast<qint64>(sourceKindOf(action.newValues[i]))));
            parts << QStringLiteral("ora_store(?%1, ?%2, %3, %4, %5, %6, %7, %8, '%9')")
                         .arg(parameter - 1)
                         .arg(parameter)
                         .arg(static_cast<int>(t.type))
                         .arg(t.byteSize)
                         .arg(t.charLength)
                         .arg(t.charSemantics ? 1 : 0)
                         .arg(t.precision)
                         .arg(t.scale)
                         .arg(qualified);
        }
        QString sql;
        if (m_inserting) {
            sql =
                QStringLiteral("INSERT INTO %1 (%2%3rowid) VALUES (%4%5ora_next_rowid(%6, %7))")
                    .arg(m_sqliteName, targets.join(QStringLiteral(", ")),
                         targets.isEmpty() ? QString() : QStringLiteral(", "),
                         parts.join(QStringLiteral(", ")), parts.isEmpty() ? QString() : QStringLiteral(", "))
                    .arg(m_table.objectId)
                    .arg(HighestRowidSql(m_table.objectId, m_sqliteName));
        } else if (m_updating) {
            QStringList sets;
            for (qsizetype i = 0; i < targets.size(); ++i)
                sets << targets[i] + QStringLiteral(" = ") + parts[i];
            if (!sets.isEmpty())
                sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                          .arg(m_sqliteName, sets.join(QStringLiteral(", ")))
                          .arg(parameter + 1);
        } else {
            sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(m_sqliteName);
        }
        if (!m_inserting)
            bound.emplace_back(m_updating ? parameter + 1 : 1, rowid);
        if (m_deleting) {
            returning(rowid);
            changeTriggeredChildren(oldRaw);
        }
        if (!sql.isEmpty()) {
            sqlite3_stmt* stmt = m_session.statement(sql);
            for (const auto& [index, value] : bound)
                bindRaw(stmt, index, value);
            finish(stmt, sqlite3_step(stmt));
        }
        if (!m_deleting && !sql.isEmpty()) {
            // AFTER ROW triggers see the row as stored.
            const QVariant stored =
                m_inserting ? QVariant(static_cast<qint64>(sqlite3_last_insert_rowid(m_session.connection())))
                            : rowid;
            const std::vector<QVariant> now = storedRow(stored);
            for (size_t i = 0; i < n; ++i)
                action.newValues[i] = driverValue(now[i], i);
            returning(stored);
        }
        fireRow(false, action);
    }

    // The rows of child tables with triggers that a deleted parent row takes along (ON DELETE
    // CASCADE) or leaves without a parent (SET NULL): changed by a statement of their own, so
    // that their triggers fire. The key's own SQLite triggers then find nothing left to do.
    void changeTriggeredChildren(const std::vector<QVariant>& oldRaw)
    {
        for (const TableDef::TriggeredChild& child : m_table.triggeredChildren) {
            QStringList match, sets;
            std::vector<qzdb::BindVariable> binds;
            for (qsizetype i = 0; i < child.columns.size() && i < child.parentColumns.size(); ++i) {
                const int index = m_table.columnIndex(child.parentColumns[i]);
                if (index < 0)
                    break;
                const QVariant value =
                    driverValue(oldRaw[static_cast<size_t>(index)], static_cast<size_t>(index));
                if (value.isNull())
                    break; // a key with a NULL part has no children
                const QString name = QStringLiteral("K%1").arg(i + 1);
                match << QStringLiteral("%1 = :%2").arg(SqliteQuote(child.columns[i]), name);
                sets << SqliteQuote(child.columns[i]) + QStringLiteral(" = NULL");
                binds.push_back(BindOfValue(name, value));
            }
            if (match.size() != child.columns.size())
                continue;
            const QString table = SqliteQuote(child.owner) + QLatin1Char('.') + SqliteQuote(child.name);
            const QString where = match.join(QStringLiteral(" AND "));
            const QString sql = child.setNull ? QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                                    .arg(table, sets.join(QStringLiteral(", ")), where)
                                              : QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where);
            SampleSession::Result result;
            m_session.execute(sql, *m_session.translate(sql), binds, 0, result);
        }
    }

    // RETURNING ... INTO: the values of the one row written (a deleted row before it goes).
    void returning(const QVariant& rowid)
    {
        if (m_translation.triggerReturning.isEmpty())
            return;
        if (++m_returned > 1)
            throw OraError(1422, QStringLiteral("exact fetch returns more than requested number of rows"));
        sqlite3_stmt* stmt = m_session.statement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = :ROWID$")
                                                     .arg(m_translation.triggerReturning, m_sqliteName));
        m_session.bindStatement(stmt, m_translation, *m_binds, m_row);
        bindRaw(stmt, sqlite3_bind_parameter_index(stmt, ":ROWID$"), rowid);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            for (size_t c = 0; c < m_translation.returningColumns.size() && c < m_result->outValues.size();
                 ++c)
                m_result->outValues[c].second = SampleColumnValue(
                    stmt, static_cast<int>(c), m_translation.returningColumns[c], m_session.context());
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

    void fireRow(bool before, TriggerAction& action)
    {
        for (const Trigger& t : *m_triggers) {
            if (!t.row || t.before != before || !fires(t))
                continue;
            action.newName = t.newName;
            action.oldName = t.oldName;
            if (t.when && t.unusable.isEmpty()) {
                TriggerAction condition = action;
                runUnit(t, *t.when, condition);
                if (!condition.when)
                    continue;
            }
            if (before) {
                runAction(t, action);
            } else {
                // After the write the new row is only read.
                TriggerAction copy = action;
                runAction(t, copy);
            }
        }
    }

    void runAction(const Trigger& t, TriggerAction& action)
    {
        if (!t.unusable.isEmpty()) {
            if (t.unusable == QLatin1String("INVALID"))
                throw OraError(
                    4098, QStringLiteral("trigger '%1' is invalid and failed re-validation").arg(t.name));
            throw Unimplemented(QStringLiteral("%1 trigger %2").arg(t.unusable, t.name));
        }
        action.lineOffset = t.lineOffset;
        runUnit(t, *t.action, action);
    }

    void runUnit(const Trigger& t, const Unit& unit, TriggerAction& action)
    {
        action.trigger = t.name;
        action.inserting = m_inserting;
        action.updating = m_updating;
        action.deleting = m_deleting;
        if (m_updating)
            action.updatedColumns = m_setNames;
        if (!t.row) {
            action.newName.clear();
            action.oldName.clear();
        }
        // The action's own statements check their keys themselves; this statement's checks
        // wait for its end.
        std::vector<KeyCheck> pending;
        pending.swap(m_session.context().keyChecks);
        try {
            RunTrigger(m_session, unit, action);
        } catch (...) {
            m_session.context().keyChecks.swap(pending);
            throw;
        }
        auto& checks = m_session.context().keyChecks;
        checks.insert(checks.begin(), pending.begin(), pending.end());
    }

    SampleSession& m_session;
    const Translation& m_translation;
    const TableDef& m_table;
    const std::vector<int>* m_writeColumns = &m_translation.triggerColumns; // the values' columns
    std::vector<qzdb::ColumnInfo> m_columns;
    QStringList m_quoted;
    QString m_sqliteName;
    QStringList m_setNames;
    bool m_inserting = false, m_updating = false, m_deleting = false;
    std::shared_ptr<const std::vector<Trigger>> m_triggers;
    const std::vector<qzdb::BindVariable>* m_binds = nullptr;
    int m_row = 0;
    SampleSession::Result* m_result = nullptr;
    int m_returned = 0;
};

} // namespace

MutatingScope::MutatingScope(SampleSession& session, const Translation& translation)
    : m_session(session)
{
    if (!translation.target)
        return;
    const QString& rows = translation.triggerRows.isEmpty() ? translation.sql : translation.triggerRows;
    const bool singleRow = translation.type == StatementType::Insert && translation.followUps.empty() &&
                           !rows.endsWith(QLatin1String("AS \"$Q\""));
    if (singleRow)
        return;
    session.mutatingTables().push_back(translation.target);
    m_pushed = true;
}

MutatingScope::~MutatingScope()
{
    if (m_pushed)
        m_session.mutatingTables().pop_back();
}

void RecompileInvalidTriggers(SampleSession& session, qint64 tableId)
{
    std::vector<qint64> invalid;
    {
        ddl::Sql find(
            session.connection(),
            QStringLiteral("SELECT T.OBJ_ID FROM \"SYS$TRIGGER\" T JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
                           "T.OBJ_ID WHERE T.BASE_OBJ_ID = ? AND T.STATUS = 'ENABLED' AND O.STATUS <> "
                           "'VALID'"));
        find.bind(1, tableId);
        while (find.step())
            invalid.push_back(find.integer(0));
    }
    for (qint64 id : invalid)
        RecompileInvalidUnit(session, id);
}

void RunTriggeredDml(SampleSession& session, const Translation& translation,
                     const std::vector<qzdb::BindVariable>& binds, int row, SampleSession::Result& result)
{
    TriggeredDml dml(session, translation);
    result.rowsAffected = dml.run(binds, row, result);
}

} // namespace sample::plsql
