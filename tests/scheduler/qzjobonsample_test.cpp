// The scheduler statement library's texts run on the sample database at the versions the
// scheduler windows serve: every list and detail query answers, and the package-call texts
// make, change, run and drop the objects the queries then show.

#include "jobtestutil.h"
#include "sampletestenv.h"

#include "platform/db/qzquery.h"

#include <QRegularExpression>

#include <map>

using dbtest::SampleFixture;

namespace {

// Runs the texts of the scheduler statement library against the sample database, once for each
// version listed at the end. The fixture sets version and time zone, lets ADMIN grant the job
// privilege and then works as SCOTT. Package calls go through call, which wraps the text in a
// block and returns the error, and queries go through query, which fills the binds and returns
// rows as text. One test checks that the queries run at all; the other creates objects in order of
// dependence, reads them back, changes, runs and finally drops them.
struct Version
{
    // The version string handed to the sample database. It must describe the same release as
    // dbVerEx, or the library would write texts for a different server than the one running them.
    const char* knob;
    int dbVerEx;
};

// Carries a second connection besides the one of the base fixture, because SCOTT cannot grant
// himself the privilege to create jobs.
class JobOnSample : public SampleFixture, public ::testing::WithParamInterface<Version>
{
protected:
    void SetUp() override
    {
        // The base fixture must come first, since the lines below already use its database.
        SampleFixture::SetUp();
        database->setVersion(QString::fromLatin1(GetParam().knob));
        // The settings are read, changed in one field and written back, so the others keep their
        // values. The offset is the one the start date in the second test is written with.
        sample::Knobs knobs = database->knobs();
        knobs.timeZone = QStringLiteral("+09:00");
        database->setKnobs(knobs);
        admin = connect(QStringLiteral("ADMIN"));
        // Granted before SCOTT creates anything, as each program, schedule, chain and job in these
        // tests belongs to him.
        exec(*admin, QStringLiteral("GRANT CREATE JOB TO SCOTT"));
        main = connect(QStringLiteral("SCOTT"));
        // Gives a job run a visible result: the procedure below inserts its argument here, and the
        // test reads the row back.
        exec("CREATE TABLE RUNS (N NUMBER, NOTE VARCHAR2(40))");
        exec("CREATE PROCEDURE RECALC(P_ID NUMBER) AS BEGIN INSERT INTO RUNS VALUES (P_ID, 'recalc'); END;");
    }
    void TearDown() override
    {
        // The administrator's connection belongs to this class, so the base does not close it.
        // Without this line it would stay open until the test object is destroyed, after the base
        // has been torn down.
        admin.reset();
        SampleFixture::TearDown();
    }
    int version() const { return GetParam().dbVerEx; }
    bool from(int v) const { return version() >= v; }

    // A package-call text inside its block, as the windows run it; the error text or "".
    QString call(TJobSQLType kind, const TJobStructure& job)
    {
        const QString text = GetJobSQL(kind, job, version());
        // EXPECT is used because an ASSERT cannot return from a function that has a result. The
        // test goes on and the block is still sent.
        EXPECT_FALSE(text.isEmpty()) << kind;
        // END; follows the text directly, which relies on the text ending with a line break.
        return error(QStringLiteral("BEGIN\r\n") + text + QStringLiteral("END;"));
    }
    // A query text with its binds by name.
    QStringList query(TJobSQLType kind, const TJobStructure& job, const std::map<QString, QString>& binds)
    {
        const QString text = GetJobSQL(kind, job, version());
        TqzQuery q;
        q.setConnection(main.get());
        q.setSQL(text);
        static const QRegularExpression bind(QStringLiteral(R"(:([A-Z_]+))"));
        // Literals are emptied before the search for binds, because a format such as 'HH24:MI:SS'
        // would otherwise yield the binds MI and SS. A doubled quote does no harm: 'it''s' is
        // matched as two literals side by side.
        static const QRegularExpression literal(QStringLiteral("'[^']*'"));
        QString outsideLiterals = text;
        outsideLiterals.replace(literal, QStringLiteral("''"));
        // A bind can occur several times in one statement, but its value is set by name and needs
        // setting just once.
        QStringList seen;
        for (auto it = bind.globalMatch(outsideLiterals); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (seen.contains(name))
                continue;
            seen << name;
            const auto value = binds.find(name);
            // A bind missing from the map is reported with the whole statement. Its value is then
            // left unset, and the query is still tried.
            EXPECT_NE(value, binds.end())
                << "no value for :" << name.toStdString() << " in " << text.toStdString();
            if (value != binds.end())
                q.paramByName(name).setValue(value->second);
        }
        // An error becomes a failure that shows the statement, and an empty list is returned. A
        // loop over many kinds can thus go on and report each one that fails.
        try {
            q.open();
        } catch (const std::exception& e) {
            ADD_FAILURE() << kind << ": " << e.what() << "\n" << text.toStdString();
            return {};
        }
        // Rows come back as strings with the columns separated by |, which is the form the
        // expectations below are written in.
        return dbtest::rowsOf(q);
    }
    std::unique_ptr<TqzConnection> admin;
};

TEST_P(JobOnSample, EveryListAndDetailQueryAnswers)
{
    // The fixture creates no object called NONE, so what counts here is that each statement is
    // accepted and answered, not what it returns.
    TJobStructure job = OneJob(QStringLiteral("SCOTT"), QStringLiteral("NONE"));
    // One map serves all queries. It may hold more names than a statement uses, since query looks
    // up just the binds it finds in the text.
    const std::map<QString, QString> binds = {{QStringLiteral("OWNER"), QStringLiteral("SCOTT")},
                                              {QStringLiteral("NAME"), QStringLiteral("NONE")},
                                              {QStringLiteral("CHAIN_NAME"), QStringLiteral("NONE")},
                                              {QStringLiteral("STEP_NAME"), QStringLiteral("NONE")},
                                              {QStringLiteral("PRCNAME"), QStringLiteral("NONE")},
                                              {QStringLiteral("JOB_NAME"), QStringLiteral("NONE")},
                                              {QStringLiteral("CLASS"), QStringLiteral("NONE")},
                                              {QStringLiteral("RULE_NAME"), QStringLiteral("NONE")}};
    const TJobSQLType kinds[] = {sqlSelListJob,         sqlSelListJobCls,
                                 sqlSelListProgram,     sqlSelListSchedule,
                                 sqlSelListCredentials, sqlSelListFileWatcher,
                                 sqlSelListDBConnect,   sqlSelListGroup,
                                 sqlSelListChain,       sqlSelListRule,
                                 sqlSelListStep,        sqlSelListJobRunning,
                                 sqlSelListJobLog,      sqlSelJob,
                                 sqlSelJobArg,          sqlSelJobArgDetail,
                                 sqlSelJobCls,          sqlSelProgram,
                                 sqlSelProgramArg,      sqlSelSchedule,
                                 sqlSelCredentials,     sqlSelFileWatcher,
                                 sqlSelDBConnect,       sqlSelGroup,
                                 sqlSelGroupMember,     sqlSelChain,
                                 sqlSelChainHistory,    sqlSelChainRule,
                                 sqlSelChainStep,       sqlSelDBDests,
                                 sqlSelExternalDests,   sqlSelWindows};
    for (TJobSQLType kind : kinds) {
        // File watchers, destinations and groups came with 11.2; the windows do not ask before.
        if (!from(11020000) &&
            (kind == sqlSelListFileWatcher || kind == sqlSelFileWatcher || kind == sqlSelListDBConnect ||
             kind == sqlSelDBConnect || kind == sqlSelListGroup || kind == sqlSelGroup ||
             kind == sqlSelGroupMember || kind == sqlSelDBDests || kind == sqlSelExternalDests))
            continue;
        SCOPED_TRACE(kind);
        const QString text = GetJobSQL(kind, job, version());
        // A kind with no text at this version has nothing to run and is passed over.
        if (text.isEmpty())
            continue;
        // The rows are not looked at: query itself reports a missing bind or a database error.
        query(kind, job, binds);
    }
}

TEST_P(JobOnSample, CreateAlterRunAndDropThroughTheLibrary)
{
    // A program with one argument, a schedule, and a job on both.
    TJobStructure program;
    TProgramInf p;
    p.sSchema = QStringLiteral("SCOTT");
    p.sObject = QStringLiteral("P_RECALC");
    p.wJobType = typSTORED_PROCEDURE;
    p.wAction.wActionType = actSTORED_PROCEDURE;
    p.wAction.sSchema = QStringLiteral("SCOTT");
    p.wAction.sObject = QStringLiteral("RECALC");
    p.wArgument.iArgumentNum = 1;
    // The default of 7 is the value to watch. The job created later sets no argument of its own,
    // so 7 is what has to arrive in RUNS.
    p.wArgument.wDetails << TArgumentDetails{
        1, QStringLiteral("P_ID"), QStringLiteral("NUMBER"), QStringLiteral("7"), {}};
    p.bEnabled = true;
    // The apostrophe has to be doubled in the call and come back single from the query.
    p.sComment = QStringLiteral("it's recalc");
    program.ProgramInf << p;
    // The steps that follow build on this program, so an error ends the test here. The error text
    // is compared with an empty string so that a failure prints it.
    ASSERT_EQ(call(sqlCreateProgram, program), QString());
    // The whole row is compared: action as owner.object, one argument, enabled, and the comment
    // with its single apostrophe.
    EXPECT_EQ(query(sqlSelProgram, program,
                    {{QStringLiteral("OWNER"), QStringLiteral("SCOTT")},
                     {QStringLiteral("NAME"), QStringLiteral("P_RECALC")}}),
              QStringList({"SCOTT|P_RECALC|STORED_PROCEDURE|SCOTT.RECALC|1|TRUE|it's recalc"}));
    EXPECT_EQ(query(sqlSelProgramArg, program,
                    {{QStringLiteral("OWNER"), QStringLiteral("SCOTT")},
                     {QStringLiteral("NAME"), QStringLiteral("P_RECALC")}}),
              QStringList({"SCOTT|P_RECALC|P_ID|1|NUMBER|7"}));

    TJobStructure schedule;
    TScheduleInf s;
    s.sSchema = QStringLiteral("SCOTT");
    s.sObject = QStringLiteral("NIGHTLY");
    s.wRunTimeType = rttREPEAT;
    s.sRepeat = QStringLiteral("FREQ=DAILY;BYHOUR=2;BYMINUTE=0;BYSECOND=0");
    // The field takes an expression, not a plain date, so the text is converted first. The offset
    // +09:00 matches the time zone set in SetUp.
    s.sStDate = SchedulerDateExpression(QStringLiteral("2026-12-20 06:00:00 +09:00"));
    schedule.ScheduleInf << s;
    ASSERT_EQ(call(sqlCreateSchedule, schedule), QString());
    const QStringList scheduleRow = query(sqlSelSchedule, schedule,
                                          {{QStringLiteral("OWNER"), QStringLiteral("SCOTT")},
                                           {QStringLiteral("NAME"), QStringLiteral("NIGHTLY")}});
    ASSERT_EQ(scheduleRow.size(), 1);
    // The date must come back in the form it was given in. The bars on both sides make sure that
    // it fills the column completely.
    EXPECT_TRUE(scheduleRow[0].contains(QLatin1String("|2026-12-20 06:00:00 +09:00|"))) << S(scheduleRow[0]);

    TJobStructure job = OneJob(QStringLiteral("SCOTT"), QStringLiteral("J_RECALC"));
    job.JobInf[0].wJobType = typSTORED_PROCEDURE;
    job.JobInf[0].wAction.wActionType = actSTORED_PROCEDURE;
    // The job refers to the program by owner and name, and below to the schedule in the same way.
    // Both must exist by the time the job is created.
    job.JobInf[0].sPgSchema = QStringLiteral("SCOTT");
    job.JobInf[0].sPgObject = QStringLiteral("P_RECALC");
    job.JobInf[0].wRunTimeType = rttSCHEDULE;
    job.JobInf[0].sSchSchema = QStringLiteral("SCOTT");
    job.JobInf[0].sSchObject = QStringLiteral("NIGHTLY");
    job.JobInf[0].bEnabled = true;
    job.JobInf[0].sComment = QStringLiteral("nightly recalc");
    // The job is created enabled, with a start date and a daily rule taken from the schedule. The
    // run tested below is started by hand.
    ASSERT_EQ(call(sqlCreateJob, job), QString());
    const std::map<QString, QString> jobBinds = {{QStringLiteral("OWNER"), QStringLiteral("SCOTT")},
                                                 {QStringLiteral("NAME"), QStringLiteral("J_RECALC")}};
    const QStringList listed = query(sqlSelListJob, job, jobBinds);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].startsWith(QLatin1String("SCOTT|J_RECALC|"))) << S(listed[0]);
    // Owner and name of the program stand next to each other in the list, which shows that the job
    // is linked to it.
    EXPECT_TRUE(listed[0].contains(QLatin1String("|SCOTT|P_RECALC|"))) << S(listed[0]);

    // Alteration: a new comment.
    TJobStructure changed = job;
    // The unchanged job becomes the old state before the new comment is set, so the comment is the
    // one difference between the two.
    changed.JobInfOld = job.JobInf;
    changed.JobInf[0].sComment = QStringLiteral("changed");
    // Built here rather than through call, so that the text can be shown if the database refuses
    // it.
    const QString alter = GetJobSQL(sqlAlterJob, changed, version());
    ASSERT_FALSE(alter.isEmpty());
    EXPECT_EQ(error(QStringLiteral("BEGIN\r\n") + alter + QStringLiteral("END;")), QString()) << S(alter);
    // Read from the dictionary view directly, which confirms the change without relying on the
    // library's own queries. SCOTT has a single job, so one row is expected.
    EXPECT_EQ(rows("SELECT COMMENTS FROM USER_SCHEDULER_JOBS"), QStringList({"changed"}));

    // Run it in this session, then read the log through the library's query.
    job.RunOption.bUseCurrent = true;
    // With bUseCurrent the call returns after the job has finished, so its row and its log entry
    // can be read straight away without waiting.
    ASSERT_EQ(call(sqlRunJob, job), QString());
    // The 7 is the default of the program's argument, so this one row shows that job, program and
    // procedure worked together.
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUNS"), QStringList({"7|recalc"}));
    const QStringList log = query(sqlSelListJobLog, job, jobBinds);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QLatin1String("SCOTT|J_RECALC|"))) << S(log[0]);
    // The log must show the run as an operation that succeeded, not merely that an entry for this
    // job exists.
    EXPECT_TRUE(log[0].contains(QLatin1String("|RUN|SUCCEEDED|SCOTT|"))) << S(log[0]);

    // A chain with a step and a rule.
    TJobStructure chain;
    TChainInf c;
    c.sSchema = QStringLiteral("SCOTT");
    c.sObject = QStringLiteral("MONTH_END");
    c.sComment = QStringLiteral("month end");
    chain.ChainInf << c;
    TChainStepInf step;
    step.sSchema = QStringLiteral("SCOTT");
    step.sObject = QStringLiteral("STEP1");
    // A step carries the owner and name of its chain beside its own, and those of the program it
    // runs. The rule below is tied to the chain in the same way.
    step.sChainSchema = QStringLiteral("SCOTT");
    step.sChainObject = QStringLiteral("MONTH_END");
    step.sProgramSchema = QStringLiteral("SCOTT");
    step.sProgramObject = QStringLiteral("P_RECALC");
    step.sStepType = QStringLiteral("PROGRAM");
    chain.ChainStepInf << step;
    TChainRuleInf rule;
    rule.sSchema = QStringLiteral("SCOTT");
    rule.sObject = QStringLiteral("R1");
    rule.sChainSchema = QStringLiteral("SCOTT");
    rule.sChainObject = QStringLiteral("MONTH_END");
    // A condition that is always true lets the rule apply at once, so STEP1 is what the chain
    // begins with.
    rule.sCondition = QStringLiteral("TRUE");
    rule.sAction = QStringLiteral("START STEP1");
    chain.ChainRuleInf << rule;
    // The chain comes first because step and rule are defined inside it, and the step comes before
    // the rule whose action names it.
    ASSERT_EQ(call(sqlCreateChain, chain), QString());
    ASSERT_EQ(call(sqlCreateChainStep, chain), QString());
    ASSERT_EQ(call(sqlCreateChainRule, chain), QString());
    const std::map<QString, QString> chainBinds = {
        {QStringLiteral("OWNER"), QStringLiteral("SCOTT")},
        {QStringLiteral("NAME"), QStringLiteral("MONTH_END")},
        {QStringLiteral("CHAIN_NAME"), QStringLiteral("MONTH_END")},
        {QStringLiteral("STEP_NAME"), QStringLiteral("STEP1")}};
    // One row each is enough here: the step and the rule can be found through the name of their
    // chain.
    EXPECT_EQ(query(sqlSelListStep, chain, chainBinds).size(), 1);
    EXPECT_EQ(query(sqlSelListRule, chain, chainBinds).size(), 1);

    if (from(11020000)) {
        TJobStructure credential;
        TCredentialInf cr;
        cr.sSchema = QStringLiteral("SCOTT");
        cr.sObject = QStringLiteral("OS_CRED");
        cr.sUserName = QStringLiteral("batch");
        cr.sPassword = QStringLiteral("Secret#1");
        cr.bEnabled = true;
        credential.CredentialsInf << cr;
        ASSERT_EQ(call(sqlCreateCredentials, credential), QString());
        const QStringList creds = query(sqlSelCredentials, credential,
                                        {{QStringLiteral("OWNER"), QStringLiteral("SCOTT")},
                                         {QStringLiteral("NAME"), QStringLiteral("OS_CRED")}});
        ASSERT_EQ(creds.size(), 1);
        EXPECT_TRUE(creds[0].startsWith(QLatin1String("SCOTT|OS_CRED|batch|"))) << S(creds[0]);
        // The query behind the detail window must not bring the password back in any column.
        EXPECT_FALSE(creds[0].contains(QLatin1String("Secret"))) << S(creds[0]);
        credential.DropOption.bForce = true;
        // The credential is dropped within this block, as its structure does not exist outside it.
        EXPECT_EQ(call(sqlDropCredentials, credential), QString());
    }

    // Drops, with force as the windows send them.
    job.DropOption.bForce = true;
    chain.DropOption.bForce = true;
    program.DropOption.bForce = true;
    schedule.DropOption.bForce = true;
    // Users go before what they use: the job before its program and schedule, the chain before the
    // program its step runs. These are EXPECT checks, so one failing drop does not keep the others
    // from being tried.
    EXPECT_EQ(call(sqlDropJob, job), QString());
    EXPECT_EQ(call(sqlDropChain, chain), QString());
    EXPECT_EQ(call(sqlDropProgram, program), QString());
    EXPECT_EQ(call(sqlDropSchedule, schedule), QString());
    // Counts what is left in SCOTT's schema after the four drops. A drop that reported no error
    // but removed nothing would be noticed here.
    EXPECT_EQ(
        rows(
            "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_TYPE IN ('JOB', 'PROGRAM', 'SCHEDULE', 'CHAIN')"),
        QStringList({"0"}));
}

// Each test runs once per entry. The first version lies below the 11020000 limit used in the tests
// and the others above it, so both sides of that limit are covered.
INSTANTIATE_TEST_SUITE_P(WindowVersions, JobOnSample,
                         ::testing::Values(Version{"11.1.0.7.0", 11010007}, Version{"11.2.0.1.0", 11020001},
                                           Version{"11.2.0.2.0", 11020002}, Version{"12.1.0.2.0", 12010002}));

} // namespace
