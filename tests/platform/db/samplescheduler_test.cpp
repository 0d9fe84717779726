// The scheduler on the sample database: DBMS_SCHEDULER and DBMS_CREDENTIAL calls with their
// errors and views at the versions the scheduler windows serve, job runs and their log,
// scheduled runs on a fixed clock, chains.

#include "sampletestenv.h"

#include "platform/db/sample/scheduler/schedulercalendar.h"
#include "platform/db/sample/scheduler/schedulerthread.h"

#include <sqlite3.h>

using dbtest::SampleFixture;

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
        admin = connect(QStringLiteral("ADMIN"));
        exec(*admin, QStringLiteral("GRANT CREATE JOB TO SCOTT"));
    }
    void TearDown() override
    {
        admin.reset();
        SampleFixture::TearDown();
    }
    std::unique_ptr<TqzConnection> admin;
};

TEST_F(SampleScheduler, Smoke)
{
    EXPECT_EQ(error("BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => 'J1', job_type => 'PLSQL_BLOCK', "
                    "job_action => 'NULL;', start_date => SYSTIMESTAMP, repeat_interval => 'FREQ=DAILY;BYHOUR=2', "
                    "enabled => TRUE); END;"),
              QString());
    EXPECT_EQ(rows("SELECT JOB_NAME, JOB_TYPE, SCHEDULE_TYPE, START_DATE, NEXT_RUN_DATE, STATE, ENABLED FROM "
                   "USER_SCHEDULER_JOBS"),
              QStringList());
}

} // namespace
