// The adviser's proposals from parsed statements over a small dictionary: OR groups, the
// cyclic column lists, aliases and table qualifiers, the first table taking an unqualified
// column, the IDX_ names and the match with an existing index.

#include "monitor/indexadvice.h"

#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Tables of the logon user SCOTT (and one of HR): their columns and indexes.
class FakeDictionary : public IIndexDictionary
{
public:
    struct Table
    {
        QStringList Columns;
        std::vector<Index> Indexes;
    };
    std::map<QString, Table> Tables; // "OWNER.TABLE"
    QStringList Lookups;

    bool IsTable(const QString& owner, const QString& table) override
    {
        return Tables.count(owner + QLatin1Char('.') + table) > 0;
    }
    std::vector<Index> Indexes(const QString& owner, const QString& table) override
    {
        return Tables.at(owner + QLatin1Char('.') + table).Indexes;
    }
    bool HasColumn(const QString& owner, const QString& table, const QString& column) override
    {
        Lookups << owner + QLatin1Char('.') + table + QLatin1Char('.') + column;
        return Tables.at(owner + QLatin1Char('.') + table).Columns.contains(column);
    }
};

FakeDictionary Dictionary(bool deptSalIndex = false)
{
    FakeDictionary d;
    FakeDictionary::Table emp{{"EMPNO", "ENAME", "DEPTNO", "SAL", "A", "B"}, {}};
    emp.Indexes.push_back({"SCOTT", "PK_EMP", "UNIQUE", "NORMAL", "VISIBLE", "EMPNO"});
    if (deptSalIndex)
        emp.Indexes.push_back({"SCOTT", "EMP_DS", "NONUNIQUE", "NORMAL", "VISIBLE", "DEPTNO, SAL"});
    d.Tables[QStringLiteral("SCOTT.EMP")] = emp;
    d.Tables[QStringLiteral("SCOTT.DEPT")] = {{"DEPTNO", "DNAME", "LOC"}, {}};
    d.Tables[QStringLiteral("HR.Emp")] = {{"ID"}, {}};
    return d;
}

// Proposals as "TABLE|NAME|TYPE|COLUMNS|STATUS".
QStringList Proposals(const TAdviceResult& result)
{
    QStringList lines;
    for (const TAdvTableNode& table : result.Proposals)
        for (const TAdvNode& node : table.Children)
            lines << QStringList{table.Text, node.Text, node.SubItems.value(0), node.SubItems.value(1),
                                 node.SubItems.value(2)}
                         .join(QLatin1Char('|'));
    return lines;
}

TAdviceResult Analyse(FakeDictionary& d, const QString& sql, int limit,
                      const std::vector<std::pair<QString, QString>>& plan = {})
{
    std::vector<TAdviceTable> tables;
    QStringList words;
    EXPECT_TRUE(ParseForAdvice(sql.split(QLatin1Char('\n')), tables, words)) << qPrintable(sql);
    return AnalyseIndexes(d, tables, words, QStringLiteral("SCOTT"), limit, plan);
}

struct ProposalCase
{
    const char* Sql;
    int Limit;
    bool DeptSalIndex;
    std::vector<const char*> Expected;
};

class ProposalTable : public ::testing::TestWithParam<ProposalCase>
{
};

TEST_P(ProposalTable, GivesTheProposals)
{
    const ProposalCase& c = GetParam();
    FakeDictionary d = Dictionary(c.DeptSalIndex);
    QStringList expected;
    for (const char* line : c.Expected)
        expected << QString::fromUtf8(line);
    EXPECT_EQ(Proposals(Analyse(d, QString::fromUtf8(c.Sql), c.Limit)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProposalTable,
    ::testing::Values(
        // AND: one group, the columns rotated.
        ProposalCase{"SELECT * FROM EMP WHERE DEPTNO = 10 AND SAL > 1000",
                     2,
                     false,
                     {"EMP|IDX_EMP|NONUNIQUE INDEX|DEPTNO, SAL|未作成",
                      "EMP|IDX_EMP2|NONUNIQUE INDEX|SAL, DEPTNO|未作成"}},
        // An existing index with exactly those columns lends its name and type.
        ProposalCase{"SELECT * FROM EMP WHERE DEPTNO = 10 AND SAL > 1000",
                     2,
                     true,
                     {"EMP|EMP_DS|NONUNIQUE INDEX|DEPTNO, SAL|作成済",
                      "EMP|IDX_EMP|NONUNIQUE INDEX|SAL, DEPTNO|未作成"}},
        ProposalCase{
            "SELECT * FROM EMP WHERE DEPTNO = 10 AND SAL > 1000",
            1,
            false,
            {"EMP|IDX_EMP|NONUNIQUE INDEX|DEPTNO|未作成", "EMP|IDX_EMP2|NONUNIQUE INDEX|SAL|未作成"}},
        ProposalCase{"SELECT * FROM EMP WHERE DEPTNO = 10 AND SAL > 1000",
                     5,
                     false,
                     {"EMP|IDX_EMP|NONUNIQUE INDEX|DEPTNO, SAL|未作成",
                      "EMP|IDX_EMP2|NONUNIQUE INDEX|SAL, DEPTNO|未作成"}},
        // Three columns, limit 2: A,B; B,C; C,A.
        ProposalCase{"SELECT * FROM EMP WHERE A = 1 AND B = 2 AND SAL = 3",
                     2,
                     false,
                     {"EMP|IDX_EMP|NONUNIQUE INDEX|A, B|未作成", "EMP|IDX_EMP2|NONUNIQUE INDEX|B, SAL|未作成",
                      "EMP|IDX_EMP3|NONUNIQUE INDEX|SAL, A|未作成"}},
        // OR: one group each.
        ProposalCase{"SELECT * FROM EMP WHERE A = 1 OR B = 2",
                     2,
                     false,
                     {"EMP|IDX_EMP|NONUNIQUE INDEX|A|未作成", "EMP|IDX_EMP2|NONUNIQUE INDEX|B|未作成"}},
        // Aliases: E. to EMP, D. to DEPT; the unqualified SAL to the first table only.
        ProposalCase{"SELECT * FROM EMP E JOIN DEPT D ON E.DEPTNO = D.DEPTNO WHERE SAL > 0",
                     1,
                     false,
                     {"EMP|IDX_EMP|NONUNIQUE INDEX|DEPTNO|未作成", "EMP|IDX_EMP2|NONUNIQUE INDEX|SAL|未作成",
                      "DEPT|IDX_DEPT|NONUNIQUE INDEX|DEPTNO|未作成"}},
        // An unqualified column both tables have goes to the first in FROM order.
        ProposalCase{"SELECT * FROM EMP, DEPT WHERE DEPTNO = 10",
                     2,
                     false,
                     {"EMP|IDX_EMP|NONUNIQUE INDEX|DEPTNO|未作成"}},
        // The table's name while it has an alias is not taken; the alias is, unchecked.
        ProposalCase{"SELECT * FROM EMP E WHERE EMP.SAL = 1 AND E.SALL = 2",
                     2,
                     false,
                     {"EMP|IDX_EMP|NONUNIQUE INDEX|SALL|未作成"}},
        // Without an alias the table name qualifies; the owner-qualified table keeps its owner.
        ProposalCase{"SELECT * FROM scott.emp WHERE EMP.SAL = 1",
                     2,
                     false,
                     {"SCOTT.EMP|IDX_EMP|NONUNIQUE INDEX|SAL|未作成"}},
        // Literals with a dot, parenthesised conditions and function arguments give nothing.
        ProposalCase{
            "SELECT * FROM EMP WHERE SAL = 1.5 AND ENAME = 'A.B' AND (A = 1 OR B = 2) AND UPPER(ENAME) = 'X'",
            2,
            false,
            {"EMP|IDX_EMP|NONUNIQUE INDEX|SAL, ENAME|未作成",
             "EMP|IDX_EMP2|NONUNIQUE INDEX|ENAME, SAL|未作成"}},
        // A quoted mixed-case table of another owner.
        ProposalCase{"SELECT * FROM \"HR\".\"Emp\" X WHERE X.ID = 1",
                     2,
                     false,
                     {"HR.Emp|IDX_Emp|NONUNIQUE INDEX|ID|未作成"}},
        // A self-join: both aliases under one table node.
        ProposalCase{
            "SELECT * FROM EMP A1, EMP A2 WHERE A1.SAL = A2.DEPTNO",
            2,
            false,
            {"EMP|IDX_EMP|NONUNIQUE INDEX|SAL|未作成", "EMP|IDX_EMP2|NONUNIQUE INDEX|DEPTNO|未作成"}},
        ProposalCase{"UPDATE EMP SET SAL = 1 WHERE ENAME = 'X'",
                     2,
                     false,
                     {"EMP|IDX_EMP|NONUNIQUE INDEX|ENAME|未作成"}},
        ProposalCase{
            "DELETE FROM DEPT WHERE LOC = 'X'", 2, false, {"DEPT|IDX_DEPT|NONUNIQUE INDEX|LOC|未作成"}}));

TEST(IndexAdvice, ExistingIndexesAreMarkedByThePlanAndTheirNamesAreAvoided)
{
    FakeDictionary d = Dictionary();
    d.Tables[QStringLiteral("SCOTT.EMP")].Indexes.push_back(
        {"SCOTT", "IDX_EMP", "NONUNIQUE", "NORMAL", "INVISIBLE", "ENAME"});
    const TAdviceResult r = Analyse(d, QStringLiteral("SELECT * FROM EMP, DEPT WHERE EMPNO = 1 AND SAL = 2"),
                                    1, {{QStringLiteral("SCOTT"), QStringLiteral("PK_EMP")}});
    ASSERT_EQ(r.Existing.size(), 2u);
    EXPECT_EQ(r.Existing[0].Text, QStringLiteral("EMP"));
    ASSERT_EQ(r.Existing[0].Children.size(), 2u);
    EXPECT_EQ(r.Existing[0].Children[0].SubItems,
              (QStringList{"UNIQUE INDEX", "EMPNO", QStringLiteral("使用"), "SCOTT"}));
    EXPECT_EQ(r.Existing[0].Children[0].Image, kAdvIndexImage);
    EXPECT_EQ(r.Existing[0].Children[1].SubItems.value(2), QStringLiteral("未使用"));
    EXPECT_EQ(r.Existing[0].Children[1].Image, kAdvInvisibleIndexImage);
    ASSERT_EQ(r.Existing[1].Children.size(), 1u);
    EXPECT_EQ(r.Existing[1].Children[0].Text, QStringLiteral("(インデックスがありません)"));
    // IDX_EMP exists: the proposals start at IDX_EMP2.
    EXPECT_EQ(Proposals(r), (QStringList{QStringLiteral("EMP|PK_EMP|UNIQUE INDEX|EMPNO|作成済"),
                                         QStringLiteral("EMP|IDX_EMP2|NONUNIQUE INDEX|SAL|未作成")}));
}

TEST(IndexAdvice, DualIsNotListedAndGivesNoProposal)
{
    FakeDictionary d = Dictionary();
    const TAdviceResult r = Analyse(d, QStringLiteral("SELECT 1 FROM DUAL WHERE DUMMY = 'X'"), 2);
    EXPECT_TRUE(r.Dual);
    EXPECT_TRUE(r.Existing.empty());
    EXPECT_TRUE(r.Proposals.empty());
}

TEST(IndexAdvice, OnlySelectUpdateAndDeleteAreAnalysed)
{
    std::vector<TAdviceTable> tables;
    QStringList words;
    EXPECT_FALSE(ParseForAdvice({QStringLiteral("INSERT INTO EMP (A) VALUES (1)")}, tables, words));
    EXPECT_FALSE(ParseForAdvice({QStringLiteral("-- only a comment")}, tables, words));
}

TEST(IndexAdvice, NamesAreNormalisedAndQuoted)
{
    struct Case
    {
        const char* In;
        const char* Out;
    };
    for (const Case& c : {Case{"emp", "EMP"}, Case{"emp;", "EMP"}, Case{"\"Emp\"", "Emp"},
                          Case{"\"a\"\"b\"x", "a\"b"}, Case{"社員", "社員"}, Case{"\"a.b\"", "a.b"}})
        EXPECT_EQ(EraseStr(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
    EXPECT_EQ(ExtractDQuote(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(QuoteDelimitedNames(QStringLiteral("SCOTT.emp"), QLatin1Char('.'), QStringLiteral(".")),
              QStringLiteral("SCOTT.\"emp\""));
    EXPECT_EQ(QuoteDelimitedNames(QStringLiteral("DEPTNO, a b"), QLatin1Char(','), QStringLiteral(",")),
              QStringLiteral("DEPTNO,\"a b\""));
    EXPECT_EQ(QuoteDelimitedNames(QString(), QLatin1Char(','), QStringLiteral(",")), QString());
}

TEST(IndexAdvice, FunctionBasedColumnText)
{
    const std::vector<TqzIndexColumn> columns = {{"DEPTNO", false, {}, false},
                                                 {"SYS_NC00009$", true, "UPPER(\"ENAME\")", true},
                                                 {"SYS_NC00010$", false, {}, false},
                                                 {"SAL", false, {}, false}};
    EXPECT_EQ(IndexColumnText(true, columns), QStringLiteral("\"DEPTNO\", UPPER(\"ENAME\") DESC, \"SAL\""));
    EXPECT_EQ(IndexColumnText(false, {{"A", false, {}, false}, {"B", false, {}, false}}),
              QStringLiteral("A, B"));
}

TEST(IndexAdvice, CostResultText)
{
    EXPECT_EQ(CostDifferenceText(12, 3), QStringLiteral("-9"));
    EXPECT_EQ(CostDifferenceText(3, 5), QStringLiteral("+2"));
    EXPECT_EQ(CostDifferenceText(4, 4), QStringLiteral(" ±0"));
    const QStringList lines =
        CostTestMessage(QStringLiteral("12"), QStringLiteral("3")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[2], QStringLiteral("[インデックス作成前]　　12"));
    EXPECT_EQ(lines[3], QStringLiteral("[インデックス作成後]　　3"));
    EXPECT_EQ(lines[5], QStringLiteral("[　 　 　結果      　] 　-9"));
}

} // namespace
