#include "platform/secrets/keychainsecretstore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <optional>

namespace {

struct JobOutcome
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

using JobFinished = std::function<void(const JobOutcome&)>;

// Starts the job; finished is called exactly once, with the job's answer or, when none came in
// time, with a timeout. The job deletes itself when it finishes; one that has not finished in
// time is left to finish on its own and its late answer is dropped.
void startJob(QKeychain::Job* job, int timeoutMs, JobFinished finished)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    auto pending = std::make_shared<JobFinished>(std::move(finished));
    auto* timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, job, [pending, timeoutMs] {
        if (const JobFinished call = std::exchange(*pending, nullptr))
            call({QKeychain::OtherError,
                  QStringLiteral("no answer from the secret store within %1 ms").arg(timeoutMs),
                  {}});
    });
    QObject::connect(job, &QKeychain::Job::finished, job, [pending, timer](QKeychain::Job* done) {
        timer->stop();
        JobOutcome outcome{done->error(), done->errorString(), {}};
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome.text = reader->textData();
        if (const JobFinished call = std::exchange(*pending, nullptr))
            call(outcome);
    });
    timer->start(timeoutMs);
    job->start();
}

// Waits for the job in a local loop that takes no user input.
JobOutcome runJob(QKeychain::Job* job, int timeoutMs)
{
    std::optional<JobOutcome> result;
    QEventLoop loop;
    startJob(job, timeoutMs, [&](const JobOutcome& outcome) {
        result = outcome;
        loop.quit();
    });
    if (!result)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *result;
}

bool isUnavailable(QKeychain::Error error)
{
    return error != QKeychain::NoError && error != QKeychain::EntryNotFound;
}

SecretStore::ReadResult readResult(const JobOutcome& outcome)
{
    if (outcome.error == QKeychain::NoError)
        return {SecretStore::Status::Ok, outcome.text, {}};
    if (outcome.error == QKeychain::EntryNotFound)
        return {SecretStore::Status::NotFound, {}, {}};
    return {SecretStore::Status::Unavailable, {}, outcome.errorString};
}

// Writing, and removing an entry that is not there, are done as far as the caller is concerned.
SecretStore::Status writeStatus(const JobOutcome& outcome)
{
    return isUnavailable(outcome.error) ? SecretStore::Status::Unavailable : SecretStore::Status::Ok;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString& service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{
}

QKeychain::Job* KeychainSecretStore::readJob(const QString& key) const
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    return job;
}

QKeychain::Job* KeychainSecretStore::writeJob(const QString& key, const QString& secret) const
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    return job;
}

QKeychain::Job* KeychainSecretStore::removeJob(const QString& key) const
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    return job;
}

SecretStore::ReadResult KeychainSecretStore::read(const QString& key)
{
    return readResult(runJob(readJob(key), m_timeoutMs));
}

SecretStore::Status KeychainSecretStore::write(const QString& key, const QString& secret, QString* error)
{
    const JobOutcome outcome = runJob(writeJob(key, secret), m_timeoutMs);
    if (error && isUnavailable(outcome.error))
        *error = outcome.errorString;
    return writeStatus(outcome);
}

SecretStore::Status KeychainSecretStore::remove(const QString& key, QString* error)
{
    const JobOutcome outcome = runJob(removeJob(key), m_timeoutMs);
    if (error && isUnavailable(outcome.error))
        *error = outcome.errorString;
    return writeStatus(outcome);
}

void KeychainSecretStore::startRead(const QString& key, QObject* context, ReadDone done)
{
    startJob(readJob(key), m_timeoutMs,
             [guard = QPointer<QObject>(context), hadContext = context != nullptr, done = std::move(done)](
                 const JobOutcome& outcome) { answer(guard, hadContext, done, readResult(outcome)); });
}

void KeychainSecretStore::startWrite(const QString& key, const QString& secret, QObject* context,
                                     WriteDone done)
{
    startJob(writeJob(key, secret), m_timeoutMs,
             [guard = QPointer<QObject>(context), hadContext = context != nullptr,
              done = std::move(done)](const JobOutcome& outcome) {
                 answer(guard, hadContext, done, writeStatus(outcome), outcome.errorString);
             });
}

void KeychainSecretStore::startRemove(const QString& key, QObject* context, WriteDone done)
{
    startJob(removeJob(key), m_timeoutMs,
             [guard = QPointer<QObject>(context), hadContext = context != nullptr,
              done = std::move(done)](const JobOutcome& outcome) {
                 answer(guard, hadContext, done, writeStatus(outcome), outcome.errorString);
             });
}
