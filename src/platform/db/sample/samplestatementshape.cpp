#include "platform/db/sample/samplestatementshape.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesql.h"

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

// The literal of one value, when the value is a lone literal: its class and bound value. A
// string's value is bound in UTF-8, as SQLite keeps it; a plain '...' literal is encoded
// straight from the text and the token's copy let go first, so that a long literal is held
// once beside the statement.
std::optional<std::pair<QChar, QVariant>> loneLiteral(const QString& sql, Token& t)
{
    if (t.kind == TokenKind::String) {
        // '' is NULL: a shape of its own.
        if (t.text.isEmpty())
            return std::nullopt;
        const QStringView raw = QStringView(sql).mid(t.pos, t.end - t.pos);
        if (raw.size() >= 2 && raw.front() == u'\'' && raw.back() == u'\'') {
            const QStringView inside = raw.mid(1, raw.size() - 2);
            if (!inside.contains(u'\'')) {
                t.text = QString();
                return std::pair{QChar(u'S'), QVariant(inside.toUtf8())};
            }
        }
        return std::pair{QChar(u'S'), QVariant(t.text.toUtf8())};
    }
    if (t.kind != TokenKind::Number)
        return std::nullopt;
    bool ok = false;
    const qint64 i = t.text.toLongLong(&ok);
    if (ok)
        return std::pair{QChar(u'I'), QVariant(i)};
    // Whole numbers past 64 bits stay decimal text: each keeps a shape of its own.
    if (!plainDecimal(t.text))
        return std::nullopt;
    // Plain ASCII by now: read as the C library reads it, without QString's locale handling.
    const QByteArray ascii = t.text.toLatin1();
    double d = 0;
    const auto read = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), d);
    if (read.ec != std::errc() || read.ptr != ascii.constData() + ascii.size() || !std::isfinite(d))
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
    std::vector<Token> tokens;
    try {
        tokens = Tokenize(sql);
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
    // INSERT INTO name [(columns)] VALUES (values) and nothing after: no binds, no subquery.
    size_t v = 0;
    int depth = 0;
    for (; v < tokens.size(); ++v) {
        const Token& t = tokens[v];
        if (t.kind == TokenKind::Bind)
            return std::nullopt;
        if (t.is("("))
            ++depth;
        else if (t.is(")"))
            --depth;
        else if (depth == 0 && t.kind == TokenKind::Ident && t.text == QLatin1String("VALUES"))
            break;
    }
    if (v + 1 >= tokens.size() || !tokens[v + 1].is("("))
        return std::nullopt;
    StatementShape shape;
    int last = 0;
    depth = 0;
    size_t i = v + 1;
    for (; i < tokens.size() && tokens[i].kind != TokenKind::End; ++i) {
        const Token& t = tokens[i];
        if (t.kind == TokenKind::Bind || (t.kind == TokenKind::Ident && t.text == QLatin1String("SELECT")))
            return std::nullopt;
        if (t.is("(")) {
            ++depth;
            continue;
        }
        if (t.is(")")) {
            if (--depth == 0)
                break;
            continue;
        }
        if (depth != 1 || !(tokens[i - 1].is("(") || tokens[i - 1].is(",")) || i + 1 >= tokens.size() ||
            !(tokens[i + 1].is(",") || tokens[i + 1].is(")")))
            continue;
        if (const auto literal = loneLiteral(sql, tokens[i])) {
            shape.key += QStringView(sql).mid(last, t.pos - last);
            shape.key += QChar(u'\x01');
            shape.key += literal->first;
            shape.classes += literal->first;
            shape.literals.push_back(literal->second);
            shape.spans.emplace_back(t.pos, t.end);
            last = t.end;
        }
    }
    // Only the end may follow the values.
    if (i >= tokens.size() || depth != 0 || (i + 1 < tokens.size() && tokens[i + 1].kind != TokenKind::End))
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
