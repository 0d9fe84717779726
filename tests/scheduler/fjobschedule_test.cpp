// The SCHEDULE editor on the sample database at 11.2 and 12.1.0.2, opened from the job
// information window: a repeat schedule created with the session's current time, read back
// with its dates unchanged, its dates and comment altered one by one, switched to a queue and
// to a file watcher, its checks and the delete.

#include "jobeditorfixture.h"

#include "scheduler/windows/fjobschedule.h"

#include "support/qstringprint.h"

#include <QGroupBox>

namespace {

class ScheduleEditorTest : public JobEditorTest
{
protected:
    QStringList Schedule(const QString& name)
    {
        return Rows(
            QStringLiteral("QSADMIN"),
            QStringLiteral("SELECT SCHEDULE_TYPE, NVL(REPEAT_INTERVAL, '-'), "
                           "NVL(TO_CHAR(END_DATE, 'YYYY-MM-DD HH24:MI:SS'), '-'), "
                           "NVL(EVENT_CONDITION, '-'), NVL(EVENT_QUEUE_OWNER, '-'), "
                           "NVL(EVENT_QUEUE_NAME, '-'), NVL(COMMENTS, '-') FROM ALL_SCHEDULER_SCHEDULES "
                           "WHERE OWNER = 'QSADMIN' AND SCHEDULE_NAME = '%1'")
                .arg(name));
    }
    static void ChooseType(TfrmJobSchedule* editor, const QString& item)
    {
        const int index = editor->cmbRunTimeType()->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        editor->cmbRunTimeType()->setFocus();
        editor->cmbRunTimeType()->setCurrentIndex(index);
    }
};

TEST_P(ScheduleEditorTest, ARepeatScheduleIsCreatedReadBackUnchangedAndAlteredWhereChanged)
{
    auto* editor = NewEditor<TfrmJobSchedule>(otJobSchedule);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("SCHEDULE - 新規"));
    QStringList items;
    for (int i = 0; i < editor->cmbRunTimeType()->count(); ++i)
        items << editor->cmbRunTimeType()->itemText(i);
    EXPECT_EQ(items, QStringList({"繰返し", "キュー", "ファイル・ウォッチャ"}));
    // The session's current time, in the fixed form, as the start; no end.
    EXPECT_TRUE(editor->txtStDate()->text().startsWith(QStringLiteral("TO_TIMESTAMP_TZ('")))
        << editor->txtStDate()->text().toStdString();
    EXPECT_TRUE(editor->txtStDate()->text().endsWith(QStringLiteral(",'YYYY-MM-DD HH24:MI:SS TZR')")))
        << editor->txtStDate()->text().toStdString();
    EXPECT_TRUE(editor->txtEdDate()->text().isEmpty());
    EXPECT_FALSE(editor->grpQue()->isVisible());

    Retype(editor->txtName(), "rt_sched");
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"繰り返し間隔を入力して下さい。"}));
    }
    Retype(editor->txtRepeat(), "FREQ=DAILY;BYHOUR=3");
    Retype(editor->txtComment(), "first");
    Apply(editor);
    EXPECT_EQ(Schedule("RT_SCHED"), QStringList({"CALENDAR|FREQ=DAILY;BYHOUR=3|-|-|-|-|first"}))
        << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("end_date"), Qt::CaseInsensitive)) << Log().toStdString();
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(editor->txtEdDate()->text().isEmpty());

    // The loaded start date is read back in the fixed form: typed back, nothing to apply.
    const QString start = editor->txtStDate()->text();
    EXPECT_TRUE(start.startsWith(QStringLiteral("TO_TIMESTAMP_TZ('"))) << start.toStdString();
    Retype(editor->txtStDate(), "x");
    Retype(editor->txtStDate(), start);
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"変更箇所が見つかりませんでした。"}));
    }

    // An end date, then emptied again.
    executionLog.clear();
    Retype(editor->txtEdDate(), "TO_TIMESTAMP_TZ('2030-01-02 03:04:05 +00:00','YYYY-MM-DD HH24:MI:SS TZR')");
    Apply(editor);
    EXPECT_EQ(Schedule("RT_SCHED"),
              QStringList({"CALENDAR|FREQ=DAILY;BYHOUR=3|2030-01-02 03:04:05|-|-|-|first"}))
        << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("REPEAT_INTERVAL"))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("COMMENTS"))) << Log().toStdString();
    executionLog.clear();
    Retype(editor->txtEdDate(), "");
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("SET_ATTRIBUTE_NULL"))) << Log().toStdString();
    EXPECT_EQ(Schedule("RT_SCHED"), QStringList({"CALENDAR|FREQ=DAILY;BYHOUR=3|-|-|-|-|first"}));

    // To a queue: the repeat interval empties, the event condition is set.
    ChooseType(editor, QStringLiteral("キュー"));
    EXPECT_TRUE(editor->grpQue()->isVisible());
    EXPECT_TRUE(editor->txtRepeat()->text().isEmpty());
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"キューのスキーマ名を入力して下さい。"}));
    }
    Retype(editor->cmbQueSchema()->lineEdit(), "TEASHOP");
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"キュー名を入力して下さい。"}));
    }
    Retype(editor->cmbQueObject()->lineEdit(), "TEA_ORDER_EVENT_Q");
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"条件を入力して下さい。"}));
    }
    Retype(editor->txtCond(), "tab.user_data.event_type = 'X'");
    executionLog.clear();
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("EVENT_SPEC"))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("FREQ=YEARLY"))) << Log().toStdString();
    const QString event = Schedule("RT_SCHED").value(0);
    EXPECT_EQ(event.section(QLatin1Char('|'), 0, 0), QStringLiteral("EVENT")) << Log().toStdString();
    EXPECT_EQ(event.section(QLatin1Char('|'), 3),
              QStringLiteral("tab.user_data.event_type = 'X'|TEASHOP|TEA_ORDER_EVENT_Q|first"));
    EXPECT_EQ(editor->cmbRunTimeType()->currentText(), QStringLiteral("キュー"));

    {
        ScriptedPrompter prompter(Yes({"FORCE オプション"}));
        ClickTool(editor, "actDelete");
        EXPECT_EQ(prompter.texts(),
                  QStringList({"スケジュールを削除しますか？", "スケジュールが削除されました。"}));
    }
    QApplication::processEvents();
    EXPECT_TRUE(Schedule("RT_SCHED").isEmpty());
}

TEST_P(ScheduleEditorTest, AQueueScheduleWithAnAgentIsCreatedAndReadBack)
{
    auto* editor = NewEditor<TfrmJobSchedule>(otJobSchedule);
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_event");
    ChooseType(editor, QStringLiteral("キュー"));
    EXPECT_TRUE(editor->txtRepeat()->isHidden());
    Retype(editor->cmbQueSchema()->lineEdit(), "TEASHOP");
    Retype(editor->cmbQueObject()->lineEdit(), "TEA_ORDER_EVENT_Q");
    Retype(editor->cmbAgent()->lineEdit(), "AGENT_A");
    Retype(editor->txtCond(), "1 = 1");
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("'TEASHOP.TEA_ORDER_EVENT_Q, AGENT_A'")) ||
                Log().contains(QStringLiteral("\"TEASHOP\".\"TEA_ORDER_EVENT_Q\", AGENT_A")))
        << Log().toStdString();
    EXPECT_EQ(Schedule("RT_EVENT").size(), 1) << Log().toStdString();
    EXPECT_EQ(editor->cmbAgent()->currentText(), QStringLiteral("AGENT_A"));
    EXPECT_EQ(editor->cmbQueObject()->currentText(), QStringLiteral("TEA_ORDER_EVENT_Q"));
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_SCHEDULE('RT_EVENT'); END;")});
}

INSTANTIATE_TEST_SUITE_P(SchedulerVersions, ScheduleEditorTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
