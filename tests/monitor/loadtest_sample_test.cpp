// Load test workers on the sample database: each session on its own thread runs the command
// list once; the first failure of a test is recorded once; a window that goes while workers
// wait for it lets them end.

#include "monitor/loadtest.h"

#include "sampletestenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>

#include <map>

using namespace dbtest;

namespace {

class LoadTestWorkers : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE LOADT (N NUMBER)");
        exec("CREATE TABLE LOADC (C NUMBER)");
        exec("INSERT INTO LOADC VALUES (0)");
        main->commit();
    }

    TLoadTestSettings settings(const QStringList& commands, const QString& password = QStringLiteral("scott"))
    {
        TLoadTestSettings s;
        s.Database = identifier;
        s.UserName = QStringLiteral("SCOTT");
        s.Password = password;
        s.AuthMode = QStringLiteral("Normal");
        s.Commands = commands;
        return s;
    }

    // Starts the workers and serves their hand-overs until all have ended.
    void run(const TLoadTestSettings& s, int count)
    {
        state = std::make_shared<TLoadTestState>(&receiver);
        TLoadTestHost host;
        host.ReportError = [this] { ++errorReports; };
        host.ReportEnd = [this](int index) { ++ends[index]; };
        std::vector<std::unique_ptr<TqzThread>> workers;
        for (int i = 0; i < count; ++i) {
            ++state->Created;
            workers.push_back(std::make_unique<TqzThread>(state, host, s, i));
        }
        QDeadlineTimer deadline(120000);
        while (state->Finished < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (const auto& worker : workers)
            EXPECT_TRUE(worker->IsDone());
        workers.clear();
    }

    QObject receiver;
    std::shared_ptr<TLoadTestState> state;
    int errorReports = 0;
    std::map<int, int> ends;
};

TEST_F(LoadTestWorkers, TenSessionsRunAThreeStatementScriptOnceEach)
{
    run(settings({"INSERT INTO LOADT VALUES (1);", "UPDATE LOADC SET C = C + 1\r\n/", "",
                  "SELECT COUNT(*) FROM LOADT", ""}),
        10);
    EXPECT_EQ(state->Finished, 10);
    EXPECT_EQ(state->FirstError(), "");
    EXPECT_EQ(errorReports, 0);
    ASSERT_EQ(ends.size(), 10u);
    for (const auto& [index, count] : ends)
        EXPECT_EQ(count, 1) << index;
    // Each session's insert and update were committed.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM LOADT"), QStringList({"10"}));
    EXPECT_EQ(rows("SELECT C FROM LOADC"), QStringList({"10"}));
}

TEST_F(LoadTestWorkers, OnlyTheFirstFailureIsRecordedAndTheCommandsAfterItStillRun)
{
    run(settings(
            {"INSERT INTO LOADT VALUES (1)", "SELECT * FROM NO_SUCH_TABLE", "INSERT INTO LOADT VALUES (2)"}),
        6);
    EXPECT_EQ(errorReports, 1);
    EXPECT_TRUE(state->FirstError().startsWith("コマンドNO:2\r\nORA-00942"))
        << state->FirstError().toStdString();
    EXPECT_EQ(rows("SELECT N, COUNT(*) FROM LOADT GROUP BY N ORDER BY N"), QStringList({"1|6", "2|6"}));
}

TEST_F(LoadTestWorkers, ABlankListConnectsAndEndsEverySession)
{
    run(settings({"", "  ", "\r\n"}), 3);
    EXPECT_EQ(state->Finished, 3);
    EXPECT_EQ(state->FirstError(), "");
}

TEST_F(LoadTestWorkers, ASessionThatCannotConnectReportsItsErrorAndCountsAsEnded)
{
    run(settings({"INSERT INTO LOADT VALUES (1)"}, QStringLiteral("wrong")), 2);
    EXPECT_EQ(state->Finished, 2);
    EXPECT_EQ(errorReports, 1);
    EXPECT_TRUE(state->FirstError().startsWith("ORA-01017")) << state->FirstError().toStdString();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM LOADT"), QStringList({"0"}));
}

TEST_F(LoadTestWorkers, AWindowThatGoesWhileWorkersWaitForItLetsThemEnd)
{
    // Nobody serves the hand-overs: the workers wait for their end report (and the later ones
    // for their logon) until the window detaches.
    state = std::make_shared<TLoadTestState>(&receiver);
    TLoadTestHost host;
    host.ReportEnd = [this](int index) { ++ends[index]; };
    std::vector<std::unique_ptr<TqzThread>> workers;
    for (int i = 0; i < 8; ++i) {
        ++state->Created;
        workers.push_back(std::make_unique<TqzThread>(state, host, settings({"SELECT 1 FROM DUAL"}), i));
    }
    state->Detach();
    workers.clear(); // joins
    QCoreApplication::processEvents();
    EXPECT_TRUE(ends.empty()) << "nothing reaches a window that has gone";
    EXPECT_EQ(state->Finished, 0);
}

} // namespace
