// The load test window on the sample database, opened from the main window's ツール menu: a
// test of ten sessions running three statements completes with every session counted, the
// chart holds its points, and closing the window while its sessions run is safe.

#include "monitor/fdbtest.h"

#include "monitorfixture.h"

#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QLineSeries>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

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
    EXPECT_TRUE(window->txtLog()->toPlainText().startsWith(QStringLiteral("負荷テストが完了しました。")))
        << window->txtLog()->toPlainText().toStdString();
    EXPECT_TRUE(window->txtLog()->toPlainText().contains(QStringLiteral("接続セッション数 : 10")));
    // The chart starts at (0, 0) and has one point per sample.
    ASSERT_GE(window->FinishedSeries()->count(), 2);
    EXPECT_EQ(window->FinishedSeries()->at(0), QPointF(0, 0));
    EXPECT_EQ(window->LockSeries()->count(), window->FinishedSeries()->count());
    EXPECT_TRUE(window->txtSesCount()->isEnabled());
    EXPECT_TRUE(window->Action(QStringLiteral("mnuOutputExcel"))->isEnabled());
    EXPECT_FALSE(window->btnCancel()->isEnabled());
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
    ASSERT_TRUE(
        QTest::qWaitFor([window] { return window->FinishedCount() == window->WorkerCount(); }, 120000));
    const QStringList shown = prompter.texts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("コマンドNO:1\r\nORA-00942"))) << shown[0].toStdString();
    EXPECT_TRUE(window->txtLog()->toPlainText().startsWith(QStringLiteral("負荷テストを中断しました。")));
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

} // namespace
