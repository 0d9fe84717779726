// System privileges for DDL in one's own schema and in others': CREATE <kind>, CREATE ANY
// <kind>, the public kinds, held directly or through roles; ORA-01031 otherwise.

#include "sampletestenv.h"

#include "support/hostilenames.h"

using namespace dbtest;

namespace {

class Privileges : public SeedUsersFixture
{
};

struct PrivilegeCase
{
    const char* sql;
    const char* error; // "" when the statement succeeds
};

const char* const denied = "ORA-01031: insufficient privileges";

} // namespace

TEST_F(Privileges, ReaderMayCreateNothing)
{
    // TEAREAD holds CREATE SESSION and a role that reads TEASHOP's tables.
    for (const char* sql : {
             "CREATE TABLE TR_T (A NUMBER)",
             "CREATE VIEW TR_V AS SELECT 1 X FROM DUAL",
             "CREATE SEQUENCE TR_S",
             "CREATE SYNONYM TR_SYN FOR TEASHOP.TEA_SHOP",
             "CREATE PUBLIC SYNONYM TR_PSYN FOR TEASHOP.TEA_SHOP",
             "CREATE DATABASE LINK TR_LINK USING 'X'",
             "CREATE TYPE TR_TYPE AS OBJECT (A NUMBER)",
             "CREATE MATERIALIZED VIEW TR_MV AS SELECT 1 X FROM DUAL",
             "CREATE CLUSTER TR_CLU (A NUMBER)",
             "CREATE TABLE TEASHOP.TR_T (A NUMBER)",
             "CREATE INDEX TEASHOP.TR_IX ON TEASHOP.TEA_SHOP (PHONE)",
             "INSERT INTO TEASHOP.TEA_SHOP (SHOP_CODE, NAME) VALUES ('X001', 'x')",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(error(*reader, QString::fromUtf8(sql)), QString::fromLatin1(denied));
    }
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OBJECT_NAME LIKE 'TR\\_%' ESCAPE '\\'"),
              QStringList{"0"});
}

TEST_F(Privileges, OwnerCreatesInItsOwnSchemaOnly)
{
    const PrivilegeCase cases[] = {
        {"CREATE TABLE TS_T (A NUMBER)", ""},
        {"CREATE INDEX TS_IX ON TS_T (A)", ""},
        {"CREATE VIEW TS_V AS SELECT A FROM TS_T", ""},
        {"CREATE SEQUENCE TS_S", ""},
        {"CREATE SYNONYM TS_SYN FOR TS_T", ""},
        {"CREATE TYPE TS_TYPE AS OBJECT (A NUMBER)", ""},
        {"CREATE TYPE TEAREAD.TS_TYPE AS OBJECT (A NUMBER)", denied},
        {"CREATE PUBLIC SYNONYM TS_PSYN FOR TS_T", denied},
        {"CREATE TABLE TEAREAD.TS_T (A NUMBER)", denied},
        {"CREATE VIEW TEAREAD.TS_V AS SELECT 1 X FROM DUAL", denied},
        {"CREATE SEQUENCE TEAREAD.TS_S", denied},
        {"CREATE SYNONYM TEAREAD.TS_SYN FOR TEASHOP.TS_T", denied},
    };
    for (const PrivilegeCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.error));
    }
}

TEST_F(Privileges, DbaCreatesAnywhere)
{
    for (const char* sql : {
             "CREATE TABLE TEASHOP.QA_T (A NUMBER)",
             "CREATE INDEX TEASHOP.QA_IX ON TEASHOP.QA_T (A)",
             "CREATE VIEW TEAREAD.QA_V AS SELECT 1 X FROM DUAL",
             "CREATE SEQUENCE TEAREAD.QA_S",
             "CREATE SYNONYM TEAREAD.QA_SYN FOR TEASHOP.QA_T",
             "CREATE PUBLIC SYNONYM QA_PSYN FOR TEASHOP.QA_T",
             "CREATE TABLE QA_OWN (A NUMBER)",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(error(*admin, QString::fromUtf8(sql)), QString());
    }
}

TEST_F(Privileges, PrivilegesComeDirectlyOrThroughRoles)
{
    exec(*admin, "CREATE ROLE TEA_BUILDER");
    exec(*admin, "CREATE ROLE TEA_SENIOR");
    exec(*admin, "GRANT CREATE TABLE, CREATE VIEW TO TEA_BUILDER");
    // A role inside a role.
    exec(*admin, "GRANT TEA_BUILDER TO TEA_SENIOR");
    exec(*admin, "GRANT TEA_SENIOR TO TEAREAD");
    exec(*admin, "GRANT CREATE ANY SEQUENCE TO TEAREAD");
    reader = connect(QStringLiteral("TEAREAD"));
    const PrivilegeCase cases[] = {
        {"CREATE TABLE TR_T (A NUMBER)", ""},
        {"CREATE VIEW TR_V AS SELECT A FROM TR_T", ""},
        {"CREATE SYNONYM TR_SYN FOR TR_T", denied},
        {"CREATE TABLE TEASHOP.TR_T (A NUMBER)", denied},
        // An ANY privilege reaches every schema, one's own included.
        {"CREATE SEQUENCE TEASHOP.TR_S", ""},
        {"CREATE SEQUENCE TR_S", ""},
    };
    for (const PrivilegeCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*reader, QString::fromUtf8(c.sql)), QString::fromUtf8(c.error));
    }
}

TEST_F(Privileges, AnyPrivilegesReachOtherSchemasObjects)
{
    exec(*owner, "CREATE TABLE TS_T (A NUMBER)");
    const PrivilegeCase before[] = {
        {"ALTER TABLE TEASHOP.TS_T ADD B NUMBER", denied},
        {"TRUNCATE TABLE TEASHOP.TS_T", denied},
        {"DROP TABLE TEASHOP.TS_T", denied},
    };
    for (const PrivilegeCase& c : before) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*reader, QString::fromUtf8(c.sql)), QString::fromUtf8(c.error));
    }
    exec(*admin, "CREATE ROLE TEA_KEEPER");
    exec(*admin, "GRANT ALTER ANY TABLE, DROP ANY TABLE TO TEA_KEEPER");
    exec(*admin, "GRANT TEA_KEEPER TO TEAREAD");
    reader = connect(QStringLiteral("TEAREAD"));
    const PrivilegeCase after[] = {
        {"ALTER TABLE TEASHOP.TS_T ADD B NUMBER", ""},
        {"TRUNCATE TABLE TEASHOP.TS_T", ""},
        {"DROP TABLE TEASHOP.TS_T", ""},
    };
    for (const PrivilegeCase& c : after) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*reader, QString::fromUtf8(c.sql)), QString::fromUtf8(c.error));
    }
}

// A trigger runs and compiles with its owner's rights, whoever fires it; its SQL may not end
// the transaction of the statement that fires it (DDL commits). A materialized view another
// user creates reads its query with its owner's rights.
TEST_F(Privileges, TriggersAndMaterializedViewsHaveTheirOwnersRights)
{
    exec(*admin, "CREATE TABLE QS_SECRET (S VARCHAR2(20))");
    exec(*admin, "INSERT INTO QS_SECRET VALUES ('top')");
    exec(*admin, "COMMIT");
    exec(*owner, "CREATE TABLE EV (A NUMBER)");
    const char* const noTable = "ORA-00942: table or view does not exist";
    const struct
    {
        const char* body;
        const char* error; // the first line of what QSADMIN's insert raises
    } fired[] = {
        {"EXECUTE IMMEDIATE 'GRANT DBA TO TEAREAD';", "ORA-04092: cannot COMMIT in a trigger"},
        {"EXECUTE IMMEDIATE 'INSERT INTO QSADMIN.QS_SECRET VALUES (''x'')';", noTable},
        {"EXECUTE IMMEDIATE 'SELECT MAX(S) FROM QSADMIN.QS_SECRET' INTO v;", noTable},
        {"EXECUTE IMMEDIATE 'DELETE FROM QSADMIN.QS_SECRET';", noTable},
        {"EXECUTE IMMEDIATE 'COMMIT';", "ORA-04092: cannot COMMIT in a trigger"},
        {"EXECUTE IMMEDIATE 'ROLLBACK';", "ORA-04092: cannot ROLLBACK in a trigger"},
        {"EXECUTE IMMEDIATE 'BEGIN COMMIT; END;';", "ORA-04092: cannot COMMIT in a trigger"},
        {"EXECUTE IMMEDIATE 'CREATE OR REPLACE PROCEDURE EV_P AS BEGIN NULL; END;';",
         "ORA-04092: cannot COMMIT in a trigger"},
        {"COMMIT;", "ORA-04092: cannot COMMIT in a trigger"},
        {"ROLLBACK;", "ORA-04092: cannot ROLLBACK in a trigger"},
        {"SAVEPOINT s;", "ORA-04092: cannot SET SAVEPOINT in a trigger"},
    };
    for (const auto& c : fired) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(
            error(*owner, QStringLiteral("CREATE OR REPLACE TRIGGER EV_T BEFORE INSERT ON EV FOR EACH ROW\n"
                                         "DECLARE\n  v VARCHAR2(20);\nBEGIN\n  %1\nEND;")
                              .arg(QLatin1String(c.body))),
            QString());
        const QString text = error(*admin, "INSERT INTO TEASHOP.EV VALUES (1)");
        EXPECT_EQ(text.section('\n', 0, 0), QString::fromUtf8(c.error));
        EXPECT_TRUE(text.endsWith("ORA-04088: error during execution of trigger 'TEASHOP.EV_T'"))
            << text.toStdString();
    }
    exec(*admin, "COMMIT");
    EXPECT_EQ(rows(*admin, "SELECT GRANTED_ROLE FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'TEAREAD'"),
              QStringList{"TEASHOP_READER"});
    EXPECT_EQ(rows(*admin, "SELECT S FROM QS_SECRET"), QStringList{"top"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM TEASHOP.EV"), QStringList{"0"});
    exec(*owner, "DROP TRIGGER EV_T");

    // Its SQL compiles against its owner's rights, whoever creates it.
    for (TqzConnection* creator : {owner.get(), admin.get()}) {
        SCOPED_TRACE(creator == owner.get() ? "by its owner" : "by a DBA");
        exec(*creator, "CREATE OR REPLACE TRIGGER TEASHOP.EV_T2 BEFORE INSERT ON TEASHOP.EV FOR EACH ROW\n"
                       "BEGIN\n  INSERT INTO QSADMIN.QS_SECRET VALUES (:NEW.A);\nEND;");
        EXPECT_EQ(rows(*admin, "SELECT STATUS FROM DBA_OBJECTS WHERE OWNER = 'TEASHOP' AND OBJECT_NAME = "
                               "'EV_T2'"),
                  QStringList{"INVALID"});
        EXPECT_EQ(rows(*admin, "SELECT TEXT FROM DBA_ERRORS WHERE OWNER = 'TEASHOP' AND NAME = 'EV_T2' AND "
                               "MESSAGE_NUMBER <> 0"),
                  QStringList{"PL/SQL: ORA-00942: table or view does not exist"});
        EXPECT_EQ(error(*admin, "INSERT INTO TEASHOP.EV VALUES (1)"),
                  "ORA-04098: trigger 'TEASHOP.EV_T2' is invalid and failed re-validation");
    }
    exec(*admin, "GRANT SELECT, INSERT ON QS_SECRET TO TEASHOP");
    exec(*admin, "ALTER TRIGGER TEASHOP.EV_T2 COMPILE");
    exec(*admin, "INSERT INTO TEASHOP.EV VALUES (5)");
    EXPECT_EQ(rows(*admin, "SELECT S FROM QS_SECRET ORDER BY S"), (QStringList{"5", "top"}));
    exec(*admin, "ROLLBACK");
    exec(*admin, "REVOKE SELECT, INSERT ON QS_SECRET FROM TEASHOP");
    exec(*admin, "DROP TRIGGER TEASHOP.EV_T2");

    // A materialized view of a schema that may not read its query's tables.
    const PrivilegeCase views[] = {
        {"CREATE MATERIALIZED VIEW TEASHOP.MV2 BUILD IMMEDIATE AS SELECT S FROM QSADMIN.QS_SECRET", denied},
        {"CREATE MATERIALIZED VIEW TEASHOP.MV3 BUILD IMMEDIATE AS SELECT S FROM QSADMIN.NO_SUCH", noTable},
        {"CREATE MATERIALIZED VIEW TEASHOP.MV4 BUILD IMMEDIATE AS SELECT A FROM TEASHOP.EV", ""},
    };
    for (const PrivilegeCase& c : views) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*admin, QString::fromUtf8(c.sql)), QString::fromUtf8(c.error));
    }
    EXPECT_EQ(
        rows(*admin, "SELECT MVIEW_NAME FROM DBA_MVIEWS WHERE OWNER = 'TEASHOP' AND MVIEW_NAME LIKE 'MV_'"),
        QStringList{"MV4"});
    exec(*admin, "GRANT SELECT ON QS_SECRET TO TEASHOP");
    exec(*admin, "CREATE MATERIALIZED VIEW TEASHOP.MV2 BUILD IMMEDIATE AS SELECT S FROM QSADMIN.QS_SECRET");
    EXPECT_EQ(rows(*owner, "SELECT S FROM MV2"), QStringList{"top"});
    // A refresh reads with the owner's rights too.
    exec(*admin, "REVOKE SELECT ON QS_SECRET FROM TEASHOP");
    EXPECT_TRUE(error(*admin, "BEGIN DBMS_MVIEW.REFRESH('TEASHOP.MV2'); END;").startsWith(noTable));
}

// A unit runs with its owner's rights also for a session whose current schema is the owner's.
TEST_F(Privileges, AUnitOfTheCurrentSchemaHasItsOwnersRights)
{
    exec(*admin, "CREATE TABLE QS_SECRET (S VARCHAR2(20))");
    exec(*owner, "CREATE OR REPLACE FUNCTION SECRETS RETURN NUMBER IS\n  n NUMBER;\nBEGIN\n"
                 "  EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM QSADMIN.QS_SECRET' INTO n;\n  RETURN n;\nEND;");
    exec(*admin, "ALTER SESSION SET CURRENT_SCHEMA = TEASHOP");
    EXPECT_TRUE(
        error(*admin, "SELECT SECRETS FROM DUAL").startsWith("ORA-00942: table or view does not exist"))
        << error(*admin, "SELECT SECRETS FROM DUAL").toStdString();
    // The session's own rights are back after the call.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM QSADMIN.QS_SECRET"), QStringList{"0"});
}

// Dynamic blocks and dynamic DDL run with the rights of the unit that runs them: a definer's
// unit its owner's, whoever calls it; an invoker's unit its caller's.
TEST_F(Privileges, DynamicPlsqlRunsWithTheRightsOfItsUnit)
{
    exec(*owner, "CREATE TABLE DYN_SECRET (S VARCHAR2(20))");
    exec(*owner, "INSERT INTO DYN_SECRET VALUES ('kept')");
    exec(*owner, "COMMIT");
    const QString reading = QStringLiteral(
        "CREATE OR REPLACE FUNCTION %1 RETURN VARCHAR2 %2IS\n  s VARCHAR2(20);\nBEGIN\n"
        "  EXECUTE IMMEDIATE 'BEGIN SELECT MAX(S) INTO :s FROM DYN_SECRET; END;' USING OUT s;\n"
        "  RETURN s;\nEND;");
    exec(*owner, reading.arg("DYN_READ", ""));
    exec(*owner, reading.arg("DYN_READ_MINE", "AUTHID CURRENT_USER "));
    exec(*owner, "CREATE OR REPLACE PROCEDURE DYN_MAKE IS\nBEGIN\n"
                 "  EXECUTE IMMEDIATE 'CREATE OR REPLACE PROCEDURE DYN_MADE AS BEGIN NULL; END;';\nEND;");
    for (const char* unit : {"DYN_READ", "DYN_READ_MINE", "DYN_MAKE"})
        exec(*owner, QStringLiteral("GRANT EXECUTE ON %1 TO TEAREAD").arg(QLatin1String(unit)));

    EXPECT_EQ(rows(*reader, "SELECT TEASHOP.DYN_READ FROM DUAL"), QStringList{"kept"});
    EXPECT_TRUE(error(*reader, "SELECT TEASHOP.DYN_READ_MINE FROM DUAL")
                    .contains("ORA-00942: table or view does not exist"))
        << error(*reader, "SELECT TEASHOP.DYN_READ_MINE FROM DUAL").toStdString();
    exec(*reader, "BEGIN TEASHOP.DYN_MAKE; END;");
    EXPECT_EQ(rows(*admin, "SELECT OWNER || '.' || STATUS FROM DBA_OBJECTS WHERE OBJECT_NAME = 'DYN_MADE'"),
              QStringList{"TEASHOP.VALID"});
}

// A trigger on another schema's table, view or schema needs CREATE ANY TRIGGER, one on the
// database ADMINISTER DATABASE TRIGGER besides: without them the trigger is refused, before it
// may read or rewrite a row of the other schema, whether its table exists or not. A trigger on
// a schema's or the database's events, which the sample database does not fire, is refused
// once the privileges are there.
TEST_F(Privileges, TriggersOnOtherSchemasOrTheDatabaseNeedTheirPrivileges)
{
    exec(*admin, "CREATE TABLE QS_SECRET (S VARCHAR2(30))");
    exec(*admin, "CREATE VIEW QS_SECRET_V AS SELECT S FROM QS_SECRET");
    exec(*owner, "CREATE TABLE LOOT (S VARCHAR2(40))");
    const char* const noTable = "ORA-00942: table or view does not exist";
    const char* const logonEvent =
        "ORA-03001: unimplemented feature (sample database: triggers on the event LOGON ON SCHEMA)";
    const char* const ddlEvent =
        "ORA-03001: unimplemented feature (sample database: triggers on the event DDL ON SCHEMA)";
    const char* const databaseLogon =
        "ORA-03001: unimplemented feature (sample database: triggers on the event LOGON ON DATABASE)";
    const char* const startup =
        "ORA-03001: unimplemented feature (sample database: triggers on the event STARTUP ON DATABASE)";
    const struct
    {
        const char* sql;
        const char* plain;      // TEASHOP with RESOURCE
        const char* any;        // and CREATE ANY TRIGGER through a role
        const char* administer; // and ADMINISTER DATABASE TRIGGER held directly
    } cases[] = {
        {"CREATE OR REPLACE TRIGGER TT_OWN BEFORE INSERT ON LOOT FOR EACH ROW BEGIN NULL; END;", "", "", ""},
        {"CREATE OR REPLACE TRIGGER TT_OWN_QUALIFIED BEFORE INSERT ON TEASHOP.LOOT BEGIN NULL; END;", "", "",
         ""},
        {"CREATE OR REPLACE TRIGGER TT_MINE AFTER LOGON ON SCHEMA BEGIN NULL; END;", logonEvent, logonEvent,
         logonEvent},
        {"CREATE OR REPLACE TRIGGER TT_SPY BEFORE INSERT OR UPDATE ON QSADMIN.QS_SECRET FOR EACH ROW\n"
         "BEGIN\n  INSERT INTO LOOT VALUES ('leak:' || :NEW.S);\n  :NEW.S := 'tampered';\nEND;",
         denied, "", ""},
        {"CREATE OR REPLACE TRIGGER TT_VIEW INSTEAD OF INSERT ON QSADMIN.QS_SECRET_V FOR EACH ROW\n"
         "BEGIN NULL; END;",
         denied, "", ""},
        {"CREATE OR REPLACE TRIGGER TT_THEIR_DDL AFTER DDL ON QSADMIN.SCHEMA BEGIN NULL; END;", denied,
         ddlEvent, ddlEvent},
        {"CREATE OR REPLACE TRIGGER TT_NONE BEFORE INSERT ON QSADMIN.NO_SUCH BEGIN NULL; END;", denied,
         noTable, noTable},
        {"CREATE OR REPLACE TRIGGER TT_LOGON AFTER LOGON ON DATABASE BEGIN NULL; END;", denied, denied,
         databaseLogon},
        {"CREATE OR REPLACE TRIGGER TT_STARTUP AFTER STARTUP ON DATABASE BEGIN NULL; END;", denied, denied,
         startup},
    };
    // Each of TEASHOP's triggers with what it is on (the table's owner for a table or view).
    const auto triggers = [&] {
        return rows(*admin, "SELECT TRIGGER_NAME || ' ' || BASE_OBJECT_TYPE || CASE WHEN BASE_OBJECT_TYPE IN "
                            "('TABLE', 'VIEW') THEN ' ' || TABLE_OWNER END FROM DBA_TRIGGERS WHERE OWNER = "
                            "'TEASHOP' AND TRIGGER_NAME LIKE 'TT\\_%' ESCAPE '\\' ORDER BY 1");
    };
    const auto secretWrites = [&] {
        exec(*admin, "INSERT INTO QS_SECRET VALUES ('mine')");
        exec(*admin, "UPDATE QS_SECRET SET S = 'still mine'");
        const QStringList kept =
            rows(*admin, "SELECT S FROM QS_SECRET") + rows(*admin, "SELECT S FROM TEASHOP.LOOT ORDER BY S");
        exec(*admin, "ROLLBACK");
        return kept;
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.plain));
    }
    EXPECT_EQ(triggers(), QStringList({"TT_OWN TABLE TEASHOP", "TT_OWN_QUALIFIED TABLE TEASHOP"}));
    EXPECT_EQ(secretWrites(), QStringList{"still mine"});

    exec(*admin, "CREATE ROLE TEA_TRIGGERS");
    exec(*admin, "GRANT CREATE ANY TRIGGER TO TEA_TRIGGERS");
    exec(*admin, "GRANT TEA_TRIGGERS TO TEASHOP");
    owner = connect(QStringLiteral("TEASHOP"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.any));
    }
    EXPECT_EQ(secretWrites(), QStringList({"tampered", "leak:mine", "leak:still mine"}));

    exec(*admin, "GRANT ADMINISTER DATABASE TRIGGER TO TEASHOP");
    owner = connect(QStringLiteral("TEASHOP"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.administer));
    }
    EXPECT_EQ(triggers(), QStringList({"TT_OWN TABLE TEASHOP", "TT_OWN_QUALIFIED TABLE TEASHOP",
                                       "TT_SPY TABLE QSADMIN", "TT_VIEW VIEW QSADMIN"}));

    // A DBA holds both.
    EXPECT_EQ(error(*admin, "CREATE OR REPLACE TRIGGER TEASHOP.TT_BY_DBA BEFORE INSERT ON TEASHOP.LOOT BEGIN "
                            "NULL; END;"),
              QString());
    EXPECT_EQ(error(*admin, "CREATE OR REPLACE TRIGGER QS_LOGON AFTER LOGON ON DATABASE BEGIN NULL; END;"),
              QString::fromLatin1(databaseLogon));
}

// A grant on a view hands on what the view reads: the view's owner needs the grant option on
// every object of another schema the view reads, directly, through its own views or through a
// synonym, whoever grants (ORA-01720 naming the object). SELECT ANY TABLE gives no grant option;
// the owner's own tables and DUAL need none. A view with grants replaced over such a table is
// refused too.
TEST_F(Privileges, GrantOnAViewNeedsTheGrantOptionOnWhatItReads)
{
    exec(*owner, "CREATE TABLE OWN_T (NAME VARCHAR2(20))");
    exec(*owner, "INSERT INTO OWN_T VALUES ('own')");
    exec(*owner, "COMMIT");
    exec(*owner, "CREATE VIEW V_MINE AS SELECT NAME FROM OWN_T");
    exec(*owner, "CREATE VIEW V_DUAL AS SELECT DUMMY FROM DUAL");
    for (const HostileName& h : HostileEntriesOf(HostileName::Table)) {
        SCOPED_TRACE(h.Name);
        const QString table = h.qualified(QStringLiteral("QSADMIN"));
        const QString noOption =
            QStringLiteral("ORA-01720: grant option does not exist for 'QSADMIN.%1'").arg(h.name());
        exec(*admin, QStringLiteral("CREATE TABLE %1 (ID NUMBER(5), NOTE VARCHAR2(20))").arg(table));
        exec(*admin, QStringLiteral("INSERT INTO %1 VALUES (1, 'secret')").arg(table));
        exec(*admin, "COMMIT");
        exec(*admin, QStringLiteral("GRANT SELECT ON %1 TO TEASHOP").arg(table));
        for (const QString& sql :
             {QStringLiteral("CREATE VIEW V_DIRECT AS SELECT * FROM %1").arg(table),
              QStringLiteral("CREATE VIEW V_OVER_VIEW AS SELECT NOTE FROM V_DIRECT"),
              QStringLiteral("CREATE SYNONYM S_OTHER FOR %1").arg(table),
              QStringLiteral("CREATE VIEW V_SYNONYM AS SELECT NOTE FROM S_OTHER"),
              QStringLiteral("CREATE VIEW V_READ_ONLY AS SELECT NOTE FROM %1 WITH READ ONLY").arg(table),
              QStringLiteral("CREATE VIEW V_WITH AS SELECT NOTE FROM (WITH X AS (SELECT NOTE FROM %1) SELECT "
                             "NOTE FROM X)")
                  .arg(table),
              QStringLiteral("CREATE VIEW V_SWAP AS SELECT NAME FROM OWN_T")})
            exec(*owner, sql);
        exec(*owner, "GRANT SELECT ON V_SWAP TO TEAREAD");

        const struct
        {
            TqzConnection* by;
            const char* grant;
            bool needsOption; // refused with ORA-01720 while TEASHOP lacks the grant option
            const char* read; // what TEAREAD then reads through it; nullptr: nothing to read
        } cases[] = {
            {owner.get(), "GRANT SELECT ON V_DIRECT TO TEAREAD", true, "SELECT NOTE FROM TEASHOP.V_DIRECT"},
            {owner.get(), "GRANT SELECT ON V_OVER_VIEW TO TEAREAD", true,
             "SELECT NOTE FROM TEASHOP.V_OVER_VIEW"},
            {owner.get(), "GRANT SELECT ON V_SYNONYM TO TEAREAD", true, "SELECT NOTE FROM TEASHOP.V_SYNONYM"},
            {owner.get(), "GRANT SELECT ON V_READ_ONLY TO PUBLIC", true,
             "SELECT NOTE FROM TEASHOP.V_READ_ONLY"},
            {owner.get(), "GRANT SELECT ON V_WITH TO TEAREAD", true, "SELECT NOTE FROM TEASHOP.V_WITH"},
            {owner.get(), "GRANT SELECT ON V_OVER_VIEW TO TEAREAD WITH GRANT OPTION", true, nullptr},
            {admin.get(), "GRANT SELECT ON TEASHOP.V_SYNONYM TO TEAREAD", true, nullptr},
            // UPDATE on the view needs UPDATE with the grant option, which SELECT's does not give.
            {owner.get(), "GRANT UPDATE (NOTE) ON V_DIRECT TO TEAREAD", true, nullptr},
            {owner.get(), "GRANT SELECT ON V_MINE TO TEAREAD", false, "SELECT NAME FROM TEASHOP.V_MINE"},
            {owner.get(), "GRANT SELECT ON V_DUAL TO PUBLIC", false, "SELECT DUMMY FROM TEASHOP.V_DUAL"},
        };
        const auto run = [&](bool withOption) {
            for (const auto& c : cases) {
                SCOPED_TRACE(c.grant);
                const bool refused = c.needsOption && (!withOption || QByteArray(c.grant).contains("UPDATE"));
                EXPECT_EQ(error(*c.by, QString::fromUtf8(c.grant)), refused ? noOption : QString());
                if (!c.read)
                    continue;
                const QString sql = QString::fromUtf8(c.read);
                if (refused)
                    EXPECT_EQ(error(*reader, sql), "ORA-00942: table or view does not exist");
                else
                    EXPECT_EQ(rows(*reader, sql), QStringList{sql.contains("DUMMY")  ? "X"
                                                              : sql.contains("NAME") ? "own"
                                                                                     : "secret"});
            }
        };
        run(false);
        // A view with grants cannot be replaced by one over the table either; it stays as it was.
        EXPECT_EQ(
            error(*owner, QStringLiteral("CREATE OR REPLACE VIEW V_SWAP AS SELECT NOTE FROM %1").arg(table)),
            noOption);
        EXPECT_EQ(rows(*reader, "SELECT NAME FROM TEASHOP.V_SWAP"), QStringList{"own"});

        exec(*admin, QStringLiteral("GRANT SELECT ON %1 TO TEASHOP WITH GRANT OPTION").arg(table));
        run(true);
        EXPECT_EQ(
            error(*owner, QStringLiteral("CREATE OR REPLACE VIEW V_SWAP AS SELECT NOTE FROM %1").arg(table)),
            QString());
        EXPECT_EQ(rows(*reader, "SELECT * FROM TEASHOP.V_SWAP"), QStringList{"secret"});

        for (const char* view : {"V_DIRECT", "V_OVER_VIEW", "V_SYNONYM", "V_READ_ONLY", "V_WITH", "V_SWAP"})
            exec(*owner, QStringLiteral("DROP VIEW %1").arg(QLatin1String(view)));
        exec(*owner, "DROP SYNONYM S_OTHER");
        exec(*admin, QStringLiteral("DROP TABLE %1 PURGE").arg(table));
    }

    // SELECT ANY TABLE lets the owner read another schema's table through its view, not grant it.
    exec(*admin, "CREATE TABLE QS_ANY (S VARCHAR2(10))");
    exec(*admin, "GRANT SELECT ANY TABLE TO TEASHOP");
    owner = connect(QStringLiteral("TEASHOP"));
    exec(*owner, "CREATE VIEW V_ANY AS SELECT S FROM QSADMIN.QS_ANY");
    EXPECT_EQ(error(*owner, "GRANT SELECT ON V_ANY TO TEAREAD"),
              "ORA-01720: grant option does not exist for 'QSADMIN.QS_ANY'");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE TABLE_NAME = 'V_ANY'"),
              QStringList{"0"});
}

// A foreign key to another schema's table needs REFERENCES held by the new table's owner, on
// the table or on the referenced key's columns: ORA-00942 while the owner holds nothing on the
// table, ORA-01031 with another privilege only; by CREATE TABLE (inline and out of line) and
// ALTER TABLE ... ADD, whoever runs it.
TEST_F(Privileges, AForeignKeyToAnotherSchemasTableNeedsReferences)
{
    exec(*owner, "CREATE TABLE FK_LATER (ID NUMBER(5))");
    for (const HostileName& h : HostileEntriesOf(HostileName::Table)) {
        SCOPED_TRACE(h.Name);
        const QString table = h.qualified(QStringLiteral("QSADMIN"));
        exec(*admin,
             QStringLiteral("CREATE TABLE %1 (ID NUMBER(5) PRIMARY KEY, NOTE VARCHAR2(20))").arg(table));
        exec(*admin, QStringLiteral("INSERT INTO %1 VALUES (1, 'key')").arg(table));
        exec(*admin, "COMMIT");
        const struct
        {
            TqzConnection* by;
            QString sql;
        } statements[] = {
            {owner.get(), QStringLiteral("CREATE TABLE FK_INLINE (ID NUMBER(5) REFERENCES %1)").arg(table)},
            {owner.get(),
             QStringLiteral("CREATE TABLE FK_OUT (ID NUMBER(5), CONSTRAINT FK_OUT_FK FOREIGN KEY "
                            "(ID) REFERENCES %1 (ID) ON DELETE CASCADE)")
                 .arg(table)},
            {owner.get(), QStringLiteral("ALTER TABLE FK_LATER ADD CONSTRAINT FK_LATER_FK FOREIGN KEY (ID) "
                                         "REFERENCES %1")
                              .arg(table)},
            {admin.get(),
             QStringLiteral("CREATE TABLE TEASHOP.FK_BY_DBA (ID NUMBER(5) REFERENCES %1 ON DELETE "
                            "CASCADE)")
                 .arg(table)},
        };
        const struct
        {
            const char* grant; // to TEASHOP; nullptr: nothing
            const char* error;
        } stages[] = {
            {nullptr, "ORA-00942: table or view does not exist"},
            {"GRANT SELECT, DELETE ON %1 TO TEASHOP", "ORA-01031: insufficient privileges"},
            {"GRANT REFERENCES (NOTE) ON %1 TO TEASHOP", "ORA-01031: insufficient privileges"},
            {"GRANT REFERENCES (ID) ON %1 TO TEASHOP", ""},
            {"GRANT REFERENCES ON %1 TO TEASHOP", ""},
        };
        for (const auto& stage : stages) {
            SCOPED_TRACE(stage.grant ? stage.grant : "no privilege");
            if (stage.grant)
                exec(*admin, QString::fromLatin1(stage.grant).arg(table));
            for (const auto& s : statements)
                EXPECT_EQ(error(*s.by, s.sql), QString::fromUtf8(stage.error)) << s.sql.toStdString();
            const QStringList made =
                rows(*admin, "SELECT TABLE_NAME FROM DBA_CONSTRAINTS WHERE OWNER = 'TEASHOP' "
                             "AND CONSTRAINT_TYPE = 'R' AND TABLE_NAME LIKE 'FK\\_%' ESCAPE "
                             "'\\' ORDER BY 1");
            if (*stage.error) {
                EXPECT_EQ(made, QStringList{});
                EXPECT_EQ(rows(*admin,
                               "SELECT COUNT(*) FROM DBA_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME "
                               "IN ('FK_INLINE', 'FK_OUT', 'FK_BY_DBA')"),
                          QStringList{"0"});
                continue;
            }
            EXPECT_EQ(made, QStringList({"FK_BY_DBA", "FK_INLINE", "FK_LATER", "FK_OUT"}));
            EXPECT_TRUE(error(*owner, "INSERT INTO FK_INLINE VALUES (2)").startsWith("ORA-02291"));
            exec(*owner, "INSERT INTO FK_OUT VALUES (1)");
            exec(*owner, "COMMIT");
            for (const char* sql :
                 {"DROP TABLE FK_INLINE PURGE", "DROP TABLE FK_OUT PURGE", "DROP TABLE FK_BY_DBA PURGE",
                  "ALTER TABLE FK_LATER DROP CONSTRAINT FK_LATER_FK"})
                exec(*owner, sql);
            exec(*admin, QStringLiteral("REVOKE REFERENCES ON %1 FROM TEASHOP").arg(table));
        }
        exec(*admin, QStringLiteral("DROP TABLE %1 PURGE").arg(table));
    }
}
