// The trace window: tkprof run as a program with an argument list (a stand-in script records
// what it got), a failing tool reported, the enabling rules and the missing-file warnings.

#include "monitorfixture.h"

#include "browser/fobject.h"
#include "monitor/ftrace.h"
#include "shell/qzstdctl.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

class TraceTest : public MonitorWindowFixture
{
protected:
    void SetUp() override
    {
        MonitorWindowFixture::SetUp();
        AppOption.TempDir = folders.root() + QStringLiteral("/work/");
        QDir().mkpath(AppOption.TempDir);
        traceFile = folders.root() + QStringLiteral("/trace dir/qsdemo_ora_42.trc");
        QDir().mkpath(folders.root() + QStringLiteral("/trace dir"));
        TestEnv::writeFile(traceFile,
                           "*** SESSION ID:(21.3)\nPARSING IN CURSOR #1\nSELECT 1 FROM DUAL\nEND OF STMT\n");
        record = folders.root() + QStringLiteral("/args.txt");
    }

    // A tool that writes its arguments one a line, then an output file holding a zero byte.
    QString Recorder()
    {
        const QString path = folders.root() + QStringLiteral("/tkprof-ok");
        TestEnv::writeFile(path, QStringLiteral("#!/bin/sh\n"
                                                ": > '%1'\n"
                                                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                                                "printf 'formatted\\000text\\n' > \"$2\"\n")
                                     .arg(record)
                                     .toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // A tool that fails without writing anything.
    QString Failing()
    {
        const QString path = folders.root() + QStringLiteral("/tkprof-bad");
        TestEnv::writeFile(path, "#!/bin/sh\necho 'could not open trace file' >&2\nexit 3\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList Recorded() const
    {
        QString text = QString::fromUtf8(TestEnv::readFile(record));
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.split(QLatin1Char('\n'));
    }

    TfrmTrace* OpenTrace(const QString& tool)
    {
        TrcOption.TrcPgm = tool;
        TfrmObject* owner = OpenWindow(QStringLiteral("QSADMIN"));
        TfrmTrace* w = TfrmTrace::ShowWindow(owner, traceFile);
        EXPECT_NE(w, nullptr);
        return w;
    }

    // A click on the box itself.
    static void Toggle(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    QString traceFile;
    QString record;
};

TEST_F(TraceTest, TkprofGetsItsArgumentsWithoutTheLogonsPassword)
{
    TfrmTrace* w = OpenTrace(Recorder());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("トレース - ") + traceFile);
    // The raw page has the file from the start; the options page is shown.
    EXPECT_TRUE(w->txtLog()->toPlainText().contains(QLatin1String("PARSING IN CURSOR #1")));
    EXPECT_EQ(w->pagTrace()->currentIndex(), TfrmTrace::tabOption);

    Toggle(w->chkTKPROF());
    ASSERT_TRUE(w->chkTKPROF()->isChecked());
    if (w->chkPlan()->isChecked())
        Toggle(w->chkPlan());
    QTest::keyClicks(w->txtPrint(), QStringLiteral("10"));
    w->lstAll()->clearSelection();
    for (const char* label : {"解析処理 current 読込数", "実行処理 CPU時間"})
        w->lstAll()->findItems(QString::fromUtf8(label), Qt::MatchStartsWith).first()->setSelected(true);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnIns")), Qt::LeftButton);
    ASSERT_EQ(w->lstSelect()->count(), 2);

    ClickTab(w->pagTrace(), TfrmTrace::tabTKPROF);
    const QString output = folders.root() + QStringLiteral("/work/qsdemo_ora_42.prf");
    EXPECT_EQ(w->OutputFileName(), output);
    const QString aggregate =
        w->chkAggregate()->isChecked() ? QStringLiteral("Aggregate=yes") : QStringLiteral("Aggregate=no");
    const QString sys = w->chkSys()->isChecked() ? QStringLiteral("sys=yes") : QStringLiteral("sys=no");
    // A path with a blank arrives as one argument; the keys in the chosen list's order.
    EXPECT_EQ(Recorded(), QStringList({traceFile, output, "print=10", aggregate, sys, "sort=EXECPU,PRSCU"}));
    EXPECT_TRUE(w->lstSelect()->item(0)->text().startsWith(QStringLiteral("実行処理 CPU時間")));
    EXPECT_FALSE(Recorded().join(QLatin1Char(' ')).contains(QLatin1String("qsadmin")));
    // Zero bytes of the output show as blanks.
    EXPECT_EQ(w->txtTKPROF()->toPlainText(), QStringLiteral("formatted text\n"));
    // The options went back to the shared record.
    EXPECT_TRUE(TrcOption.TKProf);
    EXPECT_EQ(TrcOption.Print, QStringLiteral("10"));
    EXPECT_EQ(TrcOption.Sort.split(QLatin1Char('\n')).size(), 2);
    EXPECT_EQ(TrcOption.Path,
              QStringList{identifier + QStringLiteral("=") + folders.root() + QStringLiteral("/trace dir/")});
}

TEST_F(TraceTest, APlanUserGoesIntoExplainAndABadPlanTableIsRefused)
{
    TfrmTrace* w = OpenTrace(Recorder());
    ASSERT_NE(w, nullptr);
    Toggle(w->chkTKPROF());
    if (!w->chkPlan()->isChecked())
        Toggle(w->chkPlan());
    EXPECT_FALSE(w->txtUserID()->isEnabled());
    Toggle(w->rdoSelectUser());
    ASSERT_TRUE(w->txtUserID()->isEnabled());
    QTest::keyClicks(w->txtUserID(), QStringLiteral("PLANUSER"));
    QTest::keyClicks(w->txtPass(), QStringLiteral("pl'an"));
    QTest::keyClicks(w->txtPlanTable(), QStringLiteral("x; drop y"));
    {
        ScriptedPrompter prompter(&Agree);
        ClickTab(w->pagTrace(), TfrmTrace::tabTKPROF);
        EXPECT_EQ(prompter.texts(), QStringList{"実行計画用テーブル名が正しくありません。"});
        EXPECT_FALSE(QFile::exists(record));
    }
    w->txtPlanTable()->clear();
    QTest::keyClicks(w->txtPlanTable(), QStringLiteral("planuser.plan_table"));
    ClickTab(w->pagTrace(), TfrmTrace::tabLog);
    ClickTab(w->pagTrace(), TfrmTrace::tabTKPROF);
    const QStringList args = Recorded();
    ASSERT_GE(args.size(), 4);
    // The plan user's logon is what tkprof needs for explain=; the window's own logon stays out.
    EXPECT_EQ(args[2], QStringLiteral("explain='PLANUSER/pl''an@") + identifier + QLatin1Char('\''));
    EXPECT_EQ(args[3], QStringLiteral("table=PLANUSER.PLAN_TABLE"));
    EXPECT_FALSE(args.join(QLatin1Char(' ')).contains(QLatin1String("qsadmin")));
    // The plan password goes to the secret store with the next save, not into the settings.
    EXPECT_EQ(TrcOption.PlanUserID, QStringLiteral("PLANUSER"));
    EXPECT_EQ(TrcOption.PlanPass.Value(), QStringLiteral("pl'an"));
    EXPECT_TRUE(TrcOption.PlanPass.ChangedInThisRun());

    // The current user: the fields empty and disabled.
    Toggle(w->rdoCurrentUser());
    EXPECT_TRUE(w->txtUserID()->text().isEmpty());
    EXPECT_TRUE(w->txtPass()->text().isEmpty());
    EXPECT_FALSE(w->txtPass()->isEnabled());
}

TEST_F(TraceTest, AFailingToolEndsWithAWarning)
{
    TfrmTrace* w = OpenTrace(Failing());
    ASSERT_NE(w, nullptr);
    Toggle(w->chkTKPROF());
    ScriptedPrompter prompter(&Agree);
    ClickTab(w->pagTrace(), TfrmTrace::tabTKPROF);
    // The tool's own words come with its exit code.
    EXPECT_EQ(prompter.texts(),
              QStringList{"TKPROF の実行に失敗しました。\r\ncould not open trace file\r\n終了コード: 3"});
    EXPECT_EQ(w->txtTKPROF()->toPlainText(), QString());
}

TEST_F(TraceTest, EnablingRulesAndMissingFiles)
{
    TfrmTrace* w = OpenTrace(folders.root() + QStringLiteral("/no-such-tool"));
    ASSERT_NE(w, nullptr);
    // The sample database's stand-in beside the program took the missing tool's place.
    EXPECT_EQ(w->txtTracePgm()->text(), QStringLiteral(QS_TKPROF_STANDIN));
    w->txtTracePgm()->setText(folders.root() + QStringLiteral("/no-such-tool"));
    if (w->chkTKPROF()->isChecked())
        Toggle(w->chkTKPROF());
    // Without tkprof: no formatted page, every tkprof option off, the chooser button still usable.
    EXPECT_FALSE(w->pagTrace()->isTabVisible(TfrmTrace::tabTKPROF));
    for (QWidget* widget : std::initializer_list<QWidget*>{
             w->chkPlan(), w->chkAggregate(), w->chkSys(), w->lstAll(), w->lstSelect(), w->txtPrint(),
             w->txtTracePgm(), w->rdoSelectUser(), w->txtPlanTable(), w->txtUserID()})
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("btnTracePgm"))->isEnabled());

    Toggle(w->chkTKPROF());
    EXPECT_TRUE(w->pagTrace()->isTabVisible(TfrmTrace::tabTKPROF));
    EXPECT_TRUE(w->txtTracePgm()->isEnabled());
    {
        ScriptedPrompter prompter(&Agree);
        ClickTab(w->pagTrace(), TfrmTrace::tabTKPROF);
        EXPECT_EQ(prompter.texts(),
                  QStringList{"整形ツール(TKPROF)が見つかりません。\r\nファイル名を入力して下さい。"});
        EXPECT_EQ(w->pagTrace()->currentIndex(), TfrmTrace::tabOption);
    }
    {
        ScriptedPrompter prompter(&Agree);
        w->txtTraceFile()->setText(folders.root() + QStringLiteral("/gone.trc"));
        ClickTab(w->pagTrace(), TfrmTrace::tabLog);
        EXPECT_EQ(prompter.texts(),
                  QStringList{
                      "指定したトレースファイルが見つかりません。\r\nトレースファイル名を入力して下さい。"});
        w->txtTraceFile()->clear();
        ClickTool(w, w->findChild<QAction*>(QStringLiteral("btnRollback")));
        EXPECT_EQ(prompter.texts().last(), QStringLiteral("トレースファイル名を入力して下さい。"));
    }
}

} // namespace

TEST_F(TraceTest, OnTheSampleDatabaseItsStandInFormatsTheTrace)
{
    TestEnv::writeFile(traceFile, "*** SESSION ID:(21.3) 2026-01-05 10:00:00.000\n"
                                  "=====================\n"
                                  "PARSING IN CURSOR #1 len=18 dep=0 uid=106 oct=3 lid=106 tim=1 hv=1 ad='1' "
                                  "sqlid='abc'\n"
                                  "SELECT 1 FROM DUAL\n"
                                  "END OF STMT\n"
                                  "PARSE #1:c=0,e=120,p=0,cr=0,cu=0,mis=1,r=0,dep=0,og=1,plh=0,tim=10\n"
                                  "EXEC #1:c=40,e=40,p=0,cr=3,cu=0,mis=0,r=1,dep=0,og=1,plh=0,tim=50\n");
    // No tool chosen: the one beside the program is found for a sample database.
    TfrmTrace* w = OpenTrace(QString());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtTracePgm()->text(), QStringLiteral(QS_TKPROF_STANDIN));
    if (!w->chkTKPROF()->isChecked())
        Toggle(w->chkTKPROF());
    if (w->chkPlan()->isChecked())
        Toggle(w->chkPlan());
    ClickTab(w->pagTrace(), TfrmTrace::tabTKPROF);
    const QString output = w->txtTKPROF()->toPlainText();
    EXPECT_TRUE(output.contains(QStringLiteral("\nSELECT 1 FROM DUAL\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(
        QStringLiteral("\nParse        1      0.00       0.00          0          0          0  "
                       "         0\nExecute      1      0.00       0.00          0          "
                       "3          0           1\n")))
        << output.toStdString();
}

TEST_F(TraceTest, ASampleSessionsTraceIsFormattedWithTheRowsItFetched)
{
    auto traced = Open(QStringLiteral("TEASHOP"));
    traced->ExecuteSQL(QStringLiteral("ALTER SESSION SET SQL_TRACE = TRUE"));
    const QString query = QStringLiteral("SELECT CUSTOMER_ID FROM TEA_CUSTOMER WHERE CUSTOMER_ID <= 3");
    TqzQuery* rows = traced->OpenSQL(query);
    int fetched = 0;
    for (; !rows->eof(); rows->next())
        ++fetched;
    rows->close();
    ASSERT_EQ(fetched, 3);
    traced->ExecuteSQL(QStringLiteral("ALTER SESSION SET SQL_TRACE = FALSE"));
    traceFile =
        Rows(QStringLiteral("QSADMIN"),
             QStringLiteral("SELECT (SELECT VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest') || '/' "
                            "|| (SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name') || '_ora_' || "
                            "P.SPID || '.trc' FROM V$PROCESS P, V$SESSION S WHERE P.ADDR = S.PADDR "
                            "AND S.USERNAME = 'TEASHOP'"))
            .value(0);
    ASSERT_TRUE(QFile::exists(traceFile)) << traceFile.toStdString();

    // The options as they come: a plan asked for, which the stand-in cannot give.
    TrcOption.ExplainPlan = true;
    TfrmTrace* w = OpenTrace(QString());
    ASSERT_NE(w, nullptr);
    if (!w->chkTKPROF()->isChecked())
        Toggle(w->chkTKPROF());
    ASSERT_TRUE(w->chkPlan()->isChecked());
    ScriptedPrompter prompter(&Agree);
    ClickTab(w->pagTrace(), TfrmTrace::tabTKPROF);
    EXPECT_EQ(prompter.texts(), QStringList{"サンプルデータベースの TKPROF は実行計画を出力できません。\r\n"
                                            "実行計画なしで整形します。"});
    const QString output = w->txtTKPROF()->toPlainText();
    const qsizetype at = output.indexOf(QStringLiteral("\n") + query + QStringLiteral("\n"));
    ASSERT_GE(at, 0) << output.toStdString();
    const QString table = output.mid(at, output.indexOf(QStringLiteral("Parsing user id"), at) - at);
    const QRegularExpression fetchRow(
        QStringLiteral("\nFetch +\\d+ +[0-9.]+ +[0-9.]+ +\\d+ +\\d+ +\\d+ +3\n"));
    const QRegularExpression totalRow(
        QStringLiteral("\ntotal +\\d+ +[0-9.]+ +[0-9.]+ +\\d+ +\\d+ +\\d+ +3\n"));
    EXPECT_TRUE(fetchRow.match(table).hasMatch()) << table.toStdString();
    EXPECT_TRUE(totalRow.match(table).hasMatch()) << table.toStdString();
}
