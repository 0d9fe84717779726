#include "shell/ddlscript.h"

#include "sqltext/lexer/sqlsecrets.h"

std::optional<QStringList> TakeDDLBlock(QStringList& lines)
{
    while (!lines.isEmpty()) {
        QStringList block;
        bool closed = false;
        while (!lines.isEmpty() && !closed) {
            QString line = lines.takeFirst();
            if (line == QLatin1String("/"))
                closed = true;
            else
                block << std::move(line);
        }
        if (!block.isEmpty())
            return block;
    }
    return std::nullopt;
}

QString MaskSecrets(const QString& text)
{
    return MaskSqlSecrets(text, SqlSecretMask::Stars);
}

QStringList MaskSecrets(const QStringList& lines)
{
    if (lines.isEmpty())
        return lines;
    return MaskSecrets(lines.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
}
