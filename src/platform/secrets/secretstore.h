#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

// Passwords the program keeps between runs live in the desktop's secret store, never in the
// settings file. The plain calls wait for the answer; the start... calls hand it to a function
// later, so a window that needs a password keeps working while the store is asked.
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

    using ReadDone = std::function<void(const ReadResult& result)>;
    using WriteDone = std::function<void(Status status, const QString& error)>;

    virtual ~SecretStore() = default;

    virtual ReadResult read(const QString& key) = 0;
    virtual Status write(const QString& key, const QString& secret, QString* error = nullptr) = 0;
    // Ok also when there was nothing to remove.
    virtual Status remove(const QString& key, QString* error = nullptr) = 0;

    // The answer goes to done on this thread: at once from a store that answers at once, else
    // when the store answers or its timeout passes (Unavailable). Once context is destroyed,
    // done is no longer called; without a context it always is.
    virtual void startRead(const QString& key, QObject* context, ReadDone done);
    virtual void startWrite(const QString& key, const QString& secret, QObject* context, WriteDone done);
    // An empty secret removes the key: what a saved logon without a password means.
    void startSave(const QString& key, const QString& secret, QObject* context, WriteDone done);
    virtual void startRemove(const QString& key, QObject* context, WriteDone done);

    // The store of the process: the desktop's secret service unless replaced.
    static SecretStore& instance();
    // Replaces the store of the process (tests, or another backend); null restores the default.
    static void setInstance(std::unique_ptr<SecretStore> store);

protected:
    // Calls done unless its context has gone since the call was made.
    template <typename Done, typename... Args>
    static void answer(const QPointer<QObject>& context, bool hadContext, const Done& done, Args&&... args)
    {
        if (done && (!hadContext || context))
            done(std::forward<Args>(args)...);
    }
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
