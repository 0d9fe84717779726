#include "platform/db/sample/samplestatementshape.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesql.h"
#include "sqltext/lexer/sqllexer.h"

#include <charconv>
#include <cmath>

namespace sample {

namespace {

// Digits with a decimal point and an optional exponent: [0-9]*.[0-9]*([eE][+-]?[0-9]+)?
bool plainDecimal(QStringView text)
{
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i - from;
    };
    digits();
    if (i >= text.size() || text[i] != u'.')
        return false;
    ++i;
    digits();
    if (i == text.size())
        return true;
    if (text[i] != u'e' && text[i] != u'E')
        return false;
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    return digits() > 0 && i == text.size();
}

// A token of the text as the shape reads it: where it lies and what it is, without a copy of
// its text (a long literal is read once, when its value is taken).
struct Piece
{
    enum Kind : quint8 { Word, Quoted, String, Other, Number, Suffixed, Bind, Op };
    Kind kind = Other;
    qsizetype pos = 0;
    qsizetype end = 0;
};

bool shapeOperatorChar(QChar c)
{
    switch (c.unicode()) {
    case u'(':
    case u')':
    case u',':
    case u'.':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'=':
    case u'<':
    case u'>':
    case u'@':
        return true;
    default:
        return false;
    }
}

bool shapeKnownOperator(QStringView op)
{
    static const char* const twoChar[] = {"||", "!=", "^=", "<>", "<=", ">=", "=>", ":="};
    for (const char* known : twoChar)
        if (op == QLatin1String(known))
            return true;
    return false;
}

// The pieces of a text, or none where the engine's tokenizer refuses it (the text is then
// translated on its own, which gives the error): the same tokens, read without copies.
std::optional<std::vector<Piece>> piecesOf(QStringView sql)
{
    std::vector<Piece> pieces;
    pieces.reserve(32);
    SqlLexer lexer(sql);
    SqlToken t;
    while (lexer.next(t)) {
        const QStringView raw = sql.mid(t.start, t.length);
        switch (t.kind) {
        case SqlTokenKind::Whitespace:
        case SqlTokenKind::LineComment:
        case SqlTokenKind::BlockComment:
        case SqlTokenKind::Remark:
            break;
        case SqlTokenKind::Identifier:
            pieces.push_back({Piece::Word, t.start, t.end()});
            break;
        case SqlTokenKind::QuotedIdentifier:
            if (t.unterminated || raw.contains(QChar(u'\0')) || t.length == 2)
                return std::nullopt;
            pieces.push_back({Piece::Quoted, t.start, t.end()});
            break;
        case SqlTokenKind::String: {
            if (t.unterminated || raw.contains(QChar(u'\0')))
                return std::nullopt;
            const QStringView prefix = SqlStringPrefix(raw);
            const bool national = !prefix.isEmpty() && prefix.front().toLower() == u'n';
            pieces.push_back({national ? Piece::Other : Piece::String, t.start, t.end()});
            break;
        }
        case SqlTokenKind::Number: {
            // A BINARY_FLOAT or BINARY_DOUBLE suffix: not a lone literal.
            qsizetype digits = t.length;
            while (digits > 0 && raw[digits - 1].isLetter() && raw[digits - 1].toLower() != u'e')
                --digits;
            pieces.push_back({digits < t.length ? Piece::Suffixed : Piece::Number, t.start, t.end()});
            break;
        }
        case SqlTokenKind::Bind:
            pieces.push_back({Piece::Bind, t.start, t.end()});
            break;
        case SqlTokenKind::Operator:
            if ((t.length == 1 && shapeOperatorChar(raw.front())) || shapeKnownOperator(raw)) {
                pieces.push_back({Piece::Op, t.start, t.end()});
                break;
            }
            for (qsizetype i = 0; i < raw.size(); ++i) {
                if (!shapeOperatorChar(raw[i]))
                    return std::nullopt;
                pieces.push_back({Piece::Op, t.start + i, t.start + i + 1});
            }
            break;
        case SqlTokenKind::Substitution:
        case SqlTokenKind::Other:
            if (!raw.front().isSpace())
                return std::nullopt;
            break;
        }
    }
    return pieces;
}

// An unquoted name or operator that is `word` (upper case), as the engine's folded text.
bool pieceIs(QStringView sql, const Piece& p, QLatin1StringView word)
{
    if ((p.kind != Piece::Word && p.kind != Piece::Op) || p.end - p.pos != word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (sql[p.pos + i].toUpper() != QLatin1Char(word[i]))
            return false;
    return true;
}

bool opIs(QStringView sql, const Piece& p, char16_t c)
{
    return p.kind == Piece::Op && p.end - p.pos == 1 && sql[p.pos] == c;
}

// The literal of one value, when the value is a lone literal: its class and bound value. A
// string's value is bound in UTF-8, as SQLite keeps it; a plain '...' literal is encoded
// straight from the text, so that a long literal is held once beside the statement.
std::optional<std::pair<QChar, QVariant>> loneLiteral(QStringView sql, const Piece& p)
{
    const QStringView raw = sql.mid(p.pos, p.end - p.pos);
    if (p.kind == Piece::String) {
        if (raw.size() >= 2 && raw.front() == u'\'' && raw.back() == u'\'') {
            const QStringView inside = raw.mid(1, raw.size() - 2);
            if (!inside.contains(u'\'')) {
                // '' is NULL: a shape of its own.
                if (inside.isEmpty())
                    return std::nullopt;
                return std::pair{QChar(u'S'), QVariant(inside.toUtf8())};
            }
        }
        const QString value = SqlQuotedValue(raw);
        if (value.isEmpty())
            return std::nullopt;
        return std::pair{QChar(u'S'), QVariant(value.toUtf8())};
    }
    if (p.kind != Piece::Number)
        return std::nullopt;
    bool ok = false;
    const qint64 i = raw.toLongLong(&ok);
    if (ok)
        return std::pair{QChar(u'I'), QVariant(i)};
    // Whole numbers past 64 bits stay decimal text: each keeps a shape of its own.
    if (!plainDecimal(raw))
        return std::nullopt;
    // Plain ASCII by now: read as the C library reads it, without QString's locale handling.
    char ascii[64];
    if (raw.size() >= qsizetype(sizeof ascii))
        return std::nullopt;
    for (qsizetype k = 0; k < raw.size(); ++k)
        ascii[k] = static_cast<char>(raw[k].unicode());
    double d = 0;
    const auto read = std::from_chars(ascii, ascii + raw.size(), d);
    if (read.ec != std::errc() || read.ptr != ascii + raw.size() || !std::isfinite(d))
        return std::nullopt;
    return std::pair{QChar(u'D'), QVariant(d)};
}

// A made-up literal of a class, distinct per position and per round, and its SQLite text.
struct Probe
{
    QString oracle;
    QString sqlite;
};

Probe probe(QChar kind, int index, int round)
{
    if (kind == u'S') {
        const QString text = QStringLiteral("Q$SHAPE$%1$%2$").arg(round).arg(index);
        return {QLatin1Char('\'') + text + QLatin1Char('\''), QLatin1Char('\'') + text + QLatin1Char('\'')};
    }
    if (kind == u'I') {
        const QString text = QString::number(Q_INT64_C(918273645000000) + round * 100000 + index);
        return {text, text};
    }
    // Exact in binary, so its SQLite text is its Oracle text.
    const double value = 918273.78125 + round * 1000 + index;
    const QString text = QString::number(value, 'g', 17);
    return {text, text};
}

// The translation of the shape with round `round`'s probes in place of the literals, and its
// SQLite text with each probe made a parameter; none when a probe is not there exactly once.
std::shared_ptr<Translation>
probed(const QString& sql, const StatementShape& shape, int round,
       const std::function<std::shared_ptr<const Translation>(const QString&)>& translate)
{
    // Made from the pieces between the literals: a long literal is not copied.
    QString text;
    std::vector<Probe> probes;
    qsizetype last = 0;
    for (size_t i = 0; i < shape.spans.size(); ++i) {
        const auto [from, to] = shape.spans[i];
        probes.push_back(probe(shape.classes[static_cast<qsizetype>(i)], static_cast<int>(i), round));
        text += QStringView(sql).mid(last, from - last);
        text += probes.back().oracle;
        last = to;
    }
    text += QStringView(sql).mid(last);
    std::shared_ptr<const Translation> made;
    try {
        made = translate(text);
    } catch (const EDatabaseError&) {
        return nullptr;
    }
    auto out = std::make_shared<Translation>(*made);
    // A table with row triggers is written row by row from a query of the values, which holds
    // the literals too: no shape.
    if (out->type != StatementType::Insert || !out->followUps.empty() || !out->returningInto.isEmpty() ||
        !out->temporaryTables.empty() || !out->recompiledViews.empty() || out->statement ||
        !out->triggerRows.isEmpty())
        return nullptr;
    for (size_t i = 0; i < probes.size(); ++i) {
        const QString& p = probes[i].sqlite;
        const qsizetype at = out->sql.indexOf(p);
        if (at < 0 || out->sql.indexOf(p, at + 1) >= 0)
            return nullptr;
        out->sql.replace(at, p.size(), QStringLiteral("?%1").arg(out->binds.size() + 1 + i));
    }
    SetBoundRowidSql(*out);
    return out;
}

bool sameTranslation(const Translation& a, const Translation& b)
{
    if (a.sql != b.sql || a.kind != b.kind || a.binds.size() != b.binds.size() ||
        a.columns.size() != b.columns.size() || a.target != b.target)
        return false;
    for (size_t i = 0; i < a.binds.size(); ++i)
        if (a.binds[i].name != b.binds[i].name || a.binds[i].typed != b.binds[i].typed)
            return false;
    return true;
}

} // namespace

std::optional<StatementShape> ShapeOf(const QString& sql)
{
    qsizetype start = 0;
    while (start < sql.size() && sql[start].isSpace())
        ++start;
    if (sql.mid(start, 6).compare(QLatin1String("INSERT"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const std::optional<std::vector<Piece>> read = piecesOf(sql);
    if (!read)
        return std::nullopt;
    const std::vector<Piece>& tokens = *read;
    // INSERT INTO name [(columns)] VALUES (values) and nothing after: no binds, no subquery.
    size_t v = 0;
    int depth = 0;
    for (; v < tokens.size(); ++v) {
        const Piece& t = tokens[v];
        if (t.kind == Piece::Bind)
            return std::nullopt;
        if (opIs(sql, t, u'('))
            ++depth;
        else if (opIs(sql, t, u')'))
            --depth;
        else if (depth == 0 && t.kind == Piece::Word && pieceIs(sql, t, QLatin1StringView("VALUES")))
            break;
    }
    if (v + 1 >= tokens.size() || !opIs(sql, tokens[v + 1], u'('))
        return std::nullopt;
    StatementShape shape;
    shape.key.reserve(sql.size() + 8);
    qsizetype last = 0;
    depth = 0;
    size_t i = v + 1;
    for (; i < tokens.size(); ++i) {
        const Piece& t = tokens[i];
        if (t.kind == Piece::Bind || (t.kind == Piece::Word && pieceIs(sql, t, QLatin1StringView("SELECT"))))
            return std::nullopt;
        if (opIs(sql, t, u'(')) {
            ++depth;
            continue;
        }
        if (opIs(sql, t, u')')) {
            if (--depth == 0)
                break;
            continue;
        }
        if (depth != 1 || !(opIs(sql, tokens[i - 1], u'(') || opIs(sql, tokens[i - 1], u',')) ||
            i + 1 >= tokens.size() || !(opIs(sql, tokens[i + 1], u',') || opIs(sql, tokens[i + 1], u')')))
            continue;
        if (const auto literal = loneLiteral(sql, t)) {
            shape.key += QStringView(sql).mid(last, t.pos - last);
            shape.key += QChar(u'\x01');
            shape.key += literal->first;
            shape.classes += literal->first;
            shape.literals.push_back(literal->second);
            shape.spans.emplace_back(int(t.pos), int(t.end));
            last = t.end;
        }
    }
    // Only the end may follow the values.
    if (i >= tokens.size() || depth != 0 || i + 1 < tokens.size())
        return std::nullopt;
    if (shape.literals.empty())
        return std::nullopt;
    shape.key += QStringView(sql).mid(last);
    return shape;
}

std::shared_ptr<const Translation>
ShapeTranslation(const QString& sql, const StatementShape& shape,
                 const std::function<std::shared_ptr<const Translation>(const QString&)>& translate)
{
    // Two rounds of different literals must give the same text: nothing else hangs on them.
    const auto first = probed(sql, shape, 1, translate);
    const auto second = first ? probed(sql, shape, 2, translate) : nullptr;
    if (!second || !sameTranslation(*first, *second))
        return nullptr;
    return first;
}

std::shared_ptr<Translation> WithLiterals(const Translation& shared, const StatementShape& shape)
{
    auto out = std::make_shared<Translation>(shared);
    out->literals = shape.literals;
    return out;
}

} // namespace sample
