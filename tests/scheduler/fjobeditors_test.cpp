// The JOB CLASS, CREDENTIAL and DATABASE DESTINATION editors on the sample database at 11.2
// and 12.1.0.2, opened from the job information window: create, read back, alter, the
// no-change message, their checks and delete; the credential's password reaches the database
// but never the execution log.

#include "jobeditorfixture.h"

#include "editor/heditor.h"
#include "scheduler/windows/fjobclass.h"
#include "scheduler/windows/fjobcredentials.h"
#include "scheduler/windows/fjobdbconnect.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"

#include "support/qstringprint.h"

#include <QAction>

namespace {

TEST_P(JobEditorTest, AJobClassIsCreatedReadBackAlteredAndDropped)
{
    auto* editor = NewEditor<TfrmJobClass>(otJobClass);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("JOB CLASS - 新規"));
    EXPECT_EQ(editor->cmbSchema()->currentText(), QStringLiteral("SYS"));
    QStringList levels;
    for (int i = 0; i < editor->cmbLogLevel()->count(); ++i)
        levels << editor->cmbLogLevel()->itemText(i);
    EXPECT_EQ(levels, QStringList({"LOGGING_OFF", "LOGGING_RUNS", "LOGGING_FAILED_RUNS", "LOGGING_FULL"}));
    EXPECT_EQ(editor->cmbLogLevel()->currentText(), QStringLiteral("LOGGING_RUNS"));
    EXPECT_EQ(editor->txtLogHistory()->text(), QStringLiteral("1"));

    Retype(editor->txtName(), "rt_class");
    Retype(editor->txtService(), "svc_a");
    editor->cmbLogLevel()->setCurrentIndex(2);
    Retype(editor->txtComment(), "first");
    // The retention is a whole number from 0 to 1000000.
    for (const char* bad : {"1000001", "-1", "1.5", ""}) {
        SCOPED_TRACE(bad);
        Retype(editor->txtLogHistory(), bad);
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"ログ保持日数は 0～1000000 の整数で設定してください。"}));
    }
    Retype(editor->txtLogHistory(), "30");
    Apply(editor);
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral("SELECT SERVICE, LOGGING_LEVEL, LOG_HISTORY, COMMENTS FROM "
                                  "ALL_SCHEDULER_JOB_CLASSES WHERE JOB_CLASS_NAME = 'RT_CLASS'")),
              QStringList({"svc_a|FAILED RUNS|30|first"}))
        << Log().toStdString();
    EXPECT_TRUE(editor->windowTitle().startsWith(QStringLiteral("JOB CLASS - SYS.RT_CLASS @ ")))
        << editor->windowTitle().toStdString();
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->cmbLogLevel()->currentText(), QStringLiteral("LOGGING_FAILED_RUNS"));

    // Only the comment, emptied, and the service, emptied, change.
    editor->txtComment()->setFocus();
    Retype(editor->txtComment(), "");
    Retype(editor->txtService(), "");
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("DBMS_SCHEDULER.SET_ATTRIBUTE_NULL("))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("LOG_HISTORY"))) << Log().toStdString();
    EXPECT_EQ(
        Rows(QStringLiteral("QSADMIN"),
             QStringLiteral("SELECT NVL(SERVICE, '-'), NVL(COMMENTS, '-') FROM ALL_SCHEDULER_JOB_CLASSES "
                            "WHERE JOB_CLASS_NAME = 'RT_CLASS'")),
        QStringList({"-|-"}));

    // Typed and typed back: nothing to apply.
    Retype(editor->txtLogHistory(), "31");
    Retype(editor->txtLogHistory(), "30");
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"変更箇所が見つかりませんでした。"}));
    }
    EXPECT_FALSE(editor->Modified());

    // Opened from the list, once read again, the open window comes forward: no second one.
    ShowTab(list, otJobClass);
    ClickTool(list, "actRefresh");
    Select(list->List(otJobClass), {"RT_CLASS"});
    ClickTool(list, "actOpen");
    EXPECT_EQ(Windows<TfrmJobClass>().size(), 1);

    {
        ScriptedPrompter prompter(Yes({"FORCE オプション"}));
        ClickTool(editor, "actDelete");
        EXPECT_EQ(prompter.texts(),
                  QStringList({"ジョブクラスを削除しますか？", "ジョブクラスが削除されました。"}));
    }
    QApplication::processEvents();
    EXPECT_TRUE(Windows<TfrmJobClass>().isEmpty());
    EXPECT_TRUE(
        Rows(QStringLiteral("QSADMIN"),
             QStringLiteral("SELECT 1 FROM ALL_SCHEDULER_JOB_CLASSES WHERE JOB_CLASS_NAME = 'RT_CLASS'"))
            .isEmpty());
}

TEST_P(JobEditorTest, ACredentialsPasswordReachesTheDatabaseButNeverTheLog)
{
    const QString password = QStringLiteral("Pw#Secret9");
    auto* editor = NewEditor<TfrmJobCredentials>(otJobCredentials);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("CREDENTIAL - 新規"));
    EXPECT_EQ(editor->chkEnabled()->isVisible(), From(12010002));
    Retype(editor->txtName(), "rt_cred");
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"ユーザー名を入力して下さい。"}));
    }
    Retype(editor->txtUserName(), "batch");
    if (!From(12010002)) {
        // Before 12.1.0.2 a credential needs a password.
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"パスワードを入力して下さい。"}));
    } else {
        Tick(editor->chkEnabled());
    }
    Retype(editor->txtPassword(), password);
    Retype(editor->txtComment(), "it's batch");
    // The statement carries the password; the log shows it masked.
    EXPECT_TRUE(editor->BuildScript().join('\n').contains(QStringLiteral("'Pw#Secret9'")));
    Apply(editor);
    EXPECT_FALSE(Log().contains(password)) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("********"))) << Log().toStdString();
    const QString enabled = From(12010002) ? QStringLiteral("TRUE") : QStringLiteral("-");
    const QString query =
        From(12010002)
            ? QStringLiteral(
                  "SELECT USERNAME, ENABLED, COMMENTS FROM USER_CREDENTIALS WHERE CREDENTIAL_NAME = "
                  "'RT_CRED'")
            : QStringLiteral("SELECT USERNAME, '-', COMMENTS FROM USER_SCHEDULER_CREDENTIALS WHERE "
                             "CREDENTIAL_NAME = 'RT_CRED'");
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"), query), QStringList({"batch|" + enabled + "|it's batch"}))
        << Log().toStdString();
    EXPECT_TRUE(editor->windowTitle().startsWith(QStringLiteral("CREDENTIAL - QSADMIN.RT_CRED @ ")));

    // Read back: the placeholder stands for the password and sends nothing.
    EXPECT_EQ(editor->txtPassword()->text(), QStringLiteral("****"));
    EXPECT_EQ(editor->txtUserName()->text(), QStringLiteral("batch"));
    editor->cmbDBRole()->setCurrentIndex(1);
    Retype(editor->txtComment(), "second");
    const QStringList script = editor->BuildScript();
    EXPECT_FALSE(script.join('\n').contains(QStringLiteral("PASSWORD"))) << script.join('\n').toStdString();
    Apply(editor);
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral("SELECT DATABASE_ROLE, COMMENTS FROM USER_SCHEDULER_CREDENTIALS WHERE "
                                  "CREDENTIAL_NAME = 'RT_CRED'")),
              QStringList({"SYSDBA|second"}))
        << Log().toStdString();
    EXPECT_EQ(editor->cmbDBRole()->currentText(), QStringLiteral("SYSDBA"));

    // A new password is sent, masked in the log.
    Retype(editor->txtPassword(), "Other#77");
    EXPECT_TRUE(editor->BuildScript().join('\n').contains(QStringLiteral("PASSWORD")));
    Apply(editor);
    EXPECT_FALSE(Log().contains(QStringLiteral("Other#77"))) << Log().toStdString();
    EXPECT_EQ(editor->txtPassword()->text(), QStringLiteral("****"));

    {
        ScriptedPrompter prompter(Yes());
        ClickTool(editor, "actDelete");
        EXPECT_EQ(prompter.texts(), QStringList({"資格証明を削除しますか？", "資格証明が削除されました。"}));
    }
    EXPECT_TRUE(
        Rows(QStringLiteral("QSADMIN"),
             QStringLiteral("SELECT 1 FROM USER_SCHEDULER_CREDENTIALS WHERE CREDENTIAL_NAME = 'RT_CRED'"))
            .isEmpty());
}

TEST_P(JobEditorTest, ADatabaseDestinationIsDisabledAroundItsChangesAndDroppedWithoutForce)
{
    auto* editor = NewEditor<TfrmJobDBConnect>(otJobDBConnect);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("DATABASE DESTINATION - 新規"));
    // The agent's owner is asked for where Oracle has it.
    EXPECT_EQ(editor->cmbAgtSchema()->isVisible(), From(12010002));
    Retype(editor->txtName(), "rt_dest");
    Retype(editor->cmbAgtObject()->lineEdit(), "agent1");
    if (From(12010002)) {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"エージェントのスキーマ名を入力して下さい。"}));
        Retype(editor->cmbAgtSchema()->lineEdit(), "qsadmin");
    }
    Retype(editor->txtConnect(), "remote_db");
    Retype(editor->txtComment(), "c1");
    const QString script = editor->BuildScript().join('\n');
    // Created, then disabled as the box says.
    EXPECT_LT(script.indexOf(QStringLiteral("CREATE_DATABASE_DESTINATION")),
              script.indexOf(QStringLiteral("DBMS_SCHEDULER.DISABLE(")))
        << script.toStdString();
    Apply(editor);
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral("SELECT CONNECT_INFO, ENABLED, COMMENTS FROM USER_SCHEDULER_DB_DESTS WHERE "
                                  "DESTINATION_NAME = 'RT_DEST'")),
              QStringList({"remote_db|FALSE|c1"}))
        << Log().toStdString();
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->txtConnect()->text(), QStringLiteral("remote_db"));

    // Ticked with a new comment: no disable first (it was disabled), the comment, the enable.
    if (From(12010002))
        Retype(editor->cmbAgtSchema()->lineEdit(), "qsadmin");
    Tick(editor->chkEnabled());
    Retype(editor->txtComment(), "c2");
    const QString alter = editor->BuildScript().join('\n');
    EXPECT_FALSE(alter.contains(QStringLiteral("DBMS_SCHEDULER.DISABLE("))) << alter.toStdString();
    EXPECT_LT(alter.indexOf(QStringLiteral("'COMMENTS'")),
              alter.indexOf(QStringLiteral("DBMS_SCHEDULER.ENABLE(")))
        << alter.toStdString();
    Apply(editor);
    EXPECT_EQ(
        Rows(QStringLiteral("QSADMIN"),
             QStringLiteral("SELECT ENABLED, COMMENTS FROM USER_SCHEDULER_DB_DESTS WHERE DESTINATION_NAME = "
                            "'RT_DEST'")),
        QStringList({"TRUE|c2"}))
        << Log().toStdString();

    // Enabled: a changed connect string is sent between a disable and an enable.
    if (From(12010002))
        Retype(editor->cmbAgtSchema()->lineEdit(), "qsadmin");
    Retype(editor->txtConnect(), "");
    const QString emptied = editor->BuildScript().join('\n');
    EXPECT_LT(emptied.indexOf(QStringLiteral("DBMS_SCHEDULER.DISABLE(")),
              emptied.indexOf(QStringLiteral("SET_ATTRIBUTE_NULL")))
        << emptied.toStdString();
    EXPECT_LT(emptied.indexOf(QStringLiteral("SET_ATTRIBUTE_NULL")),
              emptied.indexOf(QStringLiteral("DBMS_SCHEDULER.ENABLE(")))
        << emptied.toStdString();
    Apply(editor);
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral("SELECT NVL(CONNECT_INFO, '-'), ENABLED FROM USER_SCHEDULER_DB_DESTS WHERE "
                                  "DESTINATION_NAME = 'RT_DEST'")),
              QStringList({"-|TRUE"}))
        << Log().toStdString();

    {
        // A plain question: no check box.
        ScriptedPrompter prompter([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            EXPECT_TRUE(box.checkBoxes().isEmpty());
            return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
        });
        ClickTool(editor, "actDelete");
        EXPECT_EQ(prompter.texts(), QStringList({"データベース接続先を削除しますか？",
                                                 "データベース接続先が削除されました。"}));
    }
    EXPECT_TRUE(
        Rows(QStringLiteral("QSADMIN"),
             QStringLiteral("SELECT 1 FROM USER_SCHEDULER_DB_DESTS WHERE DESTINATION_NAME = 'RT_DEST'"))
            .isEmpty());
}

TEST_P(JobEditorTest, AnObjectDroppedBeforeItOpensGivesTheErrorAndNoWindow)
{
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral(
                "BEGIN DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(destination_name => 'D_GONE', agent "
                "=> 'AGENT1', tns_name => 'x'); END;")});
    ShowTab(list, otJobDBConnect);
    Select(list->List(otJobDBConnect), {"D_GONE"});
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_DATABASE_DESTINATION('D_GONE'); END;")});
    ScriptedPrompter prompter(Yes());
    ClickTool(list, "actOpen");
    EXPECT_EQ(prompter.texts(), QStringList({"定義情報を読み込めませんでした。"}));
    EXPECT_TRUE(Windows<TfrmJobDBConnect>().isEmpty());
}

TEST_P(JobEditorTest, APreviewShowsThePasswordMaskedAndItsCancelKeepsTheEdits)
{
    AppOption.ShowDDL = true;
    auto* editor = NewEditor<TfrmJobCredentials>(otJobCredentials);
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_seen");
    Retype(editor->txtUserName(), "batch");
    Retype(editor->txtPassword(), "Seen#Pw42");
    QString previewText;
    bool accept = false;
    const ScriptedPrompter preview([&](QDialog& d) {
        auto* window = qobject_cast<TfrmDDLPreview*>(&d);
        EXPECT_NE(window, nullptr);
        if (!window)
            return 0;
        previewText = window->txtLog()->Text();
        (accept ? window->btnOK() : window->btnCancel())->click();
        return window->result();
    });
    Apply(editor);
    EXPECT_TRUE(previewText.contains(QStringLiteral("CREATE_CREDENTIAL"))) << previewText.toStdString();
    EXPECT_FALSE(previewText.contains(QStringLiteral("Seen#Pw42"))) << previewText.toStdString();
    // Cancelled: nothing ran, the edits and the modified mark stay.
    EXPECT_TRUE(
        Rows(QStringLiteral("QSADMIN"),
             QStringLiteral("SELECT 1 FROM USER_SCHEDULER_CREDENTIALS WHERE CREDENTIAL_NAME = 'RT_SEEN'"))
            .isEmpty());
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(editor->txtPassword()->text(), QStringLiteral("Seen#Pw42"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("CREDENTIAL - 新規"));
    accept = true;
    Apply(editor);
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral(
                       "SELECT USERNAME FROM USER_SCHEDULER_CREDENTIALS WHERE CREDENTIAL_NAME = 'RT_SEEN'")),
              QStringList({"batch"}));
    EXPECT_FALSE(Log().contains(QStringLiteral("Seen#Pw42"))) << Log().toStdString();
}

TEST_P(JobEditorTest, AFailedApplyKeepsTheEditsAndTheModifiedMark)
{
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB_CLASS(job_class_name => 'RT_LOST', comments => "
                            "'old'); END;")});
    ShowTab(list, otJobClass);
    ClickTool(list, "actRefresh");
    auto* editor = OpenEditor<TfrmJobClass>(otJobClass, QStringLiteral("RT_LOST"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->txtComment()->text(), QStringLiteral("old"));
    // Someone else drops it meanwhile.
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_JOB_CLASS('RT_LOST'); END;")});
    Retype(editor->txtComment(), "new");
    Apply(editor);
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(editor->txtComment()->text(), QStringLiteral("new"));
    EXPECT_TRUE(editor->windowTitle().startsWith(QStringLiteral("JOB CLASS - SYS.RT_LOST @ ")));
}

INSTANTIATE_TEST_SUITE_P(SchedulerVersions, JobEditorTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
