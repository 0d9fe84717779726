// Each DDL statement of the object window changes the dictionary as Oracle would; the tests
// read the change back through the dictionary views.

#include "sampletestenv.h"

#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

using namespace dbtest;

namespace {

class Ddl : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE DEPT (DEPTNO NUMBER(2) CONSTRAINT DEPT_PK PRIMARY KEY, DNAME VARCHAR2(14 CHAR) "
             "NOT NULL, "
             "LOC VARCHAR2(13) DEFAULT 'TOKYO')");
        exec("CREATE TABLE EMP (EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), SAL NUMBER(7,2), DEPTNO "
             "NUMBER(2), "
             "CONSTRAINT EMP_PK PRIMARY KEY (EMPNO), CONSTRAINT EMP_DEPT_FK FOREIGN KEY (DEPTNO) REFERENCES "
             "DEPT ON DELETE CASCADE, "
             "CONSTRAINT EMP_SAL_CK CHECK (SAL > 0), UNIQUE (ENAME))");
        exec("INSERT INTO DEPT VALUES (10, 'ACCOUNTING', 'NEW YORK')");
        exec("INSERT INTO DEPT (DEPTNO, DNAME) VALUES (20, 'RESEARCH')");
        exec("INSERT INTO EMP VALUES (7369, 'SMITH', 800, 20)");
        exec("INSERT INTO EMP VALUES (7499, 'ALLEN', 1600, 10)");
        exec("COMMIT");
    }
};

} // namespace

TEST_F(Ddl, CreateTableWritesColumnsConstraintsAndKeyIndexes)
{
    EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, "
                   "CHAR_LENGTH, CHAR_USED, "
                   "DATA_DEFAULT FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'DEPT' ORDER BY COLUMN_ID"),
              (QStringList{"DEPTNO|NUMBER|22|2|0|N|0|<null>|<null>",
                           "DNAME|VARCHAR2|56|<null>|<null>|N|14|C|<null>",
                           "LOC|VARCHAR2|13|<null>|<null>|Y|13|B|'TOKYO'"}));
    // Named constraints keep their names; NOT NULL and the unnamed key get SYS_C names.
    const QStringList constraints =
        rows("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_CONSTRAINT_NAME, "
             "DELETE_RULE, STATUS, GENERATED, INDEX_NAME FROM USER_CONSTRAINTS "
             "WHERE TABLE_NAME = 'EMP' ORDER BY CONSTRAINT_TYPE, CONSTRAINT_NAME");
    ASSERT_EQ(constraints.size(), 5);
    EXPECT_EQ(constraints[0], "EMP_SAL_CK|C|SAL > 0|<null>|<null>|ENABLED|USER NAME|<null>");
    EXPECT_TRUE(
        QRegularExpression(
            "^SYS_C\\d{7}\\|C\\|\"EMPNO\" IS NOT NULL\\|<null>\\|<null>\\|ENABLED\\|GENERATED NAME\\|<null>$")
            .match(constraints[1])
            .hasMatch())
        << constraints[1].toStdString();
    EXPECT_EQ(constraints[2], "EMP_PK|P|<null>|<null>|<null>|ENABLED|USER NAME|EMP_PK");
    EXPECT_EQ(constraints[3], "EMP_DEPT_FK|R|<null>|DEPT_PK|CASCADE|ENABLED|USER NAME|<null>");
    EXPECT_TRUE(constraints[4].contains("|U|<null>|<null>|<null>|ENABLED|GENERATED NAME|SYS_C"));
    EXPECT_EQ(rows("SELECT CONSTRAINT_NAME, COLUMN_NAME, POSITION FROM USER_CONS_COLUMNS WHERE "
                   "CONSTRAINT_NAME = 'EMP_PK'"),
              QStringList{"EMP_PK|EMPNO|1"});
    EXPECT_EQ(
        rows("SELECT INDEX_NAME, UNIQUENESS, TABLE_NAME, STATUS FROM USER_INDEXES WHERE TABLE_NAME = 'DEPT'"),
        QStringList{"DEPT_PK|UNIQUE|DEPT|VALID"});
    EXPECT_EQ(rows("SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'DEPT%' "
                   "ORDER BY 2"),
              (QStringList{"DEPT_PK|INDEX|VALID", "DEPT|TABLE|VALID"}));
    // Every table has its comment row, NULL until commented.
    EXPECT_EQ(rows("SELECT TABLE_NAME, TABLE_TYPE, COMMENTS FROM USER_TAB_COMMENTS ORDER BY 1"),
              (QStringList{"DEPT|TABLE|<null>", "EMP|TABLE|<null>"}));
    // The keys are enforced with the constraint's name; defaults apply.
    EXPECT_EQ(error("INSERT INTO EMP (EMPNO, ENAME) VALUES (7369, 'X')"),
              "ORA-00001: unique constraint (SCOTT.EMP_PK) violated");
    EXPECT_EQ(rows("SELECT LOC FROM DEPT WHERE DEPTNO = 20"), QStringList{"TOKYO"});

    struct Case
    {
        const char* sql;
        const char* error;
    };
    const Case errors[] = {
        {"CREATE TABLE DEPT (A NUMBER)", "ORA-00955: name is already used by an existing object"},
        {"CREATE TABLE T (A NUMBER, A NUMBER)", "ORA-00957: duplicate column name"},
        {"CREATE TABLE T (A NUMBER PRIMARY KEY, B NUMBER PRIMARY KEY)",
         "ORA-02260: table can have only one primary key"},
        {"CREATE TABLE T (A NUMBER, CONSTRAINT T_PK PRIMARY KEY (B))",
         "ORA-00904: \"B\": invalid identifier"},
        {"CREATE TABLE T (A NUMBER REFERENCES NOPE)", "ORA-00942: table or view does not exist"},
        {"CREATE TABLE T (A NUMBER REFERENCES EMP (SAL))",
         "ORA-02270: no matching unique or primary key for this column-list"},
        {"CREATE TABLE T (A NUMBER CONSTRAINT EMP_PK UNIQUE)",
         "ORA-02264: name already used by an existing constraint"},
        {"CREATE TABLE T (A VARCHAR2(4001))", "ORA-00910: specified length too long for its datatype"},
        {"CREATE TABLE T (A NUMBER) TABLESPACE NOPE", "ORA-00959: tablespace 'NOPE' does not exist"},
        {"CREATE TABLE ADMIN.T (A NUMBER)", "ORA-01031: insufficient privileges"},
    };
    for (const Case& c : errors)
        EXPECT_EQ(error(QString::fromUtf8(c.sql)), QString::fromUtf8(c.error)) << c.sql;
    // None of the failures left anything behind.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'T'"), QStringList{"0"});
}

TEST_F(Ddl, IndexViewSequenceSynonymLinkAndComment)
{
    exec("CREATE INDEX EMP_NAME_SAL_IX ON EMP (ENAME, SAL) TABLESPACE USERS");
    exec("CREATE BITMAP INDEX EMP_DEPT_BIX ON EMP (DEPTNO)");
    EXPECT_EQ(rows("SELECT INDEX_NAME, INDEX_TYPE, UNIQUENESS, TABLESPACE_NAME, VISIBILITY FROM USER_INDEXES "
                   "WHERE INDEX_NAME LIKE 'EMP%IX' ORDER BY 1"),
              (QStringList{"EMP_DEPT_BIX|BITMAP|NONUNIQUE|USERS|VISIBLE",
                           "EMP_NAME_SAL_IX|NORMAL|NONUNIQUE|USERS|VISIBLE"}));
    EXPECT_EQ(rows("SELECT COLUMN_NAME, COLUMN_POSITION, DESCEND FROM USER_IND_COLUMNS WHERE INDEX_NAME = "
                   "'EMP_NAME_SAL_IX' "
                   "ORDER BY COLUMN_POSITION"),
              (QStringList{"ENAME|1|ASC", "SAL|2|ASC"}));
    EXPECT_EQ(error("CREATE INDEX X_IX ON EMP (ENAME, SAL)"), "ORA-01408: such column list already indexed");
    EXPECT_EQ(error("CREATE INDEX X_IX ON EMP (DEPTNO)"), "ORA-01408: such column list already indexed");
    EXPECT_EQ(error("CREATE UNIQUE INDEX X_IX ON EMP (SAL)"), "");
    EXPECT_EQ(error("CREATE UNIQUE INDEX Y_IX ON DEPT (DNAME, LOC)"), "");
    exec("INSERT INTO DEPT (DEPTNO, DNAME) VALUES (30, 'SALES')");
    exec("COMMIT");
    EXPECT_EQ(error("CREATE UNIQUE INDEX Z_IX ON DEPT (LOC)"),
              "ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys found");
    // A unique index that is no constraint still names itself in ORA-00001.
    EXPECT_EQ(error("INSERT INTO EMP VALUES (7566, 'JONES', 800, 20)"),
              "ORA-00001: unique constraint (SCOTT.X_IX) violated");

    exec("CREATE VIEW EMP_V (NO, NAME) AS SELECT EMPNO, ENAME FROM EMP WHERE SAL > 1000");
    EXPECT_EQ(rows("SELECT VIEW_NAME, TEXT FROM USER_VIEWS"),
              QStringList{"EMP_V|SELECT EMPNO, ENAME FROM EMP WHERE SAL > 1000"});
    EXPECT_EQ(rows("SELECT COLUMN_NAME, DATA_TYPE, DATA_PRECISION FROM USER_TAB_COLUMNS WHERE TABLE_NAME = "
                   "'EMP_V' ORDER BY COLUMN_ID"),
              (QStringList{"NO|NUMBER|4", "NAME|VARCHAR2|<null>"}));
    EXPECT_EQ(error("CREATE VIEW BAD_V AS SELECT NOPE FROM EMP"), "ORA-00904: \"NOPE\": invalid identifier");
    exec("CREATE FORCE VIEW BAD_V AS SELECT X FROM NOWHERE");
    exec("CREATE OR REPLACE VIEW EMP_V AS SELECT EMPNO FROM EMP");
    EXPECT_EQ(rows("SELECT OBJECT_NAME, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE = 'VIEW' ORDER BY 1"),
              (QStringList{"BAD_V|INVALID", "EMP_V|VALID"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EMP_V'"), QStringList{"1"});

    exec("CREATE SEQUENCE EMP_SEQ START WITH 8000 INCREMENT BY 10 MAXVALUE 9999 CYCLE NOCACHE");
    exec("CREATE SEQUENCE DOWN_SEQ INCREMENT BY -1");
    EXPECT_EQ(rows("SELECT SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, "
                   "CACHE_SIZE, LAST_NUMBER "
                   "FROM USER_SEQUENCES ORDER BY 1"),
              (QStringList{"DOWN_SEQ|-99999999999999999999999999|-1|-1|N|N|20|-1",
                           "EMP_SEQ|1|9999|10|Y|N|0|8000"}));
    EXPECT_EQ(error("CREATE SEQUENCE S2 START WITH 0"), "ORA-04006: START WITH cannot be less than MINVALUE");
    EXPECT_EQ(error("CREATE SEQUENCE S2 INCREMENT BY 0"), "ORA-04002: INCREMENT must be a non-zero integer");

    exec("CREATE SYNONYM E FOR EMP");
    exec("CREATE SYNONYM REMOTE_E FOR EMP@FAR.AWAY");
    EXPECT_EQ(rows("SELECT SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK FROM USER_SYNONYMS ORDER BY 1"),
              (QStringList{"E|SCOTT|EMP|<null>", "REMOTE_E|<null>|EMP|FAR.AWAY"}));
    EXPECT_EQ(error("CREATE PUBLIC SYNONYM E FOR SCOTT.EMP"), "ORA-01031: insufficient privileges");
    auto admin = connect("ADMIN");
    EXPECT_EQ(error(*admin, "CREATE PUBLIC SYNONYM SCOTT_EMP FOR SCOTT.EMP"), "");
    EXPECT_EQ(rows("SELECT OWNER, TABLE_OWNER FROM ALL_SYNONYMS WHERE SYNONYM_NAME = 'SCOTT_EMP'"),
              QStringList{"PUBLIC|SCOTT"});

    exec("CREATE DATABASE LINK FAR.AWAY CONNECT TO REMOTE IDENTIFIED BY secret USING 'FARDB'");
    EXPECT_EQ(rows("SELECT DB_LINK, USERNAME, HOST FROM USER_DB_LINKS"),
              QStringList{"FAR.AWAY|REMOTE|FARDB"});
    EXPECT_EQ(error("CREATE DATABASE LINK FAR.AWAY USING 'X'"), "ORA-02011: duplicate database link name");

    exec("COMMENT ON TABLE EMP IS '社員'");
    exec("COMMENT ON COLUMN EMP.SAL IS '給与'");
    exec("COMMENT ON COLUMN SCOTT.EMP.ENAME IS 'name'");
    exec("COMMENT ON COLUMN EMP.ENAME IS ''");
    EXPECT_EQ(rows("SELECT COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_NAME = 'EMP'"),
              QStringList{QStringLiteral("社員")});
    EXPECT_EQ(rows("SELECT COLUMN_NAME, COMMENTS FROM USER_COL_COMMENTS WHERE TABLE_NAME = 'EMP' ORDER BY 1"),
              (QStringList{"DEPTNO|<null>", "EMPNO|<null>", "ENAME|<null>", QStringLiteral("SAL|給与")}));
    EXPECT_EQ(error("COMMENT ON COLUMN EMP.NOPE IS 'x'"), "ORA-00904: \"NOPE\": invalid identifier");
    EXPECT_EQ(error("COMMENT ON TABLE NOPE IS 'x'"), "ORA-00942: table or view does not exist");
}

TEST_F(Ddl, DropOfEveryKindAndItsDoesNotExistCode)
{
    struct Case
    {
        const char* sql;
        const char* error;
    };
    // The codes the object window's drop action treats as "already gone".
    const Case missing[] = {
        {"DROP TABLE \"SCOTT\".\"NO_SUCH\"", "ORA-00942"},
        {"DROP INDEX \"SCOTT\".\"NO_SUCH\"", "ORA-01418"},
        {"DROP VIEW \"SCOTT\".\"NO_SUCH\"", "ORA-00942"},
        {"DROP PROCEDURE \"SCOTT\".\"NO_SUCH\"", "ORA-04043"},
        {"DROP FUNCTION \"SCOTT\".\"NO_SUCH\"", "ORA-04043"},
        {"DROP PACKAGE \"SCOTT\".\"NO_SUCH\"", "ORA-04043"},
        {"DROP PACKAGE BODY \"SCOTT\".\"NO_SUCH\"", "ORA-04043"},
        {"DROP TYPE \"SCOTT\".\"NO_SUCH\" FORCE", "ORA-04043"},
        {"DROP TYPE BODY \"SCOTT\".\"NO_SUCH\"", "ORA-04043"},
        {"DROP JAVA SOURCE \"SCOTT\".\"NO_SUCH\"", "ORA-04043"},
        {"DROP JAVA CLASS \"SCOTT\".\"NO_SUCH\"", "ORA-04043"},
        {"DROP JAVA RESOURCE \"SCOTT\".\"NO_SUCH\"", "ORA-04043"},
        {"DROP LIBRARY \"SCOTT\".\"NO_SUCH\"", "ORA-04043"},
        {"DROP DIRECTORY \"NO_SUCH\"", "ORA-04043"},
        {"DROP TRIGGER \"SCOTT\".\"NO_SUCH\"", "ORA-04080"},
        {"DROP SEQUENCE \"SCOTT\".\"NO_SUCH\"", "ORA-02289"},
        {"DROP CLUSTER \"SCOTT\".\"NO_SUCH\" INCLUDING TABLES CASCADE CONSTRAINTS", "ORA-00943"},
        {"DROP PUBLIC SYNONYM \"NO_SUCH\"", "ORA-01432"},
        {"DROP SYNONYM \"SCOTT\".\"NO_SUCH\"", "ORA-01434"},
        {"DROP MATERIALIZED VIEW \"SCOTT\".\"NO_SUCH\"", "ORA-12003"},
        {"DROP MATERIALIZED VIEW LOG ON \"SCOTT\".\"EMP\"", "ORA-12002"},
        {"DROP DATABASE LINK \"NO_SUCH\"", "ORA-02024"},
        {"DROP PUBLIC DATABASE LINK \"NO_SUCH\"", "ORA-02024"},
        {"ALTER TABLE \"SCOTT\".\"NO_SUCH\" DROP CONSTRAINT \"C\"", "ORA-00942"},
        {"ALTER TABLE \"SCOTT\".\"EMP\" DROP PARTITION \"P1\"", "ORA-14501"},
        {"ALTER INDEX \"SCOTT\".\"NO_SUCH\" DROP PARTITION \"P1\"", "ORA-03001"},
    };
    for (const Case& c : missing)
        EXPECT_TRUE(error(QString::fromUtf8(c.sql)).startsWith(QString::fromUtf8(c.error)))
            << c.sql << ": " << error(QString::fromUtf8(c.sql)).toStdString();

    // The statements the drop action writes, on existing objects.
    exec("CREATE INDEX EMP_NAME_IX ON EMP (ENAME, DEPTNO)");
    exec("CREATE VIEW EMP_V AS SELECT * FROM EMP");
    exec("CREATE SEQUENCE EMP_SEQ");
    exec("CREATE SYNONYM E FOR EMP");
    exec("CREATE DATABASE LINK L1 USING 'X'");
    for (const char* sql :
         {"DROP INDEX \"SCOTT\".\"EMP_NAME_IX\"", "DROP VIEW \"SCOTT\".\"EMP_V\"",
          "DROP SEQUENCE \"SCOTT\".\"EMP_SEQ\"", "DROP SYNONYM \"SCOTT\".\"E\"", "DROP DATABASE LINK \"L1\"",
          "ALTER TABLE \"SCOTT\".\"EMP\" DROP CONSTRAINT \"EMP_SAL_CK\""})
        EXPECT_EQ(error(QString::fromUtf8(sql)), "") << sql;
    EXPECT_EQ(rows("SELECT OBJECT_TYPE, COUNT(*) FROM USER_OBJECTS GROUP BY OBJECT_TYPE ORDER BY 1"),
              (QStringList{"INDEX|3", "TABLE|2"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'EMP_SAL_CK'"),
              QStringList{"0"});

    // A referenced key needs CASCADE CONSTRAINTS; dropping an enforcing index is refused.
    EXPECT_EQ(error("DROP TABLE \"SCOTT\".\"DEPT\""),
              "ORA-02449: unique/primary keys in table referenced by foreign keys");
    EXPECT_EQ(error("DROP INDEX DEPT_PK"),
              "ORA-02429: cannot drop index used for enforcement of unique/primary key");
    EXPECT_EQ(error("ALTER TABLE DEPT DROP CONSTRAINT DEPT_PK"),
              "ORA-02273: this unique/primary key is referenced by some foreign keys");
    EXPECT_EQ(error("ALTER TABLE EMP DROP CONSTRAINT NOPE"),
              "ORA-02443: Cannot drop constraint  - nonexistent constraint");
    exec("DROP TABLE \"SCOTT\".\"DEPT\" CASCADE CONSTRAINTS PURGE");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_CONSTRAINTS WHERE CONSTRAINT_TYPE = 'R'"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_RECYCLEBIN"), QStringList{"0"});
    EXPECT_EQ(error("SELECT * FROM DEPT"), "ORA-00942: table or view does not exist");
}

// DML that must maintain a unique index left UNUSABLE is refused as on Oracle (ORA-01502);
// a non-unique one is skipped (SKIP_UNUSABLE_INDEXES), and a rebuild lets the rows in again.
TEST_F(Ddl, DmlThatMustMaintainAnUnusableUniqueIndexFails)
{
    exec("CREATE TABLE QS_U (ID NUMBER, NAME VARCHAR2(10), NOTE VARCHAR2(10))");
    exec("CREATE UNIQUE INDEX QS_U_ID_UX ON QS_U (ID)");
    exec("CREATE INDEX QS_U_NAME_IX ON QS_U (NAME)");
    exec("INSERT INTO QS_U VALUES (1, 'a', 'x')");
    exec("ALTER INDEX QS_U_NAME_IX UNUSABLE");
    exec("INSERT INTO QS_U VALUES (2, 'b', 'y')");
    exec("ALTER INDEX QS_U_ID_UX UNUSABLE");
    for (const char* sql :
         {"INSERT INTO QS_U VALUES (3, 'c', 'z')", "INSERT INTO QS_U SELECT 4, 'd', 'e' FROM DUAL",
          "DELETE FROM QS_U WHERE ID = 1", "UPDATE QS_U SET ID = 5 WHERE ID = 1",
          "MERGE INTO QS_U T USING DUAL ON (T.ID = 1) WHEN MATCHED THEN UPDATE SET NOTE = 'm'"})
        EXPECT_TRUE(error(sql).startsWith("ORA-01502")) << sql << ": " << error(sql).toStdString();
    EXPECT_TRUE(error("INSERT INTO QS_U VALUES (3, 'c', 'z')").contains("QS_U_ID_UX"));
    // An UPDATE of columns outside the index does not maintain it.
    exec("UPDATE QS_U SET NOTE = 'w' WHERE ID = 1");
    exec("ALTER INDEX QS_U_ID_UX REBUILD");
    exec("INSERT INTO QS_U VALUES (3, 'c', 'z')");
    EXPECT_EQ(rows("SELECT ID, NOTE FROM QS_U ORDER BY ID"), (QStringList{"1|w", "2|y", "3|z"}));
}

TEST_F(Ddl, DroppedTablesGoToTheRecycleBinUntilPurged)
{
    const QString empId = rows("SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = 'EMP'").value(0);
    exec("DROP TABLE EMP");
    const QStringList bin = rows(
        "SELECT ORIGINAL_NAME, TYPE, CAN_UNDROP, BASE_OBJECT FROM USER_RECYCLEBIN ORDER BY TYPE DESC, 1");
    ASSERT_EQ(bin.size(), 3);
    EXPECT_EQ(bin[0], "EMP|TABLE|YES|" + empId);
    EXPECT_TRUE(bin[1].startsWith("EMP_PK|INDEX|NO|") || bin[2].startsWith("EMP_PK|INDEX|NO|"));
    const QString binName = rows("SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE TYPE = 'TABLE'").value(0);
    EXPECT_EQ(rows("SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_ID = " + empId), QStringList{binName});
    EXPECT_EQ(error("SELECT * FROM EMP"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error(QStringLiteral("DROP TABLE \"%1\"").arg(binName)),
              "ORA-38301: can not perform DDL/DML over objects in Recycle Bin");
    // The name is free again; the constraint names of the dropped table too.
    EXPECT_EQ(error("CREATE TABLE EMP (EMPNO NUMBER CONSTRAINT EMP_PK PRIMARY KEY)"), "");
    exec("PURGE TABLE EMP");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_RECYCLEBIN"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_ID = " + empId), QStringList{"0"});
    EXPECT_EQ(error("PURGE TABLE EMP"), "ORA-38307: object not in RECYCLE BIN");

    // Before 10.0 there is no recycle bin: the table goes at once.
    database->setVersion("9.2.0.8.0");
    exec("DROP TABLE EMP");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'BIN$%'"), QStringList{"0"});
    database->setVersion("19.0.0.0.0");
    exec("CREATE TABLE T1 (A NUMBER)");
    exec("DROP TABLE T1");
    exec("PURGE RECYCLEBIN");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS"), QStringList{"2"});
}

// Compiling is DDL on the object: its LAST_DDL_TIME moves, its CREATED stays.
TEST_F(Ddl, CompileMovesLastDdlTime)
{
    const QDateTime created(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    database->setClock(created);
    exec("CREATE VIEW DEPT_V AS SELECT DEPTNO FROM DEPT");
    exec("CREATE PROCEDURE P_C IS BEGIN NULL; END;");
    exec("CREATE FUNCTION F_C RETURN NUMBER IS BEGIN RETURN 1; END;");
    exec("CREATE PACKAGE K_C IS PROCEDURE X; END;");
    exec("CREATE PACKAGE BODY K_C IS PROCEDURE X IS BEGIN NULL; END; END;");
    exec("CREATE TRIGGER TR_C BEFORE INSERT ON DEPT FOR EACH ROW BEGIN NULL; END;");
    exec("CREATE TYPE TY_C AS OBJECT (A NUMBER)");
    database->setClock(created.addDays(1));
    for (const char* sql :
         {"ALTER VIEW DEPT_V COMPILE", "ALTER PROCEDURE P_C COMPILE", "ALTER FUNCTION F_C COMPILE",
          "ALTER PACKAGE K_C COMPILE", "ALTER TRIGGER TR_C COMPILE", "ALTER TYPE TY_C COMPILE"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(error(sql), QString());
    }
    EXPECT_EQ(
        rows("SELECT OBJECT_NAME || ':' || OBJECT_TYPE || ':' || TO_CHAR(CREATED, 'YYYY-MM-DD') || ':' || "
             "TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD') FROM USER_OBJECTS WHERE OBJECT_NAME IN ('DEPT_V', "
             "'P_C', 'F_C', 'K_C', 'TR_C', 'TY_C') ORDER BY OBJECT_NAME, OBJECT_TYPE"),
        QStringList({"DEPT_V:VIEW:2030-01-02:2030-01-03", "F_C:FUNCTION:2030-01-02:2030-01-03",
                     "K_C:PACKAGE:2030-01-02:2030-01-03", "K_C:PACKAGE BODY:2030-01-02:2030-01-03",
                     "P_C:PROCEDURE:2030-01-02:2030-01-03", "TR_C:TRIGGER:2030-01-02:2030-01-03",
                     "TY_C:TYPE:2030-01-02:2030-01-03"}));
    // A body compiled alone moves only its own time.
    database->setClock(created.addDays(2));
    exec("ALTER PACKAGE K_C COMPILE BODY");
    EXPECT_EQ(rows("SELECT OBJECT_TYPE || ':' || TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD') FROM USER_OBJECTS "
                   "WHERE OBJECT_NAME = 'K_C' ORDER BY OBJECT_TYPE"),
              QStringList({"PACKAGE:2030-01-03", "PACKAGE BODY:2030-01-04"}));
}

TEST_F(Ddl, RenameCompileAndConstraintStates)
{
    exec("CREATE VIEW DEPT_V AS SELECT DEPTNO, DNAME FROM DEPT");
    exec("RENAME DEPT_V TO DEPARTMENTS_V");
    EXPECT_EQ(rows("SELECT VIEW_NAME FROM USER_VIEWS"), QStringList{"DEPARTMENTS_V"});
    EXPECT_EQ(error("RENAME NOPE TO X"), "ORA-04043: object NOPE does not exist");
    EXPECT_EQ(error("RENAME EMP TO DEPT"), "ORA-00955: name is already used by an existing object");

    exec("CREATE FORCE VIEW LATER_V AS SELECT A FROM LATER");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'LATER_V'"), QStringList{"INVALID"});
    exec("CREATE TABLE LATER (A NUMBER)");
    exec("ALTER VIEW LATER_V COMPILE");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'LATER_V'"), QStringList{"VALID"});
    EXPECT_EQ(error("ALTER VIEW NOPE COMPILE"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error("ALTER PROCEDURE NOPE COMPILE"), "ORA-04043: object NOPE does not exist");
    EXPECT_EQ(error("ALTER TRIGGER NOPE COMPILE"), "ORA-04080: trigger 'NOPE' does not exist");

    // Disabling a key drops its index; enabling it validates the rows again.
    exec("ALTER TABLE EMP DISABLE CONSTRAINT EMP_PK");
    EXPECT_EQ(
        rows("SELECT STATUS, VALIDATED, INDEX_NAME FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'EMP_PK'"),
        QStringList{"DISABLED|NOT VALIDATED|EMP_PK"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = 'EMP_PK'"), QStringList{"0"});
    exec("INSERT INTO EMP VALUES (7369, 'TWIN', 900, 20)");
    exec("COMMIT");
    EXPECT_EQ(error("ALTER TABLE EMP ENABLE CONSTRAINT EMP_PK"),
              "ORA-02437: cannot validate (SCOTT.EMP_PK) - primary key violated");
    exec("DELETE FROM EMP WHERE ENAME = 'TWIN'");
    exec("COMMIT");
    exec("ALTER TABLE EMP ENABLE CONSTRAINT EMP_PK");
    EXPECT_EQ(rows("SELECT C.STATUS, I.UNIQUENESS FROM USER_CONSTRAINTS C, USER_INDEXES I "
                   "WHERE C.CONSTRAINT_NAME = 'EMP_PK' AND I.INDEX_NAME = C.INDEX_NAME"),
              QStringList{"ENABLED|UNIQUE"});
    exec("ALTER TABLE EMP DISABLE CONSTRAINT EMP_DEPT_FK");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'EMP_DEPT_FK'"),
              QStringList{"DISABLED"});
    EXPECT_EQ(error("ALTER TABLE EMP ENABLE CONSTRAINT NOPE"),
              "ORA-02430: cannot enable constraint (NOPE) - no such constraint");
    EXPECT_EQ(error("ALTER TABLE EMP DISABLE CONSTRAINT NOPE"),
              "ORA-02431: cannot disable constraint (NOPE) - no such constraint");
}

TEST_F(Ddl, IndexRebuildMonitoringVisibilityAndAnalyze)
{
    exec("CREATE INDEX EMP_DEPT_IX ON EMP (DEPTNO)");
    exec("ALTER INDEX EMP_DEPT_IX MONITORING USAGE");
    EXPECT_EQ(rows("SELECT INDEX_NAME, TABLE_NAME, MONITORING, USED, START_MONITORING, END_MONITORING FROM "
                   "V$OBJECT_USAGE"),
              QStringList{"EMP_DEPT_IX|EMP|YES|NO|12/14/2026 10:30:15|<null>"});
    exec("ALTER INDEX EMP_DEPT_IX NOMONITORING USAGE");
    EXPECT_EQ(rows("SELECT MONITORING, END_MONITORING FROM USER_OBJECT_USAGE"),
              QStringList{"NO|12/14/2026 10:30:15"});

    exec("ALTER INDEX EMP_DEPT_IX INVISIBLE");
    EXPECT_EQ(rows("SELECT VISIBILITY FROM USER_INDEXES WHERE INDEX_NAME = 'EMP_DEPT_IX'"),
              QStringList{"INVISIBLE"});
    exec("ALTER INDEX EMP_DEPT_IX VISIBLE");
    EXPECT_EQ(rows("SELECT VISIBILITY FROM USER_INDEXES WHERE INDEX_NAME = 'EMP_DEPT_IX'"),
              QStringList{"VISIBLE"});
    database->setVersion("10.2.0.5.0");
    EXPECT_TRUE(error("ALTER INDEX EMP_DEPT_IX INVISIBLE").startsWith("ORA-02243"));
    database->setVersion("19.0.0.0.0");

    // Deleted keys count until a rebuild.
    exec("ANALYZE INDEX EMP_DEPT_IX VALIDATE STRUCTURE");
    EXPECT_EQ(rows("SELECT NAME, LF_ROWS, DEL_LF_ROWS, HEIGHT FROM INDEX_STATS"),
              QStringList{"EMP_DEPT_IX|2|0|1"});
    exec("DELETE FROM EMP WHERE EMPNO = 7369");
    exec("COMMIT");
    exec("ANALYZE INDEX EMP_DEPT_IX VALIDATE STRUCTURE");
    EXPECT_EQ(rows("SELECT LF_ROWS, DEL_LF_ROWS FROM INDEX_STATS"), QStringList{"2|1"});
    exec("ALTER INDEX EMP_DEPT_IX UNUSABLE");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'EMP_DEPT_IX'"),
              QStringList{"UNUSABLE"});
    EXPECT_TRUE(error("ANALYZE INDEX EMP_DEPT_IX VALIDATE STRUCTURE").startsWith("ORA-01502"));
    exec("ALTER INDEX EMP_DEPT_IX REBUILD ONLINE");
    exec("ANALYZE INDEX EMP_DEPT_IX VALIDATE STRUCTURE");
    EXPECT_EQ(rows("SELECT LF_ROWS, DEL_LF_ROWS FROM INDEX_STATS"), QStringList{"1|0"});
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'EMP_DEPT_IX'"), QStringList{"VALID"});
    EXPECT_TRUE(error("ALTER INDEX EMP_DEPT_IX REBUILD PARTITION P1").startsWith("ORA-14501"));
    EXPECT_TRUE(error("ALTER INDEX NOPE REBUILD").startsWith("ORA-01418"));

    // INDEX_STATS belongs to the session that analysed.
    auto other = connect("SCOTT");
    EXPECT_TRUE(rows(*other, "SELECT NAME FROM INDEX_STATS").isEmpty());

    exec("ANALYZE TABLE EMP COMPUTE STATISTICS");
    const QStringList stats =
        rows("SELECT NUM_ROWS, LAST_ANALYZED FROM USER_TABLES WHERE TABLE_NAME = 'EMP'");
    EXPECT_EQ(stats, QStringList{"1|2026-12-14 10:30:15"});
    exec("ANALYZE TABLE EMP DELETE STATISTICS");
    EXPECT_EQ(rows("SELECT NUM_ROWS FROM USER_TABLES WHERE TABLE_NAME = 'EMP'"), QStringList{"<null>"});
}

TEST_F(Ddl, ObjectGrantsAndRevokes)
{
    auto reader = connect("READER");
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM SCOTT.EMP"), "ORA-00942: table or view does not exist");
    exec("GRANT SELECT, UPDATE ON EMP TO READER WITH GRANT OPTION");
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM SCOTT.EMP"), QStringList{"2"});
    EXPECT_EQ(
        rows(*reader,
             "SELECT GRANTOR, GRANTEE, TABLE_SCHEMA, TABLE_NAME, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS "
             "WHERE TABLE_SCHEMA = 'SCOTT' ORDER BY PRIVILEGE"),
        (QStringList{"SCOTT|READER|SCOTT|EMP|SELECT|YES", "SCOTT|READER|SCOTT|EMP|UPDATE|YES"}));
    // The grantee passes the grant on; only the grantor's grant can be revoked by it.
    EXPECT_EQ(error(*reader, "GRANT SELECT ON SCOTT.EMP TO ADMIN"), "");
    EXPECT_EQ(error("REVOKE SELECT ON EMP FROM ADMIN"),
              "ORA-01927: cannot REVOKE privileges you did not grant");
    EXPECT_EQ(error(*reader, "GRANT DELETE ON SCOTT.EMP TO ADMIN"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(error("GRANT SELECT ON EMP TO NOBODY"), "ORA-01917: user or role 'NOBODY' does not exist");
    EXPECT_EQ(error("GRANT EXECUTE ON EMP TO READER"), "ORA-02224: EXECUTE privilege not allowed for tables");
    exec("CREATE SEQUENCE S");
    EXPECT_EQ(error("GRANT INSERT ON S TO READER"),
              "ORA-02205: only SELECT and ALTER privileges are valid for sequences");

    exec("REVOKE ALL ON EMP FROM READER");
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM SCOTT.EMP"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error("REVOKE SELECT ON EMP FROM READER"),
              "ORA-01927: cannot REVOKE privileges you did not grant");
    // A grant to PUBLIC reaches everyone.
    exec("GRANT SELECT ON DEPT TO PUBLIC");
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM SCOTT.DEPT"), QStringList{"2"});
    EXPECT_EQ(rows(*reader, "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = 'SCOTT'"),
              QStringList{"DEPT"});
}

TEST_F(Ddl, RefreshGroupDestroyBlock)
{
    EXPECT_EQ(error("BEGIN SYS.DBMS_REFRESH.DESTROY('\"SCOTT\".\"NIGHTLY\"');COMMIT;END;"),
              "ORA-23404: refresh group \"SCOTT\".\"NIGHTLY\" does not exist\n"
              "ORA-06512: at \"SYS.DBMS_REFRESH\", line 23\nORA-06512: at line 1");
    // Other blocks are not the dictionary's: an empty block runs, a call the sample database
    // cannot run is refused.
    EXPECT_EQ(error("BEGIN NULL; END;"), "");
    EXPECT_TRUE(error("BEGIN DBMS_STATS.GATHER_SYSTEM_STATS('START', NULL, 'MY_STATS'); END;")
                    .startsWith("ORA-03001"));
}

TEST_F(Ddl, QueriesReadUserViewsWithTheOwnersRights)
{
    exec("CREATE VIEW EMP_V (NO, NAME, DNAME) AS SELECT E.EMPNO, E.ENAME, D.DNAME FROM EMP E JOIN DEPT D "
         "ON D.DEPTNO = E.DEPTNO WHERE E.SAL > 500");
    exec("CREATE VIEW RICH_V AS SELECT NAME FROM EMP_V WHERE NO > 7400");
    EXPECT_EQ(rows("SELECT NO, NAME, DNAME FROM EMP_V ORDER BY NO"),
              (QStringList{"7369|SMITH|RESEARCH", "7499|ALLEN|ACCOUNTING"}));
    EXPECT_EQ(
        rows("SELECT V.NAME, E.SAL FROM SCOTT.EMP_V V, EMP E WHERE E.EMPNO = V.NO AND V.DNAME = 'RESEARCH'"),
        QStringList{"SMITH|800"});
    EXPECT_EQ(rows("SELECT * FROM RICH_V"), QStringList{"ALLEN"});
    // The view shows the rows as they are now, not as they were at its creation.
    exec("UPDATE EMP SET SAL = 100 WHERE EMPNO = 7369");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM EMP_V"), QStringList{"1"});
    EXPECT_EQ(error("SELECT EMPNO FROM EMP_V"), "ORA-00904: \"EMPNO\": invalid identifier");

    // Privileges as for a table; the view reads its tables with its owner's rights.
    auto reader = connect("READER");
    EXPECT_EQ(error(*reader, "SELECT * FROM SCOTT.EMP_V"), "ORA-00942: table or view does not exist");
    exec("GRANT SELECT ON EMP_V TO READER");
    EXPECT_EQ(rows(*reader, "SELECT NAME FROM SCOTT.EMP_V"), QStringList{"ALLEN"});
    EXPECT_EQ(error(*reader, "SELECT * FROM SCOTT.EMP"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error(*reader, "SELECT * FROM EMP_V"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error(*reader, "SELECT * FROM SCOTT.RICH_V"), "ORA-00942: table or view does not exist");
    auto admin = connect("ADMIN");
    EXPECT_EQ(rows(*admin, "SELECT NAME FROM SCOTT.RICH_V"), QStringList{"ALLEN"});

    // DML through a view is refused, after the privilege check.
    EXPECT_EQ(error("INSERT INTO EMP_V (NO) VALUES (1)"), "ORA-03001: unimplemented feature");
    EXPECT_EQ(error("DELETE FROM EMP_V"), "ORA-03001: unimplemented feature");
    EXPECT_EQ(error(*reader, "UPDATE SCOTT.EMP_V SET NAME = 'X'"), "ORA-01031: insufficient privileges");
}

TEST_F(Ddl, InvalidUserViewsFailWhenQueried)
{
    exec("CREATE FORCE VIEW BAD_V AS SELECT X FROM NOWHERE");
    EXPECT_EQ(error("SELECT * FROM BAD_V"), "ORA-04063: view \"SCOTT.BAD_V\" has errors");
    auto reader = connect("READER");
    EXPECT_EQ(error(*reader, "SELECT * FROM SCOTT.BAD_V"), "ORA-00942: table or view does not exist");

    // A view whose table went away cannot be read either.
    exec("CREATE TABLE T (A NUMBER)");
    exec("CREATE VIEW T_V AS SELECT A FROM T");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T_V"), QStringList{"0"});
    exec("DROP TABLE T PURGE");
    EXPECT_EQ(error("SELECT * FROM T_V"), "ORA-04063: view \"SCOTT.T_V\" has errors");
    exec("CREATE TABLE T (A NUMBER)");
    exec("INSERT INTO T VALUES (5)");
    exec("ALTER VIEW T_V COMPILE");
    EXPECT_EQ(rows("SELECT A FROM T_V"), QStringList{"5"});
}

// The program's stop button while a DDL statement copies rows: the statement ends as cancelled
// (never as an internal error), leaves nothing behind, and the session goes on.
TEST_F(Ddl, ABreakOfALongDdlIsAUsersCancel)
{
    auto watcher = connect(QStringLiteral("ADMIN"));
    const QString sid = rows("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    std::atomic<bool> ended{false};
    QThread* breaker = QThread::create([&] {
        while (!ended &&
               rows(*watcher, QStringLiteral("SELECT STATUS FROM V$SESSION WHERE SID = %1").arg(sid)) !=
                   QStringList{"ACTIVE"})
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        main->breakExecution();
    });
    breaker->start();
    const QString message = error("CREATE TABLE BIG AS SELECT LEVEL N, RPAD('x', 50, 'y') PAD FROM DUAL "
                                  "CONNECT BY LEVEL <= 100000000");
    ended = true;
    breaker->wait();
    delete breaker;
    EXPECT_EQ(message.section(QLatin1Char('\n'), 0, 0),
              "ORA-01013: user requested cancel of current operation");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'BIG'"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM EMP"), QStringList{"2"});
}
