#pragma once

#include "platform/settings/settingstree.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

// Stand-in for the Windows registry: a tree of keys addressed by backslash paths
// ("\Software\Harrowgate\DO14V\GUI\MAIN") holding typed values, one JSON file per root.
//
// Several running copies of the program share the file. Each store remembers the changes
// it made, and a write merges just those into the file as it is on disk at that moment,
// under a lock file beside it; a change another copy made to other values survives. The
// file is replaced whole and only when every byte was written.
//
// Changes are written once the program has made none for a moment (so a burst of changes,
// such as a logon or all options and window layouts saved at exit, is one write), by
// flush(), and when the store goes. A write that fails keeps the changes in memory for the
// next attempt and is handed to the write failure handler.
class SettingsStore
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // Loads the file if it exists. A damaged file is moved aside and the store starts
    // empty; loadWarning() then says so (once). Temporary files left by an interrupted
    // write are removed.
    SettingsStore(const QString& filePath, Access access);
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The current user's settings (read-write) and the machine's (read-only).
    static SettingsStore& currentUser();
    static SettingsStore& localMachine();
    // Forgets both process-wide roots so that the next call reloads them (tests).
    static void resetRoots();

    // Told about every failed write: the file and the reason.
    using WriteFailureHandler = std::function<void(const QString& filePath, const QString& reason)>;
    static void setWriteFailureHandler(WriteFailureHandler handler);

    QString filePath() const { return m_filePath; }
    bool isReadOnly() const { return m_access == Access::ReadOnly; }

    bool keyExists(const QString& keyPath) const;
    // Creates the key and its parents; false on a read-only store.
    bool createKey(const QString& keyPath);
    // Direct subkey names in a stable (case-insensitive alphabetical) order.
    QStringList subKeys(const QString& keyPath) const;
    QStringList valueNames(const QString& keyPath) const;
    bool valueExists(const QString& keyPath, const QString& name) const;
    std::optional<SettingsValue> value(const QString& keyPath, const QString& name) const;
    // Creates the key when missing; false on a read-only store.
    bool setValue(const QString& keyPath, const QString& name, const SettingsValue& value);
    bool deleteValue(const QString& keyPath, const QString& name);
    // Deletes the key with all its subkeys.
    bool deleteKey(const QString& keyPath);

    // Writes pending changes now. Returns false (and keeps the old file and the changes)
    // when the write fails; the failure handler is told.
    bool flush();

    // A change that depends on what the file holds now (a new key named after the keys that
    // exist): under the file's lock, the key `keyPath` is read anew from the file (this
    // store's own pending changes on top), `change` runs against it, and everything is
    // written at once. Returns false when the file could not be locked, read or written; the
    // changes `change` made then stay pending like any other.
    bool updateLocked(const QString& keyPath, const std::function<void()>& change, QString* error = nullptr);
    bool isDirty() const { return !m_changes.empty(); }

    // Non-empty once after a damaged file was set aside; cleared by the call.
    QString takeLoadWarning();

    static QString normalizeKeyPath(const QString& keyPath);

private:
    struct Change
    {
        enum class Kind { CreateKey, SetValue, DeleteValue, DeleteKey };
        Kind kind;
        QString key;
        QString name;
        SettingsValue value;
    };

    void load();
    void removeLeftoverTemporaryFiles();
    QString setAsideDamagedFile(const QString& reason);
    void record(Change change);
    void scheduleWrite();
    // The file as it is now with this store's changes applied; false when it cannot be
    // read or replaced. `lockedChange` runs under the lock, after the file was read.
    bool writeMerged(QString* error,
                     const std::function<void(const SettingsTree& merged)>& lockedChange = {});
    void apply(SettingsTree& tree) const;

    QString m_filePath;
    Access m_access;
    SettingsTree m_tree;
    std::vector<Change> m_changes; // since the last successful write, in order
    QString m_loadWarning;
    std::unique_ptr<QTimer> m_writeTimer; // restarted by every change
};
