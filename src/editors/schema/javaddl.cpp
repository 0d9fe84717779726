#include "editors/schema/javaddl.h"

#include "common/qzsub.h"

namespace {

QString BFileLine(const QString& directory, const QString& fileName)
{
    return QStringLiteral("USING BFILE (") + QuoteIdentifier(directory) + QStringLiteral(", ") +
           QuoteLiteral(fileName) + QLatin1Char(')');
}

} // namespace

QStringList JavaClassCreateLines(const QString& schema, const QString& directory, const QString& fileName,
                                 bool replace, bool compile)
{
    QString head = QStringLiteral("CREATE ");
    if (replace)
        head += QStringLiteral("OR REPLACE ");
    if (compile)
        head += QStringLiteral("AND COMPILE ");
    head += QStringLiteral("JAVA CLASS");
    if (!schema.isEmpty())
        head += QStringLiteral(" SCHEMA ") + QuoteIdentifier(schema);
    return {head, BFileLine(directory, fileName), QStringLiteral("/")};
}

QStringList JavaResourceCreateLines(const QString& prefix, const QString& name, const QString& directory,
                                    const QString& fileName, bool replace)
{
    return {(replace ? QStringLiteral("CREATE OR REPLACE JAVA RESOURCE NAMED ")
                     : QStringLiteral("CREATE JAVA RESOURCE NAMED ")) +
                prefix + QuoteIdentifier(name),
            BFileLine(directory, fileName), QStringLiteral("/")};
}

QStringList JavaDropLines(const QString& typeWord, const QString& owner, const QString& name)
{
    return {QStringLiteral("DROP ") + typeWord + QLatin1Char(' ') + QuoteIdentifier(owner) +
                QLatin1Char('.') + QuoteIdentifier(name),
            QStringLiteral("/")};
}
