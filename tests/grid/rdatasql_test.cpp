// The statements the data frame builds from its host's text.

#include "grid/rdatasql.h"

#include <gtest/gtest.h>

namespace {

struct RewriteCase
{
    const char* name;
    const char* sql;
    const char* sort;
    bool descending;
    const char* expected;
};

class DataStatement : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(DataStatement, IsBuiltFromTheHostsText)
{
    const RewriteCase& c = GetParam();
    EXPECT_EQ(BuildDataStatement(QString::fromUtf8(c.sql), QString::fromUtf8(c.sort), c.descending),
              QString::fromUtf8(c.expected))
        << c.name;
}

const RewriteCase kRewriteCases[] = {
    {"unsorted keeps its semicolon", "SELECT * FROM T;", "", false, "SELECT * FROM T;\r\n"},
    {"sorted loses its trailing semicolon", "SELECT * FROM T;", "2", false,
     "SELECT * FROM T\r\n ORDER BY 2\r\n"},
    {"descending", "SELECT * FROM T", "1", true, "SELECT * FROM T\r\n ORDER BY 1 DESC\r\n"},
    {"lines stay lines", "SELECT A\nFROM T", "", false, "SELECT A\r\nFROM T\r\n"},
    {"line comment cut", "SELECT A -- the key\nFROM T", "", false, "SELECT A \r\nFROM T\r\n"},
    {"block comment over lines", "SELECT A /* one\ntwo */ FROM T", "", false, "SELECT A \r\n FROM T\r\n"},
    {"comment marks inside a literal stay", "SELECT '--x', '/*y*/' FROM T", "", false,
     "SELECT '--x', '/*y*/' FROM T\r\n"},
    {"a semicolon inside a literal stays", "SELECT ';' A FROM T;", "1", false,
     "SELECT ';' A FROM T\r\n ORDER BY 1\r\n"},
    {"a semicolon before a comment is trailing", "SELECT A FROM T; -- done", "1", false,
     "SELECT A FROM T \r\n ORDER BY 1\r\n"},
    {"own ORDER BY replaced", "SELECT A, B FROM T\nORDER BY A;", "2", false,
     "SELECT A, B FROM T \r\n ORDER BY 2\r\n"},
    {"ORDER inside a name is no clause", "SELECT * FROM ORDERS ORDER BY 1", "2", false,
     "SELECT * FROM ORDERS \r\n ORDER BY 2\r\n"},
    {"ORDER BY inside a literal is no clause", "SELECT 'ORDER BY X' A FROM T", "1", false,
     "SELECT 'ORDER BY X' A FROM T\r\n ORDER BY 1\r\n"},
    {"ORDER BY inside a quoted name is no clause", "SELECT 1 \"ORDER BY\" FROM T", "1", false,
     "SELECT 1 \"ORDER BY\" FROM T\r\n ORDER BY 1\r\n"},
    {"ORDER BY of a subquery stays", "SELECT * FROM (SELECT A FROM T ORDER BY A) X", "1", false,
     "SELECT * FROM (SELECT A FROM T ORDER BY A) X\r\n ORDER BY 1\r\n"},
    {"analytic ORDER BY stays, the outer one goes",
     "SELECT ROW_NUMBER() OVER (ORDER BY A) R FROM T ORDER BY R", "1", true,
     "SELECT ROW_NUMBER() OVER (ORDER BY A) R FROM T \r\n ORDER BY 1 DESC\r\n"},
    {"blanks between ORDER and BY", "SELECT A FROM T ORDER    BY A", "1", false,
     "SELECT A FROM T \r\n ORDER BY 1\r\n"},
    {"fullwidth BY", "SELECT A FROM T ORDER ＢＹ A", "1", false, "SELECT A FROM T \r\n ORDER BY 1\r\n"},
    {"ORDER BY behind a comment", "SELECT A FROM T /* x */ ORDER BY A", "1", false,
     "SELECT A FROM T  \r\n ORDER BY 1\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Rewriting, DataStatement, ::testing::ValuesIn(kRewriteCases));

TEST(DataStatementParts, TheOrderByClauseIsFoundOnlyOutsideParenthesesQuotesAndComments)
{
    EXPECT_EQ(FindOrderByClause(QStringLiteral("SELECT A FROM T ORDER BY A")), 16);
    EXPECT_EQ(FindOrderByClause(QStringLiteral("SELECT A FROM T -- ORDER BY A")), -1);
    EXPECT_EQ(FindOrderByClause(QStringLiteral("SELECT ORDER_NO FROM T WHERE X = 'ORDER BY'")), -1);
    EXPECT_EQ(FindOrderByClause(QStringLiteral("SELECT A ORDER, B BY FROM T")), -1);
}

TEST(DataStatementParts, TheRowLimitWrapsTheWholeStatementWithItsSort)
{
    const QString sorted = BuildDataStatement(QStringLiteral("SELECT * FROM T"), QStringLiteral("2"), false);
    EXPECT_EQ(WrapRowLimit(sorted, QStringLiteral("100")),
              QStringLiteral("SELECT * FROM (SELECT * FROM T\r\n ORDER BY 2\r\n) WHERE ROWNUM <= 100"));
}

TEST(DataStatementParts, AnAggregateQuotesItsColumnAndDropsOneTrailingSemicolon)
{
    EXPECT_EQ(BuildAggregateStatement(QStringLiteral("COUNT"), QStringLiteral("SAL"),
                                      QStringLiteral(" SELECT * FROM E;\r\n")),
              QStringLiteral("SELECT COUNT(SAL) FROM (SELECT * FROM E)"));
    EXPECT_EQ(BuildAggregateStatement(QStringLiteral("SUM"), QStringLiteral("low-sal"),
                                      QStringLiteral("SELECT 1 FROM E")),
              QStringLiteral("SELECT SUM(\"low-sal\") FROM (SELECT 1 FROM E)"));
    // A name holding a quote cannot end the quoted name early.
    EXPECT_EQ(BuildAggregateStatement(QStringLiteral("MAX"), QStringLiteral("a\"b"), QStringLiteral("S")),
              QStringLiteral("SELECT MAX(\"a\"\"b\") FROM (S)"));
}

} // namespace
