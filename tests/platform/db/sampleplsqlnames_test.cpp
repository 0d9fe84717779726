// Names in the SQL of PL/SQL on the sample database: a column of a table the statement reads
// wins over a variable or parameter of the same name; stored functions called without
// parentheses.

#include "sampletestenv.h"

using dbtest::SampleFixture;

namespace {

class PlsqlNames : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE T (B NUMBER, C NUMBER)");
        exec("INSERT INTO T VALUES (1, 10)");
        exec("INSERT INTO T VALUES (2, 20)");
        exec("COMMIT");
    }

    struct BlockCase
    {
        const char* block;
        const char* expected; // :R, or the first line of the error
    };
    void expectBlocks(const std::vector<BlockCase>& cases)
    {
        for (const BlockCase& c : cases) {
            EXPECT_EQ(blockResult(QString::fromUtf8(c.block)), QString::fromUtf8(c.expected)) << c.block;
            exec("ROLLBACK");
        }
    }
};

} // namespace

TEST_F(PlsqlNames, ColumnsOfTheStatementsTablesWinOverVariables)
{
    expectBlocks({
        // SELECT list and WHERE read the columns.
        {"DECLARE b NUMBER := 5; x NUMBER; BEGIN SELECT MAX(B) INTO x FROM T; :R := x; END;", "2"},
        {"DECLARE b NUMBER := 5; x NUMBER; BEGIN SELECT B INTO x FROM T WHERE ROWNUM = 1; :R := x; END;",
         "1"},
        {"DECLARE c NUMBER := 10; x NUMBER; BEGIN SELECT COUNT(*) INTO x FROM T WHERE C = c; :R := x; END;",
         "2"},
        // UPDATE's SET and WHERE: every row, each from its own value.
        {"DECLARE c NUMBER := 99; BEGIN UPDATE T SET C = c + 1 WHERE c = C; :R := SQL%ROWCOUNT; END;", "2"},
        {"DECLARE c NUMBER := 99; x NUMBER; BEGIN UPDATE T SET C = c + 1 WHERE c = C; "
         "SELECT SUM(C) INTO x FROM T; :R := x; END;",
         "32"},
        // DELETE's WHERE.
        {"DECLARE b NUMBER := 1; BEGIN DELETE FROM T WHERE B = b; :R := SQL%ROWCOUNT; END;", "2"},
        // A cursor FOR loop's query, and an explicit cursor's.
        {"DECLARE b NUMBER := 100; s NUMBER := 0; BEGIN FOR r IN (SELECT B FROM T ORDER BY B) LOOP "
         "s := s + r.B; END LOOP; :R := s; END;",
         "3"},
        {"DECLARE c NUMBER := 0; s NUMBER := 0; CURSOR k IS SELECT C FROM T WHERE C > c; BEGIN "
         "FOR r IN k LOOP s := s + r.C; END LOOP; :R := s; END;",
         "0"},
        // INSERT … SELECT reads the query's columns; VALUES has no table, so the variables.
        {"DECLARE c NUMBER := 7; x NUMBER; BEGIN INSERT INTO T SELECT B + 10, c FROM T; "
         "SELECT SUM(C) INTO x FROM T WHERE B > 10; :R := x; END;",
         "30"},
        {"DECLARE b NUMBER := 3; c NUMBER := 30; x NUMBER; BEGIN INSERT INTO T (B, C) VALUES (b, c); "
         "SELECT C INTO x FROM T WHERE B = 3; :R := x; END;",
         "30"},
        // ORDER BY of a subquery, and a subquery's column of its own table first.
        {"DECLARE b NUMBER := 1; x NUMBER; BEGIN SELECT C INTO x FROM (SELECT C FROM T ORDER BY b DESC) "
         "WHERE ROWNUM = 1; :R := x; END;",
         "20"},
        {"DECLARE b NUMBER := 2; x NUMBER; BEGIN SELECT COUNT(*) INTO x FROM DUAL WHERE b IN (SELECT B FROM "
         "T); "
         ":R := x; END;",
         "1"},
        {"DECLARE b NUMBER := 9; x NUMBER; BEGIN SELECT COUNT(*) INTO x FROM DUAL WHERE b IN (SELECT B FROM "
         "T); "
         ":R := x; END;",
         "0"},
        // A name no table has stays the variable; a field of a record too.
        {"DECLARE r T%ROWTYPE; x NUMBER; BEGIN r.B := 2; SELECT C INTO x FROM T WHERE B = r.B; :R := x; END;",
         "20"},
        // A column that is not there is still an error.
        {"DECLARE b NUMBER := 1; x NUMBER; BEGIN SELECT NO_SUCH INTO x FROM T WHERE B = b; :R := x; END;",
         "ORA-00904: \"NO_SUCH\": invalid identifier"},
    });
}

TEST_F(PlsqlNames, ParametersNamedLikeColumns)
{
    exec("CREATE FUNCTION COUNT_B(b NUMBER) RETURN NUMBER IS n NUMBER;\nBEGIN\n"
         "  SELECT COUNT(*) INTO n FROM T WHERE B = b;\n  RETURN n;\nEND;");
    exec("CREATE PROCEDURE BUMP(b NUMBER, c NUMBER) IS\nBEGIN\n"
         "  UPDATE T SET C = C + c WHERE B = b;\nEND;");
    expectBlocks({
        {"BEGIN :R := COUNT_B(1); END;", "2"},
        {"BEGIN :R := COUNT_B(7); END;", "2"},
        // Every row, each by its own C.
        {"DECLARE x NUMBER; BEGIN BUMP(2, 5); SELECT SUM(C) INTO x FROM T; :R := x; END;", "60"},
    });
}

TEST_F(PlsqlNames, StoredFunctionsWithoutParentheses)
{
    exec("CREATE FUNCTION ANSWER RETURN NUMBER IS\nBEGIN\n  RETURN 42;\nEND;");
    exec("CREATE FUNCTION TWICE(N NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN N * 2;\nEND;");
    exec("CREATE PACKAGE SHOP AS\n  FUNCTION LABEL RETURN VARCHAR2;\nEND;");
    exec("CREATE PACKAGE BODY SHOP AS\n  FUNCTION LABEL RETURN VARCHAR2 IS\n  BEGIN\n    RETURN 'tea';\n"
         "  END;\nEND;");
    exec("CREATE TABLE Q (ANSWER NUMBER)");
    exec("INSERT INTO Q VALUES (7)");
    exec("COMMIT");
    expectCases({
        {"SELECT ANSWER FROM DUAL", {"42"}},
        {"SELECT ANSWER + 1, SHOP.LABEL, SHOP.LABEL() FROM DUAL", {"43|tea|tea"}},
        {"SELECT COUNT(*) FROM T WHERE B < ANSWER", {"2"}},
        // A column of the name wins.
        {"SELECT ANSWER FROM Q", {"7"}},
        {"SELECT NO_SUCH FROM DUAL", {}, "ORA-00904: \"NO_SUCH\": invalid identifier"},
        {"SELECT SHOP.NO_SUCH FROM DUAL", {}, "ORA-00904: \"SHOP\".\"NO_SUCH\": invalid identifier"},
    });
    expectBlocks({
        {"DECLARE x NUMBER; BEGIN SELECT ANSWER INTO x FROM DUAL; :R := x; END;", "42"},
        {"DECLARE x NUMBER; BEGIN x := ANSWER; :R := x + 1; END;", "43"},
        {"DECLARE x VARCHAR2(10); BEGIN SELECT SHOP.LABEL INTO x FROM DUAL; :R := x; END;", "tea"},
        {"DECLARE x NUMBER; BEGIN SELECT ANSWER INTO x FROM Q; :R := x; END;", "7"},
        // A variable of the block wins over the function, the column over both; the plain
        // statement's text was translated above.
        {"DECLARE answer NUMBER := 5; x NUMBER; BEGIN SELECT ANSWER INTO x FROM DUAL; :R := x; END;", "5"},
        {"DECLARE answer NUMBER := 5; x NUMBER; BEGIN SELECT ANSWER INTO x FROM Q; :R := x; END;", "7"},
    });
}

TEST_F(PlsqlNames, NamesQualifiedByLabelsAndSubprogramNames)
{
    exec("CREATE PROCEDURE SHADOWED(b NUMBER, r OUT NUMBER) IS\n  c NUMBER := 100;\nBEGIN\n"
         "  DECLARE\n    b NUMBER := 7;\n    c NUMBER := 0;\n  BEGIN\n"
         "    SELECT COUNT(*) INTO r FROM T WHERE B = shadowed.b;\n"
         "    r := r * 1000 + shadowed.b * 100 + shadowed.c + b;\n    shadowed.c := 1;\n  END;\n"
         "  r := r + c;\nEND;");
    expectBlocks({
        // The outer block's variable through its label, read and assigned, past an inner one.
        {"<<outer>> DECLARE x NUMBER := 1; BEGIN DECLARE x NUMBER := 2; BEGIN outer.x := outer.x + 10; "
         ":R := outer.x || '/' || x; END; END;",
         "11/2"},
        // A record of the outer block, field by field; a label names the block it stands on.
        {"<<outer>> DECLARE r T%ROWTYPE; BEGIN r.B := 3; <<inner>> DECLARE r NUMBER := 4; BEGIN "
         "outer.r.C := inner.r * 2; :R := outer.r.B + outer.r.C; END; END;",
         "11"},
        // In SQL of the inner block: WHERE reads the outer variable, not the inner one.
        {"<<outer>> DECLARE b NUMBER := 2; n NUMBER; BEGIN DECLARE b NUMBER := 1; BEGIN "
         "SELECT C INTO n FROM T WHERE B = outer.b; :R := n; END; END;",
         "20"},
        {"<<outer>> DECLARE c NUMBER := 5; BEGIN DECLARE c NUMBER := 0; BEGIN "
         "UPDATE T SET C = C + outer.c WHERE B = 1; :R := SQL%ROWCOUNT || '/' || c; END; END;",
         "1/0"},
        // A loop's label qualifies its index.
        {"DECLARE s NUMBER := 0; BEGIN <<rows>> FOR i IN 1 .. 3 LOOP FOR i IN 10 .. 11 LOOP "
         "s := s + rows.i; END LOOP; END LOOP; :R := s; END;",
         "12"},
        // A parameter and a local variable of a procedure, by its name, inside a nested block
        // that hides both; also in the nested block's SQL.
        {"DECLARE r NUMBER; BEGIN SHADOWED(2, r); :R := r; END;", "1308"},
        {"DECLARE n NUMBER := 1;\n  PROCEDURE P(n NUMBER) IS BEGIN DECLARE n NUMBER := 0; BEGIN :R := p.n; "
         "END; "
         "END;\nBEGIN P(9); END;",
         "9"},
        // A function's parameter by the function's name.
        {"DECLARE FUNCTION F(x NUMBER) RETURN NUMBER IS x2 NUMBER := f.x * 2; BEGIN RETURN x2 + f.x; END;\n"
         "BEGIN :R := F(4); END;",
         "12"},
        // A variable named like the label hides it.
        {"<<outer>> DECLARE x NUMBER := 1; BEGIN DECLARE outer T%ROWTYPE; BEGIN outer.B := 6; "
         ":R := outer.B + x; END; END;",
         "7"},
    });
}

TEST_F(PlsqlNames, UnknownQualifiedNamesFailAsOracle)
{
    struct Case
    {
        const char* block;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"<<outer>> DECLARE x NUMBER; BEGIN\n  outer.y := 1;\nEND;",
         "ORA-06550: line 2, column 9:\nPLS-00302: component 'Y' must be declared\n"
         "ORA-06550: line 2, column 3:\nPL/SQL: Statement ignored"},
        {"<<outer>> DECLARE x NUMBER; BEGIN\n  :R := outer.y;\nEND;",
         "ORA-06550: line 2, column 15:\nPLS-00302: component 'Y' must be declared\n"
         "ORA-06550: line 2, column 3:\nPL/SQL: Statement ignored"},
        // An inner block's variable is not the outer label's.
        {"<<outer>> BEGIN\n  DECLARE z NUMBER; BEGIN\n    outer.z := 1;\n  END;\nEND;",
         "ORA-06550: line 3, column 11:\nPLS-00302: component 'Z' must be declared\n"
         "ORA-06550: line 3, column 5:\nPL/SQL: Statement ignored"},
        {"DECLARE x NUMBER; BEGIN\n  nowhere.x := 1;\nEND;",
         "ORA-06550: line 2, column 3:\nPLS-00201: identifier 'NOWHERE.X' must be declared\n"
         "ORA-06550: line 2, column 3:\nPL/SQL: Statement ignored"},
        // In SQL an unknown qualified name is SQL's to report.
        {"<<outer>> DECLARE n NUMBER; BEGIN\n  SELECT COUNT(*) INTO n FROM T WHERE B = outer.y;\nEND;",
         "ORA-00904: \"OUTER\".\"Y\": invalid identifier\nORA-06512: at line 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error(QString::fromUtf8(c.block)), QString::fromUtf8(c.error)) << c.block;

    // A stored unit's compile errors name the component.
    exec("CREATE OR REPLACE PROCEDURE BAD_QUALIFIED(p NUMBER) IS\nBEGIN\n  DECLARE q NUMBER; BEGIN\n"
         "    q := bad_qualified.p + bad_qualified.nope;\n  END;\nEND;");
    EXPECT_EQ(
        rows("SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'BAD_QUALIFIED' ORDER BY "
             "SEQUENCE"),
        (QStringList{"4|42|PLS-00302: component 'NOPE' must be declared", "4|5|PL/SQL: Statement ignored"}));
    exec("CREATE OR REPLACE PROCEDURE GOOD_QUALIFIED(p NUMBER) IS\nBEGIN\n  DECLARE p NUMBER; BEGIN\n"
         "    p := good_qualified.p;\n  END;\nEND;");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'GOOD_QUALIFIED'"),
              (QStringList{"VALID"}));
}
