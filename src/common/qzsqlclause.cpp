#include "common/qzsqlclause.h"

#include "common/qzsub.h"

#include <QStringList>

QString SizeClauseLetter(const QString& unit)
{
    static const QStringList units = {QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB"),
                                      QStringLiteral("TB"), QStringLiteral("PB"), QStringLiteral("EB")};
    return units.contains(unit) ? unit.left(1) : QString();
}

QString AlterSystemSetStatement(const QString& name, const QString& value, const QString& type,
                                const QString& changeText)
{
    QString sql = QStringLiteral("ALTER SYSTEM SET ") + name + QLatin1Char('=') +
                  (type == QLatin1String("2") ? QuoteLiteral(value) : value);
    if (changeText == QStringLiteral("遅延"))
        sql += QStringLiteral(" DEFERRED");
    return sql;
}
