#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/instance/samplepdbs.h"

#include "platform/db/sample/dictionary/samplecatalog.h"

#include "platform/db/sample/program/sampletriggers.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesequenceplacement.h"
#include "platform/db/sample/sampletranslator.h"

#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

namespace sample {

namespace ddl {

// --- Cursor -------------------------------------------------------------------------------

Cursor::Cursor(const QString& sql)
    : m_sql(sql)
    , m_tokens(Tokenize(sql))
{
}

const Token& Cursor::peek(int k) const
{
    static const Token end;
    const size_t i = m_index + static_cast<size_t>(k);
    if (i < m_tokens.size())
        return m_tokens[i];
    return end;
}

bool Cursor::at(const char* word, int k) const
{
    return peek(k).is(word);
}

bool Cursor::accept(const char* word)
{
    if (!at(word))
        return false;
    ++m_index;
    return true;
}

void Cursor::expect(const char* word)
{
    if (!accept(word)) {
        if (QLatin1String(word) == QLatin1String("("))
            fail(906, QStringLiteral("missing left parenthesis"));
        if (QLatin1String(word) == QLatin1String(")"))
            fail(907, QStringLiteral("missing right parenthesis"));
        fail(905, QStringLiteral("missing keyword"));
    }
}

Token Cursor::take()
{
    Token t = peek();
    if (m_index < m_tokens.size())
        ++m_index;
    return t;
}

bool Cursor::atEnd() const
{
    return m_index >= m_tokens.size() || peek().kind == TokenKind::End;
}

void Cursor::expectEnd()
{
    if (!atEnd())
        fail(933, QStringLiteral("SQL command not properly ended"));
}

void Cursor::fail(int code, const QString& text) const
{
    throw OraError(code, text, atEnd() ? m_sql.size() : peek().pos + 1);
}

QString Cursor::name(int code)
{
    const Token& t = peek();
    if (t.kind == TokenKind::QuotedIdent) {
        if (t.text.isEmpty())
            fail(1741, QStringLiteral("illegal zero-length identifier"));
        return take().text;
    }
    if (t.kind != TokenKind::Ident || IsReservedWord(t.text)) {
        if (code == 903)
            fail(903, QStringLiteral("invalid table name"));
        if (code == 953)
            fail(953, QStringLiteral("missing or invalid index name"));
        fail(904, QStringLiteral("\"%1\": invalid identifier").arg(t.raw()));
    }
    return take().text;
}

std::pair<QString, QString> Cursor::qualified(int code)
{
    QString first = name(code);
    if (at(".")) {
        take();
        return {first, name(code)};
    }
    return {QString(), first};
}

QStringList Cursor::nameList()
{
    expect("(");
    QStringList out;
    do {
        out << name();
    } while (accept(","));
    expect(")");
    return out;
}

QString Cursor::rawUntil(const QStringList& stopWords)
{
    int depth = 0;
    const int from = peek().pos;
    int to = from;
    while (!atEnd()) {
        const Token& t = peek();
        if (depth == 0 && t.kind == TokenKind::Ident && stopWords.contains(t.text))
            break;
        if (depth == 0 && (t.is(",") || t.is(")")) && stopWords.contains(t.raw()))
            break;
        if (t.is("("))
            ++depth;
        else if (t.is(")")) {
            if (depth == 0)
                break;
            --depth;
        }
        to = t.end;
        take();
    }
    return m_sql.mid(from, to - from).trimmed();
}

QString Cursor::rest()
{
    if (atEnd())
        return QString();
    const int from = peek().pos;
    while (!atEnd())
        take();
    return m_sql.mid(from).trimmed();
}

QString Cursor::parenthesized()
{
    expect("(");
    const QString text = rawUntil({});
    expect(")");
    return text;
}

QString Cursor::integer()
{
    bool negative = false;
    if (accept("-"))
        negative = true;
    else
        accept("+");
    if (peek().kind != TokenKind::Number)
        fail(2017, QStringLiteral("integer value required"));
    const QString digits = take().text;
    return negative ? QLatin1Char('-') + digits : digits;
}

// --- Sql ----------------------------------------------------------------------------------

namespace {

[[noreturn]] void sqliteFailure(sqlite3* db)
{
    throw SqliteError(db, QStringLiteral("sample ddl"));
}

} // namespace

Sql::Sql(sqlite3* db, const QString& text)
    : m_db(db)
{
    if (sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
        sqliteFailure(db);
}

Sql::~Sql()
{
    sqlite3_finalize(m_stmt);
}

Sql& Sql::bind(int i, const QString& v)
{
    if (v.isNull())
        return bindNull(i);
    const QByteArray u = v.toUtf8();
    sqlite3_bind_text(m_stmt, i, u.constData(), u.size(), SQLITE_TRANSIENT);
    return *this;
}

Sql& Sql::bind(int i, qint64 v)
{
    sqlite3_bind_int64(m_stmt, i, v);
    return *this;
}

Sql& Sql::bindNull(int i)
{
    sqlite3_bind_null(m_stmt, i);
    return *this;
}

bool Sql::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        sqliteFailure(m_db);
    return false;
}

QString Sql::text(int i) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)) : QString();
}

qint64 Sql::integer(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

void Sql::reset()
{
    sqlite3_reset(m_stmt);
}

bool Sql::isNull(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

// --- catalog helpers ----------------------------------------------------------------------

std::optional<Object> FindObject(sqlite3* db, const QString& owner, const QString& name,
                                 const QStringList& types)
{
    QStringList marks;
    for (int i = 0; i < types.size(); ++i)
        marks << QStringLiteral("?");
    Sql find(db, QStringLiteral(
                     "SELECT OBJ_ID, OWNER, NAME, TYPE, STATUS FROM \"SYS$OBJ\" WHERE OWNER = ? AND NAME = ? "
                     "AND SUBNAME IS NULL AND TYPE IN (%1)")
                     .arg(marks.join(QLatin1Char(','))));
    find.bind(1, owner).bind(2, name);
    for (int i = 0; i < types.size(); ++i)
        find.bind(3 + i, types[i]);
    if (!find.step())
        return std::nullopt;
    return Object{find.integer(0), find.text(1), find.text(2), find.text(3), find.text(4)};
}

std::optional<Object> FindInNamespace(sqlite3* db, const QString& owner, const QString& name, int ns)
{
    Sql find(db, QStringLiteral(
                     "SELECT OBJ_ID, OWNER, NAME, TYPE, STATUS FROM \"SYS$OBJ\" WHERE OWNER = ? AND NAME = ? "
                     "AND SUBNAME IS NULL AND NAMESPACE = ?"));
    find.bind(1, owner).bind(2, name).bind(3, static_cast<qint64>(ns));
    if (!find.step())
        return std::nullopt;
    return Object{find.integer(0), find.text(1), find.text(2), find.text(3), find.text(4)};
}

qint64 AddObject(SampleSession& session, const QString& owner, const QString& name, const QString& type,
                 int ns, const QString& status)
{
    sqlite3* db = session.connection();
    if (FindInNamespace(db, owner, name, ns))
        throw OraError(955, QStringLiteral("name is already used by an existing object"));
    const qint64 id = session.database().nextObjectId(db);
    const QString now = Now(session);
    Sql add(
        db,
        QStringLiteral(
            "INSERT INTO \"SYS$OBJ\"(OBJ_ID, OWNER, NAME, TYPE, NAMESPACE, CREATED, LAST_DDL_TIME, STATUS) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    add.bind(1, id)
        .bind(2, owner)
        .bind(3, name)
        .bind(4, type)
        .bind(5, static_cast<qint64>(ns))
        .bind(6, now)
        .bind(7, now);
    add.bind(8, status).run();
    return id;
}

namespace {

// The column declarations of a CREATE TABLE text as this interpreter and SQLite's ALTER TABLE
// write them: "NAME" TYPE[ COLLATE RTRIM][ NOT NULL], separated by commas outside quotes.
QStringList columnDeclarations(const QString& body)
{
    QStringList out;
    QString current;
    bool quoted = false;
    bool literal = false;
    int depth = 0; // a generated column's expression has commas of its own
    for (const QChar ch : body) {
        if (ch == QLatin1Char('"') && !literal)
            quoted = !quoted;
        else if (ch == QLatin1Char('\'') && !quoted)
            literal = !literal;
        else if (!quoted && !literal && ch == QLatin1Char('('))
            ++depth;
        else if (!quoted && !literal && ch == QLatin1Char(')'))
            --depth;
        if (ch == QLatin1Char(',') && !quoted && !literal && depth == 0) {
            out << current.trimmed();
            current.clear();
        } else {
            current += ch;
        }
    }
    out << current.trimmed();
    return out;
}

} // namespace

void RedeclareSqliteColumn(sqlite3* db, qint64 tableId, const QString& column,
                           const std::optional<QString>& type, std::optional<bool> notNull)
{
    const QString table = QStringLiteral("O%1").arg(tableId);
    QString sql;
    {
        Sql find(db, QStringLiteral("SELECT SQL FROM sqlite_master WHERE TYPE = 'table' AND NAME = ?"));
        find.bind(1, table);
        if (!find.step())
            return;
        sql = find.text(0);
    }
    const int open = sql.indexOf(QLatin1Char('('));
    const int close = sql.lastIndexOf(QLatin1Char(')'));
    QStringList declarations = columnDeclarations(sql.mid(open + 1, close - open - 1));
    const QString name = SqliteQuote(column);
    const QString notNullWords = QStringLiteral(" NOT NULL");
    for (QString& d : declarations) {
        if (!d.startsWith(name + QLatin1Char(' ')))
            continue;
        QString rest = d.mid(name.size()).trimmed();
        const bool wasNotNull = rest.endsWith(notNullWords);
        if (wasNotNull)
            rest.chop(notNullWords.size());
        d = name + QLatin1Char(' ') + type.value_or(rest.trimmed()) +
            (notNull.value_or(wasNotNull) ? notNullWords : QString());
    }
    const QString changed = sql.left(open + 1) + declarations.join(QStringLiteral(", ")) + sql.mid(close);
    if (changed == sql)
        return;
    // SQLite's own way of changing a declaration that leaves the stored rows valid: the
    // schema text is rewritten and its version moved, so that every connection reads it again.
    qint64 version = 0;
    {
        Sql read(db, QStringLiteral("PRAGMA schema_version"));
        read.step();
        version = read.integer(0);
    }
    ExecSqlite(db, QStringLiteral("PRAGMA writable_schema = ON"));
    try {
        Sql update(db, QStringLiteral("UPDATE sqlite_master SET SQL = ? WHERE TYPE = 'table' AND NAME = ?"));
        update.bind(1, changed).bind(2, table).run();
    } catch (...) {
        ExecSqlite(db, QStringLiteral("PRAGMA writable_schema = OFF"));
        throw;
    }
    ExecSqlite(db, QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
    ExecSqlite(db, QStringLiteral("PRAGMA writable_schema = OFF"));
}

void CheckColumnDefault(SampleSession& session, const QString& defaultText, int pos)
{
    if (defaultText.isEmpty() || ServerAtLeast(session, "12.1"))
        return;
    if (NamesSequenceValue(*ParseExpression(defaultText)))
        throw OraError(2287, QStringLiteral("sequence number not allowed here"), pos);
}

std::vector<qint64> SelectIds(sqlite3* db, const QString& sql, qint64 key)
{
    std::vector<qint64> ids;
    Sql find(db, sql);
    find.bind(1, key);
    while (find.step())
        ids.push_back(find.integer(0));
    return ids;
}

QString Now(SampleSession& session)
{
    return CanonicalDate(session.context().statementTime);
}

void CheckSchemaRights(SampleSession& session, const QString& owner, int pos, const QString& anyPrivilege)
{
    const SessionContext& ctx = session.context();
    if (owner == ctx.userName || ctx.isDba)
        return;
    if (anyPrivilege.isEmpty() || !HasSystemPrivilege(session, anyPrivilege))
        throw OraError(1031, QStringLiteral("insufficient privileges"), pos);
}

bool HasSystemPrivilege(SampleSession& session, const QString& privilege)
{
    const SessionContext& ctx = session.context();
    if (ctx.isDba || ctx.sysdba)
        return true;
    Sql held(session.connection(),
             EnabledRolesCte(ctx, QStringLiteral("?1")) +
                 QStringLiteral("SELECT 1 FROM \"SYS$SYSPRIV\" WHERE PRIVILEGE = ?2 AND GRANTEE IN (SELECT N "
                                "FROM \"$R\") UNION ALL SELECT 1 FROM \"$R\" WHERE N = 'DBA'"));
    held.bind(1, ctx.userName).bind(2, privilege);
    return held.step();
}

void RequireSystemPrivilege(SampleSession& session, const QStringList& privileges, int pos)
{
    for (const QString& privilege : privileges)
        if (HasSystemPrivilege(session, privilege))
            return;
    throw OraError(1031, QStringLiteral("insufficient privileges"), pos);
}

QString CreationSchema(SampleSession& session, const QString& schema, const QString& kind, int pos)
{
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    if (!session.database().userExists(owner))
        throw OraError(1918, QStringLiteral("user '%1' does not exist").arg(owner), pos);
    QStringList privileges{QStringLiteral("CREATE ANY ") + kind};
    if (owner == session.context().userName)
        privileges.prepend(QStringLiteral("CREATE ") + kind);
    RequireSystemPrivilege(session, privileges, pos);
    return owner;
}

bool ServerAtLeast(SampleSession& session, const char* since)
{
    return VersionAtLeast(session.database().knobs().version, QString::fromLatin1(since));
}

void CheckNameLength(SampleSession& session, const QString& name, int pos)
{
    const int limit = ServerAtLeast(session, "12.2") ? 128 : 30;
    if (name.toUtf8().size() > limit)
        throw OraError(972, QStringLiteral("identifier is too long"), pos);
}

bool CompileQuery(SampleSession& session, const QString& owner, const QString& query)
{
    SessionContext context = session.context();
    context.schema = owner;
    try {
        Translate(query, session.database(), context);
        return true;
    } catch (const EDatabaseError&) {
        session.noteCompilationErrors();
        return false;
    }
}

void SetCompiledStatus(SampleSession& session, sqlite3* db, qint64 objectId, bool valid)
{
    Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET STATUS = ?, LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
    touch.bind(1, valid ? QStringLiteral("VALID") : QStringLiteral("INVALID")).bind(2, Now(session));
    touch.bind(3, objectId).run();
}

QStringList ColumnNames(sqlite3* db, qint64 objectId)
{
    Sql find(db, QStringLiteral("SELECT NAME FROM \"SYS$COL\" WHERE OBJ_ID = ? ORDER BY COL_ID"));
    find.bind(1, objectId);
    QStringList out;
    while (find.step())
        out << find.text(0);
    return out;
}

qint64 ParseSize(Cursor& c)
{
    qint64 value = c.integer().toLongLong();
    static const std::pair<const char*, qint64> units[] = {
        {"K", 1024}, {"M", 1024 * 1024}, {"G", 1024LL * 1024 * 1024}, {"T", 1024LL * 1024 * 1024 * 1024}};
    for (const auto& [unit, factor] : units)
        if (c.accept(unit))
            value *= factor;
    return value;
}

QString RecycleBinName(SampleDatabase& database)
{
    const QByteArray bytes = database.randomBytes(16);
    return QStringLiteral("BIN$") + QString::fromLatin1(bytes.toBase64()) + QStringLiteral("$0");
}

namespace {

QString firstWord(const QString& sql)
{
    static const QRegularExpression word(QStringLiteral(R"(^\s*(?:/\*.*?\*/\s*|--[^\n]*\n\s*)*([A-Za-z]+))"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const auto m = word.match(sql);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

} // namespace

void StorePhysicalValues(sqlite3* db, const QString& table, qint64 objectId, const PhysicalValues& values)
{
    if (values.empty())
        return;
    Sql row(db, QStringLiteral("INSERT OR IGNORE INTO \"%1\"(OBJ_ID) VALUES(?)").arg(table));
    row.bind(1, objectId).run();
    for (const auto& [column, value] : values) {
        Sql update(db, QStringLiteral("UPDATE \"%1\" SET %2 = ? WHERE OBJ_ID = ?").arg(table, column));
        value.typeId() == QMetaType::QString ? update.bind(1, value.toString())
                                             : update.bind(1, value.toLongLong());
        update.bind(2, objectId).run();
    }
}

} // namespace ddl

bool IsInterpretedDdl(const QString& sql)
{
    static const QStringList words = {
        QStringLiteral("CREATE"),   QStringLiteral("DROP"),    QStringLiteral("ALTER"),
        QStringLiteral("COMMENT"),  QStringLiteral("GRANT"),   QStringLiteral("REVOKE"),
        QStringLiteral("RENAME"),   QStringLiteral("ANALYZE"), QStringLiteral("PURGE"),
        QStringLiteral("TRUNCATE"), QStringLiteral("AUDIT"),   QStringLiteral("NOAUDIT"),
        QStringLiteral("FLASHBACK")};
    const QString first = ddl::firstWord(sql);
    if (first == QLatin1String("BEGIN"))
        return ddl::IsRefreshBlock(sql);
    if (!words.contains(first))
        return false;
    // ALTER SESSION and ALTER SYSTEM belong to the session, not to the dictionary; of ALTER
    // DATABASE only the files' clauses do.
    if (first == QLatin1String("ALTER")) {
        static const QRegularExpression session(
            QStringLiteral(R"(^\s*ALTER\s+(SESSION|SYSTEM|DATABASE(?!(\s+\w+)?\s+(DATAFILE|TEMPFILE)\b))\b)"),
            QRegularExpression::CaseInsensitiveOption);
        return !session.match(sql).hasMatch();
    }
    return true;
}

void ExecuteInterpretedDdl(SampleSession& session, const QString& sql)
{
    using namespace ddl;
    if (IsRefreshBlock(sql))
        return RunRefreshBlock(session, sql);
    if (instance::IsPluggableDdl(sql))
        return instance::ExecutePluggableDdl(session, sql);
    Cursor c(sql);
    const Token first = c.take();
    if (first.is("CREATE")) {
        const bool orReplace = c.at("OR") && c.at("REPLACE", 1);
        if (orReplace) {
            c.take();
            c.take();
        }
        bool force = false;
        if (c.accept("FORCE"))
            force = true;
        else
            c.accept("NOFORCE");
        if (c.accept("TABLE"))
            return CreateTable(session, c, false);
        if (c.at("GLOBAL") && c.at("TEMPORARY", 1) && c.at("TABLE", 2)) {
            c.take();
            c.take();
            c.take();
            return CreateTable(session, c, true);
        }
        if (c.at("MATERIALIZED") && c.at("VIEW", 1)) {
            c.take();
            c.take();
            if (c.accept("LOG"))
                return CreateMaterializedViewLog(session, c);
            return CreateMaterializedView(session, c);
        }
        if (c.accept("VIEW"))
            return CreateView(session, c, orReplace, force);
        if (c.at("UNIQUE") || c.at("BITMAP") || c.at("INDEX")) {
            const bool unique = c.accept("UNIQUE");
            const bool bitmap = !unique && c.accept("BITMAP");
            c.expect("INDEX");
            return CreateIndex(session, c, unique, bitmap);
        }
        if (c.accept("SEQUENCE"))
            return CreateSequence(session, c);
        const bool isPublic = c.accept("PUBLIC");
        if (c.at("ROLLBACK") && c.at("SEGMENT", 1))
            return CreateRollbackSegment(session, c, isPublic);
        if (c.accept("SYNONYM"))
            return CreateSynonym(session, c, orReplace, isPublic);
        if (c.at("DATABASE") && c.at("LINK", 1)) {
            c.take();
            c.take();
            return CreateDatabaseLink(session, c, isPublic);
        }
        if (!isPublic && c.accept("USER"))
            return CreateUser(session, c);
        if (!isPublic && c.accept("ROLE"))
            return CreateRole(session, c);
        if (!isPublic && c.accept("PROFILE"))
            return CreateProfile(session, c, false);
        if (!isPublic && (c.at("TABLESPACE") ||
                          ((c.at("BIGFILE") || c.at("SMALLFILE") || c.at("TEMPORARY") || c.at("UNDO")) &&
                           (c.at("TABLESPACE", 1) || c.at("TABLESPACE", 2)))))
            return CreateTablespace(session, c);
        if (!isPublic && c.accept("DIRECTORY"))
            return CreateDirectory(session, c, orReplace);
        if (!isPublic && c.accept("CLUSTER"))
            return CreateCluster(session, c);
        if (!isPublic &&
            (c.at("LIBRARY") || (c.at("LIBRARY", 1) && (c.at("EDITIONABLE") || c.at("NONEDITIONABLE"))))) {
            if (!c.accept("LIBRARY")) {
                c.take();
                c.take();
            }
            return CreateLibrary(session, c, orReplace);
        }
        QString what = QStringLiteral("CREATE");
        if (c.peek().kind == TokenKind::Ident)
            what += QLatin1Char(' ') + c.peek().text;
        // A kind the interpreter does not take still needs its privilege first, as on the
        // server.
        static const QHash<QString, QString> privileges = {
            {QStringLiteral("PROCEDURE"), QStringLiteral("PROCEDURE")},
            {QStringLiteral("FUNCTION"), QStringLiteral("PROCEDURE")},
            {QStringLiteral("PACKAGE"), QStringLiteral("PROCEDURE")},
            {QStringLiteral("TRIGGER"), QStringLiteral("TRIGGER")},
            {QStringLiteral("TYPE"), QStringLiteral("TYPE")},
            {QStringLiteral("MATERIALIZED"), QStringLiteral("MATERIALIZED VIEW")},
            {QStringLiteral("CLUSTER"), QStringLiteral("CLUSTER")},
        };
        const auto kind = privileges.constFind(c.peek().text);
        if (!isPublic && c.peek().kind == TokenKind::Ident && kind != privileges.constEnd()) {
            c.take();
            if (kind.key() == QLatin1String("MATERIALIZED"))
                c.accept("VIEW");
            c.accept("BODY");
            if (!c.at("LOG")) {
                const int namePos = c.pos();
                const auto [schema, name] = c.qualified(903);
                Q_UNUSED(name);
                CreationSchema(session, schema, kind.value(), namePos);
            }
            throw Unimplemented(what, first.pos + 1);
        }
        throw Unimplemented(what, first.pos + 1);
    }
    if (first.is("DROP"))
        return Drop(session, c);
    if (first.is("COMMENT"))
        return Comment(session, c);
    if (first.is("GRANT"))
        return Grant(session, c);
    if (first.is("REVOKE"))
        return Revoke(session, c);
    if (first.is("RENAME"))
        return Rename(session, c);
    if (first.is("PURGE"))
        return Purge(session, c);
    if (first.is("FLASHBACK"))
        return Flashback(session, c);
    if (first.is("TRUNCATE")) {
        if (c.accept("TABLE"))
            return Truncate(session, c);
        throw Unimplemented(QStringLiteral("TRUNCATE ") + c.peek().text, first.pos + 1);
    }
    if (first.is("ANALYZE"))
        return Analyze(session, c);
    if (first.is("AUDIT") || first.is("NOAUDIT"))
        return Audit(session, c);
    if (first.is("ALTER")) {
        if (c.accept("TABLE"))
            return AlterTable(session, c);
        if (c.accept("INDEX"))
            return AlterIndex(session, c);
        if (c.at("MATERIALIZED") && c.at("VIEW", 1) && c.at("LOG", 2)) {
            c.take();
            c.take();
            c.take();
            return AlterMaterializedViewLog(session, c);
        }
        if (c.at("MATERIALIZED") && c.at("VIEW", 1) && !c.at("COMPILE", 3) && !c.at("COMPILE", 5)) {
            c.take();
            c.take();
            return AlterMaterializedView(session, c);
        }
        if (c.accept("CLUSTER"))
            return AlterCluster(session, c);
        if (c.accept("USER"))
            return AlterUser(session, c);
        if (c.accept("ROLE"))
            return AlterRole(session, c);
        if (c.accept("PROFILE"))
            return CreateProfile(session, c, true);
        if (c.accept("TABLESPACE"))
            return AlterTablespace(session, c);
        if (c.accept("DATABASE"))
            return AlterDatabaseFile(session, c);
        if (c.accept("ROLLBACK"))
            return AlterRollbackSegment(session, c);
        if (c.accept("SEQUENCE"))
            return AlterSequence(session, c);
        if (c.at("TRIGGER") && !c.at("COMPILE", 2) && !c.at("COMPILE", 4)) {
            c.take();
            return AlterTrigger(session, c);
        }
        return AlterCompile(session, c);
    }
    throw Unimplemented(first.text, first.pos + 1);
}

} // namespace sample
