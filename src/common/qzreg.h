#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class SettingsStore;

// Days since 1899-12-30 with the time of day as the fraction; 0 means no date.
using TDateTime = double;

// A write that the settings refuse (no key open, a read-only root).
class ERegistryException : public std::runtime_error
{
public:
    explicit ERegistryException(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

enum class RegistryRoot { CurrentUser, LocalMachine };

// The settings reader of the whole program. It works like a registry handle with one current
// key: open a key, read or write its values, close it. The typed Get* reads never fail;
// they give the default when the value is missing, has another kind or is unreadable.
class TqzRegistry
{
public:
    TqzRegistry() = default;
    ~TqzRegistry();
    TqzRegistry(const TqzRegistry&) = delete;
    TqzRegistry& operator=(const TqzRegistry&) = delete;

    RegistryRoot RootKey() const { return m_root; }
    // Closes the current key.
    void SetRootKey(RegistryRoot root);
    bool ReadOnlyAccess() const { return m_readOnly; }
    // Access mode for the keys opened from now on (OpenKeyReadOnly sets it to read-only).
    void SetReadOnlyAccess(bool readOnly) { m_readOnly = readOnly; }

    // A key path with a leading "\" starts at the root, any other path at the current key.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    // The values written stay in memory and reach the settings file when the program next
    // waits for input and at exit (see SettingsStore); a file that cannot be written never
    // stops the caller.
    void CloseKey();
    bool HasCurrentKey() const { return m_open; }
    QString CurrentPath() const { return m_current; }

    bool KeyExists(const QString& key) const;
    bool DeleteKey(const QString& key);
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;
    bool HasSubKeys() const;
    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);

    int GetInteger(const QString& name, int defaultValue) const;
    bool GetBool(const QString& name, bool defaultValue) const;
    // An empty stored text also gives the default.
    QString GetString(const QString& name, const QString& defaultValue) const;
    TDateTime GetDateTime(const QString& name, TDateTime defaultValue) const;
    TDateTime GetDate(const QString& name, TDateTime defaultValue) const;
    TDateTime GetTime(const QString& name, TDateTime defaultValue) const;
    double GetFloat(const QString& name, double defaultValue) const;
    // Fixed point with four decimals, as ten-thousandths.
    qint64 GetCurrency(const QString& name, qint64 defaultValue) const;

    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);
    void WriteString(const QString& name, const QString& value);
    void WriteDateTime(const QString& name, TDateTime value);
    void WriteDate(const QString& name, TDateTime value) { WriteDateTime(name, value); }
    void WriteTime(const QString& name, TDateTime value) { WriteDateTime(name, value); }
    void WriteFloat(const QString& name, double value);
    void WriteCurrency(const QString& name, qint64 value);
    void WriteBinaryData(const QString& name, const QByteArray& data);

    // A list of lines as one text, each line followed by CR LF, and back (split at CR LF,
    // CR or LF).
    static QString JoinLines(const QStringList& lines);
    static QStringList SplitLines(const QString& text);

private:
    SettingsStore& store() const;
    QString resolve(const QString& key) const;
    void requireWritable(const QString& name) const;
    QByteArray readBinary8(const QString& name, bool* ok) const;

    RegistryRoot m_root = RegistryRoot::CurrentUser;
    bool m_readOnly = false;
    bool m_open = false;
    bool m_openReadOnly = false;
    QString m_current; // normalized, without leading separator
};

// A settings file that cannot be written is reported once per run through the handler (the
// shell shows it on the status line and in a message); the program goes on with the
// settings in memory. Setting a handler starts a new run of reports.
void SetSettingsWriteFailureHandler(std::function<void(const QString& message)> handler);
