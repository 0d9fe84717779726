// Dictionary views of partitioned tables, directories and types.

#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/samplefunctions.h"

#include <tuple>

namespace sample::dictionary {

namespace {

// Oracle's built-in types as ALL_TYPES lists them: no owner, PREDEFINED 'YES', the type
// name as its own type code.
struct Predefined
{
    const char* name;
    const char* since;
};

const Predefined predefinedTypes[] = {{"BFILE", ""},
                                      {"BINARY ROWID", ""},
                                      {"BINARY_DOUBLE", "10.1"},
                                      {"BINARY_FLOAT", "10.1"},
                                      {"BLOB", ""},
                                      {"CANONICAL", ""},
                                      {"CFILE", ""},
                                      {"CHAR", ""},
                                      {"CLOB", ""},
                                      {"CONTIGUOUS ARRAY", ""},
                                      {"DATE", ""},
                                      {"DECIMAL", ""},
                                      {"DOUBLE PRECISION", ""},
                                      {"FLOAT", ""},
                                      {"INTEGER", ""},
                                      {"INTERVAL DAY TO SECOND", "9.0"},
                                      {"INTERVAL YEAR TO MONTH", "9.0"},
                                      {"LOB POINTER", ""},
                                      {"NAMED COLLECTION", ""},
                                      {"NAMED OBJECT", ""},
                                      {"NUMBER", ""},
                                      {"OCTET", ""},
                                      {"OID", ""},
                                      {"POINTER", ""},
                                      {"RAW", ""},
                                      {"REAL", ""},
                                      {"REF", ""},
                                      {"SIGNED BINARY INTEGER(16)", ""},
                                      {"SIGNED BINARY INTEGER(32)", ""},
                                      {"SIGNED BINARY INTEGER(8)", ""},
                                      {"SMALLINT", ""},
                                      {"TABLE", ""},
                                      {"TIME", "9.0"},
                                      {"TIME WITH TZ", "9.0"},
                                      {"TIMESTAMP", "9.0"},
                                      {"TIMESTAMP WITH LOCAL TZ", "9.0"},
                                      {"TIMESTAMP WITH TZ", "9.0"},
                                      {"UNSIGNED BINARY INTEGER(16)", ""},
                                      {"UNSIGNED BINARY INTEGER(32)", ""},
                                      {"UNSIGNED BINARY INTEGER(8)", ""},
                                      {"UROWID", "8.1"},
                                      {"VARCHAR", ""},
                                      {"VARCHAR2", ""},
                                      {"VARRAY", ""},
                                      {"VARYING ARRAY", ""}};

const char* const typeColumns =
    "OWNER V128, TYPE_NAME V128, TYPECODE V128, ATTRIBUTES N, METHODS N, PREDEFINED V3, INCOMPLETE V3,"
    "FINAL V3 9.0, INSTANTIABLE V3 9.0, SUPERTYPE_OWNER V128 9.0, SUPERTYPE_NAME V128 9.0,"
    "LOCAL_ATTRIBUTES N 9.0, LOCAL_METHODS N 9.0";

// User types: the TYPE objects with their kind and counts from the catalog; a type without
// that row is only declared (incomplete). "$OBJ" is the object id for the grant rule.
const char* const userTypes =
    R"(SELECT O.OWNER AS OWNER, O.NAME AS TYPE_NAME, coalesce(T.TYPECODE, 'OBJECT') AS TYPECODE,
  coalesce(T.ATTRIBUTES, 0) AS ATTRIBUTES, coalesce(T.METHODS, 0) AS METHODS, 'NO' AS PREDEFINED,
  CASE WHEN T.OBJ_ID IS NULL THEN 'YES' ELSE 'NO' END AS INCOMPLETE,
  coalesce(T.FINAL, 'YES') AS FINAL, coalesce(T.INSTANTIABLE, 'YES') AS INSTANTIABLE,
  T.SUPERTYPE_OWNER AS SUPERTYPE_OWNER, T.SUPERTYPE_NAME AS SUPERTYPE_NAME,
  CASE WHEN T.SUPERTYPE_NAME IS NOT NULL THEN coalesce(T.ATTRIBUTES, 0) END AS LOCAL_ATTRIBUTES,
  CASE WHEN T.SUPERTYPE_NAME IS NOT NULL THEN coalesce(T.METHODS, 0) END AS LOCAL_METHODS, O.OBJ_ID AS "$OBJ"
  FROM "SYS$OBJ" O LEFT JOIN "SYS$TYPE" T ON T.OBJ_ID = O.OBJ_ID WHERE O.TYPE = 'TYPE' AND O.SUBNAME IS NULL)";

QString predefinedRows(const QString& version)
{
    std::vector<QStringList> rows;
    for (const Predefined& p : predefinedTypes) {
        if (!VersionAtLeast(version, QString::fromLatin1(p.since)))
            continue;
        const QString name = Literal(QString::fromLatin1(p.name));
        rows.push_back({QStringLiteral("NULL"), name, name, QStringLiteral("0"), QStringLiteral("0"),
                        QStringLiteral("'YES'"), QStringLiteral("'NO'"), QStringLiteral("'YES'"),
                        QStringLiteral("'YES'"), QStringLiteral("NULL"), QStringLiteral("NULL"),
                        QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL")});
    }
    return Rows(rows, {QStringLiteral("OWNER"), QStringLiteral("TYPE_NAME"), QStringLiteral("TYPECODE"),
                       QStringLiteral("ATTRIBUTES"), QStringLiteral("METHODS"), QStringLiteral("PREDEFINED"),
                       QStringLiteral("INCOMPLETE"), QStringLiteral("FINAL"), QStringLiteral("INSTANTIABLE"),
                       QStringLiteral("SUPERTYPE_OWNER"), QStringLiteral("SUPERTYPE_NAME"),
                       QStringLiteral("LOCAL_ATTRIBUTES"), QStringLiteral("LOCAL_METHODS"),
                       QStringLiteral("$OBJ")});
}

const char* const typeList = "OWNER, TYPE_NAME, TYPECODE, ATTRIBUTES, METHODS, PREDEFINED, INCOMPLETE, "
                             "FINAL, INSTANTIABLE, SUPERTYPE_OWNER,"
                             " SUPERTYPE_NAME, LOCAL_ATTRIBUTES, LOCAL_METHODS";

} // namespace

void RegisterSchemaViews(DictionaryRegistry& registry)
{
    // Partitioned tables: the kind of partitioning kept at creation, the partitions counted.
    AddFamily(
        registry,
        {"PART_TABLES",
         "OWNER V128, TABLE_NAME V128, PARTITIONING_TYPE V9, SUBPARTITIONING_TYPE V9 9.2, PARTITION_COUNT N,"
         "DEF_SUBPARTITION_COUNT N, PARTITIONING_KEY_COUNT N, SUBPARTITIONING_KEY_COUNT N 9.2, STATUS V8,"
         "DEF_TABLESPACE_NAME V30, DEF_PCT_FREE N, DEF_PCT_USED N, DEF_INI_TRANS N, DEF_MAX_TRANS N,"
         "DEF_INITIAL_EXTENT V40, DEF_NEXT_EXTENT V40, DEF_MIN_EXTENTS V40, DEF_MAX_EXTENTS V40, "
         "DEF_PCT_INCREASE V40,"
         "DEF_FREELISTS N, DEF_FREELIST_GROUPS N, DEF_LOGGING V7, DEF_BUFFER_POOL V7",
         "OWNER",
         R"(SELECT O.OWNER AS OWNER, O.NAME AS TABLE_NAME, P.PARTITIONING_TYPE AS PARTITIONING_TYPE,
  P.SUBPARTITIONING_TYPE AS SUBPARTITIONING_TYPE,
  (SELECT COUNT(*) FROM "SYS$PART" Q JOIN "SYS$OBJ" QO ON QO.OBJ_ID = Q.OBJ_ID AND QO.TYPE = 'TABLE PARTITION'
    WHERE Q.BASE_OBJ_ID = O.OBJ_ID) AS PARTITION_COUNT,
  P.DEF_SUBPARTITION_COUNT AS DEF_SUBPARTITION_COUNT, P.PARTITIONING_KEY_COUNT AS PARTITIONING_KEY_COUNT,
  P.SUBPARTITIONING_KEY_COUNT AS SUBPARTITIONING_KEY_COUNT, 'VALID' AS STATUS,
  coalesce(P.DEF_TABLESPACE_NAME, (SELECT DEFAULT_TABLESPACE FROM "SYS$USERX" WHERE NAME = O.OWNER), 'USERS')
    AS DEF_TABLESPACE_NAME,
  10 AS DEF_PCT_FREE, 40 AS DEF_PCT_USED, 1 AS DEF_INI_TRANS, 255 AS DEF_MAX_TRANS, 'DEFAULT' AS DEF_INITIAL_EXTENT,
  'DEFAULT' AS DEF_NEXT_EXTENT, 'DEFAULT' AS DEF_MIN_EXTENTS, 'DEFAULT' AS DEF_MAX_EXTENTS,
  'DEFAULT' AS DEF_PCT_INCREASE, 0 AS DEF_FREELISTS, 0 AS DEF_FREELIST_GROUPS, 'NONE' AS DEF_LOGGING,
  'DEFAULT' AS DEF_BUFFER_POOL, O.OBJ_ID AS "$OBJ"
  FROM "SYS$PARTTAB" P JOIN "SYS$OBJ" O ON O.OBJ_ID = P.OBJ_ID AND O.TYPE = 'TABLE' AND O.SUBNAME IS NULL)",
         "$OBJ", "8.0"});

    // Partitioned indexes are local: partitioned as their table, PREFIXED when they lead with
    // its partitioning key.
    AddFamily(
        registry,
        {"PART_INDEXES",
         "OWNER V128, INDEX_NAME V128, TABLE_NAME V128, PARTITIONING_TYPE V9, SUBPARTITIONING_TYPE V9 9.2,"
         "PARTITION_COUNT N, DEF_SUBPARTITION_COUNT N, PARTITIONING_KEY_COUNT N, SUBPARTITIONING_KEY_COUNT N "
         "9.2,"
         "LOCALITY V6, ALIGNMENT V12, DEF_TABLESPACE_NAME V30, DEF_PCT_FREE N, DEF_INI_TRANS N, "
         "DEF_MAX_TRANS N,"
         "DEF_INITIAL_EXTENT V40, DEF_NEXT_EXTENT V40, DEF_MIN_EXTENTS V40, DEF_MAX_EXTENTS V40,"
         "DEF_PCT_INCREASE V40, DEF_FREELISTS N, DEF_FREELIST_GROUPS N, DEF_LOGGING V7, DEF_BUFFER_POOL V7",
         "OWNER",
         R"(SELECT O.OWNER AS OWNER, O.NAME AS INDEX_NAME, T.NAME AS TABLE_NAME, P.PARTITIONING_TYPE AS PARTITIONING_TYPE,
  P.SUBPARTITIONING_TYPE AS SUBPARTITIONING_TYPE,
  (SELECT COUNT(*) FROM "SYS$PART" Q JOIN "SYS$OBJ" QO ON QO.OBJ_ID = Q.OBJ_ID AND QO.TYPE = 'INDEX PARTITION'
    WHERE Q.BASE_OBJ_ID = O.OBJ_ID) AS PARTITION_COUNT,
  P.DEF_SUBPARTITION_COUNT AS DEF_SUBPARTITION_COUNT, P.PARTITIONING_KEY_COUNT AS PARTITIONING_KEY_COUNT,
  P.SUBPARTITIONING_KEY_COUNT AS SUBPARTITIONING_KEY_COUNT, 'LOCAL' AS LOCALITY,
  CASE WHEN substr(I.COLUMNS, 1, instr(I.COLUMNS || ',', ',') - 1) =
    (SELECT K.COLUMN_NAME FROM "SYS$PARTKEY" K WHERE K.OBJ_ID = I.TABLE_OBJ_ID AND K.KIND = 'P' AND K.POSITION = 1)
    THEN 'PREFIXED' ELSE 'NON_PREFIXED' END AS ALIGNMENT,
  coalesce(I.TABLESPACE_NAME, (SELECT DEFAULT_TABLESPACE FROM "SYS$USERX" WHERE NAME = O.OWNER), 'USERS')
    AS DEF_TABLESPACE_NAME,
  10 AS DEF_PCT_FREE, 2 AS DEF_INI_TRANS, 255 AS DEF_MAX_TRANS, 'DEFAULT' AS DEF_INITIAL_EXTENT,
  'DEFAULT' AS DEF_NEXT_EXTENT, 'DEFAULT' AS DEF_MIN_EXTENTS, 'DEFAULT' AS DEF_MAX_EXTENTS,
  'DEFAULT' AS DEF_PCT_INCREASE, 0 AS DEF_FREELISTS, 0 AS DEF_FREELIST_GROUPS, 'NONE' AS DEF_LOGGING,
  'DEFAULT' AS DEF_BUFFER_POOL, T.OBJ_ID AS "$OBJ"
  FROM "SYS$IND" I JOIN "SYS$OBJ" O ON O.OBJ_ID = I.OBJ_ID JOIN "SYS$OBJ" T ON T.OBJ_ID = I.TABLE_OBJ_ID
  JOIN "SYS$PARTTAB" P ON P.OBJ_ID = I.TABLE_OBJ_ID
  WHERE EXISTS (SELECT 1 FROM "SYS$PART" IP WHERE IP.BASE_OBJ_ID = O.OBJ_ID))",
         "$OBJ", "8.0"});

    // The partitioning (P) and subpartitioning (S) keys of tables, and of their local indexes.
    for (const auto& [family, kind, since] :
         {std::tuple{"PART_KEY_COLUMNS", "P", "8.0"}, std::tuple{"SUBPART_KEY_COLUMNS", "S", "8.1"}}) {
        const QByteArray inner =
            QStringLiteral(
                R"(SELECT O.OWNER AS OWNER, O.NAME AS NAME, 'TABLE' AS OBJECT_TYPE, K.COLUMN_NAME AS COLUMN_NAME,
  K.POSITION AS COLUMN_POSITION, O.OBJ_ID AS "$OBJ"
  FROM "SYS$PARTKEY" K JOIN "SYS$OBJ" O ON O.OBJ_ID = K.OBJ_ID AND O.TYPE = 'TABLE' WHERE K.KIND = '%1'
UNION ALL
SELECT O.OWNER, O.NAME, 'INDEX', K.COLUMN_NAME, K.POSITION, I.TABLE_OBJ_ID
  FROM "SYS$IND" I JOIN "SYS$OBJ" O ON O.OBJ_ID = I.OBJ_ID JOIN "SYS$PARTKEY" K ON K.OBJ_ID = I.TABLE_OBJ_ID
  WHERE K.KIND = '%1' AND EXISTS (SELECT 1 FROM "SYS$PART" IP WHERE IP.BASE_OBJ_ID = I.OBJ_ID))")
                .arg(QLatin1String(kind))
                .toUtf8();
        AddFamily(registry,
                  {family, "OWNER V128, NAME V128, OBJECT_TYPE C5, COLUMN_NAME V4000, COLUMN_POSITION N",
                   "OWNER", inner.constData(), "$OBJ", since});
    }

    AddFamily(registry,
              {"IND_SUBPARTITIONS",
               "INDEX_OWNER V128, INDEX_NAME V128, PARTITION_NAME V128, SUBPARTITION_NAME V128, HIGH_VALUE L,"
               "HIGH_VALUE_LENGTH N, SUBPARTITION_POSITION N, STATUS V8, TABLESPACE_NAME V30",
               "INDEX_OWNER",
               R"(SELECT B.OWNER AS INDEX_OWNER, B.NAME AS INDEX_NAME, P.PARENT_NAME AS PARTITION_NAME,
  O.SUBNAME AS SUBPARTITION_NAME, P.HIGH_VALUE AS HIGH_VALUE, length(P.HIGH_VALUE) AS HIGH_VALUE_LENGTH,
  P.POSITION AS SUBPARTITION_POSITION, P.STATUS AS STATUS, P.TABLESPACE_NAME AS TABLESPACE_NAME, B.OBJ_ID AS "$OBJ"
  FROM "SYS$PART" P JOIN "SYS$OBJ" O ON O.OBJ_ID = P.OBJ_ID AND O.TYPE = 'INDEX SUBPARTITION'
  JOIN "SYS$OBJ" B ON B.OBJ_ID = P.BASE_OBJ_ID)",
               "$OBJ", "8.1"});

    // Directories belong to SYS. ALL_ shows those the user holds a grant on (itself, its
    // roles or PUBLIC), every one with the DBA role; there is no USER_ view.
    static const QString directories = QStringLiteral(
        R"(SELECT 'SYS' AS OWNER, O.NAME AS DIRECTORY_NAME, D.PATH AS DIRECTORY_PATH, O.OBJ_ID AS "$OBJ"
  FROM "SYS$OBJ" O JOIN "SYS$DIR" D ON D.OBJ_ID = O.OBJ_ID WHERE O.TYPE = 'DIRECTORY')");
    const char* directoryColumns =
        "OWNER V128, DIRECTORY_NAME V128, DIRECTORY_PATH V4000, ORIGIN_CON_ID N 12.1";
    AddDynamicView(
        registry, "DBA_DIRECTORIES", directoryColumns,
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(
                       "SELECT OWNER, DIRECTORY_NAME, DIRECTORY_PATH, %1 AS ORIGIN_CON_ID FROM (%2)")
                .arg(s.containerId)
                .arg(directories);
        },
        true, "8.1");
    AddDynamicView(
        registry, "ALL_DIRECTORIES", directoryColumns,
        [](SampleDatabase&, const SessionContext& s) {
            QString sql =
                QStringLiteral(
                    "SELECT OWNER, DIRECTORY_NAME, DIRECTORY_PATH, %1 AS ORIGIN_CON_ID FROM (%2) AS X")
                    .arg(s.containerId)
                    .arg(directories);
            if (!s.isDba)
                sql += QStringLiteral(
                           " WHERE X.\"$OBJ\" IN (SELECT OBJ_ID FROM \"SYS$TABPRIV\" WHERE GRANTEE IN (%1))")
                           .arg(EnabledNamesSql(s));
            return sql;
        },
        false, "8.1");

    // Types: ALL_ and DBA_ also list the predefined ones, without an owner.
    AddDynamicView(
        registry, "DBA_TYPES", typeColumns,
        [](SampleDatabase& db, const SessionContext&) {
            return QStringLiteral("SELECT %1 FROM (%2 UNION ALL %3)")
                .arg(QLatin1String(typeList), predefinedRows(db.knobs().version), QLatin1String(userTypes));
        },
        true, "8.0");
    AddDynamicView(
        registry, "ALL_TYPES", typeColumns,
        [](SampleDatabase& db, const SessionContext& s) {
            const QString user = SqlLiteral(s.userName);
            QString visible = QStringLiteral("1");
            if (!s.isDba)
                visible = QStringLiteral("X.OWNER IS NULL OR X.OWNER = %1 OR X.\"$OBJ\" IN "
                                         "(SELECT OBJ_ID FROM \"SYS$TABPRIV\" WHERE GRANTEE IN (%2))")
                              .arg(user, EnabledNamesSql(s));
            return QStringLiteral("SELECT %1 FROM (%2 UNION ALL %3) AS X WHERE %4")
                .arg(QLatin1String(typeList), predefinedRows(db.knobs().version), QLatin1String(userTypes),
                     visible);
        },
        false, "8.0");
    AddDynamicView(
        registry, "USER_TYPES",
        "TYPE_NAME V128, TYPECODE V128, ATTRIBUTES N, METHODS N, PREDEFINED V3, INCOMPLETE V3, FINAL V3 9.0,"
        "INSTANTIABLE V3 9.0, SUPERTYPE_OWNER V128 9.0, SUPERTYPE_NAME V128 9.0, LOCAL_ATTRIBUTES N 9.0,"
        "LOCAL_METHODS N 9.0",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral("SELECT %1 FROM (%2) AS X WHERE X.OWNER = %3")
                .arg(QString::fromLatin1(typeList).section(QLatin1Char(','), 1).trimmed(),
                     QLatin1String(userTypes), SqlLiteral(s.userName));
        },
        false, "8.0");
}

} // namespace sample::dictionary
