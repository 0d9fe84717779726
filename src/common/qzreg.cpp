#include "common/qzreg.h"
#include "common/qzregshared.h"

#include "platform/settings/settingsstore.h"

#include <QtEndian>

namespace {

struct SettingsWriteReport
{
    std::function<void(const QString&)> handler;
    bool given = false;
};

SettingsWriteReport& settingsWriteReport()
{
    static SettingsWriteReport report;
    return report;
}

void reportSettingsWriteFailure(const QString& filePath, const QString& reason)
{
    SettingsWriteReport& report = settingsWriteReport();
    const QString text = QStringLiteral("設定ファイル %1 に書き込めません。変更した設定はこのまま使えますが、"
                                        "保存されていません。\n%2")
                             .arg(filePath, reason);
    if (report.given || !report.handler) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    report.given = true;
    report.handler(text);
}

} // namespace

void SetSettingsWriteFailureHandler(std::function<void(const QString& message)> handler)
{
    SettingsWriteReport& report = settingsWriteReport();
    report.handler = std::move(handler);
    report.given = false;
    SettingsStore::setWriteFailureHandler(reportSettingsWriteFailure);
}

// The store is not touched here: the process-wide reader may outlive the stores at exit, and
// a store writes what is pending when it goes itself.
TqzRegistry::~TqzRegistry() = default;

SettingsStore& TqzRegistry::store() const
{
    // Never cached: the roots can be reloaded (tests point them at other folders).
    return m_root == RegistryRoot::CurrentUser ? SettingsStore::currentUser() : SettingsStore::localMachine();
}

bool UpdateSharedSettings(const QString& key, const std::function<void()>& change)
{
    QString error;
    if (SettingsStore::currentUser().updateLocked(SettingsStore::normalizeKeyPath(key), change, &error))
        return true;
    reportSettingsWriteFailure(SettingsStore::currentUser().filePath(), error);
    return false;
}

void TqzRegistry::SetRootKey(RegistryRoot root)
{
    CloseKey();
    m_root = root;
}

QString TqzRegistry::resolve(const QString& key) const
{
    if (key.startsWith(QLatin1Char('\\')) || !m_open)
        return SettingsStore::normalizeKeyPath(key);
    return SettingsStore::normalizeKeyPath(m_current + QLatin1Char('\\') + key);
}

bool TqzRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = resolve(key);
    SettingsStore& s = store();
    if (!s.keyExists(path)) {
        if (!canCreate || m_readOnly || s.isReadOnly() || !s.createKey(path))
            return false;
    }
    CloseKey();
    m_current = path;
    m_open = true;
    m_openReadOnly = m_readOnly || s.isReadOnly();
    return true;
}

bool TqzRegistry::OpenKeyReadOnly(const QString& key)
{
    m_readOnly = true;
    return OpenKey(key, false);
}

void TqzRegistry::CloseKey()
{
    m_open = false;
    m_current.clear();
}

bool TqzRegistry::KeyExists(const QString& key) const
{
    return store().keyExists(resolve(key));
}

bool TqzRegistry::DeleteKey(const QString& key)
{
    const QString path = resolve(key);
    if (path.isEmpty() || m_readOnly)
        return false;
    if (m_open && (m_current.compare(path, Qt::CaseInsensitive) == 0 ||
                   m_current.startsWith(path + QLatin1Char('\\'), Qt::CaseInsensitive)))
        CloseKey();
    return store().deleteKey(path);
}

QStringList TqzRegistry::GetKeyNames() const
{
    return m_open ? store().subKeys(m_current) : QStringList();
}

QStringList TqzRegistry::GetValueNames() const
{
    return m_open ? store().valueNames(m_current) : QStringList();
}

bool TqzRegistry::HasSubKeys() const
{
    return !GetKeyNames().isEmpty();
}

bool TqzRegistry::ValueExists(const QString& name) const
{
    return m_open && store().valueExists(m_current, name);
}

bool TqzRegistry::DeleteValue(const QString& name)
{
    if (!m_open || m_openReadOnly)
        return false;
    return store().deleteValue(m_current, name);
}

int TqzRegistry::GetInteger(const QString& name, int defaultValue) const
{
    if (!m_open)
        return defaultValue;
    const auto v = store().value(m_current, name);
    if (!v || v->kind != SettingsValueKind::DWord)
        return defaultValue;
    return static_cast<int>(v->dword);
}

bool TqzRegistry::GetBool(const QString& name, bool defaultValue) const
{
    if (!m_open)
        return defaultValue;
    const auto v = store().value(m_current, name);
    if (!v || v->kind != SettingsValueKind::DWord)
        return defaultValue;
    return v->dword != 0;
}

QString TqzRegistry::GetString(const QString& name, const QString& defaultValue) const
{
    if (!m_open)
        return defaultValue;
    const auto v = store().value(m_current, name);
    if (!v || v->kind != SettingsValueKind::String || v->string.isEmpty())
        return defaultValue;
    return v->string;
}

QByteArray TqzRegistry::readBinary8(const QString& name, bool* ok) const
{
    *ok = false;
    if (!m_open)
        return {};
    const auto v = store().value(m_current, name);
    if (!v || v->kind != SettingsValueKind::Binary || v->binary.size() != 8)
        return {};
    *ok = true;
    return v->binary;
}

TDateTime TqzRegistry::GetDateTime(const QString& name, TDateTime defaultValue) const
{
    return GetFloat(name, defaultValue);
}

TDateTime TqzRegistry::GetDate(const QString& name, TDateTime defaultValue) const
{
    return GetDateTime(name, defaultValue);
}

TDateTime TqzRegistry::GetTime(const QString& name, TDateTime defaultValue) const
{
    return GetDateTime(name, defaultValue);
}

double TqzRegistry::GetFloat(const QString& name, double defaultValue) const
{
    bool ok = false;
    const QByteArray data = readBinary8(name, &ok);
    if (!ok)
        return defaultValue;
    return qFromLittleEndian<double>(data.constData());
}

qint64 TqzRegistry::GetCurrency(const QString& name, qint64 defaultValue) const
{
    bool ok = false;
    const QByteArray data = readBinary8(name, &ok);
    if (!ok)
        return defaultValue;
    return qFromLittleEndian<qint64>(data.constData());
}

void TqzRegistry::requireWritable(const QString& name) const
{
    if (!m_open)
        throw ERegistryException(
            QStringLiteral("キーが開かれていないため値 %1 を書き込めません。").arg(name));
    if (m_openReadOnly)
        throw ERegistryException(
            QStringLiteral("読み取り専用のキー %1 に値 %2 を書き込めません。").arg(m_current, name));
}

void TqzRegistry::WriteInteger(const QString& name, int value)
{
    requireWritable(name);
    if (!store().setValue(m_current, name, SettingsValue::fromDWord(static_cast<quint32>(value))))
        throw ERegistryException(QStringLiteral("値 %1 を書き込めません。").arg(name));
}

void TqzRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TqzRegistry::WriteString(const QString& name, const QString& value)
{
    requireWritable(name);
    if (!store().setValue(m_current, name, SettingsValue::fromString(value)))
        throw ERegistryException(QStringLiteral("値 %1 を書き込めません。").arg(name));
}

void TqzRegistry::WriteBinaryData(const QString& name, const QByteArray& data)
{
    requireWritable(name);
    if (!store().setValue(m_current, name, SettingsValue::fromBinary(data)))
        throw ERegistryException(QStringLiteral("値 %1 を書き込めません。").arg(name));
}

void TqzRegistry::WriteDateTime(const QString& name, TDateTime value)
{
    WriteFloat(name, value);
}

void TqzRegistry::WriteFloat(const QString& name, double value)
{
    QByteArray data(8, '\0');
    qToLittleEndian<double>(value, data.data());
    WriteBinaryData(name, data);
}

void TqzRegistry::WriteCurrency(const QString& name, qint64 value)
{
    QByteArray data(8, '\0');
    qToLittleEndian<qint64>(value, data.data());
    WriteBinaryData(name, data);
}

QString TqzRegistry::JoinLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QStringList TqzRegistry::SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}
