#include "sqltext/qzformat.h"

#include "sqltext/format/formatter.h"

QString FormatSQL(const QString& text, const TqzFormatOption& options)
{
    if (text.isEmpty())
        return QString();
    sqlformat::Formatter formatter(text, options);
    return formatter.run();
}
