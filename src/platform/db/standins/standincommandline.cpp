#include "platform/db/standins/standincommandline.h"

#include <QFile>

TStandInCommandLine::TStandInCommandLine(TStandInGrammar grammar)
    : m_grammar(std::move(grammar))
{
}

void TStandInCommandLine::Fail(const QString& line) const
{
    throw EStandInParams(line + m_grammar.trailer);
}

QStringList TStandInCommandLine::ListValues(const QString& value)
{
    QString list = value;
    if (list.startsWith(QLatin1Char('(')) && list.endsWith(QLatin1Char(')')))
        list = list.mid(1, list.size() - 2);
    QStringList values = list.split(QLatin1Char(','));
    for (QString& v : values)
        v = v.trimmed();
    return values;
}

void TStandInCommandLine::Parse(const QStringList& arguments,
                                const std::function<void(const TStandInItem&)>& take)
{
    for (const QString& argument : arguments)
        Take(argument, false, take);
}

void TStandInCommandLine::Take(const QString& text, bool fromFile,
                               const std::function<void(const TStandInItem&)>& take)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0) {
        if (m_positional.size() >= m_grammar.positional)
            Fail(m_grammar.extraArgument.arg(text));
        m_positional << text;
        return;
    }
    TStandInItem item;
    item.keyword = text.left(equals).trimmed();
    item.value = text.mid(equals + 1).trimmed();
    item.fromFile = fromFile;
    if (item.value.size() >= 2 && m_grammar.quotes.contains(item.value.front()) &&
        item.value.back() == item.value.front())
        item.value = item.value.mid(1, item.value.size() - 2);
    if (m_grammar.parFile && item.keyword.compare(QLatin1String("PARFILE"), Qt::CaseInsensitive) == 0) {
        if (m_inFile)
            Fail(QStringLiteral("LRM-00123: parameter file %1 nested in a parameter file").arg(item.value));
        ReadParFile(item.value, take);
        return;
    }
    take(item);
}

void TStandInCommandLine::ReadParFile(const QString& path,
                                      const std::function<void(const TStandInItem&)>& take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("LRM-00109: could not open parameter file '%1'").arg(path));
    const QByteArray bytes = file.readAll();
    const QString text = m_grammar.decode ? m_grammar.decode(bytes) : DecodeStandInText(bytes);
    m_inFile = true;
    qsizetype pos = 0;
    // Items apart by blanks, commas or line breaks; blanks around "=" belong to the item, and
    // a quoted part of it may hold any of them.
    while (pos < text.size()) {
        while (pos < text.size() && (text.at(pos).isSpace() || text.at(pos) == QLatin1Char(',')))
            ++pos;
        if (pos >= text.size())
            break;
        const qsizetype start = pos;
        QChar quote;
        while (pos < text.size()) {
            const QChar c = text.at(pos);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (m_grammar.quotes.contains(c)) {
                quote = c;
            } else if (c.isSpace() || c == QLatin1Char(',')) {
                qsizetype next = pos;
                while (next < text.size() && text.at(next).isSpace() && text.at(next) != QLatin1Char('\n'))
                    ++next;
                const bool aroundEqual = (next < text.size() && text.at(next) == QLatin1Char('=')) ||
                                         text.mid(start, pos - start).trimmed().endsWith(QLatin1Char('='));
                if (!aroundEqual || c == QLatin1Char(','))
                    break;
            }
            ++pos;
        }
        if (!quote.isNull())
            Fail(QStringLiteral("LRM-00111: no closing quote for value '%1'")
                     .arg(text.mid(start, pos - start)));
        Take(text.mid(start, pos - start), true, take);
    }
    m_inFile = false;
}
