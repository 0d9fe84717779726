// The object comparison's own logic: the list statement, the removal of the owner's name from
// scripts, pairing and the results of a run with scripts made up by the test.

#include "tools/compareobjects.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "sqltext/lexer/sqllexer.h"
#include "support/hostilenames.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

const QString kAll = QStringView(kCompareAllSchemas).toString();

QString Joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(CompareObjectListSQL, OneChosenTypeWithAndWithoutOwner)
{
    EXPECT_EQ(
        Joined(CompareObjectListSQL({otTable}, QStringLiteral("SCOTT"), false)),
        QStringLiteral("SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'\n"
                       " AND OWNER = 'SCOTT'\n"
                       "ORDER BY 1, 2, 3"));
    EXPECT_EQ(
        Joined(CompareObjectListSQL({otTable}, kAll, false)),
        QStringLiteral("SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'\n"
                       "ORDER BY 1, 2, 3"));
}

TEST(CompareObjectListSQL, SpecialBlocksInTypeOrderWithDbaAndUserViews)
{
    const QSet<int> chosen = {otLibrary,          otDatabaseLink, otRefreshGroup, otMaterializedViewLog,
                              otMaterializedView, otSequence};
    EXPECT_EQ(Joined(CompareObjectListSQL(chosen, QStringLiteral("HR"), false)),
              QStringLiteral(
                  "SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'SEQUENCE'\n"
                  " AND OWNER = 'HR'\n"
                  "UNION ALL\n"
                  "SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER FROM ALL_MVIEWS \n"
                  "WHERE OWNER = 'HR'\n"
                  "UNION ALL\n"
                  "SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM USER_MVIEW_LOGS \n"
                  "WHERE LOG_OWNER = 'HR'\n"
                  "UNION ALL\n"
                  "SELECT 'REFRESH GROUP', RNAME, ROWNER FROM ALL_REFRESH \n"
                  "WHERE ROWNER = 'HR'\n"
                  "UNION ALL\n"
                  "SELECT 'DATABASE LINK', DB_LINK, OWNER FROM ALL_DB_LINKS \n"
                  "WHERE OWNER = 'HR'\n"
                  "UNION ALL\n"
                  "SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'LIBRARY'\n"
                  " AND OWNER = 'HR'\n"
                  "ORDER BY 1, 2, 3"));
    EXPECT_EQ(Joined(CompareObjectListSQL({otMaterializedViewLog, otDatabaseLink}, kAll, true)),
              QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM DBA_MVIEW_LOGS \n"
                             "UNION ALL\n"
                             "SELECT 'DATABASE LINK', DB_LINK, OWNER FROM DBA_DB_LINKS \n"
                             "ORDER BY 1, 2, 3"));
}

TEST(CompareObjectListSQL, NoChoiceListsAllTwentyOneTypes)
{
    const QStringList lines = CompareObjectListSQL({}, kAll, false);
    ASSERT_EQ(ComparableObjectTypes().size(), 21);
    EXPECT_EQ(lines.count(QStringLiteral("UNION ALL")), 20);
    EXPECT_EQ(lines.size(), 21 + 20 + 1);
    // Every type of ALL_OBJECTS in its block, in code order.
    QStringList typeLines;
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("OBJECT_TYPE = ")))
            typeLines << line.section(QStringLiteral("OBJECT_TYPE = "), 1);
    EXPECT_EQ(typeLines,
              (QStringList{"'TABLE'", "'INDEX'", "'VIEW'", "'JAVA SOURCE'", "'JAVA CLASS'", "'JAVA RESOURCE'",
                           "'PROCEDURE'", "'FUNCTION'", "'PACKAGE'", "'PACKAGE BODY'", "'TYPE'",
                           "'TYPE BODY'", "'TRIGGER'", "'SEQUENCE'", "'CLUSTER'", "'SYNONYM'", "'LIBRARY'"}));
}

// A hostile schema can only ever be one literal in the owner line.
TEST(CompareObjectListSQL, HostileSchemaIsOneLiteral)
{
    for (const HostileName& h : kHostileNames) {
        const QStringList lines = CompareObjectListSQL({otView}, h.name(), false);
        ASSERT_EQ(lines.size(), 3) << h.Name;
        EXPECT_EQ(lines.at(1), QStringLiteral(" AND OWNER = ") + QuoteLiteral(h.name())) << h.Name;
        QList<SqlToken> meaning;
        for (const SqlToken& token : LexSql(lines.at(1)))
            if (!token.isTrivia())
                meaning << token;
        ASSERT_EQ(meaning.size(), 4) << h.Name;
        EXPECT_EQ(meaning.at(3).kind, SqlTokenKind::String) << h.Name;
        EXPECT_FALSE(meaning.at(3).unterminated) << h.Name;
    }
}

TEST(RemoveSchemaName, OnlyQualifiedPrefixesAndWholeTokens)
{
    const struct
    {
        const char* Schema;
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"SCOTT", "CREATE TABLE SCOTT.EMP (ID NUMBER)", "CREATE TABLE EMP (ID NUMBER)"},
        {"SCOTT", "CREATE TABLE \"SCOTT\".\"EMP\" (ID NUMBER)", "CREATE TABLE \"EMP\" (ID NUMBER)"},
        {"SCOTT", "CREATE VIEW scott.v AS SELECT 1 X FROM DUAL", "CREATE VIEW v AS SELECT 1 X FROM DUAL"},
        // a schema name inside a literal, a comment or a longer word stays
        {"SCOTT", "COMMENT ON TABLE SCOTT.EMP IS 'SCOTT.EMP of SCOTT'",
         "COMMENT ON TABLE EMP IS 'SCOTT.EMP of SCOTT'"},
        {"ABC", "CREATE TABLE ABC.T (ABC_ID NUMBER, XABC NUMBER)",
         "CREATE TABLE T (ABC_ID NUMBER, XABC NUMBER)"},
        {"SCOTT", "-- SCOTT.EMP\nCREATE TABLE SCOTT.EMP /* SCOTT. */ (ID NUMBER)",
         "-- SCOTT.EMP\nCREATE TABLE EMP /* SCOTT. */ (ID NUMBER)"},
        {"SCOTT", "DEFAULT q'[SCOTT.]'", "DEFAULT q'[SCOTT.]'"},
        // a quoted name of other letters is another name
        {"SCOTT", "CREATE TABLE \"Scott\".EMP (ID NUMBER)", "CREATE TABLE \"Scott\".EMP (ID NUMBER)"},
        // the name standing alone (a grant to the owner) goes; after "." it names a member
        {"SCOTT", "GRANT SELECT ON T TO SCOTT", "GRANT SELECT ON T TO "},
        {"SCOTT", "SELECT E.SCOTT FROM HR.E", "SELECT E.SCOTT FROM HR.E"},
        {"SCOTT", "CREATE SYNONYM SCOTT.S FOR HR.T", "CREATE SYNONYM S FOR HR.T"},
        {"", "CREATE TABLE T (ID NUMBER)", "CREATE TABLE T (ID NUMBER)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveSchemaName(QString::fromUtf8(c.Schema), QString::fromUtf8(c.Text)),
                  QString::fromUtf8(c.Expected))
            << c.Schema << " / " << c.Text;
}

// Every hostile name as schema: its quoted prefix goes, the same text in a literal and a
// comment stays.
TEST(RemoveSchemaName, HostileSchemaNames)
{
    for (const HostileName& h : kHostileNames) {
        const QString q = h.quoted();
        const QString text = QStringLiteral("CREATE TABLE ") + q +
                             QStringLiteral(".T (C VARCHAR2(40) DEFAULT ") +
                             QuoteLiteral(q + QStringLiteral(".x")) + QStringLiteral(") -- ") + q;
        const QString expected = QStringLiteral("CREATE TABLE T (C VARCHAR2(40) DEFAULT ") +
                                 QuoteLiteral(q + QStringLiteral(".x")) + QStringLiteral(") -- ") + q;
        EXPECT_EQ(RemoveSchemaName(h.name(), text), expected) << h.Name;
    }
}

TEST(CompareSchemaMode, NamedSchemasInDifferentPlaces)
{
    const QString c1 = QStringLiteral("SCOTT @ ORCL");
    const QString c2 = QStringLiteral("SCOTT @ TEST");
    EXPECT_TRUE(IsCompareSchemaMode("SCOTT", "HR", c1, c1));
    EXPECT_TRUE(IsCompareSchemaMode("SCOTT", "SCOTT", c1, c2));
    EXPECT_FALSE(IsCompareSchemaMode("SCOTT", "SCOTT", c1, c1));
    EXPECT_FALSE(IsCompareSchemaMode(kAll, "SCOTT", c1, c2));
    EXPECT_FALSE(IsCompareSchemaMode("SCOTT", kAll, c1, c1));
}

TEST(FindPairIndex, LastMatchByModeCaseSensitive)
{
    const ColSelInf list = {{"HR", "EMP", "TABLE"},
                            {"SCOTT", "EMP", "TABLE"},
                            {"SCOTT", "EMP", "INDEX"},
                            {"SCOTT", "emp", "TABLE"}};
    EXPECT_EQ(FindPairIndex({"X", "EMP", "TABLE"}, list, true), 1);
    EXPECT_EQ(FindPairIndex({"HR", "EMP", "TABLE"}, list, false), 0);
    EXPECT_EQ(FindPairIndex({"X", "EMP", "TABLE"}, list, false), -1);
    EXPECT_EQ(FindPairIndex({"SCOTT", "Emp", "TABLE"}, list, true), -1);
    EXPECT_EQ(FindPairIndex({"SCOTT", "EMP", "VIEW"}, list, true), -1);
}

TEST(ComparePairScripts, ResultsAndFailures)
{
    const auto s = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
    EXPECT_EQ(ComparePairScripts(otTable, "SCOTT", s("CREATE TABLE SCOTT.T (A NUMBER)"), "HR",
                                 s("CREATE TABLE HR.T (A NUMBER)")),
              CompareResult::Equal);
    EXPECT_EQ(ComparePairScripts(otTable, "SCOTT", s("CREATE TABLE SCOTT.T (A NUMBER)"), "HR",
                                 s("CREATE TABLE HR.T (B NUMBER)")),
              CompareResult::Differ);
    // INDEX and SEQUENCE compare before the owner's name is taken out
    EXPECT_EQ(ComparePairScripts(otIndex, "SCOTT", s("CREATE INDEX SCOTT.I ON SCOTT.T (A)"), "HR",
                                 s("CREATE INDEX HR.I ON HR.T (A)")),
              CompareResult::Differ);
    EXPECT_EQ(ComparePairScripts(otSequence, "SCOTT", s("CREATE SEQUENCE S"), "HR", s("CREATE SEQUENCE S")),
              CompareResult::Equal);
    // a script that could not be made is never equal, not even to another failure
    EXPECT_EQ(ComparePairScripts(otView, "SCOTT", std::nullopt, "HR", std::nullopt),
              CompareResult::NotComparable);
    EXPECT_EQ(ComparePairScripts(otView, "SCOTT", s("X"), "HR", std::nullopt), CompareResult::NotComparable);
    EXPECT_EQ(CompareResultText(CompareResult::Equal), QStringLiteral("内容一致"));
    EXPECT_EQ(CompareResultText(CompareResult::Differ), QStringLiteral("内容不一致"));
    EXPECT_EQ(CompareResultText(CompareResult::Only1), QStringLiteral("比較先１にのみ存在"));
    EXPECT_EQ(CompareResultText(CompareResult::Only2), QStringLiteral("比較先２にのみ存在"));
    EXPECT_EQ(CompareResultText(CompareResult::NotComparable), QStringLiteral("比較不可"));
}

namespace {

// Scripts per (target, name), as two schemas would give them; a missing entry fails.
struct FakeScripts
{
    QMap<QString, QString> One;
    QMap<QString, QString> Two;
    QStringList Calls;

    CompareScriptFunc func()
    {
        return [this](int target, int code, const QString& owner,
                      const QString& name) -> std::optional<QString> {
            Calls << QStringLiteral("%1:%2:%3.%4").arg(target).arg(code).arg(owner, name);
            const QMap<QString, QString>& map = target == 1 ? One : Two;
            if (!map.contains(name))
                return std::nullopt;
            return map.value(name);
        };
    }
};

CompareRunInput TwoSchemas()
{
    CompareRunInput input;
    input.List1 = {{"SCOTT", "EMP", "TABLE"},
                   {"SCOTT", "EMP_IX", "INDEX"},
                   {"SCOTT", "ONLY_ONE", "SEQUENCE"},
                   {"SCOTT", "BROKEN", "VIEW"},
                   {"SCOTT", "V", "VIEW"}};
    input.List2 = {{"HR", "EMP", "TABLE"},
                   {"HR", "EMP_IX", "INDEX"},
                   {"HR", "BROKEN", "VIEW"},
                   {"HR", "V", "VIEW"},
                   {"HR", "ONLY_TWO", "TABLE"}};
    input.Schema1 = QStringLiteral("SCOTT");
    input.Schema2 = QStringLiteral("HR");
    input.SchemaMode = true;
    return input;
}

FakeScripts TwoSchemaScripts()
{
    FakeScripts scripts;
    scripts.One = {{"EMP", "CREATE TABLE SCOTT.EMP (ID NUMBER)"},
                   {"EMP_IX", "CREATE INDEX EMP_IX ON EMP (ID)"},
                   {"V", "CREATE VIEW SCOTT.V AS SELECT 'SCOTT' N FROM SCOTT.EMP"}};
    scripts.Two = {{"EMP", "CREATE TABLE HR.EMP (ID NUMBER, NOTE VARCHAR2(10))"},
                   {"EMP_IX", "CREATE INDEX EMP_IX ON EMP (ID)"},
                   {"V", "CREATE VIEW HR.V AS SELECT 'SCOTT' N FROM HR.EMP"}};
    return scripts;
}

} // namespace

TEST(RunObjectComparison, FourResultsAndFailedScriptInRunOrder)
{
    FakeScripts scripts = TwoSchemaScripts();
    QList<CompareRow> rows;
    const bool finished = RunObjectComparison(
        TwoSchemas(), scripts.func(), [] { return false; }, [&](const CompareRow& row) { rows << row; });
    EXPECT_TRUE(finished);
    const QList<CompareRow> expected = {
        {otView, "V", "SCOTT", "VIEW", CompareResult::Equal},
        {otView, "BROKEN", "SCOTT", "VIEW", CompareResult::NotComparable},
        {otIndex, "EMP_IX", "SCOTT", "INDEX", CompareResult::Equal},
        {otTable, "EMP", "SCOTT", "TABLE", CompareResult::Differ},
        {otSequence, "ONLY_ONE", "SCOTT", "SEQUENCE", CompareResult::Only1},
        {otTable, "ONLY_TWO", "HR", "TABLE", CompareResult::Only2},
    };
    EXPECT_EQ(rows, expected);
    // target 2's script first, each with its own owner
    ASSERT_GE(scripts.Calls.size(), 2);
    EXPECT_EQ(scripts.Calls.at(0), QStringLiteral("2:%1:HR.V").arg(otView));
    EXPECT_EQ(scripts.Calls.at(1), QStringLiteral("1:%1:SCOTT.V").arg(otView));
}

TEST(RunObjectComparison, FiltersHideAllButFailures)
{
    FakeScripts scripts = TwoSchemaScripts();
    CompareRunInput input = TwoSchemas();
    input.Filters = {false, false, false, false};
    QList<CompareRow> rows;
    EXPECT_TRUE(RunObjectComparison(
        input, scripts.func(), [] { return false; }, [&](const CompareRow& row) { rows << row; }));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).Result, CompareResult::NotComparable);
}

TEST(RunObjectComparison, OwnerModeShowsOwnersAndPairsByOwner)
{
    CompareRunInput input;
    input.List1 = {{"HR", "T", "TABLE"}, {"SCOTT", "T", "TABLE"}};
    input.List2 = {{"SCOTT", "T", "TABLE"}};
    input.Schema1 = kAll;
    input.Schema2 = QStringLiteral("SCOTT");
    FakeScripts scripts;
    scripts.One = {{"T", "CREATE TABLE SCOTT.T (A NUMBER)"}};
    scripts.Two = scripts.One;
    QList<CompareRow> rows;
    EXPECT_TRUE(RunObjectComparison(
        input, scripts.func(), [] { return false; }, [&](const CompareRow& row) { rows << row; }));
    const QList<CompareRow> expected = {{otTable, "T", "SCOTT", "TABLE", CompareResult::Equal},
                                        {otTable, "T", "HR", "TABLE", CompareResult::Only1}};
    EXPECT_EQ(rows, expected);
}

TEST(RunObjectComparison, EscapeStopsWithRowsSoFar)
{
    FakeScripts scripts = TwoSchemaScripts();
    int asked = 0;
    QList<CompareRow> rows;
    const bool finished = RunObjectComparison(
        TwoSchemas(), scripts.func(), [&] { return ++asked == 3; },
        [&](const CompareRow& row) { rows << row; });
    EXPECT_FALSE(finished);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).Name, QStringLiteral("V"));
    EXPECT_EQ(rows.at(1).Name, QStringLiteral("BROKEN"));
}

// Each result counted once: decided, failed, or left undecided by Escape (pairs still to
// compare and objects of one side still to list, those a filter hides left out).
TEST(RunObjectComparison, CountsAtEveryEscapePoint)
{
    struct Case
    {
        int EscapeAt; // the question answered with Escape; 0: never
        CompareFilters Filters;
        CompareCounts Expected;
    };
    const Case cases[] = {
        {0, {}, {5, 1, 0}},
        {1, {}, {0, 0, 6}},
        {3, {}, {1, 1, 4}},
        {6, {}, {3, 1, 2}}, // in the second pass: the pairs are done, the two objects of one side left
        {8, {}, {4, 1, 1}}, // target 1's object listed, target 2's left
        {0, {true, true, false, true}, {5, 1, 0}},
        {6, {true, true, false, true}, {3, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.EscapeAt);
        FakeScripts scripts = TwoSchemaScripts();
        CompareRunInput input = TwoSchemas();
        input.Filters = c.Filters;
        int asked = 0;
        CompareCounts counts;
        counts.Done = 99;
        const bool finished = RunObjectComparison(
            input, scripts.func(), [&] { return ++asked == c.EscapeAt; }, [](const CompareRow&) {}, &counts);
        EXPECT_EQ(finished, c.EscapeAt == 0);
        EXPECT_EQ(counts.Done, c.Expected.Done);
        EXPECT_EQ(counts.Failed, c.Expected.Failed);
        EXPECT_EQ(counts.Unprocessed, c.Expected.Unprocessed);
    }
}

TEST(MaskGeneratedNames, OnlyNamesOracleMadeUp)
{
    const struct
    {
        const char* Text;
        const char* Masked;
    } cases[] = {
        {"ALTER TABLE T ADD CONSTRAINT SYS_C0012 PRIMARY KEY (ID)",
         "ALTER TABLE T ADD CONSTRAINT SYS_* PRIMARY KEY (ID)"},
        {"CREATE UNIQUE INDEX \"SCOTT\".\"SYS_C00123\" ON T (ID)",
         "CREATE UNIQUE INDEX \"SCOTT\".SYS_* ON T (ID)"},
        {"LOB (DOC) STORE AS SYS_LOB0000012345C00002$$ (INDEX SYS_IL0000012345C00002$$)",
         "LOB (DOC) STORE AS SYS_* (INDEX SYS_*)"},
        {"SELECT SYS_NC00003$ FROM T", "SELECT SYS_* FROM T"},
        {"constraint sys_c77 check (a > 0)", "constraint SYS_* check (a > 0)"},
        // Not made up, or not a name: kept.
        {"CREATE TABLE SYS_CX1 (MYSYS_C12 NUMBER, SYS_C NUMBER)",
         "CREATE TABLE SYS_CX1 (MYSYS_C12 NUMBER, SYS_C NUMBER)"},
        {"SELECT 'SYS_C0012' FROM DUAL -- SYS_C0013", "SELECT 'SYS_C0012' FROM DUAL -- SYS_C0013"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskGeneratedNames(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Masked)) << c.Text;
}

TEST(ComparePairScripts, CopiesThatDifferOnlyInGeneratedNamesAreEqual)
{
    const QString table1 =
        QStringLiteral("CREATE TABLE SCOTT.T (ID NUMBER, DOC CLOB, CONSTRAINT SYS_C0012 CHECK (ID > 0))\n"
                       "LOB (DOC) STORE AS SYS_LOB0000000101C00002$$ (INDEX SYS_IL0000000101C00002$$)");
    const QString table2 =
        QStringLiteral("CREATE TABLE HR.T (ID NUMBER, DOC CLOB, CONSTRAINT SYS_C0957 CHECK (ID > 0))\n"
                       "LOB (DOC) STORE AS SYS_LOB0000000480C00002$$ (INDEX SYS_IL0000000480C00002$$)");
    EXPECT_EQ(ComparePairScripts(otTable, "SCOTT", table1, "HR", table2), CompareResult::Equal);
    QString other = table2;
    other.replace(QStringLiteral("ID > 0"), QStringLiteral("ID > 1"));
    EXPECT_EQ(ComparePairScripts(otTable, "SCOTT", table1, "HR", other), CompareResult::Differ);
    EXPECT_EQ(ComparePairScripts(otIndex, "SCOTT", QStringLiteral("CREATE UNIQUE INDEX SYS_C0012 ON T (ID)"),
                                 "SCOTT", QStringLiteral("CREATE UNIQUE INDEX SYS_C0957 ON T (ID)")),
              CompareResult::Equal);
}

// An object left on one side under a generated name is paired by its definition: the same
// table and columns make an equal pair, another definition stays on its own side.
TEST(RunObjectComparison, GeneratedNamesPairByDefinition)
{
    CompareRunInput input;
    input.List1 = {{"SCOTT", "SYS_C0012", "INDEX"}, {"SCOTT", "SYS_C0013", "INDEX"}};
    input.List2 = {{"SCOTT", "SYS_C0091", "INDEX"}, {"SCOTT", "SYS_C0092", "INDEX"}};
    input.Schema1 = QStringLiteral("SCOTT");
    input.Schema2 = QStringLiteral("SCOTT");
    FakeScripts scripts;
    scripts.One = {{"SYS_C0012", "CREATE UNIQUE INDEX SYS_C0012 ON A (ID)"},
                   {"SYS_C0013", "CREATE UNIQUE INDEX SYS_C0013 ON B (ID)"}};
    scripts.Two = {{"SYS_C0091", "CREATE UNIQUE INDEX SYS_C0091 ON B (ID)"},
                   {"SYS_C0092", "CREATE UNIQUE INDEX SYS_C0092 ON C (ID)"}};
    QList<CompareRow> rows;
    CompareCounts counts;
    EXPECT_TRUE(RunObjectComparison(
        input, scripts.func(), [] { return false; }, [&](const CompareRow& row) { rows << row; }, &counts));
    const QList<CompareRow> expected = {{otIndex, "SYS_C0013", "SCOTT", "INDEX", CompareResult::Equal},
                                        {otIndex, "SYS_C0012", "SCOTT", "INDEX", CompareResult::Only1},
                                        {otIndex, "SYS_C0092", "SCOTT", "INDEX", CompareResult::Only2}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(counts.Done, 3);
    EXPECT_EQ(counts.Failed, 0);
}
