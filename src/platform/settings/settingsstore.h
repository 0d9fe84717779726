#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

// Stand-in for the Windows registry: a tree of keys addressed by backslash paths
// ("\Software\Harrowgate\DO14V\GUI\MAIN") holding typed values. Key and value names are
// compared without regard to case and keep the spelling they were first written with.
// Each root is one JSON file, replaced atomically when saved.

enum class SettingsValueKind { DWord, String, Binary };

struct SettingsValue
{
    SettingsValueKind kind = SettingsValueKind::String;
    quint32 dword = 0;
    QString string;
    QByteArray binary;

    static SettingsValue fromDWord(quint32 v) { return {SettingsValueKind::DWord, v, {}, {}}; }
    static SettingsValue fromString(const QString& v) { return {SettingsValueKind::String, 0, v, {}}; }
    static SettingsValue fromBinary(const QByteArray& v) { return {SettingsValueKind::Binary, 0, {}, v}; }
    bool operator==(const SettingsValue&) const = default;
};

class SettingsStore
{
public:
    enum class Access { ReadWrite, ReadOnly };

    // Loads the file if it exists. A damaged file is moved aside and the store starts
    // empty; loadWarning() then says so (once).
    SettingsStore(const QString& filePath, Access access);
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The current user's settings (read-write) and the machine's (read-only).
    static SettingsStore& currentUser();
    static SettingsStore& localMachine();
    // Forgets both process-wide roots so that the next call reloads them (tests).
    static void resetRoots();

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

    // Writes pending changes. Returns false (and keeps the old file) when the write fails.
    bool flush();
    bool isDirty() const { return m_dirty; }

    // Non-empty once after a damaged file was set aside; cleared by the call.
    QString takeLoadWarning();

    static QString normalizeKeyPath(const QString& keyPath);

private:
    struct Value
    {
        QString name;
        SettingsValue data;
    };
    struct Key
    {
        QString path;
        std::map<QString, Value> values; // by lower-case name
    };

    void load();
    void setAsideDamagedFile(const QString& reason);
    QByteArray serialize() const;
    Key* findKey(const QString& normalized);
    const Key* findKey(const QString& normalized) const;
    Key& ensureKey(const QString& normalized);

    QString m_filePath;
    Access m_access;
    std::map<QString, Key> m_keys; // by lower-case normalized path
    bool m_dirty = false;
    QString m_loadWarning;
};
