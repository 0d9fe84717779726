#pragma once

#include "platform/secrets/secretstore.h"

namespace QKeychain {
class Job;
}

// The desktop's secret store through QtKeychain (Secret Service on Linux, the Credential
// Manager on Windows). QtKeychain answers asynchronously: the start... calls pass its answer
// on, the plain calls wait for it in a local loop. Either way a service that does not answer
// within the timeout is reported as unavailable rather than waited for.
class KeychainSecretStore : public SecretStore
{
public:
    // A secret service answers in milliseconds; one that takes seconds is not going to.
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit KeychainSecretStore(const QString& service, int timeoutMs = kDefaultTimeoutMs);

    ReadResult read(const QString& key) override;
    Status write(const QString& key, const QString& secret, QString* error = nullptr) override;
    Status remove(const QString& key, QString* error = nullptr) override;

    void startRead(const QString& key, QObject* context, ReadDone done) override;
    void startWrite(const QString& key, const QString& secret, QObject* context, WriteDone done) override;
    void startRemove(const QString& key, QObject* context, WriteDone done) override;

    QString service() const { return m_service; }

private:
    QKeychain::Job* readJob(const QString& key) const;
    QKeychain::Job* writeJob(const QString& key, const QString& secret) const;
    QKeychain::Job* removeJob(const QString& key) const;

    QString m_service;
    int m_timeoutMs;
};
