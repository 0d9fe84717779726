#include "platform/secrets/keychainsecretstore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

struct JobOutcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Starts the job and waits for it. The job deletes itself when it finishes; when it has not
// finished in time it is left to finish on its own and its answer is ignored, since the
// connection below dies with the local loop.
JobOutcome runJob(QKeychain::Job* job, int timeoutMs)
{
    JobOutcome outcome;
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.errorString = done->errorString();
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome.text = reader->textData();
        loop.quit();
    });
    timer.start(timeoutMs);
    job->start();
    if (!outcome.finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome.finished) {
        outcome.error = QKeychain::OtherError;
        outcome.errorString = QStringLiteral("no answer from the secret store within %1 ms").arg(timeoutMs);
    }
    return outcome;
}

bool isUnavailable(QKeychain::Error error)
{
    return error != QKeychain::NoError && error != QKeychain::EntryNotFound;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString& service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{
}

SecretStore::ReadResult KeychainSecretStore::read(const QString& key)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = runJob(job, m_timeoutMs);
    if (outcome.error == QKeychain::NoError)
        return {Status::Ok, outcome.text, {}};
    if (outcome.error == QKeychain::EntryNotFound)
        return {Status::NotFound, {}, {}};
    return {Status::Unavailable, {}, outcome.errorString};
}

SecretStore::Status KeychainSecretStore::write(const QString& key, const QString& secret, QString* error)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    const JobOutcome outcome = runJob(job, m_timeoutMs);
    if (!isUnavailable(outcome.error))
        return Status::Ok;
    if (error)
        *error = outcome.errorString;
    return Status::Unavailable;
}

SecretStore::Status KeychainSecretStore::remove(const QString& key, QString* error)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = runJob(job, m_timeoutMs);
    // Removing an entry that is not there is done as far as the caller is concerned.
    if (!isUnavailable(outcome.error))
        return Status::Ok;
    if (error)
        *error = outcome.errorString;
    return Status::Unavailable;
}
