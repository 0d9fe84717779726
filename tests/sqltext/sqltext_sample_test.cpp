// The SQL text services against the sample database: what the formatter and the comment
// stripper hand over still means what was typed, and the sample database reads literals and
// names the way the other scanners do.

#include "../platform/db/sampletestenv.h"

#include "platform/db/qzquery.h"
#include "sqltext/qzformat.h"
#include "sqltext/qzparse.h"

using namespace dbtest;

namespace {

class FormattedOnSample : public SeedUsersFixture
{
protected:
    // The rows of the text as typed, and the same for its formatted text under a spread of
    // options.
    void expectSameRows(const QString& sql)
    {
        const QStringList expected = rows(*owner, sql);
        for (int bits = 0; bits < 32; ++bits) {
            TqzFormatOption o;
            o.ItemReturn = bits & 1;
            o.CommaPos = (bits >> 1) & 1;
            o.AndPos = (bits >> 2) & 1;
            o.ReservePos = (bits >> 3) & 1;
            o.ItemTrans = (bits >> 4) & 1;
            const QString formatted = FormatSQL(sql, o);
            EXPECT_EQ(rows(*owner, formatted), expected) << formatted.toStdString();
        }
    }
};

TEST_F(FormattedOnSample, MinusMinusStaysASubtraction)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM TEA_ORDER_LINE WHERE LINE_NO = QUANTITY - -1");
    const QString all = QStringLiteral("SELECT COUNT(*) FROM TEA_ORDER_LINE WHERE LINE_NO = QUANTITY");
    ASSERT_NE(rows(*owner, sql), rows(*owner, all)); // the fault would turn the one into the other
    expectSameRows(sql);
    expectSameRows(QStringLiteral("SELECT ORDER_ID, LINE_NO - -1 AS NEXT_NO FROM TEA_ORDER_LINE "
                                  "WHERE QUANTITY - -1 > 2 ORDER BY ORDER_ID, LINE_NO"));
}

TEST_F(FormattedOnSample, DoubledQuotesStayInsideTheirLiteral)
{
    expectSameRows(QStringLiteral("SELECT 'O''Neil' AS NAME, q'[it's]' AS Q, N'x''y' AS N FROM DUAL "
                                  "WHERE 'O''Neil' = 'O' || '''' || 'Neil' AND q'{a'b}' <> 'a''b' "
                                  "GROUP BY 1 HAVING 'it''s' = q'[it's]'"));
    exec(*owner, QStringLiteral("CREATE TABLE QUOTES (NAME VARCHAR2(30))"));
    exec(*owner, QStringLiteral("INSERT INTO QUOTES (NAME) VALUES ('x')"));
    const QString update =
        FormatSQL(QStringLiteral("update quotes set name = 'O''Neil''s' where name = 'x' or name = 'it''s'"),
                  TqzFormatOption());
    EXPECT_EQ(exec(*owner, update), 1) << update.toStdString();
    EXPECT_EQ(rows(*owner, QStringLiteral("SELECT NAME FROM QUOTES")),
              QStringList{QStringLiteral("O'Neil's")});
}

TEST_F(FormattedOnSample, StrippedQQuotedStatementRuns)
{
    // The comment stripper knows q-quotes: the comment and the semicolon behind go, the
    // literal stays whole.
    QStringList lines{QStringLiteral("SELECT q'[it's]' AS A FROM DUAL -- note; more"),
                      QStringLiteral("; SELECT 2 FROM DUAL")};
    StripSQLComments(lines, true);
    EXPECT_EQ(rows(*owner, lines.join(u'\n')), QStringList{QStringLiteral("it's")});
}

TEST_F(FormattedOnSample, TheSampleDatabaseReadsQuotesLikeTheLexer)
{
    EXPECT_EQ(rows(*owner, QStringLiteral("SELECT q'<a>b>' || Q'!c'!' || nq'(d)' || N'e''f' FROM DUAL")),
              QStringList{QStringLiteral("a>bc'de'f")});
    EXPECT_EQ(rows(*owner, QStringLiteral("SELECT 1.5e1 + .5 + 5. FROM DUAL")),
              QStringList{QStringLiteral("20.5")});
    EXPECT_EQ(error(*owner, QStringLiteral("SELECT q'[open FROM DUAL")),
              QStringLiteral("ORA-01756: quoted string not properly terminated"));
    EXPECT_EQ(error(*owner, QStringLiteral("SELECT &x FROM DUAL")),
              QStringLiteral("ORA-00911: invalid character"));
}

TEST(BindNames, QuotedTextOfEveryKindHidesColons)
{
    EXPECT_EQ(ParseParamNames(QStringLiteral("SELECT q'{:NOT}', 'it''s :NOT2', \"A\"\":NOT3\", nq'[':NOT4]' "
                                             "FROM DUAL -- :NOT5\nWHERE X = :REAL AND Y = :1 AND Z := 1")),
              (QStringList{QStringLiteral("REAL"), QStringLiteral("1")}));
}

} // namespace
