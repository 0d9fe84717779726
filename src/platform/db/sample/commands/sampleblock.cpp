#include "platform/db/sample/commands/sampleblock.h"

#include "platform/db/sample/program/sampleplsqltext.h"
#include "platform/db/sample/samplecursor.h"
#include "platform/db/sample/sampleerrors.h"

namespace sample {

namespace {

// One call of the block: DBMS_OUTPUT.<name>(arguments as written) or NULL.
struct Call
{
    QString name;
    QStringList arguments; // SQL text of each argument
    int pos = 0;
};

EDatabaseError notRunnable(int pos)
{
    return Unimplemented(QStringLiteral("PL/SQL block other than DBMS_OUTPUT calls"), pos + 1);
}

std::vector<Call> parseBlock(const QString& sql)
{
    const std::vector<Token> tokens = Tokenize(LexablePlsql(sql));
    size_t i = 0;
    auto peek = [&](size_t k = 0) -> const Token& { return tokens[std::min(i + k, tokens.size() - 1)]; };
    auto expect = [&](const char* word) {
        if (!peek().is(word))
            throw OraError(
                6550, QStringLiteral("line 1, column %1:\nPLS-00103: Encountered the symbol \"%2\"")
                          .arg(peek().pos + 1)
                          .arg(peek().kind == TokenKind::End ? QStringLiteral("end-of-file") : peek().raw));
        ++i;
    };
    if (peek().is("DECLARE")) {
        if (!peek(1).is("BEGIN"))
            throw notRunnable(peek(1).pos);
        ++i;
    }
    expect("BEGIN");
    std::vector<Call> calls;
    while (!peek().is("END")) {
        if (peek().kind == TokenKind::End)
            expect("END");
        Call call;
        call.pos = peek().pos;
        if (peek().is("NULL")) {
            ++i;
        } else if (peek().is("DBMS_OUTPUT") && peek(1).is(".") && peek(2).kind == TokenKind::Ident) {
            call.name = peek(2).text;
            i += 3;
            if (peek().is("(")) {
                ++i;
                int depth = 0;
                int start = peek().pos;
                for (;;) {
                    const Token& t = peek();
                    if (t.kind == TokenKind::End)
                        expect(")");
                    if (t.is("("))
                        ++depth;
                    if ((t.is(",") || t.is(")")) && depth == 0) {
                        call.arguments << sql.mid(start, t.pos - start).trimmed();
                        ++i;
                        if (t.is(")"))
                            break;
                        start = peek().pos;
                        continue;
                    }
                    if (t.is(")"))
                        --depth;
                    ++i;
                }
            }
        } else {
            throw notRunnable(peek().pos);
        }
        expect("/"); // the statement's ";"
        calls.push_back(call);
    }
    ++i;
    if (peek().kind == TokenKind::Ident)
        ++i; // END label
    expect("/");
    if (peek().kind != TokenKind::End)
        throw OraError(6550, QStringLiteral("line 1, column %1:\nPLS-00103: Encountered the symbol \"%2\"")
                                 .arg(peek().pos + 1)
                                 .arg(peek().raw));
    return calls;
}

// The text of an argument as PUT_LINE prints it: TO_CHAR of the expression, run as a query
// with the block's binds.
QVariant evaluate(SampleSession& session, const QString& expression,
                  const std::vector<qzdb::BindVariable>& binds, int row)
{
    const QString sql = QStringLiteral("SELECT TO_CHAR(%1) FROM DUAL").arg(expression);
    const auto translation = session.translate(sql);
    SampleSession::Result result;
    session.execute(sql, *translation, binds, row, result);
    return result.rows.empty() ? QVariant() : result.rows.front().front();
}

QString bindName(const QString& argument, int pos)
{
    if (!argument.startsWith(QLatin1Char(':')))
        throw OraError(6550,
                       QStringLiteral("line 1, column %1:\nPLS-00363: expression '%2' cannot be used as an "
                                      "assignment target")
                           .arg(pos + 1)
                           .arg(argument));
    return argument.mid(1).trimmed().toUpper();
}

void wrongArguments(const Call& call)
{
    throw OraError(6550,
                   QStringLiteral("line 1, column %1:\nPLS-00306: wrong number or types of arguments in "
                                  "call to '%2'")
                       .arg(call.pos + 1)
                       .arg(call.name));
}

} // namespace

bool IsAnonymousBlock(const QString& sql)
{
    const QString start = sql.trimmed().left(8).toUpper();
    return start.startsWith(QLatin1String("BEGIN")) || start.startsWith(QLatin1String("DECLARE"));
}

void CheckAnonymousBlock(const QString& sql)
{
    parseBlock(sql);
}

void RunAnonymousBlock(SampleSession& session, const QString& sql,
                       const std::vector<qzdb::BindVariable>& binds, int row, SampleSession::Result& result)
{
    SessionCommandState::Output& out = session.commandState().output;
    auto addLine = [&](const QString& line) {
        if (!out.enabled)
            return;
        const qint64 bytes = line.toUtf8().size();
        if (out.limit > 0 && out.used + bytes > out.limit)
            throw OraError(20000,
                           QStringLiteral("ORU-10027: buffer overflow, limit of %1 bytes").arg(out.limit));
        out.used += bytes;
        out.lines << line;
    };
    for (const Call& call : parseBlock(sql)) {
        const QString& name = call.name;
        if (name.isEmpty())
            continue; // NULL;
        if (name == QLatin1String("ENABLE")) {
            if (call.arguments.size() > 1)
                wrongArguments(call);
            out.enabled = true;
            if (!call.arguments.isEmpty()) {
                const QVariant size = evaluate(session, call.arguments[0], binds, row);
                // NULL is unlimited; Oracle keeps the size between 2,000 and 1,000,000 bytes.
                out.limit = size.isNull() ? 0 : std::clamp<qint64>(size.toLongLong(), 2000, 1000000);
            }
        } else if (name == QLatin1String("DISABLE")) {
            out = SessionCommandState::Output();
        } else if (name == QLatin1String("PUT_LINE") || name == QLatin1String("PUT")) {
            if (call.arguments.size() != 1)
                wrongArguments(call);
            const QString text = evaluate(session, call.arguments[0], binds, row).toString();
            if (!out.enabled)
                continue;
            if (name == QLatin1String("PUT")) {
                out.partial += text;
                continue;
            }
            addLine(out.partial + text);
            out.partial.clear();
        } else if (name == QLatin1String("NEW_LINE")) {
            addLine(out.partial);
            out.partial.clear();
        } else if (name == QLatin1String("GET_LINE")) {
            if (call.arguments.size() != 2)
                wrongArguments(call);
            const QString line = bindName(call.arguments[0], call.pos);
            const QString status = bindName(call.arguments[1], call.pos);
            if (out.lines.isEmpty()) {
                result.outValues.emplace_back(line, QVariant());
                result.outValues.emplace_back(status, QVariant(qint64(1)));
            } else {
                const QString text = out.lines.takeFirst();
                out.used -= text.toUtf8().size();
                result.outValues.emplace_back(line, text.isEmpty() ? QVariant() : QVariant(text));
                result.outValues.emplace_back(status, QVariant(qint64(0)));
            }
        } else {
            throw Unimplemented(QStringLiteral("DBMS_OUTPUT.") + name, call.pos + 1);
        }
    }
}

} // namespace sample
