/*
 * Turns Oracle SQL text into a tree of Statement, Select, TableRef and Expr nodes, or throws an
 * error with Oracle's code and a 1-based position. ParseStatement and ParseExpression tokenize the
 * text and run a Parser over the tokens by recursive descent, each grammar level calling the next
 * tighter one. Depth is bounded twice, by counting recursion on the way down and by measuring
 * finished nodes on the way up, against limits held per thread. RunWithNestingRoom repeats work
 * that hits the limit on a thread with a larger stack. ClassifyStatement stands apart: it looks at
 * the leading words without parsing.
 */
#include "platform/db/sample/samplesql.h"

#include "platform/db/sample/sampleerrors.h"

#include <QThread>

#include <algorithm>
#include <exception>

namespace sample {

namespace {

// Levels already spent on this thread by callers holding a NestingInUse. A Parser subtracts them
// from the limit when it is constructed.
thread_local int t_nestingInUse = 0;
// The limit on this thread: kMaxNestingDepth on a thread RunWithNestingRoom made.
thread_local int t_nestingLimit = kShallowNestingDepth;

// The message names the thread's whole limit, even when nesting in use has left the parser less
// than that. RunWithNestingRoom recognizes this error by its code, 3095, so the two must change
// together.
[[noreturn]] void tooDeep(int pos)
{
    throw OraError(3095, QStringLiteral("expression level is too deep, maximum %1").arg(t_nestingLimit),
                   pos + 1);
}

// An absent child counts as 0, so optional parts need no test by the callers and a node without
// children comes out with height 1.
int heightOf(const Expr* e)
{
    return e ? e->height : 0;
}

int heightOf(const std::vector<ExprPtr>& list)
{
    int h = 0;
    for (const ExprPtr& e : list)
        h = std::max(h, heightOf(e.get()));
    return h;
}

// A node's height comes from its children's, which are complete by then: the tree is
// measured as it is built, never walked. Chains such as a + b + c grow without the parser
// recursing, so the height, not the recursion, is what bounds them.
void setHeight(int& height, int pos, int below, int limit)
{
    // For a + b + c the names have height 1, a + b has 2 and the whole has 3, so a chain of n
    // operands reaches height n.
    height = below + 1;
    if (height > limit)
        tooDeep(pos);
}

int heightOf(const std::vector<OrderItem>& list)
{
    int h = 0;
    for (const OrderItem& item : list)
        h = std::max(h, heightOf(item.expr.get()));
    return h;
}

// Each kind of child an Expr can own has to be counted here: arguments, subquery, WITHIN GROUP
// items and the window's parts. One left out would let a tree grow deeper than the limit without
// notice.
void measure(Expr& e, int limit)
{
    int below = std::max({heightOf(e.args), e.sub ? e.sub->height : 0, heightOf(e.withinGroup)});
    if (e.over)
        below =
            std::max({below, heightOf(e.over->partitionBy), heightOf(e.over->orderBy),
                      heightOf(e.over->frameStart.offset.get()), heightOf(e.over->frameEnd.offset.get())});
    setHeight(e.height, e.pos, below, limit);
}

// Computes height and chainLength afresh from the children, so it can run again on the same node,
// as query() does after adding ORDER BY or a WITH clause. The children must have been measured
// before.
void measure(Select& s, int limit)
{
    int leftHeight = s.left ? s.left->height : 0;
    if (s.isCompound()) {
        s.chainLength = 1;
        if (s.continuesChain()) {
            // A link that continues a chain does not add a level. With blocks of height 3, A UNION
            // B has height 4; adding UNION C counts the left side as 4 - 1 = 3 and stays at 4. The
            // length of the chain is bounded by kMaxChainLength instead.
            --leftHeight;
            s.chainLength = s.left->chainLength + 1;
            if (s.chainLength > kMaxChainLength)
                tooDeep(s.pos);
        }
    }
    int below = std::max({leftHeight, s.right ? s.right->height : 0, heightOf(s.where.get()),
                          heightOf(s.groupBy), heightOf(s.having.get()), heightOf(s.startWith.get()),
                          heightOf(s.connectBy.get()), heightOf(s.offset.get()), heightOf(s.fetch.get())});
    for (const CommonTable& table : s.with)
        below = std::max(below, table.query->height);
    for (const SelectItem& item : s.items)
        below = std::max(below, heightOf(item.expr.get()));
    for (const auto& ref : s.from)
        below = std::max(below, ref->height);
    for (const OrderItem& item : s.orderBy)
        below = std::max(below, heightOf(item.expr.get()));
    setHeight(s.height, s.pos, below, limit);
}

void measure(TableRef& r, int limit)
{
    setHeight(r.height, r.pos,
              std::max({r.sub ? r.sub->height : 0, r.left ? r.left->height : 0, r.right ? r.right->height : 0,
                        heightOf(r.on.get())}),
              limit);
}

// Covers the parts of each statement type at once; those a statement does not use are null or
// empty and add nothing. The position passed on is 0, so a statement that is too deep is reported
// at its first character.
void measure(Statement& st, int limit)
{
    int below = std::max(
        {st.select ? st.select->height : 0, st.target ? st.target->height : 0, heightOf(st.where.get())});
    for (const auto& row : st.values)
        below = std::max(below, heightOf(row));
    for (const SetClause& set : st.sets)
        below = std::max(below, heightOf(set.value.get()));
    below = std::max({below, st.source ? st.source->height : 0, heightOf(st.mergeOn.get()),
                      heightOf(st.updateWhere.get()), heightOf(st.deleteWhere.get()),
                      heightOf(st.insertWhere.get()), heightOf(st.insertWhens)});
    for (const InsertInto& into : st.intos)
        below = std::max(below, heightOf(into.values));
    setHeight(st.height, 0, below, limit);
}

// Tells conditions from values by the kind of the top node. Parentheses are looked through, so ((a
// = b)) is a condition as a = b is, and REGEXP_LIKE is the one function call that counts as one.
bool isCondition(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Compare:
    case ExprKind::And:
    case ExprKind::Or:
    case ExprKind::Not:
    case ExprKind::IsNull:
    case ExprKind::Like:
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::InSelect:
    case ExprKind::Exists:
        return true;
    case ExprKind::Paren:
        return isCondition(*e.args[0]);
    case ExprKind::Func:
        return e.text == QLatin1String("REGEXP_LIKE");
    default:
        return false;
    }
}

// Recursive descent over a token list with m_i as the single cursor. Methods start with the cursor
// on the first token of their construct and leave it just past the last. Errors are thrown and
// nothing in the class catches them, so a parser that has thrown is finished. The list must not be
// empty, and its last token is taken to be the End token.
class Parser
{
public:
    Parser(const QString& sql, std::vector<Token> tokens)
        : m_sql(sql)
        , m_t(std::move(tokens))
    {
    }

    std::unique_ptr<Statement> statement();
    // For text that is one expression and nothing else. A condition and a value are both accepted;
    // tokens left over are an error.
    ExprPtr wholeExpression()
    {
        ExprPtr e = expr();
        if (!atEnd())
            fail(933, QStringLiteral("SQL command not properly ended"));
        return e;
    }

private:
    // Counts the parser's own recursion: a level is entered before anything below it exists,
    // so the heights measured on the way back up come too late to stop a runaway descent.
    class Nesting
    {
    public:
        // Holds one level for the lifetime of the object, so it must be a named local: a temporary
        // would give the level back at once.
        explicit Nesting(Parser& p)
            : m_depth(p.m_depth)
        {
            // When this throws, the destructor does not run and m_depth stays one too high. That
            // has no effect, since the exception ends the parse.
            if (++m_depth > p.m_limit)
                tooDeep(p.peek().pos);
        }
        ~Nesting() { --m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& m_depth;
    };

    // Looking beyond the end gives the last token again, so callers can look several tokens ahead
    // without checking bounds.
    const Token& peek(int ahead = 0) const
    {
        const size_t at = std::min(m_i + ahead, m_t.size() - 1);
        return m_t[at];
    }
    // Does not move past the last token. The reference points into m_t, which does not change
    // during the parse, so it stays valid after further calls.
    const Token& take() { return m_t[m_i < m_t.size() - 1 ? m_i++ : m_i]; }
    bool at(const char* word, int ahead = 0) const { return peek(ahead).is(word); }
    bool accept(const char* word)
    {
        if (!at(word))
            return false;
        ++m_i;
        return true;
    }
    bool atEnd() const { return peek().kind == TokenKind::End; }
    // Past an opening parenthesis: a query follows, not an expression.
    bool atQuery() const { return m_i > 0 && holdsQuery(m_i - 1); }
    // "((SELECT ...) - 1)" is an expression whose first operand is a scalar subquery;
    // "((SELECT ...) UNION ...)" and "((SELECT ...))" are queries. A parenthesis holds a query
    // when SELECT or WITH opens it, or when the parenthesis opening it holds one and what
    // follows that one goes on a query. Answers are kept: a run is looked at once.
    bool holdsQuery(size_t open) const
    {
        // Sized on the first question, so that statements without a doubtful parenthesis do not
        // pay for the table.
        if (m_holdsQuery.empty())
            m_holdsQuery.assign(m_t.size(), -1);
        // Goes down a run of opening parentheses to the innermost one, or to the first whose
        // answer is known already.
        size_t last = open;
        while (m_holdsQuery[last] < 0 && last + 1 < m_t.size() && m_t[last + 1].is("("))
            ++last;
        bool query = m_holdsQuery[last] >= 0
                         ? m_holdsQuery[last] == 1
                         : last + 1 < m_t.size() && (m_t[last + 1].is("SELECT") || m_t[last + 1].is("WITH"));
        m_holdsQuery[last] = query ? 1 : 0;
        // Carries the answer back outwards. In "((SELECT 1 FROM t) - 1)" the inner parenthesis
        // holds a query, but a minus follows its closing one, so the outer one holds an
        // expression. The loop visits last - 1 down to open and is skipped when both are the same.
        for (size_t k = last; k-- > open;) {
            query = query && goesOnQuery(closing(k + 1) + 1);
            m_holdsQuery[k] = query ? 1 : 0;
        }
        return query;
    }
    bool goesOnQuery(size_t i) const
    {
        // closing() gives the last token for a parenthesis that is never closed, and one past that
        // lands here. It counts as a query, so the error comes from parsing the query, where the
        // closing parenthesis is missed.
        if (i >= m_t.size())
            return true;
        const Token& t = m_t[i];
        return t.kind == TokenKind::End || t.is(")") || t.is("UNION") || t.is("INTERSECT") || t.is("MINUS") ||
               t.is("EXCEPT") || t.is("ORDER") || t.is("OFFSET") || t.is("FETCH");
    }
    // The closing parenthesis of the opening one at token `open` (the last token if none);
    // all are found in one pass when first asked.
    size_t closing(size_t open) const
    {
        // A stack of open positions pairs the parentheses. Entries start out as the last token,
        // which is what an unmatched opening one keeps; a closing one without a partner is passed
        // over.
        if (m_closing.empty()) {
            m_closing.assign(m_t.size(), m_t.size() - 1);
            std::vector<size_t> opened;
            for (size_t i = 0; i < m_t.size(); ++i) {
                if (m_t[i].is("(")) {
                    opened.push_back(i);
                } else if (m_t[i].is(")") && !opened.empty()) {
                    m_closing[opened.back()] = i;
                    opened.pop_back();
                }
            }
        }
        return m_closing[open];
    }

    // Reports the position of the next unread token. Whether a token is taken before or after the
    // check therefore decides where the error points.
    [[noreturn]] void fail(int code, const QString& text) const
    {
        throw OraError(code, text, peek().pos + 1);
    }
    [[noreturn]] void missingExpression() const { fail(936, QStringLiteral("missing expression")); }
    void expectClose()
    {
        if (!accept(")"))
            fail(907, QStringLiteral("missing right parenthesis"));
    }
    void expect(const char* word, int code, const QString& text)
    {
        if (!accept(word))
            fail(code, text);
    }

    bool atName() const
    {
        const Token& t = peek();
        return t.kind == TokenKind::QuotedIdent || (t.kind == TokenKind::Ident && !IsReservedWord(t.text));
    }
    // An unquoted word must not be reserved, a quoted one may be anything. The caller picks the
    // error, because Oracle's code depends on the place where the name is missing.
    QString name(int code, const QString& text)
    {
        const Token& t = peek();
        if (t.kind == TokenKind::QuotedIdent || (t.kind == TokenKind::Ident && !IsReservedWord(t.text))) {
            ++m_i;
            return t.text;
        }
        fail(code, text);
    }

    std::unique_ptr<Select> query();
    std::unique_ptr<Select> queryTerm();
    std::unique_ptr<Select> queryBlock();
    void withClause(std::vector<CommonTable>& tables);
    void hierarchicalClause(Select& sel);
    void groupByClause(Select& sel);
    void rowLimitClause(Select& sel);
    void orderBy(std::vector<OrderItem>& items, bool* siblings = nullptr);
    void orderItems(std::vector<OrderItem>& items);
    std::unique_ptr<WindowSpec> windowSpec();
    void frameBound(FrameBound& bound);
    std::unique_ptr<TableRef> tableRef();
    std::unique_ptr<TableRef> tablePrimary();
    std::unique_ptr<TableRef> dmlTarget(bool allowAlias);

    // Takes a condition or a value alike, for places such as parentheses where only the
    // surroundings decide which one is right.
    ExprPtr expr() { return orExpr(); }
    // Oracle keeps conditions and values apart; SQLite would take either anywhere.
    ExprPtr condition()
    {
        // In WHERE a the expression is a plain column, so the error points just past it, at the
        // place where an operator would have to stand.
        ExprPtr e = orExpr();
        if (!isCondition(*e))
            throw OraError(920, QStringLiteral("invalid relational operator"), e->end + 1);
        return e;
    }
    // The caller passes the error for a condition found where a value belongs. SELECT a = b FROM t
    // fails with 923 at the a, because queryBlock() asks for that code.
    ExprPtr value(int code = 907, const char* text = "missing right parenthesis")
    {
        ExprPtr e = orExpr();
        if (isCondition(*e))
            throw OraError(code, QString::fromLatin1(text), e->pos + 1);
        return e;
    }
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr logicalChain(const char* word, ExprKind kind, ExprPtr (Parser::*operand)());
    ExprPtr joinBalanced(ExprKind kind, std::vector<ExprPtr>& operands, size_t from, size_t to);
    ExprPtr notExpr();
    ExprPtr comparison();
    ExprPtr additive();
    ExprPtr multiplicative();
    ExprPtr unary();
    ExprPtr primary();
    ExprPtr functionCall(const Token& nameToken, QStringList parts);
    ExprPtr caseExpr(const Token& start);
    // Sets kind and start only. The node has no end or height until finish() has run on it.
    ExprPtr make(ExprKind kind, int pos)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }
    // Call it once the children are attached and the last token of the construct has been taken:
    // the end comes from the token before the cursor and the height from the children.
    void finish(Expr& e) const
    {
        e.end = m_i > 0 ? m_t[m_i - 1].end : 0;
        sample::measure(e, m_limit);
    }
    // The qualification is needed: inside the class the plain name finds this template, not the
    // free functions it forwards to.
    template <typename Node> void measure(Node& node) const { sample::measure(node, m_limit); }
    QString labelOf(int from, int to) const;

    void checkUnsupportedClauses();
    std::unique_ptr<Statement> insertStatement();
    void multitableInsert(Statement& st);
    void insertColumnList(QStringList& columns, std::vector<int>& positions);
    void valuesRow(std::vector<ExprPtr>& row);
    void setClauses(std::vector<SetClause>& sets);
    void returningClause(Statement& st);
    void dmlTail(Statement& st);
    std::unique_ptr<Statement> mergeStatement();
    std::unique_ptr<Statement> updateStatement();
    std::unique_ptr<Statement> deleteStatement();

    // A reference, so the text given to the constructor must outlive the parser. It is read again
    // for the labels of select items.
    const QString& m_sql;
    std::vector<Token> m_t;
    size_t m_i = 0;
    mutable std::vector<size_t> m_closing;         // see closing()
    mutable std::vector<signed char> m_holdsQuery; // see holdsQuery(): -1 not known yet
    int m_depth = 0;
    // Fixed when the parser is made. A NestingInUse created later does not change the limit of a
    // parse that is under way.
    const int m_limit = t_nestingLimit - t_nestingInUse;
};

QString Parser::labelOf(int from, int to) const
{
    // Oracle's label: the expression text upper-cased, blanks outside literals removed.
    QString out;
    // For nvl( a, 'x y') the result is NVL(A,'x y'). A doubled quote inside a literal switches
    // inString off and on again, so the literal carries on. Double quotes are dropped, and the
    // name between them keeps its case and blanks.
    bool inString = false, inQuoted = false;
    for (int i = from; i < to && i < m_sql.size(); ++i) {
        const QChar c = m_sql.at(i);
        if (c == QLatin1Char('\'') && !inQuoted)
            inString = !inString;
        else if (c == QLatin1Char('"') && !inString) {
            inQuoted = !inQuoted;
            continue;
        }
        if (inString || inQuoted)
            out += c;
        else if (!c.isSpace())
            out += c.toUpper();
    }
    return out;
}

// Picks the statement by its first word, then insists that nothing is left over. The reference to
// the first token stays usable while the branches take tokens.
std::unique_ptr<Statement> Parser::statement()
{
    const Token& first = peek();
    std::unique_ptr<Statement> st;
    if (first.is("SELECT") || first.is("(") || first.is("WITH")) {
        st = std::make_unique<Statement>();
        st->type = StatementType::Select;
        st->select = query();
        // query() puts the FOR UPDATE mark on the outermost Select it returns, so that node alone
        // decides the kind.
        st->kind = st->select->forUpdate ? qzdb::StatementKind::SelectForLock : qzdb::StatementKind::Select;
    } else if (first.is("INSERT")) {
        st = insertStatement();
    } else if (first.is("UPDATE")) {
        st = updateStatement();
    } else if (first.is("DELETE")) {
        st = deleteStatement();
    } else if (first.is("COMMIT") || first.is("ROLLBACK")) {
        st = std::make_unique<Statement>();
        const bool commit = first.is("COMMIT");
        st->type = commit ? StatementType::Commit : StatementType::Rollback;
        st->kind = commit ? qzdb::StatementKind::Commit : qzdb::StatementKind::Rollback;
        take();
        accept("WORK");
        if (!commit && at("TO"))
            throw Unimplemented(QStringLiteral("ROLLBACK TO SAVEPOINT"), peek().pos + 1);
        if (commit && (at("COMMENT") || at("FORCE") || at("WRITE")))
            throw Unimplemented(QStringLiteral("COMMIT options"), peek().pos + 1);
    } else if (first.is("ALTER") && at("SESSION", 1)) {
        // This branch has to come before the general one for ALTER, which refuses the other forms
        // as not implemented.
        take();
        take();
        st = std::make_unique<Statement>();
        st->type = StatementType::AlterSession;
        st->kind = qzdb::StatementKind::Set;
        if (!accept("SET")) {
            // Options Oracle knows are reported as not implemented, other words as Oracle's own
            // syntax error.
            if (at("ENABLE") || at("DISABLE") || at("FORCE") || at("ADVISE") || at("CLOSE"))
                throw Unimplemented(QStringLiteral("ALTER SESSION ") + peek().text, peek().pos + 1);
            fail(2248, QStringLiteral("invalid option for ALTER SESSION"));
        }
        // Settings follow each other without commas, as in SET A = 1 B = 2, so another plain word
        // starts the next pair. A value is exactly one token.
        do {
            if (peek().kind != TokenKind::Ident)
                fail(2248, QStringLiteral("invalid option for ALTER SESSION"));
            const QString name = take().text;
            // EVENTS takes its string without "=".
            if (!(name == QLatin1String("EVENTS") && peek().kind == TokenKind::String))
                expect("=", 2248, QStringLiteral("invalid option for ALTER SESSION"));
            const Token value = take();
            if (value.kind == TokenKind::End)
                missingExpression();
            st->settings.emplace_back(name, value.text);
        } while (!atEnd() && (peek().kind == TokenKind::Ident));
    } else if (first.is("MERGE")) {
        st = mergeStatement();
    } else if (first.is("ALTER") || first.is("GRANT") || first.is("REVOKE") || first.is("COMMENT") ||
               first.is("RENAME") || first.is("TRUNCATE") || first.is("ANALYZE") || first.is("AUDIT") ||
               first.is("NOAUDIT") || first.is("LOCK") || first.is("SAVEPOINT") || first.is("EXPLAIN") ||
               first.is("FLASHBACK") || first.is("PURGE") || first.is("BEGIN") || first.is("DECLARE") ||
               first.is("CALL") || first.is("SET")) {
        // SET alone starts no Oracle statement. With one of these four words after it, it does,
        // and it goes on to be reported as not implemented.
        if (first.is("SET") &&
            !(at("ROLE", 1) || at("TRANSACTION", 1) || at("CONSTRAINT", 1) || at("CONSTRAINTS", 1)))
            fail(900, QStringLiteral("invalid SQL statement"));
        QString what = first.text;
        // The message names two words where there are two, LOCK TABLE for example, and only the
        // first when the next token is not a plain word.
        if (peek(1).kind == TokenKind::Ident)
            what += QLatin1Char(' ') + peek(1).text;
        throw Unimplemented(what, first.pos + 1);
    } else {
        fail(900, QStringLiteral("invalid SQL statement"));
    }
    if (!atEnd()) {
        if (peek().is(";") || peek().raw() == QLatin1String(";"))
            fail(911, QStringLiteral("invalid character"));
        // Comes before the general error, so that a clause that is known but not supported is
        // named as such and not as a badly ended command.
        checkUnsupportedClauses();
        fail(933, QStringLiteral("SQL command not properly ended"));
    }
    // The branches have measured their parts by now; this adds the level of the statement itself.
    measure(*st);
    return st;
}

// Looks at the next token only and returns quietly when it is none of these words. Callers place
// it where such a clause could begin.
void Parser::checkUnsupportedClauses()
{
    const Token& t = peek();
    if (t.is("PIVOT") || t.is("UNPIVOT"))
        throw Unimplemented(t.text, t.pos + 1);
    if (t.is("MODEL"))
        throw Unimplemented(QStringLiteral("MODEL"), t.pos + 1);
    if (t.is("RETURNING") || t.is("RETURN"))
        throw Unimplemented(QStringLiteral("RETURNING INTO"), t.pos + 1);
    if (t.is("LOG"))
        throw Unimplemented(QStringLiteral("LOG ERRORS"), t.pos + 1);
}

// Reads [WITH] term {set operator term} [ORDER BY] [OFFSET/FETCH] [FOR UPDATE]. Subqueries, common
// tables and parenthesized terms come through here, so the Nesting below counts each of them.
std::unique_ptr<Select> Parser::query()
{
    const Nesting nesting(*this);
    std::vector<CommonTable> with;
    if (at("WITH"))
        withClause(with);
    std::unique_ptr<Select> left = queryTerm();
    // The set operators share one precedence and group to the left: A UNION B MINUS C becomes (A
    // UNION B) MINUS C.
    while (at("UNION") || at("INTERSECT") || at("MINUS")) {
        auto compound = std::make_unique<Select>();
        compound->pos = peek().pos;
        compound->setOp = take().text;
        if (compound->setOp == QLatin1String("UNION") && accept("ALL"))
            compound->setOp = QStringLiteral("UNION ALL");
        compound->left = std::move(left);
        compound->right = queryTerm();
        // Each link is measured as soon as it is built, because the next link reads the height and
        // chainLength of its left side.
        measure(*compound);
        left = std::move(compound);
    }
    if (at("ORDER")) {
        if (!left->setOp.isEmpty() || left->parenthesized) {
            // ORDER BY of a compound query (or of a parenthesized block) wraps it.
            if (left->setOp.isEmpty() && left->orderBy.empty() && !left->parenthesized) {
                orderBy(left->orderBy);
            } else {
                auto wrap = std::make_unique<Select>();
                wrap->setOp = QStringLiteral("ORDER");
                // Read before the next line moves left away. The other wrappers below depend on
                // the same order.
                wrap->pos = left->pos;
                wrap->left = std::move(left);
                orderBy(wrap->orderBy);
                left = std::move(wrap);
            }
        } else {
            // Only a plain query block hands over a place for SIBLINGS. For the wrapped forms
            // orderBy() gets no pointer and rejects the word.
            orderBy(left->orderBy, &left->orderSiblings);
        }
        // The node was measured before it had its ORDER BY, so the new items have to be counted
        // now.
        measure(*left);
    }
    if (at("OFFSET") || at("FETCH")) {
        // The limit must apply to the whole result. A compound query without ORDER BY gets a
        // wrapper for it; the wrapper an ORDER BY made above is used again.
        if (!left->setOp.isEmpty() && left->setOp != QLatin1String("ORDER")) {
            auto wrap = std::make_unique<Select>();
            wrap->setOp = QStringLiteral("ORDER");
            wrap->pos = left->pos;
            wrap->left = std::move(left);
            left = std::move(wrap);
        } else if (left->setOp.isEmpty() && left->parenthesized) {
            auto wrap = std::make_unique<Select>();
            wrap->setOp = QStringLiteral("ORDER");
            wrap->pos = left->pos;
            wrap->left = std::move(left);
            left = std::move(wrap);
        }
        rowLimitClause(*left);
        measure(*left);
    }
    if (!with.empty()) {
        if (!left->with.empty() || left->parenthesized) {
            // The query after the WITH clause keeps its own; the clause goes on a wrapper.
            auto wrap = std::make_unique<Select>();
            wrap->setOp = QStringLiteral("ORDER");
            wrap->pos = left->pos;
            wrap->left = std::move(left);
            left = std::move(wrap);
        }
        // The WITH clause was read first but is attached last, because only now is it settled
        // which node is the outermost.
        left->with = std::move(with);
        measure(*left);
    }
    if (at("FOR")) {
        take();
        expect("UPDATE", 933, QStringLiteral("SQL command not properly ended"));
        Select* target = left.get();
        // Marks the outermost node, wrapper or not, which is where statement() looks.
        target->forUpdate = true;
        if (accept("OF")) {
            // The columns after OF are checked for their form and then dropped; the tree keeps no
            // trace of them.
            do {
                name(904, QStringLiteral("invalid identifier"));
                while (accept("."))
                    name(904, QStringLiteral("invalid identifier"));
            } while (accept(","));
        }
        if (accept("NOWAIT"))
            target->noWait = true;
        else if (at("WAIT") || at("SKIP"))
            throw Unimplemented(QStringLiteral("FOR UPDATE ") + peek().text, peek().pos + 1);
    }
    return left;
}

// Records the parentheses on the inner query. Without that mark, (SELECT a FROM t ORDER BY a)
// ORDER BY b would put both orderings on one node.
std::unique_ptr<Select> Parser::queryTerm()
{
    if (at("(")) {
        take();
        std::unique_ptr<Select> inner = query();
        expectClose();
        inner->parenthesized = true;
        return inner;
    }
    return queryBlock();
}

// Reads name [(columns)] AS (query), with commas between tables. Each query is measured by query()
// before it is stored, which measure(Select) depends on when it reads the heights without a test
// for null.
void Parser::withClause(std::vector<CommonTable>& tables)
{
    take();
    if (at("FUNCTION") || at("PROCEDURE"))
        throw Unimplemented(QStringLiteral("PL/SQL in a WITH clause"), peek().pos + 1);
    do {
        CommonTable table;
        table.pos = peek().pos;
        table.name = name(32031, QStringLiteral("illegal reference of a query name in WITH clause"));
        if (accept("(")) {
            do {
                table.columns << name(904, QStringLiteral("invalid identifier"));
            } while (accept(","));
            expectClose();
        }
        expect("AS", 905, QStringLiteral("missing keyword"));
        expect("(", 906, QStringLiteral("missing left parenthesis"));
        table.query = query();
        expectClose();
        if (at("SEARCH") || at("CYCLE"))
            throw Unimplemented(QStringLiteral("recursive WITH ") + peek().text + QStringLiteral(" clause"),
                                peek().pos + 1);
        tables.push_back(std::move(table));
    } while (accept(","));
}

// GROUP BY items, ROLLUP (...), CUBE (...) and GROUPING SETS (...): each item offers one or
// more sets of expressions; the query's grouping sets are every combination of one set per
// item.
void Parser::groupByClause(Select& sel)
{
    // Stores the expression in sel.groupBy and gives its index. Grouping sets hold indexes, so an
    // expression that belongs to several sets is kept once. One written twice in the text gets two
    // indexes.
    auto add = [&](ExprPtr e) {
        sel.groupBy.push_back(std::move(e));
        return static_cast<int>(sel.groupBy.size()) - 1;
    };
    // "(a, b)" or "a"; "()" when `emptyAllowed`.
    auto unit = [&](bool emptyAllowed) {
        std::vector<int> members;
        // A parenthesis before SELECT or WITH is a scalar subquery and is left to value().
        if (at("(") && !at("SELECT", 1) && !at("WITH", 1)) {
            take();
            if (accept(")")) {
                if (!emptyAllowed)
                    missingExpression();
                return members;
            }
            do {
                members.push_back(add(value(907, "missing right parenthesis")));
            } while (accept(","));
            expectClose();
            return members;
        }
        members.push_back(add(value(907, "missing right parenthesis")));
        return members;
    };
    bool sets = false;
    // Three levels: the items of the clause, the sets an item offers, and the indexes in a set.
    std::vector<std::vector<std::vector<int>>> items;
    do {
        std::vector<std::vector<int>> choices;
        if ((at("ROLLUP") || at("CUBE")) && at("(", 1)) {
            sets = true;
            const bool cube = take().is("CUBE");
            take();
            std::vector<std::vector<int>> units;
            do {
                units.push_back(unit(false));
            } while (accept(","));
            expectClose();
            // Twelve units make 2^12 = 4096 sets in a CUBE, which is just the cap on combined sets
            // below. The test comes before the shift, so the mask stays small.
            if (units.size() > 12)
                throw Unimplemented(QStringLiteral("more than 12 ROLLUP or CUBE expressions"),
                                    peek().pos + 1);
            if (cube) {
                // Counts the mask down from all bits set, the first unit on the highest bit.
                // CUBE(a, b) gives (a, b), (a), (b) and () for the masks 3, 2, 1 and 0.
                for (size_t mask = (size_t(1) << units.size()); mask-- > 0;) {
                    std::vector<int> set;
                    for (size_t u = 0; u < units.size(); ++u)
                        if (mask & (size_t(1) << (units.size() - 1 - u)))
                            set.insert(set.end(), units[u].begin(), units[u].end());
                    choices.push_back(set);
                }
            } else {
                // Drops units from the right. ROLLUP(a, b) runs n through 2, 1, 0 and gives (a,
                // b), (a) and (), one set more than there are units.
                for (size_t n = units.size() + 1; n-- > 0;) {
                    std::vector<int> set;
                    for (size_t u = 0; u < n; ++u)
                        set.insert(set.end(), units[u].begin(), units[u].end());
                    choices.push_back(set);
                }
            }
        } else if (at("GROUPING") && at("SETS", 1)) {
            sets = true;
            take();
            take();
            expect("(", 906, QStringLiteral("missing left parenthesis"));
            do {
                if (at("ROLLUP") || at("CUBE") || (at("GROUPING") && at("SETS", 1)))
                    throw Unimplemented(QStringLiteral("nested grouping sets"), peek().pos + 1);
                // Only here may a unit be empty: GROUPING SETS ((a), ()) uses it for the grand
                // total.
                choices.push_back(unit(true));
            } while (accept(","));
            expectClose();
        } else {
            // A plain expression offers a single choice and so does not multiply the number of
            // sets.
            choices.push_back({add(value(933, "SQL command not properly ended"))});
        }
        items.push_back(std::move(choices));
    } while (accept(","));
    // Without ROLLUP, CUBE or GROUPING SETS the list in groupBy says it all, and groupingSets
    // stays as it was.
    if (!sets)
        return;
    // Starts with one empty set, not with none, or the first product would be empty. GROUP BY a,
    // ROLLUP(b, c) then gives (a, b, c), (a, b) and (a).
    std::vector<std::vector<int>> combined{{}};
    for (const auto& choices : items) {
        std::vector<std::vector<int>> next;
        for (const auto& left : combined)
            for (const auto& right : choices) {
                std::vector<int> set = left;
                set.insert(set.end(), right.begin(), right.end());
                next.push_back(std::move(set));
            }
        // Tested after each item, so that the product stops growing early: ROLLUPs of 12 units
        // have 13 sets each, three of them make 2197, and a fourth would make 28561.
        if (next.size() > 4096)
            throw Unimplemented(QStringLiteral("more than 4096 grouping sets"), peek().pos + 1);
        combined = std::move(next);
    }
    sel.groupingSets = std::move(combined);
}

// [START WITH condition] CONNECT BY [NOCYCLE] condition, in either order.
void Parser::hierarchicalClause(Select& sel)
{
    // Two rounds allow for either order. A clause given a second time is not taken, because its
    // field is set already, and it is left for the caller to trip over.
    for (int i = 0; i < 2; ++i) {
        if (at("START") && !sel.startWith) {
            take();
            expect("WITH", 905, QStringLiteral("missing keyword"));
            sel.startWith = condition();
        } else if (at("CONNECT") && !sel.connectBy) {
            take();
            expect("BY", 924, QStringLiteral("missing BY keyword"));
            sel.noCycle = accept("NOCYCLE");
            sel.connectBy = condition();
        }
    }
    // CONNECT BY may stand alone, START WITH may not. The test has to wait until both rounds are
    // over, since START WITH can come first.
    if (sel.startWith && !sel.connectBy)
        fail(1788, QStringLiteral("CONNECT BY clause required in this query block"));
}

// [OFFSET n ROW|ROWS] [FETCH FIRST|NEXT [n [PERCENT]] ROW|ROWS ONLY|WITH TIES]
void Parser::rowLimitClause(Select& sel)
{
    // Set for OFFSET and FETCH alike. The caller has seen one of the two words, so one of the
    // parts below applies.
    sel.rowLimit = true;
    if (accept("OFFSET")) {
        sel.offset = value(933, "SQL command not properly ended");
        if (!accept("ROW") && !accept("ROWS"))
            fail(933, QStringLiteral("SQL command not properly ended"));
    }
    if (accept("FETCH")) {
        if (!accept("FIRST") && !accept("NEXT"))
            fail(933, QStringLiteral("SQL command not properly ended"));
        if (!at("ROW") && !at("ROWS")) {
            sel.fetch = value(933, "SQL command not properly ended");
            sel.fetchPercent = accept("PERCENT");
        } else {
            // FETCH FIRST ROW ONLY gives no count, so a literal 1 is made up. With that, sel.fetch
            // is set whenever FETCH was written.
            auto one = make(ExprKind::Number, peek().pos);
            one->text = QStringLiteral("1");
            finish(*one);
            sel.fetch = std::move(one);
        }
        if (!accept("ROW") && !accept("ROWS"))
            fail(933, QStringLiteral("SQL command not properly ended"));
        if (accept("WITH"))
            expect("TIES", 933, QStringLiteral("SQL command not properly ended"));
        else
            expect("ONLY", 933, QStringLiteral("SQL command not properly ended"));
        // Looks back at the word just taken, which is either TIES or ONLY at this point.
        sel.withTies = m_t[m_i - 1].is("TIES");
    }
}

// The cursor stands on ORDER. A null `siblings` means that ORDER SIBLINGS BY has no meaning at
// this place and is an error.
void Parser::orderBy(std::vector<OrderItem>& items, bool* siblings)
{
    take();
    if (at("SIBLINGS")) {
        if (!siblings)
            fail(30929, QStringLiteral("ORDER SIBLINGS BY clause not allowed here"));
        take();
        *siblings = true;
    }
    expect("BY", 924, QStringLiteral("missing BY keyword"));
    orderItems(items);
}

void Parser::orderItems(std::vector<OrderItem>& items)
{
    do {
        OrderItem item;
        item.expr = value(936, "missing expression");
        if (accept("DESC"))
            item.desc = true;
        else
            accept("ASC");
        // A node without NULLS keeps the default of the field, which lets later code tell an
        // explicit FIRST (1) or LAST (2) from none.
        if (accept("NULLS")) {
            if (accept("FIRST"))
                item.nulls = 1;
            else if (accept("LAST"))
                item.nulls = 2;
            else
                fail(933, QStringLiteral("SQL command not properly ended"));
        }
        items.push_back(std::move(item));
    } while (accept(","));
}

// Reads one SELECT up to HAVING. ORDER BY, row limits and set operators are left to query(),
// because they may belong to a larger query around this block.
std::unique_ptr<Select> Parser::queryBlock()
{
    auto sel = std::make_unique<Select>();
    sel->pos = peek().pos;
    if (!accept("SELECT"))
        fail(928, QStringLiteral("missing SELECT keyword"));
    if (accept("DISTINCT") || accept("UNIQUE"))
        sel->distinct = true;
    else
        accept("ALL");
    do {
        SelectItem item;
        item.pos = peek().pos;
        if (at("*")) {
            // A bare star must be the only item: SELECT a, * fails here with 936, SELECT *, a
            // fails below with 923.
            if (!sel->items.empty())
                fail(936, QStringLiteral("missing expression"));
            take();
            item.star = true;
            if (at(","))
                fail(923, QStringLiteral("FROM keyword not found where expected"));
        } else if ((peek().kind == TokenKind::Ident || peek().kind == TokenKind::QuotedIdent) && at(".", 1) &&
                   at("*", 2)) {
            // The three tokens of t.* are checked ahead of taking them, because value() would read
            // t as a column and stop at the dot.
            item.star = true;
            item.starQualifier << take().text;
            take();
            take();
        } else if ((peek().kind == TokenKind::Ident || peek().kind == TokenKind::QuotedIdent) && at(".", 1) &&
                   (peek(2).kind == TokenKind::Ident || peek(2).kind == TokenKind::QuotedIdent) &&
                   at(".", 3) && at("*", 4)) {
            item.star = true;
            // For s.t.* the qualifier gets two entries, schema first and table second.
            item.starQualifier << take().text;
            take();
            item.starQualifier << take().text;
            take();
            take();
        } else {
            const int from = peek().pos;
            item.expr = value(923, "FROM keyword not found where expected");
            // The label is cut from the source text, from the first token of the expression to its
            // end. For a plain column the lines below replace it with the last part of the name,
            // without its qualifier.
            item.label = labelOf(from, item.expr->end);
            if (item.expr->kind == ExprKind::Column)
                item.label = item.expr->parts.last();
            if (accept("AS")) {
                // After AS a name is required. Without AS the next word counts as an alias only if
                // it is quoted or not reserved.
                item.alias = name(923, QStringLiteral("FROM keyword not found where expected"));
            } else if (peek().kind == TokenKind::QuotedIdent ||
                       (peek().kind == TokenKind::Ident && !IsReservedWord(peek().text))) {
                item.alias = take().text;
            } else if (peek().kind == TokenKind::Ident && IsReservedWord(peek().text) && !at("FROM") &&
                       !at("UNION") && !at("INTERSECT") && !at("MINUS") && !at("ORDER") && !at("FOR") &&
                       !at("WHERE") && !at("GROUP") && !at("HAVING") && !at("INTO")) {
                fail(923, QStringLiteral("FROM keyword not found where expected"));
            }
        }
        sel->items.push_back(std::move(item));
    } while (accept(","));
    if (at("INTO"))
        throw Unimplemented(QStringLiteral("SELECT INTO outside PL/SQL"), peek().pos + 1);
    if (!accept("FROM"))
        fail(923, QStringLiteral("FROM keyword not found where expected"));
    do {
        sel->from.push_back(tableRef());
    } while (accept(","));
    if (accept("WHERE"))
        sel->where = condition();
    hierarchicalClause(*sel);
    // Asked here and again after HAVING, since a clause such as MODEL can follow the tables or the
    // grouping.
    checkUnsupportedClauses();
    if (at("GROUP")) {
        take();
        expect("BY", 924, QStringLiteral("missing BY keyword"));
        groupByClause(*sel);
    }
    if (accept("HAVING"))
        sel->having = condition();
    checkUnsupportedClauses();
    // Measured before it is returned, so that a compound or a wrapper built on this block can read
    // its height.
    measure(*sel);
    return sel;
}

// Reads one operand of a join: a subquery, a parenthesized join, a table function or a named
// table, with its alias. Parentheses lead back here through tableRef() without passing orExpr() or
// query(), hence the Nesting of its own.
std::unique_ptr<TableRef> Parser::tablePrimary()
{
    const Nesting nesting(*this);
    auto ref = std::make_unique<TableRef>();
    ref->pos = peek().pos;
    if (at("(")) {
        take();
        if (!(at("SELECT") || at("(") || at("WITH"))) {
            // A parenthesized join.
            std::unique_ptr<TableRef> inner = tableRef();
            expectClose();
            return inner;
        }
        ref->kind = TableRef::Kind::Subquery;
        ref->sub = query();
        expectClose();
        measure(*ref);
    } else if (at("TABLE") && at("(", 1)) {
        take();
        take();
        ref->kind = TableRef::Kind::TableFunction;
        ref->function = orExpr();
        expectClose();
    } else if (at("LATERAL") || at("XMLTABLE") || at("JSON_TABLE")) {
        throw Unimplemented(peek().text, peek().pos + 1);
    } else {
        if (!(peek().kind == TokenKind::Ident || peek().kind == TokenKind::QuotedIdent))
            fail(903, QStringLiteral("invalid table name"));
        if (peek().kind == TokenKind::Ident && IsReservedWord(peek().text))
            fail(903, QStringLiteral("invalid table name"));
        ref->name = take().text;
        // The first name turns out to be the schema when a dot follows: SCOTT.EMP is read as name
        // SCOTT, which then moves to schema while EMP becomes the name.
        if (accept(".")) {
            ref->schema = ref->name;
            ref->name = name(903, QStringLiteral("invalid table name"));
        }
        if (accept("@")) {
            // The name of a link may have dots in it, so the parts are put together again as one
            // string.
            QString link = name(2019, QStringLiteral("connection description for remote database not found"));
            while (accept("."))
                link += QLatin1Char('.') +
                        name(2019, QStringLiteral("connection description for remote database not found"));
            ref->dbLink = link;
        }
        if (at("AS") && at("OF", 1))
            throw Unimplemented(QStringLiteral("flashback query"), peek().pos + 1);
        if (at("PARTITION") || at("SUBPARTITION"))
            throw Unimplemented(QStringLiteral("partition extension clause"), peek().pos + 1);
        if (at("SAMPLE"))
            throw Unimplemented(QStringLiteral("SAMPLE clause"), peek().pos + 1);
    }
    if (peek().kind == TokenKind::QuotedIdent)
        ref->alias = take().text;
    else if (peek().kind == TokenKind::Ident && !IsReservedWord(peek().text) && !at("LEFT") && !at("RIGHT") &&
             !at("FULL") && !at("INNER") && !at("JOIN") && !at("CROSS") && !at("NATURAL") && !at("OUTER") &&
             !at("PIVOT") && !at("UNPIVOT") && !at("MODEL") && !at("LOG") && !at("RETURNING") &&
             !at("RETURN") && !at("OFFSET") && !at("FETCH") && !at("USING"))
        ref->alias = take().text;
    return ref;
}

// Builds joins to the left: a JOIN b ON ... JOIN c ON ... becomes a join of (a, b) with c. Each
// pass of the loop takes one join and makes it the left side of the next; without a join word the
// table itself is returned.
std::unique_ptr<TableRef> Parser::tableRef()
{
    std::unique_ptr<TableRef> left = tablePrimary();
    for (;;) {
        QString type;
        bool natural = false;
        const int pos = peek().pos;
        if (accept("NATURAL"))
            natural = true;
        if (accept("JOIN") || accept("INNER")) {
            // Looks back at the word that was accepted. JOIN is complete, INNER still needs JOIN
            // after it.
            if (m_t[m_i - 1].is("INNER"))
                expect("JOIN", 905, QStringLiteral("missing keyword"));
            type = QStringLiteral("INNER");
        } else if (at("LEFT") || at("RIGHT") || at("FULL")) {
            type = take().text;
            accept("OUTER");
            expect("JOIN", 905, QStringLiteral("missing keyword"));
        } else if (at("CROSS")) {
            take();
            if (at("APPLY"))
                throw Unimplemented(QStringLiteral("CROSS APPLY"), peek().pos + 1);
            expect("JOIN", 905, QStringLiteral("missing keyword"));
            type = QStringLiteral("CROSS");
        } else if (at("OUTER") && at("APPLY", 1)) {
            throw Unimplemented(QStringLiteral("OUTER APPLY"), peek().pos + 1);
        } else {
            // NATURAL has been taken already, so a missing join word is an error here and not the
            // end of the list.
            if (natural)
                fail(905, QStringLiteral("missing keyword"));
            return left;
        }
        auto join = std::make_unique<TableRef>();
        join->kind = TableRef::Kind::Join;
        join->pos = pos;
        join->joinType = type;
        join->natural = natural;
        if (natural)
            throw Unimplemented(QStringLiteral("NATURAL JOIN"), pos + 1);
        join->left = std::move(left);
        // Reads a single operand, not a whole tableRef(), which would take the joins that follow
        // and turn the grouping to the right.
        join->right = tablePrimary();
        // CROSS JOIN has no join condition. The other types need ON or USING.
        if (type != QLatin1String("CROSS")) {
            if (accept("ON")) {
                join->on = condition();
            } else if (accept("USING")) {
                expect("(", 906, QStringLiteral("missing left parenthesis"));
                do {
                    join->usingColumns << name(904, QStringLiteral("invalid identifier"));
                } while (accept(","));
                expectClose();
            } else {
                fail(905, QStringLiteral("missing keyword"));
            }
        }
        measure(*join);
        left = std::move(join);
    }
}

void requireCondition(const Expr& e)
{
    if (!isCondition(e))
        throw OraError(920, QStringLiteral("invalid relational operator"), e.end + 1);
}

// The loosest level, and the way in for expr(), condition() and value(). The one Nesting here thus
// counts each parenthesized expression and each argument read through them.
ExprPtr Parser::orExpr()
{
    const Nesting nesting(*this);
    return logicalChain("OR", ExprKind::Or, &Parser::andExpr);
}

// Being the operand of the OR chain, AND binds tighter: a OR b AND c groups as a OR (b AND c).
ExprPtr Parser::andExpr()
{
    return logicalChain("AND", ExprKind::And, &Parser::notExpr);
}

// operand (word operand)*; both sides of each word must be conditions. AND and OR are
// associative, so a long list (generated WHERE clauses run to hundreds of conditions) is
// joined as a balanced tree: its height grows with the logarithm of its length.
ExprPtr Parser::logicalChain(const char* word, ExprKind kind, ExprPtr (Parser::*operand)())
{
    std::vector<ExprPtr> operands;
    operands.push_back((this->*operand)());
    while (at(word)) {
        take();
        // Checked only once the word has been seen. A single operand passes unchecked, as it must,
        // since plain values come down this way too. In a AND b = 1 the error points just past the
        // a.
        requireCondition(*operands.back());
        operands.push_back((this->*operand)());
        requireCondition(*operands.back());
    }
    return joinBalanced(kind, operands, 0, operands.size());
}

// Joins operands [from, to), which must not be empty, keeping their order and moving them out of
// the vector. Eight conditions of height 2 give a tree of height 2 + 3 = 5, where a chain would
// reach 2 + 7 = 9.
ExprPtr Parser::joinBalanced(ExprKind kind, std::vector<ExprPtr>& operands, size_t from, size_t to)
{
    if (to - from == 1)
        return std::move(operands[from]);
    const size_t middle = from + (to - from) / 2;
    auto e = make(kind, operands[from]->pos);
    e->args.push_back(joinBalanced(kind, operands, from, middle));
    e->args.push_back(joinBalanced(kind, operands, middle, to));
    // finish() would not do here: the whole chain has been read by now, so the last token taken is
    // the end of the chain and not the end of this group.
    e->end = e->args.back()->end;
    measure(*e);
    return e;
}

// NOT takes a whole comparison but stops at AND: NOT a = 1 AND b = 2 groups as (NOT a = 1) AND b =
// 2. Repeated NOTs recurse without passing orExpr(), so they are counted separately.
ExprPtr Parser::notExpr()
{
    if (at("NOT")) {
        const Nesting nesting(*this);
        auto e = make(ExprKind::Not, peek().pos);
        take();
        e->args.push_back(notExpr());
        requireCondition(*e->args.back());
        finish(*e);
        return e;
    }
    return comparison();
}

// Reads a value and the comparison operators that follow it. When there are none the value itself
// is returned, which is how plain expressions come through the condition levels.
ExprPtr Parser::comparison()
{
    if (at("EXISTS")) {
        auto e = make(ExprKind::Exists, peek().pos);
        take();
        expect("(", 906, QStringLiteral("missing left parenthesis"));
        e->sub = query();
        expectClose();
        finish(*e);
        return e;
    }
    ExprPtr left = additive();
    // Each operator found wraps `left` in a new node and the loop looks again, so a test can
    // follow another one.
    for (;;) {
        const Token& t = peek();
        if (t.is("=") || t.is("<>") || t.is("!=") || t.is("^=") || t.is("<") || t.is(">") || t.is("<=") ||
            t.is(">=")) {
            QString op = take().text;
            // The three spellings of "not equal" become one, so later code has a single operator
            // to deal with.
            if (op == QLatin1String("!=") || op == QLatin1String("^="))
                op = QStringLiteral("<>");
            if (at("ANY") || at("SOME") || at("ALL"))
                throw Unimplemented(QStringLiteral("comparison with ") + peek().text, peek().pos + 1);
            auto e = make(ExprKind::Compare, left->pos);
            e->text = op;
            e->args.push_back(std::move(left));
            e->args.push_back(additive());
            finish(*e);
            left = std::move(e);
            continue;
        }
        bool negated = false;
        // NOT is taken only when one of these words comes next, since the cursor cannot go back.
        if (t.is("NOT") && (at("IN", 1) || at("LIKE", 1) || at("BETWEEN", 1))) {
            take();
            negated = true;
        }
        if (at("IS")) {
            take();
            auto e = make(ExprKind::IsNull, left->pos);
            e->negated = accept("NOT");
            if (!accept("NULL")) {
                if (at("NAN") || at("INFINITE") || at("OF") || at("A") || at("EMPTY") || at("JSON"))
                    throw Unimplemented(QStringLiteral("IS ") + peek().text, peek().pos + 1);
                fail(908, QStringLiteral("missing NULL keyword"));
            }
            e->args.push_back(std::move(left));
            finish(*e);
            left = std::move(e);
            continue;
        }
        if (at("IN")) {
            take();
            expect("(", 906, QStringLiteral("missing left parenthesis"));
            ExprPtr e;
            // The parenthesis just taken decides. IN ((SELECT 1 FROM dual), 2) is a list whose
            // first entry is a subquery, because a comma after the inner parenthesis does not go
            // on a query.
            if (atQuery()) {
                e = make(ExprKind::InSelect, left->pos);
                e->args.push_back(std::move(left));
                e->sub = query();
            } else {
                e = make(ExprKind::InList, left->pos);
                // The tested value is args[0] and the list starts at args[1]. An empty list is an
                // error, so there are at least two arguments.
                e->args.push_back(std::move(left));
                if (at(")"))
                    missingExpression();
                do {
                    e->args.push_back(value());
                } while (accept(","));
            }
            expectClose();
            e->negated = negated;
            finish(*e);
            left = std::move(e);
            continue;
        }
        if (at("LIKE") || at("LIKEC") || at("LIKE2") || at("LIKE4")) {
            if (!at("LIKE"))
                throw Unimplemented(peek().text, peek().pos + 1);
            take();
            auto e = make(ExprKind::Like, left->pos);
            e->negated = negated;
            // Arguments are the value, the pattern and, only if ESCAPE was written, the escape
            // character as a third.
            e->args.push_back(std::move(left));
            e->args.push_back(additive());
            if (accept("ESCAPE"))
                e->args.push_back(additive());
            finish(*e);
            left = std::move(e);
            continue;
        }
        if (at("BETWEEN")) {
            take();
            auto e = make(ExprKind::Between, left->pos);
            e->negated = negated;
            e->args.push_back(std::move(left));
            // The bounds are read with additive(), which stops at AND. Reading them with expr()
            // would take the AND of BETWEEN as the logical operator.
            e->args.push_back(additive());
            expect("AND", 905, QStringLiteral("missing keyword"));
            e->args.push_back(additive());
            finish(*e);
            left = std::move(e);
            continue;
        }
        if (negated)
            fail(920, QStringLiteral("invalid relational operator"));
        return left;
    }
}

// Groups to the left, so a - b - c is (a - b) - c. Concatenation has the same rank as plus and
// minus, and gets its own node kind.
ExprPtr Parser::additive()
{
    ExprPtr left = multiplicative();
    while (at("+") || at("-") || at("||")) {
        const bool concat = at("||");
        auto e = make(concat ? ExprKind::Concat : ExprKind::Binary, left->pos);
        e->text = take().text;
        e->args.push_back(std::move(left));
        e->args.push_back(multiplicative());
        finish(*e);
        left = std::move(e);
    }
    return left;
}

// Works as additive() does, one level tighter: its operands are signed values, so a + b * c
// multiplies first.
ExprPtr Parser::multiplicative()
{
    ExprPtr left = unary();
    while (at("*") || at("/")) {
        auto e = make(ExprKind::Binary, left->pos);
        e->text = take().text;
        e->args.push_back(std::move(left));
        e->args.push_back(unary());
        finish(*e);
        left = std::move(e);
    }
    return left;
}

// Signs recurse straight into this method, without orExpr(), so a long row of them needs its own
// count.
ExprPtr Parser::unary()
{
    if (at("-") || at("+")) {
        const Nesting nesting(*this);
        auto e = make(ExprKind::Unary, peek().pos);
        e->text = take().text;
        e->args.push_back(unary());
        finish(*e);
        return e;
    }
    if (at("PRIOR") || at("CONNECT_BY_ROOT")) {
        // Hierarchical operators bind as tightly as a sign.
        const Nesting nesting(*this);
        auto e = make(ExprKind::Unary, peek().pos);
        e->text = take().text;
        e->args.push_back(unary());
        finish(*e);
        return e;
    }
    ExprPtr value = primary();
    // value AT TIME ZONE zone | AT LOCAL: a call of two arguments, the session's zone for LOCAL.
    while (at("AT") && ((at("TIME", 1) && at("ZONE", 2)) || at("LOCAL", 1))) {
        auto e = make(ExprKind::Func, value->pos);
        e->text = QStringLiteral("AT TIME ZONE");
        take();
        e->args.push_back(std::move(value));
        if (at("LOCAL")) {
            auto zone = make(ExprKind::Pseudo, peek().pos);
            zone->text = QStringLiteral("SESSIONTIMEZONE");
            take();
            finish(*zone);
            e->args.push_back(std::move(zone));
        } else {
            // Steps over TIME and ZONE, both seen in the loop's condition.
            m_i += 2;
            // The zone is a primary() without operators, so in d AT TIME ZONE 'UTC' + 1 the 1 is
            // added to the converted value.
            e->args.push_back(primary());
        }
        finish(*e);
        value = std::move(e);
    }
    return value;
}

// Reads the smallest units: literals, binds, parentheses, special words, columns and calls.
// Special words are tried first and ordinary names last, so a word missing from the special cases
// ends up as a column or a function.
ExprPtr Parser::primary()
{
    const Token t = peek();
    switch (t.kind) {
    case TokenKind::End:
        // Does not return, so the case does not run into the next one.
        missingExpression();
    case TokenKind::String:
    case TokenKind::NString: {
        take();
        auto e = make(ExprKind::String, t.pos);
        e->text = t.text;
        finish(*e);
        return e;
    }
    case TokenKind::Number: {
        take();
        auto e = make(ExprKind::Number, t.pos);
        e->text = t.text;
        finish(*e);
        return e;
    }
    case TokenKind::Bind: {
        take();
        auto e = make(ExprKind::Bind, t.pos);
        e->text = t.text;
        finish(*e);
        return e;
    }
    case TokenKind::Op:
        if (t.is("(")) {
            // The parenthesis must be taken before atQuery() is asked, as that looks at the token
            // behind the cursor.
            take();
            if (atQuery()) {
                auto e = make(ExprKind::Subquery, t.pos);
                e->sub = query();
                expectClose();
                finish(*e);
                return e;
            }
            // Parentheses keep a node of their own, so the tree still shows where they stood;
            // isCondition() looks through it.
            auto e = make(ExprKind::Paren, t.pos);
            e->args.push_back(expr());
            if (at(","))
                throw Unimplemented(QStringLiteral("expression list"), peek().pos + 1);
            expectClose();
            finish(*e);
            return e;
        }
        if (t.is("*")) {
            missingExpression();
        }
        missingExpression();
    case TokenKind::Ident:
    case TokenKind::QuotedIdent:
        break;
    }
    if (t.kind == TokenKind::Ident) {
        if (t.is("NULL")) {
            take();
            auto e = make(ExprKind::Null, t.pos);
            finish(*e);
            return e;
        }
        if (t.is("CASE")) {
            take();
            return caseExpr(t);
        }
        // DATE and TIMESTAMP start a literal only in front of a string. The string becomes the
        // text and the word goes into parts.
        if ((t.is("DATE") || t.is("TIMESTAMP")) && peek(1).kind == TokenKind::String) {
            take();
            auto e = make(ExprKind::DateLiteral, t.pos);
            e->text = take().text;
            e->parts << t.text;
            finish(*e);
            return e;
        }
        if (t.is("INTERVAL") && peek(1).kind == TokenKind::String) {
            // INTERVAL 'text' field [(precision)] [TO field [(precision)]]: parts are
            // INTERVAL, the first field, the last field (or empty), the leading precision.
            take();
            auto e = make(ExprKind::DateLiteral, t.pos);
            e->text = take().text;
            auto field = [&]() {
                if (!(at("YEAR") || at("MONTH") || at("DAY") || at("HOUR") || at("MINUTE") || at("SECOND")))
                    fail(30089, QStringLiteral("missing or invalid <datetime field>"));
                return take().text;
            };
            // Gives the first number only; a second one, the precision of the fraction, is read
            // and dropped. Without parentheses the result is empty.
            auto precision = [&]() {
                QString p;
                if (accept("(")) {
                    if (peek().kind != TokenKind::Number)
                        fail(30088, QStringLiteral("datetime/interval precision is out of range"));
                    p = take().text;
                    if (accept(","))
                        take();
                    expectClose();
                }
                return p;
            };
            e->parts << t.text << field();
            const QString leading = precision();
            QString last;
            if (accept("TO")) {
                last = field();
                precision();
            }
            // The parts are always four. INTERVAL '5' DAY gives INTERVAL, DAY, an empty string and
            // 2; INTERVAL '1 2' DAY(3) TO HOUR gives INTERVAL, DAY, HOUR and 3.
            e->parts << last << (leading.isEmpty() ? QStringLiteral("2") : leading);
            finish(*e);
            return e;
        }
        if (t.is("CAST") && at("(", 1)) {
            // CAST(expr AS type): the type's words go along as a string argument.
            take();
            take();
            auto e = make(ExprKind::Func, t.pos);
            e->text = t.text;
            e->parts << t.text;
            e->args.push_back(expr());
            expect("AS", 905, QStringLiteral("missing keyword"));
            auto type = make(ExprKind::String, peek().pos);
            // Counts parentheses inside the type, so that the one closing NUMBER(10, 2) does not
            // end the CAST. The words are joined with single blanks, which makes that type NUMBER
            // ( 10 , 2 ).
            int depth = 0;
            while (!atEnd() && !(depth == 0 && at(")"))) {
                const Token w = take();
                depth += w.is("(") ? 1 : (w.is(")") ? -1 : 0);
                type->text += (type->text.isEmpty() ? QString() : QStringLiteral(" ")) + w.text;
            }
            if (type->text.isEmpty())
                fail(902, QStringLiteral("invalid datatype"));
            e->args.push_back(std::move(type));
            expectClose();
            finish(*e);
            return e;
        }
        if (t.is("CURSOR") && at("(", 1))
            throw Unimplemented(QStringLiteral("CURSOR expression"), t.pos + 1);
        if (t.is("ROWID")) {
            take();
            auto e = make(ExprKind::Column, t.pos);
            e->parts << t.text;
            finish(*e);
            return e;
        }
        // Words that stand for a value without parentheses. The five in the inner group are left
        // alone when a dot follows, as they are then the first part of a longer name.
        if (t.is("SYSDATE") || t.is("SYSTIMESTAMP") || t.is("USER") || t.is("UID") || t.is("ROWNUM") ||
            t.is("LEVEL") || t.is("CONNECT_BY_ISLEAF") || t.is("CONNECT_BY_ISCYCLE") ||
            ((t.is("CURRENT_DATE") || t.is("CURRENT_TIMESTAMP") || t.is("LOCALTIMESTAMP") ||
              t.is("SESSIONTIMEZONE") || t.is("DBTIMEZONE")) &&
             !at(".", 1))) {
            take();
            auto e = make(ExprKind::Pseudo, t.pos);
            e->text = t.text;
            finish(*e);
            return e;
        }
        // A reserved word cannot be a column, but with a parenthesis behind it, it may still be a
        // function's name.
        if (IsReservedWord(t.text) && !at("(", 1))
            missingExpression();
    }
    take();
    QStringList parts{t.text};
    // Takes a dot only when a name follows it, so other uses of the dot stay unread for the
    // caller.
    while (at(".") && (peek(1).kind == TokenKind::Ident || peek(1).kind == TokenKind::QuotedIdent)) {
        take();
        parts << take().text;
    }
    if (at("@"))
        throw Unimplemented(QStringLiteral("remote object reference"), peek().pos + 1);
    // The three tokens (+) after a name are Oracle's outer join mark, not the start of a call.
    if (at("(") && !(at("+", 1) && at(")", 2))) {
        ExprPtr call = functionCall(t, parts);
        // TYPE(...).METHOD(...): the object made is the method's first argument.
        while (at(".") && peek(1).kind == TokenKind::Ident && at("(", 2)) {
            take();
            const Token method = take();
            // The empty first part makes the text start with a dot, .METHOD, which sets a method
            // apart from a plain function of the same name.
            ExprPtr member = functionCall(method, {QString(), method.text});
            member->pos = call->pos;
            member->args.insert(member->args.begin(), std::move(call));
            // functionCall() has finished the node already, but without the object in front. The
            // height must be taken again now that it is an argument.
            finish(*member);
            call = std::move(member);
        }
        return call;
    }
    auto e = make(ExprKind::Column, t.pos);
    e->parts = parts;
    if (at("(") && at("+", 1) && at(")", 2)) {
        take();
        take();
        take();
        e->outerMark = true;
    }
    finish(*e);
    return e;
}

// The name has been read and the cursor is on the parenthesis. TRIM, EXTRACT and CAST-like keyword
// syntax need handling of their own; the rest goes through the general argument list.
ExprPtr Parser::functionCall(const Token& nameToken, QStringList parts)
{
    auto e = make(ExprKind::Func, nameToken.pos);
    e->parts = parts;
    e->text = parts.join(QLatin1Char('.'));
    take(); // (
    if (e->text == QLatin1String("TRIM")) {
        QString mode;
        if (at("LEADING") || at("TRAILING") || at("BOTH"))
            mode = take().text;
        ExprPtr first;
        if (!at("FROM"))
            first = expr();
        // The source comes first, then the mode, then the characters if given: TRIM(LEADING '0'
        // FROM x) becomes x, 'LEADING', '0'. TRIM(x) keeps x as its only argument.
        if (accept("FROM")) {
            ExprPtr source = expr();
            auto m = make(ExprKind::String, nameToken.pos);
            m->text = mode.isEmpty() ? QStringLiteral("BOTH") : mode;
            e->args.push_back(std::move(source));
            e->args.push_back(std::move(m));
            if (first)
                e->args.push_back(std::move(first));
        } else {
            // A mode makes sense only with FROM, so TRIM(LEADING x) is an error.
            if (!mode.isEmpty() || !first)
                missingExpression();
            e->args.push_back(std::move(first));
        }
        expectClose();
        finish(*e);
        return e;
    }
    if (e->text == QLatin1String("EXTRACT")) {
        // EXTRACT(field FROM expr): the field goes along as a string argument.
        auto field = make(ExprKind::String, peek().pos);
        if (peek().kind != TokenKind::Ident)
            missingExpression();
        field->text = take().text;
        expect("FROM", 923, QStringLiteral("FROM keyword not found where expected"));
        e->args.push_back(std::move(field));
        e->args.push_back(expr());
        expectClose();
        finish(*e);
        return e;
    }
    if (at(")")) {
        take();
    } else {
        if (accept("DISTINCT") || accept("UNIQUE"))
            e->distinct = true;
        else
            accept("ALL");
        do {
            if (at("*")) {
                auto star = make(ExprKind::Star, peek().pos);
                take();
                finish(*star);
                e->args.push_back(std::move(star));
            } else {
                // name => value: kept for a stored function's call.
                QString argName;
                if (at("=>", 1) &&
                    (peek().kind == TokenKind::Ident || peek().kind == TokenKind::QuotedIdent)) {
                    argName = take().text;
                    take();
                }
                // Names line up with args by index. For f(1, b => 2) the first entry is filled in
                // as empty before the name is added; with no named argument at all, argNames stays
                // empty.
                if (!argName.isEmpty() || !e->argNames.isEmpty()) {
                    while (e->argNames.size() < static_cast<qsizetype>(e->args.size()))
                        e->argNames << QString();
                    e->argNames << argName;
                }
                e->args.push_back(value());
            }
        } while (accept(","));
        expectClose();
    }
    if (accept("WITHIN")) {
        expect("GROUP", 905, QStringLiteral("missing keyword"));
        expect("(", 906, QStringLiteral("missing left parenthesis"));
        // Tested here because orderBy() takes its first token without looking at it.
        if (!at("ORDER"))
            fail(30491, QStringLiteral("missing ORDER BY clause"));
        orderBy(e->withinGroup);
        expectClose();
    }
    if (accept("OVER"))
        e->over = windowSpec();
    if (at("KEEP"))
        throw Unimplemented(QStringLiteral("KEEP"), peek().pos + 1);
    // Has to come after WITHIN GROUP and OVER, so that the node's end and height include them.
    finish(*e);
    return e;
}

// Reads the parenthesis after OVER. A word instead of a parenthesis would refer to a named window,
// which is not supported.
std::unique_ptr<WindowSpec> Parser::windowSpec()
{
    auto w = std::make_unique<WindowSpec>();
    if (peek().kind == TokenKind::Ident && !at("("))
        throw Unimplemented(QStringLiteral("named window"), peek().pos + 1);
    expect("(", 906, QStringLiteral("missing left parenthesis"));
    if (accept("PARTITION")) {
        expect("BY", 924, QStringLiteral("missing BY keyword"));
        do {
            w->partitionBy.push_back(value(907, "missing right parenthesis"));
        } while (accept(","));
    }
    if (at("ORDER")) {
        orderBy(w->orderBy);
        // A frame is looked for only after ORDER BY. Without an ordering it gets Oracle's error
        // 30485 below.
        if (at("ROWS") || at("RANGE")) {
            w->frameUnits = take().text;
            if (accept("BETWEEN")) {
                w->frameBetween = true;
                frameBound(w->frameStart);
                expect("AND", 905, QStringLiteral("missing keyword"));
                frameBound(w->frameEnd);
            } else {
                // With a single bound, frameBetween stays false and frameEnd is left untouched, so
                // its value should be read only when frameBetween is set.
                frameBound(w->frameStart);
            }
        } else if (at("GROUPS")) {
            throw Unimplemented(QStringLiteral("GROUPS window"), peek().pos + 1);
        }
    } else if (at("ROWS") || at("RANGE")) {
        fail(30485, QStringLiteral("missing ORDER BY expression in the window clause"));
    }
    expectClose();
    return w;
}

void Parser::frameBound(FrameBound& bound)
{
    using K = FrameBound::Kind;
    if (accept("UNBOUNDED")) {
        if (accept("PRECEDING"))
            bound.kind = K::UnboundedPreceding;
        else if (accept("FOLLOWING"))
            bound.kind = K::UnboundedFollowing;
        else
            fail(905, QStringLiteral("missing keyword"));
    } else if (accept("CURRENT")) {
        expect("ROW", 905, QStringLiteral("missing keyword"));
        bound.kind = K::CurrentRow;
    } else {
        // The offset comes before the word that tells its direction, and it is set for these two
        // kinds of bound only.
        bound.offset = value(905, "missing keyword");
        if (accept("PRECEDING"))
            bound.kind = K::Preceding;
        else if (accept("FOLLOWING"))
            bound.kind = K::Following;
        else
            fail(905, QStringLiteral("missing keyword"));
    }
}

// CASE has been taken already. The arguments lie flat: the selector if simpleCase, then pairs of
// WHEN and THEN, then the ELSE value if hasElse. CASE x WHEN 1 THEN 'a' ELSE 'b' END gives x, 1,
// 'a', 'b'; both flags are needed to read them back.
ExprPtr Parser::caseExpr(const Token& start)
{
    auto e = make(ExprKind::Case, start.pos);
    if (!at("WHEN")) {
        e->simpleCase = true;
        e->args.push_back(value(905, "missing keyword"));
    }
    if (!at("WHEN"))
        fail(905, QStringLiteral("missing keyword"));
    while (accept("WHEN")) {
        // With a selector each WHEN is a value to compare, without one it must be a condition.
        e->args.push_back(e->simpleCase ? value(905, "missing keyword") : condition());
        expect("THEN", 905, QStringLiteral("missing keyword"));
        e->args.push_back(value(905, "missing keyword"));
    }
    if (accept("ELSE")) {
        e->hasElse = true;
        e->args.push_back(value(905, "missing keyword"));
    }
    expect("END", 905, QStringLiteral("missing keyword"));
    finish(*e);
    return e;
}

// The table a change is made to, which is narrower than tablePrimary(): subqueries and database
// links are refused as not implemented.
std::unique_ptr<TableRef> Parser::dmlTarget(bool allowAlias)
{
    auto ref = std::make_unique<TableRef>();
    ref->pos = peek().pos;
    if (at("(") || (at("TABLE") && at("(", 1)))
        throw Unimplemented(QStringLiteral("DML on a subquery"), peek().pos + 1);
    if (!(peek().kind == TokenKind::Ident || peek().kind == TokenKind::QuotedIdent) ||
        (peek().kind == TokenKind::Ident && IsReservedWord(peek().text)))
        fail(903, QStringLiteral("invalid table name"));
    ref->name = take().text;
    if (accept(".")) {
        ref->schema = ref->name;
        ref->name = name(903, QStringLiteral("invalid table name"));
    }
    if (accept("@"))
        throw Unimplemented(QStringLiteral("DML through a database link"), peek().pos + 1);
    if (at("PARTITION") || at("SUBPARTITION"))
        throw Unimplemented(QStringLiteral("partition extension clause"), peek().pos + 1);
    // USING, LOG and RETURNING are kept out of the alias because they start the next clause: in
    // MERGE INTO t USING s the word USING must stay unread.
    if (allowAlias && (peek().kind == TokenKind::QuotedIdent ||
                       (peek().kind == TokenKind::Ident && !IsReservedWord(peek().text) && !at("RETURNING") &&
                        !at("RETURN") && !at("LOG") && !at("USING"))))
        ref->alias = take().text;
    return ref;
}

std::unique_ptr<Statement> Parser::insertStatement()
{
    auto st = std::make_unique<Statement>();
    st->type = StatementType::Insert;
    st->kind = qzdb::StatementKind::Insert;
    take();
    if (at("ALL") || at("FIRST")) {
        multitableInsert(*st);
        return st;
    }
    expect("INTO", 925, QStringLiteral("missing INTO keyword"));
    st->target = dmlTarget(true);
    // Has to look past a parenthesis here, as it may open a column list or the query itself.
    insertColumnList(st->insertColumns, st->insertColumnPositions);
    if (accept("VALUES")) {
        std::vector<ExprPtr> row;
        valuesRow(row);
        st->values.push_back(std::move(row));
    } else if (at("SELECT") || at("(") || at("WITH")) {
        st->select = query();
    } else {
        fail(926, QStringLiteral("missing VALUES keyword"));
    }
    // Only the VALUES form reads RETURNING. After a query the word stays unread, and the check
    // below reports it as not implemented.
    if (!st->values.empty())
        returningClause(*st);
    checkUnsupportedClauses();
    return st;
}

// RETURNING | RETURN expr, ... INTO :bind, ...
void Parser::returningClause(Statement& st)
{
    // Does nothing when neither word follows, so callers need not look first.
    if (!accept("RETURNING") && !accept("RETURN"))
        return;
    do {
        st.returning.push_back(value(905, "missing keyword"));
    } while (accept(","));
    expect("INTO", 925, QStringLiteral("missing INTO keyword"));
    do {
        if (peek().kind != TokenKind::Bind)
            fail(1036, QStringLiteral("illegal variable name/number"));
        st.returningInto << take().text.toUpper();
    } while (accept(","));
    // Each expression needs its own bind. Two expressions with one bind fail with 947, one
    // expression with two binds with 913.
    if (st.returningInto.size() != static_cast<qsizetype>(st.returning.size()))
        fail(st.returningInto.size() < static_cast<qsizetype>(st.returning.size()) ? 947 : 913,
             st.returningInto.size() < static_cast<qsizetype>(st.returning.size())
                 ? QStringLiteral("not enough values")
                 : QStringLiteral("too many values"));
}

// Does nothing unless a column list follows; a parenthesis before SELECT or WITH opens the source
// query. Only the last part of a name such as t.col is kept, and positions holds the start of each
// name under the same index.
void Parser::insertColumnList(QStringList& columns, std::vector<int>& positions)
{
    if (!at("(") || at("SELECT", 1) || at("WITH", 1))
        return;
    take();
    do {
        positions.push_back(peek().pos);
        QString col = name(904, QStringLiteral("invalid identifier"));
        while (accept(".")) // t.col
            col = name(904, QStringLiteral("invalid identifier"));
        columns << col;
    } while (accept(","));
    expectClose();
}

void Parser::valuesRow(std::vector<ExprPtr>& row)
{
    expect("(", 906, QStringLiteral("missing left parenthesis"));
    do {
        if (at("DEFAULT"))
            throw Unimplemented(QStringLiteral("DEFAULT in VALUES"), peek().pos + 1);
        row.push_back(value());
    } while (accept(","));
    expectClose();
}

// INSERT ALL | FIRST [WHEN c THEN] INTO t [(cols)] [VALUES (...)] ... [ELSE INTO ...] subquery
void Parser::multitableInsert(Statement& st)
{
    st.insertFirst = take().is("FIRST");
    bool conditional = false;
    // Reads one or more INTO clauses that share a condition. `when` is an index into insertWhens,
    // or -1 without one; isElse then tells the ELSE branch from an insert without conditions.
    auto intoClauses = [&](int when, bool isElse) {
        if (!at("INTO"))
            fail(925, QStringLiteral("missing INTO keyword"));
        while (accept("INTO")) {
            InsertInto into;
            into.when = when;
            into.isElse = isElse;
            into.target = dmlTarget(true);
            insertColumnList(into.columns, into.columnPositions);
            // VALUES may be missing, in which case into.values stays empty.
            if (accept("VALUES"))
                valuesRow(into.values);
            st.intos.push_back(std::move(into));
        }
    };
    if (at("WHEN")) {
        conditional = true;
        while (accept("WHEN")) {
            st.insertWhens.push_back(condition());
            expect("THEN", 905, QStringLiteral("missing keyword"));
            // The condition has just been added, so its index is the size less one.
            intoClauses(static_cast<int>(st.insertWhens.size()) - 1, false);
        }
        if (accept("ELSE"))
            intoClauses(-1, true);
    } else {
        // FIRST picks among conditions, so it needs at least one WHEN; ALL can do without.
        if (st.insertFirst)
            fail(905, QStringLiteral("missing keyword"));
        intoClauses(-1, false);
    }
    (void)conditional;
    if (!(at("SELECT") || at("(") || at("WITH")))
        fail(928, QStringLiteral("missing SELECT keyword"));
    st.select = query();
    checkUnsupportedClauses();
}

void Parser::setClauses(std::vector<SetClause>& sets)
{
    do {
        SetClause set;
        // The form (a, b) = (SELECT ...) makes one SetClause with several columns and a single
        // subquery as its value. The plain form has one column, without its table qualifier.
        if (accept("(")) {
            do {
                set.positions.push_back(peek().pos);
                set.columns << name(904, QStringLiteral("invalid identifier"));
            } while (accept(","));
            expectClose();
            expect("=", 927, QStringLiteral("missing equal sign"));
            expect("(", 906, QStringLiteral("missing left parenthesis"));
            auto sub = make(ExprKind::Subquery, peek().pos);
            sub->sub = query();
            expectClose();
            finish(*sub);
            set.value = std::move(sub);
        } else {
            set.positions.push_back(peek().pos);
            QString col = name(904, QStringLiteral("invalid identifier"));
            while (accept("."))
                col = name(904, QStringLiteral("invalid identifier"));
            set.columns << col;
            expect("=", 927, QStringLiteral("missing equal sign"));
            if (at("DEFAULT"))
                throw Unimplemented(QStringLiteral("SET column = DEFAULT"), peek().pos + 1);
            set.value = value(933, "SQL command not properly ended");
        }
        sets.push_back(std::move(set));
    } while (accept(","));
}

// MERGE INTO t USING s ON (c) WHEN MATCHED THEN UPDATE SET ... [WHERE c] [DELETE WHERE c]
// WHEN NOT MATCHED THEN INSERT [(cols)] VALUES (...) [WHERE c], the two in either order.
std::unique_ptr<Statement> Parser::mergeStatement()
{
    // The insert branch fills the same fields as a plain INSERT, insertColumns and values, and the
    // update branch uses sets as an UPDATE does.
    auto st = std::make_unique<Statement>();
    st->type = StatementType::Merge;
    st->kind = qzdb::StatementKind::Merge;
    take();
    expect("INTO", 925, QStringLiteral("missing INTO keyword"));
    st->target = dmlTarget(true);
    expect("USING", 969, QStringLiteral("missing ON keyword"));
    // One table or subquery with its alias. A join would need parentheses, as tablePrimary() does
    // not look for join words.
    st->source = tablePrimary();
    expect("ON", 969, QStringLiteral("missing ON keyword"));
    expect("(", 906, QStringLiteral("missing left parenthesis"));
    st->mergeOn = condition();
    expectClose();
    if (!at("WHEN"))
        fail(905, QStringLiteral("missing keyword"));
    // Either branch may come first, but each only once: whenMatched and whenNotMatched are set on
    // the first and turn a second into an error.
    while (accept("WHEN")) {
        if (accept("NOT")) {
            expect("MATCHED", 905, QStringLiteral("missing keyword"));
            if (st->whenNotMatched)
                fail(905, QStringLiteral("missing keyword"));
            st->whenNotMatched = true;
            expect("THEN", 905, QStringLiteral("missing keyword"));
            expect("INSERT", 905, QStringLiteral("missing keyword"));
            insertColumnList(st->insertColumns, st->insertColumnPositions);
            expect("VALUES", 926, QStringLiteral("missing VALUES keyword"));
            std::vector<ExprPtr> row;
            valuesRow(row);
            st->values.push_back(std::move(row));
            if (accept("WHERE"))
                st->insertWhere = condition();
        } else {
            expect("MATCHED", 905, QStringLiteral("missing keyword"));
            if (st->whenMatched)
                fail(905, QStringLiteral("missing keyword"));
            st->whenMatched = true;
            expect("THEN", 905, QStringLiteral("missing keyword"));
            if (at("DELETE"))
                throw Unimplemented(QStringLiteral("MERGE WHEN MATCHED THEN DELETE"), peek().pos + 1);
            expect("UPDATE", 905, QStringLiteral("missing keyword"));
            expect("SET", 971, QStringLiteral("missing SET keyword"));
            setClauses(st->sets);
            if (accept("WHERE"))
                st->updateWhere = condition();
            // DELETE WHERE belongs to the matched branch and is read after the WHERE of the
            // update, so the reverse order is not accepted.
            if (accept("DELETE")) {
                expect("WHERE", 928, QStringLiteral("missing WHERE keyword"));
                st->deleteWhere = condition();
            }
        }
    }
    checkUnsupportedClauses();
    return st;
}

// WHERE, RETURNING and the end of an UPDATE or DELETE.
void Parser::dmlTail(Statement& st)
{
    if (accept("WHERE")) {
        if (at("CURRENT") && at("OF", 1))
            throw Unimplemented(QStringLiteral("WHERE CURRENT OF"), peek().pos + 1);
        st.where = condition();
    }
    // Reads RETURNING before the check for unsupported clauses, which would otherwise refuse it.
    returningClause(st);
    checkUnsupportedClauses();
}

// Reads target, SET list and tail in the order of the text; what follows the SET list is shared
// with DELETE in dmlTail().
std::unique_ptr<Statement> Parser::updateStatement()
{
    auto st = std::make_unique<Statement>();
    st->type = StatementType::Update;
    st->kind = qzdb::StatementKind::Update;
    take();
    st->target = dmlTarget(true);
    expect("SET", 971, QStringLiteral("missing SET keyword"));
    setClauses(st->sets);
    dmlTail(*st);
    return st;
}

std::unique_ptr<Statement> Parser::deleteStatement()
{
    auto st = std::make_unique<Statement>();
    st->type = StatementType::Delete;
    st->kind = qzdb::StatementKind::Delete;
    take();
    // FROM is optional in Oracle, so DELETE emp is read the same way as DELETE FROM emp.
    accept("FROM");
    st->target = dmlTarget(true);
    dmlTail(*st);
    return st;
}

} // namespace

// Lowers the room for parsers constructed on this thread while the object lives. Instances add up,
// so nested ones count together.
NestingInUse::NestingInUse(int levels)
    : m_levels(levels)
{
    t_nestingInUse += m_levels;
}

// The counter belongs to a thread, so the object must be destroyed on the thread that made it.
NestingInUse::~NestingInUse()
{
    t_nestingInUse -= m_levels;
}

// Runs the work on the current stack first and repeats it from the start with more room if it
// fails with 3095. The work may therefore run twice, and must stand having been broken off part
// way through.
void RunWithNestingRoom(const std::function<void()>& work)
{
    // The thread already has the highest limit, so another thread would gain nothing and an error
    // goes straight to the caller.
    if (t_nestingLimit == kMaxNestingDepth)
        return work();
    try {
        return work();
    } catch (const EDatabaseError& e) {
        if (e.errorCode() != 3095)
            throw;
    }
    // Under the sanitizers a level of the parser and the translator takes up to ~60 KB; only
    // the pages a statement reaches are ever touched.
    constexpr uint kStackBytes = 256u << 20;
    // Copied because the new thread starts with its own counter at 0, and levels spent here must
    // still count there.
    const int inUse = t_nestingInUse;
    // An exception must not leave the thread's function. It is caught there, carried over and
    // thrown again on the calling thread.
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        t_nestingLimit = kMaxNestingDepth;
        t_nestingInUse = inUse;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // The size takes effect only if it is set before the thread starts.
    thread->setStackSize(kStackBytes);
    thread->start();
    // Blocks until the work is done, which keeps the locals captured by reference alive for the
    // thread.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

// Text and parser live in the same call, so the reference the parser holds stays valid. Errors of
// Tokenize and of the parser go to the caller alike.
std::unique_ptr<Statement> ParseStatement(const QString& sql)
{
    Parser parser(sql, Tokenize(sql));
    return parser.statement();
}

ExprPtr ParseExpression(const QString& text)
{
    Parser parser(text, Tokenize(text));
    return parser.wholeExpression();
}

namespace {

// A word of the text that is `upper` (ASCII upper case) in any mix of cases.
bool classifiedWordIs(QStringView word, QLatin1StringView upper)
{
    // With equal lengths both strings can be walked with one index.
    if (word.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (word[i].toUpper() != QLatin1Char(upper[i]))
            return false;
    return true;
}

} // namespace

qzdb::StatementKind ClassifyStatement(const QString& sql)
{
    using K = qzdb::StatementKind;
    // The first two words, past blanks, comments and opening parentheses. Asked of every
    // statement: the words are looked at where they lie.
    QStringView words[2];
    int count = 0;
    const int n = sql.size();
    int i = 0;
    while (i < n && count < 2) {
        const QChar c = sql.at(i);
        if (c.isSpace() || c == QLatin1Char('(')) {
            // Only opening parentheses are skipped, so (SELECT ...) is classified by SELECT.
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int nl = sql.indexOf(QLatin1Char('\n'), i);
            // A comment without an end uses up the rest of the text, here and in the branch below,
            // which leaves no word to classify.
            i = nl < 0 ? n : nl + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c.isLetter()) {
            const int start = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_')))
                ++i;
            // A view into sql, valid for as long as the caller's string is, which covers this
            // call.
            words[count++] = QStringView(sql).mid(start, i - start);
        } else {
            // Another character ends the search. For "COMMIT;" that leaves the second word empty,
            // which later tests simply do not match.
            break;
        }
    }
    const QStringView first = words[0];
    // <<label>> before a block
    if (first.isEmpty() && QStringView(sql).mid(i).startsWith(QLatin1String("<<")))
        return K::Execute;
    const auto firstIs = [&](const char* word) { return classifiedWordIs(first, QLatin1StringView(word)); };
    if (firstIs("SELECT") || firstIs("WITH")) {
        try {
            const std::vector<Token> tokens = Tokenize(sql);
            // Goes by tokens and not by the text, so the words inside a string literal do not
            // count. Both must be adjacent, and they are found at whatever depth they stand.
            for (size_t k = 0; k + 1 < tokens.size(); ++k)
                if (tokens[k].is("FOR") && tokens[k + 1].is("UPDATE"))
                    return K::SelectForLock;
        } catch (const EDatabaseError&) {
            // Classified by its first word; the error comes at execution.
        }
        return K::Select;
    }
    if (firstIs("INSERT"))
        return K::Insert;
    if (firstIs("UPDATE"))
        return K::Update;
    if (firstIs("DELETE"))
        return K::Delete;
    if (firstIs("MERGE"))
        return K::Merge;
    if (firstIs("CREATE"))
        return K::Create;
    // The second word matters for ALTER only: ALTER SESSION is a setting, matching the kind
    // statement() gives it, and other forms change an object.
    if (firstIs("ALTER"))
        return classifiedWordIs(words[1], QLatin1StringView("SESSION")) ? K::Set : K::Alter;
    if (firstIs("DROP"))
        return K::Drop;
    if (firstIs("COMMIT"))
        return K::Commit;
    if (firstIs("ROLLBACK"))
        return K::Rollback;
    if (firstIs("BEGIN") || firstIs("DECLARE") || firstIs("CALL"))
        return K::Execute;
    // Text with no leading word, an empty one for example, is Unknown. A word not listed above,
    // such as GRANT, is Other.
    if (first.isEmpty())
        return K::Unknown;
    return K::Other;
}

} // namespace sample
