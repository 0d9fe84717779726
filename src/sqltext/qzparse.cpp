#include "sqltext/qzparse.h"

#include "sqltext/keywordtable.h"
#include "sqltext/lexer/sqllexer.h"

#include <QStringView>

#include <algorithm>
#include <utility>

ESQLParseError::ESQLParseError(const QString& message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}

EParseListIndexError::EParseListIndexError(int index)
    : m_message(QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(index))
    , m_utf8(m_message.toUtf8())
{
}

// ---------------------------------------------------------------------------------------------
// TqzParseList

void TqzParseList::SetCapacity(int capacity)
{
    if (capacity < 0)
        throw EParseListIndexError(capacity);
    if (capacity == m_capacity)
        return;
    std::unique_ptr<TqzParseItem[]> items;
    if (capacity > 0)
        items = std::make_unique<TqzParseItem[]>(static_cast<size_t>(capacity));
    const int kept = std::min(m_count, capacity);
    for (int i = 0; i < kept; ++i)
        items[i] = std::move(m_items[i]);
    m_items = std::move(items);
    m_capacity = capacity;
    m_count = kept;
}

void TqzParseList::grow()
{
    int delta = 4;
    if (m_capacity > 64)
        delta = m_capacity / 4;
    else if (m_capacity > 8)
        delta = 16;
    SetCapacity(m_capacity + delta);
}

void TqzParseList::checkIndex(int index) const
{
    if (index < 0 || index >= m_count)
        throw EParseListIndexError(index);
}

int TqzParseList::Add(const QString& objectName, const QString& alias)
{
    const int index = m_count;
    Insert(index, objectName, alias);
    return index;
}

void TqzParseList::Insert(int index, const QString& objectName, const QString& alias)
{
    if (index < 0 || index > m_count)
        throw EParseListIndexError(index);
    if (m_count == m_capacity)
        grow();
    for (int i = m_count; i > index; --i)
        m_items[i] = std::move(m_items[i - 1]);
    m_items[index] = TqzParseItem{objectName, alias};
    ++m_count;
}

void TqzParseList::Delete(int index)
{
    checkIndex(index);
    for (int i = index; i < m_count - 1; ++i)
        m_items[i] = std::move(m_items[i + 1]);
    --m_count;
    m_items[m_count] = TqzParseItem();
}

void TqzParseList::Clear()
{
    if (m_count == 0)
        return;
    m_items.reset();
    m_count = 0;
    m_capacity = 0;
}

int TqzParseList::IndexOf(const QString& objectName, const QString& alias) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_items[i].FObjectName == objectName && m_items[i].FAlias == alias)
            return i;
    }
    return -1;
}

QString TqzParseList::GetObjectName(int index) const
{
    checkIndex(index);
    return m_items[index].FObjectName;
}

QString TqzParseList::GetAlias(int index) const
{
    checkIndex(index);
    return m_items[index].FAlias;
}

void TqzParseList::SetObjectName(int index, const QString& value)
{
    checkIndex(index);
    m_items[index].FObjectName = value;
}

void TqzParseList::SetAlias(int index, const QString& value)
{
    checkIndex(index);
    m_items[index].FAlias = value;
}

// ---------------------------------------------------------------------------------------------
// StripSQLComments

namespace {

bool isSpaceChar(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isRemarkLine(const QString& line)
{
    QStringView text(line);
    while (!text.isEmpty() && isSpaceChar(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isSpaceChar(text.back()))
        text.chop(1);
    if (text.isEmpty())
        return true;
    const auto keyword = [text](QLatin1StringView word) {
        const qsizetype n = word.size();
        return text.startsWith(word, Qt::CaseInsensitive) && (text.size() == n || isSpaceChar(text.at(n)));
    };
    return keyword(QLatin1StringView("REM")) || keyword(QLatin1StringView("REMARK"));
}

// TrimWhiteSpace without a new string.
void trimInPlace(QString& line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isSpaceChar(line.at(begin)))
        ++begin;
    while (end > begin && isSpaceChar(line.at(end - 1)))
        --end;
    if (end < line.size())
        line.truncate(end);
    if (begin > 0)
        line.remove(0, begin);
}

} // namespace

void StripSQLComments(QStringList& lines, bool cutAtSemicolon)
{
    while (!lines.isEmpty() && isRemarkLine(lines.first()))
        lines.removeFirst();
    while (!lines.isEmpty() && isRemarkLine(lines.last()))
        lines.removeLast();
    if (lines.isEmpty())
        return;

    // The trimmed lines are read as one text, so that a literal or comment that runs over
    // lines is seen whole; every line break of the text, kept or inside a dropped comment,
    // ends a line again, so the lines keep their number.
    for (QString& line : lines)
        trimInPlace(line);
    const QString text = lines.join(u'\n');
    const QStringView view(text);
    if (!view.contains(u"--") && !view.contains(u"/*") && !(cutAtSemicolon && view.contains(u';')))
        return; // nothing to remove
    QStringList result;
    result.reserve(lines.size());
    QString line;
    // Kept text from `from` to `to`, whose line breaks end lines.
    const auto keep = [&](qsizetype from, qsizetype to) {
        for (qsizetype at = view.indexOf(u'\n', from); at >= 0 && at < to; at = view.indexOf(u'\n', from)) {
            line += view.mid(from, at - from);
            result.append(std::exchange(line, QString()));
            from = at + 1;
        }
        line += view.mid(from, to - from);
    };
    qsizetype kept = 0; // start of the text not yet kept
    SqlLexer lexer(view);
    SqlToken token;
    while (lexer.next(token)) {
        if (token.kind == SqlTokenKind::LineComment || token.kind == SqlTokenKind::BlockComment) {
            keep(kept, token.start);
            kept = token.end();
            for (qsizetype breaks = view.mid(token.start, token.length).count(u'\n'); breaks > 0; --breaks)
                result.append(std::exchange(line, QString()));
        } else if (cutAtSemicolon && token.kind == SqlTokenKind::Operator && view[token.start] == u';') {
            keep(kept, token.start);
            kept = -1;
            break;
        }
    }
    if (kept >= 0)
        keep(kept, view.size());
    result.append(line);
    lines = std::move(result);
}

// ---------------------------------------------------------------------------------------------
// ParseSQLStatement

namespace {

enum class Clause {
    None,
    SelectList,
    SetList,
    InsertColumns,
    ValuesList,
    TableList,
    Where,
    GroupBy,
    Having,
    OrderBy
};

enum class Word {
    Other,
    From,
    Left,
    Right,
    Inner,
    Outer,
    Join,
    On,
    Where,
    Group,
    Order,
    Having,
    Set,
    Into,
    Values,
    As,
    Select,
    By,
    Union,
    For,
    Insert,
    Update,
    Delete
};

struct WordEntry
{
    const char* text;
    Word word;
};

constexpr WordEntry kWords[] = {
    {"FROM", Word::From},     {"LEFT", Word::Left},     {"RIGHT", Word::Right},   {"INNER", Word::Inner},
    {"OUTER", Word::Outer},   {"JOIN", Word::Join},     {"ON", Word::On},         {"WHERE", Word::Where},
    {"GROUP", Word::Group},   {"ORDER", Word::Order},   {"HAVING", Word::Having}, {"SET", Word::Set},
    {"INTO", Word::Into},     {"VALUES", Word::Values}, {"AS", Word::As},         {"SELECT", Word::Select},
    {"BY", Word::By},         {"UNION", Word::Union},   {"FOR", Word::For},       {"INSERT", Word::Insert},
    {"UPDATE", Word::Update}, {"DELETE", Word::Delete},
};

// The keyword that the scanner acts on, compared without regard to case.
constexpr KeywordIndex kWordIndex(kWords);

Word wordOf(QStringView word)
{
    const WordEntry* entry = kWordIndex.find(word);
    return entry ? entry->word : Word::Other;
}

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' ||
           u == u'#' || u == u'$';
}

bool isOperatorChar(QChar c)
{
    return c == u'!' || c == u'<' || c == u'=' || c == u'>';
}

bool startsWithNoCase(QStringView text, qsizetype at, QLatin1StringView word)
{
    if (at + word.size() > text.size())
        return false;
    return text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The lexer's token at a position of the text, for a scan that only moves forward.
class TokenCursor
{
public:
    explicit TokenCursor(QStringView text)
        : m_lexer(text)
    {
        m_valid = m_lexer.next(m_token);
    }

    // The token that covers position p; past the end, an empty whitespace token.
    const SqlToken& at(qsizetype p)
    {
        while (m_valid && m_token.end() <= p)
            m_valid = m_lexer.next(m_token);
        if (!m_valid)
            m_token = SqlToken{SqlTokenKind::Whitespace, false, p, 0};
        return m_token;
    }

private:
    SqlLexer m_lexer;
    SqlToken m_token;
    bool m_valid = false;
};

// One scan of one statement; a tolerant scan that meets an inner statement stops there and
// reports where, so that the caller scans the rest as a statement of its own.
class StatementScanner
{
public:
    StatementScanner(QStringView text, TqzParseList& selectItems, TqzParseList& tables,
                     TqzParseList& orderItems, QStringList& whereWords, QStringList& groupItems,
                     QStringList& havingWords, const QString& errorMessage, QString& viewName,
                     bool inner = false)
        : m_text(text)
        , m_selectItems(selectItems)
        , m_tables(tables)
        , m_orderItems(orderItems)
        , m_whereWords(whereWords)
        , m_groupItems(groupItems)
        , m_havingWords(havingWords)
        , m_errorMessage(errorMessage)
        , m_viewName(viewName)
        , m_tolerant(errorMessage.isEmpty())
        , m_innerScan(inner)
        , m_tokens(text)
    {
    }

    TqzSQLType run();
    // Where the scan goes on (tolerant mode): an inner statement begins there, or the text
    // behind a subquery's closing parenthesis; -1 when the text is done.
    qsizetype nestedAt() const { return m_nestedAt; }

private:
    [[noreturn]] void raise() const { throw ESQLParseError(m_errorMessage); }

    QString text(qsizetype from, qsizetype to) const // [from, to), trimmed
    {
        if (to <= from)
            return QString();
        while (from < to && isSpaceChar(m_text[from]))
            ++from;
        while (to > from && isSpaceChar(m_text[to - 1]))
            --to;
        return m_text.mid(from, to - from).toString();
    }

    void addPair(TqzParseList& list, qsizetype nameFrom, qsizetype nameTo, qsizetype aliasFrom,
                 qsizetype aliasTo);
    static void addWord(QStringList& list, const QString& word)
    {
        if (!word.isEmpty())
            list.append(word);
    }
    void addClauseWord(qsizetype from, qsizetype to);
    void flushAtComma(qsizetype p);
    void flushAtClauseWord(qsizetype p, bool atEnd);
    bool detectKind();
    // Returns the position the scan goes on with, or -1 when the scan ends.
    qsizetype wordStep(qsizetype p);
    qsizetype skipBlanks(qsizetype p);
    bool blankAt(qsizetype p);
    bool innerStatementAt(qsizetype p);
    void quotedText(const SqlToken& token);

    QStringView m_text;
    TqzParseList& m_selectItems;
    TqzParseList& m_tables;
    TqzParseList& m_orderItems;
    QStringList& m_whereWords;
    QStringList& m_groupItems;
    QStringList& m_havingWords;
    const QString& m_errorMessage;
    QString& m_viewName;
    const bool m_tolerant;
    const bool m_innerScan; // within a statement's parentheses: a ")" of its own may close them
    TokenCursor m_tokens;

    TqzSQLType m_kind = sqltNone;
    Clause m_clause = Clause::None;
    qsizetype m_p = 0;
    qsizetype m_i = 0; // item start
    qsizetype m_w = 0; // word start
    qsizetype m_e = 0; // first equals sign of a SET item
    int m_depth = 0;
    bool m_openQuote = false;
    bool m_leftRight = false;
    bool m_inner = false;
    bool m_outer = false;
    bool m_join = false;
    QStringList m_values;
    int m_firstSelectItem = 0;
    qsizetype m_nestedAt = -1;
};

void StatementScanner::addPair(TqzParseList& list, qsizetype nameFrom, qsizetype nameTo, qsizetype aliasFrom,
                               qsizetype aliasTo)
{
    QString name = text(nameFrom, nameTo);
    QString alias = text(aliasFrom, aliasTo);
    if (m_clause == Clause::TableList && alias.isEmpty()) {
        // A blank inside a quoted name belongs to the name.
        qsizetype blank = -1;
        bool quoted = false;
        for (qsizetype i = 0; i < name.size() && blank < 0; ++i) {
            if (name.at(i) == u'"')
                quoted = !quoted;
            else if (name.at(i) == u' ' && !quoted)
                blank = i;
        }
        if (blank >= 0) {
            alias = name.mid(blank + 1);
            trimInPlace(alias);
            name.truncate(blank);
        }
    }
    if (name.isEmpty() && alias.isEmpty())
        return;
    if (name.isEmpty())
        list.Add(alias, QString());
    else
        list.Add(name, alias);
}

void StatementScanner::addClauseWord(qsizetype from, qsizetype to)
{
    if (m_clause == Clause::Where)
        addWord(m_whereWords, text(from, to));
    else if (m_clause == Clause::Having)
        addWord(m_havingWords, text(from, to));
}

void StatementScanner::flushAtComma(qsizetype p)
{
    switch (m_clause) {
    case Clause::None:
        break;
    case Clause::SelectList:
        addPair(m_selectItems, m_i, m_w, m_w, p);
        break;
    case Clause::SetList:
        addPair(m_selectItems, m_i, m_e, m_e + 1, p);
        break;
    case Clause::InsertColumns:
        addPair(m_selectItems, m_i, p, p, p);
        break;
    case Clause::ValuesList:
        addWord(m_values, text(m_i, p));
        break;
    case Clause::TableList:
        addPair(m_tables, m_i, m_w, m_w, p);
        break;
    case Clause::Where:
    case Clause::Having:
        raise();
    case Clause::GroupBy:
        addWord(m_groupItems, text(m_i, p));
        break;
    case Clause::OrderBy:
        addPair(m_orderItems, m_i, m_w, m_w, p);
        break;
    }
}

void StatementScanner::flushAtClauseWord(qsizetype p, bool atEnd)
{
    switch (m_clause) {
    case Clause::None:
    case Clause::InsertColumns:
    case Clause::ValuesList:
        break;
    case Clause::SelectList:
        if (!atEnd)
            raise(); // a clause word before any FROM
        addPair(m_selectItems, m_i, m_w, m_w, p);
        break;
    case Clause::SetList:
        addPair(m_selectItems, m_i, m_e, m_e + 1, p);
        break;
    case Clause::TableList:
        addPair(m_tables, m_i, m_w, m_w, p);
        break;
    case Clause::Where:
        addWord(m_whereWords, text(m_w, p));
        break;
    case Clause::GroupBy:
        addWord(m_groupItems, text(m_i, p));
        break;
    case Clause::Having:
        addWord(m_havingWords, text(m_w, p));
        break;
    case Clause::OrderBy:
        addPair(m_orderItems, m_i, m_w, m_w, p);
        break;
    }
}

bool StatementScanner::detectKind()
{
    const qsizetype n = m_text.size();
    for (qsizetype p = 0; p < n; ++p) {
        const SqlToken& token = m_tokens.at(p);
        if (token.isComment() || token.kind == SqlTokenKind::String ||
            token.kind == SqlTokenKind::QuotedIdentifier) {
            p = token.end() - 1; // a statement word inside quotes or a comment does not count
            continue;
        }
        const char16_t first = m_text[p].unicode() | 0x20; // ASCII letters in lower case
        if (first != u's' && first != u'i' && first != u'u' && first != u'd' && first != u'c')
            continue;
        if (startsWithNoCase(m_text, p, QLatin1StringView("SELECT"))) {
            m_kind = sqltSelect;
            m_clause = Clause::SelectList;
        } else if (startsWithNoCase(m_text, p, QLatin1StringView("INSERT"))) {
            m_kind = sqltInsert;
            m_clause = Clause::TableList;
        } else if (startsWithNoCase(m_text, p, QLatin1StringView("UPDATE"))) {
            m_kind = sqltUpdate;
            m_clause = Clause::TableList;
        } else if (startsWithNoCase(m_text, p, QLatin1StringView("DELETE"))) {
            m_kind = sqltDelete;
            m_clause = Clause::TableList;
        } else if (startsWithNoCase(m_text, p, QLatin1StringView("CREATE VIEW"))) {
            m_kind = sqltCreateView;
            m_clause = Clause::TableList;
            m_p = p + 11;
            return true;
        } else {
            continue;
        }
        m_p = p + 6;
        return true;
    }
    return false;
}

qsizetype StatementScanner::wordStep(qsizetype p)
{
    const qsizetype n = m_text.size();
    if (m_clause == Clause::Where || m_clause == Clause::Having) {
        addClauseWord(m_w, p);
        m_w = p;
    }
    p = skipBlanks(p);
    if (p >= n)
        return -1;
    // Blanks before a comma end no word: the item's alias is still the word before them
    // (formatted text puts its commas at the start of the next line).
    if (m_text[p] == u',' && m_clause != Clause::Where && m_clause != Clause::Having)
        return p;

    qsizetype end = p;
    while (end < n && isWordChar(m_text[end]))
        ++end;
    const Word w = wordOf(m_text.mid(p, end - p));
    const qsizetype length = end - p;
    const auto skip = [this, p](qsizetype k) {
        m_i = m_e = m_w = p + k + 1;
        return p + k;
    };
    const auto wholeItemIfNoWord = [this, p] {
        if (m_i == m_w)
            m_w = p;
    };

    if ((w == Word::From)) {
        wholeItemIfNoWord();
        if (m_clause == Clause::SelectList)
            addPair(m_selectItems, m_i, m_w, m_w, p);
        m_clause = Clause::TableList;
        return skip(4);
    }
    if (((w == Word::Left) || (w == Word::Right)) && m_clause == Clause::TableList) {
        addPair(m_tables, m_i, m_w, m_w, p);
        m_leftRight = true;
        return skip(length);
    }
    if (((w == Word::Inner) || (w == Word::Outer)) && m_clause == Clause::TableList) {
        if (!m_leftRight)
            addPair(m_tables, m_i, m_w, m_w, p);
        ((w == Word::Inner) ? m_inner : m_outer) = true;
        return skip(5);
    }
    if ((w == Word::Join) && m_clause == Clause::TableList) {
        if (!m_leftRight && !m_inner && !m_outer)
            addPair(m_tables, m_i, m_w, m_w, p);
        m_join = true;
        return skip(4);
    }
    if ((w == Word::On) && m_clause == Clause::TableList && m_join) {
        addPair(m_tables, m_i, m_w, m_w, p);
        m_clause = Clause::Where;
        m_leftRight = m_inner = m_outer = m_join = false;
        return skip(2);
    }
    if ((w == Word::Where) || (w == Word::Group) || (w == Word::Order)) {
        wholeItemIfNoWord();
        flushAtClauseWord(p, false);
        const char16_t first = m_text[p].toUpper().unicode();
        m_clause = first == u'W' ? Clause::Where : first == u'G' ? Clause::GroupBy : Clause::OrderBy;
        return skip(5);
    }
    if ((w == Word::Having)) {
        wholeItemIfNoWord();
        if (m_clause == Clause::OrderBy)
            raise();
        flushAtClauseWord(p, false);
        m_clause = Clause::Having;
        return skip(6);
    }
    if ((w == Word::Set) && m_kind == sqltUpdate) {
        wholeItemIfNoWord();
        if (m_clause == Clause::TableList)
            addPair(m_tables, m_i, m_w, m_w, p);
        m_clause = Clause::SetList;
        return skip(3);
    }
    if ((w == Word::Into))
        return skip(4);
    if (m_text[p] == u'(' && m_kind == sqltInsert && m_clause == Clause::TableList) {
        addPair(m_tables, m_i, m_w, m_w, p);
        m_clause = Clause::InsertColumns;
        m_i = m_e = p + 1;
        return p;
    }
    if ((w == Word::Values) && m_kind == sqltInsert) {
        if (m_clause == Clause::TableList)
            addPair(m_tables, m_i, m_w, m_w, p);
        m_clause = Clause::ValuesList;
        return skip(6);
    }
    if ((w == Word::As) && m_kind == sqltCreateView) {
        wholeItemIfNoWord();
        if (m_clause == Clause::TableList && p - 1 > m_w)
            m_viewName = m_text.mid(m_w, p - 1 - m_w).toString();
        return skip(2);
    }
    if ((w == Word::Select) && m_kind == sqltCreateView && !m_viewName.isEmpty()) {
        m_clause = Clause::SelectList;
        return skip(6);
    }
    if ((w == Word::By))
        return skip(2);
    if ((w == Word::Union) || (w == Word::For))
        raise();
    if ((w == Word::Select) || (w == Word::Insert) || (w == Word::Update) || (w == Word::Delete)) {
        if (m_tolerant) {
            m_nestedAt = p;
            return -1;
        }
        return p;
    }
    // A line holding only "/" ends the statement.
    if (m_text[p] == u'/' && p > 0 && (m_text[p - 1] == u'\n' || m_text[p - 1] == u' ') &&
        (p + 1 == n || m_text[p + 1] == u'\r' || m_text[p + 1] == u'\n' || m_text[p + 1] == u' ')) {
        return m_tolerant ? p : -1;
    }
    m_w = p;
    return p;
}

qsizetype StatementScanner::skipBlanks(qsizetype p)
{
    const qsizetype n = m_text.size();
    while (p < n) {
        if (isSpaceChar(m_text[p])) {
            ++p;
            continue;
        }
        const SqlToken& token = m_tokens.at(p);
        if (token.start != p || !token.isComment())
            break;
        p = token.end();
    }
    return p;
}

// A blank, or a comment, which separates words like one.
bool StatementScanner::blankAt(qsizetype p)
{
    if (isSpaceChar(m_text[p]))
        return true;
    const SqlToken& token = m_tokens.at(p);
    return token.start == p && token.isComment();
}

// Tolerant mode: an inner statement that begins at the next word ends this scan there.
bool StatementScanner::innerStatementAt(qsizetype p)
{
    const qsizetype n = m_text.size();
    p = skipBlanks(p);
    qsizetype end = p;
    while (end < n && isWordChar(m_text[end]))
        ++end;
    const Word w = wordOf(m_text.mid(p, end - p));
    if (w != Word::Select && w != Word::Insert && w != Word::Update && w != Word::Delete)
        return false;
    m_nestedAt = p;
    return true;
}

// A literal or quoted name is one word of WHERE or HAVING (at depth 0).
void StatementScanner::quotedText(const SqlToken& token)
{
    if (m_depth == 0) {
        addClauseWord(m_w, token.start);
        m_w = token.start;
    }
    if (token.unterminated) {
        m_openQuote = true;
        return;
    }
    if (m_depth == 0) {
        addClauseWord(m_w, token.end());
        m_w = token.end();
    }
}

TqzSQLType StatementScanner::run()
{
    if (!detectKind())
        return sqltNone;
    m_firstSelectItem = m_selectItems.Count();

    const qsizetype n = m_text.size();
    qsizetype p = m_p;
    m_i = m_w = m_e = p;
    while (p < n) {
        const SqlToken& token = m_tokens.at(p);
        if (token.start == p &&
            (token.kind == SqlTokenKind::String || (token.kind == SqlTokenKind::QuotedIdentifier &&
                                                    !(m_kind == sqltCreateView && m_viewName.isEmpty())))) {
            quotedText(token);
            p = token.end();
            continue;
        }
        const QChar c = m_text[p];
        const char16_t u = c.unicode();
        if (u == u'"') {
            // a double quote of the view name counts as text
        } else if (u == u'(') {
            if (m_depth == 0) {
                if (m_kind == sqltInsert && m_clause == Clause::TableList) {
                    if (m_i == m_w)
                        m_w = p;
                    addPair(m_tables, m_i, m_w, m_w, p);
                    m_clause = Clause::InsertColumns;
                    m_i = m_e = p + 1;
                } else if (m_clause == Clause::ValuesList) {
                    m_values.clear();
                    m_i = m_e = p + 1;
                } else if (m_clause == Clause::Where || m_clause == Clause::Having) {
                    addClauseWord(m_w, p);
                }
                m_w = p;
            }
            ++m_depth;
            if (m_tolerant && innerStatementAt(p + 1)) {
                p = m_nestedAt;
                break;
            }
        } else if (u == u')') {
            if (--m_depth < 0) {
                if (!m_innerScan)
                    raise();
                // The parenthesis closes the subquery this scan began in: its items are complete
                // here, and the text behind it is scanned on.
                m_depth = 0;
                m_nestedAt = p + 1;
                break;
            }
            if (m_depth == 0) {
                if (m_clause == Clause::Where || m_clause == Clause::Having) {
                    addClauseWord(m_w, p + 1);
                } else if (m_clause == Clause::InsertColumns) {
                    addPair(m_selectItems, m_i, p, p, p);
                    m_clause = Clause::ValuesList;
                    m_i = p + 1;
                }
                if (m_clause == Clause::ValuesList) {
                    addWord(m_values, text(m_i, p));
                    m_i = p + 1;
                }
                m_w = p + 1;
            }
        } else if (u == u',') {
            // Commas inside parentheses separate arguments, not items, in both modes.
            if (m_depth == 0 ||
                (m_depth == 1 && (m_clause == Clause::InsertColumns || m_clause == Clause::ValuesList))) {
                if (m_i == m_w)
                    m_w = p;
                flushAtComma(p);
                m_i = m_e = m_w = p + 1;
            }
        } else if (isOperatorChar(c)) {
            if (m_depth == 0) {
                if (m_clause == Clause::Where) {
                    addClauseWord(m_w, p);
                    qsizetype end = p;
                    while (end < n && isOperatorChar(m_text[end]))
                        ++end;
                    addClauseWord(p, end);
                    m_w = end;
                    p = end;
                    continue;
                }
                if (u == u'=' && m_e == m_i)
                    m_e = p;
            }
        } else if (blankAt(p)) {
            if (m_depth == 0) {
                const qsizetype next = wordStep(p);
                if (next < 0) {
                    if (m_nestedAt >= 0)
                        p = m_nestedAt;
                    else {
                        // at the end of the text, or at a line holding only "/"
                        p = skipBlanks(p);
                    }
                    break;
                }
                p = next;
                continue;
            }
            // Inside parentheses a tolerant scan only looks for an inner statement.
            if (m_tolerant && innerStatementAt(p)) {
                p = m_nestedAt;
                break;
            }
            if (token.start == p && token.isComment()) {
                p = token.end();
                continue;
            }
        }
        ++p;
    }

    if (!text(m_i, p).isEmpty()) {
        if (m_i == m_w)
            m_w = p;
        flushAtClauseWord(p, true);
    }
    if (m_openQuote)
        raise();
    if (m_depth > 0 && !m_tolerant)
        raise();
    if (m_kind == sqltInsert) {
        const int columns = m_selectItems.Count() - m_firstSelectItem;
        if (columns > 0) {
            if (columns != m_values.size())
                raise();
            for (int i = 0; i < columns; ++i)
                m_selectItems.SetAlias(m_firstSelectItem + i, m_values.at(i));
        } else {
            for (const QString& value : std::as_const(m_values))
                m_selectItems.Add(QString(), value);
        }
    }
    return m_kind;
}

} // namespace

TqzSQLType ParseSQLStatement(const QString& sqlText, TqzParseList& selectItems, TqzParseList& tables,
                             TqzParseList& orderItems, QStringList& whereWords, QStringList& groupItems,
                             QStringList& havingWords, const QString& errorMessage, QString& viewName)
{
    viewName.clear();
    QStringView rest(sqlText);
    StatementScanner first(rest, selectItems, tables, orderItems, whereWords, groupItems, havingWords,
                           errorMessage, viewName);
    const TqzSQLType kind = first.run();
    qsizetype nested = first.nestedAt();
    // Inner statements met in tolerant mode are parsed on into the same lists, one after the
    // other rather than recursively, so a long script costs one pass.
    while (nested >= 0) {
        rest = rest.mid(nested);
        viewName.clear();
        StatementScanner inner(rest, selectItems, tables, orderItems, whereWords, groupItems, havingWords,
                               errorMessage, viewName, true);
        inner.run();
        nested = inner.nestedAt();
    }
    return kind;
}
