// QtKeychain's part of the secret store, loaded when first used (see keychainmodule.h).

#include "platform/secrets/keychainmodule.h"

#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

QKeychain::Job* makeJob(KeychainJobKind kind, const QString& service, const QString& key,
                        const QString& secret)
{
    QKeychain::Job* job = nullptr;
    switch (kind) {
    case KeychainJobKind::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case KeychainJobKind::Write: {
        auto* writer = new QKeychain::WritePasswordJob(service);
        writer->setTextData(secret);
        job = writer;
        break;
    }
    case KeychainJobKind::Remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setKey(key);
    return job;
}

KeychainAnswer::Code answerCode(QKeychain::Error error)
{
    if (error == QKeychain::NoError)
        return KeychainAnswer::Code::Ok;
    return error == QKeychain::EntryNotFound ? KeychainAnswer::Code::NotFound : KeychainAnswer::Code::Failed;
}

} // namespace

// The job deletes itself when it finishes; one that has not finished in time is left to
// finish on its own.
extern "C" Q_DECL_EXPORT void qsKeychainStart(KeychainJobKind kind, const QString* service,
                                              const QString* key, const QString* secret, int timeoutMs,
                                              KeychainAnswered* answered)
{
    static_assert(std::is_same_v<decltype(&qsKeychainStart), KeychainStartFunction>);
    QKeychain::Job* job = makeJob(kind, *service, *key, secret ? *secret : QString());
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    auto pending = std::make_shared<KeychainAnswered>(std::move(*answered));
    auto* timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, job, [pending, timeoutMs] {
        if (const KeychainAnswered call = std::exchange(*pending, nullptr))
            call({KeychainAnswer::Code::Failed,
                  QStringLiteral("no answer from the secret store within %1 ms").arg(timeoutMs),
                  {}});
    });
    QObject::connect(job, &QKeychain::Job::finished, job, [pending, timer](QKeychain::Job* done) {
        timer->stop();
        KeychainAnswer answer{answerCode(done->error()), done->errorString(), {}};
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            answer.text = reader->textData();
        if (const KeychainAnswered call = std::exchange(*pending, nullptr))
            call(answer);
    });
    timer->start(timeoutMs);
    job->start();
}
