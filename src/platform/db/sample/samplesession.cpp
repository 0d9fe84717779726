#include "platform/db/sample/samplesession.h"

#include "platform/db/sample/sampleaccounts.h"
#include "platform/db/sample/sampleappendrows.h"
#include "platform/db/sample/samplestatementshape.h"
#include "platform/db/sample/sampletimezone.h"

#include "platform/db/sample/commands/sampleblock.h"
#include "platform/db/sample/commands/samplesessioncommands.h"
#include "platform/db/sample/commands/sampletemporarytables.h"
#include "platform/db/sample/ddl/samplerowwatch.h"
#include "platform/db/sample/dictionary/sampleviewdependencies.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/instance/sampleinstancetables.h"
#include "platform/db/sample/instance/samplepdbs.h"
#include "platform/db/sample/instance/samplesessionpresence.h"
#include "platform/db/sample/plsql/plsqldebug.h"
#include "platform/db/sample/plsql/plsqlinterpreter.h"
#include "platform/db/sample/plsql/plsqltriggers.h"
#include "platform/db/sample/samplecaseless.h"
#include "platform/db/sample/samplecursor.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/sampletableaccess.h"
#include "platform/db/sample/scheduler/schedulerviews.h"
#include "platform/db/sample/stats/samplesessioncounters.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace sample {

namespace {

// For tests: a statement whose text holds this text (the environment's QS_SAMPLE_FAULT_TEXT,
// read once) meets an unexpected C++ exception as it starts. Unset, as in any normal run,
// no text does.
const QString& InjectedFaultText()
{
    static const QString text = qEnvironmentVariable("QS_SAMPLE_FAULT_TEXT");
    return text;
}

} // namespace

SampleSession::SampleSession(std::shared_ptr<SampleDatabase> database, const LogonInfo& logon)
    : m_database(std::move(database))
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(m_database->uri().toUtf8().constData(), &m_db, flags, m_database->vfs()) !=
        SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw OraError(1034, QStringLiteral("ORACLE not available (%1)").arg(text));
    }
    // Catalog reads run here too: they wait for a lock as the database's own connection does.
    sqlite3_busy_timeout(m_db, 10000);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_exec(m_db, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
    // ON DELETE CASCADE of a table referring to itself deletes through its own trigger.
    sqlite3_exec(m_db, "PRAGMA recursive_triggers=ON", nullptr, nullptr, nullptr);
    m_database->guardCommits(m_db);
    // A break stops the statement stepping when it comes, and no other: sqlite3_interrupt
    // would stay in force while any statement of the connection is open, failing the
    // session's other open results too.
    sqlite3_progress_handler(
        m_db, 1000,
        [](void* session) {
            auto* self = static_cast<SampleSession*>(session);
            std::atomic<bool>& requested = self->m_breakRequested;
            if (!requested.load(std::memory_order_relaxed) || !requested.exchange(false))
                return 0;
            self->m_callBroken = true;
            return 1;
        },
        this);
    if (m_database->isMemory())
        sqlite3_exec(m_db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // Pages read straight from the file's mapping: the sessions share its pages instead of
    // each copying them into a page cache with a read call per page. SQLite reads its whole
    // schema table after each DDL of the connection; past the page cache's size every such
    // read would go to the file page by page.
    const QByteArray mapLimit = "PRAGMA mmap_size=" + QByteArray::number(FileMapLimit());
    sqlite3_exec(m_db, mapLimit.constData(), nullptr, nullptr, nullptr);
    m_context.userName = logon.userName;
    m_context.schema = logon.userName;
    m_context.userId = logon.userId;
    m_context.isDba = logon.dba;
    m_context.dictionary = logon.dictionary || logon.dba;
    m_context.sysdba = logon.sysdba;
    const Knobs knobs = m_database->knobs();
    m_context.timeZone = knobs.timeZone;
    if (knobs.container == QLatin1String("root")) {
        m_context.containerName = QStringLiteral("CDB$ROOT");
        m_context.containerId = 1;
    } else if (knobs.container == QLatin1String("pdb")) {
        m_context.containerName = QStringLiteral("QSPDB1");
        m_context.containerId = 3;
    }
    m_context.statementTime = m_database->now();
    m_context.database = m_database.get();
    m_slot = m_database->sessionOpened(m_context);
    m_counters = m_database->statistics().counters(m_context.sid);
    m_presence = std::make_unique<instance::SessionPresence>(*this, m_database->registry(), m_slot);
    if (m_slot)
        m_database->registry().attach(m_slot, [this] { takeRequests(); });
    readSystemSqlTrace();
    RegisterFunctions(m_db, &m_context);
    m_rowWatch = std::make_unique<RowWatch>(m_db, m_context, m_ddlDepth);
    plsql::RegisterSqlCalls(m_db, this);
    EnsureConstraintTriggers(*this);
    RegisterStatisticsFunctions(m_db, *m_database);
    scheduler::RegisterSchedulerFunctions(m_db, *m_database);
    RegisterNestedExpressions(m_db);
    RegisterInstanceTables(m_db, *this);
}

SampleSession::~SampleSession()
{
    if (m_slot)
        m_database->registry().detach(m_slot);
    // A debug target or debug session going away releases the other side.
    plsql::debug::SessionEnded(*this);
    for (SampleCursor* cursor : m_cursors)
        cursor->abandon();
    m_cursors.clear();
    if (m_inTransaction)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Sequence values handed out stay used: their high-water mark reaches the catalog at
    // close too.
    saveSequencesOutsideTransaction();
    dropTranslations();
    for (sqlite3_stmt* stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_rowWatch.reset();
    sqlite3_close(m_db);
    m_presence.reset();
    m_database->sessionClosed(m_context.sid, m_slot);
}

void SampleSession::readSystemSqlTrace()
{
    instance::InstanceRegistry& registry = m_database->registry();
    if (registry.systemSqlTrace())
        return;
    // A catalog not made yet holds no setting: the first session that finds one tells the rest.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT VALUE FROM \"SYS$CONFIG\" WHERE NAME = 'PARAMETER:sql_trace'", -1,
                           &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    const int rc = sqlite3_step(stmt);
    const bool on = rc == SQLITE_ROW &&
                    qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "=TRUE") == 0;
    sqlite3_finalize(stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        registry.setSystemSqlTrace(on);
}

qint64 SampleSession::catalogVersion()
{
    sqlite3_stmt* stmt =
        prepared(QStringLiteral("SELECT VALUE FROM \"SYS$CONFIG\" WHERE NAME = 'CATALOG_VERSION'"));
    const qint64 version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    return version;
}

void SampleSession::noticeCatalogChanges()
{
    // A memory database's file is private to this process, whose DDL moves the epoch itself
    // (endDdl): asking the file would cost a read transaction on every statement.
    if (m_database->isMemory())
        return;
    // data_version moves when another connection (of this process or another) commits;
    // only then can the catalog have changed under this session.
    sqlite3_stmt* stmt = prepared(QStringLiteral("PRAGMA data_version"));
    const qint64 dataVersion = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_reset(stmt);
    if (dataVersion == m_dataVersion)
        return;
    m_dataVersion = dataVersion;
    m_database->noteCatalogVersion(catalogVersion());
}

void SampleSession::prepareFor(const SessionText& text)
{
    if (text.planTable)
        PreparePlanTable(*this);
    if (text.viewDependencies)
        RefreshViewDependencies(*this);
}

void SampleSession::dropTranslations()
{
    for (const std::shared_ptr<SessionText>& text : std::as_const(m_translations)) {
        text->retired = true;
        if (text->idle)
            sqlite3_finalize(std::exchange(text->idle, nullptr));
    }
    m_translations.clear();
    ++m_translationGeneration;
}

void SampleSession::dropShapes()
{
    m_shapes.clear();
}

std::shared_ptr<const Translation> SampleSession::translate(const QString& sql)
{
    HeldText once;
    return translate(sql, once)->translation;
}

std::shared_ptr<SessionText> SampleSession::translate(const QString& sql, HeldText& held)
{
    const SampleDatabase::SessionReads reads(*m_database, m_db);
    noticeCatalogChanges();
    const quint64 epoch = m_database->catalogEpoch();
    if (epoch != m_translationEpoch || m_translationSchema != m_context.schema) {
        if (epoch != m_translationEpoch)
            m_database->refreshRights(m_context);
        dropTranslations();
        dropShapes();
        m_translationEpoch = epoch;
        m_translationSchema = m_context.schema;
    }
    // Taken before the tables the text needs are made: making them may drop the cache
    // again, and then the entry is not to be held past this run.
    const quint64 generation = m_translationGeneration;
    std::shared_ptr<SessionText> text;
    if (held.text && held.generation == generation) {
        text = held.text;
    } else {
        const auto it = m_translations.constFind(sql);
        if (it != m_translations.constEnd())
            text = it.value();
    }
    if (text) {
        prepareFor(*text);
        if (!text->translation->temporaryTables.empty())
            PrepareTemporaryTables(*this, text->translation->temporaryTables);
        held = {generation, text};
        return text;
    }
    // The tables these texts read are made before the text is translated.
    auto made = std::make_shared<SessionText>();
    made->planTable = NamesPlanTable(sql);
    made->viewDependencies = NamesViewDependencies(sql);
    prepareFor(*made);
    made->textBytes = Utf8Size(sql);
    m_context.statementTime = m_database->now();
    // A text of a known shape takes the shape's translation with its own literals. The shape's
    // translation is made first, from texts with small made-up literals: the text's own
    // literals (a long one too) are then only bound, never translated.
    const std::optional<StatementShape> shape = ShapeOf(sql);
    auto shared = shape ? m_shapes.constFind(shape->key) : m_shapes.constEnd();
    if (shape && shared == m_shapes.constEnd()) {
        if (m_shapes.size() > 500)
            m_shapes.clear();
        shared = m_shapes.insert(shape->key, ShapeTranslation(sql, *shape, [this](const QString& text) {
                                     return Translate(text, *m_database, m_context);
                                 }));
    }
    if (shared != m_shapes.constEnd() && *shared)
        made->translation = WithLiterals(**shared, *shape);
    else
        made->translation = IsSessionCommand(sql) ? TranslateSessionCommand(*this, sql)
                                                  : Translate(sql, *m_database, m_context);
    const Translation& t = *made->translation;
    if (!t.recompiledViews.empty())
        markViewsValid(t.recompiledViews);
    if (!t.temporaryTables.empty())
        PrepareTemporaryTables(*this, t.temporaryTables);
    if (m_translations.size() > 500)
        dropTranslations();
    m_translations.insert(sql, made);
    held = {m_translationGeneration == generation ? generation : 0, made};
    return made;
}

sqlite3_stmt* SampleSession::checkOut(const QString& sql)
{
    if (sqlite3_stmt* idle = m_statements.take(sql)) {
        forgetRecentStatement(idle); // a cursor's own now
        return idle;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, utf8.constData(), utf8.size(), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
        if (text.startsWith(QLatin1String("ORA-")))
            throw OraErrorOfText(text);
        // Virtual columns are the table's generated columns.
        if (text.startsWith(QLatin1String("cannot INSERT into generated column")))
            throw OraError(54013, QStringLiteral("INSERT operation disallowed on virtual columns"));
        if (text.startsWith(QLatin1String("cannot UPDATE generated column")))
            throw OraError(54017, QStringLiteral("UPDATE operation disallowed on virtual columns"));
        throw SqliteError(m_db, QStringLiteral("sample translation"));
    }
    return stmt;
}

sqlite3_stmt* SampleSession::prepared(const QString& sql)
{
    // The same text held (shared data) is the same text.
    for (const RecentStatement& recent : m_recentStatements)
        if (recent.stmt && SameTextData(sql, recent.sql))
            return recent.stmt;
    auto it = m_statements.constFind(sql);
    if (it == m_statements.constEnd()) {
        sqlite3_stmt* stmt = checkOut(sql);
        if (m_statements.size() > 500) {
            m_recentStatements = {};
            for (sqlite3_stmt* old : std::as_const(m_statements))
                sqlite3_finalize(old);
            m_statements.clear();
        }
        it = m_statements.insert(sql, stmt);
    }
    m_recentStatements[1] = std::move(m_recentStatements[0]);
    m_recentStatements[0] = {sql, it.value()};
    return it.value();
}

void SampleSession::forgetRecentStatement(sqlite3_stmt* stmt)
{
    for (RecentStatement& recent : m_recentStatements)
        if (recent.stmt == stmt)
            recent = {};
}

void SampleSession::cursorFinished(SampleCursor* cursor, SessionText* text, const QString& sql,
                                   sqlite3_stmt* stmt)
{
    m_cursors.erase(std::remove(m_cursors.begin(), m_cursors.end(), cursor), m_cursors.end());
    CountQueryWork(*this, stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (text && !text->retired && !text->idle) {
        text->idle = stmt;
        return;
    }
    // Two cursors of one text each had their own statement; one of them is kept.
    if (m_statements.contains(sql) || m_statements.size() > 500)
        sqlite3_finalize(stmt);
    else
        m_statements.insert(sql, stmt);
}

void SampleSession::detachCursors()
{
    const std::vector<SampleCursor*> open = m_cursors;
    for (SampleCursor* cursor : open)
        cursor->detach();
}

void SampleSession::detachCursorsBefore(const Translation& write)
{
    const std::vector<qint64>* written = nullptr;
    bool asked = false;
    const auto mustDetach = [&](SampleCursor* cursor) {
        if (!cursor->readsFromSession())
            return false;
        if (!asked) {
            written = touchedTables(write);
            asked = true;
        }
        const std::vector<qint64>* read = written ? touchedTables(*cursor->m_translation) : nullptr;
        return !read || ShareTable(*read, *written);
    };
    // A cursor that reads to its end while detaching leaves the list: walked on a copy, made
    // only when one must go.
    if (std::none_of(m_cursors.begin(), m_cursors.end(), mustDetach))
        return;
    const std::vector<SampleCursor*> open = m_cursors;
    for (SampleCursor* cursor : open)
        if (mustDetach(cursor))
            cursor->detach();
}

// Told once per translation, from SQLite's program of the text. Only what the program alone
// does counts: a query reading the catalog's tables (which writes change out of the program)
// or locking its rows, and DML that runs statements of its own (PL/SQL triggers and functions,
// INSTEAD OF, the steps of MERGE) are never told.
const std::vector<qint64>* SampleSession::touchedTables(const Translation& translation)
{
    if (translation.touchedKnown < 0) {
        bool known = false;
        if (translation.type == StatementType::Select && !translation.forUpdate) {
            TableAccess access = ProgramTableAccess(m_db, translation.sql);
            known = access.known && access.written.empty() && !access.readsCatalog;
            translation.touchedTables = std::move(access.read);
        } else if ((translation.type == StatementType::Insert || translation.type == StatementType::Update ||
                    translation.type == StatementType::Delete) &&
                   translation.target && !translation.insteadOf && translation.triggerRows.isEmpty() &&
                   translation.snapshotRows.isEmpty() && translation.mergeInsertRows.isEmpty() &&
                   translation.followUps.empty() && !CallsPlsql(translation)) {
            TableAccess access = ProgramTableAccess(m_db, translation.sql);
            known = access.known;
            translation.touchedTables = std::move(access.written);
        }
        translation.touchedKnown = known ? 1 : 0;
        if (!known)
            translation.touchedTables.clear();
    }
    return translation.touchedKnown > 0 ? &translation.touchedTables : nullptr;
}

void SampleSession::alterSession(const Statement& statement)
{
    // Validated as a whole first: an invalid setting changes nothing.
    SessionContext next = m_context;
    std::optional<bool> sqlTrace;
    std::optional<bool> commitNoWait;
    bool reshape = false; // a setting that translations carry
    for (const auto& [name, value] : statement.settings) {
        if (name == QLatin1String("COMMIT_WAIT")) {
            const QString wait = value.toUpper();
            if (wait != QLatin1String("NOWAIT") && wait != QLatin1String("WAIT") &&
                wait != QLatin1String("FORCE_WAIT"))
                throw OraError(96, QStringLiteral("invalid value %1 for parameter commit_wait, must be from "
                                                  "among FORCE_WAIT, NOWAIT, WAIT")
                                       .arg(value));
            commitNoWait = wait == QLatin1String("NOWAIT");
            continue;
        }
        reshape = true;
        if (name == QLatin1String("NLS_DATE_FORMAT") || name == QLatin1String("NLS_TIMESTAMP_FORMAT")) {
            FormatDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC), value,
                           name == QLatin1String("NLS_DATE_FORMAT") ? 0 : 6);
            (name == QLatin1String("NLS_DATE_FORMAT") ? next.nlsDateFormat : next.nlsTimestampFormat) = value;
        } else if (name == QLatin1String("CURRENT_SCHEMA")) {
            if (!m_database->userExists(value))
                throw OraError(1435, QStringLiteral("user does not exist"));
            next.schema = value;
        } else if (name == QLatin1String("TIME_ZONE")) {
            // LOCAL: the zone the session began with; DBTIMEZONE: the database's.
            if (value.compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0 ||
                value.compare(QLatin1String("DBTIMEZONE"), Qt::CaseInsensitive) == 0)
                next.timeZone = m_database->knobs().timeZone;
            else
                next.timeZone = ZoneName(value);
        } else if (name == QLatin1String("NLS_LENGTH_SEMANTICS")) {
            if (value != QLatin1String("BYTE") && value != QLatin1String("CHAR"))
                throw OraError(
                    12705, QStringLiteral("Cannot access NLS data files or invalid environment specified"));
            next.nlsLengthSemantics = value;
        } else if (name.startsWith(QLatin1String("NLS_"))) {
            // Only the database's own settings: any other language or sort would change
            // results the sample database cannot produce.
            static const QHash<QString, QString> defaults = {
                {QStringLiteral("NLS_LANGUAGE"), QStringLiteral("AMERICAN")},
                {QStringLiteral("NLS_DATE_LANGUAGE"), QStringLiteral("AMERICAN")},
                {QStringLiteral("NLS_TERRITORY"), QStringLiteral("JAPAN")},
                {QStringLiteral("NLS_NUMERIC_CHARACTERS"), QStringLiteral(".,")},
                {QStringLiteral("NLS_SORT"), QStringLiteral("BINARY")},
                {QStringLiteral("NLS_COMP"), QStringLiteral("BINARY")}};
            if (!defaults.contains(name))
                throw OraError(2248, QStringLiteral("invalid option for ALTER SESSION"));
            if (defaults.value(name).compare(value, Qt::CaseInsensitive) != 0)
                throw Unimplemented(QStringLiteral("%1 = %2").arg(name, value));
        } else if (name == QLatin1String("SQL_TRACE")) {
            if (value != QLatin1String("TRUE") && value != QLatin1String("FALSE"))
                throw OraError(96,
                               QStringLiteral("invalid value %1 for parameter sql_trace, must be from among "
                                              "TRUE, FALSE")
                                   .arg(value));
            sqlTrace = value == QLatin1String("TRUE");
        } else if (name.startsWith(QLatin1String("OPTIMIZER_")) ||
                   name == QLatin1String("DB_CREATE_FILE_DEST") ||
                   name == QLatin1String("STATISTICS_LEVEL") || name == QLatin1String("EVENTS") ||
                   name == QLatin1String("SKIP_UNUSABLE_INDEXES") || name == QLatin1String("PLSQL_DEBUG") ||
                   name == QLatin1String("PLSQL_WARNINGS") || name == QLatin1String("CURSOR_SHARING") ||
                   name == QLatin1String("QUERY_REWRITE_ENABLED")) {
            // Settings of the optimizer, tracing and compilation: no effect on results here.
        } else if (name == QLatin1String("CONTAINER")) {
            const auto [id, container] = instance::ContainerFor(*this, value);
            next.containerId = id;
            next.containerName = container;
        } else if (name == QLatin1String("EDITION") || name == QLatin1String("ISOLATION_LEVEL")) {
            throw Unimplemented(QStringLiteral("ALTER SESSION SET ") + name);
        } else {
            throw OraError(2248, QStringLiteral("invalid option for ALTER SESSION"));
        }
    }
    if (commitNoWait)
        setCommitNoWait(*commitNoWait);
    if (!reshape)
        return;
    m_context = next;
    if (sqlTrace)
        m_presence->setSqlTrace(*sqlTrace);
    m_presence->slot().containerId.store(m_context.containerId, std::memory_order_relaxed);
    // Translations carry the session's settings (formats of implicit conversions, the
    // rows of the NLS views): translate again.
    dropTranslations();
    dropShapes();
}

void SampleSession::setCommitNoWait(bool noWait)
{
    // A memory database never waits for the disk.
    if (noWait == m_commitNoWait || m_database->isMemory())
        return;
    if (m_syncSetting < 0) {
        sqlite3_stmt* current = nullptr;
        m_syncSetting = 2; // FULL, SQLite's default
        if (sqlite3_prepare_v2(m_db, "PRAGMA synchronous", -1, &current, nullptr) == SQLITE_OK &&
            sqlite3_step(current) == SQLITE_ROW)
            m_syncSetting = sqlite3_column_int(current, 0);
        sqlite3_finalize(current);
    }
    m_commitNoWait = noWait;
    // In WAL mode NORMAL syncs the log at checkpoints only: a commit survives the process.
    const QByteArray pragma =
        "PRAGMA synchronous=" + QByteArray::number(noWait ? std::min(m_syncSetting, 1) : m_syncSetting);
    sqlite3_exec(m_db, pragma.constData(), nullptr, nullptr, nullptr);
    if (!noWait)
        syncLog();
}

void SampleSession::syncLog()
{
    if (!m_unsyncedCommits)
        return;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log &&
        log->pMethods && log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) != SQLITE_OK)
        throw OraError(600, QStringLiteral("internal error code, arguments: [sample log sync], [%1]")
                                .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    m_unsyncedCommits = false;
}

void SampleSession::runCached(const QString& sql)
{
    stepCached(sql);
}

void SampleSession::rollbackTo(const QString& savepoint)
{
    // Rows deleted after the savepoint come back: the next rowid is looked up again.
    m_knownRowid = {};
    runCached(QStringLiteral("ROLLBACK TO ") + savepoint);
}

int SampleSession::stepCached(const QString& sql)
{
    sqlite3_stmt* stmt = prepared(sql);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

void SampleSession::beginWrite(bool noWait)
{
    // Inside a transaction too: its COMMIT is refused all the same.
    if (m_database->writeLockLost())
        throw WriteLockLost();
    if (m_inTransaction)
        return;
    const auto tryBegin = [this] {
        sqlite3_busy_timeout(m_db, 0);
        const int rc = stepCached(QStringLiteral("BEGIN IMMEDIATE"));
        sqlite3_busy_timeout(m_db, 10000);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    // An open read pins its snapshot: the write lock takes it along only when the lock is free
    // and no other session wrote since; else the cursors read the rest of their rows first.
    const bool begun = std::any_of(m_cursors.begin(), m_cursors.end(),
                                   [](const SampleCursor* cursor) { return cursor->readsFromSession(); }) &&
                       tryBegin() == SQLITE_OK;
    if (!begun) {
        detachCursors();
        // Logon attempts another transaction kept from the file come before this one.
        WritePendingAccounts(m_db, m_database->registry());
    }
    m_presence->waitBegun();
    try {
        // A first try without waiting tells a contended lock (a row lock wait) from a free one.
        const int timeout = noWait ? 0 : m_database->knobs().lockTimeoutMs;
        int rc = begun ? SQLITE_OK : SQLITE_BUSY;
        if (rc != SQLITE_OK && timeout > 0) {
            rc = tryBegin();
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                m_presence->waitContended();
        }
        if (rc != SQLITE_OK)
            BeginImmediate(m_db, timeout, "sample begin");
    } catch (...) {
        m_presence->waitEnded();
        throw;
    }
    m_inTransaction = true;
    m_knownRowid = {}; // other sessions may have written since the last transaction
    m_presence->transactionBegun();
    m_presence->waitEnded();
}

void SampleSession::saveSequencesOutsideTransaction()
{
    if (!m_database->hasUnsavedSequences())
        return;
    // An open read would pin the snapshot the write lock has to move past.
    detachCursors();
    // Never waits: while another session writes, the next COMMIT of any session saves them.
    try {
        BeginImmediate(m_db, 0, "sample sequences");
        m_database->saveSequences(m_db);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    } catch (const EDatabaseError&) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SampleSession::markViewsValid(const std::vector<qint64>& views)
{
    // As Oracle's automatic recompilation: within the session's transaction, or in one of
    // its own that never waits (while another session writes, the next read tries again).
    const bool own = !m_inTransaction;
    try {
        if (own) {
            detachCursors();
            BeginImmediate(m_db, 0, "sample view compile");
        }
        sqlite3_stmt* mark =
            prepared(QStringLiteral("UPDATE \"SYS$OBJ\" SET STATUS = 'VALID' WHERE OBJ_ID = ?"));
        for (qint64 id : views) {
            sqlite3_bind_int64(mark, 1, id);
            sqlite3_step(mark);
            sqlite3_reset(mark);
        }
        if (own)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    } catch (const EDatabaseError&) {
        if (own && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SampleSession::commit()
{
    m_commandState.savepoints.clear();
    m_rowLocks.endTransaction();
    if (!m_inTransaction) {
        // Sequence values handed out to reads alone reach the catalog at a COMMIT too.
        saveSequencesOutsideTransaction();
        return;
    }
    detachCursors();
    try {
        CheckDeferredConstraints(*this);
    } catch (const EDatabaseError&) {
        rollback();
        throw;
    }
    // With the file's write lock lost, another process may have committed since this
    // transaction began, and this COMMIT would write over its work.
    if (!m_database->holdsWalWriteLock()) {
        rollback();
        throw WriteLockLost();
    }
    m_database->saveSequences(m_db);
    ClearTransactionTemporaryTables(*this);
    if (stepCached(QStringLiteral("COMMIT")) != SQLITE_DONE) {
        // The error first: the rollback (which SQLite may have done itself) replaces it.
        const EDatabaseError failure = SqliteError(m_db, QStringLiteral("sample commit"));
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_inTransaction = false;
        m_presence->transactionEnded();
        throw failure;
    }
    m_inTransaction = false;
    m_presence->transactionEnded();
    // A commit that waited brought every earlier one to the disk with it.
    m_unsyncedCommits = m_commitNoWait;
}

void SampleSession::rollback()
{
    m_commandState.savepoints.clear();
    m_rowLocks.endTransaction();
    if (!m_inTransaction)
        return;
    detachCursors();
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inTransaction = false;
    m_presence->transactionEnded();
}

void SampleSession::rollbackStartedTransaction()
{
    std::vector<SessionCommandState::Savepoint> kept = std::move(m_commandState.savepoints);
    rollback();
    m_commandState.savepoints = std::move(kept);
}

void SampleSession::beginDdl()
{
    if (m_ddlDepth > 0) {
        runCached(QStringLiteral("SAVEPOINT \"qs$ddl%1\"").arg(m_ddlDepth));
        ++m_ddlDepth;
        return;
    }
    commit();
    beginWrite(false);
    ++m_ddlDepth;
    // Sessions of other processes learn of the change from this number.
    runCached(QStringLiteral("INSERT INTO \"SYS$CONFIG\"(NAME, VALUE) VALUES('CATALOG_VERSION', 1) "
                             "ON CONFLICT(NAME) DO UPDATE SET VALUE = CAST(VALUE AS INTEGER) + 1"));
}

void SampleSession::endDdl(bool success)
{
    if (m_ddlDepth > 1) {
        --m_ddlDepth;
        const QString savepoint = QStringLiteral("\"qs$ddl%1\"").arg(m_ddlDepth);
        if (!success)
            rollbackTo(savepoint);
        runCached(QStringLiteral("RELEASE ") + savepoint);
        m_database->catalogChanged();
        return;
    }
    m_ddlDepth = 0;
    if (success) {
        commit();
    } else {
        rollback();
    }
    m_database->catalogChanged();
    m_database->noteCatalogVersion(catalogVersion());
}

namespace {

QString parseNotNullColumn(const QString& message)
{
    // "NOT NULL constraint failed: O123.NAME"
    const int dot = message.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : message.mid(dot + 1).trimmed();
}

QStringList parseUniqueColumns(const QString& message)
{
    // "UNIQUE constraint failed: O123.A, O123.B" or "... index 'I7'"
    QStringList out;
    const int colon = message.indexOf(QLatin1Char(':'));
    for (const QString& part : message.mid(colon + 1).split(QLatin1Char(','))) {
        const int dot = part.lastIndexOf(QLatin1Char('.'));
        out << part.mid(dot + 1).trimmed();
    }
    return out;
}

} // namespace

EDatabaseError SampleSession::mapError(int rc, const Translation& translation) const
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (message.startsWith(QLatin1String("ORA-")))
        return OraErrorOfText(message);
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return OraError(54,
                        QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    if (primary == SQLITE_INTERRUPT)
        return UserCancel();
    if (primary == SQLITE_CONSTRAINT && translation.target) {
        const TableDef& t = *translation.target;
        if (rc == SQLITE_CONSTRAINT_NOTNULL) {
            const QString column = parseNotNullColumn(message);
            const QString qualified = QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(t.owner, t.name, column);
            if (translation.type == StatementType::Update)
                return OraError(1407, QStringLiteral("cannot update (%1) to NULL").arg(qualified));
            return OraError(1400, QStringLiteral("cannot insert NULL into (%1)").arg(qualified));
        }
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
            const QStringList columns = parseUniqueColumns(message);
            QString name = QStringLiteral("SYS_C0000000");
            for (const auto& key : t.uniqueKeys)
                if (key.second == columns)
                    name = key.first;
            return OraError(1, QStringLiteral("unique constraint (%1.%2) violated").arg(t.owner, name));
        }
    }
    return OraError(600, QStringLiteral("internal error code, arguments: [sample], [%1]").arg(message));
}

void SampleSession::checkMutating(const Translation& translation) const
{
    for (const std::shared_ptr<const TableDef>& table : m_mutating) {
        const QString name = QLatin1Char('"') + table->sqliteName + QLatin1Char('"');
        if (translation.sql.contains(name) || translation.triggerRows.contains(name))
            throw OraError(4091, QStringLiteral("table %1.%2 is mutating, trigger/function may not see it")
                                     .arg(table->owner, table->name));
    }
}

std::optional<EDatabaseError> SampleSession::checkKeys()
{
    std::vector<KeyCheck> checks;
    checks.swap(m_context.keyChecks);
    try {
        checks = m_rowWatch->settle(std::move(checks));
    } catch (const EDatabaseError& e) {
        return e;
    }
    // The same key checked once; a single row's check (each row of a long script) needs no
    // such note.
    QSet<QString> done;
    for (const KeyCheck& check : checks) {
        if (checks.size() > 1) {
            QString key = check.query;
            for (const QVariant& v : check.values)
                key += QChar(0x1f) + v.toString();
            if (done.contains(key))
                continue;
            done.insert(key);
        }
        sqlite3_stmt* stmt = prepared(check.query);
        for (int i = 0; i < check.values.size(); ++i) {
            const QVariant& v = check.values[i];
            if (!v.isValid()) {
                sqlite3_bind_null(stmt, i + 1);
            } else if (v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            } else if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray b = v.toByteArray();
                sqlite3_bind_blob(stmt, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
            } else {
                const QByteArray u = v.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, u.constData(), u.size(), SQLITE_TRANSIENT);
            }
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc == SQLITE_ROW)
            return OraErrorOfText(check.error);
        if (rc != SQLITE_DONE)
            return SqliteError(m_db, QStringLiteral("sample key check"));
    }
    return std::nullopt;
}

namespace {

using BoundValue = SampleSession::BoundValue;

// The bind variable of each of the translation's slots, by name (the last of a name); throws
// ORA-01008 for a slot none takes.
// Whether a bind's name is a slot's, in any case: ASCII letters compared here, a name with any
// other letter by Qt's folding.
bool sameBindName(const QString& bind, const QString& slot)
{
    if (bind.size() != slot.size())
        return false;
    for (qsizetype i = 0; i < bind.size(); ++i) {
        const char16_t a = bind[i].unicode(), b = slot[i].unicode();
        if (a == b)
            continue;
        if (a >= 0x80 || b >= 0x80)
            return bind.compare(slot, Qt::CaseInsensitive) == 0;
        const char16_t lower = a | 0x20;
        if (lower != (b | 0x20) || lower < u'a' || lower > u'z')
            return false;
    }
    return true;
}

void resolveBinds(const Translation& translation, const std::vector<qzdb::BindVariable>& binds,
                  std::vector<const qzdb::BindVariable*>& resolved)
{
    // A statement run again with binds of the very names (the same texts, held by the
    // translation so that no other text takes their place) takes the binds it found last.
    BindMatch& last = translation.lastBindMatch;
    bool same = last.names.size() == binds.size() && last.bindOfSlot.size() == translation.binds.size();
    for (size_t k = 0; same && k < binds.size(); ++k)
        same = SameTextData(binds[k].name, last.names[k]);
    resolved.assign(translation.binds.size(), nullptr);
    if (same) {
        for (size_t i = 0; i < last.bindOfSlot.size(); ++i)
            resolved[i] = &binds[last.bindOfSlot[i]];
        return;
    }
    last = {};
    for (size_t i = 0; i < translation.binds.size(); ++i) {
        const BindSlot& slot = translation.binds[i];
        for (const qzdb::BindVariable& b : binds)
            if (sameBindName(b.name, slot.name))
                resolved[i] = &b;
        if (!resolved[i])
            throw OraError(1008, QStringLiteral("not all variables bound"));
    }
    for (const qzdb::BindVariable& b : binds)
        last.names.push_back(b.name);
    for (const qzdb::BindVariable* b : resolved)
        last.bindOfSlot.push_back(static_cast<size_t>(b - binds.data()));
}

// UTF-8 of a text into `out`, its room kept from row to row; whether it holds U+0000.
bool encodeBoundText(QStringView text, QByteArray& out)
{
    out.resize(text.size());
    char* into = out.data();
    bool nul = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            // Not ASCII: up to three bytes a UTF-16 unit.
            out.resize(text.size() * 3);
            QStringEncoder utf8(QStringEncoder::Utf8);
            char* end = utf8.appendToBuffer(out.data() + i, text.mid(i));
            out.resize(end - out.constData());
            return nul || text.mid(i).contains(QChar(0));
        }
        nul = nul || c == 0;
        into[i] = static_cast<char>(c);
    }
    return nul;
}

// `resolved` (from resolveBinds) spares an array's rows the look-up by name.
void convertBinds(const SessionContext& context, const Translation& translation,
                  const std::vector<qzdb::BindVariable>& binds, int row, std::vector<BoundValue>& values,
                  const std::vector<const qzdb::BindVariable*>* resolved = nullptr)
{
    // Kept from call to call (no allocation per statement); nothing in here runs SQL.
    thread_local std::vector<const qzdb::BindVariable*> own;
    if (!resolved) {
        resolveBinds(translation, binds, own);
        resolved = &own;
    }
    values.resize(translation.binds.size());
    for (size_t i = 0; i < translation.binds.size(); ++i) {
        BoundValue& out = values[i];
        const BindSlot& slot = translation.binds[i];
        const qzdb::BindVariable* bind = (*resolved)[i];
        static const QVariant none;
        const QVariant& v = row < static_cast<int>(bind->values.size()) ? bind->values[row] : none;
        const int qtType = v.typeId();
        // A text is read where the variant holds it.
        const QString* text =
            qtType == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
        if (text ? text->isEmpty() : (!v.isValid() || v.isNull())) {
            out.kind = BoundValue::Null;
            continue;
        }
        const bool isNumber = qtType == QMetaType::Int || qtType == QMetaType::LongLong ||
                              qtType == QMetaType::UInt || qtType == QMetaType::ULongLong ||
                              qtType == QMetaType::Double;
        const bool isDate = qtType == QMetaType::QDateTime || qtType == QMetaType::QDate;
        // A date and time with a zone (an offset, a region) goes with it.
        const bool zoned =
            qtType == QMetaType::QDateTime && HasZone(*static_cast<const QDateTime*>(v.constData()));
        auto bindText = [&](QStringView value) {
            out.kind = BoundValue::Text;
            out.nulInside = encodeBoundText(value, out.bytes);
        };
        auto bindNumber = [&](const QVariant& n) {
            if (n.typeId() == QMetaType::Double) {
                out.kind = BoundValue::Real;
                out.real = n.toDouble();
            } else {
                out.kind = BoundValue::Integer;
                out.integer = n.toLongLong();
            }
        };
        // The date and time of a DATE or TIMESTAMP bind, without its zone.
        auto dateAndTime = [&]() -> std::pair<QDate, QTime> {
            if (qtType == QMetaType::QDate)
                return {*static_cast<const QDate*>(v.constData()), QTime(0, 0)};
            const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
            return {dt.date(), dt.time()};
        };
        auto asDateTime = [&]() {
            const auto [date, time] = dateAndTime();
            return QDateTime(date, time, Qt::UTC);
        };
        auto bindCanonical = [&](QDate date, QTime time, bool fraction) {
            out.kind = BoundValue::Text;
            out.nulInside = false;
            CanonicalDateTimeUtf8(date, time, fraction, out.bytes);
        };
        if (qtType == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            if (slot.typed && slot.context.isCharacter() && bind->type != qzdb::OraType::Raw &&
                bind->type != qzdb::OraType::Blob) {
                bindText(QString::fromUtf8(b));
            } else {
                out.kind = BoundValue::Blob;
                out.bytes = b;
            }
            continue;
        }
        if (!slot.typed) {
            if (isNumber) {
                bindNumber(v);
            } else if (zoned) {
                bindText(DateTimeText(*static_cast<const QDateTime*>(v.constData())));
            } else if (isDate) {
                const auto [date, time] = dateAndTime();
                bindCanonical(date, time, false);
            } else if (text) {
                bindText(*text);
            } else {
                bindText(v.toString());
            }
            continue;
        }
        const SqlType& t = slot.context;
        if (t.isNumeric()) {
            PlainNumber plain;
            if (isNumber) {
                bindNumber(v);
            } else if (isDate) {
                throw OraError(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"));
            } else if (text && ReadPlainNumber(*text, plain)) {
                out.kind = plain.integral ? BoundValue::Integer : BoundValue::Real;
                out.integer = plain.integer;
                out.real = plain.real;
            } else {
                bindNumber(ParseOraNumber(v.toString()));
            }
        } else if (t.isDatetime()) {
            const bool fraction = t.type != qzdb::OraType::Date;
            if (zoned && (t.type == qzdb::OraType::TimestampTz || t.type == qzdb::OraType::TimestampLtz)) {
                bindText(DateTimeText(*static_cast<const QDateTime*>(v.constData())));
                continue;
            }
            if (isDate) {
                const auto [date, time] = dateAndTime();
                bindCanonical(date, time, fraction);
                continue;
            }
            if (isNumber)
                throw OraError(932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
            const QDateTime dt =
                ParseDateTime(v.toString(), fraction ? context.nlsTimestampFormat : context.nlsDateFormat,
                              context.statementTime);
            bindCanonical(dt.date(), dt.time(), fraction);
        } else if (t.type == qzdb::OraType::Raw || t.type == qzdb::OraType::Blob ||
                   t.type == qzdb::OraType::LongRaw) {
            bindText(text ? *text : v.toString());
        } else {
            if (isNumber)
                bindText(qtType == QMetaType::Double ? OraNumberText(v.toDouble())
                                                     : OraNumberText(static_cast<qint64>(v.toLongLong())));
            else if (isDate)
                bindText(FormatDateTime(asDateTime(), context.nlsDateFormat, 0));
            else if (text)
                bindText(*text);
            else
                bindText(v.toString());
        }
    }
}

void bindLiterals(sqlite3_stmt* stmt, const Translation& translation, int index);

// The values, then the literals of a text of a shared shape. Held values outlive the step (the
// bindings are cleared after it): bound where they lie. `values` may hold several rows' values
// for a text of as many rows, each row's parameters after the row before (AppendRowsSql).
void applyBinds(sqlite3_stmt* stmt, const Translation& translation, const std::vector<BoundValue>& values,
                bool held, int rows = 1)
{
    const sqlite3_destructor_type keep = held ? SQLITE_STATIC : SQLITE_TRANSIENT;
    const size_t perRow = translation.binds.size();
    const int parameters = static_cast<int>(perRow + translation.literals.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const BoundValue& v = values[i];
        const int index = rows == 1
                              ? static_cast<int>(i) + 1
                              : static_cast<int>(i / perRow) * parameters + static_cast<int>(i % perRow) + 1;
        switch (v.kind) {
        case BoundValue::Null:
            sqlite3_bind_null(stmt, index);
            break;
        case BoundValue::Integer:
            sqlite3_bind_int64(stmt, index, v.integer);
            break;
        case BoundValue::Real:
            sqlite3_bind_double(stmt, index, v.real);
            break;
        case BoundValue::Text:
            if (held && !v.nulInside) {
                // Bound with its terminator (a QByteArray holds one after its end): SQLite
                // then reads it as C text where it lies, not a copy made to end it.
                sqlite3_bind_text(stmt, index, v.bytes.constData(), -1, SQLITE_STATIC);
                break;
            }
            sqlite3_bind_text64(stmt, index, v.bytes.constData(), static_cast<sqlite3_uint64>(v.bytes.size()),
                                keep, SQLITE_UTF8);
            break;
        case BoundValue::Blob:
            sqlite3_bind_blob64(stmt, index, v.bytes.constData(), static_cast<sqlite3_uint64>(v.bytes.size()),
                                keep);
            break;
        }
    }
    // The literals of a text of a shared shape, as SQLite would read them from the text.
    for (int row = 0; row < rows; ++row)
        bindLiterals(stmt, translation, row * parameters + static_cast<int>(perRow));
}

void bindLiterals(sqlite3_stmt* stmt, const Translation& translation, int index)
{
    for (const QVariant& literal : translation.literals) {
        ++index;
        if (literal.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(stmt, index, literal.toLongLong());
        } else if (literal.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, index, literal.toDouble());
        } else if (literal.typeId() == QMetaType::QByteArray) {
            // UTF-8 held by the translation, which outlives the step (the bindings are cleared
            // after it): bound where it lies, a long literal is not copied.
            const QByteArray& text = *static_cast<const QByteArray*>(literal.constData());
            sqlite3_bind_text64(stmt, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                SQLITE_STATIC, SQLITE_UTF8);
        } else {
            // Encoded straight into the buffer SQLite keeps: a long literal is not copied again.
            const QString text = literal.toString();
            QStringEncoder utf8(QStringEncoder::Utf8);
            const qsizetype room = utf8.requiredSpace(text.size());
            auto* buffer = static_cast<char*>(
                sqlite3_malloc64(static_cast<sqlite3_uint64>(std::max<qsizetype>(room, 1))));
            if (!buffer)
                throw OraError(
                    4030, QStringLiteral("out of process memory when trying to allocate %1 bytes").arg(room));
            const char* end = utf8.appendToBuffer(buffer, text);
            sqlite3_bind_text64(stmt, index, buffer, static_cast<sqlite3_uint64>(end - buffer), sqlite3_free,
                                SQLITE_UTF8);
        }
    }
}

} // namespace

void SampleSession::bindValues(sqlite3_stmt* stmt, const Translation& translation,
                               const std::vector<qzdb::BindVariable>& binds, int row)
{
    std::vector<BoundValue> values;
    convertBinds(m_context, translation, binds, row, values);
    applyBinds(stmt, translation, values, false);
}

void SampleSession::kill()
{
    m_killed = true;
    m_presence->kill();
}

bool SampleSession::killed() const
{
    return m_killed || m_presence->killed();
}

EDatabaseError SampleSession::killedError()
{
    rollback();
    if (std::exchange(m_killNoticed, true)) {
        EDatabaseError e = OraError(1012, QStringLiteral("not logged on"));
        e.setConnectionLost(true);
        return e;
    }
    if (m_slot)
        m_slot->killed.store(static_cast<int>(instance::Kill::Noticed), std::memory_order_relaxed);
    EDatabaseError e = OraError(28, QStringLiteral("your session has been killed"));
    e.setConnectionLost(true);
    return e;
}

void SampleSession::takeRequests()
{
    if (m_slot->breakRequested.exchange(0, std::memory_order_acq_rel))
        interrupt();
    if (!killed())
        return;
    // A running call stops and gives the work up as it ends; an idle session's goes now.
    interrupt();
    std::unique_lock lock(m_callMutex, std::try_to_lock);
    if (lock.owns_lock() && m_callsGuarded)
        rollback();
}

void SampleSession::endCall()
{
    if (killed())
        rollback();
    m_reexecute = false;
    m_presence->callEnded();
}

void SampleSession::beginStatement(const QString& sql, qint64 textBytes)
{
    if (killed())
        throw killedError();
    if (auto injected = m_database->takeInjectedError(sql)) {
        const QString text = injected->text.isEmpty()
                                 ? QStringLiteral("error injected by the sample database")
                                 : injected->text;
        throw OraError(injected->code, text);
    }
    if (const QString& fault = InjectedFaultText(); !fault.isEmpty() && sql.contains(fault))
        throw std::runtime_error("injected fault of the statement");
    m_database->recordStatement(m_context.sid, sql);
    m_context.statementTime = m_database->now();
    m_context.recursionRows = 0;
    const bool parse = !std::exchange(m_reexecute, false);
    CountCall(*this, textBytes, parse);
    m_presence->call(sql, parse);
}

std::unique_ptr<SampleCursor> SampleSession::open(const QString& sql,
                                                  std::shared_ptr<const Translation> translation,
                                                  const std::vector<qzdb::BindVariable>& binds)
{
    return openCursor(sql, Utf8Size(sql), std::move(translation), nullptr, binds);
}

std::unique_ptr<SampleCursor> SampleSession::open(const QString& sql,
                                                  const std::shared_ptr<SessionText>& text,
                                                  const std::vector<qzdb::BindVariable>& binds)
{
    return openCursor(sql, text->textBytes, text->translation, text, binds);
}

std::unique_ptr<SampleCursor> SampleSession::openCursor(const QString& sql, qint64 textBytes,
                                                        std::shared_ptr<const Translation> translation,
                                                        std::shared_ptr<SessionText> text,
                                                        const std::vector<qzdb::BindVariable>& binds)
{
    const SampleDatabase::SessionReads reads(*m_database, m_db);
    beginStatement(sql, textBytes);
    if (!m_mutating.empty())
        checkMutating(*translation);
    if (translation->forUpdate)
        beginWrite(translation->noWait);
    sqlite3_stmt* stmt = text && text->idle ? std::exchange(text->idle, nullptr) : checkOut(translation->sql);
    std::unique_ptr<SampleCursor> cursor(
        new SampleCursor(this, std::move(translation), std::move(text), stmt));
    m_cursors.push_back(cursor.get());
    bindValues(stmt, *cursor->m_translation, binds, 0);
    cursor->readFirstRow();
    return cursor;
}

void SampleSession::execute(const QString& sql, const Translation& translation,
                            const std::vector<qzdb::BindVariable>& binds, int row, Result& result,
                            qint64 textBytes)
{
    const SampleDatabase::SessionReads reads(*m_database, m_db);
    result.rows.clear();
    result.columns.clear();
    result.rowsAffected = 0;
    result.outValues.clear();
    if (translation.type == StatementType::Select) {
        std::vector<qzdb::BindVariable> rowBinds = binds;
        for (qzdb::BindVariable& bind : rowBinds)
            bind.values = {row < static_cast<int>(bind.values.size()) ? bind.values[row] : QVariant()};
        std::unique_ptr<SampleCursor> cursor =
            open(sql, std::make_shared<const Translation>(translation), rowBinds);
        result.columns = translation.columns;
        while (cursor->fetch(result.rows, 1000) > 0) {
        }
        result.rowsAffected = static_cast<qint64>(result.rows.size());
        return;
    }
    beginStatement(sql, textBytes >= 0 ? textBytes : Utf8Size(sql));
    // Writes, transaction ends and DDL must not change what an open query of this session
    // shows (only DML can be told to leave a query's tables alone). A block's own statements
    // detach what they must: a query whose function runs the block dynamically goes on.
    if (translation.type != StatementType::AlterSession &&
        !(translation.type == StatementType::Other && IsAnonymousBlock(sql)))
        detachCursorsBefore(translation);

    switch (translation.type) {
    case StatementType::Commit:
        m_counters->add({{SessionStatistics::UserCommits, 1}});
        commit();
        return;
    case StatementType::Rollback:
        m_counters->add({{SessionStatistics::UserRollbacks, 1}});
        rollback();
        return;
    case StatementType::AlterSession:
        alterSession(*translation.statement);
        return;
    case StatementType::Other:
        m_compilationErrors = false;
        if (IsSessionCommand(sql))
            ExecuteSessionCommand(*this, translation, binds, row, result);
        else
            ExecuteDdl(*this, *translation.statement);
        if (m_compilationErrors)
            result.warning = {24344, QStringLiteral("ORA-24344: success with compilation error")};
        return;
    case StatementType::Select:
        return;
    case StatementType::Insert:
    case StatementType::Update:
    case StatementType::Delete:
    case StatementType::Merge: {
        if (!m_mutating.empty())
            checkMutating(translation);
        // Bind errors come before the statement starts; the values are converted once for
        // every step, into the room the last statement left (a statement run inside this
        // one, by a trigger or a function, makes its own).
        struct SpareValues
        {
            std::vector<BoundValue>& spare;
            std::vector<BoundValue> values = std::move(spare);
            ~SpareValues() { spare = std::move(values); }
        } held{m_spareValues};
        std::vector<BoundValue>& values = held.values;
        convertBinds(m_context, translation, binds, row, values);
        if (translation.target)
            m_presence->tableLocked(translation.target->objectId);
        if (!translation.triggerRows.isEmpty())
            plsql::RecompileInvalidTriggers(*this, translation.target->objectId);
        const bool started = !m_inTransaction;
        const bool quotaLimited = translation.type != StatementType::Delete && translation.target &&
                                  !translation.insteadOf && HasQuotaLimit(*this, translation);
        // An INSERT whose one SQLite step is all that can fail it is undone by SQLite itself
        // when it fails; any other statement runs inside a savepoint of its own.
        const bool oneStep = stepIsStatement(translation);
        const bool savepoint =
            !oneStep || quotaLimited || m_rowWatch->checksAfterStep(translation.target->objectId);
        beginWrite(false);
        if (savepoint)
            runCached(QStringLiteral("SAVEPOINT \"$STMT\""));
        // An INSERT of one row whose rowid the session knows takes it by a parameter.
        const bool rowidBound = oneStep && !translation.boundRowidSql.isEmpty();
        const qint64 newRowid = rowidBound ? knownNextRowid(translation) : 0;
        if (newRowid > 0) // handed out even when the row is undone, as ora_next_rowid's
            NoteHandedRowid(m_context, m_db, translation.target->objectId, newRowid);
        std::optional<EDatabaseError> failure;
        try {
            failure = runDmlRow(translation, values, binds, row, result, quotaLimited,
                                newRowid > 0 ? &translation.boundRowidSql : nullptr, 1, newRowid);
        } catch (const EDatabaseError&) {
            throw;
        } catch (const std::exception& e) {
            failure = StatementFault(e);
        }
        if (rowidBound) {
            m_knownRowid = {};
            if (!failure)
                m_knownRowid = {translation.target->objectId,
                                newRowid > 0 ? newRowid : sqlite3_last_insert_rowid(m_db),
                                sqlite3_total_changes64(m_db)};
        }
        if (failure) {
            result.rowsAffected = 0;
            // Statement-level rollback: earlier work of the transaction stays.
            if (savepoint) {
                rollbackTo(QStringLiteral("\"$STMT\""));
                runCached(QStringLiteral("RELEASE \"$STMT\""));
            }
            if (started)
                rollbackStartedTransaction();
            throw *failure;
        }
        if (savepoint)
            runCached(QStringLiteral("RELEASE \"$STMT\""));
        CountRowChanges(*this, result.rowsAffected);
        if (translation.target)
            CountSegmentChanges(*this, translation.target->objectId, result.rowsAffected);
        return;
    }
    }
}

qint64 SampleSession::knownNextRowid(const Translation& translation) const
{
    const KnownRowid& known = m_knownRowid;
    if (known.table == 0 || known.table != translation.target->objectId || !m_inTransaction ||
        sqlite3_get_autocommit(m_db) || sqlite3_total_changes64(m_db) != known.changes)
        return 0;
    return known.rowid + 1;
}

std::optional<EDatabaseError> SampleSession::runDmlRow(const Translation& translation,
                                                       const std::vector<BoundValue>& values,
                                                       const std::vector<qzdb::BindVariable>& binds, int row,
                                                       Result& result, bool quotaLimited,
                                                       const QString* rowSql, int rowsInStep, qint64 newRowid)
{
    m_context.keyChecks.clear();
    if (translation.target)
        m_rowWatch->prepare(translation.target->objectId);
    if (translation.type == StatementType::Delete && translation.target && !translation.insteadOf &&
        !translation.target->temporary && !translation.target->sqliteName.isEmpty())
        runCached(
            MarkDeletedRowidsSql(translation.target->objectId, SqliteQuote(translation.target->sqliteName)));
    // One SQLite statement, or several in order (MERGE, multitable INSERT).
    auto runStep = [&](const QString& sql, bool counted, qint64 rowid = 0) -> std::optional<EDatabaseError> {
        sqlite3_stmt* stmt = prepared(sql);
        applyBinds(stmt, translation, values, true, rowsInStep);
        if (rowid > 0) {
            // Its number follows from the text: looked up by name once.
            if (translation.newRowidParameter <= 0)
                translation.newRowidParameter = sqlite3_bind_parameter_index(stmt, kNewRowidParameter);
            sqlite3_bind_int64(stmt, translation.newRowidParameter, rowid);
        }
        int rc = sqlite3_step(stmt);
        qint64 returnedRows = 0;
        while (rc == SQLITE_ROW) {
            // RETURNING INTO takes the one row changed; several are more than its binds hold.
            if (++returnedRows == 1 && !translation.returningInto.isEmpty()) {
                for (size_t c = 0; c < translation.returningColumns.size(); ++c)
                    result.outValues[c].second = SampleColumnValue(
                        stmt, static_cast<int>(c), translation.returningColumns[c], m_context);
            }
            rc = sqlite3_step(stmt);
        }
        if (returnedRows > 1 && !translation.returningInto.isEmpty() && rc == SQLITE_DONE) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            return OraError(1422, QStringLiteral("exact fetch returns more than requested number of rows"));
        }
        std::optional<EDatabaseError> failure;
        if (rc != SQLITE_DONE)
            failure = mapError(sqlite3_extended_errcode(m_db), translation);
        else if (counted)
            result.rowsAffected += sqlite3_changes64(m_db);
        CountDmlScans(*this, stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return failure;
    };
    // RETURNING ... INTO: NULL unless a row comes back.
    for (const QString& name : translation.returningInto)
        result.outValues.emplace_back(name, QVariant());
    std::optional<EDatabaseError> failure;
    // The functions it calls may not see its table (the row-by-row run says so itself).
    std::optional<plsql::MutatingScope> mutating;
    if (!translation.triggerRows.isEmpty()) {
        // A table with triggers: row by row, its triggers around each row.
        try {
            plsql::RunTriggeredDml(*this, translation, binds, row, result);
        } catch (const EDatabaseError& e) {
            failure = e;
        }
    } else {
        mutating.emplace(*this, translation);
        failure = runStep(rowSql ? *rowSql : translation.sql, true, newRowid);
    }
    for (size_t i = 0; i < translation.followUps.size() && !failure; ++i)
        failure = runStep(translation.followUps[i].sql, translation.followUps[i].counted);
    mutating.reset();
    if (!failure)
        failure = checkKeys();
    if (!failure && quotaLimited && translation.type != StatementType::Delete && translation.target &&
        !translation.insteadOf)
        failure = CheckQuota(*this, *translation.target);
    return failure;
}

std::pair<QString, int> SampleSession::appendRowsText(const Translation& translation)
{
    if (!translation.followUps.empty() || !translation.returningInto.isEmpty())
        return {};
    const QString& sql = translation.appendSql;
    if (m_appendRows.source.constData() != sql.constData() || m_appendRows.source != sql) {
        const int parameters = static_cast<int>(translation.binds.size() + translation.literals.size());
        // As many rows as SQLite takes parameters for, up to a step's worth.
        constexpr int kRowsInStep = 64;
        const int limit = sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        const int rows = parameters > 0 ? std::min(kRowsInStep, limit / parameters) : 0;
        m_appendRows = {sql, {}, 0};
        // The one-row text must take exactly the parameters the rows are numbered by.
        if (rows >= 2 && translation.binds.size() > 0 &&
            sqlite3_bind_parameter_count(prepared(sql)) == parameters) {
            m_appendRows.sql = AppendRowsSql(sql, parameters, rows);
            m_appendRows.rows = m_appendRows.sql.isEmpty() ? 0 : rows;
        }
    }
    return {m_appendRows.sql, m_appendRows.rows};
}

bool SampleSession::appendRows(const Translation& translation, const QString& sql,
                               const std::vector<qzdb::BindVariable>& binds,
                               const std::vector<const qzdb::BindVariable*>& resolved, int row, int count)
{
    const size_t perRow = translation.binds.size();
    m_rowsValues.resize(perRow * static_cast<size_t>(count));
    std::vector<BoundValue>& one = m_spareValues;
    try {
        for (int r = 0; r < count; ++r) {
            convertBinds(m_context, translation, binds, row + r, one, &resolved);
            // Swapped, not copied: each side keeps its room for the next call.
            for (size_t i = 0; i < perRow; ++i)
                std::swap(m_rowsValues[static_cast<size_t>(r) * perRow + i], one[i]);
        }
    } catch (const EDatabaseError&) {
        return false;
    }
    const qint64 changedBytes = m_context.changedBytes;
    runCached(QStringLiteral("SAVEPOINT \"$ROWS\""));
    Result result;
    std::optional<EDatabaseError> failure;
    try {
        failure = runDmlRow(translation, m_rowsValues, binds, row, result, false, &sql, count);
    } catch (const std::bad_alloc&) {
        failure = OutOfProcessMemory();
    }
    if (failure || result.rowsAffected != count) {
        rollbackTo(QStringLiteral("\"$ROWS\""));
        runCached(QStringLiteral("RELEASE \"$ROWS\""));
        // The rows run again one by one and count their own changes.
        m_context.changedBytes = changedBytes;
        return false;
    }
    runCached(QStringLiteral("RELEASE \"$ROWS\""));
    return true;
}

qint64 SampleSession::highestRowid(const TableDef& table)
{
    sqlite3_stmt* stmt =
        prepared(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1").arg(SqliteQuote(table.sqliteName)));
    const qint64 highest = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    return highest;
}

qint64 SampleSession::deletedRowidMark(qint64 objectId)
{
    sqlite3_stmt* stmt = prepared(QStringLiteral("SELECT HIGHEST FROM \"SYS$ROWIDMARK\" WHERE OBJ_ID = ?"));
    sqlite3_bind_int64(stmt, 1, objectId);
    const qint64 highest = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    return highest;
}

// Looked for once per translation: a statement run again and again asks each time.
bool CallsPlsql(const Translation& translation)
{
    if (translation.callsPlsql < 0) {
        const auto calls = [](const QString& sql) { return sql.contains(QLatin1String("ora_plsql_call")); };
        translation.callsPlsql =
            calls(translation.sql) || std::any_of(translation.followUps.begin(), translation.followUps.end(),
                                                  [&](const SqlStep& step) { return calls(step.sql); });
    }
    return translation.callsPlsql > 0;
}

bool SampleSession::executesArray(const Translation& translation)
{
    const bool dml = translation.type == StatementType::Insert || translation.type == StatementType::Update ||
                     translation.type == StatementType::Delete || translation.type == StatementType::Merge;
    // A failing row has the rows before it run again (see executeArray): no text whose second
    // run would differ in more than the values drawn anew (a PL/SQL function's own state).
    return dml && translation.triggerRows.isEmpty() && translation.returningInto.isEmpty() &&
           !translation.insteadOf && !CallsPlsql(translation);
}

bool SampleSession::stepIsStatement(const Translation& translation)
{
    // One row of values (the texts with an append form): SQLite works its values out before
    // it writes the row. Rows of a query could fail part way with no statement journal kept.
    // A PL/SQL function called from the text writes by statements of its own, which SQLite's
    // undo of the failed step would not take back.
    return translation.type == StatementType::Insert && translation.target && !translation.insteadOf &&
           !translation.appendSql.isEmpty() && translation.followUps.empty() &&
           translation.triggerRows.isEmpty() && translation.returningInto.isEmpty() &&
           !CallsPlsql(translation);
}

void SampleSession::executeArray(const QString& sql, const Translation& translation,
                                 const std::vector<qzdb::BindVariable>& binds, int rows,
                                 std::vector<qint64>& rowCounts)
{
    const SampleDatabase::SessionReads reads(*m_database, m_db);
    rowCounts.clear();
    beginStatement(sql, Utf8Size(sql));
    detachCursorsBefore(translation);
    if (!m_mutating.empty())
        checkMutating(translation);
    if (translation.target)
        m_presence->tableLocked(translation.target->objectId);
    const bool started = !m_inTransaction;
    beginWrite(false);
    // The rows share one savepoint: a row that fails undoes the rows before it too, and they
    // run again (their values are the same; a sequence gives new numbers, as after any
    // failure). A value that cannot be converted stops the run before its row starts.
    std::vector<BoundValue> values;
    std::vector<const qzdb::BindVariable*> resolved;
    Result result;
    std::optional<EDatabaseError> failure;
    int failedRow = -1;
    int limit = rows;
    // The quota and its holder cannot change while the rows run.
    const bool quotaLimited =
        translation.type != StatementType::Delete && translation.target && HasQuotaLimit(*this, translation);
    while (limit > 0) {
        rowCounts.clear();
        runCached(QStringLiteral("SAVEPOINT \"$STMT\""));
        // Rows added at the table's end take SQLite's next rowid, the highest plus one: what
        // ora_next_rowid gives them while no rowid above the highest was handed out.
        const QString* rowSql = nullptr;
        const qint64 objectId = translation.target ? translation.target->objectId : 0;
        const qint64 highest = translation.appendSql.isEmpty() ? 0 : highestRowid(*translation.target);
        if (!translation.appendSql.isEmpty() && HandedRowid(m_context, m_db, objectId) <= highest &&
            deletedRowidMark(objectId) <= highest)
            rowSql = &translation.appendSql;
        // Appended rows have their unique keys checked together after them.
        struct StopDeferring
        {
            RowWatch& watch;
            ~StopDeferring() { watch.stopDeferring(); }
        } stopDeferring{*m_rowWatch};
        const bool keysAfter =
            rowSql && translation.temporaryTables.empty() && m_rowWatch->deferAppends(objectId);
        std::optional<EDatabaseError> rowFailure;
        int row = 0;
        bool converted = true;
        // Appended rows go by one step for many while they can (a quota is checked row by row).
        const auto [rowsSql, rowsInStep] =
            rowSql && !quotaLimited ? appendRowsText(translation) : std::pair<QString, int>{};
        int oneByOneUntil = 0; // the rows of a failed step run one by one
        for (; row < limit; ++row) {
            if (rowsInStep > 0 && row >= oneByOneUntil && limit - row >= rowsInStep) {
                if (resolved.empty() && !translation.binds.empty()) {
                    try {
                        resolveBinds(translation, binds, resolved);
                    } catch (const EDatabaseError&) {
                        oneByOneUntil = limit; // the row below says it
                    }
                }
                if (row >= oneByOneUntil) {
                    if (appendRows(translation, rowsSql, binds, resolved, row, rowsInStep)) {
                        rowCounts.insert(rowCounts.end(), static_cast<size_t>(rowsInStep), 1);
                        row += rowsInStep - 1;
                        continue;
                    }
                    oneByOneUntil = row + rowsInStep;
                }
            }
            try {
                if (resolved.empty() && !translation.binds.empty())
                    resolveBinds(translation, binds, resolved);
                convertBinds(m_context, translation, binds, row, values, &resolved);
            } catch (const EDatabaseError& e) {
                rowFailure = e;
                converted = false;
                break;
            }
            result.rowsAffected = 0;
            try {
                rowFailure = runDmlRow(translation, values, binds, row, result, quotaLimited, rowSql);
            } catch (const EDatabaseError&) {
                throw;
            } catch (const std::exception& e) {
                rowFailure = StatementFault(e); // the rows' savepoint undoes them below
            }
            if (rowFailure)
                break;
            rowCounts.push_back(result.rowsAffected);
        }
        if (keysAfter) {
            // The first row whose key an earlier row has fails, before any later failure.
            std::optional<RowWatch::Duplicate> duplicate;
            try {
                duplicate = m_rowWatch->firstDuplicate(objectId, highest + 1);
            } catch (const EDatabaseError& e) {
                rowFailure = e; // every row undone
                converted = true;
                row = 0;
            }
            if (duplicate && duplicate->rowid - highest - 1 < row) {
                row = static_cast<int>(duplicate->rowid - highest - 1);
                rowFailure = OraErrorOfText(duplicate->error);
                converted = true;
            }
        }
        // Handed out, even when undone: a rowid read meanwhile finds no other row later.
        if (rowSql)
            NoteHandedRowid(m_context, m_db, objectId, highestRowid(*translation.target));
        if (rowFailure && (failedRow < 0 || row < failedRow)) {
            failure = rowFailure;
            failedRow = row;
        }
        if (!rowFailure || !converted) {
            runCached(QStringLiteral("RELEASE \"$STMT\""));
            break;
        }
        rollbackTo(QStringLiteral("\"$STMT\""));
        runCached(QStringLiteral("RELEASE \"$STMT\""));
        rowCounts.clear();
        limit = row;
    }
    qint64 total = 0;
    for (const qint64 count : rowCounts)
        total += count;
    CountRowChanges(*this, total);
    if (translation.target)
        CountSegmentChanges(*this, translation.target->objectId, total);
    if (failure) {
        if (started && rowCounts.empty())
            rollbackStartedTransaction();
        failure->setRowIndex(failedRow);
        throw *failure;
    }
}

} // namespace sample
