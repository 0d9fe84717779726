// Object and collection types in PL/SQL and SQL on the sample database: member and static
// methods of a type body, SELF, the attribute constructor and the body's own constructors,
// atomically null objects; object values in SQL (constructors, object columns, attributes and
// member functions through a table's alias); TABLE() over collection values; the seed's
// pipelined function and its unit left with compile errors.

#include "sampletestenv.h"
#include "support/testenv.h"

using dbtest::SampleFixture;

namespace {

// Blocks that tell what they found through SAY.
class SayingFixture : public SampleFixture
{
protected:
    // The base SetUp runs first because both statements go through exec on the database it
    // prepares. Fixtures that derive from this one call this SetUp first for the same reason.
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE SAID (N NUMBER, TEXT VARCHAR2(400))");
        // N is the number of rows already there plus one, so the first call writes 1 and the
        // second 2. COUNT(*) without GROUP BY gives one row even for an empty SAID, so the first
        // call inserts too. SAID has no column P, so P in the SELECT stays the parameter; a column
        // of that name would win over it.
        exec("CREATE PROCEDURE SAY(P VARCHAR2) IS\nBEGIN\n  INSERT INTO SAID SELECT COUNT(*) + 1, P FROM "
             "SAID;\nEND;");
    }

    // Runs a block and gives what it said through SAY, one line each, or its error.
    QString said(const char* block)
    {
        // SAY counts on from the rows it finds, so lines left by the previous block would show up
        // before this block's own.
        exec("DELETE FROM SAID");
        // A failing block gives its error text alone: lines it said before the failure are not
        // reported. The case tables can therefore hold either outcome in the same expected string.
        const QString failure = error(QString::fromUtf8(block));
        if (!failure.isEmpty())
            return failure;
        // SQL promises no row order without ORDER BY; N restores the order of the calls.
        return rows("SELECT TEXT FROM SAID ORDER BY N").join(QLatin1Char('\n'));
    }

    struct BlockCase
    {
        const char* block;
        const char* expected; // the lines said, or the error text
    };
    // EXPECT_EQ lets the remaining cases run after a mismatch, and the block's text is printed to
    // tell which one failed. The loop issues no ROLLBACK: said() empties SAID only, so a case that
    // changes a package variable or another table must not be one that later cases depend on.
    void expectBlocks(const std::vector<BlockCase>& cases)
    {
        for (const BlockCase& c : cases)
            EXPECT_EQ(said(c.block), QString::fromUtf8(c.expected)) << c.block;
    }
};

// One object type with each kind of method the tests need: a constructor of its own, member
// functions and procedures, and a static function. The tests create their objects inside the
// blocks, so the fixture stores no rows.
class ObjectMethods : public SayingFixture
{
protected:
    void SetUp() override
    {
        SayingFixture::SetUp();
        // The declared constructor takes one argument and stands beside the attribute constructor,
        // which takes both attributes: ACCOUNT_T('bob') picks the first, ACCOUNT_T('ann', 100) the
        // second. The default of P_RATE is what lets SUMMARY call WITH_BONUS without arguments: a
        // balance of 100 gives 100 * 1.1 = 110. The specification has to exist before its body.
        exec("CREATE TYPE ACCOUNT_T AS OBJECT (\n"
             "  OWNER_NAME VARCHAR2(20),\n"
             "  BALANCE NUMBER,\n"
             "  CONSTRUCTOR FUNCTION ACCOUNT_T(P_OWNER VARCHAR2) RETURN SELF AS RESULT,\n"
             "  MEMBER FUNCTION SUMMARY RETURN VARCHAR2,\n"
             "  MEMBER FUNCTION WITH_BONUS(P_RATE NUMBER DEFAULT 0.1) RETURN NUMBER,\n"
             "  MEMBER PROCEDURE DEPOSIT(P_AMOUNT NUMBER),\n"
             "  MEMBER PROCEDURE DEPOSIT_TWICE(P_AMOUNT NUMBER),\n"
             "  STATIC FUNCTION OPENED(P_OWNER VARCHAR2, P_AMOUNT NUMBER) RETURN ACCOUNT_T\n"
             ")");
        exec("CREATE TYPE BODY ACCOUNT_T AS\n"
             "  CONSTRUCTOR FUNCTION ACCOUNT_T(P_OWNER VARCHAR2) RETURN SELF AS RESULT IS\n"
             "  BEGIN\n"
             "    SELF.OWNER_NAME := P_OWNER;\n"
             "    BALANCE := 0;\n"
             "    RETURN;\n"
             "  END;\n"
             "  MEMBER FUNCTION SUMMARY RETURN VARCHAR2 IS\n"
             "  BEGIN\n"
             "    RETURN OWNER_NAME || ':' || SELF.BALANCE || '/' || WITH_BONUS();\n"
             "  END;\n"
             "  MEMBER FUNCTION WITH_BONUS(P_RATE NUMBER DEFAULT 0.1) RETURN NUMBER IS\n"
             "  BEGIN\n"
             "    RETURN BALANCE * (1 + P_RATE);\n"
             "  END;\n"
             "  MEMBER PROCEDURE DEPOSIT(P_AMOUNT NUMBER) IS\n"
             "  BEGIN\n"
             "    IF P_AMOUNT <= 0 THEN\n"
             "      RAISE_APPLICATION_ERROR(-20001, 'amount must be positive');\n"
             "    END IF;\n"
             "    BALANCE := BALANCE + P_AMOUNT;\n"
             "  END;\n"
             "  MEMBER PROCEDURE DEPOSIT_TWICE(P_AMOUNT NUMBER) IS\n"
             "  BEGIN\n"
             "    DEPOSIT(P_AMOUNT);\n"
             "    SELF.DEPOSIT(P_AMOUNT);\n"
             "  END;\n"
             "  STATIC FUNCTION OPENED(P_OWNER VARCHAR2, P_AMOUNT NUMBER) RETURN ACCOUNT_T IS\n"
             "    A ACCOUNT_T := ACCOUNT_T(P_OWNER);\n"
             "  BEGIN\n"
             "    A.DEPOSIT(P_AMOUNT);\n"
             "    RETURN A;\n"
             "  END;\n"
             "END;");
    }
};

// The types of the object values in SQL, tables with object columns, a function returning
// an object.
QStringList PointTypeStatements()
{
    // The order is part of the result: T_POINT comes before its body, before T_SPOT, which has an
    // attribute of that type, and before the tables and the function that use them. DIST is the
    // sum of the absolute coordinates, not the straight-line distance, so T_POINT(3, 4) gives 7
    // and T_POINT(6, 8) gives 14. MOVED returns a new object and leaves its own unchanged.
    return {
        QStringLiteral(
            "CREATE TYPE T_POINT AS OBJECT (\n  X NUMBER,\n  Y NUMBER,\n  MEMBER FUNCTION DIST RETURN "
            "NUMBER,\n  MEMBER FUNCTION MOVED(DX NUMBER, DY NUMBER) RETURN T_POINT,\n"
            "  MEMBER FUNCTION LABEL(P_PREFIX VARCHAR2) RETURN VARCHAR2\n)"),
        QStringLiteral(
            "CREATE TYPE BODY T_POINT AS\n"
            "  MEMBER FUNCTION DIST RETURN NUMBER IS\n  BEGIN\n    RETURN ABS(X) + ABS(Y);\n  END;\n"
            "  MEMBER FUNCTION MOVED(DX NUMBER, DY NUMBER) RETURN T_POINT IS\n  BEGIN\n"
            "    RETURN T_POINT(X + DX, SELF.Y + DY);\n  END;\n"
            "  MEMBER FUNCTION LABEL(P_PREFIX VARCHAR2) RETURN VARCHAR2 IS\n  BEGIN\n"
            "    RETURN P_PREFIX || '(' || X || ',' || Y || ')';\n  END;\nEND;"),
        QStringLiteral("CREATE TYPE T_SPOT AS OBJECT (NAME VARCHAR2(20), AT T_POINT, SEEN DATE)"),
        QStringLiteral("CREATE TABLE SHAPES (ID NUMBER, P T_POINT)"),
        QStringLiteral("CREATE TABLE SPOTS (ID NUMBER, S T_SPOT)"),
        QStringLiteral("CREATE FUNCTION ORIGIN RETURN T_POINT IS\nBEGIN\n  RETURN T_POINT(0, 0);\nEND;"),
    };
}

// Starts each test with the point types and with SHAPES and SPOTS empty; the tests insert the rows
// they need. It derives from SampleFixture directly because its results come from queries and from
// :R, not from SAY.
class ObjectValues : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        for (const QString& sql : PointTypeStatements())
            exec(sql);
    }
};

// Gives the collection tests a small table to join with and collection types that SQL itself
// knows, since a constructor such as NUM_LIST(1, 2) in a plain SELECT needs a type of the schema.
class CollectionRows : public SayingFixture
{
protected:
    void SetUp() override
    {
        SayingFixture::SetUp();
        // The order by name (cup, pot, tea) differs from the order by ID (tea, cup, pot), so an
        // expected list shows which order a query really followed.
        exec("CREATE TABLE ITEM (ID NUMBER PRIMARY KEY, NAME VARCHAR2(20))");
        exec("INSERT INTO ITEM VALUES (1, 'tea')");
        exec("INSERT INTO ITEM VALUES (2, 'cup')");
        exec("INSERT INTO ITEM VALUES (3, 'pot')");
        exec("CREATE TYPE NUM_LIST AS TABLE OF NUMBER");
        exec("CREATE TYPE CODE_VA AS VARRAY(3) OF VARCHAR2(10)");
        // The element type has to be there before ITEM_ROWS, the table type built on it. Its
        // attributes become the columns ID, LABEL and SEEN when TABLE() reads such a collection.
        exec("CREATE TYPE ITEM_ROW AS OBJECT (ID NUMBER, LABEL VARCHAR2(30), SEEN DATE)");
        exec("CREATE TYPE ITEM_ROWS AS TABLE OF ITEM_ROW");
    }
};

} // namespace

TEST_F(ObjectMethods, MembersStaticsAndConstructorsRunWithSelf)
{
    // A type and its body are two entries in the dictionary, each with its own status. A unit with
    // compile errors is stored as INVALID, so this check tells a broken ACCOUNT_T apart from a
    // failure in the blocks below.
    EXPECT_EQ(rows("SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'ACCOUNT_T' ORDER BY 1"),
              (QStringList{"TYPE|VALID", "TYPE BODY|VALID"}));
    // The package needs no body, as it only holds a variable with a starting value. MAIN starts at
    // 1, so deposits of 5 and 6 leave 12, and SUMMARY adds the bonus figure 12 * 1.1 = 13.2.
    exec("CREATE PACKAGE BANK AS\n  MAIN ACCOUNT_T := ACCOUNT_T('bank', 1);\nEND;");
    // Balances add up step by step: 'cy' starts at 0, gets 30, then 5 twice, which makes 40. 'eve'
    // goes from 7 to 10 inside the collection, so the change must reach the stored element and not
    // a copy of it. For 'ann' the rates 0.5 and 0.2 replace the default and give 150 and 120.
    expectBlocks({
        // The attribute constructor and a member function.
        {"DECLARE a ACCOUNT_T := ACCOUNT_T('ann', 100);\nBEGIN\n  SAY(a.SUMMARY());\n  SAY(a.SUMMARY);\n"
         "  SAY(a.WITH_BONUS(0.5));\n  SAY(a.WITH_BONUS(P_RATE => 0.2));\nEND;",
         "ann:100/110\nann:100/110\n150\n120"},
        // The body's constructor, chosen by its arguments.
        {"DECLARE a ACCOUNT_T := ACCOUNT_T('bob');\nBEGIN\n  SAY(a.OWNER_NAME || '=' || a.BALANCE);\nEND;",
         "bob=0"},
        // A member procedure changes its object (SELF is IN OUT), also through a call by name
        // alone and through SELF inside the body.
        {"DECLARE a ACCOUNT_T := ACCOUNT_T('cy');\nBEGIN\n  a.DEPOSIT(30);\n  a.DEPOSIT_TWICE(5);\n"
         "  SAY(a.BALANCE);\nEND;",
         "40"},
        // An object inside a record and inside a collection.
        {"DECLARE\n  TYPE PAIR IS RECORD (ID NUMBER, ACC ACCOUNT_T);\n  p PAIR;\n"
         "  TYPE LIST IS TABLE OF ACCOUNT_T INDEX BY PLS_INTEGER;\n  l LIST;\nBEGIN\n"
         "  p.ACC := ACCOUNT_T('dee', 1);\n  p.ACC.DEPOSIT(2);\n  l(1) := ACCOUNT_T('eve', 7);\n"
         "  l(1).DEPOSIT(3);\n  SAY(p.ACC.BALANCE || ' ' || l(1).SUMMARY());\nEND;",
         "3 eve:10/11"},
        // A static function; the object it returns takes a method call at once.
        {"BEGIN\n  SAY(ACCOUNT_T.OPENED('fay', 12).SUMMARY());\nEND;", "fay:12/13.2"},
        // An object a package holds.
        {"BEGIN\n  BANK.MAIN.DEPOSIT(5);\n  BANK.MAIN.DEPOSIT(6);\n  SAY(BANK.MAIN.SUMMARY());\nEND;",
         "bank:12/13.2"},
        // A copy is a value of its own.
        {"DECLARE a ACCOUNT_T := ACCOUNT_T('gus', 1); b ACCOUNT_T;\nBEGIN\n  b := a;\n  b.DEPOSIT(9);\n"
         "  SAY(a.BALANCE || ' ' || b.BALANCE);\nEND;",
         "1 10"},
        // A method's error leaves with its stack.
        {"DECLARE a ACCOUNT_T := ACCOUNT_T('hal');\nBEGIN\n  a.DEPOSIT(-1);\nEND;",
         "ORA-20001: amount must be positive\nORA-06512: at \"SCOTT.ACCOUNT_T\", line 19\n"
         "ORA-06512: at line 3"},
    });
}

TEST_F(ObjectMethods, NullObjectsAndWrongCallsFailAsOracleDoes)
{
    // Two kinds of failure differ in form. Run-time errors end with ORA-06512 and the line, as for
    // a method or an attribute assignment on a null object; reading an attribute of that object
    // gives NULL and no error. Compile errors start with ORA-06550 and a position, so the spacing
    // inside the blocks counts: in "  SAY(a.NO_SUCH())" the component begins at column 9 and the
    // statement at column 3.
    expectBlocks({
        // A declared object without a value is atomically null.
        {"DECLARE a ACCOUNT_T;\nBEGIN\n  IF a IS NULL THEN SAY('null'); END IF;\n"
         "  SAY(NVL(TO_CHAR(a.BALANCE), 'no balance'));\nEND;",
         "null\nno balance"},
        {"DECLARE a ACCOUNT_T;\nBEGIN\n  SAY(a.SUMMARY());\nEND;",
         "ORA-30625: method dispatch on NULL SELF argument is disallowed\nORA-06512: at line 3"},
        {"DECLARE a ACCOUNT_T;\nBEGIN\n  a.DEPOSIT(1);\nEND;",
         "ORA-30625: method dispatch on NULL SELF argument is disallowed\nORA-06512: at line 3"},
        {"DECLARE a ACCOUNT_T;\nBEGIN\n  a.BALANCE := 1;\nEND;",
         "ORA-06530: Reference to uninitialized composite\nORA-06512: at line 3"},
        {"DECLARE a ACCOUNT_T := ACCOUNT_T('ivy', 1);\nBEGIN\n  SAY(a.NO_SUCH());\nEND;",
         "ORA-06550: line 3, column 9:\nPLS-00302: component 'NO_SUCH' must be declared\n"
         "ORA-06550: line 3, column 3:\nPL/SQL: Statement ignored"},
        {"BEGIN\n  SAY(ACCOUNT_T('jo', 1, 2).BALANCE);\nEND;",
         "ORA-06550: line 2, column 7:\nPLS-00306: wrong number or types of arguments in call to "
         "'ACCOUNT_T'\nORA-06550: line 2, column 3:\nPL/SQL: Statement ignored"},
        // A constant object takes no member procedure.
        {"DECLARE a CONSTANT ACCOUNT_T := ACCOUNT_T('lu', 1);\nBEGIN\n  a.DEPOSIT(1);\nEND;",
         "ORA-06550: line 3, column 3:\nPLS-00363: expression 'a.DEPOSIT(1)' cannot be used as an assignment "
         "target\nORA-06550: line 3, column 3:\nPL/SQL: Statement ignored"},
    });
}

TEST_F(CollectionRows, TableReadsConstructedCollectionsInSql)
{
    // Each case holds the query, its rows with columns joined by a bar and NULL shown as <null>,
    // and optionally the error text instead of rows. The first query has no ORDER BY and expects
    // 3, 1, 2, the order of the constructor's arguments. In the join the value 9 matches no ITEM
    // row and drops out, leaving cup and pot.
    expectCases({
        {"SELECT COLUMN_VALUE FROM TABLE(NUM_LIST(3, 1, 2))", {"3", "1", "2"}},
        {"SELECT SUM(COLUMN_VALUE), COUNT(*) FROM TABLE(NUM_LIST(1, 2, 3)) WHERE COLUMN_VALUE > 1", {"5|2"}},
        {"SELECT COUNT(*) FROM TABLE(NUM_LIST())", {"0"}},
        {"SELECT i.NAME FROM ITEM i JOIN TABLE(NUM_LIST(2, 3, 9)) n ON n.COLUMN_VALUE = i.ID ORDER BY 1",
         {"cup", "pot"}},
        {"SELECT c.COLUMN_VALUE FROM TABLE(CODE_VA('x', NULL, 'z')) c", {"x", "<null>", "z"}},
        {"SELECT t.ID, t.LABEL, TO_CHAR(t.SEEN, 'YYYY-MM-DD') FROM TABLE(ITEM_ROWS(ITEM_ROW(1, 'a', "
         "DATE '2026-01-02'), ITEM_ROW(2, 'b', NULL))) t ORDER BY t.ID DESC",
         {"2|b|<null>", "1|a|2026-01-02"}},
        {"SELECT * FROM TABLE(CAST(1 AS NUMBER))",
         {},
         "ORA-22905: cannot access rows from a non-nested table item"},
    });
}

TEST_F(CollectionRows, TableReadsPlsqlCollectionVariables)
{
    // In the first block the list sums to 60; EXTEND adds a fourth element set to 5, and DELETE(2)
    // leaves a gap, so TABLE() must skip it: 10 + 30 + 5 = 45. Of those values 10 and 30 equal ID
    // * 10 for tea and pot, and 5 matches nothing. In the second block COUNT(*) sees both elements
    // while COUNT(ID) passes over the NULL one, hence 2/1.
    expectBlocks({
        {"DECLARE\n  l NUM_LIST := NUM_LIST(10, 20, 30);\n  n NUMBER;\nBEGIN\n"
         "  SELECT SUM(COLUMN_VALUE) INTO n FROM TABLE(l);\n  SAY(n);\n"
         "  l.EXTEND;\n  l(4) := 5;\n  l.DELETE(2);\n  SELECT SUM(COLUMN_VALUE) INTO n FROM TABLE(l);\n  "
         "SAY(n);\n"
         "  FOR r IN (SELECT i.NAME FROM ITEM i, TABLE(l) t WHERE t.COLUMN_VALUE = i.ID * 10 ORDER BY 1) "
         "LOOP\n"
         "    SAY(r.NAME);\n  END LOOP;\nEND;",
         "60\n45\npot\ntea"},
        // Object elements give their attributes; a NULL element a row of NULLs.
        {"DECLARE\n  r ITEM_ROWS := ITEM_ROWS(ITEM_ROW(2, 'two', DATE '2026-03-04'), NULL);\n  n NUMBER;\n"
         "  s VARCHAR2(100);\nBEGIN\n  SELECT COUNT(*) || '/' || COUNT(ID) INTO s FROM TABLE(r);\n  SAY(s);\n"
         "  SELECT i.NAME || ' ' || t.LABEL || ' ' || TO_CHAR(t.SEEN, 'MM/DD') INTO s\n"
         "    FROM TABLE(r) t JOIN ITEM i ON i.ID = t.ID;\n  SAY(s);\nEND;",
         "2/1\ncup two 03/04"},
        // An atomically null collection has no rows.
        {"DECLARE\n  l NUM_LIST;\n  n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM TABLE(l);\n  "
         "SAY(n);\nEND;",
         "0"},
    });
}

TEST_F(CollectionRows, TableReadsCollectionsOfTypesDeclaredInPlsql)
{
    // The name SHAPES is free for a package here because this fixture does not create the table of
    // that name; in one schema a table and a package cannot share a name.
    exec("CREATE PACKAGE SHAPES AS\n  TYPE IDS IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n"
         "  TYPE PAIR IS RECORD (ID NUMBER, LABEL VARCHAR2(10));\n"
         "  TYPE PAIRS IS TABLE OF PAIR INDEX BY PLS_INTEGER;\nEND;");
    // The associative array is filled at key 9 first and key 2 second, yet key 2 with value 3
    // comes out first, so the loop says pot before tea. That query has no ORDER BY, so the
    // expected lines also rest on the join keeping the collection's order. In the records case
    // both targets are the same variable, and the label, assigned last, is what remains.
    expectBlocks({
        // A block's own nested table of numbers.
        {"DECLARE\n  TYPE NL IS TABLE OF NUMBER;\n  v NL := NL(1, 2, 3);\n  n NUMBER;\nBEGIN\n"
         "  SELECT SUM(COLUMN_VALUE) INTO n FROM TABLE(v);\n  SAY(n);\n"
         "  SELECT COUNT(*) INTO n FROM TABLE(v) WHERE COLUMN_VALUE > 1;\n  SAY(n);\nEND;",
         "6\n2"},
        // A package's associative array in a cursor FOR loop joined with a table, in key order.
        {"DECLARE\n  v SHAPES.IDS;\nBEGIN\n  v(9) := 1;\n  v(2) := 3;\n"
         "  FOR r IN (SELECT i.NAME FROM ITEM i JOIN TABLE(v) t ON t.COLUMN_VALUE = i.ID) LOOP\n"
         "    SAY(r.NAME);\n  END LOOP;\nEND;",
         "pot\ntea"},
        // Records give their fields as columns.
        {"DECLARE\n  v SHAPES.PAIRS;\n  s VARCHAR2(100);\nBEGIN\n  v(1).ID := 2;\n  v(1).LABEL := 'b';\n"
         "  v(2).ID := 1;\n  v(2).LABEL := 'a';\n"
         "  SELECT LISTAGG(t.LABEL || '=' || i.NAME, ',') WITHIN GROUP (ORDER BY t.LABEL) INTO s\n"
         "    FROM TABLE(v) t JOIN ITEM i ON i.ID = t.ID;\n  SAY(s);\n"
         "  SELECT * INTO s, s FROM TABLE(v) WHERE ID = 1;\n  SAY(s);\nEND;",
         "a=tea,b=cup\na"},
        // An empty collection has no rows; a collection outside TABLE() is no SQL value.
        {"DECLARE\n  TYPE NL IS TABLE OF NUMBER;\n  v NL := NL();\n  n NUMBER;\nBEGIN\n"
         "  SELECT COUNT(*) INTO n FROM TABLE(v);\n  SAY(n);\nEND;",
         "0"},
        {"DECLARE\n  TYPE NL IS TABLE OF NUMBER;\n  v NL := NL(1);\n  n NUMBER;\nBEGIN\n"
         "  SELECT COUNT(*) INTO n FROM ITEM WHERE ID = v;\nEND;",
         "ORA-06550: line 6, column 47:\nPLS-00382: expression is of wrong type\nORA-06550: line 6, column "
         "3:\n"
         "PL/SQL: Statement ignored"},
    });
}

namespace {

// Creates nothing itself: the tests read objects that are already in the database, through the two
// connections owner and reader of the base fixture.
class SeedUnits : public dbtest::SeedUsersFixture
{
};

} // namespace

TEST_F(SeedUnits, PipelinedFunctionAndInvalidProcedureAreThere)
{
    // The broken procedure must exist and be listed with its errors, yet calling it must fail at
    // compile time with PLS-00905. The message carries the schema name TEASHOP although the call
    // does not.
    expectCases(
        *owner,
        {
            {"SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME IN "
             "('TEA_TOP_PRODUCTS', 'TEA_BROKEN_PROC') ORDER BY 1",
             {"TEA_BROKEN_PROC|PROCEDURE|INVALID", "TEA_TOP_PRODUCTS|FUNCTION|VALID"}},
            {"SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'TEA_BROKEN_PROC' ORDER BY "
             "SEQUENCE",
             {"5|3|PLS-00201: identifier 'V_TOTAL' must be declared", "5|3|PL/SQL: Statement ignored"}},
            {"SELECT PIPELINED FROM USER_PROCEDURES WHERE OBJECT_NAME = 'TEA_TOP_PRODUCTS'", {"YES"}},
            {"SELECT COUNT(*) FROM TABLE(TEA_TOP_PRODUCTS(3))", {"3"}},
            {"BEGIN TEA_BROKEN_PROC(1); END;",
             {},
             "ORA-06550: line 1, column 7:\nPLS-00905: object TEASHOP.TEA_BROKEN_PROC is invalid"},
        });
    // The function's rows are the best sellers, in order.
    const QStringList best =
        rows(*owner, "SELECT PRODUCT_ID FROM (SELECT PRODUCT_ID, SUM(QUANTITY) AS SOLD FROM "
                     "TEA_ORDER_LINE GROUP BY PRODUCT_ID ORDER BY SOLD DESC, PRODUCT_ID) "
                     "WHERE ROWNUM <= 3");
    // Two empty lists would compare equal below, so the test stops here unless three products were
    // found. ROWNUM is applied outside the sorted subquery, which makes it cut the ranking and not
    // the unsorted rows, and PRODUCT_ID settles ties so that the list has one possible order.
    ASSERT_EQ(best.size(), 3);
    // There is no ORDER BY here on purpose of the comparison: the rows must arrive in the ranking
    // order from the function itself.
    EXPECT_EQ(rows(*owner, "SELECT COLUMN_VALUE FROM TABLE(TEA_TOP_PRODUCTS(3))"), best);
    // ALL_OBJECTS lists only what the connected user may reach, so a count of 0 on the reader's
    // connection means the function is hidden from that user. COUNT(*) still returns a row, hence
    // "0" and not an empty list.
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM ALL_OBJECTS WHERE OBJECT_NAME = 'TEA_TOP_PRODUCTS'"),
              QStringList{"0"});
}

TEST_F(ObjectValues, ConstructedStoredAndReadThroughAliases)
{
    expectCases({
        {"SELECT T_POINT(3, 4) FROM DUAL", {"T_POINT(3, 4)"}},
        {"SELECT T_POINT(-1.5, NULL), T_POINT(3, -4).DIST() FROM DUAL", {"T_POINT(-1.5, NULL)|7"}},
    });
    exec("INSERT INTO SHAPES VALUES (1, T_POINT(3, 4))");
    exec("INSERT INTO SHAPES VALUES (2, T_POINT(6, 8))");
    // Leaving P out stores a NULL object, not a point with NULL coordinates; the queries below
    // tell the two apart by showing <null> and not T_POINT(NULL, NULL).
    exec("INSERT INTO SHAPES (ID) VALUES (3)");
    // Reads and writes the same table in one statement. Row 1 holds (3, 4), so row 4 becomes (3,
    // 5) with a DIST of 8, which puts it just above the limit of 7.5 used below while row 1, with
    // 7, stays under it.
    exec("INSERT INTO SHAPES SELECT 4, s.P.MOVED(0, 1) FROM SHAPES s WHERE s.ID = 1");
    expectCases({
        {"SELECT s.ID, s.P FROM SHAPES s ORDER BY 1",
         {"1|T_POINT(3, 4)", "2|T_POINT(6, 8)", "3|<null>", "4|T_POINT(3, 5)"}},
        // Attributes and member functions; a NULL object gives NULL for both.
        {"SELECT s.P.X, s.P.DIST(), s.P.LABEL('p') FROM SHAPES s WHERE s.ID < 4 ORDER BY s.ID",
         {"3|7|p(3,4)", "6|14|p(6,8)", "<null>|<null>|<null>"}},
        // In WHERE and ORDER BY.
        {"SELECT s.ID FROM SHAPES s WHERE s.P.DIST() > 7.5 AND s.P.Y >= 5 ORDER BY s.P.DIST() DESC",
         {"2", "4"}},
        {"SELECT s.ID FROM SHAPES s ORDER BY s.P.Y DESC NULLS LAST", {"2", "4", "1", "3"}},
        // A member function returning an object, and calls on what it returns.
        {"SELECT s.P.MOVED(3, 4), s.P.MOVED(3, 4).DIST() FROM SHAPES s WHERE s.ID = 2",
         {"T_POINT(9, 12)|21"}},
        // A stored function returning an object.
        {"SELECT ORIGIN(), ORIGIN().DIST() FROM DUAL", {"T_POINT(0, 0)|0"}},
    });
    // exec returns the number of rows changed. The assignment replaces a NULL object as a whole,
    // and the next query confirms it with a DIST of 0 + 2 = 2.
    EXPECT_EQ(exec("UPDATE SHAPES s SET s.P = T_POINT(0, 2) WHERE s.ID = 3"), 1);
    // Objects inside objects, texts with quotes and dates.
    exec("INSERT INTO SPOTS VALUES (1, T_SPOT('it''s', T_POINT(3, 4), DATE '2026-03-04'))");
    // The spot itself is not null, only its nested point and date are. NAME must therefore still
    // read as 'none', while going further through AT gives NULL for both the attribute and the
    // method.
    exec("INSERT INTO SPOTS VALUES (2, T_SPOT('none', NULL, NULL))");
    expectCases({
        {"SELECT s.P.DIST() FROM SHAPES s WHERE s.ID = 3", {"2"}},
        {"SELECT sp.S FROM SPOTS sp ORDER BY sp.ID",
         {"T_SPOT('it''s', T_POINT(3, 4), '2026-03-04 00:00:00')", "T_SPOT('none', NULL, NULL)"}},
        {"SELECT sp.S.NAME, sp.S.AT.Y, sp.S.AT.DIST(), TO_CHAR(sp.S.SEEN + 1, 'YYYY/MM/DD') FROM SPOTS sp "
         "ORDER BY sp.ID",
         {"it's|4|7|2026/03/05", "none|<null>|<null>|<null>"}},
    });
    // A table made from a query and a view keep the column's object type.
    exec("CREATE TABLE SHAPES_COPY AS SELECT * FROM SHAPES");
    // The view names the columns through the alias s, and its own P must again allow attributes
    // and methods: for row 2, holding (6, 8), MOVED(1, 1) gives (7, 9).
    exec("CREATE VIEW SHAPES_VIEW AS SELECT s.ID, s.P FROM SHAPES s");
    expectCases({
        {"SELECT c.P.X, c.P.DIST() FROM SHAPES_COPY c WHERE c.ID = 2", {"6|14"}},
        {"SELECT v.P.Y, v.P.MOVED(1, 1) FROM SHAPES_VIEW v WHERE v.ID = 2", {"8|T_POINT(7, 9)"}},
        // The dictionary names the object type.
        {"SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, NVL(DATA_TYPE_OWNER, '-') FROM USER_TAB_COLUMNS WHERE "
         "TABLE_NAME LIKE 'SHAPES%' ORDER BY 1, COLUMN_ID",
         {"SHAPES|ID|NUMBER|-", "SHAPES|P|T_POINT|SCOTT", "SHAPES_COPY|ID|NUMBER|-",
          "SHAPES_COPY|P|T_POINT|SCOTT", "SHAPES_VIEW|ID|NUMBER|-", "SHAPES_VIEW|P|T_POINT|SCOTT"}},
    });
}

TEST_F(ObjectValues, PlsqlObjectsGoToAndComeFromColumns)
{
    exec("INSERT INTO SHAPES VALUES (1, T_POINT(6, 8))");
    exec("INSERT INTO SHAPES (ID) VALUES (2)");
    // The loop below rolls back after each case. Without this COMMIT the first ROLLBACK would also
    // remove rows 1 and 2, and the last case would find no row with ID 2.
    exec("COMMIT");
    // Each block leaves its result in :R, either by assignment or by SELECT INTO. In the first,
    // (6, 8) moved by (1, 0) is stored and read back with X = 7. In the last, p starts as a real
    // point, so it can only be null afterwards if the SELECT overwrote it with the NULL column.
    const std::vector<std::pair<const char*, const char*>> cases = {
        // A column's object into a variable; a variable's object into a column.
        {"DECLARE p T_POINT; q T_POINT; BEGIN SELECT s.P INTO p FROM SHAPES s WHERE s.ID = 1; q := "
         "p.MOVED(1, 0); "
         "INSERT INTO SHAPES VALUES (3, q); SELECT s.P.X INTO :R FROM SHAPES s WHERE s.ID = 3; END;",
         "7"},
        {"DECLARE p T_POINT := T_POINT(2, 5); BEGIN INSERT INTO SHAPES VALUES (4, p); "
         "SELECT s.P.DIST() || ' ' || s.P.LABEL('q') INTO :R FROM SHAPES s WHERE s.ID = 4; END;",
         "7 q(2,5)"},
        // A NULL column gives an atomically null object, and a null object a NULL column.
        {"DECLARE p T_POINT := T_POINT(1, 1); n NUMBER; BEGIN SELECT s.P INTO p FROM SHAPES s WHERE s.ID = "
         "2; "
         "IF p IS NULL THEN INSERT INTO SHAPES VALUES (5, p); END IF; "
         "SELECT COUNT(*) INTO n FROM SHAPES s WHERE s.ID = 5 AND s.P IS NULL; :R := n; END;",
         "1"},
    };
    for (const auto& [block, expected] : cases) {
        EXPECT_EQ(blockResult(QString::fromUtf8(block)), QString::fromUtf8(expected)) << block;
        // Takes back the row the block inserted, so each case starts from the two committed rows.
        exec("ROLLBACK");
    }
}

TEST_F(ObjectValues, WrongUsesFailAsOracle)
{
    exec("INSERT INTO SHAPES VALUES (1, T_POINT(3, 4))");
    // Failing inserts must leave nothing behind, which the final count of 1 confirms. Text that
    // looks like an object, such as 'T_POINT(1, 2)', is not converted into one and is refused by
    // type, whereas 'a' for a number attribute is tried as a number and fails with ORA-01722.
    // Without an alias, P.X is read as column X of a table P.
    expectCases({
        {"SELECT s.P.Z FROM SHAPES s", {}, "ORA-00904: \"S\".\"P\".\"Z\": invalid identifier"},
        {"SELECT s.P.NOPE() FROM SHAPES s", {}, "ORA-00904: \"S\".\"P\".\"NOPE\": invalid identifier"},
        // An attribute is reached through the table's alias only.
        {"SELECT P.X FROM SHAPES", {}, "ORA-00904: \"P\".\"X\": invalid identifier"},
        {"SELECT s.ID.X FROM SHAPES s", {}, "ORA-00904: \"S\".\"ID\".\"X\": invalid identifier"},
        {"SELECT T_POINT(1) FROM DUAL",
         {},
         "ORA-02315: incorrect number of arguments for default constructor"},
        {"SELECT T_POINT('a', 1) FROM DUAL", {}, "ORA-01722: invalid number"},
        {"SELECT s.P.DIST(1) FROM SHAPES s",
         {},
         "ORA-06553: PLS-306: wrong number or types of arguments in call to 'DIST'"},
        {"INSERT INTO SHAPES VALUES (2, 5)",
         {},
         "ORA-00932: inconsistent datatypes: expected SCOTT.T_POINT got NUMBER"},
        {"INSERT INTO SHAPES VALUES (2, 'T_POINT(1, 2)')",
         {},
         "ORA-00932: inconsistent datatypes: expected SCOTT.T_POINT got CHAR"},
        {"INSERT INTO SHAPES (ID) SELECT s.P FROM SHAPES s",
         {},
         "ORA-00932: inconsistent datatypes: expected NUMBER got SCOTT.T_POINT"},
        {"INSERT INTO SPOTS VALUES (1, T_SPOT('x', 1, NULL))",
         {},
         "ORA-00932: inconsistent datatypes: expected SCOTT.T_POINT got NUMBER"},
        {"SELECT COUNT(*) FROM SHAPES", {"1"}},
    });
}

// What one process stored, quillstone-sql reads as the object's text and through its methods.
TEST(SampleObjectValuesOfTwoProcesses, AnotherProcessReadsTheObjects)
{
    TestEnv::TempFolders folders;
    // The path of the database file is part of the identifier, and both steps below use the same
    // identifier, so the tool opens the file that was written here.
    const QString identifier = QStringLiteral("sample:") + folders.root() + QStringLiteral("/objects.db");
    // The statements are appended to the list that PointTypeStatements returns by value, so other
    // callers are not affected. COMMIT must come last: another process sees only committed rows.
    dbtest::ExecAsTeashop(identifier, PointTypeStatements()
                                          << QStringLiteral("INSERT INTO SHAPES VALUES (7, T_POINT(6, 8))")
                                          << QStringLiteral("COMMIT"));
    // The script ends with EXIT so that the tool finishes after the two queries. The first uses
    // the attribute and the method, which need the stored type and its body; the second prints the
    // whole object.
    const QString output = dbtest::SqlToolOutput(QStringLiteral(QS_SQL_TOOL), identifier, folders.root(),
                                                 "SELECT s.ID || '=' || s.P.X || '/' || s.P.DIST() AS R FROM "
                                                 "SHAPES s;\nSELECT s.P FROM SHAPES s;\nEXIT\n");
    // The output is searched, not compared as a whole, so headings or other text around the values
    // do not matter. The expected text is the ID 7, X = 6 and DIST = 6 + 8 = 14; on a mismatch the
    // full output is printed.
    EXPECT_TRUE(output.contains(QLatin1String("7=6/14"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("T_POINT(6, 8)"))) << output.toStdString();
}
