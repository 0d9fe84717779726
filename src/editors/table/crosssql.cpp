#include "editors/table/crosssql.h"

namespace {

// The type numbers of the dictionary as the type names ALL_DEPENDENCIES gives.
QString TypeNameDecode(const QString& column)
{
    return QStringLiteral("DECODE(") + column +
           QStringLiteral(
               ", 0, 'NEXT OBJECT', 1, 'INDEX', 2, 'TABLE', 3, 'CLUSTER', 4, 'VIEW', 5, 'SYNONYM', "
               "6, 'SEQUENCE', 7, 'PROCEDURE', 8, 'FUNCTION', 9, 'PACKAGE', 10, 'NON-EXISTENT', "
               "11, 'PACKAGE BODY', 12, 'TRIGGER', 13, 'TYPE', 14, 'TYPE BODY', 28, 'JAVA SOURCE', "
               "29, 'JAVA CLASS', 42, 'MATERIALIZED VIEW', 56, 'JAVA DATA', 'UNDEFINED')");
}

QString DependencySource(bool baseTables)
{
    return baseTables ? QStringLiteral("(") + CrossBaseTableDependencies() + QLatin1Char(')')
                      : QStringLiteral("ALL_DEPENDENCIES");
}

} // namespace

QString CrossDbaTableProbeSql()
{
    return QStringLiteral("SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1");
}

QString CrossBaseTableDependencies()
{
    return QStringLiteral("SELECT U1.NAME OWNER, O1.NAME NAME, ") +
           TypeNameDecode(QStringLiteral("O1.TYPE#")) +
           QStringLiteral(" TYPE, U2.NAME REFERENCED_OWNER, O2.NAME REFERENCED_NAME, ") +
           TypeNameDecode(QStringLiteral("O2.TYPE#")) +
           QStringLiteral(
               " REFERENCED_TYPE FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.USER$ U1, SYS.OBJ$ O2, "
               "SYS.USER$ U2 WHERE D.D_OBJ# = O1.OBJ# AND O1.OWNER# = U1.USER# AND D.P_OBJ# = O2.OBJ# "
               "AND O2.OWNER# = U2.USER#");
}

QString CrossReferencesSql(bool baseTables)
{
    return QStringLiteral(
               "SELECT A.REFERENCED_OWNER, A.REFERENCED_NAME, A.REFERENCED_TYPE, A.TYPE, A.NAME FROM "
               "(SELECT OWNER, NAME, TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM ") +
           DependencySource(baseTables) +
           QStringLiteral(
               " WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE "
               "UNION "
               "SELECT TABLE_OWNER OWNER, TABLE_NAME NAME, TABLE_TYPE TYPE, OWNER REFERENCED_OWNER, "
               "INDEX_NAME REFERENCED_NAME, 'INDEX' REFERENCED_TYPE FROM ALL_INDEXES "
               "WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME AND TABLE_TYPE = :TYPE) A "
               "ORDER BY A.REFERENCED_OWNER, A.REFERENCED_NAME");
}

QString CrossReferencedBySql(bool baseTables)
{
    return QStringLiteral("SELECT DISTINCT OWNER, NAME, TYPE FROM ") + DependencySource(baseTables) +
           QStringLiteral(" WHERE REFERENCED_OWNER = :OWNER AND REFERENCED_NAME = :TABLE_NAME AND "
                          "REFERENCED_TYPE = :TYPE ORDER BY OWNER, NAME");
}

QString CrossPackageBodySql()
{
    return QStringLiteral(
        "SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND "
        "OBJECT_TYPE = 'PACKAGE BODY'");
}
