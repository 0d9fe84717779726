#include "platform/db/sample/plsql/plsqlnameresolution.h"
#include "platform/db/sample/plsql/plsqltree.h"

#include "platform/db/sample/program/sampleplsqltext.h"
#include "platform/db/sample/sampledatetime.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesql.h"

#include <QDateTime>
#include <QTimeZone>

namespace sample::plsql {

int Unit::lineOf(int pos) const
{
    return static_cast<int>(source.left(pos).count(QLatin1Char('\n'))) + 1;
}

QString LineAndColumn(const QString& sql, int pos)
{
    const int line = static_cast<int>(sql.left(pos).count(QLatin1Char('\n'))) + 1;
    const int lineStart = pos > 0 ? static_cast<int>(sql.lastIndexOf(QLatin1Char('\n'), pos - 1)) + 1 : 0;
    return QStringLiteral("line %1, column %2:\n").arg(line).arg(pos - lineStart + 1);
}

namespace {

bool isSqlStart(const Token& t)
{
    static const char* const words[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "WITH", "LOCK"};
    for (const char* w : words)
        if (t.is(w))
            return true;
    return false;
}

// Words after which a name in SQL is a table, an alias's place or a keyword's operand that
// never stands for a PL/SQL value.
bool tableContext(const Token& t)
{
    static const char* const words[] = {"FROM", "JOIN", "INTO", "UPDATE", "TABLE", "AS"};
    for (const char* w : words)
        if (t.is(w))
            return true;
    return false;
}

// Keywords that may precede an expression in SQL; any other name before a name makes the
// second one an alias.
bool expressionKeyword(const QString& w)
{
    static const QStringList words = {
        QStringLiteral("SELECT"),    QStringLiteral("WHERE"),    QStringLiteral("AND"),
        QStringLiteral("OR"),        QStringLiteral("NOT"),      QStringLiteral("SET"),
        QStringLiteral("THEN"),      QStringLiteral("ELSE"),     QStringLiteral("WHEN"),
        QStringLiteral("BY"),        QStringLiteral("ON"),       QStringLiteral("IN"),
        QStringLiteral("VALUES"),    QStringLiteral("RETURN"),   QStringLiteral("IS"),
        QStringLiteral("LIKE"),      QStringLiteral("BETWEEN"),  QStringLiteral("HAVING"),
        QStringLiteral("CASE"),      QStringLiteral("DISTINCT"), QStringLiteral("ALL"),
        QStringLiteral("ANY"),       QStringLiteral("PRIOR"),    QStringLiteral("WITH"),
        QStringLiteral("START"),     QStringLiteral("CONNECT"),  QStringLiteral("ESCAPE"),
        QStringLiteral("RETURNING"), QStringLiteral("USING"),    QStringLiteral("OFFSET"),
        QStringLiteral("FETCH"),     QStringLiteral("FIRST"),    QStringLiteral("NEXT"),
        QStringLiteral("EXISTS"),    QStringLiteral("UNION"),    QStringLiteral("MINUS"),
        QStringLiteral("INTERSECT")};
    return words.contains(w);
}

class Parser
{
public:
    explicit Parser(const QString& source)
        : m_source(source)
        , m_tokens(Tokenize(LexablePlsql(source)))
    {
    }

    std::unique_ptr<Block> parseAnonymous()
    {
        const QString label = parseLabel();
        auto block = parseBlockAfterLabel(label);
        accept(";");
        expectEnd();
        return block;
    }

    void parseUnit(Unit& unit)
    {
        if (accept("PROCEDURE") || accept("FUNCTION")) {
            --m_i;
            unit.subprogram = parseSubprogram(true);
            unit.name = unit.subprogram->name;
            unit.invokerRights = unit.subprogram->invokerRights;
            accept(";");
            accept("/");
            return;
        }
        if (!accept("TYPE")) // a type body's methods compile as a package body's subprograms
            expect("PACKAGE");
        const bool body = accept("BODY");
        unit.kind = body ? Unit::Kind::PackageBody : Unit::Kind::Package;
        unit.namePos = peek().pos;
        QStringList name = dottedName();
        unit.name = name.last();
        while (!at("AS") && !at("IS") && !atEnd()) {
            // AUTHID, ACCESSIBLE BY ...
            unit.invokerRights = unit.invokerRights || (at("AUTHID") && atWord(1, "CURRENT_USER"));
            ++m_i;
        }
        take();
        unit.declarations = parseDeclarations();
        if (accept("BEGIN")) {
            unit.block = std::make_unique<Block>();
            unit.block->body = parseStatements({"END", "EXCEPTION"});
            if (accept("EXCEPTION"))
                unit.block->handlers = parseHandlers();
        }
        expect("END");
        if (peek().kind == TokenKind::Ident || peek().kind == TokenKind::QuotedIdent) {
            unit.endName = peek().text;
            unit.endPos = take().pos;
        }
        accept(";");
    }

private:
    // --- tokens -----------------------------------------------------------------------------

    const Token& peek(size_t k = 0) const { return m_tokens[std::min(m_i + k, m_tokens.size() - 1)]; }
    bool atEnd() const { return peek().kind == TokenKind::End; }
    // ";" and "%" come from the lexable text as "/" and "@"; the source tells them apart.
    bool isChar(const Token& t, char c) const
    {
        return t.kind == TokenKind::Op && t.pos < m_source.size() && m_source[t.pos] == QLatin1Char(c) &&
               t.end - t.pos == 1;
    }
    bool at(const char* word) const
    {
        const Token& t = peek();
        if (word[0] == ';' && word[1] == 0)
            return isChar(t, ';');
        if (word[0] == '%' && word[1] == 0)
            return isChar(t, '%');
        if (word[0] == '/' && word[1] == 0)
            return isChar(t, '/');
        return t.is(word);
    }
    bool atWord(size_t k, const char* word) const { return peek(k).is(word); }
    bool accept(const char* word)
    {
        if (!at(word))
            return false;
        ++m_i;
        return true;
    }
    const Token& take()
    {
        const Token& t = peek();
        if (m_i + 1 < m_tokens.size())
            ++m_i;
        return t;
    }
    [[noreturn]] void unexpected() const
    {
        const Token& t = peek();
        const QString symbol = t.kind == TokenKind::End ? QStringLiteral("end-of-file")
                               : isChar(t, ';')         ? QStringLiteral(";")
                               : isChar(t, '%')         ? QStringLiteral("%")
                                                        : t.raw();
        throw OraError(6550, LineAndColumn(m_source, t.pos) +
                                 QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(symbol));
    }
    void expect(const char* word)
    {
        if (!accept(word))
            unexpected();
    }
    void expectEnd() const
    {
        if (!atEnd())
            unexpected();
    }
    QString identifier()
    {
        const Token& t = peek();
        if (t.kind != TokenKind::Ident && t.kind != TokenKind::QuotedIdent)
            unexpected();
        return take().text;
    }
    QStringList dottedName()
    {
        QStringList parts{identifier()};
        while (at(".") && (peek(1).kind == TokenKind::Ident || peek(1).kind == TokenKind::QuotedIdent)) {
            ++m_i;
            parts << identifier();
        }
        return parts;
    }
    // Skips to the ";" that ends the construct at this level (parentheses balanced).
    void skipToSemicolon()
    {
        int depth = 0;
        while (!atEnd()) {
            if (at("("))
                ++depth;
            else if (at(")"))
                --depth;
            else if (depth <= 0 && at(";"))
                break;
            ++m_i;
        }
        expect(";");
    }

    // --- types and declarations -------------------------------------------------------------

    TypeRef parseType()
    {
        TypeRef type;
        type.pos = peek().pos;
        QStringList name = dottedName();
        if (accept("%")) {
            const QString attr = identifier();
            type.kind = attr == QLatin1String("ROWTYPE") ? TypeRef::Kind::RowTypeOf : TypeRef::Kind::TypeOf;
            type.path = name;
            return type;
        }
        static const QStringList scalars = {
            QStringLiteral("NUMBER"),        QStringLiteral("INTEGER"),        QStringLiteral("INT"),
            QStringLiteral("PLS_INTEGER"),   QStringLiteral("BINARY_INTEGER"), QStringLiteral("NATURAL"),
            QStringLiteral("POSITIVE"),      QStringLiteral("SIMPLE_INTEGER"), QStringLiteral("FLOAT"),
            QStringLiteral("DECIMAL"),       QStringLiteral("NUMERIC"),        QStringLiteral("REAL"),
            QStringLiteral("BINARY_FLOAT"),  QStringLiteral("BINARY_DOUBLE"),  QStringLiteral("VARCHAR2"),
            QStringLiteral("VARCHAR"),       QStringLiteral("NVARCHAR2"),      QStringLiteral("CHAR"),
            QStringLiteral("NCHAR"),         QStringLiteral("STRING"),         QStringLiteral("LONG"),
            QStringLiteral("CLOB"),          QStringLiteral("NCLOB"),          QStringLiteral("BLOB"),
            QStringLiteral("RAW"),           QStringLiteral("DATE"),           QStringLiteral("TIMESTAMP"),
            QStringLiteral("BOOLEAN"),       QStringLiteral("ROWID"),          QStringLiteral("UROWID"),
            QStringLiteral("SYS_REFCURSOR"), QStringLiteral("INTERVAL"),       QStringLiteral("SMALLINT"),
            QStringLiteral("DOUBLE")};
        if (name.size() == 1 && scalars.contains(name[0])) {
            type.base = name[0];
            if (type.base == QLatin1String("DOUBLE"))
                accept("PRECISION");
            if (type.base == QLatin1String("LONG") && accept("RAW"))
                type.base = QStringLiteral("LONG RAW");
            if (accept("(")) {
                const QString first = take().text;
                if (type.base.contains(QLatin1String("CHAR")) || type.base == QLatin1String("RAW") ||
                    type.base == QLatin1String("STRING"))
                    type.length = first.toInt();
                else
                    type.precision = first.toInt();
                if (accept(","))
                    type.scale = take().text.toInt();
                if (at("CHAR") || at("BYTE"))
                    ++m_i;
                expect(")");
            }
            // INTERVAL DAY [(p)] TO SECOND [(s)], INTERVAL YEAR [(p)] TO MONTH: the kind in the base,
            // the leading precision as the precision.
            if (type.base == QLatin1String("INTERVAL") && (at("DAY") || at("YEAR"))) {
                const bool days = take().text.toUpper() == QLatin1String("DAY");
                type.base = days ? QStringLiteral("INTERVAL DAY TO SECOND")
                                 : QStringLiteral("INTERVAL YEAR TO MONTH");
                type.precision = 2;
                if (accept("(")) {
                    type.precision = take().text.toInt();
                    expect(")");
                }
                expect("TO");
                if (!accept(days ? "SECOND" : "MONTH"))
                    unexpected();
                if (accept("(")) {
                    take();
                    expect(")");
                }
                return type;
            }
            // TIMESTAMP WITH [LOCAL] TIME ZONE ...
            while (at("WITH") || at("LOCAL") || at("TIME") || at("ZONE") || at("DAY") || at("TO") ||
                   at("SECOND") || at("YEAR") || at("MONTH"))
                ++m_i;
            return type;
        }
        type.kind = TypeRef::Kind::Named;
        type.path = name;
        return type;
    }

    std::vector<Parameter> parseParameters()
    {
        std::vector<Parameter> list;
        if (!accept("("))
            return list;
        do {
            Parameter p;
            p.pos = peek().pos;
            p.name = identifier();
            if (accept("IN"))
                p.mode = accept("OUT") ? Parameter::Mode::InOut : Parameter::Mode::In;
            else if (accept("OUT"))
                p.mode = Parameter::Mode::Out;
            accept("NOCOPY");
            p.type = parseType();
            if (accept(":=") || accept("DEFAULT"))
                p.defaultValue = parseExpr();
            list.push_back(std::move(p));
        } while (accept(","));
        expect(")");
        return list;
    }

    std::shared_ptr<Subprogram> parseSubprogram(bool unit)
    {
        auto sub = std::make_shared<Subprogram>();
        sub->pos = peek().pos;
        sub->function = take().is("FUNCTION");
        sub->namePos = peek().pos;
        QStringList name = dottedName();
        sub->name = name.last();
        sub->parameters = parseParameters();
        if (sub->function) {
            expect("RETURN");
            sub->returns = parseType();
        }
        // DETERMINISTIC, PIPELINED, RESULT_CACHE, AUTHID ..., PARALLEL_ENABLE
        while (!at("IS") && !at("AS") && !at(";") && !atEnd()) {
            sub->invokerRights = sub->invokerRights || (at("AUTHID") && atWord(1, "CURRENT_USER"));
            sub->pipelined = sub->pipelined || at("PIPELINED");
            if (at("("))
                skipParenthesized();
            else
                ++m_i;
        }
        if (accept(";"))
            return sub; // a declaration only
        take();
        if (at("LANGUAGE") || at("EXTERNAL")) {
            skipToSemicolon();
            sub->block = std::make_unique<Block>();
            auto stmt = std::make_unique<Stmt>();
            stmt->kind = StmtKind::Unsupported;
            stmt->name = QStringLiteral("external subprogram");
            stmt->pos = sub->pos;
            sub->block->body.push_back(std::move(stmt));
            return sub;
        }
        sub->block = std::make_unique<Block>();
        sub->block->pos = peek().pos;
        sub->block->declarations = parseDeclarations();
        markAutonomous(*sub->block);
        expect("BEGIN");
        finishBlock(*sub->block);
        if (!unit)
            expect(";");
        return sub;
    }

    void skipParenthesized()
    {
        int depth = 0;
        do {
            if (at("("))
                ++depth;
            else if (at(")"))
                --depth;
            ++m_i;
        } while (depth > 0 && !atEnd());
    }

    std::vector<Declaration> parseDeclarations()
    {
        std::vector<Declaration> list;
        while (!at("BEGIN") && !at("END") && !atEnd()) {
            Declaration d;
            d.pos = peek().pos;
            if (at("PROCEDURE") || at("FUNCTION")) {
                d.kind = Declaration::Kind::Subprogram;
                d.subprogram = parseSubprogram(false);
                d.name = d.subprogram->name;
            } else if (accept("PRAGMA")) {
                const QString pragma = identifier();
                if (pragma == QLatin1String("EXCEPTION_INIT")) {
                    d.kind = Declaration::Kind::Pragma;
                    expect("(");
                    d.name = identifier();
                    expect(",");
                    const bool negative = accept("-");
                    d.code = take().text.toInt() * (negative ? -1 : 1);
                    expect(")");
                    expect(";");
                } else {
                    // SERIALLY_REUSABLE, AUTONOMOUS_TRANSACTION, RESTRICT_REFERENCES ...
                    d.kind = Declaration::Kind::Unsupported;
                    d.what = QStringLiteral("PRAGMA ") + pragma;
                    if (pragma == QLatin1String("INLINE") || pragma == QLatin1String("RESTRICT_REFERENCES") ||
                        pragma == QLatin1String("AUTONOMOUS_TRANSACTION"))
                        d.kind = Declaration::Kind::Pragma; // advice, or the block's (autonomousPos)
                    skipToSemicolon();
                }
            } else if (accept("CURSOR")) {
                d.kind = Declaration::Kind::Cursor;
                d.name = identifier();
                d.parameters = parseParameters();
                if (accept("RETURN"))
                    parseType();
                if (accept("IS")) {
                    d.query = parseSqlText();
                }
                expect(";");
            } else if (accept("TYPE")) {
                d.name = identifier();
                if (!accept("IS"))
                    expect("AS");
                if (accept("RECORD")) {
                    d.kind = Declaration::Kind::RecordType;
                    expect("(");
                    do {
                        const QString field = identifier();
                        TypeRef type = parseType();
                        if (accept("NOT"))
                            expect("NULL");
                        if (accept(":=") || accept("DEFAULT"))
                            parseExpr();
                        d.fields.emplace_back(field, std::move(type));
                    } while (accept(","));
                    expect(")");
                } else if (accept("REF")) {
                    expect("CURSOR");
                    d.kind = Declaration::Kind::RefCursorType;
                    if (accept("RETURN"))
                        parseType();
                } else if (accept("TABLE")) {
                    d.kind = Declaration::Kind::CollectionType;
                    expect("OF");
                    d.type = parseType();
                    if (accept("NOT"))
                        expect("NULL");
                    if (accept("INDEX")) {
                        expect("BY");
                        const TypeRef key = parseType();
                        d.stringKey =
                            key.base.contains(QLatin1String("CHAR")) || key.base == QLatin1String("STRING");
                    } else {
                        d.collection = Declaration::Collection::Nested;
                    }
                } else if (accept("VARRAY") || (accept("VARYING") && accept("ARRAY"))) {
                    d.kind = Declaration::Kind::CollectionType;
                    d.collection = Declaration::Collection::Varray;
                    expect("(");
                    d.limit = take().text.toInt();
                    expect(")");
                    expect("OF");
                    d.type = parseType();
                    if (accept("NOT"))
                        expect("NULL");
                } else {
                    d.kind = Declaration::Kind::Unsupported;
                    d.what = QStringLiteral("type declaration");
                    skipToSemicolon();
                    list.push_back(std::move(d));
                    continue;
                }
                expect(";");
            } else if (accept("SUBTYPE")) {
                d.kind = Declaration::Kind::Subtype;
                d.name = identifier();
                expect("IS");
                d.type = parseType();
                if (accept("RANGE"))
                    skipToSemicolon();
                else {
                    if (accept("NOT"))
                        expect("NULL");
                    expect(";");
                }
            } else {
                d.name = identifier();
                if (accept("CONSTANT"))
                    d.kind = Declaration::Kind::Constant;
                if (accept("EXCEPTION")) {
                    d.kind = Declaration::Kind::Exception;
                    expect(";");
                    list.push_back(std::move(d));
                    continue;
                }
                d.type = parseType();
                if (accept("NOT")) {
                    expect("NULL");
                    d.notNull = true;
                }
                if (accept(":=") || accept("DEFAULT"))
                    d.value = parseExpr();
                expect(";");
            }
            list.push_back(std::move(d));
        }
        return list;
    }

    // --- blocks and statements --------------------------------------------------------------

    std::unique_ptr<Block> parseBlockAfterLabel(const QString& label)
    {
        auto block = std::make_unique<Block>();
        block->label = label;
        block->pos = peek().pos;
        if (accept("DECLARE")) {
            block->declarations = parseDeclarations();
            markAutonomous(*block);
        }
        expect("BEGIN");
        finishBlock(*block);
        return block;
    }

    static void markAutonomous(Block& block)
    {
        for (const Declaration& d : block.declarations)
            if (d.kind == Declaration::Kind::Pragma &&
                d.what == QLatin1String("PRAGMA AUTONOMOUS_TRANSACTION"))
                block.autonomousPos = d.pos;
    }

    // After BEGIN: statements, handlers, END [label].
    void finishBlock(Block& block)
    {
        block.body = parseStatements({"END", "EXCEPTION"});
        if (accept("EXCEPTION"))
            block.handlers = parseHandlers();
        block.endKeywordPos = peek().pos;
        expect("END");
        if ((peek().kind == TokenKind::Ident || peek().kind == TokenKind::QuotedIdent) && !at(";")) {
            block.endName = peek().text;
            block.endPos = take().pos;
        }
    }

    std::vector<ExceptionHandler> parseHandlers()
    {
        std::vector<ExceptionHandler> list;
        while (accept("WHEN")) {
            ExceptionHandler h;
            do
                h.names << dottedName().join(QLatin1Char('.'));
            while (accept("OR"));
            expect("THEN");
            h.body = parseStatements({"WHEN", "END"});
            list.push_back(std::move(h));
        }
        return list;
    }

    bool atAny(std::initializer_list<const char*> words) const
    {
        for (const char* w : words)
            if (at(w))
                return true;
        return false;
    }

    std::vector<StmtP> parseStatements(std::initializer_list<const char*> stops)
    {
        std::vector<StmtP> list;
        while (!atAny(stops)) {
            if (atEnd())
                unexpected();
            list.push_back(parseStatement());
        }
        if (list.empty())
            unexpected();
        return list;
    }

    QString parseLabel()
    {
        // <<label>>
        if (at("<") && peek(1).is("<")) {
            m_i += 2;
            const QString label = identifier();
            expect(">");
            expect(">");
            return label;
        }
        return QString();
    }

    StmtP parseStatement()
    {
        const QString label = parseLabel();
        auto s = std::make_unique<Stmt>();
        s->pos = peek().pos;
        s->label = label;
        if (label.size() && atAny({"<"})) {
            // Several labels: the outer ones go with a nested statement.
            auto inner = parseStatement();
            return inner;
        }
        if (at("DECLARE") || at("BEGIN")) {
            s->kind = StmtKind::Block;
            s->block = parseBlockAfterLabel(label);
            expect(";");
            return s;
        }
        if (accept("NULL")) {
            s->kind = StmtKind::Null;
        } else if (accept("IF")) {
            s->kind = StmtKind::If;
            s->conditions.push_back(parseExpr());
            expect("THEN");
            s->branches.push_back(parseStatements({"ELSIF", "ELSE", "END"}));
            while (accept("ELSIF")) {
                s->conditions.push_back(parseExpr());
                expect("THEN");
                s->branches.push_back(parseStatements({"ELSIF", "ELSE", "END"}));
            }
            if (accept("ELSE")) {
                s->hasElse = true;
                s->branches.push_back(parseStatements({"END"}));
            }
            expect("END");
            expect("IF");
        } else if (accept("CASE")) {
            s->kind = StmtKind::Case;
            if (!at("WHEN"))
                s->caseOperand = parseExpr();
            while (accept("WHEN")) {
                s->conditions.push_back(parseExpr());
                expect("THEN");
                s->branches.push_back(parseStatements({"WHEN", "ELSE", "END"}));
            }
            if (accept("ELSE")) {
                s->hasElse = true;
                s->branches.push_back(parseStatements({"END"}));
            }
            expect("END");
            expect("CASE");
            if (peek().kind == TokenKind::Ident && !at(";"))
                ++m_i;
        } else if (at("LOOP") || at("WHILE") || at("FOR")) {
            parseLoop(*s);
        } else if (at("EXIT") || at("CONTINUE")) {
            s->kind = take().is("EXIT") ? StmtKind::Exit : StmtKind::Continue;
            if (peek().kind == TokenKind::Ident && !at("WHEN"))
                s->label = identifier();
            else
                s->label.clear();
            if (accept("WHEN"))
                s->value = parseExpr();
        } else if (at("PIPE") && atWord(1, "ROW")) {
            take();
            take();
            s->kind = StmtKind::PipeRow;
            expect("(");
            s->value = parseExpr();
            expect(")");
        } else if (accept("RETURN")) {
            s->kind = StmtKind::Return;
            if (!at(";"))
                s->value = parseExpr();
        } else if (accept("RAISE")) {
            s->kind = StmtKind::Raise;
            if (!at(";"))
                s->name = dottedName().join(QLatin1Char('.'));
        } else if (accept("COMMIT")) {
            s->kind = StmtKind::Commit;
            accept("WORK");
        } else if (at("ROLLBACK")) {
            ++m_i;
            accept("WORK");
            s->kind = StmtKind::Rollback;
            if (accept("TO")) {
                accept("SAVEPOINT");
                s->kind = StmtKind::RollbackTo;
                s->name = identifier();
            }
        } else if (accept("SAVEPOINT")) {
            s->kind = StmtKind::Savepoint;
            s->name = identifier();
        } else if (accept("OPEN")) {
            s->value = parsePostfix();
            if (accept("FOR")) {
                s->kind = StmtKind::OpenFor;
                if (isSqlStart(peek()) || at("("))
                    s->sql = parseSqlText();
                else
                    s->low = parseExpr(); // dynamic text
                if (accept("USING"))
                    parseUsing(*s);
            } else {
                s->kind = StmtKind::Open;
            }
        } else if (accept("FETCH")) {
            s->kind = StmtKind::Fetch;
            s->value = parsePostfix();
            if (accept("BULK")) {
                expect("COLLECT");
                s->bulk = true;
            }
            expect("INTO");
            do
                s->into.push_back(parsePostfix());
            while (accept(","));
            if (accept("LIMIT"))
                s->high = parseExpr();
        } else if (accept("CLOSE")) {
            s->kind = StmtKind::Close;
            s->value = parsePostfix();
        } else if (at("EXECUTE") && atWord(1, "IMMEDIATE")) {
            m_i += 2;
            s->kind = StmtKind::ExecuteImmediate;
            s->value = parseExpr();
            for (;;) {
                if (accept("BULK")) {
                    expect("COLLECT");
                    s->bulk = true;
                    continue;
                }
                if (accept("INTO")) {
                    do
                        s->into.push_back(parsePostfix());
                    while (accept(","));
                } else if (accept("USING")) {
                    parseUsing(*s);
                } else if (accept("RETURNING") || accept("RETURN")) {
                    expect("INTO");
                    do
                        s->returningInto.push_back(parsePostfix());
                    while (accept(","));
                } else {
                    break;
                }
            }
        } else if (isSqlStart(peek()) || (at("(") && atWord(1, "SELECT"))) {
            s->kind = StmtKind::Sql;
            s->sql = parseSqlText(s.get());
        } else if (accept("FORALL")) {
            parseForall(*s);
            return s;
        } else if (at("GOTO")) {
            s->kind = StmtKind::Unsupported;
            s->name = peek().text;
            skipToSemicolon();
            return s;
        } else if (peek().kind == TokenKind::Ident || peek().kind == TokenKind::QuotedIdent ||
                   peek().kind == TokenKind::Bind) {
            ExprP target = parsePostfix();
            if (accept(":=")) {
                s->kind = StmtKind::Assign;
                s->target = std::move(target);
                s->value = parseExpr();
            } else {
                if (target->kind != ExprKind::Path)
                    unexpected();
                s->kind = StmtKind::Call;
                s->value = std::move(target);
            }
        } else {
            unexpected();
        }
        expect(";");
        return s;
    }

    void parseUsing(Stmt& s)
    {
        do {
            Parameter::Mode mode = Parameter::Mode::In;
            if (accept("IN"))
                mode = accept("OUT") ? Parameter::Mode::InOut : Parameter::Mode::In;
            else if (accept("OUT"))
                mode = Parameter::Mode::Out;
            s.usingArgs.push_back(parseExpr());
            s.usingModes.push_back(mode);
        } while (accept(","));
    }

    void parseLoop(Stmt& s)
    {
        if (accept("WHILE")) {
            s.kind = StmtKind::While;
            s.value = parseExpr();
        } else if (accept("FOR")) {
            s.name = identifier();
            expect("IN");
            if (accept("REVERSE"))
                s.reverse = true;
            if (at("(") && (atWord(1, "SELECT") || atWord(1, "WITH"))) {
                s.kind = StmtKind::ForCursor;
                ++m_i;
                s.sql = parseSqlText();
                expect(")");
            } else {
                // A range or a cursor (with arguments): a cursor name followed by LOOP or (.
                const size_t save = m_i;
                ExprP first = parseRangeBound();
                const bool glued = m_glued;
                m_glued = false;
                if (glued ? accept(".") : (accept(".") && accept("."))) {
                    s.kind = StmtKind::ForRange;
                    s.low = std::move(first);
                    s.high = parseRangeBound();
                } else {
                    m_i = save;
                    s.kind = StmtKind::ForCursor;
                    s.value = parsePostfix();
                }
            }
        } else {
            s.kind = StmtKind::Loop;
        }
        expect("LOOP");
        s.body = parseStatements({"END"});
        expect("END");
        expect("LOOP");
        if (peek().kind == TokenKind::Ident && !at(";"))
            ++m_i;
    }

    // FORALL i IN bounds [SAVE EXCEPTIONS] statement: one INSERT, UPDATE, DELETE or MERGE,
    // static or dynamic.
    void parseForall(Stmt& s)
    {
        s.kind = StmtKind::Forall;
        s.name = identifier();
        expect("IN");
        if (accept("INDICES")) {
            expect("OF");
            s.bounds = Stmt::Bounds::IndicesOf;
            s.value = parsePostfix();
            if (accept("BETWEEN")) {
                s.low = parseAdditive();
                expect("AND");
                s.high = parseAdditive();
            }
        } else if (accept("VALUES")) {
            expect("OF");
            s.bounds = Stmt::Bounds::ValuesOf;
            s.value = parsePostfix();
        } else {
            s.low = parseRangeBound();
            const bool glued = m_glued;
            m_glued = false;
            if (!glued)
                expect(".");
            expect(".");
            s.high = parseRangeBound();
        }
        if (accept("SAVE")) {
            expect("EXCEPTIONS");
            s.saveExceptions = true;
        }
        const bool dml = at("INSERT") || at("UPDATE") || at("DELETE") || at("MERGE") ||
                         (at("EXECUTE") && atWord(1, "IMMEDIATE"));
        if (!dml)
            unexpected();
        s.body.push_back(parseStatement());
    }

    // A number "1." glued to the range's "..": the lexer reads "1." as the number, and the
    // dot it took counts as the first of the two.
    ExprP parseRangeBound()
    {
        const Token& t = peek();
        if (t.kind == TokenKind::Number && t.text.endsWith(QLatin1Char('.')) && peek(1).is(".")) {
            auto e = make(ExprKind::Literal, t.pos);
            e->literal = QVariant(t.text.chopped(1).toLongLong());
            ++m_i;
            m_glued = true;
            return e;
        }
        return parseAdditive();
    }

    // --- SQL text ---------------------------------------------------------------------------

    // From the statement's first token to the ";" (or ")" closing the level it started in),
    // noting the names that may be PL/SQL values, and the INTO of SELECT INTO.
    std::unique_ptr<SqlText> parseSqlText(Stmt* stmt = nullptr)
    {
        auto text = std::make_unique<SqlText>();
        text->start = peek().pos;
        int depth = 0;
        bool sawSelect = false, sawInto = false, sawFrom = false;
        const bool isSelect = at("SELECT") || at("WITH") || at("(");
        while (!atEnd()) {
            const Token& t = peek();
            if (at(";") && depth == 0)
                break;
            if (t.is("(")) {
                ++depth;
            } else if (t.is(")")) {
                if (depth == 0)
                    break;
                --depth;
            }
            if (depth == 0 && t.is("SELECT"))
                sawSelect = true;
            if (stmt && isSelect && depth == 0 && sawSelect && !sawInto && !sawFrom &&
                (t.is("INTO") || (t.is("BULK") && peek(1).is("COLLECT")))) {
                const int cutStart = t.pos;
                if (t.is("BULK")) {
                    stmt->bulk = true;
                    m_i += 2;
                    expect("INTO");
                } else {
                    ++m_i;
                }
                sawInto = true;
                do
                    stmt->into.push_back(parsePostfix());
                while (accept(","));
                text->cuts.push_back({cutStart, peek().pos, false});
                continue;
            }
            if (depth == 0 && t.is("FROM"))
                sawFrom = true;
            if (stmt && !isSelect && depth == 0 && (t.is("RETURNING") || t.is("RETURN"))) {
                // RETURNING exprs INTO targets: the targets become out binds.
                ++m_i;
                while (!at("INTO") && !atEnd() && !at(";"))
                    addCandidateOrSkip(*text);
                const int cutStart = peek().pos;
                expect("INTO");
                do
                    stmt->returningInto.push_back(parsePostfix());
                while (accept(","));
                text->cuts.push_back({cutStart, peek().pos, true});
                continue;
            }
            addCandidateOrSkip(*text);
        }
        text->end = m_i > 0 ? m_tokens[m_i - 1].end : text->start;
        return text;
    }

    void addCandidateOrSkip(SqlText& text)
    {
        const Token& t = peek();
        const Token* previous = m_i > 0 ? &m_tokens[m_i - 1] : nullptr;
        const bool nameStart =
            t.kind == TokenKind::Bind ||
            ((t.kind == TokenKind::Ident || t.kind == TokenKind::QuotedIdent) &&
             !(previous &&
               (previous->is(".") || tableContext(*previous) ||
                ((previous->kind == TokenKind::Ident || previous->kind == TokenKind::QuotedIdent) &&
                 !expressionKeyword(previous->text)))));
        if (!nameStart ||
            (t.kind != TokenKind::Bind && IsReservedWord(t.text) && t.kind == TokenKind::Ident)) {
            ++m_i;
            return;
        }
        const size_t save = m_i;
        SqlText::Candidate c;
        c.start = t.pos;
        c.headEnd = t.end;
        try {
            c.expr = parsePostfix();
        } catch (const EDatabaseError&) {
            m_i = save + 1;
            return;
        }
        c.end = m_tokens[m_i - 1].end;
        text.candidates.push_back(std::move(c));
        // The names inside (function arguments) are candidates of their own.
        m_i = save + 1;
    }

    // --- expressions ------------------------------------------------------------------------

    ExprP make(ExprKind kind, int pos)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }

    ExprP parseExpr() { return parseOr(); }

    ExprP parseOr()
    {
        ExprP left = parseAnd();
        while (at("OR")) {
            auto e = make(ExprKind::Or, take().pos);
            e->args.push_back(std::move(left));
            e->args.push_back(parseAnd());
            left = std::move(e);
        }
        return left;
    }

    ExprP parseAnd()
    {
        ExprP left = parseNot();
        while (at("AND")) {
            auto e = make(ExprKind::And, take().pos);
            e->args.push_back(std::move(left));
            e->args.push_back(parseNot());
            left = std::move(e);
        }
        return left;
    }

    ExprP parseNot()
    {
        if (at("NOT")) {
            auto e = make(ExprKind::Not, take().pos);
            e->args.push_back(parseNot());
            return e;
        }
        return parseComparison();
    }

    ExprP parseComparison()
    {
        ExprP left = parseAdditive();
        for (;;) {
            const Token& t = peek();
            if (t.is("=") || t.is("<>") || t.is("!=") || t.is("^=") || t.is("<") || t.is(">") || t.is("<=") ||
                t.is(">=")) {
                auto e = make(ExprKind::Compare, t.pos);
                QString op = take().text;
                // "<" "=" and ">" "=" and "~=" spelled apart
                if ((op == QLatin1String("<") || op == QLatin1String(">")) && at("=") &&
                    !peek().spaceBefore) {
                    ++m_i;
                    op += QLatin1Char('=');
                } else if (op == QLatin1String("<") && at(">") && !peek().spaceBefore) {
                    ++m_i;
                    op = QStringLiteral("<>");
                }
                if (op == QLatin1String("!=") || op == QLatin1String("^="))
                    op = QStringLiteral("<>");
                e->op = op;
                e->args.push_back(std::move(left));
                e->args.push_back(parseAdditive());
                left = std::move(e);
                continue;
            }
            if (t.is("IS")) {
                auto e = make(ExprKind::IsNull, take().pos);
                e->negated = accept("NOT");
                expect("NULL");
                e->args.push_back(std::move(left));
                left = std::move(e);
                continue;
            }
            const bool negated =
                t.is("NOT") && (peek(1).is("BETWEEN") || peek(1).is("IN") || peek(1).is("LIKE"));
            if (negated)
                ++m_i;
            if (at("BETWEEN")) {
                auto e = make(ExprKind::Between, take().pos);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->args.push_back(parseAdditive());
                expect("AND");
                e->args.push_back(parseAdditive());
                left = std::move(e);
                continue;
            }
            if (at("IN")) {
                auto e = make(ExprKind::In, take().pos);
                e->negated = negated;
                e->args.push_back(std::move(left));
                expect("(");
                do
                    e->args.push_back(parseExpr());
                while (accept(","));
                expect(")");
                left = std::move(e);
                continue;
            }
            if (at("LIKE")) {
                auto e = make(ExprKind::Like, take().pos);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->args.push_back(parseAdditive());
                if (accept("ESCAPE"))
                    e->args.push_back(parseAdditive());
                left = std::move(e);
                continue;
            }
            if (negated)
                --m_i;
            return left;
        }
    }

    ExprP parseAdditive()
    {
        ExprP left = parseMultiplicative();
        while (at("+") || at("-") || at("||")) {
            auto e = make(ExprKind::Binary, peek().pos);
            e->op = take().text;
            e->args.push_back(std::move(left));
            e->args.push_back(parseMultiplicative());
            left = std::move(e);
        }
        return left;
    }

    ExprP parseMultiplicative()
    {
        ExprP left = parseUnary();
        for (;;) {
            if (at("*") && peek(1).is("*") && !peek(1).spaceBefore) {
                auto e = make(ExprKind::Binary, take().pos);
                ++m_i;
                e->op = QStringLiteral("**");
                e->args.push_back(std::move(left));
                e->args.push_back(parseUnary());
                left = std::move(e);
            } else if (at("*") || at("/") || at("MOD")) {
                auto e = make(ExprKind::Binary, peek().pos);
                e->op = take().text;
                e->args.push_back(std::move(left));
                e->args.push_back(parseUnary());
                left = std::move(e);
            } else {
                return left;
            }
        }
    }

    ExprP parseUnary()
    {
        if (at("-") || at("+")) {
            auto e = make(ExprKind::Unary, peek().pos);
            e->op = take().text;
            e->args.push_back(parseUnary());
            return e;
        }
        return parsePrimary();
    }

    ExprP parsePrimary()
    {
        ExprP e = parsePrimaryInner();
        if (e->end == 0)
            e->end = m_tokens[m_i > 0 ? m_i - 1 : 0].end;
        // value AT TIME ZONE zone | AT LOCAL: a call the SQL layer evaluates.
        while (at("AT") && ((peek(1).is("TIME") && peek(2).is("ZONE")) || peek(1).is("LOCAL"))) {
            auto call = make(ExprKind::Path, e->pos);
            Segment s;
            s.name = QStringLiteral("AT TIME ZONE");
            s.hasArgs = true;
            s.pos = e->pos;
            Arg value;
            value.value = std::move(e);
            s.args.push_back(std::move(value));
            Arg zone;
            if (peek(1).is("LOCAL")) {
                m_i += 2;
                zone.value = make(ExprKind::Path, m_tokens[m_i - 1].pos);
                Segment session;
                session.name = QStringLiteral("SESSIONTIMEZONE");
                session.pos = zone.value->pos;
                zone.value->path.push_back(std::move(session));
            } else {
                m_i += 3;
                zone.value = parsePrimaryInner();
            }
            s.args.push_back(std::move(zone));
            call->path.push_back(std::move(s));
            call->end = m_tokens[m_i - 1].end;
            e = std::move(call);
        }
        return e;
    }

    ExprP parsePrimaryInner()
    {
        const Token& t = peek();
        switch (t.kind) {
        case TokenKind::Number: {
            auto e = make(ExprKind::Literal, t.pos);
            bool ok = false;
            const qint64 whole = t.text.toLongLong(&ok);
            e->literal = ok ? QVariant(whole) : QVariant(t.text.toDouble());
            ++m_i;
            return e;
        }
        case TokenKind::String:
        case TokenKind::NString: {
            auto e = make(ExprKind::Literal, t.pos);
            if (!t.text.isEmpty())
                e->literal = t.text;
            ++m_i;
            return e;
        }
        case TokenKind::Bind:
            return parsePostfix();
        case TokenKind::Op:
            if (t.is("(")) {
                ++m_i;
                ExprP inner = parseExpr();
                expect(")");
                return inner;
            }
            unexpected();
        case TokenKind::End:
            unexpected();
        default:
            break;
        }
        if (t.is("NULL")) {
            ++m_i;
            return make(ExprKind::Literal, t.pos);
        }
        if (t.is("TRUE") || t.is("FALSE")) {
            auto e = make(ExprKind::Literal, t.pos);
            e->literal = t.is("TRUE");
            ++m_i;
            return e;
        }
        if (t.is("SQLCODE")) {
            ++m_i;
            return make(ExprKind::SqlCode, t.pos);
        }
        if (t.is("SQLERRM")) {
            auto e = make(ExprKind::SqlErrm, take().pos);
            if (accept("(")) {
                e->args.push_back(parseExpr());
                expect(")");
            }
            return e;
        }
        if (t.is("CASE"))
            return parseCase();
        if (t.is("SQL") && peek(1).kind == TokenKind::Op && isChar(peek(1), '%')) {
            auto e = make(ExprKind::Attribute, t.pos);
            m_i += 2;
            e->op = identifier();
            if (e->op == QLatin1String("BULK_ROWCOUNT") || e->op == QLatin1String("BULK_EXCEPTIONS"))
                parseBulkSteps(*e);
            return e;
        }
        if (t.is("INTERVAL") && peek(1).kind == TokenKind::String) {
            // INTERVAL 'text' field [(p)] [TO field [(p)]]: its value in the text form intervals
            // are held in.
            auto e = make(ExprKind::Literal, t.pos);
            ++m_i;
            const QString text = take().text;
            const auto field = [&] {
                if (!(at("YEAR") || at("MONTH") || at("DAY") || at("HOUR") || at("MINUTE") || at("SECOND")))
                    unexpected();
                return take().text.toUpper();
            };
            const auto precision = [&] {
                QString p;
                if (accept("(")) {
                    p = take().text;
                    if (accept(","))
                        take();
                    expect(")");
                }
                return p;
            };
            const QString from = field();
            const QString leading = precision();
            QString to;
            if (accept("TO")) {
                to = field();
                precision();
            }
            const int digits = leading.isEmpty() ? 2 : leading.toInt();
            OraInterval value = IntervalOfText(IntervalLiteral(text, from, to, digits));
            value.leading = from == QLatin1String("YEAR") || from == QLatin1String("DAY") ? digits : 2;
            e->literal = QVariant::fromValue(value);
            e->end = m_tokens[m_i - 1].end;
            return e;
        }
        if (t.is("EXTRACT") && peek(1).kind == TokenKind::Op && isChar(peek(1), '(')) {
            // EXTRACT(field FROM value): a call of EXTRACT with the field's name as its first argument.
            auto e = make(ExprKind::Path, t.pos);
            Segment s;
            s.name = QStringLiteral("EXTRACT");
            s.hasArgs = true;
            s.pos = t.pos;
            m_i += 2;
            Arg field;
            field.value = make(ExprKind::Literal, peek().pos);
            field.value->literal = take().text.toUpper();
            expect("FROM");
            Arg value;
            value.value = parseExpr();
            expect(")");
            s.args.push_back(std::move(field));
            s.args.push_back(std::move(value));
            e->path.push_back(std::move(s));
            e->end = m_tokens[m_i - 1].end;
            return e;
        }
        if ((t.is("DATE") || t.is("TIMESTAMP")) && peek(1).kind == TokenKind::String) {
            // Literals in their fixed form are values at once.
            const QString text = peek(1).text.trimmed();
            QDateTime value;
            if (t.is("DATE"))
                value = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0),
                                  QTimeZone::utc());
            else
                for (const char* format :
                     {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
                    const QDateTime local = QDateTime::fromString(text, QLatin1String(format));
                    if (!value.isValid() && local.isValid())
                        value = QDateTime(local.date(), local.time(), QTimeZone::utc());
                }
            if (value.isValid()) {
                auto e = make(ExprKind::Literal, t.pos);
                e->literal = value;
                m_i += 2;
                e->end = m_tokens[m_i - 1].end;
                return e;
            }
            // DATE 'yyyy-mm-dd': through the SQL function of the same meaning.
            auto e = make(ExprKind::Path, t.pos);
            Segment s;
            // TIMESTAMP 'yyyy-mm-dd hh24:mi:ss[.ff] zone': a TIMESTAMP WITH TIME ZONE.
            const bool zoned = t.is("TIMESTAMP") && text.count(QLatin1Char(' ')) >= 2;
            s.name = t.is("DATE") ? QStringLiteral("TO_DATE")
                     : zoned      ? QStringLiteral("TO_TIMESTAMP_TZ")
                                  : QStringLiteral("TO_TIMESTAMP");
            s.hasArgs = true;
            s.pos = t.pos;
            ++m_i;
            Arg a;
            a.value = make(ExprKind::Literal, peek().pos);
            a.value->literal = take().text;
            s.args.push_back(std::move(a));
            Arg f;
            f.value = make(ExprKind::Literal, t.pos);
            f.value->literal = s.name == QLatin1String("TO_DATE") ? QStringLiteral("YYYY-MM-DD HH24:MI:SS")
                               : !zoned                           ? QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF")
                               : text.section(QLatin1Char(' '), 1, 1).contains(QLatin1Char('.'))
                                   ? QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF TZR")
                                   : QStringLiteral("YYYY-MM-DD HH24:MI:SS TZR");
            s.args.push_back(std::move(f));
            e->path.push_back(std::move(s));
            return e;
        }
        return parsePostfix();
    }

    ExprP parseCase()
    {
        auto e = make(ExprKind::Case, take().pos);
        if (!at("WHEN")) {
            e->simpleCase = true;
            e->args.push_back(parseExpr());
        }
        while (accept("WHEN")) {
            e->args.push_back(parseExpr());
            expect("THEN");
            e->args.push_back(parseExpr());
        }
        if (accept("ELSE")) {
            e->hasElse = true;
            e->args.push_back(parseExpr());
        }
        expect("END");
        return e;
    }

    // SQL%BULK_ROWCOUNT(i), SQL%BULK_EXCEPTIONS(j).ERROR_CODE, SQL%BULK_EXCEPTIONS.COUNT: the
    // steps after the attribute go as a path in its one argument.
    void parseBulkSteps(Expr& e)
    {
        auto steps = make(ExprKind::Path, peek().pos);
        while (parseStep(steps->path)) {
        }
        if (!steps->path.empty())
            e.args.push_back(std::move(steps));
    }

    // One step after a name: ".name", or "(args)" of the step before (or of an element of its
    // own when that one has arguments already). False when none follows.
    bool parseStep(std::vector<Segment>& path)
    {
        if (at(".") && (peek(1).kind == TokenKind::Ident || peek(1).kind == TokenKind::QuotedIdent)) {
            ++m_i;
            Segment next;
            next.pos = peek().pos;
            next.name = identifier();
            path.push_back(std::move(next));
            return true;
        }
        if (!at("("))
            return false;
        ++m_i;
        Segment extra;
        Segment* target = path.empty() || path.back().hasArgs ? &extra : &path.back();
        target->hasArgs = true;
        if (!at(")")) {
            do {
                Arg a;
                if ((peek().kind == TokenKind::Ident || peek().kind == TokenKind::QuotedIdent) &&
                    peek(1).is("=>")) {
                    a.name = take().text;
                    ++m_i;
                }
                a.value = parseExpr();
                target->args.push_back(std::move(a));
            } while (accept(","));
        }
        expect(")");
        if (target == &extra)
            path.push_back(std::move(extra));
        return true;
    }

    // name[.name | (args)]... [%attribute]
    ExprP parsePostfix()
    {
        const Token& first = peek();
        ExprP e;
        if (first.kind == TokenKind::Bind) {
            e = make(ExprKind::Bind, first.pos);
            e->op = first.text.toUpper();
            ++m_i;
            e->end = first.end;
            return e;
        }
        e = make(ExprKind::Path, first.pos);
        Segment s;
        s.pos = first.pos;
        s.name = identifier();
        e->path.push_back(std::move(s));
        while (parseStep(e->path)) {
        }
        if (at("%") && (peek(1).kind == TokenKind::Ident) && !peek(1).is("TYPE") && !peek(1).is("ROWTYPE")) {
            auto a = make(ExprKind::Attribute, e->pos);
            a->op = peek(1).text;
            m_i += 2;
            a->path = std::move(e->path);
            e = std::move(a);
        }
        e->end = m_tokens[m_i > 0 ? m_i - 1 : 0].end;
        return e;
    }

    const QString& m_source;
    std::vector<Token> m_tokens;
    size_t m_i = 0;
    bool m_glued = false; // "1..n": the number took the first dot
};

} // namespace

std::shared_ptr<Unit> ParseUnit(const QString& source, Unit::Kind kind)
{
    auto unit = std::make_shared<Unit>();
    unit->kind = kind;
    unit->source = source;
    Parser parser(unit->source);
    if (kind == Unit::Kind::Block) {
        unit->block = parser.parseAnonymous();
    } else {
        parser.parseUnit(*unit);
        if (unit->subprogram)
            unit->kind = unit->subprogram->function ? Unit::Kind::Function : Unit::Kind::Procedure;
    }
    QualifyNames(*unit);
    return unit;
}

} // namespace sample::plsql
