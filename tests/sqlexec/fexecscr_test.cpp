// The script runner on the sample database: a folder of scripts run in list order with the
// log of each file and statement, the options that stop a run and clean the list, and the
// statement lines of a script.

#include "platform/db/sampletestenv.h"

#include "../support/watchdog.h"
#include "common/qzcallrunner.h"
#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "editor/helines.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/sample/sampledatabase.h"
#include "runnerobjectwindow.h"
#include "shell/qzwinreg.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/fexecscr.h"
#include "sqlexec/scriptlines.h"
#include "sqlexec/sqlscript.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

class ScriptRunner : public dbtest::SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        saved = AppOption;
        AppOption.Encoding = 2;
        AppOption.ScriptCompDel = false;
        AppOption.ScriptErrStop = false;
        owner = std::make_unique<RunnerObjectWindow>(main.get(), QStringLiteral("SCOTT"));
        window = std::make_unique<TfrmExecScript>(owner.get());
        previous = SetPrompter([this](QDialog& dialog) {
            auto* box = qobject_cast<TqzMessageDialog*>(&dialog);
            if (!box)
                return int(QDialog::Rejected);
            messages << box->text();
            if (box->checkBoxes().size() == 2) {
                box->checkBoxes().at(0)->setChecked(compDel);
                box->checkBoxes().at(1)->setChecked(errStop);
                return answer;
            }
            return IDOK;
        });
    }
    void TearDown() override
    {
        window.reset();
        owner.reset();
        SetPrompter(previous);
        AppOption = saved;
        SampleFixture::TearDown();
    }

    QString script(const QString& name, const QByteArray& text)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QStringList logLines() const { return window->txtLog()->Lines()->Text().split(QStringLiteral("\r\n")); }

    QTemporaryDir folder;
    TqzOption saved;
    TqzPrompter previous;
    std::unique_ptr<RunnerObjectWindow> owner;
    std::unique_ptr<TfrmExecScript> window;
    QStringList messages;
    bool compDel = false;
    bool errStop = false;
    int answer = IDYES;
};

TEST_F(ScriptRunner, AFolderOfFourScriptsIsLoggedFileByFileAndStatementByStatement)
{
    const QString ok =
        script("1_ok.sql", "REM the table\nCREATE TABLE RUN_LOG (N NUMBER(4), NOTE VARCHAR2(20))\n/\n"
                           "\n  /  \nINSERT INTO RUN_LOG VALUES (1, ':X stays')\n");
    const QString failing =
        script("2_failing.sql", "INSERT INTO\nNO_SUCH_TABLE\n(N,\nNOTE)\nVALUES\n(1, 'x')\n/\n");
    const QString select =
        script("3_select.sql", "INSERT INTO RUN_LOG VALUES (2, 'two')\n/\nSELECT * FROM RUN_LOG\n/\n");
    const QString unreadable = folder.filePath("4_unreadable.sql");
    QDir().mkpath(unreadable);
    window->AddScripts({unreadable, select, failing, ok});
    ASSERT_EQ(window->ScriptPaths(), QStringList({ok, failing, select, unreadable}));
    ASSERT_TRUE(window->actExec()->isEnabled());

    window->actExec()->trigger();

    const QStringList log = logLines();
    ASSERT_GE(log.size(), 22) << log.join('\n').toStdString();
    EXPECT_EQ(log.mid(0, 5),
              QStringList({"", "スクリプト実行 [ " + ok + " ]", "《正常終了》", "《正常終了》", ""}));
    EXPECT_EQ(log.mid(5, 7), QStringList({"スクリプト実行 [ " + failing + " ]", "《エラー》", "INSERT INTO",
                                          "NO_SUCH_TABLE", "(N,", "  -- (中略) --", "(1, 'x')"}));
    EXPECT_TRUE(log.at(12).startsWith("ORA-00942")) << log.at(12).toStdString();
    EXPECT_EQ(log.mid(13, 6),
              QStringList({"", "スクリプト実行 [ " + select + " ]", "《正常終了》", "《エラー》",
                           "SELECT * FROM RUN_LOG", "SELECT 文は処理対象外です。"}));
    EXPECT_EQ(
        log.mid(19),
        QStringList(
            {"", "スクリプト実行 [ " + unreadable + " ]", "《ファイル読込エラー》",
             "テキストファイル形式の文字コードが一致していない可能性があります。",
             "外部出力オプションのテキストファイル形式と読込ファイルの文字コード形式を一致させてください。",
             ""}));
    // Error lines carry the mark.
    EXPECT_EQ(window->txtLog()->GetListRowMarks(6), RowMarkBit(rm1));
    EXPECT_EQ(window->txtLog()->GetListRowMarks(7), 0);
    EXPECT_EQ(messages.last(),
              QStringLiteral("スクリプトの実行を終了しました。\r\n( 3個のエラーが発生しました )"));
    // ":X" in a literal reached the database as it stands.
    EXPECT_EQ(rows("SELECT N, NOTE FROM RUN_LOG ORDER BY N"), QStringList({"1|:X stays", "2|two"}));
    EXPECT_EQ(window->FinishedFlag(0), 1);
    EXPECT_EQ(window->FinishedFlag(1), 0);
    EXPECT_EQ(window->FinishedFlag(2), 0);
    EXPECT_EQ(window->FinishedFlag(3), 0);
}

// A file of a database open in this process is refused as a script, with the reason, and
// never read (reading it would end the process's locks on the database).
TEST_F(ScriptRunner, ADatabasesOwnFileIsRefusedWithItsReason)
{
    const QString path = folder.filePath(QStringLiteral("db.db"));
    const std::shared_ptr<sample::SampleDatabase> file =
        sample::SampleDatabase::open(QStringLiteral("sample:") + path);
    ASSERT_FALSE(qzdb::databaseFileRefusal(path).isEmpty());
    window->AddScripts({path});
    window->actExec()->trigger();

    EXPECT_EQ(logLines().mid(0, 5),
              QStringList({"", "スクリプト実行 [ " + path + " ]", "《ファイル読込エラー》",
                           qzdb::databaseFileRefusal(path), ""}));
    EXPECT_EQ(window->FinishedFlag(0), 0);
}

// A script written for SQL*Plus: each SQL statement ends at its final ";" and is sent without
// it (its lines joined by CR LF, as the runner sends them); a ";" in a literal or a comment ends nothing, and
// a PL/SQL block waits for its "/".
TEST_F(ScriptRunner, ScriptsWrittenForSqlPlusRunStatementByStatement)
{
    const QString plus = script("plus.sql", "CREATE TABLE PLUS_LOG (N NUMBER, NOTE VARCHAR2(20));\n"
                                            "INSERT INTO PLUS_LOG VALUES (1, 'a;\nb;');\n"
                                            "INSERT INTO PLUS_LOG -- not yet;\nVALUES (2, 'two');\n"
                                            "/\n"
                                            "BEGIN\n  DBMS_OUTPUT.PUT_LINE('in;');\nEND;\n/\n"
                                            "INSERT INTO PLUS_LOG VALUES (4, 'last');\n");
    window->AddScripts({plus});
    window->actExecExecute();
    EXPECT_EQ(logLines(), QStringList({"", "スクリプト実行 [ " + plus + " ]", "《正常終了》", "《正常終了》",
                                       "《正常終了》", "《正常終了》", "《正常終了》", ""}));
    EXPECT_EQ(messages.last(), QStringLiteral("スクリプトの実行を終了しました。"));
    EXPECT_EQ(rows("SELECT N, NOTE FROM PLUS_LOG ORDER BY N"),
              QStringList({"1|a;\r\nb;", "2|two", "4|last"}));
}

TEST(ScriptLines, AFinalTopLevelSemicolonEndsASqlStatement)
{
    struct Case
    {
        QStringList lines;
        bool ends;
        QString lastAfter;
    };
    const Case cases[] = {
        {{"SELECT 1 FROM DUAL;"}, true, "SELECT 1 FROM DUAL"},
        {{"SELECT 1", "FROM DUAL ;  "}, true, "FROM DUAL "},
        {{"SELECT 'x;"}, false, "SELECT 'x;"},
        {{"SELECT 1 FROM DUAL -- c;"}, false, "SELECT 1 FROM DUAL -- c;"},
        {{"SELECT 1 FROM DUAL; -- c"}, false, "SELECT 1 FROM DUAL; -- c"},
        {{"BEGIN", "  NULL;"}, false, "  NULL;"},
        {{"CREATE OR REPLACE PROCEDURE P IS", "BEGIN", "  NULL;", "END;"}, false, "END;"},
        {{"CREATE FORCE VIEW V AS SELECT 1 X FROM DUAL;"},
         true,
         "CREATE FORCE VIEW V AS SELECT 1 X FROM DUAL"},
        {{"REM note;"}, false, "REM note;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join('|').toStdString());
        QStringList lines = c.lines;
        EXPECT_EQ(CutAtStatementEnd(lines), c.ends);
        EXPECT_EQ(lines.last(), c.lastAfter);
    }
}

TEST_F(ScriptRunner, StopAtTheFirstErrorButNotAtAnEmptyFileAndCleanTheListAfterwards)
{
    const QString empty = script("a_empty.sql", "  \n\n");
    const QString good = script("b_good.sql", "CREATE TABLE DONE (N NUMBER)\n");
    const QString bad = script("c_bad.sql", "DROP TABLE NOT_THERE\n/\nCREATE TABLE NEVER (N NUMBER)\n");
    const QString later = script("d_later.sql", "CREATE TABLE LATER (N NUMBER)\n");
    window->AddScripts({empty, good, bad, later});
    compDel = true;
    errStop = true;
    window->actExecExecute();

    EXPECT_TRUE(AppOption.ScriptCompDel);
    EXPECT_TRUE(AppOption.ScriptErrStop);
    const QStringList log = logLines();
    EXPECT_EQ(log.mid(0, 3), QStringList({"", "スクリプト実行 [ " + empty + " ]", "《エラー》"}));
    EXPECT_FALSE(log.join('\n').contains(later));
    EXPECT_EQ(messages.last(),
              QStringLiteral("スクリプトの実行を終了しました。\r\n( 2個のエラーが発生しました )"));
    // The script that ran without error left the list; the failed ones and the one never
    // reached stay.
    EXPECT_EQ(window->ScriptPaths(), QStringList({empty, bad, later}));
    EXPECT_EQ(error("SELECT * FROM NEVER").left(9), QStringLiteral("ORA-00942"));
    EXPECT_EQ(error("SELECT * FROM LATER").left(9), QStringLiteral("ORA-00942"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM DONE"), QStringList{"0"});
}

// A close of the runner asked for while a statement of its run goes on (its close button, its
// 終了): the statement stops, no further statement or script runs, and the window closes once
// the run has ended.
TEST_F(ScriptRunner, ACloseDuringAStatementStopsTheRunAndClosesOnceItHasEnded)
{
    const TqzGuiCallRunner runner;
    const QString endless = script("a_endless.sql", "BEGIN LOOP NULL; END LOOP; END;\n/\n");
    const QString later = script("b_later.sql", "CREATE TABLE AFTER_CLOSE (N NUMBER)\n");
    const struct
    {
        const char* name;
        std::function<void(TfrmExecScript&)> close;
    } cases[] = {
        {"the close button", [](TfrmExecScript& w) { w.windowHandle()->close(); }},
        {"終了", [](TfrmExecScript& w) { w.actExitExecute(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestWatchdog watchdog(std::chrono::seconds(60),
                                    std::string("a close during a script run: ") + c.name);
        window = std::make_unique<TfrmExecScript>(owner.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->AddScripts({endless, later});
        messages.clear();
        bool openAfterRequest = false;
        QTimer::singleShot(300, window.get(), [&] {
            c.close(*window);
            openAfterRequest = window->isVisible();
        });
        window->actExecExecute();
        EXPECT_TRUE(openAfterRequest);
        EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("ORA-01013")))
            << logLines().join('\n').toStdString();
        EXPECT_EQ(error("SELECT * FROM AFTER_CLOSE").left(9), QStringLiteral("ORA-00942"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 10000));
        EXPECT_FALSE(TqzLocalWait::ClosePending());
    }
}

TEST_F(ScriptRunner, AScriptInAnotherEncodingThanTheOptionsIsAReadError)
{
    // "日本" in Shift-JIS is no UTF-8.
    const QString other = script("sjis.sql", "INSERT INTO X VALUES ('\x93\xFA\x96\x7B')\n");
    window->AddScripts({other});
    window->actExecExecute();
    EXPECT_EQ(logLines().mid(0, 4),
              QStringList({"", "スクリプト実行 [ " + other + " ]", "《ファイル読込エラー》",
                           "テキストファイル形式の文字コードが一致していない可能性があります。"}));
    EXPECT_EQ(window->FinishedFlag(0), 0);
}

TEST_F(ScriptRunner, TheAnswerNoRunsNothingButKeepsTheBoxesStates)
{
    const QString good = script("good.sql", "CREATE TABLE NOT_RUN (N NUMBER)\n");
    window->AddScripts({good});
    compDel = true;
    answer = IDNO;
    window->actExecExecute();
    EXPECT_TRUE(AppOption.ScriptCompDel);
    EXPECT_FALSE(AppOption.ScriptErrStop);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(window->ScriptPaths(), QStringList{good});
    EXPECT_EQ(error("SELECT * FROM NOT_RUN").left(9), QStringLiteral("ORA-00942"));
}

TEST_F(ScriptRunner, MovingAndDeletingEntries)
{
    window->AddScripts({"/c.sql", "/a.sql", "/b.sql"});
    QListWidget* list = window->lstScript();
    list->item(2)->setSelected(true);
    window->actUp()->trigger();
    EXPECT_EQ(window->ScriptPaths(), QStringList({"/a.sql", "/c.sql", "/b.sql"}));
    list->item(0)->setSelected(true);
    EXPECT_FALSE(window->actUp()->isEnabled());
    window->actDownExecute();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.last(),
              QStringLiteral("同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"));
    window->actDelete()->trigger();
    EXPECT_EQ(window->ScriptPaths(), QStringList{"/b.sql"});
}

TEST_F(ScriptRunner, TheShownWindowOffersItsMenuToTheMenuBar)
{
    QPointer<TfrmExecScript> shown = TfrmExecScript::ShowWindow(owner.get());
    ASSERT_NE(shown, nullptr);
    auto* menu = qobject_cast<QMenu*>(shown->property("mergedMenu").value<QObject*>());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("スクリプト実行(&O)"));
    delete shown.data();
}

TEST(ScriptRunnerRegistration, TheMainWindowsScriptCommandFindsTheWindow)
{
    TqzWindowRegistry::instance().UnregisterCreator(QStringLiteral("TfrmExecScript"));
    RegisterScriptRunner();
    EXPECT_TRUE(TqzWindowRegistry::instance().HasCreator(QStringLiteral("TfrmExecScript")));
    TqzWindowRegistry::instance().UnregisterCreator(QStringLiteral("TfrmExecScript"));
}

TEST(ScriptLines, RemarkAndEmptyLinesAtTheEndsGoAndLongStatementsAreShortened)
{
    // Unlike the SQL window's rule, a query keeps its tabs: the runner only logs it.
    QStringList lines{"",    "REM first", "remark\tsecond", "select\tx", "REM inner", "FROM\tDUAL;",
                      "REM", "  "};
    StripScriptRemarkLines(lines);
    EXPECT_EQ(lines, QStringList({"select\tx", "REM inner", "FROM\tDUAL;"}));
    EXPECT_EQ(StatementExcerpt({"1", "2", "3", "4"}), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(StatementExcerpt({"1", "2", "3", "4", "5", "6"}),
              QStringList({"1", "2", "3", "  -- (中略) --", "6"}));
}

} // namespace
