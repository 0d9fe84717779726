#pragma once

#include "common/qzoption.h"
#include "platform/secrets/secretstore.h"
#include "platform/settings/settingsstore.h"

#include "support/testenv.h"

// Temporary folders, fresh common services and an in-memory secret store for one test.
class CommonServicesTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        auto store = std::make_unique<MemorySecretStore>();
        secrets = store.get();
        SecretStore::setInstance(std::move(store));
        ResetPasswordStoreNotice();
        SetPasswordStoreNoticeHandler([this](const QString& text) { notices.append(text); });
        InitializeCommonServices();
    }

    void TearDown() override
    {
        FinalizeCommonServices();
        SetPasswordStoreNoticeHandler({});
        SecretStore::setInstance(nullptr);
    }

    // Forgets everything in memory and reads the settings file again, as a new run would.
    void restart()
    {
        FinalizeCommonServices();
        SettingsStore::resetRoots();
        InitializeCommonServices();
    }

    SettingsStore& settings() { return SettingsStore::currentUser(); }
    QString settingsFile() const { return folders.configDir() + QStringLiteral("/settings.json"); }

    MemorySecretStore* secrets = nullptr; // owned by SecretStore
    QStringList notices;
};
