// System privileges for DDL in one's own schema and in others': CREATE <kind>, CREATE ANY
// <kind>, the public kinds, held directly or through roles; ORA-01031 otherwise.

#include "sampletestenv.h"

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
