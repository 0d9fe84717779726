#include "common/qzsub.h"

namespace {

bool isTrimmedWhiteSpace(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char(' ');
}

} // namespace

QString TrimWhiteSpace(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedWhiteSpace(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmedWhiteSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}
