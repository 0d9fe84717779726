#include "platform/db/standins/standindictionary.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzdberror.h"

#include <memory>

namespace {

QString CellText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

std::vector<std::vector<QVariant>> StandInRows(TqzConnection& connection, const QString& sql,
                                               const QStringList& values)
{
    std::unique_ptr<qzdb::Statement> statement = connection.session()->createStatement();
    statement->prepare(sql);
    std::vector<qzdb::BindVariable> binds;
    for (qsizetype i = 0; i < values.size(); ++i) {
        qzdb::BindVariable bind;
        bind.name = QStringLiteral("P%1").arg(i + 1);
        bind.values = {values[i]};
        binds.push_back(std::move(bind));
    }
    statement->setFetchLobs(true);
    statement->execute(binds);
    std::vector<std::vector<QVariant>> rows;
    while (statement->fetch(rows, 500) > 0) {
    }
    return rows;
}

QString StandInQuoted(const QString& name)
{
    QString copy = name;
    return QLatin1Char('"') + copy.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString StandInUser(TqzConnection& connection)
{
    const std::vector<std::vector<QVariant>> rows =
        StandInRows(connection, QStringLiteral("SELECT USER FROM DUAL"));
    return rows.empty() ? QString() : CellText(rows.front()[0]);
}

QList<QStringList> StandInTextRows(TqzConnection& connection, const QString& sql, const QStringList& values)
{
    QList<QStringList> rows;
    for (const std::vector<QVariant>& row : StandInRows(connection, sql, values)) {
        QStringList texts;
        for (const QVariant& v : row)
            texts << CellText(v);
        rows << texts;
    }
    return rows;
}

bool StandInIsDba(TqzConnection& connection)
{
    try {
        return StandInTextRows(connection,
                               QStringLiteral("SELECT COUNT(*) FROM SESSION_ROLES WHERE ROLE = 'DBA'"))
                   .value(0)
                   .value(0)
                   .toInt() > 0;
    } catch (const EDatabaseError&) {
        return false;
    }
}

QStringList StandInAllOwners(TqzConnection& connection)
{
    QStringList owners;
    for (const QStringList& row :
         StandInTextRows(connection, QStringLiteral("SELECT USERNAME FROM ALL_USERS ORDER BY USER_ID")))
        if (!IsDatabaseOwnUser(row.value(0)))
            owners << row.value(0);
    return owners;
}

QList<QPair<QString, QString>> StandInTablesInTablespaces(TqzConnection& connection,
                                                          const QStringList& tablespaces)
{
    QList<QPair<QString, QString>> tables;
    for (const QString& tablespace : tablespaces)
        for (const QStringList& row : StandInTextRows(
                 connection,
                 QStringLiteral("SELECT OWNER, TABLE_NAME FROM ALL_TABLES WHERE TABLESPACE_NAME = :P1 "
                                "ORDER BY OWNER, TABLE_NAME"),
                 {tablespace}))
            if (!IsDatabaseOwnUser(row.value(0)))
                tables << qMakePair(row.value(0), row.value(1));
    return tables;
}

bool IsDatabaseOwnUser(const QString& user)
{
    static const QStringList own{"SYS",
                                 "SYSTEM",
                                 "PUBLIC",
                                 "OUTLN",
                                 "DBSNMP",
                                 "XDB",
                                 "AUDSYS",
                                 "RDSADMIN",
                                 "ANONYMOUS",
                                 "APPQOSSYS",
                                 "GSMADMIN_INTERNAL",
                                 "ORACLE_OCM"};
    return own.contains(user);
}
