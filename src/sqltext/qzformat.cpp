#include "sqltext/qzformat.h"

#include "sqltext/keywordtable.h"
#include "sqltext/qzreserve.h"

#include <QStringView>

#include <algorithm>
#include <utility>

namespace {

enum class Kind { None, Select, Insert, Update, Delete };

enum class Clause {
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

enum class Kw {
    Other,
    Select,
    From,
    Where,
    And,
    Or,
    Group,
    Order,
    By,
    Having,
    Left,
    Right,
    Inner,
    Outer,
    Join,
    On,
    Insert,
    Into,
    Values,
    Update,
    Set,
    Delete,
    Union,
    For,
    Create,
    Declare,
    Begin,
    Is,
    Exception,
    End,
    If,
    Loop,
    Else,
    Elsif,
    Then,
    While,
    Cursor,
    When,
    Between
};

struct KeywordEntry
{
    const char* text;
    Kw kw;
};

constexpr KeywordEntry kKeywords[] = {
    {"SELECT", Kw::Select},   {"FROM", Kw::From},       {"WHERE", Kw::Where},   {"AND", Kw::And},
    {"OR", Kw::Or},           {"GROUP", Kw::Group},     {"ORDER", Kw::Order},   {"BY", Kw::By},
    {"HAVING", Kw::Having},   {"LEFT", Kw::Left},       {"RIGHT", Kw::Right},   {"INNER", Kw::Inner},
    {"OUTER", Kw::Outer},     {"JOIN", Kw::Join},       {"ON", Kw::On},         {"INSERT", Kw::Insert},
    {"INTO", Kw::Into},       {"VALUES", Kw::Values},   {"UPDATE", Kw::Update}, {"SET", Kw::Set},
    {"DELETE", Kw::Delete},   {"UNION", Kw::Union},     {"FOR", Kw::For},       {"CREATE", Kw::Create},
    {"DECLARE", Kw::Declare}, {"BEGIN", Kw::Begin},     {"IS", Kw::Is},         {"EXCEPTION", Kw::Exception},
    {"END", Kw::End},         {"IF", Kw::If},           {"LOOP", Kw::Loop},     {"ELSE", Kw::Else},
    {"ELSIF", Kw::Elsif},     {"THEN", Kw::Then},       {"WHILE", Kw::While},   {"CURSOR", Kw::Cursor},
    {"WHEN", Kw::When},       {"BETWEEN", Kw::Between},
};

Kw keywordOf(QStringView word)
{
    const KeywordEntry* entry = FindKeyword(word, kKeywords);
    return entry ? entry->kw : Kw::Other;
}

void addBlanks(QString& text, int count)
{
    if (count > 0)
        text.resize(text.size() + count, u' ');
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

bool isWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isSeparatorChar(char16_t c)
{
    switch (c) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case u'"':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u',':
    case u'-':
    case u'/':
    case u';':
    case u'<':
    case u'=':
    case u'>':
        return true;
    default:
        return false;
    }
}

// Two-character operators that are written together however the text around them is spaced.
bool isOperatorPair(char16_t first, char16_t second)
{
    if (second == u'=')
        return first == u'!' || first == u'^' || first == u'<' || first == u'>' || first == u':';
    return (first == u'<' && second == u'>') || (first == u'=' && second == u'>');
}

class Formatter
{
public:
    Formatter(const QString& text, const TqzFormatOption& options)
        : m_src(text)
        , m_opt(options)
    {
        m_src.detach(); // the scan blanks a semicolon now and then; views into it must stay valid
        m_n = m_src.size();
        m_out.reserve(m_n + m_n / 2 + 64);
    }

    QString run();

private:
    enum class Trailing { None, Line, Block };

    char16_t at(qsizetype i) const { return i >= 0 && i < m_n ? m_src[i].unicode() : 0; }
    bool separatorAt(qsizetype i) const;
    bool commentStartsAt(qsizetype i) const;
    qsizetype commentEnd(qsizetype i) const;
    bool loneSlashAt(qsizetype i) const;
    bool sourceLineEndsAt(qsizetype i) const;
    QStringView nextToken(qsizetype from) const;
    bool nextIsClauseWord();
    bool nextIsComma() const;
    bool commentStartsNextLine() const;

    // output
    void ensureBroken();
    void newline();
    void append(QStringView text);
    void append(QChar c);
    void appendBlanks(int count);
    void writeIndent();
    void writeIndentIfNeeded();
    void breakAndPrefix();
    void appendCased(QString& target, QStringView word, int trans) const;
    void appendWord(QString& target, QStringView word) const;
    void appendReserved(QStringView word) { appendCased(m_out, word, m_opt.ReserveTrans); }
    void appendCell(QStringView keyword);
    void flushPending();
    int prefix() const;
    bool outEndsWith(QChar c) const { return !m_out.isEmpty() && m_out.back() == c; }

    // copying
    void copyQuoted(QString* pending = nullptr);
    void copyComment();
    void appendComment(QStringView comment);
    Trailing copyTrailingComment();
    void afterLineComment();
    void commentInsteadOfSeparator();

    // steps
    void handle(QStringView word);
    bool blockKeyword(Kw kw, QStringView word);
    bool statementKeyword(Kw kw, QStringView word);
    void caseBreak(Kw kw);
    void listItem(QStringView word);
    void setItem(QStringView word);
    void conditionItem(QStringView word, Kw kw);
    void listSeparator(bool alwaysInline);
    void addSeparatorToPending(bool conditionRules, QStringView word);
    void appendItemSeparator(QStringView word, bool conditionRules);
    bool endStatement();
    void noneWord(QStringView word);
    void noneSeparator();
    void keywordNewLine(Kw kw);
    void newClauseLine();
    void lowerLevel() { m_level = std::max(0, m_level - m_opt.Indent); }

    QString m_src;
    const TqzFormatOption m_opt;
    qsizetype m_n = 0;

    mutable qsizetype m_tokenQueried = -1; // the last look-ahead: from there
    mutable qsizetype m_tokenStart = -2;   // ... the next word stands here
    mutable qsizetype m_tokenEnd = -2;

    qsizetype m_sep = 0;    // position of the separator being handled
    qsizetype m_resume = 0; // where the scan goes on after it
    char16_t m_sepChar = 0;

    QString m_out;
    QString m_pending;

    Kind m_kind = Kind::None;
    Clause m_clause = Clause::SelectList;
    int m_level = 0;
    bool m_atLineStart = true;
    bool m_indentWritten = false;
    bool m_needBreak = false; // a line comment was written and the line has not ended yet
    bool m_inParen = false;
    bool m_listOpened = false;
    bool m_joinMark = false;
    bool m_between = false;
    bool m_byFollows = false;   // GROUP or ORDER was written with its BY
    bool m_byAllowed = false;   // ... and the word being handled comes right behind it
    bool m_intoFollows = false; // the same for INSERT and its INTO
    bool m_intoAllowed = false;

    bool m_firstBlock = true;
    bool m_declareOpen = false;
    bool m_exceptionSeen = false;
    bool m_firstWhen = true;
    bool m_forSeen = false;
    bool m_whileSeen = false;
    bool m_cursorSeen = false;
};

// ---------------------------------------------------------------------------------------------
// Looking at the source

bool Formatter::separatorAt(qsizetype i) const
{
    const char16_t c = m_src[i].unicode();
    if (isSeparatorChar(c))
        return true;
    // "!=", "^=" and ":=" are operators even though "!", "^" and ":" belong to words elsewhere.
    return (c == u'!' || c == u'^' || c == u':') && at(i + 1) == u'=';
}

bool Formatter::commentStartsAt(qsizetype i) const
{
    const char16_t c = at(i);
    if (c == u'-')
        return at(i + 1) == u'-';
    return c == u'/' && at(i + 1) == u'*' && at(i - 1) != u'*';
}

// One past the comment that starts at i: a line comment ends before its line break, a block
// comment after its "*/" (or at the end of the text).
qsizetype Formatter::commentEnd(qsizetype i) const
{
    if (at(i) == u'-') {
        qsizetype e = i + 2;
        while (e < m_n && m_src[e] != u'\r' && m_src[e] != u'\n')
            ++e;
        return e;
    }
    const qsizetype close = m_src.indexOf(QLatin1StringView("*/"), i + 2);
    return close < 0 ? m_n : close + 2;
}

bool Formatter::loneSlashAt(qsizetype i) const
{
    if (at(i) != u'/' || at(i - 1) != u'\n')
        return false;
    return i + 1 >= m_n || at(i + 1) == u'\r' || at(i + 1) == u'\n';
}

bool Formatter::sourceLineEndsAt(qsizetype i) const
{
    while (i < m_n && isBlank(m_src[i].unicode()))
        ++i;
    return i >= m_n || m_src[i] == u'\r' || m_src[i] == u'\n';
}

QStringView Formatter::nextToken(qsizetype from) const
{
    // Remembered, so that a long run of blanks does not look at the same word again and again.
    if (from >= m_tokenQueried && from <= m_tokenStart)
        return QStringView(m_src).mid(m_tokenStart, m_tokenEnd - m_tokenStart);
    m_tokenQueried = from;
    while (from < m_n && isWhite(m_src[from].unicode()))
        ++from;
    qsizetype end = from;
    while (end < m_n && !isWhite(m_src[end].unicode()))
        ++end;
    m_tokenStart = from;
    m_tokenEnd = end;
    return QStringView(m_src).mid(from, end - from);
}

// Also forgets a pending join keyword when the answer is yes, so that in LEFT OUTER JOIN the
// JOIN starts a clause line of its own.
bool Formatter::nextIsClauseWord()
{
    const QStringView token = nextToken(m_sep + 1);
    bool clause = false;
    switch (keywordOf(token)) {
    case Kw::Select:
    case Kw::From:
    case Kw::Where:
    case Kw::Group:
    case Kw::Order:
    case Kw::Having:
    case Kw::Right:
    case Kw::Left:
    case Kw::Inner:
    case Kw::Outer:
    case Kw::Join:
    case Kw::Insert:
    case Kw::Values:
    case Kw::Update:
    case Kw::Set:
    case Kw::Delete:
    case Kw::Union:
    case Kw::For:
        clause = true;
        break;
    case Kw::And:
    case Kw::Or:
        clause = m_opt.AndPos == 0 && m_opt.ItemReturn == 0;
        break;
    default:
        clause = m_clause == Clause::InsertColumns && token.startsWith(u'(');
        break;
    }
    if (clause)
        m_joinMark = false;
    return clause;
}

bool Formatter::nextIsComma() const
{
    return nextToken(m_sep + 1).startsWith(u',');
}

bool Formatter::commentStartsNextLine() const
{
    qsizetype i = m_sep + 1;
    while (i < m_n && isBlank(m_src[i].unicode()))
        ++i;
    return commentStartsAt(i);
}

// ---------------------------------------------------------------------------------------------
// Writing

void Formatter::ensureBroken()
{
    if (!m_needBreak)
        return;
    // Nothing may follow a line comment on its own line.
    m_needBreak = false;
    newline();
    appendBlanks(m_level + prefix());
    m_indentWritten = true;
}

void Formatter::newline()
{
    m_out += QLatin1StringView("\r\n");
    m_atLineStart = true;
    m_indentWritten = false;
    m_needBreak = false;
}

void Formatter::append(QStringView text)
{
    if (text.isEmpty())
        return;
    ensureBroken();
    m_out += text;
    m_atLineStart = false;
}

void Formatter::append(QChar c)
{
    ensureBroken();
    m_out += c;
    m_atLineStart = false;
}

void Formatter::appendBlanks(int count)
{
    if (count > 0)
        m_out.resize(m_out.size() + count, u' ');
}

void Formatter::writeIndent()
{
    ensureBroken();
    appendBlanks(m_level);
    m_indentWritten = true;
}

void Formatter::writeIndentIfNeeded()
{
    if (m_atLineStart && !m_indentWritten)
        writeIndent();
}

void Formatter::breakAndPrefix()
{
    newline();
    appendBlanks(m_level + prefix());
    m_atLineStart = false;
}

void Formatter::appendCased(QString& target, QStringView word, int trans) const
{
    if (trans != 0 && trans != 1) {
        target += word;
        return;
    }
    const bool upper = trans == 0;
    const qsizetype start = target.size();
    target += word;
    QChar* data = target.data() + start;
    bool ascii = true;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 0x80) {
            ascii = false;
            break;
        }
        if (upper && c >= u'a' && c <= u'z')
            data[i] = QChar(static_cast<char16_t>(c - u'a' + u'A'));
        else if (!upper && c >= u'A' && c <= u'Z')
            data[i] = QChar(static_cast<char16_t>(c - u'A' + u'a'));
    }
    if (!ascii) {
        target.truncate(start);
        target += upper ? word.toString().toUpper() : word.toString().toLower();
    }
}

void Formatter::appendWord(QString& target, QStringView word) const
{
    appendCased(target, word, IsReservedWord(word) ? m_opt.ReserveTrans : m_opt.ItemTrans);
}

// The keyword padded to six characters (in front or behind), then one blank. GROUP BY, ORDER BY
// and INSERT INTO are written from their fixed texts.
void Formatter::appendCell(QStringView keyword)
{
    QString text;
    appendCased(text, keyword, m_opt.ReserveTrans);
    const int fill = std::max<int>(0, 6 - static_cast<int>(text.size()));
    ensureBroken();
    if (m_opt.ReservePos == 0) {
        if (m_clause == Clause::GroupBy || m_clause == Clause::OrderBy)
            appendBlanks(1);
        else
            appendBlanks(fill);
        m_out += text;
    } else {
        m_out += text;
        appendBlanks(fill);
    }
    m_out += u' ';
    m_atLineStart = false;
    m_indentWritten = false;
}

void Formatter::flushPending()
{
    if (m_pending.isEmpty())
        return;
    append(m_pending);
    m_pending.clear();
}

int Formatter::prefix() const
{
    const int comma = m_opt.CommaPos == 1 ? 1 : 0;
    switch (m_clause) {
    case Clause::SelectList:
    case Clause::SetList:
    case Clause::TableList:
        return 6 + comma;
    case Clause::Where:
    case Clause::Having:
        return 6 + ((m_opt.AndPos == 1 || m_opt.CommaPos == 1) ? 1 : 0);
    case Clause::InsertColumns:
    case Clause::ValuesList:
        return 7 + comma;
    case Clause::GroupBy:
    case Clause::OrderBy:
        return 8 + comma + (m_opt.ReservePos == 0 ? 1 : 0);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Quoted text and comments are copied exactly as they stand.

void Formatter::copyQuoted(QString* pending)
{
    const QChar quote = m_src[m_sep];
    qsizetype close = -1;
    const char16_t open = at(m_sep + 1);
    const qsizetype wordStart = [this] {
        qsizetype i = m_sep;
        while (i > 0 && !separatorAt(i - 1))
            --i;
        return i;
    }();
    const QStringView prefixWord = QStringView(m_src).mid(wordStart, m_sep - wordStart);
    const bool alternative = quote == u'\'' &&
                             (prefixWord.compare(u"q", Qt::CaseInsensitive) == 0 ||
                              prefixWord.compare(u"nq", Qt::CaseInsensitive) == 0) &&
                             open != 0 && !isWhite(open);
    if (alternative) {
        // q'[...]': the literal ends at the closing delimiter followed by a quote.
        char16_t closing = open;
        switch (open) {
        case u'[':
            closing = u']';
            break;
        case u'{':
            closing = u'}';
            break;
        case u'(':
            closing = u')';
            break;
        case u'<':
            closing = u'>';
            break;
        default:
            break;
        }
        for (qsizetype i = m_sep + 2; i + 1 < m_n; ++i) {
            if (m_src[i] == closing && m_src[i + 1] == u'\'') {
                close = i + 1;
                break;
            }
        }
    } else {
        close = m_src.indexOf(quote, m_sep + 1);
    }
    const qsizetype end = close < 0 ? m_n : close + 1;
    const QStringView body = QStringView(m_src).mid(m_sep + 1, end - m_sep - 1);
    if (pending)
        *pending += body;
    else
        append(body);
    m_resume = end;
}

// A comment keeps its text; only its line breaks become CR LF like every other one written.
void Formatter::appendComment(QStringView comment)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < comment.size(); ++i) {
        if (comment[i] != u'\n' || (i > 0 && comment[i - 1] == u'\r'))
            continue;
        append(comment.mid(from, i - from));
        m_out += u'\r';
        from = i;
    }
    append(comment.mid(from));
}

void Formatter::copyComment()
{
    const qsizetype end = commentEnd(m_sep);
    appendComment(QStringView(m_src).mid(m_sep, end - m_sep));
    m_resume = end;
}

// A comment that follows on the same line (after blanks) is copied behind what was just
// written; a line comment takes its line break with it.
Formatter::Trailing Formatter::copyTrailingComment()
{
    qsizetype i = m_sep;
    if (!commentStartsAt(m_sep)) {
        // Only a blank, a comma or a closing parenthesis may stand between (a quote or a line
        // break ends the search).
        if (m_sepChar != u' ' && m_sepChar != u',' && m_sepChar != u')')
            return Trailing::None;
        i = m_resume;
    }
    while (i < m_n && isBlank(m_src[i].unicode()))
        ++i;
    if (!commentStartsAt(i))
        return Trailing::None;
    if (!outEndsWith(u' ') && !m_atLineStart)
        append(u' ');
    const qsizetype end = commentEnd(i);
    appendComment(QStringView(m_src).mid(i, end - i));
    const bool block = m_src[i] == u'/';
    qsizetype next = end;
    if (!block) {
        if (at(next) == u'\r')
            ++next;
        if (at(next) == u'\n')
            ++next;
    }
    // The comment took the place of the separator: what is left of it is a blank, and
    // look-aheads start behind the comment.
    m_resume = next;
    m_sep = next - 1;
    m_sepChar = u' ';
    return block ? Trailing::Block : Trailing::Line;
}

// A comment where a separator follows a word: the pending text, a blank, the comment; a line
// comment also takes its line break, and the next line is begun as after any line comment.
void Formatter::commentInsteadOfSeparator()
{
    flushPending();
    if (!m_atLineStart && !outEndsWith(u' '))
        append(u' ');
    copyComment();
    if (m_src[m_sep] == u'-') {
        qsizetype next = m_resume;
        if (at(next) == u'\r')
            ++next;
        if (at(next) == u'\n')
            ++next;
        m_resume = next;
        m_sep = next - 1;
        afterLineComment();
    }
}

// The line after a line comment starts with the indentation and the continuation prefix,
// unless the next word starts a line of its own anyway or nothing follows.
void Formatter::afterLineComment()
{
    if (nextToken(m_sep + 1).isEmpty() || nextIsClauseWord() ||
        (m_opt.CommaPos == 0 && m_opt.ItemReturn == 0 && nextIsComma())) {
        m_needBreak = true;
        return;
    }
    newline();
    appendBlanks(m_level + (m_opt.CommaPos == 1 ? 0 : 1) + prefix());
    m_atLineStart = true;
    m_indentWritten = true;
}

// ---------------------------------------------------------------------------------------------
// The scan

QString Formatter::run()
{
    qsizetype wordStart = 0;
    qsizetype i = 0;
    while (i < m_n) {
        if (!separatorAt(i)) {
            ++i;
            continue;
        }
        m_sep = i;
        m_resume = i + 1;
        m_sepChar = m_src[i] == u'\t' ? u' ' : m_src[i].unicode();
        handle(QStringView(m_src).mid(wordStart, i - wordStart));
        i = std::max(m_resume, i + 1);
        wordStart = i;
    }
    if (wordStart < m_n) {
        // The last word goes through the same steps, as if a carriage return followed it.
        m_sep = m_n;
        m_resume = m_n;
        m_sepChar = u'\r';
        handle(QStringView(m_src).mid(wordStart, m_n - wordStart));
    }
    flushPending();
    return m_out;
}

void Formatter::handle(QStringView word)
{
    const Kw kw = word.isEmpty() ? Kw::Other : keywordOf(word);
    if (!word.isEmpty()) {
        m_byAllowed = std::exchange(m_byFollows, false);
        m_intoAllowed = std::exchange(m_intoFollows, false);
    }
    bool consumed = false;
    if (kw != Kw::Other) {
        if (m_kind == Kind::None)
            consumed = blockKeyword(kw, word);
        if (!consumed)
            consumed = statementKeyword(kw, word);
    }
    const QStringView rest = consumed ? QStringView() : word;

    if (m_kind == Kind::None) {
        noneWord(rest);
        noneSeparator();
        return;
    }
    if (!rest.isEmpty() && (kw == Kw::When || kw == Kw::Else || kw == Kw::End))
        caseBreak(kw);
    switch (m_clause) {
    case Clause::SetList:
        setItem(rest);
        break;
    case Clause::Where:
    case Clause::Having:
        conditionItem(rest, consumed ? Kw::Other : kw);
        break;
    default:
        listItem(rest);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Statement and clause keywords

void Formatter::keywordNewLine(Kw kw)
{
    if (kw == Kw::Select && m_out.isEmpty())
        return;
    if (!m_atLineStart)
        newline();
    if ((kw == Kw::Select || kw == Kw::Insert) && m_indentWritten)
        return;
    writeIndent();
}

void Formatter::newClauseLine()
{
    newline();
    writeIndent();
}

bool Formatter::statementKeyword(Kw kw, QStringView word)
{
    const bool select = m_kind == Kind::Select;
    switch (kw) {
    case Kw::Select:
        flushPending();
        m_kind = Kind::Select;
        m_clause = Clause::SelectList;
        keywordNewLine(kw);
        appendCell(word);
        m_inParen = false;
        return true;
    case Kw::From:
        if (!select && m_kind != Kind::Delete)
            return false;
        flushPending();
        m_clause = Clause::TableList;
        newClauseLine();
        appendCell(word);
        return true;
    case Kw::Where:
        flushPending();
        m_clause = Clause::Where;
        newClauseLine();
        appendCell(word);
        m_between = false;
        return true;
    case Kw::And:
        m_clause = Clause::Where;
        return false;
    case Kw::Or:
        if (select || m_kind == Kind::Update || m_kind == Kind::Delete)
            m_clause = Clause::Where;
        return false;
    case Kw::Group:
    case Kw::Order:
        // The cell carries the BY; without a BY behind (ORDER SIBLINGS BY) the word is left be.
        if (!select || keywordOf(nextToken(m_sep)) != Kw::By)
            return false;
        m_byFollows = true;
        flushPending();
        m_clause = kw == Kw::Group ? Clause::GroupBy : Clause::OrderBy;
        newClauseLine();
        appendCell(kw == Kw::Group ? u"GROUP BY" : u"ORDER BY");
        return true;
    case Kw::By:
        // Only the BY right behind GROUP or ORDER is part of the cell (not PARTITION BY).
        return (select || m_kind == Kind::Update) && m_byAllowed &&
               (m_clause == Clause::GroupBy || m_clause == Clause::OrderBy);
    case Kw::Having:
        if (!select)
            return false;
        flushPending();
        m_clause = Clause::Having;
        newClauseLine();
        appendCell(word);
        return true;
    case Kw::Left:
    case Kw::Right:
    case Kw::Inner:
    case Kw::Outer:
        if (!select)
            return false;
        flushPending();
        if (m_joinMark) {
            if (!outEndsWith(u' '))
                append(u' ');
            appendReserved(word);
        } else {
            newClauseLine();
            appendCell(word);
        }
        m_joinMark = true;
        return true;
    case Kw::Join:
        if (!select)
            return false;
        flushPending();
        if (m_joinMark) {
            if (!outEndsWith(u' '))
                append(u' ');
            appendReserved(word);
            append(u' ');
        } else {
            newClauseLine();
            appendCell(word);
        }
        m_joinMark = false;
        return true;
    case Kw::On:
        if (!m_joinMark)
            return false;
        flushPending();
        m_clause = Clause::Where;
        newClauseLine();
        appendCell(word);
        return true;
    case Kw::Insert:
        if (keywordOf(nextToken(m_sep)) != Kw::Into)
            return false;
        flushPending();
        m_kind = Kind::Insert;
        m_clause = Clause::InsertColumns;
        keywordNewLine(kw);
        appendCell(u"INSERT INTO");
        m_listOpened = false;
        m_intoFollows = true;
        return true;
    case Kw::Into:
        // Only the INTO of INSERT INTO, which the cell carries (not RETURNING ... INTO).
        return m_kind == Kind::Insert && m_intoAllowed;
    case Kw::Values:
        if (m_kind != Kind::Insert)
            return false;
        flushPending();
        m_clause = Clause::ValuesList;
        keywordNewLine(kw);
        appendCell(word);
        m_listOpened = false;
        return true;
    case Kw::Update: {
        QStringView out(m_out);
        while (!out.isEmpty() && isWhite(out.back().unicode()))
            out.chop(1);
        if (out.endsWith(u"FOR", Qt::CaseInsensitive))
            return false; // FOR UPDATE
        flushPending();
        m_kind = Kind::Update;
        m_clause = Clause::TableList;
        keywordNewLine(kw);
        appendCell(word);
        return true;
    }
    case Kw::Set:
        if (m_kind != Kind::Update)
            return false;
        flushPending();
        m_clause = Clause::SetList;
        keywordNewLine(kw);
        appendCell(word);
        m_pending.clear();
        return true;
    case Kw::Delete:
        flushPending();
        m_kind = Kind::Delete;
        m_clause = Clause::TableList;
        keywordNewLine(kw);
        appendCell(word);
        return true;
    case Kw::Union:
        m_kind = Kind::Select;
        m_clause = Clause::SelectList;
        flushPending();
        newClauseLine();
        appendCell(word);
        return true;
    case Kw::For:
        if (!select && m_kind != Kind::Update)
            return false;
        flushPending();
        keywordNewLine(kw);
        appendCell(word);
        return true;
    default:
        return false;
    }
}

// WHEN, ELSE and END of a CASE inside a statement start a line of their own.
void Formatter::caseBreak(Kw kw)
{
    const int indent = kw == Kw::End ? 0 : m_opt.Indent;
    if (m_clause == Clause::SetList || m_clause == Clause::Where || m_clause == Clause::Having) {
        m_pending += QLatin1StringView("\r\n");
        addBlanks(m_pending, m_level + indent + (m_kind == Kind::Update ? 1 : 0) + prefix());
        return;
    }
    newline();
    appendBlanks(m_level + indent + 1 + prefix());
    m_atLineStart = false;
}

// ---------------------------------------------------------------------------------------------
// Items of the list clauses

void Formatter::listSeparator(bool alwaysInline)
{
    if (alwaysInline || m_opt.ItemReturn == 1) {
        append(u", ");
        return;
    }
    if (m_opt.CommaPos == 1) {
        append(u',');
        const Trailing trailing = copyTrailingComment();
        if (trailing == Trailing::Line)
            afterLineComment();
        else if (trailing == Trailing::Block || !commentStartsNextLine())
            breakAndPrefix();
        return;
    }
    breakAndPrefix();
    append(u',');
    if (copyTrailingComment() == Trailing::Line)
        afterLineComment();
}

bool Formatter::endStatement()
{
    if (m_sepChar == u';') {
        flushPending();
        append(u';');
        m_kind = Kind::None;
        m_atLineStart = false;
        m_indentWritten = false;
        m_cursorSeen = false;
        return true;
    }
    if (loneSlashAt(m_sep)) {
        flushPending();
        while (!m_out.isEmpty() && isWhite(m_out.back().unicode()))
            m_out.chop(1);
        newline();
        m_out += u'/';
        m_atLineStart = false;
        m_kind = Kind::None;
        return true;
    }
    return false;
}

void Formatter::listItem(QStringView word)
{
    const char16_t sep = m_sepChar;
    if (outEndsWith(u')') && (!word.isEmpty() || isWhite(sep)))
        append(u' ');
    if (!word.isEmpty()) {
        ensureBroken();
        appendWord(m_out, word);
        m_atLineStart = false;
    }
    if (endStatement())
        return;
    if (commentStartsAt(m_sep)) {
        commentInsteadOfSeparator();
        return;
    }
    const bool list = m_clause == Clause::InsertColumns || m_clause == Clause::ValuesList;
    switch (sep) {
    case u',':
        listSeparator(m_inParen && !(list && !m_listOpened));
        break;
    case u'(':
        if (m_clause == Clause::InsertColumns) {
            if (!m_atLineStart)
                newline();
            appendBlanks(m_level + 7);
        }
        append(u'(');
        break;
    case u')':
        append(u')');
        if (m_clause == Clause::InsertColumns) {
            const Trailing trailing = copyTrailingComment();
            if (trailing == Trailing::Line)
                m_needBreak = true;
            else if (!sourceLineEndsAt(m_resume))
                newline();
        }
        break;
    case u' ':
        if (!outEndsWith(u' ') && !outEndsWith(u',') &&
            ((!nextIsClauseWord() && !nextIsComma()) || m_inParen))
            append(u' ');
        break;
    case u'\n':
        if (commentStartsNextLine() && !m_atLineStart) {
            newline();
            appendBlanks(m_level + (m_opt.CommaPos == 1 ? 0 : 1) + prefix());
            m_atLineStart = true;
            m_indentWritten = true;
        } else if (!outEndsWith(u' ') && !outEndsWith(u',') && !nextIsComma() && !nextIsClauseWord()) {
            append(u' ');
        }
        break;
    case u'\r':
        break;
    case u'\'':
    case u'"':
        append(QChar(sep));
        copyQuoted();
        break;
    default:
        append(QChar(sep));
        break;
    }
    // parentheses marks
    if (sep == u'(') {
        if (list && !m_listOpened)
            m_listOpened = true;
        else
            m_inParen = true;
    } else if (sep == u')') {
        m_inParen = false;
    }
}

// ---------------------------------------------------------------------------------------------
// SET, WHERE and HAVING collect one assignment or condition before it is written.

void Formatter::addSeparatorToPending(bool conditionRules, QStringView word)
{
    const char16_t sep = m_sepChar;
    const QChar last = m_pending.isEmpty() ? QChar() : m_pending.back();
    bool blank = !m_pending.isEmpty() && last != u' ';
    if (sep == u'(' || sep == u')')
        blank = false;
    if (conditionRules && (last == u'(' || last == u'-' || last == u'/' || last == u'<' || last == u'>'))
        blank = false;
    // An operator is never split, and a quote that is attached to a word (n'..', q'[..]',
    // owner."Name") stays attached.
    if (word.isEmpty() && m_sep > 0 && isOperatorPair(at(m_sep - 1), sep))
        blank = false;
    if ((sep == u'\'' || sep == u'"') && !word.isEmpty())
        blank = false;
    if (blank)
        m_pending += u' ';
    m_pending += QChar(sep);
}

// The separator after a SET or condition item: kept in the pending item (a line break only when a
// comment starts the next line); a literal stays in the item, so what follows it is spaced as
// after a word.
void Formatter::appendItemSeparator(QStringView word, bool conditionRules)
{
    const char16_t sep = m_sepChar;
    switch (sep) {
    case u' ':
    case u'\r':
        break;
    case u'\n':
        if (commentStartsNextLine()) {
            m_pending += QLatin1StringView("\r\n");
            addBlanks(m_pending, m_level + (m_opt.CommaPos == 1 ? 0 : 1) + prefix());
        }
        break;
    case u'\'':
    case u'"':
        addSeparatorToPending(conditionRules, word);
        copyQuoted(&m_pending);
        break;
    default:
        addSeparatorToPending(conditionRules, word);
        break;
    }
    if (sep == u'(')
        m_inParen = true;
    else if (sep == u')')
        m_inParen = false;
}

void Formatter::setItem(QStringView word)
{
    if (!word.isEmpty()) {
        const QChar last = m_pending.isEmpty() ? QChar() : m_pending.back();
        if (!m_pending.isEmpty() && last != u' ' && last != u'(' && last != u'-' && last != u'/' &&
            last != u'<' && last != u'>')
            m_pending += u' ';
        appendWord(m_pending, word);
    }
    if (endStatement())
        return;
    if (commentStartsAt(m_sep)) {
        commentInsteadOfSeparator();
        return;
    }
    if (m_sepChar == u',') {
        flushPending();
        listSeparator(m_inParen);
        return;
    }
    appendItemSeparator(word, false);
}

void Formatter::conditionItem(QStringView word, Kw kw)
{
    if ((kw == Kw::And || kw == Kw::Or) && !(kw == Kw::And && m_between)) {
        flushPending();
        if (m_inParen) {
            if (!outEndsWith(u' '))
                append(u' ');
            appendReserved(word);
            append(u' ');
        } else if (m_opt.ItemReturn == 1) {
            append(u' ');
            appendReserved(word);
            append(u' ');
        } else if (m_opt.AndPos == 1) {
            append(u' ');
            appendReserved(word);
            const Trailing trailing = copyTrailingComment();
            if (trailing == Trailing::Line)
                afterLineComment();
            else if (trailing == Trailing::Block || !commentStartsNextLine())
                breakAndPrefix();
        } else {
            copyTrailingComment();
            newline();
            writeIndent();
            appendCell(word);
        }
        word = QStringView();
    } else if (kw == Kw::And) {
        m_between = false;
        if (!m_pending.isEmpty() && !m_pending.endsWith(u'(') && !m_pending.endsWith(u')') &&
            !m_pending.endsWith(u';') && !m_inParen)
            m_pending += u' ';
        appendWord(m_pending, word);
    } else if (kw == Kw::Between) {
        m_between = true;
        if (!m_pending.endsWith(u'('))
            m_pending += u' ';
        appendWord(m_pending, word);
    } else if (!word.isEmpty()) {
        if (!m_pending.isEmpty() && !m_pending.endsWith(u'(') && !m_pending.endsWith(u')') &&
            !m_pending.endsWith(u' '))
            m_pending += u' ';
        appendWord(m_pending, word);
    }
    if (endStatement())
        return;
    if (commentStartsAt(m_sep)) {
        commentInsteadOfSeparator();
        return;
    }
    appendItemSeparator(word, true);
}

// ---------------------------------------------------------------------------------------------
// PL/SQL blocks and any other text outside statements

bool Formatter::blockKeyword(Kw kw, QStringView word)
{
    switch (kw) {
    case Kw::Create:
        if (!m_atLineStart)
            newline();
        m_level = 0;
        m_firstBlock = true;
        m_firstWhen = true;
        m_exceptionSeen = m_forSeen = m_whileSeen = m_cursorSeen = false;
        m_declareOpen = false;
        return false;
    case Kw::Declare:
        if (!m_atLineStart)
            newline();
        if (!m_firstBlock) {
            writeIndentIfNeeded();
            m_level += m_opt.Indent;
        }
        appendReserved(word);
        m_atLineStart = false;
        if (!sourceLineEndsAt(m_sep))
            newline();
        m_declareOpen = true;
        return true;
    case Kw::Is:
        if (m_level != 0)
            return false;
        if (m_cursorSeen) {
            m_cursorSeen = false;
            writeIndentIfNeeded();
            return false;
        }
        [[fallthrough]];
    case Kw::Begin: {
        if (!m_atLineStart)
            newline();
        const bool firstBlock = m_firstBlock;
        if (firstBlock) {
            m_level = 0;
            if (kw == Kw::Begin)
                m_firstBlock = false;
        } else if (m_declareOpen) {
            lowerLevel();
        }
        if (!firstBlock)
            writeIndentIfNeeded();
        appendReserved(word);
        m_atLineStart = false;
        if (!sourceLineEndsAt(m_sep))
            newline();
        m_level += m_opt.Indent;
        m_declareOpen = false;
        return true;
    }
    case Kw::Exception:
        m_exceptionSeen = true;
        m_firstWhen = true;
        if (!m_atLineStart)
            newline();
        lowerLevel();
        writeIndentIfNeeded();
        appendReserved(word);
        m_atLineStart = false;
        if (!sourceLineEndsAt(m_sep))
            newline();
        m_level += m_opt.Indent;
        return true;
    case Kw::End: {
        if (!m_atLineStart)
            newline();
        lowerLevel();
        if (m_exceptionSeen && !m_firstWhen) {
            const Kw next = keywordOf(nextToken(m_sep));
            if (next != Kw::If && next != Kw::Loop)
                lowerLevel();
        }
        writeIndentIfNeeded();
        appendReserved(word);
        m_atLineStart = false;
        return true;
    }
    case Kw::If:
    case Kw::Loop: {
        QStringView out(m_out);
        while (!out.isEmpty() && isWhite(out.back().unicode()))
            out.chop(1);
        const bool afterEnd = out.endsWith(u"END", Qt::CaseInsensitive) &&
                              (out.size() == 3 || isWhite(out[out.size() - 4].unicode()) ||
                               isSeparatorChar(out[out.size() - 4].unicode()));
        if (afterEnd) {
            appendReserved(word);
            qsizetype i = m_sep;
            while (i < m_n && isBlank(m_src[i].unicode()))
                ++i;
            if (at(i) == u';') {
                append(u';');
                m_src[i] = u' ';
                m_tokenQueried = m_tokenStart = m_tokenEnd = -2; // the words behind changed
                if (i == m_sep)
                    m_sepChar = u' ';
            }
            if (!sourceLineEndsAt(m_sep))
                newline();
            return true;
        }
        if (kw == Kw::If || !(m_forSeen || m_whileSeen)) {
            if (!m_atLineStart)
                newline();
            writeIndentIfNeeded();
            if (kw == Kw::If)
                return false;
        }
        // LOOP of a FOR or WHILE, or a plain LOOP
        m_forSeen = m_whileSeen = false;
        writeIndentIfNeeded();
        m_level += m_opt.Indent;
        if (sourceLineEndsAt(m_sep))
            return false;
        appendReserved(word);
        newline();
        writeIndent();
        return true;
    }
    case Kw::Else:
    case Kw::Elsif:
        if (!m_atLineStart)
            newline();
        lowerLevel();
        writeIndentIfNeeded();
        appendReserved(word);
        m_atLineStart = false;
        if (kw == Kw::Else) {
            if (!sourceLineEndsAt(m_sep))
                newline();
            m_level += m_opt.Indent;
        }
        return true;
    case Kw::Then:
        writeIndentIfNeeded();
        appendReserved(word);
        m_atLineStart = false;
        m_level += m_opt.Indent;
        if (!sourceLineEndsAt(m_sep))
            newline();
        return true;
    case Kw::For:
        m_forSeen = true;
        return false;
    case Kw::While:
        m_whileSeen = true;
        return false;
    case Kw::Cursor:
        m_cursorSeen = true;
        return false;
    case Kw::When:
        if (m_exceptionSeen) {
            if (m_firstWhen)
                m_firstWhen = false;
            else
                lowerLevel();
        }
        return false;
    default:
        return false;
    }
}

void Formatter::noneWord(QStringView word)
{
    if (word.isEmpty())
        return;
    writeIndentIfNeeded();
    ensureBroken();
    appendWord(m_out, word);
    m_atLineStart = false;
}

void Formatter::noneSeparator()
{
    const char16_t sep = m_sepChar;
    if (commentStartsAt(m_sep)) {
        writeIndentIfNeeded();
        copyComment();
        return;
    }
    switch (sep) {
    case u'\r':
        if (at(m_sep + 1) != u'\n') {
            ensureBroken();
            m_out += u'\r'; // a carriage return of its own is kept
        }
        break;
    case u'\n':
        newline();
        break;
    case u' ':
        if (!m_atLineStart && !m_out.isEmpty())
            append(u' ');
        break;
    case u'\'':
    case u'"':
        writeIndentIfNeeded();
        append(QChar(sep));
        copyQuoted();
        break;
    default:
        if (!loneSlashAt(m_sep))
            writeIndentIfNeeded();
        append(QChar(sep));
        break;
    }
    if (sep == u'(') {
        if ((m_clause == Clause::InsertColumns || m_clause == Clause::ValuesList) && !m_listOpened)
            m_listOpened = true;
        else
            m_inParen = true;
    } else if (sep == u')') {
        m_inParen = false;
    }
}

} // namespace

QString FormatSQL(const QString& text, const TqzFormatOption& options)
{
    if (text.isEmpty())
        return QString();
    Formatter formatter(text, options);
    return formatter.run();
}
