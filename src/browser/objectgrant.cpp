#include "browser/objectgrant.h"

#include "common/qzsub.h"

QString GrantQuery(bool dbaMode)
{
    return QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME") +
           (dbaMode
                ? QStringLiteral(" FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME")
                : QStringLiteral(" FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME")) +
           QStringLiteral(" ORDER BY 1, 2, 3");
}

QString GrantPrivilege(const QString& privilege)
{
    const QString trimmed = privilege.trimmed();
    if (trimmed == QLatin1String("ON COMMIT"))
        return QStringLiteral("ON COMMIT REFRESH");
    if (trimmed == QLatin1String("QUERY REWR"))
        return QStringLiteral("QUERY REWRITE");
    return trimmed;
}

bool NamesSchema(int ownerOption, const QString& schema, const QString& loginUser)
{
    return ownerOption == 0 || (ownerOption == 1 && schema != loginUser);
}

QStringList GrantLines(const QList<TqzGrantRow>& rows, const QString& schema, bool withSchema)
{
    const QString prefix = withSchema ? QuoteIdentifier(schema) + QLatin1Char('.') : QString();
    QStringList lines;
    for (const TqzGrantRow& row : rows) {
        QString line = QStringLiteral("GRANT ") + GrantPrivilege(row.Privilege) + QStringLiteral(" ON ") +
                       prefix + QuoteIdentifier(row.TableName) + QStringLiteral(" TO ") +
                       (row.Grantee == QLatin1String("PUBLIC") ? row.Grantee : QuoteIdentifier(row.Grantee));
        if (row.Grantable == QLatin1String("YES"))
            line += QStringLiteral(" WITH GRANT OPTION");
        lines << line << QStringLiteral("/");
    }
    return lines;
}
