// The dictionary base tables that tools read for a whole database's dependencies: SYS.OBJ$,
// SYS.USER$ and SYS.DEPENDENCY$, with Oracle's type numbers. Only a user allowed to read the
// dictionary reads them; no password hash is kept in them.

#include "platform/db/sample/dictionary/sampledictionaryviews.h"

namespace sample::dictionary {

namespace {

// Oracle's TYPE# of an object type name.
const char* const kTypeNumber = R"(CASE O.TYPE WHEN 'INDEX' THEN 1 WHEN 'TABLE' THEN 2 WHEN 'CLUSTER' THEN 3
  WHEN 'VIEW' THEN 4 WHEN 'SYNONYM' THEN 5 WHEN 'SEQUENCE' THEN 6 WHEN 'PROCEDURE' THEN 7 WHEN 'FUNCTION' THEN 8
  WHEN 'PACKAGE' THEN 9 WHEN 'NON-EXISTENT' THEN 10 WHEN 'PACKAGE BODY' THEN 11 WHEN 'TRIGGER' THEN 12
  WHEN 'TYPE' THEN 13 WHEN 'TYPE BODY' THEN 14 WHEN 'TABLE PARTITION' THEN 19 WHEN 'INDEX PARTITION' THEN 20
  WHEN 'LOB' THEN 21 WHEN 'LIBRARY' THEN 22 WHEN 'DIRECTORY' THEN 23 WHEN 'JAVA SOURCE' THEN 28
  WHEN 'JAVA CLASS' THEN 29 WHEN 'JAVA RESOURCE' THEN 30 WHEN 'MATERIALIZED VIEW' THEN 42
  WHEN 'JAVA DATA' THEN 56 END)";

// The dependent objects ALL_DEPENDENCIES covers, and the objects they depend on, by id.
const char* const kDependencies = R"(SELECT D.OBJ_ID AS "D_OBJ#", P.OBJ_ID AS "P_OBJ#"
  FROM "SYS$DEP" D JOIN "SYS$OBJ" O ON O.OBJ_ID = D.OBJ_ID
  AND O.TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'PACKAGE BODY', 'TYPE', 'TYPE BODY', 'TRIGGER',
    'MATERIALIZED VIEW')
  JOIN "SYS$OBJ" P ON P.OWNER = D.REF_OWNER AND P.NAME = D.REF_NAME AND P.TYPE = D.REF_TYPE AND P.SUBNAME IS NULL
UNION ALL
SELECT D.OBJ_ID, P.OBJ_ID FROM temp."SYS$VIEWDEP" D JOIN "SYS$OBJ" O ON O.OBJ_ID = D.OBJ_ID AND O.TYPE = 'VIEW'
  JOIN "SYS$OBJ" P ON P.OWNER = D.REF_OWNER AND P.NAME = D.REF_NAME AND P.TYPE = D.REF_TYPE AND P.SUBNAME IS NULL)";

} // namespace

void RegisterBaseTableViews(DictionaryRegistry& registry)
{
    AddView(registry, "USER$", "USER# N, NAME V128, TYPE# N",
            QStringLiteral(
                R"(SELECT USER_ID AS "USER#", NAME AS NAME, CASE IS_ROLE WHEN 1 THEN 0 ELSE 1 END AS "TYPE#"
  FROM "SYS$USER")"),
            true);
    AddView(
        registry, "OBJ$", "OBJ# N, OWNER# N, NAME V128, SUBNAME V128, TYPE# N, STATUS N",
        QStringLiteral(
            R"(SELECT O.OBJ_ID AS "OBJ#", U.USER_ID AS "OWNER#", O.NAME AS NAME, O.SUBNAME AS SUBNAME, )") +
            QString::fromLatin1(kTypeNumber) +
            QStringLiteral(R"( AS "TYPE#", CASE O.STATUS WHEN 'VALID' THEN 1 ELSE 5 END AS STATUS
  FROM "SYS$OBJ" O JOIN "SYS$USER" U ON U.NAME = O.OWNER)"),
        true);
    AddView(registry, "DEPENDENCY$", "D_OBJ# N, P_OBJ# N", QString::fromLatin1(kDependencies), true);
}

} // namespace sample::dictionary
