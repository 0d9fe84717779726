// Two processes that make one new sample file at the same moment. A program of its own: each
// round starts tools that build the seed, so it runs beside the other test programs.

#include "sampletestenv.h"

#include "support/testenv.h"

#include <QFileInfo>
#include <QProcess>

using namespace dbtest;

// Two tools that make one new sample file at the same moment: one copies the seed, the other
// waits for it, so neither replaces the other's file and both tables stay with their rows.
TEST(SampleFileMaking, TwoToolsMakingOneNewFileShareIt)
{
    TestEnv::TempFolders folders;
    for (int round = 0; round < 6; ++round) {
        const QString file = folders.root() + QStringLiteral("/made%1.db").arg(round);
        const QString logon = QStringLiteral("TEASHOP/teashop@sample:") + file;
        QProcess tools[2];
        for (int i = 0; i < 2; ++i) {
            tools[i].start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("-S"), logon});
            ASSERT_TRUE(tools[i].waitForStarted());
        }
        for (int i = 0; i < 2; ++i) {
            tools[i].write(
                QStringLiteral("CREATE TABLE MADE_%1 (N NUMBER);\nINSERT INTO MADE_%1 VALUES (%1);\n"
                               "COMMIT;\n")
                    .arg(i + 1)
                    .toUtf8());
            tools[i].closeWriteChannel();
        }
        for (QProcess& tool : tools) {
            ASSERT_TRUE(tool.waitForFinished(300000));
            const QString output = QString::fromUtf8(tool.readAllStandardOutput());
            EXPECT_EQ(tool.exitCode(), 0) << output.toStdString();
            EXPECT_TRUE(output.contains("Commit complete.")) << output.toStdString();
        }
        // Read back in this process: both tables, each with its row.
        TqzConnection check;
        check.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
        check.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
        check.setParam(QStringLiteral("Database"), QStringLiteral("sample:") + file);
        check.open();
        TqzQuery query;
        query.setConnection(&check);
        query.setSQL(QStringLiteral("SELECT N FROM MADE_1 UNION ALL SELECT N FROM MADE_2 ORDER BY 1"));
        query.open();
        EXPECT_EQ(rowsOf(query), QStringList({"1", "2"})) << "round " << round;
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-making.lock")));
    }
}
