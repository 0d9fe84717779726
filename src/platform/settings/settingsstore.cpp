#include "platform/settings/settingsstore.h"

#include "platform/folders/folders.h"
#include "platform/folders/wholefilesave.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

namespace {

// Writers hold the lock only while they read, merge and replace the file.
constexpr int kLockWaitMilliseconds = 5000;
// Quiet time after the last change before it is written. Closing the program saves the
// options and every window's layout in a burst that may let events through in between; the
// burst stays one write.
constexpr int kWriteDelayMilliseconds = 2000;

std::unique_ptr<SettingsStore>& userRoot()
{
    static std::unique_ptr<SettingsStore> root;
    return root;
}

std::unique_ptr<SettingsStore>& machineRoot()
{
    static std::unique_ptr<SettingsStore> root;
    return root;
}

SettingsStore::WriteFailureHandler& writeFailureHandler()
{
    static SettingsStore::WriteFailureHandler handler;
    return handler;
}

QString lockFilePath(const QString& filePath)
{
    return filePath + QStringLiteral(".lock");
}

QString lockFailure(const QLockFile& lock)
{
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("別のプログラムが設定ファイルを使用中です。");
    case QLockFile::PermissionError:
        return QStringLiteral("設定ファイルのフォルダに書き込む権限がありません。");
    default:
        return QStringLiteral("設定ファイルのロックファイルを作成できません。");
    }
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath, Access access)
    : m_filePath(filePath)
    , m_access(access)
    , m_writeTimer(std::make_unique<QTimer>())
{
    m_writeTimer->setSingleShot(true);
    m_writeTimer->setInterval(kWriteDelayMilliseconds);
    QObject::connect(m_writeTimer.get(), &QTimer::timeout, [this] { flush(); });
    load();
    if (!isReadOnly())
        removeLeftoverTemporaryFiles();
}

SettingsStore::~SettingsStore()
{
    // Whoever handles failures may be gone by now; a failure here is only logged.
    m_writeTimer.reset();
    if (!isDirty() || isReadOnly())
        return;
    QString error;
    if (!writeMerged(&error))
        qWarning("settings file %s not written: %s", qUtf8Printable(m_filePath), qUtf8Printable(error));
}

SettingsStore& SettingsStore::currentUser()
{
    auto& root = userRoot();
    if (!root)
        root = std::make_unique<SettingsStore>(Folders::configDir() + QStringLiteral("/settings.json"),
                                               Access::ReadWrite);
    return *root;
}

SettingsStore& SettingsStore::localMachine()
{
    auto& root = machineRoot();
    if (!root)
        root = std::make_unique<SettingsStore>(Folders::machineConfigDir() + QStringLiteral("/settings.json"),
                                               Access::ReadOnly);
    return *root;
}

void SettingsStore::resetRoots()
{
    userRoot().reset();
    machineRoot().reset();
}

void SettingsStore::setWriteFailureHandler(WriteFailureHandler handler)
{
    writeFailureHandler() = std::move(handler);
}

QString SettingsStore::normalizeKeyPath(const QString& keyPath)
{
    // Most paths come normalized already (every value read of an open key passes its path).
    const QChar separator = QLatin1Char('\\');
    if (!keyPath.startsWith(separator) && !keyPath.endsWith(separator) &&
        !keyPath.contains(QLatin1String("\\\\")))
        return keyPath;
    const QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}

bool SettingsStore::keyExists(const QString& keyPath) const
{
    return m_tree.keyExists(normalizeKeyPath(keyPath));
}

bool SettingsStore::createKey(const QString& keyPath)
{
    if (isReadOnly())
        return keyExists(keyPath);
    const QString path = normalizeKeyPath(keyPath);
    if (m_tree.ensureKey(path))
        record({Change::Kind::CreateKey, path, {}, {}});
    return true;
}

QStringList SettingsStore::subKeys(const QString& keyPath) const
{
    return m_tree.subKeys(normalizeKeyPath(keyPath));
}

QStringList SettingsStore::valueNames(const QString& keyPath) const
{
    return m_tree.valueNames(normalizeKeyPath(keyPath));
}

bool SettingsStore::valueExists(const QString& keyPath, const QString& name) const
{
    return value(keyPath, name).has_value();
}

std::optional<SettingsValue> SettingsStore::value(const QString& keyPath, const QString& name) const
{
    return m_tree.value(normalizeKeyPath(keyPath), name);
}

bool SettingsStore::setValue(const QString& keyPath, const QString& name, const SettingsValue& value)
{
    if (isReadOnly())
        return false;
    const QString path = normalizeKeyPath(keyPath);
    if (m_tree.setValue(path, name, value))
        record({Change::Kind::SetValue, path, name, value});
    return true;
}

bool SettingsStore::deleteValue(const QString& keyPath, const QString& name)
{
    if (isReadOnly())
        return false;
    const QString path = normalizeKeyPath(keyPath);
    if (!m_tree.deleteValue(path, name))
        return false;
    record({Change::Kind::DeleteValue, path, name, {}});
    return true;
}

bool SettingsStore::deleteKey(const QString& keyPath)
{
    if (isReadOnly())
        return false;
    const QString path = normalizeKeyPath(keyPath);
    if (!m_tree.deleteKey(path))
        return false;
    record({Change::Kind::DeleteKey, path, {}, {}});
    return true;
}

void SettingsStore::record(Change change)
{
    m_changes.push_back(std::move(change));
    scheduleWrite();
}

void SettingsStore::scheduleWrite()
{
    // Only where an event loop runs the timer; elsewhere flush() and the end of the store
    // write.
    if (QCoreApplication::instance() && m_writeTimer->thread() == QThread::currentThread())
        m_writeTimer->start();
}

void SettingsStore::apply(SettingsTree& tree) const
{
    for (const Change& change : m_changes) {
        switch (change.kind) {
        case Change::Kind::CreateKey:
            tree.ensureKey(change.key);
            break;
        case Change::Kind::SetValue:
            tree.setValue(change.key, change.name, change.value);
            break;
        case Change::Kind::DeleteValue:
            tree.deleteValue(change.key, change.name);
            break;
        case Change::Kind::DeleteKey:
            tree.deleteKey(change.key);
            break;
        }
    }
}

bool SettingsStore::flush()
{
    m_writeTimer->stop();
    if (!isDirty() || isReadOnly())
        return true;
    QString error;
    if (writeMerged(&error))
        return true;
    if (writeFailureHandler())
        writeFailureHandler()(m_filePath, error);
    else
        qWarning("settings file %s not written: %s", qUtf8Printable(m_filePath), qUtf8Printable(error));
    return false;
}

bool SettingsStore::updateLocked(const QString& keyPath, const std::function<void()>& change, QString* error)
{
    QString reason;
    m_writeTimer->stop();
    const QString path = normalizeKeyPath(keyPath);
    bool ran = false;
    const bool written = !isReadOnly() && writeMerged(&reason, [&](const SettingsTree& merged) {
        // The key as the file has it now: another copy's subkeys and values come in, not as
        // this store's changes.
        m_tree.replaceKey(path, merged);
        ran = true;
        change();
    });
    if (isReadOnly())
        reason = QStringLiteral("設定ファイルは読み取り専用です。");
    // Not lost when the file could not be read: made on what this copy knows.
    if (!ran)
        change();
    if (!written && error)
        *error = reason;
    if (!written && isDirty())
        scheduleWrite();
    return written;
}

bool SettingsStore::writeMerged(QString* error,
                                const std::function<void(const SettingsTree& merged)>& lockedChange)
{
    if (!Folders::ensurePrivateDir(QFileInfo(m_filePath).absolutePath())) {
        *error = QStringLiteral("設定ファイルのフォルダを作成できません。");
        return false;
    }
    QLockFile lock(lockFilePath(m_filePath));
    if (!lock.tryLock(kLockWaitMilliseconds)) {
        *error = lockFailure(lock);
        return false;
    }

    // Another copy may have written since this one read the file: its values are the base,
    // and only this store's own changes go on top.
    std::optional<SettingsTree> onDisk;
    QFile current(m_filePath);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) {
            // Never replace a file whose contents could not be taken over.
            *error = current.errorString();
            return false;
        }
        QString parseError;
        onDisk = SettingsTree::parse(current.readAll(), &parseError);
        if (!onDisk) {
            current.close();
            // Damaged since it was loaded: kept aside, and this copy's view is written.
            const QString warning = setAsideDamagedFile(parseError);
            if (!warning.isEmpty()) {
                *error = warning;
                return false;
            }
        }
    }
    if (lockedChange) {
        SettingsTree seen = onDisk ? *onDisk : SettingsTree();
        apply(seen);
        lockedChange(seen);
    }
    SettingsTree merged = m_tree;
    if (onDisk) {
        merged = std::move(*onDisk);
        apply(merged);
    }
    if (!SaveWholeFile(m_filePath, merged.serialize(), SavedFileAccess::OwnerOnly, error))
        return false;
    // The other copy's values are not taken into this store: the options are written back
    // whole at exit, and a value this copy never changed must not count as its change then.
    m_changes.clear();
    return true;
}

QString SettingsStore::takeLoadWarning()
{
    return std::exchange(m_loadWarning, QString());
}

void SettingsStore::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Kept in memory only: a write will not replace a file it could not read.
        m_loadWarning = QStringLiteral("設定ファイル %1 を読み込めません。既定の設定で起動します。\n%2")
                            .arg(m_filePath, file.errorString());
        return;
    }
    QString error;
    std::optional<SettingsTree> tree = SettingsTree::parse(file.readAll(), &error);
    file.close();
    if (tree) {
        m_tree = std::move(*tree);
        return;
    }
    const QString notMoved = setAsideDamagedFile(error);
    m_loadWarning = notMoved.isEmpty() ? QStringLiteral("設定ファイル %1 が壊れていたため退避しました。"
                                                        "既定の設定で起動します。(%2)")
                                             .arg(m_filePath, error)
                                       : notMoved;
}

// Returns an empty text once the file is out of the way, else why it is not.
QString SettingsStore::setAsideDamagedFile(const QString& reason)
{
    const QString aside = m_filePath + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::remove(aside);
    if (QFile::rename(m_filePath, aside))
        return {};
    // Left where it is for the user to inspect; no write replaces it.
    return QStringLiteral("設定ファイル %1 が壊れています。既定の設定で起動します。(%2)")
        .arg(m_filePath, reason);
}

void SettingsStore::removeLeftoverTemporaryFiles()
{
    const QFileInfo info(m_filePath);
    QDir dir = info.absoluteDir();
    if (!dir.exists())
        return;
    // Every write happens under the lock, so holding it means no temporary file is in use.
    QLockFile lock(lockFilePath(m_filePath));
    if (!lock.tryLock(0))
        return;
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    for (const QString& name :
         dir.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        if (leftover.match(name).hasMatch())
            dir.remove(name);
}
