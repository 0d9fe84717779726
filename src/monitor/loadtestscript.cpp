#include "monitor/loadtestscript.h"

#include "common/qzencoding.h"
#include "monitor/tracereader.h"

#include <QRegularExpression>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The leading words of the text, upper case, after blanks and comments.
QStringList LeadingWords(const QString& text, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && words.size() < count) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            qsizetype j = i;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == QLatin1Char('_')))
                ++j;
            if (j == i)
                break;
            words << text.mid(i, j - i).toUpper();
            i = j;
        }
    }
    return words;
}

} // namespace

bool IsLoadTestBlock(const QString& command)
{
    const QStringList words = LeadingWords(command, 5);
    if (words.isEmpty())
        return false;
    if (words[0] == QLatin1String("BEGIN") || words[0] == QLatin1String("DECLARE"))
        return true;
    if (words[0] != QLatin1String("CREATE"))
        return false;
    static const QStringList skipped{QStringLiteral("OR"), QStringLiteral("REPLACE"),
                                     QStringLiteral("EDITIONABLE"), QStringLiteral("NONEDITIONABLE")};
    static const QStringList units{QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"),
                                   QStringLiteral("PACKAGE"), QStringLiteral("TRIGGER"),
                                   QStringLiteral("TYPE")};
    for (int w = 1; w < words.size(); ++w) {
        if (skipped.contains(words[w]))
            continue;
        return units.contains(words[w]);
    }
    return false;
}

QString LoadTestStatementText(const QString& cell)
{
    QString text = cell.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).join(kLineBreak) + kLineBreak;
    if (text.endsWith(QLatin1String("/\r\n")))
        text.chop(3);
    if (text.endsWith(QLatin1String(";\r\n")) && !IsLoadTestBlock(text))
        text.chop(3);
    return text;
}

QStringList LoadTestScriptCommands(const QStringList& lines)
{
    QStringList commands;
    QStringList collected;
    const auto flush = [&] {
        const QString text = collected.join(kLineBreak);
        if (!text.trimmed().isEmpty())
            commands << text;
        collected.clear();
    };
    for (const QString& line : lines) {
        if (line.trimmed() == QLatin1String("/"))
            flush();
        else
            collected << line;
    }
    flush();
    return commands;
}

QStringList LoadTestTraceCommands(const QStringList& lines)
{
    return TraceStatementBlocks(lines);
}

QStringList LoadTestScriptLines(const QStringList& commands)
{
    QStringList lines;
    for (const QString& command : commands) {
        QString text = command.trimmed();
        if (text.endsWith(QLatin1Char(';')) && !IsLoadTestBlock(text))
            text.chop(1);
        if (text.isEmpty() || text == QLatin1String("/"))
            continue;
        lines << text << QStringLiteral("/");
    }
    return lines;
}

QStringList ReadLoadTestScriptFile(const QString& fileName)
{
    try {
        return LoadTestScriptCommands(LoadLinesFromFile(fileName, GetFileEncoding()));
    } catch (const ETextFileError&) {
        return {};
    }
}

QStringList ReadLoadTestTraceFile(const QString& fileName)
{
    try {
        return LoadTestTraceCommands(LoadLinesFromFile(fileName, TqzTextEncoding(TextEncodingKind::Ansi)));
    } catch (const ETextFileError&) {
        return {};
    }
}
