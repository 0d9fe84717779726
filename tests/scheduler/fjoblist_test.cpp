// The job information window on the sample database at 11.2 and 12.1.0.2, opened from the
// main window's menu: the tabs and columns of the version, the name filter, one window per
// connection, the drop of three jobs in one statement, the run of a job with its log row, and
// the credential commands that only 12.1.0.2 offers.

#include "jobwindowfixture.h"

#include "scheduler/windows/fjobcredentials.h"
#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QAction>
#include <QLabel>

namespace {

class JobListTest : public JobWindowFixture
{
protected:
    void CreateJob(const QString& name, const QString& action = QStringLiteral("BEGIN NULL; END;"))
    {
        Execute(QStringLiteral("QSADMIN"),
                {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => %1, job_type => 'PLSQL_BLOCK', "
                                "job_action => %2, enabled => FALSE, comments => 'made here'); END;")
                     .arg(QuoteLiteral(name), QuoteLiteral(action))});
    }
    QStringList Jobs()
    {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT JOB_NAME FROM USER_SCHEDULER_JOBS ORDER BY 1"));
    }
};

TEST_P(JobListTest, TheListsFollowTheVersionAndTheFilterKeepsMatchingNames)
{
    CreateJob(QStringLiteral("J_ALPHA"));
    CreateJob(QStringLiteral("J_BETA"));
    TfrmJobList* w = OpenJobList();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("ジョブ情報 - QSADMIN @ ")))
        << w->windowTitle().toStdString();
    // Every tab from 11.2, the job tab first.
    for (int i = 0; i < w->pagJobList()->count(); ++i)
        EXPECT_TRUE(w->pagJobList()->isTabVisible(i)) << i;
    EXPECT_EQ(w->ActiveType(), otJob);

    TqzListView* jobs = w->List(otJob);
    EXPECT_EQ(Headers(jobs), QStringList({"名前", "タイプ", "アクション", "引数の数", "プログラム名",
                                          "スケジュール名", "クラス名", "開始日", "繰り返し間隔", "期限日",
                                          "スタイル", "使用可能", "自動削除", "状態", "コメント"}));
    QTreeWidgetItem* alpha = Item(jobs, QStringLiteral("J_ALPHA"));
    ASSERT_NE(alpha, nullptr);
    // Each value under its own header; no program or schedule gives empty names.
    EXPECT_EQ(alpha->text(1), QStringLiteral("PLSQL_BLOCK"));
    EXPECT_EQ(alpha->text(3), QStringLiteral("0"));
    EXPECT_EQ(alpha->text(4), QString());
    EXPECT_EQ(alpha->text(5), QString());
    EXPECT_EQ(alpha->text(10), QStringLiteral("REGULAR"));
    EXPECT_EQ(alpha->text(11), QStringLiteral("FALSE"));
    EXPECT_EQ(alpha->text(14), QStringLiteral("made here"));

    // Lower-case letters find the upper-case names.
    QTest::keyClicks(w->FindBox(otJob), "alp");
    QTest::keyClick(w->FindBox(otJob), Qt::Key_Return);
    EXPECT_EQ(Captions(jobs), QStringList({"J_ALPHA"}));

    // The credential list has its enabled column from 12.1.0.2 only.
    ShowTab(w, otJobCredentials);
    QStringList credentialHeaders{"名前", "ユーザー名", "データベース・ロール", "Windowsドメイン"};
    if (From(12010002))
        credentialHeaders << "使用可能";
    credentialHeaders << "コメント";
    EXPECT_EQ(Headers(w->List(otJobCredentials)), credentialHeaders);

    // Job classes are SYS's.
    ShowTab(w, otJobClass);
    EXPECT_TRUE(Captions(w->List(otJobClass)).contains(QStringLiteral("DEFAULT_JOB_CLASS")));

    // The menu command again brings the same window forward.
    EXPECT_EQ(OpenJobList(), w);
    // Back on the job tab the filter still holds.
    ShowTab(w, otJob);
    EXPECT_EQ(Captions(jobs), QStringList({"J_ALPHA"}));

    // On a sample database the window says where and when its scheduled jobs run.
    auto* where = w->findChild<QLabel*>(QStringLiteral("lblSampleJobs"));
    ASSERT_NE(where, nullptr);
    EXPECT_TRUE(where->isVisible());
    EXPECT_EQ(
        where->text(),
        QStringLiteral("サンプル・データベースのスケジュール済みジョブは、このプログラム（ウィンドウ版）がデ"
                       "ータベースを開いている間、予定の時刻になると1件ずつ順に実行されます（quillstone-sql "
                       "は実行しません）。"));
}

TEST_P(JobListTest, ThreeSelectedJobsAreDroppedInOneStatementWithForceAndDefer)
{
    CreateJob(QStringLiteral("J_ONE"));
    CreateJob(QStringLiteral("J_TWO"));
    CreateJob(QStringLiteral("\"j_three\""));
    CreateJob(QStringLiteral("J_KEPT"));
    TfrmJobList* w = OpenJobList();
    ASSERT_NE(w, nullptr);
    TqzListView* jobs = w->List(otJob);
    Select(jobs, {"J_ONE", "J_TWO", "j_three"});
    ASSERT_EQ(jobs->selectedItems().size(), 3);
    {
        ScriptedPrompter prompter(Yes({"FORCE オプション", "DEFER オプション"}));
        QTest::keyClick(jobs, Qt::Key_Delete);
        EXPECT_EQ(prompter.texts(),
                  QStringList({"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_EQ(Jobs(), QStringList({"J_KEPT"}));
    EXPECT_EQ(Captions(jobs), QStringList({"J_KEPT"}));
}

TEST_P(JobListTest, ADroppedJobThatFailsKeepsTheListAndShowsTheError)
{
    CreateJob(QStringLiteral("J_GONE"));
    TfrmJobList* w = OpenJobList();
    ASSERT_NE(w, nullptr);
    // Someone else drops it meanwhile.
    Execute(QStringLiteral("QSADMIN"), {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_JOB('J_GONE'); END;")});
    Select(w->List(otJob), {"J_GONE"});
    ScriptedPrompter prompter(Yes());
    ClickTool(w, "actDelete");
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(prompter.texts().at(0), QStringLiteral("オブジェクトを削除しますか？"));
    // The error, and no success message; the list was not read again.
    EXPECT_NE(prompter.texts().at(1), QStringLiteral("オブジェクトが削除されました。"));
    EXPECT_EQ(Captions(w->List(otJob)), QStringList({"J_GONE"}));
}

TEST_P(JobListTest, AJobRunInTheCurrentSessionWritesItsRowAndItsLogRow)
{
    Execute(QStringLiteral("QSADMIN"), {QStringLiteral("CREATE TABLE RUN_MARKS (N NUMBER)")});
    CreateJob(QStringLiteral("J_RUN"), QStringLiteral("BEGIN INSERT INTO RUN_MARKS VALUES (7); END;"));
    TfrmJobList* w = OpenJobList();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("actRun"))->isEnabled());
    Select(w->List(otJob), {"J_RUN"});
    {
        ScriptedPrompter prompter(Yes({"USE CURRENT SESSION オプション"}));
        ClickMenu(w, "actRun");
        EXPECT_EQ(prompter.texts(), QStringList({"ジョブを実行しますか？"}));
    }
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"), QStringLiteral("SELECT N FROM RUN_MARKS")), QStringList({"7"}));
    EXPECT_EQ(
        Rows(QStringLiteral("QSADMIN"),
             QStringLiteral("SELECT OPERATION, STATUS FROM USER_SCHEDULER_JOB_LOG WHERE JOB_NAME = 'J_RUN'")),
        QStringList({"RUN|SUCCEEDED"}));
    // The list was read again: the selection went with it.
    EXPECT_TRUE(w->List(otJob)->selectedItems().isEmpty());
}

// 実行 without the current session hands the job to a job slave and comes back while it runs;
// 停止 ends the run and says so only once it has ended.
TEST_P(JobListTest, RunComesBackWhileTheJobRunsAndStopEndsIt)
{
    CreateJob(QStringLiteral("J_SPIN"),
              QStringLiteral("DECLARE N NUMBER := 0; BEGIN LOOP N := N + 1; END LOOP; END;"));
    TfrmJobList* w = OpenJobList();
    ASSERT_NE(w, nullptr);
    const QString running =
        QStringLiteral("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = 'J_SPIN'");
    Select(w->List(otJob), {"J_SPIN"});
    {
        ScriptedPrompter prompter(Yes());
        ClickMenu(w, "actRun");
        EXPECT_EQ(prompter.texts(), QStringList({"ジョブを実行しますか？"}));
    }
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"), running), QStringList({"1"}));
    Select(w->List(otJob), {"J_SPIN"});
    {
        ScriptedPrompter prompter(Yes());
        ClickMenu(w, "actStop");
        EXPECT_EQ(prompter.texts(), QStringList({"ジョブを停止しますか？"}));
    }
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"), running), QStringList({"0"}));
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral("SELECT STATUS FROM USER_SCHEDULER_JOB_LOG WHERE JOB_NAME = 'J_SPIN'")),
              QStringList({"STOPPED"}));
}

TEST_P(JobListTest, CredentialsAreEnabledAndDisabledFromTwelveOneTwoOnly)
{
    if (From(12010002))
        Execute(QStringLiteral("QSADMIN"),
                {QStringLiteral(
                    "BEGIN DBMS_CREDENTIAL.CREATE_CREDENTIAL(credential_name => 'C_LIST', username => "
                    "'batch', password => 'x1'); END;")});
    else
        Execute(
            QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CREDENTIAL(credential_name => 'C_LIST', username => "
                            "'batch', password => 'x1'); END;")});
    TfrmJobList* w = OpenJobList();
    ASSERT_NE(w, nullptr);
    ShowTab(w, otJobCredentials);
    Select(w->List(otJobCredentials), {"C_LIST"});
    QAction* disable = w->findChild<QAction*>(QStringLiteral("actDisable"));
    EXPECT_EQ(disable->isEnabled(), From(12010002));
    if (!From(12010002))
        return;
    {
        ScriptedPrompter prompter(Yes());
        ClickMenu(w, "actDisable");
        EXPECT_EQ(prompter.texts(), QStringList({"オブジェクトを使用不可にしますか？"}));
    }
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral("SELECT ENABLED FROM USER_CREDENTIALS WHERE CREDENTIAL_NAME = 'C_LIST'")),
              QStringList({"FALSE"}));
    EXPECT_EQ(Item(w->List(otJobCredentials), QStringLiteral("C_LIST"))->text(4), QStringLiteral("FALSE"));
}

TEST_P(JobListTest, SelectedJobsAreEnabledAndDisabledTogether)
{
    // Yearly from far ahead and kept: enabling runs nothing yet.
    for (const char* name : {"J_E1", "J_E2"})
        Execute(
            QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => '%1', job_type => 'PLSQL_BLOCK', "
                            "job_action => 'BEGIN NULL; END;', start_date => %2, repeat_interval => "
                            "'FREQ=YEARLY', auto_drop => FALSE, enabled => FALSE); END;")
                 .arg(QString::fromLatin1(name),
                      SchedulerDateExpression(QStringLiteral("2099-01-01 00:00:00 +09:00")))});
    TfrmJobList* w = OpenJobList();
    ASSERT_NE(w, nullptr);
    const auto enabled = [this] {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT JOB_NAME, ENABLED FROM USER_SCHEDULER_JOBS ORDER BY 1"));
    };
    Select(w->List(otJob), {"J_E1", "J_E2"});
    {
        ScriptedPrompter prompter(Yes());
        ClickMenu(w, "actEnable");
        EXPECT_EQ(prompter.texts(), QStringList({"オブジェクトを使用可能にしますか？"}));
    }
    EXPECT_EQ(enabled(), QStringList({"J_E1|TRUE", "J_E2|TRUE"}));
    EXPECT_EQ(Item(w->List(otJob), QStringLiteral("J_E2"))->text(11), QStringLiteral("TRUE"));
    Select(w->List(otJob), {"J_E2"});
    {
        // No answer but Yes runs anything.
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        ClickMenu(w, "actDisable");
    }
    EXPECT_EQ(enabled(), QStringList({"J_E1|TRUE", "J_E2|TRUE"}));
    {
        ScriptedPrompter prompter(Yes({"FORCE オプション"}));
        ClickMenu(w, "actDisable");
        EXPECT_EQ(prompter.texts(), QStringList({"オブジェクトを使用不可にしますか？"}));
    }
    EXPECT_EQ(enabled(), QStringList({"J_E1|TRUE", "J_E2|FALSE"}));
}

// The names Oracle takes only in double quotes go into the statements as they should: every
// one of them is dropped in one statement, and each opens its editor.
TEST_P(JobListTest, HostileNamesAreDroppedAndOpenedThroughTheList)
{
    const QString package =
        From(12010002) ? QStringLiteral("DBMS_CREDENTIAL") : QStringLiteral("DBMS_SCHEDULER");
    // Scheduler objects share one namespace: the credentials carry a suffix.
    QStringList names;
    QStringList credentialNames;
    for (const HostileName& h : kHostileNames) {
        names << h.name();
        credentialNames << h.name() + QStringLiteral("2");
        CreateJob(h.quoted());
        Execute(
            QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN %1.CREATE_CREDENTIAL(credential_name => %2, username => 'u', password => "
                            "'p'); END;")
                 .arg(package, QuoteLiteral(QuoteIdentifier(credentialNames.last())))});
    }
    TfrmJobList* w = OpenJobList();
    ASSERT_NE(w, nullptr);

    ShowTab(w, otJobCredentials);
    TqzListView* credentials = w->List(otJobCredentials);
    Select(credentials, credentialNames);
    ClickTool(w, "actOpen");
    const QList<TfrmJobCredentials*> editors = Windows<TfrmJobCredentials>();
    ASSERT_EQ(editors.size(), credentialNames.size());
    QStringList opened;
    for (TfrmJobCredentials* editor : editors) {
        opened << editor->txtName()->text();
        EXPECT_EQ(editor->txtUserName()->text(), QStringLiteral("u"));
    }
    opened.sort();
    QStringList sorted = credentialNames;
    sorted.sort();
    EXPECT_EQ(opened, sorted);
    EXPECT_TRUE(credentials->selectedItems().isEmpty());

    ShowTab(w, otJob);
    Select(w->List(otJob), names);
    ASSERT_EQ(w->List(otJob)->selectedItems().size(), names.size());
    {
        ScriptedPrompter prompter(Yes());
        ClickTool(w, "actDelete");
        EXPECT_EQ(prompter.texts(),
                  QStringList({"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_TRUE(Jobs().isEmpty()) << Jobs().join(',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(SchedulerVersions, JobListTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
