#include "platform/db/sample/sampleappendrows.h"

namespace sample {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The end of the quoted part starting at `at` ('...', "...", [...] or `...`), or -1.
qsizetype quotedEnd(const QString& sql, qsizetype at)
{
    const QChar open = sql[at];
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    for (qsizetype i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != close)
            continue;
        // A doubled quote stands for itself.
        if (close != QLatin1Char(']') && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

bool opensQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`');
}

} // namespace

QString AppendRowsSql(const QString& sql, int parameters, int rows)
{
    if (parameters < 1 || rows < 2)
        return {};
    // The top-level VALUES and its one parenthesized row, which ends the text.
    qsizetype tupleStart = -1;
    qsizetype tupleEnd = -1;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (tupleEnd >= 0) {
            if (!c.isSpace())
                return {}; // more after the row
            ++i;
            continue;
        }
        if (opensQuote(c)) {
            i = quotedEnd(sql, i);
            if (i < 0)
                return {};
            continue;
        }
        if ((c == QLatin1Char('-') || c == QLatin1Char('/')) && i + 1 < sql.size() &&
            sql[i + 1] == (c == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*')))
            return {};
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                return {};
            if (depth == 0 && tupleStart >= 0)
                tupleEnd = i + 1;
        } else if (depth == 0 && tupleStart < 0 && isWordChar(c)) {
            qsizetype end = i;
            while (end < sql.size() && isWordChar(sql[end]))
                ++end;
            if (QStringView(sql).mid(i, end - i).compare(QLatin1String("VALUES"), Qt::CaseInsensitive) == 0) {
                qsizetype open = end;
                while (open < sql.size() && sql[open].isSpace())
                    ++open;
                if (open >= sql.size() || sql[open] != QLatin1Char('('))
                    return {};
                tupleStart = open;
                i = open;
                continue;
            }
            i = end;
            continue;
        }
        ++i;
    }
    if (tupleStart < 0 || tupleEnd < 0 || depth != 0)
        return {};

    // The row's text in pieces: text between parameters, and each parameter's number.
    const QStringView tuple = QStringView(sql).mid(tupleStart, tupleEnd - tupleStart);
    std::vector<std::pair<QStringView, int>> pieces; // text before, then ?number (0: none)
    qsizetype from = 0;
    for (qsizetype i = 0; i < tuple.size();) {
        const QChar c = tuple[i];
        if (opensQuote(c)) {
            const qsizetype end = quotedEnd(sql, tupleStart + i);
            if (end < 0)
                return {};
            i = end - tupleStart;
            continue;
        }
        // Parameters other than ?n are not renumbered: no such text is taken.
        if (c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$'))
            return {};
        if (c == QLatin1Char('?')) {
            qsizetype end = i + 1;
            int number = 0;
            while (end < tuple.size() && tuple[end].isDigit() && number <= parameters)
                number = number * 10 + tuple[end++].digitValue();
            if (end == i + 1 || number < 1 || number > parameters)
                return {};
            pieces.emplace_back(tuple.mid(from, i - from), number);
            from = i = end;
            continue;
        }
        ++i;
    }
    pieces.emplace_back(tuple.mid(from), 0);

    QString out;
    out.reserve(tupleStart + rows * (tuple.size() + 2 + 4 * static_cast<qsizetype>(pieces.size())));
    out += QStringView(sql).left(tupleStart);
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            out += QLatin1String(", ");
        for (const auto& [text, number] : pieces) {
            out += text;
            if (number > 0) {
                out += QLatin1Char('?');
                out += QString::number(static_cast<qint64>(number) + static_cast<qint64>(r) * parameters);
            }
        }
    }
    return out;
}

} // namespace sample
