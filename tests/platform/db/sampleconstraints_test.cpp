// Constraints as Oracle enforces them: NOT NULL, keys, CHECK and foreign keys checked when
// a statement has run, ON DELETE CASCADE / SET NULL, disabled constraints left alone, and a
// failing statement leaving nothing behind.

#include "sampletestenv.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/samplesession.h"

#include <sqlite3.h>

#include <map>

using namespace dbtest;

namespace {

// Runs SQL through an owner session on a seeded database and compares affected row counts, result
// rows and ORA- messages with the expected ones. Three helpers carry the tests: exec yields a row
// count, error yields the message text or an empty string on success, and rows yields one string
// per row with its columns joined by a bar. Statements inside a test build on each other, so their
// order matters, and a ROLLBACK or COMMIT marks where the data is reset or becomes the base for
// the next step. One test goes below the SQL and compares the triggers stored in SQLite that
// enforce the constraints.
class Constraints : public SeedUsersFixture
{
};

struct Case
{
    const char* sql;
    const char* error; // "" when the statement succeeds
};

} // namespace

TEST_F(Constraints, SeedTablesRefuseWhatOracleRefuses)
{
    // The cases run in one transaction, in this order. Order 9001 is tried by several inserts that
    // must fail, so its number is still free when the insert with a NULL customer succeeds.
    // Leaving out a NOT NULL column and giving it an explicit NULL lead to the same ORA-01400,
    // while an UPDATE to NULL has its own code, ORA-01407.
    const Case cases[] = {
        // CHECK
        {"INSERT INTO TEA_ORDER (ORDER_ID, CUSTOMER_ID, SHOP_CODE, ORDERED_AT, STATUS) "
         "VALUES (9001, 1, 'TKY1', SYSTIMESTAMP, 'BOGUS')",
         "ORA-02290: check constraint (TEASHOP.TEA_ORDER_STATUS_CK) violated"},
        {"UPDATE TEA_ORDER SET STATUS = 'LOST' WHERE ORDER_ID = 1",
         "ORA-02290: check constraint (TEASHOP.TEA_ORDER_STATUS_CK) violated"},
        {"UPDATE TEA_PRODUCT SET UNIT_PRICE = -1 WHERE PRODUCT_ID = 1",
         "ORA-02290: check constraint (TEASHOP.TEA_PRODUCT_PRICE_CK) violated"},
        // A NULL makes a CHECK unknown, which passes (the column's NOT NULL still applies).
        {"UPDATE TEA_PRODUCT SET UNIT_PRICE = NULL WHERE PRODUCT_ID = 1",
         "ORA-01407: cannot update (\"TEASHOP\".\"TEA_PRODUCT\".\"UNIT_PRICE\") to NULL"},
        // NOT NULL
        {"INSERT INTO TEA_SHOP (SHOP_CODE, NAME) VALUES ('X001', NULL)",
         "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"TEA_SHOP\".\"NAME\")"},
        {"INSERT INTO TEA_SHOP (SHOP_CODE) VALUES ('X001')",
         "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"TEA_SHOP\".\"NAME\")"},
        // Keys
        {"INSERT INTO TEA_SHOP (SHOP_CODE, NAME) VALUES ('TKY1', 'again')",
         "ORA-00001: unique constraint (TEASHOP.TEA_SHOP_PK) violated"},
        {"UPDATE TEA_PRODUCT SET PRODUCT_CODE = 'T00002' WHERE PRODUCT_ID = 1",
         "ORA-00001: unique constraint (TEASHOP.TEA_PRODUCT_CODE_UK) violated"},
        // Foreign keys on insert and update of the child
        {"INSERT INTO TEA_ORDER (ORDER_ID, CUSTOMER_ID, SHOP_CODE, ORDERED_AT) VALUES (9001, 1, 'NONE', "
         "SYSTIMESTAMP)",
         "ORA-02291: integrity constraint (TEASHOP.TEA_ORDER_SHOP_FK) violated - parent key not found"},
        {"UPDATE TEA_ORDER_LINE SET PRODUCT_ID = 99999 WHERE ORDER_ID = 1",
         "ORA-02291: integrity constraint (TEASHOP.TEA_ORDER_LINE_PRODUCT_FK) violated - parent key not "
         "found"},
        {"INSERT INTO TEA_CATEGORY (CATEGORY_ID, NAME, PARENT_ID) VALUES (99, 'x', 98)",
         "ORA-02291: integrity constraint (TEASHOP.TEA_CATEGORY_PARENT_FK) violated - parent key not found"},
        // A NULL key needs no parent.
        {"INSERT INTO TEA_ORDER (ORDER_ID, CUSTOMER_ID, SHOP_CODE, ORDERED_AT) VALUES (9001, NULL, 'TKY1', "
         "SYSTIMESTAMP)",
         ""},
        // Deleting or changing a parent key that children still use
        {"DELETE FROM TEA_CATEGORY WHERE CATEGORY_ID = 8",
         "ORA-02292: integrity constraint (TEASHOP.TEA_PRODUCT_CATEGORY_FK) violated - child record found"},
        {"DELETE FROM TEA_CUSTOMER WHERE CUSTOMER_ID = 61",
         "ORA-02292: integrity constraint (TEASHOP.TEA_ORDER_CUSTOMER_FK) violated - child record found"},
        {"UPDATE TEA_CUSTOMER SET CUSTOMER_ID = 99999 WHERE CUSTOMER_ID = 61",
         "ORA-02292: integrity constraint (TEASHOP.TEA_ORDER_CUSTOMER_FK) violated - child record found"},
        {"DELETE FROM TEA_CATEGORY WHERE CATEGORY_ID = 1",
         "ORA-02292: integrity constraint (TEASHOP.TEA_CATEGORY_PARENT_FK) violated - child record found"},
    };
    for (const Case& c : cases) {
        // The cases share one assertion, so the trace is what tells which statement a failure
        // belongs to.
        SCOPED_TRACE(c.sql);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch. An empty
        // expected text means the statement has to succeed.
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.error));
    }
    // Takes back order 9001, the one row the cases managed to insert.
    exec(*owner, "ROLLBACK");
}

TEST_F(Constraints, KeysAreCheckedWhenTheStatementHasRun)
{
    // A parent and its child inserted by one statement, child first.
    exec(*owner,
         "CREATE TABLE NODE (ID NUMBER PRIMARY KEY, UP NUMBER CONSTRAINT NODE_UP_FK REFERENCES NODE)");
    // Row 2 arrives before its parent, row 1. A check made after each row would find no parent for
    // it, so a count of 2 shows that the key is looked up once both rows are in.
    EXPECT_EQ(
        exec(*owner, "INSERT INTO NODE (ID, UP) SELECT 2, 1 FROM DUAL UNION ALL SELECT 1, NULL FROM DUAL"),
        2);
    // A whole tree deleted by one statement leaves no orphan behind.
    EXPECT_EQ(exec(*owner, "INSERT INTO NODE (ID, UP) VALUES (3, 2)"), 1);
    // The rows form the chain 1, 2, 3, each the parent of the next. The count is the two rows from
    // the first insert plus row 3. A check per row could refuse the parent while its child is
    // still there.
    EXPECT_EQ(exec(*owner, "DELETE FROM NODE"), 3);
    exec(*owner, "ROLLBACK");
}

TEST_F(Constraints, DeleteRulesCascadeAndSetNull)
{
    // ON DELETE CASCADE: an order takes its lines with it.
    const QStringList lines = rows(*owner, "SELECT COUNT(*) FROM TEA_ORDER_LINE WHERE ORDER_ID = 1");
    // Guards the test: if order 1 had no lines to begin with, the zero expected after the delete
    // would prove nothing.
    ASSERT_NE(lines, QStringList{"0"});
    // The count covers the order named by the statement, not the lines removed along with it.
    EXPECT_EQ(exec(*owner, "DELETE FROM TEA_ORDER WHERE ORDER_ID = 1"), 1);
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM TEA_ORDER_LINE WHERE ORDER_ID = 1"), QStringList{"0"});
    // ON DELETE SET NULL on a table referring to itself: the staff keep their rows.
    const QString managed = "SELECT COUNT(*) FROM TEA_STAFF WHERE MANAGER_ID = 1";
    const QStringList before = rows(*owner, managed);
    // The same guard for the second rule: somebody must report to staff member 1 before the
    // delete.
    ASSERT_NE(before, QStringList{"0"});
    const QStringList staff = rows(*owner, "SELECT COUNT(*) FROM TEA_STAFF");
    EXPECT_EQ(exec(*owner, "DELETE FROM TEA_STAFF WHERE STAFF_ID = 1"), 1);
    EXPECT_EQ(rows(*owner, managed), QStringList{"0"});
    // One is added to the new count so that it equals the old one. This shows that the manager's
    // row alone went, and that the people reporting to him lost their MANAGER_ID but not their
    // rows.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) + 1 FROM TEA_STAFF"), staff);
    exec(*owner, "ROLLBACK");

    // A chain: A <- B (cascade) <- C (cascade) <- D (set null), and a self-referencing
    // cascade under C.
    for (const char* sql : {
             "CREATE TABLE A (ID NUMBER PRIMARY KEY)",
             "CREATE TABLE B (ID NUMBER PRIMARY KEY, A_ID NUMBER REFERENCES A ON DELETE CASCADE)",
             "CREATE TABLE C (ID NUMBER PRIMARY KEY, B_ID NUMBER REFERENCES B ON DELETE CASCADE, "
             "UP NUMBER REFERENCES C ON DELETE CASCADE)",
             "CREATE TABLE D (ID NUMBER PRIMARY KEY, C_ID NUMBER REFERENCES C ON DELETE SET NULL)",
             "CREATE TABLE E (ID NUMBER PRIMARY KEY, C_ID NUMBER CONSTRAINT E_C_FK REFERENCES C)",
             "INSERT INTO A VALUES (1)",
             "INSERT INTO A VALUES (2)",
             "INSERT INTO B VALUES (10, 1)",
             "INSERT INTO B VALUES (20, 2)",
             "INSERT INTO C VALUES (100, 10, NULL)",
             "INSERT INTO C VALUES (200, 20, NULL)",
             "INSERT INTO C VALUES (201, NULL, 200)",
             "INSERT INTO C VALUES (202, NULL, 201)",
             "INSERT INTO D VALUES (1000, 100)",
             "INSERT INTO D VALUES (2000, 202)",
             "COMMIT",
         })
        exec(*owner, QString::fromUtf8(sql));
    // The delete runs from A 2 to B 20 and C 200, then through UP to C 201 and C 202, and ends by
    // clearing C_ID in D 2000. Rows 201 and 202 have a NULL B_ID, so they can be reached only
    // through the self-reference. The returned count is still 1, for the row of A.
    EXPECT_EQ(exec(*owner, "DELETE FROM A WHERE ID = 2"), 1);
    EXPECT_EQ(rows(*owner, "SELECT ID FROM B ORDER BY ID"), QStringList{"10"});
    // Row 100 hangs under A 1 and must stay, which shows that the cascade follows key values and
    // does not empty the table.
    EXPECT_EQ(rows(*owner, "SELECT ID FROM C ORDER BY ID"), QStringList{"100"});
    EXPECT_EQ(rows(*owner, "SELECT ID, C_ID FROM D ORDER BY ID"), (QStringList{"1000|100", "2000|<null>"}));
    // Brings back the committed chain. Without it C 202 would be gone and the row of E inserted
    // next would have no parent.
    exec(*owner, "ROLLBACK");
    // A NO ACTION key at the end of the chain stops the whole delete.
    exec(*owner, "INSERT INTO E VALUES (1, 202)");
    // Makes the row of E part of the committed state, so the failing delete starts from a settled
    // base.
    exec(*owner, "COMMIT");
    // E refers to C 202, the last row the cascade reaches, so the refusal comes from a table three
    // levels below the one named in the DELETE.
    EXPECT_EQ(error(*owner, "DELETE FROM A WHERE ID = 2"),
              "ORA-02292: integrity constraint (TEASHOP.E_C_FK) violated - child record found");
    // Rows 100, 200, 201 and 202 are all back, so the cascaded deletes were undone together with
    // the statement.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM C"), QStringList{"4"});
    // D 1000 and D 2000 both keep their C_ID, so the SET NULL step was undone as well.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM D WHERE C_ID IS NOT NULL"), QStringList{"2"});
}

TEST_F(Constraints, AFailingStatementChangesNothing)
{
    // This uncommitted change is a marker. It has to outlive the two failing statements below,
    // which shows that a failure undoes its own statement and not the transaction.
    exec(*owner, "UPDATE TEA_CUSTOMER SET POINTS = 7 WHERE CUSTOMER_ID = 1");
    // The second row of the statement breaks the check: the first is not kept either.
    EXPECT_EQ(
        error(*owner, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 100 - PRODUCT_ID * 60 WHERE PRODUCT_ID IN (1, 2)"),
        "ORA-02290: check constraint (TEASHOP.TEA_PRODUCT_PRICE_CK) violated");
    // The formula gives product 1 a price of 100 - 60 = 40, which is allowed, and product 2 a
    // price of 100 - 120 = -20, which is not. Reading 1500 here instead of 40 shows that the good
    // row was undone too.
    EXPECT_EQ(rows(*owner, "SELECT UNIT_PRICE FROM TEA_PRODUCT WHERE PRODUCT_ID = 1"), QStringList{"1500"});
    // A cascade is undone with the statement whose key check failed after it.
    EXPECT_EQ(
        error(*owner, "DELETE FROM TEA_CUSTOMER WHERE CUSTOMER_ID = 61"),
        "ORA-02292: integrity constraint (TEASHOP.TEA_ORDER_CUSTOMER_FK) violated - child record found");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM TEA_CUSTOMER WHERE CUSTOMER_ID = 61"), QStringList{"1"});
    // Earlier work of the transaction stays.
    EXPECT_EQ(rows(*owner, "SELECT POINTS FROM TEA_CUSTOMER WHERE CUSTOMER_ID = 1"), QStringList{"7"});
    // Drops the marker value along with the transaction.
    exec(*owner, "ROLLBACK");
}

TEST_F(Constraints, DisabledConstraintsAreNotEnforced)
{
    exec(*owner, "ALTER TABLE TEA_ORDER DISABLE CONSTRAINT TEA_ORDER_STATUS_CK");
    exec(*owner, "ALTER TABLE TEA_ORDER DISABLE CONSTRAINT TEA_ORDER_SHOP_FK");
    // One statement breaks both rules at once, so it can change its row only if both constraints
    // are really off.
    EXPECT_EQ(exec(*owner, "UPDATE TEA_ORDER SET STATUS = 'BOGUS', SHOP_CODE = 'NONE' WHERE ORDER_ID = 1"),
              1);
    // The bad row is committed so that the ENABLE statements below find it among the existing
    // data.
    exec(*owner, "COMMIT");
    // Enabling checks the rows already there.
    EXPECT_EQ(error(*owner, "ALTER TABLE TEA_ORDER ENABLE CONSTRAINT TEA_ORDER_STATUS_CK"),
              "ORA-02293: cannot validate (TEASHOP.TEA_ORDER_STATUS_CK) - check constraint violated");
    // Validating old rows reports other codes than checking a statement: ORA-02298 here against
    // ORA-02291 for a single change. The failed ENABLE leaves the key off, which the repair
    // further down relies on.
    EXPECT_EQ(error(*owner, "ALTER TABLE TEA_ORDER ENABLE CONSTRAINT TEA_ORDER_SHOP_FK"),
              "ORA-02298: cannot validate (TEASHOP.TEA_ORDER_SHOP_FK) - parent keys not found");
    // NOVALIDATE keeps the old rows and checks new ones.
    exec(*owner, "ALTER TABLE TEA_ORDER ENABLE NOVALIDATE CONSTRAINT TEA_ORDER_STATUS_CK");
    // Order 2 still has a valid status, so the refusal concerns the new value and not the bad row
    // that NOVALIDATE left in order 1.
    EXPECT_EQ(error(*owner, "UPDATE TEA_ORDER SET STATUS = 'LOST' WHERE ORDER_ID = 2"),
              "ORA-02290: check constraint (TEASHOP.TEA_ORDER_STATUS_CK) violated");
    // Repairs both columns of order 1. The status has to be a valid one because its check is
    // active again, and the shop has to exist because the next ENABLE validates the rows.
    exec(*owner, "UPDATE TEA_ORDER SET STATUS = 'PAID', SHOP_CODE = 'TKY1' WHERE ORDER_ID = 1");
    exec(*owner, "COMMIT");
    // The same statement failed earlier with ORA-02298. The repaired shop code is what lets it
    // pass now.
    EXPECT_EQ(error(*owner, "ALTER TABLE TEA_ORDER ENABLE CONSTRAINT TEA_ORDER_SHOP_FK"), "");
    // Writes the very value that was accepted while the key was disabled, to show that enabling
    // brought enforcement back.
    EXPECT_EQ(error(*owner, "UPDATE TEA_ORDER SET SHOP_CODE = 'NONE' WHERE ORDER_ID = 1"),
              "ORA-02291: integrity constraint (TEASHOP.TEA_ORDER_SHOP_FK) violated - parent key not found");
    // A dropped key is not enforced, and a dropped child table no longer holds its parent.
    exec(*owner, "ALTER TABLE TEA_ORDER DROP CONSTRAINT TEA_ORDER_STATUS_CK");
    // This is the update that was refused under NOVALIDATE. With the constraint dropped it changes
    // its row.
    EXPECT_EQ(exec(*owner, "UPDATE TEA_ORDER SET STATUS = 'LOST' WHERE ORDER_ID = 2"), 1);
    exec(*owner, "ROLLBACK");
}

TEST_F(Constraints, ChecksFollowRenamedTablesAndDroppedChildren)
{
    exec(*owner,
         "CREATE TABLE P (ID NUMBER PRIMARY KEY, V NUMBER CONSTRAINT P_V_CK CHECK (V BETWEEN 1 AND 9))");
    exec(*owner, "CREATE TABLE Q (ID NUMBER NOT NULL, P_ID NUMBER CONSTRAINT Q_P_FK REFERENCES P)");
    exec(*owner, "INSERT INTO P VALUES (1, 5)");
    exec(*owner, "INSERT INTO Q VALUES (1, 1)");
    exec(*owner, "COMMIT");
    // The table gets a new name while its constraints keep theirs, so messages that name a table
    // must change and messages that name a constraint must not.
    exec(*owner, "RENAME Q TO Q2");
    // The message has to say Q2. Enforcement still tied to the old name would report Q or miss the
    // row altogether.
    EXPECT_EQ(error(*owner, "INSERT INTO Q2 (ID) VALUES (NULL)"),
              "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"Q2\".\"ID\")");
    // 10 lies just above the upper bound, since BETWEEN 1 AND 9 includes both ends.
    EXPECT_EQ(error(*owner, "INSERT INTO P VALUES (2, 10)"),
              "ORA-02290: check constraint (TEASHOP.P_V_CK) violated");
    // The row (1, 1) of the renamed table still points at P 1. The key is reported under its own
    // name, Q_P_FK, which the rename did not touch.
    EXPECT_EQ(error(*owner, "DELETE FROM P"),
              "ORA-02292: integrity constraint (TEASHOP.Q_P_FK) violated - child record found");
    exec(*owner, "DROP TABLE Q2 PURGE");
    // The same DELETE now succeeds because no child table is left. The count of 1 also confirms
    // that the refused row (2, 10) was never stored.
    EXPECT_EQ(exec(*owner, "DELETE FROM P"), 1);
    exec(*owner, "ROLLBACK");
}

TEST_F(Constraints, UniqueKeysAreCheckedWhenTheStatementHasRun)
{
    // The inserts leave A, B and X NULL. Three rows therefore share an all-NULL key in U_AB_UK and
    // in U_X_IX from the start, which must not count as duplicates.
    for (const char* sql : {
             "CREATE TABLE U (ID NUMBER CONSTRAINT U_PK PRIMARY KEY, CODE VARCHAR2(10) CONSTRAINT U_CODE_UK "
             "UNIQUE, A NUMBER, B NUMBER, X CHAR(3), CONSTRAINT U_AB_UK UNIQUE (A, B))",
             "CREATE UNIQUE INDEX U_X_IX ON U (X)",
             "INSERT INTO U (ID, CODE) VALUES (1, 'a')",
             "INSERT INTO U (ID, CODE) VALUES (2, 'b')",
             "INSERT INTO U (ID, CODE) VALUES (3, 'c')",
             "COMMIT",
         })
        exec(*owner, QString::fromUtf8(sql));
    // The cases share one transaction and the successful ones change the data for those after
    // them. ID + 1 turns 1, 2, 3 into 2, 3, 4, where row 1 meets the old key of row 2 halfway
    // through, and ID - 1 restores the numbers. The CASE update swaps the codes of rows 1 and 2,
    // which also collide until both rows are written.
    const Case cases[] = {
        // Keys that pass each other row by row end up distinct.
        {"UPDATE U SET ID = ID + 1", ""},
        {"UPDATE U SET ID = ID - 1", ""},
        {"UPDATE U SET CODE = CASE CODE WHEN 'a' THEN 'b' WHEN 'b' THEN 'a' ELSE CODE END", ""},
        // A duplicate left when the statement ends, made by one row or by two.
        {"UPDATE U SET ID = 5", "ORA-00001: unique constraint (TEASHOP.U_PK) violated"},
        {"UPDATE U SET ID = 3 WHERE ID = 1", "ORA-00001: unique constraint (TEASHOP.U_PK) violated"},
        {"INSERT INTO U (ID) SELECT 10 FROM DUAL UNION ALL SELECT 10 FROM DUAL",
         "ORA-00001: unique constraint (TEASHOP.U_PK) violated"},
        {"INSERT INTO U (ID, CODE) VALUES (11, 'c')",
         "ORA-00001: unique constraint (TEASHOP.U_CODE_UK) violated"},
        // A key with a NULL part still equals its twin; one of NULLs only is never checked.
        {"INSERT INTO U (ID, A) SELECT 21, 1 FROM DUAL UNION ALL SELECT 22, 1 FROM DUAL",
         "ORA-00001: unique constraint (TEASHOP.U_AB_UK) violated"},
        {"UPDATE U SET A = 1 WHERE ID IN (1, 2)", "ORA-00001: unique constraint (TEASHOP.U_AB_UK) violated"},
        {"UPDATE U SET A = NULL, B = NULL", ""},
        // CHAR keys compare blank-padded; a unique index of its own names itself.
        {"UPDATE U SET X = 'k' WHERE ID = 1", ""},
        {"UPDATE U SET X = 'k  ' WHERE ID = 2", "ORA-00001: unique constraint (TEASHOP.U_X_IX) violated"},
    };
    // Runs each case against whatever the earlier successful cases left in the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.error));
    }
    // The failing statements left nothing behind.
    EXPECT_EQ(rows(*owner, "SELECT ID, CODE, A, X FROM U ORDER BY ID"),
              (QStringList{"1|b|<null>|k  ", "2|a|<null>|<null>", "3|c|<null>|<null>"}));
    // Returns to the committed rows with codes a, b and c, so the next part does not depend on the
    // swap.
    exec(*owner, "ROLLBACK");
    // Keys are checked against the rows already there when they are enabled or created.
    exec(*owner, "ALTER TABLE U DISABLE CONSTRAINT U_CODE_UK");
    // Gives the three rows the same code, which is possible only while U_CODE_UK is disabled.
    exec(*owner, "UPDATE U SET CODE = 'a'");
    exec(*owner, "COMMIT");
    EXPECT_EQ(error(*owner, "ALTER TABLE U ENABLE CONSTRAINT U_CODE_UK"),
              "ORA-02299: cannot validate (TEASHOP.U_CODE_UK) - duplicate keys found");
    // Building a unique index over duplicates has a code of its own, and unlike ORA-02299 its
    // message names no constraint.
    EXPECT_EQ(error(*owner, "CREATE UNIQUE INDEX U_CODE_IX ON U (CODE)"),
              "ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys found");
    // The same index without UNIQUE accepts the duplicates. It also reuses the name, so the failed
    // attempt above must not have left an index called U_CODE_IX behind.
    EXPECT_EQ(error(*owner, "CREATE INDEX U_CODE_IX ON U (CODE)"), "");
}

TEST_F(Constraints, NotNullConstraintsDisableEnableAndDrop)
{
    exec(*owner,
         "CREATE TABLE NN (ID NUMBER CONSTRAINT NN_ID_NN NOT NULL, K NUMBER CONSTRAINT NN_PK PRIMARY KEY)");
    exec(*owner, "INSERT INTO NN VALUES (1, 1)");
    // Read after each step, because the dictionary has to follow the state of the constraint as
    // well as its enforcement.
    const QString nullable =
        "SELECT NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'NN' AND COLUMN_NAME = 'ID'";
    // One statement with its expected error and the value of NULLABLE for column ID once it has
    // run.
    struct Step
    {
        const char* sql;
        const char* error;
        const char* nullable;
    };
    // The order matters. A NULL gets in while the constraint is off and makes the plain ENABLE
    // fail. NOVALIDATE then accepts that old row but refuses the next NULL, and the plain ENABLE
    // passes once the row is deleted. After the drop ID takes NULL again, while K stays protected
    // by the primary key.
    const Step steps[] = {
        {"ALTER TABLE NN DISABLE CONSTRAINT NN_ID_NN", "", "Y"},
        {"INSERT INTO NN VALUES (NULL, 2)", "", "Y"},
        {"ALTER TABLE NN ENABLE CONSTRAINT NN_ID_NN",
         "ORA-02296: cannot enable (TEASHOP.NN_ID_NN) - null values found", "Y"},
        {"ALTER TABLE NN ENABLE NOVALIDATE CONSTRAINT NN_ID_NN", "", "N"},
        {"INSERT INTO NN VALUES (NULL, 3)", "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"NN\".\"ID\")",
         "N"},
        {"DELETE FROM NN WHERE ID IS NULL", "", "N"},
        {"ALTER TABLE NN ENABLE CONSTRAINT NN_ID_NN", "", "N"},
        {"ALTER TABLE NN DROP CONSTRAINT NN_ID_NN", "", "Y"},
        {"INSERT INTO NN VALUES (NULL, 4)", "", "Y"},
        // The primary key keeps its column NOT NULL.
        {"INSERT INTO NN VALUES (5, NULL)", "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"NN\".\"K\")",
         "Y"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(step.sql)), QString::fromUtf8(step.error));
        // Also checked after a failing step, so an ENABLE that was refused must leave the column
        // shown as nullable.
        EXPECT_EQ(rows(*owner, nullable), QStringList{QString::fromUtf8(step.nullable)});
    }
    // The remaining NULL is the row with K = 4. The one with K = 2 was deleted and the one with K
    // = 3 was refused.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM NN WHERE ID IS NULL"), QStringList{"1"});
}

TEST_F(Constraints, DeferredConstraintsAreCheckedAtCommit)
{
    exec(*owner,
         "CREATE TABLE DEF_PARENT (ID NUMBER CONSTRAINT DEF_PARENT_PK PRIMARY KEY DEFERRABLE INITIALLY "
         "DEFERRED)");
    exec(*owner, "CREATE TABLE DEF_CHILD (ID NUMBER, PARENT_ID NUMBER CONSTRAINT DEF_CHILD_FK REFERENCES "
                 "DEF_PARENT DEFERRABLE INITIALLY DEFERRED, QTY NUMBER CONSTRAINT DEF_QTY_CK CHECK (QTY > 0) "
                 "DEFERRABLE, CONSTRAINT DEF_CHILD_UK UNIQUE (ID) NOT DEFERRABLE)");
    // DEF_QTY_CK is declared DEFERRABLE without an INITIALLY clause and so starts as IMMEDIATE.
    // This is why it is checked by the statement further down while the two deferred keys wait.
    EXPECT_EQ(rows(*owner, "SELECT CONSTRAINT_NAME, DEFERRABLE, DEFERRED FROM USER_CONSTRAINTS "
                           "WHERE TABLE_NAME LIKE 'DEF%' ORDER BY CONSTRAINT_NAME"),
              (QStringList{"DEF_CHILD_FK|DEFERRABLE|DEFERRED", "DEF_CHILD_UK|NOT DEFERRABLE|IMMEDIATE",
                           "DEF_PARENT_PK|DEFERRABLE|DEFERRED", "DEF_QTY_CK|DEFERRABLE|IMMEDIATE"}));
    // A child before its parent, and a duplicate key fixed before COMMIT, pass.
    exec(*owner, "INSERT INTO DEF_CHILD VALUES (1, 10, 5)");
    exec(*owner, "INSERT INTO DEF_PARENT VALUES (10)");
    // A second 10 is accepted for now, because the primary key is not checked until COMMIT.
    exec(*owner, "INSERT INTO DEF_PARENT VALUES (10)");
    // The two rows have equal keys, so ROWID is the way to address just one of them. That row
    // becomes 11 and the other stays 10, which child 1 needs as its parent.
    exec(*owner, "UPDATE DEF_PARENT SET ID = 11 WHERE ROWID = (SELECT MIN(ROWID) FROM DEF_PARENT)");
    exec(*owner, "COMMIT");
    // Both parents, 10 and 11, were committed. Later steps rely on them.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM DEF_PARENT"), QStringList{"2"});
    // Deferrable but immediate: checked by the statement.
    EXPECT_EQ(error(*owner, "INSERT INTO DEF_CHILD VALUES (2, 10, 0)"),
              "ORA-02290: check constraint (TEASHOP.DEF_QTY_CK) violated");
    // What is still broken at COMMIT rolls the whole transaction back.
    exec(*owner, "INSERT INTO DEF_CHILD VALUES (3, 99, 1)");
    // This row is valid on its own, since parent 10 exists. It is there to be lost together with
    // row 3, whose parent 99 is missing.
    exec(*owner, "INSERT INTO DEF_CHILD VALUES (4, 10, 1)");
    // The message has two lines: first that the transaction was rolled back, then the constraint
    // that caused it.
    EXPECT_EQ(error(*owner, "COMMIT"), "ORA-02091: transaction rolled back\n"
                                       "ORA-02291: integrity constraint (TEASHOP.DEF_CHILD_FK) violated - "
                                       "parent key not found");
    // Child 1 from the earlier commit is what remains. Row 2 was refused by its own statement, and
    // rows 3 and 4 went with the transaction.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM DEF_CHILD"), QStringList{"1"});
    // Key 11 exists since the update above, so this is a duplicate that the insert lets through
    // and COMMIT reports.
    exec(*owner, "INSERT INTO DEF_PARENT VALUES (11)");
    EXPECT_EQ(
        error(*owner, "COMMIT"),
        "ORA-02091: transaction rolled back\nORA-00001: unique constraint (TEASHOP.DEF_PARENT_PK) violated");
    EXPECT_EQ(error(*owner, "CREATE TABLE DEF_X (ID NUMBER PRIMARY KEY INITIALLY DEFERRED)"),
              "ORA-02447: cannot defer a constraint that is not deferrable");
}

namespace {

// The constraint triggers SQLite holds, by name.
std::map<QString, QString> constraintTriggers(sqlite3* db)
{
    // Keyed by name, so two snapshots compare equal whatever order SQLite returns the triggers in,
    // and a difference in either name or SQL text shows up.
    std::map<QString, QString> out;
    sqlite3_stmt* stmt = nullptr;
    // GLOB is case-sensitive and treats the dollar sign as an ordinary character, so this selects
    // the triggers whose names begin with K$.
    sqlite3_prepare_v2(db, "SELECT NAME, SQL FROM sqlite_master WHERE TYPE = 'trigger' AND NAME GLOB 'K$*'",
                       -1, &stmt, nullptr);
    // SQLite may reuse the column text at the next step. Converting it to QString copies it before
    // the loop moves on.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))] =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    return out;
}

} // namespace

// After each DDL only the triggers of what it changed are made again: the result is the
// same set a rebuild of every constraint trigger gives.
TEST_F(Constraints, TriggersMadeAfterEachDdlMatchAFullRebuild)
{
    sample::LogonInfo sys;
    sys.userName = QStringLiteral("SYS");
    sys.dba = true;
    // A second session on the same database, next to the owner that runs the DDL. It gives the
    // test direct access to the SQLite connection and to the rebuild function.
    sample::SampleSession session(database, sys);
    // Each statement relies on the ones before it. K_PARENT is called K_PARENT2 from its rename
    // on, K_CHILD_ID_CK is added before it is dropped, and the code key is switched off and on
    // before its column goes.
    const char* const statements[] = {
        "CREATE TABLE K_PARENT (ID NUMBER PRIMARY KEY, CODE VARCHAR2(10) NOT NULL UNIQUE, "
        "QTY NUMBER CHECK (QTY > 0))",
        "CREATE TABLE K_CHILD (ID NUMBER PRIMARY KEY, PARENT_ID NUMBER REFERENCES K_PARENT ON DELETE "
        "CASCADE, "
        "CODE VARCHAR2(10), CONSTRAINT K_CHILD_CODE_FK FOREIGN KEY (CODE) REFERENCES K_PARENT (CODE))",
        "ALTER TABLE K_CHILD ADD CONSTRAINT K_CHILD_ID_CK CHECK (ID < 1000)",
        "ALTER TABLE K_PARENT RENAME COLUMN QTY TO AMOUNT",
        "ALTER TABLE K_PARENT RENAME TO K_PARENT2",
        "ALTER TABLE K_CHILD DISABLE CONSTRAINT K_CHILD_CODE_FK",
        "ALTER TABLE K_CHILD ENABLE CONSTRAINT K_CHILD_CODE_FK",
        "ALTER TABLE K_PARENT2 MODIFY (AMOUNT NUMBER(10,2))",
        "CREATE UNIQUE INDEX K_CHILD_CODE_UX ON K_CHILD (CODE)",
        "DROP INDEX K_CHILD_CODE_UX",
        "ALTER TABLE K_CHILD DROP CONSTRAINT K_CHILD_ID_CK",
        "ALTER TABLE K_CHILD DROP COLUMN CODE",
        "ALTER TABLE K_CHILD ADD CONSTRAINT K_CHILD_LATE_UK UNIQUE (PARENT_ID) DEFERRABLE INITIALLY DEFERRED",
        "CREATE TABLE K_OTHER (ID NUMBER PRIMARY KEY REFERENCES K_PARENT2)",
        "DROP TABLE K_PARENT2 CASCADE CONSTRAINTS",
        "DROP TABLE K_CHILD",
        "PURGE RECYCLEBIN",
        "DROP TABLE K_OTHER PURGE",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        // ASSERT stops the test at the first failure, since the later statements would then run
        // against the wrong tables.
        ASSERT_EQ(error(*owner, QString::fromUtf8(sql)), QString());
        // Must be taken before the rebuild, because it records what the DDL itself produced.
        const auto made = constraintTriggers(session.connection());
        session.beginDdl();
        // Makes the constraint triggers again from scratch, between beginDdl and endDdl, to give
        // the set the snapshot is compared with.
        sample::ddl::SyncAllConstraintTriggers(session);
        session.endDdl(true);
        // A trigger the DDL forgot to make, or made with other text, appears here as a difference.
        // The trace names the statement responsible.
        EXPECT_EQ(constraintTriggers(session.connection()), made);
    }
    // Still enforced after all that: the seed's tables and a new one.
    EXPECT_EQ(error(*owner, "INSERT INTO TEA_SHOP (SHOP_CODE, NAME) VALUES ('TKY1', 'again')"),
              "ORA-00001: unique constraint (TEASHOP.TEA_SHOP_PK) violated");
    exec(*owner, "CREATE TABLE K_LAST (ID NUMBER PRIMARY KEY, N NUMBER CHECK (N > 0))");
    // The check was given no name, so it carries a generated one. Its ending cannot be known in
    // advance, which is why just the start of the message is compared.
    EXPECT_TRUE(error(*owner, "INSERT INTO K_LAST VALUES (1, 0)")
                    .startsWith(QStringLiteral("ORA-02290: check constraint (TEASHOP.SYS_C")));
    // N = 1 satisfies the check, which leaves the NULL key as the single reason for the refusal.
    EXPECT_EQ(error(*owner, "INSERT INTO K_LAST VALUES (NULL, 1)"),
              "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"K_LAST\".\"ID\")");
}

TEST_F(Constraints, AChildDroppedIntoTheRecycleBinFreesItsParent)
{
    exec(*owner, "CREATE TABLE P3 (ID NUMBER PRIMARY KEY)");
    exec(*owner, "CREATE TABLE Q3 (ID NUMBER, P_ID NUMBER CONSTRAINT Q3_P_FK REFERENCES P3)");
    // Q3 is empty at this point, so the refusal comes from the foreign key's existence and not
    // from any child rows.
    EXPECT_EQ(error(*owner, "DROP TABLE P3"),
              "ORA-02449: unique/primary keys in table referenced by foreign keys");
    // Dropped without PURGE, so the table moves to the recycle bin. Its foreign key must stop
    // holding P3 all the same.
    exec(*owner, "DROP TABLE Q3");
    exec(*owner, "DROP TABLE P3");
    // A second drop finding no table confirms that the one before it really removed P3.
    EXPECT_EQ(error(*owner, "DROP TABLE P3"), "ORA-00942: table or view does not exist");
}
