// Columns of object and collection types in relational tables and the storage tables of
// nested table columns, as ALL_TAB_COLUMNS, ALL_TABLES and ALL_NESTED_TABLES show them; what
// the sample database refuses of them.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

// Fixture that gives each test its own schema of four types and one table, TASTING, using them.
// Tests change it with exec, read the dictionary with rows, which yields one string per row with
// columns joined by '|' and NULL shown as <null>, and compare messages through error, which is
// empty on success. Types come before the table because its columns name them.
class Nested : public SampleFixture
{
protected:
    void SetUp() override
    {
        // gtest calls only this override, so without this call the base class's setup would be
        // skipped.
        SampleFixture::SetUp();
        exec("CREATE TYPE NUM_TAB AS TABLE OF NUMBER(8,2)");
        exec("CREATE TYPE FLAVOR_T AS OBJECT (AROMA VARCHAR2(40), STRENGTH NUMBER(4,2))");
        // This type is written with IS, a NOT NULL element and a closing semicolon, the others
        // with AS and none, so both spellings must parse.
        exec("CREATE TYPE FLAVOR_TAB IS TABLE OF FLAVOR_T NOT NULL;");
        exec("CREATE TYPE CODE_VA AS VARRAY(3) OF VARCHAR2(10)");
        // One column of each kind: plain, object, two nested tables and a varray. SCORES takes the
        // storage defaults while NOTES names a tablespace and RETURN AS LOCATOR, so the tests can
        // tell defaults from given values. NOTES also names its type with the owner.
        exec("CREATE TABLE TASTING (\n  ID NUMBER PRIMARY KEY,\n  FLAVOR FLAVOR_T,\n  SCORES NUM_TAB,\n"
             "  NOTES SCOTT.FLAVOR_TAB,\n  CODES CODE_VA\n)\nNESTED TABLE SCORES STORE AS TASTING_SCORES\n"
             "NESTED TABLE NOTES STORE AS TASTING_NOTES (TABLESPACE TEA_DATA) RETURN AS LOCATOR");
    }
};

} // namespace

TEST_F(Nested, TypedColumnsAndStorageTablesAreInTheDictionary)
{
    // The owner is NULL for a built-in type, which NVL turns into '-'. For NOTES the SCOTT prefix
    // ends up in the owner column, not in DATA_TYPE.
    EXPECT_EQ(
        rows("SELECT COLUMN_NAME, DATA_TYPE, NVL(DATA_TYPE_OWNER, '-'), COLUMN_ID FROM USER_TAB_COLUMNS "
             "WHERE TABLE_NAME = 'TASTING' ORDER BY COLUMN_ID"),
        (QStringList{"ID|NUMBER|-|1", "FLAVOR|FLAVOR_T|SCOTT|2", "SCORES|NUM_TAB|SCOTT|3",
                     "NOTES|FLAVOR_TAB|SCOTT|4", "CODES|CODE_VA|SCOTT|5"}));
    // CODES gives no row, as a varray has no storage table. RETURN_TYPE is LOCATOR where the
    // clause asked for it and VALUE otherwise.
    EXPECT_EQ(
        rows("SELECT TABLE_NAME, TABLE_TYPE_OWNER, TABLE_TYPE_NAME, PARENT_TABLE_NAME, PARENT_TABLE_COLUMN, "
             "STORAGE_SPEC, RETURN_TYPE FROM USER_NESTED_TABLES ORDER BY 1"),
        (QStringList{"TASTING_NOTES|SCOTT|FLAVOR_TAB|TASTING|NOTES|USER_SPECIFIED|LOCATOR",
                     "TASTING_SCORES|SCOTT|NUM_TAB|TASTING|SCORES|USER_SPECIFIED|VALUE"}));
    EXPECT_EQ(rows("SELECT OWNER, TABLE_NAME, PARENT_TABLE_NAME FROM ALL_NESTED_TABLES WHERE OWNER = 'SCOTT' "
                   "ORDER BY 2"),
              (QStringList{"SCOTT|TASTING_NOTES|TASTING", "SCOTT|TASTING_SCORES|TASTING"}));
    // TASTING_SCORES lands in USERS like its parent because its clause names no tablespace;
    // TASTING_NOTES keeps the TEA_DATA it was given.
    EXPECT_EQ(
        rows("SELECT TABLE_NAME, NESTED, TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME LIKE 'TASTING%' "
             "ORDER BY 1"),
        (QStringList{"TASTING|NO|USERS", "TASTING_NOTES|YES|TEA_DATA", "TASTING_SCORES|YES|USERS"}));
    // A storage table holds the collection's elements: COLUMN_VALUE, or the object's attributes.
    EXPECT_EQ(
        rows("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_PRECISION, DATA_SCALE FROM USER_TAB_COLUMNS "
             "WHERE TABLE_NAME IN ('TASTING_SCORES', 'TASTING_NOTES') ORDER BY 1, COLUMN_ID"),
        (QStringList{"TASTING_NOTES|AROMA|VARCHAR2|<null>|<null>", "TASTING_NOTES|STRENGTH|NUMBER|4|2",
                     "TASTING_SCORES|COLUMN_VALUE|NUMBER|8|2"}));
    // Rows without values of those columns are kept; a collection column is of a type the
    // data-access layer does not map, as on Oracle; an object column shows its value's text.
    exec("INSERT INTO TASTING (ID) VALUES (1)");
    // The INSERT named just ID, so both the collection and the object column must read as NULL.
    EXPECT_EQ(rows("SELECT ID FROM TASTING WHERE SCORES IS NULL AND FLAVOR IS NULL"), QStringList{"1"});
    // ID is selected too, so one column of an unmapped type is enough to fail the whole query,
    // even though the value in it is NULL.
    EXPECT_EQ(error("SELECT ID, SCORES FROM TASTING"), "扱うことのできないデータ型が含まれています");
    EXPECT_EQ(exec("UPDATE TASTING SET FLAVOR = FLAVOR_T('green', 2.5)"), 1);
    // The text is the constructor call with its arguments, so the type name is part of what a
    // reader of the column gets.
    EXPECT_EQ(rows("SELECT ID, FLAVOR FROM TASTING"), QStringList{"1|FLAVOR_T('green', 2.5)"});
    // No value of a collection type can be made.
    expectCases({
        {"INSERT INTO TASTING (ID, SCORES) VALUES (2, NUM_TAB(1, 2))",
         {},
         "ORA-03001: unimplemented feature (sample database: constructor of type NUM_TAB)"},
        {"SELECT NO_SUCH_T(1) FROM DUAL", {}, "ORA-00904: \"NO_SUCH_T\": invalid identifier"},
    });
}

TEST_F(Nested, StorageTablesGoWithTheirTable)
{
    // A storage table can't be dropped by itself. The refusal must leave it in place, or it would
    // be absent from the recycle bin check that follows.
    EXPECT_EQ(error("DROP TABLE TASTING_SCORES"), "ORA-22914: DROP of nested tables not supported");
    // Into the recycle bin together ...
    exec("DROP TABLE TASTING");
    // Index entries are filtered out, since the primary key brings an index that may go to the bin
    // with the table.
    EXPECT_EQ(rows("SELECT ORIGINAL_NAME, TYPE FROM USER_RECYCLEBIN WHERE TYPE <> 'INDEX' ORDER BY 1"),
              (QStringList{"TASTING|TABLE", "TASTING_NOTES|NESTED TABLE", "TASTING_SCORES|NESTED TABLE"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_NESTED_TABLES WHERE TABLE_NAME LIKE 'TASTING%'"),
              QStringList{"0"});
    // ... and out of the dictionary when purged.
    exec("PURGE RECYCLEBIN");
    // This counts tables of the whole schema, so zero holds only because TASTING and its two
    // storage tables were the only ones in it.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_TYPE = 'TABLE'"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_NESTED_TABLES"), QStringList{"0"});
    // The names are free again.
    EXPECT_EQ(
        error("CREATE TABLE TASTING (ID NUMBER, SCORES NUM_TAB) NESTED TABLE SCORES STORE AS TASTING_SCORES"),
        QString());
}

TEST_F(Nested, StorageClausesMustFitTheColumns)
{
    // The closing SELECT has to stay last: it finds no object named like T1%, which shows that the
    // refused statements left neither T1 nor a storage table such as T1_S behind. The case of two
    // columns sharing T1_S needs this most, as the first use of the name is valid.
    expectCases({
        {"CREATE TABLE T1 (ID NUMBER, SCORES NUM_TAB)",
         {},
         "ORA-22913: must specify table name for nested table column or attribute"},
        {"CREATE TABLE T1 (ID NUMBER, CODES CODE_VA) NESTED TABLE CODES STORE AS T1_CODES",
         {},
         "ORA-22912: specified column or attribute is not a nested table type"},
        {"CREATE TABLE T1 (ID NUMBER, SCORES NUM_TAB) NESTED TABLE NOPE STORE AS T1_S",
         {},
         "ORA-00904: \"NOPE\": invalid identifier"},
        {"CREATE TABLE T1 (ID NUMBER, A NUM_TAB, B NUM_TAB) NESTED TABLE A STORE AS T1_S NESTED TABLE B "
         "STORE AS "
         "T1_S",
         {},
         "ORA-00955: name is already used by an existing object"},
        {"CREATE TABLE T1 (ID NUMBER, SCORES NUM_TAB) NESTED TABLE SCORES STORE AS TASTING",
         {},
         "ORA-00955: name is already used by an existing object"},
        {"CREATE TABLE T1 (ID NUMBER, X NO_SUCH_T)", {}, "ORA-00902: invalid datatype"},
        {"SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'T1%'", {"0"}},
    });
}

TEST_F(Nested, TheNestedTablesViewFollowsTheServerVersion)
{
    // Each entry pairs a server version with a query. The view does not exist at 7.3.4, has five
    // columns at 8.0.6, and also shows STORAGE_SPEC and RETURN_TYPE at 9.2.
    const std::vector<std::pair<const char*, SqlCase>> cases = {
        {"7.3.4.0.0",
         {"SELECT TABLE_NAME FROM USER_NESTED_TABLES", {}, "ORA-00942: table or view does not exist"}},
        {"8.0.6.0.0",
         {"SELECT STORAGE_SPEC FROM USER_NESTED_TABLES",
          {},
          "ORA-00904: \"STORAGE_SPEC\": invalid identifier"}},
        {"8.0.6.0.0",
         {"SELECT * FROM USER_NESTED_TABLES WHERE TABLE_NAME = 'TASTING_SCORES'",
          {"TASTING_SCORES|SCOTT|NUM_TAB|TASTING|SCORES"}}},
        {"9.2.0.8.0",
         {"SELECT TABLE_NAME, STORAGE_SPEC, RETURN_TYPE FROM USER_NESTED_TABLES ORDER BY 1",
          {"TASTING_NOTES|USER_SPECIFIED|LOCATOR", "TASTING_SCORES|USER_SPECIFIED|VALUE"}}},
        {"19.0.0.0.0",
         {"SELECT TABLE_NAME, DATA_TYPE_OWNER FROM USER_TAB_COLUMNS WHERE COLUMN_NAME = 'SCORES'",
          {"TASTING|SCOTT"}}},
    };
    // The table is not created again between versions, so the same stored definition is read
    // through each version's views.
    for (const auto& [version, c] : cases) {
        SCOPED_TRACE(version);
        database->setVersion(QString::fromLatin1(version));
        expectCases({c});
    }
}
