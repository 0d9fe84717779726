#pragma once

#include "common/qzoption.h"
#include "platform/secrets/secretstore.h"
#include "shell/qzwinreg.h"

#include "support/testenv.h"

// Temporary folders, fresh common services with an in-memory secret store, and an empty
// window registry for one test.
class ShellTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
        ResetPasswordStoreNotice();
        InitializeCommonServices();
        TqzWindowRegistry::instance().Clear();
    }

    void TearDown() override
    {
        TqzWindowRegistry::instance().Clear();
        FinalizeCommonServices();
        SecretStore::setInstance(nullptr);
    }
};
