#include "platform/secrets/keychainsecretstore.h"

#include "platform/loader/programlibrary.h"
#include "platform/secrets/keychainmodule.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>

#include <optional>

namespace {

TProgramLibrary& keychainLibrary()
{
    static TProgramLibrary library(QStringLiteral("qs_platform_secrets_keychain"),
                                   QStringLiteral(QS_KEYCHAIN_LIBRARY));
    return library;
}

// The secret service is asked on a thread of its own: a service that hangs (a bus that
// accepts and stays silent, a keyring waiting for its unlock prompt) can hold a call there
// for the bus's own timeout, never the windows. The answer comes back to the asking thread
// through its event loop; once the timeout passes there, the store is reported unavailable
// and a late answer is dropped.
class KeychainThread
{
public:
    KeychainThread()
        : m_thread(new QThread)
        , m_worker(new QObject)
    {
        m_thread->setObjectName(QStringLiteral("secret store"));
        m_worker->moveToThread(m_thread);
        m_thread->start();
    }
    ~KeychainThread()
    {
        m_thread->quit();
        if (m_thread->wait(1000)) {
            delete m_worker;
            delete m_thread;
            return;
        }
        // A job stuck in a call to the service cannot be stopped; the process ends without it.
        // The thread and its worker are left as they are (this object, in static storage to the
        // end, still points at them).
    }
    KeychainThread(const KeychainThread&) = delete;
    KeychainThread& operator=(const KeychainThread&) = delete;

    template <typename Job> void run(Job job) { QMetaObject::invokeMethod(m_worker, std::move(job)); }

private:
    QThread* m_thread;
    QObject* m_worker;
};

KeychainThread& keychainThread()
{
    static KeychainThread thread;
    return thread;
}

// One question on its way, answered once: by the service or by the timeout, whichever comes
// first on the asking thread.
struct PendingAnswer
{
    KeychainAnswered answered;
    bool done = false;

    void give(const KeychainAnswer& answer)
    {
        if (std::exchange(done, true))
            return;
        // Moved out first: the answer may ask the store again.
        const KeychainAnswered call = std::move(answered);
        call(answer);
    }
};

// Starts the job; `answered` is called once on the program's main thread. A library that
// cannot be loaded answers at once that the store is unavailable, with the reason.
void startJob(KeychainJobKind kind, const QString& service, const QString& key, const QString& secret,
              int timeoutMs, KeychainAnswered answered)
{
    QCoreApplication* app = QCoreApplication::instance();
    const auto start = keychainLibrary().Find<KeychainStartFunction>(KeychainStartName);
    if (!start || !app) {
        answered({KeychainAnswer::Code::Failed,
                  start ? QStringLiteral("no event loop to answer on") : keychainLibrary().ErrorText(),
                  {}});
        return;
    }
    auto pending = std::make_shared<PendingAnswer>();
    pending->answered = std::move(answered);
    QTimer::singleShot(timeoutMs, app, [pending, timeoutMs] {
        pending->give({KeychainAnswer::Code::Failed,
                       QStringLiteral("no answer from the secret store within %1 ms").arg(timeoutMs),
                       {}});
    });
    keychainThread().run([start, kind, service, key, secret, timeoutMs, app, pending] {
        KeychainAnswered back = [app, pending](const KeychainAnswer& answer) {
            QMetaObject::invokeMethod(
                app, [pending, answer] { pending->give(answer); }, Qt::QueuedConnection);
        };
        start(kind, &service, &key, &secret, timeoutMs, &back);
    });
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
