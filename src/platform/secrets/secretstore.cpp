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
