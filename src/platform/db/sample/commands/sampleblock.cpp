#include "platform/db/sample/commands/sampleblock.h"

#include "platform/db/sample/commands/samplecursorloopblock.h"
#include "platform/db/sample/commands/samplelobblock.h"
#include "platform/db/sample/ddl/sampleddlsupport.h"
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

QString lineAndColumn(const QString& sql, int pos)
{
    const int line = static_cast<int>(sql.left(pos).count(QLatin1Char('\n'))) + 1;
    const int lineStart = pos > 0 ? static_cast<int>(sql.lastIndexOf(QLatin1Char('\n'), pos - 1)) + 1 : 0;
    return QStringLiteral("line %1, column %2:\n").arg(line).arg(pos - lineStart + 1);
}

// A compile error of the block as Oracle sends it: "ORA-06550: line L, column C:" and the
// PLS message, then "PL/SQL: Statement ignored" at the statement it drops (when given).
EDatabaseError plsqlError(const QString& sql, int pos, const QString& message, int statementPos = -1)
{
    QString text = lineAndColumn(sql, pos) + message;
    if (statementPos >= 0)
        text += QStringLiteral("\nORA-06550: ") + lineAndColumn(sql, statementPos) +
                QStringLiteral("PL/SQL: Statement ignored");
    return OraError(6550, text);
}

// Packages of Oracle's that the sample database does not have (DBMS_DEBUG until its stage,
// RDSADMIN outside an RDS instance): a call names an undeclared identifier.
bool missingPackage(const QString& name, bool rds)
{
    return name == QLatin1String("DBMS_DEBUG") || (name == QLatin1String("RDSADMIN") && !rds);
}

std::vector<Call> parseBlock(const QString& sql, bool rds)
{
    const std::vector<Token> tokens = Tokenize(LexablePlsql(sql));
    size_t i = 0;
    auto peek = [&](size_t k = 0) -> const Token& { return tokens[std::min(i + k, tokens.size() - 1)]; };
    auto expect = [&](const char* word) {
        if (!peek().is(word))
            throw plsqlError(
                sql, peek().pos,
                QStringLiteral("PLS-00103: Encountered the symbol \"%1\"")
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
        } else if ((peek().is("DBMS_OUTPUT") && peek(1).is(".") && peek(2).kind == TokenKind::Ident) ||
                   (rds && peek().is("RDSADMIN") && peek(1).is(".") && peek(2).is("RDSADMIN_UTIL") &&
                    peek(3).is(".") && peek(4).is("CREATE_DIRECTORY"))) {
            if (peek().is("RDSADMIN")) {
                call.name = QStringLiteral("RDSADMIN_UTIL.CREATE_DIRECTORY");
                i += 5;
            } else {
                call.name = peek(2).text;
                i += 3;
            }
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
            // [target :=] name[.name...]: a call of a package the database lacks is an
            // undeclared identifier; anything else is beyond these blocks.
            size_t k = 0;
            if ((peek().kind == TokenKind::Bind || peek().kind == TokenKind::Ident) && peek(1).is(":="))
                k = 2;
            if (peek(k).kind == TokenKind::Ident && missingPackage(peek(k).text, rds)) {
                QString path = peek(k).text;
                for (size_t m = k + 1; peek(m).is(".") && peek(m + 1).kind == TokenKind::Ident; m += 2)
                    path += QLatin1Char('.') + peek(m + 1).text;
                throw plsqlError(sql, peek(k).pos,
                                 QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(path),
                                 call.pos);
            }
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
        throw plsqlError(sql, peek().pos,
                         QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(peek().raw));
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

QString bindName(const QString& sql, const QString& argument, int pos)
{
    if (!argument.startsWith(QLatin1Char(':')))
        throw plsqlError(
            sql, pos,
            QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(argument),
            pos);
    return argument.mid(1).trimmed().toUpper();
}

void wrongArguments(const QString& sql, const Call& call)
{
    throw plsqlError(
        sql, call.pos,
        QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(call.name),
        call.pos);
}

} // namespace

bool IsAnonymousBlock(const QString& sql)
{
    const QString start = sql.trimmed().left(8).toUpper();
    return start.startsWith(QLatin1String("BEGIN")) || start.startsWith(QLatin1String("DECLARE"));
}

void CheckAnonymousBlock(SampleSession& session, const QString& sql)
{
    if (IsLobAppendBlock(sql) || IsCursorInsertLoopBlock(sql))
        return;
    parseBlock(sql, session.database().knobs().rds);
}

void RunAnonymousBlock(SampleSession& session, const QString& sql,
                       const std::vector<qzdb::BindVariable>& binds, int row, SampleSession::Result& result)
{
    if (IsLobAppendBlock(sql))
        return RunLobAppendBlock(session, sql, binds, row);
    if (IsCursorInsertLoopBlock(sql))
        return RunCursorInsertLoopBlock(session, sql, binds, row);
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
    for (const Call& call : parseBlock(sql, session.database().knobs().rds)) {
        const QString& name = call.name;
        if (name.isEmpty())
            continue; // NULL;
        if (name == QLatin1String("ENABLE")) {
            if (call.arguments.size() > 1)
                wrongArguments(sql, call);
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
                wrongArguments(sql, call);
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
                wrongArguments(sql, call);
            const QString line = bindName(sql, call.arguments[0], call.pos);
            const QString status = bindName(sql, call.arguments[1], call.pos);
            if (out.lines.isEmpty()) {
                result.outValues.emplace_back(line, QVariant());
                result.outValues.emplace_back(status, QVariant(qint64(1)));
            } else {
                const QString text = out.lines.takeFirst();
                out.used -= text.toUtf8().size();
                result.outValues.emplace_back(line, text.isEmpty() ? QVariant() : QVariant(text));
                result.outValues.emplace_back(status, QVariant(qint64(0)));
            }
        } else if (name == QLatin1String("RDSADMIN_UTIL.CREATE_DIRECTORY")) {
            if (call.arguments.size() != 1)
                wrongArguments(sql, call);
            // The name is an identifier inside the string ('X', '"x y"'); the folder is RDS's own.
            const QString text = evaluate(session, call.arguments[0], binds, row).toString();
            ddl::Cursor name(text);
            const QString directory = name.name();
            name.expectEnd();
            ddl::CreateRdsDirectory(session, directory);
        } else {
            throw Unimplemented(QStringLiteral("DBMS_OUTPUT.") + name, call.pos + 1);
        }
    }
}

} // namespace sample
