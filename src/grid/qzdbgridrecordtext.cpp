#include "grid/qzdbgridrecordtext.h"

namespace {

const QChar Quote(u'"');

// The quoted string that begins at `start`: up to the first quote not followed by another,
// two quotes standing for one; without a closing quote it runs to the end of the text.
QString quotedString(const QString& text, qsizetype start)
{
    QString value;
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        if (text[i] != Quote) {
            value += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == Quote) {
            value += Quote;
            ++i;
            continue;
        }
        break;
    }
    return value;
}

} // namespace

bool IsRecordText(const QString& text)
{
    return text.contains(QLatin1String("\r\n")) || text.contains(QLatin1Char('\t'));
}

std::vector<QStringList> ParseRecordText(const QString& source)
{
    QString text = source;
    if (!text.endsWith(QLatin1String("\r\n")))
        text += QLatin1String("\r\n");

    std::vector<QStringList> records;
    QStringList values;
    qsizetype start = 0;
    bool quoted = false;
    const auto valueText = [&](qsizetype end) {
        if (end > start && text[start] == Quote)
            return quotedString(text, start);
        return text.mid(start, end - start);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == Quote) {
            if (i == start)
                quoted = true;
            else if (quoted && i + 1 < text.size() && text[i + 1] == Quote)
                ++i; // a doubled quote inside a quoted value keeps it quoted
            else
                quoted = false;
        } else if (c == QLatin1Char('\t') && !quoted) {
            values << valueText(i);
            start = i + 1;
        } else if (c == QLatin1Char('\n') && !quoted) {
            const qsizetype end = i > start && text[i - 1] == QLatin1Char('\r') ? i - 1 : i;
            values << valueText(end);
            records.push_back(values);
            values.clear();
            start = i + 1;
        }
    }
    return records;
}
