#include "common/qzobjtype.h"

namespace {

struct TypeName
{
    int code;
    const char* name;
};

// otLoginUser is left out: its name is that of otUser, and a name gives otUser.
constexpr TypeName kTypeNames[] = {
    {otUser, "USER"},
    {otTable, "TABLE"},
    {otIndex, "INDEX"},
    {otView, "VIEW"},
    {otJavaSource, "JAVA SOURCE"},
    {otJavaClass, "JAVA CLASS"},
    {otJavaResource, "JAVA RESOURCE"},
    {otProcedure, "PROCEDURE"},
    {otFunction, "FUNCTION"},
    {otPackage, "PACKAGE"},
    {otPackageBody, "PACKAGE BODY"},
    {otType, "TYPE"},
    {otTypeBody, "TYPE BODY"},
    {otTrigger, "TRIGGER"},
    {otSequence, "SEQUENCE"},
    {otCluster, "CLUSTER"},
    {otSynonym, "SYNONYM"},
    {otMaterializedView, "MATERIALIZED VIEW"},
    {otMaterializedViewLog, "MATERIALIZED VIEW LOG"},
    {otRefreshGroup, "REFRESH GROUP"},
    {otDatabaseLink, "DATABASE LINK"},
    {otLibrary, "LIBRARY"},
    {otConstraint, "CONSTRAINT"},
    {otProfile, "PROFILE"},
    {otRole, "ROLE"},
    {otTablespace, "TABLESPACE"},
    {otRollbackSegment, "ROLLBACK SEGMENT"},
    {otDirectory, "DIRECTORY"},
    {otTablePartition, "TABLE PARTITION"},
    {otIndexPartition, "INDEX PARTITION"},
    {otTableSubpartition, "TABLE SUBPARTITION"},
    {otColumn, "COLUMN"},
};

} // namespace

int GetObjectTypeCode(const QString& name)
{
    const QString upper = name.toUpper();
    for (const TypeName& t : kTypeNames) {
        if (upper == QLatin1String(t.name))
            return t.code;
    }
    return -1;
}

QString GetObjectTypeName(int code)
{
    if (code == otLoginUser)
        code = otUser;
    for (const TypeName& t : kTypeNames) {
        if (t.code == code)
            return QString::fromLatin1(t.name);
    }
    return {};
}
