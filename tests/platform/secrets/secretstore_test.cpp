#include "platform/secrets/keychainsecretstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

namespace {

// The real secret service is only reachable on a session bus (scripts/test starts one with
// an unlocked keyring).
bool haveSessionBus()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

QString testService()
{
    return QStringLiteral("Quillstone test %1").arg(QCoreApplication::applicationPid());
}

TEST(MemorySecretStore, KeepsRemovesAndReportsUnavailable)
{
    MemorySecretStore store;
    EXPECT_EQ(store.read(QStringLiteral("EXPORT\\Pass")).status, SecretStore::Status::NotFound);
    EXPECT_EQ(store.write(QStringLiteral("EXPORT\\Pass"), QStringLiteral("tiger ")), SecretStore::Status::Ok);
    const auto found = store.read(QStringLiteral("EXPORT\\Pass"));
    EXPECT_EQ(found.status, SecretStore::Status::Ok);
    EXPECT_EQ(found.secret, QStringLiteral("tiger "));
    EXPECT_EQ(store.remove(QStringLiteral("EXPORT\\Pass")), SecretStore::Status::Ok);
    EXPECT_EQ(store.read(QStringLiteral("EXPORT\\Pass")).status, SecretStore::Status::NotFound);

    store.setAvailable(false);
    EXPECT_EQ(store.read(QStringLiteral("x")).status, SecretStore::Status::Unavailable);
    EXPECT_EQ(store.write(QStringLiteral("x"), QStringLiteral("y")), SecretStore::Status::Unavailable);
    EXPECT_TRUE(store.entries().empty());
}

TEST(KeychainSecretStore, WritesReadsOverwritesAndRemovesInTheSecretService)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus: run through scripts/test";
    KeychainSecretStore store(testService(), 20000);
    const QString key = QStringLiteral("EXPORT\\Pass");
    store.remove(key);

    QString error;
    ASSERT_EQ(store.write(key, QStringLiteral("Tiger#1 パス"), &error), SecretStore::Status::Ok)
        << error.toStdString();
    auto result = store.read(key);
    ASSERT_EQ(result.status, SecretStore::Status::Ok) << result.error.toStdString();
    EXPECT_EQ(result.secret, QStringLiteral("Tiger#1 パス"));

    ASSERT_EQ(store.write(key, QStringLiteral("second"), &error), SecretStore::Status::Ok);
    EXPECT_EQ(store.read(key).secret, QStringLiteral("second"));

    // Another service name is another place.
    KeychainSecretStore other(testService() + QStringLiteral(" other"), 20000);
    EXPECT_EQ(other.read(key).status, SecretStore::Status::NotFound);

    EXPECT_EQ(store.remove(key), SecretStore::Status::Ok);
    EXPECT_EQ(store.read(key).status, SecretStore::Status::NotFound);
    EXPECT_EQ(store.remove(key), SecretStore::Status::Ok);
}

// Runs the event loop until done() holds or the time is up.
bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(KeychainSecretStore, AnswersLaterWithoutHoldingTheCaller)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no session bus: run through scripts/test";
    KeychainSecretStore store(testService(), 20000);
    const QString key = QStringLiteral("LOGON\\SCOTT@ORCL#0");

    std::optional<SecretStore::Status> written;
    store.startSave(key, QStringLiteral("tiger パス"), nullptr,
                    [&](SecretStore::Status status, const QString&) { written = status; });
    // The call returned before the service answered.
    EXPECT_FALSE(written.has_value());
    ASSERT_TRUE(spinUntil([&] { return written.has_value(); }, 20000));
    EXPECT_EQ(*written, SecretStore::Status::Ok);

    std::optional<SecretStore::ReadResult> read;
    store.startRead(key, nullptr, [&](const SecretStore::ReadResult& result) { read = result; });
    ASSERT_TRUE(spinUntil([&] { return read.has_value(); }, 20000));
    EXPECT_EQ(read->status, SecretStore::Status::Ok);
    EXPECT_EQ(read->secret, QStringLiteral("tiger パス"));

    // An empty secret removes the key.
    written.reset();
    store.startSave(key, QString(), nullptr,
                    [&](SecretStore::Status status, const QString&) { written = status; });
    ASSERT_TRUE(spinUntil([&] { return written.has_value(); }, 20000));
    EXPECT_EQ(store.read(key).status, SecretStore::Status::NotFound);

    // An answer for a context that has gone is not delivered.
    bool delivered = false;
    auto context = std::make_unique<QObject>();
    store.startRead(key, context.get(), [&](const SecretStore::ReadResult&) { delivered = true; });
    context.reset();
    bool settled = false;
    store.startRead(key, nullptr, [&](const SecretStore::ReadResult&) { settled = true; });
    ASSERT_TRUE(spinUntil([&] { return settled; }, 20000));
    EXPECT_FALSE(delivered);
}

// Runs in a child process whose session bus address leads nowhere; the parent checks that
// the store answered "unavailable" well within the timeout instead of hanging.
TEST(KeychainSecretStoreChild, AnswersWithoutService)
{
    if (qEnvironmentVariable("QS_SECRET_CHILD") != QLatin1String("1"))
        GTEST_SKIP() << "runs only as the child of the tests below";
    KeychainSecretStore store(testService(), qEnvironmentVariableIntValue("QS_SECRET_TIMEOUT"));
    QString error;
    const auto written = store.write(QStringLiteral("k"), QStringLiteral("v"), &error);
    const auto read = store.read(QStringLiteral("k"));
    std::printf("write=%d read=%d\n", int(written), int(read.status));
    EXPECT_EQ(written, SecretStore::Status::Unavailable);
    EXPECT_EQ(read.status, SecretStore::Status::Unavailable);

    // The same asked without waiting: the event loop keeps running (a timer keeps ticking)
    // until the answers come.
    int ticks = 0;
    // The longest time the event loop went without running a timer: a store that held the
    // thread (waiting on the bus) would show here.
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    ticker.start(10);
    std::optional<SecretStore::Status> laterWrite;
    std::optional<SecretStore::Status> laterRead;
    store.startWrite(QStringLiteral("k"), QStringLiteral("v"), nullptr,
                     [&](SecretStore::Status status, const QString&) { laterWrite = status; });
    store.startRead(QStringLiteral("k"), nullptr,
                    [&](const SecretStore::ReadResult& result) { laterRead = result.status; });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (laterWrite && laterRead)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    std::printf("later write=%d read=%d ticking=%d\n", int(*laterWrite), int(*laterRead), ticks > 0);
    std::printf("held=%d\n", longestGap >= qEnvironmentVariableIntValue("QS_SECRET_TIMEOUT"));
}

struct ChildRun
{
    int exitCode = -1;
    QByteArray output;
    qint64 elapsedMs = 0;
};

// The child runs its own event loop, so the parent can keep serving (or not serving) a bus.
ChildRun runChild(const QString& busAddress, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QS_SECRET_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QS_SECRET_TIMEOUT"), QString::number(timeoutMs));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    // A job that never got its answer is still allocated when the child ends.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KeychainSecretStoreChild.*")});
    ChildRun run;
    if (!child.waitForStarted(10000))
        return run;
    while (!child.waitForFinished(50))
        QCoreApplication::processEvents();
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    run.elapsedMs = clock.elapsed();
    return run;
}

TEST(KeychainSecretStore, MissingServiceIsReportedNotHungOn)
{
    const ChildRun run = runChild(QStringLiteral("unix:path=/nonexistent/quillstone-bus"), 8000);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("write=2 read=2")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("later write=2 read=2")) << run.output.toStdString();
    // Four calls with an 8 s timeout each: an answer well below that was a real answer.
    EXPECT_LT(run.elapsedMs, 15000) << run.output.toStdString();
}

TEST(KeychainSecretStore, ServiceThatNeverAnswersTimesOut)
{
    // A bus socket that accepts connections and then stays silent.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QLocalServer silent;
    const QString socketPath = dir.filePath(QStringLiteral("bus"));
    ASSERT_TRUE(silent.listen(socketPath));
    QList<QLocalSocket*> held;
    QObject::connect(&silent, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* s = silent.nextPendingConnection())
            held.append(s);
    });
    const ChildRun run = runChild(QStringLiteral("unix:path=") + socketPath, 1500);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("write=2 read=2")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("later write=2 read=2 ticking=1")) << run.output.toStdString();
    // Asked off the main thread: the windows' event loop never waited on the silent bus.
    EXPECT_TRUE(run.output.contains("held=0")) << run.output.toStdString();
    EXPECT_LT(run.elapsedMs, 30000) << run.output.toStdString();
}

} // namespace
