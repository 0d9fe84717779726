// The scheduler on the sample database: DBMS_SCHEDULER and DBMS_CREDENTIAL calls with their
// errors and views at the versions the scheduler windows serve, job runs and their log,
// scheduled runs on a fixed clock, chains.

#include "sampletestenv.h"
#include "support/hostilenames.h"
#include "support/testenv.h"

#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/scheduler/schedulercalendar.h"
#include "platform/db/sample/scheduler/schedulerrun.h"
#include "platform/db/sample/scheduler/schedulerstop.h"
#include "platform/db/sample/scheduler/schedulerthread.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

#include <sqlite3.h>

using dbtest::SampleFixture;
using dbtest::SqlCase;

namespace {

class SampleScheduler : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        sample::Knobs knobs = database->knobs();
        knobs.timeZone = QStringLiteral("+09:00");
        knobs.lockTimeoutMs = 2000;
        database->setKnobs(knobs);
        // Sessions take the zone at logon.
        main = connect(QStringLiteral("SCOTT"));
        admin = connect(QStringLiteral("ADMIN"));
        exec(*admin, QStringLiteral("GRANT CREATE JOB TO SCOTT"));
    }
    void TearDown() override
    {
        admin.reset();
        SampleFixture::TearDown();
    }

    void setClock(const QString& wall)
    {
        database->setClock(QDateTime::fromString(wall, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUTC());
    }
    static QDateTime wall(const char* text)
    {
        QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        t.setTimeSpec(Qt::UTC);
        return t;
    }

    // Waits for the runs RUN_JOB(use_current_session => FALSE) started to end: a job slave runs
    // them while the caller goes on.
    void awaitRuns()
    {
        while (rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS") != QStringList({"0"}))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Waits for the job RUN_CHAIN made (by its name, or any) to end and drop itself.
    void awaitChainJob(const char* name = nullptr)
    {
        const QString sql =
            name ? QStringLiteral("SELECT COUNT(*) FROM USER_SCHEDULER_JOBS WHERE JOB_NAME = '%1'")
                       .arg(QLatin1String(name))
                 : QStringLiteral("SELECT COUNT(*) FROM USER_SCHEDULER_JOBS WHERE JOB_NAME LIKE "
                                  "'RUN\\_CHAIN$%' ESCAPE '\\'");
        while (rows(sql) != QStringList({"0"}))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::unique_ptr<TqzConnection> admin;
};

QString block(const char* call)
{
    return QStringLiteral("BEGIN %1; END;").arg(QString::fromUtf8(call));
}

// --- calls, views and errors at the four versions -------------------------------------------

struct VersionCase
{
    const char* since; // first version the case holds for ("" always)
    SqlCase sql;
};

class SchedulerVersions : public SampleScheduler, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SchedulerVersions, CallsKeepTheViewsTrue)
{
    const QString version = QString::fromLatin1(GetParam());
    database->setVersion(version);
    exec("CREATE TABLE RUNS (N NUMBER, NOTE VARCHAR2(40))");
    exec("CREATE PROCEDURE RECALC(P_ID NUMBER, P_NOTE VARCHAR2) AS BEGIN INSERT INTO RUNS VALUES (P_ID, "
         "P_NOTE); "
         "END;");
    const std::vector<VersionCase> cases = {
        // programs and their arguments
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_PROGRAM(program_name => 'p_recalc', program_type => "
          "'STORED_PROCEDURE', "
          "program_action => 'SCOTT.RECALC', number_of_arguments => 2, enabled => FALSE, comments => "
          "'recalc'); "
          "END;",
          {}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('P_RECALC', 'PLSQL_BLOCK', 'NULL;'); END;", {}, "ORA-27477"}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('P_BAD', 'SHELL', 'ls'); END;",
          {},
          "ORA-27465: invalid value SHELL for attribute PROGRAM_TYPE"}},
        {"", {"BEGIN DBMS_SCHEDULER.ENABLE('P_RECALC'); END;", {}, "ORA-27456"}},
        {"",
         {"BEGIN DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'P_RECALC', argument_position => 1, "
          "argument_name => 'P_ID', argument_type => 'NUMBER'); END;",
          {}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'P_RECALC', argument_position => 2, "
          "argument_name => 'P_NOTE', argument_type => 'VARCHAR2', default_value => 'nightly'); END;",
          {}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT('P_RECALC', 3, 'P_X', 'NUMBER'); END;",
          {},
          "ORA-27459"}},
        {"", {"BEGIN DBMS_SCHEDULER.ENABLE('P_RECALC'); END;", {}}},
        {"",
         {"SELECT PROGRAM_NAME, PROGRAM_TYPE, PROGRAM_ACTION, NUMBER_OF_ARGUMENTS, ENABLED, COMMENTS FROM "
          "USER_SCHEDULER_PROGRAMS",
          {"P_RECALC|STORED_PROCEDURE|SCOTT.RECALC|2|TRUE|recalc"}}},
        {"",
         {"SELECT ARGUMENT_NAME, ARGUMENT_POSITION, ARGUMENT_TYPE, DEFAULT_VALUE, OUT_ARGUMENT FROM "
          "ALL_SCHEDULER_PROGRAM_ARGS WHERE OWNER = 'SCOTT' ORDER BY ARGUMENT_POSITION",
          {"P_ID|1|NUMBER|<null>|FALSE", "P_NOTE|2|VARCHAR2|nightly|FALSE"}}},
        // schedules
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_SCHEDULE(schedule_name => 'NIGHTLY', start_date => "
          "TIMESTAMP '2026-12-14 00:00:00', repeat_interval => 'FREQ=DAILY;BYHOUR=2;BYMINUTE=30', "
          "comments => 'every night'); END;",
          {}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_SCHEDULE('BAD_SCHED', repeat_interval => 'FREQ=FORTNIGHTLY'); END;",
          {},
          "ORA-27418: syntax error in repeat interval or calendar"}},
        {"",
         {"SELECT SCHEDULE_NAME, SCHEDULE_TYPE, REPEAT_INTERVAL, COMMENTS FROM USER_SCHEDULER_SCHEDULES",
          {"NIGHTLY|CALENDAR|FREQ=DAILY;BYHOUR=2;BYMINUTE=30|every night"}}},
        // jobs on a program and a schedule, their arguments
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => 'J_RECALC', program_name => 'P_RECALC', "
          "schedule_name => 'NIGHTLY', enabled => FALSE, auto_drop => FALSE, comments => 'recalc job'); END;",
          {}}},
        {"", {"BEGIN DBMS_SCHEDULER.ENABLE('J_RECALC'); END;", {}, "ORA-27457"}},
        {"",
         {"BEGIN DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE(job_name => 'J_RECALC', argument_name => 'P_ID', "
          "argument_value => '7'); END;",
          {}}},
        {"", {"BEGIN DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE('J_RECALC', 9, 'x'); END;", {}, "ORA-27454"}},
        {"", {"SELECT ARGUMENT_NAME, ARGUMENT_POSITION, VALUE FROM USER_SCHEDULER_JOB_ARGS", {"P_ID|1|7"}}},
        {"", {"BEGIN DBMS_SCHEDULER.ENABLE('J_RECALC'); END;", {}}},
        {"",
         {"SELECT JOB_NAME, PROGRAM_OWNER, PROGRAM_NAME, SCHEDULE_OWNER, SCHEDULE_NAME, SCHEDULE_TYPE, "
          "JOB_CLASS, ENABLED, AUTO_DROP, STATE, NEXT_RUN_DATE, COMMENTS FROM USER_SCHEDULER_JOBS",
          {"J_RECALC|SCOTT|P_RECALC|SCOTT|NIGHTLY|NAMED|DEFAULT_JOB_CLASS|TRUE|FALSE|SCHEDULED|2026-12-15 "
           "02:30:00|recalc job"}}},
        {"11.2", {"SELECT JOB_STYLE FROM USER_SCHEDULER_JOBS", {"REGULAR"}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE(name => 'J_RECALC', attribute => 'comments', value => "
          "'changed'); END;",
          {}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE('J_RECALC', 'COLOUR', 'red'); END;",
          {},
          "ORA-27469: COLOUR is not a valid job attribute"}},
        {"",
         {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE('J_RECALC', 'LOGGING_LEVEL', DBMS_SCHEDULER.LOGGING_FULL); "
          "END;",
          {}}},
        {"", {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE_NULL('J_RECALC', 'COMMENTS'); END;", {}}},
        {"", {"SELECT COMMENTS, LOGGING_LEVEL FROM USER_SCHEDULER_JOBS", {"<null>|FULL"}}},
        // A job's own argument count may be cleared (it then takes its program's); a program's not.
        {"", {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE('J_RECALC', 'NUMBER_OF_ARGUMENTS', 1); END;", {}}},
        {"", {"SELECT NUMBER_OF_ARGUMENTS FROM USER_SCHEDULER_JOBS", {"1"}}},
        {"", {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE_NULL('J_RECALC', 'NUMBER_OF_ARGUMENTS'); END;", {}}},
        {"", {"SELECT NUMBER_OF_ARGUMENTS FROM USER_SCHEDULER_JOBS", {"<null>"}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE_NULL('P_RECALC', 'NUMBER_OF_ARGUMENTS'); END;",
          {},
          "ORA-27465"}},
        {"", {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE('NO_SUCH', 'COMMENTS', 'x'); END;", {}, "ORA-27476"}},
        {"", {"BEGIN DBMS_SCHEDULER.DROP_PROGRAM('P_RECALC'); END;", {}, "ORA-27479"}},
        {"", {"BEGIN DBMS_SCHEDULER.DROP_JOB('NO_SUCH'); END;", {}, "ORA-27475"}},
        {"", {"BEGIN DBMS_SCHEDULER.DROP_PROGRAM('J_RECALC'); END;", {}, "ORA-27475"}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_JOB('J_BAD', 'PLSQL_BLOCK', 'NULL;', repeat_interval => "
          "'FREQ=DAILY;BYDAY=MOON'); END;",
          {},
          "ORA-27418"}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_JOB('J_BAD', 'COBOL', 'x'); END;",
          {},
          "ORA-27465: invalid value COBOL for attribute JOB_TYPE"}},
        {"", {"BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => 'J_BAD'); END;", {}, "ORA-06550"}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => 'bad name!', job_type => 'PLSQL_BLOCK', job_action => "
          "'NULL;'); END;",
          {},
          "ORA-27452"}},
        {"", {"BEGIN DBMS_SCHEDULER.NO_SUCH_CALL('X'); END;", {}, "ORA-06550"}},
        // job classes belong to SYS
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_JOB_CLASS('BATCH'); END;", {}, "ORA-27486: insufficient privileges"}},
        // chains
        {"",
         {"BEGIN DBMS_SCHEDULER.create_chain(chain_name => 'MONTH_END', comments => 'month end'); END;", {}}},
        {"", {"BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP('MONTH_END', 'S1', 'P_RECALC'); END;", {}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MONTH_END', 'TRUE', 'START S1', 'R_START'); END;", {}}},
        {"", {"BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MONTH_END', 'S1 COMPLETED', 'END'); END;", {}}},
        {"", {"BEGIN DBMS_SCHEDULER.ALTER_CHAIN('MONTH_END', 'S1', 'SKIP', TRUE); END;", {}}},
        {"", {"BEGIN DBMS_SCHEDULER.ALTER_CHAIN('MONTH_END', 'S9', 'SKIP', TRUE); END;", {}, "ORA-27476"}},
        {"",
         {"SELECT CHAIN_NAME, NUMBER_OF_RULES, NUMBER_OF_STEPS, ENABLED, USER_RULE_SET, COMMENTS FROM "
          "USER_SCHEDULER_CHAINS",
          {"MONTH_END|2|1|FALSE|FALSE|month end"}}},
        {"",
         {"SELECT RULE_NAME, CONDITION, ACTION FROM USER_SCHEDULER_CHAIN_RULES ORDER BY RULE_NAME",
          {"R_START|TRUE|START S1", "SCHED_RULE$2|S1 COMPLETED|END"}}},
        {"",
         {"SELECT STEP_NAME, STEP_TYPE, PROGRAM_OWNER, PROGRAM_NAME, SKIP, PAUSE FROM "
          "USER_SCHEDULER_CHAIN_STEPS",
          {"S1|PROGRAM|SCOTT|P_RECALC|TRUE|FALSE"}}},
        {"11.2.0.2", {"SELECT PAUSE_BEFORE FROM USER_SCHEDULER_CHAIN_STEPS", {"FALSE"}}},
        {"", {"BEGIN DBMS_SCHEDULER.DROP_CHAIN_RULE('MONTH_END', 'SCHED_RULE$2'); END;", {}}},
        {"", {"BEGIN DBMS_SCHEDULER.DROP_CHAIN_STEP('MONTH_END', 'S1'); END;", {}}},
        {"", {"SELECT NUMBER_OF_RULES, NUMBER_OF_STEPS FROM USER_SCHEDULER_CHAINS", {"1|0"}}},
        // credentials, destinations, file watchers and groups (11.2 on)
        {"11.2",
         {"BEGIN DBMS_SCHEDULER.CREATE_CREDENTIAL(credential_name => 'OS_CRED', username => 'batch', "
          "password => 'Secret#42', comments => 'os user'); END;",
          {}}},
        {"11.2",
         {"SELECT CREDENTIAL_NAME, USERNAME, DATABASE_ROLE, COMMENTS FROM USER_SCHEDULER_CREDENTIALS",
          {"OS_CRED|batch|<null>|os user"}}},
        {"11.2",
         {"BEGIN DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(destination_name => 'HQ', agent => 'AGENT1', "
          "tns_name => 'hq.example', comments => 'head office'); END;",
          {}}},
        {"11.2",
         {"SELECT DESTINATION_NAME, CONNECT_INFO, AGENT, ENABLED, COMMENTS FROM USER_SCHEDULER_DB_DESTS",
          {"HQ|hq.example|AGENT1|TRUE|head office"}}},
        {"11.2",
         {"BEGIN DBMS_SCHEDULER.CREATE_FILE_WATCHER(file_watcher_name => 'ORDERS_IN', directory_path => "
          "'/data/in', file_name => '*.csv', credential_name => 'OS_CRED'); END;",
          {}}},
        {"11.2",
         {"SELECT FILE_WATCHER_NAME, DIRECTORY_PATH, FILE_NAME, CREDENTIAL_OWNER, CREDENTIAL_NAME, "
          "MIN_FILE_SIZE, ENABLED FROM USER_SCHEDULER_FILE_WATCHERS",
          {"ORDERS_IN|/data/in|*.csv|SCOTT|OS_CRED|0|TRUE"}}},
        {"11.2",
         {"BEGIN DBMS_SCHEDULER.CREATE_GROUP(group_name => 'DESTS', group_type => 'DB_DEST', member => "
          "'LOCAL'); END;",
          {}}},
        {"11.2", {"BEGIN DBMS_SCHEDULER.ADD_GROUP_MEMBER('DESTS', 'HQ'); END;", {}}},
        {"11.2",
         {"SELECT GROUP_NAME, GROUP_TYPE, NUMBER_OF_MEMBERS FROM USER_SCHEDULER_GROUPS",
          {"DESTS|DB_DEST|2"}}},
        {"11.2",
         {"SELECT MEMBER_NAME FROM USER_SCHEDULER_GROUP_MEMBERS ORDER BY MEMBER_NAME",
          {"\"SCOTT\".\"HQ\"", "LOCAL"}}},
        // Members keep the order they were given in, not that of their texts; one given again
        // keeps its place.
        {"11.2",
         {"BEGIN DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(destination_name => 'BRANCH', agent => "
          "'AGENT1', tns_name => 'br.example'); END;",
          {}}},
        {"11.2",
         {"BEGIN DBMS_SCHEDULER.CREATE_GROUP(group_name => 'ORDERED', group_type => 'DB_DEST', member => "
          "'HQ, LOCAL'); DBMS_SCHEDULER.ADD_GROUP_MEMBER('ORDERED', 'BRANCH, HQ'); END;",
          {}}},
        {"11.2",
         {"SELECT MEMBER_NAME FROM USER_SCHEDULER_GROUP_MEMBERS WHERE GROUP_NAME = 'ORDERED'",
          {"\"SCOTT\".\"HQ\"", "LOCAL", "\"SCOTT\".\"BRANCH\""}}},
        {"11.2",
         {"BEGIN DBMS_SCHEDULER.DROP_GROUP('ORDERED'); DBMS_SCHEDULER.DROP_DATABASE_DESTINATION('BRANCH'); "
          "END;",
          {}}},
        {"11.2", {"BEGIN DBMS_SCHEDULER.REMOVE_GROUP_MEMBER('DESTS', 'HQ'); END;", {}}},
        {"11.2", {"BEGIN DBMS_SCHEDULER.REMOVE_GROUP_MEMBER('DESTS', 'HQ'); END;", {}, "ORA-27476"}},
        {"11.2", {"BEGIN DBMS_SCHEDULER.CREATE_GROUP('G2', 'PRINTERS'); END;", {}, "ORA-27465"}},
        // DBMS_CREDENTIAL from 12.1.0.2
        {"12.1.0.2",
         {"BEGIN DBMS_CREDENTIAL.CREATE_CREDENTIAL(credential_name => 'DB_CRED', username => 'tea', "
          "password => 'Leaf#7', enabled => FALSE); END;",
          {}}},
        {"12.1.0.2", {"BEGIN DBMS_CREDENTIAL.ENABLE_CREDENTIAL('DB_CRED'); END;", {}}},
        {"12.1.0.2", {"BEGIN DBMS_CREDENTIAL.UPDATE_CREDENTIAL('DB_CRED', 'USERNAME', 'tea2'); END;", {}}},
        {"12.1.0.2", {"BEGIN DBMS_CREDENTIAL.UPDATE_CREDENTIAL('DB_CRED', 'PASSWORD', 'Leaf#8'); END;", {}}},
        {"12.1.0.2",
         {"SELECT CREDENTIAL_NAME, USERNAME, ENABLED FROM USER_CREDENTIALS ORDER BY 1",
          {"DB_CRED|tea2|TRUE", "OS_CRED|batch|TRUE"}}},
        {"12.1.0.2", {"BEGIN DBMS_CREDENTIAL.DROP_CREDENTIAL('DB_CRED'); END;", {}}},
        {"12.1.0.2", {"BEGIN DBMS_CREDENTIAL.DROP_CREDENTIAL('DB_CRED'); END;", {}, "ORA-27475"}},
        // drops, with force where other objects depend
        {"11.2",
         {"BEGIN DBMS_SCHEDULER.DROP_GROUP('DESTS'); DBMS_SCHEDULER.DROP_FILE_WATCHER('ORDERS_IN'); "
          "DBMS_SCHEDULER.DROP_DATABASE_DESTINATION('HQ'); DBMS_SCHEDULER.DROP_CREDENTIAL('OS_CRED'); END;",
          {}}},
        {"", {"BEGIN DBMS_SCHEDULER.DROP_PROGRAM(program_name => 'P_RECALC', force => TRUE); END;", {}}},
        {"", {"SELECT STATE, ENABLED FROM USER_SCHEDULER_JOBS", {"BROKEN|FALSE"}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.DROP_JOB('J_RECALC'); DBMS_SCHEDULER.DROP_SCHEDULE('NIGHTLY'); "
          "DBMS_SCHEDULER.DROP_CHAIN('MONTH_END'); END;",
          {}}},
        {"",
         {"SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_TYPE IN ('JOB', 'PROGRAM', 'SCHEDULE', 'CHAIN', "
          "'CREDENTIAL', 'FILE WATCHER', 'DESTINATION', 'SCHEDULER GROUP')",
          {"0"}}},
    };
    for (const VersionCase& c : cases) {
        if (!sample::VersionAtLeast(version, QString::fromLatin1(c.since)))
            continue;
        SCOPED_TRACE(version.toStdString() + ": " + c.sql.sql);
        if (c.sql.rows.isEmpty() && !c.sql.error)
            EXPECT_EQ(error(QString::fromUtf8(c.sql.sql)), QString());
        else
            expectCases({c.sql});
    }
}

TEST_P(SchedulerVersions, NewerCallsAndViewsAreMissing)
{
    const QString version = QString::fromLatin1(GetParam());
    database->setVersion(version);
    const bool v112 = sample::VersionAtLeast(version, QStringLiteral("11.2"));
    const bool v12102 = sample::VersionAtLeast(version, QStringLiteral("12.1.0.2"));
    EXPECT_EQ(error("SELECT COUNT(*) FROM USER_SCHEDULER_FILE_WATCHERS").left(9),
              v112 ? QString() : QStringLiteral("ORA-00942"));
    EXPECT_EQ(error("SELECT JOB_STYLE FROM USER_SCHEDULER_JOBS").left(9),
              v112 ? QString() : QStringLiteral("ORA-00904"));
    EXPECT_EQ(error("SELECT COUNT(*) FROM ALL_CREDENTIALS").left(9),
              v12102 ? QString() : QStringLiteral("ORA-00942"));
    EXPECT_EQ(error("SELECT OWNER FROM ALL_SCHEDULER_JOB_CLASSES").left(9),
              v12102 ? QString() : QStringLiteral("ORA-00904"));
    EXPECT_EQ(
        error(block("DBMS_CREDENTIAL.CREATE_CREDENTIAL('C', 'u', 'p')")).section(QLatin1Char('\n'), 0, 1),
        v12102 ? QString()
               : QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00201: identifier "
                                "'DBMS_CREDENTIAL.CREATE_CREDENTIAL' must be declared"));
    EXPECT_EQ(error(block("DBMS_SCHEDULER.CREATE_CREDENTIAL('C2', 'u', 'p')")).left(9),
              v112 ? QString() : QStringLiteral("ORA-06550"));
    // The message wording changed with 12.1.
    EXPECT_EQ(error(block("DBMS_SCHEDULER.DROP_JOB('NOPE')")).section(QLatin1Char('\n'), 0, 0),
              sample::VersionAtLeast(version, QStringLiteral("12.1"))
                  ? QStringLiteral("ORA-27475: unknown job \"SCOTT\".\"NOPE\"")
                  : QStringLiteral("ORA-27475: \"SCOTT.NOPE\" must be a job"));
}

INSTANTIATE_TEST_SUITE_P(WindowVersions, SchedulerVersions,
                         ::testing::Values("11.1.0.7.0", "11.2.0.1.0", "11.2.0.2.0", "12.1.0.2.0"));

// --- credentials ---------------------------------------------------------------------------------

TEST_F(SampleScheduler, CredentialPasswordsAreNeverStoredOrShownReadable)
{
    exec(block("DBMS_CREDENTIAL.CREATE_CREDENTIAL('OS_CRED', 'batch', 'Plain#Secret1')"));
    exec(block("DBMS_SCHEDULER.SET_ATTRIBUTE('OS_CRED', 'PASSWORD', 'Plain#Secret2')"));
    exec(block("DBMS_CREDENTIAL.UPDATE_CREDENTIAL('OS_CRED', 'PASSWORD', 'Plain#Secret3')"));
    // No view has a password column, and no catalog row holds the text.
    for (const char* view : {"ALL_SCHEDULER_CREDENTIALS", "ALL_CREDENTIALS", "USER_CREDENTIALS"})
        EXPECT_EQ(error(QStringLiteral("SELECT PASSWORD FROM %1").arg(QLatin1String(view))).left(9),
                  QStringLiteral("ORA-00904"))
            << view;
    sqlite3* raw = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(database->uri().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, database->vfs()),
        SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(
                  raw,
                  "SELECT COUNT(*), SUM(VALUE LIKE '%Plain#Secret%'), SUM(VALUE LIKE '%teabatch%') FROM "
                  "\"SYS$SCHEDATTR\" WHERE ATTR = 'PASSWORD'",
                  -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // This credential's and the seed's.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 2);
    EXPECT_EQ(sqlite3_column_int(stmt, 1), 0);
    EXPECT_EQ(sqlite3_column_int(stmt, 2), 0);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

// --- RUN_JOB -------------------------------------------------------------------------------------

class SampleSchedulerRuns : public SampleScheduler
{
protected:
    void SetUp() override
    {
        SampleScheduler::SetUp();
        exec("CREATE TABLE RUNS (N NUMBER, NOTE VARCHAR2(40))");
        exec("CREATE PROCEDURE RECALC(P_ID NUMBER, P_NOTE VARCHAR2) AS BEGIN INSERT INTO RUNS VALUES (P_ID, "
             "P_NOTE); DBMS_OUTPUT.PUT_LINE('recalc ' || P_ID); IF P_ID < 0 THEN "
             "RAISE_APPLICATION_ERROR(-20001, 'negative id'); END IF; END;");
        exec(block("DBMS_SCHEDULER.CREATE_PROGRAM('P_RECALC', 'STORED_PROCEDURE', 'recalc', 2)"));
        exec(block("DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT('P_RECALC', 1, 'P_ID', 'NUMBER')"));
        exec(block(
            "DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'P_RECALC', argument_position => 2, "
            "argument_name => 'P_NOTE', argument_type => 'VARCHAR2', default_value => 'by default')"));
        exec(block("DBMS_SCHEDULER.ENABLE('P_RECALC')"));
    }
    // A program of a PL/SQL action, a chain whose one step runs it, and a job of the chain.
    void oneStepChain(const QString& program, const QString& action, const QString& chain, const QString& job)
    {
        exec(QStringLiteral(
                 "BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('%1', 'PLSQL_BLOCK', '%2', enabled => TRUE); "
                 "DBMS_SCHEDULER.CREATE_CHAIN('%3'); DBMS_SCHEDULER.DEFINE_CHAIN_STEP('%3', 'STEP', "
                 "'%1'); DBMS_SCHEDULER.DEFINE_CHAIN_RULE('%3', 'TRUE', 'START STEP'); "
                 "DBMS_SCHEDULER.DEFINE_CHAIN_RULE('%3', 'STEP COMPLETED', 'END'); "
                 "DBMS_SCHEDULER.ENABLE('%3'); DBMS_SCHEDULER.CREATE_JOB('%4', 'CHAIN', '%3'); END;")
                 .arg(program, action, chain, job));
    }
    QStringList log()
    {
        return rows(
            "SELECT L.JOB_NAME, L.JOB_SUBNAME, L.OPERATION, L.STATUS, D.ERROR#, D.RUN_DURATION, "
            "D.ADDITIONAL_INFO FROM USER_SCHEDULER_JOB_LOG L LEFT JOIN USER_SCHEDULER_JOB_RUN_DETAILS D ON "
            "D.LOG_ID = L.LOG_ID ORDER BY L.LOG_ID");
    }
};

TEST_F(SampleSchedulerRuns, RunJobPassesItsArgumentsAndWritesItsLog)
{
    exec(block("DBMS_SCHEDULER.CREATE_JOB(job_name => 'J_RECALC', program_name => 'P_RECALC')"));
    EXPECT_TRUE(error(block("DBMS_SCHEDULER.RUN_JOB('J_RECALC')")).startsWith(QLatin1String("ORA-27457")));
    exec(block("DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE('J_RECALC', 1, '42')"));
    // On a session of its own: the output is kept with the run.
    exec(block("DBMS_SCHEDULER.RUN_JOB(job_name => 'J_RECALC', use_current_session => FALSE)"));
    awaitRuns();
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUNS"), QStringList({"42|by default"}));
    exec(block("DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE(job_name => 'J_RECALC', argument_name => 'P_NOTE', "
               "argument_value => 'by hand')"));
    // In the caller's session.
    exec(block("DBMS_SCHEDULER.RUN_JOB('J_RECALC')"));
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUNS ORDER BY NOTE"), QStringList({"42|by default", "42|by hand"}));
    EXPECT_EQ(log(), QStringList({"J_RECALC|<null>|RUN|SUCCEEDED|0|+00 00:00:00.000000|<null>",
                                  "J_RECALC|<null>|RUN|SUCCEEDED|0|+00 00:00:00.000000|<null>"}));
    EXPECT_EQ(rows("SELECT OUTPUT FROM USER_SCHEDULER_JOB_RUN_DETAILS ORDER BY LOG_ID"),
              QStringList({"recalc 42", "<null>"}));
    EXPECT_EQ(rows("SELECT REQ_START_DATE, ACTUAL_START_DATE, LOG_DATE, NVL2(SESSION_ID, 1, 0) FROM "
                   "USER_SCHEDULER_JOB_RUN_DETAILS WHERE ROWNUM = 1"),
              QStringList({"2026-12-14 10:30:15|2026-12-14 10:30:15|2026-12-14 10:30:15|1"}));
    // Only the run on its own session counts.
    EXPECT_EQ(rows("SELECT RUN_COUNT, FAILURE_COUNT, LAST_START_DATE FROM USER_SCHEDULER_JOBS"),
              QStringList({"1|0|2026-12-14 10:30:15"}));
}

TEST_F(SampleSchedulerRuns, FailingRunsAreLoggedFailedWithTheirError)
{
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_NEG', program_name => 'P_RECALC')"));
    exec(block("DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE('J_NEG', 1, '-1')"));
    exec(block("DBMS_SCHEDULER.RUN_JOB('J_NEG', FALSE)"));
    awaitRuns();
    // Its work is undone.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM RUNS"), QStringList({"0"}));
    // In the caller's session the error comes back to the caller too.
    EXPECT_TRUE(error(block("DBMS_SCHEDULER.RUN_JOB('J_NEG', TRUE)"))
                    .startsWith(QLatin1String("ORA-20001: negative id")));
    exec(
        block("DBMS_SCHEDULER.CREATE_JOB('J_BLOCK', 'PLSQL_BLOCK', 'DECLARE n NUMBER := 0; BEGIN INSERT INTO "
              "RUNS VALUES (1, ''block''); n := 1 / n; END;')"));
    exec(block("DBMS_SCHEDULER.RUN_JOB('J_BLOCK', FALSE)"));
    awaitRuns();
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_EXE', 'EXECUTABLE', '/bin/true')"));
    exec(block("DBMS_SCHEDULER.RUN_JOB('J_EXE', FALSE)"));
    awaitRuns();
    EXPECT_EQ(rows("SELECT JOB_NAME, STATUS, ERROR# FROM USER_SCHEDULER_JOB_RUN_DETAILS ORDER BY LOG_ID"),
              QStringList(
                  {"J_NEG|FAILED|20001", "J_NEG|FAILED|20001", "J_BLOCK|FAILED|1476", "J_EXE|FAILED|3001"}));
    EXPECT_EQ(rows("SELECT ADDITIONAL_INFO FROM USER_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME = 'J_NEG' AND "
                   "ROWNUM = 1")
                  .value(0)
                  .section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("ORA-20001: negative id"));
    EXPECT_EQ(rows("SELECT JOB_NAME, RUN_COUNT, FAILURE_COUNT FROM USER_SCHEDULER_JOBS ORDER BY JOB_NAME"),
              QStringList({"J_BLOCK|1|1", "J_EXE|1|1", "J_NEG|1|1"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM RUNS"), QStringList({"0"}));
}

TEST_F(SampleSchedulerRuns, StopJobNeedsARunningJob)
{
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_IDLE', 'PLSQL_BLOCK', 'NULL;')"));
    EXPECT_TRUE(error(block("DBMS_SCHEDULER.STOP_JOB('J_IDLE')")).startsWith(QLatin1String("ORA-27366")));
    // A job's action may stop another job while it runs: the stopped run is logged STOPPED.
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_SELF', 'PLSQL_BLOCK', 'DBMS_SCHEDULER.STOP_JOB(''J_SELF''); "
               "INSERT INTO RUNS VALUES (3, ''after stop'');')"));
    exec(block("DBMS_SCHEDULER.RUN_JOB('J_SELF', FALSE)"));
    awaitRuns();
    EXPECT_EQ(rows("SELECT STATUS FROM USER_SCHEDULER_JOB_LOG WHERE JOB_NAME = 'J_SELF'"),
              QStringList({"STOPPED"}));
    // The job's state follows its schedule: a job not enabled stays so.
    EXPECT_EQ(rows("SELECT STATE FROM USER_SCHEDULER_JOBS WHERE JOB_NAME = 'J_SELF'"),
              QStringList({"DISABLED"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS"), QStringList({"0"}));
}

// Job and procedure names Oracle takes only quoted: the run builds its call from them.
TEST_F(SampleSchedulerRuns, HostileJobAndProcedureNames)
{
    const auto literal = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    const auto call = [this](const QString& text) {
        return error(QStringLiteral("BEGIN %1; END;").arg(text));
    };
    for (const HostileName& h : kHostileNames) {
        if (h.name().contains(QLatin1Char('"')))
            continue; // Oracle names hold no double quote
        SCOPED_TRACE(h.Name);
        // The procedure takes the name; the job, in the same namespace, a quoted name made from it.
        const QString procedure = QStringLiteral("SCOTT.") + h.quoted();
        const QString jobName = QStringLiteral("J ") + h.name();
        const QString job = literal(QStringLiteral("SCOTT.\"") + jobName + QLatin1Char('"'));
        exec(QStringLiteral(
                 "CREATE OR REPLACE PROCEDURE %1(P_ID NUMBER) AS BEGIN INSERT INTO RUNS VALUES (P_ID, "
                 "%2); END;")
                 .arg(procedure, literal(h.name())));
        EXPECT_EQ(
            call(QStringLiteral("DBMS_SCHEDULER.CREATE_JOB(job_name => %1, job_type => 'STORED_PROCEDURE', "
                                "job_action => %2, number_of_arguments => 1)")
                     .arg(job, literal(procedure))),
            QString());
        EXPECT_EQ(call(QStringLiteral("DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE(%1, 1, '9')").arg(job)),
                  QString());
        EXPECT_EQ(call(QStringLiteral("DBMS_SCHEDULER.RUN_JOB(%1, FALSE)").arg(job)), QString());
        awaitRuns();
        EXPECT_EQ(
            rows(QStringLiteral("SELECT J.JOB_ACTION, L.STATUS FROM USER_SCHEDULER_JOBS J JOIN "
                                "USER_SCHEDULER_JOB_LOG L ON L.JOB_NAME = J.JOB_NAME WHERE J.JOB_NAME = %1")
                     .arg(literal(jobName))),
            QStringList({procedure + QStringLiteral("|SUCCEEDED")}));
        EXPECT_EQ(rows(QStringLiteral("SELECT N FROM RUNS WHERE NOTE = %1").arg(literal(h.name()))),
                  QStringList({"9"}));
        EXPECT_EQ(call(QStringLiteral("DBMS_SCHEDULER.DROP_JOB(%1)").arg(job)), QString());
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM USER_SCHEDULER_JOBS")), QStringList({"0"}));
    }
}

// --- chains --------------------------------------------------------------------------------------

TEST_F(SampleSchedulerRuns, AChainOfThreeStepsRunsAsItsRulesSay)
{
    exec(block("DBMS_SCHEDULER.CREATE_PROGRAM('P_A', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES (1, ''a'');', "
               "enabled => TRUE)"));
    exec(block("DBMS_SCHEDULER.CREATE_PROGRAM('P_FAIL', 'PLSQL_BLOCK', "
               "'RAISE_APPLICATION_ERROR(-20002, ''step failed'');', enabled => TRUE)"));
    exec(block("DBMS_SCHEDULER.CREATE_PROGRAM('P_C', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES (3, ''c'');', "
               "enabled => TRUE)"));
    exec(block(
        "DBMS_SCHEDULER.CREATE_PROGRAM('P_NEVER', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES (4, ''never'');', "
        "enabled => TRUE)"));
    exec(block("DBMS_SCHEDULER.CREATE_CHAIN('MONTH_END')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('MONTH_END', 'LOAD', 'P_A')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('MONTH_END', 'CHECK_IT', 'P_FAIL')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('MONTH_END', 'REPAIR', 'P_C')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('MONTH_END', 'REPORT', 'P_NEVER')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MONTH_END', 'TRUE', 'START LOAD')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MONTH_END', 'LOAD SUCCEEDED', 'START CHECK_IT')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MONTH_END', ':CHECK_IT.STATE = ''FAILED'' AND CHECK_IT "
               "ERROR_CODE = 20002', 'START REPAIR')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MONTH_END', 'CHECK_IT SUCCEEDED', 'START REPORT')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MONTH_END', 'REPAIR COMPLETED AND NOT REPORT COMPLETED', "
               "'END')"));
    exec(block("DBMS_SCHEDULER.ENABLE('MONTH_END')"));
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_MONTH', 'CHAIN', 'MONTH_END')"));
    exec(block("DBMS_SCHEDULER.RUN_JOB('J_MONTH', FALSE)"));
    awaitRuns();
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUNS ORDER BY N"), QStringList({"1|a", "3|c"}));
    EXPECT_EQ(rows("SELECT JOB_NAME, JOB_SUBNAME, STATUS FROM USER_SCHEDULER_JOB_LOG ORDER BY LOG_ID"),
              QStringList({"J_MONTH|LOAD|SUCCEEDED", "J_MONTH|CHECK_IT|FAILED", "J_MONTH|REPAIR|SUCCEEDED",
                           "J_MONTH|<null>|SUCCEEDED"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_CHAINS"), QStringList({"0"}));
    // RUN_CHAIN starts at the steps it names, on a job of its own that goes when the chain ends.
    exec("DELETE FROM RUNS");
    exec("COMMIT");
    exec(block("DBMS_SCHEDULER.RUN_CHAIN(chain_name => 'MONTH_END', start_steps => 'REPAIR', job_name => "
               "'J_ONCE')"));
    awaitChainJob("J_ONCE");
    EXPECT_EQ(rows("SELECT N FROM RUNS"), QStringList({"3"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_JOBS WHERE JOB_NAME = 'J_ONCE'"), QStringList({"0"}));
}

// A step passes no values of its own: its program's defaults are the arguments, and a program
// argument without one fails the step.
TEST_F(SampleSchedulerRuns, AChainStepRunsItsProgramWithTheArgumentDefaults)
{
    exec(block("DBMS_SCHEDULER.CREATE_PROGRAM('P_DEFAULTS', 'STORED_PROCEDURE', 'recalc', 2)"));
    exec(block("DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'P_DEFAULTS', argument_position => 1, "
               "argument_name => 'P_ID', argument_type => 'NUMBER', default_value => '5')"));
    exec(block("DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'P_DEFAULTS', argument_position => 2, "
               "argument_name => 'P_NOTE', argument_type => 'VARCHAR2', default_value => 'from the step')"));
    exec(block("DBMS_SCHEDULER.ENABLE('P_DEFAULTS')"));
    exec(block("DBMS_SCHEDULER.CREATE_CHAIN('DEFAULTS')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('DEFAULTS', 'WITH_DEFAULTS', 'P_DEFAULTS')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('DEFAULTS', 'WITHOUT', 'P_RECALC')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('DEFAULTS', 'TRUE', 'START WITH_DEFAULTS')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('DEFAULTS', 'WITH_DEFAULTS COMPLETED', 'START WITHOUT')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('DEFAULTS', 'WITHOUT COMPLETED', 'END')"));
    exec(block("DBMS_SCHEDULER.ENABLE('DEFAULTS')"));
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_DEFAULTS', 'CHAIN', 'DEFAULTS')"));
    exec(block("DBMS_SCHEDULER.RUN_JOB('J_DEFAULTS', FALSE)"));
    // The run goes on on a job slave after RUN_JOB returns.
    while (rows("SELECT STATE FROM USER_SCHEDULER_JOBS WHERE JOB_NAME = 'J_DEFAULTS'") ==
           QStringList({"RUNNING"}))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUNS"), QStringList({"5|from the step"}));
    EXPECT_EQ(rows("SELECT L.JOB_SUBNAME, L.STATUS, D.ERROR# FROM USER_SCHEDULER_JOB_LOG L LEFT JOIN "
                   "USER_SCHEDULER_JOB_RUN_DETAILS D ON D.LOG_ID = L.LOG_ID WHERE L.JOB_SUBNAME IS NOT NULL "
                   "ORDER BY L.LOG_ID"),
              QStringList({"WITH_DEFAULTS|SUCCEEDED|0", "WITHOUT|FAILED|27457"}));
}

// Steps to start with replace the rules that start the chain: its TRUE rule never fires.
TEST_F(SampleSchedulerRuns, RunChainStartStepsReplaceTheStartRules)
{
    for (const char* program : {"P_A", "P_B", "P_C"})
        exec(block(
            QStringLiteral("DBMS_SCHEDULER.CREATE_PROGRAM('%1', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES "
                           "(0, ''%1'');', enabled => TRUE)")
                .arg(QLatin1String(program))
                .toUtf8()
                .constData()));
    exec(block("DBMS_SCHEDULER.CREATE_CHAIN('FROM_B')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('FROM_B', 'A', 'P_A')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('FROM_B', 'B', 'P_B')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('FROM_B', 'C', 'P_C')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('FROM_B', 'TRUE', 'START A')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('FROM_B', 'NOT B COMPLETED', 'START A')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('FROM_B', 'B SUCCEEDED', 'START C')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('FROM_B', 'C COMPLETED', 'END')"));
    exec(block("DBMS_SCHEDULER.ENABLE('FROM_B')"));
    // A step the chain does not have is refused before anything runs; no job is left.
    for (const char* steps : {"'NOPE'", "'B, NOPE'", "'\"b\"'"}) {
        const QString failure =
            error(QStringLiteral("BEGIN DBMS_SCHEDULER.RUN_CHAIN('FROM_B', %1, 'J_BAD_START'); END;")
                      .arg(QLatin1String(steps)));
        EXPECT_TRUE(failure.startsWith(QLatin1String("ORA-27432: step \"")))
            << steps << failure.toStdString();
        EXPECT_TRUE(failure.contains(QLatin1String("does not exist for chain \"SCOTT\".\"FROM_B\"")))
            << failure.toStdString();
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM RUNS"), QStringList({"0"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_JOBS"), QStringList({"0"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_JOB_LOG"), QStringList({"0"}));
    exec(block("DBMS_SCHEDULER.RUN_CHAIN('FROM_B', 'B', 'J_FROM_B')"));
    awaitChainJob("J_FROM_B");
    EXPECT_EQ(rows("SELECT NOTE FROM RUNS ORDER BY NOTE"), QStringList({"P_B", "P_C"}));
    EXPECT_EQ(rows("SELECT JOB_SUBNAME, STATUS FROM USER_SCHEDULER_JOB_LOG WHERE JOB_NAME = 'J_FROM_B' AND "
                   "JOB_SUBNAME IS NOT NULL ORDER BY LOG_ID"),
              QStringList({"B|SUCCEEDED", "C|SUCCEEDED"}));
    // Without steps to start, the rules start it.
    exec("DELETE FROM RUNS");
    exec("COMMIT");
    exec(block("DBMS_SCHEDULER.RUN_CHAIN(chain_name => 'FROM_B', start_steps => NULL, job_name => 'J_ALL')"));
    awaitChainJob("J_ALL");
    EXPECT_EQ(rows("SELECT NOTE FROM RUNS ORDER BY NOTE"), QStringList({"P_A"}));
}

// The run-chain dialog's mid-chain start: the steps' states as sys.scheduler$_step_type_list.
TEST_F(SampleSchedulerRuns, RunChainGoesOnFromTheStepStatesItIsGiven)
{
    for (const char* program : {"P_A", "P_B", "P_C"})
        exec(block(
            QStringLiteral("DBMS_SCHEDULER.CREATE_PROGRAM('%1', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES "
                           "(0, ''%1'');', enabled => TRUE)")
                .arg(QLatin1String(program))
                .toUtf8()
                .constData()));
    exec(block("DBMS_SCHEDULER.CREATE_CHAIN('MID')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('MID', 'A', 'P_A')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('MID', 'B', 'P_B')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('MID', 'C', 'P_C')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MID', 'TRUE', 'START A')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MID', 'A SUCCEEDED', 'START B')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MID', 'A ERROR_CODE = 20001', 'START C')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('MID', 'B COMPLETED OR C COMPLETED', 'END')"));
    exec(block("DBMS_SCHEDULER.ENABLE('MID')"));
    const auto run = [this](const char* states) {
        exec("DELETE FROM RUNS");
        exec("COMMIT");
        const QString sql =
            QStringLiteral(
                "DECLARE wStepList sys.scheduler$_step_type_list; BEGIN wStepList := "
                "sys.scheduler$_step_type_list(%1);\nDBMS_SCHEDULER.RUN_CHAIN(\n CHAIN_NAME      => "
                "'\"SCOTT\".\"MID\"'\n,STEP_STATE_LIST => wStepList\n,JOB_NAME        => 'J_MID'\n); END;")
                .arg(QString::fromLatin1(states));
        const QString failure = error(sql);
        awaitChainJob("J_MID");
        return failure.isEmpty() ? rows("SELECT NOTE FROM RUNS ORDER BY NOTE").join(QLatin1Char(','))
                                 : failure.section(QLatin1Char('\n'), 0, 0);
    };
    EXPECT_EQ(run("sys.scheduler$_step_type('A', 'FAILED 20001')"), QStringLiteral("P_C"));
    EXPECT_EQ(run("sys.scheduler$_step_type('A', 'SUCCEEDED')"), QStringLiteral("P_B"));
    EXPECT_EQ(run("sys.scheduler$_step_type('A', 'SUCCEEDED'), sys.scheduler$_step_type('B', 'SUCCEEDED'), "
                  "sys.scheduler$_step_type('C', 'START')"),
              QStringLiteral("P_C"));
    EXPECT_TRUE(run("sys.scheduler$_step_type('A', 'MAYBE')").startsWith(QLatin1String("ORA-27465")));
    EXPECT_EQ(run("sys.scheduler$_step_type('Z', 'SUCCEEDED')"),
              QStringLiteral("ORA-27432: step \"Z\" does not exist for chain \"SCOTT\".\"MID\""));
    // Without steps to start, the chain starts as its rules say.
    exec("DELETE FROM RUNS");
    exec(block("DBMS_SCHEDULER.RUN_CHAIN(CHAIN_NAME => 'MID', START_STEPS => NULL)"));
    awaitChainJob();
    EXPECT_EQ(rows("SELECT NOTE FROM RUNS ORDER BY NOTE"), QStringList({"P_A", "P_B"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_JOBS"), QStringList({"0"}));
}

// ALTER_RUNNING_CHAIN on a chain the scheduler runs: states taken in before the rules are
// evaluated again, pauses before and after a step, a skipped step.
TEST_F(SampleSchedulerRuns, AlterRunningChainChangesTheRunningChain)
{
    for (const char* program : {"P_A", "P_B", "P_C", "P_W"})
        exec(block(
            QStringLiteral("DBMS_SCHEDULER.CREATE_PROGRAM('%1', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES "
                           "(0, ''%1'');', enabled => TRUE)")
                .arg(QLatin1String(program))
                .toUtf8()
                .constData()));
    exec(block("DBMS_SCHEDULER.CREATE_CHAIN('ALT')"));
    for (const char* step : {"A", "B", "C", "W"})
        exec(block(QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('ALT', '%1', 'P_%1')")
                       .arg(QLatin1String(step))
                       .toUtf8()
                       .constData()));
    // No rule starts B: the rule that waits for it fires once B is said to have succeeded.
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('ALT', 'TRUE', 'START A, W')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('ALT', 'B SUCCEEDED', 'START C')"));
    exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('ALT', 'W COMPLETED AND C COMPLETED', 'END')"));
    exec(block("DBMS_SCHEDULER.ALTER_CHAIN('ALT', 'W', 'PAUSE_BEFORE', TRUE)"));
    exec(block("DBMS_SCHEDULER.ENABLE('ALT')"));
    exec(block("DBMS_SCHEDULER.CREATE_JOB(job_name => 'J_ALT', job_type => 'CHAIN', job_action => 'ALT', "
               "start_date => SYSTIMESTAMP, enabled => TRUE)"));
    // Whichever scheduler claims the run first runs the chain.
    std::thread runner([this] { sample::scheduler::RunDueJobs(*database); });
    const QString steps =
        QStringLiteral("SELECT STEP_NAME, STATE, ERROR_CODE, SKIP, PAUSE, PAUSE_BEFORE FROM "
                       "USER_SCHEDULER_RUNNING_CHAINS WHERE JOB_NAME = 'J_ALT' ORDER BY 1");
    const auto waitFor = [&](const QString& sql, const QStringList& wanted) {
        QStringList got;
        for (int i = 0; i < 600 && got != wanted; ++i) {
            got = rows(sql);
            if (got != wanted)
                QThread::msleep(50);
        }
        return got;
    };
    const auto alter = [&](const char* step, const char* attribute, const char* value) {
        return error(QStringLiteral("BEGIN DBMS_SCHEDULER.ALTER_RUNNING_CHAIN('J_ALT', '%1', '%2', %3); END;")
                         .arg(QLatin1String(step), QLatin1String(attribute), QLatin1String(value)))
            .section(QLatin1Char(':'), 0, 0);
    };
    // W waits paused before it runs; the chain waits with it. Every step is listed.
    const QStringList pausedW = {"A|SUCCEEDED|0|FALSE|FALSE|FALSE", "B|NOT_STARTED|0|FALSE|FALSE|FALSE",
                                 "C|NOT_STARTED|0|FALSE|FALSE|FALSE", "W|PAUSED|0|FALSE|FALSE|TRUE"};
    EXPECT_EQ(waitFor(steps, pausedW), pausedW);
    // Dates as the steps have them: A started and ended, the others not.
    EXPECT_EQ(rows("SELECT STEP_NAME, NVL2(START_DATE, 'start', '-'), NVL2(END_DATE, 'end', '-') FROM "
                   "USER_SCHEDULER_RUNNING_CHAINS WHERE JOB_NAME = 'J_ALT' ORDER BY 1"),
              QStringList({"A|start|end", "B|-|-", "C|-|-", "W|-|-"}));
    EXPECT_EQ(alter("B", "STATE", "'MAYBE'"), QStringLiteral("ORA-27465"));
    EXPECT_EQ(alter("NOPE", "STATE", "'SUCCEEDED'"), QStringLiteral("ORA-27476"));
    EXPECT_EQ(alter("B", "COLOR", "TRUE"), QStringLiteral("ORA-27469"));
    EXPECT_EQ(alter("A", "STATE", "'FAILED 20010'"), QString());
    EXPECT_EQ(alter("C", "PAUSE", "TRUE"), QString());
    EXPECT_EQ(alter("W", "SKIP", "TRUE"), QString());
    EXPECT_EQ(rows("SELECT SKIP FROM USER_SCHEDULER_CHAIN_STEPS WHERE STEP_NAME = 'W'"),
              QStringList({"FALSE"}));
    // B succeeded: C runs, and stays paused after it has run.
    EXPECT_EQ(alter("B", "STATE", "'SUCCEEDED'"), QString());
    EXPECT_EQ(waitFor(steps, {"A|FAILED|20010|FALSE|FALSE|FALSE", "B|SUCCEEDED|0|FALSE|FALSE|FALSE",
                              "C|PAUSED|0|FALSE|TRUE|FALSE", "W|PAUSED|0|TRUE|FALSE|TRUE"}),
              QStringList({"A|FAILED|20010|FALSE|FALSE|FALSE", "B|SUCCEEDED|0|FALSE|FALSE|FALSE",
                           "C|PAUSED|0|FALSE|TRUE|FALSE", "W|PAUSED|0|TRUE|FALSE|TRUE"}));
    EXPECT_EQ(rows("SELECT NOTE FROM RUNS ORDER BY NOTE"), QStringList({"P_A", "P_C"}));
    EXPECT_EQ(alter("C", "PAUSE", "FALSE"), QString());
    EXPECT_EQ(waitFor("SELECT STATE FROM USER_SCHEDULER_RUNNING_CHAINS WHERE STEP_NAME = 'C'", {"SUCCEEDED"}),
              QStringList({"SUCCEEDED"}));
    // W let go: skipped, it counts as succeeded without running, and the chain ends.
    EXPECT_EQ(alter("W", "PAUSE_BEFORE", "FALSE"), QString());
    const QString ended = QStringLiteral(
        "SELECT STATUS FROM USER_SCHEDULER_JOB_LOG WHERE JOB_NAME = 'J_ALT' AND JOB_SUBNAME IS NULL");
    EXPECT_EQ(waitFor(ended, {"SUCCEEDED"}), QStringList({"SUCCEEDED"}));
    if (rows(ended).isEmpty())
        exec(block("DBMS_SCHEDULER.STOP_JOB('J_ALT')"));
    runner.join();
    EXPECT_EQ(rows("SELECT NOTE FROM RUNS ORDER BY NOTE"), QStringList({"P_A", "P_C"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_CHAINS"), QStringList({"0"}));
    // The one-time job has dropped itself with its chain's end.
    EXPECT_EQ(alter("B", "STATE", "'SUCCEEDED'"), QStringLiteral("ORA-27475"));
}

// A step with RESTART_ON_FAILURE that fails is run again on the database clock, up to six times,
// after 1, 10, 100 ... seconds; each try is in the log, and the rules wait for its last one.
TEST_F(SampleSchedulerRuns, AStepRestartedOnFailureIsRetriedAtGrowingIntervals)
{
    struct RetryCase
    {
        const char* name;
        const char* job;
        int failures;         // tries that fail before one succeeds
        QStringList stepLog;  // FLAKY's tries: time, status and error
        const char* nextNote; // what the step after it writes: which rule started that step
    };
    const std::vector<RetryCase> cases = {
        {"two failures, then success",
         "J_RETRY_OK",
         2,
         {"10:30:15|FAILED|20002", "10:30:16|FAILED|20002", "10:30:26|SUCCEEDED|0"},
         "after success"},
        {"fails every try",
         "J_RETRY_FAIL",
         99,
         {"10:30:15|FAILED|20002", "10:30:16|FAILED|20002", "10:30:26|FAILED|20002", "10:32:06|FAILED|20002",
          "10:48:46|FAILED|20002", "13:35:26|FAILED|20002", "17:22:06|FAILED|20002"},
         "after failure"},
    };
    const QDateTime start = wall("2026-12-14 10:30:15");
    const auto waitFor = [&](const QString& sql, const QStringList& wanted) {
        QStringList got;
        for (int i = 0; i < 600 && got != wanted; ++i) {
            got = rows(sql);
            if (got != wanted)
                QThread::msleep(50);
        }
        return got;
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        database->setClock(start);
        exec("DELETE FROM RUNS");
        exec("COMMIT");
        if (rows("SELECT COUNT(*) FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'TRIES'") == QStringList({"1"}))
            exec("DROP SEQUENCE TRIES");
        exec("CREATE SEQUENCE TRIES");
        exec(block(
            QStringLiteral("DBMS_SCHEDULER.CREATE_PROGRAM('P_FLAKY', 'PLSQL_BLOCK', 'DECLARE n NUMBER; "
                           "BEGIN SELECT TRIES.NEXTVAL INTO n FROM DUAL; IF n <= %1 THEN "
                           "RAISE_APPLICATION_ERROR(-20002, ''not yet''); END IF; END;', enabled => TRUE)")
                .arg(c.failures)
                .toUtf8()
                .constData()));
        exec(
            block("DBMS_SCHEDULER.CREATE_PROGRAM('P_OK', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES (1, ''after "
                  "success'');', enabled => TRUE)"));
        exec(block("DBMS_SCHEDULER.CREATE_PROGRAM('P_FAILED', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES (2, "
                   "''after failure'');', enabled => TRUE)"));
        exec(block("DBMS_SCHEDULER.CREATE_CHAIN('RETRYING')"));
        exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('RETRYING', 'FLAKY', 'P_FLAKY')"));
        exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('RETRYING', 'ON_OK', 'P_OK')"));
        exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_STEP('RETRYING', 'ON_FAIL', 'P_FAILED')"));
        exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RETRYING', 'TRUE', 'START FLAKY')"));
        exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RETRYING', 'FLAKY SUCCEEDED', 'START ON_OK')"));
        exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RETRYING', 'FLAKY FAILED', 'START ON_FAIL')"));
        exec(block("DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RETRYING', 'ON_OK COMPLETED OR ON_FAIL COMPLETED', "
                   "'END')"));
        exec(block("DBMS_SCHEDULER.ALTER_CHAIN('RETRYING', 'FLAKY', 'RESTART_ON_FAILURE', TRUE)"));
        exec(block("DBMS_SCHEDULER.ENABLE('RETRYING')"));
        const QString job = QString::fromLatin1(c.job);
        exec(QStringLiteral(
                 "BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => '%1', job_type => 'CHAIN', job_action => "
                 "'RETRYING', start_date => SYSTIMESTAMP, enabled => TRUE); END;")
                 .arg(job));
        std::thread runner([this] { sample::scheduler::RunDueJobs(*database); });
        const QString tries =
            QStringLiteral("SELECT TO_CHAR(L.LOG_DATE, 'HH24:MI:SS'), L.STATUS, D.ERROR# FROM "
                           "USER_SCHEDULER_JOB_LOG L JOIN USER_SCHEDULER_JOB_RUN_DETAILS D ON D.LOG_ID = "
                           "L.LOG_ID WHERE L.JOB_NAME = '%1' AND L.JOB_SUBNAME = 'FLAKY' ORDER BY L.LOG_ID")
                .arg(job);
        const QString running =
            QStringLiteral("SELECT STEP_NAME, STATE, ERROR_CODE, COMPLETED FROM "
                           "USER_SCHEDULER_RUNNING_CHAINS WHERE JOB_NAME = '%1' ORDER BY 1")
                .arg(job);
        // Each failed try waits for its retry: not completed, the other steps not started.
        qint64 wait = 1;
        for (int retry = 0; retry < std::min(c.failures, 6); ++retry) {
            const QStringList waiting = {"FLAKY|RETRY SCHEDULED|20002|FALSE", "ON_FAIL|NOT_STARTED|0|FALSE",
                                         "ON_OK|NOT_STARTED|0|FALSE"};
            const QStringList done = c.stepLog.mid(0, retry + 1);
            const QStringList triesSeen = waitFor(tries, done);
            const QStringList runningSeen = waitFor(running, waiting);
            EXPECT_EQ(triesSeen, done);
            EXPECT_EQ(runningSeen, waiting);
            if (triesSeen != done || runningSeen != waiting)
                break;
            // The retry is due a given time after the failed try.
            database->setClock(
                wall(c.stepLog[retry].left(8).prepend("2026-12-14 ").toLatin1().constData()).addSecs(wait));
            wait *= 10;
        }
        const QString ended =
            QStringLiteral(
                "SELECT STATUS FROM USER_SCHEDULER_JOB_LOG WHERE JOB_NAME = '%1' AND JOB_SUBNAME IS NULL")
                .arg(job);
        EXPECT_EQ(waitFor(ended, {"SUCCEEDED"}), QStringList({"SUCCEEDED"}));
        // A chain still waiting for a retry on the fixed clock is stopped, so that its runner ends.
        if (rows(QStringLiteral("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = '%1'")
                     .arg(job)) != QStringList({"0"}))
            exec(QStringLiteral("BEGIN DBMS_SCHEDULER.STOP_JOB('%1'); END;").arg(job));
        runner.join();
        EXPECT_EQ(rows(tries), c.stepLog);
        EXPECT_EQ(rows("SELECT NOTE FROM RUNS"), QStringList({QString::fromLatin1(c.nextNote)}));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_CHAINS"), QStringList({"0"}));
        if (c.failures > 6) {
            // A chain RUN_CHAIN starts is not a scheduled run: the failing step is not retried there
            // (the fixed clock would hold it for ever), it fails at once and the chain goes on.
            exec("DELETE FROM RUNS");
            exec("COMMIT");
            exec(block("DBMS_SCHEDULER.RUN_CHAIN('RETRYING', 'FLAKY', 'J_RETRY_NOW')"));
            awaitChainJob("J_RETRY_NOW");
            EXPECT_EQ(rows("SELECT L.STATUS, D.ERROR# FROM USER_SCHEDULER_JOB_LOG L JOIN "
                           "USER_SCHEDULER_JOB_RUN_DETAILS D ON D.LOG_ID = L.LOG_ID WHERE L.JOB_NAME = "
                           "'J_RETRY_NOW' AND L.JOB_SUBNAME = 'FLAKY'"),
                      QStringList({"FAILED|20002"}));
            EXPECT_EQ(rows("SELECT NOTE FROM RUNS"), QStringList({"after failure"}));
        }
        exec(block("DBMS_SCHEDULER.DROP_CHAIN('RETRYING', TRUE)"));
        exec(block("DBMS_SCHEDULER.DROP_PROGRAM('P_FLAKY, P_OK, P_FAILED')"));
    }
}

// --- scheduled runs on the fixed clock -------------------------------------------------------------

TEST_F(SampleSchedulerRuns, AJobEveryTwoSecondsRunsAtEachDueTimeOnce)
{
    exec(block("DBMS_SCHEDULER.CREATE_JOB(job_name => 'J_TICK', job_type => 'PLSQL_BLOCK', job_action => "
               "'INSERT INTO RUNS VALUES (1, TO_CHAR(SYSDATE, ''HH24:MI:SS''));', start_date => "
               "SYSTIMESTAMP, repeat_interval => 'FREQ=SECONDLY;INTERVAL=2', enabled => TRUE)"));
    // The first run is due at the start; the scheduler thread, woken by the creation, may have
    // claimed it already.
    const QString first = rows("SELECT NEXT_RUN_DATE FROM USER_SCHEDULER_JOBS").value(0);
    EXPECT_TRUE(first == QLatin1String("2026-12-14 10:30:15") ||
                first == QLatin1String("2026-12-14 10:30:17"))
        << qPrintable(first);
    // The scheduler thread looks too: whichever looks first runs a due time, and only once.
    const QDateTime start = wall("2026-12-14 10:30:15");
    for (int second = 0; second <= 6; ++second) {
        database->setClock(start.addSecs(second));
        sample::scheduler::RunDueJobs(*database);
        EXPECT_EQ(sample::scheduler::RunDueJobs(*database), 0);
    }
    EXPECT_EQ(rows("SELECT NOTE FROM RUNS ORDER BY NOTE"),
              QStringList({"10:30:15", "10:30:17", "10:30:19", "10:30:21"}));
    EXPECT_EQ(rows("SELECT RUN_COUNT, NEXT_RUN_DATE, STATE FROM USER_SCHEDULER_JOBS"),
              QStringList({"4|2026-12-14 10:30:23|SCHEDULED"}));
    EXPECT_EQ(rows("SELECT COUNT(*), MIN(STATUS), MAX(STATUS) FROM USER_SCHEDULER_JOB_RUN_DETAILS"),
              QStringList({"4|SUCCEEDED|SUCCEEDED"}));
}

// A run whose action meets a C++ fault inside the database fails as any failing run, whichever
// thread runs it: the scheduler's own thread (this program takes the runs of the database it
// holds in memory), a background run and the caller's session. Its work is undone, it is logged
// FAILED with ORA-00600 and counted, and the next job runs.
TEST_F(SampleSchedulerRuns, ARunThatMeetsAFaultFailsWithItsErrorAndTheNextJobRuns)
{
    const QString fault = QString::fromLatin1(TestEnv::kFaultText);
    // The action holds the text; the call that stores it holds it in two parts.
    const QString action = QStringLiteral("'INSERT INTO RUNS VALUES (1, ''before''); INSERT INTO RUNS VALUES "
                                          "(2, ''%1' || '%2'');'")
                               .arg(fault.left(7), fault.mid(7));
    exec(QStringLiteral(
             "BEGIN DBMS_SCHEDULER.CREATE_JOB('J_BACK', 'PLSQL_BLOCK', %1); "
             "DBMS_SCHEDULER.CREATE_JOB('J_HERE', 'PLSQL_BLOCK', %1); "
             "DBMS_SCHEDULER.CREATE_JOB('J_DUE', 'PLSQL_BLOCK', %1, start_date => SYSTIMESTAMP, "
             "enabled => TRUE, auto_drop => FALSE); DBMS_SCHEDULER.CREATE_JOB('J_NEXT', 'PLSQL_BLOCK', "
             "'INSERT INTO RUNS VALUES (3, ''next'');', start_date => SYSTIMESTAMP, enabled => TRUE, "
             "auto_drop => FALSE); END;")
             .arg(action));
    const QDeadlineTimer deadline(std::chrono::seconds(120));
    while (rows("SELECT COUNT(*) FROM USER_SCHEDULER_JOB_RUN_DETAILS") != QStringList({"2"}) &&
           !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    exec(block("DBMS_SCHEDULER.RUN_JOB('J_BACK', use_current_session => FALSE)"));
    awaitRuns();
    EXPECT_EQ(error(block("DBMS_SCHEDULER.RUN_JOB('J_HERE')")).section(QLatin1Char('\n'), 0, 0),
              QLatin1String(TestEnv::kFaultError));
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUNS ORDER BY N"), QStringList({"3|next"}));
    EXPECT_EQ(
        rows("SELECT JOB_NAME, STATUS, ERROR# FROM USER_SCHEDULER_JOB_RUN_DETAILS ORDER BY LOG_ID"),
        QStringList({"J_DUE|FAILED|600", "J_NEXT|SUCCEEDED|0", "J_BACK|FAILED|600", "J_HERE|FAILED|600"}));
    EXPECT_EQ(rows("SELECT DISTINCT ADDITIONAL_INFO FROM USER_SCHEDULER_JOB_RUN_DETAILS WHERE ERROR# = 600"),
              QStringList({QLatin1String(TestEnv::kFaultError)}));
    // RUN_JOB in the caller's session leaves the counts as they were.
    EXPECT_EQ(rows("SELECT JOB_NAME, RUN_COUNT, FAILURE_COUNT FROM USER_SCHEDULER_JOBS ORDER BY 1"),
              QStringList({"J_BACK|1|1", "J_DUE|1|1", "J_HERE|0|0", "J_NEXT|1|0"}));
}

TEST_F(SampleSchedulerRuns, ScheduledFailuresAreLoggedAndDisabledJobsWait)
{
    exec(block(
        "DBMS_SCHEDULER.CREATE_JOB('J_BAD', 'PLSQL_BLOCK', 'RAISE_APPLICATION_ERROR(-20005, ''no tea'');', "
        "start_date => SYSTIMESTAMP, repeat_interval => 'FREQ=MINUTELY', enabled => TRUE)"));
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_OFF', 'PLSQL_BLOCK', 'NULL;', start_date => SYSTIMESTAMP, "
               "repeat_interval => 'FREQ=MINUTELY')"));
    sample::scheduler::RunDueJobs(*database);
    EXPECT_EQ(rows("SELECT JOB_NAME, STATUS, ERROR# FROM USER_SCHEDULER_JOB_RUN_DETAILS"),
              QStringList({"J_BAD|FAILED|20005"}));
    EXPECT_EQ(
        rows("SELECT JOB_NAME, RUN_COUNT, FAILURE_COUNT, NEXT_RUN_DATE FROM USER_SCHEDULER_JOBS ORDER BY 1"),
        QStringList({"J_BAD|1|1|2026-12-14 10:31:15", "J_OFF|0|0|<null>"}));
}

TEST_F(SampleSchedulerRuns, AOneTimeJobRunsAtItsStartAndCompletes)
{
    exec(block(
        "DBMS_SCHEDULER.CREATE_JOB('J_ONCE', 'STORED_PROCEDURE', 'RECALC', 2, start_date => "
        "TO_TIMESTAMP_TZ('2026-12-14 10:31:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'), auto_drop => FALSE)"));
    exec(block("DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE('J_ONCE', 1, '5')"));
    exec(block("DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE('J_ONCE', 2, 'once')"));
    exec(block("DBMS_SCHEDULER.ENABLE('J_ONCE')"));
    EXPECT_EQ(sample::scheduler::RunDueJobs(*database), 0);
    database->setClock(wall("2026-12-14 10:31:00"));
    sample::scheduler::RunDueJobs(*database);
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUNS"), QStringList({"5|once"}));
    EXPECT_EQ(rows("SELECT STATE, NEXT_RUN_DATE, RUN_COUNT FROM USER_SCHEDULER_JOBS"),
              QStringList({"COMPLETED|<null>|1"}));
    // With AUTO_DROP (the default) the job goes once it has completed; its log stays.
    exec(block(
        "DBMS_SCHEDULER.CREATE_JOB('J_GONE', 'PLSQL_BLOCK', 'NULL;', start_date => SYSTIMESTAMP + 1 / 1440, "
        "enabled => TRUE)"));
    database->setClock(wall("2026-12-14 10:32:00"));
    sample::scheduler::RunDueJobs(*database);
    EXPECT_EQ(rows("SELECT JOB_NAME FROM USER_SCHEDULER_JOBS"), QStringList({"J_ONCE"}));
    EXPECT_EQ(rows("SELECT STATUS FROM USER_SCHEDULER_JOB_LOG WHERE JOB_NAME = 'J_GONE'"),
              QStringList({"SUCCEEDED"}));
}

// A job starting now (SYSTIMESTAMP, with its fraction of a second) or with no start date runs
// at once, then by its interval.
TEST_F(SampleSchedulerRuns, AJobStartingNowRunsAtOnceThenByItsInterval)
{
    database->setClock(wall("2026-12-14 10:30:15").addMSecs(250));
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_NOW', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES (1, ''now'');', "
               "start_date => SYSTIMESTAMP, repeat_interval => 'FREQ=MINUTELY', enabled => TRUE)"));
    exec(block(
        "DBMS_SCHEDULER.CREATE_JOB('J_EMPTY', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES (2, ''empty'');', "
        "repeat_interval => 'FREQ=DAILY', enabled => TRUE)"));
    // Whoever looks first (the test or the scheduler thread) runs them.
    sample::scheduler::RunDueJobs(*database);
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUNS ORDER BY N"), QStringList({"1|now", "2|empty"}));
    EXPECT_EQ(rows("SELECT JOB_NAME, RUN_COUNT, NEXT_RUN_DATE FROM USER_SCHEDULER_JOBS WHERE JOB_NAME LIKE "
                   "'J%' ORDER BY 1"),
              QStringList({"J_EMPTY|1|2026-12-15 10:30:15", "J_NOW|1|2026-12-14 10:31:15"}));
}

// A chain step's run details hold when it started and how long it ran; the running-jobs view
// how long a run has gone on.
TEST_F(SampleSchedulerRuns, ChainStepsAndRunningJobsShowTheirTimes)
{
    oneStepChain("P_NAP", "DBMS_SESSION.SLEEP(0.4);", "NAPS", "J_NAPS");
    database->setClock(std::nullopt);
    exec(block("DBMS_SCHEDULER.RUN_JOB('J_NAPS')"));
    const QStringList step =
        rows("SELECT RUN_DURATION, TO_CHAR(REQ_START_DATE, 'YYYY-MM-DD HH24:MI:SS.FF3'), "
             "TO_CHAR(ACTUAL_START_DATE, 'YYYY-MM-DD HH24:MI:SS.FF3'), TO_CHAR(LOG_DATE, 'YYYY-MM-DD "
             "HH24:MI:SS.FF3') FROM USER_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_SUBNAME = 'STEP'");
    ASSERT_EQ(step.size(), 1);
    const QStringList fields = step.front().split(QLatin1Char('|'));
    ASSERT_EQ(fields.size(), 4);
    const auto at = [](const QString& text) {
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    };
    const qint64 ran = at(fields[2]).msecsTo(at(fields[3]));
    EXPECT_EQ(fields[1], fields[2]);
    EXPECT_GE(ran, 400) << step.front().toStdString();
    // The duration is the time from the start to the log's date.
    const QTime duration = QTime::fromString(fields[0].mid(4).left(12), QStringLiteral("HH:mm:ss.zzz"));
    ASSERT_TRUE(duration.isValid()) << fields[0].toStdString();
    EXPECT_EQ(duration.msecsSinceStartOfDay(), ran) << step.front().toStdString();

    // A run going on for thirty seconds by the database clock.
    setClock("2026-12-14 10:30:15");
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_LONG', 'PLSQL_BLOCK', 'DBMS_SESSION.SLEEP(60);')"));
    exec(block("DBMS_SCHEDULER.RUN_JOB('J_LONG', FALSE)"));
    while (rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS WHERE SESSION_ID IS NOT NULL") !=
           QStringList({"1"}))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    setClock("2026-12-14 10:30:45");
    EXPECT_EQ(rows("SELECT JOB_NAME, ELAPSED_TIME FROM USER_SCHEDULER_RUNNING_JOBS"),
              QStringList({"J_LONG|+000000000 00:00:30.000000"}));
    exec(block("DBMS_SCHEDULER.STOP_JOB('J_LONG')"));
    awaitRuns();
}

// A run started in the background keeps its database open when every connection closes (a
// logoff): a new logon meets the same database, the run ends on its own with its work done, and
// the database closes once its runs have ended.
TEST_F(SampleSchedulerRuns, ABackgroundRunKeepsItsDatabaseOpenUntilItEnds)
{
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_NAP', 'PLSQL_BLOCK', 'DBMS_SESSION.SLEEP(1); INSERT INTO RUNS "
               "VALUES (7, ''after the logoff''); COMMIT;')"));
    const std::weak_ptr<sample::SampleDatabase> open = database;
    const auto logoff = [&] {
        exec(block("DBMS_SCHEDULER.RUN_JOB('J_NAP', FALSE)"));
        main.reset();
        admin.reset();
        database.reset();
    };
    logoff();
    ASSERT_FALSE(open.expired());
    database = sample::SampleDatabase::open(identifier);
    EXPECT_EQ(database, open.lock());
    main = connect(QStringLiteral("SCOTT"));
    awaitRuns();
    EXPECT_EQ(rows("SELECT STATUS, ERROR# FROM USER_SCHEDULER_JOB_RUN_DETAILS"), QStringList{"SUCCEEDED|0"});
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUNS"), QStringList{"7|after the logoff"});

    logoff();
    EXPECT_FALSE(open.expired());
    while (!open.expired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A forced drop of a chain or program that a run uses stops the run first, as STOP_JOB does,
// and returns once it has ended.
TEST_F(SampleSchedulerRuns, AForcedDropOfAChainOrProgramStopsItsRunsFirst)
{
    oneStepChain("P_SPIN", "DBMS_SESSION.SLEEP(600);", "SPINS", "J_CHAIN");
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_PROGRAM', program_name => 'P_SPIN')"));
    const struct
    {
        const char* job;
        const char* drop;
    } cases[] = {{"J_CHAIN", "DBMS_SCHEDULER.DROP_CHAIN('SPINS', force => TRUE)"},
                 {"J_PROGRAM", "DBMS_SCHEDULER.DROP_PROGRAM('P_SPIN', force => TRUE)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drop);
        exec(QStringLiteral("BEGIN DBMS_SCHEDULER.RUN_JOB('%1', FALSE); END;").arg(QLatin1String(c.job)));
        while (rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS WHERE SESSION_ID IS NOT NULL") !=
               QStringList({"1"}))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(error(block(c.drop)), QString());
        EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS"), QStringList({"0"}));
        EXPECT_EQ(
            rows(QStringLiteral("SELECT STATUS FROM USER_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME = '%1' "
                                "AND JOB_SUBNAME IS NULL")
                     .arg(QLatin1String(c.job))),
            QStringList({"STOPPED"}));
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_PROGRAMS WHERE PROGRAM_NAME = 'P_SPIN'"),
              QStringList({"0"}));
}

// Two schedulers on one file (as two processes are): each due time is claimed once.
TEST_F(SampleSchedulerRuns, ARunIsClaimedOnceAcrossConnections)
{
    // Due tomorrow by the fixed clock, so that the scheduler thread leaves it alone.
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_TICK', 'PLSQL_BLOCK', 'NULL;', start_date => SYSTIMESTAMP + 1, "
               "repeat_interval => 'FREQ=SECONDLY;INTERVAL=2', enabled => TRUE)"));
    const QString due =
        rows("SELECT TO_CHAR(NEXT_RUN_DATE, 'YYYY-MM-DD HH24:MI:SS') FROM USER_SCHEDULER_JOBS").value(0);
    ASSERT_EQ(due, QStringLiteral("2026-12-15 10:30:15"));
    const QString id = rows("SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = 'J_TICK'").value(0);
    sqlite3* first = nullptr;
    sqlite3* second = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(database->uri().toUtf8().constData(), &first, SQLITE_OPEN_READWRITE, database->vfs()),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_open_v2(database->uri().toUtf8().constData(), &second, SQLITE_OPEN_READWRITE,
                              database->vfs()),
              SQLITE_OK);
    sqlite3_busy_timeout(first, 2000);
    sqlite3_busy_timeout(second, 2000);
    const QString text = QStringLiteral("2026-12-15 10:30:15.000000 +09:00");
    EXPECT_TRUE(sample::scheduler::ClaimRun(first, id.toLongLong(), text, 2000));
    EXPECT_FALSE(sample::scheduler::ClaimRun(second, id.toLongLong(), text, 2000));
    EXPECT_FALSE(sample::scheduler::ClaimRun(first, id.toLongLong(), text, 2000));
    sqlite3_close(first);
    sqlite3_close(second);
    EXPECT_EQ(rows("SELECT TO_CHAR(NEXT_RUN_DATE, 'YYYY-MM-DD HH24:MI:SS'), STATE FROM USER_SCHEDULER_JOBS"),
              QStringList({"2026-12-15 10:30:17|SCHEDULED"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS"), QStringList({"1"}));
}

// STOP_JOB on a run the scheduler has claimed but not yet begun marks the claim; the run must
// stop as soon as it begins, however long its action would spin.
TEST_F(SampleSchedulerRuns, AStopAskedBeforeTheRunBeginsStopsIt)
{
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_SPIN', 'PLSQL_BLOCK', 'DECLARE n NUMBER := 0; BEGIN LOOP n := n "
               "+ 1; END LOOP; END;', start_date => SYSTIMESTAMP + 1, repeat_interval => 'FREQ=DAILY', "
               "enabled => TRUE)"));
    const qint64 id =
        rows("SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = 'J_SPIN'").value(0).toLongLong();
    const QString due = QStringLiteral("2026-12-15 10:30:15.000000 +09:00");
    sqlite3* raw = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(database->uri().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, database->vfs()),
        SQLITE_OK);
    sqlite3_busy_timeout(raw, 2000);
    ASSERT_TRUE(sample::scheduler::ClaimRun(raw, id, due, 2000));
    // What STOP_JOB writes for a claimed run.
    const QByteArray mark =
        "UPDATE \"SYS$SCHEDRUN\" SET STOP_REQUESTED = 1 WHERE OBJ_ID = " + QByteArray::number(id);
    ASSERT_EQ(sqlite3_exec(raw, mark.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    sample::SampleSession& caller = *sample::SampleSessionOf(admin->session());
    std::atomic<bool> ended = false;
    std::thread runner([&] {
        sample::scheduler::RunJob(caller, id, false, due, {}, {});
        ended = true;
    });
    for (int waited = 0; !ended && waited < 60000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ended) << "the run went on after its stop";
    while (!ended) {
        sample::scheduler::InterruptJob(*database, id);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    runner.join();
    EXPECT_EQ(rows("SELECT STATUS FROM USER_SCHEDULER_JOB_LOG WHERE JOB_NAME = 'J_SPIN'"),
              QStringList({"STOPPED"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS"), QStringList({"0"}));
}

// A scheduled run whose write waits past the lock timeout for this program's own open
// transaction fails with that error; its end waits for the transaction too and is written
// with the run's own error, not as a run whose program died.
TEST_F(SampleSchedulerRuns, ARunBlockedByTheProgramsOwnTransactionKeepsItsError)
{
    exec(*admin, "CREATE TABLE ADMIN_RUNS (N NUMBER)");
    // It writes once a session holds a transaction (its TX lock shows).
    exec(*admin, block("DBMS_SCHEDULER.CREATE_JOB('J_BLOCKED', 'PLSQL_BLOCK', 'DECLARE n NUMBER := 0; BEGIN "
                       "WHILE n = 0 LOOP SELECT COUNT(*) INTO n FROM V$LOCK WHERE TYPE = ''TX''; IF n = 0 "
                       "THEN DBMS_SESSION.SLEEP(0.05); END IF; END LOOP; INSERT INTO ADMIN_RUNS VALUES (1); "
                       "END;', start_date => SYSTIMESTAMP, enabled => TRUE, auto_drop => FALSE)"));
    while (rows(*admin, "SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = 'J_BLOCKED' AND "
                        "SESSION_ID IS NOT NULL") != QStringList({"1"}))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    exec("INSERT INTO RUNS VALUES (9, 'held')");
    // Held past the run's own wait and a wait of its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * database->knobs().lockTimeoutMs));
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM USER_SCHEDULER_JOB_LOG WHERE JOB_NAME = 'J_BLOCKED'"),
              QStringList({"0"}));
    exec("ROLLBACK");
    const char* const logged = "SELECT STATUS, ERROR#, substr(ADDITIONAL_INFO, 1, 9) FROM "
                               "USER_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME = 'J_BLOCKED'";
    for (int waited = 0; rows(*admin, logged).isEmpty() && waited < 60000; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(rows(*admin, logged), QStringList({"FAILED|54|ORA-00054"}));
    EXPECT_EQ(rows(*admin, "SELECT RUN_COUNT, FAILURE_COUNT, STATE FROM USER_SCHEDULER_JOBS WHERE JOB_NAME = "
                           "'J_BLOCKED'"),
              QStringList({"1|1|COMPLETED"}));
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM ADMIN_RUNS"), QStringList({"0"}));
}

// A job without a start date: the claim counts its next run in the zone of the due time, not in
// the database's.
TEST_F(SampleSchedulerRuns, AClaimKeepsTheZoneOfTheDueTime)
{
    exec(QStringLiteral("ALTER SESSION SET TIME_ZONE = '-05:00'"));
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_WEST', 'PLSQL_BLOCK', 'NULL;', repeat_interval => "
               "'FREQ=HOURLY', enabled => TRUE)"));
    const QString id = rows("SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = 'J_WEST'").value(0);
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(database->uri().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, database->vfs()),
        SQLITE_OK);
    const auto nextRun = [&] {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT VALUE FROM \"SYS$SCHEDATTR\" WHERE OBJ_ID = ? AND SUB = '' AND ATTR = "
                           "'NEXT_RUN_DATE'",
                           -1, &q, nullptr);
        sqlite3_bind_int64(q, 1, id.toLongLong());
        const QString value =
            sqlite3_step(q) == SQLITE_ROW
                ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)))
                : QString();
        sqlite3_finalize(q);
        return value;
    };
    const QString due = nextRun();
    ASSERT_TRUE(due.endsWith(QStringLiteral(" -05:00"))) << qPrintable(due);
    EXPECT_TRUE(sample::scheduler::ClaimRun(db, id.toLongLong(), due, 2000));
    const QString next = nextRun();
    sqlite3_close(db);
    EXPECT_EQ(next.mid(27), QStringLiteral("-05:00"));
    EXPECT_EQ(sample::scheduler::WallTime(due).secsTo(sample::scheduler::WallTime(next)), 3600)
        << qPrintable(next);
}

// A run stamped in another zone than the session's is compared by the instant it names, as the
// run history's date filter compares it.
TEST_F(SampleSchedulerRuns, TimestampsWithTimeZonesCompareByInstant)
{
    auto utc = connect(QStringLiteral("SCOTT"));
    exec(*utc, QStringLiteral("ALTER SESSION SET TIME_ZONE = '+00:00'"));
    exec(*utc, block("DBMS_SCHEDULER.CREATE_JOB('J_UTC', 'PLSQL_BLOCK', 'NULL;', start_date => "
                     "TO_TIMESTAMP_TZ('2026-12-14 01:31:00', 'YYYY-MM-DD HH24:MI:SS'), enabled => TRUE, "
                     "auto_drop => FALSE)"));
    // A minute earlier, stamped in the session's zone.
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_HERE', 'PLSQL_BLOCK', 'NULL;', start_date => "
               "TO_TIMESTAMP_TZ('2026-12-14 10:30:00', 'YYYY-MM-DD HH24:MI:SS'), enabled => TRUE, "
               "auto_drop => FALSE)"));
    database->setClock(wall("2026-12-14 10:31:00"));
    sample::scheduler::RunDueJobs(*database);
    // In the order of their instants, whatever their texts say.
    ASSERT_EQ(rows("SELECT JOB_NAME, TO_CHAR(REQ_START_DATE, 'YYYY-MM-DD HH24:MI:SS TZR') FROM "
                   "USER_SCHEDULER_JOB_RUN_DETAILS ORDER BY REQ_START_DATE"),
              QStringList({"J_HERE|2026-12-14 10:30:00 +09:00", "J_UTC|2026-12-14 01:31:00 +00:00"}));
    EXPECT_EQ(rows("SELECT JOB_NAME, REQ_START_DATE R FROM USER_SCHEDULER_JOB_RUN_DETAILS ORDER BY R DESC")
                  .value(0)
                  .section(QLatin1Char('|'), 0, 0),
              QStringLiteral("J_UTC"));
    // The session is at +09:00: the run started at 10:31 here.
    const QString at =
        QStringLiteral("TO_TIMESTAMP_TZ('2026-12-14 10:31:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR')");
    const QString date = QStringLiteral("TO_DATE('2026-12-14 %1', 'YYYY-MM-DD HH24:MI')");
    struct Case
    {
        QString Condition;
        bool Kept;
    };
    const Case cases[] = {
        {QStringLiteral("REQ_START_DATE = %1").arg(at), true},
        {QStringLiteral("REQ_START_DATE >= %1").arg(at), true},
        {QStringLiteral("REQ_START_DATE < %1").arg(at), false},
        {QStringLiteral("%1 <= REQ_START_DATE").arg(at), true},
        {QStringLiteral("REQ_START_DATE IN (%1)").arg(at), true},
        {QStringLiteral("REQ_START_DATE BETWEEN %1 AND %2").arg(date.arg("10:00"), date.arg("11:00")), true},
        {QStringLiteral("REQ_START_DATE BETWEEN %1 AND %2").arg(date.arg("01:00"), date.arg("02:00")), false},
        {QStringLiteral("ACTUAL_START_DATE > %1").arg(date.arg("10:30")), true},
        {QStringLiteral("REQ_START_DATE > '2026-12-14 10:32:00'"), false},
        {QStringLiteral("CASE REQ_START_DATE WHEN %1 THEN 1 END = 1").arg(at), true},
        {QStringLiteral("DECODE(REQ_START_DATE, %1, 1, 0) = 1").arg(at), true},
        {QStringLiteral("REQ_START_DATE > NULL"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            rows(QStringLiteral(
                     "SELECT COUNT(*) FROM USER_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME = 'J_UTC' AND ") +
                 c.Condition),
            QStringList({c.Kept ? QStringLiteral("1") : QStringLiteral("0")}))
            << qPrintable(c.Condition);
}

// --- time zones and intervals as the windows send them ---------------------------------------------

TEST_F(SampleScheduler, TimestampsWithTimeZonesAndIntervals)
{
    expectCases({
        {"SELECT TO_CHAR(TO_TIMESTAMP_TZ('2026-12-14 10:31:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'), "
         "'YYYY-MM-DD HH24:MI:SS TZR') FROM DUAL",
         {"2026-12-14 10:31:00 +09:00"}},
        // Another zone is kept, not turned into the session's.
        {"SELECT TO_CHAR(TO_TIMESTAMP_TZ('2026-12-14 01:31:00 +00:00', 'YYYY-MM-DD HH24:MI:SS TZR'), "
         "'YYYY-MM-DD HH24:MI:SS') FROM DUAL",
         {"2026-12-14 01:31:00"}},
        {"SELECT TO_CHAR(FROM_TZ(TIMESTAMP '2026-12-14 02:00:00', '-01:00'), 'YYYY-MM-DD HH24:MI:SS TZR') "
         "FROM "
         "DUAL",
         {"2026-12-14 02:00:00 -01:00"}},
        {"SELECT TO_TIMESTAMP_TZ('2026-12-14 10:31', 'YYYY-MM-DD HH24:MI:SS TZR') FROM DUAL", {}, "ORA-01"},
        {"SELECT INTERVAL '1 02:03:04' DAY TO SECOND FROM DUAL", {"+01 02:03:04.000000"}},
        {"SELECT INTERVAL '90' MINUTE FROM DUAL", {"+00 01:30:00.000000"}},
    });
    // A session at UTC shows its zone too.
    exec(QStringLiteral("ALTER SESSION SET TIME_ZONE = '+00:00'"));
    EXPECT_EQ(
        rows("SELECT TO_CHAR(TO_TIMESTAMP_TZ('2026-12-14 01:31:00 +00:00', 'YYYY-MM-DD HH24:MI:SS TZR'), "
             "'YYYY-MM-DD HH24:MI:SS TZR') FROM DUAL"),
        QStringList({"2026-12-14 01:31:00 +00:00"}));
    exec(QStringLiteral("ALTER SESSION SET TIME_ZONE = '+09:00'"));
    // The schedule window's date text round trip.
    exec(block(
        "DBMS_SCHEDULER.CREATE_SCHEDULE(schedule_name => 'S', start_date => "
        "TO_TIMESTAMP_TZ('2026-12-20 06:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'), repeat_interval => "
        "'FREQ=WEEKLY;BYDAY=SUN')"));
    EXPECT_EQ(rows("SELECT TO_CHAR(START_DATE, 'YYYY-MM-DD HH24:MI:SS TZR') FROM USER_SCHEDULER_SCHEDULES"),
              QStringList({"2026-12-20 06:00:00 +09:00"}));
}

// INTERVAL literals in the calls, as the file watcher and chain editors write them.
TEST_F(SampleScheduler, IntervalLiteralsInCalls)
{
    exec(block("DBMS_SCHEDULER.CREATE_CREDENTIAL('C1', 'u', 'p')"));
    exec(
        block("DBMS_SCHEDULER.CREATE_FILE_WATCHER(file_watcher_name => 'FW', directory_path => '/in', "
              "file_name => '*.csv', credential_name => 'C1', steady_state_duration => INTERVAL '0 00:00:30' "
              "DAY TO SECOND)"));
    exec(
        block("DBMS_SCHEDULER.create_chain(chain_name => 'CH', evaluation_interval => INTERVAL '5' MINUTE)"));
    EXPECT_EQ(rows("SELECT STEADY_STATE_DURATION FROM USER_SCHEDULER_FILE_WATCHERS"),
              QStringList({"+00 00:00:30.000000"}));
    EXPECT_EQ(rows("SELECT EVALUATION_INTERVAL FROM USER_SCHEDULER_CHAINS"),
              QStringList({"+00 00:05:00.000000"}));
    exec(block(
        "DBMS_SCHEDULER.SET_ATTRIBUTE(NAME => 'CH', ATTRIBUTE => 'EVALUATION_INTERVAL', VALUE => INTERVAL "
        "'0 01:30:00' DAY TO SECOND)"));
    EXPECT_EQ(rows("SELECT EVALUATION_INTERVAL FROM USER_SCHEDULER_CHAINS"),
              QStringList({"+00 01:30:00.000000"}));
    EXPECT_EQ(error(block("DBMS_SCHEDULER.create_chain('CH2', evaluation_interval => INTERVAL '5' WEEK)"))
                  .section(QLatin1Char('\n'), 1, 1)
                  .left(9),
              QStringLiteral("PLS-00103"));
}

// Two processes holding one file: each looks for due jobs at the same fixed time, and each run
// is made once. The second process is this test program again, running the child test below.
namespace twoprocesses {

const char* const fileVariable = "QS_SCHEDULER_CHILD_FILE";
const char* const clockVariable = "QS_SCHEDULER_CHILD_CLOCK";

void runDueJobsOften(sample::SampleDatabase& database)
{
    for (int i = 0; i < 20; ++i)
        sample::scheduler::RunDueJobs(database);
}

std::shared_ptr<sample::SampleDatabase> openAt(const QString& file, const QDateTime& clock)
{
    auto database = sample::SampleDatabase::open(QStringLiteral("sample:") + file);
    sample::Knobs knobs = database->knobs();
    knobs.timeZone = QStringLiteral("+09:00");
    knobs.lockTimeoutMs = 10000;
    knobs.clock = clock;
    database->setKnobs(knobs);
    return database;
}

QStringList ownerRows(const QString& file, const QString& sql)
{
    TqzConnection owner;
    owner.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
    owner.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
    owner.setParam(QStringLiteral("Database"), QStringLiteral("sample:") + file);
    owner.open();
    TqzQuery query;
    query.setConnection(&owner);
    query.setSQL(sql);
    if (!sql.startsWith(QLatin1String("SELECT"))) {
        query.execSQL();
        return {};
    }
    query.open();
    const QStringList rows = dbtest::rowsOf(query);
    query.close();
    return rows;
}

} // namespace twoprocesses

TEST(SchedulerTwoProcesses, Child)
{
    const QString file = qEnvironmentVariable(twoprocesses::fileVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "run by ADueRunIsMadeOnceByTwoProcesses";
    QDateTime clock = QDateTime::fromString(qEnvironmentVariable(twoprocesses::clockVariable), Qt::ISODate);
    clock.setTimeSpec(Qt::UTC);
    auto database = twoprocesses::openAt(file, clock);
    // Ready: both processes start looking at the same moment.
    std::printf("ready\n");
    std::fflush(stdout);
    while (!QFileInfo::exists(file + QStringLiteral(".go")))
        QThread::msleep(1);
    twoprocesses::runDueJobsOften(*database);
}

TEST(SchedulerTwoProcesses, ADueRunIsMadeOnceByTwoProcesses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("shared.db"));
    const QDateTime start(QDate(2026, 12, 14), QTime(10, 30, 15), Qt::UTC);
    {
        // Several jobs due five seconds after they are made, so that two processes racing
        // without a claim would run some twice.
        auto database = twoprocesses::openAt(file, start);
        twoprocesses::ownerRows(
            file,
            QStringLiteral("BEGIN FOR i IN 1 .. 8 LOOP DBMS_SCHEDULER.CREATE_JOB('J_SHARED' || i, "
                           "'PLSQL_BLOCK', 'NULL;', start_date => SYSDATE + 5 / 86400, repeat_interval => "
                           "'FREQ=SECONDLY;INTERVAL=2', enabled => TRUE); END LOOP; END;"));
    }
    // Ten seconds on, the missed times of each job make one run.
    const QDateTime later = start.addSecs(10);
    auto database = twoprocesses::openAt(file, later);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(twoprocesses::fileVariable), file);
    environment.insert(QString::fromLatin1(twoprocesses::clockVariable), later.toString(Qt::ISODate));
    child.setProcessEnvironment(environment);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=SchedulerTwoProcesses.Child")});
    ASSERT_TRUE(child.waitForStarted());
    // Its test framework speaks first; then it says it is ready.
    bool ready = false;
    while (!ready && (child.canReadLine() || child.waitForReadyRead(30000)))
        while (!ready && child.canReadLine())
            ready = child.readLine().trimmed() == "ready";
    ASSERT_TRUE(ready);
    QFile go(file + QStringLiteral(".go"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    twoprocesses::runDueJobsOften(*database);
    ASSERT_TRUE(child.waitForFinished(300000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    EXPECT_EQ(
        twoprocesses::ownerRows(
            file, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT JOB_NAME), MIN(STATUS) "
                                 "FROM USER_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME LIKE 'J_SHARED%'")),
        QStringList({"8|8|SUCCEEDED"}));
    EXPECT_EQ(
        twoprocesses::ownerRows(
            file, QStringLiteral("SELECT DISTINCT RUN_COUNT, TO_CHAR(NEXT_RUN_DATE, "
                                 "'HH24:MI:SS') FROM USER_SCHEDULER_JOBS WHERE JOB_NAME LIKE 'J_SHARED%'")),
        QStringList({"1|10:30:26"}));
}

// --- the calendar ---------------------------------------------------------------------------------

TEST(SchedulerCalendar, NextOccurrences)
{
    struct Case
    {
        const char* calendar;
        const char* start;
        const char* after;
        bool inclusive;
        const char* next; // "" none, "!" not a calendar
    };
    const Case cases[] = {
        {"FREQ=DAILY;BYHOUR=2", "2026-12-14 10:30:15", "2026-12-14 10:30:15", true, "2026-12-15 02:30:15"},
        {"FREQ=DAILY;BYHOUR=2;BYMINUTE=0;BYSECOND=0", "2026-12-14 10:30:15", "2026-12-15 02:00:00", false,
         "2026-12-16 02:00:00"},
        {"FREQ=DAILY;INTERVAL=3", "2026-12-14 08:00:00", "2026-12-14 09:00:00", false, "2026-12-17 08:00:00"},
        {"FREQ=HOURLY;INTERVAL=6;BYMINUTE=15", "2026-12-14 01:00:00", "2026-12-14 02:00:00", false,
         "2026-12-14 07:15:00"},
        {"FREQ=MINUTELY;INTERVAL=15", "2026-12-14 10:00:00", "2026-12-14 10:16:00", false,
         "2026-12-14 10:30:00"},
        {"freq=secondly; interval=2", "2026-12-14 10:30:15", "2026-12-14 10:30:15", false,
         "2026-12-14 10:30:17"},
        {"FREQ=WEEKLY;BYDAY=MON,FRI;BYHOUR=9;BYMINUTE=0;BYSECOND=0", "2026-12-14 10:00:00",
         "2026-12-14 10:00:00", true, "2026-12-18 09:00:00"},
        {"FREQ=WEEKLY;INTERVAL=2", "2026-12-14 09:00:00", "2026-12-14 09:00:01", false,
         "2026-12-28 09:00:00"},
        {"FREQ=MONTHLY;BYMONTHDAY=-1;BYHOUR=23;BYMINUTE=0;BYSECOND=0", "2026-12-14 00:00:00",
         "2026-12-14 00:00:00", true, "2026-12-31 23:00:00"},
        {"FREQ=MONTHLY;BYMONTHDAY=31", "2027-01-31 06:00:00", "2027-01-31 06:00:00", false,
         "2027-03-31 06:00:00"},
        {"FREQ=YEARLY;BYMONTH=FEB;BYMONTHDAY=29", "2026-01-01 00:00:00", "2026-01-01 00:00:00", true,
         "2028-02-29 00:00:00"},
        {"FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30", "2026-01-01 00:00:00", "2026-01-01 00:00:00", true, ""},
        {"FREQ=DAILY;BYHOUR=24", "", "", true, "!"},
        {"INTERVAL=2", "", "", true, "!"},
        {"FREQ=DAILY;BYDAY=XYZ", "", "", true, "!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calendar);
        const auto calendar = sample::scheduler::ParseCalendar(QString::fromLatin1(c.calendar));
        if (QLatin1String(c.next) == QLatin1String("!")) {
            EXPECT_FALSE(calendar.has_value());
            continue;
        }
        ASSERT_TRUE(calendar.has_value());
        auto at = [](const char* text) {
            QDateTime t =
                QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            t.setTimeSpec(Qt::UTC);
            return t;
        };
        const auto next = sample::scheduler::NextOccurrence(*calendar, at(c.start), at(c.after), c.inclusive);
        EXPECT_EQ(next ? next->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(),
                  QString::fromLatin1(c.next));
    }
}

// --- PL/SQL repeat intervals ----------------------------------------------------------------------

// An interval written as an expression gives the next run when evaluated after each run.
TEST_F(SampleSchedulerRuns, APlsqlIntervalIsEvaluatedAfterEachRun)
{
    // First due a minute on, so that the scheduler thread waits for the clock as the test does.
    exec(block(
        "DBMS_SCHEDULER.CREATE_JOB(job_name => 'J_HOURLY', job_type => 'PLSQL_BLOCK', job_action => "
        "'INSERT INTO RUNS VALUES (1, TO_CHAR(SYSDATE, ''DD HH24:MI''));', start_date => SYSTIMESTAMP + "
        "1 / 1440, repeat_interval => 'SYSDATE + 1/24', enabled => TRUE)"));
    exec(block(
        "DBMS_SCHEDULER.CREATE_JOB(job_name => 'J_MIDNIGHT', job_type => 'PLSQL_BLOCK', job_action => "
        "'INSERT INTO RUNS VALUES (2, TO_CHAR(SYSDATE, ''DD HH24:MI''));', start_date => SYSTIMESTAMP + "
        "1 / 1440, repeat_interval => 'TRUNC(SYSDATE) + 1', enabled => TRUE)"));
    EXPECT_EQ(rows("SELECT JOB_NAME, SCHEDULE_TYPE, NEXT_RUN_DATE FROM USER_SCHEDULER_JOBS ORDER BY 1"),
              QStringList({"J_HOURLY|PLSQL|2026-12-14 10:31:15", "J_MIDNIGHT|PLSQL|2026-12-14 10:31:15"}));
    // Whoever looks first (the test or the scheduler thread) runs a due time, and only once.
    const auto step = [this](const char* clock) {
        database->setClock(wall(clock));
        sample::scheduler::RunDueJobs(*database);
        EXPECT_EQ(sample::scheduler::RunDueJobs(*database), 0) << clock;
    };
    step("2026-12-14 10:31:15");
    EXPECT_EQ(rows("SELECT JOB_NAME, STATE, RUN_COUNT, NEXT_RUN_DATE FROM USER_SCHEDULER_JOBS ORDER BY 1"),
              QStringList({"J_HOURLY|SCHEDULED|1|2026-12-14 11:31:15",
                           "J_MIDNIGHT|SCHEDULED|1|2026-12-15 00:00:00"}));
    step("2026-12-14 11:00:00");
    step("2026-12-14 11:31:15");
    // At midnight both are due: the hourly one once for the hours it missed.
    step("2026-12-15 00:00:00");
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUNS ORDER BY NOTE, N"),
              QStringList({"1|14 10:31", "2|14 10:31", "1|14 11:31", "1|15 00:00", "2|15 00:00"}));
    EXPECT_EQ(rows("SELECT JOB_NAME, RUN_COUNT, NEXT_RUN_DATE FROM USER_SCHEDULER_JOBS ORDER BY 1"),
              QStringList({"J_HOURLY|3|2026-12-15 01:00:00", "J_MIDNIGHT|2|2026-12-16 00:00:00"}));
}

TEST_F(SampleSchedulerRuns, APlsqlIntervalGivingNullEndsTheJobAndABadOneIsRefused)
{
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_LAST', 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES (7, ''last'');', "
               "start_date => SYSTIMESTAMP, repeat_interval => 'CAST(NULL AS DATE)', enabled => TRUE, "
               "auto_drop => FALSE)"));
    sample::scheduler::RunDueJobs(*database);
    EXPECT_EQ(rows("SELECT STATE, RUN_COUNT, NEXT_RUN_DATE FROM USER_SCHEDULER_JOBS"),
              QStringList({"COMPLETED|1|<null>"}));
    EXPECT_EQ(rows("SELECT N FROM RUNS"), QStringList({"7"}));
    const std::vector<SqlCase> cases = {
        {"BEGIN DBMS_SCHEDULER.CREATE_JOB('J_BAD', 'PLSQL_BLOCK', 'NULL;', repeat_interval => 'SYSDATE +'); "
         "END;",
         {},
         "ORA-27465: invalid value SYSDATE + for attribute REPEAT_INTERVAL"},
        {"BEGIN DBMS_SCHEDULER.CREATE_SCHEDULE('S_BAD', repeat_interval => '''tea'''); END;",
         {},
         "ORA-27465"},
        {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE('J_LAST', 'REPEAT_INTERVAL', 'NO_SUCH_COLUMN + 1'); END;",
         {},
         "ORA-27465"},
        {"SELECT COUNT(*) FROM USER_SCHEDULER_JOBS WHERE JOB_NAME = 'J_BAD'", {"0"}},
        {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE('J_LAST', 'REPEAT_INTERVAL', 'SYSDATE + 1'); END;", {}},
        {"SELECT REPEAT_INTERVAL, SCHEDULE_TYPE FROM USER_SCHEDULER_JOBS", {"SYSDATE + 1|PLSQL"}},
    };
    for (const SqlCase& c : cases) {
        SCOPED_TRACE(c.sql);
        if (c.rows.isEmpty() && !c.error)
            EXPECT_EQ(error(QString::fromUtf8(c.sql)), QString());
        else
            expectCases({c});
    }
}

// --- the ALL_ views for holders of CREATE ANY JOB ---------------------------------------------------

TEST_F(SampleScheduler, CreateAnyJobShowsEveryJobInTheAllViews)
{
    exec(block("DBMS_SCHEDULER.CREATE_PROGRAM('P_SCOTT', 'PLSQL_BLOCK', 'NULL;')"));
    exec(block("DBMS_SCHEDULER.CREATE_JOB('J_SCOTT', program_name => 'P_SCOTT')"));
    exec(*admin, "CREATE USER JOBBER IDENTIFIED BY jobber");
    exec(*admin, "GRANT CREATE SESSION TO JOBBER");
    exec(*admin, "CREATE ROLE JOB_ADMINS");
    exec(*admin, "GRANT JOB_ADMINS TO JOBBER");
    const QString jobs = QStringLiteral("SELECT OWNER, JOB_NAME FROM ALL_SCHEDULER_JOBS ORDER BY 1, 2");
    const QString programs =
        QStringLiteral("SELECT COUNT(*) FROM ALL_SCHEDULER_PROGRAMS WHERE PROGRAM_NAME = 'P_SCOTT'");
    {
        auto jobber = connect(QStringLiteral("JOBBER"));
        EXPECT_EQ(rows(*jobber, jobs), QStringList());
        EXPECT_EQ(rows(*jobber, programs), QStringList({"0"}));
    }
    // Granted directly, and through a role: the ALL_ views show every owner's objects.
    struct Grant
    {
        const char* grant;
        const char* revoke;
    };
    for (const Grant& g :
         {Grant{"GRANT CREATE ANY JOB TO JOBBER", "REVOKE CREATE ANY JOB FROM JOBBER"},
          Grant{"GRANT CREATE ANY JOB TO JOB_ADMINS", "REVOKE CREATE ANY JOB FROM JOB_ADMINS"}}) {
        SCOPED_TRACE(g.grant);
        exec(*admin, QString::fromLatin1(g.grant));
        auto jobber = connect(QStringLiteral("JOBBER"));
        EXPECT_EQ(rows(*jobber, jobs),
                  QStringList({"SCOTT|J_SCOTT", "TEASHOP|TEA_PURGE_CART_JOB", "TEASHOP|TEA_RECALC_JOB"}));
        EXPECT_EQ(rows(*jobber, programs), QStringList({"1"}));
        // USER_ views stay the user's own; DBA_ views still need the dictionary privilege.
        EXPECT_EQ(rows(*jobber, "SELECT COUNT(*) FROM USER_SCHEDULER_JOBS"), QStringList({"0"}));
        EXPECT_EQ(error(*jobber, "SELECT COUNT(*) FROM DBA_SCHEDULER_JOBS").left(9),
                  QStringLiteral("ORA-00942"));
        exec(*admin, QString::fromLatin1(g.revoke));
    }
    auto jobber = connect(QStringLiteral("JOBBER"));
    EXPECT_EQ(rows(*jobber, jobs), QStringList());
}

// --- the seed's scheduler objects -------------------------------------------------------------------

TEST_P(SchedulerVersions, TheSeedsSchedulerObjects)
{
    const QString version = QString::fromLatin1(GetParam());
    database->setVersion(version);
    auto owner = connect(QStringLiteral("TEASHOP"));
    expectCases(
        *owner,
        {
            {"SELECT JOB_NAME, JOB_TYPE, PROGRAM_NAME, SCHEDULE_NAME, SCHEDULE_TYPE, JOB_CLASS, ENABLED, "
             "STATE, RUN_COUNT, FAILURE_COUNT, NEXT_RUN_DATE FROM USER_SCHEDULER_JOBS ORDER BY 1",
             {"TEA_PURGE_CART_JOB|PLSQL_BLOCK|<null>|TEA_NIGHTLY_SCHED|NAMED|DEFAULT_JOB_CLASS|FALSE|"
              "DISABLED|12|1|<null>",
              "TEA_RECALC_JOB|<null>|TEA_RECALC_PROG|TEA_ORDER_DONE_SCHED|NAMED|TEA_BATCH_CLASS|TRUE|"
              "SCHEDULED|8|1|<null>"}},
            {"SELECT JOB_NAME, ARGUMENT_POSITION, VALUE FROM USER_SCHEDULER_JOB_ARGS",
             {"TEA_RECALC_JOB|1|1"}},
            {"SELECT PROGRAM_NAME, PROGRAM_TYPE, NUMBER_OF_ARGUMENTS, ENABLED FROM USER_SCHEDULER_PROGRAMS "
             "ORDER BY 1",
             {"TEA_CLOSE_SALES_PROG|PLSQL_BLOCK|0|TRUE", "TEA_RECALC_PROG|STORED_PROCEDURE|1|TRUE",
              "TEA_REFRESH_PROG|PLSQL_BLOCK|0|TRUE", "TEA_REPORT_PROG|PLSQL_BLOCK|0|TRUE"}},
            {"SELECT ARGUMENT_NAME, ARGUMENT_TYPE FROM USER_SCHEDULER_PROGRAM_ARGS",
             {"P_CUSTOMER_ID|NUMBER"}},
            {"SELECT SCHEDULE_NAME, SCHEDULE_TYPE, REPEAT_INTERVAL, EVENT_QUEUE_OWNER, EVENT_QUEUE_NAME, "
             "EVENT_QUEUE_AGENT FROM USER_SCHEDULER_SCHEDULES ORDER BY 1",
             {"TEA_NIGHTLY_SCHED|CALENDAR|FREQ=DAILY;BYHOUR=2|<null>|<null>|<null>",
              "TEA_ORDER_DONE_SCHED|EVENT|<null>|TEASHOP|TEA_ORDER_EVENT_Q|<null>"}},
            {"SELECT CHAIN_NAME, NUMBER_OF_STEPS, NUMBER_OF_RULES, ENABLED FROM USER_SCHEDULER_CHAINS",
             {"TEA_MONTH_END_CHAIN|3|4|TRUE"}},
            {"SELECT STATUS, COUNT(*) FROM USER_SCHEDULER_JOB_LOG GROUP BY STATUS ORDER BY 1",
             {"FAILED|2", "STOPPED|2", "SUCCEEDED|16"}},
            {"SELECT JOB_NAME, STATUS, ERROR#, RUN_DURATION FROM USER_SCHEDULER_JOB_RUN_DETAILS WHERE "
             "STATUS = 'FAILED' ORDER BY LOG_ID",
             {"TEA_PURGE_CART_JOB|FAILED|54|+00 00:00:10.000000",
              "TEA_RECALC_JOB|FAILED|1476|+00 00:00:01.000000"}},
        });
    expectCases(
        *admin,
        {
            {"SELECT JOB_CLASS_NAME, LOGGING_LEVEL, LOG_HISTORY FROM DBA_SCHEDULER_JOB_CLASSES WHERE "
             "JOB_CLASS_NAME LIKE 'TEA%'",
             {"TEA_BATCH_CLASS|FULL|60"}},
            {"SELECT COUNT(*), MIN(DURATION), MAX(DURATION), MIN(ENABLED) FROM DBA_SCHEDULER_WINDOWS",
             {"7|+00 04:00:00.000000|+00 20:00:00.000000|TRUE"}},
            {"SELECT WINDOW_NAME, NEXT_START_DATE FROM "
             "DBA_SCHEDULER_WINDOWS WHERE WINDOW_NAME IN ('WEDNESDAY_WINDOW', 'SUNDAY_WINDOW') ORDER BY 1",
             {"SUNDAY_WINDOW|2026-04-05 06:00:00", "WEDNESDAY_WINDOW|2026-04-01 22:00:00"}},
            {"SELECT WINDOW_GROUP_NAME, ENABLED, NUMBER_OF_WINDOWS FROM DBA_SCHEDULER_WINDOW_GROUPS",
             {"MAINTENANCE_WINDOW_GROUP|TRUE|7"}},
        });
    if (sample::VersionAtLeast(version, QStringLiteral("11.2")))
        expectCases(*owner, {
                                {"SELECT MEMBER_NAME FROM USER_SCHEDULER_GROUP_MEMBERS ORDER BY 1",
                                 {"\"TEASHOP\".\"TEA_OS_CRED\"@\"TEASHOP\".\"TEA_HQ_DEST\"", "LOCAL"}},
                                {"SELECT CREDENTIAL_NAME, USERNAME FROM USER_SCHEDULER_CREDENTIALS",
                                 {"TEA_OS_CRED|teabatch"}},
                                {"SELECT FILE_WATCHER_NAME, CREDENTIAL_NAME, MIN_FILE_SIZE, ENABLED FROM "
                                 "USER_SCHEDULER_FILE_WATCHERS",
                                 {"TEA_ORDER_FILE_FW|TEA_OS_CRED|1024|FALSE"}},
                                {"SELECT DESTINATION_NAME, AGENT FROM USER_SCHEDULER_DB_DESTS",
                                 {"TEA_HQ_DEST|TEA_HQ_AGENT"}},
                            });
    // The seed's jobs never run by the clock: one waits for queue messages, the other is
    // disabled.
    database->setClock(wall("2031-01-01 02:00:00"));
    EXPECT_EQ(sample::scheduler::RunDueJobs(*database), 0);
}

// --- windows ----------------------------------------------------------------------------------------

TEST_P(SchedulerVersions, WindowsAndWindowGroups)
{
    const QString version = QString::fromLatin1(GetParam());
    database->setVersion(version);
    const std::vector<VersionCase> cases = {
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_WINDOW(window_name => 'NIGHT_WINDOW', resource_plan => NULL, "
          "start_date => TO_TIMESTAMP_TZ('2026-12-14 00:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'), "
          "repeat_interval => 'FREQ=DAILY;BYHOUR=23', duration => INTERVAL '0 03:00:00' DAY TO SECOND, "
          "window_priority => 'HIGH', comments => 'nights'); END;",
          {}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_SCHEDULE('SYS.WEEKEND', repeat_interval => "
          "'FREQ=WEEKLY;BYDAY=SAT;BYHOUR=8'); DBMS_SCHEDULER.CREATE_WINDOW('WEEKEND_WINDOW', NULL, "
          "'SYS.WEEKEND', INTERVAL '8' HOUR); END;",
          {}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_WINDOW('NIGHT_WINDOW', NULL, repeat_interval => 'FREQ=DAILY', "
          "duration => INTERVAL '1' HOUR); END;",
          {},
          "ORA-27477"}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_WINDOW('W_BAD', NULL, repeat_interval => 'FREQ=DAILY', duration => "
          "INTERVAL '1' HOUR, window_priority => 'URGENT'); END;",
          {},
          "ORA-27465: invalid value URGENT for attribute WINDOW_PRIORITY"}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_WINDOW('W_BAD', NULL, repeat_interval => 'FREQ=DAILY'); END;",
          {},
          "ORA-06550"}},
        {"",
         {"BEGIN DBMS_SCHEDULER.CREATE_WINDOW('W_BAD', NULL, 'NO_SUCH_SCHEDULE', INTERVAL '1' HOUR); END;",
          {},
          "ORA-27476"}},
        {"",
         {"SELECT WINDOW_NAME, SCHEDULE_OWNER, SCHEDULE_NAME, SCHEDULE_TYPE, REPEAT_INTERVAL, DURATION, "
          "WINDOW_PRIORITY, NEXT_START_DATE, ENABLED, ACTIVE, COMMENTS FROM ALL_SCHEDULER_WINDOWS WHERE "
          "WINDOW_NAME IN ('NIGHT_WINDOW', 'WEEKEND_WINDOW') ORDER BY 1",
          {"NIGHT_WINDOW|<null>|<null>|CALENDAR|FREQ=DAILY;BYHOUR=23|+00 03:00:00.000000|HIGH|2026-12-14 "
           "23:00:00|TRUE|FALSE|nights",
           "WEEKEND_WINDOW|SYS|WEEKEND|NAMED|<null>|+00 08:00:00.000000|LOW|2026-12-19 08:30:15|TRUE|FALSE|"
           "<null>"}}},
        {"12.1.0.2",
         {"SELECT OWNER, WINDOW_NAME FROM ALL_SCHEDULER_WINDOWS WHERE OWNER = 'SYS' AND WINDOW_NAME LIKE "
          "'N%' "
          "ORDER BY WINDOW_NAME",
          {"SYS|NIGHT_WINDOW"}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE('NIGHT_WINDOW', 'REPEAT_INTERVAL', 'FREQ=DAILY;BYHOUR=21'); "
          "DBMS_SCHEDULER.SET_ATTRIBUTE('SYS.NIGHT_WINDOW', 'WINDOW_PRIORITY', 'low'); END;",
          {}}},
        {"",
         {"BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE('NIGHT_WINDOW', 'WINDOW_PRIORITY', 'MEDIUM'); END;",
          {},
          "ORA-27465"}},
        {"", {"BEGIN DBMS_SCHEDULER.DISABLE('NIGHT_WINDOW'); END;", {}}},
        {"",
         {"SELECT WINDOW_PRIORITY, ENABLED, NEXT_START_DATE FROM ALL_SCHEDULER_WINDOWS WHERE WINDOW_NAME = "
          "'NIGHT_WINDOW'",
          {"LOW|FALSE|<null>"}}},
        {"", {"BEGIN DBMS_SCHEDULER.ENABLE('NIGHT_WINDOW'); END;", {}}},
        {"",
         {"SELECT ENABLED, NEXT_START_DATE FROM ALL_SCHEDULER_WINDOWS WHERE WINDOW_NAME = 'NIGHT_WINDOW'",
          {"TRUE|2026-12-14 21:00:00"}}},
        // Window groups are SYS's whatever schema the call names, and hold windows only.
        {"11.2",
         {"BEGIN DBMS_SCHEDULER.CREATE_GROUP(group_name => 'ADMIN.NIGHTS', group_type => 'WINDOW', member => "
          "'NIGHT_WINDOW, SYS.WEEKEND_WINDOW', comments => 'quiet hours'); END;",
          {}}},
        {"11.2",
         {"BEGIN DBMS_SCHEDULER.CREATE_GROUP('NO_WINDOWS', 'WINDOW', 'NIGHT_WINDOW,NO_SUCH_WINDOW'); END;",
          {},
          "ORA-27476"}},
        {"11.2",
         {"SELECT OWNER, GROUP_NAME, GROUP_TYPE, NUMBER_OF_MEMBERS FROM DBA_SCHEDULER_GROUPS WHERE "
          "GROUP_NAME "
          "IN ('NIGHTS', 'NO_WINDOWS')",
          {"SYS|NIGHTS|WINDOW|2"}}},
        {"11.2",
         {"SELECT MEMBER_NAME FROM DBA_SCHEDULER_GROUP_MEMBERS WHERE GROUP_NAME = 'NIGHTS' ORDER BY 1",
          {"\"SYS\".\"NIGHT_WINDOW\"", "\"SYS\".\"WEEKEND_WINDOW\""}}},
        {"11.2",
         {"SELECT WINDOW_GROUP_NAME, NUMBER_OF_WINDOWS, COMMENTS FROM ALL_SCHEDULER_WINDOW_GROUPS WHERE "
          "WINDOW_GROUP_NAME = 'NIGHTS'",
          {"NIGHTS|2|quiet hours"}}},
        {"11.2", {"BEGIN DBMS_SCHEDULER.REMOVE_GROUP_MEMBER('SYS.NIGHTS', 'WEEKEND_WINDOW'); END;", {}}},
        {"11.2", {"BEGIN DBMS_SCHEDULER.DROP_GROUP('SYS.NIGHTS'); END;", {}}},
        {"", {"BEGIN DBMS_SCHEDULER.DROP_WINDOW('NIGHT_WINDOW, WEEKEND_WINDOW'); END;", {}}},
        {"",
         {"SELECT COUNT(*) FROM ALL_SCHEDULER_WINDOWS WHERE WINDOW_NAME IN ('NIGHT_WINDOW', "
          "'WEEKEND_WINDOW')",
          {"0"}}},
    };
    for (const VersionCase& c : cases) {
        if (!sample::VersionAtLeast(version, QString::fromLatin1(c.since)))
            continue;
        SCOPED_TRACE(version.toStdString() + ": " + c.sql.sql);
        if (c.sql.rows.isEmpty() && !c.sql.error)
            EXPECT_EQ(error(*admin, QString::fromUtf8(c.sql.sql)), QString());
        else
            expectCases(*admin, {c.sql});
    }
    // Windows need MANAGE SCHEDULER; every user reads them.
    EXPECT_EQ(error(block("DBMS_SCHEDULER.CREATE_WINDOW('W_SCOTT', NULL, repeat_interval => 'FREQ=DAILY', "
                          "duration => INTERVAL '1' HOUR)"))
                  .section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("ORA-27486: insufficient privileges"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ALL_SCHEDULER_WINDOWS"), QStringList({"7"}));
}

// --- names Oracle takes only quoted -----------------------------------------------------------------

// Every kind of scheduler object made, run, listed and dropped under each hostile name: the
// names reach the catalog, the member lists and the chain's steps as names.
TEST_F(SampleSchedulerRuns, HostileSchedulerObjectNames)
{
    const auto literal = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    const auto call = [this](TqzConnection& c, const QString& text) {
        return error(c, QStringLiteral("BEGIN %1; END;").arg(text));
    };
    for (const HostileName& h : kHostileNames) {
        if (h.name().contains(QLatin1Char('"')))
            continue; // Oracle names hold no double quote
        SCOPED_TRACE(h.Name);
        const auto quoted = [&](const char* prefix) {
            return QStringLiteral("\"%1%2\"").arg(QLatin1String(prefix), h.name());
        };
        const auto named = [&](const char* prefix) { return literal(quoted(prefix)); };
        const auto plain = [&](const char* prefix) { return literal(QLatin1String(prefix) + h.name()); };
        const QStringList make = {
            QStringLiteral("DBMS_SCHEDULER.CREATE_PROGRAM(%1, 'PLSQL_BLOCK', 'INSERT INTO RUNS VALUES (5, "
                           "''step'');', enabled => TRUE)")
                .arg(named("P ")),
            QStringLiteral("DBMS_SCHEDULER.CREATE_SCHEDULE(%1, repeat_interval => 'FREQ=DAILY')")
                .arg(named("S ")),
            QStringLiteral("DBMS_SCHEDULER.CREATE_CHAIN(%1)").arg(named("C ")),
            QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_STEP(%1, %2, %3)")
                .arg(named("C "), named("T "), named("P ")),
            QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_RULE(%1, 'TRUE', %2, %3)")
                .arg(named("C "), literal(QStringLiteral("START ") + quoted("T ")), named("R ")),
            QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_RULE(%1, %2, 'END')")
                .arg(named("C "), literal(quoted("T ") + QStringLiteral(" COMPLETED"))),
            QStringLiteral("DBMS_SCHEDULER.ENABLE(%1)").arg(named("C ")),
            QStringLiteral("DBMS_SCHEDULER.CREATE_CREDENTIAL(%1, 'u', 'p')").arg(named("K ")),
            QStringLiteral("DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(%1, 'AGENT1', 'tns')")
                .arg(named("D ")),
            QStringLiteral("DBMS_SCHEDULER.CREATE_GROUP(%1, 'DB_DEST', %2)")
                .arg(named("G "),
                     literal(quoted("K ") + QLatin1Char('@') + quoted("D ") + QStringLiteral(",LOCAL"))),
            QStringLiteral("DBMS_SCHEDULER.CREATE_JOB(%1, 'CHAIN', %2)").arg(named("J "), named("C ")),
            QStringLiteral("DBMS_SCHEDULER.RUN_JOB(%1, FALSE)").arg(named("J ")),
        };
        for (const QString& statement : make) {
            SCOPED_TRACE(statement.toStdString());
            EXPECT_EQ(call(*main, statement), QString());
        }
        awaitRuns();
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT CHAIN_NAME, STEP_NAME, PROGRAM_NAME FROM USER_SCHEDULER_CHAIN_STEPS")),
                  QStringList({QStringLiteral("C %1|T %1|P %1").arg(h.name())}));
        EXPECT_EQ(
            rows(QStringLiteral("SELECT JOB_SUBNAME, STATUS FROM USER_SCHEDULER_JOB_LOG WHERE JOB_NAME = %1 "
                                "ORDER BY LOG_ID")
                     .arg(plain("J "))),
            QStringList(
                {QStringLiteral("T %1|SUCCEEDED").arg(h.name()), QStringLiteral("<null>|SUCCEEDED")}));
        EXPECT_EQ(rows(QStringLiteral("SELECT N FROM RUNS")), QStringList({"5"}));
        EXPECT_EQ(rows(QStringLiteral("SELECT MEMBER_NAME FROM USER_SCHEDULER_GROUP_MEMBERS ORDER BY 1")),
                  QStringList({QStringLiteral("\"SCOTT\".\"K %1\"@\"SCOTT\".\"D %1\"").arg(h.name()),
                               QStringLiteral("LOCAL")}));
        // Windows and window groups (SYS's) by the administrator.
        EXPECT_EQ(call(*admin, QStringLiteral("DBMS_SCHEDULER.CREATE_WINDOW(%1, NULL, repeat_interval => "
                                              "'FREQ=DAILY', duration => INTERVAL '1' HOUR)")
                                   .arg(named("W "))),
                  QString());
        EXPECT_EQ(call(*admin, QStringLiteral("DBMS_SCHEDULER.CREATE_GROUP(%1, 'WINDOW', %2)")
                                   .arg(named("WG "), named("W "))),
                  QString());
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT MEMBER_NAME FROM DBA_SCHEDULER_GROUP_MEMBERS WHERE "
                                              "GROUP_NAME = %1")
                                   .arg(plain("WG "))),
                  QStringList({QStringLiteral("\"SYS\".\"W %1\"").arg(h.name())}));
        const QStringList drop = {
            QStringLiteral("DBMS_SCHEDULER.DROP_GROUP(%1)").arg(named("G ")),
            QStringLiteral("DBMS_SCHEDULER.DROP_JOB(%1)").arg(named("J ")),
            QStringLiteral("DBMS_SCHEDULER.DROP_CHAIN(%1, TRUE)").arg(named("C ")),
            QStringLiteral("DBMS_SCHEDULER.DROP_PROGRAM(%1)").arg(named("P ")),
            QStringLiteral("DBMS_SCHEDULER.DROP_SCHEDULE(%1)").arg(named("S ")),
            QStringLiteral("DBMS_SCHEDULER.DROP_DATABASE_DESTINATION(%1)").arg(named("D ")),
            QStringLiteral("DBMS_SCHEDULER.DROP_CREDENTIAL(%1)").arg(named("K ")),
        };
        for (const QString& statement : drop) {
            SCOPED_TRACE(statement.toStdString());
            EXPECT_EQ(call(*main, statement), QString());
        }
        EXPECT_EQ(call(*admin, QStringLiteral("DBMS_SCHEDULER.DROP_GROUP(%1)")
                                   .arg(literal(QStringLiteral("SYS.") + quoted("WG ")))),
                  QString());
        EXPECT_EQ(call(*admin, QStringLiteral("DBMS_SCHEDULER.DROP_WINDOW(%1)").arg(named("W "))), QString());
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT OBJECT_TYPE, OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_TYPE IN ('JOB', "
                      "'PROGRAM', 'SCHEDULE', 'CHAIN', 'CREDENTIAL', 'DESTINATION', 'SCHEDULER GROUP') AND "
                      "OBJECT_NAME <> 'P_RECALC'")),
                  QStringList());
        exec("DELETE FROM RUNS");
        exec("COMMIT");
    }
}

} // namespace
