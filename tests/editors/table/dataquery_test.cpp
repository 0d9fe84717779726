// The data pages' query as text: condition rows, sort cells, the select list of each editor,
// the automatic quoting, the carry-over of conditions, the row limit and the bind rows.

#include "editors/table/dataquery.h"

#include "common/qzoracle.h"
#include "platform/db/qzquery.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A condition row from its name and the six texts, in grid order.
TConditionRow Row(const QString& name, const QString& equal = {}, const QString& notEqual = {},
                  const QString& lower = {}, const QString& upper = {}, const QString& like = {},
                  const QString& sort = {})
{
    return TConditionRow{{name, equal, notEqual, lower, upper, like, sort}};
}

QStringList SortCells(const QList<TConditionRow>& rows)
{
    QStringList cells;
    for (const TConditionRow& row : rows)
        cells << row.Cells[wcSort];
    return cells;
}

TDataHostColumn Column(const QString& name, const QString& type)
{
    return TDataHostColumn{name, type, QString()};
}

} // namespace

// --- WHERE ---------------------------------------------------------------------------------------

TEST(ConditionWhereClause, EachConditionKindGivesItsOperatorAndTheLastAndIsCut)
{
    struct Case
    {
        const char* what;
        QList<TConditionRow> rows;
        QString where;
    };
    const Case cases[] = {
        {"equal", {Row("A", "1")}, " WHERE A = 1 "},
        {"not equal", {Row("A", {}, "'x'")}, " WHERE A <> 'x' "},
        {"like", {Row("A", {}, {}, {}, {}, "'a%'")}, " WHERE A LIKE 'a%' "},
        {"both bounds give one BETWEEN", {Row("N", {}, {}, "1", "9")}, " WHERE N BETWEEN 1 AND 9 "},
        {"lower bound alone", {Row("N", {}, {}, "1")}, " WHERE N >= 1 "},
        {"upper bound alone", {Row("N", {}, {}, {}, "9")}, " WHERE N <= 9 "},
        {"one row's conditions in the order =, <>, LIKE, range",
         {Row("A", "1", "2", "3", "4", "5")},
         " WHERE A = 1 AND A <> 2 AND A LIKE 5 AND A BETWEEN 3 AND 4 "},
        {"rows joined by AND",
         {Row("A", "1"), Row("B"), Row("C", {}, {}, {}, "3")},
         " WHERE A = 1 AND C <= 3 "},
        {"a sort entry alone is no condition", {Row("A", {}, {}, {}, {}, {}, "1")}, ""},
        {"no rows", {}, ""},
        {"a value that ends in AND", {Row("A", {}, {}, {}, {}, "'%AND'")}, " WHERE A LIKE '%AND' "},
        {"names are quoted as identifiers",
         {Row("a b", "1"), Row("Low", "2")},
         " WHERE \"a b\" = 1 AND \"Low\" = 2 "},
        {"a name holding a quote cannot end the quoted name",
         {Row("X\" OR 1=1 --", "1")},
         " WHERE \"X\"\" OR 1=1 --\" = 1 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConditionWhereClause(c.rows), c.where) << c.what;
}

// --- ORDER BY ------------------------------------------------------------------------------------

TEST(SortOrderClause, NumbersOrderTheColumnsAndTheCellsAreRenumbered)
{
    struct Case
    {
        const char* what;
        QStringList cells; // sort cells of the rows A, B, C
        QString orderBy;
        QStringList after;
    };
    const Case cases[] = {
        {"2, 1 desc and x", {"2", "1 desc", "x"}, " ORDER BY B DESC,A", {"2", "1 DESC", ""}},
        {"gaps close up", {"30", "", "10"}, " ORDER BY C,A", {"2", "", "1"}},
        {"DESC alone counts as 0", {"5", "Desc", ""}, " ORDER BY B DESC,A", {"2", "1 DESC", ""}},
        {"leading zeros; a blank cell is left alone",
         {" 007 ", "10", "  "},
         " ORDER BY A,B",
         {"1", "2", "  "}},
        {"six digits follow five", {"100000", "99999", ""}, " ORDER BY B,A", {"2", "1", ""}},
        {"equal keys keep the grid order", {"1", "1", "1"}, " ORDER BY A,B,C", {"1", "2", "3"}},
        {"nothing usable", {"x", "", "asc"}, "", {"", "", ""}},
    };
    for (const Case& c : cases) {
        QList<TConditionRow> rows{Row("A"), Row("B"), Row("C")};
        for (int i = 0; i < 3; ++i)
            rows[i].Cells[wcSort] = c.cells.at(i);
        EXPECT_EQ(SortOrderClause(rows), c.orderBy) << c.what;
        EXPECT_EQ(SortCells(rows), c.after) << c.what;
    }
}

// --- the whole SELECT ----------------------------------------------------------------------------

TEST(BuildDataSelect, EachEditorSelectsItsColumnsAndJoinsConditionsFreeTextAndSort)
{
    const QList<TDataHostColumn> columns{Column("ID", "NUMBER"), Column("STAMP", "TIMESTAMP(6)"),
                                         Column("NOTE", "CLOB"), Column("Mixed", "VARCHAR2")};
    struct Case
    {
        const char* what;
        TDataHostKind kind;
        bool rowId;
        bool clobToChar;
        QString free;
        QList<TConditionRow> rows;
        QString sql;
    };
    const Case cases[] = {
        {"table: conversions and ROWID",
         TDataHostKind::TableEditor,
         true,
         true,
         {},
         {},
         "SELECT \"ID\", TO_CHAR(\"STAMP\", 'YYYY/MM/DD HH24:MI:SS.FF') \"STAMP\", TO_CHAR(\"NOTE\") "
         "\"NOTE\", "
         "\"Mixed\", ROWID FROM \"S\".\"T\""},
        {"table copy: no ROWID, CLOB as it is",
         TDataHostKind::TableEditor,
         false,
         false,
         {},
         {},
         "SELECT \"ID\", TO_CHAR(\"STAMP\", 'YYYY/MM/DD HH24:MI:SS.FF') \"STAMP\", \"NOTE\", \"Mixed\" "
         "FROM \"S\".\"T\""},
        {"view: names only",
         TDataHostKind::ViewEditor,
         false,
         true,
         {},
         {},
         "SELECT \"ID\", \"STAMP\", \"NOTE\", \"Mixed\" FROM \"S\".\"T\""},
        {"free condition alone",
         TDataHostKind::MViewEditor,
         false,
         false,
         "ID > 1",
         {},
         "SELECT \"ID\", \"STAMP\", \"NOTE\", \"Mixed\" FROM \"S\".\"T\" WHERE ID > 1"},
        {"free condition after the grid's",
         TDataHostKind::MViewEditor,
         false,
         false,
         "ID > 1",
         {Row("Mixed", "'a'")},
         "SELECT \"ID\", \"STAMP\", \"NOTE\", \"Mixed\" FROM \"S\".\"T\" WHERE \"Mixed\" = 'a'  AND ID > 1"},
        {"blank free condition",
         TDataHostKind::ViewEditor,
         false,
         false,
         "   ",
         {Row("ID", {}, {}, {}, {}, {}, "1")},
         "SELECT \"ID\", \"STAMP\", \"NOTE\", \"Mixed\" FROM \"S\".\"T\" ORDER BY ID"},
        {"conditions, free text and sort",
         TDataHostKind::ViewEditor,
         false,
         false,
         "NOTE IS NULL",
         {Row("ID", {}, {}, "1", "9", {}, "2"), Row("Mixed", {}, {}, {}, {}, {}, "1 desc")},
         "SELECT \"ID\", \"STAMP\", \"NOTE\", \"Mixed\" FROM \"S\".\"T\" WHERE ID BETWEEN 1 AND 9  AND NOTE "
         "IS NULL "
         "ORDER BY \"Mixed\" DESC,ID"},
    };
    for (const Case& c : cases) {
        TDataSelectRequest request;
        request.Kind = c.kind;
        request.Schema = "S";
        request.Name = "T";
        request.Columns = columns;
        request.WithRowId = c.rowId;
        request.DateFormat = "yyyy/MM/dd";
        request.ClobToChar = c.clobToChar;
        request.FreeCondition = c.free;
        QList<TConditionRow> rows = c.rows;
        EXPECT_EQ(BuildDataSelect(request, rows), c.sql) << c.what;
    }
}

TEST(BuildDataSelect, ObjectAndColumnNamesAreAlwaysEnclosedWithInnerQuotesDoubled)
{
    TDataSelectRequest request;
    request.Kind = TDataHostKind::ViewEditor;
    request.Schema = "Own\"er";
    request.Name = "a\"b";
    request.Columns = {Column("c\"", "NUMBER")};
    QList<TConditionRow> rows;
    EXPECT_EQ(BuildDataSelect(request, rows), "SELECT \"c\"\"\" FROM \"Own\"\"er\".\"a\"\"b\"");
}

TEST(BuildDataSelect, TheTimestampFormatIsALiteralOfTheDateFormatOption)
{
    TDataSelectRequest request;
    request.Kind = TDataHostKind::TableEditor;
    request.Schema = "S";
    request.Name = "T";
    request.Columns = {Column("TS", "TIMESTAMP(3)")};
    request.DateFormat = "dd'MM";
    QList<TConditionRow> rows;
    EXPECT_EQ(BuildDataSelect(request, rows),
              "SELECT TO_CHAR(\"TS\", 'DD''MM HH24:MI:SS.FF') \"TS\" FROM \"S\".\"T\"");
}

// --- automatic quoting and carry-over --------------------------------------------------------

TEST(AutoQuoteCondition, CharacterAndDateValuesBecomeLiteralsUnlessAlreadyQuotedOrConverted)
{
    struct Case
    {
        QString type;
        QString value;
        TDataHostKind kind;
        QString quoted;
    };
    const TDataHostKind table = TDataHostKind::TableEditor;
    const TDataHostKind view = TDataHostKind::ViewEditor;
    const TDataHostKind mview = TDataHostKind::MViewEditor;
    const Case cases[] = {
        {"VARCHAR2", "abc", table, "'abc'"},
        {"VARCHAR2", "'abc'", view, "'abc'"},
        {"VARCHAR2", "", table, ""},
        {"CHAR", "it's", view, "'it''s'"},
        {"NVARCHAR2", "x", mview, "'x'"},
        {"RAW", "FF", table, "'FF'"},
        {"VARCHAR2(20)", "abc", table, "abc"}, // the type word must match exactly
        {"NUMBER", "5", table, "5"},
        {"CLOB", "abc", table, "abc"},
        {"VIRTUAL", "abc", table, "'abc'"},
        {"VIRTUAL", "abc", mview, "'abc'"},
        {"VIRTUAL", "abc", view, "abc"},
        {"DATE", "2020-01-01", view, "'2020-01-01'"},
        {"DATE", "TO_DATE('2020-01-01','YYYY-MM-DD')", view, "TO_DATE('2020-01-01','YYYY-MM-DD')"},
        {"DATE", "to_date('2020','YYYY')", table, "to_date('2020','YYYY')"},
        {"TIMESTAMP(6)", "to_timestamp('2020','YYYY')", mview, "to_timestamp('2020','YYYY')"},
        {"TIMESTAMP(6)", "2020-01-01 10:00", table, "'2020-01-01 10:00'"},
        {"DATE", "SYSDATE", table, "'SYSDATE'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoQuoteCondition(c.value, c.type, c.kind), c.quoted)
            << c.type.toStdString() << " " << c.value.toStdString();
}

TEST(CarryOverConditions, ConditionsFollowTheirColumnByNameAndVanishWithIt)
{
    const QList<TConditionRow> before{Row("A", "1", {}, {}, {}, {}, "2"),
                                      Row("B", {}, {}, {}, {}, "x%", "abc"), Row("C", "3")};
    const QList<TDataHostColumn> columns{Column("B", "VARCHAR2"), Column("D", "NUMBER"),
                                         Column("A", "NUMBER")};

    const QList<TConditionRow> quoted =
        CarryOverConditions(before, columns, TDataHostKind::TableEditor, true);
    ASSERT_EQ(quoted.size(), 3);
    EXPECT_EQ(quoted[0].Cells, Row("B", {}, {}, {}, {}, "'x%'", "abc").Cells); // the sort cell stays
    EXPECT_EQ(quoted[1].Cells, Row("D").Cells);
    EXPECT_EQ(quoted[2].Cells, Row("A", "1", {}, {}, {}, {}, "2").Cells);

    const QList<TConditionRow> asTyped =
        CarryOverConditions(before, columns, TDataHostKind::TableEditor, false);
    EXPECT_EQ(asTyped[0].Cells, Row("B", {}, {}, {}, {}, "x%", "abc").Cells);
}

TEST(PruneShownColumns, DroppedNamesGoAndAnEmptyChoiceMeansEveryColumn)
{
    const QList<TDataHostColumn> columns{Column("A", ""), Column("B", ""), Column("C", "")};
    EXPECT_EQ(PruneShownColumns({"C", "X", "A"}, columns), QStringList({"C", "A"}));
    EXPECT_EQ(PruneShownColumns({"X"}, columns), QStringList({"A", "B", "C"}));
    EXPECT_EQ(PruneShownColumns({}, columns), QStringList({"A", "B", "C"}));
}

TEST(IsValidRowLimit, EmptyOrAWholeNumberOtherThanZero)
{
    EXPECT_TRUE(IsValidRowLimit(""));
    EXPECT_TRUE(IsValidRowLimit("5"));
    EXPECT_TRUE(IsValidRowLimit("999999999"));
    EXPECT_FALSE(IsValidRowLimit("0"));
    EXPECT_FALSE(IsValidRowLimit("000"));
    EXPECT_FALSE(IsValidRowLimit("1.5"));
    EXPECT_FALSE(IsValidRowLimit("abc"));
}

// --- bind rows -----------------------------------------------------------------------------------

TEST(MatchBindRows, NewOrRenamedParametersAskForValuesAndSameNamesKeepThem)
{
    QList<TBindRow> rows;
    EXPECT_TRUE(MatchBindRows(rows, {"X"}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Name, "X");
    rows[0].Value = "7";

    EXPECT_FALSE(MatchBindRows(rows, {"X"}));
    EXPECT_EQ(rows[0].Value, "7");

    EXPECT_TRUE(MatchBindRows(rows, {"X", "Y"}));
    EXPECT_EQ(rows[0].Value, "7");
    rows[1].Value = "8";

    // Renamed in place: the value typed for the old name is not reused.
    EXPECT_TRUE(MatchBindRows(rows, {"Z", "Y"}));
    EXPECT_EQ(rows[0].Name, "Z");
    EXPECT_EQ(rows[0].Value, "");
    EXPECT_EQ(rows[1].Value, "8");

    EXPECT_TRUE(MatchBindRows(rows, {"Z"}));
    EXPECT_EQ(rows.size(), 1);
}

TEST(BindDataParams, ValuesAreBoundAsInputOutputWideStringsOfAtLeast255)
{
    const qint32 savedVersion = OCIVersion;
    TqzParams params;
    params.add("A");
    params.add("B");
    const QString longValue(300, QLatin1Char('x'));

    OCIVersion = 1900000000;
    BindDataParams(params, {{"A", "abc"}, {"B", longValue}});
    EXPECT_EQ(params[0].paramType(), TParamType::ptInputOutput);
    EXPECT_EQ(params[0].dataType(), TFieldType::ftWideString);
    EXPECT_EQ(params[0].size(), 255);
    EXPECT_EQ(params[0].asString(), "abc");
    EXPECT_EQ(params[1].size(), 301);
    EXPECT_EQ(params[1].asString(), longValue);

    // An old client gets the same value as a plain string.
    OCIVersion = 800000000;
    BindDataParams(params, {{"A", ""}, {"B", "z"}});
    EXPECT_EQ(params[0].asString(), "");
    EXPECT_EQ(params[1].asString(), "z");
    EXPECT_EQ(params[1].dataType(), TFieldType::ftWideString);
    OCIVersion = savedVersion;
}
