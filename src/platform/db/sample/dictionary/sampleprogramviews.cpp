// Dictionary views of stored program units: source lines, subprograms, arguments and
// dependencies, from the rows the program-unit DDL writes. Each reads only rows of an object
// of a program kind: an object id freed by a DROP and given to a new object of another kind
// never shows the old unit's rows.

#include "platform/db/sample/dictionary/sampledictionaryviews.h"

namespace sample::dictionary {

namespace {

// A type as written ("VARCHAR2(30 CHAR)", "number(5, 2)", "TEA_FLAVOR_T") taken apart:
// BASE, LENGTH, PRECISION, SCALE, CHARSET and CHAR_USED after the columns of `rows`,
// whose column U holds the text upper-cased.
QString typeParts(const QString& rows)
{
    const QString parts =
        QStringLiteral(
            "SELECT P.*, CASE WHEN instr(P.ARGS, ',') > 0 THEN trim(substr(P.ARGS, 1, instr(P.ARGS, ',') - "
            "1)) "
            "ELSE trim(replace(replace(P.ARGS, 'CHAR', ''), 'BYTE', '')) END AS FIRST, "
            "CASE WHEN instr(P.ARGS, ',') > 0 THEN trim(substr(P.ARGS, instr(P.ARGS, ',') + 1)) END AS "
            "SECOND "
            "FROM (SELECT T.*, CASE WHEN instr(T.U, '(') > 0 THEN trim(substr(T.U, 1, instr(T.U, '(') - 1)) "
            "ELSE T.U END AS BASE, CASE WHEN instr(T.U, '(') > 0 THEN substr(T.U, instr(T.U, '(') + 1, "
            "instr(T.U, ')') - instr(T.U, '(') - 1) END AS ARGS FROM (%1) T) P")
            .arg(rows);
    return QStringLiteral(
               "SELECT Q.*, CASE WHEN Q.BASE IN ('VARCHAR2', 'VARCHAR', 'CHAR', 'NVARCHAR2', 'NCHAR', 'RAW') "
               "THEN CAST(Q.FIRST AS INTEGER) END AS LENGTH, "
               "CASE WHEN Q.BASE IN ('NUMBER', 'FLOAT') AND Q.FIRST IS NOT NULL THEN CAST(Q.FIRST AS "
               "INTEGER) END "
               "AS PRECISION, "
               "CASE WHEN Q.BASE = 'NUMBER' AND Q.FIRST IS NOT NULL THEN coalesce(CAST(Q.SECOND AS INTEGER), "
               "0) END "
               "AS SCALE, "
               "CASE WHEN Q.BASE IN ('VARCHAR2', 'VARCHAR', 'CHAR', 'CLOB', 'LONG') THEN 'CHAR_CS' "
               "WHEN Q.BASE IN ('NVARCHAR2', 'NCHAR', 'NCLOB') THEN 'NCHAR_CS' END AS CHARSET, "
               "CASE WHEN Q.BASE IN ('VARCHAR2', 'VARCHAR', 'CHAR', 'NVARCHAR2', 'NCHAR') THEN "
               "CASE WHEN Q.ARGS LIKE '% CHAR%' THEN 'C' ELSE 'B' END END AS CHAR_USED FROM (%1) Q")
        .arg(parts);
}

// The owner of a type named in a declaration: its own schema's when such a type exists there.
const char* const typeOwner = "CASE WHEN EXISTS (SELECT 1 FROM \"SYS$OBJ\" X WHERE X.TYPE = 'TYPE' AND "
                              "X.OWNER = O.OWNER AND X.NAME = A.BASE) THEN O.OWNER END";

} // namespace

void RegisterProgramViews(DictionaryRegistry& registry)
{
    // The attributes of object types and the elements of collection types, from their
    // declarations as written.
    const QByteArray attributes =
        QStringLiteral(
            "SELECT O.OWNER AS OWNER, O.NAME AS TYPE_NAME, A.ATTR_NAME AS ATTR_NAME, NULL AS ATTR_TYPE_MOD, "
            "%1 AS ATTR_TYPE_OWNER, A.BASE AS ATTR_TYPE_NAME, A.LENGTH AS LENGTH, A.PRECISION AS PRECISION, "
            "A.SCALE AS SCALE, A.CHARSET AS CHARACTER_SET_NAME, A.ATTR_NO AS ATTR_NO, 'NO' AS INHERITED, "
            "A.CHAR_USED AS CHAR_USED, O.OBJ_ID AS \"$OBJ\" FROM (%2) A "
            "JOIN \"SYS$OBJ\" O ON O.OBJ_ID = A.OBJ_ID AND O.TYPE = 'TYPE'")
            .arg(QLatin1String(typeOwner),
                 typeParts(QStringLiteral("SELECT OBJ_ID, ATTR_NO, ATTR_NAME, upper(trim(ATTR_TYPE)) AS U "
                                          "FROM \"SYS$TYPEATTR\"")))
            .toUtf8();
    AddFamily(registry,
              {"TYPE_ATTRS",
               "OWNER V128, TYPE_NAME V128, ATTR_NAME V128, ATTR_TYPE_MOD V7, ATTR_TYPE_OWNER V128, "
               "ATTR_TYPE_NAME V128, LENGTH N, PRECISION N, SCALE N, CHARACTER_SET_NAME V44, ATTR_NO N, "
               "INHERITED V3 9.0, CHAR_USED V1 9.0",
               "OWNER", attributes.constData(), "$OBJ", "8.0"});
    const QByteArray collections =
        QStringLiteral(
            "SELECT O.OWNER AS OWNER, O.NAME AS TYPE_NAME, A.COLL_TYPE AS COLL_TYPE, "
            "A.UPPER_BOUND AS UPPER_BOUND, NULL AS ELEM_TYPE_MOD, %1 AS ELEM_TYPE_OWNER, "
            "A.BASE AS ELEM_TYPE_NAME, A.LENGTH AS LENGTH, A.PRECISION AS PRECISION, A.SCALE AS SCALE, "
            "A.CHARSET AS CHARACTER_SET_NAME, NULL AS ELEM_STORAGE, 'YES' AS NULLS_STORED, "
            "A.CHAR_USED AS CHAR_USED, O.OBJ_ID AS \"$OBJ\" FROM (%2) A "
            "JOIN \"SYS$OBJ\" O ON O.OBJ_ID = A.OBJ_ID AND O.TYPE = 'TYPE'")
            .arg(
                QLatin1String(typeOwner),
                typeParts(QStringLiteral("SELECT OBJ_ID, COLL_TYPE, UPPER_BOUND, upper(trim(ELEM_TYPE)) AS U "
                                         "FROM \"SYS$COLLTYPE\"")))
            .toUtf8();
    AddFamily(registry, {"COLL_TYPES",
                         "OWNER V128, TYPE_NAME V128, COLL_TYPE V30, UPPER_BOUND N, ELEM_TYPE_MOD V7, "
                         "ELEM_TYPE_OWNER V128, ELEM_TYPE_NAME V128, LENGTH N, PRECISION N, SCALE N, "
                         "CHARACTER_SET_NAME V44, ELEM_STORAGE V7 8.1, NULLS_STORED V3 8.1, CHAR_USED V1 9.0",
                         "OWNER", collections.constData(), "$OBJ", "8.0"});

    AddFamily(registry,
              {"SOURCE", "OWNER V128, NAME V128, TYPE V12, LINE N, TEXT V4000, ORIGIN_CON_ID N 12.1", "OWNER",
               R"(SELECT O.OWNER AS OWNER, O.NAME AS NAME, O.TYPE AS TYPE, S.LINE AS LINE, S.TEXT AS TEXT,
  0 AS ORIGIN_CON_ID, O.OBJ_ID AS "$OBJ" FROM "SYS$SOURCE" S JOIN "SYS$OBJ" O ON O.OBJ_ID = S.OBJ_ID
  AND O.TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'PACKAGE BODY', 'TYPE', 'TYPE BODY', 'TRIGGER', 'JAVA SOURCE'))",
               "$OBJ"});

    // A package's own row (SUBPROGRAM_ID 0, no procedure name), then one row per subprogram;
    // a standalone unit has one row, subprogram 1, without a procedure name.
    AddFamily(
        registry,
        {"PROCEDURES",
         "OWNER V128, OBJECT_NAME V128, PROCEDURE_NAME V128, OBJECT_ID N, SUBPROGRAM_ID N, OVERLOAD V40,"
         "OBJECT_TYPE V13, AGGREGATE V3, PIPELINED V3, IMPLTYPEOWNER V128, IMPLTYPENAME V128, PARALLEL V3,"
         "INTERFACE V3, DETERMINISTIC V3, AUTHID V12",
         "OWNER",
         R"(SELECT O.OWNER AS OWNER, O.NAME AS OBJECT_NAME,
  CASE WHEN O.TYPE = 'PACKAGE' THEN P.PROCEDURE_NAME END AS PROCEDURE_NAME, O.OBJ_ID AS OBJECT_ID,
  P.SUBPROGRAM_ID AS SUBPROGRAM_ID, P.OVERLOAD AS OVERLOAD, O.TYPE AS OBJECT_TYPE, 'NO' AS AGGREGATE,
  P.PIPELINED AS PIPELINED, NULL AS IMPLTYPEOWNER, NULL AS IMPLTYPENAME, 'NO' AS PARALLEL, 'NO' AS INTERFACE,
  P.DETERMINISTIC AS DETERMINISTIC, 'DEFINER' AS AUTHID, O.OBJ_ID AS "$OBJ"
  FROM "SYS$PROC" P JOIN "SYS$OBJ" O ON O.OBJ_ID = P.OBJ_ID AND O.TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE')
UNION ALL
SELECT O.OWNER, O.NAME, NULL, O.OBJ_ID, 0, NULL, O.TYPE, 'NO', 'NO', NULL, NULL, 'NO', 'NO', 'NO', 'DEFINER', O.OBJ_ID
  FROM "SYS$OBJ" O WHERE O.TYPE = 'PACKAGE')",
         "$OBJ", "9.0"});

    AddFamily(
        registry,
        {"ARGUMENTS",
         "OWNER V128, OBJECT_NAME V128, PACKAGE_NAME V128, OBJECT_ID N, OVERLOAD V40, SUBPROGRAM_ID N,"
         "ARGUMENT_NAME V128, POSITION N, SEQUENCE N, DATA_LEVEL N, DATA_TYPE V30, DEFAULT_VALUE L,"
         "DEFAULT_LENGTH N, IN_OUT V9, DATA_LENGTH N, DATA_PRECISION N, DATA_SCALE N, RADIX N,"
         "CHARACTER_SET_NAME V44, TYPE_OWNER V128 8.0, TYPE_NAME V128 8.0, TYPE_SUBNAME V128 8.0,"
         "TYPE_LINK V128 8.0, CHAR_LENGTH N 9.0, CHAR_USED V1 9.0",
         "OWNER",
         R"(SELECT O.OWNER AS OWNER, CASE WHEN O.TYPE = 'PACKAGE' THEN P.PROCEDURE_NAME ELSE O.NAME END AS OBJECT_NAME,
  CASE WHEN O.TYPE = 'PACKAGE' THEN O.NAME END AS PACKAGE_NAME, O.OBJ_ID AS OBJECT_ID, P.OVERLOAD AS OVERLOAD,
  A.SUBPROGRAM_ID AS SUBPROGRAM_ID, A.ARGUMENT_NAME AS ARGUMENT_NAME, A.POSITION AS POSITION,
  A.SEQUENCE AS SEQUENCE, A.DATA_LEVEL AS DATA_LEVEL, A.DATA_TYPE AS DATA_TYPE, A.DEFAULT_VALUE AS DEFAULT_VALUE,
  length(A.DEFAULT_VALUE) AS DEFAULT_LENGTH, CASE WHEN A.DATA_TYPE IS NOT NULL THEN A.IN_OUT ELSE 'IN' END AS IN_OUT,
  A.DATA_LENGTH AS DATA_LENGTH, A.DATA_PRECISION AS DATA_PRECISION, A.DATA_SCALE AS DATA_SCALE,
  CASE WHEN A.DATA_TYPE IN ('NUMBER', 'FLOAT', 'BINARY_INTEGER') THEN 10 END AS RADIX,
  CASE WHEN A.DATA_TYPE IN ('VARCHAR2', 'CHAR', 'CLOB', 'LONG') THEN 'CHAR_CS'
    WHEN A.DATA_TYPE IN ('NVARCHAR2', 'NCHAR', 'NCLOB') THEN 'NCHAR_CS' END AS CHARACTER_SET_NAME,
  A.TYPE_OWNER AS TYPE_OWNER, A.TYPE_NAME AS TYPE_NAME, A.TYPE_SUBNAME AS TYPE_SUBNAME, NULL AS TYPE_LINK,
  CASE WHEN A.CHAR_USED IS NOT NULL THEN 0 END AS CHAR_LENGTH, A.CHAR_USED AS CHAR_USED, O.OBJ_ID AS "$OBJ"
  FROM "SYS$ARG" A JOIN "SYS$OBJ" O ON O.OBJ_ID = A.OBJ_ID AND O.TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE')
  JOIN "SYS$PROC" P ON P.OBJ_ID = A.OBJ_ID AND P.SUBPROGRAM_ID = A.SUBPROGRAM_ID)",
         "$OBJ"});

    // Compile errors of program units and triggers, in the order they were found.
    AddFamily(
        registry,
        {"ERRORS",
         "OWNER V128, NAME V128, TYPE V12, SEQUENCE N, LINE N, POSITION N, TEXT V4000, ATTRIBUTE V9 10.1,"
         "MESSAGE_NUMBER N 10.1",
         "OWNER",
         R"(SELECT O.OWNER AS OWNER, O.NAME AS NAME, O.TYPE AS TYPE, E.SEQUENCE AS SEQUENCE, E.LINE AS LINE,
  E.POSITION AS POSITION, E.TEXT AS TEXT, E.ATTRIBUTE AS ATTRIBUTE, E.MESSAGE_NUMBER AS MESSAGE_NUMBER,
  O.OBJ_ID AS "$OBJ" FROM "SYS$ERROR" E JOIN "SYS$OBJ" O ON O.OBJ_ID = E.OBJ_ID
  AND O.TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'PACKAGE BODY', 'TYPE', 'TYPE BODY', 'TRIGGER', 'JAVA SOURCE'))",
         "$OBJ"});

    // Libraries: only the file's name is kept.
    AddFamily(
        registry,
        {"LIBRARIES", "OWNER V128, LIBRARY_NAME V128, FILE_SPEC V2000, DYNAMIC V1, STATUS V7", "OWNER",
         R"(SELECT O.OWNER AS OWNER, O.NAME AS LIBRARY_NAME, L.FILE_SPEC AS FILE_SPEC, L.DYNAMIC AS DYNAMIC,
  O.STATUS AS STATUS, O.OBJ_ID AS "$OBJ" FROM "SYS$LIBRARY" L JOIN "SYS$OBJ" O ON O.OBJ_ID = L.OBJ_ID
  AND O.TYPE = 'LIBRARY')",
         "$OBJ"});

    AddFamily(registry,
              {"DEPENDENCIES",
               "OWNER V128, NAME V128, TYPE V19, REFERENCED_OWNER V128, REFERENCED_NAME V128, "
               "REFERENCED_TYPE V19, REFERENCED_LINK_NAME V128, DEPENDENCY_TYPE V4 10.1",
               "OWNER",
               R"(SELECT O.OWNER AS OWNER, O.NAME AS NAME, O.TYPE AS TYPE, D.REF_OWNER AS REFERENCED_OWNER,
  D.REF_NAME AS REFERENCED_NAME, D.REF_TYPE AS REFERENCED_TYPE, D.REF_LINK AS REFERENCED_LINK_NAME,
  D.DEPENDENCY_TYPE AS DEPENDENCY_TYPE, O.OBJ_ID AS "$OBJ"
  FROM "SYS$DEP" D JOIN "SYS$OBJ" O ON O.OBJ_ID = D.OBJ_ID
  AND O.TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'PACKAGE BODY', 'TYPE', 'TYPE BODY', 'TRIGGER',
    'MATERIALIZED VIEW')
UNION ALL
SELECT O.OWNER, O.NAME, O.TYPE, D.REF_OWNER, D.REF_NAME, D.REF_TYPE, NULL, 'HARD', O.OBJ_ID
  FROM temp."SYS$VIEWDEP" D JOIN "SYS$OBJ" O ON O.OBJ_ID = D.OBJ_ID AND O.TYPE = 'VIEW')",
               "$OBJ"});

    // The names each stored unit uses, one row per unit, for a debugger's variable list.
    AddView(registry, "ORA_KGLR7_IDL_CHAR", "OWNER V128, NAME V128, PART N, PIECE L",
            QStringLiteral(R"(SELECT O.OWNER AS OWNER, O.NAME AS NAME, 1 AS PART,
  ora_plsql_identifiers((SELECT group_concat(TEXT, '') FROM (SELECT S.TEXT AS TEXT FROM "SYS$SOURCE" S
    WHERE S.OBJ_ID = O.OBJ_ID ORDER BY S.LINE))) AS PIECE
  FROM "SYS$OBJ" O WHERE O.TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'PACKAGE BODY', 'TYPE', 'TYPE BODY',
    'TRIGGER'))"),
            false);
}

} // namespace sample::dictionary
