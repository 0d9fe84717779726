// PL/SQL on the sample database: blocks, stored procedures, functions and packages, run
// through the data-access layer as the program sends them.

#include "sampletestenv.h"

#include "platform/db/qzquery.h"

#include <QRegularExpression>
#include <QThread>

#include <chrono>
#include <thread>

using dbtest::SampleFixture;

namespace {

class SamplePlsql : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE ITEM (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20), QTY NUMBER(5), PRICE "
             "NUMBER(8,2))");
        exec("INSERT INTO ITEM VALUES (1, 'tea', 10, 1.5)");
        exec("INSERT INTO ITEM VALUES (2, 'cup', 3, 12)");
        exec("INSERT INTO ITEM VALUES (3, 'pot', 0, 40)");
        exec("COMMIT");
    }

    // Runs a block with DBMS_OUTPUT on and returns its lines, or the error text.
    QString output(const QString& block) { return output(*main, block); }
    QString output(TqzConnection& connection, const QString& block)
    {
        exec(connection, QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); END;"));
        const QString failure = error(connection, block);
        QStringList lines;
        TqzQuery query;
        query.setConnection(&connection);
        query.setSQL(QStringLiteral("BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;"));
        query.paramByName(QStringLiteral("LINE")).setParamType(TParamType::ptOutput);
        query.paramByName(QStringLiteral("LINE")).setDataType(TFieldType::ftWideString);
        query.paramByName(QStringLiteral("STATUS")).setParamType(TParamType::ptOutput);
        query.paramByName(QStringLiteral("STATUS")).setDataType(TFieldType::ftFloat);
        for (;;) {
            query.execSQL();
            if (query.paramByName(QStringLiteral("STATUS")).value().toInt() != 0)
                break;
            lines << query.paramByName(QStringLiteral("LINE")).asString();
        }
        exec(connection, QStringLiteral("BEGIN DBMS_OUTPUT.DISABLE; END;"));
        if (!failure.isEmpty())
            lines << failure;
        return lines.join(QLatin1Char('\n'));
    }

    struct BlockCase
    {
        const char* block;
        const char* expected; // the lines, then the error text if any
    };
    void expectBlocks(const std::vector<BlockCase>& cases)
    {
        for (const BlockCase& c : cases)
            EXPECT_EQ(output(QString::fromUtf8(c.block)), QString::fromUtf8(c.expected)) << c.block;
    }
};

TEST_F(SamplePlsql, DeclarationsExpressionsAndControlFlow)
{
    expectBlocks({
        {"DECLARE n NUMBER := 5; s VARCHAR2(10) := 'ab'; BEGIN DBMS_OUTPUT.PUT_LINE(n * 2 || s); END;",
         "10ab"},
        {"DECLARE n NUMBER; BEGIN IF n IS NULL THEN DBMS_OUTPUT.PUT_LINE('null'); END IF; END;", "null"},
        {"DECLARE b BOOLEAN := 1 < 2; BEGIN IF b AND NOT (2 < 1) THEN DBMS_OUTPUT.PUT_LINE('yes'); END IF; "
         "END;",
         "yes"},
        {"DECLARE x NUMBER := 7 / 2; BEGIN DBMS_OUTPUT.PUT_LINE(x); END;", "3.5"},
        {"DECLARE i PLS_INTEGER := 0; BEGIN LOOP i := i + 1; EXIT WHEN i >= 3; END LOOP; "
         "DBMS_OUTPUT.PUT_LINE(i); END;",
         "3"},
        {"DECLARE t NUMBER := 0; BEGIN FOR i IN 1..4 LOOP CONTINUE WHEN i = 2; t := t + i; END LOOP; "
         "DBMS_OUTPUT.PUT_LINE(t); END;",
         "8"},
        {"BEGIN FOR i IN REVERSE 1 .. 3 LOOP DBMS_OUTPUT.PUT(i); END LOOP; DBMS_OUTPUT.NEW_LINE; END;",
         "321"},
        {"DECLARE i NUMBER := 1; BEGIN WHILE i < 100 LOOP i := i * 3; END LOOP; DBMS_OUTPUT.PUT_LINE(i); "
         "END;",
         "243"},
        {"BEGIN <<outer>> FOR i IN 1..3 LOOP FOR j IN 1..3 LOOP EXIT outer WHEN j = 2; "
         "DBMS_OUTPUT.PUT_LINE(i || j); END LOOP; END LOOP outer; END;",
         "11"},
        {"DECLARE g CHAR(1) := 'B'; BEGIN CASE g WHEN 'A' THEN DBMS_OUTPUT.PUT_LINE('a'); "
         "WHEN 'B' THEN DBMS_OUTPUT.PUT_LINE('b'); ELSE NULL; END CASE; END;",
         "b"},
        {"DECLARE n NUMBER := 15; BEGIN DBMS_OUTPUT.PUT_LINE(CASE WHEN n > 10 THEN 'big' ELSE 'small' END); "
         "END;",
         "big"},
        {"DECLARE c CONSTANT NUMBER := 3; d NUMBER(5,2) := 3.14159; BEGIN DBMS_OUTPUT.PUT_LINE(c + d); END;",
         "6.14"},
        {"DECLARE s VARCHAR2(20) := 'Tea'; BEGIN DBMS_OUTPUT.PUT_LINE(UPPER(s) || LENGTH(s) || "
         "NVL(NULL, 'x') || SUBSTR('abcdef', 2, 3)); END;",
         "TEA3xbcd"},
        {"DECLARE n ITEM.QTY%TYPE := 12; r ITEM%ROWTYPE; BEGIN r.NAME := 'x'; r.QTY := n; "
         "DBMS_OUTPUT.PUT_LINE(r.NAME || r.QTY); END;",
         "x12"},
        {"DECLARE v VARCHAR2(3); BEGIN v := 'abcd'; END;",
         "ORA-06502: PL/SQL: numeric or value error: character string buffer too small\nORA-06512: at line "
         "1"},
        {"DECLARE n NUMBER; BEGIN n := 'abc'; END;",
         "ORA-06502: PL/SQL: numeric or value error: character to number conversion error\n"
         "ORA-06512: at line 1"},
        {"DECLARE n NUMBER := 1; BEGIN\n  n := n / 0;\nEND;",
         "ORA-01476: divisor is equal to zero\nORA-06512: at line 2"},
        {"BEGIN\n  no_such_proc(1);\nEND;",
         "ORA-06550: line 2, column 3:\nPLS-00201: identifier 'NO_SUCH_PROC' must be declared\n"
         "ORA-06550: line 2, column 3:\nPL/SQL: Statement ignored"},
        {"BEGIN DBMS_OUTPUT.PUT_LINE('a' END;",
         "ORA-06550: line 1, column 32:\nPLS-00103: Encountered the symbol \"END\""},
        {"BEGIN GOTO somewhere; END;", "ORA-03001: unimplemented feature (sample database: GOTO)"},
    });
}

TEST_F(SamplePlsql, OraclesPackagesAnswerUnderSys)
{
    expectBlocks({
        {"BEGIN SYS.DBMS_OUTPUT.PUT_LINE('under SYS'); END;", "under SYS"},
        {"DECLARE c CLOB; BEGIN SYS.DBMS_LOB.CREATETEMPORARY(c, TRUE); SYS.DBMS_LOB.WRITEAPPEND(c, 3, "
         "'tea'); "
         "DBMS_OUTPUT.PUT_LINE(SYS.DBMS_LOB.GETLENGTH(c)); END;",
         "3"},
        {"BEGIN SYS.DBMS_OUTPUT.NO_SUCH; END;",
         "ORA-06550: line 1, column 23:\nPLS-00302: component 'NO_SUCH' must be declared\n"
         "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored"},
    });
}

TEST_F(SamplePlsql, CollectionsAndRecords)
{
    expectBlocks({
        {"DECLARE TYPE t IS TABLE OF NUMBER INDEX BY PLS_INTEGER; a t; BEGIN a(5) := 50; a(2) := 20; a(9) := "
         "90; "
         "DBMS_OUTPUT.PUT_LINE(a.COUNT || ' ' || a.FIRST || ' ' || a.LAST || ' ' || a.NEXT(2) || ' ' || "
         "a.PRIOR(5)); a.DELETE(5); DBMS_OUTPUT.PUT_LINE(a.COUNT || CASE WHEN a.EXISTS(5) THEN 'y' ELSE 'n' "
         "END); "
         "END;",
         "3 2 9 5 2\n2n"},
        {"DECLARE TYPE t IS TABLE OF VARCHAR2(10) INDEX BY VARCHAR2(10); a t; k VARCHAR2(10); BEGIN "
         "a('b') := 'B'; a('a') := 'A'; k := a.FIRST; WHILE k IS NOT NULL LOOP DBMS_OUTPUT.PUT_LINE(k || "
         "a(k)); "
         "k := a.NEXT(k); END LOOP; END;",
         "aA\nbB"},
        {"DECLARE TYPE t IS TABLE OF NUMBER; a t := t(1, 2, 3); BEGIN a.EXTEND(2); a(5) := 5; a.TRIM; "
         "DBMS_OUTPUT.PUT_LINE(a.COUNT || a(3)); END;",
         "43"},
        {"DECLARE TYPE v IS VARRAY(2) OF NUMBER; a v := v(1); BEGIN a.EXTEND; a.EXTEND; END;",
         "ORA-06532: Subscript outside of limit\nORA-06512: at line 1"},
        {"DECLARE TYPE t IS TABLE OF NUMBER; a t; BEGIN a.EXTEND; END;",
         "ORA-06531: Reference to uninitialized collection\nORA-06512: at line 1"},
        {"DECLARE TYPE t IS TABLE OF NUMBER INDEX BY PLS_INTEGER; a t; n NUMBER; BEGIN n := a(1); END;",
         "ORA-01403: no data found\nORA-06512: at line 1"},
        {"DECLARE TYPE r IS RECORD (a NUMBER, b VARCHAR2(5)); TYPE t IS TABLE OF r INDEX BY PLS_INTEGER; "
         "x t; y r; BEGIN y.a := 1; y.b := 'one'; x(1) := y; x(1).a := 7; y := x(1); "
         "DBMS_OUTPUT.PUT_LINE(y.a || y.b); END;",
         "7one"},
    });
}

namespace {

// What a block or call answered: its output, or the first line of its error (the PLS line of
// a compile error).
QString outcome(const QString& answer)
{
    const QStringList lines = answer.split(QLatin1Char('\n'));
    if (lines.value(0).startsWith(QLatin1String("ORA-06550")))
        return lines.value(1);
    if (lines.value(0).startsWith(QLatin1String("ORA-")))
        return lines.value(0);
    return answer;
}

// A collection of each kind, holding 10, 20 and 30 under its first three keys.
struct CollectionKind
{
    const char* declare;
    const char* fill;
    const char* keys[3];
};

const CollectionKind collectionKinds[] = {
    {"TYPE T IS TABLE OF NUMBER INDEX BY PLS_INTEGER; X T;",
     "X(1) := 10; X(2) := 20; X(3) := 30;",
     {"1", "2", "3"}},
    {"TYPE T IS TABLE OF NUMBER INDEX BY VARCHAR2(10); X T;",
     "X('a') := 10; X('b') := 20; X('c') := 30;",
     {"'a'", "'b'", "'c'"}},
    {"TYPE T IS TABLE OF NUMBER; X T := T(10, 20, 30);", "", {"1", "2", "3"}},
    {"TYPE T IS VARRAY(5) OF NUMBER; X T := T(10, 20, 30);", "", {"1", "2", "3"}},
};

// One method called with `args` arguments (-1: empty parentheses) on each kind of collection
// above: what each gives. A function's value shows as text ("null" for NULL, y/n for EXISTS);
// after a procedure the collection shows as COUNT:FIRST-LAST. "306" stands for PLS-00306
// naming the method.
struct MethodCase
{
    const char* method;
    int args;
    const char* gives[4]; // associative by PLS_INTEGER, by VARCHAR2, nested table, VARRAY
};

const MethodCase methodCases[] = {
    {"COUNT", 0, {"3", "3", "3", "3"}},
    {"COUNT", -1, {"3", "3", "3", "3"}},
    {"COUNT", 1, {"306", "306", "306", "306"}},
    {"COUNT", 2, {"306", "306", "306", "306"}},
    {"COUNT", 3, {"306", "306", "306", "306"}},
    {"FIRST", 0, {"1", "a", "1", "1"}},
    {"FIRST", 1, {"306", "306", "306", "306"}},
    {"FIRST", 2, {"306", "306", "306", "306"}},
    {"FIRST", 3, {"306", "306", "306", "306"}},
    {"LAST", 0, {"3", "c", "3", "3"}},
    {"LAST", 1, {"306", "306", "306", "306"}},
    {"LAST", 2, {"306", "306", "306", "306"}},
    {"LAST", 3, {"306", "306", "306", "306"}},
    {"LIMIT", 0, {"null", "null", "null", "5"}},
    {"LIMIT", 1, {"306", "306", "306", "306"}},
    {"LIMIT", 2, {"306", "306", "306", "306"}},
    {"LIMIT", 3, {"306", "306", "306", "306"}},
    {"EXISTS", 0, {"306", "306", "306", "306"}},
    {"EXISTS", -1, {"306", "306", "306", "306"}},
    {"EXISTS", 1, {"y", "y", "y", "y"}},
    {"EXISTS", 2, {"306", "306", "306", "306"}},
    {"EXISTS", 3, {"306", "306", "306", "306"}},
    {"NEXT", 0, {"306", "306", "306", "306"}},
    {"NEXT", -1, {"306", "306", "306", "306"}},
    {"NEXT", 1, {"2", "b", "2", "2"}},
    {"NEXT", 2, {"306", "306", "306", "306"}},
    {"NEXT", 3, {"306", "306", "306", "306"}},
    {"PRIOR", 0, {"306", "306", "306", "306"}},
    {"PRIOR", -1, {"306", "306", "306", "306"}},
    {"PRIOR", 1, {"null", "null", "null", "null"}},
    {"PRIOR", 2, {"306", "306", "306", "306"}},
    {"PRIOR", 3, {"306", "306", "306", "306"}},
    {"EXTEND", 0, {"306", "306", "4:1-4", "4:1-4"}},
    {"EXTEND", -1, {"306", "306", "4:1-4", "4:1-4"}},
    {"EXTEND", 1, {"306", "306", "4:1-4", "4:1-4"}},
    {"EXTEND", 2, {"306", "306", "4:1-4", "4:1-4"}},
    {"EXTEND", 3, {"306", "306", "306", "306"}},
    {"TRIM", 0, {"306", "306", "2:1-2", "2:1-2"}},
    {"TRIM", 1, {"306", "306", "2:1-2", "2:1-2"}},
    {"TRIM", 2, {"306", "306", "306", "306"}},
    {"TRIM", 3, {"306", "306", "306", "306"}},
    {"DELETE", 0, {"0:-", "0:-", "0:-", "0:-"}},
    {"DELETE", -1, {"0:-", "0:-", "0:-", "0:-"}},
    {"DELETE", 1, {"2:2-3", "2:b-c", "2:2-3", "306"}},
    {"DELETE", 2, {"1:3-3", "1:c-c", "1:3-3", "306"}},
    {"DELETE", 3, {"306", "306", "306", "306"}},
};

// The body of a block or procedure that calls the method on the kind, and what it should give.
struct MethodCall
{
    QString declare, body, expected;
};

MethodCall methodCall(const MethodCase& c, size_t kind)
{
    const CollectionKind& k = collectionKinds[kind];
    const QString method = QString::fromLatin1(c.method);
    QStringList args;
    for (int i = 0; i < c.args; ++i)
        args << QString::fromLatin1(k.keys[i]);
    const QString call = QStringLiteral("X.") + method +
                         (c.args < 0   ? QStringLiteral("()")
                          : c.args > 0 ? QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')')
                                       : QString());
    const bool procedure = method == QLatin1String("EXTEND") || method == QLatin1String("TRIM") ||
                           method == QLatin1String("DELETE");
    const QString show = procedure ? QStringLiteral("X.COUNT || ':' || X.FIRST || '-' || X.LAST")
                         : method == QLatin1String("EXISTS")
                             ? QStringLiteral("CASE WHEN %1 THEN 'y' ELSE 'n' END").arg(call)
                             : QStringLiteral("NVL(TO_CHAR(%1), 'null')").arg(call);
    const QString gives = QString::fromLatin1(c.gives[kind]);
    return {QString::fromLatin1(k.declare),
            QString::fromLatin1(k.fill) + (procedure ? call + QLatin1Char(';') : QString()) +
                QStringLiteral(" DBMS_OUTPUT.PUT_LINE(%1);").arg(show),
            gives == QLatin1String("306")
                ? QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(method)
                : gives};
}

// Faults of element numbers and of methods used as what they are not, and the placeholders
// DELETE leaves in a nested table: EXTEND and TRIM count them, an assignment fills one again.
struct ElementCase
{
    const char* declare;
    const char* body;
    const char* expected;
};

const char* const nestedOfThree = "TYPE T IS TABLE OF NUMBER; X T := T(10, 20, 30); N NUMBER;";
const char* const showNested = " DBMS_OUTPUT.PUT_LINE(X.COUNT || ':' || X.FIRST || '-' || X.LAST);";

const ElementCase elementCases[] = {
    {nestedOfThree, "X.DELETE(1); X.EXTEND(1, 1);", "ORA-01403: no data found"},
    {nestedOfThree, "X.EXTEND(1, 4);", "ORA-06533: Subscript beyond count"},
    {nestedOfThree, "X.TRIM; X.EXTEND(1, 3);", "ORA-06533: Subscript beyond count"},
    {nestedOfThree, "X.EXTEND(1, 0);", "ORA-06532: Subscript outside of limit"},
    {"TYPE T IS VARRAY(4) OF NUMBER; X T := T(10, 20, 30);", "X.EXTEND(1, 5);",
     "ORA-06532: Subscript outside of limit"},
    {"TYPE T IS VARRAY(4) OF NUMBER; X T := T(10, 20, 30);", "X.EXTEND(2);",
     "ORA-06532: Subscript outside of limit"},
    {nestedOfThree, "X.EXTEND(2, 2); DBMS_OUTPUT.PUT_LINE(X.COUNT || ':' || X(4) || ',' || X(5));",
     "5:20,20"},
    {nestedOfThree, "X.DELETE(3); X.EXTEND;", "3:1-4"},
    {nestedOfThree, "X.DELETE(2, 3); X.EXTEND(1, 1);", "2:1-4"},
    {nestedOfThree, "X.DELETE(2); X(2) := 5; DBMS_OUTPUT.PUT_LINE(X(2) || ':' || X.COUNT);", "5:3"},
    {nestedOfThree, "X.DELETE(2); N := X(2);", "ORA-01403: no data found"},
    {nestedOfThree, "X.DELETE(3); X(4) := 1;", "ORA-06533: Subscript beyond count"},
    {nestedOfThree, "X.DELETE(3); X.TRIM; X.EXTEND;", "3:1-3"},
    {nestedOfThree, "X.DELETE(2); X.TRIM(3);", "0:-"},
    {nestedOfThree, "X.DELETE(2); X.TRIM(4);", "ORA-06533: Subscript beyond count"},
    {nestedOfThree, "X.DELETE; X.EXTEND;", "1:1-1"},
    {nestedOfThree, "X.DELETE(NULL); X.DELETE(NULL, 2); X.DELETE(3, 1);", "3:1-3"},
    {"TYPE T IS TABLE OF NUMBER; X T; N NUMBER;",
     "DBMS_OUTPUT.PUT_LINE(CASE WHEN X.EXISTS(1) THEN 'y' ELSE 'n' END); N := X.COUNT;",
     "n\nORA-06531: Reference to uninitialized collection"},
    {nestedOfThree, "X.COUNT;", "PLS-00221: 'COUNT' is not a procedure or is undefined"},
    {nestedOfThree, "N := X.EXTEND;", "PLS-00222: no function with name 'EXTEND' exists in this scope"},
    {nestedOfThree, "N := X.SIZE;", "PLS-00302: component 'SIZE' must be declared"},
    {"TYPE T IS TABLE OF NUMBER INDEX BY PLS_INTEGER; X T;", "X(1e10) := 1;", "ORA-01426: numeric overflow"},
};

} // namespace

// Every method of collections on every kind of collection with none to three arguments: the
// value or the change Oracle gives, or its error; never a fault of the runner. The same calls
// in a stored procedure: argument faults are found when it is compiled, the rest when it runs.
TEST_F(SamplePlsql, CollectionMethodsTakeTheirArgumentsAsOracleDoes)
{
    for (const MethodCase& c : methodCases) {
        for (size_t kind = 0; kind < std::size(collectionKinds); ++kind) {
            const MethodCall call = methodCall(c, kind);
            SCOPED_TRACE(qPrintable(call.declare + call.body));
            EXPECT_EQ(
                outcome(output(QStringLiteral("DECLARE %1 BEGIN %2 END;").arg(call.declare, call.body))),
                call.expected);
        }
    }
}

TEST_F(SamplePlsql, CollectionMethodsInAStoredProcedure)
{
    for (const MethodCase& c : methodCases) {
        for (size_t kind = 0; kind < std::size(collectionKinds); ++kind) {
            const MethodCall call = methodCall(c, kind);
            SCOPED_TRACE(qPrintable(call.declare + call.body));
            exec(QStringLiteral("CREATE OR REPLACE PROCEDURE COLL_CASE IS %1 BEGIN %2 END;")
                     .arg(call.declare, call.body));
            const QStringList errors =
                rows("SELECT TEXT FROM USER_ERRORS WHERE NAME = 'COLL_CASE' ORDER BY SEQUENCE");
            if (call.expected.startsWith(QLatin1String("PLS-"))) {
                EXPECT_EQ(errors.value(0), call.expected);
                EXPECT_EQ(errors.value(1), "PL/SQL: Statement ignored");
            } else {
                EXPECT_EQ(errors, QStringList());
                EXPECT_EQ(outcome(output("BEGIN COLL_CASE; END;")), call.expected);
            }
        }
    }
}

TEST_F(SamplePlsql, CollectionElementsAndPlaceholders)
{
    for (const ElementCase& c : elementCases) {
        const QString body =
            QString::fromUtf8(c.body) + (QString::fromUtf8(c.body).contains(QLatin1String("PUT_LINE"))
                                             ? QString()
                                             : QString::fromLatin1(showNested));
        SCOPED_TRACE(qPrintable(body));
        const QString block =
            QStringLiteral("DECLARE %1 BEGIN %2 END;").arg(QString::fromUtf8(c.declare), body);
        // A runtime error after lines shows them, then its first line.
        const auto given = [&](const QString& answer) {
            const QStringList lines = answer.split(QLatin1Char('\n'));
            const qsizetype error = lines.indexOf(QRegularExpression(QStringLiteral("^ORA-.*")));
            return error < 0
                       ? answer
                       : QStringList(lines.mid(0, error) << outcome(lines.mid(error).join(QLatin1Char('\n'))))
                             .join(QLatin1Char('\n'));
        };
        EXPECT_EQ(given(output(block)), QString::fromUtf8(c.expected));
        // Compiled, the same: a compile error, or the same run.
        exec(QStringLiteral("CREATE OR REPLACE PROCEDURE COLL_CASE IS %1 BEGIN %2 END;")
                 .arg(QString::fromUtf8(c.declare), body));
        const QStringList errors =
            rows("SELECT TEXT FROM USER_ERRORS WHERE NAME = 'COLL_CASE' ORDER BY SEQUENCE");
        if (QString::fromUtf8(c.expected).startsWith(QLatin1String("PLS-"))) {
            EXPECT_EQ(errors.value(0), QString::fromUtf8(c.expected));
        } else {
            EXPECT_EQ(errors, QStringList());
            EXPECT_EQ(given(output("BEGIN COLL_CASE; END;")), QString::fromUtf8(c.expected));
        }
    }
}

// Methods of collections of the schema's types, of parameters and of a package's types are
// checked when the unit is compiled too, in functions, package bodies and triggers alike.
TEST_F(SamplePlsql, CollectionMethodsOfSchemaAndPackageTypesAreCheckedAtCompile)
{
    exec("CREATE OR REPLACE TYPE NUM_LIST AS TABLE OF NUMBER");
    exec("CREATE OR REPLACE TYPE NUM_ARRAY AS VARRAY(3) OF NUMBER");
    exec("CREATE OR REPLACE PACKAGE LISTS AS TYPE BY_NAME IS TABLE OF NUMBER INDEX BY VARCHAR2(10); "
         "PROCEDURE RUN; END;");
    const struct
    {
        const char* create;
        const char* name;
        QStringList errors;
    } cases[] = {
        {"CREATE OR REPLACE PROCEDURE C_LIST(p NUM_LIST) IS n NUMBER; BEGIN\n  n := p.NEXT;\nEND;",
         "C_LIST",
         {"PLS-00306: wrong number or types of arguments in call to 'NEXT'", "PL/SQL: Statement ignored"}},
        {"CREATE OR REPLACE PROCEDURE C_ARRAY IS a SCOTT.NUM_ARRAY := NUM_ARRAY(1); BEGIN\n  a.DELETE(1);\n"
         "END;",
         "C_ARRAY",
         {"PLS-00306: wrong number or types of arguments in call to 'DELETE'", "PL/SQL: Statement ignored"}},
        {"CREATE OR REPLACE PACKAGE BODY LISTS AS names BY_NAME; PROCEDURE RUN IS BEGIN\n  names.EXTEND;\n"
         "END; END;",
         "LISTS",
         {"PLS-00306: wrong number or types of arguments in call to 'EXTEND'", "PL/SQL: Statement ignored"}},
        {"CREATE OR REPLACE PROCEDURE C_COPY(p NUM_LIST) IS q p%TYPE := p; BEGIN\n  q.TRIM(1, 2);\nEND;",
         "C_COPY",
         {"PLS-00306: wrong number or types of arguments in call to 'TRIM'", "PL/SQL: Statement ignored"}},
        {"CREATE OR REPLACE FUNCTION C_FUNC RETURN NUMBER IS TYPE T IS VARRAY(2) OF NUMBER; x T := T(1); "
         "BEGIN\n  RETURN x.LIMIT(1);\nEND;",
         "C_FUNC",
         {"PLS-00306: wrong number or types of arguments in call to 'LIMIT'", "PL/SQL: Statement ignored"}},
        {"CREATE OR REPLACE TRIGGER C_TRIGGER BEFORE INSERT ON ITEM FOR EACH ROW DECLARE TYPE T IS TABLE OF "
         "NUMBER INDEX BY PLS_INTEGER; x T; BEGIN\n  x(1) := x.NEXT;\nEND;",
         "C_TRIGGER",
         {"PLS-00306: wrong number or types of arguments in call to 'NEXT'", "PL/SQL: Statement ignored"}},
        {"CREATE OR REPLACE PROCEDURE C_GOOD(p NUM_LIST) IS q p%TYPE := p; BEGIN q.DELETE(2, 3); q.TRIM; "
         "q.EXTEND(1, 2); END;",
         "C_GOOD",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.create);
        exec(QString::fromUtf8(c.create));
        EXPECT_EQ(rows(QStringLiteral("SELECT TEXT FROM USER_ERRORS WHERE NAME = '%1' ORDER BY SEQUENCE")
                           .arg(QString::fromUtf8(c.name))),
                  c.errors);
    }
    EXPECT_EQ(outcome(output("BEGIN C_GOOD(NUM_LIST(7)); END;")), "ORA-06533: Subscript beyond count");
}

// Numbers past the integers a loop, an index or a whole-number operation holds: Oracle's
// error or its value at once, never a run without end or a fault of the runner.
TEST_F(SamplePlsql, NumbersPastTheIntegersOfPlsql)
{
    expectBlocks({
        {"BEGIN FOR i IN 1e19 .. 100 LOOP NULL; END LOOP; END;",
         "ORA-01426: numeric overflow\nORA-06512: at line 1"},
        {"BEGIN FOR i IN 9223372036854775807 .. 100 LOOP NULL; END LOOP; END;",
         "ORA-01426: numeric overflow\nORA-06512: at line 1"},
        {"BEGIN FOR i IN REVERSE 1 .. 2147483648 LOOP NULL; END LOOP; END;",
         "ORA-01426: numeric overflow\nORA-06512: at line 1"},
        {"BEGIN FOR i IN 2147483646 .. 2147483647 LOOP DBMS_OUTPUT.PUT_LINE(i); END LOOP; END;",
         "2147483646\n2147483647"},
        {"BEGIN FOR i IN -2147483648 .. -2147483648 LOOP DBMS_OUTPUT.PUT_LINE(i); END LOOP; END;",
         "-2147483648"},
        {"BEGIN FOR i IN 1.5 .. 2.4 LOOP DBMS_OUTPUT.PUT_LINE(i); END LOOP; END;", "2"},
        {"DECLARE TYPE T IS TABLE OF NUMBER INDEX BY PLS_INTEGER; X T; BEGIN X(1) := 1; "
         "FORALL i IN 1 .. 1e12 INSERT INTO ITEM (ID) VALUES (X(i)); END;",
         "ORA-01426: numeric overflow\nORA-06512: at line 1"},
        {"BEGIN DBMS_OUTPUT.PUT_LINE(SQLERRM(-1e30)); END;",
         "ORA-01426: numeric overflow\nORA-06512: at line 1"},
        {"DECLARE n NUMBER := -9223372036854775807; BEGIN n := n - 1; "
         "DBMS_OUTPUT.PUT_LINE(MOD(n, -1) || CASE WHEN n / -1 > 0 THEN 'y' END || CASE WHEN -n > 0 THEN 'y' "
         "END); "
         "END;",
         "0yy"},
        {"BEGIN DBMS_OUTPUT.PUT_LINE(ROUND(1.25, 1e30) || ' ' || TRUNC(1.25, -1e30)); END;", "1.25 0"},
        {"BEGIN IF 'a' LIKE 'a' ESCAPE '' THEN NULL; END IF; END;", ""},
        {"BEGIN IF 'a' LIKE 'a' ESCAPE 'xy' THEN NULL; END IF; END;",
         "ORA-01425: escape character must be character string of length 1\nORA-06512: at line 1"},
    });
    // Positions, lengths and counts far past any text in SQL and PL/SQL alike.
    EXPECT_EQ(
        output("BEGIN DBMS_OUTPUT.PUT_LINE(NVL(SUBSTR('abc', 1e30), 'null') || SUBSTR('abc', 2, 1e30) || "
               "INSTR('abc', 'c', 1e30) || INSTR('abc', 'c', 1, 1e30)); END;"),
        "nullbc00");
    EXPECT_EQ(
        rows("SELECT ROUND(1.25, 1e30), TRUNC(1.25, -1e30), SUBSTR('abc', 1e30), SUBSTR('abc', 2, 1e30), "
             "INSTR('abc', 'c', 1e30), INSTR('abc', 'c', 1, 1e30) FROM DUAL"),
        QStringList({"1.25|0|<null>|bc|0|0"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM (SELECT 1 FROM DUAL WHERE ROWNUM <= 1e30)"), QStringList({"1"}));
    EXPECT_EQ(error("SELECT NUMTODSINTERVAL(1e30, 'DAY') FROM DUAL"),
              "ORA-01873: the leading precision of the interval is too small");
}

TEST_F(SamplePlsql, SqlFromPlsql)
{
    expectBlocks({
        {"DECLARE n VARCHAR2(20); BEGIN SELECT NAME INTO n FROM ITEM WHERE ID = 2; DBMS_OUTPUT.PUT_LINE(n); "
         "END;",
         "cup"},
        {"DECLARE r ITEM%ROWTYPE; BEGIN SELECT * INTO r FROM ITEM WHERE ID = 1; "
         "DBMS_OUTPUT.PUT_LINE(r.NAME || ':' || r.PRICE); END;",
         "tea:1.5"},
        {"DECLARE n NUMBER; BEGIN\n  SELECT ID INTO n FROM ITEM WHERE ID = 99;\nEND;",
         "ORA-01403: no data found\nORA-06512: at line 2"},
        {"DECLARE n NUMBER; BEGIN SELECT ID INTO n FROM ITEM; END;",
         "ORA-01422: exact fetch returns more than requested number of rows\nORA-06512: at line 1"},
        {"DECLARE k NUMBER := 3; BEGIN UPDATE ITEM SET QTY = QTY + 1 WHERE ID < k; "
         "DBMS_OUTPUT.PUT_LINE(SQL%ROWCOUNT || CASE WHEN SQL%FOUND THEN 'f' END); ROLLBACK; END;",
         "2f"},
        {"DECLARE v NUMBER; BEGIN UPDATE ITEM SET QTY = 5 WHERE ID = 3 RETURNING QTY * 2 INTO v; "
         "DBMS_OUTPUT.PUT_LINE(v); ROLLBACK; END;",
         "10"},
        {"DECLARE CURSOR c(p_min NUMBER) IS SELECT NAME FROM ITEM WHERE PRICE >= p_min ORDER BY ID; "
         "n VARCHAR2(20); BEGIN OPEN c(10); LOOP FETCH c INTO n; EXIT WHEN c%NOTFOUND; "
         "DBMS_OUTPUT.PUT_LINE(c%ROWCOUNT || n); END LOOP; CLOSE c; END;",
         "1cup\n2pot"},
        {"BEGIN FOR r IN (SELECT ID, NAME FROM ITEM ORDER BY ID DESC) LOOP DBMS_OUTPUT.PUT_LINE(r.ID || "
         "r.NAME); "
         "END LOOP; END;",
         "3pot\n2cup\n1tea"},
        {"DECLARE CURSOR c IS SELECT NAME FROM ITEM WHERE QTY > 0 ORDER BY 1; BEGIN FOR r IN c LOOP "
         "DBMS_OUTPUT.PUT_LINE(r.NAME); END LOOP; END;",
         "cup\ntea"},
        {"DECLARE n NUMBER; t VARCHAR2(10) := 'ITEM'; BEGIN EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM ' || t "
         "|| "
         "' WHERE QTY > :q' INTO n USING 1; DBMS_OUTPUT.PUT_LINE(n); END;",
         "2"},
        {"DECLARE rc SYS_REFCURSOR; n VARCHAR2(20); BEGIN OPEN rc FOR SELECT NAME FROM ITEM WHERE ID > 1 "
         "ORDER BY ID; "
         "LOOP FETCH rc INTO n; EXIT WHEN rc%NOTFOUND; DBMS_OUTPUT.PUT_LINE(n); END LOOP; CLOSE rc; END;",
         "cup\npot"},
        {"DECLARE TYPE t IS TABLE OF ITEM.NAME%TYPE; names t; BEGIN SELECT NAME BULK COLLECT INTO names FROM "
         "ITEM "
         "ORDER BY ID; DBMS_OUTPUT.PUT_LINE(names.COUNT || names(3)); END;",
         "3pot"},
        {"BEGIN INSERT INTO ITEM VALUES (1, 'dup', 1, 1); EXCEPTION WHEN DUP_VAL_ON_INDEX THEN "
         "DBMS_OUTPUT.PUT_LINE(SUBSTR(SQLERRM, 1, 28)); END;",
         "ORA-00001: unique constraint"},
    });
}

TEST_F(SamplePlsql, ExceptionsAndHandlers)
{
    expectBlocks({
        {"DECLARE n NUMBER; BEGIN SELECT ID INTO n FROM ITEM WHERE ID = 0; EXCEPTION WHEN NO_DATA_FOUND THEN "
         "DBMS_OUTPUT.PUT_LINE('none ' || SQLCODE || ' ' || SQLERRM); END;",
         "none 100 ORA-01403: no data found"},
        {"DECLARE e EXCEPTION; BEGIN RAISE e; EXCEPTION WHEN e THEN DBMS_OUTPUT.PUT_LINE('mine ' || "
         "SQLCODE); END;",
         "mine 1"},
        {"DECLARE e EXCEPTION; PRAGMA EXCEPTION_INIT(e, -1); BEGIN INSERT INTO ITEM VALUES (1, 'x', 1, 1); "
         "EXCEPTION WHEN e THEN DBMS_OUTPUT.PUT_LINE('dup ' || SQLCODE); END;",
         "dup -1"},
        {"BEGIN RAISE_APPLICATION_ERROR(-20042, 'stock too low'); EXCEPTION WHEN OTHERS THEN "
         "DBMS_OUTPUT.PUT_LINE(SQLCODE || ': ' || SQLERRM); END;",
         "-20042: ORA-20042: stock too low"},
        {"BEGIN\n  RAISE_APPLICATION_ERROR(-20001, 'bad');\nEND;", "ORA-20001: bad\nORA-06512: at line 2"},
        {"DECLARE e EXCEPTION; BEGIN\n  RAISE e;\nEND;",
         "ORA-06510: PL/SQL: unhandled user-defined exception\nORA-06512: at line 2"},
        {"BEGIN BEGIN RAISE ZERO_DIVIDE; EXCEPTION WHEN ZERO_DIVIDE THEN DBMS_OUTPUT.PUT_LINE('inner'); "
         "RAISE; END; "
         "EXCEPTION WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE('outer ' || SQLCODE); END;",
         "inner\nouter -1476"},
        {"BEGIN SAVEPOINT a; INSERT INTO ITEM VALUES (7, 'x', 1, 1); ROLLBACK TO a; "
         "FOR r IN (SELECT COUNT(*) N FROM ITEM) LOOP DBMS_OUTPUT.PUT_LINE(r.N); END LOOP; END;",
         "3"},
    });
}

// A value that grows without end is stopped at the session's memory limit with Oracle's
// error, which a handler can take; the session, its earlier work and the block's own work
// stand as after any failed call.
TEST_F(SamplePlsql, RunawayValuesStopAtTheSessionsMemoryLimit)
{
    sample::Knobs knobs = database->knobs();
    knobs.sessionMemoryLimit = qint64(1) << 20;
    database->setKnobs(knobs);
    exec("INSERT INTO ITEM VALUES (4, 'jar', 1, 2)");
    const QString temp = QStringLiteral("ORA-01652: unable to extend temp segment by 128 in tablespace TEMP");
    const QString pga = QStringLiteral("ORA-04030: out of process memory when trying to allocate ");
    const struct
    {
        const char* Block;
        QString Error;
    } cases[] = {
        {"DECLARE c CLOB := 'x'; BEGIN INSERT INTO ITEM VALUES (5, 'lid', 1, 1); LOOP c := c || c; END LOOP; "
         "END;",
         temp},
        {"DECLARE TYPE T IS TABLE OF NUMBER INDEX BY PLS_INTEGER; v T; i PLS_INTEGER := 0; "
         "BEGIN LOOP i := i + 1; v(i) := i; END LOOP; END;",
         pga},
        {"DECLARE TYPE T IS TABLE OF NUMBER; v T := T(); BEGIN v.EXTEND(1000000000000); END;", pga},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Block);
        EXPECT_TRUE(error(c.Block).startsWith(c.Error)) << error(c.Block).toStdString();
        EXPECT_EQ(rows("SELECT ID FROM ITEM WHERE ID >= 4 ORDER BY ID"), QStringList{"4"});
    }
    // A handler takes it like any other error.
    EXPECT_EQ(output("DECLARE c CLOB := 'x'; BEGIN LOOP c := c || c; END LOOP; "
                     "EXCEPTION WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE(SQLCODE || ' ' || LENGTH(c)); END;"),
              "-1652 524288");
    // Within the limit, a long LOB is built as before.
    EXPECT_EQ(output("DECLARE c CLOB := 'x'; BEGIN FOR i IN 1..18 LOOP c := c || c; END LOOP; "
                     "DBMS_OUTPUT.PUT_LINE(LENGTH(c)); END;"),
              "262144");
    exec("COMMIT");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITEM"), QStringList{"4"});
}

// The session's PL/SQL values count against one total: collections of texts, each value
// far below any limit of its own, stop at it with ORA-04030 however many collections share
// it; a handler takes the error; what a call held is given back when it ends, and what a
// package holds stays counted until the session's package state goes.
TEST_F(SamplePlsql, CollectionsCountAgainstOneTotalPerSession)
{
    sample::Knobs knobs = database->knobs();
    knobs.sessionMemoryLimit = qint64(4) << 20;
    database->setKnobs(knobs);
    // Each item a text of 32767 characters, as a copy of its own would be.
    const QString declare = QStringLiteral("DECLARE TYPE T IS TABLE OF VARCHAR2(32767) INDEX BY PLS_INTEGER; "
                                           "a T; b T; s VARCHAR2(32767) := RPAD('x', 32767, 'y'); ");
    const auto fill = [&](int items) {
        return declare + QStringLiteral("BEGIN FOR i IN 1 .. %1 LOOP a(i) := s; END LOOP; END;").arg(items);
    };
    const QString pga = QStringLiteral("ORA-04030: out of process memory when trying to allocate ");
    const QString past = error(fill(1000));
    EXPECT_TRUE(past.startsWith(pga)) << past.toStdString();
    // Two collections, each within the total, together past it.
    const QString two =
        error(declare + "BEGIN FOR i IN 1 .. 40 LOOP a(i) := s; b(i) := a(i); END LOOP; END;");
    EXPECT_TRUE(two.startsWith(pga)) << two.toStdString();
    // The handler sees the collection as far as it came: about the total's worth of texts.
    const QString reached =
        output(declare + "BEGIN FOR i IN 1 .. 1000 LOOP a(i) := s; END LOOP; "
                         "EXCEPTION WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE(SQLCODE || ' ' || a.COUNT); END;");
    EXPECT_EQ(reached.section(QLatin1Char(' '), 0, 0), "-4030");
    EXPECT_GT(reached.section(QLatin1Char(' '), 1, 1).toInt(), 40);
    EXPECT_LE(reached.section(QLatin1Char(' '), 1, 1).toInt(), 64);
    // Given back: the same fill within the total runs again and again, as does a loop that
    // fills, replaces, trims and empties collections.
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(error(fill(40)), "");
    EXPECT_EQ(error(declare + "BEGIN FOR i IN 1 .. 300 LOOP a(1) := s; a(2) := a(1); a(2) := 'short'; "
                              "a.DELETE; a(i) := s; a.DELETE(i); b(i) := 'z'; END LOOP; END;"),
              "");
    EXPECT_EQ(
        error("DECLARE TYPE N IS TABLE OF VARCHAR2(32767); v N := N(); s VARCHAR2(32767) := RPAD('x', "
              "32767, 'y'); BEGIN FOR i IN 1 .. 300 LOOP v.EXTEND(2); v(v.LAST) := s; v.TRIM(2); END LOOP; "
              "END;"),
        "");
    exec("CREATE OR REPLACE PACKAGE KEEP AS\n  PROCEDURE fill(n NUMBER);\nEND;");
    exec(
        "CREATE OR REPLACE PACKAGE BODY KEEP AS\n  TYPE T IS TABLE OF VARCHAR2(32767) INDEX BY PLS_INTEGER;\n"
        "  g T;\n  PROCEDURE fill(n NUMBER) IS\n    s VARCHAR2(32767) := RPAD('x', 32767, 'y');\n  BEGIN\n"
        "    FOR i IN 1 .. n LOOP g(i) := s; END LOOP;\n  END;\nEND;");
    exec("BEGIN KEEP.fill(40); END;");
    const QString kept = error(fill(40));
    EXPECT_TRUE(kept.startsWith(pga)) << kept.toStdString();
    exec("BEGIN DBMS_SESSION.RESET_PACKAGE; END;");
    EXPECT_EQ(error(fill(40)), "");
    EXPECT_EQ(rows("SELECT 'alive' FROM DUAL"), QStringList{"alive"});
}

// DBMS_OUTPUT's buffer counts in the same total: an unlimited one stops at it with ORA-04030
// (a handler takes it, the session lives on), sooner when collections hold part of it; the
// lines read are given back. A bounded buffer stops at its own limit, a line at Oracle's.
TEST_F(SamplePlsql, OutputBufferCountsAgainstTheSessionsTotal)
{
    sample::Knobs knobs = database->knobs();
    knobs.sessionMemoryLimit = qint64(1) << 20;
    database->setKnobs(knobs);
    const QString pga = QStringLiteral("ORA-04030: out of process memory when trying to allocate ");
    const QString flood = QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); FOR i IN 1 .. 1000 LOOP "
                                         "DBMS_OUTPUT.PUT_LINE(RPAD('x', 32767, 'y')); END LOOP; END;");
    const QString failed = error(flood);
    EXPECT_TRUE(failed.startsWith(pga)) << failed.toStdString();
    EXPECT_EQ(rows("SELECT 'alive' FROM DUAL"), QStringList{"alive"});
    // The lines the buffer took, about the total's worth, are there to read.
    const QString counted = output("DECLARE l VARCHAR2(32767); st INTEGER; n INTEGER := 0; BEGIN LOOP "
                                   "DBMS_OUTPUT.GET_LINE(l, st); EXIT WHEN st <> 0; n := n + 1; END LOOP; "
                                   "DBMS_OUTPUT.PUT_LINE(n); END;");
    EXPECT_GT(counted.toInt(), 8);
    EXPECT_LE(counted.toInt(), 16);
    exec("BEGIN DBMS_OUTPUT.DISABLE; END;");
    // A handler takes it, and the lines read are given back: the flood runs again.
    const QString declare = QStringLiteral("DECLARE TYPE T IS TABLE OF VARCHAR2(32767) INDEX BY PLS_INTEGER; "
                                           "a T; s VARCHAR2(32767) := RPAD('x', 32767, 'y'); ");
    for (int run = 0; run < 2; ++run) {
        const QString caught = output(
            "DECLARE n INTEGER := 0; BEGIN FOR i IN 1 .. 1000 LOOP DBMS_OUTPUT.PUT_LINE(RPAD('x', 32767, "
            "'y')); n := i; END LOOP; EXCEPTION WHEN OTHERS THEN DBMS_OUTPUT.DISABLE; "
            "DBMS_OUTPUT.ENABLE(NULL); DBMS_OUTPUT.PUT_LINE(SQLCODE || ' ' || n); END;");
        EXPECT_EQ(caught.section(QLatin1Char(' '), 0, 0), "-4030");
        EXPECT_GT(caught.section(QLatin1Char(' '), 1, 1).toInt(), 8);
    }
    // Collections and the buffer share the total, whichever comes first.
    const QString both = output(declare + "BEGIN FOR i IN 1 .. 10 LOOP a(i) := s; END LOOP; "
                                          "FOR i IN 1 .. 1000 LOOP DBMS_OUTPUT.PUT_LINE(s); END LOOP; END;");
    EXPECT_TRUE(both.contains(pga)) << both.right(200).toStdString();
    const qsizetype put =
        both.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^xy+$"))).size();
    EXPECT_GT(put, 0);
    EXPECT_LT(put, 8);
    exec("BEGIN DBMS_OUTPUT.ENABLE(NULL); FOR i IN 1 .. 10 LOOP DBMS_OUTPUT.PUT_LINE(RPAD('x', 32767, 'y')); "
         "END LOOP; END;");
    const QString full = error(declare + "BEGIN FOR i IN 1 .. 10 LOOP a(i) := s; END LOOP; END;");
    EXPECT_TRUE(full.startsWith(pga)) << full.toStdString();
    exec("BEGIN DBMS_OUTPUT.DISABLE; END;");
    EXPECT_EQ(error(declare + "BEGIN FOR i IN 1 .. 10 LOOP a(i) := s; END LOOP; END;"), "");
    // A bounded buffer keeps its own limit; a line longer than Oracle's is refused.
    EXPECT_TRUE(
        error("BEGIN DBMS_OUTPUT.ENABLE(20000); FOR i IN 1 .. 1000 LOOP DBMS_OUTPUT.PUT_LINE(RPAD('x', "
              "100, 'y')); END LOOP; END;")
            .startsWith("ORA-20000: ORU-10027: buffer overflow, limit of 20000 bytes"));
    exec("BEGIN DBMS_OUTPUT.DISABLE; END;");
    EXPECT_TRUE(output("BEGIN DBMS_OUTPUT.PUT(RPAD('x', 32767, 'y')); DBMS_OUTPUT.PUT('z'); END;")
                    .startsWith("ORA-20000: ORU-10028: line length overflow, limit of 32767 bytes per line"));
    EXPECT_EQ(rows("SELECT 'alive' FROM DUAL"), QStringList{"alive"});
}

// Stored units: created through the layer, called from blocks with the error stack of
// each frame.
TEST_F(SamplePlsql, StoredProceduresFunctionsAndPackages)
{
    exec("CREATE OR REPLACE FUNCTION TWICE(p NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN p * 2;\nEND;");
    exec("CREATE OR REPLACE PROCEDURE FAIL_AT(p NUMBER) IS\n  n NUMBER;\nBEGIN\n"
         "  SELECT ID INTO n FROM ITEM WHERE ID = p;\nEND;");
    exec("CREATE OR REPLACE PACKAGE SHOP AS\n  g_calls NUMBER := 0;\n"
         "  PROCEDURE bump(p_by IN NUMBER DEFAULT 1, p_total OUT NUMBER);\n"
         "  FUNCTION describe(p NUMBER) RETURN VARCHAR2;\n  FUNCTION describe(p VARCHAR2) RETURN VARCHAR2;\n"
         "  PROCEDURE swap(a IN OUT NUMBER, b IN OUT NUMBER);\nEND SHOP;");
    exec("CREATE OR REPLACE PACKAGE BODY SHOP AS\n"
         "  PROCEDURE bump(p_by IN NUMBER DEFAULT 1, p_total OUT NUMBER) IS\n  BEGIN\n"
         "    g_calls := g_calls + p_by;\n    p_total := g_calls;\n  END;\n"
         "  FUNCTION describe(p NUMBER) RETURN VARCHAR2 IS BEGIN RETURN 'number ' || p; END;\n"
         "  FUNCTION describe(p VARCHAR2) RETURN VARCHAR2 IS BEGIN RETURN 'text ' || p; END;\n"
         "  PROCEDURE swap(a IN OUT NUMBER, b IN OUT NUMBER) IS t NUMBER := a; BEGIN a := b; b := t; END;\n"
         "BEGIN\n  g_calls := 100;\nEND SHOP;");
    expectBlocks({
        {"BEGIN DBMS_OUTPUT.PUT_LINE(TWICE(21)); END;", "42"},
        {"DECLARE t NUMBER; BEGIN SHOP.bump(p_total => t); SHOP.bump(5, t); DBMS_OUTPUT.PUT_LINE(t || ' ' || "
         "SHOP.g_calls); END;",
         "106 106"},
        {"DECLARE t NUMBER; BEGIN SHOP.bump(1, t); DBMS_OUTPUT.PUT_LINE(t); END;", "107"},
        {"BEGIN DBMS_OUTPUT.PUT_LINE(SHOP.describe(3)); DBMS_OUTPUT.PUT_LINE(SHOP.describe('x')); END;",
         "number 3\ntext x"},
        {"DECLARE a NUMBER := 1; b NUMBER := 2; BEGIN SHOP.swap(a, b); DBMS_OUTPUT.PUT_LINE(a || b); END;",
         "21"},
        {"BEGIN\n  FAIL_AT(42);\nEND;",
         "ORA-01403: no data found\nORA-06512: at \"SCOTT.FAIL_AT\", line 4\nORA-06512: at line 2"},
        {"BEGIN SHOP.nothing; END;",
         "ORA-06550: line 1, column 12:\nPLS-00302: component 'NOTHING' must be declared\n"
         "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored"},
        {"DECLARE t NUMBER; BEGIN SHOP.bump(1, 2, 3); END;",
         "ORA-06550: line 1, column 30:\nPLS-00306: wrong number or types of arguments in call to 'BUMP'\n"
         "ORA-06550: line 1, column 25:\nPL/SQL: Statement ignored"},
    });
    // Package state is per session.
    auto other = connect(QStringLiteral("SCOTT"));
    EXPECT_EQ(output(*other, "BEGIN DBMS_OUTPUT.PUT_LINE(SHOP.g_calls); END;"), "100");
    // Compiled again in another session: this session's state is discarded once.
    exec(*other,
         "CREATE OR REPLACE PACKAGE SHOP AS\n  g_calls NUMBER := 0;\n"
         "  PROCEDURE bump(p_by IN NUMBER DEFAULT 1, p_total OUT NUMBER);\n"
         "  FUNCTION describe(p NUMBER) RETURN VARCHAR2;\n  FUNCTION describe(p VARCHAR2) RETURN VARCHAR2;\n"
         "  PROCEDURE swap(a IN OUT NUMBER, b IN OUT NUMBER);\n  c_new CONSTANT NUMBER := 1;\nEND SHOP;");
    EXPECT_EQ(output("BEGIN DBMS_OUTPUT.PUT_LINE(SHOP.g_calls); END;"),
              "ORA-04068: existing state of packages has been discarded\n"
              "ORA-04061: existing state of package body \"SCOTT.SHOP\" has been invalidated\n"
              "ORA-04065: not executed, altered or dropped package body \"SCOTT.SHOP\"\n"
              "ORA-06508: PL/SQL: could not find program unit being called: \"SCOTT.SHOP\"\n"
              "ORA-06512: at line 1");
    EXPECT_EQ(output("BEGIN DBMS_OUTPUT.PUT_LINE(SHOP.g_calls); END;"), "100");
    // A unit with compile errors cannot run.
    exec("CREATE OR REPLACE PROCEDURE BROKEN IS BEGIN NULL END;");
    EXPECT_EQ(output("BEGIN\n  BROKEN;\nEND;"),
              "ORA-06550: line 2, column 3:\nPLS-00905: object SCOTT.BROKEN is invalid\n"
              "ORA-06550: line 2, column 3:\nPL/SQL: Statement ignored");
}

// Dynamic PL/SQL: blocks run by EXECUTE IMMEDIATE with their binds by position, their errors
// the caller's to handle.
TEST_F(SamplePlsql, DynamicBlocksTakeTheirBindsByPosition)
{
    expectBlocks({
        {"BEGIN EXECUTE IMMEDIATE 'BEGIN DBMS_OUTPUT.PUT_LINE(''hi''); END;'; END;", "hi"},
        {"BEGIN EXECUTE IMMEDIATE 'DECLARE n NUMBER := 2; BEGIN DBMS_OUTPUT.PUT_LINE(n * 3); END;'; END;",
         "6"},
        {"DECLARE n NUMBER; BEGIN EXECUTE IMMEDIATE 'BEGIN :x := 5; END;' USING OUT n; "
         "DBMS_OUTPUT.PUT_LINE(n); END;",
         "5"},
        // A block's repeated name takes its value once, at its first place.
        {"DECLARE a NUMBER := 2; r NUMBER; t NUMBER := 10; BEGIN EXECUTE IMMEDIATE "
         "'BEGIN :r := :a * 3; :t := :t + :a; END;' USING OUT r, a, IN OUT t; "
         "DBMS_OUTPUT.PUT_LINE(r || ' ' || t); END;",
         "6 12"},
        {"DECLARE s VARCHAR2(10) := 'pot'; BEGIN EXECUTE IMMEDIATE 'BEGIN :1 := :2 || :1; END;' "
         "USING IN OUT s, 'tea'; DBMS_OUTPUT.PUT_LINE(s); END;",
         "teapot"},
        {"BEGIN EXECUTE IMMEDIATE 'BEGIN UPDATE ITEM SET QTY = :q WHERE ID = :id; "
         "DBMS_OUTPUT.PUT_LINE(SQL%ROWCOUNT); END;' USING 7, 2; "
         "FOR r IN (SELECT QTY FROM ITEM WHERE ID = 2) LOOP DBMS_OUTPUT.PUT_LINE(r.QTY); END LOOP; ROLLBACK; "
         "END;",
         "1\n7"},
        // A SQL statement's repeated name takes a value each time.
        {"DECLARE n NUMBER; BEGIN EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM ITEM WHERE ID = :x OR ID = :x' "
         "INTO n USING 1, 3; DBMS_OUTPUT.PUT_LINE(n); END;",
         "2"},
        {"DECLARE n NUMBER; BEGIN EXECUTE IMMEDIATE 'SELECT SUM(ID) FROM ITEM WHERE ID IN (:QS$1, :x, :x)' "
         "INTO n USING 1, 2, 3; DBMS_OUTPUT.PUT_LINE(n); END;",
         "6"},
        {"BEGIN EXECUTE IMMEDIATE 'SELECT 1 FROM DUAL;'; END;",
         "ORA-00911: invalid character\nORA-06512: at line 1"},
        {"BEGIN EXECUTE IMMEDIATE 'CREATE TABLE DYN_T (A NUMBER);'; END;",
         "ORA-00911: invalid character\nORA-06512: at line 1"},
        {"BEGIN EXECUTE IMMEDIATE 'BEGIN :a := :b; END;' USING 1; END;",
         "ORA-01008: not all variables bound\nORA-06512: at line 1"},
        {"DECLARE n NUMBER; BEGIN EXECUTE IMMEDIATE 'BEGIN :a := 1; END;' USING OUT n, 2; END;",
         "ORA-01006: bind variable does not exist\nORA-06512: at line 1"},
        {"DECLARE n NUMBER; BEGIN EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM ITEM WHERE ID = :x OR ID = :x' "
         "INTO n USING 1; END;",
         "ORA-01008: not all variables bound\nORA-06512: at line 1"},
        {"DECLARE n NUMBER; BEGIN EXECUTE IMMEDIATE 'SELECT 1 FROM DUAL' INTO n USING 1; END;",
         "ORA-01006: bind variable does not exist\nORA-06512: at line 1"},
        {"BEGIN EXECUTE IMMEDIATE 'BEGIN NULL END;'; END;",
         "ORA-06550: line 1, column 12:\nPLS-00103: Encountered the symbol \"END\"\nORA-06512: at line 1"},
        // The block's failure is the caller's exception; its work is undone.
        {"BEGIN EXECUTE IMMEDIATE 'BEGIN DELETE FROM ITEM; RAISE_APPLICATION_ERROR(-20007, ''late''); END;'; "
         "EXCEPTION WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE(SQLCODE); "
         "FOR r IN (SELECT COUNT(*) N FROM ITEM) LOOP DBMS_OUTPUT.PUT_LINE(r.N); END LOOP; END;",
         "-20007\n3"},
        {"BEGIN EXECUTE IMMEDIATE 'DECLARE n NUMBER; BEGIN SELECT ID INTO n FROM ITEM WHERE ID = 0; END;'; "
         "EXCEPTION WHEN NO_DATA_FOUND THEN DBMS_OUTPUT.PUT_LINE('none'); END;",
         "none"},
        {"BEGIN\n  NULL;\n  EXECUTE IMMEDIATE 'BEGIN RAISE_APPLICATION_ERROR(-20007, ''late''); END;';\nEND;",
         "ORA-20007: late\nORA-06512: at line 1\nORA-06512: at line 3"},
    });
    // A block that runs itself without end stops with Oracle's error; the session lives on.
    EXPECT_TRUE(output("DECLARE s VARCHAR2(100) := 'BEGIN EXECUTE IMMEDIATE :s USING :s; END;'; "
                       "BEGIN EXECUTE IMMEDIATE s USING s; END;")
                    .startsWith("ORA-00036: maximum number of recursive SQL levels (50) exceeded\n"
                                "ORA-06512: at line 1\nORA-06512: at line 1"));
    EXPECT_EQ(output("BEGIN EXECUTE IMMEDIATE 'BEGIN DBMS_OUTPUT.PUT_LINE(''after''); END;'; END;"), "after");
}

// A row trigger's dynamic block that fails leaves nothing of its own work; the trigger handles
// the failure and the statement goes on over every row.
TEST_F(SamplePlsql, ATriggersFailedDynamicBlockUndoesOnlyItsOwnWork)
{
    exec("CREATE TABLE ITEM_LOG (NOTE VARCHAR2(40))");
    exec("CREATE OR REPLACE TRIGGER ITEM_AUDIT AFTER UPDATE ON ITEM FOR EACH ROW\nBEGIN\n"
         "  EXECUTE IMMEDIATE 'BEGIN INSERT INTO ITEM_LOG VALUES (:n); IF :q > 5 THEN "
         "RAISE_APPLICATION_ERROR(-20001, ''big''); END IF; END;' USING :NEW.NAME, :NEW.QTY;\n"
         "EXCEPTION\n  WHEN OTHERS THEN NULL;\nEND;");
    EXPECT_EQ(exec("UPDATE ITEM SET QTY = QTY + 1"), 3);
    EXPECT_EQ(rows("SELECT NOTE FROM ITEM_LOG ORDER BY 1"), (QStringList{"cup", "pot"}));
    EXPECT_EQ(rows("SELECT SUM(QTY) FROM ITEM"), QStringList{"16"});
}

// The program's stop reaches a block run by EXECUTE IMMEDIATE: the call ends with ORA-01013 and
// the session takes the next one.
TEST_F(SamplePlsql, ABreakStopsADynamicBlock)
{
    auto watcher = connect(QStringLiteral("ADMIN"));
    const QString sid = rows("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    const std::unique_ptr<QThread> breaker(QThread::create([&] {
        while (rows(*watcher, QStringLiteral("SELECT STATUS FROM V$SESSION WHERE SID = %1").arg(sid)) !=
               QStringList{"ACTIVE"})
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        main->breakExecution();
    }));
    breaker->start();
    const QString message = error("BEGIN EXECUTE IMMEDIATE 'BEGIN LOOP NULL; END LOOP; END;'; END;");
    breaker->wait();
    EXPECT_EQ(message.section(QLatin1Char('\n'), 0, 0),
              "ORA-01013: user requested cancel of current operation");
    EXPECT_EQ(output("BEGIN EXECUTE IMMEDIATE 'BEGIN DBMS_OUTPUT.PUT_LINE(''next''); END;'; END;"), "next");
}

// DDL of stored units with their code through EXECUTE IMMEDIATE: the units are there to call
// and fire; one compiled with errors is there too, and its creator learns of them.
TEST_F(SamplePlsql, DynamicDdlCreatesUnitsWithTheirCode)
{
    expectBlocks({
        {"BEGIN EXECUTE IMMEDIATE 'CREATE OR REPLACE PROCEDURE DYN_P(p NUMBER) AS BEGIN "
         "DBMS_OUTPUT.PUT_LINE(''p'' || p); END;'; EXECUTE IMMEDIATE 'BEGIN DYN_P(:n); END;' USING 5; END;",
         "p5"},
        {"BEGIN DYN_P(4); END;", "p4"},
        {"BEGIN EXECUTE IMMEDIATE 'CREATE OR REPLACE TRIGGER ITEM_QTY BEFORE INSERT ON ITEM FOR EACH ROW\n"
         "BEGIN\n  IF :NEW.QTY IS NULL THEN\n    :NEW.QTY := 0;\n  END IF;\n"
         "  DBMS_OUTPUT.PUT_LINE(''new '' || :NEW.ID);\nEND;'; END;",
         ""},
        {"BEGIN INSERT INTO ITEM (ID, NAME) VALUES (4, 'jar'); "
         "FOR r IN (SELECT QTY FROM ITEM WHERE ID = 4) LOOP DBMS_OUTPUT.PUT_LINE(r.QTY); END LOOP; ROLLBACK; "
         "END;",
         "new 4\n0"},
        {"BEGIN EXECUTE IMMEDIATE 'CREATE OR REPLACE PACKAGE DYN_PK AS FUNCTION twice(n NUMBER) RETURN "
         "NUMBER; "
         "END;'; EXECUTE IMMEDIATE 'CREATE OR REPLACE PACKAGE BODY DYN_PK AS FUNCTION twice(n NUMBER) RETURN "
         "NUMBER IS BEGIN RETURN n * 2; END; END;'; END;",
         ""},
        {"BEGIN DBMS_OUTPUT.PUT_LINE(DYN_PK.twice(21)); END;", "42"},
        {"BEGIN EXECUTE IMMEDIATE 'CREATE OR REPLACE TYPE DYN_T AS OBJECT (n NUMBER, MEMBER FUNCTION twice "
         "RETURN NUMBER)'; EXECUTE IMMEDIATE 'CREATE OR REPLACE TYPE BODY DYN_T AS MEMBER FUNCTION twice "
         "RETURN NUMBER IS BEGIN RETURN n * 2; END; END;'; END;",
         ""},
        {"DECLARE o DYN_T := DYN_T(4); BEGIN DBMS_OUTPUT.PUT_LINE(o.twice); END;", "8"},
        // A unit's ":NEW" is no placeholder.
        {"BEGIN EXECUTE IMMEDIATE 'CREATE OR REPLACE TRIGGER ITEM_QTY BEFORE INSERT ON ITEM FOR EACH ROW "
         "BEGIN :NEW.QTY := :NEW.QTY; END;' USING 1; END;",
         "ORA-01006: bind variable does not exist\nORA-06512: at line 1"},
        {"BEGIN EXECUTE IMMEDIATE 'CREATE OR REPLACE PROCEDURE DYN_BAD AS BEGIN NULL END;'; "
         "EXCEPTION WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE(SQLERRM); END;",
         "ORA-24344: success with compilation error"},
    });
    EXPECT_EQ(rows("SELECT OBJECT_NAME || ' ' || STATUS FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'DYN\\_%' "
                   "ESCAPE '\\' ORDER BY 1"),
              (QStringList{"DYN_BAD INVALID", "DYN_P VALID", "DYN_PK VALID", "DYN_PK VALID", "DYN_T VALID",
                           "DYN_T VALID"}));
}

// The client calls a procedure with in, out and in/out binds.
TEST_F(SamplePlsql, ClientBindsInOutAndInOut)
{
    exec("CREATE OR REPLACE PROCEDURE PRICE_OF(p_id IN NUMBER, p_name OUT VARCHAR2, p_total IN OUT NUMBER) "
         "IS\n"
         "BEGIN\n  SELECT NAME, p_total + PRICE * QTY INTO p_name, p_total FROM ITEM WHERE ID = p_id;\nEND;");
    TqzQuery query;
    query.setConnection(main.get());
    query.setSQL(QStringLiteral("BEGIN PRICE_OF(:ID, :NAME, :TOTAL); END;"));
    query.paramByName(QStringLiteral("ID")).setValue(2);
    query.paramByName(QStringLiteral("NAME")).setParamType(TParamType::ptOutput);
    query.paramByName(QStringLiteral("NAME")).setDataType(TFieldType::ftWideString);
    query.paramByName(QStringLiteral("TOTAL")).setParamType(TParamType::ptInputOutput);
    query.paramByName(QStringLiteral("TOTAL")).setDataType(TFieldType::ftFloat);
    query.paramByName(QStringLiteral("TOTAL")).setValue(4);
    query.execSQL();
    EXPECT_EQ(query.paramByName(QStringLiteral("NAME")).asString(), QStringLiteral("cup"));
    EXPECT_EQ(query.paramByName(QStringLiteral("TOTAL")).value().toDouble(), 40.0);
    // A function's result into a bind.
    exec("CREATE OR REPLACE FUNCTION STOCK_VALUE RETURN NUMBER IS v NUMBER;\n"
         "BEGIN SELECT SUM(QTY * PRICE) INTO v FROM ITEM; RETURN v; END;");
    query.setSQL(QStringLiteral("BEGIN :V := STOCK_VALUE; END;"));
    query.paramByName(QStringLiteral("V")).setParamType(TParamType::ptOutput);
    query.paramByName(QStringLiteral("V")).setDataType(TFieldType::ftFloat);
    query.execSQL();
    EXPECT_EQ(query.paramByName(QStringLiteral("V")).value().toDouble(), 51.0);
}

// Stored functions in SQL: in the select list and WHERE, standalone and in packages.
TEST_F(SamplePlsql, StoredFunctionsInSql)
{
    exec("CREATE OR REPLACE FUNCTION NET_PRICE(p NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN ROUND(p * 1.1, "
         "2);\nEND;");
    exec("CREATE OR REPLACE FUNCTION ITEM_NAME(p_id NUMBER) RETURN VARCHAR2 IS n VARCHAR2(20);\n"
         "BEGIN\n  SELECT NAME INTO n FROM ITEM WHERE ID = p_id;\n  RETURN n;\nEND;");
    exec("CREATE OR REPLACE FUNCTION TOUCH(p NUMBER) RETURN NUMBER IS\nBEGIN\n"
         "  UPDATE ITEM SET QTY = QTY WHERE ID = p;\n  RETURN 1;\nEND;");
    exec("CREATE OR REPLACE PACKAGE PRICING AS FUNCTION band(p NUMBER) RETURN VARCHAR2; END;");
    exec("CREATE OR REPLACE PACKAGE BODY PRICING AS FUNCTION band(p NUMBER) RETURN VARCHAR2 IS\n"
         "BEGIN RETURN CASE WHEN p < 10 THEN 'low' ELSE 'high' END; END; END;");
    expectCases({
        {"SELECT ID, NET_PRICE(PRICE) FROM ITEM WHERE NET_PRICE(PRICE) > 10 ORDER BY ID", {"2|13.2", "3|44"}},
        {"SELECT ITEM_NAME(2), ITEM_NAME(99) FROM DUAL", {"cup|<null>"}},
        {"SELECT NAME, PRICING.band(PRICE), SCOTT.PRICING.band(PRICE * 10) FROM ITEM ORDER BY ID",
         {"tea|low|high", "cup|high|high", "pot|high|high"}},
        {"SELECT TOUCH(1) FROM DUAL",
         {},
         "ORA-14551: cannot perform a DML operation inside a query\nORA-06512: at \"SCOTT.TOUCH\", line 3"},
        {"SELECT NO_SUCH_FUNCTION(1) FROM DUAL", {}, "ORA-00904"},
    });
}

// A REF CURSOR returned into an out bind is the query's result set.
TEST_F(SamplePlsql, RefCursorOutBindsOpenAsResultSets)
{
    exec("CREATE OR REPLACE FUNCTION ITEMS_FROM(p_id NUMBER) RETURN SYS_REFCURSOR IS c SYS_REFCURSOR;\n"
         "BEGIN\n  OPEN c FOR SELECT ID, NAME FROM ITEM WHERE ID >= p_id ORDER BY ID;\n  RETURN c;\nEND;");
    exec("CREATE OR REPLACE PROCEDURE LIST_ITEMS(p_name IN VARCHAR2, p_rows OUT SYS_REFCURSOR) IS\n"
         "BEGIN\n  OPEN p_rows FOR SELECT NAME, QTY FROM ITEM WHERE NAME LIKE p_name ORDER BY NAME;\nEND;");
    struct Case
    {
        const char* sql;
        const char* in;
        QVariant value;
        QStringList rows;
    };
    const Case cases[] = {
        {"BEGIN :RC := ITEMS_FROM(:P); END;", "P", 2, {"2|cup", "3|pot"}},
        {"BEGIN LIST_ITEMS(:P, :RC); END;", "P", QStringLiteral("%t%"), {"pot|0", "tea|10"}},
        {"BEGIN OPEN :RC FOR SELECT COUNT(*) N FROM ITEM WHERE QTY > :P; END;", "P", 1, {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        TqzQuery query;
        query.setConnection(main.get());
        query.setSQL(QString::fromUtf8(c.sql));
        query.paramByName(QStringLiteral("RC")).setParamType(TParamType::ptOutput);
        query.paramByName(QStringLiteral("RC")).setDataType(TFieldType::ftCursor);
        query.paramByName(QString::fromUtf8(c.in)).setValue(c.value);
        query.open();
        EXPECT_EQ(dbtest::rowsOf(query), c.rows);
    }
}

} // namespace

namespace {

// Order processing of a small shop: cursors, collections, exceptions, dynamic SQL.
const char* const kOrderPackage = R"(CREATE OR REPLACE PACKAGE ORDER_DESK AS
  -- Errors the desk raises
  out_of_stock EXCEPTION;
  PRAGMA EXCEPTION_INIT(out_of_stock, -20010);
  unknown_item EXCEPTION;
  PRAGMA EXCEPTION_INIT(unknown_item, -20011);

  TYPE t_line IS RECORD (item_id ITEM.ID%TYPE, qty NUMBER(5));
  TYPE t_lines IS TABLE OF t_line INDEX BY PLS_INTEGER;
  TYPE t_names IS TABLE OF VARCHAR2(20);

  g_orders_taken PLS_INTEGER := 0;
  c_tax_rate CONSTANT NUMBER := 0.08;

  FUNCTION line_total(p_item_id IN NUMBER, p_qty IN NUMBER) RETURN NUMBER;
  PROCEDURE take_order(p_customer IN VARCHAR2, p_lines IN t_lines, p_order_id OUT NUMBER,
                       p_total OUT NUMBER);
  PROCEDURE cancel_order(p_order_id IN NUMBER);
  FUNCTION low_stock(p_limit IN NUMBER DEFAULT 5) RETURN t_names;
  FUNCTION count_rows(p_table IN VARCHAR2, p_where IN VARCHAR2 DEFAULT NULL) RETURN NUMBER;
  PROCEDURE report(p_order_id IN NUMBER);
  FUNCTION orders_of(p_customer IN VARCHAR2) RETURN SYS_REFCURSOR;
END ORDER_DESK;)";

const char* const kOrderPackageBody = R"(CREATE OR REPLACE PACKAGE BODY ORDER_DESK AS
  g_next_id NUMBER;

  -- The price of one item, or unknown_item
  FUNCTION price_of(p_item_id IN NUMBER) RETURN NUMBER IS
    v_price ITEM.PRICE%TYPE;
  BEGIN
    SELECT PRICE INTO v_price FROM ITEM WHERE ID = p_item_id;
    RETURN v_price;
  EXCEPTION
    WHEN NO_DATA_FOUND THEN
      RAISE_APPLICATION_ERROR(-20011, 'unknown item ' || p_item_id);
  END price_of;

  FUNCTION line_total(p_item_id IN NUMBER, p_qty IN NUMBER) RETURN NUMBER IS
  BEGIN
    RETURN ROUND(price_of(p_item_id) * p_qty * (1 + c_tax_rate), 2);
  END line_total;

  PROCEDURE reserve(p_item_id IN NUMBER, p_qty IN NUMBER) IS
    CURSOR c_item IS SELECT QTY FROM ITEM WHERE ID = p_item_id;
    v_stock ITEM.QTY%TYPE;
  BEGIN
    OPEN c_item;
    FETCH c_item INTO v_stock;
    IF c_item%NOTFOUND THEN
      CLOSE c_item;
      RAISE unknown_item;
    END IF;
    CLOSE c_item;
    IF v_stock < p_qty THEN
      RAISE_APPLICATION_ERROR(-20010, 'only ' || v_stock || ' left of item ' || p_item_id);
    END IF;
    UPDATE ITEM SET QTY = QTY - p_qty WHERE ID = p_item_id;
  END reserve;

  PROCEDURE take_order(p_customer IN VARCHAR2, p_lines IN t_lines, p_order_id OUT NUMBER,
                       p_total OUT NUMBER) IS
    i PLS_INTEGER;
    v_amount NUMBER;
  BEGIN
    IF p_lines.COUNT = 0 THEN
      RAISE_APPLICATION_ERROR(-20012, 'an order needs lines');
    END IF;
    SAVEPOINT before_order;
    SELECT NVL(MAX(ORDER_ID), 0) + 1 INTO p_order_id FROM ORDERS;
    INSERT INTO ORDERS (ORDER_ID, CUSTOMER, STATUS) VALUES (p_order_id, p_customer, 'NEW');
    p_total := 0;
    i := p_lines.FIRST;
    WHILE i IS NOT NULL LOOP
      reserve(p_lines(i).item_id, p_lines(i).qty);
      v_amount := line_total(p_lines(i).item_id, p_lines(i).qty);
      INSERT INTO ORDER_LINES (ORDER_ID, LINE_NO, ITEM_ID, QTY, AMOUNT)
      VALUES (p_order_id, i, p_lines(i).item_id, p_lines(i).qty, v_amount);
      p_total := p_total + v_amount;
      i := p_lines.NEXT(i);
    END LOOP;
    UPDATE ORDERS SET TOTAL = p_total WHERE ORDER_ID = p_order_id;
    g_orders_taken := g_orders_taken + 1;
  EXCEPTION
    WHEN out_of_stock OR unknown_item THEN
      ROLLBACK TO before_order;
      p_order_id := NULL;
      RAISE;
  END take_order;

  PROCEDURE cancel_order(p_order_id IN NUMBER) IS
    v_status ORDERS.STATUS%TYPE;
  BEGIN
    SELECT STATUS INTO v_status FROM ORDERS WHERE ORDER_ID = p_order_id FOR UPDATE;
    CASE v_status
      WHEN 'CANCELLED' THEN
        RETURN;
      WHEN 'NEW' THEN
        FOR l IN (SELECT ITEM_ID, QTY FROM ORDER_LINES WHERE ORDER_ID = p_order_id) LOOP
          UPDATE ITEM SET QTY = QTY + l.QTY WHERE ID = l.ITEM_ID;
        END LOOP;
        UPDATE ORDERS SET STATUS = 'CANCELLED' WHERE ORDER_ID = p_order_id;
    ELSE
      RAISE_APPLICATION_ERROR(-20013, 'order ' || p_order_id || ' is ' || v_status);
    END CASE;
  END cancel_order;

  FUNCTION low_stock(p_limit IN NUMBER DEFAULT 5) RETURN t_names IS
    v_names t_names := t_names();
  BEGIN
    FOR r IN (SELECT NAME FROM ITEM WHERE QTY < p_limit ORDER BY NAME) LOOP
      v_names.EXTEND;
      v_names(v_names.LAST) := r.NAME;
    END LOOP;
    RETURN v_names;
  END low_stock;

  -- Table names for dynamic SQL: a plain identifier only
  FUNCTION safe_name(p IN VARCHAR2) RETURN VARCHAR2 IS
  BEGIN
    IF NOT REGEXP_LIKE(p, '^[A-Za-z][A-Za-z0-9_]*$') THEN
      RAISE_APPLICATION_ERROR(-20014, 'bad name ' || p);
    END IF;
    RETURN p;
  END safe_name;

  FUNCTION count_rows(p_table IN VARCHAR2, p_where IN VARCHAR2 DEFAULT NULL) RETURN NUMBER IS
    v_count NUMBER;
    v_sql VARCHAR2(200) := 'SELECT COUNT(*) FROM ' || safe_name(p_table);
  BEGIN
    IF p_where IS NOT NULL THEN
      v_sql := v_sql || ' WHERE ' || p_where;
    END IF;
    EXECUTE IMMEDIATE v_sql INTO v_count;
    RETURN v_count;
  END count_rows;

  PROCEDURE report(p_order_id IN NUMBER) IS
    CURSOR c_lines(p_id NUMBER) IS
      SELECT L.LINE_NO, I.NAME, L.QTY, L.AMOUNT
        FROM ORDER_LINES L JOIN ITEM I ON I.ID = L.ITEM_ID
       WHERE L.ORDER_ID = p_id ORDER BY L.LINE_NO;
    v_line c_lines%ROWTYPE;
    v_order ORDERS%ROWTYPE;
  BEGIN
    SELECT * INTO v_order FROM ORDERS WHERE ORDER_ID = p_order_id;
    DBMS_OUTPUT.PUT_LINE('order ' || v_order.ORDER_ID || ' for ' || v_order.CUSTOMER || ' ('
                         || v_order.STATUS || ')');
    OPEN c_lines(p_order_id);
    LOOP
      FETCH c_lines INTO v_line;
      EXIT WHEN c_lines%NOTFOUND;
      DBMS_OUTPUT.PUT_LINE('  ' || v_line.LINE_NO || '. ' || RPAD(v_line.NAME, 5) || v_line.QTY || ' = '
                           || TO_CHAR(v_line.AMOUNT, 'FM990.00'));
    END LOOP;
    DBMS_OUTPUT.PUT_LINE('  lines: ' || c_lines%ROWCOUNT || ', total ' || TO_CHAR(v_order.TOTAL, 'FM990.00'));
    CLOSE c_lines;
  EXCEPTION
    WHEN NO_DATA_FOUND THEN
      DBMS_OUTPUT.PUT_LINE('no order ' || p_order_id);
  END report;

  FUNCTION orders_of(p_customer IN VARCHAR2) RETURN SYS_REFCURSOR IS
    c SYS_REFCURSOR;
  BEGIN
    OPEN c FOR 'SELECT ORDER_ID, STATUS, TOTAL FROM ORDERS WHERE CUSTOMER = :c ORDER BY ORDER_ID'
      USING p_customer;
    RETURN c;
  END orders_of;

BEGIN
  g_orders_taken := 0;
END ORDER_DESK;)";

} // namespace

TEST_F(SamplePlsql, OrderDeskPackageRunsBusinessLogic)
{
    exec("CREATE TABLE ORDERS (ORDER_ID NUMBER PRIMARY KEY, CUSTOMER VARCHAR2(20), STATUS VARCHAR2(10), "
         "TOTAL NUMBER(10,2))");
    exec("CREATE TABLE ORDER_LINES (ORDER_ID NUMBER, LINE_NO NUMBER, ITEM_ID NUMBER, QTY NUMBER, "
         "AMOUNT NUMBER(10,2))");
    exec(QString::fromUtf8(kOrderPackage));
    exec(QString::fromUtf8(kOrderPackageBody));
    EXPECT_EQ(
        rows("SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'ORDER_DESK' ORDER BY 1"),
        (QStringList{"PACKAGE|VALID", "PACKAGE BODY|VALID"}));
    expectBlocks({
        {"DECLARE l ORDER_DESK.t_lines; id NUMBER; total NUMBER; BEGIN\n"
         "  l(1).item_id := 1; l(1).qty := 4; l(2).item_id := 2; l(2).qty := 1;\n"
         "  ORDER_DESK.take_order('aoi', l, id, total);\n"
         "  DBMS_OUTPUT.PUT_LINE(id || ' ' || total || ' ' || ORDER_DESK.g_orders_taken);\n"
         "  ORDER_DESK.report(id);\nEND;",
         "1 19.44 1\norder 1 for aoi (NEW)\n  1. tea  4 = 6.48\n  2. cup  1 = 12.96\n  lines: 2, total "
         "19.44"},
        {"DECLARE l ORDER_DESK.t_lines; id NUMBER := 7; total NUMBER; BEGIN\n"
         "  l(1).item_id := 1; l(1).qty := 1; l(2).item_id := 3; l(2).qty := 2;\n"
         "  ORDER_DESK.take_order('ren', l, id, total);\n"
         "EXCEPTION WHEN ORDER_DESK.out_of_stock THEN\n"
         "  DBMS_OUTPUT.PUT_LINE(SQLERRM || ' / ' || NVL(TO_CHAR(id), 'no id'));\nEND;",
         "ORA-20010: only 0 left of item 3 / 7"},
        {"DECLARE n ORDER_DESK.t_names; BEGIN n := ORDER_DESK.low_stock; FOR i IN 1 .. n.COUNT LOOP\n"
         "  DBMS_OUTPUT.PUT_LINE(i || ' ' || n(i)); END LOOP; END;",
         "1 cup\n2 pot"},
        {"BEGIN DBMS_OUTPUT.PUT_LINE(ORDER_DESK.count_rows('ITEM') || ' ' || "
         "ORDER_DESK.count_rows('ORDER_LINES', 'QTY > 1')); END;",
         "3 1"},
        {"BEGIN DBMS_OUTPUT.PUT_LINE(ORDER_DESK.count_rows('ITEM; DROP TABLE ITEM')); END;",
         "ORA-20014: bad name ITEM; DROP TABLE ITEM\nORA-06512: at \"SCOTT.ORDER_DESK\", line 98\n"
         "ORA-06512: at \"SCOTT.ORDER_DESK\", line 105\nORA-06512: at line 1"},
        {"BEGIN ORDER_DESK.cancel_order(1); ORDER_DESK.cancel_order(1); ORDER_DESK.report(1); "
         "ORDER_DESK.report(5); END;",
         "order 1 for aoi (CANCELLED)\n  1. tea  4 = 6.48\n  2. cup  1 = 12.96\n  lines: 2, total 19.44\nno "
         "order 5"},
        {"DECLARE l ORDER_DESK.t_lines; id NUMBER; total NUMBER; BEGIN\n"
         "  l(1).item_id := 9; l(1).qty := 1;\n  ORDER_DESK.take_order('ren', l, id, total);\nEND;",
         // Re-raised by take_order's handler: the stack starts there.
         "ORA-20011: \nORA-06512: at \"SCOTT.ORDER_DESK\", line 64\nORA-06512: at line 3"},
    });
    // Stock went back with the cancelled order; the failed orders left nothing.
    EXPECT_EQ(rows("SELECT ID, QTY FROM ITEM ORDER BY ID"), (QStringList{"1|10", "2|3", "3|0"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ORDERS"), (QStringList{"1"}));
    // The REF CURSOR function, as the client reads it.
    TqzQuery query;
    query.setConnection(main.get());
    query.setSQL(QStringLiteral("BEGIN :RC := ORDER_DESK.orders_of(:WHO); END;"));
    query.paramByName(QStringLiteral("RC")).setParamType(TParamType::ptOutput);
    query.paramByName(QStringLiteral("RC")).setDataType(TFieldType::ftCursor);
    query.paramByName(QStringLiteral("WHO")).setValue(QStringLiteral("aoi"));
    query.open();
    EXPECT_EQ(dbtest::rowsOf(query), (QStringList{"1|CANCELLED|19.44"}));
}

// The seed's own package runs as its owner: an overload with a record table, OUT and IN OUT
// parameters, a BOOLEAN function and the package variable.
TEST_F(SamplePlsql, SeedOrderPackageRuns)
{
    auto owner = connect(QStringLiteral("TEASHOP"));
    EXPECT_EQ(output(*owner,
                     "DECLARE c NUMBER; sc CHAR(4); p NUMBER; id NUMBER; l TEA_ORDER_PKG.T_LINES;\n"
                     "  s TEA_ORDER.STATUS%TYPE := 'PAID';\nBEGIN\n"
                     "  SELECT MIN(CUSTOMER_ID) INTO c FROM TEA_CUSTOMER;\n"
                     "  SELECT MIN(SHOP_CODE) INTO sc FROM TEA_SHOP;\n"
                     "  SELECT MIN(PRODUCT_ID) INTO p FROM TEA_PRODUCT;\n"
                     "  l(1).PRODUCT_ID := p; l(1).QUANTITY := 2; l(1).PRICE := 150;\n"
                     "  l(2).PRODUCT_ID := p; l(2).QUANTITY := 1; l(2).PRICE := 20.5;\n"
                     "  TEA_ORDER_PKG.ADD_ORDER(c, sc, l, id);\n"
                     "  DBMS_OUTPUT.PUT_LINE(TEA_ORDER_PKG.ORDER_TOTAL(id));\n"
                     "  TEA_ORDER_PKG.SET_STATUS(id, s);\n"
                     "  DBMS_OUTPUT.PUT_LINE(s || CASE WHEN TEA_ORDER_PKG.IS_SHIPPED(id) THEN ' shipped' "
                     "ELSE ' not shipped' END);\n"
                     "  DBMS_OUTPUT.PUT_LINE(CASE WHEN TEA_ORDER_PKG.G_LAST_ORDER_ID = id THEN 'last' END);\n"
                     "  ROLLBACK;\nEND;"),
              "320.5\nPAID not shipped\nlast");
}

namespace {

// The seed's REF CURSOR function, read by the client as the execution window reads it.
TEST_F(SamplePlsql, SeedRefCursorFunctionOpensTheCustomersOrders)
{
    auto owner = connect(QStringLiteral("TEASHOP"));
    const QStringList expected = rows(
        *owner, "SELECT ORDER_ID || '|' || SHOP_CODE || '|' || STATUS FROM TEA_ORDER WHERE CUSTOMER_ID = "
                "(SELECT MIN(CUSTOMER_ID) FROM TEA_ORDER) ORDER BY ORDER_ID");
    ASSERT_FALSE(expected.isEmpty());
    TqzQuery query;
    query.setConnection(owner.get());
    query.setSQL(QStringLiteral("BEGIN :RC := TEA_ORDERS_OF(:C); END;"));
    query.paramByName(QStringLiteral("RC")).setParamType(TParamType::ptOutput);
    query.paramByName(QStringLiteral("RC")).setDataType(TFieldType::ftCursor);
    query.paramByName(QStringLiteral("C"))
        .setValue(rows(*owner, "SELECT MIN(CUSTOMER_ID) FROM TEA_ORDER").front().toLongLong());
    query.open();
    QStringList got;
    for (const QString& row : dbtest::rowsOf(query)) {
        const QStringList cells = row.split(QLatin1Char('|'));
        ASSERT_EQ(cells.size(), 4) << row.toStdString();
        got << cells[0] + QLatin1Char('|') + cells[1] + QLatin1Char('|') + cells[3];
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(rows(*owner, "SELECT DATA_TYPE FROM USER_ARGUMENTS WHERE OBJECT_NAME = 'TEA_ORDERS_OF' "
                           "ORDER BY POSITION"),
              QStringList({"REF CURSOR", "NUMBER"}));
}

// SQL inside a package calls the package's public functions by their short names.
TEST_F(SamplePlsql, PackageFunctionsInTheirOwnSql)
{
    exec("CREATE OR REPLACE PACKAGE PRICING AS\n  FUNCTION gross(p NUMBER) RETURN NUMBER;\n"
         "  FUNCTION dearest RETURN VARCHAR2;\nEND;");
    exec("CREATE OR REPLACE PACKAGE BODY PRICING AS\n"
         "  FUNCTION gross(p NUMBER) RETURN NUMBER IS BEGIN RETURN p * 2; END;\n"
         "  FUNCTION dearest RETURN VARCHAR2 IS\n    n VARCHAR2(20);\n  BEGIN\n"
         "    SELECT NAME INTO n FROM ITEM WHERE gross(PRICE) = (SELECT MAX(gross(PRICE)) FROM ITEM);\n"
         "    RETURN n;\n  END;\nEND;");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'PRICING' ORDER BY OBJECT_TYPE"),
              QStringList({"VALID", "VALID"}));
    expectBlocks({
        {"BEGIN DBMS_OUTPUT.PUT_LINE(PRICING.dearest); END;", "pot"},
        // A function of a block is no function of SQL.
        {"DECLARE\n  n NUMBER;\n  FUNCTION twice(p NUMBER) RETURN NUMBER IS BEGIN RETURN p * 2; END;\nBEGIN\n"
         "  SELECT twice(QTY) INTO n FROM ITEM WHERE ID = 1;\nEND;",
         "ORA-06550: line 5, column 10:\nPLS-00231: function 'TWICE' may not be used in SQL\n"
         "ORA-06550: line 5, column 10:\nPL/SQL: ORA-00904: : invalid identifier\n"
         "ORA-06550: line 5, column 3:\nPL/SQL: SQL Statement ignored"},
    });
}

} // namespace

namespace {

// TABLE(f(...)) reads the collection a function returns; a pipelined function gives its rows
// through PIPE ROW.
TEST_F(SamplePlsql, TableFunctionsAndPipelinedFunctions)
{
    exec("CREATE TYPE NUM_LIST AS TABLE OF NUMBER");
    exec("CREATE TYPE ITEM_ROW AS OBJECT (ID NUMBER, LABEL VARCHAR2(30))");
    exec("CREATE TYPE ITEM_ROWS AS TABLE OF ITEM_ROW");
    exec("CREATE FUNCTION FIRST_N(p NUMBER) RETURN NUM_LIST IS\n  l NUM_LIST := NUM_LIST();\nBEGIN\n"
         "  FOR i IN 1 .. p LOOP\n    l.EXTEND;\n    l(l.COUNT) := i * 10;\n  END LOOP;\n  RETURN l;\nEND;");
    exec("CREATE FUNCTION ITEM_LABELS(p_min NUMBER) RETURN ITEM_ROWS PIPELINED IS\nBEGIN\n"
         "  FOR r IN (SELECT ID, NAME, QTY FROM ITEM WHERE QTY >= p_min ORDER BY ID) LOOP\n"
         "    PIPE ROW(ITEM_ROW(r.ID, r.NAME || ' x' || r.QTY));\n  END LOOP;\n  RETURN;\nEND;");
    EXPECT_EQ(rows("SELECT OBJECT_NAME, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE = 'FUNCTION' ORDER BY 1"),
              QStringList({"FIRST_N|VALID", "ITEM_LABELS|VALID"}));
    expectCases({
        {"SELECT COLUMN_VALUE FROM TABLE(FIRST_N(3))", {"10", "20", "30"}},
        {"SELECT SUM(COLUMN_VALUE), COUNT(*) FROM TABLE(FIRST_N(4))", {"100|4"}},
        {"SELECT t.ID, t.LABEL FROM TABLE(ITEM_LABELS(1)) t ORDER BY t.ID", {"1|tea x10", "2|cup x3"}},
        {"SELECT * FROM TABLE(ITEM_LABELS(5))", {"1|tea x10"}},
        {"SELECT i.NAME FROM ITEM i JOIN TABLE(FIRST_N(2)) n ON n.COLUMN_VALUE / 10 = i.ID ORDER BY 1",
         {"cup", "tea"}},
        {"SELECT COUNT(*) FROM TABLE(FIRST_N(0))", {"0"}},
        {"SELECT * FROM TABLE(NO_SUCH_FUNCTION(1))", {}, "ORA-00904"},
        {"SELECT PIPELINED FROM USER_PROCEDURES WHERE OBJECT_NAME = 'ITEM_LABELS'", {"YES"}},
    });
    // The rows also reach PL/SQL's own queries.
    expectBlocks({
        {"BEGIN\n  FOR r IN (SELECT LABEL FROM TABLE(ITEM_LABELS(3)) ORDER BY 1) LOOP\n"
         "    DBMS_OUTPUT.PUT_LINE(r.LABEL);\n  END LOOP;\nEND;",
         "cup x3\ntea x10"},
    });
    EXPECT_TRUE(output("BEGIN\n  PIPE ROW(1);\nEND;")
                    .startsWith("ORA-06550: line 2, column 3:\nPLS-00629: PIPE statement cannot be used in "
                                "non-pipelined functions"));
}

} // namespace
