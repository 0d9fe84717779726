#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Window layouts under \Software\Harrowgate\DO14V\GUI\<window> of the current user's
// settings. Reads return the default when the value is missing or of another kind.
namespace GuiSettings {

QString KeyPath(const QString& window);
bool KeyExists(const QString& window);

int ReadInt(const QString& window, const QString& name, int defaultValue);
bool ReadBool(const QString& window, const QString& name, bool defaultValue);
QByteArray ReadBinary(const QString& window, const QString& name);

void WriteInt(const QString& window, const QString& name, int value);
void WriteBool(const QString& window, const QString& name, bool value);
void WriteBinary(const QString& window, const QString& name, const QByteArray& value);

// A plain dialog's place: "Left", "Top", "Width" and "Height", read only when the key
// exists (each falling back to the current value) and written, making the key, on closing.
void LoadBounds(const QString& window, QWidget& dialog);
void SaveBounds(const QString& window, const QWidget& dialog);

} // namespace GuiSettings
