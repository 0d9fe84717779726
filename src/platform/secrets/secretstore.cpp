#include "platform/secrets/secretstore.h"

#include "platform/secrets/keychainsecretstore.h"

namespace {

std::unique_ptr<SecretStore>& processStore()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

QString unavailableText()
{
    return QStringLiteral("secret store unavailable");
}

} // namespace

SecretStore& SecretStore::instance()
{
    auto& store = processStore();
    if (!store)
        store = std::make_unique<KeychainSecretStore>(QStringLiteral("Quillstone for Oracle"));
    return *store;
}

void SecretStore::startRead(const QString& key, QObject* context, ReadDone done)
{
    const QPointer<QObject> guard(context);
    answer(guard, context != nullptr, done, read(key));
}

void SecretStore::startWrite(const QString& key, const QString& secret, QObject* context, WriteDone done)
{
    const QPointer<QObject> guard(context);
    QString error;
    const Status status = write(key, secret, &error);
    answer(guard, context != nullptr, done, status, error);
}

void SecretStore::startRemove(const QString& key, QObject* context, WriteDone done)
{
    const QPointer<QObject> guard(context);
    QString error;
    const Status status = remove(key, &error);
    answer(guard, context != nullptr, done, status, error);
}

void SecretStore::startSave(const QString& key, const QString& secret, QObject* context, WriteDone done)
{
    if (secret.isEmpty())
        startRemove(key, context, std::move(done));
    else
        startWrite(key, secret, context, std::move(done));
}

void SecretStore::setInstance(std::unique_ptr<SecretStore> store)
{
    processStore() = std::move(store);
}

SecretStore::ReadResult MemorySecretStore::read(const QString& key)
{
    if (!m_available)
        return {Status::Unavailable, {}, unavailableText()};
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return {Status::NotFound, {}, {}};
    return {Status::Ok, it->second, {}};
}

SecretStore::Status MemorySecretStore::write(const QString& key, const QString& secret, QString* error)
{
    if (!m_available) {
        if (error)
            *error = unavailableText();
        return Status::Unavailable;
    }
    m_entries[key] = secret;
    return Status::Ok;
}

SecretStore::Status MemorySecretStore::remove(const QString& key, QString* error)
{
    if (!m_available) {
        if (error)
            *error = unavailableText();
        return Status::Unavailable;
    }
    m_entries.erase(key);
    return Status::Ok;
}
