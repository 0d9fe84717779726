#include "platform/db/sample/commands/samplesessioncommands.h"

#include "platform/db/sample/commands/sampleblock.h"
#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/instance/samplealtersystem.h"
#include "platform/db/sample/plan/sampleplanner.h"
#include "platform/db/sample/program/samplejava.h"
#include "platform/db/sample/program/sampleprogramunits.h"
#include "platform/db/sample/program/sampletriggers.h"
#include "platform/db/sample/samplecaseless.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <atomic>
#include <optional>

namespace sample {

namespace {

enum class Command {
    None,
    Savepoint,
    RollbackTo,
    Explain,
    ProgramUnit,
    Trigger,
    LockTable,
    AlterSystem,
    Block,
    Java,
    SetRole
};

Command commandOf(const QString& sql)
{
    // Leading blanks and comments, then the statement's first words.
    static const QRegularExpression words(
        QStringLiteral(
            R"(^\s*(?:/\*.*?\*/\s*|--[^\n]*\n\s*)*(SAVEPOINT\b|ROLLBACK\s+(?:WORK\s+)?TO\b|EXPLAIN\b|)"
            R"(LOCK\s+TABLE\b|ALTER\s+SYSTEM\s+(?:CHECKPOINT|FLUSH|KILL|DISCONNECT|SET|RESET|SWITCH)\b|SET\s+ROLE\b|)"
            R"(ALTER\s+DATABASE\s+(?:ADD|DROP)\s+LOGFILE\b|)"
            R"(CREATE\s+(?:OR\s+REPLACE\s+)?(?:(?:NON)?EDITIONABLE\s+)?(PACKAGE|PROCEDURE|FUNCTION|TYPE|TRIGGER)\b|)"
            R"(CREATE\s+(?:OR\s+REPLACE\s+)?(?:AND\s+(?:RESOLVE|COMPILE)\s+)?(?:NOFORCE\s+)?JAVA\b))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = words.match(sql);
    if (!m.hasMatch())
        // The DDL interpreter takes the blocks it knows (DBMS_REFRESH.DESTROY).
        return IsAnonymousBlock(sql) && !IsInterpretedDdl(sql) ? Command::Block : Command::None;
    const QString first = m.captured(1).left(3).toUpper();
    if (first == QLatin1String("SAV"))
        return Command::Savepoint;
    if (first == QLatin1String("ROL"))
        return Command::RollbackTo;
    if (first == QLatin1String("EXP"))
        return Command::Explain;
    if (first == QLatin1String("LOC"))
        return Command::LockTable;
    if (first == QLatin1String("ALT"))
        return Command::AlterSystem;
    if (first == QLatin1String("SET"))
        return Command::SetRole;
    if (m.captured(2).isEmpty())
        return Command::Java;
    if (m.captured(2).compare(QLatin1String("TRIGGER"), Qt::CaseInsensitive) == 0)
        return Command::Trigger;
    return Command::ProgramUnit;
}

class Tokens
{
public:
    explicit Tokens(const QString& sql)
        : m_tokens(Tokenize(sql))
    {
    }
    const Token& peek(int k = 0) const
    {
        const size_t i = std::min(m_index + k, m_tokens.size() - 1);
        return m_tokens[i];
    }
    bool at(const char* word) const { return peek().is(word); }
    bool accept(const char* word)
    {
        if (!at(word))
            return false;
        ++m_index;
        return true;
    }
    Token take()
    {
        const Token t = peek();
        if (m_index + 1 < m_tokens.size())
            ++m_index;
        return t;
    }
    void expect(const char* word)
    {
        if (!accept(word))
            throw OraError(905, QStringLiteral("missing keyword"), peek().pos + 1);
    }
    bool atEnd() const { return peek().kind == TokenKind::End; }
    void expectEnd() const
    {
        if (!atEnd())
            throw OraError(933, QStringLiteral("SQL command not properly ended"), peek().pos + 1);
    }
    QString identifier()
    {
        const Token& t = peek();
        if (t.kind != TokenKind::Ident && t.kind != TokenKind::QuotedIdent)
            throw OraError(t.kind == TokenKind::End ? 931 : 904,
                           t.kind == TokenKind::End
                               ? QStringLiteral("missing identifier")
                               : QStringLiteral("\"%1\": invalid identifier").arg(t.raw()),
                           t.pos + 1);
        return take().text;
    }

private:
    std::vector<Token> m_tokens;
    size_t m_index = 0;
};

QString savepointName(const QString& sql)
{
    Tokens t(sql);
    if (t.accept("SAVEPOINT")) {
        const QString name = t.identifier();
        t.expectEnd();
        return name;
    }
    t.expect("ROLLBACK");
    t.accept("WORK");
    t.expect("TO");
    t.accept("SAVEPOINT");
    const QString name = t.identifier();
    t.expectEnd();
    return name;
}

// EXPLAIN PLAN [SET STATEMENT_ID = '...'] [INTO [schema.]table] FOR statement
struct ExplainRequest
{
    QString statementId;
    QString table = QStringLiteral("PLAN_TABLE"); // as written, for the INSERT
    QString statement;
};

ExplainRequest parseExplain(const QString& sql)
{
    ExplainRequest request;
    Tokens t(sql);
    t.expect("EXPLAIN");
    t.expect("PLAN");
    if (t.accept("SET")) {
        t.expect("STATEMENT_ID");
        if (!t.accept("="))
            throw OraError(905, QStringLiteral("missing keyword"), t.peek().pos + 1);
        const Token id = t.take();
        if (id.kind != TokenKind::String)
            throw OraError(1780, QStringLiteral("string literal required"), id.pos + 1);
        request.statementId = id.text;
    }
    if (t.accept("INTO")) {
        // [schema.]name, each part an identifier as written.
        QStringList parts;
        do {
            const Token& part = t.peek();
            if (part.kind != TokenKind::Ident && part.kind != TokenKind::QuotedIdent)
                throw OraError(903, QStringLiteral("invalid table name"), part.pos + 1);
            parts << t.take().raw();
        } while (t.accept("."));
        if (t.at("@"))
            throw Unimplemented(QStringLiteral("EXPLAIN PLAN INTO a remote table"), t.peek().pos + 1);
        request.table = parts.join(QLatin1Char('.'));
    }
    const Token forToken = t.peek();
    t.expect("FOR");
    request.statement = sql.mid(forToken.end);
    if (request.statement.trimmed().isEmpty())
        throw OraError(900, QStringLiteral("invalid SQL statement"), forToken.end + 1);
    return request;
}

// CREATE [GLOBAL TEMPORARY] TABLE [schema.]name ... AS query, as EXPLAIN PLAN takes it.
struct TableFromQuery
{
    QString schema, name;
    int namePos = 0;
    QString query;
};

std::optional<TableFromQuery> parseTableFromQuery(const QString& sql)
{
    Tokens t(sql);
    if (!t.accept("CREATE"))
        return std::nullopt;
    if (t.accept("GLOBAL"))
        t.expect("TEMPORARY");
    if (!t.accept("TABLE"))
        return std::nullopt;
    TableFromQuery out;
    out.namePos = t.peek().pos + 1;
    out.name = t.identifier();
    if (t.accept(".")) {
        out.schema = out.name;
        out.name = t.identifier();
    }
    // The query follows the first AS outside parentheses (column lists, clauses come first).
    int depth = 0;
    while (!t.atEnd()) {
        const Token token = t.take();
        if (token.is("("))
            ++depth;
        else if (token.is(")"))
            --depth;
        else if (depth == 0 && token.is("AS") && (t.at("SELECT") || t.at("WITH") || t.at("("))) {
            out.query = sql.mid(token.end);
            return out;
        }
    }
    return std::nullopt;
}

const char* const planColumns[] = {"STATEMENT_ID",
                                   "PLAN_ID",
                                   "TIMESTAMP",
                                   "OPERATION",
                                   "OPTIONS",
                                   "OBJECT_OWNER",
                                   "OBJECT_NAME",
                                   "OBJECT_ALIAS",
                                   "OBJECT_INSTANCE",
                                   "OBJECT_TYPE",
                                   "OPTIMIZER",
                                   "SEARCH_COLUMNS",
                                   "ID",
                                   "PARENT_ID",
                                   "DEPTH",
                                   "POSITION",
                                   "COST",
                                   "CARDINALITY",
                                   "BYTES",
                                   "CPU_COST",
                                   "IO_COST",
                                   "ACCESS_PREDICATES",
                                   "FILTER_PREDICATES",
                                   "QBLOCK_NAME"};

QVariant text(const QString& value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

QVariant number(qint64 value, bool present = true)
{
    return present ? QVariant(value) : QVariant();
}

void explain(SampleSession& session, const QString& sql)
{
    static std::atomic<qint64> planIds{1};
    const ExplainRequest request = parseExplain(sql);
    std::vector<PlanRow> plan;
    if (const auto table = parseTableFromQuery(request.statement)) {
        const std::unique_ptr<Statement> query = ParseStatement(table->query);
        const QString owner = table->schema.isEmpty() ? session.context().schema : table->schema;
        plan = BuildCreateTablePlan(session, owner, table->name, *query->select, table->query);
    } else {
        plan = BuildPlan(session, *ParseStatement(request.statement), request.statement);
    }
    const qint64 planId = planIds++;

    // The rows go in through the plan table's own INSERT: its name resolves, its privileges
    // apply and the rows are part of the transaction, as on the server.
    QStringList columns, values;
    std::vector<qzdb::BindVariable> binds;
    for (const char* column : planColumns) {
        const QString name = QString::fromLatin1(column);
        columns << name;
        if (name == QLatin1String("TIMESTAMP")) {
            values << QStringLiteral("SYSDATE");
            continue;
        }
        values << QLatin1Char(':') + name;
        qzdb::BindVariable bind;
        bind.name = name;
        binds.push_back(bind);
    }
    for (const PlanRow& r : plan) {
        const QVariant cells[] = {text(request.statementId),
                                  planId,
                                  text(r.operation),
                                  text(r.options),
                                  text(r.objectOwner),
                                  text(r.objectName),
                                  text(r.objectAlias),
                                  number(r.objectInstance, r.objectInstance > 0),
                                  text(r.objectType),
                                  text(r.optimizer),
                                  number(r.searchColumns, r.searchColumns >= 0),
                                  r.id,
                                  number(r.parentId, r.parentId >= 0),
                                  r.depth,
                                  r.position,
                                  r.cost,
                                  r.cardinality,
                                  r.bytes,
                                  r.cost * 7000 + r.cardinality * 150,
                                  r.cost,
                                  text(r.accessPredicates),
                                  text(r.filterPredicates),
                                  text(r.queryBlock)};
        for (size_t b = 0; b < binds.size(); ++b)
            binds[b].values.push_back(cells[b]);
    }
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(request.table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    const auto translation = session.translate(insert);
    SampleSession::Result result;
    for (int row = 0; row < static_cast<int>(plan.size()); ++row)
        session.execute(insert, *translation, binds, row, result);
}

// LOCK TABLE t [, t ...] IN <mode> MODE [NOWAIT | WAIT n]: the tables resolve as a query of
// them would (ORA-00942); true for NOWAIT.
bool parseLock(SampleSession& session, const QString& sql)
{
    Tokens t(sql);
    t.expect("LOCK");
    t.expect("TABLE");
    do {
        QString name = t.identifier();
        while (t.accept("."))
            name += QLatin1Char('.') + t.identifier();
        if (t.at("@"))
            throw Unimplemented(QStringLiteral("LOCK TABLE over a database link"), t.peek().pos + 1);
        session.translate(QStringLiteral("SELECT 1 FROM %1 WHERE 1 = 0").arg(name));
    } while (t.accept(","));
    t.expect("IN");
    static const QStringList modes = {QStringLiteral("ROW SHARE"),           QStringLiteral("ROW EXCLUSIVE"),
                                      QStringLiteral("SHARE UPDATE"),        QStringLiteral("SHARE"),
                                      QStringLiteral("SHARE ROW EXCLUSIVE"), QStringLiteral("EXCLUSIVE")};
    QStringList words;
    while (!t.atEnd() && !t.at("MODE"))
        words << t.take().text;
    if (!modes.contains(words.join(QLatin1Char(' '))))
        throw OraError(905, QStringLiteral("missing keyword"), t.peek().pos + 1);
    t.expect("MODE");
    bool noWait = false;
    if (t.accept("NOWAIT")) {
        noWait = true;
    } else if (t.accept("WAIT")) {
        if (t.peek().kind != TokenKind::Number)
            throw OraError(2017, QStringLiteral("integer value required"), t.peek().pos + 1);
        t.take();
    }
    t.expectEnd();
    return noWait;
}

// ALTER SYSTEM CHECKPOINT [GLOBAL | LOCAL] | FLUSH SHARED_POOL | BUFFER_CACHE | GLOBAL CONTEXT:
// the ALTER SYSTEM privilege (the DBA role) is needed.
void checkAlterSystem(SampleSession& session, const QString& sql)
{
    if (IsInstanceAlterSystem(sql))
        return CheckInstanceAlterSystem(session, sql);
    Tokens t(sql);
    t.expect("ALTER");
    t.expect("SYSTEM");
    if (t.accept("CHECKPOINT")) {
        if (!t.accept("GLOBAL"))
            t.accept("LOCAL");
    } else {
        t.expect("FLUSH");
        if (t.accept("GLOBAL"))
            t.expect("CONTEXT");
        else if (!t.accept("SHARED_POOL") && !t.accept("BUFFER_CACHE") && !t.accept("FLASH_CACHE"))
            throw OraError(2065, QStringLiteral("illegal option for ALTER SYSTEM"), t.peek().pos + 1);
    }
    t.expectEnd();
    if (!session.context().isDba)
        throw OraError(1031, QStringLiteral("insufficient privileges"));
}

} // namespace

bool IsSessionCommand(const QString& sql)
{
    return commandOf(sql) != Command::None;
}

bool CreatesStoredCode(const QString& sql)
{
    const Command command = commandOf(sql);
    return command == Command::ProgramUnit || command == Command::Trigger || command == Command::Java;
}

std::shared_ptr<Translation> TranslateSessionCommand(SampleSession& session, const QString& sql)
{
    const Command command = commandOf(sql);
    switch (command) {
    case Command::Savepoint:
    case Command::RollbackTo:
        savepointName(sql);
        break;
    case Command::Explain: {
        const ExplainRequest request = parseExplain(sql);
        if (const auto table = parseTableFromQuery(request.statement)) {
            // Resolved as running it would: the name free, the right to create, the query.
            const QString owner =
                ddl::CreationSchema(session, table->schema, QStringLiteral("TABLE"), table->namePos);
            if (ddl::FindInNamespace(session.connection(), owner, table->name, 1))
                throw OraError(955, QStringLiteral("name is already used by an existing object"),
                               table->namePos);
            if (Translate(table->query, session.database(), session.context())->type != StatementType::Select)
                throw OraError(928, QStringLiteral("missing SELECT keyword"));
            break;
        }
        const std::shared_ptr<Translation> explained =
            Translate(request.statement, session.database(), session.context());
        if (explained->type != StatementType::Select && explained->type != StatementType::Insert &&
            explained->type != StatementType::Update && explained->type != StatementType::Delete)
            throw Unimplemented(QStringLiteral("EXPLAIN PLAN of this statement"));
        break;
    }
    case Command::Block:
        CheckAnonymousBlock(session, sql);
        break;
    case Command::LockTable:
        parseLock(session, sql);
        break;
    case Command::AlterSystem:
        checkAlterSystem(session, sql);
        break;
    case Command::Java:
        CheckJavaStatement(session, sql);
        break;
    case Command::ProgramUnit:
    case Command::Trigger:
    case Command::SetRole:
    case Command::None:
        break;
    }
    auto statement = std::make_shared<Statement>();
    statement->type = StatementType::Other;
    statement->kind = ClassifyStatement(sql);
    statement->text = sql;
    auto translation = std::make_shared<Translation>();
    translation->type = StatementType::Other;
    translation->kind = statement->kind;
    translation->statement = statement;
    return translation;
}

void ExecuteSessionCommand(SampleSession& session, const Translation& translation,
                           const std::vector<qzdb::BindVariable>& binds, int row,
                           SampleSession::Result& result)
{
    const QString& sql = translation.statement->text;
    switch (commandOf(sql)) {
    case Command::Savepoint:
        session.setSavepoint(savepointName(sql));
        return;
    case Command::RollbackTo:
        session.rollbackToSavepoint(savepointName(sql));
        return;
    case Command::Explain:
        explain(session, sql);
        return;
    case Command::ProgramUnit:
        CreateProgramUnit(session, sql);
        return;
    case Command::Trigger:
        CreateTrigger(session, sql);
        return;
    case Command::LockTable:
        // Oracle's table locks become the database's one write lock.
        session.lockTables(parseLock(session, sql));
        return;
    case Command::AlterSystem:
        // A checkpoint or a flush of the caches: nothing to do over SQLite.
        if (IsInstanceAlterSystem(sql))
            ExecuteInstanceAlterSystem(session, sql);
        else
            checkAlterSystem(session, sql);
        return;
    case Command::Block:
        RunAnonymousBlock(session, sql, binds, row, result);
        return;
    case Command::Java:
        CreateJava(session, sql);
        return;
    case Command::SetRole:
        SetRole(session, sql);
        return;
    case Command::None:
        break;
    }
    throw Unimplemented(QStringLiteral("statement"));
}

bool NamesPlanTable(const QString& sql)
{
    return ContainsCaseless(sql, QLatin1String("PLAN_TABLE"));
}

void PreparePlanTable(SampleSession& session)
{
    SessionCommandState& state = session.commandState();
    sqlite3* db = session.connection();
    if (!state.planTableLooked) {
        state.planTableLooked = true;
        sqlite3_stmt* stmt = nullptr;
        const char* find = "SELECT M.sql FROM \"SYS$OBJ\" O JOIN sqlite_master M ON M.name = 'O' || O.OBJ_ID "
                           "WHERE O.OWNER = 'SYS' AND O.NAME = 'PLAN_TABLE$' AND O.TYPE = 'TABLE' AND "
                           "M.type = 'table'";
        if (sqlite3_prepare_v2(db, find, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            state.planTableDdl =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (!state.planTableDdl.startsWith(QLatin1String("CREATE TABLE ")))
            state.planTableDdl.clear(); // the bare catalog: no plan table
        else
            // A temporary table of the same name comes first in SQLite's name lookup.
            state.planTableDdl.replace(0, 13, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS "));
    }
    // Again for every such statement: a transaction rolled back also undoes the table's
    // creation when it was made inside it.
    if (!state.planTableDdl.isEmpty())
        sqlite3_exec(db, state.planTableDdl.toUtf8().constData(), nullptr, nullptr, nullptr);
}

// --- savepoints (the session's transaction) -------------------------------------------------

void SampleSession::setSavepoint(const QString& name)
{
    auto& list = m_commandState.savepoints;
    // A name used again moves to the newest position.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const SessionCommandState::Savepoint& s) { return s.name == name; }),
               list.end());
    if (m_inTransaction)
        runCached(QStringLiteral("SAVEPOINT ") + SqliteQuote(QStringLiteral("SP$") + name));
    list.push_back({name, m_inTransaction, m_rowLocks.mark()});
}

void SampleSession::rollbackToSavepoint(const QString& name)
{
    auto& list = m_commandState.savepoints;
    auto it = std::find_if(list.rbegin(), list.rend(),
                           [&](const SessionCommandState::Savepoint& s) { return s.name == name; });
    if (it == list.rend())
        throw OraError(
            1086, QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(name));
    const size_t keep = static_cast<size_t>(list.rend() - it);
    const quint64 lockMark = it->lockMark;
    detachCursors();
    if (!it->inTransaction) {
        // Taken before the first write: everything pending came later. The SQLite transaction
        // ends and its lock is released; Oracle's goes on, without the row locks taken since.
        // The savepoints up to this one stay.
        std::vector<SessionCommandState::Savepoint> kept(list.begin(),
                                                         list.begin() + static_cast<qsizetype>(keep));
        const RowLockLedger locks = m_rowLocks;
        rollback();
        m_rowLocks = locks;
        m_rowLocks.rollBackTo(lockMark);
        for (SessionCommandState::Savepoint& s : kept)
            s.inTransaction = false;
        m_commandState.savepoints = kept;
        return;
    }
    m_rowLocks.rollBackTo(lockMark);
    rollbackTo(SqliteQuote(QStringLiteral("SP$") + name));
    list.resize(keep);
}

void SampleSession::releaseSavepoint(const QString& name)
{
    auto& list = m_commandState.savepoints;
    auto it = std::find_if(list.rbegin(), list.rend(),
                           [&](const SessionCommandState::Savepoint& s) { return s.name == name; });
    if (it == list.rend())
        return; // gone with a COMMIT or ROLLBACK
    if (it->inTransaction && m_inTransaction)
        runCached(QStringLiteral("RELEASE ") + SqliteQuote(QStringLiteral("SP$") + name));
    list.resize(static_cast<size_t>(list.rend() - it) - 1);
}

} // namespace sample
