#pragma once

// Reading back what the logon dialog and its saved logon list wrote into the settings.

#include "common/qzreg.h"
#include "platform/settings/settingsstore.h"

#include "support/testenv.h"

#include <QString>

namespace LogonSettings {

inline const QString kDatabaseKey = QStringLiteral("\\Software\\Harrowgate\\DO14V\\DATABASE");

// A string value, or "<no key>" / "<no value>".
inline QString ReadString(const QString& key, const QString& name)
{
    TqzRegistry reg;
    if (!reg.OpenKeyReadOnly(key))
        return QStringLiteral("<no key>");
    return reg.ValueExists(name) ? reg.GetString(name, QString()) : QStringLiteral("<no value>");
}

// The settings file as it is on disk after a flush.
inline QByteArray SettingsFile()
{
    SettingsStore::currentUser().flush();
    return TestEnv::readFile(SettingsStore::currentUser().filePath());
}

} // namespace LogonSettings
