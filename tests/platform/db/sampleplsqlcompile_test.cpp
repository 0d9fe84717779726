// Compiling stored PL/SQL on the sample database: the errors CREATE finds with their lines
// and positions, dependencies, invalidation and recompilation, and the argument rows a
// package's declarations give.

#include "sampletestenv.h"

#include "platform/db/qzquery.h"

using dbtest::SampleFixture;

namespace {

class PlsqlCompile : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE CT (ID NUMBER PRIMARY KEY, NAME VARCHAR2(20))");
        exec("INSERT INTO CT VALUES (1, 'one')");
        exec("COMMIT");
    }

    // The warning of a statement that succeeds ("" when none).
    QString warningOf(const QString& sql)
    {
        TqzQuery query;
        query.setConnection(main.get());
        query.setParamCreate(false);
        query.setSQL(sql);
        query.execSQL();
        return query.warning().message;
    }

    QStringList errorsOf(const QString& name)
    {
        return rows(QStringLiteral("SELECT LINE, POSITION, TEXT, MESSAGE_NUMBER FROM USER_ERRORS "
                                   "WHERE NAME = '%1' ORDER BY TYPE, SEQUENCE")
                        .arg(name));
    }

    QString statusOf(const QString& name, const QString& type)
    {
        const QStringList status = rows(QStringLiteral("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = "
                                                       "'%1' AND OBJECT_TYPE = '%2'")
                                            .arg(name, type));
        return status.isEmpty() ? QStringLiteral("(none)") : status.front();
    }
};

struct CompileCase
{
    const char* name;
    const char* type;
    const char* create;
    QStringList errors; // LINE|POSITION|TEXT|MESSAGE_NUMBER in sequence
};

} // namespace

// Each fault the compiler finds: the unit is stored INVALID, the CREATE succeeds with
// ORA-24344, and ALL_ERRORS holds the error and the row Oracle adds after it.
TEST_F(PlsqlCompile, EachCompileErrorGivesItsErrorRows)
{
    exec("CREATE OR REPLACE PROCEDURE ONE_ARG(p NUMBER) IS BEGIN NULL; END;");
    exec("CREATE OR REPLACE PACKAGE HALF AS\n  PROCEDURE done;\n  PROCEDURE missing(p NUMBER);\nEND;");
    exec("CREATE OR REPLACE PACKAGE PRIV AS\n  FUNCTION pub RETURN NUMBER;\nEND;");
    const CompileCase cases[] = {
        {"C_SYNTAX",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_SYNTAX IS\nBEGIN\n  NULL\nEND;",
         {"4|1|PLS-00103: Encountered the symbol \"END\"|103"}},
        {"C_CALL",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_CALL IS\nBEGIN\n  no_such(1);\nEND;",
         {"3|3|PLS-00201: identifier 'NO_SUCH' must be declared|201", "3|3|PL/SQL: Statement ignored|0"}},
        {"C_VAR",
         "FUNCTION",
         "CREATE OR REPLACE FUNCTION C_VAR RETURN NUMBER IS\n  n NUMBER;\nBEGIN\n  n := m + 1;\n"
         "  RETURN n;\nEND;",
         {"4|8|PLS-00201: identifier 'M' must be declared|201", "4|3|PL/SQL: Statement ignored|0"}},
        {"C_MEMBER",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_MEMBER IS\nBEGIN\n  HALF.nothing;\nEND;",
         {"3|8|PLS-00302: component 'NOTHING' must be declared|302", "3|3|PL/SQL: Statement ignored|0"}},
        {"C_TABLE",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_TABLE IS\n  n NUMBER;\nBEGIN\n"
         "  SELECT COUNT(*) INTO n FROM no_table;\nEND;",
         {"4|31|PL/SQL: ORA-00942: table or view does not exist|942", "4|3|PL/SQL: SQL Statement ignored|0"}},
        {"C_COLUMN",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_COLUMN(p_id NUMBER) IS\n  n VARCHAR2(20);\nBEGIN\n"
         "  SELECT no_col INTO n FROM CT WHERE ID = p_id;\nEND;",
         {"4|10|PL/SQL: ORA-00904: \"NO_COL\": invalid identifier|904",
          "4|3|PL/SQL: SQL Statement ignored|0"}},
        {"C_END",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_END IS\nBEGIN\n  NULL;\nEND C_OTHER;",
         {"4|5|PLS-00113: END identifier 'C_OTHER' must match 'C_END' at line 1, column 11|113"}},
        {"NO_HEADING",
         "PACKAGE BODY",
         "CREATE OR REPLACE PACKAGE BODY NO_HEADING AS\n  PROCEDURE p IS BEGIN NULL; END;\nEND;",
         {"1|14|PLS-00304: cannot compile body of 'NO_HEADING' without its header|304",
          "0|0|PL/SQL: Compilation unit analysis terminated|0"}},
        {"HALF",
         "PACKAGE BODY",
         "CREATE OR REPLACE PACKAGE BODY HALF AS\n  PROCEDURE done IS BEGIN NULL; END;\nEND;",
         {"3|13|PLS-00323: subprogram or cursor 'MISSING' is declared in a package header and must "
          "be defined in the package body|323"}},
        {"C_ARGS",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_ARGS IS\nBEGIN\n  ONE_ARG(1, 2);\nEND;",
         {"3|3|PLS-00306: wrong number or types of arguments in call to 'ONE_ARG'|306",
          "3|3|PL/SQL: Statement ignored|0"}},
        {"C_TARGET",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_TARGET(p IN NUMBER) IS\nBEGIN\n  p := 1;\nEND;",
         {"3|3|PLS-00363: expression 'P' cannot be used as an assignment target|363",
          "3|3|PL/SQL: Statement ignored|0"}},
        {"C_RAISE",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_RAISE IS\nBEGIN\n  RAISE not_declared;\nEND;",
         {"3|9|PLS-00201: identifier 'NOT_DECLARED' must be declared|201",
          "3|3|PL/SQL: Statement ignored|0"}},
        {"PRIV",
         "PACKAGE BODY",
         "CREATE OR REPLACE PACKAGE BODY PRIV AS\n  FUNCTION hidden(p NUMBER) RETURN NUMBER IS BEGIN RETURN "
         "p; "
         "END;\n  FUNCTION pub RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n    SELECT hidden(ID) INTO n FROM "
         "CT;\n"
         "    RETURN n;\n  END;\nEND;",
         {"6|12|PLS-00231: function 'HIDDEN' may not be used in SQL|231",
          "6|12|PL/SQL: ORA-00904: : invalid identifier|904", "6|5|PL/SQL: SQL Statement ignored|0"}},
        // A cursor record's field its query does not have.
        {"C_FIELD",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_FIELD IS\n  n NUMBER;\nBEGIN\n  FOR r IN (SELECT ID, NAME FROM CT) "
         "LOOP\n"
         "    n := r.PRCE;\n  END LOOP;\nEND;",
         {"5|12|PLS-00302: component 'PRCE' must be declared|302", "5|5|PL/SQL: Statement ignored|0"}},
        {"C_CURSOR_FIELD",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_CURSOR_FIELD IS\n  CURSOR c(k NUMBER) IS SELECT ID FROM CT WHERE ID "
         "= "
         "k;\nBEGIN\n  FOR r IN c(1) LOOP\n    DBMS_OUTPUT.PUT_LINE(r.NAME);\n  END LOOP;\nEND;",
         {"5|28|PLS-00302: component 'NAME' must be declared|302", "5|5|PL/SQL: Statement ignored|0"}},
        {"C_TYPE",
         "PROCEDURE",
         "CREATE OR REPLACE PROCEDURE C_TYPE IS\n  v CT.NOPE%TYPE;\n  w NO_TABLE.X%TYPE;\nBEGIN\n  "
         "NULL;\nEND;",
         {"2|5|PLS-00302: component 'NOPE' must be declared|302", "2|3|PL/SQL: Item ignored|0",
          "3|5|PLS-00201: identifier 'NO_TABLE.X' must be declared|201", "3|3|PL/SQL: Item ignored|0"}},
    };
    for (const CompileCase& c : cases) {
        SCOPED_TRACE(c.create);
        EXPECT_EQ(warningOf(QString::fromUtf8(c.create)), "ORA-24344: success with compilation error");
        EXPECT_EQ(statusOf(QString::fromUtf8(c.name), QString::fromUtf8(c.type)), "INVALID");
        EXPECT_EQ(errorsOf(QString::fromUtf8(c.name)), c.errors);
    }
    // Put right, the unit is valid and its errors are gone.
    EXPECT_EQ(warningOf("CREATE OR REPLACE PROCEDURE C_CALL IS\nBEGIN\n  ONE_ARG(p => 1);\nEND;"), "");
    EXPECT_EQ(statusOf("C_CALL", "PROCEDURE"), "VALID");
    EXPECT_EQ(errorsOf("C_CALL"), QStringList());
    // An invalid unit cannot run.
    EXPECT_EQ(error("BEGIN C_TABLE; END;"),
              "ORA-06550: line 1, column 7:\nPLS-00905: object SCOTT.C_TABLE is "
              "invalid\nORA-06550: line 1, column 7:\nPL/SQL: Statement ignored");
}

// Code that compiles: names of every kind the unit may use.
TEST_F(PlsqlCompile, ValidCodeHasNoErrors)
{
    exec("CREATE SEQUENCE CT_SEQ");
    exec("CREATE OR REPLACE PACKAGE KIT AS\n  TYPE rec IS RECORD (a NUMBER, b VARCHAR2(10));\n"
         "  g_count NUMBER := 0;\n  c_max CONSTANT NUMBER := 9;\n  bad EXCEPTION;\n"
         "  FUNCTION twice(p NUMBER) RETURN NUMBER;\n  PROCEDURE put(r IN OUT KIT.rec);\nEND KIT;");
    const char* const units[] = {
        "CREATE OR REPLACE PACKAGE BODY KIT AS\n"
        "  FUNCTION helper(p NUMBER) RETURN NUMBER IS BEGIN RETURN p + c_max; END helper;\n"
        "  FUNCTION twice(p NUMBER) RETURN NUMBER IS BEGIN RETURN helper(p) * 2 - c_max * 2; END;\n"
        "  PROCEDURE put(r IN OUT KIT.rec) IS\n    n CT.ID%TYPE;\n    row_ CT%ROWTYPE;\n  BEGIN\n"
        "    r.a := twice(r.a);\n    g_count := g_count + 1;\n"
        "    SELECT ID, NAME INTO row_.ID, row_.NAME FROM CT WHERE ID = r.a AND ROWNUM = 1;\n"
        "    n := CT_SEQ.NEXTVAL;\n    FOR c IN (SELECT ID FROM CT) LOOP\n      r.b := TO_CHAR(c.ID);\n"
        "    END LOOP;\n    IF n < 0 THEN RAISE bad; END IF;\n"
        "  EXCEPTION\n    WHEN NO_DATA_FOUND THEN DBMS_OUTPUT.PUT_LINE(SQLERRM);\n  END put;\n"
        "END KIT;",
        "CREATE OR REPLACE PROCEDURE USES_KIT(p_id IN NUMBER, p_out OUT VARCHAR2) AUTHID DEFINER IS\n"
        "  r KIT.rec;\n  CURSOR names(k NUMBER) IS SELECT NAME FROM CT WHERE ID = k;\nBEGIN\n"
        "  r.a := NVL(p_id, 0);\n  KIT.put(r);\n  FOR n IN names(p_id) LOOP\n    p_out := n.NAME;\n  END "
        "LOOP;\n"
        "  <<outer>>\n  FOR i IN 1 .. KIT.c_max LOOP\n    EXIT outer WHEN i > KIT.twice(1);\n  END LOOP;\n"
        "  UPDATE CT SET NAME = p_out WHERE ID = p_id RETURNING NAME INTO p_out;\n"
        "  RAISE_APPLICATION_ERROR(-20001, 'x' || USER || SYSDATE);\n"
        "EXCEPTION\n  WHEN KIT.bad THEN NULL;\nEND USES_KIT;",
    };
    for (const char* unit : units) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(warningOf(QString::fromUtf8(unit)), "");
    }
    EXPECT_EQ(rows("SELECT NAME, TEXT FROM USER_ERRORS"), QStringList());
    EXPECT_EQ(rows("SELECT OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS WHERE STATUS <> 'VALID'"),
              QStringList());
}

// Three units over a table: an ALTER TABLE that changes a column they use makes all three invalid, and the
// first call compiles them again; one that no longer compiles stays invalid with its errors.
TEST_F(PlsqlCompile, ChainInvalidatedByAlterTableRecompilesOnFirstUse)
{
    exec("CREATE OR REPLACE FUNCTION NAME_OF(p_id NUMBER) RETURN VARCHAR2 IS\n  n CT.NAME%TYPE;\nBEGIN\n"
         "  SELECT NAME INTO n FROM CT WHERE ID = p_id;\n  RETURN n;\nEND;");
    exec("CREATE OR REPLACE PROCEDURE SHOW_NAME(p_id NUMBER, p_out OUT VARCHAR2) IS\nBEGIN\n"
         "  p_out := 'name ' || NAME_OF(p_id);\nEND;");
    exec("CREATE OR REPLACE PACKAGE REPORT AS\n  FUNCTION line(p_id NUMBER) RETURN VARCHAR2;\nEND;");
    exec("CREATE OR REPLACE PACKAGE BODY REPORT AS\n  FUNCTION line(p_id NUMBER) RETURN VARCHAR2 IS\n"
         "    t VARCHAR2(100);\n  BEGIN\n    SHOW_NAME(p_id, t);\n    RETURN t;\n  END;\nEND;");
    EXPECT_EQ(
        rows("SELECT NAME, TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES "
             "WHERE NAME IN ('NAME_OF', 'SHOW_NAME', 'REPORT') ORDER BY 1, 2, 4"),
        QStringList({"NAME_OF|FUNCTION|SCOTT|CT|TABLE", "NAME_OF|FUNCTION|SYS|STANDARD|PACKAGE",
                     "REPORT|PACKAGE|SYS|STANDARD|PACKAGE", "REPORT|PACKAGE BODY|SCOTT|REPORT|PACKAGE",
                     "REPORT|PACKAGE BODY|SCOTT|SHOW_NAME|PROCEDURE",
                     "REPORT|PACKAGE BODY|SYS|STANDARD|PACKAGE", "SHOW_NAME|PROCEDURE|SCOTT|NAME_OF|FUNCTION",
                     "SHOW_NAME|PROCEDURE|SYS|STANDARD|PACKAGE"}));
    const QString states = QStringLiteral(
        "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME IN ('NAME_OF', "
        "'SHOW_NAME', 'REPORT') ORDER BY 1, 2");
    exec("ALTER TABLE CT MODIFY (NAME VARCHAR2(30))");
    EXPECT_EQ(rows(states), QStringList({"NAME_OF|FUNCTION|INVALID", "REPORT|PACKAGE|VALID",
                                         "REPORT|PACKAGE BODY|INVALID", "SHOW_NAME|PROCEDURE|INVALID"}));
    EXPECT_EQ(rows("SELECT REPORT.line(1) FROM DUAL"), QStringList{"name one"});
    EXPECT_EQ(rows(states), QStringList({"NAME_OF|FUNCTION|VALID", "REPORT|PACKAGE|VALID",
                                         "REPORT|PACKAGE BODY|VALID", "SHOW_NAME|PROCEDURE|VALID"}));
    // The column goes: the function no longer compiles, and neither does what calls it.
    exec("ALTER TABLE CT DROP COLUMN NAME");
    EXPECT_EQ(error("BEGIN\n  DBMS_OUTPUT.PUT_LINE(REPORT.line(1));\nEND;"),
              "ORA-04063: package body \"SCOTT.REPORT\" has errors\n"
              "ORA-06508: PL/SQL: could not find program unit being called: \"SCOTT.REPORT\"\n"
              "ORA-06512: at line 2");
    EXPECT_EQ(rows(states), QStringList({"NAME_OF|FUNCTION|INVALID", "REPORT|PACKAGE|VALID",
                                         "REPORT|PACKAGE BODY|INVALID", "SHOW_NAME|PROCEDURE|INVALID"}));
    EXPECT_EQ(errorsOf("NAME_OF"), QStringList({"2|5|PLS-00302: component 'NAME' must be declared|302",
                                                "2|3|PL/SQL: Item ignored|0",
                                                "4|10|PL/SQL: ORA-00904: \"NAME\": invalid identifier|904",
                                                "4|3|PL/SQL: SQL Statement ignored|0"}));
    EXPECT_EQ(errorsOf("SHOW_NAME"), QStringList({"3|23|PLS-00905: object SCOTT.NAME_OF is invalid|905",
                                                  "3|3|PL/SQL: Statement ignored|0"}));
    // Put back, ALTER ... COMPILE makes the function valid; the rest compile at first use.
    exec("ALTER TABLE CT ADD (NAME VARCHAR2(20))");
    EXPECT_EQ(warningOf("ALTER FUNCTION NAME_OF COMPILE"), "");
    EXPECT_EQ(statusOf("NAME_OF", "FUNCTION"), "VALID");
    EXPECT_EQ(errorsOf("NAME_OF"), QStringList());
    EXPECT_EQ(rows("SELECT NVL(REPORT.line(1), '-') FROM DUAL"), QStringList{"name "});
    EXPECT_EQ(statusOf("SHOW_NAME", "PROCEDURE"), "VALID");
    // Dropping what a unit calls makes it invalid.
    exec("DROP FUNCTION NAME_OF");
    EXPECT_EQ(statusOf("SHOW_NAME", "PROCEDURE"), "INVALID");
    EXPECT_EQ(warningOf("ALTER PROCEDURE SHOW_NAME COMPILE"), "ORA-24344: success with compilation error");
    EXPECT_EQ(errorsOf("SHOW_NAME"), QStringList({"3|23|PLS-00201: identifier 'NAME_OF' must be declared|201",
                                                  "3|3|PL/SQL: Statement ignored|0"}));
}

// A package compiled again in one session discards the state another session holds, once.
TEST_F(PlsqlCompile, RecompiledPackageDiscardsStateInOtherSession)
{
    exec("CREATE OR REPLACE PACKAGE COUNTER AS\n  n NUMBER := 0;\n  FUNCTION next(p_by NUMBER DEFAULT 1) "
         "RETURN NUMBER;\nEND;");
    exec("CREATE OR REPLACE PACKAGE BODY COUNTER AS\n  FUNCTION next(p_by NUMBER DEFAULT 1) RETURN NUMBER "
         "IS\n  BEGIN\n"
         "    n := n + p_by;\n    RETURN n;\n  END;\nEND;");
    auto other = connect(QStringLiteral("SCOTT"));
    EXPECT_EQ(rows(*other, "SELECT COUNTER.next(1) FROM DUAL"), QStringList{"1"});
    EXPECT_EQ(rows(*other, "SELECT COUNTER.next(1) FROM DUAL"), QStringList{"2"});
    const char* const discarded =
        "ORA-04068: existing state of packages has been discarded\n"
        "ORA-04061: existing state of package body \"SCOTT.COUNTER\" has been "
        "invalidated\n"
        "ORA-04065: not executed, altered or dropped package body \"SCOTT.COUNTER\"\n"
        "ORA-06508: PL/SQL: could not find program unit being called: "
        "\"SCOTT.COUNTER\"";
    struct Change
    {
        const char* sql;
        const char* bodyStatus; // after the change, before the other session's next call
    };
    const Change changes[] = {
        {"ALTER PACKAGE COUNTER COMPILE", "VALID"},
        {"ALTER PACKAGE COUNTER COMPILE BODY", "VALID"},
        // A new heading makes the body invalid; the other session compiles it again.
        {"CREATE OR REPLACE PACKAGE COUNTER AS\n  n NUMBER := 10;\n  FUNCTION next(p_by NUMBER DEFAULT 1) "
         "RETURN NUMBER;\nEND;",
         "INVALID"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(rows(*other, "SELECT COUNTER.next(1) FROM DUAL").size(), 1);
        exec(c.sql);
        EXPECT_EQ(statusOf("COUNTER", "PACKAGE BODY"), c.bodyStatus);
        EXPECT_TRUE(error(*other, "BEGIN DBMS_OUTPUT.PUT_LINE(COUNTER.next); END;").startsWith(discarded));
        EXPECT_EQ(statusOf("COUNTER", "PACKAGE BODY"), "VALID");
    }
    EXPECT_EQ(rows(*other, "SELECT COUNTER.next(1) FROM DUAL"), QStringList{"11"});
}

// ALL_ARGUMENTS and ALL_PROCEDURES of a package with overloads, a record parameter and a
// procedure without parameters.
TEST_F(PlsqlCompile, ArgumentsOfOverloadsAndRecords)
{
    exec("CREATE OR REPLACE PACKAGE SHAPES AS\n"
         "  TYPE pt IS RECORD (x NUMBER(5,2), label VARCHAR2(10));\n"
         "  TYPE pts IS TABLE OF pt INDEX BY PLS_INTEGER;\n"
         "  FUNCTION area(p_side NUMBER) RETURN NUMBER;\n"
         "  FUNCTION area(p_at IN OUT pt, p_scale NUMBER DEFAULT 1) RETURN NUMBER;\n"
         "  PROCEDURE reset;\n"
         "  PROCEDURE load(p_all OUT pts, p_row OUT CT%ROWTYPE);\n"
         "END;");
    EXPECT_EQ(
        rows("SELECT OBJECT_NAME, NVL(OVERLOAD, '-'), SUBPROGRAM_ID, NVL(ARGUMENT_NAME, '-'), POSITION, "
             "SEQUENCE, DATA_LEVEL, NVL(DATA_TYPE, '-'), IN_OUT, NVL(TO_CHAR(DATA_PRECISION), '-'), "
             "NVL(TYPE_NAME, '-'), NVL(TYPE_SUBNAME, '-'), NVL(DEFAULT_VALUE, '-') FROM USER_ARGUMENTS "
             "WHERE PACKAGE_NAME = 'SHAPES' ORDER BY SUBPROGRAM_ID, SEQUENCE"),
        QStringList({
            "AREA|1|1|-|0|1|0|NUMBER|OUT|-|-|-|-",
            "AREA|1|1|P_SIDE|1|2|0|NUMBER|IN|-|-|-|-",
            "AREA|2|2|-|0|1|0|NUMBER|OUT|-|-|-|-",
            "AREA|2|2|P_AT|1|2|0|PL/SQL RECORD|IN/OUT|-|SHAPES|PT|-",
            "AREA|2|2|X|1|3|1|NUMBER|IN/OUT|5|-|-|-",
            "AREA|2|2|LABEL|2|4|1|VARCHAR2|IN/OUT|-|-|-|-",
            "AREA|2|2|P_SCALE|2|5|0|NUMBER|IN|-|-|-|1",
            "RESET|-|3|-|1|0|0|-|IN|-|-|-|-",
            "LOAD|-|4|P_ALL|1|1|0|PL/SQL TABLE|OUT|-|SHAPES|PTS|-",
            "LOAD|-|4|-|1|2|1|PL/SQL RECORD|OUT|-|SHAPES|PT|-",
            "LOAD|-|4|X|1|3|2|NUMBER|OUT|5|-|-|-",
            "LOAD|-|4|LABEL|2|4|2|VARCHAR2|OUT|-|-|-|-",
            "LOAD|-|4|P_ROW|2|5|0|PL/SQL RECORD|OUT|-|-|-|-",
            "LOAD|-|4|ID|1|6|1|NUMBER|OUT|-|-|-|-",
            "LOAD|-|4|NAME|2|7|1|VARCHAR2|OUT|-|-|-|-",
        }));
    EXPECT_EQ(rows("SELECT NVL(PROCEDURE_NAME, '-'), SUBPROGRAM_ID, NVL(OVERLOAD, '-'), OBJECT_TYPE FROM "
                   "USER_PROCEDURES WHERE OBJECT_NAME = 'SHAPES' ORDER BY SUBPROGRAM_ID"),
              QStringList({"-|0|-|PACKAGE", "AREA|1|1|PACKAGE", "AREA|2|2|PACKAGE", "RESET|3|-|PACKAGE",
                           "LOAD|4|-|PACKAGE"}));
}

// ALL_TYPE_ATTRS and ALL_COLL_TYPES from the types' declarations; a parameter of a VARRAY
// type is a VARRAY in ALL_ARGUMENTS.
TEST_F(PlsqlCompile, TypeAttributesAndCollections)
{
    exec("CREATE OR REPLACE TYPE POINT_T AS OBJECT (x NUMBER(5,2), label varchar2(10 CHAR), seen DATE)");
    exec("CREATE OR REPLACE TYPE POINT_LIST AS TABLE OF POINT_T");
    exec("CREATE OR REPLACE TYPE CODES AS VARRAY(3) OF VARCHAR2(4)");
    exec("CREATE OR REPLACE TYPE AMOUNTS AS TABLE OF NUMBER");
    EXPECT_EQ(rows("SELECT TYPE_NAME, ATTR_NAME, NVL(ATTR_TYPE_OWNER, '-'), ATTR_TYPE_NAME, "
                   "NVL(TO_CHAR(LENGTH), '-'), "
                   "NVL(TO_CHAR(PRECISION), '-'), NVL(TO_CHAR(SCALE), '-'), NVL(CHAR_USED, '-'), ATTR_NO "
                   "FROM USER_TYPE_ATTRS ORDER BY TYPE_NAME, ATTR_NO"),
              QStringList({"POINT_T|X|-|NUMBER|-|5|2|-|1", "POINT_T|LABEL|-|VARCHAR2|10|-|-|C|2",
                           "POINT_T|SEEN|-|DATE|-|-|-|-|3"}));
    EXPECT_EQ(
        rows("SELECT OWNER, TYPE_NAME, COLL_TYPE, NVL(TO_CHAR(UPPER_BOUND), '-'), NVL(ELEM_TYPE_OWNER, '-'), "
             "ELEM_TYPE_NAME, NVL(TO_CHAR(LENGTH), '-') FROM ALL_COLL_TYPES WHERE OWNER = 'SCOTT' "
             "ORDER BY TYPE_NAME"),
        QStringList({"SCOTT|AMOUNTS|TABLE|-|-|NUMBER|-", "SCOTT|CODES|VARYING ARRAY|3|-|VARCHAR2|4",
                     "SCOTT|POINT_LIST|TABLE|-|SCOTT|POINT_T|-"}));
    exec("CREATE OR REPLACE PROCEDURE TAKE_CODES(p CODES, q POINT_LIST) IS BEGIN NULL; END;");
    EXPECT_EQ(rows("SELECT ARGUMENT_NAME, DATA_TYPE, TYPE_NAME FROM USER_ARGUMENTS WHERE OBJECT_NAME = "
                   "'TAKE_CODES' AND DATA_LEVEL = 0 ORDER BY POSITION"),
              QStringList({"P|VARRAY|CODES", "Q|TABLE|POINT_LIST"}));
}

// Types compile too: an attribute or element of an unknown type, a body without its type, a
// method naming what does not exist. Attributes and SELF are known to the methods.
TEST_F(PlsqlCompile, TypesAndTypeBodiesCompile)
{
    const CompileCase cases[] = {
        {"BAD_ATTR",
         "TYPE",
         "CREATE OR REPLACE TYPE BAD_ATTR AS OBJECT (\n  a NUMBER,\n  b NO_SUCH_T\n)",
         {"3|5|PLS-00201: identifier 'NO_SUCH_T' must be declared|201",
          "0|0|PL/SQL: Compilation unit analysis terminated|0"}},
        {"BAD_LIST",
         "TYPE",
         "CREATE OR REPLACE TYPE BAD_LIST AS TABLE OF NO_SUCH_T",
         {"1|27|PLS-00201: identifier 'NO_SUCH_T' must be declared|201",
          "0|0|PL/SQL: Compilation unit analysis terminated|0"}},
        {"NO_HEADER",
         "TYPE BODY",
         "CREATE OR REPLACE TYPE BODY NO_HEADER AS\n  MEMBER FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; "
         "END;\nEND;",
         {"1|11|PLS-00304: cannot compile body of 'NO_HEADER' without its header|304",
          "0|0|PL/SQL: Compilation unit analysis terminated|0"}},
        {"PT",
         "TYPE BODY",
         "CREATE OR REPLACE TYPE BODY PT AS\n  MEMBER FUNCTION len RETURN NUMBER IS\n  BEGIN\n"
         "    RETURN SQRT(x * x + SELF.y * y) + z;\n  END;\nEND;",
         {"4|39|PLS-00201: identifier 'Z' must be declared|201", "4|5|PL/SQL: Statement ignored|0"}},
    };
    exec("CREATE OR REPLACE TYPE PT AS OBJECT (x NUMBER, y NUMBER, MEMBER FUNCTION len RETURN NUMBER)");
    for (const CompileCase& c : cases) {
        SCOPED_TRACE(c.create);
        EXPECT_EQ(warningOf(QString::fromUtf8(c.create)), "ORA-24344: success with compilation error");
        EXPECT_EQ(statusOf(QString::fromUtf8(c.name), QString::fromUtf8(c.type)), "INVALID");
        EXPECT_EQ(errorsOf(QString::fromUtf8(c.name)), c.errors);
    }
    // Put right: the body compiles, ORDER BY in a method's SQL included.
    EXPECT_EQ(warningOf("CREATE OR REPLACE TYPE BODY PT AS\n  MEMBER FUNCTION len RETURN NUMBER IS\n"
                        "    n NUMBER;\n  BEGIN\n    SELECT MAX(ID) INTO n FROM CT ORDER BY 1;\n"
                        "    RETURN SQRT(x * x + SELF.y * y) + n;\n  END;\nEND;"),
              "");
    EXPECT_EQ(statusOf("PT", "TYPE BODY"), "VALID");
    EXPECT_EQ(warningOf("CREATE OR REPLACE TYPE PTS AS TABLE OF PT"), "");
}

// A type's declaration that does not parse (an attribute without a type, an empty item, a
// list or collection left unfinished) is a compile error at the symbol where it stops: the type
// is created INVALID, with no attributes, and put right by CREATE OR REPLACE.
TEST_F(PlsqlCompile, TypeDeclarationsThatDoNotParse)
{
    const struct
    {
        const char* create;
        const char* error; // LINE|POSITION|TEXT|MESSAGE_NUMBER
    } cases[] = {
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER, B);", "1|32|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (B, A NUMBER)", "1|22|PLS-00103: Encountered the symbol \",\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (B)", "1|22|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER,\n  B)", "2|4|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER, B, MEMBER FUNCTION F RETURN NUMBER)",
         "1|32|PLS-00103: Encountered the symbol \",\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER, \"b\") NOT FINAL",
         "1|34|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 UNDER PT_BASE (B)", "1|26|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 AS OBJECT ()", "1|21|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER,)", "1|30|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER,, B NUMBER)",
         "1|30|PLS-00103: Encountered the symbol \",\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER, 'x' NUMBER)",
         "1|31|PLS-00103: Encountered the symbol \"'x'\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER", "1|29|PLS-00103: Encountered the symbol \"end-of-file\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER;", "1|29|PLS-00103: Encountered the symbol \";\"|103"},
        {"CREATE TYPE PT2 AS OBJECT", "1|19|PLS-00103: Encountered the symbol \"end-of-file\"|103"},
        {"CREATE TYPE PT2 AS TABLE OF;", "1|21|PLS-00103: Encountered the symbol \";\"|103"},
        {"CREATE TYPE PT2 AS TABLE OF NOT NULL", "1|22|PLS-00103: Encountered the symbol \"NOT\"|103"},
        {"CREATE TYPE PT2 AS VARRAY(3) OF NOT NULL", "1|26|PLS-00103: Encountered the symbol \"NOT\"|103"},
        {"CREATE TYPE PT2 AS VARRAY(10) OF", "1|26|PLS-00103: Encountered the symbol \"end-of-file\"|103"},
        {"CREATE TYPE PT2 AS VARRAY() OF NUMBER", "1|20|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 UNDER", "1|15|PLS-00103: Encountered the symbol \"end-of-file\"|103"},
        // An attribute's or element's type: a name first, then words and size groups.
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER, B (10));", "1|33|PLS-00103: Encountered the symbol \"(\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER(3,), B DATE)",
         "1|32|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER,\n  B NUMBER(3,))",
         "2|14|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER(), B DATE)",
         "1|30|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A VARCHAR2(10 CHAR 2))",
         "1|40|PLS-00103: Encountered the symbol \"2\"|103"},
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER 5)", "1|30|PLS-00103: Encountered the symbol \"5\"|103"},
        {"CREATE TYPE PT2 AS TABLE OF NUMBER(3,)", "1|31|PLS-00103: Encountered the symbol \")\"|103"},
        {"CREATE TYPE PT2 AS VARRAY(3) OF (10)", "1|26|PLS-00103: Encountered the symbol \"(\"|103"},
        {"CREATE TYPE PT2 AS TABLE OF NUMBER(3",
         "1|30|PLS-00103: Encountered the symbol \"end-of-file\"|103"},
    };
    exec("CREATE TYPE PT_BASE AS OBJECT (A NUMBER) NOT FINAL");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.create);
        EXPECT_EQ(warningOf(QString::fromUtf8(c.create)), "ORA-24344: success with compilation error");
        EXPECT_EQ(statusOf("PT2", "TYPE"), "INVALID");
        EXPECT_EQ(errorsOf("PT2"), QStringList{QString::fromUtf8(c.error)});
        EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TYPE_ATTRS WHERE TYPE_NAME = 'PT2'"), QStringList{"0"});
        exec("DROP TYPE PT2");
    }
    // Declarations that parse but do not compile: each error at its place, then the end of the
    // analysis.
    const QString terminated = QStringLiteral("0|0|PL/SQL: Compilation unit analysis terminated|0");
    const QString duplicate =
        QStringLiteral("PLS-00410: duplicate fields in RECORD,TABLE or argument list are not permitted|410");
    const QString unsized =
        QStringLiteral("PLS-00215: String length constraints must be in range (1 .. 32767)|215");
    const struct
    {
        const char* create;
        QStringList errors;
    } semantic[] = {
        {"CREATE TYPE PT2 AS OBJECT (A NUMBER, A DATE)", {"1|31|" + duplicate, terminated}},
        {"CREATE TYPE PT2 AS OBJECT (A VARCHAR2, B NUMBER)", {"1|23|" + unsized, terminated}},
        {"CREATE TYPE PT2 AS OBJECT (A NVARCHAR2)", {"1|23|" + unsized, terminated}},
        {"CREATE TYPE PT2 AS TABLE OF VARCHAR2", {"1|22|" + unsized, terminated}},
        {"CREATE TYPE PT2 AS VARRAY(2) OF VARCHAR2 NOT NULL", {"1|26|" + unsized, terminated}},
        {"CREATE TYPE PT2 AS OBJECT (\n  A VARCHAR2,\n  a NUMBER)",
         {"2|5|" + unsized, "3|3|" + duplicate, terminated}},
    };
    for (const auto& c : semantic) {
        SCOPED_TRACE(c.create);
        EXPECT_EQ(warningOf(QString::fromUtf8(c.create)), "ORA-24344: success with compilation error");
        EXPECT_EQ(statusOf("PT2", "TYPE"), "INVALID");
        EXPECT_EQ(errorsOf("PT2"), c.errors);
        exec("DROP TYPE PT2");
    }
    // Sizes in every form Oracle takes, and names that differ by case only, compile.
    EXPECT_EQ(
        warningOf("CREATE TYPE PT2 AS OBJECT (A NUMBER(*,2), B NUMBER(5,-2), C VARCHAR2(20 CHAR), \"a\" "
                  "TIMESTAMP(6) WITH TIME ZONE, E INTERVAL DAY(2) TO SECOND(6), F CHAR, G PT_BASE, H REF "
                  "PT_BASE, I SCOTT.PT_BASE)"),
        "");
    EXPECT_EQ(statusOf("PT2", "TYPE"), "VALID");
    EXPECT_EQ(errorsOf("PT2"), QStringList{});
    exec("DROP TYPE PT2");
    EXPECT_EQ(warningOf("CREATE TYPE PT2 AS OBJECT (A NUMBER, B)"),
              "ORA-24344: success with compilation error");
    EXPECT_EQ(warningOf("CREATE OR REPLACE TYPE PT2 AS OBJECT (A NUMBER, B DATE)"), "");
    EXPECT_EQ(statusOf("PT2", "TYPE"), "VALID");
    EXPECT_EQ(
        rows(
            "SELECT ATTR_NAME, ATTR_TYPE_NAME FROM USER_TYPE_ATTRS WHERE TYPE_NAME = 'PT2' ORDER BY ATTR_NO"),
        QStringList({"A|NUMBER", "B|DATE"}));
}

// ALTER TYPE ... COMPILE compiles the declaration again (and the body, unless SPECIFICATION is
// named), reporting its errors as CREATE does.
TEST_F(PlsqlCompile, AlterTypeCompileCompilesAgain)
{
    const char* const withErrors = "ORA-24344: success with compilation error";
    EXPECT_EQ(warningOf("CREATE TYPE PT_REF AS OBJECT (A PT_LATER)"), withErrors);
    const QStringList missing = {"1|26|PLS-00201: identifier 'PT_LATER' must be declared|201",
                                 "0|0|PL/SQL: Compilation unit analysis terminated|0"};
    EXPECT_EQ(errorsOf("PT_REF"), missing);
    EXPECT_EQ(warningOf("ALTER TYPE PT_REF COMPILE"), withErrors);
    EXPECT_EQ(statusOf("PT_REF", "TYPE"), "INVALID");
    EXPECT_EQ(errorsOf("PT_REF"), missing);
    exec("CREATE TYPE PT_LATER AS OBJECT (X NUMBER)");
    EXPECT_EQ(warningOf("ALTER TYPE PT_REF COMPILE"), "");
    EXPECT_EQ(statusOf("PT_REF", "TYPE"), "VALID");
    EXPECT_EQ(errorsOf("PT_REF"), QStringList{});

    // A declaration that does not parse stays so.
    EXPECT_EQ(warningOf("CREATE TYPE PT3 AS OBJECT (A NUMBER, B (10));"), withErrors);
    EXPECT_EQ(warningOf("ALTER TYPE PT3 COMPILE SPECIFICATION"), withErrors);
    EXPECT_EQ(statusOf("PT3", "TYPE"), "INVALID");
    EXPECT_EQ(errorsOf("PT3"), QStringList{"1|33|PLS-00103: Encountered the symbol \"(\"|103"});

    // The body compiles with its declaration.
    exec("CREATE TYPE PT_M AS OBJECT (A NUMBER, MEMBER FUNCTION CNT RETURN NUMBER)");
    EXPECT_EQ(warningOf("CREATE TYPE BODY PT_M AS\n  MEMBER FUNCTION CNT RETURN NUMBER IS\n    n NUMBER;\n  "
                        "BEGIN\n    SELECT COUNT(*) INTO n FROM PT_ROWS;\n    RETURN n;\n  END;\nEND;"),
              withErrors);
    exec("CREATE TABLE PT_ROWS (ID NUMBER)");
    EXPECT_EQ(warningOf("ALTER TYPE PT_M COMPILE SPECIFICATION"), "");
    EXPECT_EQ(statusOf("PT_M", "TYPE BODY"), "INVALID");
    EXPECT_EQ(warningOf("ALTER TYPE PT_M COMPILE"), "");
    EXPECT_EQ(statusOf("PT_M", "TYPE"), "VALID");
    EXPECT_EQ(statusOf("PT_M", "TYPE BODY"), "VALID");
    EXPECT_EQ(error("ALTER TYPE PT_NONE COMPILE"), "ORA-04043: object PT_NONE does not exist");
}

// A unit runs with its owner's names and rights; AUTHID CURRENT_USER with the caller's.
// USER still names the user who logged on.
TEST_F(PlsqlCompile, DefinersRightsUnlessAuthidCurrentUser)
{
    exec("CREATE OR REPLACE FUNCTION CT_NAME(p_id NUMBER) RETURN VARCHAR2 IS\n  n CT.NAME%TYPE;\nBEGIN\n"
         "  SELECT NAME INTO n FROM CT WHERE ID = p_id;\n  RETURN n || ' for ' || USER;\nEND;");
    exec("CREATE OR REPLACE FUNCTION CT_NAME_INVOKER(p_id NUMBER) RETURN VARCHAR2 AUTHID CURRENT_USER IS\n"
         "  n VARCHAR2(20);\nBEGIN\n  SELECT NAME INTO n FROM CT WHERE ID = p_id;\n  RETURN n;\nEND;");
    exec("GRANT EXECUTE ON CT_NAME TO READER");
    exec("GRANT EXECUTE ON CT_NAME_INVOKER TO READER");
    auto reader = connect(QStringLiteral("READER"));
    EXPECT_EQ(rows(*reader, "SELECT SCOTT.CT_NAME(1), USER FROM DUAL"), QStringList{"one for READER|READER"});
    EXPECT_TRUE(error(*reader, "SELECT SCOTT.CT_NAME_INVOKER(1) FROM DUAL")
                    .startsWith("ORA-00942: table or view does not exist"))
        << error(*reader, "SELECT SCOTT.CT_NAME_INVOKER(1) FROM DUAL").toStdString();
    // The caller's own names and rights are back after the call.
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM CT"), "ORA-00942: table or view does not exist");
}

// A stored function called from SQL takes its arguments by name too.
TEST_F(PlsqlCompile, NamedArgumentsOfStoredFunctionsInSql)
{
    exec("CREATE OR REPLACE FUNCTION LABEL_OF(p_text VARCHAR2 DEFAULT 'x', p_times NUMBER DEFAULT 1) "
         "RETURN VARCHAR2 IS\nBEGIN\n  RETURN RPAD(p_text, LENGTH(p_text) * p_times, p_text);\nEND;");
    exec("CREATE OR REPLACE PACKAGE LABELS AS\n  FUNCTION twice(p_text VARCHAR2, p_sep VARCHAR2 DEFAULT '-') "
         "RETURN VARCHAR2;\nEND;");
    exec("CREATE OR REPLACE PACKAGE BODY LABELS AS\n  FUNCTION twice(p_text VARCHAR2, p_sep VARCHAR2 DEFAULT "
         "'-') "
         "RETURN VARCHAR2 IS BEGIN RETURN p_text || p_sep || p_text; END;\nEND;");
    expectCases({
        {"SELECT LABEL_OF(p_times => 3) FROM DUAL", {"xxx"}},
        {"SELECT LABEL_OF('ab', p_times => 2), LABEL_OF(p_times => 2, p_text => 'c') FROM DUAL", {"abab|cc"}},
        {"SELECT LABELS.twice(p_sep => '+', p_text => NAME) FROM CT", {"one+one"}},
        {"SELECT LABEL_OF(p_nothing => 1) FROM DUAL", {}, "ORA-06553: PLS-306"},
        {"SELECT UPPER(x => 'a') FROM DUAL", {}, "ORA-03001"},
    });
}

// Another schema's units run only with EXECUTE on them; without it they are not there.
TEST_F(PlsqlCompile, ExecuteIsNeededOnAnotherSchemasUnits)
{
    exec("CREATE OR REPLACE FUNCTION SECRET(p NUMBER) RETURN NUMBER IS BEGIN RETURN p * 2; END;");
    exec("CREATE OR REPLACE PACKAGE VAULT AS\n  FUNCTION code RETURN NUMBER;\nEND;");
    exec("CREATE OR REPLACE PACKAGE BODY VAULT AS\n  FUNCTION code RETURN NUMBER IS BEGIN RETURN 7; "
         "END;\nEND;");
    auto reader = connect(QStringLiteral("READER"));
    const char* const calls[] = {"SELECT SCOTT.SECRET(1) FROM DUAL",
                                 "DECLARE n NUMBER; BEGIN n := SCOTT.SECRET(1); END;",
                                 "DECLARE n NUMBER; BEGIN n := SCOTT.VAULT.code; END;"};
    const char* const refused[] = {"ORA-00904", "ORA-06550", "ORA-06550"};
    for (size_t i = 0; i < std::size(calls); ++i) {
        const QString text = error(*reader, QString::fromUtf8(calls[i]));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(refused[i]))) << calls[i] << ": " << text.toStdString();
        if (i > 0) {
            EXPECT_TRUE(text.contains(QStringLiteral("PLS-00201"))) << text.toStdString();
        }
    }
    exec("GRANT EXECUTE ON SECRET TO READER");
    exec("GRANT EXECUTE ON VAULT TO READER");
    for (const char* call : calls)
        EXPECT_EQ(error(*reader, QString::fromUtf8(call)), "") << call;
    EXPECT_EQ(rows(*reader, "SELECT SCOTT.SECRET(4) FROM DUAL"), QStringList{"8"});
}
