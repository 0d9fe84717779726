// The windows every change of an object goes through, and the jump to a definition, on the
// sample database behind a real object window.

#include "../browser/objectwindowfixture.h"

#include "common/qzcallrunner.h"
#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "editor/heditor.h"
#include "editor/helines.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "shell/editcommands.h"
#include "shell/fddlexec.h"
#include "support/watchdog.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

const QStringList kScript = {
    QStringLiteral("CREATE TABLE DDL_T1 (ID NUMBER)"),
    QStringLiteral("/"),
    QStringLiteral("DROP TABLE NO_SUCH_TABLE"),
    QStringLiteral("/"),
    QStringLiteral("CREATE VIEW DDL_V1 AS SELECT ID FROM DDL_T1"),
    QStringLiteral("/"),
};

class DDLSampleTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        window = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(window, nullptr);
        AppOption.CloseDDL = true;
    }

    // Acts on the execution window while it is open: each step runs once its condition holds.
    struct Step
    {
        std::function<bool(TfrmDDLExec&)> Ready;
        std::function<void(TfrmDDLExec&)> Act;
    };
    void Script(std::vector<Step> steps)
    {
        m_steps = std::move(steps);
        auto* timer = new QTimer(main.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            TfrmDDLExec* exec = TfrmDDLExec::Current();
            if (m_steps.empty() || !exec) {
                if (m_steps.empty())
                    timer->deleteLater();
                return;
            }
            if (m_steps.front().Ready(*exec)) {
                const Step step = m_steps.front();
                m_steps.erase(m_steps.begin());
                step.Act(*exec);
            }
        });
        timer->start();
    }

    bool ObjectExists(const QString& name)
    {
        TqzQuery* q = window->OpenSQLWithParams(
            QStringLiteral("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'TEASHOP' AND OBJECT_NAME = :N"),
            {name});
        return q->fields(0).asInteger() > 0;
    }

    TfrmObject* window = nullptr;
    std::vector<Step> m_steps;
};

const QString kFailure = QStringLiteral("ORA-00942: table or view does not exist");

TEST_F(DDLSampleTest, WithoutErrorStopEveryBlockRunsAndFailuresAreCounted)
{
    QStringList sql = kScript;
    QStringList log;
    QString shown;
    // Cleared while the first statement runs; the window then waits for the user.
    Script({{[](TfrmDDLExec& e) { return e.chkErrorStop()->isChecked(); },
             [](TfrmDDLExec& e) { e.chkErrorStop()->setChecked(false); }},
            {[](TfrmDDLExec& e) { return e.btnCancel()->text() == QStringLiteral("終了(&X)"); },
             [&log, &shown](TfrmDDLExec& e) {
                 log = e.LogLines();
                 shown = e.txtLog()->Lines()->Text();
                 e.btnCancel()->click();
             }}});
    const TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(window, sql);
    // The editor shows every line of the log, once, in order.
    EXPECT_EQ(shown, log.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(outcome.Blocks, 3);
    EXPECT_EQ(outcome.Failed, 1);
    EXPECT_FALSE(outcome.Aborted) << "the window stayed open because of the error, then was ended";
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 1);
    EXPECT_TRUE(sql.isEmpty());
    EXPECT_EQ(log,
              (QStringList{"CREATE TABLE DDL_T1 (ID NUMBER)", "《正常終了》", "", "DROP TABLE NO_SUCH_TABLE",
                           "《エラー》", kFailure, "", "CREATE VIEW DDL_V1 AS SELECT ID FROM DDL_T1",
                           "《正常終了》", "", "スクリプト実行が完了しました。", "エラー: 1 件"}));
    EXPECT_TRUE(ObjectExists("DDL_V1"));
}

TEST_F(DDLSampleTest, ErrorStopThenContinueRunsTheRest)
{
    QStringList sql = kScript;
    QStringList log;
    Script({{[](TfrmDDLExec& e) { return e.btnOK()->isEnabled(); },
             [](TfrmDDLExec& e) {
                 EXPECT_TRUE(e.LogLines().contains(kFailure));
                 EXPECT_FALSE(e.LogLines().contains("CREATE VIEW DDL_V1 AS SELECT ID FROM DDL_T1"));
                 e.btnOK()->click(); // 継続
             }},
            {[](TfrmDDLExec& e) { return e.btnCancel()->text() == QStringLiteral("終了(&X)"); },
             [&log](TfrmDDLExec& e) {
                 log = e.LogLines();
                 e.close(); // finished: no question
             }}});
    const TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(window, sql);
    EXPECT_EQ(outcome.Blocks, 3);
    EXPECT_EQ(outcome.Failed, 1);
    EXPECT_FALSE(outcome.Aborted);
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{"スクリプト実行が完了しました。", "エラー: 1 件"}));
    EXPECT_TRUE(ObjectExists("DDL_V1"));
}

TEST_F(DDLSampleTest, ErrorStopThenAbortKeepsTheLinesNotRun)
{
    QStringList sql = kScript;
    ScriptedPrompter yes([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDYES); });
    Script({{[](TfrmDDLExec& e) { return e.btnOK()->isEnabled(); },
             [](TfrmDDLExec& e) { e.btnCancel()->click(); }}}); // 中止, agreed
    const TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(window, sql);
    EXPECT_EQ(yes.texts(), QStringList{"処理を中断しますか？"});
    EXPECT_EQ(outcome.Blocks, 2);
    EXPECT_EQ(outcome.Failed, 1);
    EXPECT_TRUE(outcome.Aborted);
    EXPECT_EQ(sql, (QStringList{"CREATE VIEW DDL_V1 AS SELECT ID FROM DDL_T1", "/"}));
    EXPECT_TRUE(ObjectExists("DDL_T1"));
    EXPECT_FALSE(ObjectExists("DDL_V1"));
}

TEST_F(DDLSampleTest, AbortAnsweredNoLeavesTheRunWhereItWas)
{
    QStringList sql = kScript;
    int asked = 0;
    ScriptedPrompter no([&asked](QDialog& dialog) {
        ++asked;
        return ScriptedPrompter::press(dialog, IDNO);
    });
    Script({{[](TfrmDDLExec& e) { return e.btnOK()->isEnabled(); },
             [](TfrmDDLExec& e) {
                 e.btnCancel()->click(); // answered No
                 EXPECT_TRUE(e.isVisible());
                 e.btnOK()->click();
             }},
            {[](TfrmDDLExec& e) { return e.btnCancel()->text() == QStringLiteral("終了(&X)"); },
             [](TfrmDDLExec& e) { e.close(); }}});
    const TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(window, sql);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outcome.Blocks, 3);
    EXPECT_FALSE(outcome.Aborted);
}

TEST_F(DDLSampleTest, ASuccessfulRunReportsSuccessAndSecretsStayOutOfTheLog)
{
    // The database gets the password as built; the log shows the operand masked, and a comment
    // that holds the same text as it is.
    sample::Knobs knobs = database->knobs();
    knobs.statementLog = true;
    database->setKnobs(knobs);
    QStringList sql = {QStringLiteral("CREATE DATABASE LINK DDL_L2 CONNECT TO HQ_READER"),
                       QStringLiteral("IDENTIFIED BY \"Secret1\" USING 'QSHQ'"),
                       QStringLiteral("/"),
                       QStringLiteral("CREATE TABLE DDL_T2 (ID NUMBER)"),
                       QStringLiteral("/"),
                       QStringLiteral("COMMENT ON TABLE DDL_T2 IS 'Secret1'")};
    AppOption.CloseDDL = false;
    QStringList log;
    Script({{[](TfrmDDLExec& e) { return e.btnCancel()->text() == QStringLiteral("終了(&X)"); },
             [&log](TfrmDDLExec& e) {
                 log = e.LogLines();
                 e.close();
             }}});
    TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(window, sql);
    EXPECT_TRUE(outcome.Succeeded()) << log.join('\n').toStdString();
    EXPECT_EQ(outcome.Blocks, 3) << "the text after the last \"/\" is a block";
    EXPECT_TRUE(log.contains("IDENTIFIED BY \"********\" USING 'QSHQ'")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("COMMENT ON TABLE DDL_T2 IS 'Secret1'"));
    EXPECT_EQ(log.join('\n').count("Secret1"), 1);
    EXPECT_TRUE(database->statementLog().join('\n').contains("IDENTIFIED BY \"Secret1\" USING 'QSHQ'"));
    TqzQuery* q = window->OpenSQLWithParams(
        QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = :T"),
        {QStringLiteral("DDL_T2")});
    ASSERT_FALSE(q->eof());
    EXPECT_EQ(q->fields(0).asString(), "Secret1");

    // With CloseDDL on, an empty list shows the completion and closes at once.
    AppOption.CloseDDL = true;
    QStringList empty;
    outcome = TfrmDDLExec::ShowWindow(window, empty);
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(outcome.Blocks, 0);
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr) << "closed and freed";
}

// Runs until it is stopped: a copy of two thousand million generated rows.
const QString kEndless =
    QStringLiteral("CREATE TABLE DDL_BIG AS SELECT LEVEL N FROM DUAL CONNECT BY LEVEL <= 2000000000");

// A close asked for while a statement of the run goes on: what the run came to, and what the
// user was asked, with the log as it stood at the first question.
struct ClosedRun
{
    TqzDDLOutcome outcome;
    QStringList sqlLeft;
    QStringList asked;
    QStringList logWhenAsked;
};

class DDLCloseTest : public DDLSampleTest
{
protected:
    // Runs the table, the endless copy and the view; `close` comes once the copy has run a
    // while, then the steps `after`. "処理を中断しますか？" is answered `stop`, any other
    // question No.
    ClosedRun RunClosedDuringTheCopy(const std::function<void(TfrmDDLExec&)>& close, bool stop = true,
                                     std::vector<Step> after = {})
    {
        ClosedRun run;
        QStringList sql = {QStringLiteral("CREATE TABLE DDL_T1 (ID NUMBER)"),
                           QStringLiteral("/"),
                           kEndless,
                           QStringLiteral("/"),
                           QStringLiteral("CREATE VIEW DDL_V1 AS SELECT ID FROM DDL_T1"),
                           QStringLiteral("/")};
        ScriptedPrompter prompter([&run, stop](QDialog& dialog) {
            const QString text = static_cast<TqzMessageDialog&>(dialog).text();
            if (run.asked.isEmpty() && TfrmDDLExec::Current())
                run.logWhenAsked = TfrmDDLExec::Current()->LogLines();
            run.asked << text;
            if (text == QStringLiteral("処理を中断しますか？"))
                return ScriptedPrompter::press(dialog, stop ? IDYES : IDNO);
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            return ScriptedPrompter::press(dialog, box.button(IDNO) ? IDNO : IDOK);
        });
        QElapsedTimer copying;
        std::vector<Step> steps{{[&copying](TfrmDDLExec& e) {
                                     // The copy is the statement the run waits for.
                                     if (!e.LogLines().join('\n').endsWith(kEndless))
                                         return false;
                                     if (!copying.isValid())
                                         copying.start();
                                     return copying.elapsed() > 300;
                                 },
                                 close}};
        steps.insert(steps.end(), after.begin(), after.end());
        Script(std::move(steps));
        run.outcome = TfrmDDLExec::ShowWindow(window, sql);
        run.sqlLeft = sql;
        return run;
    }

    // The run stopped at the copy: the table stands, the copy and the view do not.
    void ExpectStoppedAtTheCopy(const ClosedRun& run)
    {
        ASSERT_FALSE(run.asked.isEmpty());
        EXPECT_EQ(run.asked.first(), QStringLiteral("処理を中断しますか？"));
        // Asked once the copy had been stopped, not under it.
        EXPECT_TRUE(run.logWhenAsked.join('\n').contains(QStringLiteral("ORA-01013")))
            << run.logWhenAsked.join('\n').toStdString();
        EXPECT_EQ(run.outcome.Blocks, 2);
        EXPECT_EQ(run.outcome.Failed, 1);
        EXPECT_EQ(run.sqlLeft, (QStringList{"CREATE VIEW DDL_V1 AS SELECT ID FROM DDL_T1", "/"}));
    }

    const TqzGuiCallRunner runner;
};

// The window's own closes during a statement: the statement stops, the run goes no further,
// and the question comes once the run has returned; the program goes on.
TEST_F(DDLCloseTest, TheWindowsCloseDuringAStatementStopsItAndAsksAfter)
{
    ShowMainWindow();
    const struct
    {
        const char* name;
        std::function<void(TfrmDDLExec&)> close;
    } cases[] = {
        {"the close button", [](TfrmDDLExec& e) { e.windowHandle()->close(); }},
        {"中止", [](TfrmDDLExec& e) { e.btnCancel()->click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestWatchdog watchdog(std::chrono::seconds(90),
                                    std::string("a close during a statement: ") + c.name);
        const ClosedRun run = RunClosedDuringTheCopy(c.close);
        ExpectStoppedAtTheCopy(run);
        EXPECT_EQ(run.asked.size(), 1) << run.asked.join('|').toStdString();
        EXPECT_TRUE(run.outcome.Aborted);
        EXPECT_EQ(TfrmDDLExec::Current(), nullptr);
        EXPECT_TRUE(main->isVisible());
        EXPECT_TRUE(ObjectExists("DDL_T1"));
        EXPECT_FALSE(ObjectExists("DDL_BIG"));
        EXPECT_FALSE(ObjectExists("DDL_V1"));
        window->ExecuteSQL(QStringLiteral("DROP TABLE DDL_T1"));
    }
}

// Answered No, the window stays where the run stopped: "継続" goes on with the next block.
TEST_F(DDLCloseTest, TheQuestionAnsweredNoAfterAStoppedStatementLetsTheRunGoOn)
{
    ShowMainWindow();
    const TestWatchdog watchdog(std::chrono::seconds(90), "a close answered No");
    bool stayed = false;
    const ClosedRun run = RunClosedDuringTheCopy(
        [](TfrmDDLExec& e) { e.windowHandle()->close(); }, false,
        {{[](TfrmDDLExec& e) { return e.btnOK()->isEnabled(); },
          [&stayed](TfrmDDLExec& e) {
              stayed = e.isVisible();
              e.btnOK()->click();
          }},
         {[](TfrmDDLExec& e) { return e.btnCancel()->text() == QStringLiteral("終了(&X)"); },
          [](TfrmDDLExec& e) { e.close(); }}});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(run.asked, QStringList{"処理を中断しますか？"});
    EXPECT_TRUE(run.logWhenAsked.join('\n').contains(QStringLiteral("ORA-01013")));
    EXPECT_FALSE(run.outcome.Aborted);
    EXPECT_EQ(run.outcome.Blocks, 3);
    EXPECT_TRUE(ObjectExists("DDL_V1"));
}

// The program's end asked for during a statement (the main window's close, ファイル → 終了): the
// statement stops, the execution window asks, and the program ends once the run has returned.
class DDLProgramEndTest : public DDLCloseTest
{
protected:
    void EndDuringTheCopy(const std::function<void()>& end)
    {
        ShowMainWindow();
        const TestWatchdog watchdog(std::chrono::seconds(90), "the program's end during a statement");
        const ClosedRun run = RunClosedDuringTheCopy([&end](TfrmDDLExec&) { end(); });
        ExpectStoppedAtTheCopy(run);
        EXPECT_TRUE(run.outcome.Aborted);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !main->isVisible(); }, 20000));
    }
};

TEST_F(DDLProgramEndTest, TheMainWindowsCloseDuringAStatementStopsItAndThenEndsTheProgram)
{
    EndDuringTheCopy([this] { main->close(); });
}

TEST_F(DDLProgramEndTest, FileExitDuringAStatementStopsItAndThenEndsTheProgram)
{
    EndDuringTheCopy([this] { main->Action(QStringLiteral("actFileExit"))->trigger(); });
}

// The window system's close of the main window meets the execution window, which takes all
// input while it is open: nothing happens, the run goes on.
TEST_F(DDLCloseTest, TheMainWindowsCloseButtonDuringARunIsHeldByTheExecutionWindow)
{
    ShowMainWindow();
    const TestWatchdog watchdog(std::chrono::seconds(90), "the main window's close button during a run");
    const ClosedRun run = RunClosedDuringTheCopy(
        [this](TfrmDDLExec& e) {
            main->windowHandle()->close();
            // Stopped as the user would: Escape breaks the statement, 中止 ends the run.
            QTest::keyClick(e.txtLog(), Qt::Key_Escape);
        },
        true,
        {{[](TfrmDDLExec& e) { return e.btnOK()->isEnabled(); },
          [](TfrmDDLExec& e) { e.btnCancel()->click(); }}});
    EXPECT_TRUE(main->isVisible());
    ExpectStoppedAtTheCopy(run);
    EXPECT_EQ(run.asked, QStringList{"処理を中断しますか？"});
}

TEST_F(DDLSampleTest, JumpToDefinitionOpensOneWindowPerObjectFound)
{
    struct Opened
    {
        int Type;
        QString Owner;
        QString Name;
        bool operator==(const Opened&) const = default;
    };
    std::vector<Opened> opened;
    int targetsOpened = 0;
    for (const char* type : {"TABLE", "SYNONYM", "VIEW"}) {
        TqzObjectEditor editor;
        editor.Open = [&opened, type](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
            EXPECT_EQ(request.DefTopRecord, 0);
            opened.push_back(
                {GetObjectTypeCode(QString::fromLatin1(type)), request.Schema, request.ObjectName});
            return &owner;
        };
        // A synonym's editor also opens its target's.
        editor.OpenReferenced = [&targetsOpened](QWidget&) { ++targetsOpened; };
        TqzObjectEditors::Register(GetObjectTypeCode(QString::fromLatin1(type)), editor);
    }
    const auto jump = [&](const QString& text) {
        opened.clear();
        OpenDefinitions(window, text);
    };

    // A name alone: the user's own objects and the public ones.
    jump(QStringLiteral("tea_category"));
    const int table = GetObjectTypeCode(QStringLiteral("TABLE"));
    const int synonym = GetObjectTypeCode(QStringLiteral("SYNONYM"));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_NE(std::find(opened.begin(), opened.end(), Opened{table, "TEASHOP", "TEA_CATEGORY"}),
              opened.end());
    EXPECT_NE(std::find(opened.begin(), opened.end(), Opened{synonym, "PUBLIC", "TEA_CATEGORY"}),
              opened.end());
    EXPECT_EQ(targetsOpened, 1);

    // Owner "." name: that owner only.
    jump(QStringLiteral("teashop.tea_product_v"));
    EXPECT_EQ(opened,
              (std::vector<Opened>{{GetObjectTypeCode(QStringLiteral("VIEW")), "TEASHOP", "TEA_PRODUCT_V"}}));
    jump(QStringLiteral("public.tea_product_v"));
    EXPECT_TRUE(opened.empty());

    // No editor for the type: nothing opens, nothing is reported.
    for (const char* type : {"TABLE", "SYNONYM", "VIEW"})
        TqzObjectEditors::Unregister(GetObjectTypeCode(QString::fromLatin1(type)));
    jump(QStringLiteral("tea_category"));
    EXPECT_TRUE(opened.empty());
}

} // namespace
