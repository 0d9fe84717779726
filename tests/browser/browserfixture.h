#pragma once

// A seeded sample database in memory per test, with the common services of the process.

#include "browser/fobjectlogon.h"
#include "browser/qzobjectsession.h"
#include "common/qzoption.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/secrets/secretstore.h"

#include "support/qstringprint.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

class SampleLogonTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
        InitializeCommonServices();
        identifier = NewIdentifier();
        database = sample::SampleDatabase::open(identifier);
    }

    // The database of the test: a fresh one in memory unless a test names a file.
    virtual QString NewIdentifier()
    {
        static std::atomic<int> counter{0};
        return QStringLiteral("sample:memory:browser%1").arg(++counter);
    }

    void TearDown() override
    {
        database.reset();
        FinalizeCommonServices();
        SecretStore::setInstance(nullptr);
    }

    // The logon of a seed user (password: the name in lower case).
    TqzObjectLogon Logon(const QString& user) const
    {
        TqzObjectLogon logon;
        logon.UserID = user;
        logon.Password = user.toLower();
        logon.Database = identifier;
        logon.CharSet = QStringLiteral("UTF8");
        return logon;
    }

    std::unique_ptr<TqzObjectSession> Open(const TqzObjectLogon& logon)
    {
        auto session = std::make_unique<TqzObjectSession>();
        session->Logon(logon);
        return session;
    }
    std::unique_ptr<TqzObjectSession> Open(const QString& user) { return Open(Logon(user)); }

    QString identifier;
    std::shared_ptr<sample::SampleDatabase> database;
};
