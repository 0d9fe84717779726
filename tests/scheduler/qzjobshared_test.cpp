// What the scheduler windows share, on the sample database: the run-time fields of each type,
// the current-time expression whatever the display formats, the stored-procedure action read
// back into its parts, a package's procedures and the drop-down lists.

#include "jobwindowfixture.h"

#include "scheduler/windows/qzjobshared.h"

#include "support/qstringprint.h"

#include <QRegularExpression>

namespace {

TEST(RunTimeFields, EachTypeShowsItsFieldsAndTheFileWatcherOnlyFromElevenTwo)
{
    struct Case
    {
        TRunTimeType type;
        int version;
        TqzRunTimeFields fields;
    };
    const Case cases[] = {
        {rttIMMEDIATE, 12010002, {}},
        {rttONETIME, 12010002, {false, true, false, false, false, false, false}},
        {rttREPEAT, 12010002, {true, true, true, false, false, false, false}},
        {rttQUE, 12010002, {false, true, true, true, true, false, false}},
        {rttFILEWATCHER, 11020000, {false, true, true, true, false, true, false}},
        {rttFILEWATCHER, 11019999, {false, true, true, true, false, false, false}},
        {rttSCHEDULE, 12010002, {false, false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.version);
        EXPECT_EQ(RunTimeFieldsOf(c.type, c.version), c.fields);
        EXPECT_EQ(RunTimeTypeOf(RunTimeTypeText(c.type)), c.type);
    }
    EXPECT_EQ(RunTimeTypeOf(QStringLiteral("PLSQL")), -1);
    EXPECT_EQ(LoadedDateExpression(QString()), QString());
}

class JobSharedTest : public JobWindowFixture
{
};

TEST_P(JobSharedTest, TheCurrentTimeIsAnExpressionTheDatabaseReadsWhateverTheDisplayFormat)
{
    AppOption.DateFormat = QStringLiteral("dd.MM.yyyy");
    const QString expression = CurrentTimeExpression(*window);
    static const QRegularExpression shape(QStringLiteral(
        R"(^TO_TIMESTAMP_TZ\('\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [^']+','YYYY-MM-DD HH24:MI:SS TZR'\)$)"));
    EXPECT_TRUE(shape.match(expression).hasMatch()) << expression.toStdString();
    const QStringList year = Rows(QStringLiteral("QSADMIN"),
                                  QStringLiteral("SELECT TO_CHAR(%1, 'YYYY') FROM DUAL").arg(expression));
    ASSERT_EQ(year.size(), 1);
    EXPECT_EQ(year.first(), expression.mid(17, 4));
}

TEST_P(JobSharedTest, AStoredActionIsReadBackIntoSchemaPackageAndObject)
{
    Execute(
        QStringLiteral("QSADMIN"),
        {QStringLiteral("CREATE PROCEDURE P_ONE AS BEGIN NULL; END;"),
         QStringLiteral("CREATE PACKAGE PK_ONE AS PROCEDURE RUN_IT; PROCEDURE RUN_WITH(N NUMBER); FUNCTION "
                        "GIVE RETURN NUMBER; END;"),
         QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CHAIN(chain_name => 'C_ONE'); END;")});
    struct Case
    {
        const char* action;
        bool allowChain;
        TqzProcedureAction expected;
    };
    const Case cases[] = {
        {"QSADMIN.P_ONE", false, {true, "QSADMIN", "", "P_ONE"}},
        {"P_ONE", false, {true, "QSADMIN", "", "P_ONE"}},
        {"\"QSADMIN\".\"PK_ONE\".\"RUN_IT\"", false, {true, "QSADMIN", "PK_ONE", "RUN_IT"}},
        {"PK_ONE.RUN_IT", false, {true, "QSADMIN", "PK_ONE", "RUN_IT"}},
        {"PK_ONE.NOT_THERE", false, {}},
        {"NOPE.P_ONE", false, {}},
        {"", false, {}},
        {"C_ONE", false, {}},
        {"QSADMIN.C_ONE", true, {true, "QSADMIN", "", "C_ONE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const TqzProcedureAction got = SplitProcedureAction(*window, QString::fromUtf8(c.action),
                                                            QStringLiteral("QSADMIN"), c.allowChain);
        EXPECT_EQ(got.Found, c.expected.Found);
        EXPECT_EQ(got.Schema, c.expected.Schema);
        EXPECT_EQ(got.Package, c.expected.Package);
        EXPECT_EQ(got.Object, c.expected.Object);
    }
    // Procedures only: the function is left out.
    QStringList procedures =
        GetPackageProcedures(*window, QStringLiteral("QSADMIN"), QStringLiteral("PK_ONE"));
    procedures.sort();
    EXPECT_EQ(procedures, QStringList({"RUN_IT", "RUN_WITH"}));
}

TEST_P(JobSharedTest, TheDropDownListsReadTheDictionary)
{
    const QStringList users = SchedulerUserNames(*window);
    EXPECT_TRUE(users.contains(QStringLiteral("QSADMIN")));
    EXPECT_FALSE(users.contains(QStringLiteral("PUBLIC")));
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_PROGRAM(program_name => 'PR_ONE', program_type => "
                            "'PLSQL_BLOCK', program_action => 'BEGIN NULL; END;'); END;")});
    EXPECT_EQ(SchedulerObjectNames(*window, QStringLiteral("QSADMIN"), QStringLiteral("PROGRAM")),
              QStringList({"PR_ONE"}));
    EXPECT_TRUE(SchedulerObjectNames(*window, QString(), QStringLiteral("PROGRAM")).isEmpty());
    // The sample has no registered agents.
    EXPECT_TRUE(SchedulerExternalDestinations(*window, QStringLiteral("QSADMIN")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(SchedulerVersions, JobSharedTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
