// The SQL*Plus-like script runner and the quillstone-sql tool built on it.

#include "sampletestenv.h"

#include "platform/db/qzsqlrunner.h"
#include "support/testenv.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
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

class SqlRunner : public SampleFixture
{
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
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QRegularExpression("\nTEASHOP +2\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains("ORA-00904: \"NOPE\": invalid identifier")) << output.toStdString();
    EXPECT_EQ(tool.exitCode(), 1);

    QProcess denied;
    denied.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("TEASHOP/wrong@sample:") + path});
    denied.closeWriteChannel();
    ASSERT_TRUE(denied.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(denied.readAllStandardOutput()),
              "ERROR:\nORA-01017: invalid username/password; logon denied\n\n");
    EXPECT_EQ(denied.exitCode(), 1);
}
