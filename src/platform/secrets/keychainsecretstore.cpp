#include "platform/secrets/keychainsecretstore.h"

#include "platform/loader/programlibrary.h"
#include "platform/secrets/keychainmodule.h"

#include <QEventLoop>

#include <optional>

namespace {

TProgramLibrary& keychainLibrary()
{
    static TProgramLibrary library(QStringLiteral("qs_platform_secrets_keychain"),
                                   QStringLiteral(QS_KEYCHAIN_LIBRARY));
    return library;
}

// Starts the job in the keychain library; a library that cannot be loaded answers at once
// that the store is unavailable, with the reason.
void startJob(KeychainJobKind kind, const QString& service, const QString& key, const QString& secret,
              int timeoutMs, KeychainAnswered answered)
{
    const auto start = keychainLibrary().Find<KeychainStartFunction>(KeychainStartName);
    if (!start) {
        answered({KeychainAnswer::Code::Failed, keychainLibrary().ErrorText(), {}});
        return;
    }
    start(kind, &service, &key, &secret, timeoutMs, &answered);
}

// Waits for the job in a local loop that takes no user input.
KeychainAnswer runJob(KeychainJobKind kind, const QString& service, const QString& key, const QString& secret,
                      int timeoutMs)
{
    std::optional<KeychainAnswer> result;
    QEventLoop loop;
    startJob(kind, service, key, secret, timeoutMs, [&](const KeychainAnswer& answer) {
        result = answer;
        loop.quit();
    });
    if (!result)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *result;
}

SecretStore::ReadResult readResult(const KeychainAnswer& answer)
{
    switch (answer.code) {
    case KeychainAnswer::Code::Ok:
        return {SecretStore::Status::Ok, answer.text, {}};
    case KeychainAnswer::Code::NotFound:
        return {SecretStore::Status::NotFound, {}, {}};
    case KeychainAnswer::Code::Failed:
        break;
    }
    return {SecretStore::Status::Unavailable, {}, answer.errorString};
}

// Writing, and removing an entry that is not there, are done as far as the caller is concerned.
SecretStore::Status writeStatus(const KeychainAnswer& answer)
{
    return answer.code == KeychainAnswer::Code::Failed ? SecretStore::Status::Unavailable
                                                       : SecretStore::Status::Ok;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString& service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{
}

SecretStore::ReadResult KeychainSecretStore::read(const QString& key)
{
    return readResult(runJob(KeychainJobKind::Read, m_service, key, {}, m_timeoutMs));
}

SecretStore::Status KeychainSecretStore::write(const QString& key, const QString& secret, QString* error)
{
    const KeychainAnswer outcome = runJob(KeychainJobKind::Write, m_service, key, secret, m_timeoutMs);
    if (error && outcome.code == KeychainAnswer::Code::Failed)
        *error = outcome.errorString;
    return writeStatus(outcome);
}

SecretStore::Status KeychainSecretStore::remove(const QString& key, QString* error)
{
    const KeychainAnswer outcome = runJob(KeychainJobKind::Remove, m_service, key, {}, m_timeoutMs);
    if (error && outcome.code == KeychainAnswer::Code::Failed)
        *error = outcome.errorString;
    return writeStatus(outcome);
}

void KeychainSecretStore::startRead(const QString& key, QObject* context, ReadDone done)
{
    startJob(KeychainJobKind::Read, m_service, key, {}, m_timeoutMs,
             [guard = QPointer<QObject>(context), hadContext = context != nullptr, done = std::move(done)](
                 const KeychainAnswer& outcome) { answer(guard, hadContext, done, readResult(outcome)); });
}

void KeychainSecretStore::startWrite(const QString& key, const QString& secret, QObject* context,
                                     WriteDone done)
{
    startJob(KeychainJobKind::Write, m_service, key, secret, m_timeoutMs,
             [guard = QPointer<QObject>(context), hadContext = context != nullptr,
              done = std::move(done)](const KeychainAnswer& outcome) {
                 answer(guard, hadContext, done, writeStatus(outcome), outcome.errorString);
             });
}

void KeychainSecretStore::startRemove(const QString& key, QObject* context, WriteDone done)
{
    startJob(KeychainJobKind::Remove, m_service, key, {}, m_timeoutMs,
             [guard = QPointer<QObject>(context), hadContext = context != nullptr,
              done = std::move(done)](const KeychainAnswer& outcome) {
                 answer(guard, hadContext, done, writeStatus(outcome), outcome.errorString);
             });
}
