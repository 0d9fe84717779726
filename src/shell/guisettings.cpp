#include "shell/guisettings.h"

#include "platform/settings/settingsstore.h"

namespace GuiSettings {

QString KeyPath(const QString& window)
{
    return QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\") + window;
}

bool KeyExists(const QString& window)
{
    return SettingsStore::currentUser().keyExists(KeyPath(window));
}

int ReadInt(const QString& window, const QString& name, int defaultValue)
{
    const auto v = SettingsStore::currentUser().value(KeyPath(window), name);
    if (!v || v->kind != SettingsValueKind::DWord)
        return defaultValue;
    return static_cast<int>(v->dword);
}

bool ReadBool(const QString& window, const QString& name, bool defaultValue)
{
    const auto v = SettingsStore::currentUser().value(KeyPath(window), name);
    if (!v || v->kind != SettingsValueKind::DWord)
        return defaultValue;
    return v->dword != 0;
}

QByteArray ReadBinary(const QString& window, const QString& name)
{
    const auto v = SettingsStore::currentUser().value(KeyPath(window), name);
    if (!v || v->kind != SettingsValueKind::Binary)
        return {};
    return v->binary;
}

void WriteInt(const QString& window, const QString& name, int value)
{
    SettingsStore::currentUser().setValue(KeyPath(window), name,
                                          SettingsValue::fromDWord(static_cast<quint32>(value)));
}

void WriteBool(const QString& window, const QString& name, bool value)
{
    SettingsStore::currentUser().setValue(KeyPath(window), name, SettingsValue::fromDWord(value ? 1 : 0));
}

void WriteBinary(const QString& window, const QString& name, const QByteArray& value)
{
    SettingsStore::currentUser().setValue(KeyPath(window), name, SettingsValue::fromBinary(value));
}

} // namespace GuiSettings
