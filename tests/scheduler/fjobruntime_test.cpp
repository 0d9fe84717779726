// Jobs and schedules made in the editors with their default dates, on the sample database at 11.2
// and 12.1.0.2 with the database clock fixed: they run at their start and again at their next
// minute; an end date at or before the start is refused before anything runs.

#include "jobeditorfixture.h"

#include "platform/db/sample/scheduler/schedulerthread.h"
#include "scheduler/windows/fjob.h"
#include "scheduler/windows/fjobschedule.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include "support/qstringprint.h"

namespace {

class RunTimeDefaultsTest : public JobEditorTest
{
protected:
    QString NewIdentifier() override { return QStringLiteral("sample:") + folders.root() + "/jobs.db"; }
    void SetUp() override
    {
        JobEditorTest::SetUp();
        database->setClock(kStart);
        Execute(QStringLiteral("QSADMIN"), {QStringLiteral("CREATE TABLE RT_TICKS (N NUMBER)")});
    }

    static void Choose(QComboBox* box, const QString& item)
    {
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setFocus();
        box->setCurrentIndex(index);
    }
    // A repeating block job filled in a new JOB editor with every other default kept.
    TfrmJob* NewTickJob(const char* name)
    {
        auto* editor = NewEditor<TfrmJob>(otJob);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return nullptr;
        Retype(editor->txtName(), name);
        TqzMemo* memo = editor->fraPLSQL()->txtSQL();
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("BEGIN INSERT INTO RT_TICKS VALUES (1); END;"));
        Tick(editor->chkEnabled());
        return editor;
    }
    // Steps the clock to the time and lets the scheduler run what is due then.
    void RunAt(const QDateTime& time)
    {
        database->setClock(time);
        sample::scheduler::RunDueJobs(*database);
    }
    QStringList Runs(const QString& job)
    {
        return Rows(
            QStringLiteral("QSADMIN"),
            QStringLiteral("SELECT STATE, RUN_COUNT, NVL(TO_CHAR(END_DATE), '-'), (SELECT COUNT(*) FROM "
                           "RT_TICKS) FROM USER_SCHEDULER_JOBS WHERE JOB_NAME = '%1'")
                .arg(job));
    }

    // The database clock: wall time of the database's zone.
    static inline const QDateTime kStart = QDateTime(QDate(2026, 12, 14), QTime(10, 30, 15), Qt::UTC);
};

TEST_P(RunTimeDefaultsTest, ARepeatingJobMadeWithTheDefaultsRunsAtItsStartAndItsNextMinute)
{
    TfrmJob* editor = NewTickJob("rt_tick");
    ASSERT_NE(editor, nullptr);
    Choose(editor->cmbRunTimeType(), QStringLiteral("繰返し"));
    EXPECT_TRUE(editor->txtEdDate()->isVisible());
    EXPECT_TRUE(editor->txtEdDate()->text().isEmpty());
    Retype(editor->txtRepeat(), "FREQ=MINUTELY");
    Apply(editor);
    EXPECT_FALSE(Log().contains(QStringLiteral("end_date"))) << Log().toStdString();

    RunAt(kStart);
    EXPECT_EQ(Runs("RT_TICK"), QStringList({"SCHEDULED|1|-|1"})) << Log().toStdString();
    RunAt(kStart.addSecs(59));
    EXPECT_EQ(Runs("RT_TICK"), QStringList({"SCHEDULED|1|-|1"}));
    RunAt(kStart.addSecs(60));
    EXPECT_EQ(Runs("RT_TICK"), QStringList({"SCHEDULED|2|-|2"}));
}

TEST_P(RunTimeDefaultsTest, AJobOnAScheduleMadeWithTheDefaultsRunsAtItsStartAndItsNextMinute)
{
    auto* schedule = NewEditor<TfrmJobSchedule>(otJobSchedule);
    ASSERT_NE(schedule, nullptr);
    EXPECT_TRUE(schedule->txtEdDate()->text().isEmpty());
    Retype(schedule->txtName(), "rt_minute");
    Retype(schedule->txtRepeat(), "FREQ=MINUTELY");
    Apply(schedule);
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral("SELECT NVL(TO_CHAR(END_DATE), '-') FROM USER_SCHEDULER_SCHEDULES WHERE "
                                  "SCHEDULE_NAME = 'RT_MINUTE'")),
              QStringList({"-"}))
        << Log().toStdString();
    ClickTool(schedule, "actExit");
    QApplication::processEvents();

    TfrmJob* editor = NewTickJob("rt_scheduled");
    ASSERT_NE(editor, nullptr);
    Choose(editor->cmbRunTimeType(), QStringLiteral("スケジュール"));
    Retype(editor->cmbSchSchema()->lineEdit(), "QSADMIN");
    Retype(editor->cmbSchObject()->lineEdit(), "RT_MINUTE");
    Apply(editor);

    RunAt(kStart);
    EXPECT_EQ(Runs("RT_SCHEDULED"), QStringList({"SCHEDULED|1|-|1"})) << Log().toStdString();
    RunAt(kStart.addSecs(60));
    EXPECT_EQ(Runs("RT_SCHEDULED"), QStringList({"SCHEDULED|2|-|2"}));
}

TEST_P(RunTimeDefaultsTest, AnEndDateNotAfterTheStartIsRefusedBeforeAnythingRuns)
{
    TfrmJob* editor = NewTickJob("rt_ended");
    ASSERT_NE(editor, nullptr);
    Choose(editor->cmbRunTimeType(), QStringLiteral("繰返し"));
    Retype(editor->txtRepeat(), "FREQ=MINUTELY");
    const QString start = editor->txtStDate()->text();
    struct Case
    {
        QString End;
        bool Refused;
    };
    const Case cases[] = {
        {start, true},
        {QStringLiteral("(%1) - 1 / 1440").arg(start), true},
        {QStringLiteral("(%1) + 1 / 1440").arg(start), false},
    };
    for (const Case& c : cases) {
        Retype(editor->txtEdDate(), c.End);
        executionLog.clear();
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        if (c.Refused) {
            EXPECT_EQ(prompter.texts(), QStringList({"期限日には開始日より後の日時を入力して下さい。"}))
                << c.End.toStdString();
            EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
            EXPECT_TRUE(Runs("RT_ENDED").isEmpty());
        } else {
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('\n').toStdString();
            EXPECT_EQ(Runs("RT_ENDED").size(), 1) << Log().toStdString();
        }
    }

    // The schedule editor weighs its dates the same way.
    auto* schedule = NewEditor<TfrmJobSchedule>(otJobSchedule);
    ASSERT_NE(schedule, nullptr);
    Retype(schedule->txtName(), "rt_ended_schedule");
    Retype(schedule->txtRepeat(), "FREQ=MINUTELY");
    Retype(schedule->txtEdDate(), schedule->txtStDate()->text());
    {
        ScriptedPrompter prompter(Yes());
        Apply(schedule);
        EXPECT_EQ(prompter.texts(), QStringList({"期限日には開始日より後の日時を入力して下さい。"}));
    }
    EXPECT_TRUE(Rows(QStringLiteral("QSADMIN"), QStringLiteral("SELECT 1 FROM USER_SCHEDULER_SCHEDULES WHERE "
                                                               "SCHEDULE_NAME = 'RT_ENDED_SCHEDULE'"))
                    .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(SchedulerVersions, RunTimeDefaultsTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
