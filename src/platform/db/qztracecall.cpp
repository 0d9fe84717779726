/*
 * Reads call lines and cursor blocks of an Oracle SQL trace from lines already in memory.
 * ReadCallHead gives a call line's kind and cursor, ParseCallLine its numbers; IsCursorHeader
 * finds the header from which ReadCursorBlock collects the statement. Nothing is remembered
 * between calls, so the caller walks the lines and can go on from the block's end.
 */
#include "platform/db/qztracecall.h"

#include <QRegularExpression>

namespace {

const QString kCursorHeader = QStringLiteral("PARSING IN CURSOR ");
const QString kEndOfStatement = QStringLiteral("END OF STMT");

// The digits after the first "#" of the line.
QString CursorDigits(const QString& line)
{
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return {};
    qsizetype end = hash + 1;
    while (end < line.size() && line[end] >= QLatin1Char('0') && line[end] <= QLatin1Char('9'))
        ++end;
    return line.mid(hash + 1, end - hash - 1);
}

qint64 ToInt64(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

// The marker includes the separator before the name, so ",r=" cannot match inside ",cr=". The
// search for the closing comma starts at + 1 to step over the marker's own comma. In "EXEC
// #5:c=10,e=20" the marker ":c=" is at 7, the value starts at 10 and the comma at 12 ends it,
// giving 10.
qint64 FieldOf(const QString& line, const QString& marker, bool toEnd)
{
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return 0;
    const qsizetype start = at + marker.size();
    if (toEnd)
        return ToInt64(line.mid(start));
    const qsizetype comma = line.indexOf(QLatin1Char(','), at + 1);
    return comma < 0 ? 0 : ToInt64(line.mid(start, comma - start));
}

} // namespace

TTraceCallValues ParseCallLine(const QString& line)
{
    TTraceCallValues v;
    v.c = FieldOf(line, QStringLiteral(":c="), false);
    v.e = FieldOf(line, QStringLiteral(",e="), false);
    v.p = FieldOf(line, QStringLiteral(",p="), false);
    v.cr = FieldOf(line, QStringLiteral(",cr="), false);
    v.cu = FieldOf(line, QStringLiteral(",cu="), false);
    v.mis = FieldOf(line, QStringLiteral(",mis="), false);
    v.r = FieldOf(line, QStringLiteral(",r="), false);
    v.dep = FieldOf(line, QStringLiteral(",dep="), false);
    v.og = FieldOf(line, QStringLiteral(",og="), false);
    // tim is read to the end of the line, as no comma closes it.
    v.tim = FieldOf(line, QStringLiteral(",tim="), true);
    return v;
}

TTraceCallHead ReadCallHead(const QString& line)
{
    static const QRegularExpression head(QStringLiteral("^(PARSE|EXEC|FETCH) #(\\d+):"));
    const QRegularExpressionMatch m = head.match(line);
    if (!m.hasMatch())
        return {};
    const QStringView kind = m.capturedView(1);
    return {kind == QLatin1String("PARSE")  ? TTraceCallKind::Parse
            : kind == QLatin1String("EXEC") ? TTraceCallKind::Exec
                                            : TTraceCallKind::Fetch,
            m.captured(2)};
}

bool IsCursorHeader(const QString& line)
{
    return line.startsWith(kCursorHeader);
}

TTraceCursorBlock ReadCursorBlock(const QStringList& lines, qsizetype header)
{
    TTraceCursorBlock block;
    // The prefix is cut off by length without a check, so the caller must pass a line that
    // IsCursorHeader accepts.
    block.header = lines.at(header).mid(kCursorHeader.size());
    block.cursor = CursorDigits(block.header);
    qsizetype i = header + 1;
    for (; i < lines.size() && lines.at(i) != kEndOfStatement; ++i)
        block.text << lines.at(i);
    block.end = i;
    return block;
}

QString TTraceCursorBlock::Field(const QString& name) const
{
    // The name must start the header or follow a blank, so "id" does not match in "uid=5". The
    // quoted form comes first in the pattern because its value may contain blanks.
    const QRegularExpression pattern(
        QStringLiteral("(?:^| )%1=('[^']*'|\\S+)").arg(QRegularExpression::escape(name)));
    QString value = pattern.match(header).captured(1);
    if (value.startsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}
