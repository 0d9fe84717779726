#include "platform/db/sample/plsql/plsqllocators.h"

#include "platform/db/sample/samplecursor.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/samplesql.h"

#include <algorithm>

namespace sample::plsql {

namespace {

bool isName(const Token& t)
{
    return t.kind == TokenKind::Ident || t.kind == TokenKind::QuotedIdent;
}

bool isAnyOf(const Token& t, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return t.is(w); });
}

// Words after a table's name in FROM that are not its alias.
bool endsTableName(const Token& t)
{
    return isAnyOf(t, {"WHERE",     "FOR",   "ORDER",  "GROUP",  "CONNECT", "START",   "UNION",
                       "INTERSECT", "MINUS", "EXCEPT", "HAVING", "FETCH",   "OFFSET",  "JOIN",
                       "INNER",     "LEFT",  "RIGHT",  "FULL",   "CROSS",   "NATURAL", "PARTITION",
                       "SAMPLE",    "AS",    "MODEL",  "PIVOT",  "UNPIVOT", "WINDOW"});
}

// The column a select item names, as written (NAME, ALIAS.NAME, either with an alias of its
// own); empty for an expression.
QString columnOf(const std::vector<Token>& tokens, size_t first, size_t end)
{
    size_t name = first;
    if (first + 2 < end && isName(tokens[first]) && tokens[first + 1].is(".") && isName(tokens[first + 2]))
        name = first + 2;
    if (!isName(tokens[name]))
        return QString();
    const size_t rest = end - name - 1;
    const bool alias = rest == 0 || (rest == 1 && isName(tokens[name + 1])) ||
                       (rest == 2 && tokens[name + 1].is("AS") && isName(tokens[name + 2]));
    return alias ? tokens[name].raw() : QString();
}

} // namespace

RowHold HoldOf(SampleSession& session, bool locksRows)
{
    RowHold hold;
    if (!session.inTransaction())
        return hold;
    hold.transaction = session.rowLocks().transaction();
    if (locksRows)
        hold.lock = session.rowLocks().take();
    return hold;
}

LobLocator RowLobLocator(const RowHold& hold, const QString& table, const QString& column,
                         const QString& rowid)
{
    LobLocator locator;
    locator.table = table;
    locator.column = column;
    locator.rowid = rowid;
    locator.lock = hold.lock;
    locator.transaction = hold.transaction;
    return locator;
}

std::optional<OneTableQuery> OneTableQuery::Of(const QString& sql)
{
    std::vector<Token> tokens;
    try {
        tokens = Tokenize(sql);
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
    const size_t n = tokens.size() - 1; // without the end
    if (n < 4 || !tokens[0].is("SELECT") || isAnyOf(tokens[1], {"DISTINCT", "UNIQUE", "ALL"}))
        return std::nullopt;
    // The select items, split at the commas outside parentheses, up to FROM.
    std::vector<size_t> starts{1};
    size_t from = 0;
    int depth = 0;
    for (size_t i = 1; i < n && from == 0; ++i) {
        if (tokens[i].is("("))
            ++depth;
        else if (tokens[i].is(")"))
            --depth;
        else if (depth == 0 && tokens[i].is(","))
            starts.push_back(i + 1);
        else if (depth == 0 && tokens[i].is("FROM"))
            from = i;
    }
    if (from == 0)
        return std::nullopt;
    // One table, NAME or SCHEMA.NAME, with or without an alias; then WHERE, ORDER BY, FOR UPDATE
    // or the end.
    size_t i = from + 1;
    if (i >= n || !isName(tokens[i]))
        return std::nullopt;
    const size_t table = i++;
    if (i + 1 < n && tokens[i].is(".") && isName(tokens[i + 1]))
        i += 2;
    const size_t tableEnd = i;
    size_t alias = 0;
    if (i < n && isName(tokens[i]) && !endsTableName(tokens[i]))
        alias = i++;
    if (i < n && !isAnyOf(tokens[i], {"WHERE", "ORDER", "FOR"}))
        return std::nullopt;
    // Nothing after it joins, groups or combines rows.
    size_t lockAt = n;
    depth = 0;
    for (; i < n && lockAt == n; ++i) {
        if (tokens[i].is("("))
            ++depth;
        else if (tokens[i].is(")"))
            --depth;
        else if (depth == 0 && tokens[i].is("FOR"))
            lockAt = i;
        else if (depth == 0 &&
                 (tokens[i].is(",") || isAnyOf(tokens[i], {"UNION", "INTERSECT", "MINUS", "EXCEPT", "GROUP",
                                                           "CONNECT", "START", "HAVING", "MODEL"})))
            return std::nullopt;
    }
    OneTableQuery q;
    q.m_table = sql.mid(tokens[table].pos, tokens[tableEnd - 1].end - tokens[table].pos);
    q.m_from = sql.mid(tokens[table].pos, tokens[lockAt].pos - tokens[table].pos);
    const Token& last = tokens[from - 1];
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : from;
        // Only a lone * (or ALIAS.*) stands for the table's columns.
        if (tokens[end - 1].is("*")) {
            if (starts.size() > 1)
                return std::nullopt;
            q.m_star = true;
        }
        q.m_columns << columnOf(tokens, starts[k], end);
    }
    // SELECT * takes the table's (or alias's) name to have ROWID after it.
    if (starts.size() == 1 && from == 2 && last.is("*"))
        q.m_withRowid = sql.left(last.pos) + (alias ? tokens[alias].raw() : q.m_table) +
                        QStringLiteral(".*, ROWID") + sql.mid(last.end);
    else
        q.m_withRowid = sql.left(last.end) + QStringLiteral(", ROWID") + sql.mid(last.end);
    return q;
}

void OneTableQuery::qualify(SampleSession& session, const std::vector<qzdb::ColumnInfo>& columns)
{
    // An UPDATE of a LOB column of the table, as the writes run it, tells the table.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!isLobType(columns[i].type))
            continue;
        const QString column =
            m_star ? SqliteQuote(columns[i].name) : m_columns.value(static_cast<qsizetype>(i));
        if (column.isEmpty())
            continue;
        const QString probe = QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 1 = 0").arg(m_table, column);
        try {
            const std::shared_ptr<const Translation> t = session.translate(probe);
            if (t->target && !t->target->sqliteName.isEmpty() && !t->insteadOf)
                m_table = SqliteQuote(t->target->owner) + QLatin1Char('.') + SqliteQuote(t->target->name);
        } catch (const EDatabaseError&) {
            // Not to be written by this user: the writes fail with the same error.
        }
        return;
    }
}

LobLocator OneTableQuery::locator(const std::vector<qzdb::ColumnInfo>& columns, size_t column,
                                  const QString& rowid, const RowHold& hold) const
{
    const size_t count = m_star ? columns.size() : static_cast<size_t>(m_columns.size());
    if (column >= count || rowid.isEmpty()) {
        LobLocator untraced;
        untraced.untraced = true;
        return untraced;
    }
    // The table's columns by their names, quoted as they are held.
    const QString name =
        m_star ? SqliteQuote(columns[column].name) : m_columns[static_cast<qsizetype>(column)];
    if (name.isEmpty()) {
        // An expression's value is a temporary LOB.
        LobLocator temporary;
        temporary.temporary = true;
        return temporary;
    }
    return RowLobLocator(hold, m_table, name, rowid);
}

LobLocator CursorLobs::locator(size_t column, const QString& rowid) const
{
    if (query)
        return query->locator(columns, column, rowid, hold);
    LobLocator untraced;
    untraced.untraced = true;
    return untraced;
}

LobLocator StoredLobLocator(SampleSession& session, const QString& sql,
                            const std::vector<qzdb::BindVariable>& binds,
                            const std::vector<qzdb::ColumnInfo>& columns, size_t column, const RowHold& hold)
{
    LobLocator untraced;
    untraced.untraced = true;
    std::optional<OneTableQuery> query = OneTableQuery::Of(sql);
    if (!query)
        return untraced;
    const LobLocator expression = query->locator(columns, column, QStringLiteral("?"), hold);
    if (expression.temporary || expression.untraced)
        return expression;
    query->qualify(session, columns);
    const QString rowQuery = query->rowidQuery();
    std::unique_ptr<SampleCursor> cursor = session.open(rowQuery, session.translate(rowQuery), binds);
    std::vector<std::vector<QVariant>> rows;
    cursor->fetch(rows, 2);
    if (rows.size() != 1)
        return untraced;
    return query->locator(columns, column, rows.front().front().toString(), hold);
}

} // namespace sample::plsql
