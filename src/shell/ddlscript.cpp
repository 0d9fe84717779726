#include "shell/ddlscript.h"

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

QString MaskSecrets(QString text, const QStringList& secrets)
{
    for (const QString& secret : secrets) {
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("********"));
    }
    return text;
}

QStringList MaskSecrets(QStringList lines, const QStringList& secrets)
{
    for (QString& line : lines)
        line = MaskSecrets(std::move(line), secrets);
    return lines;
}
