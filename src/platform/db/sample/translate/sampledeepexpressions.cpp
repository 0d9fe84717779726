// SQLite's parser keeps a fixed stack of about a hundred entries: a function call takes three,
// a subquery five or more, so some thirty nested calls or fifteen subqueries are all one
// statement can hold. A translated text nested deeper has its deep expressions cut out from
// the bottom, each part a statement of its own, "SELECT <part>", whose column references and
// binds become its parameters; an aggregate or window function call stays in the statement
// and its value is a parameter too. A subquery goes into a part whole, reading its own tables
// there; the condition of a WHERE or HAVING clause goes as "SELECT 1 WHERE <condition>". The
// statement calls the part through ora_nested(text, values...), which prepares the part once
// for each run of the calling statement; ora_nested_once runs a part that reads nothing of
// the statement once for that run. A part holds the calls of the parts below it, so parts
// nest; a part's text goes into a literal of its caller with its quotes shifted into the
// private use area rather than doubled, so that the text of all parts stays as long as the
// original (literals holding such characters are written as hexadecimal first). In a plain
// SELECT, a deep query of rows (IN, EXISTS, FROM) that reads nothing of the statement moves
// to a named query before it instead. A statement that writes keeps its subqueries: a part
// would read the tables apart from the statement's own view of them. An INSERT, UPDATE or
// DELETE still too deep then reads the rows it works on first, by a query whose subqueries
// are cut as any query's, and writes them row by row (as on a table with triggers). A
// generated column's parts are called through ora_nested_pure, deterministic as SQLite wants
// there, when every function the expression calls is.

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/sampletranslator.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <optional>

#include <sqlite3.h>

namespace sample {

namespace {

// The parser stack entries a part's expression takes; an expression this high is cut.
constexpr int kPartHeight = 30;
// A query of rows that reads nothing of the statement moves out lower: cut out with the
// condition around it instead, it would run again for each row of the query above.
constexpr int kHoistHeight = 20;
// A text whose groups take fewer entries than this is left as it is: SQLite takes it.
constexpr int kDepthLeftAlone = 72;
// SQLite takes at most 127 arguments of a function.
constexpr int kMostValues = 100;

// The first and last characters a quote is shifted through (one place per level of parts).
constexpr char16_t kFirstShifted = 0xE000;
constexpr char16_t kLastShifted = 0xF8FF;

struct SqliteToken
{
    enum Kind { Word, Quoted, String, Number, Param, Open, Close, Comma, Dot, Op, Stop };
    Kind kind;
    qsizetype pos, end;
};

bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 0x7f;
}

// The tokens of a text SQLite reads (the translator's output): enough to find groups, names,
// literals and parameters.
std::vector<SqliteToken> sqliteTokens(const QString& sql)
{
    std::vector<SqliteToken> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto closeQuote = [&](QChar quote) {
        for (++i; i < n; ++i)
            if (sql[i] == quote) {
                if (i + 1 < n && sql[i + 1] == quote && quote != QLatin1Char(']'))
                    ++i;
                else
                    break;
            }
        i = std::min(i + 1, n);
    };
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        SqliteToken::Kind kind = SqliteToken::Op;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            kind = SqliteToken::String;
            closeQuote(c);
        } else if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && i + 1 < n &&
                   sql[i + 1] == QLatin1Char('\'')) {
            kind = SqliteToken::String;
            ++i;
            closeQuote(QLatin1Char('\''));
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            kind = SqliteToken::Quoted;
            closeQuote(c);
        } else if (c == QLatin1Char('[')) {
            kind = SqliteToken::Quoted;
            closeQuote(QLatin1Char(']'));
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            kind = SqliteToken::Number;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('.') ||
                             ((sql[i] == QLatin1Char('+') || sql[i] == QLatin1Char('-')) &&
                              (sql[i - 1] == QLatin1Char('e') || sql[i - 1] == QLatin1Char('E')))))
                ++i;
        } else if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char('@') ||
                   c == QLatin1Char('$')) {
            kind = SqliteToken::Param;
            for (++i; i < n && wordChar(sql[i]);)
                ++i;
        } else if (wordChar(c)) {
            kind = SqliteToken::Word;
            while (i < n && wordChar(sql[i]))
                ++i;
        } else {
            kind = c == QLatin1Char('(')   ? SqliteToken::Open
                   : c == QLatin1Char(')') ? SqliteToken::Close
                   : c == QLatin1Char(',') ? SqliteToken::Comma
                   : c == QLatin1Char('.') ? SqliteToken::Dot
                   : c == QLatin1Char(';') ? SqliteToken::Stop
                                           : SqliteToken::Op;
            ++i;
        }
        out.push_back({kind, start, i});
    }
    return out;
}

QString upperWord(const QString& sql, const SqliteToken& t)
{
    return t.kind == SqliteToken::Word ? sql.mid(t.pos, t.end - t.pos).toUpper() : QString();
}

// The token that closes the parenthesis at `open` (the last token when none does).
size_t closingToken(const std::vector<SqliteToken>& t, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].kind == SqliteToken::Open)
            ++depth;
        else if (t[i].kind == SqliteToken::Close && --depth == 0)
            return i;
    }
    return t.size() - 1;
}

// The last token of an aggregate or window function call whose arguments close at `close`:
// its FILTER (...) and its OVER (...) or OVER name go with it.
size_t groupCallEnd(const QString& sql, const std::vector<SqliteToken>& t, size_t close)
{
    size_t end = close;
    if (end + 2 < t.size() && upperWord(sql, t[end + 1]) == QLatin1String("FILTER") &&
        t[end + 2].kind == SqliteToken::Open)
        end = closingToken(t, end + 2);
    if (end + 2 < t.size() && upperWord(sql, t[end + 1]) == QLatin1String("OVER")) {
        if (t[end + 2].kind == SqliteToken::Open)
            end = closingToken(t, end + 2);
        else if (t[end + 2].kind == SqliteToken::Word || t[end + 2].kind == SqliteToken::Quoted)
            end += 2;
    }
    return end;
}

} // namespace

bool IsGroupFunctionName(const QString& name)
{
    // SQLite's own aggregate and window functions.
    static const QSet<QString> names = {
        QStringLiteral("avg"),
        QStringLiteral("count"),
        QStringLiteral("group_concat"),
        QStringLiteral("string_agg"),
        QStringLiteral("max"),
        QStringLiteral("min"),
        QStringLiteral("sum"),
        QStringLiteral("total"),
        QStringLiteral("json_group_array"),
        QStringLiteral("json_group_object"),
        QStringLiteral("row_number"),
        QStringLiteral("rank"),
        QStringLiteral("dense_rank"),
        QStringLiteral("percent_rank"),
        QStringLiteral("cume_dist"),
        QStringLiteral("ntile"),
        QStringLiteral("lag"),
        QStringLiteral("lead"),
        QStringLiteral("first_value"),
        QStringLiteral("last_value"),
        QStringLiteral("nth_value"),
        QStringLiteral("jsonb_group_array"),
        QStringLiteral("jsonb_group_object"),
    };
    return names.contains(name.toLower()) || IsSampleAggregateName(name);
}

namespace {

// Words of an expression SQLite takes in a part.
bool isExpressionWord(const QString& upper)
{
    static const QSet<QString> words = {
        QStringLiteral("CASE"),
        QStringLiteral("WHEN"),
        QStringLiteral("THEN"),
        QStringLiteral("ELSE"),
        QStringLiteral("END"),
        QStringLiteral("AND"),
        QStringLiteral("OR"),
        QStringLiteral("NOT"),
        QStringLiteral("IS"),
        QStringLiteral("NULL"),
        QStringLiteral("IN"),
        QStringLiteral("LIKE"),
        QStringLiteral("GLOB"),
        QStringLiteral("ESCAPE"),
        QStringLiteral("BETWEEN"),
        QStringLiteral("CAST"),
        QStringLiteral("AS"),
        QStringLiteral("COLLATE"),
        QStringLiteral("TRUE"),
        QStringLiteral("FALSE"),
        QStringLiteral("ISNULL"),
        QStringLiteral("NOTNULL"),
        QStringLiteral("CURRENT_DATE"),
        QStringLiteral("CURRENT_TIME"),
        QStringLiteral("CURRENT_TIMESTAMP"),
    };
    return words.contains(upper);
}

// Words before a parenthesis that makes no expression of its own.
bool opensNoExpression(const QString& upper)
{
    static const QSet<QString> words = {
        QStringLiteral("VALUES"),     QStringLiteral("EXISTS"),       QStringLiteral("OVER"),
        QStringLiteral("FILTER"),     QStringLiteral("AS"),           QStringLiteral("USING"),
        QStringLiteral("FROM"),       QStringLiteral("JOIN"),         QStringLiteral("INTO"),
        QStringLiteral("TABLE"),      QStringLiteral("SET"),          QStringLiteral("WITH"),
        QStringLiteral("RECURSIVE"),  QStringLiteral("WINDOW"),       QStringLiteral("PARTITION"),
        QStringLiteral("CHECK"),      QStringLiteral("KEY"),          QStringLiteral("DEFAULT"),
        QStringLiteral("UPDATE"),     QStringLiteral("CONFLICT"),     QStringLiteral("DO"),
        QStringLiteral("REFERENCES"), QStringLiteral("MATERIALIZED"), QStringLiteral("RETURNING"),
    };
    return words.contains(upper);
}

// A word that goes on an expression before a parenthesis: the parenthesis holds a value.
bool leadsToValue(const QString& upper)
{
    return isExpressionWord(upper) || upper == QLatin1String("SELECT") || upper == QLatin1String("WHERE") ||
           upper == QLatin1String("ON") || upper == QLatin1String("HAVING") || upper == QLatin1String("BY") ||
           upper == QLatin1String("DISTINCT") || upper == QLatin1String("ALL") ||
           upper == QLatin1String("LIMIT") || upper == QLatin1String("OFFSET");
}

// A part's text as a literal of its caller: quotes and the characters they were shifted to
// move one place on; null when a character has no place left.
std::optional<QString> shiftedLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == kLastShifted)
            return std::nullopt;
        if (u == u'\'')
            out += QChar(kFirstShifted);
        else if (u >= kFirstShifted && u < kLastShifted)
            out += QChar(char16_t(u + 1));
        else
            out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString unshifted(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u == kFirstShifted)
            c = QLatin1Char('\'');
        else if (u > kFirstShifted && u <= kLastShifted)
            c = QChar(char16_t(u - 1));
    }
    return out;
}

// Whether the parenthesis at `open` holds a query.
bool opensQuery(const QString& sql, const std::vector<SqliteToken>& t, size_t open)
{
    if (open + 1 >= t.size())
        return false;
    const QString word = upperWord(sql, t[open + 1]);
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH") ||
           word == QLatin1String("VALUES");
}

// A word at a query's own level that ends its FROM clause.
bool endsFrom(const QString& upper)
{
    static const QSet<QString> words = {
        QStringLiteral("WHERE"),     QStringLiteral("GROUP"),     QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),     QStringLiteral("WINDOW"),    QStringLiteral("LIMIT"),
        QStringLiteral("UNION"),     QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
        QStringLiteral("RETURNING"), QStringLiteral("SELECT"),    QStringLiteral("VALUES"),
    };
    return words.contains(upper);
}

// A name as SQLite compares it: without its quotes, ASCII letters in one case.
QString bareName(const QString& sql, const SqliteToken& t)
{
    QString name = sql.mid(t.pos, t.end - t.pos);
    if (t.kind == SqliteToken::Quoted && name.size() >= 2) {
        const QChar quote = name[0];
        name = name.mid(1, name.size() - 2);
        if (quote != QLatin1Char('['))
            name.replace(QString(2, quote), QString(quote));
    }
    for (QChar& c : name)
        if (c.unicode() < 0x80)
            c = c.toUpper();
    return name;
}

// The names a text gives its named queries (WITH name AS (...)).
QSet<QString> namedQueries(const QString& sql, const std::vector<SqliteToken>& tokens)
{
    QSet<QString> names;
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        const SqliteToken& t = tokens[i];
        if ((t.kind == SqliteToken::Word || t.kind == SqliteToken::Quoted) &&
            upperWord(sql, tokens[i + 1]) == QLatin1String("AS") &&
            (tokens[i + 2].kind == SqliteToken::Open ||
             upperWord(sql, tokens[i + 2]) == QLatin1String("NOT") ||
             upperWord(sql, tokens[i + 2]) == QLatin1String("MATERIALIZED")))
            names.insert(bareName(sql, t));
    }
    return names;
}

// The queries of a text and the names their FROM clauses give (tables and their aliases):
// a reference within a query to one of those names stays with the query.
class QueryScopes
{
public:
    QueryScopes(const QString& sql, const std::vector<SqliteToken>& tokens)
        : m_sql(sql)
        , m_tokens(tokens)
    {
        m_levels.push_back({size_t(-1), false, false});
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (fromSource(i))
                m_names[m_levels.back().open].insert(bareName(sql, tokens[i]));
            step(i);
        }
        m_levels.resize(1);
    }

    // Moves past token `i`; call for each token in order.
    void step(size_t i)
    {
        const SqliteToken& t = m_tokens[i];
        if (t.kind == SqliteToken::Open) {
            m_levels.push_back({i, opensQuery(m_sql, m_tokens, i), false});
        } else if (t.kind == SqliteToken::Close) {
            if (m_levels.size() > 1)
                m_levels.pop_back();
        } else if (m_levels.back().query && t.kind == SqliteToken::Word) {
            const QString upper = upperWord(m_sql, t);
            if (upper == QLatin1String("FROM"))
                m_levels.back().inFrom = true;
            else if (endsFrom(upper))
                m_levels.back().inFrom = false;
        }
    }

    // Whether a FROM clause of the text names one of `tables`.
    bool reads(const QSet<QString>& tables) const
    {
        return std::any_of(m_names.begin(), m_names.end(),
                           [&](const auto& n) { return n.second.intersects(tables); });
    }

    // Whether the current token stands inside a query of the text.
    bool inQuery() const
    {
        return std::any_of(m_levels.begin(), m_levels.end(), [](const Level& l) { return l.query; });
    }

    // Whether token `i` names a table or an alias in a FROM clause.
    bool fromSource(size_t i) const
    {
        const SqliteToken& t = m_tokens[i];
        if (!m_levels.back().inFrom || i == 0 ||
            (t.kind != SqliteToken::Word && t.kind != SqliteToken::Quoted))
            return false;
        const QString before = upperWord(m_sql, m_tokens[i - 1]);
        return m_tokens[i - 1].kind == SqliteToken::Comma || before == QLatin1String("FROM") ||
               before == QLatin1String("JOIN") || before == QLatin1String("AS");
    }

    // Whether the name at token `i` is one a query around it gives.
    bool local(size_t i) const
    {
        const QString name = bareName(m_sql, m_tokens[i]);
        return std::any_of(m_levels.begin(), m_levels.end(), [&](const Level& l) {
            const auto names = m_names.find(l.open);
            return l.query && names != m_names.end() && names->second.contains(name);
        });
    }

private:
    struct Level
    {
        size_t open;
        bool query;
        bool inFrom;
    };

    const QString& m_sql;
    const std::vector<SqliteToken>& m_tokens;
    std::vector<Level> m_levels;
    std::map<size_t, QSet<QString>> m_names;
};

// The call of a part in place of the expression `unit`: its column references, parameters
// and aggregate or window function calls become the part's parameters, in order, each once
// (an anonymous parameter each time). What a query inside the unit reads from its own FROM
// clause stays in the part. Null when the part would read a named query of the statement
// (`named`) it does not hold.
struct Part
{
    QString text;       // SELECT <unit> (SELECT 1 WHERE <condition>) with its values as parameters
    QStringList values; // in the order of the parameters
    bool anonymous = false;
};

std::optional<Part> cutOut(const QString& unit, const QSet<QString>& named, bool condition = false)
{
    const std::vector<SqliteToken> tokens = sqliteTokens(unit);
    QueryScopes scopes(unit, tokens);
    if (scopes.reads(named - namedQueries(unit, tokens)))
        return std::nullopt;
    Part out;
    QString& part = out.text;
    QStringList& values = out.values;
    // A condition is one of WHERE, where its terms stop at the first false.
    part = condition ? QStringLiteral("SELECT 1 WHERE ") : QStringLiteral("SELECT ");
    qsizetype copied = 0;
    auto replace = [&](qsizetype from, qsizetype to, bool anonymous) {
        out.anonymous = out.anonymous || anonymous;
        const QString value = unit.mid(from, to - from);
        qsizetype index = anonymous ? -1 : values.indexOf(value);
        if (index < 0) {
            values << value;
            index = values.size() - 1;
        }
        part += QStringView(unit).mid(copied, from - copied);
        part += QStringLiteral("?%1").arg(index + 1);
        copied = to;
    };
    for (size_t i = 0; i < tokens.size(); scopes.step(i++)) {
        const SqliteToken& t = tokens[i];
        if (t.kind == SqliteToken::Param) {
            replace(t.pos, t.end, t.end - t.pos == 1);
            continue;
        }
        if (t.kind != SqliteToken::Word && t.kind != SqliteToken::Quoted)
            continue;
        const bool inQuery = scopes.inQuery();
        // An aggregate stays in the calling statement: the part takes its value. One of a
        // query inside the unit is that query's own.
        if (!inQuery && t.kind == SqliteToken::Word && i + 1 < tokens.size() &&
            tokens[i + 1].kind == SqliteToken::Open && (i == 0 || tokens[i - 1].kind != SqliteToken::Dot) &&
            IsGroupFunctionName(unit.mid(t.pos, t.end - t.pos))) {
            const size_t end = groupCallEnd(unit, tokens, closingToken(tokens, i + 1));
            const bool anonymous = std::any_of(
                tokens.begin() + qsizetype(i), tokens.begin() + qsizetype(end) + 1,
                [](const SqliteToken& p) { return p.kind == SqliteToken::Param && p.end - p.pos == 1; });
            replace(t.pos, tokens[end].end, anonymous);
            for (; i < end; ++i)
                scopes.step(i);
            continue;
        }
        // A name and the names joined to it by dots.
        size_t last = i;
        while (last + 2 < tokens.size() && tokens[last + 1].kind == SqliteToken::Dot &&
               (tokens[last + 2].kind == SqliteToken::Word || tokens[last + 2].kind == SqliteToken::Quoted))
            last += 2;
        const bool called = last + 1 < tokens.size() && tokens[last + 1].kind == SqliteToken::Open;
        const bool named = i > 0 && (upperWord(unit, tokens[i - 1]) == QLatin1String("COLLATE") ||
                                     upperWord(unit, tokens[i - 1]) == QLatin1String("AS"));
        // Within a query: its tables, and the names of the tables around it read from.
        const bool own = inQuery && (scopes.fromSource(i) || last == i || scopes.local(i));
        if (!called && !named && !own && (last > i || t.kind == SqliteToken::Quoted))
            replace(t.pos, tokens[last].end, false);
        for (; i < last; ++i)
            scopes.step(i);
    }
    part += QStringView(unit).mid(copied);
    return out;
}

// The call of a part in place of its unit through `function`; null when it would take too
// many values.
std::optional<QString> partCall(const Part& part, QLatin1String function)
{
    if (part.values.size() > kMostValues)
        return std::nullopt;
    const std::optional<QString> literal = shiftedLiteral(part.text);
    if (!literal)
        return std::nullopt;
    // A space apart from a word before it ("NOT(" ...).
    QString call = QLatin1Char(' ') + function + QLatin1Char('(') + *literal;
    for (const QString& v : part.values)
        call += QStringLiteral(", ") + v;
    return call + QLatin1Char(')');
}

// Whether a part takes nothing but the statement's own numbered parameters: its unit reads
// nothing of the statement around it.
bool standsAlone(const Part& part)
{
    return !part.anonymous && std::all_of(part.values.begin(), part.values.end(),
                                          [](const QString& v) { return v.startsWith(QLatin1Char('?')); });
}

// A group of the text being rewritten: a parenthesis (with the name of the function it
// calls), CASE ... END, or the condition of a WHERE or HAVING clause.
struct Group
{
    enum Kind { Call, Aggregate, Paren, Case, List, Condition, Other };
    Kind kind = Other;
    QString text;          // from the function's name or the opening token on
    int height = 0;        // parser stack entries of the groups inside, as they stand now
    bool plain = true;     // holds nothing but a part may take: values, names, operators
    bool comma = false;    // a comma directly inside
    bool query = false;    // a parenthesis holding a query
    bool queries = false;  // holds a query
    bool stop = false;     // holds the end of a statement
    bool columns = false;  // a query of more than one column
    bool pastFrom = false; // a query past its first FROM
    size_t windowEnd = 0;  // an aggregate whose arguments closed: the last token of its OVER
};

// The parser stack entries SQLite takes for a group, roughly.
int groupWeight(const Group& g)
{
    if (g.query)
        return 5;
    return g.kind == Group::Paren ? 1 : 3;
}

// Whether a word standing alone is a name of the statement (a column without its table):
// unknown words keep their expression in place.
bool loneWordFits(const QString& sql, const std::vector<SqliteToken>& t, size_t i)
{
    const QString upper = upperWord(sql, t[i]);
    if (isExpressionWord(upper))
        return true;
    if (i + 1 < t.size() && (t[i + 1].kind == SqliteToken::Open || t[i + 1].kind == SqliteToken::Dot))
        return true;
    if (i > 0 && t[i - 1].kind == SqliteToken::Dot)
        return true;
    const QString before = i > 0 ? upperWord(sql, t[i - 1]) : QString();
    return before == QLatin1String("AS") || before == QLatin1String("COLLATE");
}

// A word or the end of a group that ends the condition of a WHERE or HAVING clause.
bool endsCondition(const QString& upper, const SqliteToken& t)
{
    return t.kind == SqliteToken::Close || t.kind == SqliteToken::Stop || endsFrom(upper) ||
           upper == QLatin1String("ON") || upper == QLatin1String("DO");
}

// The parser stack entries the deepest place of a text takes, roughly: a query counts with
// the clause it stands in.
int stackDepth(const QString& sql, const std::vector<SqliteToken>& tokens)
{
    std::vector<int> open;
    int depth = 0, deepest = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqliteToken& t = tokens[i];
        const bool word = t.kind == SqliteToken::Word && (t.end - t.pos == 3 || t.end - t.pos == 4);
        const QString upper = word ? upperWord(sql, t) : QString();
        int weight = 0;
        if (upper == QLatin1String("CASE")) {
            weight = 3;
        } else if (t.kind == SqliteToken::Open) {
            weight = opensQuery(sql, tokens, i) ? 8
                     : i > 0 && tokens[i - 1].kind == SqliteToken::Word &&
                             !leadsToValue(upperWord(sql, tokens[i - 1]))
                         ? 3
                         : 1;
        } else if ((t.kind == SqliteToken::Close || upper == QLatin1String("END")) && !open.empty()) {
            depth -= open.back();
            open.pop_back();
        }
        if (weight) {
            open.push_back(weight);
            deepest = std::max(deepest, depth += weight);
        }
    }
    return deepest;
}

// A text literal holding characters parts shift their quotes through, as an expression of
// the same value without them.
QString withoutShiftedCharacters(const QString& sql, const std::vector<SqliteToken>& tokens)
{
    QString out;
    qsizetype copied = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqliteToken& t = tokens[i];
        if (t.kind != SqliteToken::String || sql[t.pos] != QLatin1Char('\'') ||
            (i > 0 && upperWord(sql, tokens[i - 1]) == QLatin1String("AS")))
            continue;
        const QStringView literal = QStringView(sql).mid(t.pos, t.end - t.pos);
        if (std::none_of(literal.begin(), literal.end(),
                         [](QChar c) { return c.unicode() >= kFirstShifted && c.unicode() <= kLastShifted; }))
            continue;
        QString value = literal.mid(1, literal.size() - 2).toString();
        value.replace(QLatin1String("''"), QLatin1String("'"));
        // Concatenated to keep it free of a type affinity, as the literal is.
        out += QStringView(sql).mid(copied, t.pos - copied);
        out += QStringLiteral("(CAST(X'%1' AS TEXT) || '')").arg(QString::fromLatin1(value.toUtf8().toHex()));
        copied = t.end;
    }
    if (!copied)
        return sql;
    out += QStringView(sql).mid(copied);
    return out;
}

// `sql` with its deep groups cut out into parts. Only a text that writes nothing gives a part
// a query: a part's query would not see the table as it stood before the statement wrote.
// Whether SQLite's parser takes the text as it is. The parse runs on an empty database of
// its own: a missing table or function shows only after the parse, so only the parser's own
// limits make it false.
bool sqliteParses(const QString& sql)
{
    struct Connection
    {
        sqlite3* db = nullptr;
        Connection() { sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr); }
        ~Connection() { sqlite3_close_v2(db); }
    };
    thread_local Connection empty;
    if (!empty.db)
        return false;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(empty.db, text.constData(), int(text.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
    if (rc == SQLITE_OK)
        return true;
    const QString message = QString::fromUtf8(sqlite3_errmsg(empty.db));
    return message != QLatin1String("parser stack overflow") &&
           !message.startsWith(QLatin1String("Expression tree is too large"));
}

// `expression`: the text is a condition or value over a row, not a statement. `cut` tells
// whether the text was rewritten. `pure`: its parts are called as deterministic functions.
QString splitText(const QString& input, bool expression = false, bool* cut = nullptr, bool pure = false)
{
    // A quick look first: most texts are far from the limit, and a text SQLite takes is left
    // as it is.
    std::vector<SqliteToken> tokens = sqliteTokens(input);
    if (stackDepth(input, tokens) < kDepthLeftAlone ||
        sqliteParses(expression ? QStringLiteral("SELECT ") + input : input))
        return input;
    if (cut)
        *cut = true;
    const QString sql = withoutShiftedCharacters(input, tokens);
    if (sql.size() != input.size())
        tokens = sqliteTokens(sql);
    const QString first = tokens.empty() ? QString() : upperWord(sql, tokens.front());
    const bool reads = first == QLatin1String("SELECT") || first == QLatin1String("WITH");
    const QSet<QString> named = namedQueries(sql, tokens);
    // A deep query of rows (IN, EXISTS, FROM) that reads nothing of the statement around it
    // moves to a named query of its own before the statement: in a plain SELECT.
    const bool hoists = first == QLatin1String("SELECT") &&
                        std::none_of(tokens.begin(), tokens.end(),
                                     [](const SqliteToken& t) { return t.kind == SqliteToken::Stop; });
    QStringList hoisted;
    // Parts may read neither the statement's named queries nor those moved out.
    QSet<QString> unseen = named;

    std::vector<Group> open(1);
    qsizetype copied = 0;
    auto append = [&](const SqliteToken& t) {
        open.back().text += QStringView(sql).mid(copied, t.end - copied);
        copied = t.end;
    };
    // Closes the innermost group, cut out into a part when it is a whole value that high.
    auto close = [&] {
        Group done = std::move(open.back());
        open.pop_back();
        // A value of the expression around it, whatever it holds: a part takes it as a parameter.
        if (done.kind == Group::Aggregate)
            done.plain = true;
        // A part takes a query whole.
        if (done.query)
            done.plain = !done.stop;
        done.queries = done.queries || done.query;
        int height = done.height + groupWeight(done);
        const bool value = done.kind == Group::Call || done.kind == Group::Case ||
                           done.kind == Group::Condition ||
                           (done.kind == Group::Paren && (done.query ? !done.columns : !done.comma));
        if (done.query && done.kind != Group::Paren && hoists && height >= kHoistHeight) {
            const std::optional<Part> part = cutOut(done.text, named);
            if (part && standsAlone(*part)) {
                const QString name = QStringLiteral("$deep%1").arg(hoisted.size() + 1);
                const qsizetype from = done.text.indexOf(QLatin1Char('('));
                const qsizetype to = done.text.lastIndexOf(QLatin1Char(')'));
                hoisted << SqliteQuote(name) + QStringLiteral(" AS ") + done.text.mid(from, to + 1 - from);
                unseen.insert(name.toUpper());
                done.text = done.text.left(from) + QStringLiteral("(SELECT * FROM ") + SqliteQuote(name) +
                            QLatin1Char(')');
                height = groupWeight(done);
            }
        }
        if (done.plain && value && height >= kPartHeight && (reads || !done.queries)) {
            const std::optional<Part> part = cutOut(done.text, unseen, done.kind == Group::Condition);
            // A query that reads nothing of the statement gives the same value each time.
            const bool once = part && done.queries && standsAlone(*part);
            const QLatin1String function = pure   ? QLatin1String("ora_nested_pure")
                                           : once ? QLatin1String("ora_nested_once")
                                                  : QLatin1String("ora_nested");
            if (const std::optional<QString> call = part ? partCall(*part, function) : std::nullopt) {
                done.text = *call;
                height = 3;
            }
        }
        Group& parent = open.back();
        parent.text += done.text;
        parent.height = std::max(parent.height, height);
        parent.plain = parent.plain && done.plain;
        parent.queries = parent.queries || done.queries;
        parent.stop = parent.stop || done.stop;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqliteToken& t = tokens[i];
        const QString upper = upperWord(sql, t);
        while (open.back().kind == Group::Condition && endsCondition(upper, t))
            close();
        Group& top = open.back();
        if (t.kind == SqliteToken::Open || upper == QLatin1String("CASE")) {
            Group g;
            const SqliteToken* before = i > 0 ? &tokens[i - 1] : nullptr;
            const QString word = before ? upperWord(sql, *before) : QString();
            if (upper == QLatin1String("CASE")) {
                g.kind = Group::Case;
            } else if (word == QLatin1String("IN")) {
                g.kind = Group::List;
            } else if (before && before->kind == SqliteToken::Word &&
                       (word == QLatin1String("CAST") || !leadsToValue(word))) {
                g.kind = opensNoExpression(word)     ? Group::Other
                         : IsGroupFunctionName(word) ? Group::Aggregate
                                                     : Group::Call;
            } else if (before &&
                       (before->kind == SqliteToken::Quoted || before->kind == SqliteToken::Close)) {
                g.kind = Group::Other;
            } else {
                g.kind = Group::Paren;
            }
            if (g.kind == Group::Call) {
                // The function's name moves into the group.
                const qsizetype nameLength = before->end - before->pos;
                const qsizetype gap = t.pos - before->end;
                top.text.chop(nameLength);
                g.text = sql.mid(before->pos, nameLength + gap);
                copied = t.pos;
            }
            g.plain = g.kind != Group::Other;
            g.query = t.kind == SqliteToken::Open && opensQuery(sql, tokens, i);
            open.push_back(std::move(g));
            append(t);
            continue;
        }
        append(t);
        const bool closes = open.size() > 1 && ((t.kind == SqliteToken::Close && top.kind != Group::Case) ||
                                                (upper == QLatin1String("END") && top.kind == Group::Case));
        if (!closes) {
            if (t.kind == SqliteToken::Comma) {
                top.comma = true;
                top.columns = top.columns || (top.query && !top.pastFrom);
            } else if (t.kind == SqliteToken::Stop) {
                top.plain = false;
                top.stop = true;
            } else if (t.kind == SqliteToken::Word && !loneWordFits(sql, tokens, i)) {
                top.plain = false;
            }
            if (upper == QLatin1String("FROM"))
                top.pastFrom = true;
            else if (upper == QLatin1String("WHERE") || upper == QLatin1String("HAVING")) {
                open.emplace_back();
                open.back().kind = Group::Condition;
            }
        } else if (top.kind == Group::Aggregate && !top.windowEnd && groupCallEnd(sql, tokens, i) > i) {
            // Its FILTER and OVER clauses go with it, their groups cut out as any other's.
            top.windowEnd = groupCallEnd(sql, tokens, i);
            continue;
        } else {
            close();
        }
        while (open.size() > 1 && open.back().kind == Group::Aggregate && open.back().windowEnd == i)
            close();
    }
    while (open.size() > 1 && open.back().kind == Group::Condition)
        close();
    QString out;
    if (!hoisted.isEmpty())
        out = QStringLiteral("WITH ") + hoisted.join(QLatin1String(", ")) + QLatin1Char(' ');
    for (const Group& g : open)
        out += g.text;
    out += QStringView(sql).mid(copied);
    return out;
}

// A part prepared for a run of its calling statement, and its value when it runs once.
struct PreparedPart
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_value* value = nullptr;
    bool done = false;
    ~PreparedPart()
    {
        sqlite3_value_free(value);
        sqlite3_finalize(stmt);
    }
};

void nested(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const bool once = sqlite3_user_data(ctx) != nullptr;
    auto* part = static_cast<PreparedPart*>(sqlite3_get_auxdata(ctx, 0));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const bool prepared = !part;
    if (prepared) {
        const QByteArray text =
            unshifted(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0])))
                .toUtf8();
        const char* tail = nullptr;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), 0, &stmt, &tail) != SQLITE_OK) {
            sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
            return;
        }
        // Only a part's own single query runs here.
        if (!stmt || *tail || !sqlite3_stmt_readonly(stmt) || sqlite3_column_count(stmt) != 1) {
            sqlite3_finalize(stmt);
            sqlite3_result_error(ctx, "ora_nested: not a part of an expression", -1);
            return;
        }
        part = new PreparedPart;
        part->stmt = stmt;
    }
    if (part->done) {
        sqlite3_result_value(ctx, part->value);
        return;
    }
    for (int i = 1; i < argc; ++i)
        sqlite3_bind_value(part->stmt, i, argv[i]);
    const int rc = sqlite3_step(part->stmt);
    if (rc == SQLITE_ROW) {
        sqlite3_result_value(ctx, sqlite3_column_value(part->stmt, 0));
        if (once) {
            part->value = sqlite3_value_dup(sqlite3_column_value(part->stmt, 0));
            part->done = part->value != nullptr;
        }
    } else if (rc == SQLITE_DONE) {
        sqlite3_result_null(ctx);
    } else {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        if (rc != SQLITE_ERROR)
            sqlite3_result_error_code(ctx, rc);
    }
    sqlite3_reset(part->stmt);
    sqlite3_clear_bindings(part->stmt);
    // Kept for the next row while the calling statement runs; SQLite deletes it after.
    if (prepared)
        sqlite3_set_auxdata(ctx, 0, part, [](void* p) { delete static_cast<PreparedPart*>(p); });
}

} // namespace

void SplitDeepExpressions(Translation& translation)
{
    bool cut = false;
    translation.sql = splitText(translation.sql, false, &cut);
    for (SqlStep& step : translation.followUps)
        step.sql = splitText(step.sql, false, &cut);
    if (cut && !translation.snapshotRows.isEmpty() &&
        (!sqliteParses(translation.sql) ||
         std::any_of(translation.followUps.begin(), translation.followUps.end(),
                     [](const SqlStep& step) { return !sqliteParses(step.sql); }))) {
        translation.triggerRows = std::move(translation.snapshotRows);
        translation.appendSql.clear();
        translation.followUps.clear();
    } else if (translation.triggerRows.isEmpty()) {
        translation.mergeInsertRows.clear();
    }
    translation.snapshotRows.clear();
    if (!translation.appendSql.isEmpty())
        translation.appendSql = splitText(translation.appendSql);
    if (!translation.mergeInsertRows.isEmpty())
        translation.mergeInsertRows = splitText(translation.mergeInsertRows);
    if (!translation.triggerRows.isEmpty())
        translation.triggerRows = splitText(translation.triggerRows);
    if (!translation.triggerReturning.isEmpty())
        translation.triggerReturning = splitText(translation.triggerReturning, true);
}

QString SplitDeepExpressions(const QString& sql)
{
    return splitText(sql, true);
}

namespace {

// Whether each function `sql` calls is one SQLite takes in a generated column, deterministic
// and innocuous as the sample registers it; a function it does not know is not.
bool callsPureFunctionsOnly(const QString& sql)
{
    struct Catalog
    {
        sqlite3* db = nullptr;
        SessionContext context;
        Catalog()
        {
            if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
                RegisterFunctions(db, &context);
        }
        ~Catalog() { sqlite3_close_v2(db); }
    };
    thread_local Catalog catalog;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(catalog.db,
                       "SELECT count(*), total((flags & ?2) = ?2) FROM pragma_function_list WHERE name = ?1",
                       -1, &stmt, nullptr);
    bool pure = stmt != nullptr;
    const std::vector<SqliteToken> tokens = sqliteTokens(sql);
    QSet<QString> checked;
    for (size_t i = 0; pure && i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind != SqliteToken::Word || tokens[i + 1].kind != SqliteToken::Open)
            continue;
        const QString upper = upperWord(sql, tokens[i]);
        if (upper == QLatin1String("CAST") || leadsToValue(upper) || opensNoExpression(upper) ||
            checked.contains(upper))
            continue;
        checked.insert(upper);
        const QByteArray name = upper.toLower().toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS);
        pure = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0 &&
               sqlite3_column_int(stmt, 0) == sqlite3_column_int(stmt, 1);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return pure;
}

} // namespace

QString SplitDeepGeneratedExpression(const QString& sql)
{
    bool cut = false;
    const QString split = splitText(sql, true, &cut, true);
    // A part runs as a statement of its own, out of SQLite's sight: only what SQLite takes in
    // the column itself may go into one.
    return cut && callsPureFunctionsOnly(sql) ? split : sql;
}

void RegisterNestedExpressions(sqlite3* db)
{
    // Innocuous: a view's text may call it; it runs nothing but one query of one value.
    sqlite3_create_function_v2(db, "ora_nested", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nested, nullptr,
                               nullptr, nullptr);
    // A part of a query that reads nothing of its calling statement: one value for each run.
    static int once = 1;
    sqlite3_create_function_v2(db, "ora_nested_once", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, &once, nested,
                               nullptr, nullptr, nullptr);
    // A part of a generated column's expression: of pure functions only, so deterministic.
    sqlite3_create_function_v2(db, "ora_nested_pure", -1,
                               SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC, nullptr, nested,
                               nullptr, nullptr, nullptr);
}

} // namespace sample
