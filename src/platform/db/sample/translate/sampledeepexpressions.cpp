// SQLite's parser keeps a fixed stack of about a hundred entries: a function call takes three,
// so some thirty nested calls are all one statement can hold. A translated text nested deeper
// has its deep expressions cut out from the bottom, each part a statement of its own,
// "SELECT <part>", whose column references and binds become its parameters; an aggregate or
// window function call stays in the statement and its value is a parameter too. The statement
// calls the part through ora_nested(text, values...), which prepares the part once for each
// run of the calling statement. A part holds the calls of the parts below it, so parts nest;
// a part's text goes into a literal of its caller with its quotes shifted into the private
// use area rather than doubled, so that the text of all parts stays as long as the original.

#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/sampletranslator.h"

#include <QSet>

#include <algorithm>
#include <optional>

#include <sqlite3.h>

namespace sample {

namespace {

// Levels of parentheses (and CASE ... END) a part holds; an expression this high is cut.
constexpr int kPartHeight = 10;
// A text whose groups nest no deeper than this is left as it is: SQLite takes it.
constexpr int kDepthLeftAlone = 24;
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

// The call of a part in place of the expression `unit`: its column references, parameters
// and aggregate or window function calls become the part's parameters, in order, each once
// (an anonymous parameter each time). Null when the part would take too many values.
std::optional<QString> partCall(const QString& unit)
{
    const std::vector<SqliteToken> tokens = sqliteTokens(unit);
    QString part = QStringLiteral("SELECT ");
    QStringList values;
    qsizetype copied = 0;
    auto replace = [&](qsizetype from, qsizetype to, bool anonymous) {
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
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqliteToken& t = tokens[i];
        if (t.kind == SqliteToken::Param) {
            replace(t.pos, t.end, t.end - t.pos == 1);
            continue;
        }
        if (t.kind != SqliteToken::Word && t.kind != SqliteToken::Quoted)
            continue;
        // An aggregate stays in the calling statement: the part takes its value.
        if (t.kind == SqliteToken::Word && i + 1 < tokens.size() && tokens[i + 1].kind == SqliteToken::Open &&
            (i == 0 || tokens[i - 1].kind != SqliteToken::Dot) &&
            IsGroupFunctionName(unit.mid(t.pos, t.end - t.pos))) {
            const size_t end = groupCallEnd(unit, tokens, closingToken(tokens, i + 1));
            const bool anonymous = std::any_of(
                tokens.begin() + qsizetype(i), tokens.begin() + qsizetype(end) + 1,
                [](const SqliteToken& p) { return p.kind == SqliteToken::Param && p.end - p.pos == 1; });
            replace(t.pos, tokens[end].end, anonymous);
            i = end;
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
        if (!called && !named && (last > i || t.kind == SqliteToken::Quoted))
            replace(t.pos, tokens[last].end, false);
        i = last;
    }
    part += QStringView(unit).mid(copied);
    if (values.size() > kMostValues)
        return std::nullopt;
    const std::optional<QString> literal = shiftedLiteral(part);
    if (!literal)
        return std::nullopt;
    // A space apart from a word before it ("NOT(" ...).
    QString call = QStringLiteral(" ora_nested(") + *literal;
    for (const QString& v : values)
        call += QStringLiteral(", ") + v;
    return call + QLatin1Char(')');
}

// A group of the text being rewritten: a parenthesis (with the name of the function it
// calls) or CASE ... END.
struct Group
{
    enum Kind { Call, Aggregate, Paren, Case, List, Other };
    Kind kind = Other;
    QString text;       // from the function's name or the opening token on
    int height = 0;     // of the groups inside, as they stand now
    bool plain = true;  // holds nothing but a part may take: values, names, operators
    bool comma = false; // a comma directly inside
};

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

QString splitText(const QString& sql)
{
    const std::vector<SqliteToken> tokens = sqliteTokens(sql);
    // A quick look first: most texts are far from the limit.
    int depth = 0, deepest = 0;
    for (const SqliteToken& t : tokens) {
        const QString upper = t.kind == SqliteToken::Word && (t.end - t.pos == 3 || t.end - t.pos == 4)
                                  ? upperWord(sql, t)
                                  : QString();
        if (t.kind == SqliteToken::Open || upper == QLatin1String("CASE"))
            deepest = std::max(deepest, ++depth);
        else if (t.kind == SqliteToken::Close || upper == QLatin1String("END"))
            --depth;
    }
    if (deepest < kDepthLeftAlone)
        return sql;

    std::vector<Group> open(1);
    qsizetype copied = 0;
    auto append = [&](const SqliteToken& t) {
        open.back().text += QStringView(sql).mid(copied, t.end - copied);
        copied = t.end;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqliteToken& t = tokens[i];
        Group& top = open.back();
        const QString upper = upperWord(sql, t);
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
            open.push_back(std::move(g));
            append(t);
            continue;
        }
        append(t);
        const bool closes =
            open.size() > 1 && ((t.kind == SqliteToken::Close && open.back().kind != Group::Case) ||
                                (upper == QLatin1String("END") && open.back().kind == Group::Case));
        if (!closes) {
            if (t.kind == SqliteToken::Comma)
                top.comma = true;
            else if (t.kind == SqliteToken::Stop ||
                     (t.kind == SqliteToken::Word && !loneWordFits(sql, tokens, i)))
                top.plain = false;
            continue;
        }
        Group done = std::move(open.back());
        open.pop_back();
        if (done.kind == Group::Aggregate) {
            // A value of the expression around it, whatever it holds: a part takes it as a parameter.
            const size_t end = groupCallEnd(sql, tokens, i);
            done.text += QStringView(sql).mid(copied, tokens[end].end - copied);
            copied = tokens[end].end;
            i = end;
            done.plain = true;
        }
        int height = done.height + 1;
        const bool unit = done.plain && (done.kind == Group::Call || done.kind == Group::Case ||
                                         (done.kind == Group::Paren && !done.comma));
        if (unit && height >= kPartHeight) {
            if (const std::optional<QString> call = partCall(done.text)) {
                done.text = *call;
                height = 1;
            }
        }
        Group& parent = open.back();
        parent.text += done.text;
        parent.height = std::max(parent.height, height);
        parent.plain = parent.plain && done.plain;
    }
    QString out;
    for (const Group& g : open)
        out += g.text;
    out += QStringView(sql).mid(copied);
    return out;
}

void nested(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* stmt = static_cast<sqlite3_stmt*>(sqlite3_get_auxdata(ctx, 0));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const bool prepared = !stmt;
    if (prepared) {
        const QByteArray text =
            unshifted(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0])))
                .toUtf8();
        const char* tail = nullptr;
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
    }
    for (int i = 1; i < argc; ++i)
        sqlite3_bind_value(stmt, i, argv[i]);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
    } else if (rc == SQLITE_DONE) {
        sqlite3_result_null(ctx);
    } else {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        if (rc != SQLITE_ERROR)
            sqlite3_result_error_code(ctx, rc);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Kept for the next row while the calling statement runs; SQLite finalizes it after.
    if (prepared)
        sqlite3_set_auxdata(ctx, 0, stmt, [](void* p) { sqlite3_finalize(static_cast<sqlite3_stmt*>(p)); });
}

} // namespace

void SplitDeepExpressions(Translation& translation)
{
    translation.sql = splitText(translation.sql);
    if (!translation.appendSql.isEmpty())
        translation.appendSql = splitText(translation.appendSql);
    for (SqlStep& step : translation.followUps)
        step.sql = splitText(step.sql);
    if (!translation.triggerRows.isEmpty())
        translation.triggerRows = splitText(translation.triggerRows);
    if (!translation.triggerReturning.isEmpty())
        translation.triggerReturning = splitText(translation.triggerReturning);
}

void RegisterNestedExpressions(sqlite3* db)
{
    // Innocuous: a view's text may call it; it runs nothing but one query of one value.
    sqlite3_create_function_v2(db, "ora_nested", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nested, nullptr,
                               nullptr, nullptr);
}

} // namespace sample
