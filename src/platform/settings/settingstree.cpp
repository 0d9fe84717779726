#include "platform/settings/settingstree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kFormatName = QStringLiteral("Quillstone settings");
constexpr int kFormatVersion = 1;

QString lowered(const QString& s)
{
    return s.toLower();
}

QString parentPath(const QString& path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? QString() : path.left(cut);
}

QString lastName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Both paths lower-cased, so the offsets compare like with like.
bool isUnder(const QString& lowerPath, const QString& lowerAncestor)
{
    if (lowerAncestor.isEmpty())
        return !lowerPath.isEmpty();
    return lowerPath.size() > lowerAncestor.size() && lowerPath.startsWith(lowerAncestor) &&
           lowerPath.at(lowerAncestor.size()) == QLatin1Char('\\');
}

} // namespace

SettingsTree::Key* SettingsTree::findKey(const QString& path)
{
    const auto it = m_keys.find(lowered(path));
    return it == m_keys.end() ? nullptr : &it->second;
}

const SettingsTree::Key* SettingsTree::findKey(const QString& path) const
{
    const auto it = m_keys.find(lowered(path));
    return it == m_keys.end() ? nullptr : &it->second;
}

bool SettingsTree::keyExists(const QString& path) const
{
    return path.isEmpty() || findKey(path) != nullptr;
}

bool SettingsTree::ensureKey(const QString& path)
{
    if (findKey(path))
        return false;
    if (!path.isEmpty())
        ensureKey(parentPath(path));
    Key& key = m_keys[lowered(path)];
    key.path = path;
    return true;
}

QStringList SettingsTree::subKeys(const QString& path) const
{
    const QString lowerParent = lowered(path);
    QStringList names;
    for (const auto& [lowerPath, key] : m_keys) {
        if (!isUnder(lowerPath, lowerParent))
            continue;
        const qsizetype start = lowerParent.isEmpty() ? 0 : lowerParent.size() + 1;
        if (lowerPath.indexOf(QLatin1Char('\\'), start) >= 0)
            continue; // a deeper descendant
        // Taken from the key's own path: lower-casing can change a text's length ("İ"
        // becomes two characters), so an offset in the lower-case path does not fit it.
        names.append(lastName(key.path));
    }
    return names;
}

QStringList SettingsTree::valueNames(const QString& path) const
{
    QStringList names;
    if (const Key* key = findKey(path))
        for (const auto& [lowerName, value] : key->values)
            names.append(value.name);
    return names;
}

std::optional<SettingsValue> SettingsTree::value(const QString& path, const QString& name) const
{
    const Key* key = findKey(path);
    if (!key)
        return std::nullopt;
    const auto it = key->values.find(lowered(name));
    if (it == key->values.end())
        return std::nullopt;
    return it->second.data;
}

bool SettingsTree::setValue(const QString& path, const QString& name, const SettingsValue& value)
{
    const bool newKey = ensureKey(path);
    Key& key = *findKey(path);
    auto [it, inserted] = key.values.try_emplace(lowered(name), Value{name, value});
    if (inserted)
        return true;
    if (it->second.data == value)
        return newKey;
    it->second.data = value;
    return true;
}

bool SettingsTree::deleteValue(const QString& path, const QString& name)
{
    Key* key = findKey(path);
    return key && key->values.erase(lowered(name)) > 0;
}

bool SettingsTree::deleteKey(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString lowerPath = lowered(path);
    if (!m_keys.contains(lowerPath))
        return false;
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it->first == lowerPath || isUnder(it->first, lowerPath))
            it = m_keys.erase(it);
        else
            ++it;
    }
    return true;
}

void SettingsTree::replaceKey(const QString& path, const SettingsTree& source)
{
    const QString lowerPath = lowered(path);
    const auto inside = [&](const QString& lower) { return lower == lowerPath || isUnder(lower, lowerPath); };
    for (auto it = m_keys.begin(); it != m_keys.end();)
        it = inside(it->first) && !lowerPath.isEmpty() ? m_keys.erase(it) : std::next(it);
    for (const auto& [lower, key] : source.m_keys) {
        if (inside(lower))
            m_keys[lower] = key;
    }
    // A key copied in has its parents too.
    if (keyExists(path) && !path.isEmpty())
        ensureKey(parentPath(path));
}

std::optional<SettingsTree> SettingsTree::parse(const QByteArray& text, QString* error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormatName ||
        !root.value(QStringLiteral("keys")).isArray()) {
        *error = QStringLiteral("unknown format");
        return std::nullopt;
    }
    SettingsTree tree;
    for (const QJsonValue& keyValue : root.value(QStringLiteral("keys")).toArray()) {
        const QJsonObject keyObject = keyValue.toObject();
        const QStringList parts =
            keyObject.value(QStringLiteral("path")).toString().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        const QString path = parts.join(QLatin1Char('\\'));
        tree.ensureKey(path);
        Key& key = *tree.findKey(path);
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
    return tree;
}

QByteArray SettingsTree::serialize() const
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
