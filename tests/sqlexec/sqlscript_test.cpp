// The text rules of the SQL window's runs, table by table.

#include "sqlexec/sqlscript.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using K = qzdb::StatementKind;

// Checks the functions that prepare SQL text before it is run or handed to SQL*Plus: telling and
// stripping remark lines, cutting a script into statements, dropping a final semicolon, deciding
// on and sizing bind variables, and completing a SQL*Plus script. The tests go through tables of
// input and expected output or compare single calls. They share no state and need neither a window
// nor a database, so their order doesn't matter.
TEST(SqlScript, RemarkLines)
{
    // A line is a remark when it is blank or when its first word is exactly REM or REMARK, in
    // upper or lower case. The word has to be followed by white space or the end of the line, so
    // "REM;" and "remark: x" are not remarks.
    const struct
    {
        const char* line;
        bool remark;
    } cases[] = {
        {"", true},           {"   \t ", true},      {"REM", true},
        {"rem a note", true}, {"  Rem\tnote", true}, {"REMARK", true},
        {"remark: x", false}, {"REMARK note", true}, {"REMOVE", false},
        {"REMARKS x", false}, {"REM;", false},       {"SELECT 1", false},
        {"REMx", false},      {"\r\n", true},        {"/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRemarkLine(QString::fromUtf8(c.line)), c.remark) << c.line;
}

TEST(SqlScript, StripRemarkLinesDropsTheEndsOnlyAndBlanksTabsOfQueries)
{
    // Stripping works inwards from both ends and stops at the first line that is no remark. A list
    // of nothing but remarks therefore ends up empty, as with "", "REM" and "  ".
    const struct
    {
        QStringList in;
        QStringList out;
    } cases[] = {
        // A remark with a word and an empty line before a query, REMARK after it.
        {{"REM first query", "", "SELECT\t1", "FROM DUAL", "REMARK"}, {"SELECT 1", "FROM DUAL"}},
        // Remarks between the lines stay; REMOVE is no remark.
        {{"REMOVE X", "REM inside", "Y"}, {"REMOVE X", "REM inside", "Y"}},
        // The query's first line begins with select after blanks: every TAB becomes a blank.
        {{"  select a,\tb", "\tfrom t"}, {"  select a, b", " from t"}},
        // Its last line tells too.
        {{"WITH x AS (\tSELECT 1 FROM DUAL)", "select * from x\t"},
         {"WITH x AS ( SELECT 1 FROM DUAL)", "select * from x "}},
        // Other statements keep their TABs.
        {{"UPDATE t SET a =\t1"}, {"UPDATE t SET a =\t1"}},
        {{"", "REM", "  "}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // The function changes the list it is given, so it gets a copy and the row's input stays
        // intact for the failure message.
        QStringList lines = c.in;
        StripRemarkLines(lines);
        EXPECT_EQ(lines, c.out) << c.in.join(u'|').toStdString();
    }
}

TEST(SqlScript, ScriptsAreCutAtSlashLinesOnly)
{
    const QStringList script{"INSERT INTO T VALUES (1);",
                             " / ",
                             "SELECT 1 FROM DUAL;",
                             "SELECT 2 FROM DUAL;",
                             "/",
                             "/",
                             "SELECT 3",
                             "FROM DUAL"};
    const QList<TSqlScriptStatement> statements = SplitSqlScript(script);
    ASSERT_EQ(statements.size(), 4);
    EXPECT_EQ(statements[0].Lines, QStringList{"INSERT INTO T VALUES (1);"});
    EXPECT_EQ(statements[0].FirstLine, 0);
    // The range takes in the closing slash line although Lines leaves it out; the next statement
    // starts right after it, at 2.
    EXPECT_EQ(statements[0].LastLine, 1);
    // A ";" never separates statements.
    EXPECT_EQ(statements[1].Lines, (QStringList{"SELECT 1 FROM DUAL;", "SELECT 2 FROM DUAL;"}));
    EXPECT_EQ(statements[1].FirstLine, 2);
    EXPECT_EQ(statements[1].LastLine, 4);
    EXPECT_TRUE(statements[2].Lines.isEmpty()) << "between two / lines";
    EXPECT_EQ(statements[3].Lines, (QStringList{"SELECT 3", "FROM DUAL"}));
    EXPECT_EQ(statements[3].FirstLine, 6);
    EXPECT_EQ(statements[3].LastLine, 7) << "the script's last line";

    const QList<TSqlScriptStatement> ending = SplitSqlScript({"SELECT 1 FROM DUAL", "/"});
    // The empty statement after a final slash is still in the list, so code that walks the list
    // has to expect entries without lines.
    ASSERT_EQ(ending.size(), 2);
    EXPECT_TRUE(ending[1].Lines.isEmpty()) << "a script ending in / leaves nothing after it";
    // The text before the first slash line, or the whole text when there is none.
    EXPECT_EQ(FirstSqlStatement(script), QStringList{"INSERT INTO T VALUES (1);"});
    EXPECT_EQ(FirstSqlStatement({"SELECT 1", "FROM DUAL"}), (QStringList{"SELECT 1", "FROM DUAL"}));
}

TEST(SqlScript, FinalSemicolonByKind)
{
    // The kind alone doesn't settle it: within Create and Other the text decides too, so TRUNCATE
    // loses its semicolon and GRANT keeps it. When the semicolon goes, the white space around the
    // statement goes as well, but a blank just before the semicolon stays, as in the UPDATE row. A
    // semicolon followed by a comment is not final.
    const struct
    {
        K kind;
        const char* text;
        const char* sent;
    } cases[] = {
        {K::Select, "SELECT * FROM T;\r\n", "SELECT * FROM T"},
        {K::Insert, "INSERT INTO T VALUES (1);\r\n", "INSERT INTO T VALUES (1)"},
        {K::Update, "  UPDATE T SET A = 1 ;  ", "UPDATE T SET A = 1 "},
        {K::Delete, "DELETE FROM T;", "DELETE FROM T"},
        {K::Create, "CREATE TABLE T (A NUMBER);\r\n", "CREATE TABLE T (A NUMBER)"},
        {K::Alter, "ALTER TABLE T ADD B NUMBER;", "ALTER TABLE T ADD B NUMBER"},
        {K::Drop, "DROP TABLE T;", "DROP TABLE T"},
        {K::Commit, "COMMIT;", "COMMIT"},
        {K::Rollback, "ROLLBACK;", "ROLLBACK"},
        // A stored program's source keeps the ";" of its END.
        {K::Create, "CREATE OR REPLACE PROCEDURE P IS\r\nBEGIN NULL;\r\nEND;\r\n",
         "CREATE OR REPLACE PROCEDURE P IS\r\nBEGIN NULL;\r\nEND;\r\n"},
        {K::Create, "create function f return number is begin return 1; end;",
         "create function f return number is begin return 1; end;"},
        {K::Create, "CREATE PACKAGE BODY X IS END;", "CREATE PACKAGE BODY X IS END;"},
        {K::Create, "CREATE OR REPLACE TRIGGER TR BEFORE INSERT ON T BEGIN NULL; END;",
         "CREATE OR REPLACE TRIGGER TR BEFORE INSERT ON T BEGIN NULL; END;"},
        {K::Create, "CREATE TYPE TT AS OBJECT (A NUMBER);", "CREATE TYPE TT AS OBJECT (A NUMBER);"},
        // Blocks and the other kinds keep it.
        {K::Execute, "BEGIN NULL; END;", "BEGIN NULL; END;"},
        {K::Merge, "MERGE INTO T USING S ON (T.A = S.A) WHEN MATCHED THEN UPDATE SET B = 1;",
         "MERGE INTO T USING S ON (T.A = S.A) WHEN MATCHED THEN UPDATE SET B = 1;"},
        {K::Other, "TRUNCATE TABLE T;", "TRUNCATE TABLE T"},
        {K::Other, "EXPLAIN PLAN FOR SELECT * FROM T;", "EXPLAIN PLAN FOR SELECT * FROM T"},
        {K::Other, "GRANT SELECT ON T TO U;", "GRANT SELECT ON T TO U;"},
        // Without a final ";" the text goes as it is.
        {K::Select, "SELECT 1 FROM DUAL\r\n", "SELECT 1 FROM DUAL\r\n"},
        {K::Select, "SELECT 1 FROM DUAL; -- done", "SELECT 1 FROM DUAL; -- done"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatementTextToSend(c.kind, QString::fromUtf8(c.text)), QString::fromUtf8(c.sent))
            << c.text;
}

TEST(SqlScript, BindVariables)
{
    // The colon in :NEW belongs to the trigger's own source and must not be taken for a bind
    // variable.
    EXPECT_FALSE(CreatesBindVariables(
        "CREATE OR REPLACE TRIGGER T BEFORE INSERT ON X FOR EACH ROW BEGIN :NEW.A := 1; END;"));
    EXPECT_FALSE(CreatesBindVariables("create view v as select 1 a from dual"));
    EXPECT_TRUE(CreatesBindVariables("SELECT * FROM T WHERE A = :A"));
    // Only the whole word CREATE rules bind variables out. This text has no colon and still gives
    // true, so the result doesn't mean that a variable was found.
    EXPECT_TRUE(CreatesBindVariables("CREAT"));
    // The size is the length plus one, but at least 255: 300 characters give 301, 3 and 254 both
    // give 255, and 255 is the first length to go past the minimum, with 256.
    EXPECT_EQ(BindVariableSize(QString(300, u'x')), 301);
    EXPECT_EQ(BindVariableSize("abc"), 255);
    EXPECT_EQ(BindVariableSize(QString(254, u'x')), 255);
    EXPECT_EQ(BindVariableSize(QString(255, u'x')), 256);
}

TEST(SqlScript, SqlPlusScriptEndsItsLastStatement)
{
    // The options come first, then the text. The semicolon goes to the last line that isn't blank,
    // so trailing blank lines stay behind it. Nothing is added when that line is "/" or already
    // ends in a semicolon, even with blanks after it, or when there is no text, so an option line
    // never gets one.
    const struct
    {
        QStringList options;
        QStringList text;
        QStringList script;
    } cases[] = {
        {{}, {"SELECT * FROM DUAL"}, {"SELECT * FROM DUAL;"}},
        {{}, {"BEGIN NULL; END;", "/", "", "  "}, {"BEGIN NULL; END;", "/", "", "  "}},
        {{}, {"SELECT 1", "FROM DUAL;  ", ""}, {"SELECT 1", "FROM DUAL;  ", ""}},
        {{"SET PAGESIZE 100", "SET ECHO ON"},
         {"SELECT 1 FROM DUAL", "  "},
         {"SET PAGESIZE 100", "SET ECHO ON", "SELECT 1 FROM DUAL;", "  "}},
        {{"SET ECHO ON"}, {}, {"SET ECHO ON"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlPlusScript(c.options, c.text), c.script) << c.text.join(u'|').toStdString();
    // A closing CR LF leaves an empty last part, and a line feed alone doesn't split.
    EXPECT_EQ(SplitAtCrLf("a\r\nb\r\n"), (QStringList{"a", "b", ""}));
    EXPECT_EQ(SplitAtCrLf("a\nb"), QStringList{"a\nb"});
}

} // namespace
