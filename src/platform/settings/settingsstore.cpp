#include "platform/settings/settingsstore.h"

#include "platform/folders/folders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString kFormatName = QStringLiteral("Quillstone settings");
constexpr int kFormatVersion = 1;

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

QString lowered(const QString& s)
{
    return s.toLower();
}

QString parentPath(const QString& normalized)
{
    const qsizetype cut = normalized.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? QString() : normalized.left(cut);
}

bool isUnder(const QString& lowerPath, const QString& lowerAncestor)
{
    if (lowerAncestor.isEmpty())
        return !lowerPath.isEmpty();
    return lowerPath.size() > lowerAncestor.size() && lowerPath.startsWith(lowerAncestor) &&
           lowerPath.at(lowerAncestor.size()) == QLatin1Char('\\');
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath, Access access)
    : m_filePath(filePath)
    , m_access(access)
{
    load();
}

SettingsStore::~SettingsStore()
{
    flush();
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

QString SettingsStore::normalizeKeyPath(const QString& keyPath)
{
    const QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('\\'));
}

SettingsStore::Key* SettingsStore::findKey(const QString& normalized)
{
    const auto it = m_keys.find(lowered(normalized));
    return it == m_keys.end() ? nullptr : &it->second;
}

const SettingsStore::Key* SettingsStore::findKey(const QString& normalized) const
{
    const auto it = m_keys.find(lowered(normalized));
    return it == m_keys.end() ? nullptr : &it->second;
}

SettingsStore::Key& SettingsStore::ensureKey(const QString& normalized)
{
    if (Key* key = findKey(normalized))
        return *key;
    if (!normalized.isEmpty())
        ensureKey(parentPath(normalized));
    Key& key = m_keys[lowered(normalized)];
    key.path = normalized;
    m_dirty = true;
    return key;
}

bool SettingsStore::keyExists(const QString& keyPath) const
{
    const QString normalized = normalizeKeyPath(keyPath);
    return normalized.isEmpty() || findKey(normalized) != nullptr;
}

bool SettingsStore::createKey(const QString& keyPath)
{
    if (isReadOnly())
        return keyExists(keyPath);
    ensureKey(normalizeKeyPath(keyPath));
    return true;
}

QStringList SettingsStore::subKeys(const QString& keyPath) const
{
    const QString lowerParent = lowered(normalizeKeyPath(keyPath));
    QStringList names;
    for (const auto& [lowerPath, key] : m_keys) {
        if (!isUnder(lowerPath, lowerParent))
            continue;
        const qsizetype start = lowerParent.isEmpty() ? 0 : lowerParent.size() + 1;
        if (lowerPath.indexOf(QLatin1Char('\\'), start) >= 0)
            continue; // a deeper descendant
        names.append(key.path.mid(start));
    }
    return names;
}

QStringList SettingsStore::valueNames(const QString& keyPath) const
{
    QStringList names;
    if (const Key* key = findKey(normalizeKeyPath(keyPath)))
        for (const auto& [lowerName, value] : key->values)
            names.append(value.name);
    return names;
}

bool SettingsStore::valueExists(const QString& keyPath, const QString& name) const
{
    return value(keyPath, name).has_value();
}

std::optional<SettingsValue> SettingsStore::value(const QString& keyPath, const QString& name) const
{
    const Key* key = findKey(normalizeKeyPath(keyPath));
    if (!key)
        return std::nullopt;
    const auto it = key->values.find(lowered(name));
    if (it == key->values.end())
        return std::nullopt;
    return it->second.data;
}

bool SettingsStore::setValue(const QString& keyPath, const QString& name, const SettingsValue& value)
{
    if (isReadOnly())
        return false;
    Key& key = ensureKey(normalizeKeyPath(keyPath));
    auto [it, inserted] = key.values.try_emplace(lowered(name), Value{name, value});
    if (!inserted) {
        if (it->second.data == value)
            return true;
        it->second.data = value;
    }
    m_dirty = true;
    return true;
}

bool SettingsStore::deleteValue(const QString& keyPath, const QString& name)
{
    if (isReadOnly())
        return false;
    Key* key = findKey(normalizeKeyPath(keyPath));
    if (!key || key->values.erase(lowered(name)) == 0)
        return false;
    m_dirty = true;
    return true;
}

bool SettingsStore::deleteKey(const QString& keyPath)
{
    const QString normalized = normalizeKeyPath(keyPath);
    if (isReadOnly() || normalized.isEmpty())
        return false;
    const QString lowerPath = lowered(normalized);
    if (!m_keys.contains(lowerPath))
        return false;
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it->first == lowerPath || isUnder(it->first, lowerPath))
            it = m_keys.erase(it);
        else
            ++it;
    }
    m_dirty = true;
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
        m_loadWarning = QStringLiteral("設定ファイル %1 を読み込めません。既定の設定で起動します。\n%2")
                            .arg(m_filePath, file.errorString());
        // Never overwrite a file we could not read.
        m_access = Access::ReadOnly;
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError) {
        setAsideDamagedFile(error.errorString());
        return;
    }
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormatName ||
        !root.value(QStringLiteral("keys")).isArray()) {
        setAsideDamagedFile(QStringLiteral("unknown format"));
        return;
    }
    for (const QJsonValue& keyValue : root.value(QStringLiteral("keys")).toArray()) {
        const QJsonObject keyObject = keyValue.toObject();
        Key& key = ensureKey(normalizeKeyPath(keyObject.value(QStringLiteral("path")).toString()));
        for (const QJsonValue& item : keyObject.value(QStringLiteral("values")).toArray()) {
            const QJsonObject v = item.toObject();
            const QString name = v.value(QStringLiteral("name")).toString();
            SettingsValue data;
            if (v.contains(QStringLiteral("dword")))
                data = SettingsValue::fromDWord(
                    static_cast<quint32>(v.value(QStringLiteral("dword")).toInteger()));
            else if (v.contains(QStringLiteral("binary")))
                data = SettingsValue::fromBinary(
                    QByteArray::fromHex(v.value(QStringLiteral("binary")).toString().toLatin1()));
            else
                data = SettingsValue::fromString(v.value(QStringLiteral("sz")).toString());
            key.values[lowered(name)] = Value{name, data};
        }
    }
    m_dirty = false;
}

void SettingsStore::setAsideDamagedFile(const QString& reason)
{
    const QString aside = m_filePath + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::remove(aside);
    const bool moved = QFile::rename(m_filePath, aside);
    m_keys.clear();
    m_loadWarning = moved ? QStringLiteral("設定ファイル %1 が壊れていたため %2 に退避しました。"
                                           "既定の設定で起動します。(%3)")
                                .arg(m_filePath, aside, reason)
                          : QStringLiteral("設定ファイル %1 が壊れています。既定の設定で起動します。(%2)")
                                .arg(m_filePath, reason);
    if (!moved)
        m_access = Access::ReadOnly; // keep the damaged file for the user to inspect
}

QByteArray SettingsStore::serialize() const
{
    QJsonArray keys;
    for (const auto& [lowerPath, key] : m_keys) {
        QJsonArray values;
        for (const auto& [lowerName, value] : key.values) {
            QJsonObject v;
            v.insert(QStringLiteral("name"), value.name);
            switch (value.data.kind) {
            case SettingsValueKind::DWord:
                v.insert(QStringLiteral("dword"), static_cast<qint64>(value.data.dword));
                break;
            case SettingsValueKind::String:
                v.insert(QStringLiteral("sz"), value.data.string);
                break;
            case SettingsValueKind::Binary:
                v.insert(QStringLiteral("binary"), QString::fromLatin1(value.data.binary.toHex()));
                break;
            }
            values.append(v);
        }
        QJsonObject k;
        k.insert(QStringLiteral("path"), key.path);
        k.insert(QStringLiteral("values"), values);
        keys.append(k);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormatName);
    root.insert(QStringLiteral("version"), kFormatVersion);
    root.insert(QStringLiteral("keys"), keys);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool SettingsStore::flush()
{
    if (!m_dirty || isReadOnly())
        return true;
    Folders::ensurePrivateDir(QFileInfo(m_filePath).absolutePath());
    // Written beside the old file and renamed over it, so a crash or a full disk leaves
    // either the old or the new file, never half of one.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(serialize()) < 0 || !file.commit())
        return false;
    m_dirty = false;
    return true;
}
