// CREATE TYPE: object types (attributes, methods, NOT FINAL, subtypes), collections (nested
// table and VARRAY types), incomplete types and type bodies, as ALL_TYPES, ALL_OBJECTS,
// ALL_SOURCE and ALL_DEPENDENCIES show them; object tables of those types.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class Types : public SampleFixture
{
};

} // namespace

TEST_F(Types, EachFormOfCreateTypeBecomesItsDictionaryRow)
{
    exec("CREATE TYPE FLAVOR_T AS OBJECT (\n  AROMA VARCHAR2(40),\n  STRENGTH NUMBER(4,2),\n"
         "  MEMBER FUNCTION SCORE RETURN NUMBER,\n  STATIC PROCEDURE RESET(P_ALL IN BOOLEAN, P_X NUMBER)\n"
         ") NOT FINAL");
    exec("CREATE TYPE SPICY_T UNDER FLAVOR_T (HEAT NUMBER) NOT INSTANTIABLE NOT FINAL");
    exec("CREATE OR REPLACE TYPE NUM_TAB AS TABLE OF NUMBER;");
    exec("CREATE TYPE CODE_VA IS VARRAY(3) OF VARCHAR2(10)");
    exec("CREATE TYPE LATER_T");
    exec("CREATE TYPE BODY FLAVOR_T AS\n  MEMBER FUNCTION SCORE RETURN NUMBER IS\n  BEGIN\n    RETURN "
         "STRENGTH;\n"
         "  END;\n  STATIC PROCEDURE RESET(P_ALL IN BOOLEAN, P_X NUMBER) IS BEGIN NULL; END;\nEND;");
    EXPECT_EQ(rows("SELECT TYPE_NAME, TYPECODE, ATTRIBUTES, METHODS, INCOMPLETE, FINAL, INSTANTIABLE, "
                   "NVL(SUPERTYPE_NAME, '-') FROM USER_TYPES ORDER BY TYPE_NAME"),
              (QStringList{"CODE_VA|COLLECTION|0|0|NO|YES|YES|-", "FLAVOR_T|OBJECT|2|2|NO|NO|YES|-",
                           "LATER_T|OBJECT|0|0|YES|YES|YES|-", "NUM_TAB|COLLECTION|0|0|NO|YES|YES|-",
                           "SPICY_T|OBJECT|1|0|NO|NO|NO|FLAVOR_T"}));
    EXPECT_EQ(rows("SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'FLAVOR_T' "
                   "ORDER BY OBJECT_TYPE"),
              (QStringList{"FLAVOR_T|TYPE|VALID", "FLAVOR_T|TYPE BODY|VALID"}));
    EXPECT_EQ(rows("SELECT TEXT FROM USER_SOURCE WHERE NAME = 'NUM_TAB' ORDER BY LINE"),
              QStringList{"TYPE NUM_TAB AS TABLE OF NUMBER;"});
    EXPECT_EQ(rows("SELECT REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE NAME = 'FLAVOR_T' "
                   "AND TYPE = 'TYPE BODY' ORDER BY 1"),
              (QStringList{"FLAVOR_T|TYPE", "STANDARD|PACKAGE"}));

    // Completing a type, replacing one, dropping one.
    exec("CREATE OR REPLACE TYPE LATER_T AS OBJECT (ID NUMBER)");
    exec("CREATE OR REPLACE TYPE CODE_VA AS OBJECT (CODE VARCHAR2(10), LABEL VARCHAR2(20), KIND CHAR(1))");
    exec("DROP TYPE NUM_TAB");
    EXPECT_EQ(rows("SELECT TYPE_NAME, TYPECODE, ATTRIBUTES, INCOMPLETE FROM USER_TYPES WHERE TYPE_NAME IN "
                   "('LATER_T', 'CODE_VA', 'NUM_TAB') ORDER BY 1"),
              (QStringList{"CODE_VA|OBJECT|3|NO", "LATER_T|OBJECT|1|NO"}));
    expectCases({
        {"CREATE TYPE FLAVOR_T AS OBJECT (X NUMBER)",
         {},
         "ORA-00955: name is already used by an existing object"},
    });
}

TEST_F(Types, CreatingATypeInAnotherSchemaNeedsCreateAnyType)
{
    auto reader = connect(QStringLiteral("READER"));
    EXPECT_EQ(error(*reader, "CREATE TYPE SCOTT.READER_T AS OBJECT (ID NUMBER)"),
              "ORA-01031: insufficient privileges");
    exec(*reader, "CREATE TYPE READER_T AS OBJECT (ID NUMBER)");
    EXPECT_EQ(rows("SELECT OWNER, TYPE_NAME FROM ALL_TYPES WHERE TYPE_NAME = 'READER_T'"), QStringList{});
    EXPECT_EQ(rows(*reader, "SELECT OWNER, TYPE_NAME FROM ALL_TYPES WHERE TYPE_NAME = 'READER_T'"),
              QStringList{"READER|READER_T"});
}

TEST_F(Types, ObjectTablesHaveTheAttributesAsColumns)
{
    exec("CREATE TYPE NOTE_T AS OBJECT (NOTE_ID NUMBER(6), TASTE VARCHAR2(40), NOTED DATE, "
         "MEMBER FUNCTION SHORT RETURN VARCHAR2)");
    exec("CREATE TYPE NUM_TAB AS TABLE OF NUMBER");
    exec("CREATE TABLE NOTES OF NOTE_T (NOTE_ID PRIMARY KEY, TASTE NOT NULL) PCTFREE 20 TABLESPACE TEA_DATA");
    exec("CREATE TABLE SCOTT.MEMOS OF SCOTT.NOTE_T");
    EXPECT_EQ(rows("SELECT TABLE_NAME, TABLESPACE_NAME, PCT_FREE, TABLE_TYPE_OWNER, TABLE_TYPE FROM "
                   "USER_OBJECT_TABLES ORDER BY 1"),
              (QStringList{"MEMOS|USERS|10|SCOTT|NOTE_T", "NOTES|TEA_DATA|20|SCOTT|NOTE_T"}));
    // ALL_TABLES lists relational tables only, as on Oracle; ALL_OBJECTS has both.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME IN ('NOTES', 'MEMOS')"),
              QStringList{"0"});
    EXPECT_EQ(rows("SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = 'NOTES'"), QStringList{"TABLE"});
    EXPECT_EQ(
        rows("SELECT COLUMN_NAME, DATA_TYPE, DATA_PRECISION, DATA_LENGTH, NULLABLE FROM USER_TAB_COLUMNS "
             "WHERE TABLE_NAME = 'NOTES' ORDER BY COLUMN_ID"),
        (QStringList{"NOTE_ID|NUMBER|6|22|N", "TASTE|VARCHAR2|<null>|40|N", "NOTED|DATE|<null>|7|Y"}));
    EXPECT_EQ(rows("SELECT CONSTRAINT_TYPE FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'NOTES' ORDER BY 1"),
              (QStringList{"C", "P"}));
    exec("INSERT INTO NOTES (NOTE_ID, TASTE) VALUES (1, 'umami')");
    EXPECT_TRUE(error("INSERT INTO NOTES (NOTE_ID, TASTE) VALUES (1, 'again')").startsWith("ORA-00001"));
    // Dropped for good, the table leaves no row of its type behind for a later table.
    exec("DROP TABLE MEMOS PURGE");
    exec("CREATE TABLE MEMOS (ID NUMBER)");
    EXPECT_EQ(rows("SELECT TABLE_NAME FROM USER_OBJECT_TABLES"), QStringList{"NOTES"});
    EXPECT_EQ(rows("SELECT TABLE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'MEMOS'"), QStringList{"MEMOS"});
    expectCases({
        {"CREATE TABLE X OF NOPE_T", {}, "ORA-00902: invalid datatype"},
        {"CREATE TABLE X OF NUM_TAB", {}, "ORA-22913"},
        {"CREATE TABLE X OF NOTE_T (NOPE NOT NULL)", {}, "ORA-00904: \"NOPE\": invalid identifier"},
        {"CREATE TABLE NOTES OF NOTE_T", {}, "ORA-00955"},
    });
}

// A type a table is built on (a column of it, or an object table of it) is neither dropped nor
// replaced: ORA-02303, as for a type other types are built on, which CREATE OR REPLACE ... FORCE
// may replace. DROP TYPE ... FORCE drops it: its columns go as SET UNUSED takes them, an object
// table keeps its rows as a table of the attributes, the types built on it become invalid.
TEST_F(Types, ATypeATableUsesIsNeitherDroppedNorReplaced)
{
    exec("CREATE TYPE POINT_T AS OBJECT (X NUMBER, Y NUMBER)");
    exec("CREATE TYPE SHAPE_T AS OBJECT (CENTER POINT_T, R NUMBER)");
    exec("CREATE TYPE NOTE_T AS OBJECT (N VARCHAR2(10))");
    exec("CREATE TYPE CODES_T AS TABLE OF VARCHAR2(10)");
    exec("CREATE TYPE LONE_T AS OBJECT (A NUMBER)");
    exec("CREATE TABLE SPOTS (ID NUMBER, P POINT_T, Q POINT_T)");
    exec("INSERT INTO SPOTS (ID, P) VALUES (1, POINT_T(3, 4))");
    exec("CREATE TABLE NOTES OF NOTE_T");
    exec("INSERT INTO NOTES VALUES ('kept')");
    exec("CREATE TABLE CODED (ID NUMBER, C CODES_T) NESTED TABLE C STORE AS CODED_C");
    exec("COMMIT");
    const char* const dependents = "ORA-02303: cannot drop or replace a type with type or table dependents";
    const auto expectErrors = [&](const std::vector<std::pair<const char*, const char*>>& cases) {
        for (const auto& [sql, expected] : cases) {
            SCOPED_TRACE(sql);
            EXPECT_EQ(error(QString::fromUtf8(sql)), QString::fromUtf8(expected));
        }
    };
    expectErrors({
        {"DROP TYPE POINT_T", dependents},
        {"CREATE OR REPLACE TYPE POINT_T AS OBJECT (X NUMBER)", dependents},
        {"CREATE OR REPLACE TYPE POINT_T FORCE AS OBJECT (X NUMBER)", dependents},
        {"DROP TYPE NOTE_T", dependents},
        {"CREATE OR REPLACE TYPE NOTE_T AS OBJECT (N VARCHAR2(20))", dependents},
        {"DROP TYPE CODES_T", dependents},
        {"CREATE OR REPLACE TYPE CODES_T AS TABLE OF NUMBER", dependents},
        // Nothing is built on SHAPE_T or LONE_T.
        {"CREATE OR REPLACE TYPE SHAPE_T AS OBJECT (CENTER POINT_T, R NUMBER, S NUMBER)", ""},
        {"DROP TYPE LONE_T", ""},
    });
    EXPECT_EQ(rows("SELECT OBJECT_NAME, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE = 'TYPE' ORDER BY 1"),
              (QStringList{"CODES_T|VALID", "NOTE_T|VALID", "POINT_T|VALID", "SHAPE_T|VALID"}));
    EXPECT_EQ(rows("SELECT ID, P FROM SPOTS"), QStringList{"1|POINT_T(3, 4)"});
    EXPECT_EQ(rows("SELECT N FROM NOTES"), QStringList{"kept"});

    // A type only other types are built on: replaced with FORCE, dropped with FORCE.
    exec("CREATE TYPE CORNER_T AS OBJECT (X NUMBER)");
    exec("CREATE TYPE BOX_T AS OBJECT (LOW CORNER_T, HIGH CORNER_T)");
    expectErrors({
        {"DROP TYPE CORNER_T", dependents},
        {"CREATE OR REPLACE TYPE CORNER_T AS OBJECT (X NUMBER, Y NUMBER)", dependents},
        {"CREATE OR REPLACE TYPE CORNER_T FORCE AS OBJECT (X NUMBER, Y NUMBER)", ""},
        {"DROP TYPE CORNER_T FORCE", ""},
    });
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'BOX_T'"), QStringList{"INVALID"});

    // FORCE under tables.
    exec("DROP TYPE POINT_T FORCE");
    EXPECT_EQ(rows("SELECT * FROM SPOTS"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'SPOTS'"), QStringList{"ID"});
    EXPECT_EQ(error("SELECT P FROM SPOTS"), "ORA-00904: \"P\": invalid identifier");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'SHAPE_T' AND OBJECT_TYPE = 'TYPE'"),
              QStringList{"INVALID"});
    exec("DROP TYPE NOTE_T FORCE");
    EXPECT_EQ(rows("SELECT N FROM NOTES"), QStringList{"kept"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_OBJECT_TABLES"), QStringList{"0"});
    // A table whose only column is of the type cannot lose it: the type stays.
    exec("CREATE TYPE ONLY_T AS OBJECT (A NUMBER)");
    exec("CREATE TABLE ONLY_ONE (O ONLY_T)");
    EXPECT_EQ(error("DROP TYPE ONLY_T FORCE"), "ORA-12983: cannot drop all columns in a table");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TYPES WHERE TYPE_NAME = 'ONLY_T'"), QStringList{"1"});
}
