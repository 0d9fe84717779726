#include "shell/guisettings.h"

#include "platform/settings/settingsstore.h"

#include <QWidget>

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

void LoadBounds(const QString& window, QWidget& dialog)
{
    if (!KeyExists(window))
        return;
    const QRect current = dialog.geometry();
    dialog.setGeometry(ReadInt(window, QStringLiteral("Left"), current.x()),
                       ReadInt(window, QStringLiteral("Top"), current.y()),
                       ReadInt(window, QStringLiteral("Width"), current.width()),
                       ReadInt(window, QStringLiteral("Height"), current.height()));
}

void SaveBounds(const QString& window, const QWidget& dialog)
{
    const QRect bounds = dialog.geometry();
    WriteInt(window, QStringLiteral("Left"), bounds.x());
    WriteInt(window, QStringLiteral("Top"), bounds.y());
    WriteInt(window, QStringLiteral("Width"), bounds.width());
    WriteInt(window, QStringLiteral("Height"), bounds.height());
}

} // namespace GuiSettings
