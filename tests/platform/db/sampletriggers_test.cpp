// Triggers that fire on the sample database: kinds and timing, their order, WHEN, UPDATE OF,
// :NEW assignment, enabling and disabling, the mutating-table error and a failing trigger
// undoing its statement only.

#include "sampletestenv.h"

#include "platform/db/qzquery.h"

using dbtest::SampleFixture;
using dbtest::SeedUsersFixture;
using dbtest::SqlCase;

namespace {

class SampleTriggers : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE ITEM (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20), QTY NUMBER(5))");
        exec("CREATE TABLE TLOG (SEQ NUMBER, MSG VARCHAR2(100))");
        exec("CREATE SEQUENCE TLOG_SEQ");
        exec("INSERT INTO ITEM VALUES (1, 'tea', 10)");
        exec("INSERT INTO ITEM VALUES (2, 'cup', 3)");
        exec("COMMIT");
    }

    // A trigger that writes its name, the event and the rows it sees to TLOG.
    void logTrigger(const QString& name, const QString& header, bool row)
    {
        const QString rows =
            row ? QStringLiteral(" || ' ' || :OLD.ID || '>' || :NEW.ID || ' ' || :NEW.QTY") : QString();
        exec(QStringLiteral("CREATE TRIGGER %1 %2 ON ITEM%3\n"
                            "DECLARE\n  e VARCHAR2(1);\n"
                            "BEGIN\n"
                            "  IF INSERTING THEN e := 'I'; ELSIF UPDATING THEN e := 'U'; ELSIF DELETING THEN "
                            "e := 'D'; END IF;\n"
                            "  INSERT INTO TLOG VALUES (TLOG_SEQ.NEXTVAL, '%1 ' || e%4);\n"
                            "END;")
                 .arg(name, header, row ? QStringLiteral(" FOR EACH ROW") : QString(), rows));
    }

    QStringList log() { return rows("SELECT MSG FROM TLOG ORDER BY SEQ"); }
    void clearLog() { exec("DELETE FROM TLOG"); }
};

TEST_F(SampleTriggers, EachKindFiresInOraclesOrder)
{
    logTrigger("BS", "BEFORE INSERT OR UPDATE OR DELETE", false);
    logTrigger("BR", "BEFORE INSERT OR UPDATE OR DELETE", true);
    logTrigger("AR", "AFTER INSERT OR UPDATE OR DELETE", true);
    logTrigger("AS_", "AFTER INSERT OR UPDATE OR DELETE", false);
    struct Case
    {
        const char* sql;
        qint64 rows;
        QStringList log;
    };
    const std::vector<Case> cases = {
        {"INSERT INTO ITEM VALUES (3, 'pot', 1)", 1, {"BS I", "BR I >3 1", "AR I >3 1", "AS_ I"}},
        {"INSERT INTO ITEM SELECT ID + 10, NAME, QTY FROM ITEM WHERE ID < 3 ORDER BY ID",
         2,
         {"BS I", "BR I >11 10", "AR I >11 10", "BR I >12 3", "AR I >12 3", "AS_ I"}},
        {"UPDATE ITEM SET QTY = QTY + 1 WHERE ID IN (1, 2)",
         2,
         {"BS U", "BR U 1>1 11", "AR U 1>1 11", "BR U 2>2 4", "AR U 2>2 4", "AS_ U"}},
        {"DELETE FROM ITEM WHERE ID = 3", 1, {"BS D", "BR D 3> ", "AR D 3> ", "AS_ D"}},
        // Statement triggers fire for no rows; row triggers do not.
        {"UPDATE ITEM SET QTY = 0 WHERE ID = 99", 0, {"BS U", "AS_ U"}},
    };
    for (const Case& c : cases) {
        clearLog();
        EXPECT_EQ(exec(QString::fromUtf8(c.sql)), c.rows) << c.sql;
        EXPECT_EQ(log(), c.log) << c.sql;
    }
    EXPECT_EQ(rows("SELECT ID || ' ' || QTY FROM ITEM ORDER BY ID"),
              QStringList({"1 11", "2 4", "11 10", "12 3"}));
}

TEST_F(SampleTriggers, NewValuesAssignedBeforeTheRowIsWritten)
{
    exec("CREATE SEQUENCE ITEM_SEQ START WITH 100");
    exec("CREATE TRIGGER ITEM_BIU BEFORE INSERT OR UPDATE ON ITEM FOR EACH ROW\n"
         "BEGIN\n"
         "  IF :NEW.ID IS NULL THEN :NEW.ID := ITEM_SEQ.NEXTVAL; END IF;\n"
         "  :NEW.NAME := UPPER(:NEW.NAME);\n"
         "END;");
    // The key is NOT NULL: the trigger fills it before the row is checked.
    EXPECT_EQ(exec("INSERT INTO ITEM (NAME, QTY) VALUES ('kettle', 2)"), 1);
    EXPECT_EQ(exec("UPDATE ITEM SET NAME = 'mug' WHERE ID = 2"), 1);
    EXPECT_EQ(rows("SELECT ID || ' ' || NAME || ' ' || QTY FROM ITEM ORDER BY ID"),
              QStringList({"1 tea 10", "2 MUG 3", "100 KETTLE 2"}));
    // RETURNING gives the row as the trigger left it.
    exec("DECLARE v NUMBER; n VARCHAR2(20); BEGIN\n"
         "  INSERT INTO ITEM (NAME, QTY) VALUES ('lid', 1) RETURNING ID, NAME INTO v, n;\n"
         "  INSERT INTO TLOG VALUES (1, v || ' ' || n);\n"
         "  DELETE FROM ITEM WHERE ID = 1 RETURNING NAME INTO n;\n"
         "  INSERT INTO TLOG VALUES (2, n);\n"
         "END;");
    EXPECT_EQ(log(), QStringList({"101 LID", "tea"}));
    // :NEW's fields have the column's type.
    exec("CREATE OR REPLACE TRIGGER ITEM_BIU BEFORE INSERT ON ITEM FOR EACH ROW\n"
         "BEGIN\n  :NEW.NAME := RPAD('x', 30, 'x');\nEND;");
    EXPECT_EQ(error("INSERT INTO ITEM VALUES (5, 'a', 1)"),
              "ORA-06502: PL/SQL: numeric or value error: character string buffer too small\n"
              "ORA-06512: at \"SCOTT.ITEM_BIU\", line 2\n"
              "ORA-04088: error during execution of trigger 'SCOTT.ITEM_BIU'");
}

TEST_F(SampleTriggers, WhenUpdateOfAndReferencingChooseTheRows)
{
    exec("CREATE TRIGGER QTY_WATCH AFTER UPDATE OF QTY ON ITEM\n"
         "REFERENCING OLD AS BEFORE_ROW NEW AS AFTER_ROW FOR EACH ROW\n"
         "WHEN (AFTER_ROW.QTY > BEFORE_ROW.QTY)\n"
         "BEGIN\n"
         "  INSERT INTO TLOG VALUES (TLOG_SEQ.NEXTVAL, :AFTER_ROW.NAME || ' ' || :BEFORE_ROW.QTY || '>' || "
         ":AFTER_ROW.QTY);\n"
         "END;");
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"UPDATE ITEM SET QTY = QTY + 5", {"tea 10>15", "cup 3>8"}},
        {"UPDATE ITEM SET QTY = QTY - 1", {}},              // WHEN is false
        {"UPDATE ITEM SET NAME = 'tea2' WHERE ID = 1", {}}, // QTY not set
        {"UPDATE ITEM SET NAME = NAME, QTY = 20 WHERE ID = 2", {"cup 7>20"}},
    };
    for (const auto& [sql, expected] : cases) {
        clearLog();
        exec(QString::fromUtf8(sql));
        EXPECT_EQ(log(), expected) << sql;
    }
}

TEST_F(SampleTriggers, DisabledTriggersDoNotFire)
{
    logTrigger("T1", "AFTER INSERT", true);
    logTrigger("T2", "AFTER INSERT", false);
    struct Step
    {
        const char* ddl;
        QStringList log;
    };
    const std::vector<Step> steps = {
        {"ALTER TRIGGER T1 DISABLE", {"T2 I"}},
        {"ALTER TABLE ITEM DISABLE ALL TRIGGERS", {}},
        {"ALTER TRIGGER T1 ENABLE", {"T1 I >%1 1"}},
        {"ALTER TABLE ITEM ENABLE ALL TRIGGERS", {"T1 I >%1 1", "T2 I"}},
    };
    int id = 50;
    for (const Step& s : steps) {
        exec(QString::fromUtf8(s.ddl));
        clearLog();
        ++id;
        exec(QStringLiteral("INSERT INTO ITEM VALUES (%1, 'x', 1)").arg(id));
        QStringList expected;
        for (const QString& line : s.log)
            expected << (line.contains("%1") ? line.arg(id) : line);
        EXPECT_EQ(log(), expected) << s.ddl;
    }
}

TEST_F(SampleTriggers, RowTriggerReadingItsOwnTableIsMutating)
{
    exec("CREATE TRIGGER ITEM_COUNT BEFORE INSERT OR UPDATE ON ITEM FOR EACH ROW\n"
         "DECLARE\n  n NUMBER;\n"
         "BEGIN\n"
         "  SELECT COUNT(*) INTO n FROM ITEM;\n"
         "  INSERT INTO TLOG VALUES (TLOG_SEQ.NEXTVAL, 'rows ' || n);\n"
         "END;");
    // A single-row INSERT ... VALUES may read its table.
    EXPECT_EQ(exec("INSERT INTO ITEM VALUES (3, 'pot', 1)"), 1);
    EXPECT_EQ(log(), QStringList({"rows 2"}));
    EXPECT_EQ(error("UPDATE ITEM SET QTY = 0 WHERE ID = 1"),
              "ORA-04091: table SCOTT.ITEM is mutating, trigger/function may not see it\n"
              "ORA-06512: at \"SCOTT.ITEM_COUNT\", line 4\n"
              "ORA-04088: error during execution of trigger 'SCOTT.ITEM_COUNT'");
    EXPECT_TRUE(
        error("INSERT INTO ITEM SELECT 9, 'x', 1 FROM DUAL").startsWith("ORA-04091: table SCOTT.ITEM"));
    EXPECT_EQ(rows("SELECT QTY FROM ITEM WHERE ID = 1"), QStringList({"10"}));
}

// Row triggers may neither read nor change their table while their statement changes it,
// through any way of reaching it: directly, a unit they call, a view, dynamic SQL, a cursor,
// another table's trigger. Statement triggers and single-row INSERT ... VALUES may.
TEST_F(SampleTriggers, MutatingTableCases)
{
    exec("CREATE FUNCTION ITEM_TOTAL RETURN NUMBER IS\n  n NUMBER;\nBEGIN\n"
         "  SELECT SUM(QTY) INTO n FROM ITEM;\n  RETURN n;\nEND;");
    exec("CREATE PROCEDURE ITEM_TOUCH IS BEGIN UPDATE ITEM SET QTY = QTY WHERE ID = 1; END;");
    exec("CREATE VIEW ITEM_V AS SELECT ID, QTY FROM ITEM");
    struct Case
    {
        const char* timing; // before "ON ITEM"
        bool row;
        const char* action; // with a NUMBER variable n
        const char* statement;
        bool mutating;
    };
    const Case cases[] = {
        {"BEFORE UPDATE", true, "SELECT COUNT(*) INTO n FROM ITEM;", "UPDATE ITEM SET QTY = 0 WHERE ID = 1",
         true},
        {"AFTER UPDATE", true, "SELECT COUNT(*) INTO n FROM ITEM;", "UPDATE ITEM SET QTY = 0", true},
        {"AFTER DELETE", true, "SELECT COUNT(*) INTO n FROM ITEM;", "DELETE FROM ITEM WHERE ID = 2", true},
        {"BEFORE DELETE", true, "n := ITEM_TOTAL;", "DELETE FROM ITEM WHERE ID = 2", true},
        {"BEFORE INSERT", true, "n := ITEM_TOTAL;", "INSERT INTO ITEM SELECT 5, 'x', 1 FROM DUAL", true},
        {"AFTER UPDATE", true, "ITEM_TOUCH;", "UPDATE ITEM SET QTY = 1 WHERE ID = 2", true},
        {"AFTER UPDATE", true, "UPDATE ITEM SET NAME = 'z' WHERE ID = 2;",
         "UPDATE ITEM SET QTY = 1 WHERE ID = 1", true},
        {"AFTER DELETE", true, "INSERT INTO ITEM VALUES (8, 'x', 1);", "DELETE FROM ITEM WHERE ID = 2", true},
        {"AFTER UPDATE", true, "SELECT COUNT(*) INTO n FROM ITEM_V;", "UPDATE ITEM SET QTY = 1 WHERE ID = 1",
         true},
        {"AFTER UPDATE", true, "EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM ITEM' INTO n;",
         "UPDATE ITEM SET QTY = 1 WHERE ID = 1", true},
        {"AFTER UPDATE", true, "FOR r IN (SELECT ID FROM ITEM) LOOP n := r.ID; END LOOP;",
         "UPDATE ITEM SET QTY = 1 WHERE ID = 1", true},
        // A row trigger's table read by the trigger of another table it writes.
        {"AFTER UPDATE", true, "INSERT INTO TLOG VALUES (-1, 'via TLOG');",
         "UPDATE ITEM SET QTY = 1 WHERE ID = 1", true},
        // What may see the table.
        {"AFTER UPDATE", false, "SELECT COUNT(*) INTO n FROM ITEM;", "UPDATE ITEM SET QTY = 0", false},
        {"BEFORE DELETE", false, "n := ITEM_TOTAL; ITEM_TOUCH;", "DELETE FROM ITEM WHERE ID = 2", false},
        {"BEFORE INSERT", true, "SELECT COUNT(*) INTO n FROM ITEM;", "INSERT INTO ITEM VALUES (4, 'x', 1)",
         false},
        {"AFTER INSERT", true, "n := ITEM_TOTAL;", "INSERT INTO ITEM VALUES (4, 'x', 1)", false},
        {"AFTER UPDATE", true, "SELECT COUNT(*) INTO n FROM TLOG;", "UPDATE ITEM SET QTY = 0", false},
        {"AFTER UPDATE", true,
         "BEGIN SELECT COUNT(*) INTO n FROM ITEM; EXCEPTION WHEN OTHERS THEN n := SQLCODE; END;",
         "UPDATE ITEM SET QTY = 0", false},
    };
    exec("CREATE TRIGGER TLOG_READS AFTER INSERT ON TLOG FOR EACH ROW\n"
         "DECLARE\n  n NUMBER;\nBEGIN\n  IF :NEW.SEQ = -1 THEN SELECT COUNT(*) INTO n FROM ITEM; END "
         "IF;\nEND;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        exec(QStringLiteral(
                 "CREATE OR REPLACE TRIGGER ITEM_M %1 ON ITEM%2\nDECLARE\n  n NUMBER;\nBEGIN\n  %3\nEND;")
                 .arg(QLatin1String(c.timing), c.row ? QStringLiteral(" FOR EACH ROW") : QString(),
                      QString::fromUtf8(c.action)));
        const QString failure = error(QString::fromUtf8(c.statement));
        if (c.mutating)
            EXPECT_TRUE(failure.startsWith(
                "ORA-04091: table SCOTT.ITEM is mutating, trigger/function may not see it\n"))
                << c.statement << ": " << failure.toStdString();
        else
            EXPECT_EQ(failure, "") << c.statement;
        exec("ROLLBACK");
    }
    // A function's frame stands between the error and the trigger's.
    exec("CREATE OR REPLACE TRIGGER ITEM_M AFTER UPDATE ON ITEM FOR EACH ROW\n"
         "DECLARE\n  n NUMBER;\nBEGIN\n  n := ITEM_TOTAL;\nEND;");
    EXPECT_EQ(error("UPDATE ITEM SET QTY = 0"),
              "ORA-04091: table SCOTT.ITEM is mutating, trigger/function may not see it\n"
              "ORA-06512: at \"SCOTT.ITEM_TOTAL\", line 4\n"
              "ORA-06512: at \"SCOTT.ITEM_M\", line 4\n"
              "ORA-04088: error during execution of trigger 'SCOTT.ITEM_M'");
    // Once the statement is over the table is read again.
    exec("DROP TRIGGER ITEM_M");
    EXPECT_EQ(rows("SELECT ITEM_TOTAL() FROM DUAL"), QStringList{"13"});
    EXPECT_EQ(exec("UPDATE ITEM SET QTY = 0"), 2);
}

// A function that a DML statement calls may not see the statement's table either, with
// triggers or without; a single-row INSERT ... VALUES and a query may call it.
TEST_F(SampleTriggers, FunctionsADmlStatementCallsMayNotSeeItsTable)
{
    exec("CREATE FUNCTION ITEM_TOTAL RETURN NUMBER IS\n  n NUMBER;\nBEGIN\n"
         "  SELECT SUM(QTY) INTO n FROM ITEM;\n  RETURN n;\nEND;");
    exec("CREATE FUNCTION LOG_COUNT RETURN NUMBER IS\n  n NUMBER;\nBEGIN\n"
         "  SELECT COUNT(*) INTO n FROM TLOG;\n  RETURN n;\nEND;");
    const std::vector<std::pair<const char*, bool>> cases = {
        {"UPDATE ITEM SET QTY = ITEM_TOTAL() WHERE ID = 1", true},
        {"DELETE FROM ITEM WHERE QTY > ITEM_TOTAL()", true},
        {"INSERT INTO ITEM SELECT 9, 'x', ITEM_TOTAL() FROM DUAL", true},
        {"INSERT INTO ITEM VALUES (9, 'x', ITEM_TOTAL())", false},
        {"UPDATE ITEM SET QTY = LOG_COUNT()", false},
        {"INSERT INTO TLOG SELECT ITEM_TOTAL(), 'total' FROM DUAL", false},
    };
    const auto check = [&](const char* why) {
        SCOPED_TRACE(why);
        for (const auto& [sql, mutating] : cases) {
            const QString failure = error(QString::fromUtf8(sql));
            if (mutating) {
                EXPECT_TRUE(failure.startsWith(
                    "ORA-04091: table SCOTT.ITEM is mutating, trigger/function may not see it\n"
                    "ORA-06512: at \"SCOTT.ITEM_TOTAL\", line 4"))
                    << sql << ": " << failure.toStdString();
            } else {
                EXPECT_EQ(failure, "") << sql;
            }
            exec("ROLLBACK");
        }
        EXPECT_EQ(rows("SELECT ITEM_TOTAL() FROM ITEM WHERE ID = 2"), QStringList{"13"});
    };
    check("no triggers");
    // Its statement triggers run outside the statement and may read it.
    exec("CREATE TRIGGER ITEM_S BEFORE INSERT OR UPDATE OR DELETE ON ITEM\n"
         "DECLARE\n  n NUMBER;\nBEGIN\n  n := ITEM_TOTAL();\nEND;");
    check("statement trigger");
    exec("CREATE TRIGGER ITEM_R AFTER INSERT OR UPDATE OR DELETE ON ITEM FOR EACH ROW\n"
         "BEGIN\n  NULL;\nEND;");
    check("row trigger");
}

TEST_F(SampleTriggers, FailingTriggerUndoesItsStatementNotTheTransaction)
{
    logTrigger("BR", "BEFORE INSERT", true);
    exec("CREATE TRIGGER ITEM_LIMIT AFTER INSERT ON ITEM FOR EACH ROW\n"
         "BEGIN\n"
         "  IF :NEW.QTY > 100 THEN\n"
         "    RAISE_APPLICATION_ERROR(-20001, 'too many ' || :NEW.NAME);\n"
         "  END IF;\n"
         "END;");
    EXPECT_EQ(exec("INSERT INTO ITEM VALUES (3, 'pot', 1)"), 1);
    EXPECT_EQ(error("INSERT INTO ITEM SELECT ID + 20, NAME, QTY * 50 FROM ITEM ORDER BY ID"),
              "ORA-20001: too many tea\n"
              "ORA-06512: at \"SCOTT.ITEM_LIMIT\", line 3\n"
              "ORA-04088: error during execution of trigger 'SCOTT.ITEM_LIMIT'");
    // The earlier insert and its log line stay; nothing of the failed statement does.
    EXPECT_EQ(rows("SELECT ID FROM ITEM ORDER BY ID"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(log(), QStringList({"BR I >3 1"}));
    exec("ROLLBACK");
    EXPECT_EQ(rows("SELECT ID FROM ITEM ORDER BY ID"), QStringList({"1", "2"}));
    // A trigger may not end the transaction.
    exec("CREATE OR REPLACE TRIGGER ITEM_LIMIT AFTER DELETE ON ITEM BEGIN COMMIT; END;");
    EXPECT_TRUE(error("DELETE FROM ITEM WHERE ID = 2").startsWith("ORA-04092"));
}

// Triggers on a schema's or the database's events would never fire here: each is refused at
// CREATE with an error naming its events, leaves nothing behind (an earlier trigger of the name
// stays as it was) and stops no later DDL or logon.
TEST_F(SampleTriggers, EventTriggersAreRefusedAtCreate)
{
    logTrigger("EV_T", "BEFORE INSERT", false);
    const QString refusal =
        QStringLiteral("ORA-03001: unimplemented feature (sample database: triggers on the %1)");
    const struct
    {
        const char* header;
        const char* refused; // what the error names
    } cases[] = {
        {"AFTER CREATE ON SCHEMA", "event CREATE ON SCHEMA"},
        {"BEFORE ALTER ON SCHEMA", "event ALTER ON SCHEMA"},
        {"BEFORE DROP ON SCHEMA", "event DROP ON SCHEMA"},
        {"BEFORE DDL ON SCHEMA", "event DDL ON SCHEMA"},
        {"AFTER CREATE OR DROP OR TRUNCATE ON SCHEMA", "events CREATE OR DROP OR TRUNCATE ON SCHEMA"},
        {"AFTER GRANT OR REVOKE OR RENAME ON SCHEMA", "events GRANT OR REVOKE OR RENAME ON SCHEMA"},
        {"AFTER ANALYZE OR COMMENT OR AUDIT OR NOAUDIT ON SCHEMA",
         "events ANALYZE OR COMMENT OR AUDIT OR NOAUDIT ON SCHEMA"},
        {"AFTER LOGON ON SCHEMA", "event LOGON ON SCHEMA"},
        {"BEFORE LOGOFF ON SCHEMA", "event LOGOFF ON SCHEMA"},
        {"AFTER SERVERERROR ON SCHEMA", "event SERVERERROR ON SCHEMA"},
        {"AFTER SUSPEND ON SCHEMA", "event SUSPEND ON SCHEMA"},
        {"AFTER DDL ON SCOTT.SCHEMA", "event DDL ON SCHEMA"},
        {"AFTER CREATE ON DATABASE", "event CREATE ON DATABASE"},
        {"AFTER LOGON ON DATABASE", "event LOGON ON DATABASE"},
        {"AFTER STARTUP ON DATABASE", "event STARTUP ON DATABASE"},
        {"BEFORE SHUTDOWN ON DATABASE", "event SHUTDOWN ON DATABASE"},
        {"AFTER SERVERERROR ON DATABASE", "event SERVERERROR ON DATABASE"},
    };
    auto admin = connect(QStringLiteral("ADMIN"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        for (const char* create : {"CREATE TRIGGER SCOTT.EV_NEW", "CREATE OR REPLACE TRIGGER SCOTT.EV_T"})
            EXPECT_EQ(
                error(*admin, QStringLiteral("%1 %2\nBEGIN\n  RAISE_APPLICATION_ERROR(-20001, 'stop');\n"
                                             "END;")
                                  .arg(QLatin1String(create), QLatin1String(c.header))),
                refusal.arg(QLatin1String(c.refused)));
    }
    EXPECT_EQ(
        rows("SELECT TRIGGER_NAME || ' ' || TRIGGER_TYPE || ' ' || TRIGGERING_EVENT FROM USER_TRIGGERS"),
        QStringList{"EV_T BEFORE STATEMENT INSERT"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'EV_NEW'"), QStringList{"0"});
    // What such triggers would have stopped goes ahead.
    exec("CREATE TABLE EV_AFTER (A NUMBER)");
    EXPECT_TRUE(connect(QStringLiteral("SCOTT"))->connected());
    exec("INSERT INTO ITEM VALUES (5, 'pot', 1)");
    EXPECT_EQ(log(), QStringList{"EV_T I"});
}

TEST_F(SampleTriggers, FireForDmlFromBlocksAndStoredUnits)
{
    logTrigger("AR", "AFTER INSERT OR DELETE", true);
    exec("CREATE PROCEDURE ADD_ITEM(p_id NUMBER) IS BEGIN INSERT INTO ITEM VALUES (p_id, 'p', 7); END;");
    exec("BEGIN INSERT INTO ITEM VALUES (30, 'b', 5); ADD_ITEM(31); "
         "EXECUTE IMMEDIATE 'DELETE FROM ITEM WHERE ID = :1' USING 30; END;");
    EXPECT_EQ(log(), QStringList({"AR I >30 5", "AR I >31 7", "AR D 30> "}));
}

// A trigger depends on its table and on what its action names: a change makes it invalid,
// the next firing compiles it again, and one that no longer compiles fails with ORA-04098.
TEST_F(SampleTriggers, InvalidatedByChangesRecompiledWhenFiring)
{
    exec("CREATE TRIGGER QTY_AUDIT AFTER UPDATE ON ITEM FOR EACH ROW\n"
         "BEGIN\n  INSERT INTO TLOG (SEQ, MSG) VALUES (TLOG_SEQ.NEXTVAL, 'qty ' || :NEW.QTY);\nEND;");
    const QString status = QStringLiteral(
        "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'QTY_AUDIT' AND OBJECT_TYPE = 'TRIGGER'");
    EXPECT_EQ(rows("SELECT REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE NAME = 'QTY_AUDIT' "
                   "ORDER BY 1"),
              QStringList({"ITEM|TABLE", "TLOG|TABLE", "TLOG_SEQ|SEQUENCE"}));
    EXPECT_EQ(rows(status), QStringList{"VALID"});
    exec("ALTER TABLE ITEM MODIFY (NAME VARCHAR2(30))");
    EXPECT_EQ(rows(status), QStringList{"INVALID"});
    EXPECT_EQ(exec("UPDATE ITEM SET QTY = 5 WHERE ID = 1"), 1);
    EXPECT_EQ(log(), QStringList{"qty 5"});
    EXPECT_EQ(rows(status), QStringList{"VALID"});
    // What the action writes loses its column: the trigger stays invalid with its errors.
    exec("ALTER TABLE TLOG DROP COLUMN MSG");
    EXPECT_EQ(rows(status), QStringList{"INVALID"});
    EXPECT_EQ(error("UPDATE ITEM SET QTY = 6 WHERE ID = 1"),
              "ORA-04098: trigger 'SCOTT.QTY_AUDIT' is invalid and failed re-validation");
    EXPECT_EQ(rows("SELECT LINE || '|' || POSITION || '|' || TEXT FROM USER_ERRORS WHERE NAME = 'QTY_AUDIT' "
                   "ORDER BY SEQUENCE"),
              QStringList({"2|26|PL/SQL: ORA-00904: \"MSG\": invalid identifier",
                           "2|3|PL/SQL: SQL Statement ignored"}));
    EXPECT_EQ(rows("SELECT QTY FROM ITEM WHERE ID = 1"), QStringList{"5"});
    // Put right by hand.
    exec("ALTER TABLE TLOG ADD (MSG VARCHAR2(100))");
    exec("ALTER TRIGGER QTY_AUDIT COMPILE");
    EXPECT_EQ(rows(status), QStringList{"VALID"});
    EXPECT_EQ(exec("UPDATE ITEM SET QTY = 7 WHERE ID = 1"), 1);
}

// The action compiles when the trigger is created: each fault gives its rows (lines count from
// the line where the action starts), the trigger is stored INVALID and fails when it fires.
TEST_F(SampleTriggers, ActionCompileErrors)
{
    struct Case
    {
        const char* name;
        const char* create;
        QStringList errors; // LINE|POSITION|TEXT
    };
    const Case cases[] = {
        {"T_VAR",
         "CREATE OR REPLACE TRIGGER T_VAR BEFORE INSERT ON ITEM FOR EACH ROW\nBEGIN\n  :NEW.QTY := "
         "nothing;\nEND;",
         {"2|15|PLS-00201: identifier 'NOTHING' must be declared", "2|3|PL/SQL: Statement ignored"}},
        {"T_TABLE",
         "CREATE OR REPLACE TRIGGER T_TABLE AFTER DELETE ON ITEM\nBEGIN\n  DELETE FROM NO_TABLE;\nEND;",
         {"2|15|PL/SQL: ORA-00942: table or view does not exist", "2|3|PL/SQL: SQL Statement ignored"}},
        {"T_DECLARE",
         "CREATE OR REPLACE TRIGGER T_DECLARE AFTER DELETE ON ITEM DECLARE\n  n NUMBER := x;\nBEGIN\n  "
         "NULL;\nEND;",
         {"2|15|PLS-00201: identifier 'X' must be declared", "2|3|PL/SQL: Item ignored"}},
        {"T_FIELD",
         "CREATE OR REPLACE TRIGGER T_FIELD BEFORE UPDATE ON ITEM FOR EACH ROW\nBEGIN\n  :NEW.NOPE := "
         "1;\nEND;",
         {"2|3|PLS-00049: bad bind variable 'NEW.NOPE'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.create);
        TqzQuery query;
        query.setConnection(main.get());
        query.setParamCreate(false);
        query.setSQL(QString::fromUtf8(c.create));
        query.execSQL();
        EXPECT_EQ(query.warning().message, "ORA-24344: success with compilation error");
        EXPECT_EQ(
            rows(QStringLiteral("SELECT LINE || '|' || POSITION || '|' || TEXT FROM USER_ERRORS WHERE NAME "
                                "= '%1' ORDER BY SEQUENCE")
                     .arg(QString::fromUtf8(c.name))),
            c.errors);
        EXPECT_EQ(rows(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = '%1'")
                           .arg(QString::fromUtf8(c.name))),
                  QStringList{"INVALID"});
    }
    EXPECT_EQ(error("DELETE FROM ITEM WHERE ID = 2"),
              "ORA-04098: trigger 'SCOTT.T_TABLE' is invalid and failed re-validation");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITEM"), QStringList{"2"});
}

// UPDATING('col') tells whether the UPDATE sets that column.
TEST_F(SampleTriggers, UpdatingColumnPredicate)
{
    exec("CREATE TRIGGER WHICH_COL BEFORE INSERT OR UPDATE ON ITEM FOR EACH ROW\n"
         "BEGIN\n"
         "  IF UPDATING('QTY') THEN INSERT INTO TLOG VALUES (TLOG_SEQ.NEXTVAL, 'qty'); END IF;\n"
         "  IF UPDATING('name') THEN INSERT INTO TLOG VALUES (TLOG_SEQ.NEXTVAL, 'name'); END IF;\n"
         "  IF INSERTING THEN INSERT INTO TLOG VALUES (TLOG_SEQ.NEXTVAL, 'insert'); END IF;\n"
         "END;");
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"UPDATE ITEM SET QTY = 1 WHERE ID = 1", {"qty"}},
        {"UPDATE ITEM SET NAME = 'x', QTY = 2 WHERE ID = 1", {"qty", "name"}},
        {"UPDATE ITEM SET ID = 1 WHERE ID = 1", {}},
        {"INSERT INTO ITEM VALUES (5, 'y', 1)", {"insert"}},
    };
    for (const auto& [sql, expected] : cases) {
        clearLog();
        exec(QString::fromUtf8(sql));
        EXPECT_EQ(log(), expected) << sql;
    }
}

// DML on a view with an INSTEAD OF trigger is the trigger's: it sees each row the statement
// names, and the view itself is not written.
TEST_F(SampleTriggers, InsteadOfTriggersTakeTheViewsDml)
{
    exec("CREATE VIEW ITEM_V AS SELECT ID, NAME, QTY, QTY * 2 AS DOUBLE_QTY FROM ITEM");
    EXPECT_TRUE(error("DELETE FROM ITEM_V WHERE ID = 1").startsWith("ORA-03001"));
    exec("CREATE TRIGGER ITEM_V_IO INSTEAD OF INSERT OR UPDATE OR DELETE ON ITEM_V FOR EACH ROW\n"
         "BEGIN\n"
         "  IF INSERTING THEN\n    INSERT INTO ITEM VALUES (:NEW.ID, UPPER(:NEW.NAME), :NEW.QTY);\n"
         "  ELSIF UPDATING THEN\n    UPDATE ITEM SET NAME = :NEW.NAME, QTY = :NEW.QTY WHERE ID = :OLD.ID;\n"
         "  ELSE\n    DELETE FROM ITEM WHERE ID = :OLD.ID;\n  END IF;\n"
         "  INSERT INTO TLOG VALUES (TLOG_SEQ.NEXTVAL, :OLD.ID || '>' || :NEW.ID || ' ' || :OLD.DOUBLE_QTY "
         "|| '>' || "
         ":NEW.DOUBLE_QTY);\n"
         "END;");
    EXPECT_EQ(rows("SELECT TRIGGER_TYPE, TRIGGERING_EVENT, BASE_OBJECT_TYPE, STATUS FROM USER_TRIGGERS WHERE "
                   "TRIGGER_NAME = 'ITEM_V_IO'"),
              QStringList{"INSTEAD OF|INSERT OR UPDATE OR DELETE|VIEW|ENABLED"});
    struct Case
    {
        const char* sql;
        qint64 rows;
        QStringList log;
        QStringList items;
    };
    const std::vector<Case> cases = {
        {"INSERT INTO ITEM_V (ID, NAME, QTY) VALUES (5, 'kettle', 2)",
         1,
         {">5 >"},
         {"1 tea 10", "2 cup 3", "5 KETTLE 2"}},
        {"UPDATE ITEM_V SET QTY = QTY + 1, DOUBLE_QTY = 0 WHERE ID IN (1, 2)",
         2,
         {"1>1 20>0", "2>2 6>0"},
         {"1 tea 11", "2 cup 4", "5 KETTLE 2"}},
        {"DELETE FROM ITEM_V WHERE DOUBLE_QTY < 10", 2, {"2> 8>", "5> 4>"}, {"1 tea 11"}},
        {"INSERT INTO ITEM_V SELECT ID + 10, NAME, QTY, 0 FROM ITEM",
         1,
         {">11 >0"},
         {"1 tea 11", "11 TEA 11"}},
    };
    for (const Case& c : cases) {
        clearLog();
        EXPECT_EQ(exec(QString::fromUtf8(c.sql)), c.rows) << c.sql;
        EXPECT_EQ(log(), c.log) << c.sql;
        EXPECT_EQ(rows("SELECT ID || ' ' || NAME || ' ' || QTY FROM ITEM ORDER BY ID"), c.items) << c.sql;
    }
    // A failing row undoes the whole statement.
    EXPECT_TRUE(error("INSERT INTO ITEM_V (ID, NAME) SELECT 1, 'again' FROM DUAL").startsWith("ORA-00001"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITEM"), QStringList{"2"});
    exec("ALTER TRIGGER ITEM_V_IO DISABLE");
    EXPECT_TRUE(error("DELETE FROM ITEM_V").startsWith("ORA-03001"));
}

TEST_F(SampleTriggers, KeysOnDeleteFireTheChildRowsTriggers)
{
    exec("CREATE TABLE ORDERS (ID NUMBER PRIMARY KEY)");
    exec("CREATE TABLE LINES (ID NUMBER PRIMARY KEY, ORDER_ID NUMBER REFERENCES ORDERS ON DELETE CASCADE)");
    exec("CREATE TABLE NOTES (ID NUMBER PRIMARY KEY, ORDER_ID NUMBER REFERENCES ORDERS ON DELETE SET NULL)");
    for (const char* sql :
         {"INSERT INTO ORDERS VALUES (1)", "INSERT INTO ORDERS VALUES (2)", "INSERT INTO ORDERS VALUES (3)",
          "INSERT INTO LINES VALUES (10, 1)", "INSERT INTO LINES VALUES (11, 1)",
          "INSERT INTO LINES VALUES (20, 2)", "INSERT INTO LINES VALUES (99, 3)",
          "INSERT INTO NOTES VALUES (5, 1)", "INSERT INTO NOTES VALUES (6, 2)", "COMMIT"})
        exec(sql);
    exec("CREATE TRIGGER LINES_BD BEFORE DELETE ON LINES FOR EACH ROW\nBEGIN\n"
         "  IF :OLD.ID = 99 THEN RAISE_APPLICATION_ERROR(-20001, 'line 99 stays'); END IF;\n"
         "  INSERT INTO TLOG VALUES (TLOG_SEQ.NEXTVAL, 'before ' || :OLD.ID);\nEND;");
    exec("CREATE TRIGGER LINES_AD AFTER DELETE ON LINES FOR EACH ROW\nBEGIN\n"
         "  INSERT INTO TLOG VALUES (TLOG_SEQ.NEXTVAL, 'after ' || :OLD.ID || '/' || :OLD.ORDER_ID);\nEND;");
    exec("CREATE TRIGGER NOTES_BU BEFORE UPDATE OF ORDER_ID ON NOTES FOR EACH ROW\nBEGIN\n"
         "  INSERT INTO TLOG VALUES (TLOG_SEQ.NEXTVAL, 'note ' || :OLD.ID || ' ' || :OLD.ORDER_ID || '>' || "
         "NVL(TO_CHAR(:NEW.ORDER_ID), 'null'));\nEND;");
    struct Case
    {
        const char* sql;
        QStringList log;
        const char* error;
        QStringList left; // LINES and NOTES after it
    };
    const QStringList all = {"L 10/1", "L 11/1", "L 20/2", "L 99/3", "N 5/1", "N 6/2"};
    const std::vector<Case> cases = {
        {"DELETE FROM ORDERS WHERE ID = 1",
         {"before 10", "after 10/1", "before 11", "after 11/1", "note 5 1>null"},
         "",
         {"L 20/2", "L 99/3", "N 5/", "N 6/2"}},
        {"DELETE FROM ORDERS WHERE ID IN (1, 2)",
         {"before 10", "after 10/1", "before 11", "after 11/1", "note 5 1>null", "before 20", "after 20/2",
          "note 6 2>null"},
         "",
         {"L 99/3", "N 5/", "N 6/"}},
        // A parent without children fires nothing.
        {"DELETE FROM ORDERS WHERE ID = 4", {}, "", all},
        // A child's trigger that fails undoes the whole statement.
        {"DELETE FROM ORDERS", {}, "ORA-20001: line 99 stays", all},
    };
    for (const Case& c : cases) {
        clearLog();
        exec("COMMIT");
        EXPECT_EQ(error(QString::fromUtf8(c.sql)).section(QLatin1Char('\n'), 0, 0),
                  QString::fromUtf8(c.error))
            << c.sql;
        EXPECT_EQ(log(), c.log) << c.sql;
        EXPECT_EQ(
            rows("SELECT 'L ' || ID || '/' || ORDER_ID FROM LINES UNION ALL SELECT 'N ' || ID || '/' || "
                 "ORDER_ID FROM NOTES ORDER BY 1"),
            c.left)
            << c.sql;
        exec("ROLLBACK");
    }
    // A disabled child trigger does not fire; the cascade still deletes.
    clearLog();
    exec("ALTER TRIGGER LINES_BD DISABLE");
    exec("DELETE FROM ORDERS WHERE ID = 3");
    EXPECT_EQ(log(), QStringList({"after 99/3"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM LINES WHERE ORDER_ID = 3"), QStringList({"0"}));
}

class SeedTrigger : public SeedUsersFixture
{
};

TEST_F(SeedTrigger, OrderStatusIsUpperCasedByItsTrigger)
{
    // The CHECK constraint takes upper-case codes only: the row passes because TEA_ORDER_BIU ran.
    EXPECT_EQ(exec(*owner, "INSERT INTO TEA_ORDER (ORDER_ID, CUSTOMER_ID, SHOP_CODE, ORDERED_AT, STATUS) "
                           "VALUES (9001, 61, 'TKY1', SYSDATE, 'paid')"),
              1);
    EXPECT_EQ(exec(*owner, "UPDATE TEA_ORDER SET STATUS = 'shipped' WHERE ORDER_ID = 9001"), 1);
    EXPECT_EQ(rows(*owner, "SELECT STATUS FROM TEA_ORDER WHERE ORDER_ID = 9001"), QStringList({"SHIPPED"}));
    // WHEN (NEW.STATUS <> 'NEW') leaves the other rows alone; the constraint still speaks.
    EXPECT_TRUE(
        error(*owner, "UPDATE TEA_ORDER SET STATUS = 'lost' WHERE ORDER_ID = 9001").startsWith("ORA-02290"));
    exec(*owner, "ROLLBACK");
}

} // namespace
