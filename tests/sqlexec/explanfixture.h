#pragma once

// A plan frame in a child window of an object window logged on to a seeded sample database
// in memory, with the database's statement log on.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "shell/qzwinreg.h"
#include "sqlexec/rexplan.h"

#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

// The child window the frame lives in, as the SQL window hosts it.
class PlanHost : public TqzForm
{
public:
    explicit PlanHost(QWidget* owner)
        : TqzForm(owner)
        , frame(new TfraExplan(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        resize(900, 600);
    }
    TfraExplan* frame;
};

class ExplanTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
        InitializeCommonServices();
        static std::atomic<int> counter{0};
        identifier = QStringLiteral("sample:memory:sqlexec%1").arg(++counter);
        database = sample::SampleDatabase::open(identifier);
        sample::Knobs knobs = database->knobs();
        knobs.statementLog = true;
        database->setKnobs(knobs);
        TqzWindowRegistry::instance().Clear();
        main = std::make_unique<TfrmMain>(QStringList{});
        main->FormCreate();
        AppOption.PlanTable = QStringLiteral("PLAN_TABLE");
        AppOption.PlanTableID = QStringLiteral("VKQ");
        AppOption.PasteColumn = 0;
        AppOption.PasteDialog = false;
        AppOption.PasteCompDialog = false;
    }
    void TearDown() override
    {
        host.reset();
        main.reset();
        TqzWindowRegistry::instance().Clear();
        database.reset();
        FinalizeCommonServices();
        SecretStore::setInstance(nullptr);
    }

    // Logs a seed user on (password: the name in lower case) and opens the host window.
    void Open(const QString& user)
    {
        TqzObjectLogon logon;
        logon.UserID = user;
        logon.Password = user.toLower();
        logon.Database = identifier;
        logon.CharSet = QStringLiteral("UTF8");
        window = CreateObjectWindow(logon);
        ASSERT_NE(window, nullptr);
        host = std::make_unique<PlanHost>(window);
        frame = host->frame;
    }

    // What the main session was sent from the log position `from` on. The engine logs the
    // rows EXPLAIN PLAN writes into the plan table under the session too; they are its own.
    QStringList MainStatements(qsizetype from) const
    {
        const QString prefix = QString::number(window->MYSID()) + QStringLiteral(": ");
        QStringList statements;
        const QStringList log = database->statementLog();
        for (qsizetype i = from; i < log.size(); ++i) {
            const QString entry = log.at(i);
            if (entry.startsWith(prefix) &&
                !entry.startsWith(prefix + QStringLiteral("INSERT INTO PLAN_TABLE (")))
                statements << entry.mid(prefix.size());
        }
        return statements;
    }
    qsizetype LogSize() const { return database->statementLog().size(); }

    // One value of a query on the main session.
    QString Value(const QString& sql)
    {
        TqzQuery* query = window->OpenSQL(sql);
        const QString value = query->eof() ? QString() : query->fields(0).asString();
        query->close();
        return value;
    }

    // The statistics list: caption = value.
    QStringList StatValues() const;
    // The plan tree: one line per node, indented by depth, its four columns joined by "|".
    QString PlanDump() const;

    QString identifier;
    std::shared_ptr<sample::SampleDatabase> database;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* window = nullptr;
    std::unique_ptr<PlanHost> host;
    TfraExplan* frame = nullptr;
};
