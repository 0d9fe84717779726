#pragma once

#include "platform/secrets/secretstore.h"

// The desktop's secret store through QtKeychain (Secret Service on Linux, the Credential
// Manager on Windows), whose library is loaded when the store is first asked. The service is
// asked on a thread of its own, so no call to it ever holds the windows; the answer comes
// back through the main thread's event loop: the start... calls pass it on, the plain calls
// wait for it in a local loop. Either way a service that does not answer within the timeout,
// or a keychain library that cannot be loaded, is reported as unavailable rather than waited
// for.
class KeychainSecretStore : public SecretStore
{
public:
    // A secret service answers in milliseconds; one that takes seconds is not going to.
    static constexpr int kDefaultTimeoutMs = 3000;

    explicit KeychainSecretStore(const QString& service, int timeoutMs = kDefaultTimeoutMs);

    ReadResult read(const QString& key) override;
    Status write(const QString& key, const QString& secret, QString* error = nullptr) override;
    Status remove(const QString& key, QString* error = nullptr) override;

    void startRead(const QString& key, QObject* context, ReadDone done) override;
    void startWrite(const QString& key, const QString& secret, QObject* context, WriteDone done) override;
    void startRemove(const QString& key, QObject* context, WriteDone done) override;

    QString service() const { return m_service; }

private:
    QString m_service;
    int m_timeoutMs;
};
