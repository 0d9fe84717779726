#include "platform/db/sample/samplesql.h"

#include "platform/db/sample/sampleerrors.h"

#include <QSet>

namespace sample {

bool Token::is(const char* word) const
{
    return (kind == TokenKind::Ident || kind == TokenKind::Op) && text == QLatin1String(word);
}

namespace {

bool isIdentStart(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    return c.isLetter();
}

bool isIdentChar(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '#' ||
               u == '$' || u == '_';
    return c.isLetterOrNumber() || (u >= 0xFF10 && u <= 0xFF19);
}

bool isBindChar(QChar c)
{
    return isIdentChar(c);
}

// The text of the literal whose opening quote stands at `quote`, doubled quotes made single;
// `end` receives the index after the closing quote.
QString quotedLiteral(const QString& sql, int quote, int& end)
{
    const int n = int(sql.size());
    QString text;
    int j = quote + 1;
    for (;;) {
        if (j >= n)
            throw OraError(1756, QStringLiteral("quoted string not properly terminated"));
        if (sql.at(j) == QLatin1Char('\'')) {
            if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) {
                text += QLatin1Char('\'');
                j += 2;
                continue;
            }
            break;
        }
        text += sql.at(j++);
    }
    end = j + 1;
    return text;
}

} // namespace

std::vector<Token> Tokenize(const QString& sql)
{
    std::vector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    bool space = false;
    auto push = [&](TokenKind kind, const QString& text, int start, int end) {
        Token t;
        t.kind = kind;
        t.text = text;
        t.raw = sql.mid(start, end - start);
        t.pos = start;
        t.end = end;
        t.spaceBefore = space;
        tokens.push_back(std::move(t));
        space = false;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const ushort u = c.unicode();
        if (c.isSpace()) {
            ++i;
            space = true;
            continue;
        }
        if (u == '-' && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int nl = sql.indexOf(QLatin1Char('\n'), i);
            i = nl < 0 ? n : nl + 1;
            space = true;
            continue;
        }
        if (u == '/' && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            space = true;
            continue;
        }
        const int start = i;
        // q'[...]' and N'...' / nq'[...]'
        if ((u == 'n' || u == 'N') && i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
            const QString text = quotedLiteral(sql, i + 1, i);
            push(TokenKind::NString, text, start, i);
            continue;
        }
        if ((u == 'q' || u == 'Q' ||
             ((u == 'n' || u == 'N') && i + 1 < n &&
              (sql.at(i + 1) == QLatin1Char('q') || sql.at(i + 1) == QLatin1Char('Q')))) &&
            ((u == 'q' || u == 'Q') ? (i + 2 < n && sql.at(i + 1) == QLatin1Char('\''))
                                    : (i + 3 < n && sql.at(i + 2) == QLatin1Char('\'')))) {
            const bool national = (u == 'n' || u == 'N');
            const int quote = national ? i + 2 : i + 1;
            const QChar open = sql.at(quote + 1);
            QChar close = open;
            if (open == QLatin1Char('['))
                close = QLatin1Char(']');
            else if (open == QLatin1Char('('))
                close = QLatin1Char(')');
            else if (open == QLatin1Char('{'))
                close = QLatin1Char('}');
            else if (open == QLatin1Char('<'))
                close = QLatin1Char('>');
            const int endAt = sql.indexOf(QString(close) + QLatin1Char('\''), quote + 2);
            if (endAt < 0)
                throw OraError(1756, QStringLiteral("quoted string not properly terminated"));
            i = endAt + 2;
            push(national ? TokenKind::NString : TokenKind::String, sql.mid(quote + 2, endAt - quote - 2),
                 start, i);
            continue;
        }
        if (u == '\'') {
            const QString text = quotedLiteral(sql, i, i);
            push(TokenKind::String, text, start, i);
            continue;
        }
        if (u == '"') {
            const int close = sql.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                throw OraError(1740, QStringLiteral("missing double quote in identifier"));
            if (close == i + 1)
                throw OraError(1741, QStringLiteral("illegal zero-length identifier"));
            i = close + 1;
            push(TokenKind::QuotedIdent, sql.mid(start + 1, close - start - 1), start, i);
            continue;
        }
        if (isIdentStart(c)) {
            while (i < n && isIdentChar(sql.at(i)))
                ++i;
            push(TokenKind::Ident, sql.mid(start, i - start).toUpper(), start, i);
            continue;
        }
        if ((u >= '0' && u <= '9') || (u == '.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            while (i < n && sql.at(i).isDigit() && sql.at(i).unicode() < 128)
                ++i;
            if (i < n && sql.at(i) == QLatin1Char('.') && !(i + 1 < n && sql.at(i + 1) == QLatin1Char('.'))) {
                ++i;
                while (i < n && sql.at(i).isDigit() && sql.at(i).unicode() < 128)
                    ++i;
            }
            if (i < n && (sql.at(i) == QLatin1Char('e') || sql.at(i) == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (sql.at(j) == QLatin1Char('+') || sql.at(j) == QLatin1Char('-')))
                    ++j;
                if (j < n && sql.at(j).isDigit()) {
                    i = j;
                    while (i < n && sql.at(i).isDigit())
                        ++i;
                }
            }
            push(TokenKind::Number, sql.mid(start, i - start), start, i);
            continue;
        }
        if (u == ':' && i + 1 < n && isBindChar(sql.at(i + 1))) {
            ++i;
            while (i < n && isBindChar(sql.at(i)))
                ++i;
            push(TokenKind::Bind, sql.mid(start + 1, i - start - 1), start, i);
            continue;
        }
        static const char* twoChar[] = {"||", "!=", "^=", "<>", "<=", ">=", "=>", ":="};
        bool matched = false;
        if (i + 1 < n) {
            const QString two = sql.mid(i, 2);
            for (const char* op : twoChar) {
                if (two == QLatin1String(op)) {
                    i += 2;
                    push(TokenKind::Op, two, start, i);
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("(),.+-*/=<>@").contains(c)) {
            ++i;
            push(TokenKind::Op, QString(c), start, i);
            continue;
        }
        throw OraError(911, QStringLiteral("invalid character"), start + 1);
    }
    Token end;
    end.kind = TokenKind::End;
    end.pos = end.end = n;
    tokens.push_back(end);
    return tokens;
}

bool IsReservedWord(const QString& w)
{
    static const QSet<QString> words = {
        QStringLiteral("ACCESS"),    QStringLiteral("ADD"),        QStringLiteral("ALL"),
        QStringLiteral("ALTER"),     QStringLiteral("AND"),        QStringLiteral("ANY"),
        QStringLiteral("AS"),        QStringLiteral("ASC"),        QStringLiteral("AUDIT"),
        QStringLiteral("BETWEEN"),   QStringLiteral("BY"),         QStringLiteral("CHAR"),
        QStringLiteral("CHECK"),     QStringLiteral("CLUSTER"),    QStringLiteral("COLUMN"),
        QStringLiteral("COMMENT"),   QStringLiteral("COMPRESS"),   QStringLiteral("CONNECT"),
        QStringLiteral("CREATE"),    QStringLiteral("CURRENT"),    QStringLiteral("DATE"),
        QStringLiteral("DECIMAL"),   QStringLiteral("DEFAULT"),    QStringLiteral("DELETE"),
        QStringLiteral("DESC"),      QStringLiteral("DISTINCT"),   QStringLiteral("DROP"),
        QStringLiteral("ELSE"),      QStringLiteral("EXCLUSIVE"),  QStringLiteral("EXISTS"),
        QStringLiteral("FILE"),      QStringLiteral("FLOAT"),      QStringLiteral("FOR"),
        QStringLiteral("FROM"),      QStringLiteral("GRANT"),      QStringLiteral("GROUP"),
        QStringLiteral("HAVING"),    QStringLiteral("IDENTIFIED"), QStringLiteral("IMMEDIATE"),
        QStringLiteral("IN"),        QStringLiteral("INCREMENT"),  QStringLiteral("INDEX"),
        QStringLiteral("INITIAL"),   QStringLiteral("INSERT"),     QStringLiteral("INTEGER"),
        QStringLiteral("INTERSECT"), QStringLiteral("INTO"),       QStringLiteral("IS"),
        QStringLiteral("LEVEL"),     QStringLiteral("LIKE"),       QStringLiteral("LOCK"),
        QStringLiteral("LONG"),      QStringLiteral("MAXEXTENTS"), QStringLiteral("MINUS"),
        QStringLiteral("MLSLABEL"),  QStringLiteral("MODE"),       QStringLiteral("MODIFY"),
        QStringLiteral("NOAUDIT"),   QStringLiteral("NOCOMPRESS"), QStringLiteral("NOT"),
        QStringLiteral("NOWAIT"),    QStringLiteral("NULL"),       QStringLiteral("NUMBER"),
        QStringLiteral("OF"),        QStringLiteral("OFFLINE"),    QStringLiteral("ON"),
        QStringLiteral("ONLINE"),    QStringLiteral("OPTION"),     QStringLiteral("OR"),
        QStringLiteral("ORDER"),     QStringLiteral("PCTFREE"),    QStringLiteral("PRIOR"),
        QStringLiteral("PUBLIC"),    QStringLiteral("RAW"),        QStringLiteral("RENAME"),
        QStringLiteral("RESOURCE"),  QStringLiteral("REVOKE"),     QStringLiteral("ROW"),
        QStringLiteral("ROWID"),     QStringLiteral("ROWNUM"),     QStringLiteral("ROWS"),
        QStringLiteral("SELECT"),    QStringLiteral("SESSION"),    QStringLiteral("SET"),
        QStringLiteral("SHARE"),     QStringLiteral("SIZE"),       QStringLiteral("SMALLINT"),
        QStringLiteral("START"),     QStringLiteral("SUCCESSFUL"), QStringLiteral("SYNONYM"),
        QStringLiteral("SYSDATE"),   QStringLiteral("TABLE"),      QStringLiteral("THEN"),
        QStringLiteral("TO"),        QStringLiteral("TRIGGER"),    QStringLiteral("UID"),
        QStringLiteral("UNION"),     QStringLiteral("UNIQUE"),     QStringLiteral("UPDATE"),
        QStringLiteral("USER"),      QStringLiteral("VALIDATE"),   QStringLiteral("VALUES"),
        QStringLiteral("VARCHAR"),   QStringLiteral("VARCHAR2"),   QStringLiteral("VIEW"),
        QStringLiteral("WHENEVER"),  QStringLiteral("WHERE"),      QStringLiteral("WITH")};
    return words.contains(w);
}

} // namespace sample
