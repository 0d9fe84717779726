#include "platform/db/qztracecall.h"

namespace {

qint64 ToInt64(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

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
    v.tim = FieldOf(line, QStringLiteral(",tim="), true);
    return v;
}
