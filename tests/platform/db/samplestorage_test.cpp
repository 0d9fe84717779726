// Storage of the sample database: the recycle bin's FLASHBACK TABLE and tablespace quotas.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class Storage : public SeedUsersFixture
{
};

} // namespace

TEST_F(Storage, FlashbackRestoresTheChosenOfTwoDroppedTables)
{
    for (const char* sql :
         {"CREATE TABLE T_FB (A NUMBER)", "INSERT INTO T_FB VALUES (1)", "COMMIT", "DROP TABLE T_FB",
          "CREATE TABLE T_FB (A NUMBER)", "INSERT INTO T_FB VALUES (2)", "COMMIT", "DROP TABLE T_FB"}) {
        SCOPED_TRACE(sql);
        ASSERT_EQ(error(*owner, sql), QString());
    }
    const QStringList binned = rows(
        *owner, "SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'T_FB' AND TYPE = 'TABLE' "
                "ORDER BY DROPSCN");
    ASSERT_EQ(binned.size(), 2);
    // The first one dropped, by its BIN$ name, under a new name.
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE \"" + binned[0] + "\" TO BEFORE DROP RENAME TO T_FB_OLD"),
              QString());
    EXPECT_EQ(rows(*owner, "SELECT A FROM T_FB_OLD"), QStringList{"1"});
    // By the original name: the one dropped last.
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP"), QString());
    EXPECT_EQ(rows(*owner, "SELECT A FROM T_FB"), QStringList{"2"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'T_FB'"),
              QStringList{"0"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME IN ('T_FB', 'T_FB_OLD')"),
              QStringList{"2"});
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP"), "ORA-38305: object not in RECYCLE BIN");
    // A name in use refuses the restore; another name takes it.
    exec(*owner, "DROP TABLE T_FB");
    exec(*owner, "CREATE TABLE T_FB (B NUMBER)");
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP"),
              "ORA-38312: original name is used by an existing object");
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP RENAME TO T_FB_BACK"), QString());
    EXPECT_EQ(rows(*owner, "SELECT A FROM T_FB_BACK"), QStringList{"2"});
    // Another user's table needs its rights.
    exec(*owner, "DROP TABLE T_FB_BACK");
    EXPECT_EQ(error(*reader, "FLASHBACK TABLE TEASHOP.T_FB_BACK TO BEFORE DROP"),
              "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*admin, "FLASHBACK TABLE TEASHOP.T_FB_BACK TO BEFORE DROP"), QString());
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO TIMESTAMP SYSDATE"),
              "ORA-03001: unimplemented feature (sample database: FLASHBACK TABLE TO TIMESTAMP)");
}

TEST_F(Storage, InsertsBeyondTheQuotaFail)
{
    exec(*admin, "CREATE USER U_Q IDENTIFIED BY u_q DEFAULT TABLESPACE USERS QUOTA 64K ON USERS");
    exec(*admin, "GRANT CREATE SESSION, CREATE TABLE TO U_Q");
    auto user = connect("U_Q");
    exec(*user, "CREATE TABLE T_Q (A NUMBER)");
    // One 64 KB extent holds the first rows; rows that need a second exceed the quota.
    EXPECT_EQ(error(*user, "INSERT INTO T_Q SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 10"), QString());
    EXPECT_EQ(error(*user, "INSERT INTO T_Q SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 700"),
              "ORA-01536: space quota exceeded for tablespace 'USERS'");
    EXPECT_EQ(rows(*user, "SELECT COUNT(*) FROM T_Q"), QStringList{"10"});
    exec(*user, "COMMIT");
    exec(*admin, "ALTER USER U_Q QUOTA UNLIMITED ON USERS");
    EXPECT_EQ(error(*user, "INSERT INTO T_Q SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 700"), QString());
    exec(*user, "COMMIT");
    exec(*admin, "ALTER USER U_Q QUOTA 0 ON USERS");
    EXPECT_EQ(error(*user, "INSERT INTO T_Q VALUES (1)"), "ORA-01950: no privileges on tablespace 'USERS'");
    // UNLIMITED TABLESPACE overrides the quota.
    exec(*admin, "GRANT UNLIMITED TABLESPACE TO U_Q");
    EXPECT_EQ(error(*user, "INSERT INTO T_Q VALUES (1)"), QString());
    exec(*user, "COMMIT");
    // The seed's owner has no limit on its tablespaces.
    EXPECT_EQ(error(*owner, "INSERT INTO TEA_SHOP (SHOP_CODE, NAME) VALUES ('Q001', 'q')"), QString());
}
