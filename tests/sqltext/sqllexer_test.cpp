/*
 * Checks the SQL lexer by rendering its tokens as one line of text and comparing that with the
 * expected line. Each table of cases goes through expectTokens, which calls describe, and describe
 * also checks that the tokens cover the input without gap or overlap. The last test leaves the
 * token stream and checks the helpers that take a quoted token apart into prefix and value.
 */
#include "sqltext/lexer/sqllexer.h"

#include "sqltext_testutil.h"

#include <gtest/gtest.h>

namespace {

// These short names are the vocabulary of the expected strings below, so changing one means
// changing the tables too. A value outside the listed kinds falls out of the switch and shows as
// "?".
const char* kindName(SqlTokenKind kind)
{
    switch (kind) {
    case SqlTokenKind::Whitespace:
        return "ws";
    case SqlTokenKind::LineComment:
        return "line";
    case SqlTokenKind::BlockComment:
        return "block";
    case SqlTokenKind::Remark:
        return "rem";
    case SqlTokenKind::Identifier:
        return "id";
    case SqlTokenKind::QuotedIdentifier:
        return "qid";
    case SqlTokenKind::String:
        return "str";
    case SqlTokenKind::Number:
        return "num";
    case SqlTokenKind::Bind:
        return "bind";
    case SqlTokenKind::Substitution:
        return "subst";
    case SqlTokenKind::Operator:
        return "op";
    case SqlTokenKind::Other:
        return "other";
    }
    return "?";
}

// The tokens other than whitespace, as "kind:text", joined by blanks ("!" marks one that runs
// to the end of the text).
QString describe(const QString& text, bool remarks = false)
{
    QStringList parts;
    qsizetype covered = 0;
    for (const SqlToken& t : LexSql(text, remarks)) {
        // Checked before whitespace is skipped, so blanks count towards the coverage as well: "a
        // b" must give tokens starting at 0, 1 and 2.
        EXPECT_EQ(t.start, covered) << "tokens leave no gap";
        covered = t.end();
        if (t.kind == SqlTokenKind::Whitespace)
            continue;
        parts << QString::fromLatin1(kindName(t.kind)) + u':' + text.mid(t.start, t.length) +
                     (t.unterminated ? QStringLiteral("!") : QString());
    }
    // Catches a lexer that stops early, even when the tail it drops is only whitespace and the
    // rendered text would look right.
    EXPECT_EQ(covered, text.size());
    return parts.join(u' ');
}

struct Case
{
    const char* in;
    const char* tokens;
};

// Input and expectation are both read as UTF-8, so names outside ASCII can stand in the tables as
// they are. A mismatch is reported with its input and the remaining cases still run.
void expectTokens(const std::vector<Case>& cases, bool remarks = false)
{
    for (const Case& c : cases)
        EXPECT_EQ(describe(QString::fromUtf8(c.in), remarks), QString::fromUtf8(c.tokens)) << c.in;
}

// An underscore or dollar sign may continue a name but not begin one, so "_x" splits into other:_
// and id:x. A doubled quote stays inside the quoted name instead of ending it.
TEST(SqlLexer, NamesAndQuotedNames)
{
    expectTokens({
        {"emp e_1 a$b c#d", "id:emp id:e_1 id:a$b id:c#d"},
        {"社員 名前１", "id:社員 id:名前１"},
        {"\"A\"\"B\" \"x y\"", "qid:\"A\"\"B\" qid:\"x y\""},
        {"\"open", "qid:\"open!"},
        {"scott.\"Emp\".col", "id:scott op:. qid:\"Emp\" op:. id:col"},
        {"_x $y", "other:_ id:x other:$ id:y"},
    });
}

// A q-quote ends only where its closing delimiter is followed directly by a quote: in q'!z'!' the
// quote after z has no ! before it, so the literal runs on. A blank is no delimiter, which leaves
// q' x' as a name and a plain string, and a q that ends a longer name, as in abq'x', is no prefix.
TEST(SqlLexer, Literals)
{
    expectTokens({
        {"'O''Neil' ''", "str:'O''Neil' str:''"},
        {"'a''' 'b'", "str:'a''' str:'b'"},
        {"N'x' n'y''z'", "str:N'x' str:n'y''z'"},
        {"q'[it's]' Q'{a}b}' q'(x)' q'<y>' q'!z'!' q'#a'#'",
         "str:q'[it's]' str:Q'{a}b}' str:q'(x)' str:q'<y>' "
         "str:q'!z'!' str:q'#a'#'"},
        {"nq'[a]' NQ'|b|'", "str:nq'[a]' str:NQ'|b|'"},
        {"q'[never closed", "str:q'[never closed!"},
        {"'never closed", "str:'never closed!"},
        {"q' x'", "id:q str:' x'"},
        {"abq'x'", "id:abq str:'x'"},
        {"'a\nb' 'c -- d' '/* e */'", "str:'a\nb' str:'c -- d' str:'/* e */'"},
    });
}

// "1..10" must keep its two dots together as the range operator, not read as "1." and ".10". An e
// without digits behind it is no exponent, and the f of "1from" belongs to the word, while that of
// "2.5f" belongs to the number.
TEST(SqlLexer, Numbers)
{
    expectTokens({
        {"1 12.5 .5 5. 1e-5 1E+10 2.5e3", "num:1 num:12.5 num:.5 num:5. num:1e-5 num:1E+10 num:2.5e3"},
        {"1..10", "num:1 op:.. num:10"},
        {"2.5f 3d 1from", "num:2.5f num:3d num:1 id:from"},
        {"1e 1ex", "num:1 id:e num:1 id:ex"},
        {"t1.c2", "id:t1 op:. id:c2"},
    });
}

// Longer operators win over their parts, yet (+) is one token only when written without blanks. "-
// -1" must stay two minus signs, since "--" would open a comment.
TEST(SqlLexer, Operators)
{
    expectTokens({
        {"a||b=>c**d:=e..f", "id:a op:|| id:b op:=> id:c op:** id:d op::= id:e op:.. id:f"},
        {"<> != ^= ~= <= >= << >>", "op:<> op:!= op:^= op:~= op:<= op:>= op:<< op:>>"},
        {"a.x(+) = b.y", "id:a op:. id:x op:(+) op:= id:b op:. id:y"},
        {"( + ) f(+1)", "op:( op:+ op:) id:f op:( op:+ num:1 op:)"},
        {"x - -1", "id:x op:- op:- num:1"},
        {"a;b,c@d%e", "id:a op:; id:b op:, id:c op:@ id:d op:% id:e"},
        {"? ! | ` \\", "other:? other:! other:| other:` other:\\"},
    });
}

// A bind name stops at the next colon, so ":x:=1" is a bind followed by an assignment. One dot
// right after a substitution name belongs to the substitution: "&t.col" gives "&t." and then col.
TEST(SqlLexer, CommentsBindsAndSubstitutions)
{
    expectTokens({
        {"a -- note 'x\nb", "id:a line:-- note 'x id:b"},
        {"a /* x\n 'y */ b /*+ hint */", "id:a block:/* x\n 'y */ id:b block:/*+ hint */"},
        {"/* open", "block:/* open!"},
        {"a--b", "id:a line:--b"},
        {":name :1 :a.b :x:=1 : y", "bind::name bind::1 bind::a op:. id:b bind::x op::= num:1 op:: id:y"},
        {":社員", "bind::社員"},
        {"&x &&y &t.col &1 & z", "subst:&x subst:&&y subst:&t. id:col subst:&1 other:& id:z"},
    });
}

// REM counts only at the start of a line with no statement open. A semicolon closes a plain
// statement, CREATE TABLE included, but inside a PL/SQL block it does not, so "rem := 2" there is
// an assignment until the slash ends the block.
TEST(SqlLexer, RemarkLinesWhereSqlPlusTakesThem)
{
    expectTokens(
        {
            {"REM a 'b\nselect 1 from dual;", "rem:REM a 'b id:select num:1 id:from id:dual op:;"},
            {"  remark x\nREMOVE y", "rem:remark x id:REMOVE id:y"},
            {"select a;\nrem it's\nselect", "id:select id:a op:; rem:rem it's id:select"},
            {"select a\nrem x", "id:select id:a id:rem id:x"},
            {"x; rem y", "id:x op:; id:rem id:y"},
            {"begin\n x := 1;\nrem := 2;\nend;\n/\nREM done",
             "id:begin id:x op::= num:1 op:; id:rem op::= num:2 op:; id:end op:; op:/ rem:REM done"},
            {"create or replace procedure p is begin null;\nrem := 1; end;",
             "id:create id:or id:replace id:procedure id:p id:is id:begin id:null op:; id:rem op::= num:1 "
             "op:; "
             "id:end op:;"},
            {"create table t (a number);\nREM x",
             "id:create id:table id:t op:( id:a id:number op:) op:; rem:REM x"},
            {"REM", "rem:REM"},
        },
        true);
    // Text for a server knows no REM.
    expectTokens({{"REM a", "id:REM id:a"}});
}

// Doubled quotes collapse to one in ordinary literals and quoted names. An unterminated token
// yields all that follows its opening, so q'[open gives open.
TEST(SqlLexer, QuotedValues)
{
    const struct
    {
        const char* token;
        const char* value;
    } cases[] = {
        {"'O''Neil'", "O'Neil"},
        {"N'a''b'", "a'b"},
        {"q'[it's]'", "it's"},
        {"nQ'{x}'", "x"},
        {"\"A\"\"B\"", "A\"B"},
        {"'open", "open"},
        {"''", ""},
        {"q'!a!'", "a"},
        {"q'[open", "open"},
        {"'a'''", "a'"},
        // A quoted name holding a single quote is no string with a prefix.
        {"\"a'b\"", "a'b"},
        {"\"x\"\"y'z\"", "x\"y'z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlQuotedValue(QString::fromUtf8(c.token)), QString::fromUtf8(c.value)) << c.token;
    // The prefix comes back in the case it was typed, without the quote.
    EXPECT_EQ(SqlStringPrefix(u"nq'[a]'"), QStringLiteral("nq"));
    EXPECT_TRUE(SqlStringPrefix(u"'a'").isEmpty());
    EXPECT_TRUE(SqlStringPrefix(u"\"a'b\"").isEmpty());
}

} // namespace
