#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// The typed values of the settings and the tree of keys that holds them.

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

// Keys addressed by normalized backslash paths ("Software\Harrowgate\DO14V\GUI\MAIN", no
// leading separator; "" is the root). Key and value names are compared without regard to
// case and keep the spelling they were first written with. Missing parents are created
// along with a key.
class SettingsTree
{
public:
    // The tree of a settings file's text; nothing when the text is not such a file.
    static std::optional<SettingsTree> parse(const QByteArray& text, QString* error);
    QByteArray serialize() const;

    bool keyExists(const QString& path) const;
    // Returns whether the key was new.
    bool ensureKey(const QString& path);
    // Direct subkey names in a stable (case-insensitive alphabetical) order.
    QStringList subKeys(const QString& path) const;
    QStringList valueNames(const QString& path) const;
    std::optional<SettingsValue> value(const QString& path, const QString& name) const;
    // Returns whether anything changed.
    bool setValue(const QString& path, const QString& name, const SettingsValue& value);
    bool deleteValue(const QString& path, const QString& name);
    // Deletes the key with all its subkeys; the root cannot be deleted.
    bool deleteKey(const QString& path);
    // The key and its subkeys become as `source` has them (gone when `source` has none).
    void replaceKey(const QString& path, const SettingsTree& source);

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

    Key* findKey(const QString& path);
    const Key* findKey(const QString& path) const;

    std::map<QString, Key> m_keys; // by lower-case path
};
