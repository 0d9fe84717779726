#include "platform/db/sample/instance/samplealtersystem.h"

#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/samplesql.h"

#include <QRegularExpression>

namespace sample {

namespace {

struct SessionId
{
    int sid = 0;
    int serial = 0;
};

// ALTER SYSTEM KILL SESSION 'sid,serial#[,@instance]' [IMMEDIATE | NOREPLY] and
// ALTER SYSTEM DISCONNECT SESSION 'sid,serial#' {POST_TRANSACTION | IMMEDIATE}.
SessionId parse(const QString& sql)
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

void checkRight(SampleSession& session)
{
    if (!session.context().isDba || session.database().knobs().rds)
        throw OraError(1031, QStringLiteral("insufficient privileges"));
}

} // namespace

bool IsInstanceAlterSystem(const QString& sql)
{
    static const QRegularExpression words(
        QStringLiteral(R"(^\s*(?:/\*.*?\*/\s*|--[^\n]*\n\s*)*ALTER\s+SYSTEM\s+(?:KILL|DISCONNECT)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return words.match(sql).hasMatch();
}

void CheckInstanceAlterSystem(SampleSession& session, const QString& sql)
{
    parse(sql);
    checkRight(session);
}

void ExecuteInstanceAlterSystem(SampleSession& session, const QString& sql)
{
    const SessionId id = parse(sql);
    checkRight(session);
    if (id.sid == session.context().sid && id.serial == session.context().serial)
        throw OraError(27, QStringLiteral("cannot kill current session"));
    instance::SessionSlot* target = session.database().registry().liveSlot(id.sid, id.serial);
    if (!target)
        throw OraError(30, QStringLiteral("User session ID does not exist."));
    // The target learns of it at its next call (in whichever process it runs), rolls its
    // transaction back and fails with ORA-00028.
    target->killed.store(1, std::memory_order_relaxed);
}

} // namespace sample
