#pragma once

#include "platform/secrets/secretstore.h"

// The desktop's secret store through QtKeychain (Secret Service on Linux, the Credential
// Manager on Windows). QtKeychain answers asynchronously; each call here runs a local event
// loop until the answer comes or the timeout passes, so a service that hangs is reported as
// unavailable rather than freezing the caller.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(const QString& service, int timeoutMs = 30000);

    ReadResult read(const QString& key) override;
    Status write(const QString& key, const QString& secret, QString* error = nullptr) override;
    Status remove(const QString& key, QString* error = nullptr) override;

    QString service() const { return m_service; }

private:
    QString m_service;
    int m_timeoutMs;
};
