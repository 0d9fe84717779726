#include "browser/objectstatements.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"

#include <QStringList>

namespace {

const QString kPublic = QStringLiteral("PUBLIC");

QString Qualified(const TqzDropTarget& t)
{
    return QuoteIdentifier(t.Owner) + QLatin1Char('.') + QuoteIdentifier(t.Name);
}

// "ALTER kind o.table DROP clause partition" for a caption "table.partition".
QString DropPartition(const TqzDropTarget& t, const char* kind, const char* clause)
{
    const qsizetype point = t.Name.indexOf(QLatin1Char('.'));
    const QString parent = point < 0 ? t.Name : t.Name.left(point);
    const QString partition = point < 0 ? QString() : t.Name.mid(point + 1);
    return QStringLiteral("ALTER %1 ").arg(QLatin1String(kind)) + QuoteIdentifier(t.Owner) +
           QLatin1Char('.') + QuoteIdentifier(parent) +
           QStringLiteral(" DROP %1 ").arg(QLatin1String(clause)) + QuoteIdentifier(partition);
}

// The plain "DROP kind o.n" of the types that take no options.
const char* PlainDropKind(int type)
{
    switch (type) {
    case otIndex:
        return "INDEX";
    case otView:
        return "VIEW";
    case otJavaSource:
        return "JAVA SOURCE";
    case otJavaClass:
        return "JAVA CLASS";
    case otJavaResource:
        return "JAVA RESOURCE";
    case otProcedure:
        return "PROCEDURE";
    case otFunction:
        return "FUNCTION";
    case otPackage:
        return "PACKAGE";
    case otPackageBody:
        return "PACKAGE BODY";
    case otTypeBody:
        return "TYPE BODY";
    case otTrigger:
        return "TRIGGER";
    case otSequence:
        return "SEQUENCE";
    case otMaterializedView:
        return "MATERIALIZED VIEW";
    case otMaterializedViewLog:
        // The item's name is the master table.
        return "MATERIALIZED VIEW LOG ON";
    case otLibrary:
        return "LIBRARY";
    default:
        return nullptr;
    }
}

} // namespace

bool IsForeignDatabaseLink(const TqzDropTarget& target, const QString& logonUser)
{
    return target.ObjectType == otDatabaseLink && target.Owner != kPublic &&
           target.Owner.trimmed() != logonUser.trimmed();
}

QString DropStatement(const TqzDropTarget& t, const TqzDropOptions& options, const QString& logonUser)
{
    if (const char* kind = PlainDropKind(t.ObjectType))
        return QStringLiteral("DROP %1 ").arg(QLatin1String(kind)) + Qualified(t);
    switch (t.ObjectType) {
    case otTable: {
        QString sql = QStringLiteral("DROP TABLE ") + Qualified(t);
        if (options.CascadeConstraints)
            sql += QStringLiteral(" CASCADE CONSTRAINTS");
        if (options.Purge)
            sql += QStringLiteral(" PURGE");
        return sql;
    }
    case otType:
        return QStringLiteral("DROP TYPE ") + Qualified(t) +
               (options.Force ? QStringLiteral(" FORCE") : QString());
    case otCluster: {
        QString sql = QStringLiteral("DROP CLUSTER ") + Qualified(t);
        // CASCADE CONSTRAINTS belongs to INCLUDING TABLES and means nothing without it.
        if (options.IncludingTables) {
            sql += QStringLiteral(" INCLUDING TABLES");
            if (options.CascadeConstraints)
                sql += QStringLiteral(" CASCADE CONSTRAINTS");
        }
        return sql;
    }
    case otSynonym:
        if (t.Owner == kPublic)
            return QStringLiteral("DROP PUBLIC SYNONYM ") + QuoteIdentifier(t.Name);
        return QStringLiteral("DROP SYNONYM ") + Qualified(t);
    case otRefreshGroup:
        // The group's name is a string argument: quoted as a name, then as a literal.
        return QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(") + QuoteLiteral(Qualified(t)) +
               QStringLiteral(");COMMIT;END;");
    case otDatabaseLink:
        if (t.Owner == kPublic)
            return QStringLiteral("DROP PUBLIC DATABASE LINK ") + QuoteLinkName(t.Name);
        if (IsForeignDatabaseLink(t, logonUser))
            return QString();
        return QStringLiteral("DROP DATABASE LINK ") + QuoteLinkName(t.Name);
    case otConstraint:
        return QStringLiteral("ALTER TABLE ") + QuoteIdentifier(t.Owner) + QLatin1Char('.') +
               QuoteIdentifier(t.TableName) + QStringLiteral(" DROP CONSTRAINT ") + QuoteIdentifier(t.Name);
    case otDirectory:
        return QStringLiteral("DROP DIRECTORY ") + QuoteIdentifier(t.Name);
    case otTablePartition:
        return DropPartition(t, "TABLE", "PARTITION");
    case otIndexPartition:
        return DropPartition(t, "INDEX", "PARTITION");
    case otTableSubpartition:
        return DropPartition(t, "TABLE", "SUBPARTITION");
    default:
        return QString();
    }
}

bool IsMissingObjectError(const QString& message)
{
    static const char* const kCodes[] = {"ORA-00942", "ORA-01418", "ORA-04043", "ORA-04080",
                                         "ORA-02289", "ORA-00943", "ORA-01432", "ORA-01434",
                                         "ORA-12003", "ORA-12002", "ORA-02024"};
    for (const char* code : kCodes)
        if (message.contains(QLatin1String(code)))
            return true;
    return false;
}

QString RenameStatement(const QString& oldName, const QString& newName)
{
    return QStringLiteral("RENAME ") + QuoteIdentifier(oldName) + QStringLiteral(" TO ") +
           QuoteIdentifier(newName);
}

QString IndexMonitoringStatement(const QString& indexName, bool start)
{
    // No schema: the statement acts in the logon user's own schema.
    return QStringLiteral("ALTER INDEX ") + QuoteIdentifier(indexName) +
           (start ? QStringLiteral(" MONITORING USAGE") : QStringLiteral(" NOMONITORING USAGE"));
}

QString ConstraintEnableStatement(const QString& owner, const QString& table, const QString& constraint,
                                  bool noValidate)
{
    return QStringLiteral("ALTER TABLE ") + QuoteIdentifier(owner) + QLatin1Char('.') +
           QuoteIdentifier(table) + QStringLiteral(" ENABLE") +
           (noValidate ? QStringLiteral(" NOVALIDATE") : QString()) + QStringLiteral(" CONSTRAINT ") +
           QuoteIdentifier(constraint);
}

QString ConstraintDisableStatement(const QString& owner, const QString& table, const QString& constraint,
                                   bool cascade)
{
    return QStringLiteral("ALTER TABLE ") + QuoteIdentifier(owner) + QLatin1Char('.') +
           QuoteIdentifier(table) + QStringLiteral(" DISABLE CONSTRAINT ") + QuoteIdentifier(constraint) +
           (cascade ? QStringLiteral(" CASCADE") : QString());
}
