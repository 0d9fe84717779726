// The load test window on the sample database, opened from the main window's ツール menu: a
// test of ten sessions running three statements completes with every session counted, the
// chart holds its points, closing the window while its sessions run is safe, a session that
// cannot be made is tried again and, when it still cannot, ends the test.

#include "monitor/fdbtest.h"

#include "monitorfixture.h"

#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzmemo.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QValueAxis>

#include <cmath>
#include <system_error>

namespace {

class DBTestWindow : public MonitorWindowFixture
{
protected:
    void SetUp() override
    {
        MonitorWindowFixture::SetUp();
        savedDBTest = DBTestOption;
        DBTestOption.Session = 10;
        DBTestOption.SpanTime = 0;
        DBTestOption.UserId.clear();
        DBTestOption.Error = true;
    }
    void TearDown() override
    {
        DBTestOption = savedDBTest;
        MonitorWindowFixture::TearDown();
    }

    TfrmDBTest* OpenFromToolMenu()
    {
        QMenuBar* bar = main->menuBar();
        QMenu* tool = main->Menu(QStringLiteral("mnuTool"));
        EXPECT_NE(tool, nullptr);
        if (!tool)
            return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tool->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([tool] { return tool->isVisible(); }));
        QAction* entry = main->Action(QStringLiteral("actToolDBTest"));
        EXPECT_TRUE(entry && entry->isEnabled());
        if (!entry)
            return nullptr;
        QTest::mouseClick(tool, Qt::LeftButton, {}, tool->actionGeometry(entry).center());
        QApplication::processEvents();
        const QList<TfrmDBTest*> found = Windows<TfrmDBTest>();
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? nullptr : found.first();
    }

    void ClickExec(TfrmDBTest& window)
    {
        auto* bar = window.findChild<QToolBar*>(QStringLiteral("tolCmd"));
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(window.Action(QStringLiteral("actExec")));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << window.Commands().join("|").toStdString() << " action "
                                         << window.Action(QStringLiteral("actExec"))->isEnabled() << " rows "
                                         << window.grdCommand()->RowCount();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The values an axis marks: its fixed ticks spread evenly, or its dynamic ones from the anchor.
    static QList<double> TickValues(const QValueAxis& axis)
    {
        QList<double> ticks;
        if (axis.tickType() == QValueAxis::TicksFixed) {
            for (int i = 0; i < axis.tickCount(); ++i)
                ticks << axis.min() + i * (axis.max() - axis.min()) / std::max(1, axis.tickCount() - 1);
            return ticks;
        }
        const double first =
            axis.tickAnchor() +
            std::ceil((axis.min() - axis.tickAnchor()) / axis.tickInterval()) * axis.tickInterval();
        for (double tick = first; tick <= axis.max() + 1e-9; tick += axis.tickInterval())
            ticks << tick;
        return ticks;
    }

    TDBTestOption savedDBTest;
};

TEST_F(DBTestWindow, TenSessionsOfAThreeStatementScriptCompleteWithEverySessionCounted)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    Rows(QStringLiteral("QSADMIN"), "SELECT 1 FROM DUAL");
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        session->ExecuteSQL(QStringLiteral("CREATE TABLE QSADMIN.LOADT (N NUMBER)"));
    }
    TfrmDBTest* window = OpenFromToolMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("DB負荷テスト - QSADMIN @ ") + identifier);
    EXPECT_EQ(window->txtSesCount()->text(), "10");
    EXPECT_FALSE(window->Action(QStringLiteral("actExec"))->isEnabled()) << "nothing to run yet";
    window->AddCommands({QStringLiteral("INSERT INTO LOADT VALUES (1);"),
                         QStringLiteral("UPDATE LOADT SET N = N + 1 WHERE N < 0\r\n/"),
                         QStringLiteral("SELECT COUNT(*) FROM LOADT")});
    EXPECT_EQ(window->grdCommand()->Cells(0, 3), "3");
    EXPECT_EQ(window->grdCommand()->Cells(0, 4), "");

    ClickExec(*window);
    EXPECT_TRUE(window->pnlExec()->isVisible());
    EXPECT_FALSE(window->txtSesCount()->isEnabled()) << "the settings stay as they are while the test runs";
    ASSERT_TRUE(
        QTest::qWaitFor([window] { return window->TestStopped() && window->FinishedCount() == 10; }, 120000));
    EXPECT_FALSE(window->TestCancelled());
    EXPECT_EQ(window->FirstError(), "");
    EXPECT_EQ(window->WorkerCount(), 10);
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"), "SELECT COUNT(*) FROM LOADT"), QStringList({"10"}));
    EXPECT_TRUE(window->txtLog()->Text().startsWith(QStringLiteral("負荷テストが完了しました。")))
        << window->txtLog()->Text().toStdString();
    EXPECT_TRUE(window->txtLog()->Text().contains(QStringLiteral("接続セッション数 : 10")));
    // The chart starts at (0, 0) and has one point per sample.
    ASSERT_GE(window->FinishedSeries()->count(), 2);
    EXPECT_EQ(window->FinishedSeries()->at(0), QPointF(0, 0));
    EXPECT_EQ(window->LockSeries()->count(), window->FinishedSeries()->count());
    EXPECT_TRUE(window->txtSesCount()->isEnabled());
    EXPECT_TRUE(window->Action(QStringLiteral("mnuOutputExcel"))->isEnabled());
    EXPECT_FALSE(window->btnCancel()->isEnabled());

    // Both axes mark whole seconds and counts, each once.
    auto* view = window->findChild<QChartView*>(QStringLiteral("chtPerform"));
    ASSERT_NE(view, nullptr);
    const QList<QAbstractAxis*> axes = view->chart()->axes();
    ASSERT_EQ(axes.size(), 2);
    for (QAbstractAxis* axis : axes) {
        auto* values = qobject_cast<QValueAxis*>(axis);
        ASSERT_NE(values, nullptr);
        const QList<double> ticks = TickValues(*values);
        ASSERT_GE(ticks.size(), 2);
        for (const double tick : ticks)
            EXPECT_EQ(tick, std::round(tick)) << axis->titleText().toStdString();
    }
    // The statistics' descriptions take the list's width beyond the name and value.
    if (window->lstStat()->isVisible()) {
        TqzListView* list = window->lstStat();
        EXPECT_GE(list->columnWidth(2),
                  list->viewport()->width() - list->columnWidth(0) - list->columnWidth(1));
    }
}

TEST_F(DBTestWindow, AFailingCommandIsShownOnceAndCancelsTheTestUnlessErrorsAreIgnored)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDBTest* window = OpenFromToolMenu();
    ASSERT_NE(window, nullptr);
    window->chkError()->setChecked(false);
    window->txtSesCount()->setText(QStringLiteral("4"));
    window->AddCommands({QStringLiteral("SELECT * FROM NO_SUCH_TABLE")});
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    ClickExec(*window);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->TestStopped(); }, 120000));
    EXPECT_TRUE(window->TestCancelled());
    EXPECT_FALSE(window->SessionsRunning());
    const QStringList shown = prompter.texts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("コマンドNO:1\r\nORA-00942"))) << shown[0].toStdString();
    EXPECT_TRUE(window->txtLog()->Text().startsWith(QStringLiteral("負荷テストを中断しました。")));
}

// A test whose sessions sleep far longer than it runs: 中止 while they sleep, or its time up
// at the first sample. Either way it says it ended only once no session of it is active.
TEST_F(DBTestWindow, AnEndedTestStopsTheStatementsItsSessionsStillRun)
{
    const struct
    {
        const char* name;
        int interval;
        bool cancel;
        const char* ended;
    } cases[] = {
        {"中止", 1, true, "負荷テストを中断しました。"},
        {"time", 0, false, "負荷テストが完了しました。"},
    };
    OpenWindow(QStringLiteral("QSADMIN"));
    const QString activeSessions =
        QStringLiteral("SELECT COUNT(*) FROM V$SESSION WHERE USERNAME = 'TEASHOP' AND STATUS = 'ACTIVE'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmDBTest* window = OpenFromToolMenu();
        ASSERT_NE(window, nullptr);
        window->txtSesCount()->setText(QStringLiteral("3"));
        window->spnTime()->setValue(c.interval);
        window->rdoUserID()->button(1)->click();
        window->txtUserID()->setText(QStringLiteral("TEASHOP"));
        window->txtPassword()->setText(QStringLiteral("teashop"));
        window->AddCommands(
            {QStringLiteral("begin dbms_lock.sleep(30); end;"), QStringLiteral("SELECT 1 FROM DUAL")});
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickExec(*window);
        if (c.cancel) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return Rows(QStringLiteral("QSADMIN"), activeSessions).value(0).toInt() > 0; }, 20000));
            ASSERT_TRUE(window->btnCancel()->isEnabled());
            QTest::mouseClick(window->btnCancel(), Qt::LeftButton);
        }
        // Long before the sleeps would end.
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->TestStopped(); }, 20000));
        EXPECT_EQ(Rows(QStringLiteral("QSADMIN"), activeSessions), QStringList{"0"});
        EXPECT_FALSE(window->SessionsRunning());
        EXPECT_EQ(window->TestCancelled(), c.cancel);
        EXPECT_EQ(window->FinishedCount(), 0) << "a session cut short has not finished";
        EXPECT_EQ(window->FirstError(), "") << "a statement the end stopped is no failure";
        EXPECT_EQ(prompter.count(), 0);
        const QString log = window->txtLog()->Text();
        EXPECT_TRUE(log.startsWith(QString::fromUtf8(c.ended))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("うち処理完了数 : 0"))) << log.toStdString();
        EXPECT_TRUE(window->Action(QStringLiteral("actExec"))->isEnabled());
        QPointer<TfrmDBTest> guard(window);
        window->CloseWindow();
        ASSERT_TRUE(QTest::qWaitFor([&guard] { return guard.isNull(); }, 20000));
    }
}

TEST_F(DBTestWindow, ClosingTheWindowWhileSessionsRunReportsNothingIntoIt)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDBTest* window = OpenFromToolMenu();
    ASSERT_NE(window, nullptr);
    QStringList commands;
    for (int i = 0; i < 30; ++i)
        commands << QStringLiteral("SELECT COUNT(*) FROM ALL_OBJECTS");
    window->AddCommands(commands);
    ClickExec(*window);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->WorkerCount() >= 3; }, 120000));
    QPointer<TfrmDBTest> guard(window);
    window->CloseWindow();
    ASSERT_TRUE(QTest::qWaitFor([&guard] { return guard.isNull(); }, 120000));
    QApplication::processEvents();
    EXPECT_TRUE(Windows<TfrmDBTest>().isEmpty());
}

TEST_F(DBTestWindow, CommandsLoadedFromAScriptAndATraceAreWrittenBackAsAScript)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDBTest* window = OpenFromToolMenu();
    ASSERT_NE(window, nullptr);
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("in.sql"));
    SaveLinesToFile({"SELECT 1 FROM DUAL;", "/", "BEGIN NULL; END;", "/"}, script, GetFileEncoding(), false);
    const QString trace = dir.filePath(QStringLiteral("in.trc"));
    SaveLinesToFile({"=====================", "PARSING IN CURSOR #1", "SELECT 2 FROM DUAL", "END OF STMT"},
                    trace, GetFileEncoding(), false);
    window->LoadCommandFile(script);
    window->LoadCommandFile(trace);
    EXPECT_EQ(window->Commands(),
              QStringList({"SELECT 1 FROM DUAL;", "BEGIN NULL; END;", "SELECT 2 FROM DUAL"}));
    const QString out = dir.filePath(QStringLiteral("DBTEST.sql"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    window->mnuOutputScript(out);
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("スクリプトに出力しました。")}));
    EXPECT_EQ(LoadLinesFromFile(out, GetFileEncoding()),
              QStringList({"SELECT 1 FROM DUAL", "/", "BEGIN NULL; END;", "/", "SELECT 2 FROM DUAL", "/"}));
}

TEST_F(DBTestWindow, ASessionCountBelowOneIsRefused)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDBTest* window = OpenFromToolMenu();
    ASSERT_NE(window, nullptr);
    window->AddCommands({QStringLiteral("SELECT 1 FROM DUAL")});
    window->txtSesCount()->setText(QStringLiteral("0"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    ClickExec(*window);
    EXPECT_EQ(prompter.texts().size(), 1);
    EXPECT_FALSE(window->pnlExec()->isVisible());
    EXPECT_EQ(window->WorkerCount(), 0);
}

TEST_F(DBTestWindow, FirstShowingGivesTheCommandButtonsTheirWidthAndTheGridTheKeys)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDBTest* window = OpenFromToolMenu();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("tolCmd"));
    ASSERT_NE(bar, nullptr);
    for (const char* name : {"actExec", "actOutput", "actExit"}) {
        QWidget* button = bar->widgetForAction(window->Action(QString::fromLatin1(name)));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GE(button->width(), 78) << name;
    }
    EXPECT_EQ(window->focusWidget(), window->grdCommand());
}

TEST_F(DBTestWindow, TheStatusPaneIsAReadOnlyMemoWithoutRulerOrScrollBars)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDBTest* window = OpenFromToolMenu();
    ASSERT_NE(window, nullptr);
    window->txtSesCount()->setText(QStringLiteral("2"));
    window->AddCommands({QStringLiteral("SELECT 1 FROM DUAL")});
    ClickExec(*window);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->TestStopped(); }, 120000));
    TqzMemo* log = window->txtLog();
    EXPECT_TRUE(log->ReadOnly());
    EXPECT_EQ(log->ScrollBars(), ssNone);
    EXPECT_FALSE(log->Ruler()->Visible());
    const QString shown = log->Text();
    const QStringList lines = shown.split(QRegularExpression(QStringLiteral("\r?\n")));
    ASSERT_GE(lines.size(), 5) << shown.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("負荷テストが完了しました。"));
    EXPECT_EQ(lines[1], QStringLiteral("----------------------------"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("経過時間         : ")));
    // Typing into it changes nothing.
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(log, QStringLiteral("xyz"));
    QTest::keyClick(log, Qt::Key_Return);
    EXPECT_EQ(log->Text(), shown);
}

TEST_F(DBTestWindow, ASessionThatCannotBeMadeIsTriedAgainAtOnce)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDBTest* window = OpenFromToolMenu();
    ASSERT_NE(window, nullptr);
    int attempts = 0;
    window->SetWorkerMaker([&attempts](std::shared_ptr<TLoadTestState> state, TLoadTestHost host,
                                       TLoadTestSettings settings, int index) {
        // The second session fails twice before it is made.
        ++attempts;
        if (attempts == 2 || attempts == 3)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::make_unique<TqzThread>(std::move(state), std::move(host), std::move(settings), index);
    });
    window->txtSesCount()->setText(QStringLiteral("3"));
    window->AddCommands({QStringLiteral("SELECT 1 FROM DUAL")});
    ScriptedPrompter prompter; // no message expected
    ClickExec(*window);
    ASSERT_TRUE(
        QTest::qWaitFor([window] { return window->TestStopped() && window->FinishedCount() == 3; }, 120000));
    EXPECT_FALSE(window->TestCancelled());
    EXPECT_EQ(window->WorkerCount(), 3);
    EXPECT_EQ(attempts, 5);
    EXPECT_EQ(prompter.count(), 0);
}

TEST_F(DBTestWindow, ASessionThatStillCannotBeMadeEndsTheTestWithTheReason)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDBTest* window = OpenFromToolMenu();
    ASSERT_NE(window, nullptr);
    int attempts = 0;
    window->SetWorkerMaker([&attempts](std::shared_ptr<TLoadTestState>, TLoadTestHost, TLoadTestSettings,
                                       int) -> std::unique_ptr<TqzThread> {
        ++attempts;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    window->txtSesCount()->setText(QStringLiteral("3"));
    window->AddCommands({QStringLiteral("SELECT 1 FROM DUAL")});
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    ClickExec(*window);
    ASSERT_TRUE(QTest::qWaitFor([&prompter] { return prompter.count() > 0; }, 120000));
    QTest::qWait(50); // the window stays idle: nothing is tried again
    EXPECT_EQ(attempts, 3);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("セッションを作成できませんでした。\r\n")))
        << prompter.texts()[0].toStdString();
    EXPECT_EQ(prompter.icons(), std::vector<TqzMessageDialog::Icon>({TqzMessageDialog::Icon::Warning}));
    EXPECT_TRUE(window->TestStopped());
    EXPECT_TRUE(window->TestCancelled());
    EXPECT_EQ(window->WorkerCount(), 0);
    EXPECT_FALSE(window->TimerSession()->isActive());
    EXPECT_FALSE(window->TimerStat()->isActive());
    EXPECT_TRUE(window->txtLog()->Text().startsWith(QStringLiteral("負荷テストを中断しました。")));
    EXPECT_TRUE(window->Action(QStringLiteral("actExec"))->isEnabled());
}

TEST_F(DBTestWindow, TheOpenDialogComesWithOnlyTheEscapeHintInTheStatusBar)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDBTest* window = OpenFromToolMenu();
    ASSERT_NE(window, nullptr);
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("in.sql"));
    SaveLinesToFile({"SELECT 1 FROM DUAL", "/", "SELECT 2 FROM DUAL"}, script, GetFileEncoding(), false);
    QString hint;
    QStringList filters;
    QString caption;
    ScriptedPrompter prompter([&](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        if (!files)
            return 0;
        hint = main->MessageText();
        filters = files->nameFilters();
        caption = files->windowTitle();
        files->selectFile(script);
        return int(QDialog::Accepted);
    });
    auto* bar = window->findChild<QToolBar*>(QStringLiteral("tolCommand"));
    ASSERT_NE(bar, nullptr);
    QWidget* button = bar->widgetForAction(window->Action(QStringLiteral("btnTrace")));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(caption, QStringLiteral("ファイルを開く"));
    EXPECT_EQ(hint, QStringLiteral(" [ESC]キーを押すと処理を中断"));
    EXPECT_EQ(filters.size(), 3);
    EXPECT_EQ(window->Commands(), QStringList({"SELECT 1 FROM DUAL", "SELECT 2 FROM DUAL"}));
}

} // namespace
