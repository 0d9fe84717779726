// The SQL*Plus-like script runner and the quillstone-sql tool built on it.

#include "sampletestenv.h"
#include "support/hostilenames.h"

#include "platform/db/qzsqlrunner.h"
#include "support/testenv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

using namespace dbtest;

TEST(SqlRunnerSplit, EndsStatementsAsSqlPlusDoes)
{
    const QString script = "SELECT 1 FROM DUAL;\n"
                           "\n"
                           "SELECT 2\n  FROM DUAL\n/\n"
                           "BEGIN\n  NULL;\nEND;\n/\n"
                           "PROMPT hello there\n"
                           "CREATE OR REPLACE PROCEDURE P IS\nBEGIN\n  NULL;\nEND;\n/\n"
                           "SELECT 'a;b' FROM DUAL;\n"
                           "exit\n";
    const auto pieces = TqzSqlRunner::split(script);
    ASSERT_EQ(pieces.size(), 7u);
    EXPECT_EQ(pieces[0].text, "SELECT 1 FROM DUAL");
    EXPECT_EQ(pieces[1].text, "SELECT 2\n  FROM DUAL");
    EXPECT_EQ(pieces[1].line, 3);
    EXPECT_EQ(pieces[2].text, "BEGIN\n  NULL;\nEND;");
    EXPECT_TRUE(pieces[3].command);
    EXPECT_EQ(pieces[4].text, "CREATE OR REPLACE PROCEDURE P IS\nBEGIN\n  NULL;\nEND;");
    EXPECT_EQ(pieces[5].text, "SELECT 'a;b' FROM DUAL");
    EXPECT_TRUE(pieces[6].command);
}

// SQL*Plus commands end with their line; a line that is neither SQL nor a command is one
// piece of its own, so the statement after it stays whole.
TEST(SqlRunnerSplit, LineCommandsEndWithTheirLine)
{
    const QString script = "DESC tea_order\n"
                           "SELECT 1 FROM DUAL;\n"
                           "SET pagesize 100\n"
                           "col name format a20\n"
                           "SELECT 2\nFROM DUAL;\n"
                           "frobnicate the tables\n"
                           "SELECT 3 FROM DUAL;\n"
                           "-- a comment line\n"
                           "SET TRANSACTION READ ONLY;\n"
                           "@other.sql\n"
                           "sho user\n"
                           "(SELECT 4 FROM DUAL);\n"
                           "/* header */\nSELECT 5 FROM DUAL;\n"
                           "<<outer>>\nBEGIN\n  NULL;\nEND;\n/\n"
                           "quit\n";
    const auto pieces = TqzSqlRunner::split(script);
    QStringList seen;
    for (const auto& piece : pieces)
        seen << (piece.command ? QStringLiteral("cmd:") : QStringLiteral("sql:")) + piece.text;
    EXPECT_EQ(seen,
              (QStringList{"cmd:DESC tea_order", "sql:SELECT 1 FROM DUAL", "cmd:SET pagesize 100",
                           "cmd:col name format a20", "sql:SELECT 2\nFROM DUAL", "cmd:frobnicate the tables",
                           "sql:SELECT 3 FROM DUAL", "sql:SET TRANSACTION READ ONLY", "cmd:@other.sql",
                           "cmd:sho user", "sql:(SELECT 4 FROM DUAL)", "sql:/* header */\nSELECT 5 FROM DUAL",
                           "sql:<<outer>>\nBEGIN\n  NULL;\nEND;", "cmd:quit"}));
}

// A statement is complete, and handed out, with the line that ends it.
TEST(SqlRunnerSplit, AStatementIsCompleteWithItsLastLine)
{
    TqzSqlSplitter splitter;
    EXPECT_FALSE(splitter.feed("SELECT *"));
    EXPECT_FALSE(splitter.feed("  FROM DUAL"));
    const auto piece = splitter.feed("  WHERE 1 = 1;");
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->text, "SELECT *\n  FROM DUAL\n  WHERE 1 = 1");
    EXPECT_EQ(piece->line, 1);
    EXPECT_FALSE(splitter.feed("BEGIN"));
    EXPECT_FALSE(splitter.feed("  NULL;"));
    EXPECT_FALSE(splitter.feed("END;"));
    ASSERT_TRUE(splitter.feed("/"));
    EXPECT_TRUE(splitter.feed("PROMPT now")->command);
    EXPECT_FALSE(splitter.finish());
}

// Lines may end with "\r\n", a ";" may have blanks after it, and the text may end without a
// line end: each statement keeps its own lines and where it began.
TEST(SqlRunnerSplit, LineEndsAndTheLastLine)
{
    const QString longValue(100000, QLatin1Char('v'));
    const QString script = "SELECT 1\r\nFROM DUAL;  \r\nPROMPT a\r\nSELECT '" + longValue +
                           "' FROM DUAL;\r\nSELECT 2\n  FROM DUAL";
    const auto pieces = TqzSqlRunner::split(script);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].text, "SELECT 1\nFROM DUAL");
    EXPECT_EQ(pieces[0].line, 1);
    EXPECT_TRUE(pieces[1].command);
    EXPECT_EQ(pieces[1].text, "PROMPT a");
    EXPECT_EQ(pieces[2].text, "SELECT '" + longValue + "' FROM DUAL");
    EXPECT_EQ(pieces[2].line, 4);
    EXPECT_EQ(pieces[3].text, "SELECT 2\n  FROM DUAL");
    EXPECT_EQ(pieces[3].line, 5);
}

class SqlRunner : public SampleFixture
{
protected:
    QString runScript(TqzSqlRunner& runner, const QString& script)
    {
        QString output;
        QTextStream out(&output);
        runner.run(script, out);
        out.flush();
        return output;
    }
    QString runScript(const QString& script)
    {
        TqzSqlRunner runner(*main);
        return runScript(runner, script);
    }
};

TEST_F(SqlRunner, PrintsResultsMessagesAndErrors)
{
    const QString script = "CREATE TABLE SHOP (ID NUMBER(4), NAME VARCHAR2(12), OPENED DATE);\n"
                           "INSERT INTO SHOP VALUES (1, 'Kyoto', TO_DATE('2024-04-01', 'YYYY-MM-DD'));\n"
                           "INSERT INTO SHOP VALUES (2, NULL, NULL);\n"
                           "UPDATE SHOP SET ID = ID + 10;\n"
                           "SELECT ID, NAME, OPENED FROM SHOP ORDER BY ID;\n"
                           "SELECT * FROM SHOP WHERE 1 = 0;\n"
                           "SELECT ID,\n       XCOL FROM SHOP;\n"
                           "COMMIT;\n"
                           "DROP TABLE SHOP;\n";
    QString output;
    QTextStream out(&output);
    TqzSqlRunner runner(*main);
    EXPECT_EQ(runner.run(script, out), 1);
    out.flush();
    const QString expected = "\nTable created.\n\n"
                             "\n1 row created.\n\n"
                             "\n1 row created.\n\n"
                             "\n2 rows updated.\n\n"
                             "\n        ID NAME         OPENED\n"
                             "---------- ------------ --------\n"
                             "        11 Kyoto        24-04-01\n"
                             "        12\n"
                             "\n"
                             "\nno rows selected\n\n"
                             "       XCOL FROM SHOP\n"
                             "       *\n"
                             "ERROR at line 2:\n"
                             "ORA-00904: \"XCOL\": invalid identifier\n\n"
                             "\nCommit complete.\n\n"
                             "\nTable dropped.\n\n";
    EXPECT_EQ(output, expected);
}

// Numbers fill a column of ten characters as SQL*Plus fills it: as they stand, rounded, or in
// scientific notation, never in C's e+19 form.
TEST_F(SqlRunner, NumbersAreShownAsSqlPlusShowsThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"123", "123"},
        {"0", "0"},
        {"-0.5", "-.5"},
        {"0.0001", ".0001"},
        {"1234567890", "1234567890"},
        {"1 / 3", ".333333333"},
        {"2 / 3", ".666666667"},
        {"12345.6789012345", "12345.6789"},
        {"12345678901234567890 + 1", "1.2346E+19"},
        {"-1234567890", "-1.235E+09"},
        {"9999999999.5", "1.0000E+10"},
        {"0.0000001234", "1.2340E-07"},
    };
    TqzSqlRunner runner(*main);
    for (const auto& [expression, shown] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(
            runScript(runner, QStringLiteral("SELECT %1 N FROM DUAL;\n").arg(QLatin1String(expression))),
            QStringLiteral("\n         N\n----------\n%1\n\n").arg(QLatin1String(shown), 10));
    }
}

TEST_F(SqlRunner, ManyRowsReportTheirCount)
{
    exec("CREATE TABLE N (X NUMBER)");
    for (int i = 1; i <= 6; ++i)
        exec(QStringLiteral("INSERT INTO N VALUES (%1)").arg(i));
    QString output;
    QTextStream out(&output);
    TqzSqlRunner runner(*main);
    runner.run("SELECT X FROM N ORDER BY X;", out);
    out.flush();
    EXPECT_TRUE(output.endsWith("         6\n\n6 rows selected.\n\n")) << output.toStdString();
}

TEST_F(SqlRunner, DescribePrintsAsSqlPlusDoes)
{
    exec("CREATE TABLE SHOP (ID NUMBER(4) NOT NULL, NAME VARCHAR2(12), PRICE NUMBER(8,2), OPENED DATE, "
         "NOTE VARCHAR2(10 CHAR), AMOUNT NUMBER)");
    const QString expected =
        " Name                                      Null?    Type\n"
        " ----------------------------------------- -------- ----------------------------\n"
        " ID                                        NOT NULL NUMBER(4)\n"
        " NAME                                               VARCHAR2(12)\n"
        " PRICE                                              NUMBER(8,2)\n"
        " OPENED                                             DATE\n"
        " NOTE                                               VARCHAR2(10 CHAR)\n"
        " AMOUNT                                             NUMBER\n"
        "\n";
    EXPECT_EQ(runScript("DESC shop\n"), expected);
    EXPECT_EQ(runScript("describe SCOTT.SHOP\n"), expected);
    EXPECT_EQ(runScript("DESC nothing_here\nSELECT 1 FROM DUAL;\n"),
              "ERROR:\nORA-04043: object nothing_here does not exist\n\n"
              "\n         1\n----------\n         1\n\n");
}

// DESC takes a quoted name as SQL does: a doubled quote inside stands for one, and a dot or
// blank inside the quotes belongs to the name.
TEST_F(SqlRunner, DescribeTakesQuotedNames)
{
    exec("CREATE TABLE PLAIN_T (ID NUMBER(5), NOTE VARCHAR2(20))");
    const QString expected = runScript("DESC plain_t\n");
    ASSERT_TRUE(expected.contains("VARCHAR2(20)")) << expected.toStdString();
    QStringList quoted = {QStringLiteral("\"a\"\"b c\"")};
    exec("CREATE TABLE " + quoted.first() + " (ID NUMBER(5), NOTE VARCHAR2(20))");
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind == HostileName::Sequence)
            continue;
        exec(HostileCreateStatement(h, QStringLiteral("SCOTT")));
        quoted << h.quoted();
    }
    for (const QString& name : quoted) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(runScript("DESC " + name + "\n"), expected);
        EXPECT_EQ(runScript("DESCRIBE SCOTT." + name + ";\n"), expected);
    }
    EXPECT_EQ(runScript("DESC \"plain_t\"\n"), "ERROR:\nORA-04043: object \"plain_t\" does not exist\n\n");
    EXPECT_EQ(runScript("DESC SCOTT.PLAIN_T.ID\n"),
              "ERROR:\nORA-04043: object SCOTT.PLAIN_T.ID does not exist\n\n");
}

// The statement after an unknown or unsupported command still runs; the command is named.
TEST_F(SqlRunner, UnknownCommandsAreSaidAndSwallowNothing)
{
    TqzSqlRunner runner(*main);
    const QString output = runScript(runner, "frobnicate everything now\n"
                                             "SELECT 1 AS N FROM DUAL;\n"
                                             "BREAK ON n\n"
                                             "SET bogus on\n"
                                             "SHOW nothing\n"
                                             "SELECT 2 AS N FROM DUAL;\n");
    EXPECT_EQ(output, "SP2-0734: unknown command beginning \"frobnicate...\" - rest of line ignored.\n"
                      "\n         N\n----------\n         1\n\n"
                      "SP2-0042: BREAK is not supported by quillstone-sql - rest of line ignored.\n"
                      "SP2-0158: unknown SET option \"BOGUS\"\n"
                      "SP2-0735: unknown SHOW option beginning \"nothing...\"\n"
                      "\n         N\n----------\n         2\n\n");
    EXPECT_EQ(runner.failures(), 4);
}

// With SERVEROUTPUT ON, the lines a statement put with DBMS_OUTPUT come before its message;
// OFF turns the server's buffer off, so nothing is kept for later.
TEST_F(SqlRunner, ServerOutputShowsDbmsOutputLines)
{
    TqzSqlRunner runner(*main);
    EXPECT_EQ(runScript(runner, "BEGIN DBMS_OUTPUT.PUT_LINE('not on'); END;\n/\n"
                                "SET SERVEROUTPUT ON\n"
                                "BEGIN\n  DBMS_OUTPUT.PUT_LINE('hello');\n  DBMS_OUTPUT.PUT('a');\n"
                                "  DBMS_OUTPUT.PUT_LINE('b');\nEND;\n/\n"
                                "SET SERVEROUTPUT OFF\n"
                                "BEGIN DBMS_OUTPUT.PUT_LINE('lost'); END;\n/\n"
                                "SET SERVEROUT ON SIZE 2000 FORMAT WRAPPED\n"
                                "BEGIN DBMS_OUTPUT.PUT_LINE('again'); END;\n/\n"
                                "SET SERVEROUTPUT sometimes\n"
                                "SHOW SERVEROUTPUT\n"
                                "SET SERVEROUTPUT ON\n"
                                "SHOW SERVEROUTPUT\n"
                                "SET SERVEROUTPUT OFF\n"
                                "SHOW SERVEROUTPUT\n"),
              "\nPL/SQL procedure successfully completed.\n\n"
              "hello\nab\n"
              "\nPL/SQL procedure successfully completed.\n\n"
              "\nPL/SQL procedure successfully completed.\n\n"
              "again\n"
              "\nPL/SQL procedure successfully completed.\n\n"
              "SP2-0268: serveroutput option not a valid value\n"
              "serveroutput ON SIZE 2000 FORMAT WRAPPED\n"
              "serveroutput ON SIZE UNLIMITED FORMAT WORD_WRAPPED\n"
              "serveroutput OFF\n");
    // The buffer was emptied as it was shown.
    EXPECT_EQ(runScript(runner, "SELECT 1 N FROM DUAL;\n"), "\n         N\n----------\n         1\n\n");
}

// VARIABLE, EXEC and PRINT as in SQL*Plus: NUMBER and VARCHAR2 binds in and out of a
// block, a REFCURSOR whose rows PRINT shows once.
TEST_F(SqlRunner, VariablesExecAndPrint)
{
    exec("CREATE TABLE SHOP (ID NUMBER(4), NAME VARCHAR2(12))");
    exec("INSERT INTO SHOP VALUES (1, 'Kyoto')");
    exec("INSERT INTO SHOP VALUES (2, 'Nara')");
    TqzSqlRunner runner(*main);
    EXPECT_EQ(runScript(runner,
                        "VARIABLE n NUMBER\n"
                        "VARIABLE s VARCHAR2(10)\n"
                        "VAR rc REFCURSOR\n"
                        "EXEC :n := 40 + 2\n"
                        "BEGIN :s := 'n=' || :n; END;\n/\n"
                        "PRINT n s\n"
                        "EXEC OPEN :rc FOR SELECT ID, NAME FROM SHOP WHERE ID >= :n - 41 ORDER BY ID\n"
                        "PRINT rc\n"
                        "PRINT rc\n"
                        "SELECT NAME FROM SHOP WHERE ID = :n - 40;\n"
                        "VARIABLE n\n"
                        "VARIABLE x DATE\n"),
              "\nPL/SQL procedure successfully completed.\n\n"
              "\nPL/SQL procedure successfully completed.\n\n"
              "\n         N\n----------\n        42\n\n"
              "\nS\n----------\nn=42\n\n"
              "\nPL/SQL procedure successfully completed.\n\n"
              "\n        ID NAME\n---------- ------------\n         1 Kyoto\n         2 Nara\n\n"
              "SP2-0625: Error printing variable \"RC\"\n"
              "\nNAME\n------------\nNara\n\n"
              "variable   N\ndatatype   NUMBER\n"
              "Usage: VAR[IABLE] [ <variable> [ NUMBER | CHAR | CHAR (n [CHAR|BYTE]) |\n"
              "                    VARCHAR2 (n [CHAR|BYTE]) | REFCURSOR ] ]\n");
}

TEST_F(SqlRunner, SettingsColumnsPromptAndShow)
{
    exec("CREATE TABLE T (NAME VARCHAR2(20), QTY NUMBER)");
    const QString output = runScript("PROMPT Loading the rows\n"
                                     "REM nothing to see\n"
                                     "SET FEEDBACK OFF\n"
                                     "INSERT INTO T VALUES ('abc', 1);\n"
                                     "INSERT INTO T VALUES (NULL, 2);\n"
                                     "SET FEEDBACK ON\n"
                                     "COLUMN name HEADING 'My Item' FORMAT a5\n"
                                     "COLUMN name FORMAT a5 HEADING 'Item'\n"
                                     "SET NULL '?'\n"
                                     "SELECT NAME, QTY FROM T ORDER BY QTY;\n"
                                     "SET HEADING OFF\n"
                                     "SELECT QTY FROM T WHERE QTY = 1;\n"
                                     "SHOW USER\n"
                                     "SHOW FEEDBACK\n"
                                     "SET HEADING ON\n"
                                     "COLUMN name CLEAR\n"
                                     "SELECT NAME FROM T WHERE QTY = 1;\n");
    EXPECT_EQ(output, "Loading the rows\n"
                      "\nItem         QTY\n----- ----------\nabc            1\n?              2\n\n"
                      "\n         1\n\n"
                      "USER is \"SCOTT\"\n"
                      "FEEDBACK ON for 6 or more rows\n"
                      "\nNAME\n--------------------\nabc\n\n");
}

TEST_F(SqlRunner, ScriptsSpoolAndConnect)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("sub");
    TestEnv::writeFile(dir.filePath("sub/outer.sql"),
                       "PROMPT outer\n@@inner\nSELECT 'back' AS W FROM DUAL;\n");
    TestEnv::writeFile(dir.filePath("sub/inner.sql"),
                       "PROMPT inner\nSELECT 'in' AS W FROM DUAL;\nREM the end\n");
    const QString spool = dir.filePath("out");

    TqzSqlRunner runner(*main);
    // Paths in quotes, as the temporary folder's name holds blanks.
    const QString output = runScript(
        runner, QStringLiteral("SPOOL \"%1\"\n"
                               "@\"%2\"\n"
                               "SPOOL OFF\n"
                               "PROMPT not spooled\n"
                               "@\"%3\"\n"
                               "CONNECT reader/reader@%4\n"
                               "SHOW USER\n"
                               "CONNECT reader/wrong@%4\n"
                               "SELECT 1 FROM DUAL;\n")
                    .arg(spool, dir.filePath("sub/outer"), dir.filePath("missing.sql"), identifier));
    const QString fromScripts = "outer\ninner\n\nW\n--\nin\n\n\nW\n----\nback\n\n";
    EXPECT_TRUE(output.startsWith(fromScripts + "not spooled\n")) << output.toStdString();
    EXPECT_EQ(QString::fromUtf8(TestEnv::readFile(spool + ".lst")), fromScripts)
        << "SPOOL adds .lst and takes what is written until SPOOL OFF";
    EXPECT_TRUE(output.contains(
        QStringLiteral("SP2-0310: unable to open file \"%1\"\n").arg(dir.filePath("missing.sql"))));
    EXPECT_TRUE(output.contains("Connected.\nUSER is \"READER\"\n"));
    EXPECT_TRUE(output.endsWith("ERROR:\nORA-01017: invalid username/password; logon denied\n\n"
                                "Warning: You are no longer connected to ORACLE.\n"
                                "SP2-0640: Not connected\n"))
        << output.toStdString();
}

// Leaving commits what the session did, and says nothing of it; EXIT ROLLBACK rolls back.
TEST_F(SqlRunner, LeavingCommitsSilently)
{
    exec("CREATE TABLE KEPT (X NUMBER)");
    exec("GRANT SELECT ON KEPT TO READER");
    auto reader = connect("READER");
    for (const auto& [ending, rowsSeen] :
         {std::pair{QStringLiteral("EXIT\n"), 1}, std::pair{QStringLiteral(""), 2},
          std::pair{QStringLiteral("EXIT ROLLBACK\n"), 2}}) {
        SCOPED_TRACE(ending.toStdString());
        TqzSqlRunner runner(*main);
        QString output;
        QTextStream out(&output);
        runner.run(QStringLiteral("INSERT INTO KEPT VALUES (1);\n") + ending, out);
        runner.endSession(out);
        out.flush();
        EXPECT_EQ(output, "\n1 row created.\n\n");
        EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM SCOTT.KEPT"), QStringList{QString::number(rowsSeen)});
    }
    TqzSqlRunner code(*main);
    EXPECT_EQ(runScript(code, "EXIT 3\nSELECT 1 FROM DUAL;\n"), "");
    EXPECT_TRUE(code.exited());
    EXPECT_EQ(code.exitCode(), 3);
}

// Each statement is answered as soon as its line has come, before any more input: the tool
// can be driven through a pipe that waits for every answer.
TEST(SqlTool, AnswersEachStatementBeforeTheNextLineComes)
{
    TestEnv::TempFolders folders;
    const QString path = folders.root() + QStringLiteral("/pipe.db");
    QProcess tool;
    tool.start(QStringLiteral(QS_SQL_TOOL),
               {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@sample:") + path});
    ASSERT_TRUE(tool.waitForStarted());
    const auto answer = [&](const QByteArray& line, const QString& wanted) {
        tool.write(line);
        QString output;
        while (!output.contains(wanted) && tool.waitForReadyRead(300000))
            output += QString::fromUtf8(tool.readAllStandardOutput());
        return output;
    };
    EXPECT_TRUE(answer("CREATE TABLE PIPED (X NUMBER);\n", "Table created.").contains("Table created."));
    tool.write("INSERT INTO PIPED\n");
    EXPECT_FALSE(tool.waitForReadyRead(500)) << "half a statement is not run";
    EXPECT_TRUE(answer("VALUES (7);\n", "1 row created.").contains("1 row created."));
    EXPECT_TRUE(answer("DESC piped\n", "NUMBER")
                    .contains(" X                                                  NUMBER\n"));
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(300000));
    const QString rest = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_FALSE(rest.contains("Commit")) << "leaving commits without a word";
    EXPECT_EQ(tool.exitCode(), 0);

    // The row was committed at the end of the input.
    QProcess check;
    check.start(QStringLiteral(QS_SQL_TOOL),
                {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@sample:") + path});
    check.write("SELECT X FROM PIPED;\n");
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(300000));
    EXPECT_TRUE(QString::fromUtf8(check.readAllStandardOutput()).contains("\n         7\n"));
}

// Two tools on one sample file, each driven a statement at a time, see each other's
// committed rows in the order the statements were sent.
TEST(SqlTool, TwoToolsInterleaveOnOneFile)
{
    TestEnv::TempFolders folders;
    const QString logon =
        QStringLiteral("TEASHOP/teashop@sample:") + folders.root() + QStringLiteral("/shared.db");
    QProcess first, second;
    for (QProcess* tool : {&first, &second}) {
        tool->start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("-S"), logon});
        ASSERT_TRUE(tool->waitForStarted());
    }
    // A tool that makes the file first builds the seed, which takes long on a busy machine:
    // the answers are awaited as they come, up to a bound that only guards against a hang.
    const auto answer = [](QProcess& tool, const QByteArray& line, const QString& wanted) {
        tool.write(line);
        QString output;
        const QDeadlineTimer deadline(300000);
        while (!output.contains(wanted) && tool.waitForReadyRead(int(deadline.remainingTime())))
            output += QString::fromUtf8(tool.readAllStandardOutput());
        return output;
    };
    EXPECT_TRUE(
        answer(first, "CREATE TABLE TURNS (WHO VARCHAR2(6));\n", "Table created.").contains("created"));
    EXPECT_TRUE(answer(first, "INSERT INTO TURNS VALUES ('first');\n", "1 row created.").contains("created"));
    EXPECT_TRUE(answer(first, "COMMIT;\n", "Commit complete.").contains("Commit complete."));
    EXPECT_TRUE(
        answer(second, "INSERT INTO TURNS VALUES ('second');\n", "1 row created.").contains("created"));
    EXPECT_TRUE(answer(second, "COMMIT;\n", "Commit complete.").contains("Commit complete."));
    const QString seen = answer(first, "SELECT WHO FROM TURNS ORDER BY WHO;\n", "second");
    EXPECT_TRUE(seen.contains("\nfirst\nsecond\n")) << seen.toStdString();
    for (QProcess* tool : {&first, &second}) {
        tool->closeWriteChannel();
        EXPECT_TRUE(tool->waitForFinished(300000));
        EXPECT_EQ(tool->exitCode(), 0);
    }
}

TEST(SqlTool, RunsStandardInputAgainstASampleFile)
{
    TestEnv::TempFolders folders;
    const QString path = folders.root() + QStringLiteral("/tool.db");
    // A new sample file is made from the seed, which has the demonstration user TEASHOP.
    QProcess tool;
    tool.start(QStringLiteral(QS_SQL_TOOL),
               {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@sample:") + path});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write("SELECT USER, 1 + 1 FROM DUAL;\nSELECT NOPE FROM DUAL;\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(300000));
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QRegularExpression("\nTEASHOP +2\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains("ORA-00904: \"NOPE\": invalid identifier")) << output.toStdString();
    EXPECT_EQ(tool.exitCode(), 0);

    QProcess denied;
    denied.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("TEASHOP/wrong@sample:") + path});
    denied.closeWriteChannel();
    ASSERT_TRUE(denied.waitForFinished(300000));
    EXPECT_EQ(QString::fromUtf8(denied.readAllStandardOutput()),
              "ERROR:\nORA-01017: invalid username/password; logon denied\n\n");
    EXPECT_EQ(denied.exitCode(), 1);
}

namespace {

// What one tool run on a sample file prints, its input given whole.
QString RunTool(const QString& logon, const QByteArray& input, int* exitCode = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("-S"), logon});
    if (!tool.waitForStarted())
        return QStringLiteral("not started");
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(300000))
        return QStringLiteral("not finished");
    if (exitCode)
        *exitCode = tool.exitCode();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

// A column of an object type is as wide as its heading and its widest value, not as the 4000
// bytes it is described with; the columns beside it keep their widths.
TEST(SqlTool, SizesAnObjectColumnByItsHeadingAndValues)
{
    const QString output = RunTool(QStringLiteral("TEASHOP/teashop@sample:memory"),
                                   "CREATE TYPE T_POINT AS OBJECT (X NUMBER, Y NUMBER);\n/\n"
                                   "CREATE TABLE SHAPES (ID NUMBER, P T_POINT, NAME VARCHAR2(6));\n"
                                   "INSERT INTO SHAPES VALUES (1, T_POINT(3, 4), 'a');\n"
                                   "INSERT INTO SHAPES VALUES (2, T_POINT(-12.5, 100), 'b');\n"
                                   "INSERT INTO SHAPES VALUES (3, NULL, 'c');\n"
                                   "SELECT S.ID, S.P, S.NAME FROM SHAPES S ORDER BY S.ID;\n"
                                   "SELECT S.P PLACE_OF_THE_SHAPE FROM SHAPES S WHERE S.ID = 1;\n"
                                   "COLUMN P FORMAT A20\n"
                                   "SELECT S.P, S.NAME FROM SHAPES S WHERE S.ID = 1;\n");
    EXPECT_TRUE(output.contains("\n        ID P                   NAME\n"
                                "---------- ------------------- ------\n"
                                "         1 T_POINT(3, 4)       a\n"
                                "         2 T_POINT(-12.5, 100) b\n"
                                "         3                     c\n"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("\nPLACE_OF_THE_SHAPE\n------------------\nT_POINT(3, 4)\n"))
        << output.toStdString();
    // A width set for the column still holds.
    EXPECT_TRUE(
        output.contains("\nP                    NAME\n-------------------- ------\nT_POINT(3, 4)        a\n"))
        << output.toStdString();
}

// An error on the way leaves the exit status alone; EXIT alone chooses another.
TEST(SqlTool, ExitsWithTheStatusExitGives)
{
    const struct
    {
        const char* input;
        int status;
    } cases[] = {
        {"SELECT NOPE FROM DUAL;\nEXIT\n", 0},         {"SELECT NOPE FROM DUAL;\nSELECT 1 FROM DUAL;\n", 0},
        {"SELECT NOPE FROM DUAL;\nEXIT FAILURE\n", 1}, {"SELECT 1 FROM DUAL;\nEXIT 3\n", 3},
        {"SELECT NOPE FROM DUAL;\nEXIT SUCCESS\n", 0},
    };
    for (const auto& c : cases) {
        QProcess tool;
        tool.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("-S"), QStringLiteral("/nolog")});
        ASSERT_TRUE(tool.waitForStarted());
        tool.write("CONNECT TEASHOP/teashop@sample:memory\n");
        tool.write(c.input);
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(300000));
        const QString output = QString::fromUtf8(tool.readAllStandardOutput());
        EXPECT_EQ(tool.exitCode(), c.status) << c.input << output.toStdString();
    }
}

// The script argument as SQL*Plus users write it: "@name", the suffix .sql taken for granted.
TEST(SqlTool, RunsAScriptNamedAsSqlPlusTakesIt)
{
    TestEnv::TempFolders folders;
    QFile script(folders.root() + QStringLiteral("/daily run.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("SELECT 'ran' || 'ok' FROM DUAL;\n");
    script.close();
    const QString stem = folders.root() + QStringLiteral("/daily run");
    const struct
    {
        QString argument;
        bool runs;
    } cases[] = {{QStringLiteral("@") + stem, true},
                 {stem + QStringLiteral(".sql"), true},
                 {QStringLiteral("@") + stem + QStringLiteral(".sql"), true},
                 {QStringLiteral("@") + folders.root() + QStringLiteral("/missing"), false}};
    for (const auto& c : cases) {
        QProcess tool;
        tool.start(QStringLiteral(QS_SQL_TOOL),
                   {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@sample:memory"), c.argument});
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(300000));
        const QString output = QString::fromUtf8(tool.readAllStandardOutput());
        EXPECT_EQ(output.contains(QStringLiteral("ranok")), c.runs) << output.toStdString();
        if (!c.runs)
            EXPECT_TRUE(output.contains(
                QStringLiteral("SP2-0310: unable to open file \"%1/missing.sql\"").arg(folders.root())))
                << output.toStdString();
        EXPECT_EQ(tool.exitCode(), c.runs ? 0 : 1) << c.argument.toStdString();
    }
}

// The SQL people type into an SQL window, through the tool on the seed's schema.
TEST(SqlTool, AnswersEverydayOracleSql)
{
    int exitCode = -1;
    const QString output = RunTool(
        QStringLiteral("TEASHOP/teashop@sample:memory"),
        "WITH T (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT N + 1 FROM T WHERE N < 4) "
        "SELECT SUM(N) TOTAL FROM T;\n"
        "SELECT COUNT(*) TOPS FROM (SELECT ROW_NUMBER() OVER (PARTITION BY CATEGORY_ID ORDER BY UNIT_PRICE "
        "DESC) RN FROM TEA_PRODUCT) WHERE RN = 1;\n"
        "SELECT SYS_CONNECT_BY_PATH(NAME, '/') PATH FROM TEA_CATEGORY WHERE CATEGORY_ID = 8 "
        "START WITH PARENT_ID IS NULL CONNECT BY PRIOR CATEGORY_ID = PARENT_ID;\n"
        "MERGE INTO TEA_CATEGORY C USING (SELECT 1 ID, 'X' NM FROM DUAL UNION ALL SELECT 99, 'Y' FROM DUAL) "
        "S ON (C.CATEGORY_ID = S.ID) WHEN MATCHED THEN UPDATE SET C.NAME = S.NM WHEN NOT MATCHED THEN "
        "INSERT (CATEGORY_ID, NAME, SORT_ORDER) VALUES (S.ID, S.NM, 99);\n"
        "ROLLBACK;\n"
        "SELECT * FROM (SELECT CATEGORY_ID FROM TEA_CATEGORY ORDER BY SORT_ORDER DESC) WHERE ROWNUM <= 2;\n",
        &exitCode);
    EXPECT_TRUE(output.contains(QRegularExpression("TOTAL\n-+\n +10\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QRegularExpression("TOPS\n-+\n +7\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains("\n/紅茶/ダージリン\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("2 rows merged.")) << output.toStdString();
    EXPECT_TRUE(output.contains(QRegularExpression("CATEGORY_ID\n-+\n +8\n +7\n"))) << output.toStdString();
    EXPECT_FALSE(output.contains("ORA-")) << output.toStdString();
    EXPECT_EQ(exitCode, 0);
}

TEST(SqlTool, ShowsAnExplainedPlanAsATree)
{
    QProcess tool;
    tool.start(QStringLiteral(QS_SQL_TOOL),
               {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@sample:memory")});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(
        "COLUMN PLAN FORMAT A60\n"
        "EXPLAIN PLAN FOR SELECT P.NAME, C.NAME FROM TEA_PRODUCT P JOIN TEA_CATEGORY C "
        "ON C.CATEGORY_ID = P.CATEGORY_ID WHERE P.PRODUCT_ID = 3;\n"
        "SELECT LPAD(' ', 2 * (LEVEL - 1)) || OPERATION || ' ' || OPTIONS || ' ' || OBJECT_NAME PLAN "
        "FROM PLAN_TABLE START WITH ID = 0 CONNECT BY PRIOR ID = PARENT_ID ORDER SIBLINGS BY POSITION;\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(300000));
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(output.contains("\nExplained.\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("PLAN\n------------------------------------------------------------\n"
                                "SELECT STATEMENT\n"
                                "  NESTED LOOPS\n"
                                "    TABLE ACCESS BY INDEX ROWID TEA_PRODUCT\n"
                                "      INDEX UNIQUE SCAN TEA_PRODUCT_PK\n"
                                "    TABLE ACCESS BY INDEX ROWID TEA_CATEGORY\n"
                                "      INDEX UNIQUE SCAN TEA_CATEGORY_PK\n"
                                "\n6 rows selected.\n"))
        << output.toStdString();
    EXPECT_EQ(tool.exitCode(), 0);
}

TEST_F(SqlRunner, SessionDateFormatsShapeDatesAndTimestamps)
{
    const QString select =
        "SELECT TO_DATE('2024-05-06 07:08:09', 'YYYY-MM-DD HH24:MI:SS') D, "
        "TO_TIMESTAMP('2024-05-06 07:08:09.123', 'YYYY-MM-DD HH24:MI:SS.FF') T FROM DUAL;\n";
    TqzSqlRunner runner(*main);
    // The session's defaults, RR-MM-DD and RR-MM-DD HH24:MI:SSXFF.
    EXPECT_EQ(runScript(runner, select), "\nD        T\n"
                                         "-------- -----------\n"
                                         "24-05-06 24-05-06 07:08:09.123000\n"
                                         "\n");
    EXPECT_EQ(runScript(runner, "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD HH24:MI' "
                                "NLS_TIMESTAMP_FORMAT = 'DD-MON-RR HH.MI.SSXFF3 AM';\n"),
              "\nSession altered.\n\n");
    EXPECT_EQ(runScript(runner, select), "\nD                T\n"
                                         "---------------- -----------\n"
                                         "2024/05/06 07:08 06-MAY-24 07.08.09.123 AM\n"
                                         "\n");
    // The engine's own conversions follow the session too.
    EXPECT_EQ(runScript(runner, "SELECT TO_CHAR(DATE '2024-05-06') X FROM DUAL;\n"),
              "\nX\n" + QString(75, QLatin1Char('-')) + "\n2024/05/06 00:00\n\n");
}

// What the tool says after each kind of statement, and the heading of an INTERVAL column,
// as SQL*Plus prints them.
TEST(SqlTool, SaysWhatSqlPlusSaysForEachStatement)
{
    TestEnv::TempFolders folders;
    const QString path = folders.root() + QStringLiteral("/feedback.db");
    const std::pair<const char*, const char*> cases[] = {
        {"CREATE TABLE FB (ID NUMBER, AT TIMESTAMP);", "Table created."},
        {"CREATE TABLE FB_TMP (ID NUMBER);", "Table created."},
        {"CREATE UNIQUE INDEX FB_IX ON FB (ID);", "Index created."},
        {"CREATE OR REPLACE VIEW FB_V AS SELECT ID FROM FB;", "View created."},
        {"CREATE OR REPLACE FORCE VIEW FB_V2 AS SELECT ID FROM FB;", "View created."},
        {"CREATE SEQUENCE FB_SEQ;", "Sequence created."},
        {"CREATE SYNONYM FB_S FOR FB;", "Synonym created."},
        {"CREATE DATABASE LINK FB_LINK USING 'X';", "Database link created."},
        {"COMMENT ON TABLE FB IS 'x';", "Comment created."},
        {"GRANT SELECT ON FB TO TEAREAD;", "Grant succeeded."},
        {"REVOKE SELECT ON FB FROM TEAREAD;", "Revoke succeeded."},
        {"INSERT INTO FB VALUES (1, TIMESTAMP '2024-01-01 00:00:00');", "1 row created."},
        {"INSERT INTO FB SELECT ID + 1, AT FROM FB;", "1 row created."},
        {"UPDATE FB SET ID = ID + 10;", "2 rows updated."},
        {"COMMIT;", "Commit complete."},
        {"DELETE FROM FB WHERE ID = 11;", "1 row deleted."},
        {"ROLLBACK;", "Rollback complete."},
        {"ALTER TABLE FB ADD (NOTE VARCHAR2(5));", "Table altered."},
        {"ALTER VIEW FB_V COMPILE;", "View altered."},
        {"ALTER INDEX FB_IX REBUILD;", "Index altered."},
        {"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD';", "Session altered."},
        {"ANALYZE TABLE FB COMPUTE STATISTICS;", "Table analyzed."},
        {"RENAME FB_V2 TO FB_V3;", "Table renamed."},
        {"TRUNCATE TABLE FB_TMP;", "Table truncated."},
        {"DROP SYNONYM FB_S;", "Synonym dropped."},
        {"DROP DATABASE LINK FB_LINK;", "Database link dropped."},
        {"DROP SEQUENCE FB_SEQ;", "Sequence dropped."},
        {"DROP VIEW FB_V3;", "View dropped."},
        {"DROP INDEX FB_IX;", "Index dropped."},
        {"DROP TABLE FB_TMP PURGE;", "Table dropped."},
    };
    QProcess tool;
    tool.start(QStringLiteral(QS_SQL_TOOL),
               {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@sample:") + path});
    ASSERT_TRUE(tool.waitForStarted());
    QByteArray script;
    QString expected;
    for (const auto& [sql, said] : cases) {
        script += QByteArray(sql) + '\n';
        expected += QStringLiteral("\n%1\n\n").arg(QString::fromUtf8(said));
    }
    // The heading of an INTERVAL DAY(9) TO SECOND(6) column is as wide as its values, and whole.
    script += "SELECT SYSTIMESTAMP - AT AS SINCE_THE_FIRST_ORDER_TIME, AT - AT AS D FROM FB WHERE ID = 12;\n";
    expected += "\nSINCE_THE_FIRST_ORDER_TIME D\n"
                "-------------------------- --------------------------\n"
                "+000000000 00:00:00.000000 +000000000 00:00:00.000000\n\n";
    tool.write(script);
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(300000));
    QString output = QString::fromUtf8(tool.readAllStandardOutput());
    // The first column depends on the clock; only its shape is checked.
    output.replace(QRegularExpression("\\n\\+\\d{9} \\d\\d:\\d\\d:\\d\\d\\.\\d{6} "),
                   "\n+000000000 00:00:00.000000 ");
    EXPECT_EQ(output, expected);
    EXPECT_EQ(tool.exitCode(), 0);
}

// A ";" ends a statement only where the lexer sees it: at the end of the line, outside a
// literal, a comment and a PL/SQL block.
TEST(SqlRunnerSplit, OnlyATopLevelSemicolonEndsAStatement)
{
    const QString script =
        "INSERT INTO T VALUES ('one;\ntwo;');\n"
        "SELECT 1 -- not the end;\nFROM DUAL;\n"
        "SELECT 2 /* still;\nnot; */ FROM DUAL;\n"
        "SELECT 3 FROM DUAL; -- said after the end\n"
        "/\n"
        "DECLARE\n  X NUMBER;\nBEGIN\n  X := 1;\nEND;\n/\n"
        "<<lbl>>\nBEGIN\n  NULL;\nEND;\n/\n"
        "CREATE OR REPLACE AND COMPILE JAVA SOURCE NAMED \"J\" AS\nclass J { int x; }\n/\n";
    QStringList seen;
    for (const auto& piece : TqzSqlRunner::split(script))
        seen << piece.text;
    EXPECT_EQ(seen, (QStringList{
                        "INSERT INTO T VALUES ('one;\ntwo;')", "SELECT 1 -- not the end;\nFROM DUAL",
                        "SELECT 2 /* still;\nnot; */ FROM DUAL", "SELECT 3 FROM DUAL; -- said after the end",
                        "DECLARE\n  X NUMBER;\nBEGIN\n  X := 1;\nEND;", "<<lbl>>\nBEGIN\n  NULL;\nEND;",
                        "CREATE OR REPLACE AND COMPILE JAVA SOURCE NAMED \"J\" AS\nclass J { int x; }"}));
}

// SQL*Plus takes a ";" after its own commands; PROMPT keeps it as text.
TEST_F(SqlRunner, CommandsTakeATrailingSemicolon)
{
    TqzSqlRunner runner(*main);
    const QString output = runScript(runner, "SET SERVEROUTPUT ON;\n"
                                             "SET FEEDBACK OFF;\n"
                                             "SHOW SERVEROUTPUT;\n"
                                             "PROMPT kept;\n"
                                             "BEGIN DBMS_OUTPUT.PUT_LINE('out'); END;\n/\n"
                                             "EXIT 4;\n");
    EXPECT_EQ(output, "serveroutput ON SIZE UNLIMITED FORMAT WORD_WRAPPED\nkept;\nout\n");
    EXPECT_EQ(runner.failures(), 0);
    EXPECT_EQ(runner.exitCode(), 4);
}

// A spool file that takes nothing more (a full disk) is reported and counted as a failure,
// and spooling stops.
TEST_F(SqlRunner, SpoolWriteFailuresAreReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString full = dir.filePath("full.lst");
    ASSERT_TRUE(QFile::link("/dev/full", full));
    TqzSqlRunner runner(*main);
    const QString output = runScript(
        runner, QStringLiteral("SPOOL \"%1\"\nSELECT 'x' AS W FROM DUAL;\nPROMPT after\n").arg(full));
    EXPECT_TRUE(output.contains(QStringLiteral("SP2-0308: cannot write spool file \"%1\"").arg(full)))
        << output.toStdString();
    EXPECT_TRUE(output.endsWith("after\n"));
    EXPECT_EQ(runner.failures(), 1);
    EXPECT_EQ(runScript(runner, "SPOOL\n"), "not spooling currently\n");
}

// A FORCE view on a missing table is made invalid with SQL*Plus's warning.
TEST_F(SqlRunner, ForceViewWarnsOfCompilationErrors)
{
    TqzSqlRunner runner(*main);
    EXPECT_EQ(runScript(runner, "CREATE FORCE VIEW LATER_V AS SELECT * FROM NOT_YET;\n"
                                "SET FEEDBACK OFF\n"
                                "CREATE OR REPLACE FORCE VIEW LATER_V AS SELECT * FROM NOT_YET;\n"
                                "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'LATER_V';\n"),
              "\nWarning: View created with compilation errors.\n\n"
              "\nWarning: View created with compilation errors.\n\n"
              "\nSTATUS\n-------\nINVALID\n\n");
    EXPECT_EQ(runner.failures(), 0);
}

// A procedure with compile errors is created with SQL*Plus's warning; SHOW ERRORS lists the
// errors of the object last compiled, or of one named, by line and column.
TEST_F(SqlRunner, ShowErrorsListsTheLastCompiledUnit)
{
    TqzSqlRunner runner(*main);
    EXPECT_EQ(runScript(runner, "CREATE OR REPLACE PROCEDURE BAD_P IS\nBEGIN\n  no_such(1);\nEND;\n/\n"
                                "SHOW ERRORS\n"
                                "CREATE OR REPLACE FUNCTION GOOD_F RETURN NUMBER IS BEGIN RETURN 1; END;\n/\n"
                                "SHOW ERRORS\n"
                                "SHOW ERRORS PROCEDURE bad_p\n"),
              "\nWarning: Procedure created with compilation errors.\n\n"
              "Errors for PROCEDURE BAD_P:\n\n"
              "LINE/COL ERROR\n"
              "-------- -----------------------------------------------------------------\n"
              "3/3      PL/SQL: Statement ignored\n"
              "3/3      PLS-00201: identifier 'NO_SUCH' must be declared\n"
              "\nFunction created.\n\n"
              "No errors.\n"
              "Errors for PROCEDURE BAD_P:\n\n"
              "LINE/COL ERROR\n"
              "-------- -----------------------------------------------------------------\n"
              "3/3      PL/SQL: Statement ignored\n"
              "3/3      PLS-00201: identifier 'NO_SUCH' must be declared\n");
    EXPECT_EQ(runner.failures(), 0);
}

// "user@identifier" asks for the password as SQL*Plus does, and reads it from standard
// input; it never appears in the output.
TEST(SqlTool, AsksForAPasswordNotGiven)
{
    TestEnv::TempFolders folders;
    const QString logon = QStringLiteral("TEASHOP@sample:") + folders.root() + QStringLiteral("/asked.db");
    QProcess tool;
    tool.start(QStringLiteral(QS_SQL_TOOL), {logon});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write("teashop\nSELECT USER FROM DUAL;\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(output.startsWith("Enter password: Connected.\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("\nTEASHOP\n")) << output.toStdString();
    EXPECT_FALSE(output.contains("teashop"));
    EXPECT_EQ(tool.exitCode(), 0);

    for (const auto& [input, expected] :
         {std::pair{QByteArray("wrong\n"), QStringLiteral("ORA-01017: invalid username/password")},
          std::pair{QByteArray(""), QStringLiteral("ORA-01005: null password given; logon denied")}}) {
        QProcess denied;
        denied.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("-S"), logon});
        denied.write(input);
        denied.closeWriteChannel();
        ASSERT_TRUE(denied.waitForFinished(30000));
        const QString said = QString::fromUtf8(denied.readAllStandardOutput());
        EXPECT_TRUE(said.contains(expected)) << said.toStdString();
        EXPECT_EQ(denied.exitCode(), 1);
    }
}

// SPOOL to a full disk through the tool: a message and a failing exit code.
TEST(SqlTool, SpoolToAFullDiskFails)
{
    TestEnv::TempFolders folders;
    const QString full = folders.root() + QStringLiteral("/full.lst");
    ASSERT_TRUE(QFile::link("/dev/full", full));
    QProcess tool;
    tool.start(QStringLiteral(QS_SQL_TOOL),
               {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@sample:memory")});
    tool.write(QStringLiteral("SPOOL \"%1\"\nSELECT 'x' FROM DUAL;\n").arg(full).toUtf8());
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardOutput()).contains("SP2-0308"));
    EXPECT_EQ(tool.exitCode(), 1);
}

// Started without a logon ("/nolog"), the tool is unconnected until CONNECT comes in its
// input, as SQL*Plus is: the password then never stands among its arguments.
TEST(SqlTool, NoLogConnectsThroughItsInput)
{
    TestEnv::TempFolders folders;
    const QString script = folders.root() + QStringLiteral("/count.sql");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SELECT COUNT(*) AS SNAPS FROM STATS$SNAPSHOT;\n");
    file.close();
    QProcess tool;
    tool.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("/nolog")});
    tool.write(
        QStringLiteral("SELECT 'x' FROM DUAL;\nCONNECT PERFSTAT/perfstat@sample:memory\n@\"%1\"\nEXIT\n")
            .arg(script)
            .toUtf8());
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(300000));
    const QString said = QString::fromUtf8(tool.readAllStandardOutput());
    const qsizetype refused = said.indexOf(QStringLiteral("SP2-0640: Not connected"));
    const qsizetype connected = said.indexOf(QStringLiteral("Connected."));
    EXPECT_GE(refused, 0) << said.toStdString();
    EXPECT_GT(connected, refused) << said.toStdString();
    EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("SNAPS\\n-+\\n +3\\n"))))
        << said.toStdString();
}

// A deleted row's ROWID is never given to a later row, whichever process deletes and inserts.
TEST(SqlTool, ADeletedRowsRowidStaysUnusedAcrossProcesses)
{
    TestEnv::TempFolders folders;
    const QString logon =
        QStringLiteral("TEASHOP/teashop@sample:") + folders.root() + QStringLiteral("/rowid.db");
    const QByteArray rowids = "SET HEADING OFF\nSELECT N || '=' || ROWID FROM T_RID ORDER BY N;\n";
    const auto rowidsOf = [](const QString& output) {
        QHash<QString, QString> out;
        static const QRegularExpression line(QStringLiteral("^(\\d+)=(\\S{18}) *$"),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(output); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.insert(m.captured(1), m.captured(2));
        }
        return out;
    };
    const QHash<QString, QString> made =
        rowidsOf(RunTool(logon, "CREATE TABLE T_RID (N NUMBER);\nINSERT INTO T_RID VALUES (1);\n"
                                "INSERT INTO T_RID VALUES (2);\nINSERT INTO T_RID VALUES (3);\nCOMMIT;\n" +
                                    rowids));
    ASSERT_EQ(made.size(), 3);
    // Another process deletes the last row and inserts one.
    const QHash<QString, QString> second = rowidsOf(
        RunTool(logon, "DELETE FROM T_RID WHERE N = 3;\nINSERT INTO T_RID VALUES (4);\nCOMMIT;\n" + rowids));
    ASSERT_EQ(second.size(), 3);
    EXPECT_FALSE(made.values().contains(second.value("4"))) << second.value("4").toStdString();
    // One process deletes, a third one inserts.
    RunTool(logon, "DELETE FROM T_RID WHERE N = 4;\nCOMMIT;\n");
    const QHash<QString, QString> third =
        rowidsOf(RunTool(logon, "INSERT INTO T_RID VALUES (5);\nCOMMIT;\n" + rowids));
    ASSERT_EQ(third.size(), 3);
    EXPECT_FALSE(made.values().contains(third.value("5")));
    EXPECT_NE(third.value("5"), second.value("4"));
    // A ROWID read before the delete finds no row.
    const QString old = RunTool(logon, "SELECT COUNT(*) AS FOUND FROM T_RID WHERE ROWID = '" +
                                           second.value("4").toUtf8() + "';\n");
    EXPECT_TRUE(old.contains(QRegularExpression(QStringLiteral("FOUND\\n-+\\n +0\\n")))) << old.toStdString();
}

// Standard output that takes nothing (a full disk) is a failure: said on standard error, with
// its cause, and in the exit code.
TEST(SqlTool, OutputToAFullDiskFails)
{
    QProcess tool;
    tool.setStandardOutputFile(QStringLiteral("/dev/full"));
    tool.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("TEASHOP/teashop@sample:memory")});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write("SELECT 'x' FROM DUAL;\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(300000));
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_TRUE(said.contains("cannot write standard output: No space left on device")) << said.toStdString();
    EXPECT_NE(tool.exitCode(), 0);
}

// A quoted user and password on the command line are taken as SQL*Plus takes them: the
// password without its quotes, and "/", "@" and blanks inside the quotes kept.
TEST(SqlTool, QuotedLogonsOnTheCommandLine)
{
    TestEnv::TempFolders folders;
    const QString database = QStringLiteral("@sample:") + folders.root() + QStringLiteral("/quoted.db");
    int code = -1;
    const QString made = RunTool(QStringLiteral("QSADMIN/qsadmin") + database,
                                 "CREATE USER \"dev user\" IDENTIFIED BY \"Mixed Pw\";\n"
                                 "GRANT CREATE SESSION TO \"dev user\";\n"
                                 "CREATE USER DEV2 IDENTIFIED BY \"p/w@x\";\nGRANT CREATE SESSION TO DEV2;\n",
                                 &code);
    ASSERT_EQ(code, 0) << made.toStdString();
    const struct
    {
        QString logon;
        QString user; // empty: refused
    } cases[] = {
        {QStringLiteral("\"dev user\"/\"Mixed Pw\"") + database, QStringLiteral("dev user")},
        {QStringLiteral("\"dev user\"/Mixed") + database, QString()},
        {QStringLiteral("\"dev user\"/\"mixed pw\"") + database, QString()},
        {QStringLiteral("dev2/\"p/w@x\"") + database, QStringLiteral("DEV2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logon.toStdString());
        const QString said = RunTool(c.logon, "SELECT '<' || USER || '>' AS WHO FROM DUAL;\n", &code);
        if (c.user.isEmpty()) {
            EXPECT_TRUE(said.contains("ORA-01017")) << said.toStdString();
            EXPECT_EQ(code, 1);
        } else {
            EXPECT_TRUE(said.contains('<' + c.user + '>')) << said.toStdString();
            EXPECT_EQ(code, 0);
        }
    }
}

namespace {

// Runs the script with the lines of `answers` as the input that prompts read from.
QString RunWithAnswers(TqzSqlRunner& runner, const QString& script, QStringList answers)
{
    runner.setInputReader([&answers]() -> std::optional<QString> {
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    });
    QString output;
    QTextStream out(&output);
    runner.run(script, out);
    out.flush();
    return output;
}

} // namespace

// DEFINE, UNDEFINE and "&" references as SQL*Plus replaces them: before the piece runs, asked
// for when not defined ("&&" keeps the answer), listed by VERIFY for statements only.
TEST_F(SqlRunner, SubstitutionVariablesAreReplacedAsText)
{
    const struct
    {
        const char* script;
        QStringList answers;
        const char* output;
    } cases[] = {
        {"DEFINE n = 5\nSELECT &n AS V FROM DUAL;\n",
         {},
         "old   1: SELECT &n AS V FROM DUAL\nnew   1: SELECT 5 AS V FROM DUAL\n\n         V\n----------\n"
         "         5\n\n"},
        {"SET VERIFY OFF\nDEFINE t = 'a b'\nSELECT '&t' AS V\n  FROM DUAL;\nPROMPT [&t.]\n",
         {},
         "\nV\n---\na b\n\n[a b]\n"},
        {"SET VERIFY OFF\nPROMPT &&who and &who\nPROMPT &who\nDEFINE who\n",
         {"Kyoto"},
         "Enter value for who: Kyoto and Kyoto\nKyoto\nDEFINE WHO             = \"Kyoto\" (CHAR)\n"},
        {"PROMPT &x-&x\nDEFINE x\n",
         {"1", "2"},
         "Enter value for x: Enter value for x: 1-2\nSP2-0135: symbol x is UNDEFINED\n"},
        {"DEFINE f = report\nPROMPT &f..lst &f.x &fx.\n",
         {"?"},
         "Enter value for fx: report.lst reportx ?\n"},
        {"REM &r\nPROMPT a & b &\n", {}, "a & b &\n"},
        {"SET DEFINE OFF\nPROMPT &n\nSET DEFINE ON\nSET DEFINE ^\nDEFINE n = 7\nPROMPT ^n &n\nSHOW DEFINE\n"
         "SET DEFINE ON\nSHOW DEFINE\n",
         {},
         "&n\n7 &n\ndefine \"^\" (hex 5e)\ndefine \"&\" (hex 26)\n"},
        {"DEFINE a = 1\nDEFINE b = \"two\"\nUNDEFINE a\nDEFINE\nDEFINE 1a-b = x\n",
         {},
         "DEFINE B               = \"two\" (CHAR)\nSP2-0553: Illegal variable name \"1a-b\".\n"},
        // The end of the input answers with an empty text.
        {"PROMPT <&gone>\n", {}, "Enter value for gone: <>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TqzSqlRunner runner(*main);
        EXPECT_EQ(RunWithAnswers(runner, QString::fromUtf8(c.script), c.answers),
                  QString::fromUtf8(c.output));
    }
}

// ACCEPT reads the next line of the input; a NUMBER takes a number only and asks again until
// one comes, so a value typed for it cannot change a statement beyond its number.
TEST_F(SqlRunner, AcceptTakesTheNextInputLineAndChecksIt)
{
    const struct
    {
        const char* script;
        QStringList answers;
        const char* output;
        int failures;
    } cases[] = {
        {"ACCEPT id NUMBER PROMPT 'Id? '\nDEFINE id\n",
         {"1 OR 1=1", "2); DROP TABLE X; --", " -4.5e2 "},
         "Id? SP2-0425: \"1 OR 1=1\" is not a valid NUMBER\nId? SP2-0425: \"2); DROP TABLE X; --\" is not a "
         "valid NUMBER\nId? DEFINE ID              = -4.5e2 (NUMBER)\n",
         0},
        {"ACCEPT id NUM PROMPT 'Id? '\nPROMPT [&id]\n",
         {"x"},
         "Id? SP2-0425: \"x\" is not a valid NUMBER\nId? SP2-0425: \"\" is not a valid NUMBER\nEnter value "
         "for "
         "id: []\n",
         1},
        {"ACCEPT name CHAR FORMAT A3 DEFAULT 'abc' PROMPT \"Name: \"\nPROMPT &name\n",
         {"abcd", ""},
         "Name: SP2-0598: \"abcd\" does not match input format \"A3\"\nName: abc\n",
         0},
        {"ACCEPT quiet NOPROMPT HIDE\nACCEPT word\nPROMPT &quiet/&word\n",
         {"it's", "o'k"},
         "\nit's/o'k\n",
         0},
        {"ACCEPT 9x\nACCEPT y NUMBER SIZE 3\n",
         {},
         "SP2-0553: Illegal variable name \"9x\".\n"
         "SP2-0003: Ill-formed ACCEPT command starting as SIZE\n",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        TqzSqlRunner runner(*main);
        EXPECT_EQ(RunWithAnswers(runner, QString::fromUtf8(c.script), c.answers),
                  QString::fromUtf8(c.output));
        EXPECT_EQ(runner.failures(), c.failures);
    }
}

// WHENEVER SQLERROR EXIT ends the run at the first failing statement, with the code asked
// for and the session's work committed or rolled back; CONTINUE goes on.
// The program's hand-over logs on with SET DEFINE OFF around a CONNECT whose parts hold "&":
// the line then logs on as written, and "&" is a substitution variable again after it.
TEST(SqlTool, AConnectBetweenDefineOffAndOnTakesAmpersandsAsWritten)
{
    TestEnv::TempFolders folders;
    const QString database = QStringLiteral("sample:") + folders.root() + QStringLiteral("/amp.db");
    int code = -1;
    RunTool(QStringLiteral("QSADMIN/qsadmin@") + database,
            "SET DEFINE OFF\nCREATE USER \"R&D\" IDENTIFIED BY \"p&w\";\nGRANT CREATE SESSION TO \"R&D\";\n",
            &code);
    ASSERT_EQ(code, 0);
    QProcess tool;
    tool.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("/nolog")});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(QStringLiteral("SET DEFINE OFF\nCONNECT \"R&D\"/\"p&w\"@%1\nSET DEFINE ON\nSET HEADING OFF\n"
                              "DEFINE who = 'R'\nSELECT USER || '|' || '&who' FROM DUAL;\nEXIT\n")
                   .arg(database)
                   .toUtf8());
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(300000));
    const QString said = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_EQ(tool.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("R&D|R"))) << said.toStdString();
}

// Under WHENEVER SQLERROR EXIT a failing statement ends the run with the code asked for, the
// session's work committed or rolled back; CONTINUE goes on. A statement that meets a C++ fault
// inside the database is such a failure (ORA-00600): the work before it stays and a block's own
// work is undone.
TEST(SqlTool, WheneverSqlErrorExitsWithItsCode)
{
    TestEnv::TempFolders folders;
    const QString logon =
        QStringLiteral("TEASHOP/teashop@sample:") + folders.root() + QStringLiteral("/whenever.db");
    int code = -1;
    RunTool(logon, "CREATE TABLE T_W (N NUMBER);\n", &code);
    ASSERT_EQ(code, 0);
    const QByteArray missing = "SELECT * FROM NO_SUCH_TABLE;";
    const QByteArray fault = TestEnv::kFaultText;
    const QByteArray faultQuery = "SELECT '" + fault + "' FROM DUAL;";
    const struct
    {
        const char* whenever;
        QByteArray failing; // between the inserts of 1 and 2
        const char* error;
        int code;
        const char* rows; // what the table holds afterwards
    } cases[] = {
        {"WHENEVER SQLERROR EXIT FAILURE ROLLBACK", missing, "ORA-00942", 1, "0"},
        {"WHENEVER SQLERROR EXIT 7", missing, "ORA-00942", 7, "1"},
        {"WHENEVER SQLERROR EXIT SQL.SQLCODE ROLLBACK", missing, "ORA-00942", 942 % 256, "0"},
        {"WHENEVER SQLERROR CONTINUE ROLLBACK", missing, "ORA-00942", 0, "1"},
        {"WHENEVER SQLERROR EXIT FAILURE\nWHENEVER SQLERROR CONTINUE", missing, "ORA-00942", 0, "2"},
        {"WHENEVER SQLERROR CONTINUE NONE", faultQuery, TestEnv::kFaultError, 0, "2"},
        {"WHENEVER SQLERROR CONTINUE NONE",
         "INSERT INTO T_W SELECT 3 FROM DUAL WHERE '" + fault + "' IS NOT NULL;", TestEnv::kFaultError, 0,
         "2"},
        {"WHENEVER SQLERROR CONTINUE NONE",
         "DECLARE N NUMBER; BEGIN INSERT INTO T_W VALUES (3); EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM DUAL "
         "WHERE ''" +
             fault.left(7) + "' || '" + fault.mid(7) + "'' IS NULL' INTO N; END;\n/",
         TestEnv::kFaultError, 0, "2"},
        {"WHENEVER SQLERROR EXIT SQL.SQLCODE", faultQuery, TestEnv::kFaultError, 600 % 256, "1"},
        {"WHENEVER SQLERROR EXIT FAILURE ROLLBACK", faultQuery, TestEnv::kFaultError, 1, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.whenever) + " " + c.failing.toStdString());
        RunTool(logon, "DELETE FROM T_W;\nCOMMIT;\n");
        const QString said = RunTool(logon,
                                     QByteArray(c.whenever) + "\nINSERT INTO T_W VALUES (1);\n" + c.failing +
                                         "\nINSERT INTO T_W VALUES (2);\n",
                                     &code);
        EXPECT_EQ(code, c.code) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.error))) << said.toStdString();
        const QString count = RunTool(logon, "SET HEADING OFF\nSELECT COUNT(*) FROM T_W;\n");
        EXPECT_EQ(count.trimmed(), QString::fromLatin1(c.rows));
    }
    const QString refused = RunTool(logon, "WHENEVER OSERROR EXIT\nWHENEVER SQLERROR STOP\n", &code);
    EXPECT_TRUE(refused.contains("SP2-0042: WHENEVER OSERROR is not supported")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("SP2-0591: Usage: WHENEVER SQLERROR")) << refused.toStdString();
}

// Without the tests' setting a statement's text makes no fault: the same text is plain SQL.
TEST(SqlTool, TheTestsFaultTextIsPlainSqlInANormalRun)
{
    const QByteArray fault = TestEnv::kFaultText;
    QProcess plain;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QS_SAMPLE_FAULT_TEXT"));
    plain.setProcessEnvironment(environment);
    plain.start(QStringLiteral(QS_SQL_TOOL),
                {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@sample:memory")});
    ASSERT_TRUE(plain.waitForStarted());
    plain.write("SET HEADING OFF\nSELECT '" + fault + "' FROM DUAL;\n");
    plain.closeWriteChannel();
    ASSERT_TRUE(plain.waitForFinished(300000));
    const QString said = QString::fromUtf8(plain.readAllStandardOutput());
    EXPECT_EQ(plain.exitCode(), 0) << said.toStdString();
    EXPECT_EQ(said.trimmed(), QString::fromLatin1(fault));
}

namespace {

// The sample database's own STATSPACK script run as the window runs it: CONNECT and "@script"
// on the input of "/nolog", the answers after them.
QString RunStatsPackScript(const QString& database, const char* script, const QStringList& answers, int* code)
{
    QProcess tool;
    tool.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("/nolog")});
    if (!tool.waitForStarted())
        return QStringLiteral("not started");
    QString input = QStringLiteral("CONNECT PERFSTAT/perfstat@%1\n@\"%2/%3\"\n")
                        .arg(database, QStringLiteral(QS_SAMPLE_ADMIN_DIR), QString::fromLatin1(script));
    for (const QString& line : answers)
        input += line + QLatin1Char('\n');
    tool.write((input + QStringLiteral("EXIT\n")).toUtf8());
    tool.closeWriteChannel();
    if (!tool.waitForFinished(300000))
        return QStringLiteral("not finished");
    *code = tool.exitCode();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

// The report reads the statistics of two snapshots taken around a load; purge deletes a
// range only for ids typed as numbers of existing snapshots, and truncate deletes them all.
TEST(SqlTool, StatsPackScriptsReportAndPurgeTheSampleSnapshots)
{
    TestEnv::TempFolders folders;
    const QString database = QStringLiteral("sample:") + folders.root() + QStringLiteral("/perf.db");
    const QString perfstat = QStringLiteral("PERFSTAT/perfstat@") + database;
    int code = -1;
    RunTool(perfstat, "EXEC STATSPACK.SNAP(5)\n", &code);
    ASSERT_EQ(code, 0);
    RunTool(QStringLiteral("TEASHOP/teashop@") + database,
            "UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1;\nCOMMIT;\nUPDATE TEA_CUSTOMER SET POINTS = POINTS "
            "- 1;\n"
            "COMMIT;\n",
            &code);
    ASSERT_EQ(code, 0);
    RunTool(perfstat, "EXEC STATSPACK.SNAP(5)\n", &code);
    const auto snapshots = [&] {
        return RunTool(perfstat,
                       "SET HEADING OFF\nSELECT LISTAGG(SNAP_ID, ',') WITHIN GROUP (ORDER BY SNAP_ID) "
                       "FROM STATS$SNAPSHOT;\n")
            .trimmed();
    };
    ASSERT_EQ(snapshots(), QStringLiteral("1,2,3,4,5"));

    const QString report = folders.root() + QStringLiteral("/my reports/sp 4 5.lst");
    QDir().mkpath(folders.root() + QStringLiteral("/my reports"));
    const QString said =
        RunStatsPackScript(database, "spreport.sql", {"4", "5", u'"' + report + u'"'}, &code);
    EXPECT_EQ(code, 0) << said.toStdString();
    const QString text = QString::fromUtf8(TestEnv::readFile(report));
    for (const char* section : {"DataBase", "Snapshot", "Load Profile", "Instance Activity Stats"})
        EXPECT_TRUE(text.contains(QStringLiteral("\n%1\n").arg(QLatin1String(section)))) << section;
    // Two commits of the load between the snapshots.
    const QRegularExpression commits(QStringLiteral("\\nuser commits +(\\d+) "));
    EXPECT_GE(commits.match(text).captured(1).toInt(), 2) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SP2-"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ORA-"))) << text.toStdString();

    // Each purge run after the one before it.
    const struct
    {
        QStringList answers;
        int code;
        const char* left;
    } purges[] = {
        // Typed text that is not a number is asked for again, never put into a statement.
        {{"1 OR 1=1", "2) OR (1=1"}, 1, "1,2,3,4,5"},
        {{"3", "2"}, 1, "1,2,3,4,5"},
        {{"77", "99"}, 1, "1,2,3,4,5"},
        {{"2", "3"}, 0, "1,4,5"},
        {{" 4 ", "4"}, 0, "1,5"},
    };
    for (const auto& p : purges) {
        SCOPED_TRACE(p.answers.join(QLatin1Char('|')).toStdString());
        const QString purged = RunStatsPackScript(database, "sppurge.sql", p.answers, &code);
        EXPECT_EQ(code, p.code) << purged.toStdString();
        EXPECT_EQ(snapshots(), QString::fromLatin1(p.left));
    }
    // A report of a purged snapshot writes no report and fails.
    QFile::remove(report);
    EXPECT_NE(RunStatsPackScript(database, "spreport.sql", {"4", "5", report}, &code), QString());
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(QFile::exists(report));

    RunStatsPackScript(database, "sptrunc.sql", {QString()}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(snapshots(), QString());
}
