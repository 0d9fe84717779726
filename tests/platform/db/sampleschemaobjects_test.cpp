// What the table and schema object editors read and run: stored triggers and their columns,
// compile errors, ALTER ... COMPILE of every compilable kind, libraries, LOB columns,
// partitioned indexes and key columns, and the version gates of these views.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

using namespace dbtest;

namespace {

class SchemaObjects : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE ORDERS (ID NUMBER(10) PRIMARY KEY, STATUS VARCHAR2(10), AMOUNT NUMBER(8,2), "
             "NOTE CLOB, PHOTO BLOB, CHANGED DATE)");
    }

    // Runs a statement and returns the server's warning text ("" when none).
    QString warningOf(const QString& sql)
    {
        TqzQuery query;
        query.setConnection(main.get());
        query.setParamCreate(false);
        query.setSQL(sql);
        query.execSQL();
        return query.warning().message;
    }
};

const char* const triggerRow =
    "SELECT TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_OWNER, BASE_OBJECT_TYPE, TABLE_NAME, REFERENCING_NAMES, "
    "WHEN_CLAUSE, STATUS, ACTION_TYPE FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'T1'";
const char* const triggerColumns = "SELECT COLUMN_NAME, COLUMN_LIST, COLUMN_USAGE FROM USER_TRIGGER_COLS "
                                   "WHERE TRIGGER_NAME = 'T1' ORDER BY COLUMN_NAME";

} // namespace

TEST_F(SchemaObjects, TriggerFormsBecomeDictionaryRows)
{
    exec("CREATE VIEW ORDERS_V AS SELECT ID, STATUS FROM ORDERS");
    struct Case
    {
        const char* ddl;
        QStringList trigger;
        QStringList columns;
    };
    const Case cases[] = {
        {"CREATE TRIGGER T1 BEFORE INSERT OR UPDATE ON ORDERS FOR EACH ROW\nBEGIN\n  :NEW.CHANGED := "
         "SYSDATE;\nEND;",
         {"BEFORE EACH ROW|INSERT OR UPDATE|SCOTT|TABLE|ORDERS|REFERENCING NEW AS NEW OLD AS OLD|<null>|"
          "ENABLED|PL/SQL"},
         {"CHANGED|NO|NEW OUT"}},
        // Events in Oracle's order; UPDATE OF lists its columns; WHEN reads the rows without colons.
        {"CREATE OR REPLACE TRIGGER t1 AFTER DELETE OR UPDATE OF STATUS, AMOUNT ON ORDERS "
         "REFERENCING OLD AS O NEW AS N FOR EACH ROW WHEN (N.AMOUNT > O.AMOUNT)\n"
         "BEGIN\n  IF :O.STATUS = 'NEW' THEN NULL; END IF;\nEND;",
         {"AFTER EACH ROW|UPDATE OR DELETE|SCOTT|TABLE|ORDERS|REFERENCING NEW AS N OLD AS O|N.AMOUNT > "
          "O.AMOUNT|"
          "ENABLED|PL/SQL"},
         {"AMOUNT|YES|NEW IN OLD IN", "STATUS|YES|OLD IN"}},
        {"CREATE OR REPLACE TRIGGER T1 AFTER INSERT ON ORDERS DISABLE CALL LOG_ORDER",
         {"AFTER STATEMENT|INSERT|SCOTT|TABLE|ORDERS|REFERENCING NEW AS NEW OLD AS OLD|<null>|DISABLED|CALL"},
         {}},
        {"CREATE OR REPLACE TRIGGER T1 INSTEAD OF INSERT ON ORDERS_V FOR EACH ROW\n"
         "BEGIN\n  INSERT INTO ORDERS (ID, STATUS) VALUES (:NEW.ID, :NEW.STATUS);\nEND;",
         {"INSTEAD OF|INSERT|SCOTT|VIEW|ORDERS_V|REFERENCING NEW AS NEW OLD AS OLD|<null>|ENABLED|PL/SQL"},
         {"ID|NO|NEW IN", "STATUS|NO|NEW IN"}},
        {"CREATE OR REPLACE TRIGGER T1 FOR INSERT ON ORDERS COMPOUND TRIGGER\n"
         "  BEFORE EACH ROW IS\n  BEGIN\n    :NEW.CHANGED := SYSDATE;\n  END BEFORE EACH ROW;\nEND T1;",
         {"COMPOUND|INSERT|SCOTT|TABLE|ORDERS|REFERENCING NEW AS NEW OLD AS OLD|<null>|ENABLED|PL/SQL"},
         {"CHANGED|NO|NEW OUT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddl);
        exec(QString::fromUtf8(c.ddl));
        EXPECT_EQ(rows(triggerRow), c.trigger);
        EXPECT_EQ(rows(triggerColumns), c.columns);
        EXPECT_EQ(
            rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'T1' AND OBJECT_TYPE = 'TRIGGER'"),
            QStringList{"VALID"});
    }
}

TEST_F(SchemaObjects, TriggerTextsReadBackAsWritten)
{
    exec("CREATE TRIGGER ORDERS_BIU\n  BEFORE INSERT OR UPDATE ON ORDERS\n  FOR EACH ROW\n"
         "  WHEN (NEW.STATUS IS NULL)\nBEGIN\n  :NEW.STATUS := 'NEW';\nEND;");
    EXPECT_EQ(rows("SELECT DESCRIPTION, TRIGGER_BODY FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'ORDERS_BIU'"),
              QStringList{"ORDERS_BIU\n  BEFORE INSERT OR UPDATE ON ORDERS\n  FOR EACH ROW\n|"
                          "BEGIN\n  :NEW.STATUS := 'NEW';\nEND;\n"});
    // The source starts at the word TRIGGER, one line per row with its line feed.
    EXPECT_EQ(rows("SELECT LINE, TEXT FROM USER_SOURCE WHERE NAME = 'ORDERS_BIU' AND TYPE = 'TRIGGER' "
                   "AND LINE IN (1, 7) ORDER BY LINE"),
              (QStringList{"1|TRIGGER ORDERS_BIU\n", "7|END;"}));
    EXPECT_EQ(
        rows("SELECT REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE NAME = 'ORDERS_BIU'"),
        QStringList{"ORDERS|TABLE"});
}

TEST_F(SchemaObjects, TriggerErrorsFollowOracle)
{
    const SqlCase cases[] = {
        {"CREATE TRIGGER T2 BEFORE INSERT ON NOPE FOR EACH ROW BEGIN NULL; END;",
         {},
         "ORA-00942: table or view does not exist"},
        {"CREATE TRIGGER T2 BEFORE UPDATE OF NOPE ON ORDERS FOR EACH ROW BEGIN NULL; END;",
         {},
         "ORA-00904: \"NOPE\": invalid identifier"},
        {"CREATE TRIGGER T2 BEFORE INSERT ON ORDERS WHEN (NEW.ID > 0) BEGIN NULL; END;",
         {},
         "ORA-04077: WHEN clause cannot be used with table level triggers"},
        {"CREATE TRIGGER T2 BEFORE INSERT ON ORDERS BEGIN :NEW.ID := 1; END;",
         {},
         "ORA-04082: NEW or OLD references not allowed in table level triggers"},
        {"CREATE TRIGGER T2 INSTEAD OF INSERT ON ORDERS FOR EACH ROW BEGIN NULL; END;",
         {},
         "ORA-25002: cannot create INSTEAD OF triggers on tables"},
        {"CREATE TRIGGER T2 SOMETIME INSERT ON ORDERS BEGIN NULL; END;",
         {},
         "ORA-04079: invalid trigger clause"},
        {"ALTER TRIGGER NOPE ENABLE", {}, "ORA-04080: trigger 'NOPE' does not exist"},
        {"DROP TRIGGER NOPE", {}, "ORA-04080: trigger 'NOPE' does not exist"},
        // None of them left anything behind.
        {"SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_TYPE = 'TRIGGER'", {"0"}},
    };
    expectCases(std::vector<SqlCase>(std::begin(cases), std::end(cases)));
    exec("CREATE TRIGGER T2 BEFORE INSERT ON ORDERS FOR EACH ROW BEGIN NULL; END;");
    EXPECT_EQ(error("CREATE TRIGGER T2 BEFORE INSERT ON ORDERS FOR EACH ROW BEGIN NULL; END;"),
              "ORA-04081: trigger 'T2' already exists");
}

TEST_F(SchemaObjects, BadFieldsCompileWithErrorsAndAWarning)
{
    // Stored INVALID; the statement succeeds with Oracle's warning, the errors are listed with
    // the line counted from the action's first line.
    EXPECT_EQ(warningOf("CREATE TRIGGER T3 BEFORE INSERT ON ORDERS FOR EACH ROW\nBEGIN\n"
                        "  :NEW.NOPE := 1;\nEND;"),
              "ORA-24344: success with compilation error");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'T3'"), QStringList{"INVALID"});
    EXPECT_EQ(rows("SELECT TYPE, SEQUENCE, LINE, POSITION, TEXT, ATTRIBUTE, MESSAGE_NUMBER FROM USER_ERRORS "
                   "WHERE NAME = 'T3' ORDER BY SEQUENCE"),
              QStringList{"TRIGGER|1|2|3|PLS-00049: bad bind variable 'NEW.NOPE'|ERROR|49"});
    // Fixed, it is valid and the errors are gone.
    EXPECT_EQ(warningOf("CREATE OR REPLACE TRIGGER T3 BEFORE INSERT ON ORDERS FOR EACH ROW\nBEGIN\n"
                        "  :NEW.STATUS := 'NEW';\nEND;"),
              "");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'T3'"), QStringList{"VALID"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_ERRORS WHERE NAME = 'T3'"), QStringList{"0"});

    // A package body without its package declaration.
    EXPECT_EQ(warningOf("CREATE PACKAGE BODY PK1 AS\n  PROCEDURE P IS BEGIN NULL; END;\nEND PK1;"),
              "ORA-24344: success with compilation error");
    EXPECT_EQ(rows("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'PK1' ORDER BY LINE, POSITION"),
              (QStringList{"0|0|PL/SQL: Compilation unit analysis terminated",
                           "1|14|PLS-00304: cannot compile body of 'PK1' without its header"}));
}

TEST_F(SchemaObjects, CompileEveryKind)
{
    exec("CREATE TRIGGER T4 BEFORE INSERT ON ORDERS FOR EACH ROW BEGIN :NEW.STATUS := 'NEW'; END;");
    exec("CREATE PROCEDURE P1 IS BEGIN NULL; END;");
    exec("CREATE FUNCTION F1 RETURN NUMBER IS BEGIN RETURN 1; END;");
    exec("CREATE PACKAGE BODY PK2 AS PROCEDURE P IS BEGIN NULL; END; END;");
    exec("CREATE VIEW V1 AS SELECT ID FROM ORDERS");
    database->setClock(QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC));
    // The package declaration comes after its body: compiling the package makes both valid.
    exec("CREATE PACKAGE PK2 AS PROCEDURE P; END;");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'PK2' ORDER BY OBJECT_TYPE"),
              (QStringList{"VALID", "INVALID"}));
    for (const char* compile :
         {"ALTER PROCEDURE P1 COMPILE", "ALTER FUNCTION F1 COMPILE DEBUG", "ALTER PACKAGE PK2 COMPILE",
          "ALTER PACKAGE PK2 COMPILE BODY", "ALTER PACKAGE PK2 COMPILE SPECIFICATION REUSE SETTINGS",
          "ALTER TRIGGER T4 COMPILE", "ALTER VIEW V1 COMPILE"})
        EXPECT_EQ(warningOf(QString::fromLatin1(compile)), "") << compile;
    const SqlCase cases[] = {
        {"SELECT OBJECT_NAME || ' ' || OBJECT_TYPE || ' ' || STATUS || ' ' || "
         "TO_CHAR(LAST_DDL_TIME, 'DD') FROM USER_OBJECTS WHERE OBJECT_NAME IN ('P1', 'F1', 'PK2', 'T4', "
         "'V1') "
         "ORDER BY OBJECT_NAME, OBJECT_TYPE",
         {"F1 FUNCTION VALID 15", "P1 PROCEDURE VALID 15", "PK2 PACKAGE VALID 15",
          "PK2 PACKAGE BODY VALID 15", "T4 TRIGGER VALID 15", "V1 VIEW VALID 15"}},
        {"SELECT COUNT(*) FROM USER_ERRORS", {"0"}},
        // Source and arguments are rebuilt the same.
        {"SELECT COUNT(*) FROM USER_SOURCE WHERE NAME = 'F1'", {"1"}},
        {"SELECT POSITION, DATA_TYPE, IN_OUT FROM USER_ARGUMENTS WHERE OBJECT_NAME = 'F1'", {"0|NUMBER|OUT"}},
        {"ALTER PROCEDURE NOPE COMPILE", {}, "ORA-04043: object NOPE does not exist"},
        {"ALTER PACKAGE P1 COMPILE", {}, "ORA-04043: object P1 does not exist"},
        {"ALTER TRIGGER NOPE COMPILE", {}, "ORA-04080: trigger 'NOPE' does not exist"},
        {"ALTER TYPE NOPE COMPILE", {}, "ORA-04043: object NOPE does not exist"},
        {"ALTER VIEW NOPE COMPILE", {}, "ORA-00942: table or view does not exist"},
    };
    expectCases(std::vector<SqlCase>(std::begin(cases), std::end(cases)));

    // A view over a dropped table compiles INVALID with the warning; the table back, VALID.
    exec("DROP TABLE ORDERS PURGE");
    EXPECT_EQ(warningOf("ALTER VIEW V1 COMPILE"), "ORA-24344: success with compilation error");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'V1'"), QStringList{"INVALID"});
    // The table's triggers went with it.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TRIGGERS"), QStringList{"0"});
    exec("CREATE TABLE ORDERS (ID NUMBER)");
    EXPECT_EQ(warningOf("ALTER VIEW V1 COMPILE"), "");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'V1'"), QStringList{"VALID"});
}

TEST_F(SchemaObjects, TriggersAreEnabledDisabledAndRenamed)
{
    exec("CREATE TRIGGER T5 BEFORE INSERT ON ORDERS FOR EACH ROW BEGIN NULL; END;");
    exec("CREATE TRIGGER T6 AFTER DELETE ON ORDERS BEGIN NULL; END;");
    const char* status = "SELECT TRIGGER_NAME || '=' || STATUS FROM USER_TRIGGERS ORDER BY TRIGGER_NAME";
    exec("ALTER TRIGGER T5 DISABLE");
    EXPECT_EQ(rows(status), (QStringList{"T5=DISABLED", "T6=ENABLED"}));
    // A recompile keeps the state ALTER TRIGGER gave.
    exec("ALTER TRIGGER T5 COMPILE");
    EXPECT_EQ(rows(status), (QStringList{"T5=DISABLED", "T6=ENABLED"}));
    exec("ALTER TABLE ORDERS DISABLE ALL TRIGGERS");
    EXPECT_EQ(rows(status), (QStringList{"T5=DISABLED", "T6=DISABLED"}));
    exec("ALTER TABLE ORDERS ENABLE ALL TRIGGERS");
    EXPECT_EQ(rows(status), (QStringList{"T5=ENABLED", "T6=ENABLED"}));
    exec("ALTER TRIGGER T6 RENAME TO T7");
    EXPECT_EQ(rows(status), (QStringList{"T5=ENABLED", "T7=ENABLED"}));
    EXPECT_EQ(error("ALTER TRIGGER T5 RENAME TO T7"), "ORA-04081: trigger 'T7' already exists");
    exec("DROP TRIGGER T7");
    EXPECT_EQ(rows(status), QStringList{"T5=ENABLED"});
    // Another user without privileges sees none of them and may not change them.
    auto reader = connect(QStringLiteral("READER"));
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM ALL_TRIGGERS WHERE TABLE_OWNER = 'SCOTT'"),
              QStringList{"0"});
    EXPECT_EQ(error(*reader, "ALTER TRIGGER SCOTT.T5 DISABLE"), "ORA-01031: insufficient privileges");
}

TEST_F(SchemaObjects, LibrariesAreRecorded)
{
    auto admin = connect(QStringLiteral("ADMIN"));
    exec(*admin, "CREATE LIBRARY SCOTT.MATH_LIB AS '/opt/lib/libmath.so'");
    exec(*admin, "CREATE OR REPLACE LIBRARY SCOTT.MATH_LIB IS '/opt/lib/libmath2.so' AGENT 'EXTPROC_LINK'");
    const SqlCase cases[] = {
        {"SELECT OWNER, LIBRARY_NAME, FILE_SPEC, DYNAMIC, STATUS FROM ALL_LIBRARIES WHERE OWNER = 'SCOTT'",
         {"SCOTT|MATH_LIB|/opt/lib/libmath2.so|Y|VALID"}},
        {"SELECT OBJECT_TYPE FROM DBA_OBJECTS WHERE OBJECT_NAME = 'MATH_LIB'", {"LIBRARY"}},
        {"CREATE LIBRARY SCOTT.MATH_LIB AS 'x'", {}, "ORA-00955: name is already used by an existing object"},
        {"CREATE LIBRARY SCOTT.L2 AS NOPE", {}, "ORA-01780: string literal required"},
    };
    expectCases(*admin, std::vector<SqlCase>(std::begin(cases), std::end(cases)));
    // CREATE LIBRARY is not part of RESOURCE.
    EXPECT_EQ(error("CREATE LIBRARY L3 AS '/x.so'"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(rows("SELECT LIBRARY_NAME FROM USER_LIBRARIES"), QStringList{"MATH_LIB"});
    exec(*admin, "DROP LIBRARY SCOTT.MATH_LIB");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_LIBRARIES"), QStringList{"0"});
    EXPECT_EQ(error(*admin, "DROP LIBRARY SCOTT.MATH_LIB"),
              "ORA-04043: object SCOTT.MATH_LIB does not exist");
}

TEST_F(SchemaObjects, LobColumnsAndPartitionedIndexes)
{
    // Segment and index names as Oracle generates them: SYS_LOB/SYS_IL, object id, column id.
    EXPECT_EQ(
        rows("SELECT L.COLUMN_NAME, L.IN_ROW, L.CHUNK, L.CACHE, L.LOGGING, L.PARTITIONED FROM USER_LOBS L "
             "JOIN USER_OBJECTS O ON O.OBJECT_NAME = L.TABLE_NAME AND O.OBJECT_TYPE = 'TABLE' "
             "WHERE L.SEGMENT_NAME = 'SYS_LOB' || LPAD(O.OBJECT_ID, 10, '0') || 'C0000' || "
             "CASE L.COLUMN_NAME WHEN 'NOTE' THEN 4 ELSE 5 END || '$$' "
             "AND L.INDEX_NAME = 'SYS_IL' || SUBSTR(L.SEGMENT_NAME, 8) ORDER BY L.COLUMN_NAME"),
        (QStringList{"NOTE|YES|8192|NO|YES|NO", "PHOTO|YES|8192|NO|YES|NO"}));
    exec("CREATE TABLE SALES (SOLD_ON DATE, SHOP CHAR(4), PRODUCT NUMBER) "
         "PARTITION BY RANGE (SOLD_ON) SUBPARTITION BY HASH (PRODUCT) SUBPARTITIONS 2 ("
         "PARTITION P1 VALUES LESS THAN (TO_DATE('2025-01-01', 'YYYY-MM-DD')), "
         "PARTITION P2 VALUES LESS THAN (MAXVALUE))");
    exec("CREATE INDEX SALES_DATE_IX ON SALES (SOLD_ON, SHOP) LOCAL");
    exec("CREATE INDEX SALES_SHOP_IX ON SALES (SHOP) LOCAL");
    exec("CREATE INDEX SALES_PRODUCT_IX ON SALES (PRODUCT)");
    const SqlCase cases[] = {
        {"SELECT INDEX_NAME, TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, LOCALITY, "
         "ALIGNMENT FROM USER_PART_INDEXES ORDER BY INDEX_NAME",
         {"SALES_DATE_IX|SALES|RANGE|HASH|2|LOCAL|PREFIXED",
          "SALES_SHOP_IX|SALES|RANGE|HASH|2|LOCAL|NON_PREFIXED"}},
        {"SELECT OWNER, NAME, OBJECT_TYPE, COLUMN_NAME, COLUMN_POSITION FROM SYS.ALL_PART_KEY_COLUMNS "
         "WHERE OWNER = 'SCOTT' ORDER BY NAME",
         {"SCOTT|SALES|TABLE|SOLD_ON|1", "SCOTT|SALES_DATE_IX|INDEX|SOLD_ON|1",
          "SCOTT|SALES_SHOP_IX|INDEX|SOLD_ON|1"}},
        {"SELECT NAME, OBJECT_TYPE, COLUMN_NAME FROM USER_SUBPART_KEY_COLUMNS WHERE NAME = 'SALES'",
         {"SALES|TABLE|PRODUCT"}},
        {"SELECT COUNT(*) FROM USER_PART_KEY_COLUMNS WHERE NAME = 'SALES_PRODUCT_IX'", {"0"}},
    };
    expectCases(std::vector<SqlCase>(std::begin(cases), std::end(cases)));
}

TEST_F(SchemaObjects, VersionGatesOfTheEditorsViews)
{
    struct Case
    {
        const char* sql;
        QStringList ok; // versions where it runs
    };
    const QStringList versions = {"8.0.6.0.0", "9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"};
    const Case cases[] = {
        {"SELECT BUFFER_POOL FROM USER_TABLES",
         {"8.0.6.0.0", "9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT COMPRESSION FROM USER_TABLES", {"9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT DROPPED FROM USER_TABLES", {"11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT INMEMORY FROM USER_TABLES", {"12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT CHAR_USED FROM USER_TAB_COLUMNS", {"9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT VIRTUAL_COLUMN FROM USER_TAB_COLS", {"11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT DEFAULT_ON_NULL FROM USER_TAB_COLS", {"12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT VISIBILITY FROM USER_INDEXES", {"11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT SUBPARTITIONING_TYPE FROM USER_PART_INDEXES",
         {"9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT COLUMN_NAME FROM SYS.ALL_SUBPART_KEY_COLUMNS",
         {"9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT COLUMN_USAGE FROM USER_TRIGGER_COLS",
         {"9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT MESSAGE_NUMBER FROM USER_ERRORS", {"11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT SECUREFILE FROM USER_LOBS", {"11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT IN_ROW FROM USER_LOBS", {"9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT INMEMORY FROM USER_TAB_PARTITIONS", {"12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT TYPE FROM ALL_TAB_PRIVS", {"12.1.0.2.0", "19.0.0.0.0"}},
        // Object and nested tables cannot be made here: the views are there and list none.
        {"SELECT TABLE_TYPE FROM ALL_OBJECT_TABLES",
         {"8.0.6.0.0", "9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT PARENT_TABLE_COLUMN FROM ALL_NESTED_TABLES",
         {"8.0.6.0.0", "9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT COMPRESSION FROM ALL_OBJECT_TABLES",
         {"9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT COLUMN_NAME FROM ALL_COL_PRIVS",
         {"8.0.6.0.0", "9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT SEGMENT_TYPE FROM USER_SEGMENTS",
         {"8.0.6.0.0", "9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        // The views every version has.
        {"SELECT FILE_SPEC FROM USER_LIBRARIES",
         {"8.0.6.0.0", "9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
        {"SELECT TRIGGER_BODY FROM USER_TRIGGERS",
         {"8.0.6.0.0", "9.2.0.8.0", "11.2.0.4.0", "12.1.0.2.0", "19.0.0.0.0"}},
    };
    for (const QString& version : versions) {
        database->setVersion(version);
        for (const Case& c : cases) {
            SCOPED_TRACE(version.toStdString() + ": " + c.sql);
            const QString got = error(QString::fromUtf8(c.sql));
            if (c.ok.contains(version))
                EXPECT_EQ(got, "");
            else
                EXPECT_TRUE(got.startsWith("ORA-00904") || got.startsWith("ORA-00942")) << got.toStdString();
        }
    }
}

TEST_F(SchemaObjects, PhysicalAndInMemoryClausesShowInAllTables)
{
    const char* const row =
        "SELECT TABLESPACE_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, NEXT_EXTENT, "
        "MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL, LOGGING, CACHE, "
        "ROW_MOVEMENT, COMPRESSION, INMEMORY, INMEMORY_PRIORITY, INMEMORY_DISTRIBUTE, INMEMORY_COMPRESSION, "
        "INMEMORY_DUPLICATE FROM USER_TABLES WHERE TABLE_NAME = 'P1'";
    struct Case
    {
        const char* ddl;
        const char* expected;
    };
    const Case cases[] = {
        // Oracle's defaults.
        {"CREATE TABLE P1 (A NUMBER)", "USERS|10|40|1|255|65536|1048576|1|2147483645|<null>|<null>|<null>|"
                                       "DEFAULT|YES|    N|DISABLED|DISABLED|"
                                       "DISABLED|<null>|<null>|<null>|<null>"},
        {"CREATE TABLE P1 (A NUMBER) TABLESPACE TEA_DATA PCTFREE 20 PCTUSED 50 INITRANS 4 MAXTRANS 100 "
         "STORAGE (INITIAL 128K NEXT 2M MINEXTENTS 2 MAXEXTENTS UNLIMITED PCTINCREASE 0 FREELISTS 3 "
         "FREELIST GROUPS 2 BUFFER_POOL KEEP) NOLOGGING CACHE ENABLE ROW MOVEMENT COMPRESS "
         "INMEMORY PRIORITY HIGH MEMCOMPRESS FOR CAPACITY HIGH DISTRIBUTE BY ROWID RANGE DUPLICATE ALL",
         "TEA_DATA|20|50|4|100|131072|2097152|2|2147483645|0|3|2|KEEP|NO|    Y|ENABLED|ENABLED|ENABLED|HIGH|"
         "BY ROWID RANGE|FOR CAPACITY HIGH|DUPLICATE ALL"},
        // INMEMORY alone takes Oracle's defaults.
        {"CREATE TABLE P1 (A NUMBER) INMEMORY", "USERS|10|40|1|255|65536|1048576|1|2147483645|<null>|<null>|<"
                                                "null>|DEFAULT|YES|    N|DISABLED|DISABLED|"
                                                "ENABLED|NONE|AUTO|FOR QUERY LOW|NO DUPLICATE"},
        // A tablespace with DEFAULT INMEMORY gives it to its tables; NO INMEMORY overrides it.
        {"CREATE TABLE P1 (A NUMBER) TABLESPACE TEA_ARCHIVE",
         "TEA_ARCHIVE|10|40|1|255|65536|1048576|1|2147483645|<null>|<null>|<null>|DEFAULT|YES|    N|DISABLED|"
         "DISABLED|ENABLED|NONE|AUTO|FOR QUERY LOW|NO DUPLICATE"},
        {"CREATE TABLE P1 (A NUMBER) TABLESPACE TEA_ARCHIVE NO INMEMORY",
         "TEA_ARCHIVE|10|40|1|255|65536|1048576|1|2147483645|<null>|<null>|<null>|DEFAULT|YES|    N|DISABLED|"
         "DISABLED|DISABLED|<null>|<null>|<null>|<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddl);
        exec(QString::fromUtf8(c.ddl));
        EXPECT_EQ(rows(row), QStringList{QString::fromUtf8(c.expected)});
        exec("DROP TABLE P1 PURGE");
    }

    // ALTER TABLE changes what it names and keeps the rest.
    exec("CREATE TABLE P1 (A NUMBER PRIMARY KEY) PCTFREE 5");
    const Case alters[] = {
        {"ALTER TABLE P1 NOLOGGING", "NO|    N|DISABLED|5|DISABLED"},
        {"ALTER TABLE P1 CACHE", "NO|    Y|DISABLED|5|DISABLED"},
        {"ALTER TABLE P1 ENABLE ROW MOVEMENT", "NO|    Y|ENABLED|5|DISABLED"},
        {"ALTER TABLE P1 PCTFREE 30 LOGGING NOCACHE", "YES|    N|ENABLED|30|DISABLED"},
        {"ALTER TABLE P1 INMEMORY PRIORITY CRITICAL", "YES|    N|ENABLED|30|ENABLED"},
        {"ALTER TABLE P1 NO INMEMORY", "YES|    N|ENABLED|30|DISABLED"},
        {"ALTER TABLE P1 DISABLE ROW MOVEMENT", "YES|    N|DISABLED|30|DISABLED"},
    };
    for (const Case& c : alters) {
        SCOPED_TRACE(c.ddl);
        exec(QString::fromUtf8(c.ddl));
        EXPECT_EQ(rows("SELECT LOGGING, CACHE, ROW_MOVEMENT, PCT_FREE, INMEMORY FROM USER_TABLES "
                       "WHERE TABLE_NAME = 'P1'"),
                  QStringList{QString::fromUtf8(c.expected)});
    }
    // MOVE takes the table to another tablespace and leaves its indexes unusable.
    exec("ALTER TABLE P1 MOVE TABLESPACE TEA_DATA");
    EXPECT_EQ(rows("SELECT T.TABLESPACE_NAME, I.STATUS FROM USER_TABLES T JOIN USER_INDEXES I "
                   "ON I.TABLE_NAME = T.TABLE_NAME WHERE T.TABLE_NAME = 'P1'"),
              QStringList{"TEA_DATA|UNUSABLE"});
    EXPECT_EQ(error("ALTER TABLE P1 MOVE TABLESPACE NOPE"), "ORA-00959: tablespace 'NOPE' does not exist");
    EXPECT_EQ(error("ALTER TABLE P1 STORAGE (COLOUR RED)"), "ORA-02143: invalid STORAGE option");

    // Before 12.1.0.2 the server does not know INMEMORY.
    database->setVersion(QStringLiteral("12.1.0.1.0"));
    EXPECT_EQ(error("CREATE TABLE P2 (A NUMBER) INMEMORY"), "ORA-00922: missing or invalid option");
    EXPECT_EQ(error("ALTER TABLE P1 NO INMEMORY"), "ORA-00922: missing or invalid option");
}

TEST_F(SchemaObjects, MaterializedViewsLogsAndRefreshGroups)
{
    auto admin = connect(QStringLiteral("ADMIN"));
    exec(*admin, "GRANT CREATE MATERIALIZED VIEW TO SCOTT");
    exec("INSERT INTO ORDERS (ID, STATUS, AMOUNT) VALUES (1, 'NEW', 10)");
    exec("INSERT INTO ORDERS (ID, STATUS, AMOUNT) VALUES (2, 'PAID', 20)");
    exec("COMMIT");

    // The log: its dictionary row, its table, and the changes it records.
    exec("CREATE MATERIALIZED VIEW LOG ON ORDERS WITH PRIMARY KEY, ROWID INCLUDING NEW VALUES");
    EXPECT_EQ(
        rows("SELECT LOG_OWNER, MASTER, LOG_TABLE, ROWIDS, PRIMARY_KEY, OBJECT_ID, FILTER_COLUMNS, SEQUENCE, "
             "INCLUDE_NEW_VALUES FROM USER_MVIEW_LOGS"),
        QStringList{"SCOTT|ORDERS|MLOG$_ORDERS|YES|YES|NO|NO|NO|YES"});
    EXPECT_EQ(
        rows("SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'MLOG$_ORDERS' ORDER BY COLUMN_ID"),
        (QStringList{"ID", "M_ROW$$", "SNAPTIME$$", "DMLTYPE$$", "OLD_NEW$$", "CHANGE_VECTOR$$"}));
    exec("UPDATE ORDERS SET STATUS = 'PAID' WHERE ID = 1");
    exec("COMMIT");
    EXPECT_EQ(rows("SELECT ID, DMLTYPE$$, OLD_NEW$$ FROM MLOG$_ORDERS ORDER BY OLD_NEW$$ DESC"),
              (QStringList{"1|U|O", "1|U|N"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM MLOG$_ORDERS L JOIN ORDERS O ON O.ROWID = L.M_ROW$$"),
              QStringList{"2"});

    // The materialized view: container rows, the dictionary and its schedule.
    exec("CREATE MATERIALIZED VIEW MV1\nPCTFREE 5\nREFRESH FAST ON DEMAND\n"
         "START WITH TO_DATE('2027/01/01 06:00:00', 'yyyy/MM/dd hh24:mi:ss') NEXT SYSDATE + 1\nAS\n"
         "SELECT ID, STATUS FROM ORDERS");
    const SqlCase created[] = {
        {"SELECT COUNT(*) FROM MV1", {"2"}},
        {"SELECT OWNER, MVIEW_NAME, CONTAINER_NAME, QUERY, UPDATABLE, REFRESH_MODE, REFRESH_METHOD, "
         "REWRITE_ENABLED, ON_QUERY_COMPUTATION FROM ALL_MVIEWS WHERE MVIEW_NAME = 'MV1'",
         {"SCOTT|MV1|MV1|SELECT ID, STATUS FROM ORDERS|N|DEMAND|FAST|N|N"}},
        {"SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = 'MV1' ORDER BY OBJECT_TYPE",
         {"MATERIALIZED VIEW", "TABLE"}},
        {"SELECT TO_CHAR(NEXT_DATE, 'YYYY-MM-DD HH24:MI'), INTERVAL, RNAME, IMPLICIT_DESTROY "
         "FROM ALL_REFRESH_CHILDREN WHERE OWNER = 'SCOTT' AND NAME = 'MV1'",
         {"2027-01-01 06:00|SYSDATE + 1|MV1|Y"}},
        {"SELECT RTRIM(OWNER), NAME, MASTER, TYPE FROM ALL_SNAPSHOTS WHERE NAME = 'MV1'",
         {"SCOTT|MV1|ORDERS|FAST"}},
        // The editor's load query.
        {"SELECT A.REFRESH_METHOD, A.REFRESH_MODE, A.UPDATABLE, A.REFRESH_METHOD, A.QUERY, B.CLUSTER_NAME, "
         "B.PCT_FREE, B.PCT_USED, B.INI_TRANS, B.MAX_TRANS, B.TABLESPACE_NAME, B.INITIAL_EXTENT, "
         "B.NEXT_EXTENT, "
         "B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, B.LOGGING, B.CACHE , B.COMPRESSION , "
         "A.ON_QUERY_COMPUTATION, A.REWRITE_ENABLED FROM ALL_MVIEWS A, ALL_TABLES B WHERE A.OWNER = 'SCOTT' "
         "AND A.MVIEW_NAME = 'MV1' AND A.OWNER = B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME",
         {"FAST|DEMAND|N|FAST|SELECT ID, STATUS FROM "
          "ORDERS|<null>|5|40|1|255|USERS|65536|1048576|1|2147483645|"
          "<null>|YES|    N|DISABLED|N|N"}},
        {"SELECT REFERENCED_NAME FROM USER_DEPENDENCIES WHERE NAME = 'MV1'", {"ORDERS"}},
    };
    expectCases(std::vector<SqlCase>(std::begin(created), std::end(created)));

    // A refresh brings the new rows and empties the master's log.
    exec("INSERT INTO ORDERS (ID, STATUS) VALUES (3, 'NEW')");
    exec("COMMIT");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM MV1"), QStringList{"2"});
    exec("BEGIN DBMS_MVIEW.REFRESH('\"SCOTT\".\"MV1\"'); END;");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM MV1"), QStringList{"3"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM MLOG$_ORDERS"), QStringList{"0"});

    // ALTER changes the schedule, the rewrite flag and the container's storage.
    exec("ALTER MATERIALIZED VIEW MV1\nPCTFREE 20\nREFRESH  ON DEMAND\n"
         "START WITH TO_DATE('2027/02/01', 'yyyy/MM/dd') NEXT NULL\nENABLE QUERY REWRITE");
    EXPECT_EQ(rows("SELECT TO_CHAR(C.NEXT_DATE, 'YYYY-MM-DD'), C.INTERVAL, M.REWRITE_ENABLED, T.PCT_FREE "
                   "FROM ALL_REFRESH_CHILDREN C, USER_MVIEWS M, USER_TABLES T WHERE C.NAME = M.MVIEW_NAME "
                   "AND T.TABLE_NAME = M.MVIEW_NAME AND M.MVIEW_NAME = 'MV1'"),
              QStringList{"2027-02-01|<null>|Y|20"});
    EXPECT_EQ(warningOf("ALTER MATERIALIZED VIEW MV1 COMPILE"), "");

    // A refresh group made, refreshed and destroyed as the editor's blocks do it.
    exec("CREATE MATERIALIZED VIEW MV2 REFRESH COMPLETE AS SELECT ID FROM ORDERS WHERE STATUS = 'PAID'");
    const QString make =
        "BEGIN\n  SYS.DBMS_REFRESH.MAKE(\n    '\"SCOTT\".\"RG1\"',\n    '\"SCOTT\".\"MV2\"',\n"
        "    TO_DATE('2027/03/01', 'yyyy/MM/dd'),\n    'SYSDATE + 7',\n    FALSE,\n    TRUE,\n"
        "    0,\n    NULL,\n    TRUE,\n    FALSE\n  );\nEND;";
    exec(make);
    EXPECT_EQ(
        rows(
            "SELECT ROWNER, RNAME, TO_CHAR(NEXT_DATE, 'YYYY-MM-DD'), INTERVAL, ROLLBACK_SEG, "
            "PUSH_DEFERRED_RPC, REFRESH_AFTER_ERRORS, IMPLICIT_DESTROY FROM ALL_REFRESH WHERE RNAME = 'RG1'"),
        QStringList{"SCOTT|RG1|2027-03-01|SYSDATE + 7|<null>|Y|N|N"});
    EXPECT_EQ(
        rows("SELECT RTRIM(OWNER), NAME FROM ALL_REFRESH_CHILDREN WHERE ROWNER = 'SCOTT' AND RNAME = 'RG1'"),
        QStringList{"SCOTT|MV2"});
    EXPECT_TRUE(error(make).startsWith("ORA-23403: refresh group \"SCOTT\".\"RG1\" already exists"));
    exec("UPDATE ORDERS SET STATUS = 'PAID'");
    exec("COMMIT");
    exec("BEGIN SYS.DBMS_REFRESH.REFRESH('\"SCOTT\".\"RG1\"');COMMIT;END;");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM MV2"), QStringList{"3"});
    exec("BEGIN SYS.DBMS_REFRESH.DESTROY('\"SCOTT\".\"RG1\"');COMMIT;END;");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ALL_REFRESH_CHILDREN WHERE NAME = 'MV2'"), QStringList{"0"});

    const SqlCase errors[] = {
        {"CREATE MATERIALIZED VIEW LOG ON ORDERS",
         {},
         "ORA-12000: a materialized view log already exists on table"},
        {"CREATE MATERIALIZED VIEW LOG ON MV2 WITH PRIMARY KEY",
         {},
         "ORA-12014: table 'MV2' does not contain a primary key constraint"},
        {"BEGIN DBMS_MVIEW.REFRESH('NOPE'); END;",
         {},
         "ORA-23401: materialized view \"SCOTT\".\"NOPE\" does not exist"},
        {"ALTER MATERIALIZED VIEW NOPE REFRESH COMPLETE",
         {},
         "ORA-12003: materialized view \"SCOTT\".\"NOPE\" does not exist"},
        {"CREATE MATERIALIZED VIEW MV1 AS SELECT 1 X FROM DUAL",
         {},
         "ORA-00955: name is already used by an existing object"},
        {"CREATE MATERIALIZED VIEW MV3 AS SELECT * FROM NOPE", {}, "ORA-00942: table or view does not exist"},
    };
    expectCases(std::vector<SqlCase>(std::begin(errors), std::end(errors)));

    // Drops take the container, the implicit group and the log table with them.
    exec("DROP MATERIALIZED VIEW MV1");
    exec("DROP MATERIALIZED VIEW LOG ON ORDERS");
    const SqlCase dropped[] = {
        {"SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('MV1', 'MLOG$_ORDERS')", {"0"}},
        {"SELECT COUNT(*) FROM ALL_REFRESH WHERE RNAME = 'MV1'", {"0"}},
        {"SELECT COUNT(*) FROM USER_MVIEW_LOGS", {"0"}},
        {"DROP MATERIALIZED VIEW MV1", {}, "ORA-12003: materialized view \"SCOTT\".\"MV1\" does not exist"},
        {"DROP MATERIALIZED VIEW LOG ON ORDERS", {}, "ORA-12002: there is no materialized view log on table"},
    };
    // Changes to the master after the log went are not recorded anywhere.
    exec("UPDATE ORDERS SET STATUS = 'NEW'");
    exec("COMMIT");
    expectCases(std::vector<SqlCase>(std::begin(dropped), std::end(dropped)));
}

TEST_F(SchemaObjects, StatementsAcceptedOnlyAndStatementsRefused)
{
    auto admin = connect(QStringLiteral("ADMIN"));
    // Accepted and recorded only.
    for (const char* sql :
         {"AUDIT SELECT, UPDATE ON ORDERS BY ACCESS", "NOAUDIT SELECT ON SCOTT.ORDERS",
          "AUDIT INSERT ON ORDERS WHENEVER NOT SUCCESSFUL",
          "ALTER SESSION SET EVENTS '10046 trace name context forever, level 12'",
          "ALTER SESSION SET SQL_TRACE = TRUE", "ANALYZE TABLE ORDERS COMPUTE STATISTICS"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(error(QString::fromLatin1(sql)), "");
    }
    for (const char* sql : {"AUDIT CREATE TABLE BY SCOTT", "ALTER SYSTEM CHECKPOINT",
                            "ALTER SYSTEM FLUSH SHARED_POOL", "ALTER SYSTEM FLUSH BUFFER_CACHE"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(error(*admin, QString::fromLatin1(sql)), "");
        EXPECT_EQ(error(QString::fromLatin1(sql)), "ORA-01031: insufficient privileges");
    }
    EXPECT_EQ(error("AUDIT SELECT ON NOPE"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error(*admin, "ALTER SYSTEM FLUSH EVERYTHING"), "ORA-02065: illegal option for ALTER SYSTEM");

    // LOCK TABLE takes the write lock: another session's write waits and fails; the lock ends
    // with the transaction.
    database->setLockTimeout(200);
    exec("LOCK TABLE ORDERS IN EXCLUSIVE MODE NOWAIT");
    EXPECT_TRUE(error(*admin, "INSERT INTO SCOTT.ORDERS (ID) VALUES (9)").startsWith("ORA-00054"));
    exec("ROLLBACK");
    EXPECT_EQ(error(*admin, "INSERT INTO SCOTT.ORDERS (ID) VALUES (9)"), "");
    exec(*admin, "ROLLBACK");
    EXPECT_EQ(error("LOCK TABLE NOPE IN SHARE MODE"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error("LOCK TABLE ORDERS IN SOME MODE"), "ORA-00905: missing keyword");

    // Refused: SQL*Plus commands are not SQL; the rest the sample database does not do.
    const SqlCase refused[] = {
        {"SET SERVEROUTPUT ON", {}, "ORA-00900: invalid SQL statement"},
        {"SHOW USER", {}, "ORA-00900: invalid SQL statement"},
        {"DESC ORDERS", {}, "ORA-00900: invalid SQL statement"},
        {"STARTUP", {}, "ORA-00900: invalid SQL statement"},
        {"SHUTDOWN IMMEDIATE", {}, "ORA-00900: invalid SQL statement"},
        {"EXEC NULL", {}, "ORA-00900: invalid SQL statement"},
        {"@script.sql", {}, "ORA-00900: invalid SQL statement"},
        {"CREATE DATABASE QS", {}, "ORA-03001: unimplemented feature (sample database: CREATE DATABASE)"},
        {"CREATE CONTROLFILE REUSE DATABASE QS", {}, "ORA-03001: unimplemented feature"},
        {"ALTER DATABASE MOUNT", {}, "ORA-03001: unimplemented feature"},
        {"FLASHBACK DATABASE TO SCN 1", {}, "ORA-03001: unimplemented feature"},
        {"CREATE DIMENSION D LEVEL L IS ORDERS.ID", {}, "ORA-03001: unimplemented feature"},
        {"CREATE OUTLINE O ON SELECT 1 FROM DUAL", {}, "ORA-03001: unimplemented feature"},
        {"CREATE CONTEXT C USING P", {}, "ORA-03001: unimplemented feature"},
        {"INSERT INTO ORDERS@TEA_HQ_LINK (ID) VALUES (1)", {}, "ORA-03001: unimplemented feature"},
    };
    expectCases(*admin, std::vector<SqlCase>(std::begin(refused), std::end(refused)));
}

TEST_F(SchemaObjects, IndexKindsBecomeDictionaryRows)
{
    exec("CREATE TABLE CUST (ID NUMBER PRIMARY KEY, NAME VARCHAR2(40 CHAR), CITY VARCHAR2(20), JOINED DATE)");
    struct Case
    {
        const char* ddl;
        QStringList index;       // INDEX_TYPE|UNIQUENESS|VISIBILITY
        QStringList columns;     // COLUMN_NAME|COLUMN_POSITION|DESCEND
        QStringList expressions; // COLUMN_EXPRESSION|COLUMN_POSITION
    };
    const Case cases[] = {
        {"CREATE UNIQUE INDEX IX1 ON CUST (NAME, CITY)",
         {"NORMAL|UNIQUE|VISIBLE"},
         {"NAME|1|ASC", "CITY|2|ASC"},
         {}},
        {"CREATE BITMAP INDEX IX1 ON CUST (CITY)", {"BITMAP|NONUNIQUE|VISIBLE"}, {"CITY|1|ASC"}, {}},
        {"CREATE INDEX IX1 ON CUST (CITY) REVERSE", {"NORMAL/REV|NONUNIQUE|VISIBLE"}, {"CITY|1|ASC"}, {}},
        {"CREATE INDEX IX1 ON CUST (CITY) INVISIBLE", {"NORMAL|NONUNIQUE|INVISIBLE"}, {"CITY|1|ASC"}, {}},
        // Expressions and descending columns are hidden SYS_NC columns with Oracle's text.
        {"CREATE INDEX IX1 ON CUST (upper(name), CITY)",
         {"FUNCTION-BASED NORMAL|NONUNIQUE|VISIBLE"},
         {"SYS_NC00005$|1|ASC", "CITY|2|ASC"},
         {"UPPER(\"NAME\")|1"}},
        {"CREATE INDEX IX1 ON CUST (CITY, JOINED DESC)",
         {"FUNCTION-BASED NORMAL|NONUNIQUE|VISIBLE"},
         {"CITY|1|ASC", "SYS_NC00005$|2|DESC"},
         {"\"JOINED\"|2"}},
        {"CREATE BITMAP INDEX IX1 ON CUST (SUBSTR(CITY, 1, 3))",
         {"FUNCTION-BASED BITMAP|NONUNIQUE|VISIBLE"},
         {"SYS_NC00005$|1|ASC"},
         {"SUBSTR(\"CITY\",1,3)|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddl);
        exec(QString::fromUtf8(c.ddl));
        EXPECT_EQ(
            rows("SELECT INDEX_TYPE, UNIQUENESS, VISIBILITY FROM USER_INDEXES WHERE INDEX_NAME = 'IX1'"),
            c.index);
        EXPECT_EQ(rows("SELECT COLUMN_NAME, COLUMN_POSITION, DESCEND FROM USER_IND_COLUMNS "
                       "WHERE INDEX_NAME = 'IX1' ORDER BY COLUMN_POSITION"),
                  c.columns);
        EXPECT_EQ(rows("SELECT COLUMN_EXPRESSION, COLUMN_POSITION FROM USER_IND_EXPRESSIONS WHERE INDEX_NAME "
                       "= 'IX1' "
                       "ORDER BY COLUMN_POSITION"),
                  c.expressions);
        exec("DROP INDEX IX1");
    }
    // Each dropped index took its hidden column with it. The hidden column of a live
    // function-based index shows in ALL_TAB_COLS only.
    exec("CREATE INDEX IX2 ON CUST (LOWER(CITY))");
    EXPECT_EQ(
        rows("SELECT COLUMN_NAME, DATA_TYPE, HIDDEN_COLUMN, VIRTUAL_COLUMN, DATA_DEFAULT FROM USER_TAB_COLS "
             "WHERE TABLE_NAME = 'CUST' AND COLUMN_ID IS NULL"),
        QStringList{"SYS_NC00005$|VARCHAR2|YES|YES|LOWER(\"CITY\")"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'CUST'"), QStringList{"4"});
    exec("ALTER INDEX IX2 REBUILD");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'IX2'"), QStringList{"VALID"});
    const SqlCase errors[] = {
        {"CREATE INDEX IX3 ON CUST (UPPER(NOPE))", {}, "ORA-00904: \"NOPE\": invalid identifier"},
        {"CREATE INDEX IX3 ON CUST (NOPE DESC)", {}, "ORA-00904: \"NOPE\": invalid identifier"},
        {"CREATE UNIQUE INDEX IX3 ON CUST (UPPER(NAME))", {}, "ORA-03001: unimplemented feature"},
    };
    expectCases(std::vector<SqlCase>(std::begin(errors), std::end(errors)));
}

TEST_F(SchemaObjects, ClustersAndTheirTables)
{
    exec("CREATE CLUSTER SHOP_CLU (SHOP_CODE CHAR(4), AREA NUMBER(3)) SIZE 1K PCTFREE 20 STORAGE (INITIAL "
         "128K) CACHE");
    exec("CREATE CLUSTER HASH_CLU (ID NUMBER(6)) HASHKEYS 100 HASH IS MOD(ID, 97) SIZE 512");
    exec("CREATE INDEX SHOP_CLU_IX ON CLUSTER SHOP_CLU");
    exec("CREATE TABLE SHOP_NOTE (SHOP_CODE CHAR(4), AREA_NO NUMBER(3), NOTE VARCHAR2(100)) CLUSTER SHOP_CLU "
         "(SHOP_CODE, AREA_NO)");
    exec("INSERT INTO SHOP_NOTE VALUES ('S001', 1, 'x')");
    const SqlCase cases[] = {
        // The editor's load queries.
        {"SELECT CLUSTER_TYPE, HASHKEYS, KEY_SIZE, CACHE, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, "
         "TABLESPACE_NAME, "
         "INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, "
         "BUFFER_POOL FROM ALL_CLUSTERS WHERE OWNER = 'SCOTT' ORDER BY CLUSTER_NAME",
         {"HASH|101|512|    N|10|40|2|255|USERS|65536|1048576|1|2147483645|<null>|<null>|<null>|DEFAULT",
          "INDEX|0|1024|    Y|20|40|2|255|USERS|131072|1048576|1|2147483645|<null>|<null>|<null>|DEFAULT"}},
        {"SELECT HASH_EXPRESSION FROM ALL_CLUSTER_HASH_EXPRESSIONS WHERE OWNER = 'SCOTT' AND CLUSTER_NAME = "
         "'HASH_CLU'",
         {"MOD(ID, 97)"}},
        {"SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH FROM ALL_TAB_COLUMNS WHERE OWNER = 'SCOTT' "
         "AND TABLE_NAME = 'SHOP_CLU' ORDER BY COLUMN_ID",
         {"SHOP_CODE|CHAR|4", "AREA|NUMBER|22"}},
        {"SELECT TABLE_NAME, TAB_COLUMN_NAME, CLU_COLUMN_NAME FROM USER_CLU_COLUMNS WHERE CLUSTER_NAME = "
         "'SHOP_CLU' "
         "ORDER BY CLU_COLUMN_NAME DESC",
         {"SHOP_NOTE|SHOP_CODE|SHOP_CODE", "SHOP_NOTE|AREA_NO|AREA"}},
        {"SELECT CLUSTER_NAME, TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'SHOP_NOTE'",
         {"SHOP_CLU|USERS"}},
        {"SELECT INDEX_TYPE, TABLE_NAME, TABLE_TYPE FROM USER_INDEXES WHERE INDEX_NAME = 'SHOP_CLU_IX'",
         {"CLUSTER|SHOP_CLU|CLUSTER"}},
        {"SELECT COUNT(*) FROM SHOP_NOTE", {"1"}},
        // Errors as Oracle gives them.
        {"CREATE TABLE T2 (A NUMBER) CLUSTER NOPE (A)", {}, "ORA-00943: cluster does not exist"},
        {"CREATE TABLE T2 (A VARCHAR2(4), B NUMBER(3)) CLUSTER SHOP_CLU (A, B)",
         {},
         "ORA-01753: column definition incompatible with clustered column definition"},
        {"CREATE INDEX SHOP_CLU_IX2 ON CLUSTER SHOP_CLU",
         {},
         "ORA-02033: a cluster index for this cluster already exists"},
        {"DROP CLUSTER SHOP_CLU", {}, "ORA-00951: cluster not empty"},
        {"ALTER CLUSTER NOPE SIZE 2K", {}, "ORA-00943: cluster does not exist"},
    };
    expectCases(std::vector<SqlCase>(std::begin(cases), std::end(cases)));
    exec("ALTER CLUSTER SHOP_CLU SIZE 2K PCTFREE 30 NOCACHE");
    EXPECT_EQ(rows("SELECT KEY_SIZE, PCT_FREE, CACHE FROM USER_CLUSTERS WHERE CLUSTER_NAME = 'SHOP_CLU'"),
              QStringList{"2048|30|    N"});
    exec("DROP CLUSTER SHOP_CLU INCLUDING TABLES CASCADE CONSTRAINTS");
    EXPECT_EQ(rows("SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'SHOP%' ORDER BY 1"),
              QStringList{});
    EXPECT_EQ(error("SELECT COUNT(*) FROM SHOP_NOTE"), "ORA-00942: table or view does not exist");
}

TEST_F(SchemaObjects, DirectoriesThroughRdsAdmin)
{
    const QString block = "BEGIN\n  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('%1');\nEND;";
    // Outside RDS the package is not there.
    EXPECT_TRUE(error(block.arg("EXP_DIR"))
                    .startsWith("ORA-06550: line 2, column 3:\nPLS-00201: identifier "
                                "'RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY' must be declared"));
    sample::Knobs knobs = database->knobs();
    knobs.rds = true;
    database->setKnobs(knobs);
    // On RDS the master user makes directories in RDS's own folder, with READ and WRITE on them.
    exec(block.arg("EXP_DIR"));
    exec(block.arg("\"Imp Dir\""));
    EXPECT_EQ(
        rows("SELECT OWNER, DIRECTORY_NAME, DIRECTORY_PATH FROM ALL_DIRECTORIES ORDER BY DIRECTORY_PATH "
             "DESC"),
        (QStringList{"SYS|Imp Dir|/rdsdbdata/userdirs/02", "SYS|EXP_DIR|/rdsdbdata/userdirs/01"}));
    EXPECT_EQ(rows("SELECT PRIVILEGE FROM ALL_TAB_PRIVS WHERE TABLE_NAME = 'EXP_DIR' AND GRANTEE = 'SCOTT' "
                   "ORDER BY PRIVILEGE"),
              (QStringList{"READ", "WRITE"}));
    // Made again, it keeps its folder.
    exec(block.arg("EXP_DIR"));
    EXPECT_EQ(rows("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = 'EXP_DIR'"),
              QStringList{"/rdsdbdata/userdirs/01"});
    EXPECT_TRUE(error(block.arg("a b")).startsWith("ORA-00933"));
}

TEST_F(SchemaObjects, IndexOrganizedTables)
{
    exec("CREATE TABLE STOCK (SHOP CHAR(4), ITEM NUMBER(6), QTY NUMBER(5), NOTE VARCHAR2(200), "
         "CONSTRAINT STOCK_PK PRIMARY KEY (SHOP, ITEM)) ORGANIZATION INDEX TABLESPACE TEA_DATA PCTTHRESHOLD "
         "20 "
         "INCLUDING QTY OVERFLOW TABLESPACE TEA_INDEX PCTFREE 30");
    exec("CREATE TABLE CODES (CODE NUMBER PRIMARY KEY, LABEL VARCHAR2(20)) ORGANIZATION INDEX");
    exec("INSERT INTO STOCK VALUES ('S001', 1, 5, NULL)");
    const SqlCase cases[] = {
        // The table has no tablespace of its own; its rows are in the key's index.
        {"SELECT TABLE_NAME, TABLESPACE_NAME, IOT_TYPE, IOT_NAME FROM USER_TABLES WHERE TABLE_NAME IN "
         "('STOCK', 'CODES') "
         "ORDER BY TABLE_NAME",
         {"CODES|<null>|IOT|<null>", "STOCK|<null>|IOT|<null>"}},
        {"SELECT TABLESPACE_NAME, IOT_TYPE, IOT_NAME, PCT_FREE FROM USER_TABLES WHERE IOT_TYPE = "
         "'IOT_OVERFLOW'",
         {"TEA_INDEX|IOT_OVERFLOW|STOCK|30"}},
        {"SELECT INDEX_NAME, INDEX_TYPE, TABLESPACE_NAME, PCT_THRESHOLD, INCLUDE_COLUMN FROM USER_INDEXES "
         "WHERE TABLE_NAME = 'STOCK'",
         {"STOCK_PK|IOT - TOP|TEA_DATA|20|3"}},
        {"SELECT COUNT(*) FROM USER_INDEXES WHERE TABLE_NAME = 'CODES' AND INDEX_TYPE = 'IOT - TOP' "
         "AND INDEX_NAME LIKE 'SYS_IOT_TOP_%'",
         {"1"}},
        {"SELECT QTY FROM STOCK WHERE SHOP = 'S001'", {"5"}},
        {"CREATE TABLE NOKEY (A NUMBER) ORGANIZATION INDEX",
         {},
         "ORA-25175: no PRIMARY KEY constraint found"},
    };
    expectCases(std::vector<SqlCase>(std::begin(cases), std::end(cases)));
    exec("DROP TABLE STOCK PURGE");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME LIKE 'SYS_IOT_OVER%'"),
              QStringList{"0"});
}

TEST_F(SchemaObjects, ColumnPrivileges)
{
    auto reader = connect(QStringLiteral("READER"));
    exec("GRANT SELECT, UPDATE (STATUS, AMOUNT), REFERENCES (ID) ON ORDERS TO READER WITH GRANT OPTION");
    const char* const mine =
        "SELECT GRANTOR, GRANTEE, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, PRIVILEGE, GRANTABLE "
        "FROM ALL_COL_PRIVS WHERE TABLE_NAME = 'ORDERS' ORDER BY PRIVILEGE, COLUMN_NAME";
    const QStringList granted = {"SCOTT|READER|SCOTT|ORDERS|ID|REFERENCES|YES",
                                 "SCOTT|READER|SCOTT|ORDERS|AMOUNT|UPDATE|YES",
                                 "SCOTT|READER|SCOTT|ORDERS|STATUS|UPDATE|YES"};
    EXPECT_EQ(rows(mine), granted);
    EXPECT_EQ(rows(*reader, mine), granted);
    // The table privilege is apart from them.
    EXPECT_EQ(rows("SELECT PRIVILEGE FROM ALL_TAB_PRIVS WHERE TABLE_NAME = 'ORDERS'"), QStringList{"SELECT"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_COL_PRIVS"), QStringList{"3"});
    auto admin = connect(QStringLiteral("ADMIN"));
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_COL_PRIVS WHERE OWNER = 'SCOTT'"), QStringList{"3"});
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM DBA_COL_PRIVS"),
              "ORA-00942: table or view does not exist");
    const SqlCase errors[] = {
        {"GRANT UPDATE (NOPE) ON ORDERS TO READER", {}, "ORA-00904: \"NOPE\": invalid identifier"},
        {"REVOKE UPDATE (STATUS) ON ORDERS FROM READER",
         {},
         "ORA-01750: UPDATE/REFERENCES may only be REVOKEd from the whole table, not by column"},
    };
    expectCases(std::vector<SqlCase>(std::begin(errors), std::end(errors)));
    // Revoking from the whole table takes the column grants of that privilege.
    exec("REVOKE UPDATE ON ORDERS FROM READER");
    EXPECT_EQ(rows(mine), QStringList{"SCOTT|READER|SCOTT|ORDERS|ID|REFERENCES|YES"});
    exec("DROP TABLE ORDERS PURGE");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_COL_PRIVS"), QStringList{"0"});
}

TEST_F(SchemaObjects, PartitionsTakeTheTablesInMemorySettings)
{
    exec("CREATE TABLE SALES (SOLD_ON DATE, PRODUCT NUMBER) INMEMORY PRIORITY LOW "
         "PARTITION BY RANGE (SOLD_ON) SUBPARTITION BY HASH (PRODUCT) SUBPARTITIONS 2 ("
         "PARTITION P1 VALUES LESS THAN (TO_DATE('2025-01-01', 'YYYY-MM-DD')), PARTITION P2 VALUES LESS THAN "
         "(MAXVALUE))");
    EXPECT_EQ(rows("SELECT PARTITION_NAME, INMEMORY, INMEMORY_PRIORITY, INMEMORY_COMPRESSION FROM "
                   "USER_TAB_PARTITIONS "
                   "ORDER BY PARTITION_POSITION"),
              (QStringList{"P1|ENABLED|LOW|FOR QUERY LOW", "P2|ENABLED|LOW|FOR QUERY LOW"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_SUBPARTITIONS WHERE INMEMORY = 'ENABLED'"),
              QStringList{"4"});
    exec("ALTER TABLE SALES NO INMEMORY");
    EXPECT_EQ(rows("SELECT DISTINCT INMEMORY FROM USER_TAB_PARTITIONS"), QStringList{"DISABLED"});
}

TEST_F(SchemaObjects, SegmentsOfTablesIndexesAndLobs)
{
    // The table editor's LOB storage query, as a plain user and as a DBA.
    const QString lobStorage =
        "SELECT A.COLUMN_NAME, A.SEGMENT_NAME, B.TABLESPACE_NAME,  A.IN_ROW, A.CHUNK, A.PCTVERSION, A.CACHE, "
        "A.LOGGING, B.INITIAL_EXTENT / 1024, B.NEXT_EXTENT / 1024, B.MIN_EXTENTS, B.MAX_EXTENTS, "
        "B.PCT_INCREASE, "
        "B.FREELISTS, B.FREELIST_GROUPS, B.BUFFER_POOL, A.INDEX_NAME FROM ALL_LOBS A, %1 B WHERE A.OWNER = "
        "'SCOTT' "
        "AND A.TABLE_NAME = 'ORDERS' AND A.SEGMENT_NAME = B.SEGMENT_NAME AND B.SEGMENT_TYPE = 'LOBSEGMENT'%2 "
        "ORDER BY 1";
    const QStringList user = rows(lobStorage.arg("USER_SEGMENTS", ""));
    ASSERT_EQ(user.size(), 2);
    EXPECT_TRUE(user[0].startsWith("NOTE|SYS_LOB")) << user[0].toStdString();
    EXPECT_TRUE(user[0].contains(
        "|USERS|YES|8192|10|NO|YES|64|1024|1|2147483645|<null>|<null>|<null>|DEFAULT|SYS_IL"))
        << user[0].toStdString();
    auto admin = connect(QStringLiteral("ADMIN"));
    EXPECT_EQ(rows(*admin, lobStorage.arg("DBA_SEGMENTS", " AND A.OWNER = B.OWNER")), user);
    EXPECT_EQ(error(lobStorage.arg("DBA_SEGMENTS", "")), "ORA-00942: table or view does not exist");

    exec("CREATE INDEX ORDERS_STATUS_IX ON ORDERS (STATUS)");
    // The primary key's index has a generated name.
    EXPECT_EQ(rows("SELECT DECODE(SUBSTR(SEGMENT_NAME, 1, 5), 'SYS_C', 'SYS_C', SEGMENT_NAME), SEGMENT_TYPE, "
                   "TABLESPACE_NAME, BYTES, BLOCKS, EXTENTS FROM USER_SEGMENTS "
                   "WHERE SEGMENT_TYPE IN ('TABLE', 'INDEX') ORDER BY SEGMENT_TYPE DESC, SEGMENT_NAME"),
              (QStringList{"ORDERS|TABLE|USERS|65536|8|1", "ORDERS_STATUS_IX|INDEX|USERS|65536|8|1",
                           "SYS_C|INDEX|USERS|65536|8|1"}));
}

// Refresh ON STATEMENT is a 12.2 clause, recorded as the refresh mode.
TEST_F(SchemaObjects, MaterializedViewsRefreshedOnStatement)
{
    exec(*connect(QStringLiteral("ADMIN")), "GRANT CREATE MATERIALIZED VIEW TO SCOTT");
    exec("CREATE MATERIALIZED VIEW LOG ON ORDERS WITH PRIMARY KEY");
    exec("CREATE MATERIALIZED VIEW ORDERS_MV REFRESH FAST ON STATEMENT AS SELECT ID, STATUS FROM ORDERS");
    EXPECT_EQ(rows("SELECT REFRESH_MODE, REFRESH_METHOD FROM USER_MVIEWS WHERE MVIEW_NAME = 'ORDERS_MV'"),
              QStringList{"STATEMENT|FAST"});
    database->setVersion(QStringLiteral("12.1.0.2.0"));
    EXPECT_TRUE(error("CREATE MATERIALIZED VIEW ORDERS_MV2 REFRESH ON STATEMENT AS SELECT ID FROM ORDERS")
                    .startsWith("ORA-00905"));
}

// Java objects are recorded whatever their body holds, never compiled or run: the compiled
// source's class takes the name a class loaded from a file would want.
TEST_F(SchemaObjects, JavaObjectsAreRecordedWhateverTheirBodyHolds)
{
    const std::pair<const char*, const char*> forms[] = {
        {"CREATE JAVA SOURCE NAMED \"Hello\" AS public class Hello { }", ""},
        {"CREATE OR REPLACE AND COMPILE JAVA SOURCE NAMED \"Hello\" AS public class Hello { "
         "public static String hi() { return \"hi\"; } };",
         ""},
        {"CREATE AND RESOLVE NOFORCE JAVA CLASS USING BFILE (TEA_EXPORT_DIR, 'Hello.class')",
         "ORA-00955: name is already used by an existing object"},
        {"CREATE JAVA RESOURCE NAMED \"config.properties\" USING BFILE (TEA_EXPORT_DIR, 'config.properties')",
         ""},
    };
    for (const auto& [form, expected] : forms)
        EXPECT_EQ(error(QString::fromUtf8(form)), QString::fromUtf8(expected)) << form;
    EXPECT_EQ(
        rows("SELECT OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_TYPE LIKE 'JAVA%' ORDER BY 2"),
        (QStringList{"Hello|JAVA CLASS", "config.properties|JAVA RESOURCE", "Hello|JAVA SOURCE"}));
}
