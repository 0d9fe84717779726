// Long database calls with the program's call runner installed: the windows keep painting and
// their timers firing, the user's clicks and keys are held back, Escape stops the call with
// Oracle's cancel error and the session goes on, a window's close stops the call and runs after
// it; a call made meanwhile on the same connection waits for the running one, and a data frame
// fetches on as its grid scrolls.

#include "platform/db/sampletestenv.h"

#include "common/qzcallrunner.h"
#include "common/qzlocalwait.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "grid/qzdbgrid.h"
#include "grid/rdata.h"
#include "platform/db/qzblockingcall.h"
#include "shell/eabort.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Runs in the sample database until it is stopped: a count over two thousand million
// generated rows.
const QString LongCount = QStringLiteral("SELECT COUNT(*) FROM DUAL CONNECT BY LEVEL <= 2000000000");

// A widget that counts its paint events.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Stops the running call of a connection from another thread after a delay, as a second
// program would; a guard against a test that never ends, too.
class BreakLater
{
public:
    BreakLater(TqzConnection& connection, std::chrono::milliseconds delay)
        : m_thread([this, &connection, delay] {
            std::unique_lock lock(m_mutex);
            if (!m_cancelled.wait_for(lock, delay, [this] { return m_dismissed; }))
                connection.breakExecution();
        })
    {
    }
    ~BreakLater()
    {
        {
            std::lock_guard lock(m_mutex);
            m_dismissed = true;
        }
        m_cancelled.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cancelled;
    bool m_dismissed = false;
    std::thread m_thread;
};

// Posts an Escape key press to the focused control of the active window after `ms`.
void escapeAfter(int ms)
{
    QTimer::singleShot(ms, [] {
        QWidget* target =
            QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
}

class CallRunner : public dbtest::SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("OK"), &window);
        edit = new QLineEdit(&window);
        painted = new PaintCounter;
        painted->setMinimumSize(100, 40);
        layout->addWidget(button);
        layout->addWidget(edit);
        layout->addWidget(painted);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        query.setConnection(main.get());
    }
    void TearDown() override
    {
        query.close();
        SampleFixture::TearDown();
    }

    // The text of the error that opening `sql` raises, and how long it took.
    QString openError(const QString& sql, qint64* elapsedMs = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        QString text;
        query.setSQL(sql);
        try {
            query.open();
        } catch (const EDatabaseError& e) {
            text = e.message();
        }
        if (elapsedMs)
            *elapsedMs = clock.elapsed();
        return text;
    }

    const TqzGuiCallRunner runner;
    QWidget window;
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
    PaintCounter* painted = nullptr;
    int clicks = 0;
    TqzQuery query;
};

const QString Cancelled = QStringLiteral("ORA-01013: user requested cancel of current operation");

TEST_F(CallRunner, EscapeStopsALongQueryWithOraclesCancelErrorAndTheSessionGoesOn)
{
    const BreakLater guard(*main, std::chrono::seconds(30));
    escapeAfter(300);
    qint64 elapsed = 0;
    EXPECT_EQ(openError(LongCount, &elapsed), Cancelled);
    EXPECT_LT(elapsed, 10000);
    EXPECT_FALSE(query.active());
    // The same session answers the next statements, the cancelled one too once it is short.
    EXPECT_EQ(rows(QStringLiteral("SELECT 'ok' FROM DUAL")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM DUAL CONNECT BY LEVEL <= 1000")),
              QStringList{QStringLiteral("1000")});
    exec(QStringLiteral("CREATE TABLE AFTER_CANCEL (N NUMBER)"));
    EXPECT_EQ(exec(QStringLiteral("INSERT INTO AFTER_CANCEL VALUES (1)")), 1);
}

TEST_F(CallRunner, AResultLeftOpenOnTheSessionReadsOnAfterAnotherQueryWasCancelled)
{
    const BreakLater guard(*main, std::chrono::seconds(30));
    TqzQuery earlier;
    earlier.setConnection(main.get());
    earlier.setRowsetSize(10);
    earlier.setSQL(QStringLiteral("SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 100"));
    earlier.open();
    ASSERT_EQ(earlier.recordCount(), 10);
    escapeAfter(300);
    EXPECT_EQ(openError(LongCount), Cancelled);
    earlier.fetchAll();
    EXPECT_EQ(earlier.recordCount(), 100);
    EXPECT_EQ(rows(QStringLiteral("SELECT 'ok' FROM DUAL")), QStringList{QStringLiteral("ok")});
}

TEST_F(CallRunner, TimersFireAndWindowsRepaintWhileTheCallRuns)
{
    const BreakLater guard(*main, std::chrono::seconds(30));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        painted->update();
    });
    ticker.start(25);
    QApplication::processEvents();
    const int paintsBefore = painted->paints;
    escapeAfter(500);
    EXPECT_EQ(openError(LongCount), Cancelled);
    // The short wait before the loop takes a tenth of a second; the rest ticks and paints.
    EXPECT_GE(ticks, 5);
    EXPECT_GE(painted->paints - paintsBefore, 3);
    // The wait cursor is gone with the call.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Where the wait cursors are quiet (work known to be short), a call that lasts still shows
// the wait cursor while the runner waits for it.
TEST_F(CallRunner, ALongCallShowsTheWaitCursorWhereTheWaitCursorsAreQuiet)
{
    const BreakLater guard(*main, std::chrono::seconds(30));
    const TqzQuietWaitCursors quiet;
    {
        const TqzSqlWaitCursor short_;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    std::optional<Qt::CursorShape> duringCall;
    QTimer::singleShot(300, [&] {
        if (const QCursor* cursor = QApplication::overrideCursor())
            duringCall = cursor->shape();
    });
    escapeAfter(500);
    EXPECT_EQ(openError(LongCount), Cancelled);
    EXPECT_EQ(duringCall, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CallRunner, ClicksAndKeysDuringTheCallReachNoControl)
{
    const BreakLater guard(*main, std::chrono::seconds(30));
    QTimer::singleShot(200, [this] {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    escapeAfter(400);
    EXPECT_EQ(openError(LongCount), Cancelled);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->text(), QString());
    // Once the call has ended, the input goes where it belongs again.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
}

// A window that records its closes and whether a call was waited for at each.
class CloseRecorder : public QWidget
{
public:
    int closes = 0;
    bool closedDuringCall = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        closedDuringCall = closedDuringCall || TqzLocalWait::Active();
        event->accept();
    }
};

// The ways a plain window's close is asked for: the window system's close button, the program's
// own close.
struct CloseKind
{
    const char* name;
    std::function<void(QWidget&)> close;
};
const CloseKind kCloseKinds[] = {
    {"close button", [](QWidget& w) { w.windowHandle()->close(); }},
    {"program", [](QWidget& w) { w.close(); }},
};

// A plain window's close asked for while a call waits (the window system's close button, the
// program's own close) never runs under the call: it stops the call, and the window closes once
// the call has returned. A dialog's close runs at once.
TEST_F(CallRunner, AWindowsCloseDuringTheCallStopsItAndRunsOnceItHasReturned)
{
    for (const CloseKind& c : kCloseKinds) {
        SCOPED_TRACE(c.name);
        const BreakLater guard(*main, std::chrono::seconds(30));
        CloseRecorder target;
        target.resize(200, 100);
        target.show();
        QDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
        bool shownAfterRequest = false;
        bool dialogShown = true;
        QTimer::singleShot(300, [&] {
            c.close(target);
            shownAfterRequest = target.isVisible();
            dialog.close();
            dialogShown = dialog.isVisible();
        });
        EXPECT_EQ(openError(LongCount), Cancelled);
        EXPECT_TRUE(shownAfterRequest);
        EXPECT_FALSE(dialogShown);
        EXPECT_EQ(target.closes, 0);
        EXPECT_TRUE(target.isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !target.isVisible(); }, 10000));
        EXPECT_EQ(target.closes, 1);
        EXPECT_FALSE(target.closedDuringCall);
        EXPECT_FALSE(TqzLocalWait::ClosePending());
        // The session goes on.
        EXPECT_EQ(rows(QStringLiteral("SELECT 'ok' FROM DUAL")), QStringList{QStringLiteral("ok")});
    }
}

// A wait for a window (an execution window's run, a modal form) lets that window's close
// through, so that the wait can end; asked for while a call within that wait blocks the input,
// the close stops only the call and runs once it has returned, still within the outer wait:
// its handler and its questions never run under the call.
TEST_F(CallRunner, TheCloseOfAWaitedWindowDuringACallRunsOnceTheCallHasReturned)
{
    for (const CloseKind& c : kCloseKinds) {
        SCOPED_TRACE(c.name);
        const BreakLater guard(*main, std::chrono::seconds(30));
        CloseRecorder target;
        target.resize(200, 100);
        target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
        bool outerStopped = false;
        const TqzLocalWait outer([&outerStopped] { outerStopped = true; }, TqzLocalWait::Input::Free,
                                 {&target});
        QTimer::singleShot(300, &target, [&] { c.close(target); });
        EXPECT_EQ(openError(LongCount), Cancelled);
        EXPECT_EQ(target.closes, 0);
        EXPECT_FALSE(outerStopped);
        EXPECT_TRUE(TqzLocalWait::ClosePending());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !target.isVisible(); }, 10000));
        EXPECT_EQ(target.closes, 1);
        EXPECT_FALSE(TqzLocalWait::ClosePending());
    }
}

// A box opened while a call blocks the input (a timer's message) takes the user's keys and
// clicks: it is answered, and the call goes on.
TEST_F(CallRunner, ABoxOpenedDuringTheCallTakesItsAnswer)
{
    const BreakLater stop(*main, std::chrono::seconds(2));
    QString typed;
    int result = -1;
    QTimer::singleShot(200, [&] {
        QDialog box;
        auto* answer = new QLineEdit(&box);
        auto* ok = new QPushButton(QStringLiteral("OK"), &box);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        auto* layout = new QVBoxLayout(&box);
        layout->addWidget(answer);
        layout->addWidget(ok);
        QTimer::singleShot(100, &box, [&] {
            QTest::keyClicks(answer, QStringLiteral("yes"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        // Never left open when the input does not reach it.
        QTimer::singleShot(1500, &box, &QDialog::reject);
        result = box.exec();
        typed = answer->text();
    });
    EXPECT_EQ(openError(LongCount), Cancelled);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(typed, QStringLiteral("yes"));
    // The window under the box still takes nothing while the call runs.
    EXPECT_EQ(clicks, 0);
}

TEST_F(CallRunner, ACallOnTheSameConnectionWaitsForTheRunningOne)
{
    // The timer's query blocks this thread until the long one ends, so another thread stops it.
    const BreakLater stop(*main, std::chrono::milliseconds(800));
    QElapsedTimer clock;
    QStringList nested;
    qint64 nestedEnded = 0;
    QTimer::singleShot(150, [&] {
        nested = rows(QStringLiteral("SELECT 'nested' FROM DUAL"));
        nestedEnded = clock.elapsed();
    });
    clock.start();
    EXPECT_EQ(openError(LongCount), Cancelled);
    EXPECT_EQ(nested, QStringList{QStringLiteral("nested")});
    // It could only run once the break had ended the long call.
    EXPECT_GE(nestedEnded, 750);
}

TEST_F(CallRunner, ACallOnAnotherConnectionRunsAtOnce)
{
    const BreakLater stop(*main, std::chrono::milliseconds(1500));
    std::unique_ptr<TqzConnection> other = connect(QStringLiteral("READER"));
    QElapsedTimer clock;
    QStringList nested;
    qint64 nestedEnded = 0;
    QTimer::singleShot(150, [&] {
        nested = rows(*other, QStringLiteral("SELECT 'other' FROM DUAL"));
        nestedEnded = clock.elapsed();
    });
    clock.start();
    EXPECT_EQ(openError(LongCount), Cancelled);
    EXPECT_EQ(nested, QStringList{QStringLiteral("other")});
    EXPECT_LT(nestedEnded, 1200);
}

TEST_F(CallRunner, EscapeStopsAFetchAndTheRowsFetchedBeforeStay)
{
    const BreakLater guard(*main, std::chrono::seconds(30));
    exec(QStringLiteral("CREATE TABLE T (N NUMBER)"));
    exec(QStringLiteral("INSERT INTO T SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3000"));
    exec(QStringLiteral("COMMIT"));
    // The first row comes at once; the next one is thousands of millions of rows away.
    query.setRowsetSize(1);
    query.setSQL(QStringLiteral("SELECT A.N FROM T A, T B, T C "
                                "WHERE A.N = 1 AND B.N = 1 AND C.N = 1 OR A.N + B.N + C.N < 0"));
    query.open();
    ASSERT_EQ(query.recordCount(), 1);
    // A control asking the same query for more while its fetch runs gets nothing now.
    bool moreWhileFetching = true;
    QTimer::singleShot(200, [&] { moreWhileFetching = query.fetchTo(10); });
    escapeAfter(400);
    QString text;
    try {
        query.fetchAll();
    } catch (const EDatabaseError& e) {
        text = e.message();
    }
    EXPECT_EQ(text, Cancelled);
    EXPECT_FALSE(moreWhileFetching);
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.fields(0).asInteger(), 1);
    query.close();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T")), QStringList{QStringLiteral("3000")});
}

TEST_F(CallRunner, QuickCallsGiveTheSameResultsAsWithoutTheRunner)
{
    exec(QStringLiteral("CREATE TABLE NUMS (N NUMBER PRIMARY KEY, T VARCHAR2(20))"));
    exec(QStringLiteral("INSERT INTO NUMS SELECT LEVEL, 'n' || LEVEL FROM DUAL CONNECT BY LEVEL <= 2500"));
    exec(QStringLiteral("COMMIT"));
    query.setRowsetSize(100);
    query.setSQL(QStringLiteral("SELECT N, T FROM NUMS WHERE N > :LOW ORDER BY N"));
    query.paramByName(QStringLiteral("LOW")).setAsInteger(0);
    query.open();
    query.fetchAll();
    ASSERT_EQ(query.recordCount(), 2500);
    for (int i : {0, 99, 100, 1234, 2499}) {
        query.moveTo(i);
        EXPECT_EQ(query.fields(0).asInteger(), i + 1);
        EXPECT_EQ(query.fields(1).asString(), QStringLiteral("n%1").arg(i + 1));
    }
    // Array execution reports the rows done before a failing row, errors come as they are.
    TqzQuery insert;
    insert.setConnection(main.get());
    insert.setSQL(QStringLiteral("INSERT INTO NUMS (N) VALUES (:N)"));
    insert.setArraySize(3);
    for (int row = 0; row < 3; ++row)
        insert.params()[0].setValueAt(row, QVariant::fromValue<qlonglong>(row == 2 ? 1 : 3000 + row));
    EXPECT_THROW(insert.execute(3), EDatabaseError);
    EXPECT_EQ(insert.rowsAffectedByRow(), (std::vector<qint64>{1, 1}));
    EXPECT_TRUE(error(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")).startsWith(QStringLiteral("ORA-00942")));
}

// --- a data frame ---------------------------------------------------------------------------

class FrameHost : public IDataFrameHost
{
public:
    TDataHostKind DataHostKind() const override { return TDataHostKind::SQLWindow; }
    QString RecordLimitText() const override { return {}; }
    IObjectWindow* ObjectWindow() const override { return nullptr; }
    void ReloadData() override {}
};

class FrameCallRunner : public dbtest::SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        previous = SetPrompter([this](QDialog& dialog) {
            if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog))
                messages << box->text();
            return int(QDialog::Accepted);
        });
        frame = std::make_unique<TfraData>(&host);
        frame->qryData().setConnection(main.get());
        frame->qryLob().setConnection(main.get());
        frame->setTableName(QStringLiteral("SQL"));
        frame->resize(600, 300);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        frame->grdData1()->setFocus();
    }
    void TearDown() override
    {
        frame.reset();
        SetPrompter(previous);
        SampleFixture::TearDown();
    }
    void open(const QString& sql)
    {
        frame->setSQL(sql);
        frame->Prepare();
        frame->Open();
    }

    const TqzGuiCallRunner runner;
    FrameHost host;
    std::unique_ptr<TfraData> frame;
    TqzPrompter previous;
    QStringList messages;
};

TEST_F(FrameCallRunner, EscapeCancelsTheFramesLongQueryAndItOpensTheNextOne)
{
    const BreakLater guard(*main, std::chrono::seconds(30));
    escapeAfter(300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(open(LongCount), EAbort);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(messages, QStringList{Cancelled});
    EXPECT_FALSE(frame->qryData().active());

    open(QStringLiteral("SELECT LEVEL N FROM DUAL CONNECT BY LEVEL <= 5000"));
    ASSERT_TRUE(frame->qryData().active());
    EXPECT_LT(frame->qryData().recordCount(), 5000);
    // Fetching goes on as the grid moves down.
    QTest::keyClick(frame->grdData1(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(frame->qryData().recordCount(), 5000);
    EXPECT_EQ(frame->qryData().fields(0).asInteger(), 5000);
}

} // namespace
