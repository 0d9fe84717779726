#include "platform/db/sample/instance/samplealtersystem.h"

#include "platform/db/sample/dictionary/sampleparameters.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/instance/sampleredologs.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/samplesql.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace sample {

namespace {

struct SessionId
{
    int sid = 0;
    int serial = 0;
};

// ALTER SYSTEM KILL SESSION 'sid,serial#[,@instance]' [IMMEDIATE | NOREPLY] and
// ALTER SYSTEM DISCONNECT SESSION 'sid,serial#' {POST_TRANSACTION | IMMEDIATE}.
SessionId parseSessionId(const QString& sql)
{
    const std::vector<Token> tokens = Tokenize(sql);
    size_t i = 2; // after ALTER SYSTEM
    const auto at = [&](size_t k) -> const Token& { return tokens[std::min(k, tokens.size() - 1)]; };
    const bool disconnect = at(i).is("DISCONNECT");
    ++i;
    if (!at(i).is("SESSION"))
        throw OraError(905, QStringLiteral("missing keyword"), at(i).pos + 1);
    ++i;
    const Token& id = at(i);
    if (id.kind != TokenKind::String)
        throw OraError(26, QStringLiteral("missing or invalid session ID"), id.pos + 1);
    static const QRegularExpression form(QStringLiteral(R"(^\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*@\d+\s*)?$)"));
    const auto m = form.match(id.text);
    if (!m.hasMatch())
        throw OraError(26, QStringLiteral("missing or invalid session ID"), id.pos + 1);
    ++i;
    bool option = false;
    if (disconnect) {
        if (!at(i).is("POST_TRANSACTION") && !at(i).is("IMMEDIATE"))
            throw OraError(905, QStringLiteral("missing keyword"), at(i).pos + 1);
        ++i;
        option = true;
    }
    while (at(i).is("IMMEDIATE") || at(i).is("NOREPLY") || (!option && at(i).is("POST_TRANSACTION")))
        ++i;
    if (at(i).kind != TokenKind::End)
        throw OraError(933, QStringLiteral("SQL command not properly ended"), at(i).pos + 1);
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

void checkRight(SampleSession& session, bool refusedOnRds = true)
{
    if (!session.context().isDba || (refusedOnRds && session.database().knobs().rds))
        throw OraError(1031, QStringLiteral("insufficient privileges"));
}

void killSession(SampleSession& session, int sid, int serial)
{
    if (sid == session.context().sid && serial == session.context().serial)
        throw OraError(27, QStringLiteral("cannot kill current session"));
    instance::SessionSlot* target = session.database().registry().liveSlot(sid, serial);
    if (!target)
        throw OraError(30, QStringLiteral("User session ID does not exist."));
    // The target's process rolls its transaction back at once (a running call first stops);
    // its next call fails with ORA-00028.
    session.database().registry().requestKill(target);
}

// ALTER SYSTEM SET name = value [, value ...] [COMMENT = 'text'] [DEFERRED] [SCOPE = MEMORY |
// SPFILE | BOTH] [SID = 'sid'] and ALTER SYSTEM RESET name [SCOPE = ...] [SID = 'sid'].
struct ParameterChange
{
    bool reset = false;
    QString name;
    QString value;   // as V$PARAMETER.VALUE shows it (sizes in bytes)
    QString display; // as written
    QString comment;
    bool deferred = false;
    bool memory = true;
    bool spfile = true;
};

ParameterChange parseChange(SampleSession& session, const QString& sql)
{
    const std::vector<Token> tokens = Tokenize(sql);
    size_t i = 2;
    const auto at = [&](size_t k) -> const Token& { return tokens[std::min(k, tokens.size() - 1)]; };
    const auto missing = [&] { return OraError(905, QStringLiteral("missing keyword"), at(i).pos + 1); };
    ParameterChange c;
    c.reset = at(i).is("RESET");
    ++i;
    if (at(i).kind != TokenKind::Ident && at(i).kind != TokenKind::QuotedIdent)
        throw OraError(2065, QStringLiteral("illegal option for ALTER SYSTEM"), at(i).pos + 1);
    c.name = at(i).text.toLower();
    const int namePos = at(i).pos + 1;
    ++i;
    const std::optional<dictionary::SystemParameter> parameter =
        dictionary::FindSystemParameter(c.name, session.database().knobs().version);
    if (!parameter)
        throw OraError(2065, QStringLiteral("illegal option for ALTER SYSTEM"), namePos);
    if (!c.reset) {
        if (!at(i).is("="))
            throw missing();
        ++i;
        QStringList values, shown;
        do {
            const Token& v = at(i);
            QString value, display;
            if (v.kind == TokenKind::Number) {
                qint64 n = v.text.toLongLong();
                display = v.text;
                ++i;
                const Token& unit = at(i);
                if (unit.kind == TokenKind::Ident && !unit.spaceBefore &&
                    (unit.text == QLatin1String("K") || unit.text == QLatin1String("M") ||
                     unit.text == QLatin1String("G"))) {
                    n *= unit.text == QLatin1String("K")   ? 1024LL
                         : unit.text == QLatin1String("M") ? 1024LL * 1024
                                                           : 1024LL * 1024 * 1024;
                    display += unit.text;
                    ++i;
                }
                value = QString::number(n);
            } else if (v.kind == TokenKind::String || v.kind == TokenKind::Ident ||
                       v.kind == TokenKind::QuotedIdent) {
                value = display = v.text;
                ++i;
            } else {
                throw OraError(2065, QStringLiteral("illegal option for ALTER SYSTEM"), v.pos + 1);
            }
            if ((parameter->type == 3 || parameter->type == 6) && v.kind != TokenKind::Number)
                throw OraError(2017, QStringLiteral("integer value required"), v.pos + 1);
            if (parameter->type == 1) {
                value = display = value.toUpper();
                if (value != QLatin1String("TRUE") && value != QLatin1String("FALSE"))
                    throw OraError(
                        96,
                        QStringLiteral("invalid value %1 for parameter %2, must be from among TRUE, FALSE")
                            .arg(v.text, c.name));
            }
            values << value;
            shown << display;
        } while (at(i).is(",") && ++i);
        c.value = values.join(QStringLiteral(", "));
        c.display = shown.join(QStringLiteral(", "));
    }
    QString scope = QStringLiteral("BOTH");
    for (;;) {
        if (!c.reset && at(i).is("COMMENT")) {
            ++i;
            if (!at(i).is("="))
                throw missing();
            ++i;
            if (at(i).kind != TokenKind::String)
                throw missing();
            c.comment = at(i++).text;
        } else if (!c.reset && at(i).is("DEFERRED")) {
            c.deferred = true;
            ++i;
        } else if (at(i).is("SCOPE")) {
            ++i;
            if (!at(i).is("="))
                throw missing();
            ++i;
            if (!at(i).is("MEMORY") && !at(i).is("SPFILE") && !at(i).is("BOTH"))
                throw missing();
            scope = at(i++).text;
        } else if (at(i).is("SID")) {
            ++i;
            if (!at(i).is("="))
                throw missing();
            ++i;
            if (at(i).kind != TokenKind::String)
                throw missing();
            ++i;
        } else {
            break;
        }
    }
    if (at(i).kind != TokenKind::End)
        throw OraError(933, QStringLiteral("SQL command not properly ended"), at(i).pos + 1);
    c.memory = scope != QLatin1String("SPFILE");
    c.spfile = scope != QLatin1String("MEMORY");
    if (c.memory && !c.reset) {
        if (parameter->modifiable == QLatin1String("FALSE"))
            throw OraError(2095, QStringLiteral("specified initialization parameter cannot be modified"));
        if (parameter->modifiable == QLatin1String("DEFERRED") && !c.deferred)
            throw OraError(2096,
                           QStringLiteral("specified initialization parameter is not modifiable with this "
                                          "option"));
    }
    return c;
}

void writeConfig(sqlite3* db, const QString& name, const QString& value)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toUtf8();
    if (value.isNull()) {
        sqlite3_prepare_v2(db, "DELETE FROM \"SYS$CONFIG\" WHERE NAME = ?", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    } else {
        sqlite3_prepare_v2(
            db,
            "INSERT INTO \"SYS$CONFIG\"(NAME, VALUE) VALUES(?, ?) ON CONFLICT(NAME) DO UPDATE SET "
            "VALUE = excluded.VALUE",
            -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, v.constData(), v.size(), SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw SqliteError(db, QStringLiteral("sample parameter"));
}

void changeParameter(SampleSession& session, const ParameterChange& c)
{
    // Kept in the catalog, where every session and process reads it (pending work is
    // committed first, as DDL does).
    session.beginDdl();
    try {
        sqlite3* db = session.connection();
        if (c.memory) {
            writeConfig(db, QStringLiteral("PARAMETER:") + c.name,
                        c.reset ? QString() : QLatin1Char('=') + c.value);
            writeConfig(db, QStringLiteral("PARAMETER_DISPLAY:") + c.name,
                        c.reset ? QString() : QLatin1Char('=') + c.display);
        }
        if (c.spfile) {
            writeConfig(db, QStringLiteral("SPPARAMETER:") + c.name,
                        c.reset ? QStringLiteral("-") : QLatin1Char('=') + c.display);
            writeConfig(db, QStringLiteral("SPPARAMETER_COMMENT:") + c.name,
                        c.comment.isEmpty() ? QString() : c.comment);
        }
    } catch (...) {
        session.endDdl(false);
        throw;
    }
    session.endDdl(true);
    // sql_trace reaches every session at its next call.
    if (c.memory && c.name == QLatin1String("sql_trace"))
        session.database().registry().setSystemSqlTrace(!c.reset && c.value == QLatin1String("TRUE"));
}

bool isParameterChange(const QString& sql)
{
    static const QRegularExpression words(
        QStringLiteral(R"(^\s*(?:/\*.*?\*/\s*|--[^\n]*\n\s*)*ALTER\s+SYSTEM\s+(?:SET|RESET)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return words.match(sql).hasMatch();
}

} // namespace

bool IsInstanceAlterSystem(const QString& sql)
{
    static const QRegularExpression words(
        QStringLiteral(R"(^\s*(?:/\*.*?\*/\s*|--[^\n]*\n\s*)*ALTER\s+SYSTEM\s+(?:KILL|DISCONNECT)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return words.match(sql).hasMatch() || isParameterChange(sql) || IsRedoLogStatement(sql);
}

void CheckInstanceAlterSystem(SampleSession& session, const QString& sql)
{
    if (isParameterChange(sql)) {
        parseChange(session, sql);
        checkRight(session, false);
        return;
    }
    if (IsRedoLogStatement(sql))
        CheckRedoLogStatement(sql);
    else
        parseSessionId(sql);
    checkRight(session);
}

void ExecuteInstanceAlterSystem(SampleSession& session, const QString& sql)
{
    if (isParameterChange(sql)) {
        const ParameterChange change = parseChange(session, sql);
        checkRight(session, false);
        return changeParameter(session, change);
    }
    if (IsRedoLogStatement(sql)) {
        CheckRedoLogStatement(sql);
        checkRight(session);
        return ExecuteRedoLogStatement(session, sql);
    }
    const SessionId id = parseSessionId(sql);
    checkRight(session);
    killSession(session, id.sid, id.serial);
}

void KillSessionOnManagedInstance(SampleSession& session, int sid, int serial)
{
    checkRight(session, false);
    killSession(session, sid, serial);
}

} // namespace sample
