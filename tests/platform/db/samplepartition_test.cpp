// Partitioned tables: CREATE TABLE ... PARTITION BY, rows kept in their partitions, LOCAL
// indexes and DROP PARTITION, each read back through the dictionary views.

#include "sampletestenv.h"

#include <QRegularExpression>

using namespace dbtest;

namespace {

// Fixture with a range-partitioned table SALES of five committed rows. P2024 holds IDs 1 and 2,
// P2025 holds 3 and 4, and P2026 holds 5, with amounts adding up to 150. The tests count on this
// layout when they drop, truncate or move a partition and then list the IDs left, so a change here
// alters the numbers expected in many of them.
class Partitions : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        // Bounds are exclusive upper limits and rise from one partition to the next. They mix
        // TO_DATE and DATE literals on purpose of comparison: the dictionary must list both in one
        // form. Only P2024 names a tablespace, the others fall to USERS. The index of SALES_PK is
        // global, so partition changes can make it unusable.
        exec("CREATE TABLE SALES (ID NUMBER CONSTRAINT SALES_PK PRIMARY KEY, SOLD DATE NOT NULL, AMOUNT "
             "NUMBER(8,2)) "
             "PARTITION BY RANGE (SOLD) ("
             "PARTITION P2024 VALUES LESS THAN (TO_DATE('2025-01-01', 'YYYY-MM-DD')) TABLESPACE TEA_ARCHIVE, "
             "PARTITION P2025 VALUES LESS THAN (DATE '2026-01-01'), "
             "PARTITION P2026 VALUES LESS THAN (TO_DATE('2027-01-01', 'YYYY-MM-DD')))");
        exec("INSERT INTO SALES VALUES (1, DATE '2024-03-01', 10)");
        exec("INSERT INTO SALES VALUES (2, DATE '2024-12-31', 20)");
        // Rows 2 and 3 sit on both sides of a bound: 2024-12-31 is below 2025-01-01 and stays in
        // P2024, while 2025-01-01 equals the bound and so belongs to P2025.
        exec("INSERT INTO SALES VALUES (3, DATE '2025-01-01', 30)");
        exec("INSERT INTO SALES VALUES (4, DATE '2025-07-15', 40)");
        exec("INSERT INTO SALES VALUES (5, DATE '2026-12-14', 50)");
        exec("COMMIT");
    }

    // Lists a table's partitions by position, so list index 0 is position 1 and a caller can cut
    // off the first ones with mid. The name is put into the SQL text as it stands and must be in
    // upper case, as the dictionary holds it.
    QStringList partitions(const QString& table)
    {
        return rows(
            QStringLiteral(
                "SELECT PARTITION_NAME, PARTITION_POSITION, SUBPARTITION_COUNT, HIGH_VALUE, TABLESPACE_NAME "
                "FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = '%1' ORDER BY PARTITION_POSITION")
                .arg(table));
    }
};

// The dictionary's text for a date bound, the same however the bound was written in CREATE TABLE.
// The blank before the year is the sign place of the SYYYY format, so it must stay for the
// comparison to match.
const char* const date2025 =
    "TO_DATE(' 2025-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')";
const char* const date2026 =
    "TO_DATE(' 2026-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')";
const char* const date2027 =
    "TO_DATE(' 2027-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')";

} // namespace

// Creates one table for each further kind of partitioning, then checks all five tables against the
// same expectations at two server versions, and lastly the details that belong to one table or one
// version.
TEST_F(Partitions, EachKindOfPartitioningListsItsPartitionsAt19And121)
{
    exec("CREATE TABLE PRICES (CODE VARCHAR2(10), REGION CHAR(2), PRICE NUMBER) PARTITION BY LIST (REGION) ("
         "PARTITION P_EAST VALUES ('KT', 'TH'), PARTITION P_WEST VALUES ('KS', NULL), PARTITION P_REST "
         "VALUES (DEFAULT))");
    // Three partitions over two tablespaces go round in turn: USERS, TEA_DATA, then USERS again.
    // The partitions get system-generated names.
    exec("CREATE TABLE CARTS (ID NUMBER, ITEM VARCHAR2(20)) PARTITION BY HASH (ID) PARTITIONS 3 STORE IN "
         "(USERS, TEA_DATA)");
    exec("CREATE TABLE NOTES (ID NUMBER, TEXT VARCHAR2(20)) PARTITION BY HASH (ID) (PARTITION N1, PARTITION "
         "N2 TABLESPACE TEA_DATA)");
    // TEA_DATA on the table is the default for its partitions and subpartitions. L2025 lists no
    // subpartitions and gets the default 2 with generated names; LMAX lists three, which overrides
    // that count.
    exec("CREATE TABLE LEDGER (Y NUMBER(4), SHOP NUMBER) TABLESPACE TEA_DATA PARTITION BY RANGE (Y) "
         "SUBPARTITION BY HASH (SHOP) SUBPARTITIONS 2 ("
         "PARTITION L2025 VALUES LESS THAN (2026), "
         "PARTITION LMAX VALUES LESS THAN (MAXVALUE) (SUBPARTITION LMAX_A, SUBPARTITION LMAX_B TABLESPACE "
         "USERS, "
         "SUBPARTITION LMAX_C))");
    const QStringList hash = rows("SELECT PARTITION_NAME FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'CARTS' "
                                  "ORDER BY PARTITION_POSITION");
    // The expected values below index hash[0] to hash[2], so the test must stop here if the count
    // differs.
    ASSERT_EQ(hash.size(), 3);
    // The number in a generated name is not fixed, so just its form is checked, and the names read
    // here are used in the expectations for CARTS.
    for (const QString& name : hash)
        EXPECT_TRUE(QRegularExpression("^SYS_P\\d+$").match(name).hasMatch()) << name.toStdString();
    const QStringList ledgerSubs =
        rows("SELECT SUBPARTITION_NAME FROM USER_TAB_SUBPARTITIONS WHERE PARTITION_NAME = 'L2025' "
             "ORDER BY SUBPARTITION_POSITION");
    // Guards the access to ledgerSubs[0] on the next line.
    ASSERT_EQ(ledgerSubs.size(), 2);
    EXPECT_TRUE(ledgerSubs[0].startsWith("SYS_SUBP"));

    // What one table must show: partitions matches the output of the fixture's partitions(),
    // partTable the single row of USER_PART_TABLES.
    struct Case
    {
        const char* table;
        QStringList partitions; // name|position|subpartitions|high value|tablespace
        const char* partTable;  // type|subtype|count|default subpartitions|key count
    };
    // Subpartition counts are 0 unless the table is composite. Hash partitions have no bound, so
    // their high value is NULL, while a list partition shows its values as a comma-separated text.
    const Case cases[] = {
        {"SALES",
         {QStringLiteral("P2024|1|0|%1|TEA_ARCHIVE").arg(date2025),
          QStringLiteral("P2025|2|0|%1|USERS").arg(date2026),
          QStringLiteral("P2026|3|0|%1|USERS").arg(date2027)},
         "RANGE|NONE|3|0|1"},
        {"PRICES",
         {"P_EAST|1|0|'KT', 'TH'|USERS", "P_WEST|2|0|'KS', NULL|USERS", "P_REST|3|0|DEFAULT|USERS"},
         "LIST|NONE|3|0|1"},
        {"CARTS",
         {hash[0] + "|1|0|<null>|USERS", hash[1] + "|2|0|<null>|TEA_DATA", hash[2] + "|3|0|<null>|USERS"},
         "HASH|NONE|3|0|1"},
        {"NOTES", {"N1|1|0|<null>|USERS", "N2|2|0|<null>|TEA_DATA"}, "HASH|NONE|2|0|1"},
        {"LEDGER", {"L2025|1|2|2026|TEA_DATA", "LMAX|2|3|MAXVALUE|TEA_DATA"}, "RANGE|HASH|2|2|1"},
    };
    // The tables are created once, before the loop. Switching the version changes what the views
    // offer, and these columns must read the same at both.
    for (const char* version : {"19.0.0.0.0", "12.1.0.1.0"}) {
        database->setVersion(version);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.table) + " at " + version);
            EXPECT_EQ(partitions(c.table), c.partitions);
            // The default subpartition count is the one from the table's clause: LEDGER shows 2
            // although its partition LMAX has 3.
            EXPECT_EQ(
                rows(QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, "
                                    "DEF_SUBPARTITION_COUNT, "
                                    "PARTITIONING_KEY_COUNT FROM USER_PART_TABLES WHERE TABLE_NAME = '%1'")
                         .arg(c.table)),
                QStringList{c.partTable});
            // A partitioned table has no tablespace of its own.
            EXPECT_EQ(rows(QStringLiteral(
                               "SELECT PARTITIONED, TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = '%1'")
                               .arg(c.table)),
                      QStringList{"YES|<null>"});
            // Every partition and subpartition is an object of its table, listed as TABLE.PARTITION.
            const QStringList objects =
                rows(QStringLiteral(
                         "SELECT OBJECT_NAME || DECODE(SUBOBJECT_NAME, NULL, NULL, '.' || SUBOBJECT_NAME), "
                         "OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = '%1' "
                         "AND OBJECT_TYPE = 'TABLE PARTITION' ORDER BY SUBOBJECT_NAME")
                         .arg(c.table));
            // Equal sizes plus the lookup of each name below prove that the two sets match, with
            // nothing extra on either side.
            ASSERT_EQ(objects.size(), c.partitions.size());
            // The name is the first '|' field, so "P2024|1|0|..." of SALES must appear as
            // "SALES.P2024|TABLE PARTITION|VALID".
            for (const QString& part : c.partitions)
                EXPECT_TRUE(objects.contains(
                    QStringLiteral("%1.%2|TABLE PARTITION|VALID").arg(c.table, part.section('|', 0, 0))));
        }
    }
    // LMAX_A and LMAX_C inherit TEA_DATA from the table; LMAX_B keeps the USERS it names.
    EXPECT_EQ(
        rows("SELECT SUBPARTITION_NAME, SUBPARTITION_POSITION, TABLESPACE_NAME FROM USER_TAB_SUBPARTITIONS "
             "WHERE PARTITION_NAME = 'LMAX' ORDER BY SUBPARTITION_POSITION"),
        (QStringList{"LMAX_A|1|TEA_DATA", "LMAX_B|2|USERS", "LMAX_C|3|TEA_DATA"}));
    // Two generated subpartitions of L2025 and three named ones of LMAX make 5.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'LEDGER' AND OBJECT_TYPE = 'TABLE "
                   "SUBPARTITION' "
                   "AND SUBOBJECT_NAME IS NOT NULL"),
              QStringList{"5"});
    // The In-Memory columns of the partition views come with 12.1.0.2.
    database->setVersion("12.1.0.1.0");
    EXPECT_TRUE(error("SELECT INMEMORY FROM USER_TAB_PARTITIONS").startsWith("ORA-00904"));
    database->setVersion("12.1.0.2.0");
    // Only the partition in TEA_ARCHIVE, a DEFAULT INMEMORY tablespace, is In-Memory.
    EXPECT_EQ(
        rows(
            "SELECT TABLE_NAME || '.' || PARTITION_NAME FROM USER_TAB_PARTITIONS WHERE INMEMORY = 'ENABLED'"),
        QStringList{"SALES.P2024"});
    // An ordinary table stays as it was.
    exec("CREATE TABLE PLAIN (A NUMBER)");
    EXPECT_EQ(rows("SELECT PARTITIONED, TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'PLAIN'"),
              QStringList{"NO|USERS"});
}

// Checks that a refused CREATE TABLE reports the right error and leaves nothing behind, then that
// literals of another type than the key are converted in the stored bound.
TEST_F(Partitions, CreateRefusesWhatOracleRefuses)
{
    struct Case
    {
        const char* sql;
        const char* error;
    };
    // Range bounds must rise strictly, so 10 after 10 is refused just as 10 after MAXVALUE is. For
    // lists, a value may appear in one partition only and DEFAULT has to come last. The bound of a
    // date key may be neither a number nor a column name.
    const Case cases[] = {
        {"CREATE TABLE T (A NUMBER) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN (10), "
         "PARTITION P2 VALUES LESS THAN (10))",
         "ORA-14037: partition bound of partition \"P2\" is too high"},
        {"CREATE TABLE T (A NUMBER) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN (MAXVALUE), "
         "PARTITION P2 VALUES LESS THAN (10))",
         "ORA-14037: partition bound of partition \"P2\" is too high"},
        {"CREATE TABLE T (A NUMBER) PARTITION BY RANGE (B) (PARTITION P1 VALUES LESS THAN (10))",
         "ORA-00904: \"B\": invalid identifier"},
        {"CREATE TABLE T (A NUMBER) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN (10), "
         "PARTITION P1 VALUES LESS THAN (20))",
         "ORA-14013: duplicate partition name"},
        {"CREATE TABLE T (A VARCHAR2(2)) PARTITION BY LIST (A) (PARTITION P1 VALUES ('X'), PARTITION P2 "
         "VALUES ('Y', 'X'))",
         "ORA-14312: Value 'X' already exists in partition P1"},
        {"CREATE TABLE T (A VARCHAR2(2)) PARTITION BY LIST (A) (PARTITION P1 VALUES (DEFAULT), PARTITION P2 "
         "VALUES ('Y'))",
         "ORA-14318: DEFAULT partition must be last partition specified"},
        {"CREATE TABLE T (A NUMBER) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN (10, 20))",
         "ORA-14017: partition bound list contains too many elements"},
        {"CREATE TABLE T (A DATE) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN (5))",
         "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
        {"CREATE TABLE T (A DATE) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN (A))",
         "ORA-14019: partition bound element must be one of: string, datetime or interval literal, number, "
         "or MAXVALUE"},
        {"CREATE TABLE T (A NUMBER) PARTITION BY HASH (A) PARTITIONS 0", "ORA-02017: integer value required"},
        {"CREATE TABLE T (A NUMBER, B NUMBER) PARTITION BY RANGE (A, B) (PARTITION P1 VALUES LESS THAN (1, "
         "2))",
         "ORA-03001: unimplemented feature (sample database: a partitioning key of several columns)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(c.sql), c.error);
        // The cases share the name T, so a table left by one of them would turn the next into a
        // name clash. The CREATE TABLE after the loop needs the name free as well.
        EXPECT_TRUE(rows("SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME = 'T'").isEmpty());
    }
    // A string bound of a date key converts with the session's date format.
    exec("CREATE TABLE T (A DATE, B VARCHAR2(5)) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN "
         "('25-01-01'))");
    // '25-01-01' is read as the year 2025 and stored in the same form as a bound given as a date.
    EXPECT_EQ(rows("SELECT HIGH_VALUE FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'T'"),
              QStringList{date2025});
    exec("CREATE TABLE T2 (A DATE, B VARCHAR2(5)) PARTITION BY LIST (B) (PARTITION P1 VALUES (12, 'x'))");
    // The number 12 is listed as '12' because the key column is VARCHAR2.
    EXPECT_EQ(rows("SELECT HIGH_VALUE FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'T2'"),
              QStringList{"'12', 'x'"});
}

// Checks where inserts and updates may put a row for range, list and hash tables. error returns an
// empty text when the statement succeeds, and exec returns the number of rows changed.
TEST_F(Partitions, RowsGoToTheirPartitionOrAreRefused)
{
    const char* const noPartition = "ORA-14400: inserted partition key does not map to any partition";
    // 2027-01-01 equals the highest bound, and bounds are exclusive, so no partition takes it.
    EXPECT_EQ(error("INSERT INTO SALES VALUES (6, DATE '2027-01-01', 1)"), noPartition);
    // Rows coming from a query are checked like those of a VALUES list.
    EXPECT_EQ(error("INSERT INTO SALES SELECT 7, DATE '2030-05-05', 1 FROM DUAL"), noPartition);
    // An update may not move a row to another partition (no ROW MOVEMENT), nor out of all.
    EXPECT_EQ(error("UPDATE SALES SET SOLD = DATE '2025-01-02' WHERE ID = 1"),
              "ORA-14402: updating partition key column would cause a partition change");
    // A key that fits no partition gives ORA-14400, not the ORA-14402 of a key that fits another
    // partition.
    EXPECT_EQ(error("UPDATE SALES SET SOLD = DATE '2031-01-01' WHERE ID = 5"), noPartition);
    // Setting the key itself is allowed as long as the new date stays in the same partition:
    // 2024-06-30 is still below P2024's bound.
    EXPECT_EQ(exec("UPDATE SALES SET SOLD = DATE '2024-06-30', AMOUNT = 11 WHERE ID = 1"), 1);
    EXPECT_EQ(exec("UPDATE SALES SET AMOUNT = AMOUNT + 1"), 5);
    // The amounts are 11, 20, 30, 40 and 50 after the first update, 151 in all, and one more for
    // each of five rows makes 156. The count of 5 also shows that the refused inserts added
    // nothing.
    EXPECT_EQ(rows("SELECT COUNT(*), SUM(AMOUNT) FROM SALES"), QStringList{"5|156"});

    // A NULL key maps to MAXVALUE, or in a list to the partition listing NULL, else DEFAULT.
    exec("CREATE TABLE R (A NUMBER, B VARCHAR2(5)) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN "
         "(10), "
         "PARTITION PMAX VALUES LESS THAN (MAXVALUE))");
    // NULL counts as higher than the bound 10, so it is PMAX that makes this insert possible.
    EXPECT_EQ(exec("INSERT INTO R VALUES (NULL, 'n')"), 1);
    EXPECT_EQ(exec("INSERT INTO R VALUES (1000000, 'big')"), 1);
    exec("CREATE TABLE L (A VARCHAR2(5)) PARTITION BY LIST (A) (PARTITION P1 VALUES ('X', 'Y'))");
    EXPECT_EQ(exec("INSERT INTO L VALUES ('Y')"), 1);
    // Table L has no DEFAULT partition, so both an unlisted value and NULL, which it does not list
    // either, are refused.
    EXPECT_EQ(error("INSERT INTO L VALUES ('Z')"), noPartition);
    EXPECT_EQ(error("INSERT INTO L VALUES (NULL)"), noPartition);
    exec("CREATE TABLE LN (A VARCHAR2(10)) PARTITION BY LIST (A) (PARTITION P1 VALUES ('X', NULL), "
         "PARTITION P2 VALUES (DEFAULT))");
    EXPECT_EQ(exec("INSERT INTO LN VALUES (NULL)"), 1);
    EXPECT_EQ(exec("INSERT INTO LN VALUES ('anything')"), 1);
    // 'anything' went to the DEFAULT partition P2 while 'X' is listed in P1, so the change would
    // move the row.
    EXPECT_EQ(error("UPDATE LN SET A = 'X' WHERE A = 'anything'"),
              "ORA-14402: updating partition key column would cause a partition change");
    // 'other' is unlisted like the old value, so the row stays in the DEFAULT partition and the
    // update passes.
    EXPECT_EQ(exec("UPDATE LN SET A = 'other' WHERE A = 'anything'"), 1);
    // Values that look like SQL or placeholders are only values.
    exec("CREATE TABLE Q (A VARCHAR2(10)) PARTITION BY LIST (A) (PARTITION P1 VALUES ('?K', '%1'), "
         "PARTITION P2 VALUES ('it''s', '%2'))");
    EXPECT_EQ(error("INSERT INTO Q VALUES ('?K')"), "");
    EXPECT_EQ(error("INSERT INTO Q VALUES ('it''s')"), "");
    EXPECT_EQ(error("INSERT INTO Q VALUES ('%2')"), "");
    // The list has '%1' but not '1', so a comparison that took the percent sign for a placeholder
    // or pattern would wrongly let this row in.
    EXPECT_EQ(error("INSERT INTO Q VALUES ('1')"), noPartition);
    EXPECT_EQ(
        rows("SELECT HIGH_VALUE FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'Q' ORDER BY PARTITION_POSITION"),
        (QStringList{"'?K', '%1'", "'it''s', '%2'"}));
    exec("ALTER TABLE Q DROP PARTITION P1");
    // P1 took the '?K' row with it. The other two rows belong to P2, whose values contain a quote
    // and a percent sign and must still match after the drop.
    EXPECT_EQ(rows("SELECT A FROM Q ORDER BY A"), (QStringList{"%2", "it's"}));
    // Hash partitions take every key.
    exec("CREATE TABLE H (A NUMBER) PARTITION BY HASH (A) PARTITIONS 4");
    // Five rows also confirm that SALES still holds what it held before the refused statements.
    EXPECT_EQ(exec("INSERT INTO H SELECT ID FROM SALES"), 5);
    EXPECT_EQ(exec("INSERT INTO H VALUES (NULL)"), 1);
    exec("COMMIT");
}

// Follows rows, positions and index states through a series of drops on range and list tables. The
// steps build on each other: an index made unusable by one drop is rebuilt before a later one is
// judged.
TEST_F(Partitions, DropPartitionRemovesItsRowsAndOnlyThem)
{
    // This index has no LOCAL and is therefore global, like the primary key's; the next one is
    // partitioned with the table. The drop must treat the two kinds differently.
    exec("CREATE INDEX SALES_AMOUNT_IX ON SALES (AMOUNT)");
    exec("CREATE INDEX SALES_SOLD_IX ON SALES (SOLD) LOCAL");
    exec("ALTER TABLE SALES DROP PARTITION P2025");
    // IDs 3 and 4 were the rows of P2025.
    EXPECT_EQ(rows("SELECT ID FROM SALES ORDER BY ID"), (QStringList{"1", "2", "5"}));
    // Positions close up after the drop, so P2026 moves from 3 to 2, while its own bound stays
    // unchanged.
    EXPECT_EQ(partitions("SALES"), (QStringList{QStringLiteral("P2024|1|0|%1|TEA_ARCHIVE").arg(date2025),
                                                QStringLiteral("P2026|2|0|%1|USERS").arg(date2027)}));
    // Sorting by type puts INDEX PARTITION before TABLE PARTITION, so the first pair belongs to
    // SALES_SOLD_IX and the second to SALES.
    EXPECT_EQ(rows("SELECT SUBOBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME IN ('SALES', 'SALES_SOLD_IX') "
                   "AND SUBOBJECT_NAME IS NOT NULL ORDER BY OBJECT_TYPE, SUBOBJECT_NAME"),
              (QStringList{"P2024", "P2026", "P2024", "P2026"}));
    // The local index loses the same partition; global ones (the key's too) become unusable.
    EXPECT_EQ(rows("SELECT PARTITION_NAME, PARTITION_POSITION, STATUS FROM USER_IND_PARTITIONS ORDER BY 2"),
              (QStringList{"P2024|1|USABLE", "P2026|2|USABLE"}));
    EXPECT_EQ(
        rows("SELECT INDEX_NAME, STATUS, PARTITIONED FROM USER_INDEXES ORDER BY 1"),
        (QStringList{"SALES_AMOUNT_IX|UNUSABLE|NO", "SALES_PK|UNUSABLE|NO", "SALES_SOLD_IX|VALID|YES"}));
    // The next partition now takes the dropped range.
    exec("ALTER INDEX SALES_PK REBUILD");
    // With P2025 gone, P2026 covers the dates from 2025-01-01 up to its bound, so 2025-05-05 lands
    // there. The primary key is rebuilt first because Oracle refuses an insert that would have to
    // maintain an unusable unique index.
    EXPECT_EQ(exec("INSERT INTO SALES VALUES (9, DATE '2025-05-05', 1)"), 1);
    exec("COMMIT");

    // Maintained global indexes stay usable; an empty partition leaves them as they are.
    exec("ALTER INDEX SALES_AMOUNT_IX REBUILD");
    exec("ALTER TABLE SALES DROP PARTITION P2024 UPDATE GLOBAL INDEXES");
    // IDs 1 and 2 went with P2024; ID 9 was put in P2026 and stays.
    EXPECT_EQ(rows("SELECT ID FROM SALES ORDER BY ID"), (QStringList{"5", "9"}));
    exec("CREATE TABLE R (A NUMBER) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN (10), "
         "PARTITION P2 VALUES LESS THAN (20), PARTITION P3 VALUES LESS THAN (MAXVALUE))");
    exec("CREATE INDEX R_IX ON R (A)");
    exec("INSERT INTO R VALUES (25)");
    // The one row, 25, is in P3, so P1 is empty and the global index has no entries to lose.
    exec("ALTER TABLE R DROP PARTITION P1");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'R_IX'"), QStringList{"VALID"});
    exec("ALTER TABLE R DROP PARTITION P3");
    // This drop removes the row 25, whose entry the global index still has, and without an UPDATE
    // clause the index is marked unusable.
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'R_IX'"), QStringList{"UNUSABLE"});
    EXPECT_TRUE(rows("SELECT A FROM R").isEmpty());
    // P2 is now the last partition and ends below 20, so the value that P3 took before has no
    // place.
    EXPECT_EQ(error("INSERT INTO R VALUES (25)"),
              "ORA-14400: inserted partition key does not map to any partition");

    // A list table's DEFAULT partition holds the rows no other lists.
    exec("CREATE TABLE L (A VARCHAR2(5), B NUMBER) PARTITION BY LIST (A) (PARTITION PX VALUES ('X'), "
         "PARTITION PN VALUES (NULL), PARTITION PD VALUES (DEFAULT))");
    exec("INSERT INTO L VALUES ('X', 1)");
    exec("INSERT INTO L VALUES (NULL, 2)");
    exec("INSERT INTO L VALUES ('Q', 3)");
    exec("INSERT INTO L VALUES ('R', 4)");
    exec("ALTER TABLE L DROP PARTITION PD");
    // 'Q' and 'R' were in no list and so sat in PD. The NULL row survives because PN lists NULL by
    // name.
    EXPECT_EQ(rows("SELECT B FROM L ORDER BY B"), (QStringList{"1", "2"}));
    exec("ALTER TABLE L DROP PARTITION PN");
    // Dropping PN removes just the NULL row, leaving the one with 'X'.
    EXPECT_EQ(rows("SELECT B FROM L ORDER BY B"), (QStringList{"1"}));
    EXPECT_EQ(
        rows("SELECT PARTITION_NAME, PARTITION_POSITION FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'L'"),
        QStringList{"PX|1"});
}

// Checks the refusals of DROP PARTITION and DROP SUBPARTITION, that they change nothing, and then
// the one allowed drop of a composite partition.
TEST_F(Partitions, DropPartitionRefusesTheLastOneAndHashPartitions)
{
    exec("CREATE TABLE ONE (A NUMBER) PARTITION BY RANGE (A) (PARTITION P1 VALUES LESS THAN (MAXVALUE))");
    exec("CREATE TABLE H (A NUMBER) PARTITION BY HASH (A) (PARTITION H1, PARTITION H2)");
    // P1 names its two subpartitions, whereas P2 lists none; the checks at the end rely on this
    // difference.
    exec("CREATE TABLE C (A NUMBER, B NUMBER) PARTITION BY RANGE (A) SUBPARTITION BY HASH (B) "
         "(PARTITION P1 VALUES LESS THAN (10) (SUBPARTITION S1, SUBPARTITION S2), PARTITION P2 VALUES LESS "
         "THAN (20))");
    exec("CREATE TABLE PLAIN (A NUMBER)");
    exec("INSERT INTO ONE VALUES (1)");
    exec("COMMIT");
    struct Case
    {
        const char* sql;
        const char* error;
    };
    // H1 and S1 exist, so their cases fail because of the hash method, while the unknown names
    // fail on the lookup. The last case breaks off after UPDATE, where further keywords must
    // follow.
    const Case cases[] = {
        {"ALTER TABLE ONE DROP PARTITION P1",
         "ORA-14083: cannot drop the only partition of a partitioned table"},
        {"ALTER TABLE SALES DROP PARTITION NOPE", "ORA-02149: Specified partition does not exist"},
        {"ALTER TABLE PLAIN DROP PARTITION P1", "ORA-14501: object is not partitioned"},
        {"ALTER TABLE H DROP PARTITION H1",
         "ORA-14255: table is not partitioned by Range, List, Composite Range or Composite List method"},
        {"ALTER TABLE C DROP SUBPARTITION S1",
         "ORA-14255: table is not partitioned by Range, List, Composite Range or Composite List method"},
        {"ALTER TABLE C DROP SUBPARTITION NOPE", "ORA-14251: Specified subpartition does not exist"},
        {"ALTER TABLE SALES DROP PARTITION P2024 UPDATE", "ORA-00905: missing keyword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // The actual message is cut to the length of the expected one, so a longer message passes
        // if it begins with that text.
        EXPECT_EQ(error(c.sql).left(QString::fromLatin1(c.error).size()), c.error);
    }
    EXPECT_EQ(rows("SELECT A FROM ONE"), QStringList{"1"});
    // Three partitions of SALES, one of ONE, two of H and two of C make 8; PLAIN has none. A
    // refused drop that still removed something would lower the count.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_PARTITIONS"), QStringList{"8"});
    // A composite partition goes with its subpartitions.
    exec("ALTER TABLE C DROP PARTITION P1");
    // What remains is the single subpartition of P2. It was created without a given name, so the
    // rows are counted rather than compared.
    EXPECT_EQ(
        rows("SELECT PARTITION_NAME, SUBPARTITION_NAME FROM USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = 'C'")
            .size(),
        1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE SUBOBJECT_NAME IN ('S1', 'S2')"),
              QStringList{"0"});
}

// Covers how LOCAL indexes take over partitions, names and tablespaces from their table, how parts
// of them are rebuilt, renaming and dropping them, and which tables and keys allow LOCAL at all.
TEST_F(Partitions, LocalIndexesFollowTheirTable)
{
    exec(
        "CREATE TABLE C (A NUMBER, B NUMBER) PARTITION BY RANGE (A) SUBPARTITION BY HASH (B) SUBPARTITIONS 2 "
        "(PARTITION P1 VALUES LESS THAN (10) TABLESPACE TEA_DATA, PARTITION P2 VALUES LESS THAN (20))");
    // Without a TABLESPACE clause each index partition takes that of its table partition: TEA_DATA
    // for P1, USERS for P2. The next index names TEA_INDEX, which then holds for both of its
    // partitions.
    exec("CREATE INDEX C_B_IX ON C (B) LOCAL");
    exec("CREATE INDEX C_A_IX ON C (A, B) TABLESPACE TEA_INDEX LOCAL");
    // The status reads N/A because the table is composite: whether the index can be used is
    // recorded for its subpartitions, not for its partitions.
    EXPECT_EQ(rows("SELECT INDEX_NAME, PARTITION_NAME, PARTITION_POSITION, HIGH_VALUE, STATUS, "
                   "TABLESPACE_NAME, PCT_FREE, "
                   "INI_TRANS, MAX_TRANS, INITIAL_EXTENT, MIN_EXTENT, MAX_EXTENT, PCT_INCREASE, FREELISTS, "
                   "BUFFER_POOL "
                   "FROM USER_IND_PARTITIONS ORDER BY 1, 3"),
              (QStringList{"C_A_IX|P1|1|10|N/A|TEA_INDEX|10|2|255|8388608|1|2147483645|0|1|DEFAULT",
                           "C_A_IX|P2|2|20|N/A|TEA_INDEX|10|2|255|8388608|1|2147483645|0|1|DEFAULT",
                           "C_B_IX|P1|1|10|N/A|TEA_DATA|10|2|255|8388608|1|2147483645|0|1|DEFAULT",
                           "C_B_IX|P2|2|20|N/A|USERS|10|2|255|8388608|1|2147483645|0|1|DEFAULT"}));
    // Index subpartitions carry the names of the table's.
    EXPECT_EQ(rows("SELECT PARTITION_NAME || '.' || SUBPARTITION_NAME || '.' || SUBPARTITION_POSITION FROM "
                   "USER_IND_SUBPARTITIONS "
                   "WHERE INDEX_NAME = 'C_B_IX' ORDER BY 1"),
              rows("SELECT PARTITION_NAME || '.' || SUBPARTITION_NAME || '.' || SUBPARTITION_POSITION FROM "
                   "USER_TAB_SUBPARTITIONS "
                   "WHERE TABLE_NAME = 'C' ORDER BY 1"));
    // Two indexes with two partitions of two subpartitions each make 8.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_IND_SUBPARTITIONS"), QStringList{"8"});
    // One row stands for the index itself, two for its partitions and four for their
    // subpartitions.
    EXPECT_EQ(rows("SELECT OBJECT_TYPE, COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'C_B_IX' GROUP BY "
                   "OBJECT_TYPE ORDER BY 1"),
              (QStringList{"INDEX|1", "INDEX PARTITION|2", "INDEX SUBPARTITION|4"}));
    // A partitioned index, like its table, has its tablespaces on the partitions only.
    EXPECT_EQ(rows("SELECT INDEX_NAME, PARTITIONED, TABLESPACE_NAME FROM USER_INDEXES WHERE TABLE_NAME = 'C' "
                   "ORDER BY 1"),
              (QStringList{"C_A_IX|YES|<null>", "C_B_IX|YES|<null>"}));
    // A partition is rebuilt, where subpartitions do not make it up.
    exec("CREATE INDEX SALES_SOLD_IX ON SALES (SOLD) LOCAL");
    exec("ALTER INDEX SALES_SOLD_IX REBUILD PARTITION P2025 TABLESPACE TEA_INDEX");
    // The rebuild moved P2025 alone. The others still have the tablespaces taken from the table
    // when the index was created.
    EXPECT_EQ(rows("SELECT PARTITION_NAME, STATUS, TABLESPACE_NAME FROM USER_IND_PARTITIONS WHERE INDEX_NAME "
                   "= 'SALES_SOLD_IX' "
                   "ORDER BY PARTITION_POSITION"),
              (QStringList{"P2024|USABLE|TEA_ARCHIVE", "P2025|USABLE|TEA_INDEX", "P2026|USABLE|USERS"}));
    EXPECT_EQ(error("ALTER INDEX SALES_SOLD_IX REBUILD PARTITION P9"),
              "ORA-02149: Specified partition does not exist");
    // P2 exists here, so the refusal is about the composite index and not about the name; its
    // subpartitions have to be rebuilt one at a time.
    EXPECT_EQ(error("ALTER INDEX C_B_IX REBUILD PARTITION P2"),
              "ORA-14287: cannot REBUILD a partition of a Composite Range partitioned index");
    // The name is system-generated and has to be looked up. value(0) gives an empty string if
    // there is no row, so a failed lookup shows up in the checks below instead of reading past the
    // end.
    const QString sub =
        rows("SELECT SUBPARTITION_NAME FROM USER_IND_SUBPARTITIONS WHERE INDEX_NAME = 'C_B_IX' "
             "AND PARTITION_NAME = 'P2' AND SUBPARTITION_POSITION = 1")
            .value(0);
    exec("ALTER INDEX C_B_IX REBUILD SUBPARTITION " + sub + " TABLESPACE TEA_INDEX");
    EXPECT_EQ(rows("SELECT TABLESPACE_NAME FROM USER_IND_SUBPARTITIONS WHERE INDEX_NAME = 'C_B_IX' AND "
                   "SUBPARTITION_NAME = '" +
                   sub + "'"),
              QStringList{"TEA_INDEX"});
    // Renaming the index renames its partitions' objects.
    exec("ALTER INDEX C_A_IX RENAME TO C_AB_IX");
    // The pattern C% leaves out SALES_SOLD_IX, which has partitions in this view as well.
    EXPECT_EQ(
        rows("SELECT DISTINCT INDEX_NAME FROM USER_IND_PARTITIONS WHERE INDEX_NAME LIKE 'C%' ORDER BY 1"),
        (QStringList{"C_AB_IX", "C_B_IX"}));
    exec("DROP INDEX C_AB_IX");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'C_AB_IX'"), QStringList{"0"});
    // Four of the eight went with the dropped index; SALES_SOLD_IX adds none, since SALES has no
    // subpartitions.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_IND_SUBPARTITIONS"), QStringList{"4"});

    // An index that is not unique may be LOCAL without containing the partitioning column SOLD.
    EXPECT_EQ(error("CREATE INDEX SALES_IX ON SALES (ID, AMOUNT) LOCAL"), "");
    exec("CREATE TABLE PLAIN (A NUMBER)");
    EXPECT_EQ(error("CREATE INDEX PLAIN_IX2 ON PLAIN (A) LOCAL"),
              "ORA-14016: underlying table of a LOCAL partitioned index must be partitioned");
    // Each partition of a local index can check uniqueness only within itself, so equal amounts
    // with different dates could go unnoticed. The key must therefore contain SOLD.
    EXPECT_EQ(error("CREATE UNIQUE INDEX SALES_U ON SALES (AMOUNT) LOCAL"),
              "ORA-14039: partitioning columns must form a subset of key columns of a UNIQUE index");
    // With SOLD in the key, equal keys always fall in the same partition. The name SALES_U is
    // still free because the statement before was refused.
    EXPECT_EQ(error("CREATE UNIQUE INDEX SALES_U ON SALES (SOLD, ID) LOCAL"), "");
}

// Follows partitions through DROP TABLE, PURGE, RENAME and the drop without a recycle bin before
// 10.0. The counts of USER_OBJECTS cover the whole schema, so each stage has to clear away its
// tables before the next count.
TEST_F(Partitions, DropTableTakesItsPartitionsToTheRecycleBinAndPurgeRemovesThem)
{
    exec("CREATE INDEX SALES_SOLD_IX ON SALES (SOLD) LOCAL");
    exec("DROP TABLE SALES");
    // Partitions keep belonging to the table under its recycle-bin name and leave the lists.
    const QString bin =
        rows("SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'SALES'").value(0);
    // The name in the bin is generated, so it is read back and used for the comparison below;
    // going on without it would make that check meaningless.
    ASSERT_TRUE(bin.startsWith("BIN$"));
    EXPECT_EQ(rows("SELECT DISTINCT TABLE_NAME FROM USER_TAB_PARTITIONS"), QStringList{bin});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('SALES', 'SALES_SOLD_IX')"),
              QStringList{"0"});
    // Three table partitions and three partitions of the local index make 6.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'BIN$%' AND SUBOBJECT_NAME IS "
                   "NOT NULL"),
              QStringList{"6"});
    // A new table of the same name is free to have partitions of the same names.
    exec("CREATE TABLE SALES (SOLD DATE) PARTITION BY RANGE (SOLD) (PARTITION P2024 VALUES LESS THAN "
         "(MAXVALUE))");
    // With PURGE this second SALES skips the bin, so PURGE RECYCLEBIN has just the first one and
    // its index to remove.
    exec("DROP TABLE SALES PURGE");
    exec("PURGE RECYCLEBIN");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_PARTITIONS"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_IND_PARTITIONS"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_PART_TABLES"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_RECYCLEBIN"), QStringList{"0"});
    // Renaming a table renames its partition objects.
    exec(
        "CREATE TABLE R (A NUMBER) PARTITION BY LIST (A) (PARTITION P1 VALUES (1), PARTITION P2 VALUES (2))");
    exec("RENAME R TO R2");
    EXPECT_EQ(rows("SELECT OBJECT_NAME || '.' || SUBOBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_TYPE = 'TABLE "
                   "PARTITION' ORDER BY 1"),
              (QStringList{"R2.P1", "R2.P2"}));
    exec("INSERT INTO R2 VALUES (2)");
    // The row with 2 is in P2, so dropping P1 must leave it. The statement also shows that
    // partitions are found under the table's new name.
    exec("ALTER TABLE R2 DROP PARTITION P1");
    EXPECT_EQ(rows("SELECT A FROM R2"), QStringList{"2"});
    // Purged so that the final count of objects sees nothing but what dropping OLD leaves.
    exec("DROP TABLE R2 PURGE");
    // Before 10.0 DROP TABLE purges at once.
    database->setVersion("9.2.0.8.0");
    exec("CREATE TABLE OLD (A NUMBER) PARTITION BY HASH (A) PARTITIONS 2");
    exec("DROP TABLE OLD");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS"), QStringList{"0"});
}

// Walks SALES through added, truncated and moved partitions, watching both the local index and the
// global key index, and ends with adding to a list table.
TEST_F(Partitions, AddTruncateAndMovePartitions)
{
    exec("CREATE INDEX SALES_SOLD_IX ON SALES (SOLD) LOCAL");
    // A range partition above the last bound takes rows that had no partition; its local
    // index partition comes with it.
    EXPECT_TRUE(error("INSERT INTO SALES VALUES (6, DATE '2027-05-01', 60)").startsWith("ORA-14400"));
    exec("ALTER TABLE SALES ADD PARTITION P2027 VALUES LESS THAN (DATE '2028-01-01') TABLESPACE TEA_DATA");
    exec("INSERT INTO SALES VALUES (6, DATE '2027-05-01', 60)");
    exec("COMMIT");
    // mid(3) skips the three partitions of the fixture, so the new one must be the fourth and
    // last.
    EXPECT_EQ(partitions("SALES").mid(3),
              QStringList{"P2027|4|0|TO_DATE(' 2028-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', "
                          "'NLS_CALENDAR=GREGORIAN')|TEA_DATA"});
    EXPECT_EQ(rows("SELECT PARTITION_NAME, PARTITION_POSITION, STATUS FROM USER_IND_PARTITIONS "
                   "WHERE INDEX_NAME = 'SALES_SOLD_IX' AND PARTITION_POSITION = 4"),
              QStringList{"P2027|4|USABLE"});
    // MAXVALUE closes the range: no bound can be higher, so each further ADD must be refused.
    exec("ALTER TABLE SALES ADD PARTITION PMAX VALUES LESS THAN (MAXVALUE)");
    // In the second case the name P2027 is taken too, yet the expected error is the one about the
    // bound, as MAXVALUE is not higher than MAXVALUE. Two cases give just the error code in place
    // of the whole message.
    expectCases({
        {"ALTER TABLE SALES ADD PARTITION P2029 VALUES LESS THAN (DATE '2030-01-01')",
         {},
         "ORA-14074: partition bound must collate higher than that of the last partition"},
        {"ALTER TABLE SALES ADD PARTITION P2027 VALUES LESS THAN (MAXVALUE)", {}, "ORA-14074"},
        {"ALTER TABLE SALES TRUNCATE PARTITION NOPE", {}, "ORA-02149: Specified partition does not exist"},
        {"ALTER TABLE SALES MOVE PARTITION P2025 TABLESPACE NOPE", {}, "ORA-00959"},
    });

    // TRUNCATE empties one partition; the global key index loses entries unless maintained.
    exec("ALTER TABLE SALES TRUNCATE PARTITION P2025 UPDATE GLOBAL INDEXES");
    // IDs 3 and 4 are gone, but P2025 itself remains, unlike after a drop.
    EXPECT_EQ(rows("SELECT ID FROM SALES ORDER BY ID"), (QStringList{"1", "2", "5", "6"}));
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'SALES_PK'"), QStringList{"VALID"});
    exec("ALTER TABLE SALES TRUNCATE PARTITION P2024 DROP STORAGE");
    EXPECT_EQ(rows("SELECT ID FROM SALES ORDER BY ID"), (QStringList{"5", "6"}));
    // IDs 1 and 2 were removed without UPDATE GLOBAL INDEXES, so the key index is left unusable.
    // DROP STORAGE concerns the space and does not maintain it.
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'SALES_PK'"), QStringList{"UNUSABLE"});
    // Rebuilt so that a VALID status after the MOVE below says something about the MOVE.
    exec("ALTER INDEX SALES_PK REBUILD");

    // MOVE changes the tablespace; its local index partition must be rebuilt.
    exec("ALTER TABLE SALES MOVE PARTITION P2026 TABLESPACE TEA_ARCHIVE UPDATE INDEXES");
    EXPECT_EQ(rows("SELECT TABLESPACE_NAME FROM USER_TAB_PARTITIONS WHERE PARTITION_NAME = 'P2026'"),
              QStringList{"TEA_ARCHIVE"});
    // The query names no index or partition, so it also shows that no other index partition was
    // affected.
    EXPECT_EQ(rows("SELECT PARTITION_NAME, STATUS FROM USER_IND_PARTITIONS WHERE STATUS <> 'USABLE'"),
              QStringList{"P2026|UNUSABLE"});
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'SALES_PK'"), QStringList{"VALID"});

    // List partitions take new values, not one another's, and none after DEFAULT.
    exec("CREATE TABLE PRICES (CODE VARCHAR2(10), REGION CHAR(2)) PARTITION BY LIST (REGION) ("
         "PARTITION P_EAST VALUES ('KT', 'TH'))");
    // KS is not listed yet and there is no DEFAULT partition. The same row is accepted once P_WEST
    // has been added.
    EXPECT_TRUE(error("INSERT INTO PRICES VALUES ('A', 'KS')").startsWith("ORA-14400"));
    exec("ALTER TABLE PRICES ADD PARTITION P_WEST VALUES ('KS', NULL)");
    exec("INSERT INTO PRICES VALUES ('A', 'KS')");
    EXPECT_EQ(error("ALTER TABLE PRICES ADD PARTITION P_X VALUES ('TH')"),
              "ORA-14312: Value 'TH' already exists in partition P_EAST");
    exec("ALTER TABLE PRICES ADD PARTITION P_REST VALUES (DEFAULT)");
    // DEFAULT already takes the rows with values listed nowhere, so 'ZZ' could already be in it.
    // That is why lists have to be added before it.
    EXPECT_EQ(error("ALTER TABLE PRICES ADD PARTITION P_Y VALUES ('ZZ')"),
              "ORA-14323: cannot add partition when DEFAULT partition exists");
    EXPECT_EQ(rows("SELECT PARTITION_NAME, HIGH_VALUE FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'PRICES' "
                   "ORDER BY PARTITION_POSITION"),
              (QStringList{"P_EAST|'KT', 'TH'", "P_WEST|'KS', NULL", "P_REST|DEFAULT"}));
}

// A hash-partitioned table gains partitions at its end and coalesces its last one; its rows
// stay, its local index partitions follow, and global indexes need maintaining either way.
TEST_F(Partitions, HashPartitionsAreAddedAndCoalesced)
{
    // Neither partition names a tablespace, so both are in USERS. The primary key's index is the
    // global one here, CARTS_ITEM_IX the local one.
    exec("CREATE TABLE CARTS (ID NUMBER CONSTRAINT CARTS_PK PRIMARY KEY, ITEM VARCHAR2(20)) "
         "PARTITION BY HASH (ID) (PARTITION C1, PARTITION C2)");
    exec("CREATE INDEX CARTS_ITEM_IX ON CARTS (ITEM) LOCAL");
    exec("INSERT INTO CARTS VALUES (1, 'sencha')");
    exec("COMMIT");
    // The three queries are kept as strings because they are run again after later steps.
    const QString layout =
        "SELECT PARTITION_NAME, PARTITION_POSITION, TABLESPACE_NAME FROM USER_TAB_PARTITIONS "
        "WHERE TABLE_NAME = 'CARTS' ORDER BY PARTITION_POSITION";
    const QString local = "SELECT PARTITION_NAME FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'CARTS_ITEM_IX' "
                          "ORDER BY PARTITION_POSITION";
    const QString global = "SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'CARTS_PK'";

    exec("ALTER TABLE CARTS ADD PARTITION C3 TABLESPACE TEA_ARCHIVE UPDATE INDEXES");
    // UPDATE INDEXES kept the global index valid; the next ADD lacks the clause and makes it
    // unusable.
    EXPECT_EQ(rows(global), QStringList{"VALID"});
    exec("ALTER TABLE CARTS ADD PARTITION");
    EXPECT_EQ(rows(global), QStringList{"UNUSABLE"});
    QStringList added = rows(layout);
    // Stops the test before added[3] is read if the fourth partition was not made.
    ASSERT_EQ(added.size(), 4);
    EXPECT_EQ(added.mid(0, 3), (QStringList{"C1|1|USERS", "C2|2|USERS", "C3|3|TEA_ARCHIVE"}));
    EXPECT_TRUE(added[3].startsWith("SYS_P")) << added[3].toStdString();
    EXPECT_EQ(rows(local).size(), 4);
    // Rebuilt so that the UNUSABLE expected further down can come only from the second COALESCE,
    // not from the ADD before.
    exec("ALTER INDEX CARTS_PK REBUILD");

    exec("ALTER TABLE CARTS COALESCE PARTITION UPDATE INDEXES");
    exec("ALTER TABLE CARTS COALESCE PARTITION");
    // Each COALESCE removes the partition at the end, so four become three and then two. The
    // unnamed one goes first, then C3.
    EXPECT_EQ(rows(layout), (QStringList{"C1|1|USERS", "C2|2|USERS"}));
    EXPECT_EQ(rows(local), (QStringList{"C1", "C2"}));
    EXPECT_EQ(rows(global), QStringList{"UNUSABLE"});
    // Unlike DROP PARTITION, coalescing moves the rows of the removed partition into the remaining
    // ones, so the row is still there wherever it was hashed to.
    EXPECT_EQ(rows("SELECT ITEM FROM CARTS"), QStringList{"sencha"});
    expectCases({
        {"ALTER TABLE CARTS ADD PARTITION C1", {}, "ORA-14013"},
        {"ALTER TABLE SALES COALESCE PARTITION", {}, "ORA-14259: table is not partitioned by Hash method"},
    });
    // This leaves one partition, which is what makes the next COALESCE fail.
    exec("ALTER TABLE CARTS COALESCE PARTITION");
    EXPECT_EQ(error("ALTER TABLE CARTS COALESCE PARTITION"),
              "ORA-14083: cannot drop the only partition of a partitioned table");
}

// MOVE SUBPARTITION changes one subpartition's tablespace; its local index subpartition and
// the global indexes need rebuilding, as after MOVE PARTITION.
TEST_F(Partitions, MoveSubpartition)
{
    // Both subpartitions are named, so the statements and checks below can address them directly,
    // and both start out in USERS.
    exec(
        "CREATE TABLE ORDERS (ID NUMBER CONSTRAINT ORDERS_PK PRIMARY KEY, SOLD DATE, SHOP NUMBER) "
        "PARTITION BY RANGE (SOLD) SUBPARTITION BY HASH (SHOP) SUBPARTITIONS 2 ("
        "PARTITION O2025 VALUES LESS THAN (DATE '2026-01-01') (SUBPARTITION O2025_A, SUBPARTITION O2025_B))");
    exec("CREATE INDEX ORDERS_SHOP_IX ON ORDERS (SHOP) LOCAL");
    exec("ALTER TABLE ORDERS MOVE SUBPARTITION O2025_B TABLESPACE TEA_ARCHIVE");
    EXPECT_EQ(rows("SELECT SUBPARTITION_NAME, TABLESPACE_NAME FROM USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = "
                   "'ORDERS' ORDER BY SUBPARTITION_POSITION"),
              (QStringList{"O2025_A|USERS", "O2025_B|TEA_ARCHIVE"}));
    // Only the index subpartition matching the moved one needs a rebuild; O2025_A was not touched
    // and stays usable.
    EXPECT_EQ(rows("SELECT SUBPARTITION_NAME, STATUS FROM USER_IND_SUBPARTITIONS WHERE INDEX_NAME = "
                   "'ORDERS_SHOP_IX' ORDER BY SUBPARTITION_POSITION"),
              (QStringList{"O2025_A|USABLE", "O2025_B|UNUSABLE"}));
    // The MOVE had no UPDATE INDEXES clause, so the global key index is not maintained.
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'ORDERS_PK'"),
              QStringList{"UNUSABLE"});
    // The second case names a subpartition that exists, so that its error must come from the
    // unknown tablespace.
    expectCases({
        {"ALTER TABLE ORDERS MOVE SUBPARTITION NOPE TABLESPACE USERS",
         {},
         "ORA-14251: Specified subpartition does not exist"},
        {"ALTER TABLE ORDERS MOVE SUBPARTITION O2025_A TABLESPACE NOPE", {}, "ORA-00959"},
    });
}
