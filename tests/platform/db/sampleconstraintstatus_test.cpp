// A constraint switched through MODIFY CONSTRAINT, and a key added with its index's
// attributes after USING INDEX, which the index keeps.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class ConstraintStatus : public SeedUsersFixture
{
};

} // namespace

TEST_F(ConstraintStatus, ModifyConstraintSwitchesItAsEnableAndDisableDo)
{
    exec(*owner, "ALTER TABLE TEA_ORDER MODIFY CONSTRAINT TEA_ORDER_STATUS_CK DISABLE");
    EXPECT_EQ(exec(*owner, "UPDATE TEA_ORDER SET STATUS = 'BOGUS' WHERE ORDER_ID = 1"), 1);
    exec(*owner, "COMMIT");
    EXPECT_EQ(error(*owner, "ALTER TABLE TEA_ORDER MODIFY CONSTRAINT TEA_ORDER_STATUS_CK ENABLE"),
              "ORA-02293: cannot validate (TEASHOP.TEA_ORDER_STATUS_CK) - check constraint violated");
    exec(*owner, "UPDATE TEA_ORDER SET STATUS = 'PAID' WHERE ORDER_ID = 1");
    exec(*owner, "COMMIT");
    EXPECT_EQ(error(*owner, "ALTER TABLE TEASHOP.TEA_ORDER MODIFY CONSTRAINT TEA_ORDER_STATUS_CK ENABLE"),
              "");
    EXPECT_EQ(error(*owner, "UPDATE TEA_ORDER SET STATUS = 'LOST' WHERE ORDER_ID = 2"),
              "ORA-02290: check constraint (TEASHOP.TEA_ORDER_STATUS_CK) violated");
    EXPECT_EQ(error(*owner, "ALTER TABLE TEA_ORDER MODIFY CONSTRAINT NO_SUCH_CK DISABLE"),
              "ORA-02431: cannot disable constraint (NO_SUCH_CK) - no such constraint");
    EXPECT_NE(error(*owner, "ALTER TABLE TEA_ORDER MODIFY CONSTRAINT TEA_ORDER_STATUS_CK RELY"), "");
    exec(*owner, "ROLLBACK");
}

TEST_F(ConstraintStatus, UsingIndexTakesTheIndexAttributes)
{
    EXPECT_EQ(error(*owner,
                    "ALTER TABLE TEA_SHOP ADD CONSTRAINT TEA_SHOP_PHONE_UK UNIQUE (PHONE) USING INDEX "
                    "PCTFREE 10 INITRANS 2 MAXTRANS 255 TABLESPACE TEA_DATA "
                    "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 BUFFER_POOL DEFAULT) "
                    "LOGGING DISABLE"),
              "");
    EXPECT_EQ(error(*owner, "ALTER TABLE TEA_SHOP ADD CONSTRAINT TEA_SHOP_NAME_UK UNIQUE (NAME) USING INDEX "
                            "STORAGE(INITIAL 64K"),
              "ORA-00907: missing right parenthesis");
    // An enabled key's index keeps them as CREATE INDEX does; a key added by CREATE TABLE too.
    exec(*owner,
         "ALTER TABLE TEA_SHOP ADD CONSTRAINT TEA_SHOP_NAME_UK UNIQUE (NAME) USING INDEX PCTFREE 25 "
         "INITRANS 3 MAXTRANS 100 TABLESPACE TEA_DATA STORAGE (INITIAL 128K NEXT 2M BUFFER_POOL KEEP) "
         "NOLOGGING");
    exec(*owner, "CREATE TABLE RT_KEYED (ID NUMBER CONSTRAINT RT_KEYED_PK PRIMARY KEY USING INDEX PCTFREE 5 "
                 "TABLESPACE TEA_INDEX, CODE NUMBER)");
    EXPECT_EQ(rows(*owner,
                   "SELECT INDEX_NAME, TABLESPACE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, "
                   "NEXT_EXTENT, BUFFER_POOL, LOGGING FROM USER_INDEXES WHERE INDEX_NAME IN "
                   "('TEA_SHOP_NAME_UK', 'RT_KEYED_PK') ORDER BY 1"),
              (QStringList{"RT_KEYED_PK|TEA_INDEX|5|2|255|65536|1048576|DEFAULT|YES",
                           "TEA_SHOP_NAME_UK|TEA_DATA|25|3|100|131072|2097152|KEEP|NO"}));
}
