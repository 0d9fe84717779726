#include "platform/db/sample/instance/sampleinstancetables.h"

#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/instance/sampleinstanceviews.h"
#include "platform/db/sample/instance/samplepdbs.h"
#include "platform/db/sample/instance/sampleredologs.h"
#include "platform/db/sample/instance/samplesqltrace.h"
#include "platform/db/sample/instance/samplewaitevents.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesession.h"

#include <QHash>
#include <QVariant>

#include <sqlite3.h>

#include <functional>
#include <map>

namespace sample {

namespace {

using Row = std::vector<QVariant>;
using Rows = std::vector<Row>;
using instance::SessionInfo;
using instance::SqlInfo;

const char* const startupTime = "2026-01-05 08:30:00";
const char* const backgrounds[] = {"PMON", "VKTM", "DBW0", "LGWR", "CKPT", "SMON", "RECO", "MMON"};

QString address(qint64 base, qint64 index)
{
    return QStringLiteral("%1").arg(base + index * 0x1000, 16, 16, QLatin1Char('0')).toUpper();
}

QString sessionAddress(int sid)
{
    return address(0x7F3A20000000LL, sid);
}

QString sqlAddress(quint64 hash)
{
    return hash ? address(0x6C0000000LL, static_cast<qint64>(hash & 0xFFFFF)) : QStringLiteral("00");
}

QVariant sqlIdOrNull(quint64 hash)
{
    return hash ? QVariant(instance::SqlId(hash)) : QVariant();
}

// The database's wall time of a moment of this machine's clock (the database's clock may be
// fixed or in another zone).
QString databaseTime(SampleSession& session, qint64 ms)
{
    return CanonicalDate(session.database().now().addMSecs(ms - instance::NowMs()));
}

struct TransactionId
{
    qint64 usn = 0;
    qint64 slot = 0;
    qint64 seq = 0;
    qint64 id1() const { return (usn << 16) | slot; }
};

TransactionId transactionOf(const SessionInfo& s)
{
    return {1 + s.slot % 10, s.slot, s.transactionSeq};
}

// The session holding the database's write lock: the one in a transaction (one writer at a
// time).
const SessionInfo* holder(const std::vector<SessionInfo>& sessions)
{
    for (const SessionInfo& s : sessions)
        if (s.transactionMs)
            return &s;
    return nullptr;
}

const SessionInfo* blocker(const std::vector<SessionInfo>& sessions, const SessionInfo& s)
{
    if (s.wait != instance::Wait::RowLock)
        return nullptr;
    const SessionInfo* h = holder(sessions);
    return h && h->sid != s.sid ? h : nullptr;
}

qint64 secondsSince(qint64 ms)
{
    return std::max<qint64>(0, (instance::NowMs() - ms) / 1000);
}

Rows sessionRows(SampleSession& session)
{
    Rows rows;
    const int containerId = session.context().containerId;
    int i = 0;
    for (const char* b : backgrounds) {
        ++i;
        const QString addr = address(0x7F3A10000000LL, i);
        rows.push_back({addr,
                        i,
                        1,
                        0,
                        addr,
                        0,
                        QVariant(),
                        0,
                        QVariant(),
                        QStringLiteral("ACTIVE"),
                        QStringLiteral("DEDICATED"),
                        0,
                        QStringLiteral("SYS"),
                        QStringLiteral("oracle"),
                        QString::number(4100 + i),
                        QStringLiteral("qsdemo-host"),
                        QStringLiteral("UNKNOWN"),
                        QStringLiteral("oracle@qsdemo-host (%1)").arg(QLatin1String(b)),
                        QStringLiteral("BACKGROUND"),
                        QStringLiteral("00"),
                        0,
                        QVariant(),
                        QStringLiteral("00"),
                        0,
                        QVariant(),
                        QVariant(),
                        QVariant(),
                        QVariant(),
                        -1,
                        QString::fromLatin1(startupTime),
                        0,
                        QStringLiteral("NO HOLDER"),
                        QVariant(),
                        QStringLiteral("rdbms ipc message"),
                        QStringLiteral("Idle"),
                        3,
                        QStringLiteral("WAITING"),
                        QStringLiteral("DISABLED"),
                        containerId});
    }
    const std::vector<SessionInfo> sessions = session.database().registry().sessions();
    for (const SessionInfo& s : sessions) {
        const QString addr = sessionAddress(s.sid);
        const SessionInfo* b = blocker(sessions, s);
        QString event = s.active ? QStringLiteral("SQL*Net message to client")
                                 : QStringLiteral("SQL*Net message from client");
        QString waitClass = s.active ? QStringLiteral("Network") : QStringLiteral("Idle");
        QString state = s.active ? QStringLiteral("WAITED SHORT TIME") : QStringLiteral("WAITING");
        qint64 inWait = s.active ? 0 : secondsSince(s.lastCallMs);
        QVariant rowWaitObject = -1;
        if (s.wait == instance::Wait::RowLock) {
            event = QStringLiteral("enq: TX - row lock contention");
            waitClass = QStringLiteral("Application");
            state = QStringLiteral("WAITING");
            inWait = secondsSince(s.waitStartMs);
            if (!s.tableLocks.empty())
                rowWaitObject = s.tableLocks.back();
        }
        rows.push_back({addr,
                        s.sid,
                        s.serial,
                        static_cast<qint64>(s.sid) * 1000 + s.serial,
                        addr,
                        s.userId,
                        s.userName,
                        s.command,
                        s.transactionMs ? QVariant(address(0x7F3A30000000LL, s.sid)) : QVariant(),
                        s.killed   ? QStringLiteral("KILLED")
                        : s.active ? QStringLiteral("ACTIVE")
                                   : QStringLiteral("INACTIVE"),
                        QStringLiteral("DEDICATED"),
                        s.userId,
                        s.schema,
                        s.osUser,
                        QString::number(s.pid),
                        s.machine,
                        s.terminal,
                        s.program,
                        QStringLiteral("USER"),
                        sqlAddress(s.sqlHash),
                        instance::HashValue(s.sqlHash),
                        sqlIdOrNull(s.sqlHash),
                        sqlAddress(s.prevSqlHash),
                        instance::HashValue(s.prevSqlHash),
                        sqlIdOrNull(s.prevSqlHash),
                        s.program,
                        QVariant(),
                        QVariant(),
                        rowWaitObject,
                        databaseTime(session, s.logonMs),
                        secondsSince(s.lastCallMs),
                        b ? QStringLiteral("VALID") : QStringLiteral("NO HOLDER"),
                        b ? QVariant(b->sid) : QVariant(),
                        event,
                        waitClass,
                        inWait,
                        state,
                        s.sqlTrace ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"),
                        s.containerId});
    }
    return rows;
}

Rows processRows(SampleSession& session)
{
    Rows rows;
    const int containerId = session.context().containerId;
    int i = 0;
    for (const char* b : backgrounds) {
        ++i;
        rows.push_back({address(0x7F3A10000000LL, i), i + 1, QString::number(4100 + i),
                        QStringLiteral("oracle"),
                        QStringLiteral("oracle@qsdemo-host (%1)").arg(QLatin1String(b)), QStringLiteral("1"),
                        containerId, QVariant()});
    }
    // A dedicated server per session (a new one for each logon): its number names the
    // session's trace file.
    for (const SessionInfo& s : session.database().registry().sessions())
        rows.push_back(
            {sessionAddress(s.sid), s.slot + 20, instance::ServerProcessId(s.sid, s.serial), s.osUser,
             QStringLiteral("%1@%2").arg(s.program, s.machine), QVariant(), containerId,
             instance::TraceFilePath(session.database(), session.context().dbName, s.sid, s.serial)});
    return rows;
}

Rows lockRows(SampleSession& session)
{
    Rows rows;
    const std::vector<SessionInfo> sessions = session.database().registry().sessions();
    bool waiters = false;
    for (const SessionInfo& s : sessions)
        waiters = waiters || blocker(sessions, s);
    int n = 0;
    auto add = [&](const SessionInfo& s, const char* type, qint64 id1, qint64 id2, int held, int requested,
                   qint64 since, int block) {
        ++n;
        rows.push_back({address(0x7F3A40000000LL, n), address(0x7F3A48000000LL, n), s.sid,
                        QString::fromLatin1(type), id1, id2, held, requested, secondsSince(since), block,
                        s.containerId});
    };
    for (const SessionInfo& s : sessions) {
        // A waiter holds its table locks and requests the holder's transaction.
        for (qint64 object : s.tableLocks)
            add(s, "TM", object, 0, 3, 0, s.transactionMs ? s.transactionMs : s.waitStartMs, 0);
        if (s.transactionMs) {
            const TransactionId tx = transactionOf(s);
            add(s, "TX", tx.id1(), tx.seq, 6, 0, s.transactionMs, waiters ? 1 : 0);
        }
        if (const SessionInfo* b = blocker(sessions, s)) {
            const TransactionId tx = transactionOf(*b);
            add(s, "TX", tx.id1(), tx.seq, 0, 6, s.waitStartMs, 0);
        }
    }
    return rows;
}

Rows lockedObjectRows(SampleSession& session)
{
    Rows rows;
    for (const SessionInfo& s : session.database().registry().sessions()) {
        const TransactionId tx = s.transactionMs ? transactionOf(s) : TransactionId{};
        for (qint64 object : s.tableLocks)
            rows.push_back({tx.usn, tx.slot, tx.seq, object, s.sid, s.userName, s.osUser,
                            QString::number(s.pid), 3, s.containerId});
    }
    return rows;
}

Rows sessionWaitRows(SampleSession& session)
{
    Rows rows;
    const std::vector<SessionInfo> sessions = session.database().registry().sessions();
    for (const SessionInfo& s : sessions) {
        if (const SessionInfo* b = blocker(sessions, s)) {
            const TransactionId tx = transactionOf(*b);
            rows.push_back({s.sid, 1, QStringLiteral("enq: TX - row lock contention"),
                            QStringLiteral("name|mode"), 1415053318LL, QStringLiteral("usn<<16 | slot"),
                            tx.id1(), QStringLiteral("sequence"), tx.seq, QStringLiteral("Application"), 0,
                            secondsSince(s.waitStartMs), QStringLiteral("WAITING"), s.containerId});
        } else if (s.active) {
            rows.push_back({s.sid, 1, QStringLiteral("SQL*Net message to client"),
                            QStringLiteral("driver id"), 1413697536LL, QStringLiteral("#bytes"), 1, QString(),
                            0, QStringLiteral("Network"), -1, 0, QStringLiteral("WAITED SHORT TIME"),
                            s.containerId});
        } else {
            rows.push_back({s.sid, 1, QStringLiteral("SQL*Net message from client"),
                            QStringLiteral("driver id"), 1413697536LL, QStringLiteral("#bytes"), 1, QString(),
                            0, QStringLiteral("Idle"), 0, secondsSince(s.lastCallMs),
                            QStringLiteral("WAITING"), s.containerId});
        }
    }
    return rows;
}

QString firstLoad(SampleSession& session, qint64 ms)
{
    // V$SQL's text form of the time, YYYY-MM-DD/HH24:MI:SS.
    return databaseTime(session, ms).replace(10, 1, QLatin1Char('/'));
}

Row sqlRow(SampleSession& session, const SqlInfo& q, bool area)
{
    Row row = {q.text.left(1000),
               instance::SqlId(q.hash),
               8192 + q.text.size() * 4,
               2048,
               4096,
               q.sorts,
               1,
               q.usersExecuting,
               q.executions,
               q.executions,
               q.usersExecuting,
               1,
               firstLoad(session, q.firstLoadMs),
               q.parseCalls,
               0,
               q.bufferGets,
               q.rowsProcessed,
               q.commandType,
               QStringLiteral("ALL_ROWS"),
               q.parsingUserId,
               q.parsingUserId,
               q.parsingSchema,
               sqlAddress(q.hash),
               instance::HashValue(q.hash)};
    if (area)
        row.push_back(1); // VERSION_COUNT
    else
        row.push_back(0); // CHILD_NUMBER
    row.push_back(q.executions * 150);
    row.push_back(q.executions * 200);
    row.push_back(databaseTime(session, q.lastActiveMs));
    row.push_back(session.context().containerId);
    return row;
}

Rows sqlRows(SampleSession& session, bool area)
{
    Rows rows;
    instance::InstanceRegistry& registry = session.database().registry();
    QHash<quint64, int> executing;
    for (const SessionInfo& s : registry.sessions())
        if (s.active && s.sqlHash)
            ++executing[s.sqlHash];
    for (SqlInfo& q : registry.statements()) {
        q.usersExecuting = executing.value(q.hash);
        rows.push_back(sqlRow(session, q, area));
    }
    return rows;
}

Rows sqlTextRows(SampleSession& session)
{
    Rows rows;
    for (const SqlInfo& q : session.database().registry().statements())
        for (int piece = 0; piece * 64 < q.text.size(); ++piece)
            rows.push_back({sqlAddress(q.hash), instance::HashValue(q.hash), instance::SqlId(q.hash),
                            q.commandType, piece, q.text.mid(piece * 64, 64), session.context().containerId});
    return rows;
}

Rows openCursorRows(SampleSession& session)
{
    Rows rows;
    instance::InstanceRegistry& registry = session.database().registry();
    std::map<quint64, SqlInfo> texts;
    for (SqlInfo& q : registry.statements())
        texts.emplace(q.hash, std::move(q));
    for (const SessionInfo& s : registry.sessions())
        for (quint64 hash : s.openCursors) {
            const auto it = texts.find(hash);
            if (it == texts.end())
                continue; // aged out of the SQL area
            rows.push_back({sessionAddress(s.sid), s.sid, s.userName, sqlAddress(hash),
                            instance::HashValue(hash), instance::SqlId(hash), it->second.text.left(60),
                            databaseTime(session, it->second.lastActiveMs), QStringLiteral("OPEN"),
                            s.containerId});
        }
    return rows;
}

Rows logRows(SampleSession& session)
{
    Rows rows;
    const std::vector<LogGroup> groups = ReadRedoLogs(session.connection());
    for (const LogGroup& g : groups) {
        // The next change and time are those of the group that followed it.
        QVariant nextChange = static_cast<qint64>(281474976710655LL);
        QVariant nextTime;
        for (const LogGroup& later : groups)
            if (g.status != QLatin1String("CURRENT") && g.sequence && later.sequence == g.sequence + 1) {
                nextChange = later.firstChange;
                nextTime = later.firstTime;
            }
        const bool unused = g.status == QLatin1String("UNUSED");
        rows.push_back({g.group, g.thread, g.sequence, g.bytes, 512, static_cast<int>(g.members.size()),
                        QStringLiteral("NO"), g.status, unused ? QVariant(0) : QVariant(g.firstChange),
                        unused ? QVariant() : QVariant(g.firstTime), unused ? QVariant(0) : nextChange,
                        nextTime, 0});
    }
    return rows;
}

Rows logFileRows(SampleSession& session)
{
    Rows rows;
    for (const LogGroup& g : ReadRedoLogs(session.connection()))
        for (const QString& member : g.members)
            rows.push_back({g.group, QVariant(), QStringLiteral("ONLINE"), member, QStringLiteral("NO"), 0});
    return rows;
}

// One virtual table: its columns and the rows of a scan.
struct TableSpec
{
    const char* name;
    const char* columns; // the view's column list
    std::function<Rows(SampleSession&)> rows;
};

struct Binding
{
    const TableSpec* table;
    SampleSession* session;
};

struct Table : sqlite3_vtab
{
    Binding* binding;
};

struct RowCursor : sqlite3_vtab_cursor
{
    Rows rows;
    size_t at = 0;
};

QString columnNames(const char* list)
{
    QStringList names;
    for (const QString& item : QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << QLatin1Char('"') + item.simplified().section(QLatin1Char(' '), 0, 0) + QLatin1Char('"');
    return names.join(QStringLiteral(", "));
}

int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    auto* binding = static_cast<Binding*>(aux);
    const QByteArray declaration =
        QStringLiteral("CREATE TABLE x(%1)").arg(columnNames(binding->table->columns)).toUtf8();
    const int rc = sqlite3_declare_vtab(db, declaration.constData());
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    auto* table = new Table{};
    table->binding = binding;
    *out = table;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table)
{
    delete static_cast<Table*>(table);
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    info->estimatedCost = 1000;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    *out = new RowCursor{};
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor)
{
    delete static_cast<RowCursor*>(cursor);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* base, int, const char*, int, sqlite3_value**)
{
    auto* cursor = static_cast<RowCursor*>(base);
    const Binding* binding = static_cast<Table*>(base->pVtab)->binding;
    try {
        cursor->rows = binding->table->rows(*binding->session);
    } catch (...) {
        return SQLITE_ERROR;
    }
    cursor->at = 0;
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base)
{
    ++static_cast<RowCursor*>(base)->at;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* base)
{
    auto* cursor = static_cast<RowCursor*>(base);
    return cursor->at >= cursor->rows.size();
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index)
{
    auto* cursor = static_cast<RowCursor*>(base);
    const Row& row = cursor->rows[cursor->at];
    const QVariant value = index < static_cast<int>(row.size()) ? row[index] : QVariant();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_result_int64(context, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(context, value.toDouble());
        break;
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.isEmpty()) { // '' is NULL
            sqlite3_result_null(context);
            break;
        }
        const QByteArray bytes = text.toUtf8();
        sqlite3_result_text(context, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    default:
        sqlite3_result_null(context);
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* out)
{
    *out = static_cast<sqlite3_int64>(static_cast<RowCursor*>(base)->at);
    return SQLITE_OK;
}

const sqlite3_module& module()
{
    static const sqlite3_module m = [] {
        sqlite3_module x{};
        x.iVersion = 1;
        x.xCreate = nullptr; // eponymous only: no CREATE VIRTUAL TABLE
        x.xConnect = connect;
        x.xBestIndex = bestIndex;
        x.xDisconnect = disconnect;
        x.xDestroy = disconnect;
        x.xOpen = open;
        x.xClose = close;
        x.xFilter = filter;
        x.xNext = next;
        x.xEof = eof;
        x.xColumn = column;
        x.xRowid = rowid;
        return x;
    }();
    return m;
}

const std::vector<TableSpec>& specs()
{
    using namespace instance::views;
    using instance::views::access;
    static const std::vector<TableSpec> list = {
        {"QS_SESSION", session, sessionRows},
        {"QS_PROCESS", process, processRows},
        {"QS_LOCK", lock, lockRows},
        {"QS_LOCKED_OBJECT", lockedObject, lockedObjectRows},
        {"QS_SESSION_WAIT", sessionWait, sessionWaitRows},
        {"QS_SQL", sql, [](SampleSession& s) { return sqlRows(s, false); }},
        {"QS_SQLAREA", sqlArea, [](SampleSession& s) { return sqlRows(s, true); }},
        {"QS_SQLTEXT", sqlText, sqlTextRows},
        {"QS_OPEN_CURSOR", openCursor, openCursorRows},
        {"QS_LOG", log, logRows},
        {"QS_LOGFILE", logFile, logFileRows},
        {"QS_SYSTEM_EVENT", systemEvent, instance::SystemEventRows},
        {"QS_ACCESS", access, instance::AccessRows},
        {"QS_PDBS", pdbs, instance::PdbRows},
        {"QS_PDB_FILES", pdbFiles, instance::PdbFileRows},
    };
    return list;
}

} // namespace

void RegisterInstanceTables(sqlite3* db, SampleSession& session)
{
    for (const TableSpec& table : specs())
        sqlite3_create_module_v2(db, table.name, &module(), new Binding{&table, &session},
                                 [](void* p) { delete static_cast<Binding*>(p); });
}

} // namespace sample
