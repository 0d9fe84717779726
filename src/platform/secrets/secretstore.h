#pragma once

#include <QString>

#include <map>
#include <memory>

// Passwords the program keeps between runs live in the desktop's secret store, never in the
// settings file. Every call answers synchronously.
class SecretStore
{
public:
    enum class Status {
        Ok,
        NotFound,    // read or remove of a key that holds nothing
        Unavailable, // no secret service answered (missing, refused, timed out)
    };

    struct ReadResult
    {
        Status status = Status::NotFound;
        QString secret;
        QString error; // why, when Unavailable
    };

    virtual ~SecretStore() = default;

    virtual ReadResult read(const QString& key) = 0;
    virtual Status write(const QString& key, const QString& secret, QString* error = nullptr) = 0;
    // Ok also when there was nothing to remove.
    virtual Status remove(const QString& key, QString* error = nullptr) = 0;

    // The store of the process: the desktop's secret service unless replaced.
    static SecretStore& instance();
    // Replaces the store of the process (tests, or another backend); null restores the default.
    static void setInstance(std::unique_ptr<SecretStore> store);
};

// Keeps secrets in memory only: for tests of code that uses the store, and to simulate a
// desktop without secret service.
class MemorySecretStore : public SecretStore
{
public:
    ReadResult read(const QString& key) override;
    Status write(const QString& key, const QString& secret, QString* error = nullptr) override;
    Status remove(const QString& key, QString* error = nullptr) override;

    void setAvailable(bool available) { m_available = available; }
    const std::map<QString, QString>& entries() const { return m_entries; }

private:
    bool m_available = true;
    std::map<QString, QString> m_entries;
};
